/*
 * Runs a job whose body executes apart from the test and whose messages arrive through a
 * dispatcher. One body counts to its end, one spins until it is cancelled and one throws. The
 * handler records what arrives, so a test waits for the end message before it joins and reads the
 * result.
 */
#include "combine/CombineJob.h"

#include <atomic>
#include <gtest/gtest.h>
#include <vector>

using namespace qv;

namespace {

struct TRecorded {
    std::vector<int> Messages;
    std::uintptr_t Id = 0;
};

TEST(CombineJob, PostsItsPercentagesThenItsEndTaggedWithItsId) {
    TDispatcher dispatcher;
    TRecorded seen;
    dispatcher.SetHandler([&](int message, std::uintptr_t id) {
        seen.Messages.push_back(message);
        seen.Id = id;
    });
    TCombineJob job(dispatcher, 42, [](const TProgress& progress) {
        for (int i = 1; i <= 4; ++i) progress.Count(i, 4);
        return true;
    });
    job.Resume();
    dispatcher.WaitUntil([&] { return !seen.Messages.empty() && seen.Messages.back() == cjEnded; });
    job.Join();
    EXPECT_TRUE(job.Result());
    EXPECT_EQ(seen.Id, 42u);
    ASSERT_GE(seen.Messages.size(), 2u);
    // The end message is last, so the one before it must be the full percentage; how many came
    // earlier is left open.
    EXPECT_EQ(seen.Messages[seen.Messages.size() - 2], cjPercent + 100);
}

TEST(CombineJob, CancelStopsTheBodyAndAFaultEndsItAsAFailure) {
    TDispatcher dispatcher;
    std::atomic<bool> started{false};
    bool ended = false;
    dispatcher.SetHandler([&](int message, std::uintptr_t) { ended |= message == cjEnded; });
    {
        TCombineJob job(dispatcher, 1, [&](const TProgress& progress) {
            started.store(true);
            while (!progress.Cancelled()) {
            }
            return true;
        });
        job.Resume();
        // Without this wait the scope could end before the body runs, and nothing would show that
        // a running body stops.
        while (!started.load()) {
        }
        // Leaving the scope cancels and joins.
    }
    // The job is gone by now, but its end message must still be delivered.
    dispatcher.RunPending();
    EXPECT_TRUE(ended);

    ended = false;
    TCombineJob faulty(dispatcher, 2, [](const TProgress&) -> bool { throw std::bad_alloc(); });
    faulty.Resume();
    dispatcher.WaitUntil([&] { return ended; });
    faulty.Join();
    EXPECT_FALSE(faulty.Result());
}

} // namespace
