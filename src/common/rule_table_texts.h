// The texts the three list windows share, by their index in the text table. The English
// default of each is in text/default_texts.cpp.
#pragma once

#include "common/result.h"

namespace zr9::rule_table_text {

// The answers of a paste into a row (see Paste_Check).
inline constexpr int Paste_Overwrite = 1300;      // "Row Already used. Do you want to ..."
inline constexpr int Paste_Bad_Copy = 1301;       // "Error in the Copy values!!! Copy a ..."
inline constexpr int Paste_Nothing_Copied = 1302; // "Error!!! Copy a valid row before Paste it"

// The CSV export and import of the lists (common/csv_list.h). They take the free slots after
// the paste messages: 1303..1305 belong to other gateway models, nothing else uses 1306..1399.
// "%d" and "%s" take the numbers and texts in order.
inline constexpr int Csv_Export_Command = 1310; // "Export to CSV File..."
inline constexpr int Csv_Import_Command = 1311; // "Import from CSV File..."
inline constexpr int Csv_File_Filter = 1312;    // "CSV Files (*.csv *.txt)"
// "Nothing was imported, because of these problems in the file:"
inline constexpr int Csv_Import_Refused = 1313;
inline constexpr int Csv_Line = 1314; // "Line %d: " before each problem
// "The text is not UTF-8. Save the file as "CSV UTF-8" and import it again."
inline constexpr int Csv_Not_Utf8 = 1315;
// "A quote is misplaced. A field that holds a quote, the separator or a line break must be..."
inline constexpr int Csv_Misplaced_Quote = 1316;
// "A quoted field is not closed before the end of the file."
inline constexpr int Csv_Open_Quote = 1317;
// "The file is empty. Its first line must name the columns: %s"
inline constexpr int Csv_No_Header = 1318;
// ""%s" is not a column of this list. The columns are: %s"
inline constexpr int Csv_Unknown_Column = 1319;
// "The column "%s" is named more than once. Keep one of them."
inline constexpr int Csv_Repeated_Column = 1320;
// "The first line does not name the column "%s", which every row of the list needs."
inline constexpr int Csv_Missing_Key = 1321;
// "Row %d holds %d fields, but the first line names %d columns. Enclose a field that holds..."
inline constexpr int Csv_Too_Many_Fields = 1322;
// "Row %d, column "%s": "%s" is neither ticked nor unticked. Write Y or N (1, 0, true..."
inline constexpr int Csv_Bad_Tick = 1323;
// "Row %d, column "%s": "%s" is not one of its choices: %s."
inline constexpr int Csv_Bad_Pick = 1324;
// "Row %d: the column "%s" is empty, and a row without it ends the list. Fill it in, or..."
inline constexpr int Csv_Empty_Key = 1325;
// "Row %d: the list holds at most %d rows."
inline constexpr int Csv_Too_Many_Rows = 1326;

// What the list windows say about a list file they cannot take as it is, and about a save that
// failed. Entries with their English default, so that the messages read the same without a
// table. A message with details is its lead, the details (where and why, from the Error) and
// its advice, each on lines of its own: a language file holds no line breaks. "%1", "%2", ...
// take the values named beside each; a file is named as the workspace shows it
// (PROJECTS/<configuration>/<file>).
inline constexpr Table_Text Unreadable_Lead{1330, "The list file cannot be read:"};
inline constexpr Table_Text Unreadable_Advice{
    1331, "The list opens empty. Repair the file and open the window again, or enter the list "
          "anew: OK replaces the file only after you confirm it."};
// %1 the file.
inline constexpr Table_Text Replace_Unreadable_Question_Text{
    1332, "The file %1 could not be read when this window opened. Replace it with the list "
          "shown?"};
// %1 the file, %2 the rows the list holds, %3 how many rows come after them.
inline constexpr Table_Text Rows_Not_Fitting_On_Open_Text{
    1333, "The file %1 holds more rows than the list can hold (%2): the %3 rows after row %2 are "
          "not shown. Saving the list would drop them from the file; to keep them, close the "
          "window with Cancel."};
// %1 the file, %2 the rows the list holds, %3 how many rows come after them.
inline constexpr Table_Text Drop_Rows_Question_Text{
    1334, "Saving drops the %3 rows after row %2 from the file %1. Save anyway?"};
inline constexpr Table_Text Save_Failed_Lead{1335, "The list was not saved:"};
inline constexpr Table_Text Save_Failed_Advice{
    1336, "Any earlier file is left as it was. Remove the cause and save again."};
inline constexpr Table_Text Csv_Unreadable_Lead{1337, "The CSV file cannot be read:"};
inline constexpr Table_Text Csv_Unreadable_Advice{
    1338, "Nothing was imported. Choose another file, or check that you may read it."};
inline constexpr Table_Text Csv_Not_Written_Lead{1339, "The CSV file was not written:"};
inline constexpr Table_Text Csv_Not_Written_Advice{
    1340, "Choose another folder or file name and export again."};

} // namespace zr9::rule_table_text
