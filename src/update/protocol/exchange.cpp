#include "update/protocol/exchange.h"

#include <algorithm>
#include <map>
#include <random>

namespace zr9::update {

using std::chrono::milliseconds;

uint32_t New_Session() {
    std::random_device random;
    const uint32_t session =
        random() ^ static_cast<uint32_t>(Clock::now().time_since_epoch().count());
    return session == 0 ? 1 : session;
}

Exchange_Engine::Exchange_Engine(Datagram_Link& link, const Transfer_Timing& timing,
                                 const std::atomic<bool>& cancel, uint32_t session,
                                 Now_Function now)
    : link_(link), timing_(timing), cancel_(cancel), now_(std::move(now)), estimate_(timing),
      session_(session) {}

std::string Not_Authorized_Text(const std::string& device, const std::string& what) {
    return "The device at " + device + " refused " + what +
           ": it no longer takes this updater's requests, because another updater opened a "
           "session with it since. An area whose write was begun stays marked invalid.";
}

Message Exchange_Engine::New_Message(Message_Type type) {
    Message message;
    message.type = type;
    message.session = session_;
    message.sequence = next_sequence_++;
    return message;
}

Status Exchange_Engine::Send(const Endpoint& to, const Bytes& bytes) {
    Status sent = link_.Send({to, bytes});
    if (sent)
        last_send_error_.clear();
    else
        last_send_error_ = sent.error().message;
    return sent;
}

std::optional<Message> Exchange_Engine::Accept(const Datagram& datagram) {
    if (datagram.peer.address != device_.address)
        return std::nullopt;
    Decoded decoded = Decode(datagram.bytes);
    if (!decoded.message) {
        ++damaged_;
        return std::nullopt;
    }
    if (!decoded.message->reply || decoded.message->session != session_)
        return std::nullopt;
    last_reply_from_ = datagram.peer;
    return std::move(decoded.message);
}

Outcome Exchange_Engine::Exchange(size_t count, size_t window,
                                  const std::function<Request(size_t)>& make,
                                  const std::function<Step(size_t, const Message&)>& on_reply,
                                  const std::string& what, int max_tries, bool cancellable) {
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
    std::map<uint32_t, Pending> pending;
    size_t next = 0, finished = 0;
    uint64_t sends = 0;
    window = std::max<size_t>(window, 1);

    auto transmit = [&](Pending& entry) {
        const Clock::time_point now = now_();
        Send(entry.to, entry.bytes);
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
    auto resend_overtaken = [&](uint64_t answered_order) {
        for (auto& [sequence, entry] : pending) {
            if (entry.fast_resends < Fast_Resends_Per_Try &&
                entry.order + Fast_Resend_Gap <= answered_order) {
                ++entry.fast_resends;
                entry.resent = true;
                ++retransmissions_;
                transmit(entry);
            }
        }
    };
    auto retry = [&](Pending& entry) {
        ++entry.tries;
        entry.fast_resends = 0;
        entry.resent = true;
        ++retransmissions_;
        transmit(entry);
    };

    while (finished < count) {
        while (pending.size() < window && next < count) {
            if (cancellable && cancel_)
                return {Outcome::Cancelled, "cancelled"};
            Request request = make(next);
            Message message = New_Message(request.type);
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
            deadline = std::min(deadline, now_() + milliseconds(50));

        // Whatever arrives, the time-outs are looked at afterwards too, so that a stream of
        // stray datagrams cannot hold off the retransmissions.
        if (std::optional<Datagram> datagram = link_.Receive(deadline)) {
            std::optional<Message> reply = Accept(*datagram);
            auto found = reply ? pending.find(reply->sequence) : pending.end();
            // Else a duplicate, or an answer to a try that was already answered.
            if (found != pending.end() && found->second.type == reply->type) {
                if (reply->version != Protocol_Version)
                    return Outcome::Fail(Version_Refused_Text(Device_Text(), reply->version));
                if (reply->status == Status_Code::No_Session)
                    return {Outcome::Restart, std::string(Status_Text(reply->status))};
                if (reply->status == Status_Code::Not_Authorized)
                    return Outcome::Fail(Not_Authorized_Text(Device_Text(), what));
                Pending& entry = found->second;
                const Step step = on_reply(entry.index, *reply);
                switch (step.kind) {
                case Step::Done: {
                    if (!entry.resent)
                        estimate_.Sample(now_() - entry.sent);
                    const uint64_t answered_order = entry.order;
                    pending.erase(found);
                    ++finished;
                    resend_overtaken(answered_order);
                    break;
                }
                case Step::Retry:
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

        const Clock::time_point now = now_();
        for (auto& [sequence, entry] : pending) {
            if (entry.deadline > now)
                continue;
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
    return {};
}

Outcome Exchange_Engine::Exchange_Single(Request request,
                                         const std::function<Step(const Message&)>& on_reply,
                                         const std::string& what, int max_tries, bool cancellable) {
    return Exchange(
        1, 1, [&](size_t) { return request; },
        [&](size_t, const Message& reply) { return on_reply(reply); }, what,
        max_tries > 0 ? max_tries : timing_.max_tries, cancellable);
}

} // namespace zr9::update
