// The simulator's server on a thread of the test, on 127.0.0.1 with free ports.
#pragma once

#include "update/protocol/udp_socket.h"
#include "update/simulator/sim_server.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace zr9::test {

class Sim_Thread {
public:
    // Every port option is zeroed before Start, and the ports in use are read back from the server
    // by boot_port() and the two getters beside it.
    explicit Sim_Thread(Sim_Options options) {
        options.boot_port = options.sec_port = options.app_port = 0;
        Result<std::unique_ptr<Sim_Server>> started =
            Sim_Server::Start(options, [this](const std::string& line) {
                // log() reads log_ from the test's thread, so every append takes mutex_.
                std::lock_guard lock(mutex_);
                log_ += line + "\n";
            });
        // On failure no thread starts and server_ stays null, so started() is false and the port
        // getters must not be called.
        if (!started) {
            error_ = started.error().Describe();
            return;
        }
        server_ = std::move(started).value();
        thread_ = std::thread([this] { server_->Run(stop_); });
    }
    ~Sim_Thread() { Stop(); }
    Sim_Thread(const Sim_Thread&) = delete;
    Sim_Thread& operator=(const Sim_Thread&) = delete;

    bool started() const { return server_ != nullptr; }
    const std::string& error() const { return error_; }

    // A second call, or one after a failed start, only sets stop_, because that thread is no
    // longer or never was joinable.
    void Stop() {
        // Set before the wake-up datagram so the woken server already sees it.
        stop_ = true;
        if (!thread_.joinable())
            return;
        // A datagram wakes the server at once, instead of at its next look at `stop`.
        if (Result<Udp_Socket> waker = Udp_Socket::Open({Loopback_Address, 0}))
            waker.value().Send_To(server_->boot(), {});
        thread_.join();
    }
    uint16_t boot_port() const { return server_->boot().port; }
    uint16_t secondary_port() const { return server_->secondary().port; }
    uint16_t application_port() const { return server_->application().port; }
    // After Stop() only.
    const Device_Model& device() const { return server_->device(); }
    // Returns a copy taken under the lock, because the server thread may still be appending.
    std::string log() {
        std::lock_guard lock(mutex_);
        return log_;
    }

private:
    std::unique_ptr<Sim_Server> server_;
    std::string error_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string log_;
};

} // namespace zr9::test
