// The two J1939 frame files, J1939_Rec_Frames.xml and J1939_Send_Frames.xml:
//
//   <Receive_J1939>                           <Transmit_J1939>
//     <row DP="0" PGN="65262" SA="0" .../>      <row Priority="6" DP="0" PGN="65262" .../>
//
// one row element per frame, one attribute per grid column. The windows, their checks, the
// image builder and the bank decoder all take the names from here; each keeps its own rules
// for reading them.
#pragma once

#include <string_view>

namespace zr9 {

// Each list holds 512 frames, as many as the device's receive and transmit tables hold.
inline constexpr int Frame_List_Rows = 512;

namespace frame_file {

inline constexpr const char* Receive_Root = "Receive_J1939";
inline constexpr const char* Transmit_Root = "Transmit_J1939";
inline constexpr const char* Row_Element = "row";

// The attributes of a row element. Receive rows: DP, PGN, SA, TP, TP_Start, TP_NByte,
// Delete, OnRequest, OnReq_Time, Mnemonic. Transmit rows: Priority, DP, PGN, SA, TP_NByte,
// On_Request, On_Data_Change, On_Timer, SendTimer, Mnemonic.
inline constexpr const char* Priority = "Priority";
inline constexpr const char* DP = "DP"; // data page, "0" or "1"
inline constexpr const char* PGN = "PGN";
inline constexpr const char* SA = "SA"; // source address
inline constexpr const char* TP = "TP"; // "Y": the transport protocol carries the group
inline constexpr const char* TP_Start = "TP_Start";
inline constexpr const char* TP_NByte = "TP_NByte";
inline constexpr const char* Delete = "Delete"; // "Y": the data are cleared on a timeout
inline constexpr const char* OnRequest = "OnRequest";
inline constexpr const char* OnReq_Time = "OnReq_Time";
inline constexpr const char* On_Request = "On_Request";
inline constexpr const char* On_Data_Change = "On_Data_Change";
inline constexpr const char* On_Timer = "On_Timer";
inline constexpr const char* SendTimer = "SendTimer";
inline constexpr const char* Mnemonic = "Mnemonic";

// Where a frame list ends, for the window and the image alike: at the first row whose PGN is
// the empty text (a row element without the attribute reads as empty; blanks count as
// content). The window shows no frame from there on, checks none and saves none, so the image
// builds none either: the device gets the frames the user sees.
constexpr bool Ends_The_List(std::string_view pgn) {
    return pgn.empty();
}

// Older transmit files name one trigger instead of the three flags: T_Type holds one of the
// two texts below, in any case.
inline constexpr const char* T_Type = "T_Type";
inline constexpr const char* T_Type_On_Data_Change = "ON DATA CHANGE";
inline constexpr const char* T_Type_On_Timer = "ON TIMER";

// A frame whose TP_NByte is missing carries one CAN frame's bytes.
inline constexpr int Default_TP_NByte = 8;

} // namespace frame_file

} // namespace zr9
