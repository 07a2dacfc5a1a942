// Runs a built program for the end-to-end tests: its output read line by line while it runs,
// its exit waited for with a bound, and it is stopped when the test ends.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zr9::test {

class Child_Process {
public:
    // `environment` entries ("NAME=value") replace or add to the test's own environment.
    Child_Process(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment = {}) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> args{program.string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const bool replaced = std::any_of(environment.begin(), environment.end(), [&](auto& e) {
                return text.substr(0, text.find('=') + 1) == e.substr(0, e.find('=') + 1);
            });
            if (!replaced)
                env.push_back(text);
        }
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        output_fd_ = fds[0];
    }
    ~Child_Process() {
        if (pid_ > 0 && !exit_code_) {
            kill(pid_, SIGTERM);
            if (!Wait(std::chrono::seconds(5))) {
                kill(pid_, SIGKILL);
                Wait(std::chrono::seconds(5));
            }
        }
        if (output_fd_ >= 0)
            close(output_fd_);
    }
    Child_Process(const Child_Process&) = delete;
    Child_Process& operator=(const Child_Process&) = delete;

    bool started() const { return pid_ > 0; }
    const std::string& output() const { return output_; }

    // The next whole line of output, or nothing when none came within `timeout`.
    std::optional<std::string> Read_Line(std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const size_t end = output_.find('\n', line_start_);
            if (end != std::string::npos) {
                std::string line = output_.substr(line_start_, end - line_start_);
                line_start_ = end + 1;
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !Read_Some(left))
                return std::nullopt;
        }
    }

    // The exit code once the program has ended, reading its output meanwhile; nothing when it
    // still runs after `timeout`.
    std::optional<int> Wait(std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (!exit_code_) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                while (Read_Some(std::chrono::milliseconds(0))) {
                }
                break;
            }
            if (std::chrono::steady_clock::now() >= until)
                return std::nullopt;
            Read_Some(std::chrono::milliseconds(10));
        }
        return exit_code_;
    }

    void Stop() {
        if (pid_ > 0 && !exit_code_)
            kill(pid_, SIGTERM);
        Wait(std::chrono::seconds(10));
    }

private:
    bool Read_Some(std::chrono::milliseconds timeout) {
        pollfd entry{output_fd_, POLLIN, 0};
        if (output_fd_ < 0 || poll(&entry, 1, static_cast<int>(timeout.count())) <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = read(output_fd_, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        output_.append(buffer, static_cast<size_t>(got));
        return true;
    }

    pid_t pid_ = -1;
    int output_fd_ = -1;
    std::string output_;
    size_t line_start_ = 0;
    std::optional<int> exit_code_;
};

} // namespace zr9::test
