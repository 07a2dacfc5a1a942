#include "common/crc32.h"
#include "image/param_block.h"
#include "update/simulator/device_memory.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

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
    static constexpr Endpoint Updater{Loopback_Address, 40000};
    uint32_t session = 0x51;
    uint32_t sequence = 1;
    Clock::time_point now = Clock::now();
    size_t request_size = 0, reply_size = 0; // of the last Send, in bytes on the wire
    bool quiet = false;                      // the quiet flag of what Send sends

    void SetUp() override { Make(); }

    void Make() {
        device = std::make_unique<Device_Model>(config);
        device->on_log = [this](const std::string& line) { log.push_back(line); };
        Hello();
        Open_Session();
    }

    std::optional<Answer> Send(Message_Type type, Bytes payload = {}, uint32_t sequence_number = 0,
                               Role role = Role::Boot, Endpoint from = Updater) {
        Message message;
        message.type = type;
        message.session = session;
        message.sequence = sequence_number != 0 ? sequence_number : sequence++;
        message.payload = std::move(payload);
        message.quiet = quiet;
        const Bytes request = Encode(message);
        const std::vector<Bytes> replies = device->Handle(role, from, request, now);
        request_size = request.size();
        reply_size = replies.empty() ? 0 : replies[0].size();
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
        std::optional<Answer> answer = Send(Message_Type::Hello, Bytes(Hello_Padding, 0));
        EXPECT_TRUE(answer);
        return Decode_Identity(answer->payload).value_or(Device_Identity{});
    }

    // A session for the protection code; every later request carries its id.
    void Open_Session(Endpoint from = Updater, Role role = Role::Boot) {
        std::optional<Answer> answer =
            Send(Message_Type::Open_Session, Encode_Payload(Unlock{0x07800, 0x5E6}), 0, role, from);
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, Status_Code::Ok);
        const std::optional<Session_Grant> grant = Decode_Session_Grant(answer->payload);
        ASSERT_TRUE(grant);
        session = grant->session;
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
    // Requests outside the session are refused.
    session = 0x99;
    EXPECT_EQ(Status_Of(Commit(1)), Status_Code::Not_Authorized);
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
             const uint32_t mine = t.session;
             t.Open_Session();
             t.session = mine;
         },
         Status_Code::Not_Authorized},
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
        Open_Session();
        EXPECT_EQ(Write_Bank2(new_bank), Status_Code::Ok);
        EXPECT_TRUE(Bank2().valid);
        EXPECT_EQ(Bank2().data, new_bank);
    }
}

// A quiet block that is stored gets no answer; a refused one does. The next block that asks
// reports which of the blocks before it the device holds, and the write commits as any other.
TEST_F(Device_Test, AQuietBlockIsAnsweredOnlyWhenRefusedAndReportedByTheNextThatAsks) {
    const Bytes data = Pattern(5 * 1024 + 100, 4);
    const uint32_t id = Open(0x80000, 2, data, Crc32(data));
    quiet = true;
    EXPECT_FALSE(Block(id, data, 0));
    EXPECT_FALSE(Block(id, data, 2));
    EXPECT_EQ(Status_Of(Block(id, data, 3, true)), Status_Code::Block_Crc);
    EXPECT_EQ(Status_Of(Send(Message_Type::Write_Block,
                             Encode_Payload(update::Block{id, 9, Crc32(Bytes(8)), Bytes(8)}))),
              Status_Code::Out_Of_Area);
    quiet = false;
    const std::optional<Answer> answer = Block(id, data, 4);
    ASSERT_EQ(Status_Of(answer), Status_Code::Ok);
    const std::optional<Block_Ack> ack = Decode_Block_Ack(answer->payload);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->index, 4u);
    EXPECT_EQ(ack->held_before, 0b1010u) << "blocks 2 and 0 of the four before it";

    quiet = true;
    for (const uint32_t index : {1u, 3u, 5u})
        EXPECT_FALSE(Block(id, data, index));
    quiet = false;
    EXPECT_EQ(Status_Of(Commit(id)), Status_Code::Ok);
    EXPECT_EQ(Bank2().data, data);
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
    Open_Session();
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
    // Another machine cannot restart it, even with the session's id.
    EXPECT_EQ(Status_Of(Send(Message_Type::Go_To_Boot, {}, 0, Role::Application,
                             {Loopback_Address + 1, Updater.port})),
              Status_Code::Not_Authorized);
    now += config.restart_time;
    device->Tick(now);
    EXPECT_EQ(device->mode(), Device_Mode::Application);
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

// Whoever reaches the device's ports without the session (another machine, another port,
// a guessed id) changes nothing, and no answer it gets is larger than what it sent: the device
// cannot be used to flood an address forged as the sender.
TEST_F(Device_Test, AStrangerChangesNothingAndGetsNoLargerAnswerThanItSent) {
    const Bytes bank = Pattern(3000, 8);
    ASSERT_EQ(Write_Bank2(bank), Status_Code::Ok);
    const uint32_t owner = session;
    const uint32_t open_id = sequence;
    const Bytes other = Pattern(100, 9);
    const struct {
        Message_Type type;
        Bytes payload;
    } requests[] = {
        {Message_Type::Open_Write,
         Encode_Payload(update::Open_Write{2, 0, true, 0x80000, 100, Crc32(other), 1024})},
        {Message_Type::Write_Block, Encode_Payload(update::Block{open_id, 0, Crc32(other), other})},
        {Message_Type::Commit, Encode_Payload(Write_Ref{open_id, 0})},
        {Message_Type::Abort, Encode_Payload(Write_Ref{open_id, 0})},
        {Message_Type::Read, Encode_Payload(Read_Request{2, 0, 0x80000, 1024})},
        {Message_Type::Write_CSS, Encode_Payload(Small_Write{0x07A00, 0x01, {}})},
        {Message_Type::Write_Internal, Encode_Payload(Small_Write{0x07810, 0x02, {1, 2, 3, 4}})},
        {Message_Type::Unlock, Encode_Payload(Unlock{0x07800, 0x5E6})},
        {Message_Type::Go_To_App, {}},
    };
    const struct {
        const char* name;
        Endpoint from;
        uint32_t session;
    } strangers[] = {{"another machine", {Loopback_Address + 1, Updater.port}, owner},
                     {"another port", {Loopback_Address, Updater.port + 1}, owner},
                     {"a guessed session id", Updater, owner ^ 0x10}};
    for (const auto& stranger : strangers) {
        for (const auto& r : requests) {
            SCOPED_TRACE(std::string(stranger.name) + ", " + std::string(Type_Name(r.type)));
            session = stranger.session;
            EXPECT_EQ(Status_Of(Send(r.type, r.payload, 0, Role::Boot, stranger.from)),
                      Status_Code::Not_Authorized);
            EXPECT_LE(reply_size, request_size);
        }
    }
    // Without the code no session is opened, the owner's stays, and nothing else is answered
    // larger than asked: a Hello too short for the identity, a request of version 1.
    EXPECT_EQ(Status_Of(Send(Message_Type::Open_Session, Encode_Payload(Unlock{0x07800, 0x5E7}), 0,
                             Role::Boot, {Loopback_Address + 1, 40000})),
              Status_Code::Locked);
    EXPECT_LE(reply_size, request_size);
    EXPECT_EQ(Status_Of(Send(Message_Type::Hello, {}, 0, Role::Boot, {Loopback_Address + 1, 1})),
              Status_Code::Bad_Request);
    EXPECT_LE(reply_size, request_size);
    Message old_version;
    old_version.version = 1;
    old_version.type = Message_Type::Read;
    old_version.payload = Encode_Payload(Read_Request{2, 0, 0x80000, 1024});
    const Bytes old_request = Encode(old_version);
    const std::vector<Bytes> refused =
        device->Handle(Role::Boot, {Loopback_Address + 1, 1}, old_request, now);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_LE(refused[0].size(), old_request.size());
    EXPECT_EQ(Decode(refused[0]).message->status, Status_Code::Unsupported_Version);

    EXPECT_TRUE(Bank2().valid);
    EXPECT_EQ(Bank2().data, bank);
    EXPECT_EQ(device->css(), 0x01);
    EXPECT_EQ(device->mode(), Device_Mode::Boot);
    EXPECT_EQ(device->internal_data()[0], 0);
    // The owner's session was never disturbed.
    session = owner;
    EXPECT_EQ(Status_Of(Send(Message_Type::Read, Encode_Payload(Read_Request{2, 0, 0x80000, 4}))),
              Status_Code::Ok);
}

TEST_F(Device_Test, ASessionBelongsToOneAddressAndTheCodeTakesItOver) {
    const uint32_t first = session;
    // The Open_Session of Make() again, as if its answer was lost: the same session.
    session = 0x51;
    for (int repeat = 0; repeat < 2; ++repeat) {
        const std::optional<Answer> again =
            Send(Message_Type::Open_Session, Encode_Payload(Unlock{0x07800, 0x5E6}), 2);
        ASSERT_TRUE(again);
        EXPECT_EQ(Decode_Session_Grant(again->payload).value_or(Session_Grant{}).session, first);
    }
    session = first;
    const Bytes data = Pattern(2000, 3);
    const uint32_t id = Open(0x80000, 2, data, Crc32(data));
    EXPECT_EQ(Status_Of(Block(id, data, 0)), Status_Code::Ok);

    // Another updater with the code opens its own session: the first one's write is over.
    const Endpoint other{Loopback_Address + 1, 2000};
    Open_Session(other);
    EXPECT_NE(session, first);
    const uint32_t second = session;
    session = first;
    EXPECT_EQ(Status_Of(Block(id, data, 1)), Status_Code::Not_Authorized);
    EXPECT_EQ(Status_Of(Commit(id)), Status_Code::Not_Authorized);
    EXPECT_FALSE(Bank2().valid);
    session = second;
    EXPECT_EQ(Status_Of(Send(Message_Type::Commit, Encode_Payload(Write_Ref{id, 0}), 0, Role::Boot,
                             other)),
              Status_Code::No_Write_Open);
}

// Guessing the code: the third wrong code in a row holds back every session for a second, each
// further one twice as long up to a minute. While held, the device looks at no code, so a right
// guess is not told from a wrong one; the owner's session stays; the right code after the hold
// opens a session and forgets the wrong ones.
TEST_F(Device_Test, WrongCodesHoldBackSessionsLongerAndLongerAndTheRightCodeEndsIt) {
    const std::optional<uint32_t> owner = session;
    const Endpoint guesser{Loopback_Address + 1, 5000};
    const auto Try = [&](uint32_t code, uint32_t sequence_number = 0) {
        session = 0x77;
        return Send(Message_Type::Open_Session, Encode_Payload(Unlock{0x07800, code}),
                    sequence_number, Role::Boot, guesser);
    };
    // A request sent again (its answer was lost) is no new guess.
    EXPECT_EQ(Status_Of(Try(0x5E7, 900)), Status_Code::Locked);
    EXPECT_EQ(Status_Of(Try(0x5E7, 900)), Status_Code::Locked);
    EXPECT_EQ(Status_Of(Try(0x5E7, 900)), Status_Code::Locked);
    EXPECT_FALSE(device->sessions_held_to());
    using std::chrono::milliseconds;
    const struct {
        Status_Code status;
        std::optional<milliseconds> held; // what the device says is left of the hold
    } steps[] = {
        {Status_Code::Locked, std::nullopt},
        {Status_Code::Locked, std::nullopt}, // the third: a hold of 1 s begins
        {Status_Code::Try_Later, milliseconds(1000)},
    };
    for (const auto& step : steps) {
        const std::optional<Answer> answer = Try(0x5E7);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, step.status);
        EXPECT_LE(reply_size, request_size);
        if (step.held) {
            EXPECT_EQ(Decode_Session_Hold(answer->payload).value_or(Session_Hold{}).milliseconds,
                      step.held->count());
        }
    }
    // The right code during the hold gets the same answer, 400 ms later 600 ms are left.
    now += milliseconds(400);
    std::optional<Answer> right = Try(0x5E6);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->status, Status_Code::Try_Later);
    EXPECT_EQ(Decode_Session_Hold(right->payload)->milliseconds, 600u);

    // Each wrong code after a hold doubles the next one, up to a minute.
    std::vector<long long> holds;
    for (int guess = 0; guess < 9; ++guess) {
        now = *device->sessions_held_to();
        ASSERT_EQ(Status_Of(Try(0x5E7)), Status_Code::Locked);
        holds.push_back(
            std::chrono::duration_cast<milliseconds>(*device->sessions_held_to() - now).count());
    }
    EXPECT_EQ(holds,
              (std::vector<long long>{2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000, 60000}));
    // The owner's session was never touched; the right code after the hold opens one, and the
    // count starts again.
    EXPECT_EQ(device->session(), owner);
    now = *device->sessions_held_to();
    ASSERT_EQ(Status_Of(Try(0x5E6)), Status_Code::Ok);
    EXPECT_FALSE(device->sessions_held_to());
    EXPECT_EQ(Status_Of(Try(0x5E7)), Status_Code::Locked);
    EXPECT_EQ(Status_Of(Try(0x5E7)), Status_Code::Locked);
    EXPECT_FALSE(device->sessions_held_to()) << "two wrong codes after a right one hold nothing";
}

// One state word of a Mersenne twister from one of its outputs, the tempering undone; 624 such
// words in a row are its whole state.
uint32_t Untemper(uint32_t y) {
    y ^= y >> 18;
    y ^= (y << 15) & 0xEFC60000u;
    uint32_t x = y;
    for (int i = 0; i < 5; ++i)
        x = y ^ ((x << 7) & 0x9D2C5680u);
    y = x;
    for (int i = 0; i < 3; ++i)
        x = y ^ (x >> 11);
    return x;
}

// Whoever knows the code can open sessions and watch their ids; from 624 of them a Mersenne
// twister's next output follows, and with it the id of a session opened for a forged address.
// The device's ids must not follow; a test's seed (which makes the twister's) shows that the
// attack works.
TEST_F(Device_Test, TheNextSessionIdCannotBeWorkedOutFromTheIdsSeenBefore) {
    for (const uint32_t seed : {5u, 0u}) {
        SCOPED_TRACE("session_seed " + std::to_string(seed));
        config.session_seed = seed;
        Make();
        std::stringstream state;
        for (int i = 0; i < 624; ++i) {
            Open_Session();
            state << Untemper(session) << ' ';
        }
        std::mt19937 watcher;
        state >> watcher;
        const uint32_t predicted = static_cast<uint32_t>(watcher());
        Open_Session();
        if (seed != 0)
            EXPECT_EQ(session, predicted) << "the attack no longer works: the test shows nothing";
        else
            EXPECT_NE(session, predicted);
    }
}

} // namespace
} // namespace zr9
