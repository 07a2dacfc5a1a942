// Whether the device answers at an address, before the update job is written: repeated echo
// requests until two replies with data or 5000 ms, waiting in 10 ms steps during which the
// caller keeps its windows alive. The clock and the echo client come from outside, so that
// tests run the whole check in no time.
#pragma once

#include "common/result.h"
#include "update/echo_client.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

namespace zr9 {

// A request without its reply after this long counts as timed out.
inline constexpr std::chrono::milliseconds Ping_Attempt_Bound = Echo_Time_Out;
// No new request once the check has run longer than this.
inline constexpr std::chrono::milliseconds Ping_Check_Bound{5000};
inline constexpr std::chrono::milliseconds Ping_Wait_Step{10};
inline constexpr int Ping_Good_Replies = 2;

// The values of ping_res.
inline constexpr int Ping_No_Reply_Yet = 0;
inline constexpr int Ping_Reply_With_Data = 1;
inline constexpr int Ping_Reply_Without_Data = 2; // also: timed out

// Millisecond tick counts and the pause between them.
class Tick_Clock {
public:
    virtual ~Tick_Clock() = default;
    virtual std::chrono::milliseconds Now() = 0;
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

// The steady clock and a real sleep.
Tick_Clock& System_Tick_Clock();

using Echo_Client_Opener = std::function<Result<std::unique_ptr<Echo_Client>>()>;

class Ping_Check {
public:
    // The outcome of the latest request. Never reset between requests, so the latest one
    // decides; an error leaves it as it was.
    int ping_res = Ping_No_Reply_Yet;

    // Each request's one outcome; one of 0 bytes stands for a request that timed out.
    void PingReply(const Echo_Reply& reply);

    // True when the device at `target` answered: two replies with data, or the latest one
    // with data once the check has run longer than Ping_Check_Bound. The target text is also
    // the requests' data. An unusable target, a client that cannot be opened or a failing
    // request ends the check with false. `process_events` runs after every wait step.
    bool Send_Ping(std::string_view target, const Echo_Client_Opener& open_client,
                   Tick_Clock& clock, const std::function<void()>& process_events);
};

} // namespace zr9
