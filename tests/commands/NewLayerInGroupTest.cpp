// A layer made from a layer inside a group lands in that group: it sits
// between the group's header and its layers, so it must belong to it too.

#include "../editor/EditorTestSupport.h"

#include "base/AtomicFile.h"
#include "commands/LayerCommands.h"
#include "commands/ReferenceLayerCommands.h"
#include "commands/SelectionCommands.h"
#include "editor/CommandFrame.h"
#include "history/HistoryManager.h"
#include "platform/image/PngCodec.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace ferno {
namespace {

// "bg", then "body" inside "Group 1" (the group's header above it).
Artwork groupedArtwork()
{
    Artwork art = Artwork::make(8, 8);
    art.layers[0].name = "bg";
    art.addLayer("body");
    art.groupLayers("Group 1", {1});
    return art;
}

TEST(NewLayerInGroup, EveryKindOfLayerMadeFromAGroupedLayerJoinsItsGroup)
{
    const auto folder = std::filesystem::temp_directory_path() / ("ferno-grouped-" + Uuid::random().toString());
    std::filesystem::create_directories(folder);
    const auto picture = folder / "sky.png";
    writeFileAtomically(picture, encodePng(RgbaImage(2, 2, std::vector<std::uint8_t>(16, 255))));

    struct Case {
        const char* name;
        std::function<bool(EditorSession&)> make;
    };
    const Case cases[] = {
        {"New Layer", [](EditorSession& s) { return addLayer(s); }},
        {"Layer from Image", [&](EditorSession& s) { return selection::layerFromImageFile(s, picture); }},
        {"Reference",
            [](EditorSession& s) { return importReference(s, std::vector<std::uint8_t>(16, 255), 2, 2, "sky"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editortest::EditorTestEnvironment env;
        auto session = env.makeSession(8, 8);
        CommandFrame(*session).write(groupedArtwork());
        session->history().clear();
        session->toolManager().activeLayerIndex.set(1); // "body"
        ASSERT_TRUE(c.make(*session));
        const Artwork& art = session->document().shownArtwork();
        ASSERT_EQ(art.layers.size(), 4u);
        const Uuid group = art.layers[3].id;
        ASSERT_TRUE(art.layers[3].isGroup);
        EXPECT_EQ(art.layers[2].parentGroupId, group);
        EXPECT_EQ(art.groupDepth(2), 1);
        // Undo takes it out, redo brings it back inside.
        session->history().undo();
        ASSERT_EQ(session->document().shownArtwork().layers.size(), 3u);
        session->history().redo();
        EXPECT_EQ(session->document().shownArtwork().layers[2].parentGroupId, group);
    }
    std::filesystem::remove_all(folder);
}

// A layer made above an ungrouped layer, or above a group's header, stays
// outside every group.
TEST(NewLayerInGroup, ALayerMadeAboveAGroupHeaderOrAnUngroupedLayerStaysOutside)
{
    for (const int active : {0, 2}) {
        SCOPED_TRACE(active);
        editortest::EditorTestEnvironment env;
        auto session = env.makeSession(8, 8);
        CommandFrame(*session).write(groupedArtwork());
        session->toolManager().activeLayerIndex.set(active);
        ASSERT_TRUE(addLayer(*session));
        const Artwork& art = session->document().shownArtwork();
        ASSERT_EQ(art.layers.size(), 4u);
        EXPECT_FALSE(art.layers[std::size_t(active + 1)].parentGroupId);
    }
}

} // namespace
} // namespace ferno
