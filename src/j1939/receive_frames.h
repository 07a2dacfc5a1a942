// The J1939 frames the gateway receives (J1939_Rec_Frames.xml): for each parameter group,
// which of its bytes the gateway keeps, whether they are cleared on a timeout and whether the
// gateway requests the group. The kept bytes of all frames share one receive data area.
#pragma once

#include "common/result.h"
#include "common/rule_table.h"
#include "j1939/frame_list_common.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zr9 {

class Text_Table;

namespace receive_j1939 {

// The largest total of kept bytes over the whole list.
inline constexpr int NUM_BYTE_IN = 1440;

namespace column {
inline constexpr int DP = 1;
inline constexpr int PGN = 2;
inline constexpr int SA = 3;
inline constexpr int TP = 4;
inline constexpr int TP_Start = 5;
inline constexpr int TP_NByte = 6;
inline constexpr int Delete = 7;
inline constexpr int OnRequest = 8;
inline constexpr int OnReq_Time = 9;
inline constexpr int Mnemonic = 10;
} // namespace column

// The grid, the file and the checks of the list, for Frame_List_Editor and the window.
const Frame_List_Kind& List_Kind();

// Empties the table and fills it from the file. A missing TP, Delete or OnRequest attribute
// reads as "N", a missing OnReq_Time as "1000", any other missing attribute as empty.
Result<Frame_File_Load> Load_Frames(const std::filesystem::path& file, Rule_Table& table);

// Writes root Receive_J1939 with one row element per frame of the list.
Status Save_Frames(const std::filesystem::path& file, const Rule_Table& table);

// The message of the first failing check, or none when the list may be saved.
std::optional<std::string> Controllo_Dati(const Rule_Table& table, const Text_Table& texts);

} // namespace receive_j1939
} // namespace zr9
