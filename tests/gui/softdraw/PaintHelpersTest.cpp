// The drawer's helper threads: every piece of a shared batch runs exactly once, a failure on any
// thread reaches the caller, callers that meet at the helpers all finish their work, and a piece
// that shares work of its own finishes it.

#include "gui/softdraw/drawer/PaintHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using softdraw::YPaintHelpers;
using softdraw::YStartedPart;
using softdraw::YWorkShare;

// Runs a share of `count` pieces through the helpers (or alone without them); the runs per piece.
std::vector<int> RunShared(int64_t count) {
    std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
    YWorkShare share(count);
    const auto part = [&] {
        for (int64_t index = 0; share.Next(index);) runs[static_cast<size_t>(index)].fetch_add(1);
    };
    if (YPaintHelpers* helpers = YPaintHelpers::Get())
        helpers->Run(part);
    else
        part();
    std::vector<int> result;
    for (const auto& run : runs) result.push_back(run.load());
    return result;
}

TEST(PaintHelpers, EveryPieceOfABatchRunsExactlyOnce) {
    for (int64_t count : {0, 1, 2, 7, 1000})
        for (int round = 0; round < 20; ++round) EXPECT_EQ(RunShared(count), std::vector<int>(count, 1)) << count;
}

TEST(PaintHelpers, AFailureOnAnyThreadReachesTheCallerAndTheHelpersStayUsable) {
    YPaintHelpers* helpers = YPaintHelpers::Get();
    if (!helpers) GTEST_SKIP() << "one processor: the drawer paints alone";
    for (int round = 0; round < 20; ++round) {
        YWorkShare share(64);
        EXPECT_THROW(helpers->Run([&] {
            for (int64_t index = 0; share.Next(index);)
                if (index == 40) throw std::runtime_error("piece failed");
        }),
                     std::runtime_error);
    }
    EXPECT_EQ(RunShared(100), std::vector<int>(100, 1));
}

TEST(PaintHelpers, CallersMeetingAtTheHelpersAllFinishTheirWork) {
    std::vector<std::vector<int>> results(4);
    std::vector<std::thread> callers;
    for (auto& result : results)
        callers.emplace_back([&result] {
            for (int round = 0; round < 50; ++round) {
                result = RunShared(257);
                if (result != std::vector<int>(257, 1)) return;
            }
        });
    for (auto& caller : callers) caller.join();
    for (const auto& result : results) EXPECT_EQ(result, std::vector<int>(257, 1));
}

TEST(PaintHelpers, AShareWakesNoMoreHelpersThanItAsksFor) {
    YPaintHelpers* helpers = YPaintHelpers::Get();
    if (!helpers) GTEST_SKIP() << "one processor: the drawer paints alone";
    for (int32_t most : {0, 1}) {
        std::mutex mutex;
        std::set<std::thread::id> threads;
        YWorkShare share(2000);
        helpers->Run(
            [&] {
                for (int64_t index = 0; share.Next(index);) {
                    std::this_thread::yield();
                    const std::lock_guard<std::mutex> lock(mutex);
                    threads.insert(std::this_thread::get_id());
                }
            },
            most);
        EXPECT_LE(threads.size(), static_cast<size_t>(most) + 1) << most;
        EXPECT_TRUE(threads.count(std::this_thread::get_id())) << "the caller works too";
    }
}

TEST(PaintHelpers, APieceThatSharesWorkOfItsOwnFinishesIt) {
    YPaintHelpers* helpers = YPaintHelpers::Get();
    if (!helpers) GTEST_SKIP() << "one processor: the drawer paints alone";
    for (int round = 0; round < 20; ++round) {
        std::vector<std::vector<int>> inner(8);
        YWorkShare share(8);
        helpers->Run([&] {
            for (int64_t index = 0; share.Next(index);) inner[static_cast<size_t>(index)] = RunShared(33);
        });
        for (const auto& result : inner) EXPECT_EQ(result, std::vector<int>(33, 1));
    }
}

} // namespace

// A part started on a helper runs exactly once, whether a helper takes it, none is idle (more parts
// under way at once than there are helpers) or it is left to the destructor; its failure reaches
// Finish.
TEST(PaintHelpers, AStartedPartRunsExactlyOnceAndItsFailureReachesFinish) {
    YPaintHelpers* helpers = YPaintHelpers::Get();
    for (int round = 0; round < 50; ++round) {
        std::atomic<int> runs{0};
        {
            YStartedPart part(helpers, [&] { runs.fetch_add(1); });
            if (round % 2 == 0) part.Finish();
        }
        EXPECT_EQ(runs.load(), 1) << round;
    }
    std::atomic<int> runs{0};
    std::vector<std::unique_ptr<YStartedPart>> parts;
    for (int32_t i = 0; i < YPaintHelpers::kMostHelpers + 3; ++i)
        parts.push_back(std::make_unique<YStartedPart>(helpers, [&] { runs.fetch_add(1); }));
    for (auto& part : parts) part->Finish();
    EXPECT_EQ(runs.load(), YPaintHelpers::kMostHelpers + 3);
    EXPECT_EQ(RunShared(100), std::vector<int>(100, 1)) << "the helpers stay usable";
    YStartedPart failing(helpers, [] { throw std::runtime_error("part failed"); });
    EXPECT_THROW(failing.Finish(), std::runtime_error);
}
