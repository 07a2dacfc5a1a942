// The texts of the comparison of two configurations or two images, by their index in the text
// table; the English default of each is in text/default_texts.cpp. "%s" and "%d" take the values
// named beside each, in order.
#pragma once

namespace zr9::compare_text {

// One difference: where, then what.
inline constexpr int Changed = 4020;  // place, before, after: "%s: %s becomes %s"
inline constexpr int Added = 4021;    // place, value: a setting only the second has
inline constexpr int Removed = 4022;  // place, value: a setting only the first has
inline constexpr int Inserted = 4023; // place, the row: a row or record only the second has
inline constexpr int Deleted = 4024;  // place, the row: a row or record only the first has

// Places.
inline constexpr int Place_Part = 4025;         // a place, a part of it: "%s, %s"
inline constexpr int Place_Row = 4026;          // file, row
inline constexpr int Place_Row_Moved = 4027;    // file, row after, row before
inline constexpr int Place_Record_Moved = 4028; // the record's place after, its label before
// One cell of a row inserted or deleted: the column's title, the cell.
inline constexpr int Cell = 4029;

// Step 6, before the image is written: the heading (address, when, count), the differences,
// one line standing for those left out, the question and its two answers.
inline constexpr int Changes_Heading = 4030;
inline constexpr int More_Changes = 4031; // count
inline constexpr int Write_Question = 4032;
inline constexpr int Continue_Button = 4033;
inline constexpr int Cancel_Button = 4034;
// The last image written to the address cannot be read: address, what is wrong.
inline constexpr int History_Unreadable = 4035;

} // namespace zr9::compare_text
