// Thread identity, sleeping, per-thread last error and the process's module handle.
#include <windows.h>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(GetCurrentThreadId, NonZeroStableAndDistinctPerThread) {
    const DWORD mine = GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(GetCurrentThreadId(), mine);

    // Each thread writes only its own slot, so no two threads share a variable.
    std::vector<DWORD> ids(8);
    std::vector<std::thread> threads;
    for (DWORD& id : ids) {
        threads.emplace_back([&id] {
            id = GetCurrentThreadId();
            // An id that changes within one thread turns into 0, which the count(0) check then
            // catches.
            if (GetCurrentThreadId() != id) id = 0;
        });
    }
    for (std::thread& t : threads) t.join();
    std::set<DWORD> distinct(ids.begin(), ids.end());
    distinct.insert(mine);
    // Nine entries only if all eight thread ids differ from each other and from the main thread's
    // id.
    EXPECT_EQ(distinct.size(), ids.size() + 1);
    EXPECT_EQ(distinct.count(0), 0u);
}

TEST(GetCurrentThreadId, ForkedChildKeepsItsParentsId) {
    const DWORD parent = GetCurrentThreadId();
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    // _exit ends the child without running exit handlers or flushing stdio copied from the parent,
    // and its status reports whether the id matched.
    if (pid == 0) _exit(GetCurrentThreadId() == parent ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(GetCurrentThreadIdDeathTest, DeathTestChildSeesTheSameId) {
    const DWORD parent = GetCurrentThreadId();
    // The death test runs the statement in a child process; exit code 3 means the id matched, and
    // 4 means it did not.
    EXPECT_EXIT(_exit(GetCurrentThreadId() == parent ? 3 : 4), testing::ExitedWithCode(3), "");
}

TEST(Sleep, WaitsAtLeastTheGivenTime) {
    const auto start = std::chrono::steady_clock::now();
    Sleep(20);
    // Only a lower bound is checked, since scheduling can make a sleep run long.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST(Sleep, TightensTheTimerSlackOfANewThreadOnItsFirstSleep) {
    long slack = -1;
    std::thread sleeper([&] {
        // A thread starts with its creator's slack, which an earlier Sleep may have changed.
        prctl(PR_SET_TIMERSLACK, 50000UL, 0UL, 0UL, 0UL);
        Sleep(0);
        slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    });
    sleeper.join();
    // PR_GET_TIMERSLACK returns the slack as the call's result.
    EXPECT_EQ(slack, 1) << "in nanoseconds, the least there is";
}

TEST(LastError, IsPerThread) {
    SetLastError(ERROR_INVALID_FLAGS);
    DWORD seenByOther = 1;
    DWORD setByOther = 0;
    std::thread other([&] {
        seenByOther = GetLastError();
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        setByOther = GetLastError();
    });
    other.join();
    // A new thread starts with no error, whatever its creator had set.
    EXPECT_EQ(seenByOther, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(setByOther, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST(GetModuleHandleW, NullGivesOneFixedHandleOtherNamesFail) {
    const HMODULE process = GetModuleHandleW(nullptr);
    EXPECT_NE(process, nullptr);
    DWORD otherThreads = 0;
    // The comparison's result is stored as 1 or 0.
    std::thread other([&] { otherThreads = GetModuleHandleW(nullptr) == process; });
    other.join();
    EXPECT_EQ(otherThreads, 1u);
    SetLastError(ERROR_SUCCESS);
    // Any name other than null is expected to fail with ERROR_MOD_NOT_FOUND.
    EXPECT_EQ(GetModuleHandleW(u"other.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

}  // namespace
