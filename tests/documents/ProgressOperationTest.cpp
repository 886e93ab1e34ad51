#include "documents/ProgressOperation.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ferno;

TEST(ProgressOperation, StartsAtZeroWithAFreshToken)
{
    const Date start {1000};
    ProgressOperation operation("Converting to Grayscale…", true, start);
    EXPECT_EQ(operation.title(), "Converting to Grayscale…");
    EXPECT_TRUE(operation.cancellable());
    EXPECT_EQ(operation.progress(), 0.0);
    EXPECT_EQ(operation.startedAt(), start);
    EXPECT_EQ(operation.now(), start);
    EXPECT_FALSE(operation.token().isCancelled());
    EXPECT_NE(operation.id(), ProgressOperation("x", false).id());
}

TEST(ProgressOperation, WritingTheSameValueTwiceNotifiesOnce)
{
    ProgressOperation operation("Quantizing…", true);
    int progressCalls = 0, nowCalls = 0;
    operation.progressChanged.connect([&] { ++progressCalls; });
    operation.nowChanged.connect([&] { ++nowCalls; });
    operation.setProgress(0.5);
    operation.setProgress(0.5);
    operation.setNow(Date {5});
    operation.setNow(Date {5});
    EXPECT_EQ(progressCalls, 1);
    EXPECT_EQ(nowCalls, 1);
    EXPECT_EQ(operation.progress(), 0.5);
}

TEST(ProgressOperation, CancelIsSeenFromAnotherThreadAndOutlivesTheOperation)
{
    std::function<bool()> check;
    {
        ProgressOperation operation("Converting to Indexed…", true);
        check = operation.isCancelledCheck();
        std::thread([&] { EXPECT_FALSE(check()); }).join();
        operation.token().cancel();
        operation.token().cancel(); // a second call changes nothing
    }
    bool seen = false;
    std::thread([&] { seen = check(); }).join();
    EXPECT_TRUE(seen);
}
