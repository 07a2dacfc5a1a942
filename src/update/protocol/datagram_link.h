// How the updater's transfer engine reaches the network: a link that sends datagrams and waits
// for the next one. The real link is a UDP socket; tests and the fault options put a faulty
// network in front of it.
#pragma once

#include "common/result.h"
#include "update/protocol/fault_injection.h"
#include "update/protocol/udp_socket.h"

#include <chrono>
#include <optional>
#include <span>
#include <vector>

namespace zr9 {

class Datagram_Link {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~Datagram_Link() = default;
    virtual Status Send(const Datagram& datagram) = 0;
    // The next datagram that arrives before `deadline`.
    virtual std::optional<Datagram> Receive(Clock::time_point deadline) = 0;

    // Several datagrams in their order; a link over a socket hands them to the system in as
    // few calls as it can. Every datagram is tried; the first failure is returned.
    virtual Status Send_All(std::span<const Datagram> datagrams);
    // Appends the datagrams that have arrived already, at most `most`, without waiting. A link
    // that cannot tell leaves them to the next Receive.
    virtual void Receive_Waiting(std::vector<Datagram>& into, size_t most);
};

class Udp_Link : public Datagram_Link {
public:
    explicit Udp_Link(Udp_Socket& socket) : socket_(socket) {}
    Status Send(const Datagram& datagram) override;
    std::optional<Datagram> Receive(Clock::time_point deadline) override;
    Status Send_All(std::span<const Datagram> datagrams) override;
    void Receive_Waiting(std::vector<Datagram>& into, size_t most) override;

private:
    Udp_Socket& socket_;
};

// Sends through `inner` with the faults of `settings` on every outgoing datagram.
class Faulty_Link : public Datagram_Link {
public:
    Faulty_Link(Datagram_Link& inner, const Fault_Settings& settings)
        : inner_(inner), faults_(settings) {}
    Status Send(const Datagram& datagram) override;
    std::optional<Datagram> Receive(Clock::time_point deadline) override;
    Status Send_All(std::span<const Datagram> datagrams) override;
    void Receive_Waiting(std::vector<Datagram>& into, size_t most) override;
    const Fault_Injector::Counts& counts() const { return faults_.counts(); }

private:
    Datagram_Link& inner_;
    Fault_Injector faults_;
};

} // namespace zr9
