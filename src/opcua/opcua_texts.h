// The texts of the OPC UA variables window, by their index in the text table. The English
// default of each is in text/default_texts.cpp.
#pragma once

namespace zr9::opcua_text {

inline constexpr int Caption = 1400;       // "Definition of OPC UA Server Variables"
inline constexpr int Description = 1401;   // "Definition of OPC UA Server Variables"
inline constexpr int Btn_OK = 1402;        // "OK"
inline constexpr int Btn_Cancel = 1403;    // "Cancel"
inline constexpr int Btn_DelRow = 1404;    // "Delete Row"
inline constexpr int Btn_InsRow = 1405;    // "Insert Row"
inline constexpr int Btn_CopyRow = 1406;   // "Copy Row"
inline constexpr int Btn_PasteRow = 1407;  // "Paste Row"
inline constexpr int Hint_DelRow = 1410;   // "Delete the selected Row in the table"
inline constexpr int Hint_InsRow = 1411;   // "Insert a Row in the Table"
inline constexpr int Hint_CopyRow = 1412;  // "Copy all Fields of the Selected Row"
inline constexpr int Hint_PasteRow = 1413; // "Paste the Copied Fields in the Selected Row"

// Column titles and the hints of the title cells.
inline constexpr int Title_N = 1414;          // "N"
inline constexpr int Title_Enable = 1415;     // "Enable"
inline constexpr int Title_Type = 1416;       // "Type"
inline constexpr int Title_Position = 1417;   // "Position"
inline constexpr int Title_Length = 1418;     // "Length"
inline constexpr int Title_Name = 1419;       // "Name"
inline constexpr int Title_Mnemonic = 1420;   // "Mnemonic"
inline constexpr int Hint_Enable = 1421;      // "Enable/Disable the OPC UA Server Variable"
inline constexpr int Hint_Type = 1422;        // "Select the Type of OPC UA Server Variable"
inline constexpr int Hint_Position = 1423;    // "Insert the Internal array Position of ..."
inline constexpr int Hint_Length = 1424;      // "Insert the Dimension in byte of ..."
inline constexpr int Hint_Name = 1425;        // "Insert the Name of OPC UA Server Variable"
inline constexpr int Hint_Mnemonic = 1426;    // "Insert a Description of OPC UA Server Variable"
inline constexpr int Title_Read_Write = 1429; // "R/W"
inline constexpr int Hint_Read_Write = 1430;  // "Select the access of Var, Read Only or ..."

// Messages.
inline constexpr int Position_Error = 1427;  // "Error row %d!! Position Must be Between 0 and %d"
inline constexpr int Delete_Question = 1428; // "Are you sure to delete the Row number %d"

} // namespace zr9::opcua_text
