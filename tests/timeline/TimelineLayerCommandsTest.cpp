/*
 * Covers the layer commands of the timeline: linking cels across frames, Auto-Link, visibility and
 * lock, the layer header menu, tag colours and hiding effects. Linked cels are followed through
 * their fields: a shared copy has isShared set and a sharedSourceID naming the source cel, while
 * cels linked by content carry the same traceContentID. Tests shape the artwork with edit, toggle
 * through the controller, then check ids, flags and step titles, often undoing as well. Menus are
 * built from the layer's state at the moment of the call, so titles are read again after a change.
 */
#include "TimelineTestSupport.h"

#include "commands/LayerRowCommands.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using timelinetest::TimelineFixture;

TEST(TimelineLayerLinks, RowLinkFillsEveryFrameFromTheActiveCelAndUndoes)
{
    // The third argument makes frame 2 active, so its cel is the source of the link. The edit
    // leaves only frames 2 and 5 with cels, to cover both filling an empty frame and replacing an
    // existing cel.
    TimelineFixture f(6, 1, 2);
    f.edit([](Artwork& a) {
        for (const int fr : {0, 1, 3, 4}) a.frames[std::size_t(fr)].traces.clear();
        a.frames[2].traces.begin()->second.traceContentID = Uuid::random();
    });
    // Both cels are copied by value, because the link rewrites the artwork and the old contents
    // are needed for comparison afterwards.
    const Trace source = *f.cel(0, 2);
    const Trace fifth = *f.cel(0, 5);
    f.timeline->toggleLinkFromRow(0);
    EXPECT_TRUE(f.art().layers[0].isLinked);
    EXPECT_EQ(f.cel(0, 2)->id, source.id);
    // The source keeps its id but loses its content id: the row is now tied by shared copies, and
    // a leftover content link would be a second tie.
    EXPECT_FALSE(f.cel(0, 2)->traceContentID);
    for (int fr = 0; fr < 6; ++fr) {
        if (fr == 2) continue;
        const Trace* cel = f.cel(0, fr);
        ASSERT_TRUE(cel) << fr;
        EXPECT_TRUE(cel->isShared);
        EXPECT_EQ(cel->sharedSourceID, source.id);
        EXPECT_NE(cel->id, source.id);
        EXPECT_EQ(cel->image.pixel(2, 0), source.image.pixel(2, 0));
        EXPECT_FALSE(cel->traceContentID);
    }
    EXPECT_EQ(f.lastStep(), "Link Layer");
    f.history().undo();
    EXPECT_FALSE(f.art().layers[0].isLinked);
    ASSERT_TRUE(f.cel(0, 5));
    EXPECT_EQ(f.cel(0, 5)->id, fifth.id);
    EXPECT_EQ(f.cel(0, 5)->image.pixel(5, 0), fifth.image.pixel(5, 0));
    EXPECT_FALSE(f.cel(0, 0));
    f.history().redo();

    // The row's unlink makes every shared cel independent with a new id.
    const Uuid sharedId = f.cel(0, 4)->id;
    f.timeline->toggleLinkFromRow(0);
    EXPECT_FALSE(f.art().layers[0].isLinked);
    EXPECT_FALSE(f.cel(0, 4)->isShared);
    EXPECT_FALSE(f.cel(0, 4)->sharedSourceID);
    EXPECT_NE(f.cel(0, 4)->id, sharedId);
    // The source was never a shared copy, so the unlink leaves its id alone.
    EXPECT_EQ(f.cel(0, 2)->id, source.id);
}

TEST(TimelineLayerLinks, MenuLinkWithoutFillTakesFrameZero)
{
    TimelineFixture f(3, 1, 1);
    // The active frame is 1, and without a cel there it cannot be the source. Frame 0's cel is
    // used instead, and frame 1 receives a shared copy like frame 2.
    f.edit([](Artwork& a) { a.frames[1].traces.clear(); });
    const Uuid zero = f.cel(0, 0)->id;
    f.timeline->toggleLayerLink(0);
    EXPECT_TRUE(f.art().layers[0].isLinked);
    EXPECT_EQ(f.cel(0, 1)->sharedSourceID, zero);
    EXPECT_EQ(f.cel(0, 2)->sharedSourceID, zero);

    // Nothing to link from: only the flag changes.
    TimelineFixture empty(2, 1, 1);
    empty.edit([](Artwork& a) {
        for (Frame& fr : a.frames) fr.traces.clear();
    });
    empty.timeline->toggleLayerLink(0);
    EXPECT_TRUE(empty.art().layers[0].isLinked);
    EXPECT_FALSE(empty.cel(0, 0));
}

TEST(TimelineLayerLinks, AutoLinkOnThenOffGivesIndependentCopies)
{
    TimelineFixture f(4);
    const Uuid first = f.cel(0, 0)->id;
    f.timeline->toggleAutoLink(0);
    EXPECT_TRUE(f.art().layers[0].isAutoLink);
    EXPECT_EQ(f.lastStep(), "Auto-Link");
    std::vector<Uuid> shared;
    // Frame 0 is active, so the group starts there and frames 1 to 3 become its copies. Their ids
    // are kept to show below that turning the link off gives each a new one.
    for (int fr = 1; fr < 4; ++fr) {
        EXPECT_EQ(f.cel(0, fr)->sharedSourceID, first);
        shared.push_back(f.cel(0, fr)->id);
    }
    f.timeline->toggleAutoLink(0);
    EXPECT_FALSE(f.art().layers[0].isAutoLink);
    EXPECT_EQ(f.cel(0, 0)->id, first);
    for (int fr = 1; fr < 4; ++fr) {
        EXPECT_FALSE(f.cel(0, fr)->isShared);
        EXPECT_NE(f.cel(0, fr)->id, shared[std::size_t(fr - 1)]);
        EXPECT_EQ(f.cel(0, fr)->image.pixel(0, 0), f.cel(0, 0)->image.pixel(0, 0));
    }
    EXPECT_EQ(f.lastStep(), "Disable Auto-Link");

    // From the last frame there is nothing after it: only the flag.
    TimelineFixture last(3, 1, 2);
    const Uuid before = last.cel(0, 1)->id;
    last.timeline->toggleAutoLink(0);
    EXPECT_TRUE(last.art().layers[0].isAutoLink);
    EXPECT_EQ(last.cel(0, 1)->id, before);
}

// Frames 1 and 2 linked by content, frame 2's cel still tied as a shared
// copy to frame 3's (as a merge or a frame insertion leaves it): Auto-Link
// from frame 3 starts a group there. Frame 2 is no copy of that group: its
// tie goes, or the group counts it among its copies and turning Auto-Link
// off cuts it out of its own link with frame 1.
TEST(TimelineLayerLinks, AutoLinkCutsATieFromALinkedCelBeforeItsStart)
{
    TimelineFixture f(5, 1, 3);
    f.edit([](Artwork& a) {
        const Uuid layer = a.layers[0].id;
        // Frame 2 ends up with two ties at once: a content id it has in common with frame 1, and a
        // shared source in frame 3. Auto-Link must remove the second and keep the first.
        a.linkCels(layer, {1, 2});
        Trace& tied = *a.frames[2].trace(layer);
        tied.isShared = true;
        tied.sharedSourceID = a.frames[3].trace(layer)->id;
    });
    const Uuid start = f.cel(0, 3)->id;
    const Uuid second = f.cel(0, 2)->id;
    const auto link = f.cel(0, 1)->traceContentID;
    f.timeline->toggleAutoLink(0);
    ASSERT_TRUE(f.art().layers[0].isAutoLink);
    EXPECT_EQ(f.cel(0, 4)->sharedSourceID, start);
    EXPECT_FALSE(f.cel(0, 2)->isShared);
    EXPECT_FALSE(f.cel(0, 2)->sharedSourceID);
    EXPECT_EQ(f.cel(0, 2)->traceContentID, link);

    // Off again: the copies the Auto-Link made are cut apart, frame 2's
    // cel stays as it is, linked with frame 1.
    f.timeline->toggleAutoLink(0);
    ASSERT_FALSE(f.art().layers[0].isAutoLink);
    EXPECT_FALSE(f.cel(0, 4)->isShared);
    EXPECT_EQ(f.cel(0, 2)->id, second);
    EXPECT_EQ(f.cel(0, 2)->traceContentID, link);

    // The undos give the tie back with the rest.
    f.history().undo();
    // The first undo takes back switching Auto-Link off, the second takes back switching it on,
    // and with it the cut of frame 2's tie.
    f.history().undo();
    EXPECT_FALSE(f.art().layers[0].isAutoLink);
    EXPECT_EQ(f.cel(0, 2)->sharedSourceID, start);
}

TEST(TimelineLayerToggles, VisibilityCascadesAndUndoKeepsEachChild)
{
    TimelineFixture f(1, 3);
    f.edit([](Artwork& a) {
        // Grouping layers 0 and 1 inserts the group above them at index 2 and pushes the remaining
        // layer to 3. Child 1 is hidden beforehand so that the children differ before the group is
        // toggled.
        a.groupLayers(std::string("G"), {0, 1});
        a.layers[1].isVisible = false;
    });
    const int group = 2;
    f.timeline->toggleLayerVisibility(group);
    EXPECT_EQ(f.lastStep(), "Hide Layer");
    for (int i = 0; i <= group; ++i) EXPECT_FALSE(f.art().layers[std::size_t(i)].isVisible) << i;
    EXPECT_TRUE(f.art().layers[3].isVisible);
    // Undo has to restore a remembered value for each child. Simply showing the whole group again
    // would wrongly reveal layer 1.
    f.history().undo();
    EXPECT_TRUE(f.art().layers[0].isVisible);
    EXPECT_FALSE(f.art().layers[1].isVisible);
    EXPECT_TRUE(f.art().layers[2].isVisible);

    // A child alone leaves the group; lock is the layer's own flag.
    f.timeline->toggleLayerVisibility(0);
    EXPECT_FALSE(f.art().layers[0].isVisible);
    EXPECT_TRUE(f.art().layers[2].isVisible);
    f.timeline->toggleLayerLock(group);
    EXPECT_EQ(f.lastStep(), "Lock Layer");
    EXPECT_TRUE(f.art().layers[2].isLocked);
    EXPECT_FALSE(f.art().layers[0].isLocked);
    f.timeline->toggleLayerLock(group);
    EXPECT_EQ(f.lastStep(), "Unlock Layer");
}

TEST(TimelineLayerMenu, TitlesFollowTheLayer)
{
    TimelineFixture f(1);
    const auto titles = [&] {
        std::vector<std::string> out;
        // Only item rows are collected, so the layer name at the top and the "Background Color"
        // row at the end are checked separately below.
        for (const StyledMenuRow& row : f.timeline->layerHeaderMenu(0).rows)
            if (row.kind == StyledMenuRow::Kind::item) out.push_back(row.title);
        return out;
    };
    EXPECT_EQ(titles(), (std::vector<std::string> {"Hide Layer", "Lock Layer", "Link Layer (all frames)",
                            "Auto-Link (from active frame onward)"}));
    f.edit([](Artwork& a) {
        ArtworkLayer& l = a.layers[0];
        l.isVisible = false;
        l.isLocked = true;
        l.isLinked = true;
        l.isAutoLink = true;
    });
    EXPECT_EQ(titles(), (std::vector<std::string> {"Show Layer", "Unlock Layer", "Unlink Layer", "Disable Auto-Link"}));
    const LayerHeaderMenu menu = f.timeline->layerHeaderMenu(0);
    EXPECT_EQ(menu.rows.front().title, f.art().layers[0].name);
    EXPECT_EQ(menu.rows.back().title, "Background Color");
    EXPECT_TRUE(menu.trailingRows.empty()) << "no effects: the menu ends with the colours";
    EXPECT_FALSE(menu.selectedColor);
    EXPECT_EQ(layerColorPresets.size(), 8u);
    EXPECT_FALSE(layerColorPresets.back());

    // A swatch sets the tag with alpha 1; "none" clears it; undo brings
    // back the old colour with its own alpha.
    f.edit([](Artwork& a) { a.layers[0].userColor = CodableColor {0.1, 0.2, 0.3, 0.5}; });
    // The menu was built before the colour was edited, but its callback acts on the artwork as it
    // is now, so the step remembers the colour with alpha 0.5.
    menu.pickColor(layerColorPresets[1]);
    EXPECT_EQ(f.art().layers[0].userColor, (CodableColor {0.85, 0.3, 0.3, 1.0}));
    EXPECT_EQ(f.lastStep(), "Set Layer Color");
    EXPECT_EQ(f.timeline->layerHeaderMenu(0).selectedColor, (TagColor {0.85, 0.3, 0.3}));
    menu.pickColor(std::nullopt);
    EXPECT_FALSE(f.art().layers[0].userColor);
    f.history().undo();
    f.history().undo();
    EXPECT_EQ(f.art().layers[0].userColor, (CodableColor {0.1, 0.2, 0.3, 0.5}));
    // The position in the history is compared instead of the entry count, because undone steps
    // still count as entries and two of them are waiting here for a redo.
    const auto steps = f.history().currentIndex();
    f.timeline->setLayerColor(0, std::nullopt);
    f.timeline->setLayerColor(0, std::nullopt); // the same colour again: still a step
    EXPECT_EQ(f.history().currentIndex(), steps + 2);
}

TEST(TimelineLayerMenu, HideAllEffectsUndoesEachEffect)
{
    TimelineFixture f(2);
    f.edit([](Artwork& a) {
        // One effect starts visible and one hidden, so undo must bring back a mixed list and not a
        // single state for both.
        a.layers[0].effects = {LayerEffect::make(LayerEffectType::outline), LayerEffect::make(LayerEffectType::outline)};
        a.layers[0].effects[1].isVisible = false;
    });
    // Reads the list in force for layer 0 at frame 0, which after the command is the cel's own
    // list rather than the layer's.
    const auto effects = [&] {
        std::vector<bool> out;
        for (const LayerEffect& e : f.art().effectiveEffects(0, 0)) out.push_back(e.isVisible);
        return out;
    };
    const LayerHeaderMenu menu = f.timeline->layerHeaderMenu(0);
    ASSERT_EQ(menu.trailingRows.size(), 2u);
    EXPECT_EQ(menu.trailingRows[1].title, "Hide All Effects");
    menu.trailingRows[1].action();
    EXPECT_EQ(f.lastStep(), "Hide All Effects");
    EXPECT_EQ(effects(), (std::vector<bool> {false, false}));
    EXPECT_TRUE(f.cel(0, 0)->effects) << "the cel carries its own list";
    EXPECT_TRUE(f.art().layers[0].effects[0].isVisible) << "the layer's list is untouched";
    f.history().undo();
    EXPECT_EQ(effects(), (std::vector<bool> {true, false}));
    f.history().redo();
    EXPECT_EQ(effects(), (std::vector<bool> {false, false}));
    // The title offers to hide while at least one effect is visible, and turns to showing once
    // both are hidden.
    EXPECT_EQ(f.timeline->layerHeaderMenu(0).trailingRows[1].title, "Show All Effects");
    EXPECT_TRUE(f.art().effectiveEffects(0, 1)[0].isVisible) << "other frames keep theirs";
}

} // namespace
} // namespace ferno
