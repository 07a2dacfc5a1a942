// A small UDP socket over the platform's sockets (POSIX, or Winsock on Windows); every socket
// call of the updater and the simulator is behind this interface, in udp_socket.cpp.
#pragma once

#include "common/result.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zr9 {

inline constexpr uint32_t Loopback_Address = 0x7F000001; // 127.0.0.1

// An IPv4 address (host byte order) and a port.
struct Endpoint {
    uint32_t address = 0;
    uint16_t port = 0;

    std::string Text() const; // "127.0.0.1:2008"
    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// "a.b.c.d" with decimal parts 0..255 and nothing else; for command-line options, where the
// job's looser rules do not apply.
std::optional<uint32_t> Parse_Ipv4(std::string_view text);
// Whether a device can have the address: none in 0.x.x.x, none for multicast or above.
bool Is_Device_Address(uint32_t address);
// The one rule of a device address that a user gives (the update window, `zr9cfg job`): four
// bytes as Parse_Ipv4 reads them, and an address a device can have. What passes is what the
// updater takes from the job.
std::optional<uint32_t> Parse_Device_Address(std::string_view text);
std::string Ipv4_Text(uint32_t address);

struct Datagram {
    Endpoint peer; // where it came from, or where it goes
    std::vector<uint8_t> bytes;
};

class Udp_Socket {
public:
    // Binds to `local`; port 0 takes a free port, which Local() then tells.
    static Result<Udp_Socket> Open(Endpoint local);

    Udp_Socket(Udp_Socket&& other) noexcept;
    Udp_Socket& operator=(Udp_Socket&& other) noexcept;
    Udp_Socket(const Udp_Socket&) = delete;
    Udp_Socket& operator=(const Udp_Socket&) = delete;
    ~Udp_Socket();

    Endpoint Local() const { return local_; }

    // A failure is returned as words (the platform's reason); the datagram is then lost.
    Status Send_To(const Endpoint& to, std::span<const uint8_t> bytes);

    // Every datagram in order, in as few system calls as the platform allows (one per 64 on
    // Linux). Every datagram is tried; the first failure is returned.
    Status Send_Many(std::span<const Datagram> datagrams);

    // The next waiting datagram, without waiting.
    std::optional<Datagram> Try_Receive();
    // Appends the waiting datagrams, at most `most`, without waiting: how many.
    size_t Receive_Many(std::vector<Datagram>& into, size_t most);

    // Waits until one of `sockets` has a datagram or `timeout` has passed: the index of a
    // readable socket, or -1.
    static int Wait(std::span<Udp_Socket* const> sockets, std::chrono::milliseconds timeout);

private:
    Udp_Socket() = default;
    void Close();

    intptr_t handle_ = -1;
    Endpoint local_;
};

} // namespace zr9
