// The three lists as CSV files, for spreadsheets: a header row of the column titles, then one
// record per row of the list, fields quoted as RFC 4180 says (libcsv reads them). Written in
// UTF-8 behind a byte-order mark, since a spreadsheet on Windows reads a CSV file without one
// in its ANSI code page, with CR LF line ends and the separator the caller picks. Read with the
// separator the header line shows (comma, semicolon as spreadsheets write it in many locales,
// or tab), with or without the byte-order mark, in UTF-8 or UTF-16.
//
// Rule_List::Export_Csv and Rule_List::Import_Csv (common/rule_list.h) put a list through
// this; the parts below are what they share with the tests.
#pragma once

#include "common/rule_table.h"
#include "common/text_lookup.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr9 {

enum class Csv_Separator : char { Comma = ',', Semicolon = ';', Tab = '\t' };

// Something an import refused, with where it stands: the line of the file its record starts
// on (the header is line 1) and the list row the record would have filled.
struct Csv_Refusal {
    int line = 0;       // 0: the file as a whole (an empty file)
    int row = 0;        // 0: no row (the header, the file)
    std::string reason; // in words for the user, from the text table
    bool operator==(const Csv_Refusal&) const = default;
};

// "Line 5: " and the reason, with the words of `texts`.
std::string Describe(const Csv_Refusal& refusal, const Text_Lookup& texts);

// What an import did. On any refusal the list keeps the rows it had, and `refused` holds
// every problem found, in the order of the file.
struct Csv_Import {
    std::vector<Csv_Refusal> refused;
    int rows = 0;                                   // the rows the list took, from row 1 on
    Csv_Separator separator = Csv_Separator::Comma; // as the header line showed it

    bool ok() const { return refused.empty(); }
    explicit operator bool() const { return ok(); }
};

// ---- The parts of the format ----

// One record of a CSV file and the line it starts on.
struct Csv_Record {
    int line = 0;
    std::vector<std::string> fields;
    bool operator==(const Csv_Record&) const = default;
};

struct Csv_Text {
    Csv_Separator separator = Csv_Separator::Comma;
    std::vector<Csv_Record> records;    // the header first; records of empty fields left out
    std::optional<Csv_Refusal> refused; // the text is not CSV: nothing else holds then
};

// Reads the records of a CSV text. A record whose fields are all empty or blank is left out:
// spreadsheets write such lines below a table. Fields keep their blanks.
Csv_Text Read_Csv(std::string_view bytes, const Text_Lookup& texts);

// The records as a CSV text: the byte-order mark, then each record ended by CR LF. A field is
// quoted when it holds the separator, a quote, a line break, or blanks at either end.
std::string Write_Csv(const std::vector<std::vector<std::string>>& records,
                      Csv_Separator separator);

// The header of a list: the titles of columns 1..C in the language in use, in English where
// the language leaves a title blank.
std::vector<std::string> Csv_Header(const Table_Layout& layout, const Text_Lookup& texts);

} // namespace zr9
