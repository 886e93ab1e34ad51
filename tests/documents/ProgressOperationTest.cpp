/*
 * Checks an operation that tracks the progress of long work, from its starting values to its
 * cancelled state. Time enters through the start date and `setNow`, so the tests move the clock by
 * hand and never wait. Progress and clock together give the remaining time, which the status line
 * shows as text; the cancel offer depends on the clock. Cancellation travels through a token that
 * other threads can poll.
 */
#include "documents/ProgressOperation.h"

#include <gtest/gtest.h>

#include <optional>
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
    // The counts are read straight after the setters with no event loop run, so the signals must
    // call their slots before the setter returns.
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
    // Declared outside the block so that it is called again once the operation is destroyed; the
    // check must therefore keep the cancel state alive itself.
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

TEST(ProgressOperation, RemainingTimeIsFormattedInWholeUnits)
{
    // Seconds are rounded first: 59.5 becomes 60 and reads "1m", its zero seconds left out, while
    // 0.4 is raised to "1s". From an hour up, leftover seconds are dropped, so 7199 stays "1h
    // 59m".
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0.4, "1s"}, {1.49, "1s"}, {59.4, "59s"}, {59.5, "1m"}, {61, "1m 1s"}, {180, "3m"}, {3599, "59m 59s"},
        {3600, "1h"}, {3660, "1h 1m"}, {7199, "1h 59m"}, {3600 * 30 + 59, "30h"}};
    for (const auto& c : cases) EXPECT_EQ(formatRemainingDuration(c.seconds), c.text) << c.seconds;
}

TEST(ProgressOperation, TheStatusLineAndCancelAppearWithTime)
{
    const Date start {1000};
    ProgressOperation operation("Quantizing…", true, start);
    EXPECT_EQ(operation.statusText(), " ");
    EXPECT_FALSE(operation.showsStatusLine());

    struct Case {
        double elapsed;
        double progress;
        std::optional<double> remaining;
        const char* text;
    };
    // The estimate is elapsed / progress - elapsed: 10 / 0.021 - 10 is about 466.2 s, or 7m 46s.
    const Case cases[] = {
        {2.9, 0.5, std::nullopt, " "}, // before 3 s
        {10, 0.02, std::nullopt, " "}, // too little progress to tell
        {10, 0.021, 10 / 0.021 - 10, "About 7m 46s remaining"},
        {10, 0.5, 10, "About 10s remaining"},
        {10, 1.0, 0, "About 1s remaining"},
    };
    for (const Case& c : cases) {
        // One operation serves all cases, so progress also has to move backwards, from 0.5 to
        // 0.02.
        operation.setNow(Date {start.secondsSinceReferenceDate + c.elapsed});
        operation.setProgress(c.progress);
        const auto remaining = operation.estimatedRemaining();
        ASSERT_EQ(remaining.has_value(), c.remaining.has_value()) << c.elapsed << " " << c.progress;
        if (remaining) {
            EXPECT_NEAR(*remaining, *c.remaining, 1e-9);
        }
        EXPECT_EQ(operation.statusText(), c.text);
    }

    // The cancel offer includes its limit: absent at 14.9 s, present at exactly 15 s.
    operation.setNow(Date {start.secondsSinceReferenceDate + 14.9});
    EXPECT_FALSE(operation.offersCancel());
    operation.setNow(Date {start.secondsSinceReferenceDate + 15});
    EXPECT_TRUE(operation.offersCancel());
    EXPECT_FALSE(ProgressOperation("Converting to RGBA…", false, start).offersCancel());
    // Progress is still 1.0 here, which would read "About 1s remaining"; cancelling takes
    // precedence over the estimate.
    operation.token().cancel();
    EXPECT_EQ(operation.statusText(), "Cancelling…");
}
