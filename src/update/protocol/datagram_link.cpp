/*
 * Sends and receives datagrams either through a UDP socket or through a fault injector placed in
 * front of another link. Faulty_Link alters only outgoing datagrams. Those it holds back reach the
 * inner link only while Receive or Receive_Waiting runs, so a caller that stops receiving also
 * stops their delivery.
 */
#include "update/protocol/datagram_link.h"

#include <algorithm>

namespace zr9 {

Status Datagram_Link::Send_All(std::span<const Datagram> datagrams) {
    Status status;
    for (const Datagram& datagram : datagrams) {
        Status sent = Send(datagram);
        // A failure is kept only when none came before, and a later success never clears it.
        if (!sent && status)
            status = sent;
    }
    return status;
}

// The default finds nothing waiting and appends nothing.
void Datagram_Link::Receive_Waiting(std::vector<Datagram>&, size_t) {}

Status Udp_Link::Send(const Datagram& datagram) {
    return socket_.Send_To(datagram.peer, datagram.bytes);
}

Status Udp_Link::Send_All(std::span<const Datagram> datagrams) {
    return socket_.Send_Many(datagrams);
}

std::optional<Datagram> Udp_Link::Receive(Clock::time_point deadline) {
    Udp_Socket* sockets[] = {&socket_};
    for (;;) {
        if (std::optional<Datagram> datagram = socket_.Try_Receive())
            return datagram;
        // Rounded up, so 0.3 ms left still waits 1 ms instead of returning before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        // After the wait the loop tries again. A wake with nothing to read leads to the deadline
        // check.
        Udp_Socket::Wait(sockets, left);
    }
}

void Udp_Link::Receive_Waiting(std::vector<Datagram>& into, size_t most) {
    socket_.Receive_Many(into, most);
}

Status Faulty_Link::Send(const Datagram& datagram) {
    // Pass can turn one datagram into none, one or several, and all of them are sent together.
    const std::vector<Datagram> passed = faults_.Pass(datagram, Clock::now());
    return inner_.Send_All(passed);
}

Status Faulty_Link::Send_All(std::span<const Datagram> datagrams) {
    std::vector<Datagram> passed;
    const Clock::time_point now = Clock::now();
    for (const Datagram& datagram : datagrams)
        for (Datagram& out : faults_.Pass(datagram, now))
            passed.push_back(std::move(out));
    return inner_.Send_All(passed);
}

std::optional<Datagram> Faulty_Link::Receive(Clock::time_point deadline) {
    for (;;) {
        // Held datagrams that are due by now go out before the wait.
        inner_.Send_All(faults_.Due(Clock::now()));
        Clock::time_point until = deadline;
        // The wait ends no later than the next held datagram's time, so it leaves on time when the
        // loop comes round.
        if (const auto due = faults_.Next_Due())
            until = std::min(until, *due);
        if (std::optional<Datagram> datagram = inner_.Receive(until))
            return datagram;
        if (Clock::now() >= deadline)
            return std::nullopt;
    }
}

void Faulty_Link::Receive_Waiting(std::vector<Datagram>& into, size_t most) {
    inner_.Send_All(faults_.Due(Clock::now()));
    inner_.Receive_Waiting(into, most);
}

} // namespace zr9
