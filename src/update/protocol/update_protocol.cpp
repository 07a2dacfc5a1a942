/*
 * Turns protocol messages into datagrams and back, and lays out the payload of each message kind.
 * Encode writes a fixed header, the payload and a CRC-32 trailer; Decode checks size, magic,
 * length and CRC before it reads the other fields. Payloads go through two file-local helpers:
 * Writer appends fields in order, and Reader reads them in order and remembers any overrun.
 * If_Complete then accepts only a payload read exactly to its end, while If_Read also accepts
 * trailing bytes. For the data of a Write_Block request or a Read reply, the CRC is built around a
 * separately computed data CRC, so those bytes are hashed once.
 */
#include "update/protocol/update_protocol.h"

#include "common/crc32.h"
#include "common/little_endian.h"
#include "update/protocol/updater_texts.h"

#include <cstdio>

namespace zr9::update {

namespace {

// Appends fields in order; the payload layouts below read like the tables of the protocol
// document.
class Writer {
public:
    // Room for what is written, so that a message is made with one allocation, not one for
    // each time its vector would double.
    explicit Writer(size_t capacity = 48) { bytes_.reserve(capacity); }

    Writer& U8(uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    Writer& U16(uint16_t value) {
        Put_U16(Grow(2), value);
        return *this;
    }
    Writer& U32(uint32_t value) {
        Put_U32(Grow(4), value);
        return *this;
    }
    Writer& Raw(std::span<const uint8_t> data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    Bytes Take() { return std::move(bytes_); }

private:
    // Extends the vector by size bytes and returns where they start. The pointer is valid only
    // until the next growth, so each field is written at once.
    uint8_t* Grow(size_t size) {
        bytes_.resize(bytes_.size() + size);
        return bytes_.data() + bytes_.size() - size;
    }
    Bytes bytes_;
};

// Reads fields in order; any read past the end marks the whole payload as broken.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint8_t U8() { return Fits(1) ? bytes_[at_++] : 0; }
    uint16_t U16() {
        if (!Fits(2))
            return 0;
        at_ += 2;
        return Get_U16(bytes_.data() + at_ - 2);
    }
    uint32_t U32() {
        if (!Fits(4))
            return 0;
        at_ += 4;
        return Get_U32(bytes_.data() + at_ - 4);
    }
    Bytes Raw(size_t size) {
        if (!Fits(size))
            return {};
        at_ += size;
        return Bytes(bytes_.begin() + static_cast<std::ptrdiff_t>(at_ - size),
                     bytes_.begin() + static_cast<std::ptrdiff_t>(at_));
    }
    // Low word first, then high. With only four bytes left, the second U32 read fails and marks
    // the whole payload broken.
    uint64_t U64() {
        const uint64_t low = U32();
        return low | uint64_t{U32()} << 32;
    }
    // Zero once any read has failed, so a broken payload never appears to have optional fields
    // left.
    size_t Left() const { return ok_ ? bytes_.size() - at_ : 0; }
    // Everything was there and nothing is left over.
    bool Complete() const { return ok_ && at_ == bytes_.size(); }
    // Everything was there; what follows is left for a later version of the protocol.
    bool Read_All() const { return ok_; }

private:
    // ok_ only ever turns false. A 3-byte payload fails a U32, and then a following U8 fails too,
    // so one check at the end covers every field.
    bool Fits(size_t size) {
        if (at_ + size > bytes_.size())
            ok_ = false;
        return ok_;
    }
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

// For requests: the payload must hold exactly the fields read, with no byte missing or left over.
template <typename T> std::optional<T> If_Complete(const Reader& reader, T value) {
    if (!reader.Complete())
        return std::nullopt;
    return value;
}

// Answers may grow at their end in a later version of the device: the fields this updater
// knows are read, and bytes after them are left alone.
template <typename T> std::optional<T> If_Read(const Reader& reader, T value) {
    if (!reader.Read_All())
        return std::nullopt;
    return value;
}

} // namespace

// Decode casts the type byte straight to Message_Type, so values outside the enum reach the
// fallback text.
std::string_view Type_Name(Message_Type type) {
    switch (type) {
    case Message_Type::Hello:
        return "Hello";
    case Message_Type::Go_To_Boot:
        return "Go_To_Boot";
    case Message_Type::Open_Session:
        return "Open_Session";
    case Message_Type::Open_Write:
        return "Open_Write";
    case Message_Type::Write_Block:
        return "Write_Block";
    case Message_Type::Commit:
        return "Commit";
    case Message_Type::Read:
        return "Read";
    case Message_Type::Write_CSS:
        return "Write_CSS";
    case Message_Type::Write_Internal:
        return "Write_Internal";
    case Message_Type::Go_To_App:
        return "Go_To_App";
    case Message_Type::Abort:
        return "Abort";
    case Message_Type::Unlock:
        return "Unlock";
    }
    return "unknown message";
}

// The texts of statuses 0 to 12 stand in Status_Code's order, the unknown status's right after
// them; later statuses took free slots elsewhere.
static_assert(static_cast<int>(Status_Code::Not_Authorized) + 1 == updater_text::Status_Count);
static_assert(updater_text::Status_Ok + updater_text::Status_Count == updater_text::Status_Unknown);

// Try_Later is looked up by its own text id before the range test. Any other code in
// 0..Status_Count-1 maps to Status_Ok plus the code, so 3 gives Status_Ok + 3; every other value
// of the status byte gives Status_Unknown.
std::string Status_Text(Status_Code status, const Text_Source& texts) {
    const int code = static_cast<int>(status);
    if (status == Status_Code::Try_Later)
        return texts.Get_Text(updater_text::Status_Try_Later);
    return texts.Get_Text(code >= 0 && code < updater_text::Status_Count
                              ? updater_text::Status_Ok + code
                              : updater_text::Status_Unknown);
}

// Fixed English names, unlike Area_Text, which takes its words from texts.
std::string_view Area_Name(Area_Id area) {
    switch (area) {
    case Area_Id::Firmware:
        return "firmware";
    case Area_Id::Bank1:
        return "bank 1";
    case Area_Id::Bank2:
        return "bank 2";
    }
    return "unknown area";
}

std::string Area_Text(Area_Id area, const Text_Source& texts) {
    switch (area) {
    case Area_Id::Firmware:
        return texts.Get_Text(updater_text::Area_Firmware);
    case Area_Id::Bank1:
        return texts.Get_Text(updater_text::Area_Bank1);
    case Area_Id::Bank2:
        return texts.Get_Text(updater_text::Area_Bank2);
    }
    return texts.Get_Text(updater_text::Area_Unknown);
}

namespace {

// Where the data of a block or of a read reply lies in the payload, when the payload is long
// enough to hold what its length field says.
struct Data_Field {
    size_t offset = 0;
    size_t length = 0;
};

// Only a Write_Block request and a Read reply carry data. offset is where the data starts within
// the payload, and length_at is where its u16 length lies.
std::optional<Data_Field> Find_Data_Field(Message_Type type, bool reply,
                                          std::span<const uint8_t> payload) {
    size_t offset = 0, length_at = 0;
    if (type == Message_Type::Write_Block && !reply) {
        offset = 16; // write id, index, CRC-32, length, reserved
        length_at = 12;
    } else if (type == Message_Type::Read && reply) {
        offset = 12; // address, CRC-32, length, reserved
        length_at = 8;
    } else {
        return std::nullopt;
    }
    // This size test also covers the length field, which lies inside the first offset bytes: bytes
    // 12..13 of 16, or 8..9 of 12.
    if (payload.size() < offset)
        return std::nullopt;
    const size_t length = Get_U16(payload.data() + length_at);
    // A 1040-byte Write_Block payload whose length field says 1024 gives {16, 1024}. A length of
    // 1025 would run past the end, so no data field is used and the whole datagram is hashed
    // plainly.
    if (length > payload.size() - offset)
        return std::nullopt;
    return Data_Field{offset, length};
}

} // namespace

// Header fields in the order Decode reads them: magic, version at byte 4, type at 5, flags at 6,
// status at 7, session at 8, sequence at 12, payload length at 16, then a zero u16.
Bytes Encode(const Message& message) {
    Writer writer(Header_Size + message.payload.size() + Trailer_Size);
    writer.U32(Magic)
        .U8(message.version)
        .U8(static_cast<uint8_t>(message.type))
        .U8((message.reply ? Reply_Flag : 0) | (message.quiet ? Quiet_Flag : 0))
        .U8(static_cast<uint8_t>(message.status))
        .U32(message.session)
        .U32(message.sequence)
        .U16(static_cast<uint16_t>(message.payload.size()))
        .U16(0)
        .Raw(message.payload);
    Bytes bytes = writer.Take();
    const std::span<const uint8_t> covered(bytes);
    uint32_t crc = 0;
    // When set, message.data_crc must be the CRC-32 of exactly the data bytes, since it stands in
    // for hashing them; a wrong value yields a datagram that fails Decode's check.
    const std::optional<Data_Field> data =
        message.data_crc ? Find_Data_Field(message.type, message.reply, message.payload)
                         : std::nullopt;
    if (data) {
        const size_t data_at = Header_Size + data->offset;
        // Combines the CRC of the bytes before the data with the given data CRC over data->length
        // bytes. It then reopens the result, adds the bytes after the data and closes it again,
        // the same sequence Decode uses for its check.
        crc = Crc32(covered.first(data_at));
        crc = Crc32_Combine(crc, *message.data_crc, data->length);
        const size_t after = data_at + data->length;
        crc = Crc32_End(Crc32_Add(Crc32_End(crc), covered.subspan(after)));
    } else {
        crc = Crc32(covered);
    }
    // The trailer follows header and payload and holds the CRC over both.
    bytes.resize(bytes.size() + Trailer_Size);
    Put_U32(bytes.data() + bytes.size() - Trailer_Size, crc);
    return bytes;
}

// Clears Quiet_Flag in the flags byte of an already encoded datagram and recomputes the trailer,
// since that byte is covered by the CRC. Datagrams too short for a header and trailer, or not
// quiet, are left unchanged.
void Ask_For_Answer(Bytes& datagram) {
    if (datagram.size() < Header_Size + Trailer_Size || (datagram[6] & Quiet_Flag) == 0)
        return;
    datagram[6] = static_cast<uint8_t>(datagram[6] & ~Quiet_Flag);
    const size_t covered = datagram.size() - Trailer_Size;
    Put_U32(datagram.data() + covered, Crc32(std::span<const uint8_t>(datagram).first(covered)));
}

Decoded Decode(std::span<const uint8_t> datagram) {
    Decoded decoded;
    if (datagram.size() < Header_Size + Trailer_Size) {
        decoded.failure = Decode_Failure::Too_Short;
        return decoded;
    }
    if (Get_U32(datagram.data()) != Magic) {
        decoded.failure = Decode_Failure::Bad_Magic;
        return decoded;
    }
    // The length field must account for the datagram exactly: a payload length of 100 needs
    // Header_Size + 100 + Trailer_Size bytes, no more and no fewer.
    const size_t length = Get_U16(datagram.data() + 16);
    if (datagram.size() != Header_Size + length + Trailer_Size) {
        decoded.failure = Decode_Failure::Bad_Length;
        return decoded;
    }
    const size_t covered = Header_Size + length;
    // Type and reply flag are read before the CRC check, because they decide whether the payload
    // has a data field to hash separately.
    const auto type = static_cast<Message_Type>(datagram[5]);
    const bool reply = (datagram[6] & Reply_Flag) != 0;
    const std::optional<Data_Field> data =
        Find_Data_Field(type, reply, datagram.subspan(Header_Size, length));
    uint32_t crc = 0;
    std::optional<uint32_t> data_crc;
    if (data) {
        // The data's own CRC-32 first, then the rest around it: one pass over every byte.
        const size_t data_at = Header_Size + data->offset;
        // This data CRC is also stored on the message as received_data_crc, so the data need not
        // be hashed again.
        data_crc = Crc32(datagram.subspan(data_at, data->length));
        crc = Crc32_Combine(Crc32(datagram.first(data_at)), *data_crc, data->length);
        crc = Crc32_End(
            Crc32_Add(Crc32_End(crc),
                      datagram.subspan(data_at + data->length, covered - data_at - data->length)));
    } else {
        crc = Crc32(datagram.first(covered));
    }
    if (crc != Get_U32(datagram.data() + covered)) {
        decoded.failure = Decode_Failure::Bad_Crc;
        return decoded;
    }
    Message message;
    message.version = datagram[4];
    message.type = type;
    message.reply = reply;
    message.quiet = (datagram[6] & Quiet_Flag) != 0;
    message.received_data_crc = data_crc;
    // Status, like type, is cast from its byte unchecked; Status_Text handles values outside its
    // range.
    message.status = static_cast<Status_Code>(datagram[7]);
    message.session = Get_U32(datagram.data() + 8);
    message.sequence = Get_U32(datagram.data() + 12);
    message.payload.assign(datagram.begin() + Header_Size, datagram.begin() + covered);
    decoded.message = std::move(message);
    return decoded;
}

// The first area with the id, or nullptr when the device reports none.
const Memory_Area* Device_Identity::Find(Area_Id id) const {
    for (const Memory_Area& area : areas)
        if (area.id == id)
            return &area;
    return nullptr;
}

Bytes Encode_Payload(const Device_Identity& value) {
    // 40 bytes of fixed fields plus 12 per area, so the payload is built with one allocation.
    Writer writer(40 + 12 * value.areas.size());
    // The model always takes Model_Size bytes: shorter names are padded with zeros and longer ones
    // cut off.
    uint8_t model[Model_Size] = {};
    for (size_t i = 0; i < value.model.size() && i < Model_Size; ++i)
        model[i] = static_cast<uint8_t>(value.model[i]);
    writer.Raw(model)
        .U8(value.boot_major)
        .U8(value.boot_minor)
        .U8(static_cast<uint8_t>(value.mode))
        .U8(value.valid)
        .U16(value.max_block)
        .U16(value.window)
        .U32(value.css_address)
        .U32(value.internal_address)
        .U16(value.internal_size)
        .U16(0)
        .U32(value.protection_address)
        .U8(static_cast<uint8_t>(value.areas.size()))
        .U8(0)
        .U16(0);
    // Each area is id, bank type, memory type, a zero byte, start and capacity: 12 bytes.
    for (const Memory_Area& area : value.areas)
        writer.U8(static_cast<uint8_t>(area.id))
            .U8(area.bank_type)
            .U8(area.memory_type)
            .U8(0)
            .U32(area.start)
            .U32(area.capacity);
    return writer.Take();
}

// The area count comes from the payload. If it promises more areas than the bytes hold, the
// missing fields read as zero and If_Read turns the whole result into nullopt.
std::optional<Device_Identity> Decode_Identity(std::span<const uint8_t> payload) {
    Reader reader(payload);
    Device_Identity value;
    const Bytes model = reader.Raw(Model_Size);
    // The model ends at its first zero byte, so the padding never reaches the string.
    for (uint8_t c : model) {
        if (c == 0)
            break;
        value.model += static_cast<char>(c);
    }
    value.boot_major = reader.U8();
    value.boot_minor = reader.U8();
    value.mode = static_cast<Device_Mode>(reader.U8());
    value.valid = reader.U8();
    value.max_block = reader.U16();
    value.window = reader.U16();
    value.css_address = reader.U32();
    value.internal_address = reader.U32();
    value.internal_size = reader.U16();
    reader.U16();
    value.protection_address = reader.U32();
    const size_t count = reader.U8();
    reader.U8();
    reader.U16();
    for (size_t i = 0; i < count; ++i) {
        Memory_Area area;
        area.id = static_cast<Area_Id>(reader.U8());
        area.bank_type = reader.U8();
        area.memory_type = reader.U8();
        reader.U8();
        area.start = reader.U32();
        area.capacity = reader.U32();
        value.areas.push_back(area);
    }
    return If_Read(reader, std::move(value));
}

Bytes Encode_Payload(const Open_Write& value) {
    return Writer()
        .U8(value.bank_type)
        .U8(value.memory_type)
        .U8(value.erase_area ? 1 : 0)
        .U8(0)
        .U32(value.start)
        .U32(value.length)
        .U32(value.file_crc)
        .U16(value.block_size)
        .U16(0)
        .Take();
}

std::optional<Open_Write> Decode_Open_Write(std::span<const uint8_t> payload) {
    Reader reader(payload);
    Open_Write value;
    value.bank_type = reader.U8();
    value.memory_type = reader.U8();
    // Only bit 0 of the erase byte counts; the other bits are ignored.
    value.erase_area = (reader.U8() & 1) != 0;
    reader.U8();
    value.start = reader.U32();
    value.length = reader.U32();
    value.file_crc = reader.U32();
    value.block_size = reader.U16();
    reader.U16();
    return If_Complete(reader, value);
}

Bytes Encode_Payload(const Block& value) {
    return Encode_Block_Payload(value.write_id, value.index, value.crc, value.data);
}

// Encodes a block from its parts without building a Block first. The u16 length lands at offset
// 12, where Find_Data_Field looks for it.
Bytes Encode_Block_Payload(uint32_t write_id, uint32_t index, uint32_t crc,
                           std::span<const uint8_t> data) {
    return Writer(Block_Header_Size + data.size())
        .U32(write_id)
        .U32(index)
        .U32(crc)
        .U16(static_cast<uint16_t>(data.size()))
        .U16(0)
        .Raw(data)
        .Take();
}

std::optional<Block> Decode_Block(std::span<const uint8_t> payload) {
    Reader reader(payload);
    Block value;
    value.write_id = reader.U32();
    value.index = reader.U32();
    value.crc = reader.U32();
    // The data must be exactly as long as the length field says and must end the payload;
    // otherwise the block is refused.
    const size_t length = reader.U16();
    reader.U16();
    value.data = reader.Raw(length);
    return If_Complete(reader, std::move(value));
}

// The 64-bit held_before goes out as low word then high word, the order Reader::U64 reads them in.
Bytes Encode_Payload(const Block_Ack& value) {
    return Writer()
        .U32(value.write_id)
        .U32(value.index)
        .U32(static_cast<uint32_t>(value.held_before))
        .U32(static_cast<uint32_t>(value.held_before >> 32))
        .Take();
}

std::optional<Block_Ack> Decode_Block_Ack(std::span<const uint8_t> payload) {
    Reader reader(payload);
    Block_Ack value;
    value.write_id = reader.U32();
    value.index = reader.U32();
    // held_before is optional on the wire. An 8-byte ack leaves it at its default, and with 12
    // bytes the last 4 are ignored rather than half-read.
    if (reader.Left() >= 8)
        value.held_before = reader.U64();
    return If_Read(reader, value);
}

Bytes Encode_Payload(const Write_Ref& value) {
    return Writer().U32(value.write_id).U32(value.detail).Take();
}

std::optional<Write_Ref> Decode_Write_Ref(std::span<const uint8_t> payload) {
    Reader reader(payload);
    Write_Ref value;
    value.write_id = reader.U32();
    value.detail = reader.U32();
    return If_Complete(reader, value);
}

Bytes Encode_Payload(const Read_Request& value) {
    return Writer()
        .U8(value.bank_type)
        .U8(value.memory_type)
        .U16(0)
        .U32(value.address)
        .U16(value.length)
        .U16(0)
        .Take();
}

std::optional<Read_Request> Decode_Read_Request(std::span<const uint8_t> payload) {
    Reader reader(payload);
    Read_Request value;
    value.bank_type = reader.U8();
    value.memory_type = reader.U8();
    reader.U16();
    value.address = reader.U32();
    value.length = reader.U16();
    reader.U16();
    return If_Complete(reader, value);
}

Bytes Encode_Payload(const Read_Reply& value) {
    return Writer(12 + value.data.size())
        .U32(value.address)
        .U32(value.crc)
        .U16(static_cast<uint16_t>(value.data.size()))
        .U16(0)
        .Raw(value.data)
        .Take();
}

std::optional<Read_Reply> Decode_Read_Reply(std::span<const uint8_t> payload) {
    Reader reader(payload);
    Read_Reply value;
    value.address = reader.U32();
    value.crc = reader.U32();
    const size_t length = reader.U16();
    reader.U16();
    value.data = reader.Raw(length);
    // Unlike Decode_Block, bytes after the data are allowed here.
    return If_Read(reader, std::move(value));
}

Bytes Encode_Payload(const Small_Write& value) {
    return Writer(8 + value.data.size())
        .U32(value.address)
        .U8(value.command)
        .U8(static_cast<uint8_t>(value.data.size()))
        .U16(0)
        .Raw(value.data)
        .Take();
}

std::optional<Small_Write> Decode_Small_Write(std::span<const uint8_t> payload) {
    Reader reader(payload);
    Small_Write value;
    value.address = reader.U32();
    value.command = reader.U8();
    const size_t length = reader.U8();
    reader.U16();
    value.data = reader.Raw(length);
    // Data longer than Max_Small_Write is refused even though the length byte allows up to 255. If
    // the data could not be read, it is empty here, and If_Complete refuses it instead.
    if (value.data.size() > Max_Small_Write)
        return std::nullopt;
    return If_Complete(reader, std::move(value));
}

Bytes Encode_Payload(const Unlock& value) {
    return Writer().U32(value.address).U32(value.code).Take();
}

std::optional<Unlock> Decode_Unlock(std::span<const uint8_t> payload) {
    Reader reader(payload);
    Unlock value;
    value.address = reader.U32();
    value.code = reader.U32();
    return If_Complete(reader, value);
}

Bytes Encode_Payload(const App_Start& value) {
    return Writer()
        .U8(static_cast<uint8_t>(value.state))
        .U8(0)
        .U16(0)
        .U32(value.stored)
        .U32(value.computed)
        .Take();
}

std::optional<App_Start> Decode_App_Start(std::span<const uint8_t> payload) {
    Reader reader(payload);
    App_Start value;
    value.state = static_cast<Param_State>(reader.U8());
    reader.U8();
    reader.U16();
    value.stored = reader.U32();
    value.computed = reader.U32();
    // At least 12 bytes are needed; any later bytes are left alone.
    return If_Read(reader, value);
}

// The answers to Open_Session carry one u32: the session granted, or the hold left.
static std::optional<uint32_t> Decode_U32_Answer(std::span<const uint8_t> payload) {
    // Only the first four bytes are read: more are allowed, fewer give nullopt.
    Reader reader(payload);
    const uint32_t value = reader.U32();
    return If_Read(reader, value);
}

Bytes Encode_Payload(const Session_Grant& value) {
    return Writer().U32(value.session).Take();
}

std::optional<Session_Grant> Decode_Session_Grant(std::span<const uint8_t> payload) {
    const std::optional<uint32_t> session = Decode_U32_Answer(payload);
    // A session of 0 is refused, so a grant always names a nonzero session.
    if (!session || *session == 0)
        return std::nullopt;
    return Session_Grant{*session};
}

Bytes Encode_Payload(const Session_Hold& value) {
    return Writer().U32(value.milliseconds).Take();
}

std::optional<Session_Hold> Decode_Session_Hold(std::span<const uint8_t> payload) {
    const std::optional<uint32_t> milliseconds = Decode_U32_Answer(payload);
    // Unlike a grant, any hold value is taken, 0 included.
    if (!milliseconds)
        return std::nullopt;
    return Session_Hold{*milliseconds};
}

std::string Version_Refused_Text(const std::string& device, uint8_t device_version,
                                 const Text_Source& texts) {
    using namespace updater_text;
    // The refusal names the device, its version and this updater's version. When the device's
    // version is lower, that text becomes the argument of Version_Older.
    std::string text =
        Worded(texts, Version_Refused,
               {device, std::to_string(device_version), std::to_string(Protocol_Version)});
    if (device_version < Protocol_Version)
        text = Worded(texts, Version_Older, {text});
    return text;
}

std::string Hex_Address(uint32_t address) {
    char text[16];
    // At least five upper-case hex digits: 0x1F00 prints as "0x01F00", and 0x12345678 prints in
    // full, which with its prefix still fits the 16 bytes.
    std::snprintf(text, sizeof text, "0x%05X", static_cast<unsigned>(address));
    return text;
}

} // namespace zr9::update
