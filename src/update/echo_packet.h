// The bytes of ICMP echo messages and the output of the system's ping program, apart from the
// sockets and processes that carry them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zr9 {

inline constexpr std::uint8_t Icmp_Echo_Reply = 0;
inline constexpr std::uint8_t Icmp_Echo_Request = 8;
inline constexpr std::size_t Icmp_Header_Size = 8;

// The Internet checksum (RFC 1071) of `bytes`.
std::uint16_t Internet_Checksum(std::span<const std::uint8_t> bytes);

// An echo request with its checksum; identifier and sequence number big-endian.
std::vector<std::uint8_t> Build_Echo_Request(std::uint16_t identifier, std::uint16_t sequence,
                                             std::string_view data);

struct Icmp_Message {
    std::uint8_t type = 0;
    std::uint16_t identifier = 0;
    std::uint16_t sequence = 0;
    std::size_t size = 0; // ICMP header and data
    std::string data;
};

// Reads an ICMP message as a socket delivers it: raw sockets (and datagram sockets on some
// systems) put the IPv4 header in front, Linux datagram sockets do not. Nothing when the bytes
// are too short to be a message.
std::optional<Icmp_Message> Parse_Icmp_Message(std::span<const std::uint8_t> bytes);

// The arguments of the ping program for one request carrying `data` (at most 16 bytes, the
// longest pattern ping takes): one request, numeric output, the data as its fill pattern and
// the data's size as the packet size, so that no time stamp replaces the first bytes.
std::vector<std::string> Ping_Arguments(std::string_view address_text, std::string_view data);

// The size of the reply that ping reports ("17 bytes from 127.0.0.1: icmp_seq=1 ttl=64");
// nothing when its output shows no reply.
std::optional<std::size_t> Parse_Ping_Output(std::string_view output);

} // namespace zr9
