/*
 * Builds the two J1939 frame tables of a bank from a receive file and a send file, where each
 * element below a file's root is one row whose attributes become one fixed-size record.
 * Read_J1939_Frames reads the receive file, then the send file, through Read_Frame_File.
 * Read_Frame_File turns each row into a record with Receive_Frame or Transmit_Frame and places
 * each frame's data right after the previous frame's. Read_J1939_Frames then records the table
 * addresses, frame counts and data totals in the parameter block. Write_Frame_Tables copies both
 * tables into the bank image, and Frame_Data_Offsets applies the same placement rule to a list of
 * sizes.
 */
#include "image/frame_tables.h"

#include "common/core_texts.h"
#include "common/little_endian.h"
#include "common/value_rules.h"
#include "common/xml_file.h"
#include "image/param_block.h"
#include "image/row_attributes.h"
#include "j1939/frame_format.h"

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zr9 {

namespace frame = layout::frame;
namespace param = layout::param;

namespace {

// Slot of each receive attribute in a row; the order must match Receive_Attribute_Names, which
// names each slot.
enum Receive_Attribute : size_t {
    R_DP,
    R_PGN,
    R_SA,
    R_TP,
    R_TP_Start,
    R_TP_NByte,
    R_Delete,
    R_OnRequest,
    R_OnReq_Time,
    Receive_Attribute_Count
};
constexpr std::array<const char*, Receive_Attribute_Count> Receive_Attribute_Names = {
    frame_file::DP,     frame_file::PGN,       frame_file::SA,
    frame_file::TP,     frame_file::TP_Start,  frame_file::TP_NByte,
    frame_file::Delete, frame_file::OnRequest, frame_file::OnReq_Time};

// Slot of each transmit attribute; the order must match Transmit_Attribute_Names.
enum Transmit_Attribute : size_t {
    T_Priority,
    T_DP,
    T_PGN,
    T_SA,
    T_TP_NByte,
    T_On_Request,
    T_On_Data_Change,
    T_On_Timer,
    T_SendTimer,
    Transmit_Attribute_Count
};
constexpr std::array<const char*, Transmit_Attribute_Count> Transmit_Attribute_Names = {
    frame_file::Priority,
    frame_file::DP,
    frame_file::PGN,
    frame_file::SA,
    frame_file::TP_NByte,
    frame_file::On_Request,
    frame_file::On_Data_Change,
    frame_file::On_Timer,
    frame_file::SendTimer};

// An attribute as a number: the fallback when the row lacks the attribute, and Read_Int is given
// the same fallback for text it cannot read.
template <size_t N> int32_t Number(const Row_Attributes<N>& row, size_t i, int32_t fallback) {
    return row.Has(i) ? Read_Int(row.Text(i), fallback) : fallback;
}

// The one rule of where frame data land: right after the frame before.
uint32_t Next_Data_Offset(uint32_t offset, uint16_t bytes) {
    return offset + bytes;
}

// "Y" in either case.
bool Is_Yes_Any_Case(std::string_view text) {
    // Only the single letter counts: "Yes" or "yes" does not.
    return text == "Y" || text == "y";
}

using Receive_Row = Row_Attributes<Receive_Attribute_Count>;
using Transmit_Row = Row_Attributes<Transmit_Attribute_Count>;

TJ1939_Frame Receive_Frame(const Receive_Row& row, bool peer_to_peer, uint32_t data_timeout,
                           uint32_t data_position) {
    TJ1939_Frame record;
    const auto dp = static_cast<uint32_t>(Number(row, R_DP, 0));
    const auto pgn = static_cast<uint32_t>(Number(row, R_PGN, 0));
    // With one peer on the bus the gateway accepts the group from any source address.
    const auto sa = peer_to_peer ? 0u : static_cast<uint32_t>(Number(row, R_SA, 0));
    // The data page goes above the 16-bit PGN, and both go above the 8-bit source address. For
    // example, DP 0, PGN 65265 and SA 3 give 65265 × 256 + 3 = 16707843.
    record.CAN_ID = (dp * 65536u + pgn) * 256u + sa;
    record.Send_Timer = 0;
    // The caller's data timeout applies only where the row marks its data for deletion; otherwise
    // the timeout is 0.
    record.Data_Timeout = Is_Yes(row.Text(R_Delete)) ? data_timeout : 0;
    record.TP = Is_Yes(row.Text(R_TP)) ? 1 : 0;
    // The running data position comes from Read_Frame_File, so frames sit back to back.
    record.Data_Offset = static_cast<uint16_t>(data_position);
    record.TP_Start = static_cast<uint16_t>(Number(row, R_TP_Start, 0));
    record.TP_NByte = Frame_Data_Bytes(row.Text(R_TP_NByte));
    if (Is_Yes_Any_Case(row.Text(R_OnRequest)))
        record.Frame_Flags |= frame::Flag_Receive_On_Request;
    record.OnReq_Time = static_cast<uint32_t>(Number(row, R_OnReq_Time, 0));
    return record;
}

TJ1939_Frame Transmit_Frame(const Transmit_Row& row, uint32_t data_position) {
    TJ1939_Frame record;
    const auto priority = static_cast<uint32_t>(Number(row, T_Priority, 0));
    const auto dp = static_cast<uint32_t>(Number(row, T_DP, 0));
    const auto pgn = static_cast<uint32_t>(Number(row, T_PGN, 0));
    const auto sa = static_cast<uint32_t>(Number(row, T_SA, 0));
    // Priority sits above the data page with room for four DP values (×4). For example, priority
    // 6, DP 0, PGN 61444 and SA 0 give (24 × 65536 + 61444) × 256 = 418382848, which is
    // 0x18F00400.
    record.CAN_ID = ((priority * 4u + dp) * 65536u + pgn) * 256u + sa;
    record.Send_Timer = 0;
    record.Frame_Flags = frame::Flag_Transmit;
    if (Is_Yes_Any_Case(row.Text(T_On_Request)))
        record.Frame_Flags |= frame::Flag_On_Request;
    if (Is_Yes_Any_Case(row.Text(T_On_Data_Change)))
        record.Frame_Flags |= frame::Flag_On_Data_Change;
    if (Is_Yes_Any_Case(row.Text(T_On_Timer))) {
        record.Frame_Flags |= frame::Flag_On_Timer;
        // The send period is read only for a timed frame; other frames keep 0.
        record.Send_Timer = static_cast<uint32_t>(Number(row, T_SendTimer, 0));
    }
    // More than 8 data bytes need the transport protocol. A missing or unreadable count takes the
    // same default as TP_NByte on the next line.
    const int32_t bytes = Read_Int(row.Text(T_TP_NByte), frame_file::Default_TP_NByte);
    record.TP_NByte = Frame_Data_Bytes(row.Text(T_TP_NByte));
    record.TP = bytes > 8 ? 1 : 0;
    record.Data_Offset = static_cast<uint16_t>(data_position);
    record.TP_Start = 0;
    return record;
}

// Reads the frames of one file into its table. `make_record` turns a row's attributes and the
// running data position into a record; `pgn` is the row's slot of PGN, whose empty value ends
// the list.
template <typename Row, typename Make_Record>
Status Read_Frame_File(const std::filesystem::path& file, const File_Bytes_Function& read,
                       Frame_Table& table, Row& row, size_t pgn, Make_Record make_record) {
    Result<std::optional<std::string>> bytes = read(file);
    if (!bytes)
        return bytes.error();
    // The read gave no bytes: the table is left untouched and this counts as success.
    if (!*bytes)
        return {};
    // `frames` counts every row taken, including rows past the table's room; `position` is the
    // next frame's data offset.
    size_t frames = 0;
    uint32_t position = 0;
    // Takes the row just read; false at the row that ends the list.
    auto take = [&] {
        if (frame_file::Ends_The_List(row.Text(pgn)))
            return false;
        // Past the table's room the rows are only counted, for the message.
        if (frames++ < table.records.size()) {
            // table.count is the next free slot, and it grows only when a record is stored.
            TJ1939_Frame& record = table.records[table.count++];
            record = make_record(row, position);
            // With frames of 8 and 20 bytes, the next frame's data start at 28.
            position = Next_Data_Offset(position, record.TP_NByte);
        }
        return true;
    };
    // Text that the shallow reader accepts skips the full XML parse; either way, each element
    // directly below the root is one row.
    if (const Shallow_Tree* tree = Plain_Shallow_Tree(**bytes)) {
        // The frames are the elements below the root.
        for (const Shallow_Tree::Element& element : tree->elements) {
            // Deeper elements belong to a row rather than forming one.
            if (element.level != 1)
                continue;
            row.Read(*tree, element);
            if (!take())
                break;
        }
    } else {
        Result<Xml_Document> document = Parse_Xml(**bytes, file);
        if (!document)
            return document.error();
        pugi::xml_node root = First_Top_Level_Node(**document);
        for (pugi::xml_node element = root.first_child(); element;
             element = element.next_sibling()) {
            if (element.type() != pugi::node_element)
                continue;
            row.Read(element);
            if (!take())
                break;
        }
    }
    // The error gives the number of rows found and the room, after every row has been counted.
    if (frames > table.records.size())
        return Error{core_text::Too_Many_Frames,
                     {std::to_string(frames), std::to_string(table.records.size())},
                     file};
    // Only stored frames add to the total, so it matches the records actually written.
    table.data_total = position;
    return {};
}

} // namespace

Status Read_J1939_Frames(const std::filesystem::path& rec_file,
                         const std::filesystem::path& send_file, const File_Bytes_Function& read,
                         uint32_t J1939_Data_Timeout, Param_Block& block, Frame_Table& rec_table,
                         Frame_Table& send_table) {
    // These addresses are fixed by the layout and are set even when a file then fails.
    block.Set_U32(param::Rec_Table_Address, layout::Rec_Table_Address);
    block.Set_U32(param::Send_Table_Address, layout::Send_Table_Address);

    // J1939_Options must already be in the block, because it decides how receive records are
    // built.
    const bool peer_to_peer = (block.U32(param::J1939_Options) & param::Peer_To_Peer_Bit) != 0;
    Receive_Row receive_row(Receive_Attribute_Names);
    Status status = Read_Frame_File(
        rec_file, read, rec_table, receive_row, R_PGN, [&](const Receive_Row& row, uint32_t at) {
            return Receive_Frame(row, peer_to_peer, J1939_Data_Timeout, at);
        });
    // The send file is not read after a failed receive file.
    if (!status)
        return status;
    Transmit_Row transmit_row(Transmit_Attribute_Names);
    status = Read_Frame_File(
        send_file, read, send_table, transmit_row, T_PGN,
        [](const Transmit_Row& row, uint32_t at) { return Transmit_Frame(row, at); });
    if (!status)
        return status;

    // Counts and totals reach the block only once both files have been read.
    block.Set_U32(param::Rec_Frame_Count, rec_table.count);
    block.Set_U32(param::Rec_Data_Total, rec_table.data_total);
    block.Set_U32(param::Send_Frame_Count, send_table.count);
    block.Set_U32(param::Send_Data_Total, send_table.data_total);
    return {};
}

// A missing or unreadable count gives frame_file::Default_TP_NByte.
uint16_t Frame_Data_Bytes(std::string_view tp_nbyte) {
    return static_cast<uint16_t>(Read_Int(tp_nbyte, frame_file::Default_TP_NByte));
}

// Each frame's data start at the sum of the sizes before it: sizes {8, 20, 8} give {0, 8, 28}.
std::vector<uint32_t> Frame_Data_Offsets(const std::vector<uint16_t>& bytes) {
    std::vector<uint32_t> offsets;
    offsets.reserve(bytes.size());
    uint32_t position = 0;
    for (const uint16_t frame_bytes : bytes) {
        offsets.push_back(position);
        position = Next_Data_Offset(position, frame_bytes);
    }
    return offsets;
}

void Write_Frame_Record(const TJ1939_Frame& record, uint8_t* at) {
    Put_U32(at + frame::CAN_ID, record.CAN_ID);
    Put_U32(at + frame::Send_Timer, record.Send_Timer);
    Put_U32(at + frame::Data_Timeout, record.Data_Timeout);
    Put_U16(at + frame::Data_Offset, record.Data_Offset);
    Put_U16(at + frame::TP_Start, record.TP_Start);
    Put_U16(at + frame::TP_NByte, record.TP_NByte);
    Put_U16(at + frame::Reserved_16, record.Reserved_16);
    Put_U32(at + frame::OnReq_Time, record.OnReq_Time);
    Put_U32(at + frame::Reserved_32, record.Reserved_32);
    Put_U16(at + frame::TP, record.TP);
    Put_U8(at + frame::Frame_Flags, record.Frame_Flags);
    Put_U8(at + frame::Reserved_8, record.Reserved_8);
}

size_t Write_Frame_Tables(const Frame_Table& rec_table, const Frame_Table& send_table,
                          size_t position, std::vector<uint8_t>& bank) {
    // The bank grows when it is too short to hold both tables from `position` on; it never
    // shrinks.
    const size_t end = position + 2 * layout::Frame_Table_Size;
    if (bank.size() < end)
        bank.resize(end);
    uint8_t* at = bank.data() + position;
    // Every slot of `records` is written, used or not, with the receive table first.
    for (const Frame_Table* table : {&rec_table, &send_table})
        for (const TJ1939_Frame& record : table->records) {
            Write_Frame_Record(record, at);
            at += layout::Frame_Record_Size;
        }
    // The offset just past the send table is where the next part of the bank can start.
    return end;
}

} // namespace zr9
