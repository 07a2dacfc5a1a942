// The J1939 frames the gateway sends (J1939_Send_Frames.xml): for each parameter group, its
// number of data bytes and what makes the gateway send it (a request, a change of its data,
// a timer). The data of all frames share one transmit data area.
#pragma once

#include "common/result.h"
#include "common/rule_table.h"
#include "j1939/frame_list_common.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zr9 {

class Text_Table;

namespace transmit_j1939 {

// The largest total of data bytes over the whole list.
inline constexpr int NUM_BYTE_OUT = 512;

namespace column {
inline constexpr int Priority = 1;
inline constexpr int DP = 2;
inline constexpr int PGN = 3;
inline constexpr int SA = 4;
inline constexpr int TP_NByte = 5;
inline constexpr int On_Request = 6;
inline constexpr int On_Data_Change = 7;
inline constexpr int On_Timer = 8;
inline constexpr int SendTimer = 9;
inline constexpr int Mnemonic = 10;
} // namespace column

// The grid, the file and the checks of the list, for Frame_List_Editor and the window.
const Frame_List_Kind& List_Kind();

// Empties the table and fills it from the file. An empty or missing TP_NByte reads as "8";
// the triggers start as "N" and take the On_* attributes, or, in the older form, the one
// attribute T_Type ("On Data Change" or "On Timer" in any case), which then wins.
Result<Frame_File_Load> Load_Frames(const std::filesystem::path& file, Rule_Table& table);

// Writes root Transmit_J1939 with one row element per frame of the list: exactly the rows
// that Controllo_Dati checks.
Status Save_Frames(const std::filesystem::path& file, const Rule_Table& table);

// The message of the first failing check, or none when the list may be saved.
std::optional<std::string> Controllo_Dati(const Rule_Table& table, const Text_Table& texts);

} // namespace transmit_j1939
} // namespace zr9
