#include "settings/CoalescedWriter.h"

#include "base/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace ferno;

TEST(CoalescedWriterTest, ABurstOfChangesIsOneWriteAfterTheInterval)
{
    ManualScheduler scheduler;
    int writes = 0;
    CoalescedWriter writer(&scheduler, 0.5, [&] { ++writes; });
    for (int i = 0; i < 100; ++i) writer.request(); // a dragged slider
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(writer.isPending());
    scheduler.advance(0.4);
    EXPECT_EQ(writes, 0);
    scheduler.advance(0.1);
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(writer.isPending());

    // Changes that keep coming for 1.25 s are written at most once per
    // interval: at 1.0 and 1.5, and the last ones at 2.0.
    for (int step = 0; step < 10; ++step) {
        writer.request();
        scheduler.advance(0.125);
    }
    EXPECT_EQ(writes, 3);
    scheduler.advance(1);
    EXPECT_EQ(writes, 4);
    scheduler.advance(1);
    EXPECT_EQ(writes, 4);
}

TEST(CoalescedWriterTest, FlushWritesWhatIsPendingAtOnceAndOnlyThen)
{
    ManualScheduler scheduler;
    int writes = 0;
    CoalescedWriter writer(&scheduler, 0.5, [&] { ++writes; });
    writer.flush(); // nothing pending
    EXPECT_EQ(writes, 0);
    writer.request();
    writer.flush(); // at quit
    EXPECT_EQ(writes, 1);
    scheduler.advance(1); // the scheduled write was cancelled
    EXPECT_EQ(writes, 1);

    // Without a scheduler (or after it went) each request writes at once.
    writer.request();
    writer.setScheduler(nullptr); // flushes first
    EXPECT_EQ(writes, 2);
    writer.request();
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(CoalescedWriterTest, DestroyingCancelsTheScheduledWrite)
{
    ManualScheduler scheduler;
    int writes = 0;
    {
        CoalescedWriter writer(&scheduler, 0.5, [&] { ++writes; });
        writer.request();
    }
    scheduler.advance(1);
    EXPECT_EQ(writes, 0);
}
