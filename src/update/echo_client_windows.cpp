// Echo requests on Windows through the system's ICMP service, which needs no privilege.
#ifdef _WIN32

#include "update/echo_client.h"
#include "update/echo_packet.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// The ICMP declarations need the Windows and IP helper types first, in this order.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

#include <cstring>
#include <vector>

namespace zr9 {

namespace {

// IcmpSendEcho waits for the reply itself, so Send holds the caller for up to the time-out
// and Receive only hands over what Send got.
class Windows_Icmp_Client final : public Echo_Client {
public:
    explicit Windows_Icmp_Client(HANDLE handle) : handle_(handle) {}
    ~Windows_Icmp_Client() override { IcmpCloseHandle(handle_); }
    Windows_Icmp_Client(const Windows_Icmp_Client&) = delete;
    Windows_Icmp_Client& operator=(const Windows_Icmp_Client&) = delete;

    Status Send(const IPv4_Address& target, std::string_view data) override {
        reply_.reset();
        IPAddr address;
        std::memcpy(&address, target.data(), sizeof address);
        std::vector<char> request(data.begin(), data.end());
        // Room for one reply, its data and an ICMP error message, as the service asks.
        std::vector<unsigned char> buffer(sizeof(ICMP_ECHO_REPLY) + request.size() + 8 + 64);
        const DWORD replies = IcmpSendEcho(
            handle_, address, request.empty() ? nullptr : request.data(),
            static_cast<WORD>(request.size()), nullptr, buffer.data(),
            static_cast<DWORD>(buffer.size()), static_cast<DWORD>(Echo_Time_Out.count()));
        if (replies == 0) {
            const DWORD error = GetLastError();
            // Not a silent device: nothing was sent (wine without ICMP sockets says so).
            if (error == ERROR_ACCESS_DENIED)
                return Error{std::string(Echo_Refused) + " (system error " + std::to_string(error) +
                                 ")",
                             {},
                             0};
            if (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_ENOUGH_MEMORY ||
                error == ERROR_NOT_SUPPORTED || error == IP_BUF_TOO_SMALL)
                return Error{"Echo request: system error " + std::to_string(error), {}, 0};
            return {}; // timed out or unreachable: no reply
        }
        const auto* reply = reinterpret_cast<const ICMP_ECHO_REPLY*>(buffer.data());
        if (reply->Status == IP_SUCCESS) {
            const auto* bytes = static_cast<const char*>(reply->Data);
            reply_ = Echo_Reply{Icmp_Header_Size + reply->DataSize,
                                std::string(bytes, bytes + reply->DataSize)};
        }
        return {};
    }

    Result<std::optional<Echo_Reply>> Receive() override {
        std::optional<Echo_Reply> reply = std::move(reply_);
        reply_.reset();
        return reply;
    }

private:
    HANDLE handle_;
    std::optional<Echo_Reply> reply_;
};

} // namespace

std::vector<Echo_Mechanism> Platform_Echo_Mechanisms() {
    return {Echo_Mechanism::Windows_Icmp};
}

Result<std::unique_ptr<Echo_Client>> Open_Echo_Client(Echo_Mechanism mechanism) {
    if (mechanism != Echo_Mechanism::Windows_Icmp)
        return Error{std::string(Mechanism_Name(mechanism)) + ": not on this system", {}, 0};
    const HANDLE handle = IcmpCreateFile();
    if (handle == INVALID_HANDLE_VALUE)
        return Error{"Windows ICMP service: system error " + std::to_string(GetLastError()), {}, 0};
    return std::unique_ptr<Echo_Client>(std::make_unique<Windows_Icmp_Client>(handle));
}

} // namespace zr9

#endif
