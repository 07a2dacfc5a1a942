/*
 * Turns dotted text into an address, opens the first echo mechanism the system allows, and drives
 * one request to its reply by polling a client's Receive, which never waits. It also builds and
 * reads the bytes of echo messages, and the arguments and output of the ping program. Echo_Once
 * needs a client from Open_Echo_Client and sends before it polls, since Receive reports only the
 * latest request. Build_Echo_Request and Parse_Icmp_Message keep the identifier and sequence
 * big-endian in bytes 4 to 7, and the socket clients match replies on them.
 */
#include "update/echo_client.h"

#include "update/echo_packet.h"

#include <charconv>
#include <thread>

namespace zr9 {

std::optional<IPv4_Address> Parse_IPv4_Text(std::string_view text) {
    IPv4_Address address{};
    std::size_t position = 0;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (i > 0) {
            if (position >= text.size() || text[position] != '.')
                return std::nullopt;
            ++position;
        }
        std::size_t end = position;
        // The run stops after four digits, so "0001" counts four digits and is refused below
        // rather than read as 1. A count of zero covers an empty group, as in "1..2.3".
        while (end < text.size() && end - position < 4 && text[end] >= '0' && text[end] <= '9')
            ++end;
        const std::size_t digits = end - position;
        if (digits == 0 || digits > 3)
            return std::nullopt;
        unsigned value = 0;
        // Only ASCII digits are in the range, so the value is at most 999, and the check below
        // narrows it to 0..255.
        std::from_chars(text.data() + position, text.data() + end, value);
        if (value > 255)
            return std::nullopt;
        address[i] = static_cast<std::uint8_t>(value);
        position = end;
    }
    // Text after the fourth group, such as ":80" or a fifth group, leaves position short of the
    // end.
    if (position != text.size())
        return std::nullopt;
    return address;
}

const char* Mechanism_Name(Echo_Mechanism mechanism) {
    switch (mechanism) {
    case Echo_Mechanism::Datagram_Socket:
        return "ICMP datagram socket";
    case Echo_Mechanism::Raw_Socket:
        return "raw ICMP socket";
    case Echo_Mechanism::Ping_Command:
        return "ping command";
    case Echo_Mechanism::Windows_Icmp:
        return "Windows ICMP service";
    }
    return "";
}

Result<std::unique_ptr<Echo_Client>> Open_Echo_Client() {
    // This error is returned only when the platform lists no mechanism. Otherwise each refusal
    // replaces it in turn, so the caller sees the last one.
    Error last{"No way to send ICMP echo requests on this system", {}, 0};
    for (Echo_Mechanism mechanism : Platform_Echo_Mechanisms()) {
        auto client = Open_Echo_Client(mechanism);
        if (client)
            return client;
        last = client.error();
    }
    return last;
}

Result<Echo_Reply> Echo_Once(Echo_Client& client, std::string_view target_text,
                             std::string_view data, std::chrono::milliseconds time_out) {
    const auto target = Parse_IPv4_Text(target_text);
    if (!target)
        return Error{"Not an IPv4 address: \"" + std::string(target_text) + "\"", {}, 0};
    // The time-out counts from before the send.
    const auto start = std::chrono::steady_clock::now();
    if (Status sent = client.Send(*target, data); !sent)
        return sent.error();
    for (;;) {
        auto reply = client.Receive();
        if (!reply)
            return reply.error();
        // The outer Result carries system failures; the inner optional says whether the reply has
        // come.
        if (*reply)
            return std::move(**reply);
        // The check follows Receive, so a reply that arrives by the last poll is still returned.
        if (std::chrono::steady_clock::now() - start > time_out)
            return Echo_Reply{};
        // Steps of one millisecond keep the loop from spinning while the reply is on its way.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// --- Message bytes -------------------------------------------------------------------------

std::uint16_t Internet_Checksum(std::span<const std::uint8_t> bytes) {
    // 32 bits hold the sum of tens of thousands of 0xFFFF words before the fold, more than any
    // IPv4 datagram carries.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    if (bytes.size() % 2 != 0)
        sum += static_cast<std::uint32_t>(bytes.back() << 8);
    // Carries fold back into the low 16 bits until none remain: 0x12345 becomes 0x2346.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

std::vector<std::uint8_t> Build_Echo_Request(std::uint16_t identifier, std::uint16_t sequence,
                                             std::string_view data) {
    // The vector is value-initialized, so the code byte and the checksum bytes 2 and 3 are zero
    // while the checksum is computed over the whole message.
    std::vector<std::uint8_t> message(Icmp_Header_Size + data.size());
    message[0] = Icmp_Echo_Request;
    message[4] = static_cast<std::uint8_t>(identifier >> 8);
    message[5] = static_cast<std::uint8_t>(identifier);
    message[6] = static_cast<std::uint8_t>(sequence >> 8);
    message[7] = static_cast<std::uint8_t>(sequence);
    for (std::size_t i = 0; i < data.size(); ++i)
        message[Icmp_Header_Size + i] = static_cast<std::uint8_t>(data[i]);
    const std::uint16_t checksum = Internet_Checksum(message);
    message[2] = static_cast<std::uint8_t>(checksum >> 8);
    message[3] = static_cast<std::uint8_t>(checksum);
    return message;
}

std::optional<Icmp_Message> Parse_Icmp_Message(std::span<const std::uint8_t> bytes) {
    // Version 4 in the high nibble is never an ICMP type this client sends or expects, so
    // it tells an IPv4 header in front of the message.
    if (!bytes.empty() && bytes[0] >> 4 == 4) {
        // The low nibble counts 32-bit words: 0x45 gives 20 bytes, the shortest header. A smaller
        // count, or one past the end of the bytes, gives nothing.
        const std::size_t header = static_cast<std::size_t>(bytes[0] & 0x0F) * 4;
        if (header < 20 || bytes.size() < header)
            return std::nullopt;
        bytes = bytes.subspan(header);
    }
    if (bytes.size() < Icmp_Header_Size)
        return std::nullopt;
    Icmp_Message message;
    message.type = bytes[0];
    message.identifier = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    message.sequence = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    // The size is counted after any IPv4 header is cut off, so it is the ICMP message alone.
    message.size = bytes.size();
    message.data.assign(bytes.begin() + Icmp_Header_Size, bytes.end());
    return message;
}

std::vector<std::string> Ping_Arguments(std::string_view address_text, std::string_view data) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string pattern;
    for (unsigned char c : data) {
        // Each byte becomes two lowercase hex digits: data "AB" gives the pattern "4142".
        pattern += hex[c >> 4];
        pattern += hex[c & 0x0F];
    }
    std::vector<std::string> arguments{"ping", "-n", "-c", "1",
                                       "-W",   "1",  "-s", std::to_string(data.size())};
    // Empty data gives no -p and a size of "-s 0".
    if (!pattern.empty()) {
        arguments.push_back("-p");
        arguments.push_back(pattern);
    }
    arguments.emplace_back(address_text);
    return arguments;
}

std::optional<std::size_t> Parse_Ping_Output(std::string_view output) {
    static constexpr std::string_view marker = " bytes from ";
    std::size_t line_start = 0;
    while (line_start < output.size()) {
        std::size_t line_end = output.find('\n', line_start);
        if (line_end == std::string_view::npos)
            line_end = output.size();
        const std::string_view line = output.substr(line_start, line_end - line_start);
        const std::size_t at = line.find(marker);
        // at > 0 requires a number before the marker, and from_chars must consume every character
        // up to the marker. So "17 bytes from ..." yields 17, while a line with other text before
        // the number is skipped.
        if (at != std::string_view::npos && at > 0) {
            std::size_t size = 0;
            const auto [end, error] = std::from_chars(line.data(), line.data() + at, size);
            if (error == std::errc() && end == line.data() + at)
                return size;
        }
        // The first line showing a reply wins; past the last line the loop ends.
        line_start = line_end + 1;
    }
    return std::nullopt;
}

} // namespace zr9
