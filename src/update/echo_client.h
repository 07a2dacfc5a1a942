// The ICMP echo client of the update window: one echo request at a time to an IPv4 address,
// its reply read without waiting, so that the caller decides how long to wait and keeps its
// windows drawn meanwhile. The system calls of each way to send an echo request live in
// echo_client_posix.cpp and echo_client_windows.cpp; nothing else here touches the platform.
#pragma once

#include "common/result.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr9 {

// The longest wait for the reply to one echo request.
inline constexpr std::chrono::milliseconds Echo_Time_Out{400};

// An IPv4 address, first octet first (network order).
using IPv4_Address = std::array<std::uint8_t, 4>;

// Strict dotted decimal: four groups of one to three digits, each 0..255, nothing else, not
// even blanks. Leading zeros read as decimal. Host names are never looked up: a target must
// not cost a name-server request, and the device has no name anyway.
std::optional<IPv4_Address> Parse_IPv4_Text(std::string_view text);

struct Echo_Reply {
    // Size of the echo reply message, ICMP header and data; 0 when no reply came in time.
    std::size_t Bytes_Received = 0;
    std::string Data;
};

class Echo_Client {
public:
    virtual ~Echo_Client() = default;

    // Sends one echo request carrying `data` to `target`. A later request makes the reply to
    // an earlier one count no more. A request the system refuses is an error.
    virtual Status Send(const IPv4_Address& target, std::string_view data) = 0;

    // The reply to the latest request once it has come, given once; nothing before that.
    // Does not wait. A failure of the system is an error.
    virtual Result<std::optional<Echo_Reply>> Receive() = 0;
};

// Begins the error of a request the system refuses to send here (Windows' ICMP service as
// wine runs it without the privilege of ICMP sockets, for one).
inline constexpr std::string_view Echo_Refused = "Echo request refused by the system";

enum class Echo_Mechanism {
    Datagram_Socket, // unprivileged ICMP socket, where net.ipv4.ping_group_range allows it
    Raw_Socket,      // needs root or CAP_NET_RAW
    Ping_Command,    // the system's ping program
    Windows_Icmp,    // IcmpCreateFile and IcmpSendEcho
};

const char* Mechanism_Name(Echo_Mechanism mechanism);

// The ways this platform has, most direct first.
std::vector<Echo_Mechanism> Platform_Echo_Mechanisms();

// Opens a client of one mechanism; an error when the system does not allow it here.
Result<std::unique_ptr<Echo_Client>> Open_Echo_Client(Echo_Mechanism mechanism);

// Opens a client of the first mechanism of this platform that the system allows; an error
// naming the last refusal when none does.
Result<std::unique_ptr<Echo_Client>> Open_Echo_Client();

// One request and its one outcome: the reply, or a reply of 0 bytes when none came within
// `time_out`. An unusable target text is an error and nothing is sent. Waits in small steps
// on the real clock; the update window uses Ping_Check instead.
Result<Echo_Reply> Echo_Once(Echo_Client& client, std::string_view target_text,
                             std::string_view data,
                             std::chrono::milliseconds time_out = Echo_Time_Out);

} // namespace zr9
