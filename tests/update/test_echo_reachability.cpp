// The device check against a scripted device and a clock that moves only when slept on.
#include "update/fake_echo.h"
#include "update/reachability.h"

#include <chrono>
#include <gtest/gtest.h>

namespace zr9 {
namespace {

using namespace std::chrono_literals;
using test::Fake_Answer;
using test::Reply;
using test::Reply_After;
using test::Silence;

// One scripted run of the check. The answers go to the fake device in order, and the counts show
// that the last one is used again for every later request. answered is what Send_Ping returns,
// ping_res its final outcome, requests the number sent, and elapsed the time the fake clock moved.
struct Check_Case {
    const char* name;
    std::vector<Fake_Answer> answers;
    bool answered;
    int ping_res;
    std::size_t requests;
    std::chrono::milliseconds elapsed;
};

// Silent_Then_Reply(12) gives twelve silences, then a reply read at 12 * 410 = 4920 ms. That is
// still within the 5000 ms bound, so the check sends a 14th request. With 13 silences the 13th
// request already ends at 5330 ms, so no further request is sent.
std::vector<Fake_Answer> Silent_Then_Reply(std::size_t silent_requests) {
    std::vector<Fake_Answer> answers(silent_requests, Silence);
    answers.push_back(Reply);
    return answers;
}

// A request without a reply lasts 410 ms: read at 0, 10 ... 410 ms, timed out after the last.
const Check_Case Check_Cases[] = {
    {"every request answered", {Reply}, true, 1, 2, 0ms},
    {"replies after a few wait steps", {Reply_After(5)}, true, 1, 2, 100ms},
    {"a reply read at 400 ms still counts", {Reply_After(40), Reply}, true, 1, 2, 400ms},
    {"a reply read in the step after 400 ms still counts",
     {Reply_After(41), Reply},
     true,
     1,
     2,
     410ms},
    {"a reply later than that is a time-out", {Reply_After(42), Reply}, true, 1, 3, 410ms},
    {"one time-out between two replies", {Reply, Silence, Reply}, true, 1, 3, 410ms},
    {"two time-outs first", {Silence, Silence, Reply}, true, 1, 4, 820ms},
    {"silence: requests until more than 5000 ms", {Silence}, false, 2, 13, 5330ms},
    {"one reply then silence: the latest decides", {Reply, Silence}, false, 2, 14, 5330ms},
    {"a first reply at 4920 ms is still followed by a second", Silent_Then_Reply(12), true, 1, 14,
     4920ms},
    {"no request after the bound even if it would be answered", Silent_Then_Reply(13), false, 2, 13,
     5330ms},
    {"a failing request keeps the earlier outcome",
     {Reply, Fake_Answer{Fake_Answer::Send_Fails}},
     false,
     1,
     1,
     0ms},
    {"a failing read ends the check", {Fake_Answer{Fake_Answer::Receive_Fails}}, false, 0, 1, 0ms},
};

class Send_Ping_Test : public testing::TestWithParam<Check_Case> {};

TEST_P(Send_Ping_Test, Follows_The_Replies_Within_The_Bounds) {
    const Check_Case& c = GetParam();
    test::Fake_Network network;
    network.answers = c.answers;
    test::Fake_Clock clock;
    const auto start = clock.now;
    int processed = 0;
    Ping_Check check;
    // Setting the outcome to 1 first shows which cases leave it as it was and which reset it, such
    // as a failing read that ends at 0.
    check.ping_res = 1;

    // The callback runs once for each sleep on the fake clock, so nothing waits in real time.
    EXPECT_EQ(check.Send_Ping("127.0.0.1", network.Opener(), clock, [&] { ++processed; }),
              c.answered);
    EXPECT_EQ(check.ping_res, c.ping_res);
    EXPECT_EQ(network.targets.size(), c.requests);
    // The fake clock moves only when it is slept on, so the elapsed time is the sum of the wait
    // steps: each unanswered request adds 410 ms.
    EXPECT_EQ(clock.now - start, c.elapsed);
    EXPECT_EQ(processed, clock.sleeps); // the windows are served after every wait step
    // One client serves every request of a check, however many are sent.
    EXPECT_EQ(network.opened, 1);
    for (std::size_t i = 0; i < network.targets.size(); ++i) {
        EXPECT_EQ(network.targets[i], "127.0.0.1");
        EXPECT_EQ(network.data[i], "127.0.0.1"); // the address text is the data
    }
}

// Test names may hold only letters, digits and '_', so every other character of the case name
// becomes '_'. The cast to unsigned char keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Device_Check, Send_Ping_Test, testing::ValuesIn(Check_Cases),
                         [](const testing::TestParamInfo<Check_Case>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Each target is rejected by its form alone: letters, three parts, an octet above 255, a trailing
// dot, a leading space, five parts, or a host name. No client is opened for any of them.
TEST(Send_Ping, An_Unusable_Target_Ends_The_Check_Before_Any_Request) {
    for (const char* target : {"a.b.c.d", "192.168.2", "192.168.2.300", "1.2.3.", " 1.2.3.4",
                               "1.2.3.4.5", "localhost"}) {
        test::Fake_Network network;
        test::Fake_Clock clock;
        Ping_Check check;
        EXPECT_FALSE(check.Send_Ping(target, network.Opener(), clock, {})) << target;
        EXPECT_EQ(check.ping_res, 0) << target;
        EXPECT_EQ(network.opened, 0) << target;
        EXPECT_TRUE(network.targets.empty()) << target;
    }
}

TEST(Send_Ping, A_Client_That_Cannot_Be_Opened_Ends_The_Check) {
    test::Fake_Network network;
    network.open_fails = true;
    test::Fake_Clock clock;
    Ping_Check check;
    // Starting from 2 shows that a client that cannot be opened resets the outcome to 0.
    check.ping_res = 2;
    EXPECT_FALSE(check.Send_Ping("127.0.0.1", network.Opener(), clock, {}));
    EXPECT_EQ(check.ping_res, 0);
    EXPECT_TRUE(network.targets.empty());
}

// The whole check with this platform's own client and clock (the ICMP service on Windows):
// the loopback answers the first two requests, long before the check's bound.
TEST(Send_Ping, The_Loopback_Answers_Through_The_Platform_Client) {
    auto client = Open_Echo_Client();
    // The test is skipped only when no client can be opened here or the first echo is refused; any
    // other failure of the probe still runs the check.
    if (!client)
        GTEST_SKIP() << "no echo mechanism allowed here: " << client.error().Describe();
    if (const auto probe = Echo_Once(**client, "127.0.0.1", "127.0.0.1", 2000ms);
        !probe && probe.error().message.starts_with(Echo_Refused))
        GTEST_SKIP() << "not allowed here: " << probe.error().Describe();
    Ping_Check check;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(
        check.Send_Ping("127.0.0.1", [] { return Open_Echo_Client(); }, System_Tick_Clock(), {}));
    // The whole check, with its two answered requests, must finish inside the check's bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, Ping_Check_Bound);
    EXPECT_EQ(check.ping_res, Ping_Reply_With_Data);
}

TEST(PingReply, A_Reply_With_Bytes_Is_1_And_Without_Is_2) {
    Ping_Check check;
    // A reply with data sets Ping_Reply_With_Data, and a default-constructed one sets
    // Ping_Reply_Without_Data; each call overwrites the last outcome.
    check.PingReply(Echo_Reply{17, "127.0.0.1"});
    EXPECT_EQ(check.ping_res, Ping_Reply_With_Data);
    check.PingReply(Echo_Reply{});
    EXPECT_EQ(check.ping_res, Ping_Reply_Without_Data);
}

TEST(System_Tick_Clock, Moves_Forward_While_Sleeping) {
    Tick_Clock& clock = System_Tick_Clock();
    const auto before = clock.Now();
    clock.Sleep(2ms);
    // The platform clock must show at least the time slept.
    EXPECT_GE(clock.Now() - before, 2ms);
}

} // namespace
} // namespace zr9
