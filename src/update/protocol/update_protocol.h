// The UDP protocol between the Ethernet updater and the ZR9 boot loader: every datagram is a
// 20-byte header, a payload and a CRC-32 of both. Numbers are little-endian.
// docs/update-protocol.md explains the exchanges; this file is the one place where the bytes are
// laid out.
#pragma once

#include "common/result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zr9::update {

using Bytes = std::vector<uint8_t>;

// The device's ports: the boot loader listens on the first two, the running application on
// the third (only for the request to restart into the boot loader).
inline constexpr uint16_t Boot_Port = 2008;
inline constexpr uint16_t Boot_Port_Secondary = 2007;
inline constexpr uint16_t Application_Port = 10000;

inline constexpr uint32_t Magic = 0x5539525A; // "ZR9U" as it appears on the wire
// Version 2 brought sessions that the device opens only for the protection code; a device of
// version 1 obeys anyone who reaches its ports.
inline constexpr uint8_t Protocol_Version = 2;
inline constexpr size_t Header_Size = 20;
inline constexpr size_t Trailer_Size = 4;
// A block fills one Ethernet frame of 1500 bytes and no more, together with the IPv4 and UDP
// headers (28 bytes), the datagram's header and CRC and the block's own header (16 bytes), so
// that no datagram is fragmented: one lost fragment would lose the whole block.
inline constexpr size_t Ethernet_Mtu = 1500;
inline constexpr size_t Ip_Udp_Header_Size = 28;
inline constexpr size_t Block_Header_Size = 16;
inline constexpr size_t Max_Datagram = Ethernet_Mtu - Ip_Udp_Header_Size;
inline constexpr size_t Max_Payload = Max_Datagram - Header_Size - Trailer_Size;
inline constexpr size_t Max_Block_Size = Max_Payload - Block_Header_Size; // 1432
// At most this many bytes for the command-and-status byte and the internal data writes.
inline constexpr size_t Max_Small_Write = 64;
// A Hello request carries this many zero bytes, and the device names itself only to a request
// at least as long as its answer: whoever forges a sender's address gets no larger datagram
// sent to that address than the one it sent itself.
inline constexpr size_t Hello_Padding = 192;

enum class Message_Type : uint8_t {
    Hello = 0x01,
    Go_To_Boot = 0x02,
    Open_Session = 0x03,
    Open_Write = 0x10,
    Write_Block = 0x11,
    Commit = 0x12,
    Read = 0x13,
    Write_CSS = 0x14,
    Write_Internal = 0x15,
    Go_To_App = 0x16,
    Abort = 0x17,
    Unlock = 0x18,
};

enum class Status_Code : uint8_t {
    Ok = 0,
    Bad_Request = 1,
    Unsupported_Version = 2,
    Wrong_Mode = 3,
    No_Session = 4,
    Out_Of_Area = 5,
    No_Write_Open = 6,
    Missing_Blocks = 7,
    Crc_Mismatch = 8,
    Block_Crc = 9,
    Locked = 10,
    No_Firmware = 11,
    Not_Authorized = 12,
    // To an Open_Session while the device takes no session, after wrong protection codes; the
    // answer carries how long it still waits (Session_Hold).
    Try_Later = 13,
};

// Words for the log and for error messages; a status in the language of `texts`.
std::string_view Type_Name(Message_Type type);
std::string Status_Text(Status_Code status, const Text_Source& texts);

inline constexpr uint8_t Reply_Flag = 0x01;
// On a Write_Block request: answer only a refusal. A stored block is acknowledged by the
// held-blocks field of a later block's answer instead, so that a file crosses the link with one
// answer per run of blocks rather than one per block. A device that does not know the flag
// answers every block, which the updater takes as well.
inline constexpr uint8_t Quiet_Flag = 0x02;

struct Message {
    uint8_t version = Protocol_Version;
    Message_Type type = Message_Type::Hello;
    bool reply = false;
    bool quiet = false; // Quiet_Flag
    Status_Code status = Status_Code::Ok;
    uint32_t session = 0;
    uint32_t sequence = 0;
    Bytes payload;
    // The CRC-32 of the data that a block or a read reply carries, neither of them sent as
    // such: the datagram's bytes are the same either way. A sender that knows it already sets
    // `data_crc`, and Encode then covers those bytes without reading them again. Decode sets
    // `received_data_crc` from its one pass over the datagram, so that the receiver checks the
    // block's own CRC-32 without a second pass; Encode never uses it, so that a message decoded,
    // changed and encoded again gets a CRC of what it holds.
    std::optional<uint32_t> data_crc;
    std::optional<uint32_t> received_data_crc;
};

Bytes Encode(const Message& message);
// The same datagram asking for an answer after all: the quiet flag cleared and the CRC made
// again. A block sent again is never quiet, so that its answer alone settles it.
void Ask_For_Answer(Bytes& datagram);

enum class Decode_Failure { Too_Short, Bad_Magic, Bad_Length, Bad_Crc };
struct Decoded {
    std::optional<Message> message;
    Decode_Failure failure = Decode_Failure::Too_Short;
};
// Checks the magic, the length and the CRC; the version is handed on for the caller to judge,
// so that a device can still tell an updater of another version what it speaks.
Decoded Decode(std::span<const uint8_t> datagram);

// The boot loader's mode: writes are accepted only in Boot.
enum class Device_Mode : uint8_t { Boot = 0, Application = 1 };

enum class Area_Id : uint8_t { Firmware = 0, Bank1 = 1, Bank2 = 2 };
inline constexpr size_t Area_Count = 3;
// The device's own name of an area, for its log.
std::string_view Area_Name(Area_Id area);
// The area as the updater names it to the user, in the language of `texts`.
std::string Area_Text(Area_Id area, const Text_Source& texts);

struct Memory_Area {
    Area_Id id = Area_Id::Firmware;
    uint8_t bank_type = 0;
    uint8_t memory_type = 0;
    uint32_t start = 0;
    uint32_t capacity = 0;
};

inline constexpr size_t Model_Size = 8;
// Valid-area bits of Device_Identity::valid, by Area_Id.
inline constexpr uint8_t Valid_Bit(Area_Id area) {
    return static_cast<uint8_t>(1u << static_cast<unsigned>(area));
}

// The reply to Hello: who the device is and what its memory looks like.
struct Device_Identity {
    std::string model; // at most 8 characters
    uint8_t boot_major = 0;
    uint8_t boot_minor = 0;
    Device_Mode mode = Device_Mode::Boot;
    uint8_t valid = 0;
    uint16_t max_block = 0;
    uint16_t window = 0;
    uint32_t css_address = 0;
    uint32_t internal_address = 0;
    uint16_t internal_size = 0;
    uint32_t protection_address = 0;
    std::vector<Memory_Area> areas;

    const Memory_Area* Find(Area_Id id) const;
};

struct Open_Write {
    uint8_t bank_type = 0;
    uint8_t memory_type = 0;
    bool erase_area = false;
    uint32_t start = 0;
    uint32_t length = 0;
    uint32_t file_crc = 0;
    uint16_t block_size = 0;
};

struct Block {
    uint32_t write_id = 0; // the sequence number of the Open_Write that began the write
    uint32_t index = 0;
    uint32_t crc = 0; // CRC-32 of the data alone
    Bytes data;
};

// How many blocks before the acknowledged one its answer reports on.
inline constexpr size_t Held_Span = 64;

// The reply to a block, and the request and reply of Commit and Abort.
struct Block_Ack {
    uint32_t write_id = 0;
    uint32_t index = 0;
    // Bit i set: the device holds block index-1-i of this write. Absent in the answers of a
    // device that acknowledges each block on its own (read as 0).
    uint64_t held_before = 0;
};
struct Write_Ref {
    uint32_t write_id = 0;
    uint32_t detail = 0; // Commit replies: the first missing block or the device's CRC
};

struct Read_Request {
    uint8_t bank_type = 0;
    uint8_t memory_type = 0;
    uint32_t address = 0;
    uint16_t length = 0;
};
struct Read_Reply {
    uint32_t address = 0;
    uint32_t crc = 0;
    Bytes data;
};

// Write_CSS and Write_Internal: a command byte and up to 64 data bytes at one address.
struct Small_Write {
    uint32_t address = 0;
    uint8_t command = 0;
    Bytes data;
};

// Unlock, and Open_Session with the same two fields: the protected area and its code.
struct Unlock {
    uint32_t address = 0;
    uint32_t code = 0;
};

// The reply to Open_Session: the id every later request of the session carries.
struct Session_Grant {
    uint32_t session = 0;
};

// The reply to an Open_Session refused with Try_Later: how long the device still takes no
// session, in milliseconds.
struct Session_Hold {
    uint32_t milliseconds = 0;
};

enum class Param_State : uint8_t { Ok = 0, No_Bank1 = 1, Checksum_Mismatch = 2 };
// The reply to Go_To_App: what the starting application found in bank 1.
struct App_Start {
    Param_State state = Param_State::Ok;
    uint32_t stored = 0;
    uint32_t computed = 0;
};

Bytes Encode_Payload(const Device_Identity& value);
Bytes Encode_Payload(const Open_Write& value);
Bytes Encode_Payload(const Block& value);
// A block's payload straight from the bytes of its file, without copying them into a Block.
Bytes Encode_Block_Payload(uint32_t write_id, uint32_t index, uint32_t crc,
                           std::span<const uint8_t> data);
Bytes Encode_Payload(const Block_Ack& value);
Bytes Encode_Payload(const Write_Ref& value);
Bytes Encode_Payload(const Read_Request& value);
Bytes Encode_Payload(const Read_Reply& value);
Bytes Encode_Payload(const Small_Write& value);
Bytes Encode_Payload(const Unlock& value);
Bytes Encode_Payload(const Session_Grant& value);
Bytes Encode_Payload(const Session_Hold& value);
Bytes Encode_Payload(const App_Start& value);

// Each gives nothing when the payload is too short, too long or inconsistent.
std::optional<Device_Identity> Decode_Identity(std::span<const uint8_t> payload);
std::optional<Open_Write> Decode_Open_Write(std::span<const uint8_t> payload);
std::optional<Block> Decode_Block(std::span<const uint8_t> payload);
std::optional<Block_Ack> Decode_Block_Ack(std::span<const uint8_t> payload);
std::optional<Write_Ref> Decode_Write_Ref(std::span<const uint8_t> payload);
std::optional<Read_Request> Decode_Read_Request(std::span<const uint8_t> payload);
std::optional<Read_Reply> Decode_Read_Reply(std::span<const uint8_t> payload);
std::optional<Small_Write> Decode_Small_Write(std::span<const uint8_t> payload);
std::optional<Unlock> Decode_Unlock(std::span<const uint8_t> payload);
std::optional<Session_Grant> Decode_Session_Grant(std::span<const uint8_t> payload);
std::optional<Session_Hold> Decode_Session_Hold(std::span<const uint8_t> payload);
std::optional<App_Start> Decode_App_Start(std::span<const uint8_t> payload);

// What the updater says when the device answers in another version of the protocol.
std::string Version_Refused_Text(const std::string& device, uint8_t device_version,
                                 const Text_Source& texts);

// "0x07000" style, five hex digits at least, as the job writes addresses.
std::string Hex_Address(uint32_t address);

} // namespace zr9::update
