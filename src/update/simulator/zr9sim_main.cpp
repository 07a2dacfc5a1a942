// zr9sim: a ZR9 on this machine, so that the Ethernet updater has a device to talk to. It
// listens on 127.0.0.1 unless told otherwise and serves until interrupted.
#include "common/command_line.h"
#include "common/utf8_path.h"
#include "update/simulator/sim_server.h"

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Set by the signal handler and read by Run; being atomic lets the handler and the serving loop
// share it.
std::atomic<bool> stop_requested{false};

// The handler only sets the flag, so Run returns within about 100 ms and main can log and exit
// with status 0.
extern "C" void On_Signal(int) {
    stop_requested = true;
}

constexpr const char* Usage =
    "Usage: zr9sim [options]\n"
    "  --listen ADDRESS        IPv4 address to listen on (default 127.0.0.1)\n"
    "  --boot-port N           boot loader port (default 2008; 0: any free port)\n"
    "  --sec-port N            secondary boot loader port (default 2007; 0: any)\n"
    "  --app-port N            application port (default 10000; 0: any)\n"
    "  --dump DIR              write firmware.bin, bank1.bin, bank2.bin after each commit\n"
    "  --firmware FILE         start with this firmware installed and approved\n"
    "  --application           start running the application (needs --firmware)\n"
    "  --model NAME            the model the device names (default ZR9)\n"
    "  --restart-time MS       from a go-to-boot request to the boot loader (default 50)\n"
    "  --reboot-after N        restart once after N accepted blocks\n"
    "  --reboot-time MS        silence while restarting (default 100)\n"
    "  --protection-code N     the code that opens a session (default 0x5E6; 0x for hex)\n"
    "  --quiet                 print only the line with the ports\n";

// True only when the whole text is a number that fits T; "12x", "" and values out of range fail.
template <typename T> bool Read_Number(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Prints the message and then the full usage, including the fault options, and gives exit status 2
// for main to return.
int Usage_Error(const std::string& message) {
    std::fprintf(stderr, "zr9sim: %s\n%s%s", message.c_str(), Usage, zr9::Fault_Options_Usage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    zr9::Use_Byte_Exact_Console();
    const std::vector<std::string> args = zr9::Utf8_Arguments(argc, argv);
    zr9::Sim_Options options;
    bool quiet = false;
    // Every option except --help, --application and --quiet takes the next argument as its value.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view name = args[i];
        if (name == "--help" || name == "-h") {
            std::printf("%s%s", Usage, zr9::Fault_Options_Usage);
            return 0;
        }
        if (name == "--application") {
            options.device.start_in_application = true;
            continue;
        }
        if (name == "--quiet") {
            quiet = true;
            continue;
        }
        // A last argument with no value after it is either a valued option missing its value or an
        // unknown name, so both cases share one message.
        if (i + 1 >= args.size())
            return Usage_Error(std::string(name) + " needs a value, or is unknown");
        const std::string_view value = args[++i];
        // Fault options are tried first. An error ends the program, true means the option was
        // consumed, and false means the option is one of those handled below.
        zr9::Result<bool> fault = zr9::Read_Fault_Option(name, value, options.faults);
        if (!fault)
            return Usage_Error(fault.error().message);
        if (*fault)
            continue;
        // The value is read as unsigned once for every numeric option; the lambdas and branches
        // below check numeric and the range.
        unsigned number = 0;
        const bool numeric = Read_Number(value, number);
        auto port = [&](uint16_t& target) {
            // A port is any number up to 65535, so 0 is accepted and 70000 is refused.
            if (!numeric || number > 65535)
                return false;
            target = static_cast<uint16_t>(number);
            return true;
        };
        auto milliseconds = [&](std::chrono::milliseconds& target) {
            target = std::chrono::milliseconds(number);
            return numeric;
        };
        bool ok = true;
        if (name == "--listen") {
            const auto address = zr9::Parse_Ipv4(value);
            ok = address.has_value();
            // A bad address leaves listen at 0, but ok is false and the program exits before
            // listen is used.
            options.listen = address.value_or(0);
        } else if (name == "--boot-port") {
            ok = port(options.boot_port);
        } else if (name == "--sec-port") {
            ok = port(options.sec_port);
        } else if (name == "--app-port") {
            ok = port(options.app_port);
        } else if (name == "--dump") {
            options.dump_dir = zr9::Path_From_Utf8(value);
        } else if (name == "--firmware") {
            options.firmware = zr9::Path_From_Utf8(value);
        } else if (name == "--model") {
            options.device.model = std::string(value);
        } else if (name == "--restart-time") {
            ok = milliseconds(options.device.restart_time);
        } else if (name == "--reboot-after") {
            // number is 0 when the text is not numeric, and ok then ends the program.
            options.device.reboot_after_blocks = number;
            ok = numeric;
        } else if (name == "--reboot-time") {
            ok = milliseconds(options.device.reboot_time);
        } else if (name == "--protection-code") {
            // A 0x or 0X prefix switches to base 16, so "0x10" reads as 16 and "10" reads as 10.
            const bool hex = value.starts_with("0x") || value.starts_with("0X");
            const std::string_view digits = hex ? value.substr(2) : value;
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(),
                                options.device.protection_code, hex ? 16 : 10);
            // A bare "0x" leaves no digits and is refused, as is any text after the digits.
            ok = !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
        } else {
            return Usage_Error("unknown option " + std::string(name));
        }
        if (!ok)
            return Usage_Error("the value \"" + std::string(value) + "\" of " + std::string(name) +
                               " does not fit");
    }
    // This is checked after every option has been read, so the order of the options on the command
    // line does not matter.
    if (options.device.start_in_application && options.firmware.empty())
        return Usage_Error("--application needs --firmware: without firmware no application runs");

    // quiet is captured by value, so --quiet silences the server's log lines but not the ports
    // line printed below.
    auto log = [quiet](const std::string& line) {
        if (quiet)
            return;
        std::printf("zr9sim: %s\n", line.c_str());
        std::fflush(stdout);
    };
    zr9::Result<std::unique_ptr<zr9::Sim_Server>> server = zr9::Sim_Server::Start(options, log);
    if (!server) {
        std::fprintf(stderr, "zr9sim: %s\n", server.error().Describe().c_str());
        return 1;
    }
    (*server)->Hold_Memory();
    // The ports line is flushed before serving, so a process reading stdout learns the real ports,
    // including any that 0 let the system choose.
    std::printf("%s\n", (*server)->Ports_Line().c_str());
    std::fflush(stdout);
    // Handlers are installed only once the server has started; before this, an interrupt ends the
    // process in the default way.
    std::signal(SIGINT, On_Signal);
    std::signal(SIGTERM, On_Signal);
    (*server)->Run(stop_requested);
    // Printed only when --quiet was not given.
    log("Stopped.");
    return 0;
}
