#include "core/Progress.h"
#include "core/ThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qv {
namespace {

TEST(ThreadPool, RunsEveryTaskOnceWithJobsFromSeveralThreadsAndNestedJobs) {
    TThreadPool pool(3);
    constexpr int Tasks = 200;
    std::vector<std::atomic<int>> hits(4 * Tasks);
    // Four callers at once, each task starting a nested job of its own.
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&, c] {
            pool.Run(Tasks, [&](int i) {
                pool.Run(3, [&](int) { hits[c * Tasks + i].fetch_add(1); });
            });
        });
    for (std::thread& t : callers) t.join();
    for (const std::atomic<int>& h : hits) EXPECT_EQ(h.load(), 3);
}

TEST(ThreadPool, AFaultReachesTheCallerAfterTheOtherTasksRan) {
    TThreadPool pool(2);
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.Run(50,
                          [&](int i) {
                              ran.fetch_add(1);
                              if (i == 7) throw std::runtime_error("task 7");
                          }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 50);
    // The pool still serves the next job.
    pool.Run(10, [&](int) { ran.fetch_add(1); });
    EXPECT_EQ(ran.load(), 60);
}

TEST(Progress, StagesMakeOneRisingPercentageThatReaches100Once) {
    std::vector<int> shown;
    const TProgress run([&](int p) { shown.push_back(p); }, nullptr);
    // Three stages of a whole-plane command; the second counts rows, the third goes backwards.
    run.Stage(0, 0.2).Set(1);
    const TProgress rows = run.Stage(0.2, 0.8);
    for (int y = 0; y <= 600; y += 50) rows.Count(y, 600);
    const TProgress last = run.Step(4, 5);
    last.Set(0.5);
    last.Set(0.25); // never reported backwards
    last.Set(1);
    last.Set(1);
    // Every percentage once, rising, though the stages jumped.
    std::vector<int> expected(101);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(shown, expected);
}

TEST(Progress, CancelIsSeenByEveryStage) {
    std::atomic<bool> cancel{false};
    const TProgress run(nullptr, &cancel);
    const TProgress stage = run.Step(1, 3).Stage(0.5, 1);
    EXPECT_FALSE(stage.Cancelled());
    cancel = true;
    EXPECT_TRUE(stage.Cancelled());
    EXPECT_FALSE(TProgress().Cancelled());
}

} // namespace
} // namespace qv
