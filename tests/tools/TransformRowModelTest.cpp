#include "tools/TransformRowModel.h"

#include "render/FlattenFrame.h"
#include "support/tools/ToolHarness.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <numbers>

namespace ferno {
namespace {

using testing::ToolHarness;

// An 8 x 4 sprite at (4, 6) on a 16 x 16 canvas, lifted by the transform tool.
struct TransformRowFixture {
    ToolHarness h;
    ToolManager tools {ToolManager::Services {&h.settings(), &h.mainQueue()}};
    TransformRowModel row {tools};
    int revisions = 0;
    ScopedConnection watch;

    TransformRowFixture()
    {
        tools.historyManager = &h.history();
        tools.makeToolContext = [this] { return std::optional<ToolContext>(h.context()); };
        for (int y = 6; y < 10; ++y)
            for (int x = 4; x < 12; ++x) h.artwork().setPixel(0, x, y, {255, 0, 0, 255});
        watch = ScopedConnection(
            tools.transformRevision.changed, tools.transformRevision.changed.connect([this] { ++revisions; }));
        tools.transformTool.beginTransform(h.context());
    }
    TransformTool& tool() { return tools.transformTool; }
};

// The 8 x 4 sprite of the fixture, with a green corner that shows which way
// it turned, on a 32 x 32 canvas: moved by `move` (the row's fields, or a
// drag of the box), turned clockwise and applied. The canvas afterwards.
std::vector<std::uint8_t> movedAndTurned(Point move, bool byDrag)
{
    ToolHarness h(Artwork::make(32, 32));
    ToolManager tools {ToolManager::Services {&h.settings(), &h.mainQueue()}};
    TransformRowModel row {tools};
    tools.historyManager = &h.history();
    tools.makeToolContext = [&h] { return std::optional<ToolContext>(h.context()); };
    for (int y = 6; y < 10; ++y)
        for (int x = 4; x < 12; ++x) h.artwork().setPixel(0, x, y, {255, 0, 0, 255});
    h.artwork().setPixel(0, 4, 6, {0, 255, 0, 255});
    TransformTool& tool = tools.transformTool;
    tool.beginTransform(h.context());
    if (byDrag) {
        // Inside the box, clear of its pivot, edges and corner handles, at a
        // zoom where the small box has such a point.
        h.defaults().zoomLevel = 8;
        EXPECT_EQ(tool.hitTestHandle(10, 8, 8), BoundingHandle::interior);
        h.press(tool, 10, 8);
        h.drag(tool, 10 + std::int64_t(move.x), 8 + std::int64_t(move.y));
        h.release(tool, 10 + std::int64_t(move.x), 8 + std::int64_t(move.y));
    } else {
        row.setX(row.x() + move.x);
        row.setY(row.y() + move.y);
    }
    row.rotateClockwise();
    row.apply();
    return flattenFrame(0, h.artwork());
}

// A moved box turns about its own pivot, where the box is now: the applied
// picture is the one turned in place, moved, and no pixel is lost.
TEST(TransformRowModel, AMovedBoxTurnsAboutItsOwnPivot)
{
    const std::vector<std::uint8_t> inPlace = movedAndTurned({0, 0}, false);
    const auto opaque = [](const std::vector<std::uint8_t>& picture) {
        int n = 0;
        for (std::size_t i = 3; i < picture.size(); i += 4) n += picture[i] != 0;
        return n;
    };
    ASSERT_EQ(opaque(inPlace), 32);
    for (const bool byDrag : {false, true}) {
        SCOPED_TRACE(byDrag ? "moved by a drag" : "moved by the fields");
        const std::vector<std::uint8_t> moved = movedAndTurned({10, 4}, byDrag);
        EXPECT_EQ(opaque(moved), 32);
        for (int y = 0; y + 4 < 32; ++y)
            for (int x = 0; x + 10 < 32; ++x)
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(moved[(std::size_t(y + 4) * 32 + std::size_t(x + 10)) * 4 + std::size_t(k)],
                        inPlace[(std::size_t(y) * 32 + std::size_t(x)) * 4 + std::size_t(k)])
                        << "at " << x << ", " << y;
    }
}

TEST(TransformRowModel, PositionIsTheBoxPlusTranslationPlusTrace)
{
    TransformRowFixture f;
    ASSERT_TRUE(f.tool().isActive());
    EXPECT_EQ(f.row.x(), 4);
    EXPECT_EQ(f.row.y(), 6);
    f.tool().tracePosition = {2, 3};
    f.tool().translateOffset = {1, -1};
    EXPECT_EQ(f.row.x(), 7);
    EXPECT_EQ(f.row.y(), 8);
    const int seen = f.revisions;
    f.row.setX(20);
    f.row.setY(-5);
    EXPECT_EQ(f.tool().translateOffset.x, 20 - 4 - 2);
    EXPECT_EQ(f.tool().translateOffset.y, -5 - 6 - 3);
    EXPECT_EQ(f.tool().originalBox.origin.x, 4); // only the translation moves
    EXPECT_EQ(f.row.x(), 20);
    EXPECT_EQ(f.row.y(), -5);
    EXPECT_GT(f.revisions, seen); // the row's own fields hear it
}

TEST(TransformRowModel, ScaleWithAndWithoutTheLock)
{
    TransformRowFixture f;
    EXPECT_TRUE(f.tools.transformProportionalScale());
    f.row.setWidthPercent(50);
    EXPECT_DOUBLE_EQ(f.row.widthPercent(), 50);
    EXPECT_DOUBLE_EQ(f.row.heightPercent(), 50);
    EXPECT_DOUBLE_EQ(f.tool().boundingBox.size.width, 4);
    EXPECT_DOUBLE_EQ(f.tool().boundingBox.size.height, 2);

    f.row.toggleProportionalScale();
    EXPECT_FALSE(f.tools.transformProportionalScale());
    EXPECT_FALSE(f.tool().proportionalScale);
    EXPECT_DOUBLE_EQ(f.row.heightPercent(), 50); // turning the lock off or on changes no scale
    f.row.setHeightPercent(300);
    EXPECT_DOUBLE_EQ(f.row.widthPercent(), 50);
    EXPECT_DOUBLE_EQ(f.row.heightPercent(), 300);
    f.row.toggleProportionalScale();
    EXPECT_DOUBLE_EQ(f.row.widthPercent(), 50);
    // With the lock on again, one edit writes the same percent to both axes.
    f.row.setHeightPercent(200);
    EXPECT_DOUBLE_EQ(f.row.widthPercent(), 200);

    EXPECT_EQ(f.row.scaleStep(), 1);
    f.tools.transformScaleSnap.set(true);
    EXPECT_EQ(f.row.scaleStep(), 50);
}

// A scaled side is at most 4096 pixels. With the lock on, the axis whose
// limit is tighter holds both: a pasted 4096 x 8 layer asked for 300 % once
// became 4096 x 24, stretched in height only, without a word.
TEST(TransformRowModel, ALockedScaleHeldAtTheLimitKeepsTheProportions)
{
    struct Case {
        int width, height;
        bool locked, typedIntoWidth;
        double typed;
        double wantWidth, wantHeight; // percent
        const char* note;
    };
    const Case cases[] = {
        {4096, 8, true, true, 300, 100, 100, "At most 4096 px wide"},
        {4096, 8, true, false, 300, 100, 100, "At most 4096 px wide (proportions locked)"},
        {8, 2048, true, true, 300, 200, 200, "At most 4096 px high (proportions locked)"},
        {4096, 8, false, false, 300, 100, 300, ""},
        {4096, 8, false, true, 300, 100, 100, "At most 4096 px wide"},
        {8, 8, true, true, 300, 300, 300, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + (c.locked ? ", locked" : "")
            + (c.typedIntoWidth ? ", W " : ", H ") + std::to_string(c.typed));
        // The layer a paste makes: the whole image, centred on the canvas.
        Artwork art = Artwork::make(32, 32);
        art.layers[0] = ArtworkLayer::make("Pasted", c.width, c.height);
        Trace cel;
        cel.image = PixelBuffer::filled(c.width, c.height, PixelColor {30, 90, 200, 255}.packed());
        cel.position = {double(16 - c.width / 2), double(16 - c.height / 2)};
        art.frames[0].traces[art.layers[0].id] = std::move(cel);
        ToolHarness h(std::move(art));
        ToolManager tools {ToolManager::Services {&h.settings(), &h.mainQueue()}};
        TransformRowModel row {tools};
        tools.historyManager = &h.history();
        tools.makeToolContext = [&h] { return std::optional<ToolContext>(h.context()); };
        if (tools.transformProportionalScale() != c.locked) row.toggleProportionalScale();
        TransformTool& tool = tools.transformTool;
        tool.beginTransform(h.context());
        ASSERT_TRUE(tool.isActive());

        if (c.typedIntoWidth)
            row.setWidthPercent(c.typed);
        else
            row.setHeightPercent(c.typed);
        EXPECT_DOUBLE_EQ(row.widthPercent(), c.wantWidth);
        EXPECT_DOUBLE_EQ(row.heightPercent(), c.wantHeight);
        EXPECT_EQ(row.scaleNote(), c.note);
        // The layer Apply makes has the sides the row shows.
        row.apply();
        const auto image = h.artwork().activeCelImage(0);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), std::lround(c.width * c.wantWidth / 100));
        EXPECT_EQ(image->height(), std::lround(c.height * c.wantHeight / 100));
        EXPECT_EQ(row.scaleNote(), "") << "the note goes with its transform's scales";
    }
}

// A drag of a handle is held as typing is: with the lock both axes take the
// tighter limit and the row says why. A 4096 x 8 paste dragged 16 pixels
// down by its bottom handle once became 12288 x 24.
TEST(TransformRowModel, ALockedDragHeldAtTheLimitKeepsTheProportionsAndSaysWhy)
{
    struct Case {
        int width, height;
        bool locked;
        BoundingHandle handle;
        double wantWidth, wantHeight; // percent
        const char* note;
    };
    const Case cases[] = {
        {4096, 8, true, BoundingHandle::bottom, 100, 100, "At most 4096 px wide (proportions locked)"},
        {4096, 8, true, BoundingHandle::bottomRight, 100, 100, "At most 4096 px wide"},
        {8, 2048, true, BoundingHandle::right, 200, 200, "At most 4096 px high (proportions locked)"},
        {8, 2048, true, BoundingHandle::bottom, 200, 200, "At most 4096 px high"},
        {4096, 8, false, BoundingHandle::bottom, 100, 300, ""},
        {8, 8, true, BoundingHandle::bottom, 300, 300, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + (c.locked ? ", locked" : "")
            + ", handle " + std::to_string(int(c.handle)));
        Artwork art = Artwork::make(32, 32);
        art.layers[0] = ArtworkLayer::make("Pasted", c.width, c.height);
        Trace cel;
        cel.image = PixelBuffer::filled(c.width, c.height, PixelColor {30, 90, 200, 255}.packed());
        const double left = double(16 - c.width / 2), top = double(16 - c.height / 2);
        cel.position = {left, top};
        art.frames[0].traces[art.layers[0].id] = std::move(cel);
        ToolHarness h(std::move(art));
        ToolManager tools {ToolManager::Services {&h.settings(), &h.mainQueue()}};
        TransformRowModel row {tools};
        tools.historyManager = &h.history();
        tools.makeToolContext = [&h] { return std::optional<ToolContext>(h.context()); };
        if (tools.transformProportionalScale() != c.locked) row.toggleProportionalScale();
        TransformTool& tool = tools.transformTool;
        tool.beginTransform(h.context());
        ASSERT_TRUE(tool.isActive());

        // The handle on the box, dragged outwards: twice the small side
        // further (three times the piece's size along the drag).
        const bool right = c.handle == BoundingHandle::right || c.handle == BoundingHandle::bottomRight;
        const bool down = c.handle == BoundingHandle::bottom || c.handle == BoundingHandle::bottomRight;
        const double x = right ? left + c.width : 16, y = down ? top + c.height : 16;
        ASSERT_EQ(tool.hitTestHandle(x, y, 1), c.handle);
        const double dx = right ? 2.0 * c.width : 0, dy = down ? 2.0 * c.height : 0;
        h.press(tool, std::int64_t(x), std::int64_t(y));
        h.drag(tool, std::int64_t(x + dx), std::int64_t(y + dy));
        h.release(tool, std::int64_t(x + dx), std::int64_t(y + dy));
        EXPECT_DOUBLE_EQ(row.widthPercent(), c.wantWidth);
        EXPECT_DOUBLE_EQ(row.heightPercent(), c.wantHeight);
        EXPECT_EQ(row.scaleNote(), c.note);
        row.apply();
        const auto image = h.artwork().activeCelImage(0);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), std::lround(c.width * c.wantWidth / 100));
        EXPECT_EQ(image->height(), std::lround(c.height * c.wantHeight / 100));
    }
}

TEST(TransformRowModel, RotationInDegreesIsNotWrapped)
{
    TransformRowFixture f;
    f.row.setDegrees(45);
    EXPECT_NEAR(f.tool().rotation, std::numbers::pi / 4, 1e-12);
    for (int i = 0; i < 4; ++i) f.row.rotateClockwise();
    EXPECT_NEAR(f.row.degrees(), 405, 1e-9);
    f.row.rotateCounterclockwise();
    EXPECT_NEAR(f.row.degrees(), 315, 1e-9);
}

TEST(TransformRowModel, ApplyCommitsAndCancelRestores)
{
    {
        TransformRowFixture f;
        f.row.setX(0);
        f.row.apply();
        EXPECT_FALSE(f.tool().isActive());
        ASSERT_EQ(f.h.history().entries().size(), 1u);
        EXPECT_EQ(f.h.artwork().activeCelImage(0)->pixels()[(6 * 16 + 0) * 4 + 3], 255);
    }
    {
        TransformRowFixture f;
        f.row.setX(0);
        f.row.cancel();
        EXPECT_FALSE(f.tool().isActive());
        EXPECT_TRUE(f.h.history().entries().empty());
        EXPECT_EQ(f.h.artwork().activeCelImage(0)->pixels()[(6 * 16 + 4) * 4 + 3], 255);
        EXPECT_EQ(f.h.artwork().activeCelImage(0)->pixels()[(6 * 16 + 0) * 4 + 3], 0);
    }
    {
        // Without a context, Apply and Cancel do nothing; edits still land.
        TransformRowFixture f;
        f.tools.makeToolContext = nullptr;
        f.row.setDegrees(90);
        f.row.apply();
        f.row.cancel();
        EXPECT_TRUE(f.tool().isActive());
        EXPECT_NEAR(f.row.degrees(), 90, 1e-9);
    }
}

TEST(TransformRowModel, AlgorithmPickersWriteTheSettingsAndTheTool)
{
    TransformRowFixture f;
    const int seen = f.revisions;
    f.row.setRotationAlgorithm(RotationAlgorithm::rotSprite);
    f.row.setScalingAlgorithm(ScalingAlgorithm::scale2x);
    EXPECT_EQ(f.tools.transformRotationAlgorithm(), RotationAlgorithm::rotSprite);
    EXPECT_EQ(f.tool().rotationAlgorithm, RotationAlgorithm::rotSprite);
    EXPECT_EQ(f.tool().scalingAlgorithm, ScalingAlgorithm::scale2x);
    EXPECT_GT(f.revisions, seen);
}

} // namespace
} // namespace ferno
