/*
 * Tests the layer properties that the layers panel changes: visibility and solo, locks, blend
 * mode, opacity and colour tags. Each test loads an artwork into a BarSession, drives its
 * LayersController as the panel would, and then reads the layer flags and the names of the
 * recorded steps. Undo and redo go through the session's own history, so the tests also show what
 * is layer data and what, like the solo, lives in the controller. The artwork has to be loaded
 * before the controller is made, which the BarSession constructor sees to.
 */
#include "LayerCommandsTestSupport.h"

#include "commands/LayerRowCommands.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "kit/MenuModels.h"
#include "panels/layers/LayersController.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno::layertest {
namespace {

// A session with a controller on top of it. The controller is held by pointer because it can only
// be built once the base session exists and has its artwork.
struct BarSession : LayerSession {
    std::unique_ptr<LayersController> panel;
    explicit BarSession(Artwork art)
    {
        load(std::move(art));
        panel = std::make_unique<LayersController>(*session, env.documents.scheduler);
    }
    // Both values are set together because the controller's targets depend on both: the active
    // layer counts only when the selection is empty.
    void select(std::set<int> s, int active)
    {
        tools().selectedLayerIndices.set(std::move(s));
        tools().activeLayerIndex.set(active);
    }
    std::vector<bool> visible() const
    {
        std::vector<bool> out;
        for (const ArtworkLayer& l : art().layers) out.push_back(l.isVisible);
        return out;
    }
    std::vector<std::string> stepNames() const
    {
        std::vector<std::string> out;
        for (const auto& e : history().entries()) out.push_back(e.actionName);
        return out;
    }
    // An ordinary recorded edit of the layer list, as any structural command makes.
    void edit(const std::function<void(Artwork&)>& change)
    {
        // The comma expression runs the change and then yields true, which tells the frame that
        // the artwork was changed. The result of the change itself is not looked at.
        CommandFrame(*session).run({"Edit", "pencil"}, [&](Artwork& a, int&) { return (change(a), true); });
    }
};

// Layer 3 is a group holding layers 1 and 2; layer 0 and 4 stand alone.
Artwork grouped()
{
    Artwork art = artworkWith({"bottom", "a", "b", "group", "top"});
    art.layers[3].isGroup = true;
    art.layers[1].parentGroupId = art.layers[3].id;
    art.layers[2].parentGroupId = art.layers[3].id;
    return art;
}

const ModifierFlags plain {}, alt {ModifierFlags::option};

TEST(LayerProperties, TargetsAreTheValidSelectionInOrderElseTheActiveLayer)
{
    struct Case {
        std::set<int> selected;
        int active;
        std::vector<int> targets;
    };
    // The set {3, 0, 1} comes out as 0, 1, 3, and active layer 2 is not added to it. In the last
    // case 7 and -1 fall away, and the one index left is enough to keep active layer 0 out.
    const Case cases[] = {
        {{}, 2, {2}},
        {{3, 0, 1}, 2, {0, 1, 3}},
        {{1, 7, -1}, 0, {1}}, // indices that name no layer are dropped
    };
    for (const Case& c : cases) {
        BarSession s(artworkWith({"0", "1", "2", "3"}));
        s.select(c.selected, c.active);
        EXPECT_EQ(s.panel->targetLayerIndices(), c.targets);
    }
}

TEST(LayerProperties, HidingAGroupHidesItsLayersAndUndoGivesEachItsOwn)
{
    Artwork art = grouped();
    // One member starts hidden, so that showing the group and undoing the hide give different
    // results.
    art.layers[1].isVisible = false;
    BarSession s(art);
    s.panel->toggleVisibilityOrSolo(3, plain);
    EXPECT_EQ(s.visible(), (std::vector<bool> {true, false, false, false, true}));
    s.panel->toggleVisibilityOrSolo(3, plain);
    // Showing the group switches on everything in it, including "a", which was hidden before. Only
    // undo brings back the separate values, because it restores each layer's own flag.
    EXPECT_EQ(s.visible(), (std::vector<bool> {true, true, true, true, true}));
    EXPECT_EQ(s.stepNames(), (std::vector<std::string> {"Hide Layer", "Show Layer"}));
    s.history().undo();
    s.history().undo();
    EXPECT_EQ(s.visible(), (std::vector<bool> {true, false, true, true, true}));
}

// Show, Hide and Solo are layer operations: with their recording off the
// flags change and no step is stored; Lock is a general step and stays.
TEST(LayerProperties, VisibilityStepsFollowTheLayerOperationsSwitch)
{
    BarSession s(grouped());
    // The switch has to be off before the first toggle, as it decides whether a step is stored
    // when the change is made.
    s.env.documents.settings->setHistoryRecordLayerOps(false);
    s.panel->toggleVisibilityOrSolo(3, plain);
    EXPECT_EQ(s.visible(), (std::vector<bool> {true, false, false, false, true}));
    s.panel->toggleVisibilityOrSolo(3, plain);
    s.panel->toggleVisibilityOrSolo(0, alt);
    EXPECT_EQ(s.visible(), (std::vector<bool> {true, false, false, false, false}));
    EXPECT_TRUE(s.stepNames().empty());
    s.panel->toggleLock(4);
    EXPECT_EQ(s.stepNames(), (std::vector<std::string> {"Lock Layer"}));
}

TEST(LayerProperties, SoloKeepsTheVisibilityFromBeforeTheFirstSolo)
{
    Artwork art = grouped();
    // "bottom" starts hidden, so an unsolo that simply showed every layer would fail the last
    // comparison.
    art.layers[0].isVisible = false;
    BarSession s(art);
    const std::vector<bool> start = s.visible();

    // Soloing a layer inside a group hides the group too.
    s.panel->toggleVisibilityOrSolo(2, alt);
    EXPECT_EQ(s.visible(), (std::vector<bool> {false, false, true, false, false}));
    EXPECT_EQ(s.panel->soloTitle(2), "Unsolo Layer");
    EXPECT_EQ(s.panel->soloTitle(4), "Solo Layer");
    // Soloing a group keeps what it holds visible.
    s.panel->toggleVisibilityOrSolo(3, alt);
    // This moves the solo from layer 2 to the group without an unsolo between. The stored
    // visibility must stay the one from before layer 2 was soloed; storing it again here would
    // lose it.
    EXPECT_EQ(s.visible(), (std::vector<bool> {false, true, true, true, false}));
    // A layer added meanwhile keeps its own visibility on unsolo.
    s.edit([](Artwork& a) { a.layers.push_back(ArtworkLayer::make("late", 4, 4)); });
    s.panel->toggleVisibilityOrSolo(3, alt);
    std::vector<bool> expected = start;
    // "late" was not in the list when the visibility was stored, so there is no old value for it
    // and it stays visible.
    expected.push_back(true);
    EXPECT_EQ(s.visible(), expected);
    EXPECT_FALSE(s.panel->soloLayerId());
    // Moving the solo to another layer is recorded as "Solo Layer" too; only ending it gives
    // "Unsolo Layer".
    EXPECT_EQ(s.stepNames(), (std::vector<std::string> {"Solo Layer", "Solo Layer", "Edit", "Unsolo Layer"}));
}

TEST(LayerProperties, UndoOfASoloLeavesTheLayerSoloedAndTheMenuRowRunsTheSameSteps)
{
    for (const bool fromMenu : {false, true}) {
        SCOPED_TRACE(fromMenu ? "menu" : "alt-click");
        BarSession s(artworkWith({"0", "1", "2"}));
        const auto solo = [&](int i) {
            if (fromMenu) s.panel->toggleSolo(i);
            else s.panel->toggleVisibilityOrSolo(i, alt);
        };
        solo(1);
        s.history().undo();
        EXPECT_EQ(s.visible(), (std::vector<bool> {true, true, true}));
        // The solo is kept by the controller and not in the history: undo restores the flags, but
        // the title still offers to end the solo.
        EXPECT_EQ(s.panel->soloTitle(1), "Unsolo Layer");
        solo(1);
        // This second call therefore ends the solo, although all layers are visible already. Its
        // step replaces the undone "Solo Layer", so one name is left.
        EXPECT_EQ(s.stepNames(), (std::vector<std::string> {"Unsolo Layer"}));
        EXPECT_EQ(s.visible(), (std::vector<bool> {true, true, true}));
        s.history().undo();
        EXPECT_EQ(s.visible(), (std::vector<bool> {true, true, true}));
    }
}

TEST(LayerProperties, SoloEndsWhenItsLayerGoesOrAnUndoChangesTheLayerList)
{
    {
        BarSession s(artworkWith({"0", "1", "2"}));
        s.panel->toggleSolo(1);
        // Erasing the soloed layer ends the solo at once, with no call to the panel.
        s.edit([](Artwork& a) { a.layers.erase(a.layers.begin() + 1); });
        EXPECT_FALSE(s.panel->soloLayerId());
    }
    {
        // Solo, add a layer, solo again: undoing the add takes the solo away,
        // so a later unsolo cannot bring back another list's visibility.
        BarSession s(artworkWith({"0", "1", "2"}));
        s.edit([](Artwork& a) { a.layers.push_back(ArtworkLayer::make("3", 4, 4)); });
        s.panel->toggleSolo(3);
        s.history().undo(); // the solo
        // Undoing the solo changes only flags, so the layer list is the same and the solo stays.
        // The next undo removes layer "3" from the list, and that ends it.
        EXPECT_TRUE(s.panel->soloLayerId());
        s.history().undo(); // the added layer
        EXPECT_FALSE(s.panel->soloLayerId());
        EXPECT_EQ(s.panel->soloTitle(0), "Solo Layer");
    }
    {
        // Undo and redo that keep the layer list keep the solo.
        BarSession s(artworkWith({"0", "1"}));
        s.panel->toggleSolo(0);
        s.panel->toggleLock(1);
        s.history().undo();
        s.history().redo();
        EXPECT_TRUE(s.panel->soloLayerId());
    }
}

TEST(LayerProperties, LockButtonFollowsTheActiveLayerAndNamesByCount)
{
    struct Case {
        std::set<int> selected;
        int active;
        bool activeLocked;
        const char* step;
        std::vector<bool> lockedAfter;
    };
    // The targets all get the opposite of the active layer's value; they are not flipped one by
    // one. In the fourth case active layer 0 is locked, so 0 and 2 are both set to unlocked,
    // though 2 was unlocked already, and layer 1 keeps its lock. The name is plural only for more
    // than one target.
    const Case cases[] = {
        {{}, 1, false, "Lock Layer", {false, true, false}},
        {{}, 1, true, "Unlock Layer", {false, false, false}},
        {{0, 2}, 1, false, "Lock Layers", {true, false, true}}, // the active layer keeps its value
        {{0, 2}, 0, true, "Unlock Layers", {false, true, false}},
        {{2}, 2, false, "Lock Layer", {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Artwork art = artworkWith({"0", "1", "2"});
        art.layers[1].isLocked = true;
        // This comes after the line that locks layer 1, so the case's value wins when layer 1 is
        // the active one.
        art.layers[std::size_t(c.active)].isLocked = c.activeLocked;
        BarSession s(art);
        const std::vector<bool> before {art.layers[0].isLocked, art.layers[1].isLocked, art.layers[2].isLocked};
        s.select(c.selected, c.active);
        EXPECT_TRUE(s.panel->toggleLockOfTargets());
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(s.art().layers[i].isLocked, c.lockedAfter[i]) << i;
        EXPECT_EQ(s.stepNames(), (std::vector<std::string> {c.step}));
        s.history().undo();
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(s.art().layers[i].isLocked, before[i]) << i;
    }
    // The menu's lock row changes only its own layer.
    BarSession s(artworkWith({"0", "1", "2"}));
    s.select({0, 1, 2}, 0);
    s.panel->toggleLock(2);
    EXPECT_EQ(s.stepNames(), (std::vector<std::string> {"Lock Layer"}));
    EXPECT_TRUE(!s.art().layers[0].isLocked && !s.art().layers[1].isLocked && s.art().layers[2].isLocked);
}

TEST(LayerProperties, TransparencyLockBlendAndOpacityEachRecordOneStep)
{
    BarSession s(artworkWith({"0", "1", "2"}));
    // The active layer 1 is outside the selection, so the changes go to 0 and 2 while the bar goes
    // on showing layer 1.
    s.select({0, 2}, 1);
    EXPECT_TRUE(s.panel->toggleTransparencyLockOfTargets());
    EXPECT_TRUE(s.art().layers[0].isTransparencyLocked && s.art().layers[2].isTransparencyLocked);
    EXPECT_FALSE(s.art().layers[1].isTransparencyLocked);
    EXPECT_TRUE(s.panel->setBlendModeOfTargets(BlendMode::screen));
    EXPECT_FALSE(s.panel->setBlendModeOfTargets(BlendMode::screen)); // nothing changes, nothing recorded
    EXPECT_EQ(s.art().layers[2].blendMode, BlendMode::screen);
    EXPECT_EQ(s.art().layers[1].blendMode, BlendMode::normal);
    EXPECT_TRUE(s.panel->setOpacityOfTargets(0.25));
    // The value 3 ends up as 1.0, the top of the range. Outside a gesture each call is a step of
    // its own, hence two "Change Opacity" entries.
    EXPECT_TRUE(s.panel->setOpacityOfTargets(3)); // clamped
    EXPECT_EQ(s.art().layers[0].opacity, 1.0);
    EXPECT_EQ(s.stepNames(),
        (std::vector<std::string> {"Lock Transparency", "Set Blend Mode", "Change Opacity", "Change Opacity"}));
    // The bar shows the active layer's values.
    EXPECT_EQ(s.panel->barValues()->blendMode, BlendMode::normal);
    s.history().undo();
    s.history().undo();
    s.history().undo();
    // Three undos take back both opacity steps and the blend mode. The transparency lock was the
    // first step and is still in place.
    EXPECT_EQ(s.art().layers[0].blendMode, BlendMode::normal);
    EXPECT_EQ(s.art().layers[0].opacity, 1.0);
    EXPECT_TRUE(s.art().layers[0].isTransparencyLocked);
    // An active index that names no layer hides the bar and changes nothing.
    s.select({}, 7);
    EXPECT_FALSE(s.panel->barValues());
    EXPECT_FALSE(s.panel->toggleLockOfTargets());
    EXPECT_FALSE(s.panel->setOpacityOfTargets(0.5));
}

TEST(LayerProperties, AnOpacityGestureIsOneStepAndTheNextGestureAnother)
{
    Artwork art = artworkWith({"0", "1"});
    art.layers[1].opacity = 128 / 255.0;
    BarSession s(art);
    s.select({}, 1);
    s.panel->beginOpacityGesture();
    // Five changes, from 129 to 133, fall between begin and end and make one step that holds the
    // last value.
    for (int v = 129; v <= 133; ++v) s.panel->setOpacityOfTargets(v / 255.0);
    s.panel->endOpacityGesture();
    EXPECT_EQ(s.steps(), 1u);
    EXPECT_DOUBLE_EQ(s.art().layers[1].opacity, 133 / 255.0);
    s.panel->beginOpacityGesture();
    s.panel->setOpacityOfTargets(0.1);
    s.panel->endOpacityGesture();
    EXPECT_EQ(s.steps(), 2u);
    s.history().undo();
    // Undo of the second gesture lands on 133, where the first one ended, and the next undo goes
    // straight to 128, past the values in between.
    EXPECT_DOUBLE_EQ(s.art().layers[1].opacity, 133 / 255.0);
    s.history().undo();
    EXPECT_DOUBLE_EQ(s.art().layers[1].opacity, 128 / 255.0);
    s.history().redo();
    EXPECT_DOUBLE_EQ(s.art().layers[1].opacity, 133 / 255.0);
}

TEST(LayerProperties, ColourTagsRecordEvenWhenUnchangedAndUndoKeepsTheOldAlpha)
{
    Artwork art = artworkWith({"0"});
    art.layers[0].userColor = CodableColor {0.1, 0.2, 0.3, 0.5};
    BarSession s(art);
    EXPECT_TRUE(s.panel->setLayerColor(0, tagColorPresets[1]));
    // The same colour again still returns true and adds a step, unlike the blend mode, where an
    // unchanged value records nothing.
    EXPECT_TRUE(s.panel->setLayerColor(0, tagColorPresets[1]));
    EXPECT_EQ(s.art().layers[0].userColor->alpha, 1.0);
    EXPECT_EQ(s.art().layers[0].userColor->red, 0.85);
    EXPECT_TRUE(s.panel->setLayerColor(0, std::nullopt));
    EXPECT_FALSE(s.art().layers[0].userColor);
    // The artwork has one layer, so index 3 names none: the call is refused and the list of steps
    // stays at three.
    EXPECT_FALSE(s.panel->setLayerColor(3, tagColorPresets[0]));
    EXPECT_EQ(s.stepNames(), (std::vector<std::string> {"Set Layer Color", "Set Layer Color", "Set Layer Color"}));
    for (int i = 0; i < 3; ++i) s.history().undo();
    // The alpha of 0.5 comes back although the preset had replaced it with 1.0, so the step must
    // keep the whole old colour and not just its red, green and blue.
    EXPECT_EQ(s.art().layers[0].userColor->alpha, 0.5);
}

} // namespace
} // namespace ferno::layertest
