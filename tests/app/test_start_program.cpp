#include "app/start_program.h"

#include <chrono>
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

TEST(StartProgram, AProgramThatCannotBeStartedReturnsAtOnceSilently) {
    EXPECT_LT(Time_Of("/nonexistent/program", "", 20s), 10s);
}

#endif

} // namespace
} // namespace zr9
