/*
 * Wraps UDP on POSIX or Winsock in one class, with IPv4 text helpers. A file-local layer is
 * defined once per platform: error text, the would-block test, close, startup, non-blocking mode
 * and poll. The member functions are written only against that layer, so the platform split stays
 * at the top. Open creates, sizes, binds and sets the socket non-blocking. After that, sending and
 * receiving never wait, and Wait is the one call that blocks. On Linux, Send_Many and Receive_Many
 * move up to 64 datagrams per system call; elsewhere they loop over the single-datagram calls.
 */
#include "update/protocol/udp_socket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX // std::min and std::clamp, not the macros
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
using Socket_Length = int;
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
using Socket_Length = socklen_t;
#endif
#ifdef __linux__
#define ZR9_BATCHED_SOCKET_CALLS // sendmmsg and recvmmsg
#endif

namespace zr9 {

namespace {

#ifdef _WIN32
using Native_Socket = SOCKET;
// handle_ is an intptr_t so it can hold either platform's socket type; Native converts it back for
// each call.
constexpr intptr_t No_Socket = static_cast<intptr_t>(INVALID_SOCKET);

std::string Last_Socket_Error() {
    return "socket error " + std::to_string(WSAGetLastError());
}
bool Would_Block() {
    return WSAGetLastError() == WSAEWOULDBLOCK;
}
void Close_Native(intptr_t handle) {
    closesocket(static_cast<SOCKET>(handle));
}
// WSAStartup runs once per process, whatever the number of sockets or threads. Later calls return
// the cached outcome, so a failed start is not retried.
bool Start_Sockets() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        WSADATA data;
        started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    });
    return started;
}
bool Make_Non_Blocking(intptr_t handle) {
    u_long on = 1;
    return ioctlsocket(static_cast<SOCKET>(handle), FIONBIO, &on) == 0;
}
using Poll_Entry = WSAPOLLFD;
int Poll(Poll_Entry* entries, size_t count, int timeout_ms) {
    return WSAPoll(entries, static_cast<ULONG>(count), timeout_ms);
}
#else
using Native_Socket = int;
constexpr intptr_t No_Socket = -1;

std::string Last_Socket_Error() {
    return std::strerror(errno);
}
bool Would_Block() {
    // EINTR counts as would-block here, so an interrupted receive ends the read as an empty queue
    // would, instead of being retried.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}
void Close_Native(intptr_t handle) {
    ::close(static_cast<int>(handle));
}
bool Start_Sockets() {
    return true;
}
bool Make_Non_Blocking(intptr_t handle) {
    const int flags = fcntl(static_cast<int>(handle), F_GETFL, 0);
    return flags >= 0 && fcntl(static_cast<int>(handle), F_SETFL, flags | O_NONBLOCK) == 0;
}
using Poll_Entry = pollfd;
int Poll(Poll_Entry* entries, size_t count, int timeout_ms) {
    return ::poll(entries, static_cast<nfds_t>(count), timeout_ms);
}
#endif

Native_Socket Native(intptr_t handle) {
    return static_cast<Native_Socket>(handle);
}

// Endpoint keeps address and port in host byte order, while the socket calls need network order.
// That is why htonl and htons are used here, and ntohl and ntohs in From_Native.
sockaddr_in To_Native(const Endpoint& endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(endpoint.address);
    address.sin_port = htons(endpoint.port);
    return address;
}

Endpoint From_Native(const sockaddr_in& address) {
    return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

} // namespace

std::string Ipv4_Text(uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::string Endpoint::Text() const {
    return Ipv4_Text(address) + ":" + std::to_string(port);
}

std::optional<uint32_t> Parse_Ipv4(std::string_view text) {
    uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        size_t digits = 0;
        uint32_t value = 0;
        // A part takes at most three digits, so "1234.0.0.1" reads 123 and then fails on the '4'
        // where a dot must follow. Leading zeros pass: "010" reads as 10.
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 3)
            value = value * 10 + static_cast<uint32_t>(text[digits++] - '0');
        if (digits == 0 || value > 255)
            return std::nullopt;
        text.remove_prefix(digits);
        address = (address << 8) | value;
        if (part < 3) {
            if (text.empty() || text[0] != '.')
                return std::nullopt;
            text.remove_prefix(1);
        }
    }
    // Anything after the fourth part, such as a port or a trailing dot, rejects the whole text.
    if (!text.empty())
        return std::nullopt;
    return address;
}

bool Is_Device_Address(uint32_t address) {
    const uint32_t first = address >> 24;
    return first != 0 && first < 224;
}

std::optional<uint32_t> Parse_Device_Address(std::string_view text) {
    const std::optional<uint32_t> address = Parse_Ipv4(text);
    if (!address || !Is_Device_Address(*address))
        return std::nullopt;
    return address;
}

// Once the handle exists, every early return destroys the local socket, and its destructor closes
// the handle.
Result<Udp_Socket> Udp_Socket::Open(Endpoint local) {
    if (!Start_Sockets())
        return Error{"the network interface cannot be used: " + Last_Socket_Error()};
    Udp_Socket socket;
    socket.handle_ = static_cast<intptr_t>(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    if (socket.handle_ == No_Socket)
        return Error{"cannot open a UDP socket: " + Last_Socket_Error()};
    // Room for a whole window of blocks and their answers, so that a burst is not dropped by
    // the receiving socket before the program reads it.
    int buffer = 1 << 20;
    // Both buffers ask for 1 MiB. Neither result is checked, so a system that grants less still
    // yields an open socket.
    setsockopt(Native(socket.handle_), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&buffer),
               sizeof buffer);
    setsockopt(Native(socket.handle_), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<char*>(&buffer),
               sizeof buffer);
    const sockaddr_in address = To_Native(local);
    // A local port of 0 lets the system pick one; the port actually bound is read back with
    // getsockname below, and Local() reports it.
    if (::bind(Native(socket.handle_), reinterpret_cast<const sockaddr*>(&address),
               sizeof address) != 0)
        return Error{"cannot listen on " + local.Text() + ": " + Last_Socket_Error()};
    // Try_Receive calls recvfrom with no flags, so without this mode it would block whenever
    // nothing is queued.
    if (!Make_Non_Blocking(socket.handle_))
        return Error{"cannot set up the UDP socket: " + Last_Socket_Error()};
    sockaddr_in bound{};
    Socket_Length length = sizeof bound;
    if (getsockname(Native(socket.handle_), reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return Error{"cannot read the UDP socket's port: " + Last_Socket_Error()};
    socket.local_ = From_Native(bound);
    return socket;
}

// The moved-from object is left holding No_Socket, so its destructor closes nothing that this
// object now owns.
Udp_Socket::Udp_Socket(Udp_Socket&& other) noexcept
    : handle_(std::exchange(other.handle_, No_Socket)), local_(other.local_) {}

// Self-assignment is skipped, since Close would otherwise shut the very handle being kept.
Udp_Socket& Udp_Socket::operator=(Udp_Socket&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, No_Socket);
        local_ = other.local_;
    }
    return *this;
}

Udp_Socket::~Udp_Socket() {
    Close();
}

void Udp_Socket::Close() {
    if (handle_ != No_Socket)
        Close_Native(handle_);
    handle_ = No_Socket;
}

Status Udp_Socket::Send_To(const Endpoint& to, std::span<const uint8_t> bytes) {
    const sockaddr_in address = To_Native(to);
    // On this non-blocking socket, a full send buffer also comes back as an error. It is reported
    // like any other and not retried.
    const auto sent = ::sendto(Native(handle_), reinterpret_cast<const char*>(bytes.data()),
                               static_cast<int>(bytes.size()), 0,
                               reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (sent < 0)
        return Error{"cannot send to " + to.Text() + ": " + Last_Socket_Error()};
    return {};
}

#ifdef ZR9_BATCHED_SOCKET_CALLS

namespace {
constexpr size_t Batch = 64;
constexpr size_t Receive_Room = 2048; // above the largest datagram of the protocol
} // namespace

// Sends in chunks of up to 64, for example 150 datagrams as 64, 64 and 22. If sendmmsg takes fewer
// than offered, the span advances by the count sent and the rest is offered again.
Status Udp_Socket::Send_Many(std::span<const Datagram> datagrams) {
    Status status;
    sockaddr_in addresses[Batch];
    iovec pieces[Batch];
    mmsghdr headers[Batch];
    while (!datagrams.empty()) {
        const size_t count = std::min(datagrams.size(), Batch);
        for (size_t i = 0; i < count; ++i) {
            addresses[i] = To_Native(datagrams[i].peer);
            pieces[i].iov_base = const_cast<uint8_t*>(datagrams[i].bytes.data());
            pieces[i].iov_len = datagrams[i].bytes.size();
            headers[i] = {};
            headers[i].msg_hdr.msg_name = &addresses[i];
            headers[i].msg_hdr.msg_namelen = sizeof addresses[i];
            headers[i].msg_hdr.msg_iov = &pieces[i];
            headers[i].msg_hdr.msg_iovlen = 1;
        }
        const int sent = ::sendmmsg(Native(handle_), headers, static_cast<unsigned>(count), 0);
        if (sent > 0) {
            datagrams = datagrams.subspan(static_cast<size_t>(sent));
            continue;
        }
        // An interrupted call sent nothing, so the same chunk is rebuilt and offered again.
        if (errno == EINTR)
            continue;
        // The first datagram failed: it is lost, as one sendto would have lost it.
        if (status)
            status =
                Error{"cannot send to " + datagrams[0].peer.Text() + ": " + Last_Socket_Error()};
        // Only the first failure's reason is kept. Skipping the failed datagram lets the rest
        // still be tried and guarantees the loop ends.
        datagrams = datagrams.subspan(1);
    }
    return status;
}

// Receives into one per-thread area of 64 slots of 2048 bytes, reused across calls, and copies
// each datagram out into its own vector.
size_t Udp_Socket::Receive_Many(std::vector<Datagram>& into, size_t most) {
    thread_local std::vector<uint8_t> room(Batch * Receive_Room);
    sockaddr_in addresses[Batch];
    iovec pieces[Batch];
    mmsghdr headers[Batch];
    size_t received_all = 0;
    int failures = 0;
    while (received_all < most) {
        const size_t count = std::min(most - received_all, Batch);
        for (size_t i = 0; i < count; ++i) {
            pieces[i].iov_base = room.data() + i * Receive_Room;
            pieces[i].iov_len = Receive_Room;
            headers[i] = {};
            headers[i].msg_hdr.msg_name = &addresses[i];
            headers[i].msg_hdr.msg_namelen = sizeof addresses[i];
            headers[i].msg_hdr.msg_iov = &pieces[i];
            headers[i].msg_hdr.msg_iovlen = 1;
        }
        const int received = ::recvmmsg(Native(handle_), headers, static_cast<unsigned>(count),
                                        MSG_DONTWAIT, nullptr);
        if (received <= 0) {
            // As with one datagram: an error is a datagram that never arrived. Only a
            // failure that is not "nothing waiting" is worth another look.
            if (received < 0 && !Would_Block() && ++failures < 16)
                continue;
            break;
        }
        for (int i = 0; i < received; ++i) {
            const uint8_t* bytes = room.data() + static_cast<size_t>(i) * Receive_Room;
            // msg_len is the size stored for message i; only that many bytes of its slot are
            // copied.
            into.push_back({From_Native(addresses[i]),
                            std::vector<uint8_t>(bytes, bytes + headers[i].msg_len)});
        }
        received_all += static_cast<size_t>(received);
        // A chunk that came back short means the queue ran dry, so no further call is made. A full
        // chunk leads to another while most allows.
        if (static_cast<size_t>(received) < count)
            break;
    }
    return received_all;
}

#else

Status Udp_Socket::Send_Many(std::span<const Datagram> datagrams) {
    Status status;
    for (const Datagram& datagram : datagrams) {
        Status sent = Send_To(datagram.peer, datagram.bytes);
        if (!sent && status)
            status = sent;
    }
    return status;
}

size_t Udp_Socket::Receive_Many(std::vector<Datagram>& into, size_t most) {
    size_t received = 0;
    while (received < most) {
        std::optional<Datagram> datagram = Try_Receive();
        if (!datagram)
            break;
        into.push_back(std::move(*datagram));
        ++received;
    }
    return received;
}

#endif

std::optional<Datagram> Udp_Socket::Try_Receive() {
    // A socket error here is a datagram that never arrived (on Windows, a port that was not
    // listening); the protocol copes with lost datagrams anyway.
    for (int attempt = 0; attempt < 16; ++attempt) {
        uint8_t buffer[2048];
        sockaddr_in from{};
        Socket_Length length = sizeof from;
        const auto received =
            ::recvfrom(Native(handle_), reinterpret_cast<char*>(buffer), sizeof buffer, 0,
                       reinterpret_cast<sockaddr*>(&from), &length);
        if (received >= 0)
            return Datagram{From_Native(from), std::vector<uint8_t>(buffer, buffer + received)};
        // An empty queue ends the call at once. Any other error is retried, up to 16 reads in all,
        // after which nothing is returned.
        if (Would_Block())
            return std::nullopt;
    }
    return std::nullopt;
}

// Only the first eight sockets are polled; any beyond them are never watched.
int Udp_Socket::Wait(std::span<Udp_Socket* const> sockets, std::chrono::milliseconds timeout) {
    Poll_Entry entries[8];
    const size_t count = std::min(sockets.size(), std::size(entries));
    for (size_t i = 0; i < count; ++i) {
        entries[i] = {};
        entries[i].fd = Native(sockets[i]->handle_);
        entries[i].events = POLLIN;
    }
    const int ready =
        Poll(entries, count, static_cast<int>(std::clamp<long long>(timeout.count(), 0, 60000)));
    if (ready <= 0)
        return -1;
    // The lowest index with any event wins, and error or hang-up events count as ready here too.
    for (size_t i = 0; i < count; ++i)
        if (entries[i].revents != 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace zr9
