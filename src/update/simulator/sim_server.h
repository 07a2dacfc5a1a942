// zr9sim's network side: the device model behind three UDP ports (boot loader, secondary boot
// loader, application), with the fault options on both directions and the memory dumps.
#pragma once

#include "common/result.h"
#include "update/protocol/fault_injection.h"
#include "update/protocol/udp_socket.h"
#include "update/protocol/update_protocol.h"
#include "update/simulator/device_memory.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace zr9 {

struct Sim_Options {
    uint32_t listen = Loopback_Address;
    uint16_t boot_port = update::Boot_Port; // 0: any free port
    uint16_t sec_port = update::Boot_Port_Secondary;
    uint16_t app_port = update::Application_Port;
    Fault_Settings faults; // on every datagram in and out
    Device_Config device;
    std::filesystem::path firmware; // preloaded as a valid, approved firmware when set
    std::filesystem::path dump_dir; // firmware.bin, bank1.bin, bank2.bin after each commit
};

class Sim_Server {
public:
    using Log_Function = std::function<void(const std::string&)>;

    static Result<std::unique_ptr<Sim_Server>> Start(const Sim_Options& options, Log_Function log);

    // Serves until `stop` is set; looks at it at least every 100 ms.
    void Run(const std::atomic<bool>& stop);

    Endpoint boot() const { return ports_[0].socket.Local(); }
    Endpoint secondary() const { return ports_[1].socket.Local(); }
    Endpoint application() const { return ports_[2].socket.Local(); }
    // "zr9sim listening on 127.0.0.1 boot 2008 secondary 2007 application 10000"
    std::string Ports_Line() const;

    // Not to be touched while Run() runs on another thread.
    const Device_Model& device() const { return device_; }
    // See Device_Model::Hold_Memory; before Run().
    void Hold_Memory() { device_.Hold_Memory(); }

private:
    struct Port {
        Udp_Socket socket;
        Device_Model::Port_Role role;
        Fault_Injector in;
        Fault_Injector out;
    };

    Sim_Server(const Sim_Options& options, Log_Function log, std::vector<Port> ports);
    // The device's answers to one datagram, with the outgoing faults, appended to `replies`.
    void Deliver(Port& port, const Datagram& datagram, std::chrono::steady_clock::time_point now,
                 std::vector<Datagram>& replies);
    // Sends `replies` and empties it, then writes the dumps a commit asked for.
    void Answer(Port& port, std::vector<Datagram>& replies);
    void Send(Port& port, const std::vector<Datagram>& datagrams);
    void Dump() const;

    Sim_Options options_;
    Log_Function log_;
    std::vector<Port> ports_;
    Device_Model device_;
    bool dump_pending_ = false;
};

} // namespace zr9
