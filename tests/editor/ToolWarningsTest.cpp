// The refusal warnings the editor installs on the selection, transform and
// move tools.

#include "EditorTestSupport.h"

#include "editor/ToolWarnings.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ferno;
using namespace ferno::editortest;

// Calls the refusal callbacks straight on the tools and watches a notification center for what
// comes out. installToolWarnings links the two, so it must run before a callback is used. The
// tests hold it to one canvas warning per refusal, and to the center given last when it runs twice
// on the same tools.
TEST(ToolWarnings, EachRefusalPostsItsOwnLineOnce)
{
    NotificationCenter center;
    ToolManager tools;
    installToolWarnings(tools, center);

    const struct {
        std::function<void()> refuse;
        const char* text;
    } cases[] = {
        {[&] {
             tools.polygonalSelectTool.onEmptySelection(Point {3, 4});
         },
            "No pixels selected."},
        {[&] { tools.transformTool.onEmptyLayer(); }, "No pixels to transform."},
        {[&] { tools.transformTool.onTilemapLayer(); }, "Free transform not supported on tilemap layers."},
        {[&] { tools.moveTool.onEmptySelectionMove(); }, "No pixels selected to move."},
        {[&] { tools.moveTool.onTextLayerSelectionMove(); }, "Cannot move selections in a text layer."},
        {[&] { tools.moveTool.onTilemapSelectionMove(); }, "Selection-move not supported on tilemap layers yet."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both recorders are made anew for this row and before the refusal, so a size of 1 counts
        // this row's post alone.
        Posts warnings(center, canvasWarningNotification);
        Posts mutations(center, documentMutatedNotification);
        c.refuse();
        ASSERT_EQ(warnings.seen.size(), 1u);
        EXPECT_EQ(warnings.seen[0].info<std::string>(std::string(infoKey::message)), c.text);
        // A refused action must not announce a change to the document.
        EXPECT_TRUE(mutations.seen.empty());
    }
}

TEST(ToolWarnings, InstallingAgainReplacesTheCallbacks)
{
    NotificationCenter first;
    NotificationCenter second;
    ToolManager tools;
    installToolWarnings(tools, first);
    installToolWarnings(tools, second);
    // Both centers are watched, so one call shows where the warning went and where it did not.
    Posts old(first, canvasWarningNotification);
    Posts now(second, canvasWarningNotification);
    tools.moveTool.onTextLayerSelectionMove();
    EXPECT_TRUE(old.seen.empty());
    EXPECT_EQ(now.seen.size(), 1u);
}
