/*
 * Exercises the manager that holds the presentation of the open effect panel and the geometry kept
 * for each window. Its values tell listeners only when they change, which the tests count through
 * a small connected counter. Opening stores the presentation, the anchor and the layers panel's
 * side; closing clears the presentation alone. Cancelling first hands the snapshot to the
 * presentation's write callback.
 */
#include "editor/EffectPanelManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// The window and writeEffect stay unset; a test that needs them fills them in before opening.
EffectPanelManager::Presentation presentation(const Uuid& document, const Uuid& effect)
{
    EffectPanelManager::Presentation p;
    p.documentID = document;
    p.effectID = effect;
    p.snapshot.id = effect;
    return p;
}

// The slot captures this, so a Counted must stay where it was built. Declared after the manager,
// it is destroyed before the signal it listens to.
struct Counted {
    int told = 0;
    ScopedConnection connection;
    template <class T> explicit Counted(T& value)
        : connection(value.changed, value.changed.connect([this] { ++told; }))
    {
    }
};

TEST(EffectPanelManager, EqualFramesAndSidesAreStoredSilently)
{
    EffectPanelManager manager;
    int window = 0;
    EffectPanelManager::WindowFrames& frames = manager.frames(&window);
    Counted layers(frames.layersPanelFrame), side(frames.layersPanelSide), anchor(manager.anchorFrame);
    frames.layersPanelSide.set(std::nullopt); // absent to absent
    EXPECT_EQ(side.told, 0);
    const Rect frame {{900, 40}, {240, 500}};
    frames.layersPanelFrame.set(frame);
    frames.layersPanelFrame.set(frame);
    EXPECT_EQ(layers.told, 1);
    frames.layersPanelFrame.set(Rect {{900, 40}, {240, 520}});
    EXPECT_EQ(layers.told, 2);
    frames.layersPanelSide.set(DockingSide::right);
    frames.layersPanelSide.set(DockingSide::right);
    EXPECT_EQ(side.told, 1);
    // An all-zero Rect still counts as a change, because the anchor does not start out as one; the
    // repeat is equal and goes unheard.
    manager.anchorFrame.set(Rect {});
    manager.anchorFrame.set(Rect {});
    EXPECT_EQ(anchor.told, 1);
    // Another window's frames are its own.
    int other = 0;
    EXPECT_FALSE(manager.frames(&other).layersPanelFrame.get());
}

TEST(EffectPanelManager, ClosingTestsTheDocumentOrEffectAndKeepsTheFrames)
{
    EffectPanelManager manager;
    int window = 0;
    const Uuid doc = Uuid::random(), other = Uuid::random(), effect = Uuid::random();
    Counted shown(manager.presentation);
    EffectPanelManager::Presentation p = presentation(doc, effect);
    p.window = &window;
    // The side is stored with the frames of p.window, so that pointer has to be set first.
    manager.open(p, Rect {{1, 2}, {3, 4}}, DockingSide::left);
    EXPECT_EQ(shown.told, 1);
    EXPECT_TRUE(manager.isPresenting(effect));
    EXPECT_EQ(manager.frames(&window).layersPanelSide.get(), DockingSide::left);
    manager.frames(&window).safeContentFrame.set(Rect {{0, 0}, {800, 600}});

    // None of these three may close the panel: two name an id not shown, the third the document
    // that is.
    manager.closeIfPresentingDocument(other);
    manager.closeIfPresentingEffect(other);
    manager.closeUnlessPresenting(doc);
    EXPECT_TRUE(manager.presentation.get());
    manager.closeUnlessPresenting(other);
    EXPECT_FALSE(manager.presentation.get());
    manager.closeUnlessPresenting(other); // nothing open: nothing happens
    // One tell for opening and one for closing; the calls that closed nothing added none.
    EXPECT_EQ(shown.told, 2);
    EXPECT_EQ(manager.anchorFrame.get(), (Rect {{1, 2}, {3, 4}}));
    EXPECT_EQ(manager.frames(&window).layersPanelSide.get(), DockingSide::left);
    EXPECT_TRUE(manager.frames(&window).safeContentFrame.get());

    manager.open(p, Rect {}, std::nullopt);
    manager.closeIfPresentingDocument(doc);
    EXPECT_FALSE(manager.presentation.get());
    manager.open(p, Rect {}, std::nullopt);
    manager.closeIfPresentingEffect(effect);
    EXPECT_FALSE(manager.presentation.get());
}

TEST(EffectPanelManager, CancelWritesTheSnapshotBackBeforeClosingAndNothingWhenClosed)
{
    EffectPanelManager manager;
    manager.cancel(); // nothing open
    EffectPanelManager::Presentation p = presentation(Uuid::random(), Uuid::random());
    p.snapshot.outlineThickness = 3;
    std::vector<std::pair<LayerEffect, bool>> writes;
    // Notes whether a presentation was still set at the moment of the write, which pins the order.
    p.writeEffect = [&](const LayerEffect& e) { writes.emplace_back(e, bool(manager.presentation.get())); };
    manager.open(p, Rect {}, std::nullopt);
    manager.cancel();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].first, p.snapshot);
    EXPECT_TRUE(writes[0].second) << "written while still open";
    EXPECT_FALSE(manager.presentation.get());
    // The panel is already closed, so neither call writes the snapshot again.
    manager.close();
    manager.cancel();
    EXPECT_EQ(writes.size(), 1u);
}

TEST(EffectPanelManager, ThePanelWidthFollowsTheKind)
{
    EXPECT_EQ(effectPanelWidth(LayerEffectType::mirror), 230);
    EXPECT_EQ(effectPanelWidth(LayerEffectType::gradient), 264);
    EXPECT_EQ(effectPanelWidth(LayerEffectType::outline), 240);
    EXPECT_EQ(effectPanelWidth(LayerEffectType::dynamicLight), 220);
    EXPECT_EQ(effectPanelWidth(LayerEffectType::fill), 220);
}

} // namespace
} // namespace ferno
