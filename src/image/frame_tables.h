// The J1939 frame tables at the start of bank 2: 512 receive records, then 512 transmit
// records, 32 bytes each.
#pragma once

#include "common/project_files.h"
#include "common/result.h"
#include "image/memory_layout.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace zr9 {

struct Param_Block;

struct TJ1939_Frame {
    uint32_t CAN_ID = 0xFFFFFFFF;
    uint32_t Send_Timer = 0xFFFFFFFF;
    uint32_t Data_Timeout = 0xFFFFFFFF;
    uint16_t Data_Offset = 0;
    uint16_t TP_Start = 0;
    uint16_t TP_NByte = 0;
    uint16_t Reserved_16 = 0;
    uint32_t OnReq_Time = 0xFFFFFFFF;
    uint32_t Reserved_32 = 0;
    uint16_t TP = 0;
    uint8_t Frame_Flags = 0;
    uint8_t Reserved_8 = 0;
};

// A default-constructed record is the empty-record pattern.
struct Frame_Table {
    std::array<TJ1939_Frame, layout::Frame_Table_Records> records{};
    uint32_t count = 0;      // used records, the first ones
    uint32_t data_total = 0; // data bytes of all used records
};

// Reads J1939_Rec_Frames.xml and J1939_Send_Frames.xml (each when `read` finds it) into the two
// tables and stores the table addresses, frame counts and data totals in the parameter
// block. Needs the receive data timeout (ms) and the peer-to-peer bit of the settings pass.
// The frames are the row elements before the first one without a PGN, where the window ends
// the list too (frame_file::Ends_The_List). A file with more frames than a table holds is
// refused.
Status Read_J1939_Frames(const std::filesystem::path& rec_file,
                         const std::filesystem::path& send_file, const File_Bytes_Function& read,
                         uint32_t J1939_Data_Timeout, Param_Block& block, Frame_Table& rec_table,
                         Frame_Table& send_table);

// Serialises one record as its 32 bytes.
void Write_Frame_Record(const TJ1939_Frame& frame, uint8_t* at);

// Writes both tables into `bank` at `position` and returns the offset after them.
size_t Write_Frame_Tables(const Frame_Table& rec_table, const Frame_Table& send_table,
                          size_t position, std::vector<uint8_t>& bank);

} // namespace zr9
