#include "HistoryTestSupport.h"

#include "history/BaseSnapshot.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::testing;

namespace {

// The document as stored, but for its id, which a snapshot does not keep.
std::string stored(const Artwork& artwork)
{
    Json j = JsonCodec<Artwork>::write(artwork);
    j.erase("id");
    return dumpJson(j);
}

// A history that follows a document whose width tells the steps apart.
struct Followed : SettingsFixture {
    Document doc = Document::make(4, 4);
    HistoryManager history {settings};

    Followed()
    {
        settings.setBaseSnapshotFrequency(2);
        history.followDocument(doc.get());
    }
    // A step that sets the width; its undo and redo set it back and forth.
    void step(int width)
    {
        const int was = doc.artwork.width;
        doc.artwork.width = width;
        history.record(
            "w" + std::to_string(width), "icon", HistoryActionCategory::general, std::nullopt, HistoryPayload::NoOp {},
            [this, was] { doc.artwork.width = was; }, [this, width] { doc.artwork.width = width; });
    }
    // Position and the width each snapshot holds.
    std::vector<std::pair<std::int64_t, int>> snapshots() const
    {
        std::vector<std::pair<std::int64_t, int>> out;
        for (const auto& s : history.baseSnapshots()) {
            const auto art = basesnapshot::read(s.payload);
            out.emplace_back(s.index, art ? art->width : -1);
        }
        return out;
    }
};

using Snaps = std::vector<std::pair<std::int64_t, int>>;

} // namespace

TEST(BaseSnapshot, ReadsBackTheWholeDocumentAndRefusesWhatItDidNotWrite)
{
    Document d = Document::make(64, 64, 2, 3);
    d.paint(0, 0, {{1, 1}, {2, 2}}, {255, 0, 0, 255});
    d.paint(1, 2, {{63, 63}}, {0, 0, 255, 128});
    d.artwork.frames[1].duration = 250;
    d.artwork.layers[1].name = "Ink";
    d.artwork.activeFrameIndex = 2;
    const HistoryPayload snapshot = basesnapshot::make(d.artwork);
    ASSERT_TRUE(snapshot.is<HistoryPayload::BaseSnapshot>());
    EXPECT_EQ(snapshot.entryType(), HistoryPayload::baseSnapshotType);
    ASSERT_TRUE(basesnapshot::isOurs(snapshot));
    const auto back = basesnapshot::read(snapshot);
    ASSERT_TRUE(back);
    EXPECT_EQ(stored(*back), stored(d.artwork));
    // Compressed: six pictures of mostly clear pixels take far less than
    // their raw bytes.
    EXPECT_LT(snapshot.estimatedByteSize(), 6 * 64 * 64 * 4 / 10);

    // Another writer's snapshot, and a damaged one of ours.
    EXPECT_FALSE(basesnapshot::isOurs(HistoryPayload::BaseSnapshot {{1, 2, 3}}));
    EXPECT_FALSE(basesnapshot::read(HistoryPayload::BaseSnapshot {{1, 2, 3}}));
    auto bytes = snapshot.get<HistoryPayload::BaseSnapshot>()->artworkData;
    for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] ^= 0x5A;
    EXPECT_FALSE(basesnapshot::read(HistoryPayload::BaseSnapshot {bytes}));
    EXPECT_FALSE(basesnapshot::isOurs(HistoryPayload::NoOp {}));
}

TEST(BaseSnapshot, TakenEveryNStepsAndFollowingTheirPositions)
{
    Followed f;
    for (int w = 1; w <= 5; ++w) f.step(w);
    EXPECT_EQ(f.snapshots(), (Snaps {{2, 2}, {4, 4}}));
    // Charged with the history's memory.
    EXPECT_GT(f.history.baseSnapshotBytes(), 0);
    EXPECT_EQ(f.history.payloadBytes(), f.history.baseSnapshotBytes());

    // Undone past the second and recorded over: its position is another
    // document now, so it goes; the counter's next one stands at the new step.
    f.history.undo();
    f.history.undo();
    EXPECT_EQ(f.snapshots(), (Snaps {{2, 2}, {4, 4}}));
    f.step(9);
    EXPECT_EQ(f.snapshots(), (Snaps {{2, 2}, {4, 9}}));

    // The oldest steps pruned: the positions move down; a snapshot of the
    // start no undo reaches again goes.
    f.settings.setMaxHistoryActions(2);
    f.step(10);
    EXPECT_EQ(f.history.entryCount(), 2);
    EXPECT_EQ(f.snapshots(), (Snaps {{1, 9}}));

    // Never, with 0; cleared with the history.
    f.settings.setBaseSnapshotFrequency(0);
    for (int w = 11; w <= 14; ++w) f.step(w);
    EXPECT_EQ(f.snapshots(), (Snaps {}));
    f.history.clear();
    EXPECT_EQ(f.history.baseSnapshotBytes(), 0);
}

TEST(BaseSnapshot, NoneWithoutADocumentToTake)
{
    SettingsFixture s;
    s.settings.setBaseSnapshotFrequency(1);
    HistoryManager history {s.settings};
    history.record(
        "a", "icon", HistoryActionCategory::general, std::nullopt, HistoryPayload::NoOp {}, [] {}, [] {});
    EXPECT_EQ(history.baseSnapshotCounter(), 1);
    EXPECT_TRUE(history.baseSnapshots().empty());
}

// A step that changes nothing (a tool colour) recorded inside another
// command's edit, at a snapshot's turn: the snapshot holds the document as
// the steps leave it, not the edit its own step has not recorded yet.
TEST(BaseSnapshot, AtAStepRecordedInsideAnEditHoldsTheDocumentWithoutTheEdit)
{
    Followed f;
    f.step(1);
    f.doc.artwork.width = 7; // the edit, written before its step
    f.history.record(
        "Set Background Color", "paintpalette", HistoryActionCategory::swatch, std::string("colour"), std::nullopt,
        [] {}, [] {}, StepKeeping::passedOver);
    f.history.record(
        "w7", "icon", HistoryActionCategory::general, std::nullopt, HistoryPayload::NoOp {},
        [&f] { f.doc.artwork.width = 1; }, [&f] { f.doc.artwork.width = 7; });
    EXPECT_EQ(f.snapshots(), (Snaps {{2, 1}}));
}
