// The texts of the picture of the data areas and of the commissioning report, by their index
// in the text table. The English default of each is in text/default_texts.cpp.
#pragma once

namespace zr9::report_text {

// The picture: the grids' menu entry and the window's caption, the three areas' titles, what
// hovering a block says, and the legend.
inline constexpr int Show_Picture = 3980;     // the grids' right-click menu
inline constexpr int Picture_Caption = 3981;  // the window's title
inline constexpr int Data_Array_Title = 3982; // the array's last byte
inline constexpr int Receive_Title = 3983;    // the area's size
inline constexpr int Transmit_Title = 3984;   // the area's size
inline constexpr int Variable_Hover = 3985;   // row, name, type, first byte, last byte
inline constexpr int Receive_Hover = 3986;    // row, name, first byte, last byte
inline constexpr int Transmit_Hover = 3987;   // row, name, first byte, last byte
inline constexpr int Overlap_Hover = 3988;    // shares bytes with another block
inline constexpr int Past_End_Hover = 3989;   // reaches past the area's last byte
inline constexpr int Frame_Name = 3990;       // a frame without a mnemonic: its PGN
inline constexpr int Legend_Overlap = 3991;
inline constexpr int Legend_Unknown_Type = 3992;
inline constexpr int Close_Button = 3993;

// The commissioning report: its title and headings, the labels of its facts, the heads of its
// tables and what stands for a missing fact.
inline constexpr int Report_Title = 3994;
inline constexpr int Configuration_Label = 3995;
inline constexpr int Date_Label = 3996;
inline constexpr int Device_Address_Label = 3997;
inline constexpr int Firmware_Label = 3998;
inline constexpr int Crc_Label = 3999;
inline constexpr int Settings_Heading = 4000;
inline constexpr int Setting_Column = 4001;
inline constexpr int Value_Column = 4002;
inline constexpr int Variables_Heading = 4003;
inline constexpr int Receive_Heading = 4004;
inline constexpr int Transmit_Heading = 4005;
inline constexpr int Warnings_Heading = 4006;
inline constexpr int No_Warnings = 4007;
inline constexpr int Picture_Heading = 4008;
inline constexpr int Image_Heading = 4009;
inline constexpr int Bank_Column = 4010;
inline constexpr int Size_Column = 4011;
inline constexpr int Param_Checksum_Label = 4012;
inline constexpr int Not_Given = 4013;
inline constexpr int Firmware_Missing = 4014; // the file's name
inline constexpr int Unreadable_List = 4015;  // the file's error

// Quillon, after the device took the update: the question, its two answers, the file dialog
// and a failed write.
inline constexpr int Report_Question = 4016;
inline constexpr int Write_Report_Button = 4017;
inline constexpr int Not_Now_Button = 4018;
inline constexpr int Report_File_Filter = 4019;

} // namespace zr9::report_text
