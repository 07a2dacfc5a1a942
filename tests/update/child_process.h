// Runs a built program for the end-to-end tests: its output read line by line while it runs,
// its exit waited for with a bound, and it is stopped when the test ends. Arguments are UTF-8
// on every platform.
#pragma once

#include "run_program.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <cwchar>
#include <cwctype>
#else
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zr9::test {

// The next whole line of `text` from `line_start` on, reading more output with
// `read_some(time left)` until one is complete or `timeout` has passed.
template <class Read_Some>
std::optional<std::string> Next_Line(const std::string& text, size_t& line_start,
                                     std::chrono::milliseconds timeout, Read_Some read_some) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const size_t end = text.find('\n', line_start);
        if (end != std::string::npos) {
            std::string line = text.substr(line_start, end - line_start);
            line_start = end + 1;
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !read_some(left))
            return std::nullopt;
    }
}

#ifdef _WIN32

// Stop ends the program at once (TerminateProcess): Windows has no SIGTERM for a console
// program without a console of its own, so what it would print on its way out is not seen.
class Child_Process {
public:
    // `environment` entries ("NAME=value") replace or add to the test's own environment.
    Child_Process(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment = {}) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE write_end = nullptr;
        if (!CreatePipe(&output_, &write_end, &inherit, 0))
            return;
        // Only the writing end goes to the program: the test's end must not keep the pipe open.
        SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
        std::wstring command = Quoted(program.wstring());
        for (const std::string& argument : arguments)
            command += L" " + Quoted(Wide(argument));
        std::wstring block = Environment_Block(environment);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = write_end;
        startup.hStdError = write_end;
        PROCESS_INFORMATION started{};
        if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                           CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &startup, &started)) {
            CloseHandle(started.hThread);
            process_ = started.hProcess;
        }
        CloseHandle(write_end);
    }
    ~Child_Process() {
        if (process_ && !exit_code_) {
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, 5000);
        }
        if (process_)
            CloseHandle(process_);
        if (output_)
            CloseHandle(output_);
    }
    Child_Process(const Child_Process&) = delete;
    Child_Process& operator=(const Child_Process&) = delete;

    bool started() const { return process_ != nullptr; }
    const std::string& output() const { return output_text_; }

    // The next whole line of output, or nothing when none came within `timeout`.
    std::optional<std::string> Read_Line(std::chrono::milliseconds timeout) {
        return Next_Line(output_text_, line_start_, timeout,
                         [this](std::chrono::milliseconds left) { return Read_Some(left); });
    }

    // The exit code once the program has ended, reading its output meanwhile; nothing when it
    // still runs after `timeout`.
    std::optional<int> Wait(std::chrono::milliseconds timeout) {
        if (!process_)
            return std::nullopt;
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (!exit_code_) {
            if (WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) {
                DWORD code = 0;
                GetExitCodeProcess(process_, &code);
                exit_code_ = static_cast<int>(code);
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
        if (process_ && !exit_code_)
            TerminateProcess(process_, 1);
        Wait(std::chrono::seconds(10));
    }

private:
    // The test's environment with `replacements` in place of, or beside, its entries. Names
    // compare without case, as Windows does; entries such as "=C:=C:\\" keep their leading '='.
    static std::wstring Environment_Block(const std::vector<std::string>& replacements) {
        auto name_of = [](const std::wstring& entry) {
            std::wstring name = entry.substr(0, entry.find(L'=', 1));
            std::transform(name.begin(), name.end(), name.begin(), towupper);
            return name;
        };
        std::vector<std::wstring> added;
        for (const std::string& entry : replacements)
            added.push_back(Wide(entry));
        std::wstring block;
        if (wchar_t* own = GetEnvironmentStringsW()) {
            for (const wchar_t* entry = own; *entry != L'\0'; entry += wcslen(entry) + 1) {
                const std::wstring text = entry;
                const bool replaced = std::any_of(added.begin(), added.end(), [&](auto& e) {
                    return name_of(e) == name_of(text);
                });
                if (!replaced)
                    block += text + L'\0';
            }
            FreeEnvironmentStringsW(own);
        }
        for (const std::wstring& entry : added)
            block += entry + L'\0';
        return block + L'\0';
    }

    // Waits up to `timeout` for output and reads what has come; false at its end or when
    // nothing came. An anonymous pipe cannot be waited on, so it is looked at in small steps.
    bool Read_Some(std::chrono::milliseconds timeout) {
        if (!output_)
            return false;
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            DWORD available = 0;
            if (!PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr))
                return false; // ended: every writer has closed it
            if (available > 0) {
                char buffer[4096];
                DWORD got = 0;
                if (!ReadFile(output_, buffer,
                              std::min<DWORD>(available, static_cast<DWORD>(sizeof buffer)), &got,
                              nullptr) ||
                    got == 0)
                    return false;
                output_text_.append(buffer, got);
                return true;
            }
            if (std::chrono::steady_clock::now() >= until)
                return false;
            Sleep(1);
        }
    }

    HANDLE process_ = nullptr;
    HANDLE output_ = nullptr;
    std::string output_text_;
    size_t line_start_ = 0;
    std::optional<int> exit_code_;
};

#else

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
        return Next_Line(output_, line_start_, timeout,
                         [this](std::chrono::milliseconds left) { return Read_Some(left); });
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

#endif

} // namespace zr9::test
