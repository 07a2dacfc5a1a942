// Start_Program with the platform's own process calls (ShellExecuteExW on Windows), on a small
// program built with the tests that tells which arguments it got and when it ended.
#include "common/start_program.h"
#include "common/utf8_path.h"
#include "temp_folder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <gtest/gtest.h>

namespace zr9 {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Time_Of(const std::filesystem::path& program,
                                  const std::string& parameter, std::chrono::milliseconds bound) {
    const Clock::time_point start = Clock::now();
    Start_Program(program, parameter, false, Start_Program_Options{bound});
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// The sleeper copied into `folder`, where it writes what it got and when it ended.
class Sleeper {
public:
    explicit Sleeper(const std::filesystem::path& folder)
        : program(folder / std::filesystem::path(ZR9_SLEEPER_PATH).filename()), folder_(folder) {
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(ZR9_SLEEPER_PATH, program);
    }
    // Its arguments one a line, empty before it has written them.
    std::string Arguments() const { return test::Temp_Folder::Read(folder_ / "arguments.txt"); }
    bool Ended() const { return std::filesystem::exists(folder_ / "ended.txt"); }
    // Waits for its end, so that its folder may go; a sanity bound only.
    bool Wait_For_End() const {
        const Clock::time_point give_up = Clock::now() + 15s;
        while (!Ended() && Clock::now() < give_up)
            std::this_thread::sleep_for(10ms);
        return Ended();
    }

    const std::filesystem::path program;

private:
    std::filesystem::path folder_;
};

TEST(StartProgram, AProgramThatEndsAtOnceIsWaitedForAndReturnsLongBeforeTheBound) {
    test::Temp_Folder folder;
    const Sleeper sleeper(folder.path());
    EXPECT_LT(Time_Of(sleeper.program, "0", 20s), 10s);
    EXPECT_TRUE(sleeper.Ended());
    EXPECT_EQ(sleeper.Arguments(), "0\n");
}

TEST(StartProgram, AProgramThatRunsOnIsLeftRunningAtTheBound) {
    test::Temp_Folder folder;
    const Sleeper sleeper(folder.path());
    EXPECT_GE(Time_Of(sleeper.program, "2000", 100ms), 100ms);
    EXPECT_FALSE(sleeper.Ended()); // returned at the bound, not at its end
    EXPECT_TRUE(sleeper.Wait_For_End());
}

TEST(StartProgram, TheUtf8ParameterReachesTheProgramIntact) {
    const struct {
        const char* name;
        std::string parameter;
        std::string arguments; // one a line, as the program got them
    } cases[] = {
        {"nothing", "", ""},
        {"words apart", "0 Linea \xC3\x9F 1", "0\nLinea\n\xC3\x9F\n1\n"},
        {"blanks and a tab between", "  0   \xE7\xB7\x9A\t1 ", "0\n\xE7\xB7\x9A\n1\n"},
#ifdef _WIN32
        // The program splits its command line as the C runtime does: quotes hold blanks.
        {"a quoted name", "0 \"Linea \xC3\x9F 1\"", "0\nLinea \xC3\x9F 1\n"},
#else
        // No shell here: the quotes stay, and the blanks still split.
        {"a quoted name", "0 \"Linea \xC3\x9F 1\"", "0\n\"Linea\n\xC3\x9F\n1\"\n"},
#endif
    };
    test::Temp_Folder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The program itself lies in a folder of that name too.
        const Sleeper sleeper(folder / (std::string(c.name) + " Linea \xC3\x9F 1"));
        Start_Program(sleeper.program, c.parameter, Start_Hidden, Start_Program_Options{20s});
        EXPECT_TRUE(sleeper.Ended());
        EXPECT_EQ(sleeper.Arguments(), c.arguments);
    }
}

TEST(StartProgram, TheExitCodeComesBackOnlyFromAProgramThatEndedWithinTheBound) {
    test::Temp_Folder folder;
    const Sleeper ends(folder / "ends");
    EXPECT_EQ(Start_Program(ends.program, "0", false, Start_Program_Options{20s}), 0);
    const Sleeper runs_on(folder / "runs on");
    EXPECT_EQ(Start_Program(runs_on.program, "2000", false, Start_Program_Options{100ms}),
              std::nullopt);
    EXPECT_TRUE(runs_on.Wait_For_End());
    EXPECT_EQ(Start_Program("/nonexistent/program", "", false, Start_Program_Options{20s}),
              std::nullopt);
#ifndef _WIN32
    EXPECT_EQ(Start_Program("/bin/false", "", false, Start_Program_Options{20s}), 1);
#endif
}

TEST(StartProgram, AProgramThatCannotBeStartedReturnsAtOnceSilently) {
    EXPECT_LT(Time_Of("/nonexistent/program", "", 20s), 10s);
}

#ifndef _WIN32

TEST(StartProgram, AProgramThatEndsAtOnceReturnsLongBeforeTheBound) {
    EXPECT_LT(Time_Of("/bin/true", "", 20s), 10s);
}

TEST(StartProgram, AProgramThatRunsOnReturnsAtTheBound) {
    // The parameters are split on blanks: "sleep" gets "1" alone, and still runs when the wait
    // ends. (It holds the test's output open until it ends, so it sleeps only briefly.)
    const std::chrono::milliseconds waited = Time_Of("/bin/sleep", "  1 ", 100ms);
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, 900ms);
}

// The children of this process as /proc lists them, with their states ('Z' for a zombie).
std::string Child_States() {
    std::string states;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (name) state ppid ...: the name may hold blanks, so read after its last ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        int parent = 0;
        if (rest >> state >> parent && parent == getpid())
            states += state;
    }
    return states;
}

TEST(StartProgram, AProgramLeftRunningAtTheBoundIsCollectedWhenItEnds) {
    Time_Of("/bin/sleep", "0.2", 20ms);
    // Until the program ends it is a running child; afterwards no child, zombie or not, is left.
    const Clock::time_point give_up = Clock::now() + 10s;
    while (!Child_States().empty() && Clock::now() < give_up)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(Child_States(), "");
}

#endif

} // namespace
} // namespace zr9
