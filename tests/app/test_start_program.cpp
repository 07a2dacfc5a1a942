#include "common/start_program.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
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

TEST(StartProgram, AProgramThatCannotBeStartedReturnsAtOnceSilently) {
    EXPECT_LT(Time_Of("/nonexistent/program", "", 20s), 10s);
}

#endif

} // namespace
} // namespace zr9
