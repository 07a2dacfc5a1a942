#include "update/protocol/datagram_link.h"

#include <algorithm>

namespace zr9 {

Status Udp_Link::Send(const Datagram& datagram) {
    return socket_.Send_To(datagram.peer, datagram.bytes);
}

std::optional<Datagram> Udp_Link::Receive(Clock::time_point deadline) {
    Udp_Socket* sockets[] = {&socket_};
    for (;;) {
        if (std::optional<Datagram> datagram = socket_.Try_Receive())
            return datagram;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        Udp_Socket::Wait(sockets, left);
    }
}

Status Faulty_Link::Send_All(std::vector<Datagram> datagrams) {
    Status status;
    for (const Datagram& datagram : datagrams) {
        Status sent = inner_.Send(datagram);
        if (!sent && status)
            status = sent;
    }
    return status;
}

Status Faulty_Link::Send(const Datagram& datagram) {
    return Send_All(faults_.Pass(datagram, Clock::now()));
}

std::optional<Datagram> Faulty_Link::Receive(Clock::time_point deadline) {
    for (;;) {
        Send_All(faults_.Due(Clock::now()));
        Clock::time_point until = deadline;
        if (const auto due = faults_.Next_Due())
            until = std::min(until, *due);
        if (std::optional<Datagram> datagram = inner_.Receive(until))
            return datagram;
        if (Clock::now() >= deadline)
            return std::nullopt;
    }
}

} // namespace zr9
