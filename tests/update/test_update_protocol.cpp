#include "common/crc32.h"
#include "update/protocol/fault_injection.h"
#include "update/protocol/update_protocol.h"

#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace zr9::update {
namespace {

std::span<const uint8_t> Bytes_Of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Long runs go through the carry-less multiply where the processor has it: every length and
// alignment around its 64- and 16-byte steps, and pieces of any size, agree with the bit by bit
// definition.
TEST(Crc32, LongRunsAgreeWithTheDefinition) {
    auto by_bits = [](std::span<const uint8_t> bytes) {
        uint32_t crc = 0xFFFFFFFFu;
        for (const uint8_t byte : bytes) {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    std::vector<uint8_t> bytes(5000);
    uint32_t seed = 12345;
    for (uint8_t& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(seed >> 24);
    }
    for (size_t offset = 0; offset < 16; ++offset)
        for (size_t length = 0; length <= 300; ++length) {
            const std::span<const uint8_t> piece(bytes.data() + offset, length);
            ASSERT_EQ(Crc32(piece), by_bits(piece)) << offset << " " << length;
        }
    const std::span<const uint8_t> all(bytes);
    EXPECT_EQ(Crc32(all), by_bits(all));
    EXPECT_EQ(Crc32(std::vector<uint8_t>(1 << 20, 0xA5)), 0xBF513FE6u) << "a megabyte";
    for (const size_t split : {1u, 63u, 64u, 65u, 1000u, 4096u, 4999u}) {
        uint32_t state = Crc32_Add(Crc32_Begin(), all.first(split));
        state = Crc32_Add(state, all.subspan(split));
        EXPECT_EQ(Crc32_End(state), by_bits(all)) << "split at " << split;
    }
}

TEST(Crc32, KnownValuesAndPieces) {
    const struct {
        std::string_view text;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000},
        {"a", 0xE8B7BE43},
        {"123456789", 0xCBF43926},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Crc32(Bytes_Of(c.text)), c.crc) << c.text;
        // Any split gives the same as one pass, also across the four-byte steps.
        for (size_t split = 0; split <= c.text.size(); ++split) {
            uint32_t state = Crc32_Add(Crc32_Begin(), Bytes_Of(c.text.substr(0, split)));
            state = Crc32_Add(state, Bytes_Of(c.text.substr(split)));
            EXPECT_EQ(Crc32_End(state), c.crc) << c.text << " split at " << split;
            // The two pieces' own CRC-32 values combine into the whole one.
            const std::string_view second = c.text.substr(split);
            EXPECT_EQ(Crc32_Combine(Crc32(Bytes_Of(c.text.substr(0, split))),
                                    Crc32(Bytes_Of(second)), second.size()),
                      c.crc)
                << c.text << " combined at " << split;
        }
    }
}

// A block or a read answer whose data CRC-32 the sender already knows is encoded to the very
// bytes of a plain encoding, and the receiver's decoding hands that CRC-32 back; a datagram
// that carries data reads as damaged when any byte of it, data or not, is changed.
TEST(UpdateProtocol, DataCrcIsCoveredOnceWithTheSameBytesOnTheWire) {
    Bytes data(700);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    Block block{0x1234, 9, Crc32(data), data};
    Read_Reply read{0x84000, Crc32(data), data};
    const struct {
        Message_Type type;
        bool reply;
        Bytes payload;
    } cases[] = {
        {Message_Type::Write_Block, false, Encode_Payload(block)},
        {Message_Type::Read, true, Encode_Payload(read)},
        // Another message with the same payload has no data field: the hint changes nothing.
        {Message_Type::Commit, false, Encode_Payload(block)},
    };
    for (const auto& c : cases) {
        Message message;
        message.type = c.type;
        message.reply = c.reply;
        message.session = 5;
        message.sequence = 6;
        message.payload = c.payload;
        const Bytes plain = Encode(message);
        message.data_crc = Crc32(data);
        const Bytes hinted = Encode(message);
        EXPECT_EQ(hinted, plain) << Type_Name(c.type);

        const Decoded decoded = Decode(hinted);
        ASSERT_TRUE(decoded.message) << Type_Name(c.type);
        const bool carries_data = c.type != Message_Type::Commit;
        EXPECT_EQ(decoded.message->received_data_crc.has_value(), carries_data)
            << Type_Name(c.type);
        if (carries_data) {
            EXPECT_EQ(*decoded.message->received_data_crc, Crc32(data)) << Type_Name(c.type);
        }
        // Decoded, changed and encoded again: the CRC-32 is of the new bytes.
        Message changed = *decoded.message;
        changed.payload.back() ^= 0x01;
        EXPECT_TRUE(Decode(Encode(changed)).message) << Type_Name(c.type);
        for (const size_t at : {size_t{3}, size_t{Header_Size + 2}, size_t{Header_Size + 20},
                                hinted.size() - 30, hinted.size() - 1}) {
            Bytes damaged = hinted;
            damaged[at] ^= 0x10;
            EXPECT_FALSE(Decode(damaged).message) << Type_Name(c.type) << " byte " << at;
        }
    }
}

TEST(UpdateProtocol, HeaderLayoutIsLittleEndianWithTrailingCrc) {
    Message message;
    message.type = Message_Type::Write_Block;
    message.reply = true;
    message.status = Status_Code::Block_Crc;
    message.session = 0x11223344;
    message.sequence = 0x55667788;
    message.payload = {0xAA, 0xBB};
    const Bytes bytes = Encode(message);
    const Bytes expected_header = {0x5A, 0x52, 0x39, 0x55, // "ZR9U"
                                   0x02, 0x11, 0x01, 0x09, // version, type, reply, status
                                   0x44, 0x33, 0x22, 0x11, // session
                                   0x88, 0x77, 0x66, 0x55, // sequence
                                   0x02, 0x00, 0x00, 0x00, // payload length, reserved
                                   0xAA, 0xBB};
    ASSERT_EQ(bytes.size(), expected_header.size() + 4);
    EXPECT_TRUE(std::equal(expected_header.begin(), expected_header.end(), bytes.begin()));
    const uint32_t crc = Crc32(std::span(bytes).first(expected_header.size()));
    EXPECT_EQ(bytes[22] | bytes[23] << 8 | bytes[24] << 16 | static_cast<uint32_t>(bytes[25]) << 24,
              crc);

    const Decoded decoded = Decode(bytes);
    ASSERT_TRUE(decoded.message);
    EXPECT_EQ(decoded.message->type, message.type);
    EXPECT_TRUE(decoded.message->reply);
    EXPECT_EQ(decoded.message->status, message.status);
    EXPECT_EQ(decoded.message->session, message.session);
    EXPECT_EQ(decoded.message->sequence, message.sequence);
    EXPECT_EQ(decoded.message->payload, message.payload);
}

TEST(UpdateProtocol, EveryDamagedDatagramIsRefused) {
    Message message;
    message.type = Message_Type::Commit;
    message.session = 7;
    message.sequence = 9;
    message.payload = Encode_Payload(Write_Ref{3, 4});
    const Bytes good = Encode(message);

    // Each single flipped bit anywhere: CRC-32 catches them all.
    for (size_t bit = 0; bit < good.size() * 8; ++bit) {
        Bytes damaged = good;
        damaged[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        EXPECT_FALSE(Decode(damaged).message) << "bit " << bit;
    }
    const struct {
        Bytes bytes;
        Decode_Failure failure;
    } cases[] = {
        {Bytes(good.begin(), good.begin() + 23), Decode_Failure::Too_Short},
        {Bytes(good.begin(), good.end() - 1), Decode_Failure::Bad_Length},
        {[&] {
             Bytes b = good;
             b.push_back(0);
             return b;
         }(),
         Decode_Failure::Bad_Length},
        {[&] {
             Bytes b = good;
             b[0] = 'X';
             return b;
         }(),
         Decode_Failure::Bad_Magic},
        {[&] {
             Bytes b = good;
             b[21] ^= 0x80;
             return b;
         }(),
         Decode_Failure::Bad_Crc},
    };
    for (const auto& c : cases) {
        const Decoded decoded = Decode(c.bytes);
        EXPECT_FALSE(decoded.message);
        EXPECT_EQ(decoded.failure, c.failure);
    }
}

// What a payload may carry after its last field: nothing (the device's requests), or bytes of a
// later version of the device, which this updater reads past (its answers).
enum class Tail { Refused, Read_Past };

// Encodes, decodes, and encodes again: both encodings equal; one byte less is refused, and
// bytes more are refused or read past as `tail` says.
template <typename T, typename Decoder>
void Round_Trip(const T& value, Decoder decode, size_t expected_size, Tail tail = Tail::Refused) {
    const Bytes encoded = Encode_Payload(value);
    EXPECT_EQ(encoded.size(), expected_size);
    const std::optional<T> decoded = decode(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(Encode_Payload(*decoded), encoded);
    Bytes longer = encoded;
    longer.insert(longer.end(), {0xA5, 0, 0x5A});
    const std::optional<T> from_longer = decode(longer);
    EXPECT_EQ(from_longer.has_value(), tail == Tail::Read_Past);
    if (from_longer) {
        EXPECT_EQ(Encode_Payload(*from_longer), encoded);
    }
    EXPECT_FALSE(decode(std::span(encoded).first(encoded.size() - 1)));
}

TEST(UpdateProtocol, PayloadsRoundTrip) {
    Device_Identity identity;
    identity.model = "ZR9";
    identity.boot_major = 1;
    identity.boot_minor = 2;
    identity.mode = Device_Mode::Application;
    identity.valid = Valid_Bit(Area_Id::Bank2);
    identity.max_block = 1024;
    identity.window = 64;
    identity.css_address = 0x07A00;
    identity.internal_address = 0x07810;
    identity.internal_size = 64;
    identity.protection_address = 0x07800;
    identity.areas = {{Area_Id::Firmware, 1, 0, 0x8000, 0x7F8000},
                      {Area_Id::Bank1, 2, 0, 0x07000, 2048},
                      {Area_Id::Bank2, 2, 0, 0x80000, 131072}};
    Round_Trip(identity, Decode_Identity, 36 + 3 * 12, Tail::Read_Past);
    const std::optional<Device_Identity> back = Decode_Identity(Encode_Payload(identity));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->model, "ZR9");
    EXPECT_EQ(back->mode, Device_Mode::Application);
    ASSERT_EQ(back->areas.size(), 3u);
    EXPECT_EQ(back->Find(Area_Id::Bank2)->start, 0x80000u);
    EXPECT_EQ(back->Find(Area_Id::Bank2)->capacity, 131072u);

    Round_Trip(Open_Write{2, 0, true, 0x80000, 32785, 0xDEADBEEF, 1024}, Decode_Open_Write, 20);
    Round_Trip(Block{5, 6, 0x12345678, Bytes(1024, 0x5A)}, Decode_Block, 16 + 1024);
    Round_Trip(Write_Ref{5, 0xCAFEF00D}, Decode_Write_Ref, 8);
    Round_Trip(Read_Request{2, 0, 0x07000, 1024}, Decode_Read_Request, 12);
    Round_Trip(Read_Reply{0x07000, 0x1, Bytes{1, 2, 3}}, Decode_Read_Reply, 12 + 3,
               Tail::Read_Past);
    Round_Trip(Small_Write{0x07810, 0x02, Bytes{0, 0, 0, 1}}, Decode_Small_Write, 8 + 4);
    Round_Trip(Unlock{0x07800, 0x5E6}, Decode_Unlock, 8);
    Round_Trip(Session_Grant{0x1234ABCD}, Decode_Session_Grant, 4, Tail::Read_Past);
    EXPECT_FALSE(Decode_Session_Grant(Encode_Payload(Session_Grant{0}))) << "0 is no session";
    Round_Trip(Session_Hold{60000}, Decode_Session_Hold, 4, Tail::Read_Past);
    Round_Trip(App_Start{Param_State::Checksum_Mismatch, 0xE5A, 0xE5B}, Decode_App_Start, 12,
               Tail::Read_Past);
}

// A block's answer reports the 64 blocks before it; a device that acknowledges every block on
// its own sends the first 8 bytes only, which read as a report of nothing.
TEST(UpdateProtocol, BlockAckCarriesTheHeldBlocksOrNothing) {
    const Block_Ack full{5, 70, 0x8000'0000'0000'0003};
    const Bytes encoded = Encode_Payload(full);
    ASSERT_EQ(encoded.size(), 16u);
    std::optional<Block_Ack> back = Decode_Block_Ack(encoded);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->held_before, full.held_before);
    EXPECT_EQ(Encode_Payload(*back), encoded);

    Bytes longer = encoded;
    longer.insert(longer.end(), {0xA5, 0, 0x5A});
    back = Decode_Block_Ack(longer);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->held_before, full.held_before) << "bytes after the report are left alone";

    for (const size_t size : {8u, 11u, 15u}) {
        back = Decode_Block_Ack(std::span(encoded).first(size));
        ASSERT_TRUE(back) << size;
        EXPECT_EQ(back->index, 70u);
        EXPECT_EQ(back->held_before, 0u) << size;
    }
    EXPECT_FALSE(Decode_Block_Ack(std::span(encoded).first(7)));
}

// The quiet flag crosses the wire and can be taken back without touching anything else.
TEST(UpdateProtocol, AQuietBlockAsksForItsAnswerWhenSentAgain) {
    Message message;
    message.type = Message_Type::Write_Block;
    message.session = 7;
    message.sequence = 9;
    message.quiet = true;
    message.payload = Encode_Payload(Block{9, 3, Crc32(Bytes(40, 1)), Bytes(40, 1)});
    Bytes datagram = Encode(message);
    ASSERT_TRUE(Decode(datagram).message);
    EXPECT_TRUE(Decode(datagram).message->quiet);

    Ask_For_Answer(datagram);
    message.quiet = false;
    EXPECT_EQ(datagram, Encode(message));
    const Bytes asked = datagram;
    Ask_For_Answer(datagram);
    EXPECT_EQ(datagram, asked) << "a request that asks already stays as it is";
}

TEST(FaultInjection, SameSeedSameFaultsAndRatesNearTheirSettings) {
    Fault_Settings settings;
    settings.loss = 0.2;
    settings.duplicate = 0.2;
    settings.reorder = 0.2;
    settings.corrupt = 0.1;
    settings.seed = 42;
    auto run = [&] {
        Fault_Injector faults(settings);
        const auto now = Fault_Injector::Clock::now();
        std::vector<Datagram> out;
        for (int i = 0; i < 2000; ++i)
            for (Datagram& d :
                 faults.Pass({{Loopback_Address, 1}, Bytes(8, static_cast<uint8_t>(i))}, now))
                out.push_back(std::move(d));
        for (Datagram& d : faults.Due(now + std::chrono::seconds(1)))
            out.push_back(std::move(d));
        return std::make_pair(out, faults.counts());
    };
    const auto [first, counts] = run();
    const auto [second, again] = run();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].bytes, second[i].bytes);
    EXPECT_EQ(first.size(), 2000 - counts.lost + counts.duplicated);
    // Expected: 400 lost, 320 duplicated of 1600 passed, about 190 corrupted of the copies,
    // and fewer than 320 held back, since none is held while another waits.
    EXPECT_TRUE(counts.lost > 320 && counts.lost < 480) << counts.lost;
    EXPECT_TRUE(counts.duplicated > 250 && counts.duplicated < 390) << counts.duplicated;
    EXPECT_TRUE(counts.corrupted > 130 && counts.corrupted < 260) << counts.corrupted;
    EXPECT_TRUE(counts.reordered > 150 && counts.reordered < 320) << counts.reordered;
}

TEST(FaultInjection, HeldBackDatagramLeavesAfterTheNextOneAndDelayHolds) {
    Fault_Settings reorder;
    reorder.reorder = 1;
    Fault_Injector faults(reorder);
    const auto now = Fault_Injector::Clock::now();
    EXPECT_TRUE(faults.Pass({{}, {1}}, now).empty());
    // 2 is not held while 1 waits, and 1 leaves right behind it.
    const std::vector<Datagram> out = faults.Pass({{}, {2}}, now);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].bytes, Bytes{2});
    EXPECT_EQ(out[1].bytes, Bytes{1});
    // ...and 1 comes out at the latest after its hold time.
    Fault_Injector alone(reorder);
    EXPECT_TRUE(alone.Pass({{}, {1}}, now).empty());
    EXPECT_EQ(alone.Due(now + reorder.reorder_hold).size(), 1u);

    Fault_Settings delay;
    delay.delay = std::chrono::milliseconds(30);
    Fault_Injector delayed(delay);
    EXPECT_TRUE(delayed.Pass({{}, {7}}, now).empty());
    EXPECT_TRUE(delayed.Due(now + std::chrono::milliseconds(29)).empty());
    EXPECT_EQ(delayed.Due(now + std::chrono::milliseconds(30)).size(), 1u);
}

} // namespace
} // namespace zr9::update
