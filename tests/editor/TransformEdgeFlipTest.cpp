// An edge of the Transform box dragged past the opposite edge, through the
// canvas at 1300 %: the piece turns over (mirrored, as wide as the
// distance past that edge) or keeps at least one pixel; the box, the
// preview and Apply agree on where it is, and Apply never trades the
// lifted pixels for nothing.

#include "DocumentCanvasHost.h"

#include "documents/DocumentState.h"
#include "formats/FernoFileDocument.h"
#include "tools/KeyCode.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace ferno {
namespace {

using editortest::pointerAt;

// The square's four columns, left to right, so that a mirror shows.
constexpr PixelColor kColumns[4] {{220, 20, 20, 255}, {200, 120, 0, 255}, {20, 160, 40, 255}, {30, 40, 210, 255}};
constexpr double kZoom = 13;

// A 16 x 16 document whose layer holds a 4 x 4 square at (4, 3), each
// column a colour of its own.
struct Flip {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::optional<editortest::DocumentCanvas> canvas;

    Flip()
    {
        session = env.makeSession(16, 16);
        Artwork art = Artwork::make(16, 16);
        Trace cel;
        cel.image = PixelBuffer(16, 16);
        for (int y = 3; y < 7; ++y)
            for (int x = 4; x < 8; ++x) cel.image.writePixel(x, y, kColumns[x - 4]);
        art.frames[0].traces[art.layers[0].id] = std::move(cel);
        session->document().loadNewArtwork(std::move(art), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        canvas.emplace(env, *session, kZoom);
        session->toolContextSource
            = [this] { return std::optional<ToolContext>(canvas->input.makeToolContext({}, false, nullptr, false)); };
    }
    ~Flip() { session->toolContextSource = nullptr; }
    ToolManager& tools() { return session->toolManager(); }
    TransformTool& tool() { return tools().transformTool; }
    // A press at canvas point (x0, y0), a drag through whole pixels to
    // (x1, y1) and the release.
    void drag(double x0, double y0, double x1, double y1)
    {
        CanvasInput& input = canvas->input;
        input.mouseDown(pointerAt(x0 * kZoom, y0 * kZoom));
        const int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)));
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
    // The columns (x) where the square's column k shows, and the whole
    // picture as (x, y, colour).
    std::set<int> columnsOf(int k)
    {
        std::set<int> out;
        for (const auto& [x, y, v] : picture())
            if (v == kColumns[k].packed()) out.insert(x);
        return out;
    }
    std::set<std::tuple<int, int, std::uint32_t>> picture()
    {
        const Artwork& art = session->document().document().artwork;
        const Trace* cel = art.frames[0].trace(art.layers[0].id);
        std::set<std::tuple<int, int, std::uint32_t>> out;
        if (!cel) return out;
        for (int y = 0; y < cel->image.height(); ++y)
            for (int x = 0; x < cel->image.width(); ++x)
                if (const std::uint32_t v = cel->image.pixelColor(x, y).packed())
                    out.insert({x + int(cel->position.x), y + int(cel->position.y), v});
        return out;
    }
};

TEST(TransformEdgeFlip, AnEdgeDraggedPastTheOppositeOneMirrorsThePieceWhereTheBoxShowsIt)
{
    struct Case {
        const char* what;
        bool selectLeftHalf; // the selection (2, 3)-(5, 6) holds the square's two left columns
        double toX; // where the left edge's middle handle is taken
    };
    const Case cases[] {
        // 3 pixels past the selection's right edge (x 6): W -75 %.
        {"the selected half, 3 px past", true, 9},
        {"the whole square, 6 px past", false, 14},
        // Onto the opposite edge: the piece keeps a pixel.
        {"the selected half, onto the edge", true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Flip f;
        double left = 4, right = 8; // the box's edges
        if (c.selectLeftHalf) {
            f.tools().setCurrentTool(f.tools().rectangleSelectTool);
            f.drag(2.5, 3.5, 5.5, 6.5);
            left = 2;
            right = 6;
        }
        // The picture before the lift: what undo gives back.
        const auto before = f.picture();
        f.tools().setCurrentTool(f.tools().transformTool);
        ASSERT_TRUE(f.tool().isActive());
        const Rect box = f.tool().shownBox();
        ASSERT_EQ(box.minX(), left);
        ASSERT_EQ(box.maxX(), right);
        const double midY = box.origin.y + box.size.height / 2;
        f.drag(left, midY, c.toX, midY);

        // The box runs from the fixed edge to the pointer, at least a pixel wide.
        const double past = c.toX - right;
        const Rect shown = f.tool().shownBox();
        EXPECT_NEAR(shown.size.width, std::max(past, 1.0), 1e-9);
        if (past > 0) {
            EXPECT_LT(f.tool().scaleX, 0);
            EXPECT_NEAR(shown.minX(), right, 1e-9);
        } else {
            EXPECT_NEAR(std::fabs(shown.minX() - (right - 0.5)), 0.5, 1e-9) << "next to the fixed edge";
        }
        // The preview shows the piece, inside the box.
        const auto preview = f.tool().previewPiece();
        ASSERT_TRUE(preview.has_value());
        int shownPixels = 0;
        for (int y = 0; y < preview->image.height; ++y)
            for (int x = 0; x < preview->image.width; ++x) {
                if (preview->image.pixel(x, y)[3] == 0) continue;
                ++shownPixels;
                EXPECT_GE(preview->left + x, std::floor(shown.minX()));
                EXPECT_LT(preview->left + x, std::ceil(shown.maxX()));
            }
        EXPECT_GT(shownPixels, 0);

        f.pressReturn();
        EXPECT_FALSE(f.tool().isActive());
        // Every lifted column lands inside the box (a 1-pixel piece keeps
        // at least one), in mirrored order past the edge.
        const int lifted = c.selectLeftHalf ? 2 : 4;
        int landed = 0;
        for (int k = 0; k < lifted; ++k) {
            const std::set<int> xs = f.columnsOf(k);
            if (past > 0) EXPECT_FALSE(xs.empty()) << "column " << k << " is gone";
            landed += int(!xs.empty());
            for (const int x : xs) {
                EXPECT_GE(x, std::floor(shown.minX())) << "column " << k;
                EXPECT_LT(x, std::ceil(shown.maxX())) << "column " << k;
            }
            if (past > 0 && k > 0 && !xs.empty() && !f.columnsOf(k - 1).empty())
                EXPECT_LT(*xs.rbegin(), *f.columnsOf(k - 1).begin()) << "column " << k << " is not mirrored";
        }
        EXPECT_GE(landed, 1);
        // Undo gives the square back.
        f.session->history().undo();
        EXPECT_EQ(f.picture(), before);
    }
}

} // namespace
} // namespace ferno
