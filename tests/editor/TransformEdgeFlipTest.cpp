// An edge or corner of the Transform box dragged onto or past the opposite
// one, through the canvas at 1300 %: past it the piece turns over
// (mirrored, as large as the distance past that edge), onto it the piece
// keeps a pixel; the box, the preview and Apply agree on where it is,
// Apply never trades the lifted pixels for nothing, and undo gives the
// picture back exactly.

#include "DocumentCanvasHost.h"

#include "commands/LayerStateCommands.h"
#include "documents/DocumentState.h"
#include "timeline/TimelineController.h"
#include "tools/KeyCode.h"
#include "tools/ToolManager.h"
#include "tools/TransformRowModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ferno {
namespace {

using editortest::pointerAt;

constexpr double kZoom = 13;
// The square: 4 x 4 at (4, 3), each pixel a colour of its own, so that a
// mirror (and where each pixel went) shows.
constexpr int kLeft = 4, kTop = 3, kSide = 4;

PixelColor colourAt(int c, int r)
{
    return {std::uint8_t(40 + 50 * c), std::uint8_t(40 + 50 * r), 200, 255};
}

// The square's column and row of a colour, or none.
std::optional<std::pair<int, int>> sourceOf(std::uint32_t packed)
{
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            if (colourAt(c, r).packed() == packed) return std::pair {c, r};
    return std::nullopt;
}

using Picture = std::map<std::pair<int, int>, std::uint32_t>; // canvas (x, y) -> colour

struct EdgeDrag {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::optional<editortest::DocumentCanvas> canvas;
    // The timeline, which follows the active cel on the turn after it moved.
    std::unique_ptr<TimelineController> timeline;
    Uuid squareLayer;

    EdgeDrag()
    {
        session = env.makeSession(16, 16);
        Artwork art = Artwork::make(16, 16);
        Trace cel;
        cel.image = PixelBuffer(16, 16);
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) cel.image.writePixel(kLeft + c, kTop + r, colourAt(c, r));
        art.frames[0].traces[art.layers[0].id] = std::move(cel);
        squareLayer = art.layers[0].id;
        session->document().loadNewArtwork(std::move(art), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        canvas.emplace(env, *session, kZoom);
        session->toolContextSource
            = [this] { return std::optional<ToolContext>(canvas->input.makeToolContext({}, false, nullptr, false)); };
    }
    ~EdgeDrag() { session->toolContextSource = nullptr; }
    ToolManager& tools() { return session->toolManager(); }
    TransformTool& tool() { return tools().transformTool; }
    // A press at canvas point (x0, y0), a drag through whole pixels to
    // (x1, y1) and the release.
    void drag(double x0, double y0, double x1, double y1)
    {
        CanvasInput& input = canvas->input;
        input.mouseDown(pointerAt(x0 * kZoom, y0 * kZoom));
        const int steps = std::max(1, int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))));
        for (int i = 1; i <= steps; ++i)
            input.mouseDragged(pointerAt((x0 + (x1 - x0) * i / steps) * kZoom, (y0 + (y1 - y0) * i / steps) * kZoom));
        input.mouseUp(pointerAt(x1 * kZoom, y1 * kZoom));
        env.documents.scheduler.advance(0);
    }
    void pressReturn()
    {
        CanvasKeyEvent key;
        key.keyCode = keyCode::returnKey;
        canvas->input.keyDown(key);
        env.documents.scheduler.advance(0);
    }
    // The picture as the canvas shows it, in canvas pixels.
    Picture picture()
    {
        const Artwork& art = session->document().shownArtwork();
        const Trace* cel = art.frames[0].trace(squareLayer);
        Picture out;
        if (!cel) return out;
        for (int y = 0; y < cel->image.height(); ++y)
            for (int x = 0; x < cel->image.width(); ++x)
                if (const std::uint32_t v = cel->image.pixelColor(x, y).packed())
                    out[{x + int(cel->position.x), y + int(cel->position.y)}] = v;
        return out;
    }
};

// Each landed pixel of the piece lies in the box, and the piece runs the
// way the box's scales say: mirrored along an axis whose scale is below 0.
void expectPieceInBox(const Picture& picture, const Rect& box, double scaleX, double scaleY)
{
    for (const auto& [at, v] : picture) {
        const auto from = sourceOf(v);
        if (!from) continue;
        EXPECT_GE(at.first, std::floor(box.minX())) << at.first << ", " << at.second;
        EXPECT_LT(at.first, std::ceil(box.maxX())) << at.first << ", " << at.second;
        EXPECT_GE(at.second, std::floor(box.minY())) << at.first << ", " << at.second;
        EXPECT_LT(at.second, std::ceil(box.maxY())) << at.first << ", " << at.second;
        // Its neighbours to the right and below come from columns and rows
        // further along the source (or before it, mirrored).
        for (const auto& [next, axis] :
            {std::pair {std::pair {at.first + 1, at.second}, 0}, std::pair {std::pair {at.first, at.second + 1}, 1}}) {
            const auto it = picture.find(next);
            if (it == picture.end()) continue;
            const auto nextFrom = sourceOf(it->second);
            if (!nextFrom) continue;
            const int step = axis == 0 ? nextFrom->first - from->first : nextFrom->second - from->second;
            const double scale = axis == 0 ? scaleX : scaleY;
            if (scale < 0)
                EXPECT_LE(step, 0) << "not mirrored at " << at.first << ", " << at.second;
            else
                EXPECT_GE(step, 0) << "mirrored at " << at.first << ", " << at.second;
        }
    }
}

int pieceCount(const Picture& picture)
{
    int n = 0;
    for (const auto& [at, v] : picture) n += sourceOf(v).has_value();
    return n;
}

TEST(TransformEdgeFlip, AnEdgeOrCornerDraggedPastTheOppositeOneMirrorsThePiece)
{
    struct Case {
        const char* what;
        double fromX, fromY, toX, toY; // the handle's canvas point and where it is taken
        bool locked;
        // The box afterwards (canvas pixels) and the piece's pixels in it.
        Rect box;
        int pixels;
        // The piece is the square turned over exactly: the pixel of column
        // c, row r lands at (x0 + dx c, y0 + dy r).
        bool exact;
        int x0, dx, y0, dy;
    };
    const Case cases[] {
        // As far past as the piece is wide: the square mirrored beside itself.
        {"left edge past the right", 4, 5, 12, 5, false, {{8, 3}, {4, 4}}, 16, true, 11, -1, 3, 1},
        {"left edge past the right, locked", 4, 5, 12, 5, true, {{8, 3}, {4, 4}}, 16, true, 11, -1, 3, 1},
        {"right edge past the left", 8, 5, 0, 5, false, {{0, 3}, {4, 4}}, 16, true, 3, -1, 3, 1},
        {"right edge past the left, locked", 8, 5, 0, 5, true, {{0, 3}, {4, 4}}, 16, true, 3, -1, 3, 1},
        {"top edge past the bottom", 6, 3, 6, 11, false, {{4, 7}, {4, 4}}, 16, true, 4, 1, 10, -1},
        {"top edge past the bottom, locked", 6, 3, 6, 11, true, {{4, 7}, {4, 4}}, 16, true, 4, 1, 10, -1},
        {"top-left corner past the bottom right", 4, 3, 12, 11, false, {{8, 7}, {4, 4}}, 16, true, 11, -1, 10, -1},
        {"top-left corner past the bottom right, locked", 4, 3, 12, 11, true, {{8, 7}, {4, 4}}, 16, true, 11, -1, 10,
            -1},
        // Half as far past: the lock halves the other side as well.
        {"left edge 2 past the right", 4, 5, 10, 5, false, {{8, 3}, {2, 4}}, 8, false},
        {"left edge 2 past the right, locked", 4, 5, 10, 5, true, {{8, 4}, {2, 2}}, 4, false},
        {"bottom edge 2 past the top", 6, 7, 6, 1, false, {{4, 1}, {4, 2}}, 8, false},
        {"bottom edge 2 past the top, locked", 6, 7, 6, 1, true, {{5, 1}, {2, 2}}, 4, false},
        {"bottom-right corner 2 past the top left", 8, 7, 2, 1, false, {{2, 1}, {2, 2}}, 4, false},
        {"bottom-right corner 2 past the top left, locked", 8, 7, 2, 1, true, {{2, 1}, {2, 2}}, 4, false},
        // Onto the opposite edge: the piece keeps a pixel beside it.
        {"left edge onto the right", 4, 5, 8, 5, false, {{7, 3}, {1, 4}}, 4, false},
        {"left edge onto the right, locked", 4, 5, 8, 5, true, {{7, 4.5}, {1, 1}}, 1, false},
        {"bottom-right corner onto the top left", 8, 7, 4, 3, false, {{4, 3}, {1, 1}}, 1, false},
        {"bottom-right corner onto the top left, locked", 8, 7, 4, 3, true, {{4, 3}, {1, 1}}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EdgeDrag f;
        const Picture before = f.picture();
        ASSERT_EQ(before.size(), 16u);
        if (f.tools().transformProportionalScale() != c.locked) f.tools().transformProportionalScale.set(c.locked);
        f.tools().setCurrentTool(f.tools().transformTool);
        ASSERT_TRUE(f.tool().isActive());
        ASSERT_EQ(f.tool().shownBox(), (Rect {{4, 3}, {4, 4}}));
        f.drag(c.fromX, c.fromY, c.toX, c.toY);

        const Rect shown = f.tool().shownBox();
        EXPECT_NEAR(shown.minX(), c.box.minX(), 1e-9);
        EXPECT_NEAR(shown.minY(), c.box.minY(), 1e-9);
        EXPECT_NEAR(shown.size.width, c.box.size.width, 1e-9);
        EXPECT_NEAR(shown.size.height, c.box.size.height, 1e-9);
        // The preview shows the piece, inside the box.
        const auto preview = f.tool().previewPiece();
        ASSERT_TRUE(preview.has_value());
        Picture previewed;
        for (int y = 0; y < preview->image.height; ++y)
            for (int x = 0; x < preview->image.width; ++x) {
                const auto px = preview->image.pixel(x, y);
                if (px[3] == 0) continue;
                previewed[{preview->left + x, preview->top + y}] = PixelColor {px[0], px[1], px[2], px[3]}.packed();
            }
        EXPECT_EQ(pieceCount(previewed), c.pixels);
        const double sx = f.tool().scaleX, sy = f.tool().scaleY;

        f.pressReturn();
        EXPECT_FALSE(f.tool().isActive());
        const Picture after = f.picture();
        EXPECT_EQ(after, previewed) << "Apply lands what the preview showed";
        EXPECT_EQ(pieceCount(after), c.pixels);
        expectPieceInBox(after, shown, sx, sy);
        if (c.exact) {
            Picture want;
            for (int r = 0; r < kSide; ++r)
                for (int k = 0; k < kSide; ++k) want[{c.x0 + c.dx * k, c.y0 + c.dy * r}] = colourAt(k, r).packed();
            EXPECT_EQ(after, want);
        }
        // Undo gives the square back exactly; redo the applied piece.
        f.session->history().undo();
        EXPECT_EQ(f.picture(), before);
        f.session->history().redo();
        EXPECT_EQ(f.picture(), after);
    }
}

// The square's layer in a group of its own, the group active, as New Group
// leaves it: the Transform works on the layer inside, and stays pending
// while the timeline follows the cel it went to, so the right edge taken
// past the left mirrors the square as it does on a layer of its own.
TEST(TransformEdgeFlip, ThePieceOfALayerInAnActiveGroupStaysUntilApplied)
{
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        EdgeDrag f;
        f.timeline = std::make_unique<TimelineController>(*f.session, nullptr);
        ASSERT_TRUE(createLayerGroup(*f.session));
        f.env.documents.scheduler.advance(0);
        const Artwork& art = f.session->document().shownArtwork();
        const int group = f.tools().activeLayerIndex();
        ASSERT_TRUE(art.layers[std::size_t(group)].isGroup);
        const Picture before = f.picture();
        const std::int64_t steps = f.session->history().currentIndex();
        f.tools().transformProportionalScale.set(locked);
        f.tools().setCurrentTool(f.tools().transformTool);
        f.env.documents.scheduler.advance(0);
        ASSERT_TRUE(f.tool().isActive());
        EXPECT_EQ(f.session->history().currentIndex(), steps);
        EXPECT_EQ(f.tool().shownBox(), (Rect {{4, 3}, {4, 4}}));
        f.drag(8, 5, 0, 5);
        ASSERT_TRUE(f.tool().isActive()) << "the piece landed before Apply";
        EXPECT_EQ(f.tool().shownBox(), (Rect {{0, 3}, {4, 4}}));
        f.pressReturn();
        EXPECT_FALSE(f.tool().isActive());
        Picture want;
        for (int r = 0; r < kSide; ++r)
            for (int k = 0; k < kSide; ++k) want[{3 - k, 3 + r}] = colourAt(k, r).packed();
        const Picture after = f.picture();
        EXPECT_EQ(after, want);
        EXPECT_EQ(f.session->history().currentIndex(), steps + 1);
        f.session->history().undo();
        EXPECT_EQ(f.picture(), before);
        f.session->history().redo();
        EXPECT_EQ(f.picture(), after);
    }
}

// A Rectangle Select over the square's left half, Shift+V, the left edge's
// middle handle taken 3 pixels past the right edge: W -75 %, and Apply lands
// the selected half mirrored where the box shows it.
TEST(TransformEdgeFlip, TheSelectedHalfTakenPastTheOppositeEdgeLandsMirrored)
{
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        EdgeDrag f;
        TransformRowModel row(f.tools());
        f.tools().transformProportionalScale.set(locked);
        f.tools().setCurrentTool(f.tools().rectangleSelectTool);
        f.drag(2.5, 3.5, 5.5, 6.5);
        const Picture before = f.picture();
        f.tools().setCurrentTool(f.tools().transformTool);
        ASSERT_TRUE(f.tool().isActive());
        ASSERT_EQ(f.tool().shownBox(), (Rect {{2, 3}, {4, 4}}));
        f.drag(2, 5, 9, 5);
        EXPECT_DOUBLE_EQ(row.widthPercent(), -75);
        EXPECT_DOUBLE_EQ(row.heightPercent(), locked ? 75 : 100);
        const Rect shown = f.tool().shownBox();
        EXPECT_EQ(shown.minX(), 6);
        EXPECT_EQ(shown.maxX(), 9);
        row.apply();
        EXPECT_FALSE(f.tool().isActive());
        const Picture after = f.picture();
        // The selected columns 0 and 1 land mirrored, column 1 at x 6 and
        // column 0 at x 7, over the two columns left where they were.
        int landed = 0;
        for (const auto& [at, v] : after) {
            const auto from = sourceOf(v);
            ASSERT_TRUE(from);
            EXPECT_EQ(at.first, from->first < 2 ? 7 - from->first : kLeft + from->first)
                << at.first << ", " << at.second;
            landed += from->first < 2;
        }
        EXPECT_EQ(after.size(), 8u);
        EXPECT_EQ(landed, locked ? 6 : 8);
        f.session->history().undo();
        EXPECT_EQ(f.picture(), before);
    }
}

// A piece typed so small that no pixel of it lands: Apply puts the lifted
// pixels back as they were and records nothing, rather than deleting them.
TEST(TransformEdgeFlip, APieceTooSmallToHoldAPixelIsNotApplied)
{
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        EdgeDrag f;
        TransformRowModel row(f.tools());
        f.tools().transformProportionalScale.set(locked);
        const Picture before = f.picture();
        const std::int64_t steps = f.session->history().currentIndex();
        f.tools().setCurrentTool(f.tools().transformTool);
        ASSERT_TRUE(f.tool().isActive());
        row.setWidthPercent(1);
        row.apply();
        EXPECT_FALSE(f.tool().isActive());
        EXPECT_EQ(f.picture(), before);
        EXPECT_EQ(f.session->history().currentIndex(), steps);
    }
}

} // namespace
} // namespace ferno
