#include "common/crc32.h"
#include "image/param_block.h"
#include "update/simulator/device_memory.h"

#include <functional>
#include <gtest/gtest.h>

namespace zr9 {
namespace {

using namespace update;
using Role = Device_Model::Port_Role;
using Clock = Device_Model::Clock;

struct Answer {
    Status_Code status = Status_Code::Ok;
    Bytes payload;
};

// Speaks to the device model as the updater would, one datagram at a time.
class Device_Test : public ::testing::Test {
public: // the cases of a table reach in through a reference
    Device_Config config;
    std::unique_ptr<Device_Model> device;
    std::vector<std::string> log;
    uint32_t session = 0x51;
    uint32_t sequence = 1;
    Clock::time_point now = Clock::now();

    void SetUp() override { Make(); }

    void Make() {
        device = std::make_unique<Device_Model>(config);
        device->on_log = [this](const std::string& line) { log.push_back(line); };
        Hello();
    }

    std::optional<Answer> Send(Message_Type type, Bytes payload = {}, uint32_t sequence_number = 0,
                               Role role = Role::Boot) {
        Message message;
        message.type = type;
        message.session = session;
        message.sequence = sequence_number != 0 ? sequence_number : sequence++;
        message.payload = std::move(payload);
        const std::vector<Bytes> replies = device->Handle(role, Encode(message), now);
        if (replies.empty())
            return std::nullopt;
        EXPECT_EQ(replies.size(), 1u);
        const Decoded decoded = Decode(replies[0]);
        EXPECT_TRUE(decoded.message && decoded.message->reply &&
                    decoded.message->sequence == message.sequence &&
                    decoded.message->session == session);
        return Answer{decoded.message->status, decoded.message->payload};
    }

    Status_Code Status_Of(std::optional<Answer> answer) {
        return answer ? answer->status : static_cast<Status_Code>(0xFF);
    }

    Device_Identity Hello() {
        std::optional<Answer> answer = Send(Message_Type::Hello);
        EXPECT_TRUE(answer);
        return Decode_Identity(answer->payload).value_or(Device_Identity{});
    }

    // Opens a write of `data` to the area at `start`; the write's id.
    uint32_t Open(uint32_t start, uint8_t bank_type, const Bytes& data, uint32_t crc) {
        const uint32_t id = sequence;
        EXPECT_EQ(Status_Of(Send(Message_Type::Open_Write,
                                 Encode_Payload(update::Open_Write{
                                     bank_type, 0, false, start, static_cast<uint32_t>(data.size()),
                                     crc, 1024}))),
                  Status_Code::Ok);
        return id;
    }

    std::optional<Answer> Block(uint32_t id, const Bytes& data, uint32_t index,
                                bool damage = false) {
        update::Block block;
        block.write_id = id;
        block.index = index;
        const size_t offset = size_t{index} * 1024;
        block.data.assign(data.begin() + static_cast<ptrdiff_t>(offset),
                          data.begin() +
                              static_cast<ptrdiff_t>(std::min(data.size(), offset + 1024)));
        block.crc = Crc32(block.data) ^ (damage ? 1u : 0u);
        return Send(Message_Type::Write_Block, Encode_Payload(block));
    }

    std::optional<Answer> Commit(uint32_t id) {
        return Send(Message_Type::Commit, Encode_Payload(Write_Ref{id, 0}));
    }

    // A whole write of bank 2: every block, then the commit.
    Status_Code Write_Bank2(const Bytes& data) {
        const uint32_t id = Open(0x80000, 2, data, Crc32(data));
        for (uint32_t i = 0; i * 1024 < data.size(); ++i)
            EXPECT_EQ(Status_Of(Block(id, data, i)), Status_Code::Ok);
        return Status_Of(Commit(id));
    }

    const Device_Model::Area_State& Bank2() const { return device->Area(Area_Id::Bank2); }
};

Bytes Pattern(size_t size, uint8_t seed) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + seed);
    return bytes;
}

TEST_F(Device_Test, NamesItselfWithItsMemoryMap) {
    const Device_Identity identity = Hello();
    EXPECT_EQ(identity.model, "ZR9");
    EXPECT_EQ(identity.mode, Device_Mode::Boot);
    EXPECT_EQ(identity.valid, 0);
    EXPECT_EQ(identity.css_address, 0x07A00u);
    EXPECT_EQ(identity.internal_address, 0x07810u);
    EXPECT_EQ(identity.protection_address, 0x07800u);
    const struct {
        Area_Id id;
        uint8_t bank_type;
        uint32_t start, capacity;
    } areas[] = {{Area_Id::Firmware, 1, 0x8000, 0x7F8000},
                 {Area_Id::Bank1, 2, 0x07000, 2048},
                 {Area_Id::Bank2, 2, 0x80000, 131072}};
    for (const auto& a : areas) {
        const Memory_Area* area = identity.Find(a.id);
        ASSERT_TRUE(area);
        EXPECT_EQ(area->bank_type, a.bank_type);
        EXPECT_EQ(area->start, a.start);
        EXPECT_EQ(area->capacity, a.capacity);
    }
    // Another session's requests are told that they have none.
    session = 0x99;
    EXPECT_EQ(Status_Of(Commit(1)), Status_Code::No_Session);
}

// However a write ends short of a correct commit, the area is invalid from its opening on.
TEST_F(Device_Test, HalfWrittenAreaIsNeverValid) {
    const Bytes old_bank = Pattern(5000, 1), new_bank = Pattern(3000, 2);
    const struct {
        const char* name;
        std::function<void(Device_Test&, uint32_t id)> end; // after blocks 0 and 1 of 3
        Status_Code commit;
    } cases[] = {
        {"commit with a block missing", [](Device_Test&, uint32_t) {}, Status_Code::Missing_Blocks},
        {"wrong file CRC", [&](Device_Test& t, uint32_t id) { t.Block(id, new_bank, 2); },
         Status_Code::Crc_Mismatch},
        {"abort",
         [&](Device_Test& t, uint32_t id) {
             t.Block(id, new_bank, 2);
             EXPECT_EQ(t.Status_Of(t.Send(Message_Type::Abort, Encode_Payload(Write_Ref{id, 0}))),
                       Status_Code::Ok);
         },
         Status_Code::No_Write_Open},
        {"another session",
         [&](Device_Test& t, uint32_t) {
             t.session = 0x52;
             t.Hello();
             t.session = 0x51;
         },
         Status_Code::No_Session},
        {"another write",
         [&](Device_Test& t, uint32_t) { t.Open(0x07000, 2, Pattern(2048, 3), 0); },
         Status_Code::No_Write_Open},
        {"damaged last block",
         [&](Device_Test& t, uint32_t id) {
             EXPECT_EQ(t.Status_Of(t.Block(id, new_bank, 2, true)), Status_Code::Block_Crc);
         },
         Status_Code::Missing_Blocks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        ASSERT_EQ(Write_Bank2(old_bank), Status_Code::Ok);
        ASSERT_TRUE(Bank2().valid);
        const uint32_t crc = std::string_view(c.name) == "wrong file CRC" ? 1 : Crc32(new_bank);
        const uint32_t id = Open(0x80000, 2, new_bank, crc);
        EXPECT_FALSE(Bank2().valid);
        Block(id, new_bank, 0);
        Block(id, new_bank, 1);
        c.end(*this, id);
        EXPECT_EQ(Status_Of(Commit(id)), c.commit);
        EXPECT_FALSE(Bank2().valid);
        // A complete write afterwards makes it valid with exactly the new bytes.
        Hello();
        EXPECT_EQ(Write_Bank2(new_bank), Status_Code::Ok);
        EXPECT_TRUE(Bank2().valid);
        EXPECT_EQ(Bank2().data, new_bank);
    }
}

TEST_F(Device_Test, RestartInTheMiddleOfAWriteLeavesTheAreaInvalid) {
    config.reboot_after_blocks = 2;
    config.reboot_time = std::chrono::milliseconds(30);
    Make();
    const Bytes data = Pattern(4000, 4);
    const uint32_t id = Open(0x80000, 2, data, Crc32(data));
    EXPECT_EQ(Status_Of(Block(id, data, 0)), Status_Code::Ok);
    EXPECT_FALSE(Block(id, data, 1)); // the device went down with this one
    EXPECT_FALSE(Block(id, data, 2)); // and is silent while it restarts
    now += std::chrono::milliseconds(30);
    EXPECT_EQ(Status_Of(Block(id, data, 2)), Status_Code::No_Session);
    EXPECT_FALSE(Bank2().valid);
    Hello();
    EXPECT_EQ(Write_Bank2(data), Status_Code::Ok); // it restarts once only
}

TEST_F(Device_Test, RepeatedAndStaleRequestsChangeNothing) {
    const Bytes data = Pattern(2500, 5);
    const uint32_t id = Open(0x80000, 2, data, Crc32(data));
    EXPECT_EQ(Status_Of(Block(id, data, 0)), Status_Code::Ok);
    EXPECT_EQ(Status_Of(Block(id, data, 0)), Status_Code::Ok); // a duplicate block
    // The open again, late: the same answer, and the blocks already in stay in.
    EXPECT_EQ(
        Status_Of(Send(
            Message_Type::Open_Write,
            Encode_Payload(update::Open_Write{2, 0, false, 0x80000, 2500, Crc32(data), 1024}), id)),
        Status_Code::Ok);
    EXPECT_EQ(Status_Of(Block(id, data, 2)), Status_Code::Ok);
    EXPECT_EQ(Status_Of(Block(id, data, 1)), Status_Code::Ok); // out of order
    const uint32_t commit = sequence;
    EXPECT_EQ(Status_Of(Commit(id)), Status_Code::Ok);
    EXPECT_EQ(Status_Of(Send(Message_Type::Commit, Encode_Payload(Write_Ref{id, 0}), commit)),
              Status_Code::Ok);
    // A control request older than the last one is not carried out, nor answered.
    EXPECT_FALSE(Send(Message_Type::Open_Write,
                      Encode_Payload(update::Open_Write{2, 0, false, 0x80000, 10, 0, 1024}), id));
    EXPECT_TRUE(Bank2().valid);
    EXPECT_EQ(Bank2().data, data);
    // A block of a finished write, arriving late, finds no write.
    EXPECT_EQ(Status_Of(Block(id, data, 0)), Status_Code::No_Write_Open);
}

TEST_F(Device_Test, AnotherRequestUnderTheLastNumberIsNeitherCarriedOutNorGivenItsAnswer) {
    // Found by fuzz_device: an Open_Write, then a Go_To_App under the same sequence number got
    // the Open_Write's answer back.
    const Bytes data = Pattern(100, 9);
    const uint32_t id = Open(0x80000, 2, data, Crc32(data));
    EXPECT_FALSE(Send(Message_Type::Go_To_App, {}, id));
    EXPECT_FALSE(Send(Message_Type::Open_Write,
                      Encode_Payload(update::Open_Write{2, 0, false, 0x80000, 10, 0, 1024}), id));
    EXPECT_EQ(device->mode(), Device_Mode::Boot);
    // The write that number opened goes on, and its own repeat still gets its answer.
    EXPECT_EQ(
        Status_Of(Send(
            Message_Type::Open_Write,
            Encode_Payload(update::Open_Write{2, 0, false, 0x80000, 100, Crc32(data), 1024}), id)),
        Status_Code::Ok);
    EXPECT_EQ(Status_Of(Block(id, data, 0)), Status_Code::Ok);
    EXPECT_EQ(Status_Of(Commit(id)), Status_Code::Ok);
    EXPECT_EQ(Bank2().data, data);
}

TEST_F(Device_Test, WritesOutsideTheAreasAndBadRequestsAreRefused) {
    const struct {
        update::Open_Write open;
        Status_Code status;
    } cases[] = {
        {{2, 0, false, 0x07001, 100, 0, 1024}, Status_Code::Out_Of_Area},  // not an area start
        {{1, 0, false, 0x07000, 100, 0, 1024}, Status_Code::Out_Of_Area},  // wrong bank type
        {{2, 1, false, 0x07000, 100, 0, 1024}, Status_Code::Out_Of_Area},  // wrong memory type
        {{2, 0, false, 0x07000, 2049, 0, 1024}, Status_Code::Out_Of_Area}, // beyond bank 1
        {{2, 0, false, 0x80000, 131073, 0, 1024}, Status_Code::Out_Of_Area},
        {{2, 0, false, 0x80000, 0, 0, 1024}, Status_Code::Out_Of_Area},
        {{2, 0, false, 0x80000, 100, 0, 2048}, Status_Code::Bad_Request}, // block too large
    };
    for (const auto& c : cases)
        EXPECT_EQ(Status_Of(Send(Message_Type::Open_Write, Encode_Payload(c.open))), c.status)
            << c.open.start << " " << c.open.length;
    EXPECT_EQ(Status_Of(Send(Message_Type::Open_Write, {1, 2, 3})), Status_Code::Bad_Request);
}

TEST_F(Device_Test, StartOfTheApplicationReportsTheParameterChecksum) {
    EXPECT_EQ(Status_Of(Send(Message_Type::Go_To_App)), Status_Code::No_Firmware);
    ASSERT_TRUE(device->Preload_Firmware(Pattern(10000, 6)));

    Param_Block good;
    Reset_Param_Block(good);
    Store_Param_Checksum(good);
    Param_Block bad = good;
    bad.bytes[0x100] ^= 0x01;
    const struct {
        const Param_Block* bank1;
        Param_State state;
    } cases[] = {{nullptr, Param_State::No_Bank1},
                 {&good, Param_State::Ok},
                 {&bad, Param_State::Checksum_Mismatch}};
    for (const auto& c : cases) {
        Make();
        device->Preload_Firmware(Pattern(10000, 6));
        if (c.bank1 != nullptr) {
            const Bytes bank(c.bank1->bytes.begin(), c.bank1->bytes.end());
            const uint32_t id = Open(0x07000, 2, bank, Crc32(bank));
            Block(id, bank, 0);
            Block(id, bank, 1);
            ASSERT_EQ(Status_Of(Commit(id)), Status_Code::Ok);
        }
        std::optional<Answer> answer = Send(Message_Type::Go_To_App);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, Status_Code::Ok);
        const std::optional<App_Start> report = Decode_App_Start(answer->payload);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->state, c.state);
        if (c.bank1 != nullptr) {
            EXPECT_EQ(report->computed, Compute_Param_Checksum(*c.bank1));
            EXPECT_EQ(report->stored, good.U32(layout::param::Param_Checksum));
        }
        EXPECT_EQ(device->mode(), Device_Mode::Application);
        const char* reported = c.state == Param_State::No_Bank1 ? "without a valid bank 1"
                                                                : "parameter block checksum";
        EXPECT_NE(log.back().find(reported), std::string::npos) << log.back();
    }
}

TEST_F(Device_Test, RunningApplicationOnlyGoesToBoot) {
    config.start_in_application = true;
    config.restart_time = std::chrono::milliseconds(20);
    Make();
    ASSERT_TRUE(device->Preload_Firmware(Pattern(100, 7)));
    EXPECT_EQ(Hello().mode, Device_Mode::Application);
    EXPECT_EQ(Status_Of(Send(Message_Type::Open_Write, Encode_Payload(update::Open_Write{
                                                           2, 0, false, 0x80000, 10, 0, 1024}))),
              Status_Code::Wrong_Mode);
    EXPECT_FALSE(Send(Message_Type::Hello, {}, 0, Role::Application)); // not its request
    EXPECT_EQ(Status_Of(Send(Message_Type::Go_To_Boot, {}, 0, Role::Application)), Status_Code::Ok);
    EXPECT_EQ(device->mode(), Device_Mode::Application); // still restarting
    now += config.restart_time;
    device->Tick(now);
    EXPECT_EQ(device->mode(), Device_Mode::Boot);
    EXPECT_FALSE(Send(Message_Type::Go_To_Boot, {}, 0, Role::Application)); // nobody listens
    EXPECT_EQ(Hello().mode, Device_Mode::Boot);
}

TEST_F(Device_Test, CommandAndStatusByteAndProtectedInternalData) {
    const Bytes data{0, 0, 0, 1};
    const Bytes internal = Encode_Payload(Small_Write{0x07810, 0x02, data});
    EXPECT_EQ(Status_Of(Send(Message_Type::Write_Internal, internal)), Status_Code::Locked);
    EXPECT_EQ(Status_Of(Send(Message_Type::Unlock, Encode_Payload(Unlock{0x07800, 0x5E7}))),
              Status_Code::Locked);
    EXPECT_EQ(Status_Of(Send(Message_Type::Unlock, Encode_Payload(Unlock{0x07800, 0x5E6}))),
              Status_Code::Ok);
    EXPECT_EQ(Status_Of(Send(Message_Type::Write_Internal, internal)), Status_Code::Ok);
    EXPECT_EQ(Status_Of(Send(Message_Type::Write_Internal,
                             Encode_Payload(Small_Write{0x0784E, 0x02, data}))),
              Status_Code::Out_Of_Area); // runs past the 64 bytes
    EXPECT_TRUE(std::equal(data.begin(), data.end(), device->internal_data().begin()));

    EXPECT_EQ(Status_Of(Send(Message_Type::Write_CSS, Encode_Payload(Small_Write{0x07A01, 2, {}}))),
              Status_Code::Out_Of_Area);
    EXPECT_EQ(Status_Of(Send(Message_Type::Write_CSS, Encode_Payload(Small_Write{0x07A00, 2, {}}))),
              Status_Code::Ok);
    EXPECT_EQ(device->css(), 0x02);

    // Reads: internal data, and flash that no write reached reads as erased.
    const struct {
        Read_Request read;
        Bytes data;
    } reads[] = {{{2, 0, 0x07810, 4}, data},
                 {{1, 0, 0x07A00, 1}, Bytes{2}},
                 {{1, 0, 0x8000, 3}, Bytes(3, 0xFF)}};
    for (const auto& r : reads) {
        std::optional<Answer> answer = Send(Message_Type::Read, Encode_Payload(r.read));
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, Status_Code::Ok);
        const std::optional<Read_Reply> reply = Decode_Read_Reply(answer->payload);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->data, r.data);
        EXPECT_EQ(reply->crc, Crc32(r.data));
    }
    EXPECT_EQ(Status_Of(Send(Message_Type::Read, Encode_Payload(Read_Request{2, 0, 0x60000, 4}))),
              Status_Code::Out_Of_Area);
}

} // namespace
} // namespace zr9
