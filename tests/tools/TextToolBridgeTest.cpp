/*
 * Checks how the shared bridge finds the text tool to serve and the context to go with it.
 * Creating a ToolManager registers it with the bridge, replacing the one before. Each request then
 * asks that manager's makeToolContext for a new context and yields no target if the manager is
 * gone, has no builder or its builder returns nothing. The bridge is shared between tests, so what
 * it serves depends on the order in which managers are created and released.
 */
#include "support/tools/ToolHarness.h"

#include "tools/TextToolBridge.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace ferno {
namespace {

using testing::ToolHarness;

// On the heap, so that a test can end a manager's life with reset(). The harness must outlive the
// manager, which gets a pointer to its settings.
std::unique_ptr<ToolManager> makeTools(ToolHarness& h)
{
    return std::make_unique<ToolManager>(ToolManager::Services {&h.settings()});
}

TEST(TextToolBridge, ServesTheLastCreatedToolManagerWithAFreshContextEachCall)
{
    ToolHarness h;
    auto tools = makeTools(h);
    // Registered, but its canvas has not installed a context builder yet.
    EXPECT_EQ(ToolManager::lock(TextToolBridge::shared().toolManager), tools.get());
    EXPECT_FALSE(TextToolBridge::shared().currentTarget());

    int built = 0;
    bool canBuild = false;
    tools->makeToolContext = [&]() -> std::optional<ToolContext> {
        if (!canBuild) return std::nullopt;
        // Counts only the contexts really built; the refused request above leaves it at 0.
        ++built;
        return h.context();
    };
    EXPECT_FALSE(TextToolBridge::shared().currentTarget()); // the builder yields nothing
    canBuild = true;

    h.artwork().setPixel(0, 1, 1, PixelColor {9, 9, 9, 255});
    auto target = TextToolBridge::shared().currentTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->tool, &tools->textTool);
    EXPECT_EQ(target->context.artwork.pixel(target->context.artwork.layers[0].id, 1, 1), (PixelColor {9, 9, 9, 255}));
    // The next call sees the document as it is then.
    h.artwork().setPixel(0, 2, 2, PixelColor {7, 7, 7, 255});
    target = TextToolBridge::shared().currentTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->context.artwork.pixel(target->context.artwork.layers[0].id, 2, 2), (PixelColor {7, 7, 7, 255}));
    // Two served requests, two builds: no context is kept for reuse.
    EXPECT_EQ(built, 2);
}

TEST(TextToolBridge, ServesNothingOnceTheLastCreatedIsReleasedEvenWithOthersOpen)
{
    ToolHarness h;
    auto first = makeTools(h);
    first->makeToolContext = [&]() -> std::optional<ToolContext> { return h.context(); };
    auto second = makeTools(h);
    second->makeToolContext = [&]() -> std::optional<ToolContext> { return h.context(); };
    auto target = TextToolBridge::shared().currentTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->tool, &second->textTool);

    // The bridge does not fall back to the first manager, although that one is alive and has a
    // builder.
    second.reset();
    EXPECT_FALSE(TextToolBridge::shared().currentTarget());
    // A view with its own tool manager at hand still reaches its text tool.
    target = TextToolBridge::targetOf(first.get());
    ASSERT_TRUE(target);
    EXPECT_EQ(target->tool, &first->textTool);
    EXPECT_FALSE(TextToolBridge::targetOf(nullptr));
}

} // namespace
} // namespace ferno
