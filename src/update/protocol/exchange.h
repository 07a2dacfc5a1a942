// The updater's request/reply engine: keeps a window of requests in flight to the device,
// matches the replies of this session to them by sequence number, sends again what stays
// unanswered (with the back-off of Timeout_Estimate) and counts what it sent again and what
// arrived damaged. It reaches the network only through a Datagram_Link and reads the time only
// through its clock, so that a scripted link drives it.
#pragma once

#include "common/result.h"
#include "update/protocol/datagram_link.h"
#include "update/protocol/timeout_estimate.h"
#include "update/protocol/transfer_timing.h"
#include "update/protocol/update_protocol.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zr9::update {

using Clock = std::chrono::steady_clock;

// How an exchange, a step or an operation ended. Restart: the device forgot what we were
// doing (it restarted, or lost blocks), so the operation begins again from the first contact.
struct Outcome {
    enum Kind { Ok, Failed, Cancelled, Restart } kind = Ok;
    std::string message;
    bool unanswered = false; // failed because the device stayed silent

    bool ok() const { return kind == Ok; }
    static Outcome Fail(std::string message) { return {Failed, std::move(message)}; }
};

// What a reply handler makes of one reply.
struct Step {
    enum Kind { Done, Retry, Fail, Restart } kind = Done;
    std::string message;
    // With Done: the requests confirmed_below-1-i, for every bit i set, were carried out too
    // (a block's answer that reports the blocks the device holds before it).
    size_t confirmed_below = 0;
    uint64_t confirmed = 0;
};

struct Request {
    Message_Type type = Message_Type::Hello;
    Bytes payload;
    Endpoint to;
    std::optional<Endpoint> also_to; // from the second try on (the secondary boot port)
    std::optional<uint32_t> data_crc = std::nullopt; // of a block's data, see Message::data_crc
    // The device may leave it unanswered when it succeeds (Quiet_Flag): a later request's
    // answer confirms it. The engine still asks for an answer every few requests, on the last
    // one and on every resend.
    bool may_be_quiet = false;
    // Set instead of a request that cannot be made (its data could not be read): the exchange
    // ends with this failure before anything more is sent.
    std::string failure = {};

    static Request Failure(std::string message) {
        Request request;
        request.failure = std::move(message);
        return request;
    }
};

// A session number for one run of the updater, never 0. It marks the run's first requests; the
// device's own session id, granted for the protection code, replaces it (Set_Session).
uint32_t New_Session();

// The failure when the device holds another updater's session instead of ours.
std::string Not_Authorized_Text(const std::string& device, const std::string& what,
                                const Text_Source& texts);

class Exchange_Engine {
public:
    using Now_Function = std::function<Clock::time_point()>;

    // `texts` words every message of the exchange and of the steps that use it.
    Exchange_Engine(
        Datagram_Link& link, const Transfer_Timing& timing, const Text_Source& texts,
        const std::atomic<bool>& cancel, uint32_t session,
        Now_Function now = [] { return Clock::now(); });

    // Sends the requests 0 to count-1 that `make` builds, at most `window` of them unanswered
    // at a time, and hands each reply to `on_reply`. Ends when every request was answered
    // Done, at the first Fail or Restart, when one request went `max_tries` times without an
    // answer (unanswered), or, where `cancellable`, at Cancel. `what` names the requests in
    // messages. `on_confirmed` hears of each request that another's reply confirmed.
    Outcome Exchange(size_t count, size_t window, const std::function<Request(size_t)>& make,
                     const std::function<Step(size_t, const Message&)>& on_reply,
                     const std::string& what, int max_tries, bool cancellable = true,
                     const std::function<void(size_t)>& on_confirmed = {});
    // One request and its reply: an exchange of one, tried `max_tries` times (0: the bound of
    // the timing).
    Outcome Exchange_Single(Request request, const std::function<Step(const Message&)>& on_reply,
                            const std::string& what, int max_tries = 0, bool cancellable = true);

    // For the steps that talk outside an exchange: a message of this session with the next
    // sequence number, a send, and the wait for the next reply of this session.
    Message New_Message(Message_Type type);
    Status Send(const Endpoint& to, const Bytes& bytes);
    std::optional<Datagram> Receive(Clock::time_point deadline) { return link_.Receive(deadline); }
    // A reply of this session from the device, or nothing (damaged, stray or stale datagrams).
    std::optional<Message> Accept(const Datagram& datagram);

    // The device whose replies are accepted: the boot port that answered last.
    const Endpoint& device() const { return device_; }
    void Set_Device(const Endpoint& device) { device_ = device; }
    std::string Device_Text() const { return Ipv4_Text(device_.address); }
    Request To_Device(Message_Type type, Bytes payload) const {
        return {type, std::move(payload), device_, std::nullopt};
    }

    Clock::time_point Now() const { return now_(); }
    const Text_Source& texts() const { return texts_; }
    bool cancelled() const { return cancel_; }
    const Timeout_Estimate& estimate() const { return estimate_; }
    const Endpoint& last_reply_from() const { return last_reply_from_; }
    const std::string& last_send_error() const { return last_send_error_; }
    uint32_t session() const { return session_; }
    // The session the device opened for this updater; every request from now on carries it.
    void Set_Session(uint32_t session) { session_ = session; }
    size_t retransmissions() const { return retransmissions_; }
    size_t damaged() const { return damaged_; } // datagrams dropped for a wrong CRC or layout

private:
    // Sends what an exchange gathered, in one go.
    Status Flush(std::vector<Datagram>& outgoing);

    Datagram_Link& link_;
    const Transfer_Timing& timing_;
    const Text_Source& texts_;
    const std::atomic<bool>& cancel_;
    Now_Function now_;
    Timeout_Estimate estimate_;

    uint32_t session_ = 0;
    uint32_t next_sequence_ = 1;
    Endpoint device_;
    std::string last_send_error_;
    Endpoint last_reply_from_;
    size_t retransmissions_ = 0;
    size_t damaged_ = 0;
};

} // namespace zr9::update
