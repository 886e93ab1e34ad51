// The labels and cycles dialog's edits: one step each through the cycle
// commands, undo restoring the whole list and announcing "cycles", and no
// step for a selection or an edit that changes nothing.

#include "commands/EditCyclesModel.h"
#include "../timeline/TimelineTestSupport.h"
#include "documents/DocumentNotifications.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using timelinetest::TimelineFixture;

struct CyclesFixture : TimelineFixture {
    EditCyclesModel model {session};
    explicit CyclesFixture(int frames)
        : TimelineFixture(frames)
    {
    }
    const std::vector<Cycle>& cycles() const { return art().cycles; }
    std::int64_t steps() const { return history().currentIndex(); }
};

TEST(EditCyclesModel, AddLabelNamesColoursAndSelectsIt)
{
    CyclesFixture f(12);
    editortest::Posts mutated(f.env.center(), documentMutatedNotification);
    f.model.addLabel();
    ASSERT_EQ(f.cycles().size(), 1u);
    const Cycle& label = f.cycles()[0];
    EXPECT_EQ(label.name, "Label 1");
    EXPECT_EQ(cycleRangeText(label), "1-12"); // as the timeline numbers frames
    EXPECT_EQ(label.color, (CodableColor {0.0, 0.5, 1.0, 1.0}));
    EXPECT_EQ(label.kind, CycleKind::tag);
    EXPECT_EQ(label.loopMode, LoopMode::forward);
    EXPECT_EQ(f.steps(), 1);
    EXPECT_EQ(f.lastStep(), "Add Label");
    EXPECT_EQ(f.history().entries()[0].iconName, "tag");
    EXPECT_EQ(f.model.selectedID(), label.id);
    EXPECT_EQ(f.model.fields().to, 11);
    ASSERT_FALSE(mutated.seen.empty());
    EXPECT_EQ(mutatedAspect(mutated.seen.back()), "cycles");

    for (int i = 1; i < 7; ++i) f.model.addLabel();
    EXPECT_EQ(f.cycles()[6].color, (CodableColor {0.0, 0.5, 1.0, 1.0}));
    EXPECT_EQ(f.cycles()[6].name, "Label 7");
    f.history().undo();
    EXPECT_EQ(f.cycles().size(), 6u);
}

TEST(EditCyclesModel, EditsClampRecordOnceAndUndoWholly)
{
    CyclesFixture f(10);
    f.model.addLabel();
    f.model.addLabel();
    const Uuid first = f.cycles()[0].id;
    const std::int64_t before = f.steps();
    // Selecting another cycle, or applying unchanged fields, records nothing.
    f.model.selectCycle(first);
    EXPECT_FALSE(f.model.applyCycleEdits());
    EXPECT_EQ(f.steps(), before);

    f.model.editFields().from = 15;
    f.model.editFields().to = 3;
    EXPECT_TRUE(f.model.applyCycleEdits());
    EXPECT_EQ(f.cycles()[0].frameRange, (FrameRange {9, 9}));
    EXPECT_EQ(f.lastStep(), "Edit Label"); // a label's edit is named for it
    f.model.editFields().from = -2;
    f.model.clampFrameRange();
    EXPECT_EQ(f.model.fields().from, 0);

    const std::vector<Cycle> edited = f.cycles();
    f.model.editFields().kind = CycleKind::cycle;
    f.model.editFields().name = "Walk";
    editortest::Posts mutated(f.env.center(), documentMutatedNotification);
    EXPECT_TRUE(f.model.applyCycleEdits());
    EXPECT_EQ(f.lastStep(), "Edit Cycle");
    f.history().undo();
    EXPECT_EQ(f.cycles()[0].name, edited[0].name);
    EXPECT_EQ(f.cycles()[0].kind, CycleKind::tag);
    ASSERT_FALSE(mutated.seen.empty());
    EXPECT_EQ(mutatedAspect(mutated.seen.back()), "cycles");
    f.history().redo();
    EXPECT_EQ(f.cycles()[0].name, "Walk");

    // Delete: one step, selection cleared; undo brings it back in place.
    f.model.selectCycle(first);
    f.model.deleteSelectedCycle();
    EXPECT_EQ(f.cycles().size(), 1u);
    EXPECT_EQ(f.lastStep(), "Delete Label");
    EXPECT_FALSE(f.model.selectedID());
    f.history().undo();
    ASSERT_EQ(f.cycles().size(), 2u);
    EXPECT_EQ(f.cycles()[0].id, first);

    // A selection whose cycle went away changes nothing.
    f.model.selectCycle(f.cycles()[1].id);
    f.edit([](Artwork& a) { a.cycles.pop_back(); });
    const std::int64_t at = f.steps();
    f.model.editFields().name = "x";
    EXPECT_FALSE(f.model.applyCycleEdits());
    f.model.deleteSelectedCycle();
    EXPECT_EQ(f.cycles().size(), 1u);
    EXPECT_EQ(f.steps(), at);
}

TEST(EditCyclesModel, CancelTakesBackWhatTheDialogRecordedAndNothingElse)
{
    CyclesFixture f(8);
    f.model.addLabel(); // made before this opening of the dialog
    const std::vector<Cycle> before = f.cycles();
    const std::int64_t at = f.steps();

    EditCyclesModel dialog {f.session};
    dialog.selectCycle(before[0].id);
    dialog.editFields().name = std::string(30, 'W');
    EXPECT_TRUE(dialog.applyCycleEdits());
    dialog.addLabel();
    dialog.deleteSelectedCycle();
    EXPECT_EQ(f.steps(), at + 3);
    dialog.cancelEdits();
    EXPECT_EQ(f.steps(), at);
    ASSERT_EQ(f.cycles().size(), before.size());
    EXPECT_EQ(f.cycles()[0].name, "Label 1");
    EXPECT_EQ(f.cycles()[0].id, before[0].id);

    // A step someone else recorded after the dialog's stops the take-back:
    // it never undoes what it did not make.
    EditCyclesModel again {f.session};
    again.selectCycle(before[0].id);
    again.editFields().name = "Run";
    EXPECT_TRUE(again.applyCycleEdits());
    f.model.addLabel();
    const std::int64_t later = f.steps();
    again.cancelEdits();
    EXPECT_EQ(f.steps(), later);
    EXPECT_EQ(f.cycles()[0].name, "Run");
}

TEST(EditCyclesModel, ASingleFrameGivesTheRangeZeroToZero)
{
    CyclesFixture f(1);
    f.model.addLabel();
    EXPECT_EQ(cycleRangeText(f.cycles()[0]), "1-1");
}

} // namespace
} // namespace ferno
