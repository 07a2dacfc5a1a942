// The exchange engine driven by a scripted link: no socket, and a clock that moves only when the
// engine waits for an answer that the script does not give, so no test waits real time.
#include "support/scripted_link.h"
#include "text/text_table.h"
#include "update/protocol/device_steps.h"
#include "update/protocol/exchange.h"
#include "update/protocol/update_protocol.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr9::update {
namespace {

using std::chrono::milliseconds;

constexpr Endpoint Device{Loopback_Address, 2008};
constexpr Endpoint Device_Sec{Loopback_Address, 2009};
constexpr uint32_t Session = 0x5E55;
const Text_Table English;

// The link plays the device: each request the engine sends goes to `on_request`, which may
// queue replies in `inbox`. When the inbox is empty the wait runs out at once: the clock jumps
// to the deadline.
using test::Scripted_Link;

struct Engine_Fixture {
    Scripted_Link link;
    Transfer_Timing timing; // the defaults: 200 ms before the first round trip is measured
    std::atomic<bool> cancel{false};
    Exchange_Engine engine{link, timing, English, cancel, Session, [this] { return link.now; }};
    std::vector<size_t> answered; // indices in the order the engine took their replies

    Engine_Fixture() { engine.Set_Device(Device); }

    Outcome Run(size_t count, size_t window, int max_tries = 5,
                std::function<Step(size_t, const Message&)> on_reply = {}) {
        return engine.Exchange(
            count, window,
            [&](size_t index) {
                return engine.To_Device(Message_Type::Write_Block,
                                        Bytes{static_cast<uint8_t>(index)});
            },
            [&](size_t index, const Message& reply) -> Step {
                EXPECT_EQ(reply.payload, Bytes{static_cast<uint8_t>(index)});
                if (on_reply)
                    return on_reply(index, reply);
                answered.push_back(index);
                return {};
            },
            "the blocks", max_tries);
    }
};

TEST(ExchangeEngine, SwappedRepliesFinishEachRequestOnceWithoutAResend) {
    Engine_Fixture f;
    // The device holds its answers until the whole window is out, then answers with neighbours
    // swapped, and everything twice: a swap is no loss, and the duplicates are dropped.
    f.link.on_request = [&](const Scripted_Link::Sent&) {
        if (f.link.sent.size() < 4)
            return;
        for (const size_t i : {1, 0, 3, 2, 0, 1, 2, 3})
            f.link.Answer(f.link.sent[i].message);
    };
    const Clock::time_point start = f.link.now;
    const Outcome outcome = f.Run(4, 4);

    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(f.answered, (std::vector<size_t>{1, 0, 3, 2}));
    EXPECT_EQ(f.link.sent.size(), 4u);
    EXPECT_EQ(f.engine.retransmissions(), 0u);
    EXPECT_EQ(f.link.now, start) << "no time-out was waited out";
    for (const Scripted_Link::Sent& s : f.link.sent) {
        EXPECT_EQ(s.message.session, Session);
        EXPECT_EQ(s.to, Device);
    }
}

TEST(ExchangeEngine, AnswersWaitingTogetherAreAllTakenBeforeAnythingIsSentAgain) {
    Engine_Fixture f;
    // Every request is answered, but the answers reach the updater only as the time-out of the
    // first runs out: whatever waits is an answer, not a loss.
    f.link.answers_after_timeout = true;
    f.link.on_request = [&](const Scripted_Link::Sent& s) { f.link.Answer(s.message); };
    const Outcome outcome = f.Run(8, 8);

    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(f.answered.size(), 8u);
    EXPECT_EQ(f.link.sent.size(), 8u) << "nothing was sent twice";
    EXPECT_EQ(f.engine.retransmissions(), 0u);
}

TEST(ExchangeEngine, ALostReplyIsSentAgainAfterTheTimeoutAlsoToTheSecondaryPort) {
    Engine_Fixture f;
    // The first try's answer is lost; the second try is answered.
    f.link.on_request = [&](const Scripted_Link::Sent& s) {
        if (f.link.Sends_Of(s.message.sequence) >= 2)
            f.link.Answer(s.message);
    };
    const Clock::time_point start = f.link.now;
    const Outcome outcome = f.engine.Exchange_Single(
        Request{Message_Type::Hello, {}, Device, Device_Sec}, [](const Message&) { return Step{}; },
        "the first contact");

    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(f.engine.retransmissions(), 1u);
    // One send on the first try; on the second, the main port and the secondary one.
    ASSERT_EQ(f.link.sent.size(), 3u);
    EXPECT_EQ(f.link.sent[0].to, Device);
    EXPECT_EQ(f.link.sent[1].to, Device);
    EXPECT_EQ(f.link.sent[2].to, Device_Sec);
    EXPECT_EQ(f.link.sent[1].message.sequence, f.link.sent[0].message.sequence);
    EXPECT_EQ(f.link.sent[1].at - start, milliseconds(200)) << "the initial time-out";
}

TEST(ExchangeEngine, AnOvertakenRequestGoesAgainWithoutWaitingItsTimeout) {
    Engine_Fixture f;
    // Window of 5: the reply to request 0 is lost, 1 to 4 are answered. Once a request sent
    // three after it is answered, 0 goes again at once, and its second send is answered.
    f.link.on_request = [&](const Scripted_Link::Sent& s) {
        if (s.message.sequence != f.link.sent[0].message.sequence ||
            f.link.Sends_Of(s.message.sequence) > 1)
            f.link.Answer(s.message);
    };
    const Clock::time_point start = f.link.now;
    const Outcome outcome = f.Run(5, 5);

    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(f.answered.size(), 5u);
    EXPECT_EQ(f.answered.back(), 0u);
    EXPECT_EQ(f.engine.retransmissions(), 1u);
    EXPECT_EQ(f.link.Sends_Of(f.link.sent[0].message.sequence), 2u);
    EXPECT_EQ(f.link.now, start);
}

// Requests that may go unanswered: the device answers only those that ask, each answer
// reporting which of the 64 requests before it the device holds. One quiet request is lost on
// its first send; the report shows the gap, and it goes again at once, asking this time.
TEST(ExchangeEngine, QuietRequestsAreSettledByTheReportsOfLaterAnswers) {
    for (const bool device_knows_quiet : {true, false}) {
        SCOPED_TRACE(device_knows_quiet ? "device answers only who asks" : "device answers all");
        Engine_Fixture f;
        constexpr size_t Count = 40;
        std::vector<bool> held(Count, false);
        bool lost_once = false;
        f.link.on_request = [&](const Scripted_Link::Sent& s) {
            const size_t index = s.message.payload.at(0);
            if (index == 5 && !lost_once) {
                EXPECT_TRUE(s.message.quiet);
                lost_once = true;
                return;
            }
            held[index] = true;
            if (!s.message.quiet || !device_knows_quiet)
                f.link.Answer(s.message);
        };
        std::vector<int> settled(Count, 0);
        const Clock::time_point start = f.link.now;
        const Outcome outcome = f.engine.Exchange(
            Count, 16,
            [&](size_t index) {
                Request request = f.engine.To_Device(Message_Type::Write_Block,
                                                     Bytes{static_cast<uint8_t>(index)});
                request.may_be_quiet = true;
                return request;
            },
            [&](size_t index, const Message&) {
                ++settled[index];
                Step done;
                done.confirmed_below = index;
                for (size_t back = 0; back < 64 && back < index; ++back)
                    if (held[index - 1 - back])
                        done.confirmed |= uint64_t{1} << back;
                return done;
            },
            "the blocks", 5, true, [&](size_t index) { ++settled[index]; });

        ASSERT_TRUE(outcome.ok()) << outcome.message;
        EXPECT_EQ(settled, std::vector<int>(Count, 1)) << "each request settled exactly once";
        EXPECT_EQ(f.engine.retransmissions(), 1u);
        EXPECT_EQ(f.link.now, start) << "the gap was seen without a time-out";
        size_t asking = 0;
        for (const Scripted_Link::Sent& sent : f.link.sent)
            asking += sent.message.quiet ? 0 : 1;
        // A window of 16 asks every fourth request, the last one and the one sent again.
        EXPECT_EQ(asking, Count / 4 + 1);
        ASSERT_EQ(f.link.sent.size(), Count + 1);
        const auto again = std::find_if(f.link.sent.begin() + 6, f.link.sent.end(),
                                        [](auto& s) { return s.message.payload == Bytes{5}; });
        ASSERT_NE(again, f.link.sent.end());
        EXPECT_FALSE(again->message.quiet);
        EXPECT_EQ(again - f.link.sent.begin(), 16) << "sent again right after the first window";
    }
}

TEST(ExchangeEngine, DamagedStrayAndForeignDatagramsAreDroppedAndOnlyDamageIsCounted) {
    Engine_Fixture f;
    f.link.on_request = [&](const Scripted_Link::Sent& s) {
        Message reply = s.message;
        reply.reply = true;
        Bytes damaged = Encode(reply);
        damaged[Header_Size] ^= 0x40;
        f.link.inbox.push_back({Device, damaged});
        // The same reply from another address, and one of another session.
        f.link.inbox.push_back({Endpoint{Loopback_Address + 1, Device.port}, Encode(reply)});
        Message other = reply;
        other.session = Session + 1;
        f.link.inbox.push_back({Device, Encode(other)});
        f.link.Answer(s.message);
    };
    const Outcome outcome = f.Run(2, 1);

    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(f.answered, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(f.engine.damaged(), 2u);
    EXPECT_EQ(f.engine.retransmissions(), 0u);
    EXPECT_EQ(f.link.sent.size(), 2u);
}

TEST(ExchangeEngine, ASilentDeviceIsGivenUpAfterTheTriesWithTheTimeoutDoubling) {
    Engine_Fixture f;
    const Clock::time_point start = f.link.now;
    const Outcome outcome = f.Run(1, 1, 4);

    EXPECT_EQ(outcome.kind, Outcome::Failed);
    EXPECT_TRUE(outcome.unanswered);
    EXPECT_EQ(outcome.message,
              "no answer from the device at 127.0.0.1 to the blocks after 4 tries");
    ASSERT_EQ(f.link.sent.size(), 4u);
    const milliseconds gaps[] = {milliseconds(200), milliseconds(400), milliseconds(800)};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(f.link.sent[i + 1].at - f.link.sent[i].at, gaps[i]) << "try " << i + 2;
    EXPECT_EQ(f.link.now - start, milliseconds(3000));
    EXPECT_EQ(f.engine.retransmissions(), 3u);
}

TEST(ExchangeEngine, WhatARepliesSaysEndsOrRepeatsTheExchange) {
    const struct {
        const char* name;
        Status_Code status;
        uint8_t version;
        Step step; // what the handler makes of the reply
        Outcome::Kind kind;
        std::string message;
        size_t sends;
    } cases[] = {
        {"done", Status_Code::Ok, Protocol_Version, {}, Outcome::Ok, "", 1},
        {"the device lost the session",
         Status_Code::No_Session,
         Protocol_Version,
         {},
         Outcome::Restart,
         "the device has no session with this updater (it restarted)",
         1},
        {"a later protocol version",
         Status_Code::Ok,
         3,
         {},
         Outcome::Failed,
         "the device at 127.0.0.1 speaks version 3 of the update protocol; this updater speaks "
         "version 2",
         1},
        {"the version before sessions",
         Status_Code::Unsupported_Version,
         1,
         {},
         Outcome::Failed,
         "the device at 127.0.0.1 speaks version 1 of the update protocol; this updater speaks "
         "version 2. Its boot loader is older than the protection of writes by the job's code: "
         "update it with the updater that came with it, then use this one",
         1},
        {"another updater holds the session",
         Status_Code::Not_Authorized,
         Protocol_Version,
         {},
         Outcome::Failed,
         "The device at 127.0.0.1 refused the blocks: it no longer takes this updater's requests, "
         "because another updater opened a session with it since. An area whose write was begun "
         "stays marked invalid.",
         1},
        {"the handler fails",
         Status_Code::Ok,
         Protocol_Version,
         {Step::Fail, "refused"},
         Outcome::Failed,
         "refused",
         1},
        {"the handler restarts",
         Status_Code::Ok,
         Protocol_Version,
         {Step::Restart, "forgot"},
         Outcome::Restart,
         "forgot",
         1},
        {"the handler retries up to the bound",
         Status_Code::Ok,
         Protocol_Version,
         {Step::Retry, "damaged"},
         Outcome::Failed,
         "the blocks: damaged",
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine_Fixture f;
        f.link.on_request = [&](const Scripted_Link::Sent& s) {
            f.link.Answer(s.message, c.status, Device, c.version);
        };
        const Outcome outcome =
            f.Run(1, 1, 3, [&](size_t, const Message&) -> Step { return c.step; });
        EXPECT_EQ(outcome.kind, c.kind);
        if (c.kind != Outcome::Ok) {
            EXPECT_EQ(outcome.message, c.message);
        }
        EXPECT_EQ(f.link.sent.size(), c.sends);
        EXPECT_EQ(f.link.timeouts, 0);
    }
}

TEST(ExchangeEngine, CancelStopsBeforeTheNextSendUnlessTheExchangeIsNotCancellable) {
    Engine_Fixture f;
    f.cancel = true;
    const Outcome cancelled = f.Run(3, 1);
    EXPECT_EQ(cancelled.kind, Outcome::Cancelled);
    EXPECT_TRUE(f.link.sent.empty());

    f.link.on_request = [&](const Scripted_Link::Sent& s) { f.link.Answer(s.message); };
    const Outcome committed = f.engine.Exchange_Single(
        f.engine.To_Device(Message_Type::Commit, {}), [](const Message&) { return Step{}; },
        "the commit", 0, false);
    EXPECT_TRUE(committed.ok()) << committed.message;
    EXPECT_EQ(f.link.sent.size(), 1u);
}

// ---- What the steps make of answers: a later device's longer answers, and damaged ones ----

struct Logged_Events : Step_Events {
    void Log(const std::string& line) override { log += line + "\n"; }
    void Bytes_Done(uint64_t) override {}
    std::string log;
};

Bytes Identity_Payload() {
    Device_Identity identity;
    identity.model = "ZR9";
    identity.mode = Device_Mode::Boot;
    identity.max_block = 1024;
    identity.window = 8;
    return Encode_Payload(identity);
}

Bytes App_Start_Payload() {
    return Encode_Payload(App_Start{Param_State::Ok, 0xE5A, 0xE5A});
}

struct Steps_Fixture : Engine_Fixture {
    Update_Job job;
    Job_Operation operation;
    Logged_Events events;
    Device_Steps steps{engine, job, timing, events};

    Steps_Fixture() {
        operation.boot = Device;
        operation.port_sec = Device.port;
    }

    // The device answers the n-th request (from 0) with payloads[n], the last one for every
    // request after it, and the status given.
    void Answer_With(std::vector<Bytes> payloads, Status_Code status = Status_Code::Ok) {
        link.on_request = [this, payloads, status,
                           n = size_t{0}](const Scripted_Link::Sent& sent) mutable {
            Message reply = sent.message;
            reply.reply = true;
            reply.status = status;
            reply.payload = payloads[std::min(n++, payloads.size() - 1)];
            link.inbox.push_back({Device, Encode(reply)});
        };
    }
};

Bytes Plus(Bytes bytes, std::initializer_list<uint8_t> more) {
    bytes.insert(bytes.end(), more);
    return bytes;
}

Bytes Short(Bytes bytes) {
    bytes.pop_back();
    return bytes;
}

TEST(DeviceSteps, AnswersOfALaterDeviceWithMoreBytesAreTaken) {
    {
        Steps_Fixture f;
        f.Answer_With({Plus(Identity_Payload(), {1, 2, 3, 4})});
        Device_Identity identity;
        const Outcome outcome = f.steps.Hello(f.operation, identity);
        EXPECT_TRUE(outcome.ok()) << outcome.message;
        EXPECT_EQ(identity.model, "ZR9");
        EXPECT_EQ(f.link.sent.size(), 1u);
    }
    {
        Steps_Fixture f;
        f.Answer_With({Plus(App_Start_Payload(), {9, 9})});
        const Outcome outcome = f.steps.Start_Application("after the operation");
        EXPECT_TRUE(outcome.ok()) << outcome.message;
        EXPECT_NE(f.events.log.find("checksum 0x00000E5A is correct"), std::string::npos)
            << f.events.log;
        EXPECT_EQ(f.link.sent.size(), 1u);
    }
}

// An answer with a good CRC but too short to read is asked for again; given up only after the
// bound, with words that say what was wrong, never the text of status Ok.
TEST(DeviceSteps, AnAnswerTooShortToReadIsAskedForAgain) {
    const struct {
        const char* name;
        std::vector<Bytes> payloads;
        Status_Code status;
        bool hello; // else the start of the application
        Outcome::Kind kind;
        size_t sends;
        std::string message;
    } cases[] = {
        {"a damaged identity, then a whole one",
         {Short(Identity_Payload()), Identity_Payload()},
         Status_Code::Ok,
         true,
         Outcome::Ok,
         2,
         ""},
        {"only damaged identities",
         {Short(Identity_Payload())},
         Status_Code::Ok,
         true,
         Outcome::Failed,
         6,
         "the first contact: the device at 127.0.0.1 answers with an identity too short to read"},
        {"an identity refused",
         {Bytes{}},
         Status_Code::Bad_Request,
         true,
         Outcome::Failed,
         1,
         "the device at 127.0.0.1 refused to name itself: "},
        {"a damaged report, then a whole one",
         {Bytes{1}, App_Start_Payload()},
         Status_Code::Ok,
         false,
         Outcome::Ok,
         2,
         ""},
        {"only damaged reports",
         {Short(App_Start_Payload())},
         Status_Code::Ok,
         false,
         Outcome::Failed,
         10,
         "the start of the application: the device's report on its parameter block is too short "
         "to read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Steps_Fixture f;
        f.Answer_With(c.payloads, c.status);
        Device_Identity identity;
        const Outcome outcome = c.hello ? f.steps.Hello(f.operation, identity)
                                        : f.steps.Start_Application("after the operation");
        EXPECT_EQ(outcome.kind, c.kind) << outcome.message;
        EXPECT_EQ(f.link.sent.size(), c.sends);
        EXPECT_EQ(outcome.message.find(c.message), 0u) << outcome.message;
        EXPECT_EQ(outcome.message.find(Status_Text(Status_Code::Ok, English)), std::string::npos)
            << outcome.message;
    }
}

} // namespace
} // namespace zr9::update
