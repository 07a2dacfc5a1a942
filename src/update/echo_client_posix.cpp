// Echo requests on Linux and other POSIX systems: an ICMP datagram socket where the system
// lets every user have one, else a raw socket for root, else the system's ping program.
#ifndef _WIN32

#include "update/echo_client.h"
#include "update/echo_packet.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, which is copied for the ping process with LC_ALL removed.
extern char** environ;

namespace zr9 {

namespace {

// The error number is passed in because later calls such as Address_Text can change errno before
// the text is built.
Error System_Error(std::string_view what, int error) {
    return Error{std::string(what) + ": " + std::strerror(error), {}, 0};
}

std::string Address_Text(const IPv4_Address& address) {
    return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." +
           std::to_string(address[2]) + "." + std::to_string(address[3]);
}

// Identifiers only tell apart the clients of one process on a raw socket, which sees every
// echo reply that reaches the machine.
std::uint16_t Next_Identifier() {
    static std::atomic<unsigned> clients{0};
    // The result is truncated to 16 bits. The counter makes the clients of one process differ, and
    // the process id separates processes.
    return static_cast<std::uint16_t>(static_cast<unsigned>(getpid()) * 31u + clients++);
}

// Sends over an ICMP socket and reads without blocking. Only the reply to the latest sequence
// number ends the wait, and on a raw socket it must also carry this client's identifier. The
// client owns the socket and closes it in its destructor, so it cannot be copied.
class Socket_Client final : public Echo_Client {
public:
    Socket_Client(int socket, bool raw)
        : socket_(socket), raw_(raw), identifier_(Next_Identifier()) {}
    ~Socket_Client() override { close(socket_); }
    Socket_Client(const Socket_Client&) = delete;
    Socket_Client& operator=(const Socket_Client&) = delete;

    Status Send(const IPv4_Address& target, std::string_view data) override {
        // A new sequence number makes replies to earlier requests fail the match in Receive. It
        // wraps from 65535 to 0.
        ++sequence_;
        // Cleared first, so a failed send leaves no request for Receive to wait on.
        waiting_ = false;
        const std::vector<std::uint8_t> request = Build_Echo_Request(identifier_, sequence_, data);
        sockaddr_in destination{};
        destination.sin_family = AF_INET;
        // The address bytes are already in network order, as sin_addr holds them.
        std::memcpy(&destination.sin_addr, target.data(), target.size());
        ssize_t sent;
        // A send cut short by a signal is repeated.
        do {
            sent = sendto(socket_, request.data(), request.size(), 0,
                          reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
        } while (sent < 0 && errno == EINTR);
        if (sent < 0)
            return System_Error("Echo request to " + Address_Text(target), errno);
        waiting_ = true;
        return {};
    }

    Result<std::optional<Echo_Reply>> Receive() override {
        // 64 KiB holds any IPv4 datagram, header included.
        std::uint8_t buffer[65536];
        // Reads every datagram already queued until the match or an empty queue. Clearing waiting_
        // on the match stops later calls from reading.
        while (waiting_) {
            // MSG_DONTWAIT keeps this call from blocking, although the socket itself blocks.
            const ssize_t size = recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (size < 0) {
                if (errno == EINTR)
                    continue;
                // An empty queue means no reply yet, not an error.
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;
                return System_Error("Echo reply", errno);
            }
            // Messages too short to read, of another type, or answering an older request are
            // dropped, and the loop reads on.
            const auto message =
                Parse_Icmp_Message(std::span<const std::uint8_t>(buffer, std::size_t(size)));
            // The datagram socket's identifier is its port, chosen and checked by the kernel.
            if (!message || message->type != Icmp_Echo_Reply || message->sequence != sequence_ ||
                (raw_ && message->identifier != identifier_))
                continue;
            waiting_ = false;
            return std::optional<Echo_Reply>(Echo_Reply{message->size, std::move(message->data)});
        }
        // An empty optional: nothing matched yet, or no request is outstanding.
        return std::optional<Echo_Reply>();
    }

private:
    int socket_;
    // True for a raw socket, which receives every echo reply reaching the machine, so the
    // identifier must be checked.
    bool raw_;
    std::uint16_t identifier_;
    std::uint16_t sequence_ = 0;
    // True from a successful Send until its matching reply is read.
    bool waiting_ = false;
};

Result<std::unique_ptr<Echo_Client>> Open_Socket_Client(bool raw) {
    // SOCK_CLOEXEC keeps the socket out of programs started later, such as ping.
    const int socket_id =
        socket(AF_INET, (raw ? SOCK_RAW : SOCK_DGRAM) | SOCK_CLOEXEC, IPPROTO_ICMP);
    // The error names the mechanism, so the last refusal the caller sees says which way failed.
    if (socket_id < 0)
        return System_Error(
            Mechanism_Name(raw ? Echo_Mechanism::Raw_Socket : Echo_Mechanism::Datagram_Socket),
            errno);
    return std::unique_ptr<Echo_Client>(std::make_unique<Socket_Client>(socket_id, raw));
}

// Searches the PATH folders first, then the system folders. The first folder with an executable
// "ping" wins; an empty path means none was found.
std::filesystem::path Find_Ping_Program() {
    std::vector<std::filesystem::path> folders;
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        while (!rest.empty()) {
            // Empty entries, as from "::" or a trailing colon, are skipped rather than read as the
            // current folder.
            const std::size_t colon = rest.find(':');
            const std::string_view folder = rest.substr(0, colon);
            if (!folder.empty())
                folders.emplace_back(folder);
            // After the last entry, rest becomes empty and the loop ends.
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    // Often outside an ordinary user's PATH.
    for (const char* folder : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"})
        folders.emplace_back(folder);
    for (const auto& folder : folders) {
        const std::filesystem::path program = folder / "ping";
        // access checks execute permission for the real user.
        if (access(program.c_str(), X_OK) == 0)
            return program;
    }
    return {};
}

// One ping process per request; its output is read as it ends. A request still open when the
// next one starts, or when the client closes, ends with its process.
class Ping_Command_Client final : public Echo_Client {
public:
    explicit Ping_Command_Client(std::filesystem::path program) : program_(std::move(program)) {}
    ~Ping_Command_Client() override { Stop(); }
    Ping_Command_Client(const Ping_Command_Client&) = delete;
    Ping_Command_Client& operator=(const Ping_Command_Client&) = delete;

    Status Send(const IPv4_Address& target, std::string_view data) override {
        // A process still running for an earlier request is killed first, even when this request
        // is then refused.
        Stop();
        // Longer data could not be repeated as ping's fill pattern.
        if (data.size() > 16)
            return Error{"The ping command carries at most 16 bytes of data", {}, 0};
        const std::vector<std::string> arguments = Ping_Arguments(Address_Text(target), data);
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // Its words are read, so they must be the untranslated ones.
        std::vector<char*> envp;
        // Every LC_ALL entry is dropped, so the one appended below is the only one.
        for (char** variable = environ; *variable; ++variable)
            if (std::strncmp(*variable, "LC_ALL=", 7) != 0)
                envp.push_back(*variable);
        // Static because envp stores its address, not a copy.
        static char c_locale[] = "LC_ALL=C";
        envp.push_back(c_locale);
        envp.push_back(nullptr);

        int pipe_ends[2];
        // O_CLOEXEC keeps both ends out of the child. dup2 gives the child the write end as
        // standard output, and the copy dup2 makes stays open across exec.
        if (pipe2(pipe_ends, O_CLOEXEC) != 0)
            return System_Error("ping command", errno);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
        // Error text goes to /dev/null, so only standard output reaches the pipe.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = -1;
        const int spawned =
            posix_spawn(&child, program_.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write end so that the read end reaches end of file once ping
        // exits.
        close(pipe_ends[1]);
        if (spawned != 0) {
            close(pipe_ends[0]);
            // posix_spawn returns its error number instead of setting errno.
            return System_Error("ping command", spawned);
        }
        child_ = child;
        output_pipe_ = pipe_ends[0];
        // Output from an earlier request is dropped. The data is kept to be returned as the
        // reply's data.
        output_.clear();
        data_.assign(data);
        return {};
    }

    Result<std::optional<Echo_Reply>> Receive() override {
        // No process is running, either before the first Send or after the last request ended.
        if (output_pipe_ < 0)
            return std::optional<Echo_Reply>();
        char buffer[4096];
        for (;;) {
            // Reads until the pipe has nothing more for now. Text read stays in output_ across
            // calls, since ping writes in parts.
            const ssize_t size = read_available(buffer, sizeof buffer);
            if (size > 0) {
                output_.append(buffer, std::size_t(size));
                continue;
            }
            // The pipe is empty but ping is still running: no reply yet.
            if (size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return std::optional<Echo_Reply>();
            if (size < 0 && errno == EINTR)
                continue;
            break; // the end of its output: the process is ending
        }
        // Reaps the process and closes the pipe, so later calls return nothing until the next
        // Send.
        Stop();
        const auto bytes = Parse_Ping_Output(output_);
        if (!bytes)
            return std::optional<Echo_Reply>();
        // ping shows no data; it sent ours and counted the reply's size.
        return std::optional<Echo_Reply>(Echo_Reply{*bytes, data_});
    }

private:
    ssize_t read_available(char* buffer, std::size_t size) {
        // Set on the first read; the flag stays on the descriptor afterwards.
        const int flags = fcntl(output_pipe_, F_GETFL);
        if (!(flags & O_NONBLOCK))
            fcntl(output_pipe_, F_SETFL, flags | O_NONBLOCK);
        return read(output_pipe_, buffer, size);
    }

    void Stop() {
        if (child_ > 0) {
            // Killed even if it has already ended, then reaped so no zombie remains. waitpid is
            // repeated when a signal interrupts it.
            kill(child_, SIGKILL);
            while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
            }
            child_ = -1;
        }
        if (output_pipe_ >= 0) {
            close(output_pipe_);
            output_pipe_ = -1;
        }
    }

    std::filesystem::path program_;
    // -1 means no process is running.
    pid_t child_ = -1;
    // -1 means no pipe is open.
    int output_pipe_ = -1;
    std::string output_;
    std::string data_;
};

} // namespace

// Open_Echo_Client() tries these in this order.
std::vector<Echo_Mechanism> Platform_Echo_Mechanisms() {
    return {Echo_Mechanism::Datagram_Socket, Echo_Mechanism::Raw_Socket,
            Echo_Mechanism::Ping_Command};
}

Result<std::unique_ptr<Echo_Client>> Open_Echo_Client(Echo_Mechanism mechanism) {
    switch (mechanism) {
    case Echo_Mechanism::Datagram_Socket:
        return Open_Socket_Client(false);
    case Echo_Mechanism::Raw_Socket:
        return Open_Socket_Client(true);
    case Echo_Mechanism::Ping_Command: {
        std::filesystem::path program = Find_Ping_Program();
        if (program.empty())
            return Error{"ping command: not found", {}, 0};
        return std::unique_ptr<Echo_Client>(
            std::make_unique<Ping_Command_Client>(std::move(program)));
    }
    case Echo_Mechanism::Windows_Icmp:
        // Falls through to the error below.
        break;
    }
    return Error{std::string(Mechanism_Name(mechanism)) + ": not on this system", {}, 0};
}

} // namespace zr9

#endif
