// The commands that put layers into groups hold the artwork file's bound on
// how deeply groups nest: a step that would put a layer inside one group
// more than a file may hold is refused with its reason and changes nothing,
// and one that reaches the bound makes a document that saves.

#include "LayerCommandsTestSupport.h"

#include "commands/LayerDropCommand.h"
#include "commands/LayerRowCommands.h"
#include "commands/LayerStateCommands.h"
#include "editor/CommandFrame.h"
#include "formats/ArtworkFileFormat.h"
#include "formats/FileLimits.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ferno {
namespace {

using namespace layertest;

// `depth` groups, each the parent of the one below it, the innermost empty
// at the bottom of the list (index 0, the outermost at depth - 1), then a
// top-level group "other" and a top-level layer "x".
Artwork nestedChain(int depth)
{
    std::vector<std::string> names;
    for (int i = 0; i < depth; ++i) names.push_back("g" + std::to_string(depth - i));
    names.push_back("other");
    names.push_back("x");
    Artwork art = artworkWith(names);
    for (int i = 0; i <= depth; ++i) art.layers[std::size_t(i)].isGroup = true;
    for (int i = 0; i + 1 < depth; ++i) art.layers[std::size_t(i)].parentGroupId = art.layers[std::size_t(i) + 1].id;
    return art;
}

std::vector<std::pair<Uuid, std::optional<Uuid>>> placesOf(const Artwork& art)
{
    std::vector<std::pair<Uuid, std::optional<Uuid>>> out;
    for (const ArtworkLayer& l : art.layers) out.emplace_back(l.id, l.parentGroupId);
    return out;
}

TEST(GroupNestingBound, EveryCommandThatNestsStopsAtTheFilesBound)
{
    // Each command, run on a chain of `depth` groups, leaves some layer
    // inside `depth` groups: at the bound it is a step whose document
    // saves; one group deeper it is refused, naming the layer.
    struct Case {
        const char* name;
        std::function<bool(LayerSession&, int depth)> run;
    };
    const auto drop = [](LayerSession& s, int dragged, int group) {
        LayerDragState drag;
        drag.draggedLayerId = s.art().layers[std::size_t(dragged)].id;
        drag.dropTargetGroupId = s.art().layers[std::size_t(group)].id;
        const LayerDropResult result = performLayerDrop(*s.session, drag);
        EXPECT_TRUE(result == LayerDropResult::moved || result == LayerDropResult::unsaveable);
        return result == LayerDropResult::moved;
    };
    const Case cases[] = {
        {"New Group in the innermost group",
            [](LayerSession& s, int) {
                s.tools().activeLayerIndex.set(0);
                return newGroup(*s.session);
            }},
        {"New Group around the innermost group",
            [](LayerSession& s, int) {
                s.tools().activeLayerIndex.set(0);
                return createLayerGroup(*s.session);
            }},
        {"Group Layers of the outermost group and x",
            [](LayerSession& s, int depth) {
                s.tools().selectedLayerIndices.set({depth - 1, depth + 1});
                return groupSelectedLayers(*s.session);
            }},
        {"Move Layer of x into the innermost group",
            [](LayerSession& s, int depth) { return moveLayer(*s.session, depth + 1, 0); }},
        {"the panel's drag of x onto the innermost group",
            [drop](LayerSession& s, int depth) { return drop(s, depth + 1, 0); }},
        {"the panel's drag of the outermost group onto another",
            [drop](LayerSession& s, int depth) { return drop(s, depth - 1, depth); }},
    };
    const int bound = fileLimits::maxGroupNesting;
    for (const Case& c : cases) {
        for (const int depth : {bound, bound + 1}) {
            SCOPED_TRACE(std::string(c.name) + " at depth " + std::to_string(depth));
            LayerSession s;
            s.load(nestedChain(depth));
            ASSERT_EQ(artworkFileFormat::fileBoundBreak(s.art()), std::nullopt) << "the document itself saves";
            const auto before = placesOf(s.art());
            const std::size_t steps = s.steps();
            const bool done = c.run(s, depth);
            if (depth == bound) {
                EXPECT_TRUE(done);
                EXPECT_EQ(s.steps(), steps + 1);
                EXPECT_NE(placesOf(s.art()), before);
                EXPECT_EQ(artworkFileFormat::fileBoundBreak(s.art()), std::nullopt);
                EXPECT_EQ(s.lastWarning(), "");
            } else {
                EXPECT_FALSE(done);
                EXPECT_EQ(s.steps(), steps);
                EXPECT_EQ(placesOf(s.art()), before);
                const std::string warning = s.lastWarning();
                EXPECT_NE(warning.find("That would nest the groups too deeply to save"), std::string::npos) << warning;
                EXPECT_NE(warning.find("inside 257 groups"), std::string::npos) << warning;
            }
        }
    }
}

} // namespace
} // namespace ferno
