// A clock that moves only when slept on, and an echo client that answers from a script
// instead of the network: the device check runs whole, bounds and all, in no time, and
// nothing leaves the machine.
#pragma once

#include "update/echo_client.h"
#include "update/reachability.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zr9::test {

class Fake_Clock : public Tick_Clock {
public:
    std::chrono::milliseconds now{1000000};
    int sleeps = 0;

    std::chrono::milliseconds Now() override { return now; }
    void Sleep(std::chrono::milliseconds duration) override {
        now += duration;
        ++sleeps;
    }
};

// What the fake device does with one request.
struct Fake_Answer {
    enum Kind { Reply, Silence, Send_Fails, Receive_Fails };
    Kind kind = Reply;
    int after_polls = 0; // reads that find nothing before the reply is there
};
inline constexpr Fake_Answer Reply{Fake_Answer::Reply};
inline constexpr Fake_Answer Silence{Fake_Answer::Silence};
inline Fake_Answer Reply_After(int polls) {
    return {Fake_Answer::Reply, polls};
}

struct Fake_Network {
    // One answer per request, in order; the last one goes on for every later request.
    std::vector<Fake_Answer> answers{Reply};
    bool open_fails = false;
    int opened = 0;
    std::vector<std::string> targets; // the address of every request sent
    std::vector<std::string> data;
    std::function<void()> on_send;

    Echo_Client_Opener Opener();
};

class Fake_Echo_Client : public Echo_Client {
public:
    explicit Fake_Echo_Client(Fake_Network& network) : network_(network) {}

    Status Send(const IPv4_Address& target, std::string_view data) override {
        const std::size_t request = network_.targets.size();
        answer_ = network_.answers[std::min(request, network_.answers.size() - 1)];
        if (answer_.kind == Fake_Answer::Send_Fails)
            return Error{"Network is unreachable", {}, 0};
        network_.targets.push_back(std::to_string(target[0]) + "." + std::to_string(target[1]) +
                                   "." + std::to_string(target[2]) + "." +
                                   std::to_string(target[3]));
        network_.data.emplace_back(data);
        if (network_.on_send)
            network_.on_send();
        polls_ = 0;
        pending_ = true;
        return {};
    }

    Result<std::optional<Echo_Reply>> Receive() override {
        if (answer_.kind == Fake_Answer::Receive_Fails)
            return Error{"Connection reset", {}, 0};
        if (!pending_ || answer_.kind != Fake_Answer::Reply || polls_++ < answer_.after_polls)
            return std::optional<Echo_Reply>();
        pending_ = false;
        const std::string& data = network_.data.back();
        return std::optional<Echo_Reply>(Echo_Reply{8 + data.size(), data});
    }

private:
    Fake_Network& network_;
    Fake_Answer answer_;
    int polls_ = 0;
    bool pending_ = false;
};

inline Echo_Client_Opener Fake_Network::Opener() {
    return [this]() -> Result<std::unique_ptr<Echo_Client>> {
        if (open_fails)
            return Error{"Operation not permitted", {}, 0};
        ++opened;
        return std::unique_ptr<Echo_Client>(std::make_unique<Fake_Echo_Client>(*this));
    };
}

} // namespace zr9::test
