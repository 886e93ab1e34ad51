/*
 * Posts the add-effect command through the notification center and checks which layers receive an
 * effect, what the effect holds and how it is recorded. The fixture registers the route, focuses
 * its session and loads a five-layer artwork with a group, so a test only sets the active layer
 * and selection before posting. Results are read as the number of effects per layer, bottom layer
 * first.
 */
#include "../editor/EditorTestSupport.h"

#include "commands/LayerEffectCommand.h"
#include "documents/CommandNames.h"
#include "editor/CommandFrame.h"
#include "history/HistoryManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;

// Layers: 0 plain, 1 group, 2 and 3 in the group (3 a reference), 4 plain.
struct EffectFixture {
    EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;

    // The route must be registered and the session focused before a post can reach it. The new
    // artwork already holds the plain layer 0, and the four layers pushed here become 1 to 4.
    EffectFixture(int width = 7, int height = 5)
    {
        registerLayerEffectCommand(env.routes);
        session = env.makeSession(width, height);
        env.focused = session->id();
        Artwork artwork = Artwork::make(width, height);
        ArtworkLayer group = ArtworkLayer::make("Group", width, height);
        group.isGroup = true;
        ArtworkLayer inner = ArtworkLayer::make("Inner", width, height);
        inner.parentGroupId = group.id;
        ArtworkLayer reference = ArtworkLayer::make("Ref", width, height);
        reference.parentGroupId = group.id;
        reference.isReference = true;
        artwork.layers.push_back(group);
        artwork.layers.push_back(inner);
        artwork.layers.push_back(reference);
        artwork.layers.push_back(ArtworkLayer::make("Top", width, height));
        // The lists start collapsed so that a test can tell when the command opened one.
        for (auto& layer : artwork.layers) layer.isEffectsExpanded = false;
        session->document().loadNewArtwork(std::move(artwork), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    }
    const Artwork& art() const { return CommandFrame(*session).artwork(); }
    std::vector<std::size_t> effectCounts() const
    {
        std::vector<std::size_t> out;
        for (const auto& layer : art().layers) out.push_back(layer.effects.size());
        return out;
    }
    void post(LayerEffectType type)
    {
        // The effect kind travels as a typed value under the object key, and the command reads it
        // from there.
        env.center().post(std::string(command::addLayerEffect), nullptr, {{std::string(infoKey::object), type}});
    }
};

// The selection counts only when it contains the active layer. With 4 active, {0, 3, 4} reaches 0
// and 4 and skips the reference at 3, while {0, 2} is ignored and only 4 gets the effect. A group
// passes the effect to its drawable members and takes none itself.
TEST(LayerEffectCommand, TargetsFollowTheActiveLayerGroupAndSelection)
{
    struct Case {
        const char* name;
        int active;
        std::set<int> selected;
        std::vector<std::size_t> expected;
    };
    const Case cases[] {
        {"plain layer", 0, {}, {1, 0, 0, 0, 0}},
        {"group: its drawable descendants", 1, {}, {0, 0, 1, 0, 0}},
        {"reference alone", 3, {}, {0, 0, 0, 0, 0}},
        {"selection with the active layer", 4, {0, 3, 4}, {1, 0, 0, 0, 1}},
        {"selection without the active layer", 4, {0, 2}, {0, 0, 0, 0, 1}},
        {"out of range", 9, {}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EffectFixture f;
        f.session->toolManager().activeLayerIndex.set(c.active);
        f.session->toolManager().selectedLayerIndices.set(c.selected);
        f.post(LayerEffectType::outline);
        EXPECT_EQ(f.effectCounts(), c.expected) << c.name;
    }
}

TEST(LayerEffectCommand, OneStepWithFreshIdsAndExpandedLists)
{
    EffectFixture f;
    f.session->toolManager().activeLayerIndex.set(0);
    f.session->toolManager().selectedLayerIndices.set({0, 2, 4});
    f.post(LayerEffectType::blur);
    // Three layers change in one history entry, so a single undo clears them all.
    EXPECT_EQ(f.session->history().entryCount(), 1);
    // Each layer gets an effect with its own id, not a copy sharing one.
    EXPECT_NE(f.art().layers[0].effects[0].id, f.art().layers[2].effects[0].id);
    EXPECT_TRUE(f.art().layers[0].isEffectsExpanded);
    EXPECT_FALSE(f.art().layers[1].isEffectsExpanded);
    f.session->history().undo();
    EXPECT_EQ(f.effectCounts(), (std::vector<std::size_t> {0, 0, 0, 0, 0}));
    f.session->history().redo();
    EXPECT_EQ(f.effectCounts(), (std::vector<std::size_t> {1, 0, 1, 0, 1}));

    // Not a kind: ignored.
    f.env.center().post(std::string(command::addLayerEffect), nullptr, {{std::string(infoKey::object), 3}});
    // The plain integer 3 is not an effect kind, so the post adds no entry.
    EXPECT_EQ(f.session->history().entryCount(), 1);
}

// The gradient runs level across the middle half of the canvas, in whole pixels. At width 7 it
// starts at 7 / 4 = 1 and ends at 7 * 3 / 4 = 5; at height 5 both ends sit on row 5 / 2 = 2.
TEST(LayerEffectCommand, GradientSpansTheMiddleHalfWithTheToolsColours)
{
    EffectFixture f(7, 5);
    ToolManager& tools = f.session->toolManager();
    const PixelColor fg {1, 2, 3, 255};
    const PixelColor bg {9, 8, 7, 255};
    tools.setForegroundColor(fg);
    tools.setBackgroundColor(bg);
    // With the tool's own colour list empty, the effect falls back to the foreground and then the
    // background colour.
    tools.gradientTool.gradientColors.set({});
    tools.activeLayerIndex.set(0);
    f.post(LayerEffectType::gradient);
    ASSERT_EQ(f.art().layers[0].effects.size(), 1u);
    const LayerEffect& e = f.art().layers[0].effects[0];
    EXPECT_EQ(e.gradientStartX, 1);
    EXPECT_EQ(e.gradientStartY, 2);
    EXPECT_EQ(e.gradientEndX, 5);
    EXPECT_EQ(e.gradientEndY, 2);
    EXPECT_EQ(e.gradientColors, (std::vector<PixelColor> {fg, bg}));
    EXPECT_EQ(e.gradientDitherPattern, std::string(GradientTool::rawValue(tools.gradientTool.ditherPattern())));
}

} // namespace
} // namespace ferno
