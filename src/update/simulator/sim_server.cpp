/*
 * Runs a simulated device model behind three UDP ports. Start opens the ports in boot, secondary,
 * application order, gives each an incoming and an outgoing fault injector, builds the server and
 * can preload firmware. Run loops: it ticks the device model, releases held-back datagrams, waits
 * on every socket until the next timed event, then reads batches and passes them through the
 * incoming faults to the device model and its answers through the outgoing faults. A commit inside
 * the device model only sets dump_pending_, and Answer writes the dump files after that batch's
 * replies have been sent.
 */
#include "update/simulator/sim_server.h"

#include "common/atomic_file.h"

#include <algorithm>

namespace zr9 {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

Result<std::unique_ptr<Sim_Server>> Sim_Server::Start(const Sim_Options& options,
                                                      Log_Function log) {
    // This order fixes the order of ports_, which boot(), secondary() and application() read by
    // index 0, 1 and 2.
    const struct {
        uint16_t port;
        Device_Model::Port_Role role;
    } wanted[] = {{options.boot_port, Device_Model::Port_Role::Boot},
                  {options.sec_port, Device_Model::Port_Role::Boot_Secondary},
                  {options.app_port, Device_Model::Port_Role::Application}};
    std::vector<Port> ports;
    // seed advances twice per port, so for seed s the six injectors get s through s+5, each
    // multiplied by the same constant and wrapped to 64 bits; the boot port's outgoing injector,
    // for example, gets (s+1) times it.
    uint64_t seed = options.faults.seed;
    for (const auto& [port, role] : wanted) {
        // A socket that cannot be opened ends Start with that socket's error.
        Result<Udp_Socket> socket = Udp_Socket::Open({options.listen, port});
        if (!socket)
            return socket.error();
        // Each direction of each port draws its own faults, all from the one seed.
        Fault_Settings in = options.faults, out = options.faults;
        in.seed = seed++ * 0x9E3779B97F4A7C15ull;
        out.seed = seed++ * 0x9E3779B97F4A7C15ull;
        ports.push_back({std::move(socket).value(), role, Fault_Injector(in), Fault_Injector(out)});
    }
    // The constructor is private, so Start builds the server with new and hands it to a unique_ptr
    // at once.
    std::unique_ptr<Sim_Server> server(new Sim_Server(options, std::move(log), std::move(ports)));
    if (!options.firmware.empty()) {
        Result<std::string> firmware = Read_Whole_File(options.firmware);
        if (!firmware)
            return firmware.error();
        // When the device model refuses the file's bytes, Start fails with an error that names the
        // file.
        if (!server->device_.Preload_Firmware(update::Bytes(firmware->begin(), firmware->end())))
            return Error{"is empty or larger than the firmware area", options.firmware, 0};
    }
    return server;
}

Sim_Server::Sim_Server(const Sim_Options& options, Log_Function log, std::vector<Port> ports)
    : options_(options), log_(std::move(log)), ports_(std::move(ports)), device_(options.device) {
    // Device log lines reach log_ only when a log function was given.
    device_.on_log = [this](const std::string& line) {
        if (log_)
            log_(line);
    };
    // A commit only sets the flag here; Answer writes the dumps once the replies have gone out.
    device_.on_commit = [this](update::Area_Id) { dump_pending_ = true; };
}

std::string Sim_Server::Ports_Line() const {
    return "zr9sim listening on " + Ipv4_Text(boot().address) + " boot " +
           std::to_string(boot().port) + " secondary " + std::to_string(secondary().port) +
           " application " + std::to_string(application().port);
}

void Sim_Server::Send(Port& port, const std::vector<Datagram>& datagrams) {
    // An empty batch makes no system call.
    if (!datagrams.empty())
        port.socket.Send_Many(datagrams);
}

void Sim_Server::Deliver(Port& port, const Datagram& datagram, Clock::time_point now,
                         std::vector<Datagram>& replies) {
    // One datagram can yield several answers. For each answer, Pass returns the datagrams to send
    // now; those it holds back come out later through port.out.Due in Run.
    for (update::Bytes& reply : device_.Handle(port.role, datagram.peer, datagram.bytes, now))
        for (Datagram& passed : port.out.Pass({datagram.peer, std::move(reply)}, now))
            replies.push_back(std::move(passed));
}

void Sim_Server::Answer(Port& port, std::vector<Datagram>& replies) {
    Send(port, replies);
    replies.clear();
    // The commit's answer goes out first: writing the dump files to disk takes longer than
    // the updater waits for an answer on a fast network.
    if (dump_pending_) {
        dump_pending_ = false;
        Dump();
    }
}

void Sim_Server::Run(const std::atomic<bool>& stop) {
    // Pointers into ports_ stay valid because ports_ is never resized after construction.
    std::vector<Udp_Socket*> sockets;
    for (Port& port : ports_)
        sockets.push_back(&port.socket);
    // A whole window of requests is taken in at once and answered at once, in as few system
    // calls as the platform allows.
    constexpr size_t Batch = 64;
    std::vector<Datagram> arrived, replies;
    while (!stop) {
        Clock::time_point now = Clock::now();
        device_.Tick(now);
        // The loop wakes after at most 100 ms so that stop is seen, and sooner when the device
        // model has an event due. An event due in 30 ms, for example, ends the wait at 30 ms.
        Clock::time_point wake = now + std::chrono::milliseconds(100);
        if (const auto event = device_.Next_Event())
            wake = std::min(wake, *event);
        for (Port& port : ports_) {
            // Incoming datagrams held back by the fault injector reach the device once their time
            // has come.
            for (const Datagram& datagram : port.in.Due(now))
                Deliver(port, datagram, now, replies);
            for (Datagram& datagram : port.out.Due(now))
                replies.push_back(std::move(datagram));
            Answer(port, replies);
            // The earliest held-back datagram in either direction also shortens the wait.
            for (const Fault_Injector* faults : {&port.in, &port.out})
                if (const auto due = faults->Next_Due())
                    wake = std::min(wake, *due);
        }
        // Rounding up means 2.3 ms left gives a 3 ms wait, so the loop does not wake just before
        // the event and go round again for nothing.
        Udp_Socket::Wait(sockets,
                         std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()));
        for (Port& port : ports_) {
            // Each port is drained in batches of up to Batch datagrams until a receive returns
            // none, and each batch is answered before the next is read.
            for (;;) {
                arrived.clear();
                if (port.socket.Receive_Many(arrived, Batch) == 0)
                    break;
                // now is taken again for each batch, so delays count from when that batch arrived.
                now = Clock::now();
                for (Datagram& datagram : arrived)
                    for (const Datagram& passed : port.in.Pass(std::move(datagram), now))
                        Deliver(port, passed, now, replies);
                Answer(port, replies);
            }
        }
    }
}

void Sim_Server::Dump() const {
    if (options_.dump_dir.empty())
        return;
    const struct {
        update::Area_Id id;
        const char* name;
    } files[] = {{update::Area_Id::Firmware, "firmware.bin"},
                 {update::Area_Id::Bank1, "bank1.bin"},
                 {update::Area_Id::Bank2, "bank2.bin"}};
    std::error_code error;
    // An error from creating the directory is not reported here; the writes that then fail are
    // reported through log_.
    fs::create_directories(options_.dump_dir, error);
    for (const auto& [id, name] : files) {
        const Device_Model::Area_State& area = device_.Area(id);
        const fs::path file = options_.dump_dir / name;
        // A dump shows valid areas only, so that no half-written bank ever looks finished.
        if (!area.valid) {
            // A file left from an earlier commit is removed; when no such file exists, only error
            // is set.
            fs::remove(file, error);
            continue;
        }
        Status written = Write_File_Atomically(
            file,
            std::string_view(reinterpret_cast<const char*>(area.data.data()), area.data.size()));
        // A failed write is logged, and the remaining files are still written.
        if (!written && log_)
            log_(written.error().Describe());
    }
}

} // namespace zr9
