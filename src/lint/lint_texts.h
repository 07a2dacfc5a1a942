// The texts of the warnings about the lists, by their index in the text table. The English
// default of each is in text/default_texts.cpp.
#pragma once

namespace zr9::lint_text {

// One warning with its place: file, row, column title, then the warning.
inline constexpr int Place = 3950; // "%s, row %d, %s: %s"

// The OPC UA variables.
inline constexpr int Overlap = 3951;          // first byte, last byte, the other row
inline constexpr int Overlap_One_Byte = 3952; // the byte, the other row
inline constexpr int Duplicate_Name = 3953;   // the name, the other row
inline constexpr int Empty_Name = 3954;
inline constexpr int Length_Type = 3955;       // type, its length, the Length cell
inline constexpr int Unknown_Type = 3956;      // the Type cell
inline constexpr int Unknown_Type_Like = 3957; // the Type cell, the type it resembles
inline constexpr int Past_End = 3958;          // the variable's last byte, the array's last

// The J1939 frames.
inline constexpr int Duplicate_Frame = 3959;  // data page, PGN, source address, the other row
inline constexpr int PDU1_Destination = 3960; // PGN, PDU format, address, the group's PGN
inline constexpr int TP_Too_Long = 3961;      // start, bytes, their sum, the protocol's largest
inline constexpr int Needs_TP = 3962;         // bytes

// Step 6, before the image is built: the heading with the count, the warnings, one line
// standing for those left out, the question and its two answers.
inline constexpr int Warnings_Heading = 3963; // count
inline constexpr int More_Warnings = 3964;    // count
inline constexpr int Build_Anyway_Question = 3965;
inline constexpr int Continue_Button = 3966;
inline constexpr int Cancel_Button = 3967;

} // namespace zr9::lint_text
