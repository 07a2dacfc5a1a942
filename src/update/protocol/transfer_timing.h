// Every bound of an update's exchanges with the device, in one place so that tests run with
// short ones.
#pragma once

#include <chrono>
#include <cstddef>

namespace zr9 {

struct Transfer_Timing {
    std::chrono::milliseconds initial_timeout{200}; // before the first round-trip is measured
    std::chrono::milliseconds min_timeout{20};
    std::chrono::milliseconds max_timeout{2000}; // the back-off doubles up to this
    int max_tries = 10;                          // sends of one request before giving up
    int hello_tries = 6;                         // the same for the first contact
    std::chrono::milliseconds boot_wait{10000};  // for the boot loader after a go-to-boot
    // How often the boot loader is asked whether it is up while the device restarts: short and
    // fixed, since the boot loader answers as soon as it runs, and a request that waits out a
    // growing time-out would hold the update up to that time-out past the restart.
    std::chrono::milliseconds boot_poll{2}; // two hellos of 216 bytes each time: 216 kB/s at most
    int restarts = 3;                       // of one operation after the device restarted
    size_t window = 64;                     // requests in flight
    std::chrono::milliseconds progress_interval{100};
    // How long in all the updater waits for a device that takes no session after wrong
    // protection codes (someone else's guesses): twice the device's longest hold.
    std::chrono::milliseconds session_hold_wait{120000};

    // All bounds scaled from one initial time-out, as the --retry-ms option sets them.
    static Transfer_Timing From_Initial(std::chrono::milliseconds initial, int tries);
};

} // namespace zr9
