// The effect handles, slice marks and text tool marks painted offscreen,
// straight and through a mirrored painter as the mirrored canvas view has it.

#include "support/QtTestApp.h"
#include "support/tools/ToolHarness.h"

#include "base/NotificationCenter.h"
#include "canvas/overlays/TextToolOverlay.h"
#include "text/FontManager.h"
#include "text/TextCaretGeometry.h"
#include "text/TextLayout.h"
#include "tools/KeyCode.h"
#include "tools/TextPasteboard.h"
#include "tools/TextTool.h"
#include "ui/canvas/EffectHandlesPainter.h"
#include "ui/canvas/TextOverlayPainter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

namespace ferno {
namespace {

constexpr int viewWidth = 200, viewHeight = 100;

// What draw paints on a clear view, mirrored left to right as the canvas
// view mirrors its overlays, or straight.
QImage paintOnce(bool mirror, const std::function<void(QPainter&)>& draw)
{
    test::qtApp();
    QImage image(viewWidth, viewHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (mirror) {
        painter.translate(viewWidth, 0);
        painter.scale(-1, 1);
    }
    draw(painter);
    painter.end();
    return image;
}

bool near(QRgb p, QColor c, int tolerance = 4)
{
    return qAlpha(p) > 250 && std::abs(qRed(p) - c.red()) <= tolerance && std::abs(qGreen(p) - c.green()) <= tolerance
        && std::abs(qBlue(p) - c.blue()) <= tolerance;
}

// Pixels of region r of a that differ from the pixels of b at r moved by dx;
// with flip, b's region is read right to left.
int differences(const QImage& a, const QImage& b, const QRect& r, int dx, bool flip = false)
{
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const int bx = flip ? r.right() + dx - (x - r.left()) : x + dx;
            const QRgb p = a.pixel(x, y), q = b.pixel(bx, y);
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8
                || std::abs(qBlue(p) - qBlue(q)) > 8 || std::abs(qAlpha(p) - qAlpha(q)) > 8)
                ++count;
        }
    return count;
}

// How much light ink (the words) each column of r holds.
std::vector<double> inkColumns(const QImage& image, const QRect& r)
{
    std::vector<double> columns;
    for (int x = r.left(); x <= r.right(); ++x) {
        double ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 200) ink += std::max(0, std::min({qRed(p), qGreen(p), qBlue(p)}) - 100);
        }
        columns.push_back(ink);
    }
    return columns;
}

// How alike two ink profiles are, 1 for the same shape; the best of the
// profiles lined up or one column apart (the words may sit on fractional points).
double similarity(const std::vector<double>& a, const std::vector<double>& b)
{
    double best = 0;
    for (int shift : {-1, 0, 1}) {
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const std::ptrdiff_t j = std::ptrdiff_t(i) + shift;
            const double v = j >= 0 && j < std::ptrdiff_t(b.size()) ? b[std::size_t(j)] : 0;
            ab += a[i] * v;
            aa += a[i] * a[i];
            bb += v * v;
        }
        if (aa > 0 && bb > 0) best = std::max(best, ab / std::sqrt(aa * bb));
    }
    return best;
}

// Whether the words in region seen of shot read as those in region straight
// of reference do, rather than the other way round.
void expectReadsTheSame(const QImage& shot, const QRect& seen, const QImage& reference, const QRect& straight)
{
    const std::vector<double> words = inkColumns(shot, seen);
    std::vector<double> expected = inkColumns(reference, straight);
    const double same = similarity(words, expected);
    std::reverse(expected.begin(), expected.end());
    const double reversed = similarity(words, expected);
    EXPECT_GT(same, 0.8) << same << " " << reversed;
    EXPECT_GT(same, reversed + 0.1) << same << " " << reversed;
}

// The box around every pixel that is not clear.
QRect paintedBox(const QImage& image, const QRect& within)
{
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(EffectHandlesPainter, GradientDiscsSitOnTheEndsInTheirColoursAndFollowAMirror)
{
    const auto draw = [](QPainter& p) { paintGradientLine(p, {40, 50}, {120, 30}, Qt::red, Qt::blue); };
    const QImage straight = paintOnce(false, draw);
    // A disc of radius 5 with a white rim around a 6-point core of the end's colour.
    EXPECT_TRUE(near(straight.pixel(40, 50), Qt::red));
    EXPECT_TRUE(near(straight.pixel(120, 30), Qt::blue));
    EXPECT_TRUE(near(straight.pixel(43, 50), Qt::white, 40));
    EXPECT_EQ(qAlpha(straight.pixel(47, 50)), 0);
    // A black line along a white one between them.
    int darkest = 255;
    for (int y = 38; y <= 42; ++y) darkest = std::min(darkest, qRed(straight.pixel(80, y)));
    EXPECT_LT(darkest, 90);
    const QImage mirrored = paintOnce(true, draw);
    EXPECT_TRUE(near(mirrored.pixel(viewWidth - 41, 50), Qt::red));
    EXPECT_TRUE(near(mirrored.pixel(viewWidth - 121, 30), Qt::blue));
    EXPECT_EQ(qAlpha(mirrored.pixel(40, 50)), 0);
}

TEST(EffectHandlesPainter, ADiffuseLightsRingHasItsMagnitudeTimesTheZoomAndItsValueReadsToTheRight)
{
    // A diffuse light at canvas pixel (10, 10), zoom 4, canvas at (20, 0),
    // with a ring of 8 pixels; its value reads "M: 1".
    DynamicLightHandleGeometry g;
    g.diffuse = true;
    g.origin = g.crosshair = g.intensityDot = g.coneTip = {10, 10};
    g.magnitude = 1;
    g.ringRadius = 8;
    g.ringAnchor = {18, 10};
    LayerEffect light;
    light.type = LayerEffectType::dynamicLight;
    light.dlMagnitude = 1;
    const Rect canvas {{20, 0}, {160, 100}};
    const auto draw = [&](std::optional<DynamicLightHandleDragTarget> held) {
        return [&, held](QPainter& p) { paintDynamicLightHandles(p, g, light, canvas, 4, held); };
    };
    // The origin's view point is (20 + 4 × 10.5, 4 × 10.5) = (62, 42); the ring 32 points around it.
    const QImage plain = paintOnce(false, draw(std::nullopt));
    EXPECT_GT(qAlpha(plain.pixel(62 - 32, 42)), 200);
    EXPECT_GT(qAlpha(plain.pixel(62, 42 + 32)), 200);
    EXPECT_EQ(qAlpha(plain.pixel(62 - 20, 42)), 0);
    // The ring anchor: a white disc on the ring's right.
    EXPECT_TRUE(near(plain.pixel(62 + 32, 42), Qt::white, 30));
    // No value without a handle held; with the ring held, the value beside its anchor.
    const QRect labelArea(62 + 32 + 10, 25, 45, 40); // clear of the ring
    EXPECT_TRUE(paintedBox(plain, labelArea).isEmpty());
    const QImage held = paintOnce(false, draw(DynamicLightHandleDragTarget::ring));
    const QRect label = paintedBox(held, labelArea);
    ASSERT_FALSE(label.isEmpty());
    EXPECT_EQ(label.left(), 62 + 32 + 10);

    // Mirrored, the handles and the label's box take the mirrored place, out
    // of the ring on the anchor's left, and the words still read left to
    // right: the straight label moved, not flipped.
    const QImage mirrored = paintOnce(true, draw(DynamicLightHandleDragTarget::ring));
    EXPECT_GT(qAlpha(mirrored.pixel(viewWidth - 1 - (62 - 32), 42)), 200);
    const int anchorX = viewWidth - (62 + 32); // the mirrored anchor's view x
    const QRect seen = paintedBox(mirrored, QRect(anchorX - 10 - 45, 25, 45, 40));
    ASSERT_EQ(seen.size(), label.size());
    EXPECT_EQ(seen.right(), anchorX - 10 - 1);
    expectReadsTheSame(mirrored, seen, held, label);
}

// Thousands of overlapping slices: marks that later tags cover are left out,
// and the picture is the same as drawing every mark one after another.
TEST(EffectHandlesPainter, DenseSliceMarksPaintAsEveryMarkDrawnInTurn)
{
    test::qtApp();
    std::vector<SliceMark> marks;
    for (int i = 0; i < 3000; ++i) {
        SliceMark m;
        // 8 x 8 slices at zoom 0.75 on a grid of 60 a row, with their tags.
        m.outline = {{double(i % 60) * 6 + 3.25, double(i / 60) * 6 + 20.5}, {6, 6}};
        m.color = {std::uint8_t(i * 37), std::uint8_t(i * 11), std::uint8_t(i * 5), 255};
        m.name = "Slice " + std::to_string(i + 1);
        if (i % 97 == 0) m.pivot = Point {m.outline.minX() + 2, m.outline.minY() + 9};
        if (i % 131 == 0) m.centre = Rect {{m.outline.minX() + 1, m.outline.minY() + 1}, {3, 3}};
        marks.push_back(std::move(m));
    }
    marks[1500].handles = std::array<Point, 8> {};
    for (Point& h : *marks[1500].handles) h = {marks[1500].outline.minX(), marks[1500].outline.maxY()};
    SliceMark drawn;
    drawn.outline = {{30, 40}, {50, 50}};
    drawn.color = {0, 200, 255, 255};
    drawn.tinted = true;
    marks.push_back(drawn);

    QImage together(420, 360, QImage::Format_ARGB32_Premultiplied), oneByOne = together;
    together.fill(Qt::transparent);
    oneByOne.fill(Qt::transparent);
    {
        QPainter p(&together);
        paintSliceMarks(p, marks);
    }
    {
        QPainter p(&oneByOne);
        for (const SliceMark& m : marks) paintSliceMarks(p, {m});
    }
    EXPECT_TRUE(together == oneByOne);
}

TEST(EffectHandlesPainter, SliceTagsStandAboveTheSliceAndStayReadableMirrored)
{
    SliceMark mark;
    mark.outline = {{40, 40}, {60, 30}};
    mark.color = {255, 120, 0, 0}; // drawn opaque
    mark.name = "W..";
    mark.pivot = Point {70, 55};
    const auto draw = [&](QPainter& p) { paintSliceMarks(p, {mark}); };
    const QImage straight = paintOnce(false, draw);
    EXPECT_TRUE(near(straight.pixel(70, 40), QColor(255, 120, 0)));
    EXPECT_TRUE(near(straight.pixel(70, 55), QColor(255, 120, 0))); // the pivot's cross
    // The tag: filled in the slice's colour from the slice's left edge, ending 2 points above it.
    const QRect tag = paintedBox(straight, QRect(0, 0, viewWidth, 38));
    ASSERT_FALSE(tag.isEmpty());
    EXPECT_EQ(tag.left(), 39); // its dark rim one point out
    EXPECT_GE(tag.bottom(), 36);

    // Mirrored, the tag hangs from the slice's mirrored left edge, at view
    // x 200 - 40, and reads as the straight one does.
    const QImage mirrored = paintOnce(true, draw);
    EXPECT_TRUE(near(mirrored.pixel(viewWidth - 1 - 70, 40), QColor(255, 120, 0)));
    const QRect seen = paintedBox(mirrored, QRect(0, 0, viewWidth, 38));
    ASSERT_EQ(seen.size(), tag.size());
    EXPECT_NEAR(seen.right(), viewWidth - 40, 1);
    expectReadsTheSame(mirrored, seen, straight, tag);
}

// A text tool with an open text "Hi" at canvas pixel (2, 2) of a 64 × 32 artwork.
struct OpenText {
    FontManager fonts {
        FontManager::Options {std::filesystem::temp_directory_path() / "ferno-overlay-no-fonts", {}, {}}};
    NotificationCenter center;
    InMemoryTextPasteboard pasteboard;
    testing::ToolHarness h {Artwork::make(64, 32)};
    TextTool tool {TextTool::Services {&h.mainQueue(), &center, &pasteboard, &fonts}};
    Uuid id;

    OpenText()
    {
        h.press(tool, 2, 2);
        h.release(tool, 2, 2);
        ToolContext c = h.context();
        c.keyText = ToolContext::KeyText {"Hi", "Hi"};
        tool.keyDown(keyCode::unknown, {}, c);
        id = *tool.editingLayerId();
        tool.caretBlinkOn = false;
    }
    // The text's box in canvas pixels.
    Rect box()
    {
        for (const ArtworkLayer& l : h.artwork().layers)
            if (l.id == id) return TextCaretGeometry::textBoxRect(*l.text, TextLayout::compute(*l.text, fonts));
        return {};
    }
};

TEST(TextOverlayPainter, TheFrameAndButtonsOfAnOpenTextAndWhereTheyArePressed)
{
    OpenText t;
    const QColor accent(0x2f, 0x80, 0xed);
    const QRectF canvas(30, 40, 128, 64); // zoom 2
    const auto draw = [&](QPainter& p) {
        paintTextToolOverlay(
            p, t.tool, t.h.artwork(), canvas, 2, std::nullopt, QRectF(0, 0, viewWidth, viewHeight), accent);
    };
    const Rect box = t.box();
    ASSERT_GT(box.size.width, 1);
    const int left = int(30 + 2 * box.minX()), top = int(40 + 2 * box.minY());
    const int right = int(30 + 2 * box.maxX());

    const QImage straight = paintOnce(false, draw);
    EXPECT_TRUE(near(straight.pixel(left, top + 3), accent));
    const Rect commit = t.tool.commitButtonScreenRect, cancel = t.tool.cancelButtonScreenRect;
    // Beside the box's top-right corner: 6 points right of it and 28 above.
    EXPECT_EQ(commit.origin, (Point {double(right + 6), double(top - 28)}));
    EXPECT_EQ(commit.size.height, 22);
    EXPECT_EQ(cancel.minX(), commit.maxX() + 4);
    EXPECT_TRUE(near(straight.pixel(int(commit.minX()) + 4, int(commit.minY()) + 11), accent));
    EXPECT_FALSE(near(straight.pixel(int(cancel.minX()) + 11, int(cancel.minY()) + 11), accent));

    // Mirrored: the frame and buttons take their mirrored place, the rectangles
    // the tool hit-tests stay in the unmirrored view points canvas input
    // hands it, and "Done" reads as in the straight view.
    const QImage mirrored = paintOnce(true, draw);
    EXPECT_EQ(t.tool.commitButtonScreenRect, commit);
    EXPECT_EQ(t.tool.cancelButtonScreenRect, cancel);
    const auto frameAt = [&](int x) {
        return near(mirrored.pixel(x, top + 3), accent) || near(mirrored.pixel(x - 1, top + 3), accent);
    };
    EXPECT_TRUE(frameAt(viewWidth - left));
    EXPECT_FALSE(near(mirrored.pixel(left, top + 3), accent));
    const QRect drawn(int(commit.minX()), int(commit.minY()), int(commit.size.width), 22);
    const QRect seen(viewWidth - drawn.right() - 1, drawn.top(), drawn.width(), drawn.height());
    EXPECT_TRUE(near(mirrored.pixel(seen.right() - 4, seen.top() + 11), accent));
    EXPECT_LE(differences(mirrored, straight, seen, drawn.left() - seen.left()), 4);
    EXPECT_GT(differences(mirrored, straight, seen, drawn.left() - seen.left(), true), 10);

    // Closed, the buttons go: a press can no longer find them.
    t.tool.commitEditing(t.h.context());
    paintOnce(false, draw);
    EXPECT_TRUE(t.tool.commitButtonScreenRect.isEmpty());
    EXPECT_TRUE(t.tool.cancelButtonScreenRect.isEmpty());
}

} // namespace
} // namespace ferno
