/*
 * Checks the binding that joins an effect panel to the document it edits. The fixture's layer
 * holds two outlines, and its presentation names the second by id and carries a snapshot of it.
 * Reads look the id up in the active frame's effects and fall back to the snapshot; a write that
 * finds no place for the effect leaves the document untouched. Several tests clear the dirty flag
 * first, so that it tells whether a write went through.
 */
#include "editor/EffectEditorHost.h"

#include "../documents/DocumentTestSupport.h"
#include "formats/FernoFileDocument.h"

#include <gtest/gtest.h>

using namespace ferno;

namespace {

// Each call gives an effect with its own id, so a list holding only outline(4) lacks the presented
// one.
LayerEffect outline(std::int64_t thickness)
{
    LayerEffect e = LayerEffect::make(LayerEffectType::outline);
    e.outlineThickness = thickness;
    return e;
}

struct HostFixture {
    doctest::DocumentTestEnvironment env;
    std::shared_ptr<DocumentState> state = env.makeDocument(8, 6);
    LayerEffect presented = outline(1);

    HostFixture()
    {
        // Two frames with a cel each; the layer carries the effect.
        edit([&](Artwork& a) {
            a.insertFrame(1, 100);
            // prepareActiveCel works on the active frame, so the index steps through both frames
            // and then returns to 0, where the tests start.
            for (int f = 0; f < 2; ++f) {
                a.activeFrameIndex = f;
                a.prepareActiveCel(0);
            }
            a.activeFrameIndex = 0;
            // The presented outline sits second: an edit made by position 0 instead of by id would
            // change the 7 and show up in the expected lists.
            a.layers[0].effects = {outline(7), presented};
        });
        state->setIsDirty(false);
    }
    template <class Edit> void edit(Edit change)
    {
        FernoFileDocument document = state->artwork();
        change(document.artwork);
        state->clearSilentArtwork(std::move(document));
    }
    const Artwork& artwork() const { return state->shownArtwork(); }
    EffectPanelManager::Presentation presentation() const
    {
        EffectPanelManager::Presentation p;
        p.documentID = artwork().id;
        p.layerIndex = 0;
        p.effectID = presented.id;
        p.snapshot = presented;
        return p;
    }
    // Gives the cel's own effects if it has any set, else the layer's; -1 marks an effect without
    // a thickness.
    std::vector<std::int64_t> thicknesses(int frame) const
    {
        std::vector<std::int64_t> out;
        for (const auto& e : artwork().effectiveEffects(0, frame)) out.push_back(e.outlineThickness.value_or(-1));
        return out;
    }
};

} // namespace

TEST(EffectEditorHostTest, EditsGoIntoTheEffectOfTheActiveCel)
{
    HostFixture f;
    const auto binding = effectEditor(f.state, f.presentation());
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->canvasWidth, 8);
    EXPECT_EQ(binding->canvasHeight, 6);
    EXPECT_EQ(binding->documentColorMode, ColorMode::rgba);
    EXPECT_EQ(binding->effectDitherIndices.size(), 16u);
    EXPECT_EQ(binding->effectDitherIndices.back(), 15);
    EXPECT_EQ(binding->read(), f.presented);

    LayerEffect edited = binding->read();
    edited.outlineThickness = 3;
    // The copy kept its id, so the write finds the second outline: frame 0 goes from {7, 1} to {7,
    // 3}.
    binding->write(edited);
    EXPECT_EQ(binding->read(), edited);
    EXPECT_EQ(f.thicknesses(0), (std::vector<std::int64_t> {7, 3}));
    EXPECT_EQ(f.thicknesses(1), (std::vector<std::int64_t> {7, 1})) << "other frames keep the layer's effects";
    EXPECT_TRUE(f.state->isDirty());
    EXPECT_EQ(f.state->historyManager().canUndo(), false) << "the panel records its own steps";

    // The binding reads the document each time: another frame shows its own.
    f.edit([](Artwork& a) { a.activeFrameIndex = 1; });
    EXPECT_EQ(binding->read().outlineThickness, 1);
}

TEST(EffectEditorHostTest, ADeletedEffectShowsItsSnapshotAndTakesNoEdits)
{
    HostFixture f;
    const auto binding = effectEditor(f.state, f.presentation());
    ASSERT_TRUE(binding);
    f.edit([](Artwork& a) { a.layers[0].effects.pop_back(); });
    f.state->setIsDirty(false);

    EXPECT_EQ(binding->read(), f.presented);
    LayerEffect edited = f.presented;
    edited.outlineThickness = 9;
    binding->write(edited);
    EXPECT_EQ(f.thicknesses(0), (std::vector<std::int64_t> {7}));
    EXPECT_FALSE(f.state->isDirty());

    // A cel with effects of its own is searched instead of the layer's.
    f.edit([&](Artwork& a) {
        // The layer lists the effect again, so only the cel's own list {4} can make the lookup on
        // frame 1 miss.
        a.layers[0].effects.push_back(f.presented);
        a.frames[1].trace(a.layers[0].id)->effects = LayerEffectList({outline(4)});
        a.activeFrameIndex = 1;
    });
    f.state->setIsDirty(false);
    EXPECT_EQ(binding->read(), f.presented) << "snapshot: the cel's list lacks the id";
    binding->write(edited);
    EXPECT_EQ(f.thicknesses(1), (std::vector<std::int64_t> {4}));
    EXPECT_FALSE(f.state->isDirty());
}

TEST(EffectEditorHostTest, OnlyTheWindowOfTheDocumentShowsTheEditor)
{
    HostFixture a;
    HostFixture b;
    EXPECT_TRUE(effectEditor(a.state, a.presentation()));
    EXPECT_FALSE(effectEditor(b.state, a.presentation()));
    EXPECT_FALSE(effectEditor(nullptr, a.presentation()));

    // Once the document is gone the binding shows the snapshot and writes nothing.
    auto binding = effectEditor(a.state, a.presentation());
    // Drops the fixture's hold on the document while the binding lives on; a.artwork() must not be
    // called after this, as it goes through the same pointer.
    a.state.reset();
    EXPECT_EQ(binding->read(), a.presented);
    binding->write(outline(2));
}

TEST(EffectEditorHostTest, AFrameWithoutACelTakesNoEdit)
{
    HostFixture f;
    f.edit([](Artwork& a) {
        a.insertFrame(2, 100);
        // Without a cel the layer's {7, 1} can still be read, but there is nowhere to put an edit.
        a.frames[2].traces.clear();
        a.activeFrameIndex = 2;
    });
    f.state->setIsDirty(false);
    const auto binding = effectEditor(f.state, f.presentation());
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->read(), f.presented) << "the layer's effects apply";
    binding->write(outline(5));
    EXPECT_FALSE(f.state->isDirty());
    EXPECT_EQ(f.thicknesses(2), (std::vector<std::int64_t> {7, 1}));
}

TEST(EffectEditorHostTest, TheCanvasFrameTellsOnlyWhenItMoves)
{
    EffectPanelManager manager;
    int told = 0;
    int window = 0;
    // The address of a local int serves as the window key; the reference reaches the stored value
    // itself, which the listener and the later sets share.
    auto& safe = manager.frames(&window).safeContentFrame;
    safe.changed.connect([&] { ++told; });
    const Rect frame {{69, 40}, {800, 600}};
    safe.set(frame);
    safe.set(frame);
    EXPECT_EQ(told, 1);
    safe.set(Rect {{69, 40}, {760, 600}}); // a sidebar widened
    EXPECT_EQ(told, 2);
    EXPECT_EQ(safe.get(), (Rect {{69, 40}, {760, 600}}));
}
