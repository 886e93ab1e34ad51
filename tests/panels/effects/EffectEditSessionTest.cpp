// The effect panel's live edit: opening from a row, writes by id with one
// step per gesture, Cancel back to the values at opening, and the panel
// closing when its effect goes.

#include "../../commands/LayerCommandsTestSupport.h"

#include "commands/EffectPanelCommands.h"
#include "commands/LayerEffectCommand.h"
#include "editor/CommandFrame.h"
#include "editor/EffectPanelManager.h"
#include "panels/effects/EffectEditSession.h"
#include "tools/ToolManager.h"
#include "support/tools/EffectRowOpening.h"

#include <gtest/gtest.h>

namespace ferno::layertest {
namespace {

// Sets up two layers and two frames, each cel painted, with an outline and a fill on layer 1 in
// that order. The ids are kept because several tests reorder layers or effects, after which
// indices no longer identify them. The helpers go through the row click and the edit session, so
// the tests follow the same path as the panel.
struct EditFixture {
    LayerSession s;
    EffectPanelManager manager;
    Uuid outlineID, fillID;

    EditFixture()
    {
        Artwork art = artworkWith({"base", "top"}, 2);
        for (int layer : {0, 1})
            for (int frame : {0, 1}) paint(art, layer, frame, red);
        LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
        // The starting thickness of 1 is what the undo checks come back to.
        outline.outlineThickness = 1;
        LayerEffect fill = LayerEffect::make(LayerEffectType::fill);
        outlineID = outline.id;
        fillID = fill.id;
        art.addEffect(1, outline);
        art.addEffect(1, fill);
        s.load(art);
    }
    // Behaves as a click on the row, so opening a row that is already shown closes the panel.
    void open(int layer, int effect)
    {
        clickEffectRow(*s.session, manager, layer, effect);
    }
    // Gives null when no panel is shown; the helpers below dereference it, so a test must open a
    // row first.
    std::shared_ptr<EffectEditSession> edit() const { return shownEffectEdit(manager); }
    // The effect with the id in the layer's cel of the frame.
    LayerEffect at(int layer, int frame, const Uuid& id) const
    {
        for (const LayerEffect& e : s.art().effectiveEffects(layer, frame))
            if (e.id == id) return e;
        ADD_FAILURE() << "no such effect";
        return {};
    }
    // Changes one field of the current effect and writes the whole effect back. Outside a gesture
    // such a write is a history step of its own.
    void setThickness(std::int64_t value)
    {
        LayerEffect e = edit()->effect();
        e.outlineThickness = value;
        EXPECT_TRUE(edit()->write(e));
    }
    // Brackets the writes as a pointer drag would, so that they end up as one step however many
    // values there are.
    void drag(std::initializer_list<std::int64_t> values)
    {
        edit()->beginGesture();
        for (std::int64_t v : values) setThickness(v);
        edit()->endGesture();
    }
    // Changes a copy of the artwork and writes it back without recording anything. The history
    // therefore does not know of the change, which lets a test alter the document beneath existing
    // steps.
    void rewrite(const std::function<void(Artwork&)>& change) const
    {
        CommandFrame frame(*s.session);
        Artwork art = frame.artwork();
        change(art);
        frame.write(std::move(art));
    }
};

TEST(EffectEditSession, ARowClickOpensSwitchesAndClosesKeepingEdits)
{
    EditFixture f;
    f.open(1, 0);
    ASSERT_TRUE(f.edit());
    // A copy, because the next click replaces the presentation and its id is compared afterwards.
    const EffectPanelManager::Presentation first = *f.manager.presentation.get();
    EXPECT_EQ(first.displayName, "Outline");
    EXPECT_EQ(first.preferredWidth, 240);
    EXPECT_EQ(first.documentID, f.s.art().id);
    EXPECT_EQ(f.manager.anchorFrame.get(), (Rect {{10, 20}, {200, 28}}));
    f.setThickness(4);

    f.open(1, 1); // another row: the outline keeps its edit
    ASSERT_TRUE(f.manager.presentation.get());
    EXPECT_NE(f.manager.presentation.get()->id, first.id);
    // The snapshot holds the effect as it was when its panel opened; Cancel goes back to it.
    EXPECT_EQ(f.manager.presentation.get()->snapshot, f.at(1, 0, f.fillID));
    EXPECT_EQ(f.manager.presentation.get()->displayName, "Fill");
    EXPECT_EQ(f.at(1, 0, f.outlineID).outlineThickness, 4);

    f.open(1, 1); // the same row again closes
    EXPECT_FALSE(f.manager.presentation.get());
    f.open(1, 7); // no such effect
    EXPECT_FALSE(f.manager.presentation.get());
}

TEST(EffectEditSession, EachGestureIsOneStepAndUndoFindsTheEffectById)
{
    EditFixture f;
    editortest::Posts posts(f.s.env.center(), documentMutatedNotification);
    f.open(1, 0);
    const std::size_t before = f.s.steps();
    f.drag({2, 3, 5});
    // The observer was in place before the row was opened, so neither opening the panel nor ending
    // the gesture adds a post.
    EXPECT_EQ(posts.seen.size(), 3u) << "one post per write";
    for (const Notification& n : posts.seen) {
        EXPECT_EQ(n.info<std::string>(std::string(infoKey::aspect)), "effects");
        EXPECT_EQ(n.info<Uuid>(std::string(infoKey::documentStateID)), f.s.session->id());
    }
    f.drag({6, 8});
    // Five writes in two drags make two steps.
    ASSERT_EQ(f.s.steps(), before + 2);
    EXPECT_EQ(f.s.history().entries().back().actionName, "Edit Outline");
    f.setThickness(9); // a typed value: a gesture of its own
    EXPECT_EQ(f.s.steps(), before + 3);

    // The first undo takes back the typed 9 and gives 8, the second takes back the whole second
    // drag and gives 5.
    f.s.history().undo();
    f.s.history().undo();
    EXPECT_EQ(f.at(1, 0, f.outlineID).outlineThickness, 5) << "the first drag's value";
    // The effect moved below the fill: undo still finds it.
    f.rewrite([](Artwork& art) { std::swap(art.frames[0].traces.at(art.layers[1].id).effects->mutableList()[0],
                                     art.frames[0].traces.at(art.layers[1].id).effects->mutableList()[1]); });
    // The outline is now at index 1. An undo that went by position would write the old outline
    // over the fill at index 0.
    f.s.history().undo();
    EXPECT_EQ(f.at(1, 0, f.outlineID).outlineThickness, 1);
    EXPECT_EQ(f.at(1, 0, f.fillID), f.s.art().layers[1].effects[1]) << "the fill untouched";
}

TEST(EffectEditSession, ALayerWithoutCelsIsEditedInItsOwnList)
{
    // A new, empty layer has no cel in any frame; its edits still land.
    EditFixture f;
    f.rewrite([](Artwork& art) {
        // Without cels the effective effects can only come from the layer's own list.
        for (Frame& frame : art.frames) frame.traces.erase(art.layers[1].id);
    });
    ASSERT_FALSE(f.s.art().frames[0].trace(f.s.art().layers[1].id));
    f.open(1, 0);
    ASSERT_TRUE(f.edit());
    const std::size_t before = f.s.steps();
    f.drag({3, 6});
    EXPECT_EQ(f.s.steps(), before + 1);
    EXPECT_EQ(f.s.art().layers[1].effects[0].outlineThickness, 6);
    EXPECT_EQ(f.edit()->effect().outlineThickness, 6) << "the panel reads back what it wrote";
    EXPECT_FALSE(f.s.art().frames[0].trace(f.s.art().layers[1].id)) << "no cel is made for it";
    f.s.history().undo();
    // The step has to restore that same list; there is no cel for it to look in.
    EXPECT_EQ(f.s.art().layers[1].effects[0].outlineThickness, 1);
}

TEST(EffectEditSession, CancelRestoresEveryFrameAndDropsItsSteps)
{
    EditFixture f;
    f.open(1, 0);
    const std::size_t before = f.s.steps();
    // Copied before cancelling, since Cancel clears the presentation that holds it.
    const LayerEffect snapshot = f.manager.presentation.get()->snapshot;
    f.drag({3, 4});
    // Another frame, and the layers reordered, while the panel stays open.
    f.rewrite([](Artwork& art) {
        // The panel is still open on the outline, but its layer is now at index 0 and frame 1 is
        // active. The session has to find both again on its next write.
        art.activeFrameIndex = 1;
        std::swap(art.layers[0], art.layers[1]);
    });
    LayerEffect e = f.edit()->effect();
    e.outlineThickness = 7;
    e.outlineColor = PixelColor {1, 2, 3, 255};
    e.isVisible = false;
    // Several fields change at once, in the frame made active above, so Cancel has to restore
    // whole effects and not just the thickness.
    EXPECT_TRUE(f.edit()->write(e));
    EXPECT_EQ(f.at(0, 1, f.outlineID).outlineThickness, 7);
    // A frame edit of another effect stays.
    f.rewrite([&](Artwork& art) {
        for (LayerEffect& x : art.frames[1].traces.at(art.layers[0].id).effects->mutableList())
            if (x.id == f.fillID) x.fillColor = blue;
    });
    // One step for the drag and one for the single write; the two rewrites added none.
    EXPECT_EQ(f.s.steps(), before + 2);
    f.manager.cancel();
    EXPECT_FALSE(f.manager.presentation.get());
    // Frame 0 was changed by the drag and frame 1 by the later write, and both must match the
    // snapshot.
    EXPECT_EQ(f.at(0, 0, f.outlineID), snapshot);
    EXPECT_EQ(f.at(0, 1, f.outlineID), snapshot);
    EXPECT_EQ(f.at(0, 1, f.fillID).fillColor, blue);
    EXPECT_EQ(f.s.steps(), before) << "the panel's steps are gone";
    // The steps are removed, not undone: redo would otherwise bring the cancelled edit back.
    EXPECT_FALSE(f.s.history().canRedo());
}

TEST(EffectEditSession, CancelAfterAnotherStepRecordsOneCancelStep)
{
    EditFixture f;
    f.open(1, 0);
    const LayerEffect snapshot = f.manager.presentation.get()->snapshot;
    f.setThickness(6);
    // A step with empty undo and redo now lies on top of the panel's own. Dropping the panel's
    // step from beneath it is no longer possible without disturbing the history, so Cancel has to
    // add a step.
    CommandFrame(*f.s.session).record({"Something Else", "", HistoryActionCategory::general}, {}, {});
    f.manager.cancel();
    EXPECT_EQ(f.at(1, 0, f.outlineID), snapshot);
    EXPECT_EQ(f.s.history().entries().back().actionName, "Cancel Edit Outline");
    // The Cancel step works in both directions: undo brings back the edited 6, redo the values at
    // opening.
    f.s.history().undo();
    EXPECT_EQ(f.at(1, 0, f.outlineID).outlineThickness, 6);
    f.s.history().redo();
    EXPECT_EQ(f.at(1, 0, f.outlineID), snapshot);
}

// Another edit changes the effect after the panel opened and before its
// own step (a Canvas Scale scales an outline): Cancel still puts back the
// values at opening, as a step of its own, so that the steps before it
// (that edit's among them) still give the document they gave.
TEST(EffectEditSession, CancelAfterAnEditOfTheEffectBeforeItsOwnStepsRecordsOneCancelStep)
{
    EditFixture f;
    f.open(1, 0);
    const LayerEffect snapshot = f.manager.presentation.get()->snapshot;
    // Builds a function that serves as the edit itself and as the undo or redo of its step. The
    // value is captured by copy because the returned function is run long after this call has
    // ended.
    const auto thickness = [&](std::int64_t value) {
        return [&f, value](EditorSession&) {
            f.rewrite([&](Artwork& art) {
                for (int frame : {0, 1})
                    for (LayerEffect& x : art.frames[std::size_t(frame)].traces.at(art.layers[1].id).effects->mutableList())
                        if (x.id == f.outlineID) x.outlineThickness = value;
            });
        };
    };
    {
        // The change and its record share one frame. Thickness goes from 1 to 2, so undo writes 1
        // and redo writes 2.
        CommandFrame frame(*f.s.session);
        thickness(2)(*f.s.session);
        frame.record({"Scale", "", HistoryActionCategory::general}, thickness(1), thickness(2));
    }
    // Counted after the scale step, so the two steps expected later are the drag and its Cancel.
    const std::size_t before = f.s.steps();
    f.drag({5, 6});
    f.manager.cancel();
    EXPECT_EQ(f.at(1, 0, f.outlineID), snapshot);
    EXPECT_EQ(f.s.steps(), before + 2) << "the panel's step and its Cancel";
    EXPECT_EQ(f.s.history().entries().back().actionName, "Cancel Edit Outline");
    f.s.history().undo();
    EXPECT_EQ(f.at(1, 0, f.outlineID).outlineThickness, 6);
    // The second undo takes back the drag and must give 2, the value the scale step left, not the
    // 1 of the snapshot.
    f.s.history().undo();
    EXPECT_EQ(f.at(1, 0, f.outlineID).outlineThickness, 2);
}

TEST(EffectEditSession, UndoAfterTheLayerWentChangesNothing)
{
    EditFixture f;
    f.open(1, 0);
    f.setThickness(6);
    // Closing keeps the edit and its step, so there is something to undo once the layer is gone.
    f.manager.close();
    const Uuid kept = f.s.art().layers[0].id;
    // Only the layer entry is erased and no step is recorded. The undo below then looks for a
    // layer id that the artwork no longer lists.
    f.rewrite([](Artwork& art) { art.layers.erase(art.layers.begin() + 1); });
    const Artwork before = f.s.art();
    f.s.history().undo();
    EXPECT_EQ(f.s.art().layers.size(), 1u);
    EXPECT_EQ(f.s.art().layers[0].id, kept);
    EXPECT_EQ(f.s.art().frames[0].traces.size(), before.frames[0].traces.size());
}

TEST(EffectEditSession, ThePanelClosesWithoutWritingWhenItsEffectGoes)
{
    EditFixture f;
    f.open(1, 0);
    f.setThickness(6);
    // The panel is not closed by the test: it has to notice that its effect has gone.
    ASSERT_TRUE(deleteAllEffects(*f.s.session, 1));
    EXPECT_FALSE(f.manager.presentation.get());
    EXPECT_TRUE(f.s.art().effectiveEffects(1, 0).empty()) << "nothing written back";
    f.s.history().undo(); // the effects return, the panel stays closed
    EXPECT_FALSE(f.manager.presentation.get());
}

TEST(EffectEditSession, DoneEndsTheEditAndANewOpeningStartsNewSteps)
{
    EditFixture f;
    f.open(1, 0);
    f.setThickness(2);
    // The shared pointer keeps the session alive past the closing, so that a late write can be
    // tried on it.
    const std::shared_ptr<EffectEditSession> done = f.edit();
    f.manager.close();
    LayerEffect e = done->effect();
    e.outlineThickness = 9;
    EXPECT_FALSE(done->write(e)) << "a closed panel writes nothing";
    const std::size_t steps = f.s.steps();
    f.open(1, 0);
    f.setThickness(3);
    // The new edit must not be joined to the step of the earlier opening, although it is the same
    // effect and field.
    EXPECT_EQ(f.s.steps(), steps + 1);
}

TEST(EffectEditSession, CanvasHandlesFollowGradientAndLightEffectsOnly)
{
    ToolManager tools;
    LayerEffect gradient = LayerEffect::make(LayerEffectType::gradient);
    // The last argument tells whether the handle is set or cleared. A handle pairs the layer index
    // with the effect's id.
    syncCanvasEffectHandle(&tools, 2, gradient, true);
    EXPECT_EQ(tools.selectedGradientEffect.get(), (ToolManager::GradientEffectHandle {2, gradient.id}));
    syncCanvasEffectHandle(&tools, 2, gradient, false);
    EXPECT_FALSE(tools.selectedGradientEffect.get());
    LayerEffect light = LayerEffect::make(LayerEffectType::dynamicLight);
    syncCanvasEffectHandle(&tools, 1, light, true);
    EXPECT_EQ(tools.selectedDynamicLightEffect.get(), (ToolManager::GradientEffectHandle {1, light.id}));
    // A clear request for a fill must leave the light's handle from the step before in place.
    syncCanvasEffectHandle(&tools, 1, LayerEffect::make(LayerEffectType::fill), false);
    EXPECT_TRUE(tools.selectedDynamicLightEffect.get()) << "a fill changes neither";
    syncCanvasEffectHandle(nullptr, 1, light, false); // no tool manager: nothing
}

} // namespace
} // namespace ferno::layertest

namespace ferno::layertest {
namespace {

TEST(EffectEditSession, UndoingTheAddOfThePresentedEffectClosesThePanel)
{
    LayerSession s;
    Artwork art = artworkWith({"base"});
    paint(art, 0, 0, red);
    s.load(art);
    // Added through the command, not written into the artwork, so that the undo below has a step
    // that takes the effect away.
    ASSERT_TRUE(addLayerEffect(*s.session, LayerEffectType::blur, 0).added);
    // The shared manager outlives this test, which is why it is closed again at the end: a panel
    // left open would reach later tests.
    EffectPanelManager& shared = EffectPanelManager::shared();
    toggleEffectPresentation(*s.session, shared, EffectRowPlace {});
    ASSERT_TRUE(shared.presentation.get());
    s.history().undo();
    EXPECT_FALSE(shared.presentation.get());
    shared.close();
}

} // namespace
} // namespace ferno::layertest
