// The echo client: its addresses, its messages and real requests to the loopback address with
// every way this machine allows. No request goes anywhere but 127.0.0.1.
#include "update/echo_client.h"
#include "update/echo_packet.h"
#include "update/fake_echo.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zr9 {
namespace {

using namespace std::chrono_literals;

// The loopback answers at once; the bound only keeps a broken mechanism from hanging.
constexpr auto Loopback_Time_Out = 2000ms;

struct Address_Case {
    const char* text;
    std::optional<IPv4_Address> address;
};

const Address_Case Address_Cases[] = {
    {"127.0.0.1", IPv4_Address{127, 0, 0, 1}},
    {"0.0.0.0", IPv4_Address{0, 0, 0, 0}},
    {"255.255.255.255", IPv4_Address{255, 255, 255, 255}},
    {"010.000.000.005", IPv4_Address{10, 0, 0, 5}},
    {"", std::nullopt},
    {"a.b.c.d", std::nullopt},
    {"192.168.2", std::nullopt},
    {"192.168.2.300", std::nullopt},
    {"1.2.3.4.5", std::nullopt},
    {"1..2.3", std::nullopt},
    {"1.2.3.", std::nullopt},
    {" 1.2.3.4", std::nullopt},
    {"1.2.3.4 ", std::nullopt},
    {"1.2. 3.4", std::nullopt},
    {"+1.2.3.4", std::nullopt},
    {"1.2.3.0004", std::nullopt},
    {"0x7f.0.0.1", std::nullopt},
    {"$7F.0.0.1", std::nullopt},
    {"localhost", std::nullopt},
};

TEST(Parse_IPv4_Text, Takes_Only_Dotted_Decimal) {
    for (const Address_Case& c : Address_Cases)
        EXPECT_EQ(Parse_IPv4_Text(c.text), c.address) << '"' << c.text << '"';
}

// Four unusable texts, one of them a host name, must each give an error whose message contains
// that text. Afterwards the fake network must have recorded no target at all, so a refused address
// is never turned into a send.
TEST(Echo_Once, An_Unusable_Address_Is_An_Error_And_Nothing_Is_Sent) {
    test::Fake_Network network;
    test::Fake_Echo_Client client(network);
    for (const char* text : {"a.b.c.d", "192.168.2.300", "", "www.example.com"}) {
        const auto reply = Echo_Once(client, text, text);
        ASSERT_FALSE(reply.ok()) << text;
        EXPECT_NE(reply.error().message.find(text), std::string::npos);
    }
    EXPECT_TRUE(network.targets.empty());
}

TEST(Echo_Once, Gives_The_Reply_Or_None_After_The_Time_Out) {
    test::Fake_Network network;
    network.answers = {test::Reply, test::Silence};
    test::Fake_Echo_Client client(network);
    const auto reply = Echo_Once(client, "127.0.0.1", "127.0.0.1");
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply->Bytes_Received, 17u);
    EXPECT_EQ(reply->Data, "127.0.0.1");
    const auto none = Echo_Once(client, "127.0.0.1", "127.0.0.1", 1ms);
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none->Bytes_Received, 0u);
}

TEST(Echo_Packet, A_Request_Carries_Its_Data_And_A_Valid_Checksum) {
    const auto request = Build_Echo_Request(0x1234, 0x0102, "10.0.0.5");
    ASSERT_EQ(request.size(), 16u);
    EXPECT_EQ(request[0], Icmp_Echo_Request);
    EXPECT_EQ(request[1], 0);
    EXPECT_EQ(Internet_Checksum(request), 0); // a message with its checksum sums to zero
    const auto parsed = Parse_Icmp_Message(request);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->identifier, 0x1234);
    EXPECT_EQ(parsed->sequence, 0x0102);
    EXPECT_EQ(parsed->size, 16u);
    EXPECT_EQ(parsed->data, "10.0.0.5");
    // Odd lengths too.
    EXPECT_EQ(Internet_Checksum(Build_Echo_Request(7, 9, "127.0.0.1")), 0);
}

// The first header byte 0x46 gives version 4 and a length of 6 words, 24 bytes. The parser must
// take the header length from that byte rather than assume 20.
TEST(Echo_Packet, An_IPv4_Header_In_Front_Is_Skipped) {
    auto reply = Build_Echo_Request(1, 2, "127.0.0.1");
    reply[0] = Icmp_Echo_Reply;
    std::vector<std::uint8_t> with_header(24, 0); // 6 words, one of them options
    with_header[0] = 0x46;
    with_header.insert(with_header.end(), reply.begin(), reply.end());
    const auto parsed = Parse_Icmp_Message(with_header);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->type, Icmp_Echo_Reply);
    EXPECT_EQ(parsed->sequence, 2);
    EXPECT_EQ(parsed->size, 17u);
    EXPECT_EQ(parsed->data, "127.0.0.1");

    // Four bytes are shorter than an echo header. 0x45 claims a 20-byte header, but only 10 bytes
    // follow.
    const std::uint8_t short_message[] = {0, 0, 0, 0};
    EXPECT_FALSE(Parse_Icmp_Message(short_message));
    const std::uint8_t short_header[] = {0x45, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(Parse_Icmp_Message(short_header));
}

// -s 9 is the data's length and -p is the data's bytes in hex. -c 1 sends a single request and -W
// 1 waits one second for the reply.
TEST(Ping_Command, Its_Arguments_Carry_The_Data_As_Pattern_And_Size) {
    EXPECT_EQ(Ping_Arguments("127.0.0.1", "127.0.0.1"),
              (std::vector<std::string>{"ping", "-n", "-c", "1", "-W", "1", "-s", "9", "-p",
                                        "3132372e302e302e31", "127.0.0.1"}));
}

// The size comes from the "N bytes from" line, so the first case gives 17, not the 9 or 37 of the
// PING line. Loss, an unreachable host and empty output all give nullopt.
TEST(Ping_Command, Its_Output_Tells_The_Reply_Size) {
    struct Case {
        const char* output;
        std::optional<std::size_t> bytes;
    };
    const Case cases[] = {
        {"PATTERN: 0x3132372e302e302e31\nPING 127.0.0.1 (127.0.0.1) 9(37) bytes of data.\n"
         "17 bytes from 127.0.0.1: icmp_seq=1 ttl=64\n\n--- 127.0.0.1 ping statistics ---\n"
         "1 packets transmitted, 1 received, 0% packet loss, time 0ms\n",
         17},
        {"PING 127.0.0.1 (127.0.0.1) 9(37) bytes of data.\n\n--- 127.0.0.1 ping statistics "
         "---\n1 packets transmitted, 0 received, 100% packet loss, time 0ms\n",
         std::nullopt},
        {"From 127.0.0.1 icmp_seq=1 Destination Host Unreachable\n", std::nullopt},
        {"23 bytes from 127.0.0.1: icmp_seq=1 ttl=64", 23},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse_Ping_Output(c.output), c.bytes) << c.output;
}

// --- Real requests to the loopback address --------------------------------------------------

// The system refused to send the request: allowed to open, not to send (wine's ICMP service
// run by a user without ICMP sockets).
bool Refused(const Result<Echo_Reply>& reply) {
    // An error with any other message, or a success, is not a refusal.
    return !reply && reply.error().message.starts_with(Echo_Refused);
}

// Expects each reply to carry 8 + 9 bytes, the header plus the address text.
void Expect_Loopback_Answers(Echo_Client& client) {
    // Twice, so that the second reply is told from the first by its sequence.
    for (int request = 0; request < 2; ++request) {
        const auto reply = Echo_Once(client, "127.0.0.1", "127.0.0.1", Loopback_Time_Out);
        // Only a refusal of the first request skips the test. GTEST_SKIP returns from this helper
        // only and marks the calling test skipped. A refusal on the second request fails at the
        // assertion below.
        if (request == 0 && Refused(reply))
            GTEST_SKIP() << "not allowed here: " << reply.error().Describe();
        ASSERT_TRUE(reply.ok()) << reply.error().Describe();
        EXPECT_EQ(reply->Bytes_Received, 8u + 9u);
        EXPECT_EQ(reply->Data, "127.0.0.1");
    }
}

// The suite runs once per mechanism the platform lists.
class Loopback_Echo : public testing::TestWithParam<Echo_Mechanism> {};

TEST_P(Loopback_Echo, The_Loopback_Answers_With_The_Address_Text) {
    // A mechanism that cannot be opened here is skipped, not failed.
    auto client = Open_Echo_Client(GetParam());
    if (!client)
        GTEST_SKIP() << "not allowed here: " << client.error().Describe();
    Expect_Loopback_Answers(**client);
}

// Test names come from Mechanism_Name with spaces turned into underscores, since gtest parameter
// names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Mechanisms, Loopback_Echo, testing::ValuesIn(Platform_Echo_Mechanisms()),
                         [](const testing::TestParamInfo<Echo_Mechanism>& info) {
                             std::string name = Mechanism_Name(info.param);
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

// The default Open_Echo_Client must succeed exactly when at least one listed mechanism opens. The
// || stops opening mechanisms after the first success.
TEST(Open_Echo_Client, Takes_The_First_Mechanism_Allowed) {
    bool any_allowed = false;
    for (Echo_Mechanism mechanism : Platform_Echo_Mechanisms())
        any_allowed = any_allowed || Open_Echo_Client(mechanism).ok();
    auto client = Open_Echo_Client();
    EXPECT_EQ(client.ok(), any_allowed);
    if (client)
        Expect_Loopback_Answers(**client);
}

#ifdef __linux__

// Returns true only when the file opened and the whole value went out in one write. The descriptor
// is closed whether or not the write succeeded.
bool Write_Setting(const char* file, std::string_view value) {
    const int setting = open(file, O_WRONLY | O_CLOEXEC);
    const bool written =
        setting >= 0 && write(setting, value.data(), value.size()) == ssize_t(value.size());
    if (setting >= 0)
        close(setting);
    return written;
}

// Runs `body` in a child process with a network namespace of its own, its loopback up, so
// that the test may change the namespace's settings without touching the machine's. The
// child's exit code: `body`'s, or 77 when no namespace is allowed here.
int In_Own_Network_Namespace(int (*body)()) {
    // A failed fork returns 1, which the tests count as failure, not as a skip.
    const pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0) {
        // Exit code 77 is kept apart from the other codes so the caller can skip rather than fail.
        if (unshare(CLONE_NEWNET) != 0)
            _exit(77);
        // A new namespace's loopback starts down. Its flags are read, IFF_UP is added and the
        // flags are written back. Exit codes 2 and 3 mark which ioctl failed.
        const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq loopback{};
        std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
        if (control < 0 || ioctl(control, SIOCGIFFLAGS, &loopback) != 0)
            _exit(2);
        loopback.ifr_flags = static_cast<short>(loopback.ifr_flags | IFF_UP);
        if (ioctl(control, SIOCSIFFLAGS, &loopback) != 0)
            _exit(3);
        close(control);
        // _exit rather than exit, so the forked copy of the test runner does not run its exit
        // handlers or flush its inherited stdio buffers.
        _exit(body());
    }
    int status = 0;
    // A child killed by a signal also counts as 1.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 1;
    return WEXITSTATUS(status);
}

// The datagram socket as an ordinary user has it where ping_group_range lets the user in.
int Datagram_Echo_As_Ordinary_User() {
    // The range is written while still root, because the process cannot write it after dropping
    // privilege. Codes 10 to 14 each name the step that failed.
    if (!Write_Setting("/proc/sys/net/ipv4/ping_group_range", "65534 65534"))
        return 10;
    // setgid must come before setuid, since once the uid is 65534 the process can no longer change
    // its group.
    if (setgid(65534) != 0 || setuid(65534) != 0)
        return 11;
    // If the raw socket still opens, privilege was not really dropped, so a working datagram
    // socket would prove nothing.
    if (Open_Echo_Client(Echo_Mechanism::Raw_Socket).ok())
        return 12; // still privileged: the test would prove nothing
    auto client = Open_Echo_Client(Echo_Mechanism::Datagram_Socket);
    if (!client)
        return 13;
    // Two requests, each needing the address text back and 17 bytes.
    for (int request = 0; request < 2; ++request) {
        const auto reply = Echo_Once(**client, "127.0.0.1", "127.0.0.1", Loopback_Time_Out);
        if (!reply || reply->Data != "127.0.0.1" || reply->Bytes_Received != 17)
            return 14;
    }
    return 0;
}

// A loopback told to ignore echo requests: each mechanism gives one outcome, none, within
// its time-out, and answers again once the loopback does.
int Silent_Loopback_Gives_None() {
    // "0 0" leaves datagram sockets to group 0, the group of this root child, so the datagram
    // mechanism can still open.
    if (!Write_Setting("/proc/sys/net/ipv4/ping_group_range", "0 0"))
        return 10;
    // A mechanism that will not open is passed over. Each one that opens gets its own silent
    // period and its own recovery check.
    for (Echo_Mechanism mechanism : Platform_Echo_Mechanisms()) {
        auto client = Open_Echo_Client(mechanism);
        if (!client)
            continue;
        // Ignoring is switched on only after the client is open and switched off before the next
        // mechanism. Each loop pass therefore starts from a loopback that answers.
        if (!Write_Setting("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1"))
            return 11;
        // Silence must give success with zero bytes within 100 ms, not an error.
        const auto none = Echo_Once(**client, "127.0.0.1", "127.0.0.1", 100ms);
        if (!none || none->Bytes_Received != 0)
            return 12;
        if (!Write_Setting("/proc/sys/net/ipv4/icmp_echo_ignore_all", "0"))
            return 13;
        // Once echo requests are answered again, the same client must get a reply carrying the
        // address text.
        const auto reply = Echo_Once(**client, "127.0.0.1", "127.0.0.1", Loopback_Time_Out);
        if (!reply || reply->Data != "127.0.0.1")
            return 14;
    }
    return 0;
}

TEST(Loopback_Echo, The_Datagram_Socket_Works_Without_Privilege_Where_Allowed) {
    // Making a namespace and writing its /proc settings both need root.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a network namespace";
    const int result = In_Own_Network_Namespace(Datagram_Echo_As_Ordinary_User);
    // 77 means unshare was refused. Any other nonzero code is the failing step reported by the
    // child.
    if (result == 77)
        GTEST_SKIP() << "no network namespace allowed here";
    EXPECT_EQ(result, 0);
}

TEST(Loopback_Echo, A_Silent_Address_Gives_No_Reply_Within_The_Time_Out) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a network namespace";
    // A nonzero result here is the code of the step that failed inside the namespace.
    const int result = In_Own_Network_Namespace(Silent_Loopback_Gives_None);
    if (result == 77)
        GTEST_SKIP() << "no network namespace allowed here";
    EXPECT_EQ(result, 0);
}

#endif

} // namespace
} // namespace zr9
