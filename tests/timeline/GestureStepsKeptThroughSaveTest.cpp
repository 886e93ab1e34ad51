// Steps a gesture makes (a slider dragged, an effect's control scrubbed,
// a value typed into the effect panel) merge into one step. Saved with the
// document and opened again, each undo and redo must give the whole
// document the live history gave: the layers' settings and effects as well
// as the pictures, with no step left out, whichever route made the change.

#include "StepTable.h"

#include "commands/LayerRowCommands.h"
#include "editor/EffectPanelManager.h"
#include "panels/effects/EffectEditSession.h"
#include "panels/layers/LayersController.h"
#include "support/tools/EffectRowOpening.h"

#include <gtest/gtest.h>

#include <map>

namespace ferno {
namespace {

using namespace steptable;

struct EffectPanel {
    EffectPanelManager manager;

    void open(Table& t, int layer, int effect)
    {
        clickEffectRow(*t.session, manager, layer, effect);
    }
    std::shared_ptr<EffectEditSession> edit() const { return shownEffectEdit(manager); }
    // A drag of the width's slider through the values, press to release.
    void dragWidth(std::initializer_list<std::int64_t> values)
    {
        ASSERT_TRUE(edit());
        edit()->beginGesture();
        for (const std::int64_t v : values) {
            LayerEffect e = edit()->effect();
            e.outlineThickness = v;
            edit()->write(e);
        }
        edit()->endGesture();
    }
    void typeWidth(std::int64_t value)
    {
        ASSERT_TRUE(edit());
        LayerEffect e = edit()->effect();
        e.outlineThickness = value;
        edit()->write(e);
    }
};

void addOutline(Table& t)
{
    LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    outline.outlineThickness = 1;
    ASSERT_TRUE(selection::addEffectToActiveLayer(*t.session, outline));
}

void dragOpacity(Table& t, std::initializer_list<double> values)
{
    LayersController layers(*t.session, t.env.documents.scheduler);
    layers.beginOpacityGesture();
    for (const double v : values) layers.setOpacityOfTargets(v);
    layers.endOpacityGesture();
}

// The whole document as a step gives it back; its id names the opening.
std::vector<std::string> wholeState(const Artwork& artwork)
{
    Artwork art = artwork;
    art.id = Uuid();
    return stateOf(art);
}

// Every undo and redo of the history as saved, reopened, against the live
// history's documents, compared whole.
void checkThroughSave(const Row& row, StructuralOpGranularity form)
{
    Table t(Start::plain);
    t.env.documents.settings->setPersistSessionHistory(true);
    t.env.documents.settings->setStructuralOpGranularity(form);
    t.drag(t.tools().pencilTool, 1, 10, 9, 10);
    row.prepare(t);
    t.settle();
    row.make(t);
    t.settle();
    t.drag(t.tools().pencilTool, 1, 12, 9, 12);
    HistoryManager& history = t.history();
    const std::int64_t n = history.currentIndex();
    std::vector<std::vector<std::string>> live(std::size_t(n + 1));
    live[std::size_t(n)] = wholeState(t.art());
    for (std::int64_t i = n; i > 0; --i) {
        t.session->shell().undo();
        live[std::size_t(i - 1)] = wholeState(t.art());
    }
    for (std::int64_t i = 0; i < n; ++i) t.session->shell().redo();
    ASSERT_EQ(differs(wholeState(t.art()), live[std::size_t(n)]), "");

    std::map<Uuid, std::int64_t> livePosition;
    for (std::int64_t i = 0; i < n; ++i) livePosition[history.entries()[std::size_t(i)].id] = i;
    std::vector<std::string> kinds;
    for (const HistoryEntry& entry : history.entries()) kinds.push_back(entry.actionName);

    const auto reopened = t.saveAndReopen();
    ASSERT_TRUE(reopened);
    HistoryManager& restored = reopened->historyManager();
    EXPECT_EQ(restored.leftOutSteps(), std::vector<std::string> {}) << "steps not kept";
    EXPECT_EQ(differs(wholeState(reopened->shownArtwork()), live[std::size_t(n)]), "");
    // Every step that changed the document comes back (the tool colours
    // set at the start change nothing the file holds).
    std::vector<std::string> back;
    for (const auto& twin : restored.serializablePayloads())
        if (twin) back.push_back(twin->actionName);
    std::vector<std::string> changing;
    for (std::int64_t i = 0; i < n; ++i)
        if (differs(live[std::size_t(i)], live[std::size_t(i + 1)]) != "") changing.push_back(kinds[std::size_t(i)]);
    EXPECT_EQ(back, changing) << "the steps that come back";
    // The live position a restored step stands at, by its saved id.
    const auto liveAt = [&](std::int64_t index) -> std::int64_t {
        const auto& twin = restored.serializablePayloads()[std::size_t(index)];
        if (!twin) return -1;
        const auto found = livePosition.find(twin->id);
        return found == livePosition.end() ? -1 : found->second;
    };
    while (restored.canUndo()) {
        restored.undo();
        const std::int64_t p = liveAt(restored.currentIndex());
        ASSERT_GE(p, 0);
        ASSERT_EQ(differs(wholeState(reopened->shownArtwork()), live[std::size_t(p)]), "")
            << "the undo of " << kinds[std::size_t(p)] << " after reopening";
    }
    EXPECT_EQ(differs(wholeState(reopened->shownArtwork()), live[0]), "") << "all the way back";
    while (restored.canRedo()) {
        const std::int64_t p = liveAt(restored.currentIndex());
        restored.redo();
        ASSERT_GE(p, 0);
        ASSERT_EQ(differs(wholeState(reopened->shownArtwork()), live[std::size_t(p + 1)]), "")
            << "the redo of " << kinds[std::size_t(p)] << " after reopening";
    }
    EXPECT_EQ(differs(wholeState(reopened->shownArtwork()), live[std::size_t(n)]), "") << "redone to the end";
}

TEST(GestureStepsKeptThroughSave, EachUndoAndRedoAfterReopeningGivesTheLiveHistorysDocument)
{
    EffectPanel panel;
    const std::vector<Row> rows {
        {"opacity slider dragged", nothing, [](Table& t) { dragOpacity(t, {0.9, 0.84, 0.7}); }},
        {"opacity slider dragged twice", nothing,
            [](Table& t) {
                dragOpacity(t, {0.9, 0.5});
                dragOpacity(t, {0.6, 0.3});
            }},
        {"opacity slider dragged back to where it was", nothing, [](Table& t) { dragOpacity(t, {0.5, 1.0}); }},
        {"opacity typed", nothing, [](Table& t) { ASSERT_TRUE(setLayersOpacity(*t.session, {kA}, 0.4)); }},
        {"blend mode", nothing, [](Table& t) { ASSERT_TRUE(setLayersBlendMode(*t.session, {kA}, BlendMode::multiply)); }},
        {"effect width dragged, then Done", addOutline,
            [&](Table& t) {
                panel.open(t, kA, 0);
                panel.dragWidth({2, 3, 4});
                panel.manager.close();
            }},
        {"effect width dragged and typed, then Done", addOutline,
            [&](Table& t) {
                panel.open(t, kA, 0);
                panel.dragWidth({2, 3});
                panel.typeWidth(5);
                panel.manager.close();
            }},
        {"effect edited, a stroke, edited again", addOutline,
            [&](Table& t) {
                panel.open(t, kA, 0);
                panel.dragWidth({2, 3});
                t.drag(t.tools().pencilTool, 2, 3, 6, 3);
                panel.dragWidth({4, 2});
                panel.manager.close();
            }},
        {"effect edit cancelled", addOutline,
            [&](Table& t) {
                panel.open(t, kA, 0);
                panel.dragWidth({2, 6});
                panel.edit()->cancel();
                panel.manager.close();
            }},
    };
    for (const Row& row : rows)
        for (const StructuralOpGranularity form :
            {StructuralOpGranularity::fullDiff, StructuralOpGranularity::surgicalDelta}) {
            SCOPED_TRACE(row.name + (form == StructuralOpGranularity::fullDiff ? ", whole records" : ", changed fields"));
            checkThroughSave(row, form);
        }
}

} // namespace
} // namespace ferno
