/*
 * Turns the two bank files of a device image into named fields and into readable text dumps.
 * Identify_Bank tells the banks apart by size alone. Decode_Bank1 verifies the parameter block's
 * byte-sum checksum, then formats each row of Param_Fields and flags fixed fields and table
 * addresses that differ from the builder's reset block or the layout. Decode_Bank2 checks the OPC
 * UA block's structure and texts before decoding both frame tables, and the Dump functions write
 * the decoded fields as aligned lines. Dump_Bank_File reads a file, picks the bank by size and
 * attaches the file to any error, since Problem leaves it unset.
 */
#include "image/bank_dump.h"

#include "common/atomic_file.h"
#include "common/j1939_bit_rates.h"
#include "common/little_endian.h"
#include "common/project_files.h"
#include "common/text_encoding.h"
#include "image/frame_tables.h"
#include "image/memory_layout.h"
#include "image/param_block.h"
#include "opcua/opcua_format.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string_view>
#include <utility>
#include <vector>

namespace zr9 {

namespace param = layout::param;
namespace frame = layout::frame;
namespace opcua = layout::opcua;

namespace {

// Bank 2 always carries both frame tables and at least an empty OPC UA block: its header and
// the shared empty text.
constexpr size_t Bank2_Min_Size = layout::OPC_UA_Block_Offset + opcua::Header_Size + 1;
constexpr size_t Bank2_Max_Size = layout::Bank_Capacity;

// The 29-bit J1939 identifier as the frame records carry it.
constexpr unsigned Priority_Shift = 26;
constexpr uint32_t Priority_Mask = 0x7;
constexpr unsigned Data_Page_Shift = 24;
constexpr uint32_t Data_Page_Mask = 0x1;
constexpr unsigned PGN_Shift = 8;
constexpr uint32_t PGN_Mask = 0xFFFF;
constexpr uint32_t SA_Mask = 0xFF;
// Bits 25 and 29 to 31 fall outside this mask; Identifier shows any of them set as other bits.
constexpr uint32_t Decoded_Id_Bits = (Priority_Mask << Priority_Shift) |
                                     (Data_Page_Mask << Data_Page_Shift) | (PGN_Mask << PGN_Shift) |
                                     SA_Mask;

// A 32-bit time field holding all ones was never set by the builder.
constexpr uint32_t Unset_U32 = 0xFFFFFFFF;

// Add_Line pads the indent and label to this many characters: "Port" under a two-space indent is 6
// characters, so 18 spaces follow before the value.
constexpr size_t Label_Width = 22;

struct Bit_Word {
    uint32_t bit;
    std::string_view word;
};

// Bit_Words names these bits in table order and reports any bits left over as a hex remainder.
constexpr std::array<Bit_Word, 2> Eth_Flag_Words = {{
    {param::DHCP_Cable_Bit, "DHCP on cable"},
    {param::DHCP_WiFi_Bit, "DHCP on WiFi"},
}};
constexpr std::array<Bit_Word, 1> J1939_Option_Words = {{
    {param::Peer_To_Peer_Bit, "peer to peer"},
}};
constexpr std::array<Bit_Word, 1> Receive_Flag_Words = {{
    {frame::Flag_Receive_On_Request, "on request"},
}};
constexpr std::array<Bit_Word, 4> Transmit_Flag_Words = {{
    {frame::Flag_Transmit, "transmit"},
    {frame::Flag_On_Request, "on request"},
    {frame::Flag_On_Data_Change, "on data change"},
    {frame::Flag_On_Timer, "on timer"},
}};

// A bank's inconsistency; the caller adds the file.
Error Problem(std::string message) {
    // Leaves the error's file empty; Dump_Bank_File fills it in for every error of a dump.
    return Error{std::move(message), {}, 0};
}

Bank_Field Field(std::string name, std::string value, std::string detail = {},
                 bool labelled = true) {
    Bank_Field field;
    field.name = std::move(name);
    field.value = std::move(value);
    field.detail = std::move(detail);
    field.labelled = labelled;
    return field;
}

// "%0*X" takes `digits` as the minimum width, so Hex(0x1F, 4) gives "0x001F"; a wider value is not
// cut.
std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

std::string Address(uint64_t value) {
    // Device addresses in at least five hex digits, e.g. 0x0ABCD; only the low 32 bits of the
    // value are shown.
    return Hex(static_cast<uint32_t>(value), 5);
}

std::string Type_Name_Of(uint32_t code) {
    if (const OPC_UA_Type* type = Find_OPC_UA_Type_By_Code(code))
        return std::string(type->name);
    return "code " + std::to_string(code);
}

// Example: value 0x05 with a single word for bit 0x01 gives that word, then ", other bits 0x04";
// value 0 gives `none`.
std::string Bit_Words(uint32_t value, std::span<const Bit_Word> words, std::string_view none) {
    std::string out;
    uint32_t unknown = value;
    for (const Bit_Word& word : words) {
        if ((value & word.bit) == 0)
            continue;
        out += (out.empty() ? "" : ", ") + std::string(word.word);
        unknown &= ~word.bit;
    }
    if (unknown != 0)
        out += (out.empty() ? "other bits " : ", other bits ") + Hex(unknown, 2);
    return out.empty() ? std::string(none) : out;
}

// Device texts are one byte per character, the low byte of a UTF-16 unit, so each byte is
// the Latin-1 character of that code. Control characters are escaped so that a stray byte
// shows up instead of disturbing the terminal.
std::string Quoted_Text(std::span<const uint8_t> bytes) {
    std::string out = "\"";
    std::u16string run;
    // The collected run is converted to UTF-8 in one piece whenever an escape interrupts it, and
    // once at the end.
    auto flush = [&] {
        out += Utf16_To_Utf8(run);
        run.clear();
    };
    for (uint8_t byte : bytes) {
        // Printable ASCII and 0xA0 to 0xFF join the run; other control bytes become \xNN, and
        // quote and backslash get a backslash, so the bytes 'A', 0x0A, 0xE9 show as "A\x0Aé".
        if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0) || byte == '"' || byte == '\\') {
            flush();
            char escaped[8];
            if (byte == '"' || byte == '\\')
                std::snprintf(escaped, sizeof escaped, "\\%c", byte);
            else
                std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            run += static_cast<char16_t>(byte);
        }
    }
    flush();
    return out + "\"";
}

// The characters of a zero-terminated text stored in a fixed field; a field without a
// terminator is shown whole.
std::span<const uint8_t> Field_Text(std::span<const uint8_t> field) {
    // Without a zero byte, find returns the end and the whole field is kept.
    auto end = std::find(field.begin(), field.end(), uint8_t{0});
    return field.first(static_cast<size_t>(end - field.begin()));
}

// The four bytes at `at`, in stored order, as dotted decimal.
std::string Octets(const uint8_t* at) {
    return std::to_string(at[0]) + "." + std::to_string(at[1]) + "." + std::to_string(at[2]) + "." +
           std::to_string(at[3]);
}

std::string Hex_Bytes(std::span<const uint8_t> bytes) {
    std::string out;
    for (uint8_t byte : bytes) {
        char text[4];
        std::snprintf(text, sizeof text, "%02X", byte);
        out += (out.empty() ? "" : " ") + std::string(text);
    }
    return out;
}

void Add_Line(std::string& out, std::string_view indent, std::string_view label,
              const std::string& value) {
    std::string line = std::string(indent) + std::string(label);
    // Padding never shortens the line: a label that already reaches the width still gets one
    // space.
    line.resize(std::max(line.size() + 1, indent.size() + Label_Width), ' ');
    out += line + value + "\n";
}

// ---- Bank 1 ----------------------------------------------------------------------------

using Field_Format = std::string (*)(std::span<const uint8_t> field);

// A row of the parameter table: where a field lies in the block, how it is formatted and what it
// is checked against; an expected_address of 0 means no address check.
struct Param_Field {
    std::string_view name;
    size_t offset;
    size_t size;
    Field_Format format;
    // A fixed field is compared with the builder's reset pattern, a table address with the
    // device's layout; both are flagged when they differ.
    bool fixed = false;
    uint32_t expected_address = 0;
};

std::string U32_Decimal(std::span<const uint8_t> f) {
    return std::to_string(Get_U32(f.data()));
}
std::string U16_Decimal(std::span<const uint8_t> f) {
    return std::to_string(Get_U16(f.data()));
}
std::string Byte_Count(std::span<const uint8_t> f) {
    return std::to_string(Get_U32(f.data())) + " bytes";
}
std::string Device_Address(std::span<const uint8_t> f) {
    return Address(Get_U32(f.data()));
}
std::string Plain_Octets(std::span<const uint8_t> f) {
    return Octets(f.data());
}
std::string Raw_Bytes(std::span<const uint8_t> f) {
    return Hex_Bytes(f);
}

std::string Bit_Rate(std::span<const uint8_t> f) {
    uint32_t rate = Get_U32(f.data());
    // A rate missing from J1939_Bit_Rates is still shown, marked as not supported.
    bool supported =
        std::any_of(J1939_Bit_Rates.begin(), J1939_Bit_Rates.end(),
                    [&](const J1939_Bit_Rate& r) { return r.bits_per_second == rate; });
    return std::to_string(rate) + " bit/s" + (supported ? "" : " (not a supported rate)");
}

std::string Gateway(std::span<const uint8_t> f) {
    // All 0xFF counts as no gateway, whereas DNS_Server below treats all zero as none.
    bool none = std::all_of(f.begin(), f.end(), [](uint8_t b) { return b == 0xFF; });
    return Octets(f.data()) + (none ? " (none)" : "");
}

std::string DNS_Server(std::span<const uint8_t> f) {
    bool none = std::all_of(f.begin(), f.end(), [](uint8_t b) { return b == 0; });
    return Octets(f.data()) + (none ? " (none)" : "");
}

std::string Eth_Flags(std::span<const uint8_t> f) {
    uint16_t value = Get_U16(f.data());
    return Hex(value, 4) + " (" + Bit_Words(value, Eth_Flag_Words, "no DHCP") + ")";
}

std::string J1939_Options(std::span<const uint8_t> f) {
    uint32_t value = Get_U32(f.data());
    return Hex(value, 8) + " (" + Bit_Words(value, J1939_Option_Words, "none") + ")";
}

std::string Stored_Text(std::span<const uint8_t> f) {
    std::span<const uint8_t> text = Field_Text(f);
    std::string out = Quoted_Text(text);
    // A text of length 0 and a text filling the whole field without a terminator are both flagged.
    if (text.empty())
        out += " (none)";
    else if (text.size() == f.size())
        out += " (no terminating 0x00)";
    return out;
}

// The last row, with no format, is skipped by Decode_Bank1, but still marks the checksum bytes as
// named for Unnamed_Bytes.
const std::array<Param_Field, 26> Param_Fields = {{
    {"J1939_Bit_Rate", param::J1939_Bit_Rate, 4, Bit_Rate},
    {"J1939_Bit_Rate_Copy", param::J1939_Bit_Rate_Copy, 4, Bit_Rate},
    {"Fixed_0x008", param::Fixed_Zero, 4, U32_Decimal, true},
    {"Fixed_0x00C", param::Fixed_9600, 4, U32_Decimal, true},
    {"J1939_Device_ID", param::J1939_Device_ID, 4, U32_Decimal},
    {"Server_IP", param::Server_IP, 4, Plain_Octets},
    {"Server_Subnet_Mask", param::Server_Subnet_Mask, 4, Plain_Octets},
    {"Server_Gateway", param::Server_Gateway, 4, Gateway},
    {"Fixed_0x034", param::Fixed_10000, 2, U16_Decimal, true},
    {"Fixed_0x036", param::Fixed_10001_A, 2, U16_Decimal, true},
    {"Fixed_0x038", param::Fixed_10001_B, 2, U16_Decimal, true},
    {"Rec_Data_Total", param::Rec_Data_Total, 4, Byte_Count},
    {"Send_Data_Total", param::Send_Data_Total, 4, Byte_Count},
    {"Rec_Frame_Count", param::Rec_Frame_Count, 4, U32_Decimal},
    {"Send_Frame_Count", param::Send_Frame_Count, 4, U32_Decimal},
    {"J1939_Options", param::J1939_Options, 4, J1939_Options},
    {"Rec_Table_Address", param::Rec_Table_Address, 4, Device_Address, false,
     layout::Rec_Table_Address},
    {"Send_Table_Address", param::Send_Table_Address, 4, Device_Address, false,
     layout::Send_Table_Address},
    {"Fixed_0x1B4", param::Fixed_Eights, param::Fixed_Eights_Size, Raw_Bytes, true},
    {"Eth_Flags", param::Eth_Flags, 2, Eth_Flags},
    {"Device_Name", param::Device_Name, param::Device_Name_Size, Stored_Text},
    {"Secondary_DNS", param::Secondary_DNS, 4, DNS_Server},
    {"Primary_DNS", param::Primary_DNS, 4, DNS_Server},
    {"OPC_UA_Block_Address", param::OPC_UA_Block_Address, 4, Device_Address, false,
     layout::OPC_UA_Block_Address},
    {"Config_Version", param::Config_Version, param::Config_Version_Size, Stored_Text},
    // The checksum is shown by its own line, once it has been verified.
    {"", param::Param_Checksum, 4, nullptr},
}};

// The block reserves room for settings this model never uses; bytes there that are not 0
// mean the file was not written by this builder.
std::string Unnamed_Bytes(std::span<const uint8_t> bytes) {
    // named[i] ends up true for each byte covered by some row of Param_Fields, the checksum row
    // included.
    std::vector<bool> named(bytes.size(), false);
    for (const Param_Field& field : Param_Fields)
        std::fill_n(named.begin() + static_cast<std::ptrdiff_t>(field.offset), field.size, true);
    size_t count = 0;
    size_t first = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (named[i] || bytes[i] == 0)
            continue;
        // Only the first non-zero unnamed byte keeps its offset: such bytes at 0x100 and 0x140
        // give "2 not 0, the first at 0x100".
        if (count++ == 0)
            first = i;
    }
    if (count == 0)
        return "all 0";
    return std::to_string(count) + " not 0, the first at " + Hex(static_cast<uint32_t>(first), 3);
}

// ---- Bank 2 ----------------------------------------------------------------------------

std::string Timer(uint32_t value) {
    // All ones means the builder never set the timer.
    return value == Unset_U32 ? std::string("none") : std::to_string(value) + " ms";
}

std::string Identifier(uint32_t id) {
    // For 0x18FEF100 this gives priority 6, DP 0, PGN 65265 (0xFEF1), SA 0 and no other bits.
    uint32_t pgn = (id >> PGN_Shift) & PGN_Mask;
    std::string out = "CAN_ID " + Hex(id, 8) + ": priority " +
                      std::to_string((id >> Priority_Shift) & Priority_Mask) + ", DP " +
                      std::to_string((id >> Data_Page_Shift) & Data_Page_Mask) + ", PGN " +
                      std::to_string(pgn) + " (" + Hex(pgn, 4) + "), SA " +
                      std::to_string(id & SA_Mask);
    if ((id & ~Decoded_Id_Bits) != 0)
        out += ", other bits " + Hex(id & ~Decoded_Id_Bits, 8);
    return out;
}

std::vector<Bank_Record> Decode_Frame_Table(std::span<const uint8_t> table, std::string_view tag,
                                            std::span<const Bit_Word> flags) {
    // The bytes of a record written from a default TJ1939_Frame; a slot holding exactly this
    // pattern is unused and left out.
    std::array<uint8_t, layout::Frame_Record_Size> empty{};
    Write_Frame_Record(TJ1939_Frame{}, empty.data());

    std::vector<Bank_Record> records;
    for (size_t index = 0; index < layout::Frame_Table_Records; ++index) {
        const uint8_t* r = table.data() + index * layout::Frame_Record_Size;
        if (std::equal(empty.begin(), empty.end(), r))
            continue;
        const uint32_t id = Get_U32(r + frame::CAN_ID);
        Bank_Record record;
        // The label keeps the slot's index, so records after an unused slot keep their table
        // numbers, e.g. "send[3]".
        record.label = std::string(tag) + "[" + std::to_string(index) + "]";
        record.identity = Hex(id, 8);
        const std::string identifier = Identifier(id);
        record.fields = {
            Field("CAN_ID", identifier.substr(std::string_view("CAN_ID ").size())),
            Field("Send_Timer", Timer(Get_U32(r + frame::Send_Timer))),
            Field("Data_Timeout", Timer(Get_U32(r + frame::Data_Timeout))),
            Field("Data_Offset", std::to_string(Get_U16(r + frame::Data_Offset))),
            Field("TP_Start", std::to_string(Get_U16(r + frame::TP_Start))),
            Field("TP_NByte", std::to_string(Get_U16(r + frame::TP_NByte))),
            Field("OnReq_Time", Timer(Get_U32(r + frame::OnReq_Time))),
            Field("TP", std::to_string(Get_U16(r + frame::TP))),
            Field("Frame_Flags", Hex(r[frame::Frame_Flags], 2) + " (" +
                                     Bit_Words(r[frame::Frame_Flags], flags, "none") + ")"),
        };
        Bank_Field reserved = Field("reserved", Hex(Get_U16(r + frame::Reserved_16), 4) + " " +
                                                    Hex(Get_U32(r + frame::Reserved_32), 8) + " " +
                                                    Hex(r[frame::Reserved_8], 2));
        // The reserved field is always in the record but shown only when one of its three parts is
        // not zero.
        reserved.shown = Get_U16(r + frame::Reserved_16) != 0 ||
                         Get_U32(r + frame::Reserved_32) != 0 || r[frame::Reserved_8] != 0;
        record.fields.push_back(std::move(reserved));
        records.push_back(std::move(record));
    }
    return records;
}

// A field as the dump writes it inside a line: "name value" or the value alone, then its detail.
std::string Shown_Field(const Bank_Field& field) {
    return (field.labelled ? field.name + " " : std::string()) + field.value + field.detail;
}

// The shown fields from `first` on, joined with ", ".
std::string Joined_Fields(const std::vector<Bank_Field>& fields, size_t first) {
    std::string out;
    for (size_t i = first; i < fields.size(); ++i)
        if (fields[i].shown)
            out += (out.empty() ? "" : ", ") + Shown_Field(fields[i]);
    return out;
}

void Dump_Frame_Table(std::string& out, const std::vector<Bank_Record>& records,
                      std::string_view title, uint32_t address) {
    // The heading counts only the records that differ from the empty pattern, against the table's
    // capacity.
    out += std::string(title) + " at " + Address(address) + ": " + std::to_string(records.size()) +
           " of " + std::to_string(layout::Frame_Table_Records) + " records used\n";
    for (const Bank_Record& record : records) {
        std::string label = record.label;
        // Labels are padded to at least 10 characters, and the second line is indented by the
        // padded width, so the remaining fields line up under CAN_ID.
        label.resize(std::max<size_t>(label.size() + 1, 10), ' ');
        // front() is the CAN_ID field, which Decode_Frame_Table always puts first.
        out += "  " + label + Shown_Field(record.fields.front()) + "\n";
        out += "  " + std::string(label.size(), ' ') + Joined_Fields(record.fields, 1) + "\n";
    }
}

struct Block_Text {
    uint32_t address = 0;
    std::span<const uint8_t> characters;
};

// Texts are referenced by device address; one is accepted only when it starts in the text
// area of the block and ends with its 0x00 inside the file.
class Text_Area {
public:
    // first_offset is the bank offset of the first acceptable text; Decode_OPC_UA_Block passes
    // that of the shared empty text, so the empty text itself is accepted.
    Text_Area(std::span<const uint8_t> bank, size_t first_offset)
        : bank_(bank), first_offset_(first_offset) {}

    // Accepts device addresses from the first text to the last byte of the bank and turns one into
    // a bank offset by subtracting Bank2_Device_Address; the characters returned run up to the
    // first 0x00 after it, without the terminator.
    Result<Block_Text> Read(uint32_t address, const std::string& what) const {
        uint64_t first = layout::Bank2_Device_Address + first_offset_;
        uint64_t end = layout::Bank2_Device_Address + bank_.size();
        if (address < first || address >= end)
            return Problem(what + " is at " + Address(address) +
                           ", outside the texts of the OPC UA "
                           "block (" +
                           Address(first) + " to " + Address(end - 1) + ")");
        std::span<const uint8_t> rest = bank_.subspan(address - layout::Bank2_Device_Address);
        auto zero = std::find(rest.begin(), rest.end(), uint8_t{0});
        if (zero == rest.end())
            return Problem(what + " at " + Address(address) +
                           " has no terminating 0x00 before the end of the file");
        return Block_Text{address, rest.first(static_cast<size_t>(zero - rest.begin()))};
    }

private:
    std::span<const uint8_t> bank_;
    size_t first_offset_;
};

struct Variable_Entry {
    uint32_t type;
    uint16_t position;
    uint16_t length;
    uint32_t options;
    Block_Text name;
};

Status Decode_OPC_UA_Block(std::span<const uint8_t> bank, Decoded_Bank2& block_out) {
    std::span<const uint8_t> block = bank.subspan(layout::OPC_UA_Block_Offset);
    const uint16_t port = Get_U16(block.data() + opcua::Port);
    const uint16_t count = Get_U16(block.data() + opcua::Num_Var);
    const uint32_t add_num_var = Get_U32(block.data() + opcua::Add_Num_Var);
    const uint32_t add_ntp = Get_U32(block.data() + opcua::Add_NTP);
    const uint32_t ntp_time = Get_U32(block.data() + opcua::NTP_Time);

    const uint32_t entries_address = layout::OPC_UA_Block_Address + opcua::Header_Size;
    // The entry array must start right after the header, at this device address.
    if (add_num_var != entries_address)
        return Problem("the OPC UA block's Add_Num_Var is " + Address(add_num_var) + ", expected " +
                       Address(entries_address));
    // The entries end at Header_Size + Entry_Size × count, and the byte there is the shared empty
    // text, which must lie inside the block.
    const size_t empty_text = opcua::Header_Size + opcua::Entry_Size * count;
    if (empty_text >= block.size())
        return Problem("the OPC UA block declares " + std::to_string(count) +
                       " variables, whose entries need " + std::to_string(empty_text + 1) +
                       " bytes with the empty text, but the block has " +
                       std::to_string(block.size()));
    const uint32_t empty_address = layout::OPC_UA_Block_Address + static_cast<uint32_t>(empty_text);
    if (block[empty_text] != 0)
        return Problem("the shared empty text of the OPC UA block at " + Address(empty_address) +
                       " is not 0x00");

    const Text_Area texts(bank, layout::OPC_UA_Block_Offset + empty_text);
    // The block ends after the empty text and every other text, each with its 0x00.
    size_t expected_size = empty_text + 1;
    auto count_text = [&](const Block_Text& text) {
        // A reference to the shared empty text adds nothing; every other reference adds its length
        // plus the terminator, so a text referenced twice is counted twice.
        if (text.address != empty_address)
            expected_size += text.characters.size() + 1;
    };

    // The NTP text is read before the variable names; any text out of range or without a
    // terminator ends the decode with a Problem.
    Result<Block_Text> ntp = texts.Read(add_ntp, "the NTP text");
    if (!ntp)
        return ntp.error();
    count_text(*ntp);

    std::vector<Variable_Entry> variables;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = block.data() + opcua::Header_Size + i * opcua::Entry_Size;
        Result<Block_Text> name =
            texts.Read(Get_U32(e + opcua::Add_Name), "the name of variable " + std::to_string(i));
        if (!name)
            return name.error();
        count_text(*name);
        variables.push_back({Get_U32(e + opcua::Var_Type), Get_U16(e + opcua::Position),
                             Get_U16(e + opcua::Length), Get_U32(e + opcua::Options), *name});
    }
    // Any difference from the counted size rejects the block, bytes nobody references included.
    if (block.size() != expected_size)
        return Problem("the OPC UA block has " + std::to_string(block.size()) +
                       " bytes, but its header, " + std::to_string(count) +
                       " entries and texts make " + std::to_string(expected_size));

    auto text_field = [&](std::string name, const Block_Text& text) {
        return Field(std::move(name), Quoted_Text(text.characters), " at " + Address(text.address));
    };
    // block_out is filled only after every check has passed.
    block_out.opcua_size = block.size();
    block_out.opcua = {
        Field("Port", std::to_string(port)),
        Field("Num_Var", std::to_string(count)),
        text_field("NTP", *ntp),
        Field("NTP_Time", std::to_string(ntp_time) + " s"),
    };
    for (size_t i = 0; i < variables.size(); ++i) {
        const Variable_Entry& v = variables[i];
        // Read_Write_Bit alone decides the access; any other option bits set are listed in hex.
        std::string access = (v.options & opcua::Read_Write_Bit) != 0 ? "read-write" : "read only";
        if ((v.options & ~opcua::Read_Write_Bit) != 0)
            access += " (other option bits " + Hex(v.options & ~opcua::Read_Write_Bit, 8) + ")";
        Bank_Record record;
        record.label = "var[" + std::to_string(i) + "]";
        record.identity = Quoted_Text(v.name.characters);
        record.fields = {
            Field("type", Type_Name_Of(v.type), "", false),
            Field("position", std::to_string(v.position)),
            Field("length", std::to_string(v.length)),
            Field("access", access, "", false),
            text_field("name", v.name),
        };
        block_out.variables.push_back(std::move(record));
    }
    return Status();
}

std::string Dump_OPC_UA_Block(const Decoded_Bank2& bank) {
    std::string out = "OPC UA block at " + Address(layout::OPC_UA_Block_Address) + ": " +
                      std::to_string(bank.opcua_size) + " bytes\n";
    for (const Bank_Field& field : bank.opcua)
        Add_Line(out, "  ", field.name, field.value + field.detail);
    // Each variable becomes one line with all its shown fields joined, unlike the two lines of a
    // frame record.
    for (const Bank_Record& variable : bank.variables)
        Add_Line(out, "  ", variable.label, Joined_Fields(variable.fields, 0));
    return out;
}

Error Size_Error(size_t size) {
    // The message gives the one exact size of bank 1 and the size range of bank 2, so a reader
    // sees why the file fits neither.
    return Problem("has " + std::to_string(size) + " bytes; " + Bank1_File_Name + " has " +
                   std::to_string(layout::Param_Block_Size) + " and " + Bank2_File_Name + " from " +
                   std::to_string(Bank2_Min_Size) + " to " + std::to_string(Bank2_Max_Size));
}

} // namespace

Result<Bank_Kind> Identify_Bank(std::span<const uint8_t> bytes) {
    // Size alone decides, and the bank 1 size is checked first.
    if (bytes.size() == layout::Param_Block_Size)
        return Bank_Kind::Bank1;
    if (bytes.size() >= Bank2_Min_Size && bytes.size() <= Bank2_Max_Size)
        return Bank_Kind::Bank2;
    return Size_Error(bytes.size());
}

Result<Decoded_Bank1> Decode_Bank1(std::span<const uint8_t> bytes) {
    if (bytes.size() != layout::Param_Block_Size)
        return Size_Error(bytes.size());

    const uint32_t stored = Get_U32(bytes.data() + param::Param_Checksum);
    // The checksum is the sum of every byte before its own field, modulo 2^32: bytes 0x01, 0x02
    // and 0xFF sum to 258 (0x00000102).
    const uint32_t computed =
        std::accumulate(bytes.begin(), bytes.begin() + param::Param_Checksum, uint32_t{0});
    // A mismatch rejects the whole block, so none of its fields are shown.
    if (stored != computed)
        return Problem("stores the checksum " + std::to_string(stored) + " (" + Hex(stored, 8) +
                       ") but its bytes " + Hex(0, 3) + " to " + Hex(param::Param_Checksum - 1, 3) +
                       " sum to " + std::to_string(computed) + " (" + Hex(computed, 8) +
                       "); the parameter block is not trusted");

    // The builder's reset block supplies the expected bytes of the fixed fields.
    Param_Block reset;
    Reset_Param_Block(reset);

    Decoded_Bank1 decoded;
    decoded.checksum = stored;
    for (const Param_Field& field : Param_Fields) {
        if (field.format == nullptr)
            continue;
        std::span<const uint8_t> value = bytes.subspan(field.offset, field.size);
        Bank_Field out = Field(std::string(field.name), field.format(value));
        std::span<const uint8_t> expected(reset.At(field.offset), field.size);
        // The expected bytes go through the same formatter, so both values read alike.
        if (field.fixed && !std::equal(value.begin(), value.end(), expected.begin()))
            out.detail += " (expected " + field.format(expected) + ")";
        // Rows with an expected_address of 0 are not checked.
        if (field.expected_address != 0 && Get_U32(value.data()) != field.expected_address)
            out.detail += " (expected " + Address(field.expected_address) + ")";
        decoded.fields.push_back(std::move(out));
    }
    // Always the last field, after every row of Param_Fields.
    decoded.fields.push_back(Field("Unnamed bytes", Unnamed_Bytes(bytes)));
    return decoded;
}

Result<std::string> Dump_Bank1(std::span<const uint8_t> bytes) {
    Result<Decoded_Bank1> decoded = Decode_Bank1(bytes);
    if (!decoded)
        return decoded.error();
    std::string out = "Parameter block at " + Address(layout::Bank1_Device_Address) + ": " +
                      std::to_string(bytes.size()) + " bytes\n";
    for (const Bank_Field& field : decoded->fields)
        Add_Line(out, "", field.name, field.value + field.detail);
    // Decode_Bank1 has already rejected a mismatch, so this line can always say that the sum
    // matches.
    Add_Line(out, "", "Param_Checksum",
             std::to_string(decoded->checksum) + " (" + Hex(decoded->checksum, 8) +
                 "), matches the byte sum");
    return out;
}

Result<Decoded_Bank2> Decode_Bank2(std::span<const uint8_t> bytes) {
    if (bytes.size() < Bank2_Min_Size || bytes.size() > Bank2_Max_Size)
        return Size_Error(bytes.size());
    Decoded_Bank2 decoded;
    // The OPC UA block is checked first; a failure there returns before the frame tables are
    // decoded.
    if (Status block = Decode_OPC_UA_Block(bytes, decoded); !block)
        return block.error();
    // Both tables are Frame_Table_Size bytes at fixed offsets and differ only in their tag and
    // flag names.
    decoded.receive =
        Decode_Frame_Table(bytes.subspan(layout::Rec_Table_Offset, layout::Frame_Table_Size), "rec",
                           Receive_Flag_Words);
    decoded.transmit =
        Decode_Frame_Table(bytes.subspan(layout::Send_Table_Offset, layout::Frame_Table_Size),
                           "send", Transmit_Flag_Words);
    return decoded;
}

Result<std::string> Dump_Bank2(std::span<const uint8_t> bytes) {
    Result<Decoded_Bank2> decoded = Decode_Bank2(bytes);
    if (!decoded)
        return decoded.error();
    std::string out;
    // Receive table, transmit table, then the OPC UA block, each as its own section.
    Dump_Frame_Table(out, decoded->receive, "Receive frames", layout::Rec_Table_Address);
    Dump_Frame_Table(out, decoded->transmit, "Transmit frames", layout::Send_Table_Address);
    return out + Dump_OPC_UA_Block(*decoded);
}

Result<std::string> Dump_Bank_File(const std::filesystem::path& file) {
    Result<std::string> read = Read_Whole_File(file);
    if (!read)
        return read.error();
    // A view over the string's bytes; `read` must outlive every use of it below.
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(read->data()), read->size());

    Result<Bank_Kind> kind = Identify_Bank(bytes);
    // An unknown size skips both dumps and passes the size error on.
    Result<std::string> dump = !kind                       ? Result<std::string>(kind.error())
                               : *kind == Bank_Kind::Bank1 ? Dump_Bank1(bytes)
                                                           : Dump_Bank2(bytes);
    if (dump)
        return dump;
    Error error = dump.error();
    // Errors from identifying or decoding carry no file, so the path is set here for all of them.
    error.file = file;
    return error;
}

} // namespace zr9
