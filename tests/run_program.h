// Runs a built program to its end, as a user would from a shell: UTF-8 arguments passed through
// unchanged on every platform (UTF-16 on Windows), standard output and error caught byte for
// byte, the exit code returned. A program that outlives `bound` is killed and reported.
#pragma once

#include "common/utf8_path.h"
#include "temp_folder.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// The environment of the test process, passed whole to the child by posix_spawn.
extern char** environ;
#endif

namespace zr9::test {

struct Program_Run {
    std::optional<int> exit_code; // none: it could not start or did not end within the bound
    // Every byte the program wrote to standard output, read back from a file after it ended.
    std::string out;
    std::string err;
};

// A program built beside the tests, by its name without the platform's ending.
inline std::filesystem::path Executable(std::filesystem::path name) {
#ifdef _WIN32
    name += ".exe";
#endif
    // Elsewhere the name is returned unchanged.
    return name;
}

#ifdef _WIN32

// Converts in two calls: the first, with no buffer, returns how many UTF-16 units are needed, and
// the second fills a string of that size; empty input returns at once without calling the API.
inline std::wstring Wide(const std::string& utf8) {
    if (utf8.empty())
        return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

// One argument quoted as the C runtime splits a command line again.
inline std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

inline Program_Run Run_Program(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments,
                               std::chrono::milliseconds bound = std::chrono::seconds(60)) {
    // Output goes to files in a temporary folder rather than to pipes, so a child that writes much
    // cannot block on a full pipe while this thread only waits for it.
    Temp_Folder streams;
    // Inheritable handles, together with the TRUE inherit flag passed to CreateProcessW, let the
    // child receive the two files as its standard streams.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    auto open = [&](const char* name) {
        return CreateFileW((streams / name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE out = open("out");
    HANDLE err = open("err");
    // The program path is quoted too, so a path with spaces stays one word; command must be a
    // writable buffer because CreateProcessW may change it.
    std::wstring command = Quoted(program.wstring());
    for (const std::string& argument : arguments)
        command += L" " + Quoted(Wide(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    Program_Run run;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
        if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(bound.count())) ==
            WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            run.exit_code = static_cast<int>(code);
        } else {
            // Killed after the bound; the second wait makes sure the process has ended before its
            // files are read, and exit_code stays empty.
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    CloseHandle(err);
    run.out = Temp_Folder::Read(streams / "out");
    run.err = Temp_Folder::Read(streams / "err");
    return run;
}

#else

inline Program_Run Run_Program(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments,
                               std::chrono::milliseconds bound = std::chrono::seconds(60)) {
    Temp_Folder streams;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opens happen in the child before it runs, so its standard output and error go to fresh
    // truncated files readable only by the owner.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (streams / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (streams / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // texts owns the argument strings and must outlive the spawn, since argv only points into
    // them; argv[0] is the program path and a null pointer ends the list.
    std::vector<std::string> texts{program.string()};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    Program_Run run;
    // posix_spawn takes the path as given, without searching PATH.
    if (posix_spawn(&pid, texts[0].c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        const auto until = std::chrono::steady_clock::now() + bound;
        int status = 0;
        // Polls every 5 ms with WNOHANG until the child ends or the deadline passes.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                // After SIGKILL a blocking waitpid reaps the child, and status -1 marks the
                // timeout so no exit code is reported.
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                status = -1;
                break;
            }
            poll(nullptr, 0, 5);
        }
        // Only a normal exit gives an exit code; a child ended by a signal leaves exit_code empty.
        if (status != -1 && WIFEXITED(status))
            run.exit_code = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = Temp_Folder::Read(streams / "out");
    run.err = Temp_Folder::Read(streams / "err");
    return run;
}

#endif

} // namespace zr9::test
