// Simulates a disk that runs full in the middle of a write, for root too: the process's file
// size limit is lowered, so writes beyond it fail with EFBIG instead of a signal.
#pragma once

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>

#define ZR9_CAN_SIMULATE_SHORT_DISK 1

namespace zr9::test {

class Short_Disk {
public:
    explicit Short_Disk(rlim_t bytes_allowed) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = previous_;
        lowered.rlim_cur = bytes_allowed;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~Short_Disk() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    Short_Disk(const Short_Disk&) = delete;
    Short_Disk& operator=(const Short_Disk&) = delete;

private:
    rlimit previous_{};
    void (*previous_handler_)(int) = nullptr;
};

} // namespace zr9::test
#endif
