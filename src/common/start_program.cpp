#include "common/start_program.h"

#include <chrono>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
// clang-format off
#include <windows.h> // before shellapi.h, which needs its types
#include <shellapi.h>
// clang-format on
#else
#include <cerrno>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;
#endif

namespace zr9 {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds Poll_Step{10};

} // namespace

#ifdef _WIN32

Program_Exit Start_Program(const std::filesystem::path& NomeSW, const std::string& Parameter,
                           bool tipo, const Start_Program_Options& options) {
    const std::wstring file = NomeSW.wstring();
    const std::wstring parameters =
        std::filesystem::path(std::u8string(Parameter.begin(), Parameter.end()))
            .wstring(); // the parameters are UTF-8

    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof(request);
    // No error window of the shell: a program that cannot be started is a silent failure.
    request.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    request.lpFile = file.c_str();
    request.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    request.nShow = tipo == Start_Hidden ? SW_HIDE : SW_SHOWNORMAL;

    // Auto-reset and not signalled; an event of that name that already exists is shared.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, L"HandleCed");
    const bool started = ShellExecuteExW(&request) && request.hProcess != nullptr;
    if (event)
        ResetEvent(event);
    const auto wait_step = [event] {
        if (event)
            WaitForSingleObject(event, static_cast<DWORD>(Poll_Step.count()));
        else
            Sleep(static_cast<DWORD>(Poll_Step.count()));
    };

    Program_Exit ended;
    if (started) {
        const Clock::time_point start = Clock::now();
        for (;;) {
            DWORD exit_code = STILL_ACTIVE;
            if (!GetExitCodeProcess(request.hProcess, &exit_code))
                break; // a process that cannot be asked is not waited for
            // A program that itself ends with 259 looks as if it still ran; the bound ends
            // the wait then.
            if (exit_code != STILL_ACTIVE) {
                ended = static_cast<int>(exit_code);
                wait_step();
                break;
            }
            if (Clock::now() - start >= options.bound)
                break;
            wait_step();
        }
        CloseHandle(request.hProcess);
    }
    if (event)
        CloseHandle(event);
    return ended;
}

#else

namespace {

// Blank-separated words; there is no shell here to honour quotes.
std::vector<std::string> Split_On_Blanks(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

} // namespace

// Shown or hidden makes no difference here: the started program decides its own windows.
Program_Exit Start_Program(const std::filesystem::path& NomeSW, const std::string& Parameter, bool,
                           const Start_Program_Options& options) {
    std::string program = NomeSW.string();
    std::vector<std::string> words = Split_On_Blanks(Parameter);
    std::vector<char*> arguments;
    arguments.push_back(program.data());
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments.data(), environ) != 0)
        return std::nullopt;

    const Clock::time_point start = Clock::now();
    for (;;) {
        int status = 0;
        const pid_t answer = waitpid(child, &status, WNOHANG);
        const bool ended = answer == child || (answer < 0 && errno != EINTR);
        if (ended) {
            std::this_thread::sleep_for(Poll_Step);
            if (answer == child && WIFEXITED(status))
                return WEXITSTATUS(status);
            return std::nullopt;
        }
        if (Clock::now() - start >= options.bound) {
            // It keeps running on its own; someone must still collect its end, or it would
            // linger as a zombie for as long as the configurator runs.
            std::thread([child] {
                int ignored = 0;
                while (waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
                }
            }).detach();
            return std::nullopt;
        }
        std::this_thread::sleep_for(Poll_Step);
    }
}

#endif

#ifdef _WIN32

void Run_In_Place(const std::filesystem::path&, const std::vector<std::string>&) {}

#else

void Run_In_Place(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = arguments;
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    ::execv(program.c_str(), pointers.data());
}

#endif

} // namespace zr9
