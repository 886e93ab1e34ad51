#include "tools/ToolManager.h"
#include "base/Json.h"
#include "support/tools/ToolHarness.h"
#include "tools/ToolColorSteps.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace ferno::testing {
namespace {

constexpr PixelColor kRed {255, 0, 0, 255};
constexpr PixelColor kGreen {0, 255, 0, 255};
constexpr PixelColor kBlue {0, 0, 255, 255};
constexpr PixelColor kWhite {255, 255, 255, 255};

struct ManagerFixture {
    ToolHarness h;
    std::unique_ptr<ToolManager> m;
    int contextsMade = 0;

    explicit ManagerFixture(bool withCanvas = true, std::vector<BrushPreset> builtIns = {})
    {
        m = std::make_unique<ToolManager>(ToolManager::Services {&h.settings(), &h.mainQueue(), std::move(builtIns)});
        m->historyManager = &h.history();
        m->artworkProvider = [this] { return std::optional<Artwork>(h.artwork()); };
        if (withCanvas)
            m->makeToolContext = [this] {
                ++contextsMade;
                return std::optional<ToolContext>(h.context());
            };
    }
    const std::vector<HistoryEntry>& steps() { return h.history().entries(); }
};

int notifications(Signal<>& signal, const std::function<void()>& action)
{
    int n = 0;
    const auto id = signal.connect([&] { ++n; });
    action();
    signal.disconnect(id);
    return n;
}

TEST(ToolManager, RegistryMatchesEveryToolCommand)
{
    ManagerFixture f;
    EXPECT_EQ(&f.m->currentTool(), &f.m->pencilTool);
    EXPECT_TRUE(f.steps().empty());
    struct Row {
        const char* command;
        const char* name;
        const char* icon;
        const char* asset;
    };
    const Row rows[] = {
        {"pencil", "Pencil", "pencil.line", nullptr},
        {"brush", "Brush", "paintbrush.pointed.fill", nullptr},
        {"eraser", "Eraser", "eraser", nullptr},
        {"fill", "Fill", "drop.fill", "fill.tool"},
        {"eyedropper", "Eyedropper", "eyedropper", nullptr},
        {"move", "Move", "arrow.up.and.down.and.arrow.left.and.right", nullptr},
        {"transform", "Transform", "arrow.up.left.and.down.right.and.arrow.up.right.and.down.left", nullptr},
        {"slice", "Slice", "square.dashed", "slice.tool"},
        {"text", "Text", "textformat", nullptr},
        {"rectangleSelect", "Rectangle Select", "rectangle.dashed", nullptr},
        {"ellipticalSelect", "Ellipse Select", "circle.dashed", nullptr},
        {"pencilSelect", "Pencil Select", "pencil.and.outline", nullptr},
        {"polygonalSelect", "Polygon Select", "skew", nullptr},
        {"lassoSelect", "Lasso", "lasso", nullptr},
        {"magicWand", "Magic Wand", "wand.and.stars", nullptr},
        {"line", "Line", "line.diagonal", nullptr},
        {"rectangle", "Rectangle", "rectangle", nullptr},
        {"ellipse", "Ellipse", "oval", nullptr},
        {"gradient", "Gradient", "rectangle.righthalf.inset.filled", "gradient.tool"},
        {"hand", "Hand", "hand.raised", nullptr},
        {"zoom", "Zoom", "magnifyingglass", nullptr},
        {"swatch", "Swatch", "swatchpalette.fill", nullptr},
    };
    for (const Row& r : rows) {
        Tool* t = f.m->tool(r.command);
        ASSERT_TRUE(t) << r.command;
        EXPECT_EQ(t->name(), r.name);
        EXPECT_EQ(t->iconName(), r.icon);
        EXPECT_EQ(t->customIconAsset(), r.asset ? std::optional<std::string>(r.asset) : std::nullopt);
        EXPECT_EQ(rawValue(t->command()), r.command);
    }
    EXPECT_EQ(f.m->tool("rampPaint"), nullptr);
    // Settings the tools keep a copy of start equal to the manager's.
    EXPECT_EQ(f.m->magicWandTool.tolerance, 0);
    EXPECT_EQ(f.m->swatchTool.sampleSize, 2);
}

TEST(ToolManager, SwitchingRunsTheOutgoingToolsSteps)
{
    ManagerFixture f;
    f.m->setCurrentTool(f.m->handTool);
    f.m->handTool.pointerDown(f.h.context(), 4, 4);
    const int contexts = f.contextsMade;
    int heard = notifications(f.m->currentToolProperty().changed, [&] { f.m->setCurrentTool(f.m->handTool); });
    // The same tool again: reset, notified, not deactivated (no context is made for it).
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(f.m->handTool.isPanning);
    EXPECT_EQ(f.contextsMade, contexts);
    f.m->handTool.pointerDown(f.h.context(), 4, 4);
    f.m->setCurrentTool(f.m->zoomTool);
    EXPECT_EQ(f.contextsMade, contexts + 1);
    EXPECT_FALSE(f.m->handTool.isPanning);

    ManagerFixture noCanvas(false);
    noCanvas.m->setCurrentTool(noCanvas.m->handTool);
    noCanvas.m->handTool.pointerDown(noCanvas.h.context(), 4, 4);
    noCanvas.m->setCurrentTool(noCanvas.m->brushTool);
    noCanvas.m->setCurrentTool(noCanvas.m->eraserTool);
    EXPECT_FALSE(noCanvas.m->handTool.isPanning);
    EXPECT_EQ(noCanvas.contextsMade, 0);
    EXPECT_EQ(noCanvas.m->rememberedDrawingTool(), &noCanvas.m->brushTool);

    f.m->setCurrentTool(f.m->brushTool);
    f.m->setCurrentTool(f.m->eraserTool);
    EXPECT_EQ(f.m->rememberedDrawingTool(), &f.m->brushTool);
    // The magic wand belongs to no family.
    f.m->setCurrentTool(f.m->magicWandTool);
    EXPECT_EQ(f.m->rememberedDrawingTool(), &f.m->brushTool);
    EXPECT_EQ(f.m->rememberedSelectionTool(), nullptr);

    // Leaving the gradient drops its selected stop.
    f.m->setCurrentTool(f.m->gradientTool);
    f.m->gradientTool.selectedColorIndex.set(2);
    f.m->setCurrentTool(f.m->pencilTool);
    EXPECT_FALSE(f.m->gradientTool.selectedColorIndex());
}

TEST(ToolManager, APolygonSurvivesSwitchesExceptToTransform)
{
    ManagerFixture f;
    f.h.artwork().setPixel(0, 3, 3, PixelColor {255, 0, 0, 255}); // something to transform
    f.m->setCurrentTool(f.m->polygonalSelectTool);
    f.m->polygonalSelectTool.vertices = {{1, 1}};
    f.m->polygonalSelectTool.isActive = true;
    f.m->setCurrentTool(f.m->pencilTool);
    EXPECT_TRUE(f.m->polygonalSelectTool.isActive);
    EXPECT_EQ(f.m->polygonalSelectTool.vertices.size(), 1u); // not reset
    EXPECT_TRUE(f.steps().empty());

    f.m->setCurrentTool(f.m->transformTool);
    EXPECT_FALSE(f.m->polygonalSelectTool.isActive);
    ASSERT_EQ(f.steps().size(), 1u);
    EXPECT_EQ(f.steps()[0].actionName, "Cancel Polygon Select");
    EXPECT_TRUE(f.m->transformTool.isActive());
    EXPECT_TRUE(f.m->isTransformActive());

    // Selecting the transform again commits the moved piece and begins another.
    f.m->transformTool.translateOffset = {1, 0};
    f.m->setCurrentTool(f.m->transformTool);
    ASSERT_EQ(f.steps().size(), 2u);
    EXPECT_EQ(f.steps()[1].actionName, "Transform");
    EXPECT_TRUE(f.m->transformTool.isActive());
    f.m->commitActiveTransform();
    EXPECT_FALSE(f.m->isTransformActive());
}

TEST(ToolManager, TemporaryToolAndPanelPick)
{
    ManagerFixture f;
    f.m->setCurrentTool(f.m->brushTool);
    f.m->activateTemporaryTool(f.m->eyedropperTool);
    EXPECT_EQ(&f.m->currentTool(), &f.m->eyedropperTool);
    EXPECT_EQ(f.m->rememberedEyedropperTool(), &f.m->eyedropperTool);
    EXPECT_EQ(f.m->temporaryToolReturn(), &f.m->brushTool);
    f.m->setCurrentTool(f.m->pencilTool); // the user's own choice wins
    EXPECT_EQ(f.m->temporaryToolReturn(), nullptr);

    // A pick with a panel's override changes no colour and returns.
    std::vector<PixelColor> overridden;
    f.m->setCurrentTool(f.m->brushTool);
    f.m->beginPanelColorPick([&](PixelColor c) { overridden.push_back(c); });
    EXPECT_TRUE(f.m->isPickingColorFromPanel());
    f.h.artwork().setPixel(0, 1, 1, kBlue);
    f.h.press(f.m->currentTool(), 1, 1);
    EXPECT_EQ(overridden, (std::vector<PixelColor> {kBlue}));
    EXPECT_EQ(f.m->foregroundColor(), kRed);
    EXPECT_EQ(&f.m->currentTool(), &f.m->brushTool);
    EXPECT_FALSE(f.m->isPickingColorFromPanel());

    // Without an override the pick becomes the foreground (the background
    // while it is being edited, or with control).
    f.m->beginPanelColorPick();
    f.h.press(f.m->currentTool(), 1, 1);
    EXPECT_EQ(f.m->foregroundColor(), kBlue);
    EXPECT_EQ(&f.m->currentTool(), &f.m->brushTool);
}

TEST(ToolManager, AnyToolSwitchEndsAPanelsPick)
{
    // A panel borrows the eyedropper, the user picks another tool instead;
    // a later pick of the eyedropper is the user's own and changes the
    // foreground, never the panel's colour.
    struct Case {
        const char* name;
        std::function<void(ToolManager&)> leave;
    };
    const Case cases[] {
        {"a tool of the sidebar", [](ToolManager& m) { m.setCurrentTool(m.pencilTool); }},
        {"the eyedropper itself, chosen again", [](ToolManager& m) { m.setCurrentTool(m.eyedropperTool); }},
        {"a shortcut", [](ToolManager& m) { m.selectToolForCommand("brush"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManagerFixture f;
        f.m->setCurrentTool(f.m->brushTool);
        f.m->setForegroundColor(kRed);
        std::vector<PixelColor> overridden;
        f.m->beginPanelColorPick([&](PixelColor picked) { overridden.push_back(picked); });
        c.leave(*f.m);
        EXPECT_FALSE(f.m->isPickingColorFromPanel());
        EXPECT_FALSE(f.m->eyedropperColorOverride);

        f.h.artwork().setPixel(0, 1, 1, kGreen);
        f.m->setCurrentTool(f.m->eyedropperTool);
        f.h.press(f.m->currentTool(), 1, 1);
        EXPECT_TRUE(overridden.empty());
        EXPECT_EQ(f.m->foregroundColor(), kGreen);
    }
}

TEST(ToolManager, EyedropperTilePickChoosesTheStamp)
{
    ManagerFixture f;
    f.m->eyedropperTool.onTilePicked(7u | (1u << 29) | (1u << 31), Uuid::random());
    EXPECT_EQ(f.m->selectedTileID(), 7u);
    EXPECT_TRUE(f.m->stampFlipX());
    EXPECT_FALSE(f.m->stampFlipY());
    EXPECT_TRUE(f.m->stampFlipD());
    f.m->eyedropperTool.onTilePicked(0, Uuid::random()); // empty cell: nothing chosen
    EXPECT_EQ(f.m->selectedTileID(), 7u);
}

TEST(ToolManager, SwatchListRules)
{
    ManagerFixture f;
    std::vector<PixelColor> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back({std::uint8_t(i), 0, 0, 255});
    f.m->swatchTool.onColorsSampled(SwatchClickMode::add, twenty);
    EXPECT_EQ(f.m->swatchColors().size(), 16u);
    f.m->swatchTool.onColorsSampled(SwatchClickMode::reset, {kRed});
    f.m->swatchTool.onColorsSampled(SwatchClickMode::add, {{255, 0, 0, 10}}); // differs in alpha only
    EXPECT_EQ(f.m->swatchColors(), (std::vector<PixelColor> {kRed}));
    f.m->swatchTool.onColorsSampled(SwatchClickMode::remove, {{255, 0, 0, 10}}); // all four channels compared
    EXPECT_EQ(f.m->swatchColors().size(), 1u);
    f.m->swatchTool.onColorsSampled(SwatchClickMode::remove, {kRed});
    EXPECT_TRUE(f.m->swatchColors().empty());

    EXPECT_EQ(ToolManager::swatchSampleSize("3\xC3\x97" "3"), 3);
    EXPECT_EQ(ToolManager::swatchSampleSize("5\xC3\x97" "5"), 2);
    EXPECT_EQ(ToolManager::swatchSampleSize("3x3"), 2);
    f.m->swatchAreaSize.set("4\xC3\x97" "4");
    EXPECT_EQ(f.m->swatchTool.sampleSize, 4);
}

TEST(ToolManager, GroupCycling)
{
    ManagerFixture f;
    ToolManager& m = *f.m;
    struct Case {
        Tool* current;
        const char* command;
        Tool* expected;
    };
    const Case cases[] = {
        {&m.pencilTool, "pencil", &m.brushTool},
        {&m.pencilTool, "brush", &m.brushTool},
        {&m.brushTool, "pencil", &m.pencilTool},
        {&m.brushTool, "brush", &m.pencilTool},
        {&m.ellipticalSelectTool, "rectangleSelect", &m.pencilSelectTool},
        {&m.lassoSelectTool, "rectangleSelect", &m.rectangleSelectTool},
        {&m.eraserTool, "line", &m.lineTool},
        {&m.eraserTool, "magicWand", &m.magicWandTool},
        {&m.eraserTool, "rampPaint", &m.eraserTool},
    };
    for (const Case& c : cases) {
        m.setCurrentTool(*c.current);
        m.selectToolForCommand(c.command);
        EXPECT_EQ(&m.currentTool(), c.expected) << c.current->name() << " " << c.command;
    }
}

TEST(ToolManager, KeyCycling)
{
    ManagerFixture f;
    ToolManager& m = *f.m;
    std::vector<std::pair<std::string, std::string>> bindings = {
        {"pencil", "B"}, {"brush", "B"}, {"rectangle", "U"}, {"line", "U"}, {"gradient", "U"}, {"move", "V"},
        {"eyedropper", "I"}, {"swatch", "I"}};
    m.shortcutBindings = [&] { return bindings; };

    m.cycleToolForShortcut("pencil");
    EXPECT_EQ(&m.currentTool(), &m.brushTool);
    m.cycleToolForShortcut("pencil");
    EXPECT_EQ(&m.currentTool(), &m.pencilTool);
    m.cycleToolForShortcut("brush");
    EXPECT_EQ(&m.currentTool(), &m.brushTool);

    // Off the key: a key its family shares gives the member used last.
    m.setCurrentTool(m.eraserTool);
    m.cycleToolForShortcut("pencil");
    EXPECT_EQ(&m.currentTool(), &m.brushTool);
    m.cycleToolForShortcut("pencil");
    EXPECT_EQ(&m.currentTool(), &m.pencilTool);

    m.setCurrentTool(m.lineTool);
    std::vector<Tool*> order;
    for (int i = 0; i < 3; ++i) {
        m.cycleToolForShortcut("rectangle");
        order.push_back(&m.currentTool());
    }
    EXPECT_EQ(order, (std::vector<Tool*> {&m.rectangleTool, &m.gradientTool, &m.lineTool}));

    // The move key is the move tool's, from its family too.
    m.setCurrentTool(m.sliceTool);
    m.cycleToolForShortcut("move");
    EXPECT_EQ(&m.currentTool(), &m.moveTool);
    m.setCurrentTool(m.sliceTool);
    m.setCurrentTool(m.fillTool);
    m.cycleToolForShortcut("move");
    EXPECT_EQ(&m.currentTool(), &m.moveTool);

    // A tool command sharing its key with ramp paint lands on nothing.
    bindings = {{"pencil", "P"}, {"rampPaint", "P"}};
    m.setCurrentTool(m.pencilTool);
    m.cycleToolForShortcut("pencil");
    EXPECT_EQ(&m.currentTool(), &m.pencilTool);
    m.setCurrentTool(m.fillTool);
    m.cycleToolForShortcut("eraser"); // not bound: a tool-strip click still selects it
    EXPECT_EQ(&m.currentTool(), &m.eraserTool);
}

TEST(ToolManager, ForegroundChangesMergeIntoOneStep)
{
    ManagerFixture f;
    ToolManager& m = *f.m;
    m.gradientTool.gradientColors.set({kRed, kWhite});
    for (int i = 0; i < 10; ++i) m.setForegroundColor({std::uint8_t(10 * i), 0, 0, 255});
    ASSERT_EQ(f.steps().size(), 1u);
    EXPECT_EQ(f.steps()[0].actionName, "Set Foreground Color");
    EXPECT_EQ(f.steps()[0].iconName, "paintpalette");
    EXPECT_EQ(m.gradientTool.gradientColors()[0], PixelColor(90, 0, 0, 255));
    f.h.undo();
    EXPECT_EQ(m.foregroundColor(), kRed);
    EXPECT_EQ(m.gradientTool.gradientColors()[0], kRed);
    f.h.redo();
    EXPECT_EQ(m.foregroundColor(), PixelColor(90, 0, 0, 255));

    // Swap and reset are one step each, which nothing merges into.
    const auto count = f.h.history().entryCount();
    m.swapForegroundBackground();
    EXPECT_EQ(m.foregroundColor(), kWhite);
    EXPECT_EQ(m.gradientTool.gradientColors()[1], PixelColor(90, 0, 0, 255));
    m.resetColors();
    EXPECT_EQ(m.foregroundColor(), kRed);
    EXPECT_EQ(f.h.history().entryCount(), count + 2);
    m.setForegroundColor(kBlue);
    EXPECT_EQ(f.h.history().entryCount(), count + 3);
}

TEST(ToolManager, ColourStepRules)
{
    ManagerFixture f;
    ToolManager& m = *f.m;
    // An unchanged foreground with stop 0 elsewhere: recorded, stop written, no notification.
    m.gradientTool.gradientColors.set({kGreen, kWhite, kBlue});
    const int heard = notifications(m.foregroundColorChanged(), [&] { m.setForegroundColor(kRed); });
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(m.gradientTool.gradientColors()[0], kRed);
    ASSERT_EQ(f.steps().size(), 1u);

    // A selected stop takes the foreground under its own key.
    m.gradientTool.selectedColorIndex.set(2);
    m.setForegroundColor(kGreen);
    ASSERT_EQ(f.steps().size(), 2u);
    EXPECT_EQ(f.steps()[1].actionName, "Set Gradient Color");
    EXPECT_EQ(f.steps()[1].coalescingKey, std::optional<std::string>("GradientSwatch_2"));
    EXPECT_EQ(m.gradientTool.gradientColors(), (std::vector<PixelColor> {kRed, kWhite, kGreen}));
    f.h.undo();
    EXPECT_EQ(m.gradientTool.gradientColors()[2], kBlue);
    EXPECT_EQ(m.foregroundColor(), kBlue);

    // A user-edited gradient no longer follows; the colours still record
    // their own steps, whose undo leaves the stops alone.
    const auto count = f.h.history().currentIndex();
    m.gradientTool.selectedColorIndex.set(std::nullopt);
    m.userModifiedGradient.set(true);
    const auto before = m.gradientTool.gradientColors();
    const PixelColor fgBefore = m.foregroundColor();
    m.setForegroundColor({1, 2, 3, 255});
    m.setBackgroundColor({4, 5, 6, 255});
    EXPECT_EQ(m.gradientTool.gradientColors(), before);
    ASSERT_EQ(f.h.history().entryCount(), count + 2);
    EXPECT_EQ(f.steps()[std::size_t(count)].actionName, "Set Foreground Color");
    EXPECT_EQ(f.steps()[std::size_t(count) + 1].actionName, "Set Background Color");
    f.h.undo();
    f.h.undo();
    EXPECT_EQ(m.foregroundColor(), fgBefore);
    EXPECT_EQ(m.gradientTool.gradientColors(), before);
    f.h.redo();
    f.h.redo();

    // One stop: the background does not follow; its change merges into the
    // background step just before, as typed values do.
    m.userModifiedGradient.set(false);
    m.gradientTool.gradientColors.set({kRed});
    m.setBackgroundColor(kBlue);
    EXPECT_EQ(m.gradientTool.gradientColors(), (std::vector<PixelColor> {kRed}));
    EXPECT_EQ(f.h.history().entryCount(), count + 2);
    f.h.undo();
    EXPECT_EQ(m.backgroundColor(), kWhite);
}

// Every way a drawing colour changes records one step of its own; undo
// brings back both colours as they were, redo the new ones.
TEST(ToolManager, EveryColourRouteRecordsOneStep)
{
    static constexpr PixelColor kGrey {128, 128, 128, 255};
    struct Route {
        const char* name;
        std::function<void(ToolManager&)> change;
        const char* step;
        PixelColor foreground, background;
    };
    const Route routes[] = {
        {"chosen foreground", [](ToolManager& m) { chooseToolColor(m, false, kBlue); }, "Set Foreground Color", kBlue,
            kWhite},
        {"chosen background", [](ToolManager& m) { chooseToolColor(m, true, kGreen); }, "Set Background Color", kRed,
            kGreen},
        {"swap", [](ToolManager& m) { m.swapForegroundBackground(); }, "Swap Colors", kWhite, kRed},
        {"reset", [](ToolManager& m) { m.resetColors(kGrey, kBlue); }, "Reset Colors", kGrey, kBlue},
        {"drag",
            [](ToolManager& m) {
                m.beginColorDrag();
                for (std::uint8_t v : {10, 20, 30}) m.setForegroundColor({v, v, v, 255});
                m.endColorDrag();
            },
            "Set Foreground Color", PixelColor {30, 30, 30, 255}, kWhite},
        {"typed with the gradient edited",
            [](ToolManager& m) {
                m.userModifiedGradient.set(true);
                m.setForegroundColor(kGrey);
            },
            "Set Foreground Color", kGrey, kWhite},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        ManagerFixture f;
        ToolManager& m = *f.m;
        m.gradientTool.gradientColors.set({kRed, kWhite});
        m.setForegroundColor(kRed);
        m.setBackgroundColor(kWhite);
        f.h.history().clear();
        // Typed values just before (merged into one step): the route's
        // step must not merge into theirs.
        m.setForegroundColor({1, 1, 1, 255});
        m.setForegroundColor(kRed);
        ASSERT_EQ(f.steps().size(), 1u);
        route.change(m);
        ASSERT_EQ(f.steps().size(), 2u);
        EXPECT_EQ(f.steps()[1].actionName, route.step);
        EXPECT_EQ(m.foregroundColor(), route.foreground);
        EXPECT_EQ(m.backgroundColor(), route.background);
        f.h.undo();
        EXPECT_EQ(m.foregroundColor(), kRed);
        EXPECT_EQ(m.backgroundColor(), kWhite);
        f.h.redo();
        EXPECT_EQ(m.foregroundColor(), route.foreground);
        EXPECT_EQ(m.backgroundColor(), route.background);
        EXPECT_EQ(f.steps().size(), 2u);
    }
}

TEST(ToolManager, AColourDragRecordsOneStep)
{
    ManagerFixture f;
    ToolManager& m = *f.m;
    m.gradientTool.gradientColors.set({kRed, kWhite});
    m.beginColorDrag();
    for (int i = 0; i < 30; ++i) m.setForegroundColor({std::uint8_t(255 - i), 0, std::uint8_t(i * 8), 255});
    m.setForegroundColor(kBlue);
    m.endColorDrag();
    ASSERT_EQ(f.steps().size(), 1u);
    EXPECT_EQ(f.steps()[0].actionName, "Set Foreground Color");
    f.h.undo();
    EXPECT_EQ(m.foregroundColor(), kRed);
    EXPECT_EQ(m.gradientTool.gradientColors()[0], kRed);
    f.h.redo();
    EXPECT_EQ(m.foregroundColor(), kBlue);
    EXPECT_EQ(f.steps().size(), 1u);
}

TEST(ToolManager, SizeCommands)
{
    ManagerFixture f;
    ToolManager& m = *f.m;
    struct Case {
        Tool* tool;
        BrushShape shape;
        int start;
        int direction;
        bool snapped;
        int expected;
    };
    using S = BrushShape;
    const Case cases[] = {
        {&m.eraserTool, S::circle, 1, -1, false, 1},
        {&m.eraserTool, S::circle, 128, 1, false, 128},
        {&m.pencilTool, S::square, 5, 1, true, 8},
        {&m.pencilTool, S::square, 8, 1, true, 16},
        {&m.pencilTool, S::square, 8, -1, true, 4},
        {&m.pencilTool, S::square, 5, -1, true, 4},
        {&m.pencilTool, S::square, 1, -1, true, 1},
        {&m.pencilTool, S::square, 100, 1, true, 128},
        {&m.brushTool, S::diamond, 3, 1, false, 5},
        {&m.brushTool, S::diamond, 5, -1, false, 3},
        {&m.brushTool, S::diamond, 1, 1, true, 3},
        {&m.brushTool, S::diamond, 3, 1, true, 5},
        {&m.brushTool, S::diamond, 65, 1, true, 128},
        {&m.brushTool, S::diamond, 65, -1, true, 63},
        {&m.brushTool, S::diamond, 4, 1, false, 5},
        {&m.brushTool, S::diamond, 4, -1, false, 3},
        {&m.pencilSelectTool, S::diamond, 4, 1, true, 8},
    };
    for (const Case& c : cases) {
        m.setCurrentTool(*c.tool);
        m.brushShape.set(c.shape);
        m.pencilShape.set(c.shape);
        m.setCurrentToolSize(c.start);
        m.stepCurrentToolSize(c.direction, c.snapped);
        const int size = c.tool == &m.eraserTool ? m.eraserSize()
            : c.tool == &m.brushTool             ? m.brushSize()
            : c.tool == &m.pencilSelectTool      ? m.pencilSelectSize()
                                                 : m.pixelSize();
        EXPECT_EQ(size, c.expected) << c.tool->name() << " " << c.start << " " << c.direction << c.snapped;
    }
    EXPECT_EQ(m.pencilSelectTool.size, 8);
    m.setCurrentTool(m.lineTool);
    m.setCurrentToolSize(0);
    EXPECT_EQ(m.pixelSize(), 1);
    m.setCurrentToolSize(500);
    EXPECT_EQ(m.pixelSize(), 128);
}

TEST(ToolManager, SizeStepsFollowAPowerOfTwoTip)
{
    BrushPreset tip;
    tip.name = "Pixel 8";
    tip.shape = "Custom";
    tip.customPixels = std::vector<std::uint8_t>(64, 255);
    tip.width = tip.height = 8;
    tip.capabilities = BrushTipCapabilities {false, false, true, false, BrushTipScaling::pow2NN, BrushTipAlignment::cursor};
    ManagerFixture f(true, {tip});
    ToolManager& m = *f.m;
    m.brushManager.selectedPresetId.set(tip.id);
    m.setCurrentTool(m.brushTool);
    struct Case {
        int start, direction, expected;
    };
    const Case cases[] = {{8, 1, 16}, {16, 1, 32}, {128, 1, 128}, {16, -1, 8}, {8, -1, 8}, {1, 1, 16}, {1, -1, 8}};
    for (const Case& c : cases)
        for (const bool snapped : {false, true}) {
            m.brushSize.set(c.start);
            m.stepCurrentToolSize(c.direction, snapped);
            EXPECT_EQ(m.brushSize(), c.expected) << c.start << " " << c.direction;
        }
    // Tied to the brush and pencil names: the line tool steps as usual.
    m.setCurrentTool(m.lineTool);
    m.pixelSize.set(8);
    m.stepCurrentToolSize(1, false);
    EXPECT_EQ(m.pixelSize(), 9);
}

TEST(ToolManager, SettingsReachTheirTools)
{
    ManagerFixture f;
    ToolManager& m = *f.m;
    m.brushTool.size = 42; // a stale copy
    EXPECT_EQ(notifications(m.brushSize.changed, [&] { m.brushSize.set(1); }), 0);
    EXPECT_EQ(m.brushTool.size, 1);

    m.fillTolerance.set(12);
    m.fillContiguous.set(false);
    EXPECT_EQ(m.fillTool.tolerance, 12);
    EXPECT_FALSE(m.fillTool.contiguous);
    m.gradientDitherPattern.set(GradientTool::DitherPattern::noise);
    EXPECT_EQ(m.gradientTool.ditherPattern(), GradientTool::DitherPattern::noise);
    for (const char* mode : {"", "All", "Composite"}) {
        m.eyedropperSampleMode.set(mode);
        EXPECT_TRUE(m.eyedropperTool.sampleAllLayers);
    }
    m.eyedropperSampleMode.set("This Layer");
    EXPECT_FALSE(m.eyedropperTool.sampleAllLayers);

    m.setSymmetryMode("Dual Axis");
    EXPECT_EQ(m.symmetryState().mode.rawValue, 3);
    EXPECT_EQ(m.symmetryState().lastUsedMode.rawValue, 3);
    EXPECT_TRUE(m.symmetryState().enabled);
    m.setSymmetryMode("Off");
    EXPECT_FALSE(m.symmetryState().enabled);
    EXPECT_EQ(m.symmetryState().mode.rawValue, 3);

    EXPECT_EQ(notifications(m.transformRevision.changed,
                  [&] { m.transformScalingAlgorithm.set(ScalingAlgorithm::scale2x); }),
        0);
    EXPECT_EQ(m.transformTool.scalingAlgorithm, ScalingAlgorithm::scale2x);
}

// The eraser, line, rectangle and ellipse are the drawing tools themselves:
// a size command and the shape settings change what they paint.
TEST(ToolManager, SettingsReachTheRealEraserAndShapes)
{
    ManagerFixture f;
    ToolManager& m = *f.m;
    m.setCurrentTool(m.eraserTool);
    m.setCurrentToolSize(2);
    EXPECT_EQ(m.eraserTool.stampPoints(8, 8).size(), 4u);
    m.setCurrentToolSize(4); // no stamp of the old size survives
    EraserTool fresh;
    fresh.size = 4;
    EXPECT_EQ(m.eraserTool.stampPoints(8, 8), fresh.stampPoints(8, 8));
    m.eraserOpacity.set(0.25);
    m.eraserPixelPerfectMode.set(true);
    EXPECT_EQ(m.eraserTool.opacity, 0.25);
    EXPECT_TRUE(m.eraserTool.pixelPerfectMode);

    // A three-wide line covers rows 4 to 6 of the column it crosses.
    f.h.defaults().foregroundColor = kBlue;
    m.lineWidth.set(3);
    m.setCurrentTool(m.lineTool);
    f.h.stroke(m.lineTool, {{2, 5}, {10, 5}});
    const auto column6 = [&] {
        std::vector<int> rows;
        for (int y = 0; y < 16; ++y)
            if (f.h.artwork().pixel(f.h.artwork().layers[0].id, 6, y) == kBlue) rows.push_back(y);
        return rows;
    };
    EXPECT_EQ(column6(), (std::vector<int> {4, 5, 6}));

    m.rectangleFilled.set(true);
    m.rectangleCornerRadius.set(3);
    m.rectangleLineWidth.set(2);
    EXPECT_TRUE(m.rectangleTool.filled);
    EXPECT_EQ(m.rectangleTool.cornerRadius, 3);
    EXPECT_EQ(m.rectangleTool.lineWidth, 2);
    m.antiAliasingBackgroundMatch.set(false);
    EXPECT_FALSE(m.lineTool.backgroundMatch);
    EXPECT_FALSE(m.rectangleTool.backgroundMatch);
    m.ellipseFilled.set(true);
    EXPECT_EQ(m.ellipseTool.ellipsePixels({0, 0}, {4, 4}).size(), 12u);

    // A switch in the middle of a drag leaves the shape idle.
    m.setCurrentTool(m.rectangleTool);
    f.h.press(m.rectangleTool, 1, 1);
    f.h.drag(m.rectangleTool, 4, 4);
    m.setCurrentTool(m.ellipseTool);
    EXPECT_FALSE(m.rectangleTool.startPoint());
}

// Mend: a change of the custom tip drops every cached stamp (rotated ones
// included): the next dab uses the new tip.
TEST(ToolManager, ACustomTipChangeReachesTheNextStamp)
{
    ManagerFixture f;
    ToolManager& m = *f.m;
    m.brushShape.set(BrushShape::custom);
    m.brushSize.set(2);
    m.brushCustomWidth.set(2);
    m.brushCustomHeight.set(2);
    m.brushCustomPixels.set(std::vector<std::uint8_t> {255, 255, 255, 255});
    EXPECT_EQ(m.brushTool.stampOffsets().size(), 4u);
    m.brushCustomPixels.set(std::vector<std::uint8_t> {255, 0, 0, 0});
    EXPECT_EQ(m.brushTool.stampOffsets().size(), 2u); // the one pixel and the centre a brush dab always covers
    EXPECT_EQ(m.pencilTool.customWidth, 2);
    EXPECT_EQ(*m.pencilTool.customPixels, (std::vector<std::uint8_t> {255, 0, 0, 0}));
}

BrushPreset customPreset(int w, int h)
{
    BrushPreset p;
    p.name = "Tip";
    p.shape = "Custom";
    p.customPixels = std::vector<std::uint8_t>(std::size_t(w * h), 255);
    p.width = w;
    p.height = h;
    return p;
}

TEST(ToolManager, ApplyingBrushPresets)
{
    ManagerFixture f;
    ToolManager& m = *f.m;
    m.applyBrushPreset(customPreset(5, 9));
    EXPECT_EQ(m.brushSize(), 9);
    EXPECT_EQ(m.pixelSize(), 9);
    EXPECT_EQ(m.brushCustomWidth(), 5);
    EXPECT_EQ(m.brushCustomHeight(), 9);
    EXPECT_EQ(m.brushShape(), BrushShape::custom);
    EXPECT_EQ(m.pencilShape(), BrushShape::custom);
    EXPECT_EQ(m.pencilTool.customWidth, 5);

    BrushPreset flat;
    flat.shape = "Blob";
    flat.width = flat.height = 0;
    m.applyBrushPreset(flat);
    EXPECT_EQ(m.brushSize(), 1);
    EXPECT_EQ(m.pixelSize(), 1);
    EXPECT_EQ(m.brushShape(), BrushShape::circle);
    EXPECT_EQ(m.brushCustomWidth(), 5); // the custom tip settings stay
}

TEST(ToolManager, TemporaryBrushSlots)
{
    ManagerFixture f;
    ToolManager& m = *f.m;
    DefaultsStore& store = f.h.settings().store();
    m.storeTempBrushSlot(3); // nothing selected: nothing stored, nothing written
    EXPECT_FALSE(store.persistedValue(ToolManager::tempBrushSlotsKey));

    BrushPreset square;
    square.name = "Square";
    square.shape = "Square";
    square.width = square.height = 3;
    square.algorithmicDitherPatterns = std::vector<std::string> {"bayer4x4"};
    square.isLocked = true;
    m.brushManager.addPreset(square);
    m.brushManager.selectedPresetId.set(square.id);
    m.setCurrentTool(m.eraserTool);
    m.pixelSize.set(6);
    m.eraserSize.set(20);
    m.storeTempBrushSlot(3);
    ASSERT_TRUE(m.tempBrushSlots()[3]);
    EXPECT_EQ(m.tempBrushSlots()[3]->width, 6); // the pencil's size, not the eraser's
    EXPECT_FALSE(m.tempBrushSlots()[3]->algorithmicDitherPatterns);
    EXPECT_FALSE(m.tempBrushSlots()[3]->isLocked);
    EXPECT_EQ(m.tempBrushSlots()[3]->id, square.id);

    // Mend: a custom tip keeps its own width and height.
    const BrushPreset tip = customPreset(5, 9);
    m.brushManager.addPreset(tip);
    m.brushManager.selectedPresetId.set(tip.id);
    m.storeTempBrushSlot(4);
    EXPECT_EQ(m.tempBrushSlots()[4]->width, 5);
    EXPECT_EQ(m.tempBrushSlots()[4]->height, 9);

    // Apply: the tip and sizes follow; the library selects it again.
    m.brushManager.selectedPresetId.set(std::nullopt);
    m.applyTempBrushSlot(3);
    EXPECT_EQ(m.brushShape(), BrushShape::square);
    EXPECT_EQ(m.brushSize(), 6);
    EXPECT_EQ(m.brushManager.selectedPresetId(), square.id);

    // Another document's manager starts from the list written last.
    ToolManager second(ToolManager::Services {&f.h.settings()});
    EXPECT_EQ(second.tempBrushSlots(), m.tempBrushSlots());

    // A slot whose preset left the library still applies, keeping the selection.
    second.brushManager.selectedPresetId.set(std::nullopt);
    second.applyTempBrushSlot(4);
    EXPECT_EQ(second.brushCustomWidth(), 5);
    EXPECT_FALSE(second.brushManager.selectedPresetId());

    // Clearing an empty slot still writes the list.
    store.remove(ToolManager::tempBrushSlotsKey);
    m.clearTempBrushSlot(7);
    EXPECT_TRUE(store.persistedValue(ToolManager::tempBrushSlotsKey));
    m.clearTempBrushSlot(10); // out of range
}

TEST(ToolManager, TwoDocumentsKeepEachOthersSlots)
{
    ManagerFixture f;
    ToolManager& first = *f.m;
    ToolManager second(ToolManager::Services {&f.h.settings()});
    BrushPreset circle;
    circle.name = "Round";
    circle.shape = "Circle";
    first.brushManager.addPreset(circle);
    first.brushManager.selectedPresetId.set(circle.id);
    first.setCurrentTool(first.brushTool);
    first.brushSize.set(12);
    first.storeTempBrushSlot(3);
    EXPECT_EQ(first.tempBrushSlots()[3]->width, 12);
    EXPECT_EQ(first.tempBrushSlots()[3]->height, 12);
    second.brushManager.addPreset(circle);
    second.brushManager.selectedPresetId.set(circle.id);
    second.storeTempBrushSlot(5);
    // The second document's save kept the first one's slot 3.
    EXPECT_TRUE(second.tempBrushSlots()[3]);
    first.clearTempBrushSlot(0);
    EXPECT_TRUE(first.tempBrushSlots()[5]) << "the first document's write keeps the second one's slot";
    ToolManager third(ToolManager::Services {&f.h.settings()});
    EXPECT_TRUE(third.tempBrushSlots()[3]);
    EXPECT_TRUE(third.tempBrushSlots()[5]);
    // A click applies a slot and leaves the slots as they were.
    const auto slots = third.tempBrushSlots();
    third.applyTempBrushSlot(3);
    EXPECT_EQ(third.tempBrushSlots(), slots);
    first.clearTempBrushSlot(3);
    EXPECT_FALSE(first.tempBrushSlots()[3]);
}

TEST(ToolManager, DamagedSlotListsLoadEmpty)
{
    for (const char* stored : {"[null,null,null,null,null,null,null,null,null]", "{}", "not json",
             "[1,null,null,null,null,null,null,null,null,null]"}) {
        ToolHarness h;
        h.settings().store().set(ToolManager::tempBrushSlotsKey, std::string(stored));
        ToolManager m(ToolManager::Services {&h.settings()});
        for (const auto& slot : m.tempBrushSlots()) EXPECT_FALSE(slot) << stored;
        EXPECT_EQ(h.settings().store().string(ToolManager::tempBrushSlotsKey), stored); // nothing written back
    }
}

// Slots stored by earlier versions took the brush size as the grid of any
// tip but a masked "Custom" one; slots are read one by one, each checked.
TEST(ToolManager, OlderAndHostileSlotsReadOneByOne)
{
    const BrushPreset library = customPreset(5, 9);
    ToolHarness h;
    Json slots = Json::array();
    for (int i = 0; i < ToolManager::slotCount; ++i) slots.push_back(nullptr);
    // 0: stored from the library tip at brush size 6: mended to its 5 x 9.
    BrushPreset fromLibrary = library;
    fromLibrary.width = fromLibrary.height = 6;
    slots[0] = writeJson(fromLibrary);
    // 1: a square carrying stray bytes of another grid: they are dropped.
    BrushPreset square;
    square.name = "Square";
    square.shape = "Square";
    square.width = square.height = 4;
    square.customPixels = std::vector<std::uint8_t>(9, 255);
    slots[1] = writeJson(square);
    // 2: a stamp whose grid nothing knows: left empty.
    BrushPreset lost = customPreset(3, 3);
    lost.width = lost.height = 7;
    slots[2] = writeJson(lost);
    // 3, 4: sizes no tip may have; 5: the same 30000 circle the window refused.
    Json huge = writeJson(square);
    huge["customPixels"] = nullptr;
    huge["width"] = huge["height"] = 30000;
    slots[3] = huge;
    huge["width"] = huge["height"] = 4294967297;
    slots[4] = huge;
    slots[5] = writeJson(customPreset(2, 2));
    h.settings().store().set(ToolManager::tempBrushSlotsKey, dumpJson(slots));

    ToolManager m(ToolManager::Services {&h.settings(), nullptr, {library}});
    const auto& read = m.tempBrushSlots();
    ASSERT_TRUE(read[0]);
    EXPECT_EQ(read[0]->width, 5);
    EXPECT_EQ(read[0]->height, 9);
    ASSERT_TRUE(read[1]);
    EXPECT_EQ(read[1]->width, 4);
    EXPECT_FALSE(read[1]->customPixels);
    EXPECT_FALSE(read[2]);
    EXPECT_FALSE(read[3]);
    EXPECT_FALSE(read[4]);
    ASSERT_TRUE(read[5]) << "a bad slot leaves the others";
    EXPECT_EQ(read[5]->width, 2);
}

// Whatever a preset claims, applying it gives the tools sizes they can
// draw with: a stroke of a 30000-pixel circle is a 128-pixel one.
TEST(ToolManager, AHostilePresetIsClampedAndDraws)
{
    ManagerFixture f;
    ToolManager& m = *f.m;
    BrushPreset circle;
    circle.name = "Huge";
    circle.shape = "Circle";
    circle.width = circle.height = 30000;
    BrushPreset stamp = customPreset(3, 3);
    stamp.width = 100000; // bytes of a 3 x 3 grid laid out on 100000 x 3
    for (const BrushPreset& p : {circle, stamp}) {
        m.applyBrushPreset(p);
        EXPECT_EQ(m.brushSize(), 128) << p.name;
        EXPECT_EQ(m.pixelSize(), 128) << p.name;
        EXPECT_LE(m.pencilTool.customWidth, 128) << p.name;
    }
    EXPECT_FALSE(m.pencilTool.customPixels) << "bytes that do not fill the grid are not used";
    m.applyBrushPreset(circle);
    m.setCurrentTool(m.pencilTool);
    f.h.press(m.currentTool(), 8, 8);
    f.h.release(m.currentTool(), 8, 8);
    f.h.settle();
    const Uuid layer = f.h.artwork().layers[0].id;
    EXPECT_EQ(f.h.artwork().pixel(layer, 0, 0).a, 255) << "the 16 x 16 canvas is covered";
    EXPECT_EQ(f.h.artwork().pixel(layer, 15, 15).a, 255);
}

struct CaptureFixture : ManagerFixture {
    CaptureFixture()
        : ManagerFixture(true, {customPreset(2, 2), customPreset(3, 3)})
    {
        h.artwork().selection = Selection {Rect {{2, 2}, {3, 2}}};
    }
};

TEST(ToolManager, CaptureFromSelection)
{
    CaptureFixture f;
    ToolManager& m = *f.m;
    EXPECT_FALSE(m.createBrushFromSelection(false)); // the layer has no cel
    f.h.artwork().setPixel(0, 2, 2, {50, 50, 50, 255});
    f.h.artwork().setPixel(0, 4, 3, {90, 90, 90, 128});
    auto grey = m.createBrushFromSelection(false);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->name, "From Selection 1");
    EXPECT_EQ(grey->width, 3);
    EXPECT_EQ(grey->height, 2);
    EXPECT_EQ(*grey->customPixels, (std::vector<std::uint8_t> {255, 0, 0, 0, 0, 128}));
    EXPECT_FALSE(grey->customColorPixels); // a grey tip keeps its mask alone
    EXPECT_EQ(m.brushManager.selectedPresetId(), grey->id);
    EXPECT_EQ(m.brushShape(), BrushShape::custom);

    for (int i = 0; i < 2; ++i) m.brushManager.addPreset(customPreset(1, 1));
    f.h.artwork().setPixel(0, 3, 2, kRed);
    const auto colored = m.createBrushFromSelection(false);
    ASSERT_TRUE(colored);
    EXPECT_EQ(colored->name, "From Selection 4"); // three user presets before it
    ASSERT_TRUE(colored->customColorPixels);
    EXPECT_EQ((*colored->customColorPixels)[4], 255);

    f.h.artwork().selection = Selection {Rect {{0, 0}, {129, 10}}};
    EXPECT_FALSE(m.createBrushFromSelection(false));
}

// Mend: the capture reads the cel under the canvas pixels (its position taken off).
TEST(ToolManager, CaptureReadsTheCelAtItsPosition)
{
    CaptureFixture f;
    f.h.artwork().setPixel(0, 0, 0, kRed);
    f.h.artwork().frames[0].traces.at(f.h.artwork().layers[0].id).position = {2, 2};
    const auto tip = f.m->createBrushFromSelection(false);
    ASSERT_TRUE(tip);
    EXPECT_EQ((*tip->customPixels)[0], 255);
}

TEST(ToolManager, DynamicTipsFollowAndDetach)
{
    CaptureFixture f;
    ToolManager& m = *f.m;
    f.h.artwork().setPixel(0, 2, 2, kRed);
    const auto tip = m.createBrushFromSelection(true);
    ASSERT_TRUE(tip);
    f.h.artwork().setPixel(0, 3, 2, kBlue);
    m.refreshDynamicBrush();
    EXPECT_EQ((*m.brushCustomPixels())[1], 255);
    EXPECT_EQ((*m.brushManager.preset(tip->id)->customPixels)[1], 255);
    EXPECT_EQ(m.pencilTool.customWidth, 3);

    // A region gone transparent detaches the tip; the settings keep theirs.
    f.h.artwork().setPixel(0, 2, 2, {});
    f.h.artwork().setPixel(0, 3, 2, {});
    m.refreshDynamicBrush();
    const BrushPreset* own = m.brushManager.preset(tip->id);
    EXPECT_FALSE(own->dynamicSource);
    EXPECT_EQ(own->source->kind, BrushTipSource::Kind::embedded);
    EXPECT_EQ((*m.brushCustomPixels())[1], 255);

    // A deleted source layer detaches as well.
    f.h.artwork().setPixel(0, 2, 2, kRed);
    const auto second = m.createBrushFromSelection(true);
    f.h.artwork().addLayer();
    f.h.artwork().deleteLayer(0);
    m.refreshDynamicBrush();
    EXPECT_FALSE(m.brushManager.preset(second->id)->dynamicSource);
}

TEST(ToolManager, GradientFollowsTheLibrarysCustomPattern)
{
    ManagerFixture f;
    ToolManager& m = *f.m;
    CustomDitherPattern a, b;
    a.cellCount = 2;
    b.cellCount = 3;
    m.ditherManager.activeCustomPattern.set(a);
    m.ditherManager.activeCustomPattern.set(b);
    // Copied on the main queue; until then the gradient keeps the library's first pattern.
    ASSERT_TRUE(m.gradientTool.customPattern());
    EXPECT_NE(m.gradientTool.customPattern()->id, b.id);
    f.h.mainQueue().runPending();
    ASSERT_TRUE(m.gradientTool.customPattern());
    EXPECT_EQ(m.gradientTool.customPattern()->id, b.id);
    m.ditherManager.activeCustomPattern.set(a);
    f.h.mainQueue().runPending();
    EXPECT_EQ(m.gradientTool.customPattern()->id, a.id);

    // Once the manager is gone the task does nothing.
    m.ditherManager.activeCustomPattern.set(b);
    f.m.reset();
    f.h.mainQueue().runPending();
}

TEST(ToolManager, UndoStepsOutliveNoManager)
{
    ManagerFixture f;
    f.m->gradientTool.gradientColors.set({kRed, kWhite});
    f.m->setForegroundColor(kBlue);
    f.m.reset();
    f.h.undo(); // holds the manager weakly: nothing happens
    EXPECT_EQ(f.h.history().currentIndex(), 0);
}

// The wand's "Sample:" choice decides what it reads: the active cel, the
// selected layers, or every shown layer as the canvas shows them.
TEST(ToolManager, TheWandReadsWhatItsSampleSettingSays)
{
    ManagerFixture f;
    Artwork art = Artwork::make(6, 4);
    art.addLayer();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) art.setPixel(0, x, y, kRed); // below
    art.setPixel(1, 4, 2, kBlue); // the active layer
    f.h.artwork() = art;
    f.h.defaults().activeLayerIndex = 1;
    f.m->wandTolerance.set(0);
    f.m->wandContiguous.set(true);
    struct Case {
        const char* mode;
        std::set<int> selected;
        std::int64_t pixels;
    };
    const Case cases[] = {
        {"This Layer", {}, 6 * 4 - 1}, // the active cel's transparent pixels around the blue one
        {"All", {}, 4}, // the red block the canvas shows there
        {"Selected", {0}, 4},
        {"Selected", {1}, 6 * 4 - 1},
        {"Selected", {0, 1}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.selected.size()));
        f.m->wandSampleMode.set(c.mode);
        f.m->selectedLayerIndices.set(c.selected);
        f.h.artwork().selection.reset();
        f.h.stroke(f.m->magicWandTool, {{0, 0}});
        ASSERT_TRUE(f.h.artwork().selection);
        EXPECT_EQ(f.h.artwork().selection->pixelCount(), c.pixels);
    }
}

// The fill row's colour target decides the fill colour, on pixel and on
// tilemap layers; a target other than "Background" fills with the foreground.
TEST(ToolManager, TheFillTakesTheColourItsTargetNames)
{
    struct Case {
        const char* target;
        PixelColor written;
    };
    for (const Case& c : {Case {"Background", kRed}, Case {"Foreground", kBlue}, Case {"Behind", kBlue}}) {
        SCOPED_TRACE(c.target);
        ManagerFixture f;
        f.h.artwork() = Artwork::make(4, 4);
        f.h.artwork().addTilemapLayer("Map", 2, 2);
        f.h.defaults().foregroundColor = kBlue;
        f.h.defaults().backgroundColor = kRed;
        f.m->fillColorTarget.set(c.target);

        f.h.defaults().activeLayerIndex = 0;
        f.h.stroke(f.m->fillTool, {{1, 1}});
        EXPECT_EQ(f.h.artwork().pixel(f.h.artwork().layers[0].id, 3, 3), c.written);
        ASSERT_EQ(f.steps().size(), 1u);
        EXPECT_EQ(f.steps()[0].actionName, "Fill");

        f.h.defaults().activeLayerIndex = 1;
        f.h.stroke(f.m->fillTool, {{1, 1}});
        const Artwork& art = f.h.artwork();
        const std::uint32_t cell = art.frames[0].traces.at(art.layers[1].id).tilemapCell(0, 0);
        EXPECT_EQ(art.tilesets[0].tileForCell(cell).pixelColor(1, 1), c.written);
        EXPECT_EQ(f.steps().size(), 2u);

        f.h.undo();
        f.h.undo();
        EXPECT_EQ(f.h.artwork().pixel(f.h.artwork().layers[0].id, 3, 3), PixelColor {});
    }
}

// "Fill All Layers" bounds the region by what the shown layers show merged
// (a hidden layer does not count) and writes only into the active layer's
// cel, at its position; one step, undone whole.
TEST(ToolManager, FillAllLayersBoundsTheRegionByTheShownPicture)
{
    struct Case {
        bool allLayers;
        bool contiguous;
        std::set<std::pair<int, int>> filled; // cel pixels of the active layer
    };
    std::set<std::pair<int, int>> wholeCel;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            if (!(x == 4 && y == 3)) wholeCel.insert({x, y});
    const Case cases[] = {
        {false, true, wholeCel},
        // The red block at canvas x 0...2, rows 0...1, less canvas column 0,
        // which lies left of the cel.
        {true, true, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        // Also the lone red pixel at canvas (4, 3).
        {true, false, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.allLayers) + " " + std::to_string(c.contiguous));
        ManagerFixture f;
        Artwork art = Artwork::make(6, 4);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) art.setPixel(0, x, y, kRed);
        art.setPixel(0, 4, 3, kRed);
        art.addLayer();
        art.setPixel(1, 1, 0, kGreen);
        art.layers[1].isVisible = false; // would split the block if it counted
        art.addLayer();
        art.setPixel(2, 4, 3, kWhite); // the active layer's cel, placed one pixel right
        art.frames[0].traces.at(art.layers[2].id).position = {1, 0};
        f.h.artwork() = art;
        f.h.defaults().activeLayerIndex = 2;
        f.h.defaults().foregroundColor = kBlue;
        f.m->fillTolerance.set(0);
        f.m->fillContiguous.set(c.contiguous);
        f.m->fillAllLayers.set(c.allLayers);

        f.h.stroke(f.m->fillTool, {{2, 1}}); // cel pixel (1, 1)
        const Artwork& after = f.h.artwork();
        std::set<std::pair<int, int>> filled;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                if (after.pixel(after.layers[2].id, x, y) == kBlue) filled.insert({x, y});
        EXPECT_EQ(filled, c.filled);
        for (int l = 0; l < 2; ++l)
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 6; ++x)
                    EXPECT_EQ(after.pixel(after.layers[std::size_t(l)].id, x, y),
                        art.pixel(art.layers[std::size_t(l)].id, x, y));
        ASSERT_EQ(f.steps().size(), 1u);
        EXPECT_EQ(f.steps()[0].actionName, "Fill");
        f.h.undo();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(f.h.artwork().pixel(art.layers[2].id, x, y), art.pixel(art.layers[2].id, x, y));
    }
}

} // namespace
} // namespace ferno::testing
