/*
 * Supplies one shared steady clock and a ping check that sends echo requests one at a time until
 * enough replies with data arrive or an overall time bound passes. Each request is awaited by
 * polling the client, sleeping a step and running the caller's event handler between polls.
 */
#include "update/reachability.h"

#include <thread>

namespace zr9 {

namespace {

class System_Clock final : public Tick_Clock {
public:
    std::chrono::milliseconds Now() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
    void Sleep(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(duration);
    }
};

} // namespace

// A single static instance serves every caller; Now counts from the steady clock's epoch, so only
// differences mean anything.
Tick_Clock& System_Tick_Clock() {
    static System_Clock clock;
    return clock;
}

void Ping_Check::PingReply(const Echo_Reply& reply) {
    ping_res = reply.Bytes_Received > 0 ? Ping_Reply_With_Data : Ping_Reply_Without_Data;
}

bool Ping_Check::Send_Ping(std::string_view target, const Echo_Client_Opener& open_client,
                           Tick_Clock& clock, const std::function<void()>& process_events) {
    // Reset first, so that an early return leaves no result from an earlier check.
    ping_res = Ping_No_Reply_Yet;
    const auto start = clock.Now();
    const auto address = Parse_IPv4_Text(target);
    if (!address)
        return false;
    auto client = open_client();
    if (!client)
        return false;

    int good_replies = 0;
    for (;;) {
        const auto attempt = clock.Now();
        if (!(*client)->Send(*address, target))
            return false;
        // Every request gets exactly one outcome, so that a late reply never speaks for the
        // next request; the windows stay drawn while it is awaited.
        for (;;) {
            auto reply = (*client)->Receive();
            if (!reply)
                return false;
            if (*reply) {
                PingReply(**reply);
                break;
            }
            // A request unanswered past its bound counts as a reply without data.
            if (clock.Now() - attempt > Ping_Attempt_Bound) {
                PingReply(Echo_Reply{});
                break;
            }
            clock.Sleep(Ping_Wait_Step);
            if (process_events)
                process_events();
        }
        // Only replies with data count toward the required number. The overall bound is tested
        // after each full attempt, so a check can outlast it by about one attempt's wait.
        if (ping_res == Ping_Reply_With_Data && ++good_replies >= Ping_Good_Replies)
            break;
        if (clock.Now() - start > Ping_Check_Bound)
            break;
    }
    // The result reflects the last attempt alone.
    return ping_res == Ping_Reply_With_Data;
}

} // namespace zr9
