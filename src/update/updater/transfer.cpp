/*
 * Performs an update job over a datagram link in one class. Run reads every file whole,
 * Check_Devices greets each device and checks each operation against its memory map, then
 * Try_Operation takes one operation through hello, an optional application start, boot loader
 * entry, unlock, write and small writes. Every request goes through Exchange, which keeps a window
 * of numbered requests in flight, matches replies by sequence and type, and times retries from
 * Timeout_Estimate. Session, sequence counter, device endpoint and identity, progress and
 * retransmission counts are shared by all steps of one run; a Restart outcome begins the current
 * operation again.
 */
#include "update/updater/transfer.h"

#include "common/atomic_file.h"
#include "common/utf8_path.h"
#include "update/protocol/crc32.h"
#include "update/protocol/update_protocol.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>

namespace zr9 {

using namespace update;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// Upper-case hex with a 0x prefix, zero-padded to `digits`: 0x1A gives "0x0000001A", and 0x5 with
// 2 digits gives "0x05".
std::string Hex(uint32_t value, int digits = 8) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

milliseconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

// How an exchange, a step or an operation ended. Restart: the device forgot what we were
// doing (it restarted, or lost blocks), so the operation begins again from the first contact.
struct Outcome {
    enum Kind { Ok, Failed, Cancelled, Restart } kind = Ok;
    std::string message;
    // Set only when an exchange runs out of tries with a request unanswered. This lets Hello
    // replace the generic message with advice about the address, the cable and the power.
    bool unanswered = false; // failed because the device stayed silent

    bool ok() const { return kind == Ok; }
    static Outcome Fail(std::string message) { return {Failed, std::move(message)}; }
};

// What a reply handler makes of one reply.
struct Step {
    // Done takes the request off the window. Retry sends it again as a new try, counted against
    // the bound. Fail ends the exchange with the message as it is, and Restart ends it as an
    // Outcome::Restart.
    enum Kind { Done, Retry, Fail, Restart } kind = Done;
    std::string message;
};

struct Request {
    Message_Type type = Message_Type::Hello;
    Bytes payload;
    Endpoint to;
    std::optional<Endpoint> also_to; // from the second try on (the secondary boot port)
};

// Round-trip time estimate and retransmission time-out as TCP keeps them (RFC 6298), fed
// only by requests that were sent once (Karn), so that a late answer to a first try is never
// taken for a fast answer to a retry.
class Timeout_Estimate {
public:
    explicit Timeout_Estimate(const Transfer_Timing& timing)
        : timing_(timing), timeout_(timing.initial_timeout) {}

    // Feeds one round trip, in milliseconds. Until the first sample, the time-out stays at
    // timing.initial_timeout.
    void Sample(Clock::duration round_trip) {
        const double r = std::chrono::duration<double, std::milli>(round_trip).count();
        // The first sample sets the smoothed time to the round trip and the variation to half of
        // it.
        if (!measured_) {
            srtt_ = r;
            rttvar_ = r / 2;
            measured_ = true;
        } else {
            // The variation is updated first, against the old smoothed time. From 40 ms smoothed
            // and 20 ms variation, a 60 ms sample leaves the variation at 20 ms and moves the
            // smoothed time to 42.5 ms.
            rttvar_ = 0.75 * rttvar_ + 0.25 * std::abs(srtt_ - r);
            srtt_ = 0.875 * srtt_ + 0.125 * r;
        }
        // The time-out is the smoothed time plus four variations, and never less than 1 ms above
        // it: a first sample of 40 ms gives 40 + 80 = 120 ms.
        const double value = srtt_ + std::max(1.0, 4 * rttvar_);
        // Rounded to the nearest millisecond and kept between the timing's minimum and maximum.
        timeout_ = std::clamp(milliseconds(static_cast<long long>(value + 0.5)),
                              timing_.min_timeout, timing_.max_timeout);
    }

    // The time-out of the given try: doubled for each earlier one.
    milliseconds For_Try(int tries) const {
        // From a 120 ms time-out with an 800 ms maximum, try 1 waits 120 ms, try 3 waits 480 ms,
        // and try 4 and later wait 800 ms. Doubling stops once the maximum is reached, so large
        // try counts cannot overflow.
        milliseconds value = timeout_;
        for (int i = 1; i < tries && value < timing_.max_timeout; ++i)
            value *= 2;
        return std::min(value, timing_.max_timeout);
    }

private:
    const Transfer_Timing& timing_;
    milliseconds timeout_;
    bool measured_ = false;
    double srtt_ = 0, rttvar_ = 0;
};

class Updater {
public:
    Updater(const Update_Job& job, Datagram_Link& link, const Transfer_Timing& timing,
            Update_Events& events, const std::atomic<bool>& cancel)
        : job_(job), link_(link), timing_(timing), events_(events), cancel_(cancel),
          estimate_(timing) {
        // The session number mixes a random value with the steady clock and is never zero; Accept
        // drops every reply whose session differs.
        std::random_device random;
        session_ = random() ^ static_cast<uint32_t>(Clock::now().time_since_epoch().count());
        if (session_ == 0)
            session_ = 1;
    }

    Update_Result Run();

private:
    // -- the exchange of requests and replies ------------------------------------------------
    Outcome Exchange(size_t count, size_t window, const std::function<Request(size_t)>& make,
                     const std::function<Step(size_t, const Message&)>& on_reply,
                     const std::string& what, int max_tries, bool cancellable = true);
    // One request and its reply: an exchange of one, tried `max_tries` times (0: the bound of
    // the timing).
    Outcome Exchange_Single(Request request, const std::function<Step(const Message&)>& on_reply,
                            const std::string& what, int max_tries = 0, bool cancellable = true);
    std::optional<Message> Accept(const Datagram& datagram);
    Status Send(const Endpoint& to, const Bytes& bytes);

    // -- the steps of an operation ----------------------------------------------------------
    Outcome Hello(const Job_Operation& operation, Device_Identity& identity);
    Outcome Enter_Boot(const Job_Operation& operation);
    Outcome Start_Application(const std::string& why);
    Outcome Unlock_Protection();
    Outcome Write_File(const Job_Operation& operation, const std::vector<uint8_t>& data);
    Outcome Read_Back(const Job_Operation& operation, uint32_t address,
                      std::span<const uint8_t> expected, bool count_progress);
    Outcome Small_Write(Message_Type type, uint32_t address, uint8_t command, const Bytes& data,
                        const std::string& what);
    void Abort_Write(uint32_t write_id);
    Outcome Try_Operation(size_t index);
    Outcome Check_Devices();
    std::string Check_Fits(const Job_Operation& operation, size_t size,
                           const Device_Identity& identity) const;

    Request To_Device(Message_Type type, Bytes payload) const {
        return {type, std::move(payload), device_, std::nullopt};
    }
    std::string Device_Text() const { return Ipv4_Text(device_.address); }
    std::string File_Name(size_t index) const {
        return Utf8_From_Path(job_.operations[index].file.filename());
    }
    void Add_Progress(uint64_t bytes);
    void Report_Progress(bool force);

    const Update_Job& job_;
    Datagram_Link& link_;
    const Transfer_Timing& timing_;
    Update_Events& events_;
    const std::atomic<bool>& cancel_;
    Timeout_Estimate estimate_;

    uint32_t session_ = 0;
    uint32_t next_sequence_ = 1;
    Endpoint device_;          // the boot port that answered last
    Device_Identity identity_; // as it answered last
    // Holds the message of the latest failed send and is cleared by any successful one. It is
    // appended to unanswered failures.
    std::string last_send_error_;
    // The peer of the latest accepted reply; Hello takes its port as the device's.
    Endpoint last_reply_from_;

    // One byte image per operation, in job order, filled by Run before any device is contacted.
    std::vector<std::vector<uint8_t>> files_;
    Update_Progress progress_;
    Clock::time_point start_;
    Clock::time_point last_report_;
    size_t retransmissions_ = 0;
    size_t damaged_ = 0;
};

// A failed send is not an error of the exchange: the request simply waits for its time-out and is
// retried, and the send error only explains a final silence.
Status Updater::Send(const Endpoint& to, const Bytes& bytes) {
    Status sent = link_.Send({to, bytes});
    if (sent)
        last_send_error_.clear();
    else
        last_send_error_ = sent.error().message;
    return sent;
}

// A reply of this session from the device, or nothing (damaged, stray or stale datagrams).
std::optional<Message> Updater::Accept(const Datagram& datagram) {
    // Only the address is compared, so replies from any port of the device, the secondary boot
    // port included, are taken. Hello sets device_ before its first exchange.
    if (datagram.peer.address != device_.address)
        return std::nullopt;
    Decoded decoded = Decode(datagram.bytes);
    // Only datagrams from the device's address that fail to decode count as damaged.
    if (!decoded.message) {
        ++damaged_;
        return std::nullopt;
    }
    // Requests seen on the link and replies of another session are dropped without being counted.
    if (!decoded.message->reply || decoded.message->session != session_)
        return std::nullopt;
    last_reply_from_ = datagram.peer;
    return std::move(decoded.message);
}

// Sends `count` requests built by `make(index)`, with at most `window` unanswered at once, and
// hands each matching reply to `on_reply`; it ends Ok once every index got Done. A Fail, a
// Restart, a protocol version mismatch or a No_Session status ends it at once, abandoning what is
// pending. A request past its deadline goes again as a new try, and after `max_tries` tries the
// whole exchange fails as unanswered. Unless `cancellable` is false, Cancel is looked at before
// each new request and at least every 50 ms of waiting.
Outcome Updater::Exchange(size_t count, size_t window, const std::function<Request(size_t)>& make,
                          const std::function<Step(size_t, const Message&)>& on_reply,
                          const std::string& what, int max_tries, bool cancellable) {
    // One request in flight. Its encoded bytes are kept, so retries and fast resends send exactly
    // the same datagram, sequence number included.
    struct Pending {
        size_t index;
        Message_Type type;
        Bytes bytes;
        Endpoint to;
        std::optional<Endpoint> also_to;
        int tries;
        Clock::time_point sent;
        Clock::time_point deadline;
        uint64_t order;       // of its last send among all sends of this exchange
        int fast_resends = 0; // in its current try
        bool resent = false;
    };
    // Keyed by sequence number, which each reply carries back, so replies may arrive in any order.
    std::map<uint32_t, Pending> pending;
    size_t next = 0, finished = 0;
    uint64_t sends = 0;
    // A window of 0 is taken as 1, so the exchange still moves.
    window = std::max<size_t>(window, 1);

    // Restarts the entry's clock: its deadline follows from the time-out of its current try, and
    // its order from the running count of sends.
    auto transmit = [&](Pending& entry) {
        const Clock::time_point now = Clock::now();
        Send(entry.to, entry.bytes);
        // The secondary endpoint is used only from the second try on, so a device that answers on
        // its first port is addressed only once per send.
        if (entry.also_to && entry.tries > 1)
            Send(*entry.also_to, entry.bytes);
        entry.sent = now;
        entry.deadline = now + estimate_.For_Try(entry.tries);
        entry.order = sends++;
    };
    // A request still unanswered when one sent Fast_Resend_Gap sends after it is answered was
    // most likely lost: it goes again at once instead of holding its place in the window for a
    // whole time-out. The gap keeps a mere swap of two answers from counting as a loss. Twice
    // per try at most, and not counted as tries: on a busy machine answers can fall behind in
    // bursts, and those must neither flood the device nor use up the bound of tries.
    constexpr uint64_t Fast_Resend_Gap = 3;
    constexpr int Fast_Resends_Per_Try = 2;
    // Worked case: requests go out as sends 0 to 5, and the answer to send 5 arrives. Send 1,
    // still pending, has 1 + 3 ≤ 5 and goes again; send 3 has 6 > 5 and waits.
    auto resend_overtaken = [&](uint64_t answered_order) {
        for (auto& [sequence, entry] : pending) {
            if (entry.fast_resends < Fast_Resends_Per_Try &&
                entry.order + Fast_Resend_Gap <= answered_order) {
                ++entry.fast_resends;
                // Marked resent, so its round trip never feeds the estimate, and counted as a
                // retransmission, but its tries stay as they are.
                entry.resent = true;
                ++retransmissions_;
                transmit(entry);
            }
        }
    };
    // A retry is a new try: its time-out doubles and its fast resends start over.
    auto retry = [&](Pending& entry) {
        ++entry.tries;
        entry.fast_resends = 0;
        entry.resent = true;
        ++retransmissions_;
        transmit(entry);
    };

    while (finished < count) {
        // The window is filled first, in index order, and each request is built only when it is
        // about to be sent.
        while (pending.size() < window && next < count) {
            if (cancellable && cancel_)
                return {Outcome::Cancelled, "cancelled"};
            Request request = make(next);
            Message message;
            message.type = request.type;
            message.session = session_;
            // Numbers come from the run-wide counter, so a late reply to an earlier exchange
            // cannot match an entry of this one.
            message.sequence = next_sequence_++;
            message.payload = std::move(request.payload);
            Pending entry{
                next++, request.type, Encode(message), request.to, request.also_to, 1, {}, {}, 0};
            transmit(entry);
            pending.emplace(message.sequence, std::move(entry));
        }
        if (cancellable && cancel_)
            return {Outcome::Cancelled, "cancelled"};

        Clock::time_point deadline = Clock::time_point::max();
        for (const auto& [sequence, entry] : pending)
            deadline = std::min(deadline, entry.deadline);
        // Short waits while cancel may come, so that Cancel is honoured without waiting out a
        // long back-off.
        if (cancellable)
            deadline = std::min(deadline, Clock::now() + milliseconds(50));

        // Whatever arrives, the time-outs are looked at afterwards too, so that a stream of
        // stray datagrams cannot hold off the retransmissions.
        if (std::optional<Datagram> datagram = link_.Receive(deadline)) {
            std::optional<Message> reply = Accept(*datagram);
            auto found = reply ? pending.find(reply->sequence) : pending.end();
            // Else a duplicate, or an answer to a try that was already answered.
            if (found != pending.end() && found->second.type == reply->type) {
                if (reply->version != Protocol_Version)
                    return Outcome::Fail("the device at " + Device_Text() + " speaks version " +
                                         std::to_string(reply->version) +
                                         " of the update protocol; this updater speaks version " +
                                         std::to_string(Protocol_Version));
                // No_Session on any request means the device no longer knows this session, so the
                // whole operation begins again.
                if (reply->status == Status_Code::No_Session)
                    return {Outcome::Restart, std::string(Status_Text(reply->status))};
                Pending& entry = found->second;
                const Step step = on_reply(entry.index, *reply);
                switch (step.kind) {
                case Step::Done: {
                    // Only a request sent exactly once, neither retried nor fast-resent, feeds the
                    // estimate.
                    if (!entry.resent)
                        estimate_.Sample(Clock::now() - entry.sent);
                    const uint64_t answered_order = entry.order;
                    pending.erase(found);
                    ++finished;
                    // Requests sent well before the one just answered are taken as lost and resent
                    // at once.
                    resend_overtaken(answered_order);
                    break;
                }
                case Step::Retry:
                    // A Retry counts as a try: with max_tries at 5, a block that the device finds
                    // damaged on its fifth try fails the exchange, with `what` before the message.
                    if (entry.tries >= max_tries)
                        return Outcome::Fail(what + ": " + step.message);
                    retry(entry);
                    break;
                case Step::Fail:
                    return Outcome::Fail(step.message);
                case Step::Restart:
                    return {Outcome::Restart, step.message};
                }
            }
        }

        const Clock::time_point now = Clock::now();
        for (auto& [sequence, entry] : pending) {
            if (entry.deadline > now)
                continue;
            // An expired request that is out of tries fails the exchange as unanswered, with the
            // last send error appended when there is one.
            if (entry.tries >= max_tries) {
                std::string message = "no answer from the device at " + Device_Text() + " to " +
                                      what + " after " + std::to_string(entry.tries) + " tries";
                if (!last_send_error_.empty())
                    message += " (" + last_send_error_ + ")";
                Outcome silent = Outcome::Fail(message);
                silent.unanswered = true;
                return silent;
            }
            retry(entry);
        }
    }
    // Every request was answered Done. With count 0, this is reached without sending anything.
    return {};
}

// A max_tries of 0 selects timing.max_tries. The reply handler gets no index, since there is only
// one request.
Outcome Updater::Exchange_Single(Request request,
                                 const std::function<Step(const Message&)>& on_reply,
                                 const std::string& what, int max_tries, bool cancellable) {
    return Exchange(
        1, 1, [&](size_t) { return request; },
        [&](size_t, const Message& reply) { return on_reply(reply); }, what,
        max_tries > 0 ? max_tries : timing_.max_tries, cancellable);
}

void Updater::Add_Progress(uint64_t bytes) {
    progress_.operation_done += bytes;
    progress_.done += bytes;
    Report_Progress(false);
}

// Skipped only when the report is not forced, falls within the interval and the operation is
// incomplete. Time left is elapsed × (total − done) ÷ done: 3000 ms after 1500 of 6000 bytes gives
// 9000 ms.
void Updater::Report_Progress(bool force) {
    const Clock::time_point now = Clock::now();
    if (!force && now - last_report_ < timing_.progress_interval &&
        progress_.operation_done < progress_.operation_total)
        return;
    last_report_ = now;
    progress_.elapsed = Since(start_);
    progress_.remaining.reset();
    if (progress_.done > 0 && progress_.elapsed.count() > 0 && progress_.done <= progress_.total)
        progress_.remaining = milliseconds(
            static_cast<long long>(static_cast<double>(progress_.elapsed.count()) *
                                   static_cast<double>(progress_.total - progress_.done) /
                                   static_cast<double>(progress_.done)));
    events_.Progress(progress_);
}

// -- the steps ----------------------------------------------------------------------------

Outcome Updater::Hello(const Job_Operation& operation, Device_Identity& identity) {
    // Greets the operation's device and fills `identity`, with hello_tries as the bound. device_
    // is set first because Accept filters replies by its address.
    device_ = operation.boot;
    Request request{Message_Type::Hello, {}, operation.boot, std::nullopt};
    // A secondary port is added only when it differs from the boot port, and Exchange sends to it
    // only from the second try on.
    if (operation.port_sec != operation.boot.port)
        request.also_to = Endpoint{operation.boot.address, operation.port_sec};
    const Clock::time_point start = Clock::now();
    Outcome outcome = Exchange(
        1, 1, [&](size_t) { return request; },
        [&](size_t, const Message& reply) -> Step {
            // A reply without Ok, or with an identity that cannot be decoded, fails at once
            // instead of being retried.
            std::optional<Device_Identity> decoded = Decode_Identity(reply.payload);
            if (reply.status != Status_Code::Ok || !decoded)
                return {Step::Fail,
                        "the device at " + Device_Text() +
                            " gave no usable identity: " + std::string(Status_Text(reply.status))};
            identity = std::move(*decoded);
            return {};
        },
        "the first contact", timing_.hello_tries);
    // Silence after all tries gets a message for the user. It names both ports when two were
    // tried, and the network's last send error.
    if (outcome.unanswered)
        return Outcome::Fail(
            "No answer from a device at " + Ipv4_Text(operation.boot.address) + " (UDP ports " +
            std::to_string(operation.boot.port) +
            (request.also_to ? " and " + std::to_string(operation.port_sec) : std::string()) +
            ") after " + std::to_string(timing_.hello_tries) + " tries in " +
            Duration_Text(Since(start)) +
            ". Check the address, the cable and that the device is switched on." +
            (last_send_error_.empty() ? "" : " The network reports: " + last_send_error_ + "."));
    if (!outcome.ok())
        return outcome;
    // From here on, the device is addressed at the port that answered, which may be the secondary
    // one.
    device_ = last_reply_from_;
    // The model text must be exactly "ZR9"; any other device is refused before anything is
    // written, and identity_ is left unchanged.
    if (identity.model != "ZR9")
        return Outcome::Fail("The device at " + Device_Text() + " is a \"" + identity.model +
                             "\", not a ZR9: nothing is written to it.");
    identity_ = identity;
    return {};
}

// Asks the running application to restart into its boot loader, then waits, within
// timing.boot_wait, until a Hello is answered in boot mode. It does not use Exchange. Each round
// sends Go_To_Boot to the application port until that is acknowledged, and Hello to the boot port
// and, when it differs, the secondary port; then it listens for one round's wait.
Outcome Updater::Enter_Boot(const Job_Operation& operation) {
    events_.Log("Asking the application to restart into the boot loader (port " +
                std::to_string(job_.application_port) + ").");
    const Endpoint application{operation.boot.address, job_.application_port};
    Message go;
    go.type = Message_Type::Go_To_Boot;
    go.session = session_;
    go.sequence = next_sequence_++;
    Message hello;
    hello.type = Message_Type::Hello;
    hello.session = session_;
    hello.sequence = next_sequence_++;
    // Both are encoded once, so every round resends the same sequence numbers and an answer to any
    // earlier round still matches.
    const Bytes go_bytes = Encode(go), hello_bytes = Encode(hello);

    const Clock::time_point start = Clock::now();
    const Clock::time_point give_up = start + timing_.boot_wait;
    // The first round waits one first-try time-out, and each later round doubles it up to the
    // maximum: 120, 240, 480, 800, 800 ms with an 800 ms maximum.
    milliseconds wait = estimate_.For_Try(1);
    bool acknowledged = false;
    // Cancel is looked at once per round, so honouring it can take up to one round's wait.
    while (Clock::now() < give_up) {
        if (cancel_)
            return {Outcome::Cancelled, "cancelled"};
        if (!acknowledged)
            Send(application, go_bytes);
        Send(operation.boot, hello_bytes);
        if (operation.port_sec != operation.boot.port)
            Send({operation.boot.address, operation.port_sec}, hello_bytes);
        const Clock::time_point until = std::min(give_up, Clock::now() + wait);
        while (Clock::now() < until) {
            std::optional<Datagram> datagram = link_.Receive(until);
            if (!datagram)
                break;
            std::optional<Message> reply = Accept(*datagram);
            if (!reply)
                continue;
            // Replies are matched by type and by the two fixed sequence numbers; other accepted
            // replies are skipped.
            if (reply->type == Message_Type::Go_To_Boot && reply->sequence == go.sequence) {
                acknowledged = true;
            } else if (reply->type == Message_Type::Hello && reply->sequence == hello.sequence) {
                std::optional<Device_Identity> identity = Decode_Identity(reply->payload);
                // A Hello answered by the application itself does not count; only an identity in
                // boot mode ends the wait.
                if (identity && identity->mode == Device_Mode::Boot) {
                    identity_ = *identity;
                    // Keeps the boot address and takes the port that answered.
                    device_ = {operation.boot.address, datagram->peer.port};
                    events_.Log("The boot loader answers after " + Duration_Text(Since(start)) +
                                ".");
                    return {};
                }
            }
        }
        wait = std::min(wait * 2, timing_.max_timeout);
    }
    // The failure says whether the application acknowledged the request, which tells a silent
    // application apart from a boot loader that never answered.
    return Outcome::Fail("The device at " + Ipv4_Text(operation.boot.address) +
                         " did not come back in its boot loader within " +
                         Duration_Text(timing_.boot_wait) +
                         (acknowledged ? " after its application accepted the go-to-boot request."
                                       : "; its application did not answer the go-to-boot "
                                         "request on port " +
                                             std::to_string(job_.application_port) + "."));
}

// Asks the boot loader to start the application and reads the state of the parameter block it
// reports. The exchange is not cancellable, so it runs its full bound of tries even after Cancel.
Outcome Updater::Start_Application(const std::string& why) {
    std::optional<App_Start> report;
    Outcome outcome = Exchange_Single(
        To_Device(Message_Type::Go_To_App, {}),
        [&](const Message& reply) -> Step {
            // No_Firmware is turned into advice to write the firmware first.
            if (reply.status == Status_Code::No_Firmware)
                return {Step::Fail,
                        "The device holds no valid firmware, so its application cannot start: "
                        "write the firmware first (update option \"Firmware\")."};
            report = Decode_App_Start(reply.payload);
            if (reply.status != Status_Code::Ok || !report)
                return {Step::Fail, "The device refused to start its application: " +
                                        std::string(Status_Text(reply.status))};
            return {};
        },
        "the start of the application", 0, false);
    if (!outcome.ok())
        return outcome;
    // From here on, identity_ says the application runs, which makes Try_Operation ask for the
    // boot loader before any write.
    identity_.mode = Device_Mode::Application;
    // Only a bank-1 checksum mismatch fails. A device with no bank 1 at all is accepted, running
    // its default configuration.
    switch (report->state) {
    case Param_State::Ok:
        events_.Log("The application started (" + why + "); the parameter block's checksum " +
                    Hex(report->computed) + " is correct.");
        return {};
    case Param_State::No_Bank1:
        events_.Log("The application started (" + why +
                    "); the device holds no valid bank 1, so it runs its default configuration.");
        return {};
    case Param_State::Checksum_Mismatch:
        return Outcome::Fail("The application started, but the parameter block (bank 1) has a "
                             "wrong checksum: it stores " +
                             Hex(report->stored) + ", its bytes add up to " +
                             Hex(report->computed) + ".");
    }
    // A state value outside the three named ones fails.
    return Outcome::Fail("The device reported an unknown state of its parameter block.");
}

// Tries the job's protection codes in order until one unlocks the area at address_protection. A
// Locked answer means that code did not fit, and the next one is tried; an empty list fails at
// once.
Outcome Updater::Unlock_Protection() {
    for (uint32_t code : job_.protections) {
        bool locked = false;
        Outcome outcome = Exchange_Single(
            To_Device(Message_Type::Unlock,
                      Encode_Payload(update::Unlock{job_.address_protection, code})),
            [&](const Message& reply) -> Step {
                // Locked is a valid answer, not an error, so the exchange ends Done and the flag
                // carries the result.
                if (reply.status == Status_Code::Locked) {
                    locked = true;
                    return {};
                }
                if (reply.status != Status_Code::Ok)
                    return {Step::Fail, "The device refused the protection code: " +
                                            std::string(Status_Text(reply.status))};
                return {};
            },
            "the protection code");
        if (!outcome.ok())
            return outcome;
        if (!locked) {
            events_.Log("The protected area " + Hex_Address(job_.address_protection) +
                        " is unlocked.");
            return {};
        }
    }
    return Outcome::Fail("None of the job's protection codes unlocks the device's protected "
                         "area at " +
                         Hex_Address(job_.address_protection) + ".");
}

void Updater::Abort_Write(uint32_t write_id) {
    // Best effort with few tries: the device keeps the area marked invalid whether or not the
    // abort arrives, since only a commit marks it valid.
    Exchange_Single(
        To_Device(Message_Type::Abort, Encode_Payload(Write_Ref{write_id, 0})),
        [](const Message&) { return Step{}; }, "the abort", 3, false);
}

Outcome Updater::Write_File(const Job_Operation& operation, const std::vector<uint8_t>& data) {
    // Block size is the device's max_block, raised to at least 16 and then capped at
    // Max_Block_Size.
    const size_t block_size =
        std::min<size_t>(Max_Block_Size, std::max<size_t>(identity_.max_block, 16));
    // The smaller of the timing's window and the device's, with the device's counted as at least
    // 1.
    const size_t window = std::min<size_t>(timing_.window, std::max<uint16_t>(identity_.window, 1));
    // Rounded up: 1000 bytes in 256-byte blocks make 4 blocks, the last one 232 bytes long.
    const size_t blocks = (data.size() + block_size - 1) / block_size;
    const uint32_t file_crc = Crc32(data);

    Open_Write open;
    open.bank_type = operation.bank_type;
    open.memory_type = operation.memory_type;
    open.erase_area = operation.erase_memory;
    open.start = operation.start_address;
    open.length = static_cast<uint32_t>(data.size());
    open.file_crc = file_crc;
    open.block_size = static_cast<uint16_t>(block_size);
    uint32_t write_id = 0;
    Outcome outcome = Exchange_Single(
        To_Device(Message_Type::Open_Write, Encode_Payload(open)),
        [&](const Message& reply) -> Step {
            if (reply.status != Status_Code::Ok)
                return {Step::Fail, "The device refused to write " + std::to_string(data.size()) +
                                        " bytes at " + Hex_Address(operation.start_address) + ": " +
                                        std::string(Status_Text(reply.status))};
            // The write id is the reply's sequence number, which equals that of the Open_Write
            // request, since replies are matched by it.
            write_id = reply.sequence;
            return {};
        },
        // Not cut short by Cancel, so that the write id is known for the abort.
        "the opening of the write", 0, false);
    if (!outcome.ok())
        return outcome;

    // Blocks are cut from the file only when they are sent, and each carries its own CRC-32.
    outcome = Exchange(
        blocks, window,
        [&](size_t index) {
            Block block;
            block.write_id = write_id;
            block.index = static_cast<uint32_t>(index);
            const size_t offset = index * block_size;
            const size_t length = std::min(block_size, data.size() - offset);
            block.data.assign(data.begin() + static_cast<ptrdiff_t>(offset),
                              data.begin() + static_cast<ptrdiff_t>(offset + length));
            block.crc = Crc32(block.data);
            return To_Device(Message_Type::Write_Block, Encode_Payload(block));
        },
        [&](size_t index, const Message& reply) -> Step {
            std::optional<Block_Ack> ack = Decode_Block_Ack(reply.payload);
            // A block that the device received damaged is sent again as a counted try.
            if (reply.status == Status_Code::Block_Crc)
                return {Step::Retry, "the device keeps finding the block damaged"};
            // No_Write_Open means the device lost the open write, so the operation starts over
            // from its hello.
            if (reply.status == Status_Code::No_Write_Open)
                return {Step::Restart, std::string(Status_Text(reply.status))};
            if (reply.status != Status_Code::Ok)
                return {Step::Fail, "The device refused block " + std::to_string(index) + ": " +
                                        std::string(Status_Text(reply.status))};
            // An acknowledgement for another write or another block index is treated as damage,
            // and the block is sent again.
            if (!ack || ack->write_id != write_id || ack->index != index)
                return {Step::Retry, "the device acknowledges other blocks than were sent"};
            const size_t offset = index * block_size;
            Add_Progress(std::min(block_size, data.size() - offset));
            return {};
        },
        "the blocks of the file", timing_.max_tries);

    // Read-back happens before the commit, so a mismatch fails while the area is still
    // uncommitted.
    if (outcome.ok() && operation.read_back)
        outcome = Read_Back(operation, operation.start_address, data, true);

    // The commit is not cancellable, so a write that got this far is either committed or failed,
    // never cut off.
    if (outcome.ok())
        outcome = Exchange_Single(
            To_Device(Message_Type::Commit, Encode_Payload(Write_Ref{write_id, 0})),
            [&](const Message& reply) -> Step {
                std::optional<Write_Ref> ref = Decode_Write_Ref(reply.payload);
                // A commit that finds blocks missing or a wrong whole-file CRC-32 restarts the
                // operation. The device's detail field names the block or its CRC, and 0 stands in
                // when it cannot be decoded.
                if (reply.status == Status_Code::Missing_Blocks)
                    return {Step::Restart, "the device misses block " +
                                               std::to_string(ref ? ref->detail : 0) +
                                               " at the commit"};
                if (reply.status == Status_Code::Crc_Mismatch)
                    return {Step::Restart, "the device's CRC-32 of the written bytes is " +
                                               Hex(ref ? ref->detail : 0) + ", the file's " +
                                               Hex(file_crc)};
                if (reply.status != Status_Code::Ok)
                    return {Step::Fail, "The device refused the commit: " +
                                            std::string(Status_Text(reply.status))};
                return {};
            },
            "the commit", 0, false);

    // Failed or cancelled writes are aborted. A Restart is left to the next attempt, which opens a
    // new write.
    if (!outcome.ok() && outcome.kind != Outcome::Restart)
        Abort_Write(write_id);
    if (outcome.ok())
        events_.Log("Written and committed: " + std::to_string(data.size()) + " bytes at " +
                    Hex_Address(operation.start_address) + ", CRC-32 " + Hex(file_crc) +
                    (operation.read_back ? ", read back identical." : "."));
    return outcome;
}

// Reads the device's bytes from `address`, with the same block size and window as a write, and
// compares them with `expected`. count_progress adds the bytes read to the progress, which only a
// file's read-back does.
Outcome Updater::Read_Back(const Job_Operation& operation, uint32_t address,
                           std::span<const uint8_t> expected, bool count_progress) {
    const size_t block_size =
        std::min<size_t>(Max_Block_Size, std::max<size_t>(identity_.max_block, 16));
    const size_t window = std::min<size_t>(timing_.window, std::max<uint16_t>(identity_.window, 1));
    const size_t blocks = (expected.size() + block_size - 1) / block_size;
    return Exchange(
        blocks, window,
        [&](size_t index) {
            Read_Request read;
            read.bank_type = operation.bank_type;
            read.memory_type = operation.memory_type;
            read.address = address + static_cast<uint32_t>(index * block_size);
            read.length =
                static_cast<uint16_t>(std::min(block_size, expected.size() - index * block_size));
            return To_Device(Message_Type::Read, Encode_Payload(read));
        },
        [&](size_t index, const Message& reply) -> Step {
            if (reply.status != Status_Code::Ok)
                return {Step::Fail,
                        "The device refused to read back " +
                            Hex_Address(address + static_cast<uint32_t>(index * block_size)) +
                            ": " + std::string(Status_Text(reply.status))};
            std::optional<Read_Reply> data = Decode_Read_Reply(reply.payload);
            const size_t offset = index * block_size;
            const size_t length = std::min(block_size, expected.size() - offset);
            // A reply for another address, of another length or with a wrong CRC-32 counts as
            // damaged, and the block is asked for again.
            if (!data || data->address != address + offset || data->data.size() != length ||
                Crc32(data->data) != data->crc)
                return {Step::Retry, "the device's read-back answers are damaged"};
            const auto wanted = expected.subspan(offset, length);
            const auto differs = std::mismatch(wanted.begin(), wanted.end(), data->data.begin());
            if (differs.first != wanted.end()) {
                // The file offset of the first differing byte: in 256-byte blocks, block 2
                // differing at its sixth byte gives 2 × 256 + 5 = 517.
                const size_t at = offset + static_cast<size_t>(differs.first - wanted.begin());
                return {Step::Fail,
                        "Read-back differs at " + Hex_Address(address + static_cast<uint32_t>(at)) +
                            ": the device holds " + Hex(*differs.second, 2) + ", the file " +
                            Hex(*differs.first, 2) + ". The area stays marked invalid."};
            }
            if (count_progress)
                Add_Progress(length);
            return {};
        },
        "the read-back", timing_.max_tries);
}

Outcome Updater::Small_Write(Message_Type type, uint32_t address, uint8_t command,
                             const Bytes& data, const std::string& what) {
    return Exchange_Single(
        To_Device(type, Encode_Payload(update::Small_Write{address, command, data})),
        [&](const Message& reply) -> Step {
            if (reply.status != Status_Code::Ok)
                return {Step::Fail, "The device refused " + what + ": " +
                                        std::string(Status_Text(reply.status))};
            return {};
        },
        what, 0, false);
}

// Returns, in words, why the operation cannot go to this device, or empty text when it can. The
// list of all areas is used only in the message.
std::string Updater::Check_Fits(const Job_Operation& operation, size_t size,
                                const Device_Identity& identity) const {
    std::string areas;
    const Memory_Area* fitting = nullptr;
    for (const Memory_Area& area : identity.areas) {
        areas += std::string(areas.empty() ? "" : ", ") + std::string(Area_Name(area.id)) + " at " +
                 Hex_Address(area.start) + " (bank type " + std::to_string(area.bank_type) +
                 ", up to " + std::to_string(area.capacity) + " bytes)";
        // An area must match bank type, memory type and start address exactly; when several do,
        // the last one is used.
        if (area.bank_type == operation.bank_type && area.memory_type == operation.memory_type &&
            area.start == operation.start_address)
            fitting = &area;
    }
    const std::string file = Utf8_From_Path(operation.file.filename());
    if (fitting == nullptr)
        return "The device has no memory area of bank type " + std::to_string(operation.bank_type) +
               " and memory type " + std::to_string(operation.memory_type) + " at " +
               Hex_Address(operation.start_address) + " for " + file + "; its areas are " + areas +
               ".";
    if (size > fitting->capacity)
        return file + " (" + std::to_string(size) + " bytes) does not fit the device's " +
               std::string(Area_Name(fitting->id)) + " (" + std::to_string(fitting->capacity) +
               " bytes).";
    if (operation.write_css && operation.css_address != identity.css_address)
        return "The job writes the command-and-status byte at " +
               Hex_Address(operation.css_address) + ", but the device keeps it at " +
               Hex_Address(identity.css_address) + ".";
    // The internal data must lie wholly inside the device's area: with 0x40 bytes at 0x100, 32
    // bytes at 0x120 end at 0x140 and fit, while 33 bytes do not.
    if (operation.write_internal_data &&
        (operation.wid_address < identity.internal_address ||
         operation.wid_address + operation.wid_data.size() >
             uint64_t{identity.internal_address} + identity.internal_size))
        return "The job writes internal data at " + Hex_Address(operation.wid_address) +
               ", outside the device's internal data area " +
               Hex_Address(identity.internal_address) + " (" +
               std::to_string(identity.internal_size) + " bytes).";
    // Both internal data and protection require the job's protected-area address to match the
    // device's.
    if ((operation.write_internal_data || operation.protection_enabled) &&
        job_.address_protection != identity.protection_address)
        return "The job's protected area starts at " + Hex_Address(job_.address_protection) +
               ", the device's at " + Hex_Address(identity.protection_address) + ".";
    return {};
}

// Every device of the job names itself, and every operation is checked against its memory
// map, before the first byte is written anywhere.
Outcome Updater::Check_Devices() {
    // Each device, identified by its boot endpoint, is greeted once, however many operations it
    // has.
    std::vector<Endpoint> checked;
    for (size_t i = 0; i < job_.operations.size(); ++i) {
        const Job_Operation& operation = job_.operations[i];
        if (std::find(checked.begin(), checked.end(), operation.boot) != checked.end())
            continue;
        checked.push_back(operation.boot);
        Device_Identity identity;
        Outcome outcome = Hello(operation, identity);
        if (!outcome.ok())
            return outcome;
        events_.Log("Device " + Device_Text() + ": " + identity.model + ", boot loader " +
                    std::to_string(identity.boot_major) + "." +
                    std::to_string(identity.boot_minor) + ", " +
                    (identity.mode == Device_Mode::Boot ? "in its boot loader"
                                                        : "running its application") +
                    ".");
        // No earlier operation can use this device, since i is its first, so scanning from i
        // covers all of its operations.
        for (size_t j = i; j < job_.operations.size(); ++j) {
            if (!(job_.operations[j].boot == operation.boot))
                continue;
            const std::string problem = Check_Fits(job_.operations[j], files_[j].size(), identity);
            if (!problem.empty())
                return Outcome::Fail("Operation " + std::to_string(j + 1) + ": " + problem +
                                     " Nothing was written.");
        }
    }
    return {};
}

// Performs one operation from its hello to its last step; Run calls it again when it returns
// Restart.
Outcome Updater::Try_Operation(size_t index) {
    const Job_Operation& operation = job_.operations[index];
    Device_Identity identity;
    Outcome outcome = Hello(operation, identity);
    if (!outcome.ok())
        return outcome;
    if (operation.go_to_app_before) {
        if (identity.mode == Device_Mode::Application) {
            events_.Log("The application already runs.");
        } else if (!(outcome = Start_Application("before the operation")).ok()) {
            return outcome;
        }
    }
    // Writes go to the boot loader only: a device found running its application is asked to
    // restart into it, whatever the job says.
    if (operation.go_to_boot_before || identity_.mode == Device_Mode::Application)
        if (!(outcome = Enter_Boot(operation)).ok())
            return outcome;
    // The protection codes are tried before the file is written whenever the operation asks for
    // protection.
    if (operation.protection_enabled)
        if (!(outcome = Unlock_Protection()).ok())
            return outcome;
    if (!(outcome = Write_File(operation, files_[index])).ok())
        return outcome;
    if (operation.write_css) {
        if (!(outcome = Small_Write(Message_Type::Write_CSS, operation.css_address,
                                    operation.css_command, {}, "the command-and-status byte"))
                 .ok())
            return outcome;
        events_.Log("Command " + Hex(operation.css_command, 2) + " written to " +
                    Hex_Address(operation.css_address) + ".");
    }
    // Internal data needs the protected area unlocked whatever protection_enabled says, and its
    // read-back does not count as progress.
    if (operation.write_internal_data) {
        if (!(outcome = Unlock_Protection()).ok())
            return outcome;
        if (!(outcome = Small_Write(Message_Type::Write_Internal, operation.wid_address,
                                    operation.wid_command, operation.wid_data, "the internal data"))
                 .ok())
            return outcome;
        if (operation.read_back)
            if (!(outcome = Read_Back(operation, operation.wid_address, operation.wid_data, false))
                     .ok())
                return outcome;
        events_.Log(std::to_string(operation.wid_data.size()) +
                    " bytes of internal data written at " + Hex_Address(operation.wid_address) +
                    ".");
    }
    if (operation.go_to_app_after)
        if (!(outcome = Start_Application("after the operation")).ok())
            return outcome;
    return {};
}

// Reads every file before any device is contacted, then runs the device check and the operations.
// Each operation that returns Restart is begun again, up to timing.restarts times.
Update_Result Updater::Run() {
    Update_Result result;
    start_ = Clock::now();
    for (const Job_Operation& operation : job_.operations) {
        // One unreadable file fails the whole run with nothing sent.
        Result<std::string> bytes = Read_Whole_File(operation.file);
        if (!bytes) {
            result.message = bytes.error().Describe() + ". Nothing was written.";
            return result;
        }
        files_.emplace_back(bytes->begin(), bytes->end());
        progress_.total += files_.back().size() * (operation.read_back ? 2 : 1);
    }
    progress_.operations = job_.operations.size();

    auto finish = [&](Update_Outcome kind, std::string message) {
        result.outcome = kind;
        result.message = std::move(message);
        result.retransmissions = retransmissions_;
        result.damaged = damaged_;
        events_.Log(result.message);
        return result;
    };

    Outcome outcome = Check_Devices();
    for (size_t index = 0; outcome.ok() && index < job_.operations.size(); ++index) {
        const Job_Operation& operation = job_.operations[index];
        const uint64_t done_before = progress_.done;
        // Counts restarts: with timing.restarts at 2, an operation is begun at most three times.
        for (int attempt = 0;; ++attempt) {
            progress_.operation = index;
            progress_.operation_done = 0;
            progress_.operation_total = files_[index].size() * (operation.read_back ? 2 : 1);
            // Each attempt resets the overall count to where the operation began, taking back what
            // a forgotten attempt had counted.
            progress_.done = done_before;
            events_.Log("Operation " + std::to_string(index + 1) + " of " +
                        std::to_string(job_.operations.size()) + ": " + File_Name(index) + " (" +
                        std::to_string(files_[index].size()) + " bytes) to " +
                        Hex_Address(operation.start_address) + ".");
            Report_Progress(true);
            outcome = Try_Operation(index);
            // Only Restart repeats. Any other outcome leaves the loop, and one that is not Ok also
            // stops the operations after it.
            if (outcome.kind != Outcome::Restart)
                break;
            if (attempt >= timing_.restarts) {
                outcome = Outcome::Fail("Operation " + std::to_string(index + 1) +
                                        " failed: " + outcome.message + ", " +
                                        std::to_string(attempt + 1) + " times.");
                break;
            }
            events_.Log("The operation starts again: " + outcome.message + ".");
        }
        Report_Progress(true);
    }

    if (outcome.kind == Outcome::Cancelled)
        return finish(Update_Outcome::Cancelled,
                      "Cancelled. An area whose write was begun stays marked invalid on the "
                      "device until it is written again.");
    if (!outcome.ok())
        return finish(Update_Outcome::Failed, outcome.message);
    std::string message = "Update complete: " + std::to_string(job_.operations.size()) +
                          (job_.operations.size() == 1 ? " operation" : " operations") + " in " +
                          Duration_Text(Since(start_));
    if (retransmissions_ > 0)
        message += ", " + std::to_string(retransmissions_) + " datagrams sent again";
    return finish(Update_Outcome::Done, message + ".");
}

} // namespace

// Derives every time-out from one initial value: 200 ms gives a 20 ms minimum, a 1600 ms maximum
// and a 10 s boot wait. Fields not set here keep their defaults.
Transfer_Timing Transfer_Timing::From_Initial(milliseconds initial, int tries) {
    Transfer_Timing timing;
    timing.initial_timeout = initial;
    timing.min_timeout = std::max(milliseconds(1), initial / 10);
    timing.max_timeout = initial * 8;
    timing.max_tries = tries;
    timing.hello_tries = tries;
    timing.boot_wait = initial * 50;
    return timing;
}

// Each call makes a fresh Updater, so every run has its own session number and its own counts.
Update_Result Run_Update(const Update_Job& job, Datagram_Link& link, const Transfer_Timing& timing,
                         Update_Events& events, const std::atomic<bool>& cancel) {
    return Updater(job, link, timing, events, cancel).Run();
}

int Updater_Exit_Code(Update_Outcome outcome) {
    switch (outcome) {
    case Update_Outcome::Done:
        return Updater_Exit_Done;
    case Update_Outcome::Cancelled:
        return Updater_Exit_Cancelled;
    case Update_Outcome::Failed:
        break;
    }
    return Updater_Exit_Failed;
}

Update_Result Run_Update_Over_Udp(const Update_Job& job, const Transfer_Timing& timing,
                                  const Fault_Settings& faults, Update_Events& events,
                                  const std::atomic<bool>& cancel) {
    // Address and port 0 leave the choice of local address and port to the system. A socket that
    // cannot open gives a logged Failed result with nothing sent.
    Result<Udp_Socket> socket = Udp_Socket::Open({0, 0});
    if (!socket) {
        Update_Result result;
        result.message = socket.error().Describe() + ". Nothing was written.";
        events.Log(result.message);
        return result;
    }
    Udp_Link udp(socket.value());
    if (!faults.Any())
        return Run_Update(job, udp, timing, events, cancel);
    Faulty_Link faulty(udp, faults);
    return Run_Update(job, faulty, timing, events, cancel);
}

// Durations under a minute are shown as seconds with one decimal, 3140 ms as "3.1 s"; longer ones
// as minutes and two-digit seconds, 125400 ms as "2 min 05 s". Negative durations print as zero.
std::string Duration_Text(milliseconds duration) {
    char text[32];
    const long long ms = std::max<long long>(duration.count(), 0);
    if (ms < 60000)
        std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
    else
        std::snprintf(text, sizeof text, "%lld min %02lld s", ms / 60000, (ms / 1000) % 60);
    return text;
}

// Percentages are whole numbers rounded down, so 999 of 1000 bytes shows 99%. The time left is
// appended only once there is one.
std::string Progress_Text(const Update_Progress& progress) {
    auto percent = [](uint64_t done, uint64_t total) {
        return total == 0 ? 100 : static_cast<int>(done * 100 / total);
    };
    std::string text = "operation " + std::to_string(progress.operation + 1) + "/" +
                       std::to_string(progress.operations) + "  " +
                       std::to_string(percent(progress.operation_done, progress.operation_total)) +
                       "%  overall " + std::to_string(percent(progress.done, progress.total)) + "%";
    if (progress.remaining)
        text += "  " + Duration_Text(*progress.remaining) + " left";
    return text;
}

} // namespace zr9
