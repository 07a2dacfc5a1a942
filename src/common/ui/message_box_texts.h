// The captions of the message boxes' own buttons, by their index in the text table; a box with
// answers of its own (Ask_Choice) takes them from its caller. The English defaults are in
// text/default_texts.cpp.
#pragma once

namespace zr9::message_box_text {

inline constexpr int Yes = 1327; // "Yes"
inline constexpr int No = 1328;  // "No"
inline constexpr int Ok = 1329;  // "OK"

} // namespace zr9::message_box_text
