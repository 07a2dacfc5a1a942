#include "update/protocol/exchange.h"

#include "update/protocol/updater_texts.h"

#include <algorithm>
#include <bit>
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
                                 const Text_Source& texts, const std::atomic<bool>& cancel,
                                 uint32_t session, Now_Function now)
    : link_(link), timing_(timing), texts_(texts), cancel_(cancel), now_(std::move(now)),
      estimate_(timing), session_(session) {}

std::string Not_Authorized_Text(const std::string& device, const std::string& what,
                                const Text_Source& texts) {
    return updater_text::Worded(texts, updater_text::Not_Authorized, {device, what});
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

Status Exchange_Engine::Flush(std::vector<Datagram>& outgoing) {
    if (outgoing.empty())
        return {};
    Status sent = link_.Send_All(outgoing);
    outgoing.clear();
    if (sent)
        last_send_error_.clear();
    else
        last_send_error_ = sent.error().message;
    return sent;
}

Outcome Exchange_Engine::Exchange(size_t count, size_t window,
                                  const std::function<Request(size_t)>& make,
                                  const std::function<Step(size_t, const Message&)>& on_reply,
                                  const std::string& what, int max_tries, bool cancellable,
                                  const std::function<void(size_t)>& on_confirmed) {
    struct Pending {
        bool used = false;
        uint32_t sequence = 0;
        size_t index = 0;
        Message_Type type = Message_Type::Hello;
        Bytes bytes;
        Endpoint to;
        std::optional<Endpoint> also_to;
        int tries = 0;
        Clock::time_point sent;
        Clock::time_point deadline;
        uint64_t order = 0;   // of its last send among all sends of this exchange
        int fast_resends = 0; // in its current try
        bool resent = false;
        bool quiet = false;
    };
    window = std::max<size_t>(window, 1);
    // Quiet requests ask for an answer every quarter window, so that answers keep coming while
    // the window is still far from full.
    const size_t ask_every = std::max<size_t>(window / 4, 1);
    constexpr size_t Confirmed_Span = 64; // the bits of Step::confirmed
    // The requests in flight, each in the slot its sequence number picks. The ring is wider
    // than the window so that one request lost again and again does not hold back the next
    // ones: a new request waits only when its slot is still taken.
    const size_t capacity = std::bit_ceil(std::max<size_t>(window * 4, 16));
    std::vector<Pending> ring(capacity);
    auto slot_of = [&](uint32_t sequence) -> Pending& { return ring[sequence & (capacity - 1)]; };
    // The requests in flight lie between the oldest one still unanswered and the next sequence
    // number, never farther apart than the ring is wide (a new request waits while its slot is
    // taken): the scans below walk that span, oldest first, instead of the whole ring.
    uint32_t oldest = next_sequence_;
    auto for_each_in_flight = [&](auto&& visit) {
        auto in_flight_at = [&](uint32_t sequence) {
            const Pending& entry = slot_of(sequence);
            return entry.used && entry.sequence == sequence;
        };
        while (oldest != next_sequence_ && !in_flight_at(oldest))
            ++oldest;
        for (uint32_t sequence = oldest; sequence != next_sequence_; ++sequence)
            if (in_flight_at(sequence) && !visit(slot_of(sequence)))
                return false;
        return true;
    };
    size_t next = 0, finished = 0, in_flight = 0;
    uint64_t sends = 0;
    std::vector<Datagram> outgoing, incoming;
    outgoing.reserve(window);

    auto transmit = [&](Pending& entry) {
        const Clock::time_point now = now_();
        outgoing.push_back({entry.to, entry.bytes});
        if (entry.also_to && entry.tries > 1)
            outgoing.push_back({*entry.also_to, entry.bytes});
        entry.sent = now;
        entry.deadline = now + estimate_.For_Try(entry.tries);
        entry.order = sends++;
    };
    // A request sent again always asks for its answer: nothing later may come to confirm it.
    auto resend = [&](Pending& entry) {
        if (entry.quiet) {
            Ask_For_Answer(entry.bytes);
            entry.quiet = false;
        }
        entry.resent = true;
        ++retransmissions_;
        transmit(entry);
    };
    // A request still unanswered when one sent Fast_Resend_Gap sends after it is answered was
    // most likely lost: it goes again at once instead of holding its place in the window for a
    // whole time-out. The gap keeps a mere swap of two answers from counting as a loss. Twice
    // per try at most, and not counted as tries: on a busy machine answers can fall behind in
    // bursts, and those must neither flood the device nor use up the bound of tries.
    constexpr uint64_t Fast_Resend_Gap = 3;
    constexpr int Fast_Resends_Per_Try = 2;
    auto resend_overtaken = [&](uint64_t answered_order) {
        for_each_in_flight([&](Pending& entry) {
            if (entry.fast_resends < Fast_Resends_Per_Try &&
                entry.order + Fast_Resend_Gap <= answered_order) {
                ++entry.fast_resends;
                resend(entry);
            }
            return true;
        });
    };
    auto settle = [&](Pending& entry) {
        entry.used = false;
        entry.bytes = {};
        --in_flight;
        ++finished;
    };
    auto retry = [&](Pending& entry) {
        ++entry.tries;
        entry.fast_resends = 0;
        resend(entry);
    };

    while (finished < count) {
        while (in_flight < window && next < count && !slot_of(next_sequence_).used) {
            if (cancellable && cancel_)
                return {Outcome::Cancelled, "cancelled"};
            Request request = make(next);
            if (!request.failure.empty())
                return Outcome::Fail(std::move(request.failure));
            Message message = New_Message(request.type);
            message.payload = std::move(request.payload);
            message.data_crc = request.data_crc;
            message.quiet =
                request.may_be_quiet && (next + 1) % ask_every != 0 && next + 1 != count;
            Pending& entry = slot_of(message.sequence);
            entry = Pending{};
            entry.used = true;
            entry.sequence = message.sequence;
            entry.index = next++;
            entry.type = request.type;
            entry.bytes = Encode(message);
            entry.to = request.to;
            entry.also_to = request.also_to;
            entry.quiet = message.quiet;
            entry.tries = 1;
            transmit(entry);
            ++in_flight;
        }
        Flush(outgoing);
        if (cancellable && cancel_)
            return {Outcome::Cancelled, "cancelled"};

        Clock::time_point deadline = Clock::time_point::max();
        for_each_in_flight([&](const Pending& entry) {
            deadline = std::min(deadline, entry.deadline);
            return true;
        });
        // Short waits while cancel may come, so that Cancel is honoured without waiting out a
        // long back-off.
        if (cancellable)
            deadline = std::min(deadline, now_() + milliseconds(50));

        // Every answer waiting is taken in before anything is sent again: an answer that sat in
        // the socket behind others must not be mistaken for a loss.
        incoming.clear();
        if (std::optional<Datagram> datagram = link_.Receive(deadline)) {
            incoming.push_back(std::move(*datagram));
            link_.Receive_Waiting(incoming, capacity);
        }
        bool answered = false;
        uint64_t answered_order = 0;
        for (const Datagram& datagram : incoming) {
            std::optional<Message> reply = Accept(datagram);
            if (!reply)
                continue;
            Pending& entry = slot_of(reply->sequence);
            // Else a duplicate, or an answer to a try that was already answered.
            if (!entry.used || entry.sequence != reply->sequence || entry.type != reply->type)
                continue;
            if (reply->version != Protocol_Version)
                return Outcome::Fail(Version_Refused_Text(Device_Text(), reply->version, texts_));
            if (reply->status == Status_Code::No_Session)
                return {Outcome::Restart, Status_Text(reply->status, texts_)};
            if (reply->status == Status_Code::Not_Authorized)
                return Outcome::Fail(Not_Authorized_Text(Device_Text(), what, texts_));
            const Step step = on_reply(entry.index, *reply);
            switch (step.kind) {
            case Step::Done:
                if (!entry.resent)
                    estimate_.Sample(now_() - entry.sent);
                answered = true;
                answered_order = std::max(answered_order, entry.order);
                settle(entry);
                if (step.confirmed != 0)
                    for_each_in_flight([&](Pending& other) {
                        const size_t back = step.confirmed_below - 1 - other.index;
                        if (other.index < step.confirmed_below && back < Confirmed_Span &&
                            (step.confirmed >> back & 1) != 0) {
                            settle(other);
                            if (on_confirmed)
                                on_confirmed(other.index);
                        }
                        return true;
                    });
                break;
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
        if (answered)
            resend_overtaken(answered_order);

        // Whatever arrived, the time-outs are looked at too, so that a stream of stray
        // datagrams cannot hold off the retransmissions.
        const Clock::time_point now = now_();
        std::optional<int> silent_after;
        for_each_in_flight([&](Pending& entry) {
            if (entry.deadline > now)
                return true;
            if (entry.tries >= max_tries) {
                silent_after = entry.tries;
                return false;
            }
            retry(entry);
            return true;
        });
        if (silent_after) {
            std::string message =
                updater_text::Worded(texts_, updater_text::No_Answer_To,
                                     {Device_Text(), what, std::to_string(*silent_after)});
            if (!last_send_error_.empty())
                message += " (" + last_send_error_ + ")";
            Outcome silent = Outcome::Fail(message);
            silent.unanswered = true;
            return silent;
        }
        Flush(outgoing);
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
