// A network for the updater's exchange engine that runs on a clock of its own. Every datagram
// the engine sends is recorded and goes to the device: the simulated ZR9 in this process, or
// the test itself through `on_request`. A script decides per request what becomes of it: the
// answer delivered, the request or the answer lost, the answer damaged, cut short, grown,
// delayed, or rewritten into something the device never said. The clock moves only when the
// engine waits with nothing due, straight to the next due answer or to the end of the wait, so
// the real bounds apply and nothing waits real time. No socket, no gtest: the tests and the
// updater's fuzzer share it.
#pragma once

#include "update/protocol/datagram_link.h"
#include "update/protocol/update_operations.h"
#include "update/protocol/update_protocol.h"
#include "update/simulator/device_memory.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace zr9::test {

// Where the updater's datagrams come from, as the device sees them.
inline constexpr Endpoint Updater_Endpoint{Loopback_Address, 40000};

// What becomes of one request and of the device's answers to it.
struct Fate {
    enum Kind {
        Answer,       // delivered both ways
        Lose_Request, // the device never sees it
        Lose_Answer,  // the device carries it out, the answer is lost
        Corrupt,      // a byte of each answer flipped at `bytes` (modulo its size)
        Truncate,     // each answer `bytes` shorter
        Extend,       // `bytes` more after each answer's CRC
        Delay,        // each answer arrives `delay` later
        Rewrite,      // each answer as `rewrite` makes it, encoded with a right CRC
    } kind = Answer;
    size_t bytes = 0;
    std::chrono::milliseconds delay{0};
    std::function<void(update::Message&)> rewrite;

    static Fate Of(Kind kind, size_t bytes = 0) { return {kind, bytes, {}, {}}; }
    static Fate Late(std::chrono::milliseconds delay) { return {Delay, 0, delay, {}}; }
    static Fate Rewritten(std::function<void(update::Message&)> change) {
        return {Rewrite, 0, {}, std::move(change)};
    }
};

class Scripted_Link : public Datagram_Link {
public:
    using Clock = std::chrono::steady_clock;
    using Role = Device_Model::Port_Role;
    struct Sent {
        Endpoint to;
        update::Message message; // a datagram that does not decode is recorded with type 0
        Clock::time_point at;
    };

    // Without a device: the test answers in `on_request`.
    Scripted_Link() = default;
    // The device answers on the job's ports of its address; the script decides the rest.
    Scripted_Link(Device_Model& device, const Update_Job& job) : device_(&device), job_(&job) {}

    Status Send(const Datagram& datagram) override {
        update::Decoded decoded = update::Decode(datagram.bytes);
        Sent record{datagram.peer, decoded.message.value_or(update::Message{}), now};
        if (!decoded.message)
            record.message.type = static_cast<update::Message_Type>(0);
        if (record_sends)
            sent.push_back(record);
        ++sends;
        if (on_request)
            on_request(record);
        if (!device_)
            return {};
        const std::optional<Role> role = Listener(datagram.peer);
        if (!role)
            return {}; // nobody listens there
        const Fate fate = script ? script(record) : Fate{};
        if (fate.kind == Fate::Lose_Request)
            return {};
        std::vector<update::Bytes> replies = Device_Answers(*role, datagram);
        if (fate.kind == Fate::Lose_Answer)
            return {};
        for (update::Bytes& reply : replies) {
            Apply(fate, reply);
            if (fate.kind == Fate::Delay)
                Queue_At(now + fate.delay, {datagram.peer, std::move(reply)});
            else
                inbox.push_back({datagram.peer, std::move(reply)});
        }
        return {};
    }

    std::optional<Datagram> Receive(Clock::time_point deadline) override {
        if (answers_after_timeout && !inbox.empty()) {
            // The answers arrive together, just as the first time-out runs out.
            answers_after_timeout = false;
            now = std::max(now, deadline);
        }
        if (inbox.empty() && !later_.empty() && later_.begin()->first <= deadline) {
            // The next late answer arrives before the wait ends: the clock moves to it.
            now = std::max(now, later_.begin()->first);
            inbox.push_back(std::move(later_.begin()->second));
            later_.erase(later_.begin());
        }
        if (inbox.empty()) {
            // Nothing arrives: the wait runs out at once. A wait without an end would be a
            // hang; it is cut at an hour so that the clock stays in range.
            now = std::max(now, std::min(deadline, now + std::chrono::hours(1)));
            ++timeouts;
            return std::nullopt;
        }
        Datagram datagram = std::move(inbox.front());
        inbox.pop_front();
        return datagram;
    }

    // Whatever waits in the inbox, as a socket hands over the datagrams that have arrived.
    void Receive_Waiting(std::vector<Datagram>& into, size_t most) override {
        while (into.size() < most && !inbox.empty()) {
            into.push_back(std::move(inbox.front()));
            inbox.pop_front();
        }
    }

    // An answer of the test's own to `request`, as a device at `from` would send it.
    void Answer(const update::Message& request,
                update::Status_Code status = update::Status_Code::Ok,
                Endpoint from = {Loopback_Address, 2008},
                uint8_t version = update::Protocol_Version) {
        update::Message reply = request;
        reply.reply = true;
        reply.status = status;
        reply.version = version;
        inbox.push_back({from, update::Encode(reply)});
    }
    // A datagram that arrives once the clock reaches `due` (and the inbox is empty).
    void Queue_At(Clock::time_point due, Datagram datagram) {
        later_.emplace(due, std::move(datagram));
    }

    size_t Sends_Of(uint32_t sequence) const {
        return static_cast<size_t>(std::count_if(sent.begin(), sent.end(), [&](const Sent& s) {
            return s.message.sequence == sequence;
        }));
    }
    size_t Sends_Of(update::Message_Type type) const {
        return static_cast<size_t>(std::count_if(
            sent.begin(), sent.end(), [&](const Sent& s) { return s.message.type == type; }));
    }

    Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
    std::vector<Sent> sent;
    bool record_sends = true; // off where a long run would only fill memory
    size_t sends = 0;
    std::deque<Datagram> inbox;
    std::function<void(const Sent&)> on_request;
    std::function<Fate(const Sent&)> script;
    int timeouts = 0;
    // Holds every answer back until the first wait runs out, then hands them over together.
    bool answers_after_timeout = false;

protected:
    std::optional<Role> Listener(const Endpoint& to) const {
        if (!job_ || to.address != job_->device_address)
            return std::nullopt;
        if (to.port == job_->boot_port)
            return Role::Boot;
        if (to.port == job_->boot_port_sec)
            return Role::Boot_Secondary;
        if (to.port == job_->application_port)
            return Role::Application;
        return std::nullopt;
    }

    std::vector<update::Bytes> Device_Answers(Role role, const Datagram& datagram) {
        return device_->Handle(role, Updater_Endpoint, datagram.bytes, now);
    }

    static void Apply(const Fate& fate, update::Bytes& reply) {
        switch (fate.kind) {
        case Fate::Corrupt:
            reply[fate.bytes % reply.size()] ^= 0x20;
            break;
        case Fate::Truncate:
            reply.resize(reply.size() - std::min(fate.bytes, reply.size() - 1));
            break;
        case Fate::Extend:
            reply.resize(reply.size() + fate.bytes, 0);
            break;
        case Fate::Rewrite:
            if (update::Decoded decoded = update::Decode(reply); decoded.message) {
                fate.rewrite(*decoded.message);
                reply = update::Encode(*decoded.message);
            }
            break;
        default:
            break;
        }
    }

    Device_Model* device_ = nullptr;
    const Update_Job* job_ = nullptr;
    std::multimap<Clock::time_point, Datagram> later_;
};

} // namespace zr9::test
