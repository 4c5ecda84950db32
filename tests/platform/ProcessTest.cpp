/*
 * Starts real shell children and checks the two ways to be done with one: releasing it, after
 * which it must be reaped without further calls, and waiting for it, which gives its exit code.
 * Reaping is watched through /proc, where a zombie still has an entry and a reaped child has none.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The state letter of a process ("Z" for a zombie); empty once it is gone (reaped).
std::string ProcessState(int processId) {
    std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return {};
    // The command name stands in parentheses and may hold spaces or parentheses itself, so the
    // last one is searched for; in "12 (sh) Z 1" the state is two characters after it.
    const size_t end = line.rfind(')');
    return end == std::string::npos || end + 2 >= line.size() ? std::string() : line.substr(end + 2, 1);
}

size_t ThreadCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

TEST(Process, ReleasedChildrenAreReapedByOneThread) {
    const size_t threadsBefore = ThreadCount();
    std::vector<int> children;
    for (int i = 0; i < 12; ++i) {
        const int child = platform::StartProcess("/bin/sh", {"-c", i % 2 ? "exit 3" : "sleep 0.2"}, "");
        ASSERT_GT(child, 0);
        platform::ReleaseProcess(child);
        children.push_back(child);
    }
    // One reaper at most, however many children run on.
    EXPECT_LE(ThreadCount(), threadsBefore + 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int child : children) {
        while (!ProcessState(child).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(ProcessState(child), "") << "child " << child << " not reaped";
    }
}

TEST(Process, WaitingGivesTheExitCode) {
    const int child = platform::StartProcess("/bin/sh", {"-c", "exit 7"}, "");
    ASSERT_GT(child, 0);
    EXPECT_EQ(platform::WaitForProcess(child), 7);
    const int killed = platform::StartProcess("/bin/sh", {"-c", "kill -9 $$"}, "");
    ASSERT_GT(killed, 0);
    // The shell kills itself with signal 9; death by a signal is reported as 128 plus its number,
    // here 137.
    EXPECT_EQ(platform::WaitForProcess(killed), 128 + 9);
}

} // namespace
