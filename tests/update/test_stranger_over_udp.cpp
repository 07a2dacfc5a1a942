// A stranger on the LAN against the simulated ZR9 through real UDP on 127.0.0.1: without the
// protection code it erases, writes, reads and restarts nothing, and every answer it gets is
// no larger than what it sent. The owner's updater, with the job's code, still goes through.
#include "sim_thread.h"
#include "update/protocol/update_protocol.h"
#include "update_test_support.h"

#include <gtest/gtest.h>
#include <random>

namespace zr9 {
namespace {

using namespace update;
using namespace std::chrono_literals;

// Collects every log line in `log`, one per line, and drops progress reports.
struct Quiet : Update_Events {
    void Log(const std::string& line) override { log += line + "\n"; }
    void Progress(const Update_Progress&) override {}
    std::string log;
};

// Each test gets its own workspace and its own simulator on loopback ports, so nothing a stranger
// does in one test carries over to the other.
class Stranger_Test : public ::testing::Test {
protected:
    test::Update_Workspace workspace;
    std::unique_ptr<test::Sim_Thread> sim;

    // `ASSERT_TRUE` inside SetUp ends the test before its body runs, so the test bodies may use
    // `sim` without checking it.
    void SetUp() override {
        Sim_Options options;
        options.firmware = workspace.master / "SimZR9.sim";
        // A short restart time keeps the device's restarts during an update from slowing the test.
        options.device.restart_time = 20ms;
        sim = std::make_unique<test::Sim_Thread>(options);
        ASSERT_TRUE(sim->started()) << sim->error();
    }

    test::Sim_Ports Ports() const {
        return {sim->boot_port(), sim->secondary_port(), sim->application_port()};
    }

    Update_Result Update(const std::string& code = "0x5E6") {
        std::filesystem::path file =
            workspace.Write_Job(Update_Configuration, true, Ports(), "127.0.0.1");
        Result<std::string> text = Read_Whole_File(file);
        EXPECT_TRUE(text);
        std::string job = text ? text.value() : std::string();
        test::Update_Workspace::Replace(job, "<Protection>0x5E6<", "<Protection>" + code + "<");
        EXPECT_TRUE(Write_File_Atomically(file, job));
        Result<Update_Job> read = Read_Update_Job(file, test::English());
        EXPECT_TRUE(read) << read.error().Describe();
        Quiet events;
        const std::atomic<bool> cancel{false};
        // The cancel flag stays false, so the run ends only by finishing or failing.
        return Run_Update_Over_Udp(*read, test::Fast_Timing(), {}, test::English(), events, cancel);
    }
};

TEST_F(Stranger_Test, CannotEraseReadOrRestartTheDeviceAndGetsNoLargerAnswers) {
    // The owner's update runs first, so the device holds the workspace's firmware and banks; the
    // checks at the end compare the device against exactly these.
    const Update_Result owner = Update();
    ASSERT_EQ(owner.outcome, Update_Outcome::Done) << owner.message;

    Result<Udp_Socket> opened = Udp_Socket::Open({Loopback_Address, 0});
    ASSERT_TRUE(opened);
    Udp_Socket& stranger = opened.value();
    // `answered` counts replies of any kind; `largest_gain` keeps the largest number of bytes by
    // which an answer outgrew its request, and stays 0 while every answer is no larger.
    size_t answered = 0, largest_gain = 0;
    // Sends one datagram and waits a little for its answer; the answer's status, if any.
    auto ask = [&](uint16_t port, const Bytes& bytes,
                   std::chrono::milliseconds wait = 300ms) -> std::optional<Status_Code> {
        stranger.Send_To({Loopback_Address, port}, bytes);
        Udp_Socket* sockets[] = {&stranger};
        // A negative result from Wait is taken as no answer within `wait`.
        if (Udp_Socket::Wait(sockets, wait) < 0)
            return std::nullopt;
        std::optional<Datagram> answer = stranger.Try_Receive();
        if (!answer)
            return std::nullopt;
        ++answered;
        EXPECT_LE(answer->bytes.size(), bytes.size()) << "an answer larger than its request";
        // The difference is taken only when the answer is larger, so the unsigned subtraction
        // cannot wrap.
        if (answer->bytes.size() > bytes.size())
            largest_gain = std::max(largest_gain, answer->bytes.size() - bytes.size());
        const Decoded decoded = Decode(answer->bytes);
        EXPECT_TRUE(decoded.message);
        return decoded.message ? std::optional(decoded.message->status) : std::nullopt;
    };
    // Builds an encoded request with sequence 1000 + session; session 2, for example, gets
    // sequence 1002.
    auto request = [](Message_Type type, uint32_t session, Bytes payload) {
        Message message;
        message.type = type;
        message.session = session;
        message.sequence = 1000 + session;
        message.payload = std::move(payload);
        return Encode(message);
    };

    // It may learn who the device is only by sending as much as the answer.
    EXPECT_EQ(ask(sim->boot_port(), request(Message_Type::Hello, 1, {})), Status_Code::Bad_Request);
    // The same Hello carrying `Hello_Padding` zero bytes is answered with Ok, where the empty one
    // got Bad_Request.
    EXPECT_EQ(ask(sim->boot_port(), request(Message_Type::Hello, 1, Bytes(Hello_Padding, 0))),
              Status_Code::Ok);
    // Codes guessed: none opens a session, and from the third wrong one on the device looks at
    // no code for a while, the right one neither.
    for (uint32_t code = 0; code < 16; ++code)
        EXPECT_EQ(ask(sim->boot_port(), request(Message_Type::Open_Session, 2,
                                                Encode_Payload(Unlock{0x07800, code}))),
                  code < 3 ? Status_Code::Locked : Status_Code::Try_Later);
    // Sent right after the 16 guessed codes, the owner's code 0x5E6 is still answered with
    // Try_Later.
    EXPECT_EQ(ask(sim->boot_port(),
                  request(Message_Type::Open_Session, 2, Encode_Payload(Unlock{0x07800, 0x5E6}))),
              Status_Code::Try_Later);
    // Session ids guessed: nothing is erased, read or restarted.
    const Open_Write erase{1, 0, true, 0x08000, 4096, 0, 1024};
    // Session ids 1 to 8, each with four requests on the secondary boot port and one on the
    // application port, make 40 requests that must all get Not_Authorized.
    for (uint32_t session = 1; session <= 8; ++session) {
        for (const auto& [type, payload] : std::vector<std::pair<Message_Type, Bytes>>{
                 {Message_Type::Open_Write, Encode_Payload(erase)},
                 {Message_Type::Read, Encode_Payload(Read_Request{1, 0, 0x08000, 1024})},
                 {Message_Type::Write_CSS, Encode_Payload(Small_Write{0x07A00, 0x01, {}})},
                 {Message_Type::Go_To_App, {}}})
            EXPECT_EQ(ask(sim->secondary_port(), request(type, session, payload)),
                      Status_Code::Not_Authorized);
        EXPECT_EQ(ask(sim->application_port(), request(Message_Type::Go_To_Boot, session, {})),
                  Status_Code::Not_Authorized);
    }
    // Garbage gets nothing at all.
    std::mt19937 random(5);
    // Twenty datagrams of 1 to 1200 random bytes. Seed 5 makes them the same on every run, and
    // each must get no answer within 50 ms.
    for (int i = 0; i < 20; ++i) {
        Bytes noise(1 + random() % 1200);
        for (uint8_t& byte : noise)
            byte = static_cast<uint8_t>(random());
        EXPECT_FALSE(ask(sim->boot_port(), noise, 50ms));
    }
    // The two Hellos, the 17 Open_Session requests and the 40 session-id requests add up to 59
    // answers expected. The noise adds none.
    EXPECT_GT(answered, 50u);
    EXPECT_EQ(largest_gain, 0u);

    // The simulator is stopped before its device model is read.
    sim->Stop();
    const Device_Model& device = sim->device();
    // Still in Application mode, so neither a Go_To_App nor a Go_To_Boot from the stranger took
    // effect.
    EXPECT_EQ(device.mode(), Device_Mode::Application) << "restarted by a stranger";
    EXPECT_TRUE(device.Area(Area_Id::Firmware).valid);
    // Each area still holds exactly the files the owner's update wrote.
    EXPECT_EQ(test::Text_Of(device.Area(Area_Id::Firmware).data), workspace.firmware);
    EXPECT_TRUE(device.Area(Area_Id::Bank1).valid);
    EXPECT_EQ(test::Text_Of(device.Area(Area_Id::Bank1).data), workspace.bank1);
    EXPECT_TRUE(device.Area(Area_Id::Bank2).valid);
    EXPECT_EQ(test::Text_Of(device.Area(Area_Id::Bank2).data), workspace.bank2);
    EXPECT_GE(device.refused(), 56u);
}

// This fixture's device never got the owner's update. Only the firmware given in SetUp is valid on
// it, so banks that stay invalid show that nothing was written.
TEST_F(Stranger_Test, AnUpdaterWithAnotherCodeIsRefusedBeforeAnythingIsWritten) {
    const Update_Result refused = Update("0x5E7");
    EXPECT_EQ(refused.outcome, Update_Outcome::Failed);
    // `find(...) == 0` requires the message to begin with this sentence.
    EXPECT_EQ(refused.message.find("The device at 127.0.0.1 refused every protection code of the "
                                   "job"),
              0u)
        << refused.message;
    sim->Stop();
    EXPECT_TRUE(sim->device().Area(Area_Id::Firmware).valid);
    EXPECT_FALSE(sim->device().Area(Area_Id::Bank1).valid);
    EXPECT_FALSE(sim->device().Area(Area_Id::Bank2).valid);
}

} // namespace
} // namespace zr9
