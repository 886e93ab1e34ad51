/*
 * Turns a canvas's view settings into one plain state value and paints the scene from it with a
 * QPainter. sceneStateFrom brings the model's and settings' values into range, and the painting
 * code relies on that without checking again. canvasRectInView then fixes where the artwork lies,
 * and the ground, picture, tile copies, ring and border are all placed from that one rectangle, so
 * they cannot drift apart. The warning banner is painted separately, from its text and the view
 * size alone. Apart from a cached checkerboard tile, nothing is kept between calls.
 */
#include "ui/canvas/CanvasScene.h"

#include "canvas/CanvasViewModel.h"
#include "settings/AppSettings.h"
#include "shell/SettingsWrites.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace ferno {

// Clamped first because fromRgbF takes an alpha outside 0 to 1 as invalid and turns other channels
// beyond that range into extended RGB: a red of 1.2 becomes 1.0 here.
QColor toQColor(const DisplayColor& c)
{
    auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(float(unit(c.red)), float(unit(c.green)), float(unit(c.blue)), float(unit(c.alpha)));
}

CanvasSceneState sceneStateFrom(
    const CanvasViewModel& model, const AppSettings& settings, int canvasWidth, int canvasHeight)
{
    CanvasSceneState s;
    s.canvasWidth = canvasWidth;
    s.canvasHeight = canvasHeight;
    // The comparison is false for NaN as well as for zero and negative zooms, so all of these show
    // at 1.0.
    s.zoom = model.zoomLevel > 0 ? model.zoomLevel : 1.0;
    s.pan = model.panOffset;
    s.mirror = model.mirrorView();
    s.tileMode = model.tileMode();
    // Kept within 0 to 255 because paintCanvasScene divides it by 255 to get the painter's
    // opacity.
    s.tileOpacity = std::clamp(model.tileOpacity(), 0, 255);
    s.tileRepeatLimit = std::max(1, model.tileRepeatLimit());
    s.tileCheckerboard = settings.tiledAlphaBackground() == TiledAlphaBackground::checkerboard;
    s.tileShowCanvasBounds = settings.tileModeShowCanvasBounds();
    // Checks and outside are opaque: they are the ground the artwork lies on.
    s.checkerLight = toQColor(model.checkerboardLightColor()).toRgb();
    s.checkerLight.setAlpha(255);
    s.checkerDark = toQColor(model.checkerboardDarkColor()).toRgb();
    s.checkerDark.setAlpha(255);
    s.outside = toQColor(model.outsideBackgroundColor()).toRgb();
    s.outside.setAlpha(255);
    const PixelColor border = loadBorderColor(settings);
    s.border = QColor(border.r, border.g, border.b);
    return s;
}

// Floor, not truncation, keeps the rounding in one direction while the artwork is panned past the
// view's edge. A 200 wide artwork in a 101 wide view starts at -49.5, which becomes -50. Only the
// corner is rounded: width and height stay fractional at fractional zooms.
QRectF canvasRectInView(const CanvasSceneState& state, QSize viewSize)
{
    const double w = state.canvasWidth * state.zoom;
    const double h = state.canvasHeight * state.zoom;
    const double x = std::floor((viewSize.width() - w) / 2 + state.pan.width);
    const double y = std::floor((viewSize.height() - h) / 2 + state.pan.height);
    return {x, y, w, h};
}

int checkSizeInView(double zoom)
{
    if (!(zoom > 0)) return 8;
    // The fewest canvas pixels that reach 8 view pixels: zoom 3 gives ceil(2.67) = 3 and a check
    // of 9, zoom 0.3 gives 27 and 8.1, rounded to 8. The tile image needs a whole number of
    // pixels, hence the final rounding.
    const int n = std::max(1, int(std::ceil(8.0 / zoom)));
    return std::max(1, int(std::lround(zoom * n)));
}

// The limit counts copies to each side, not in total: horizontal with limit 2 gives the columns
// -2, -1, 1 and 2, and tiling both ways with limit 1 gives the 8 neighbours. A limit below 1
// counts as 1.
std::vector<TileOffset> tileCopyOffsets(TileMode mode, int repeatLimit)
{
    std::vector<TileOffset> out;
    if (mode == TileMode::off) return out;
    const int r = std::max(1, repeatLimit);
    const int cols = mode == TileMode::vertical ? 0 : r;
    const int rows = mode == TileMode::horizontal ? 0 : r;
    for (int dy = -rows; dy <= rows; ++dy)
        for (int dx = -cols; dx <= cols; ++dx)
            if (dx != 0 || dy != 0) out.push_back({dx, dy});
    return out;
}

namespace {

// A 2s x 2s tile of the checkerboard, light at the top left.
const QImage& checkerTile(int s, QColor light, QColor dark)
{
    struct Cache {
        int s = 0;
        QRgb light = 0;
        QRgb dark = 0;
        QImage tile;
    };
    // Holds one tile, redrawn when the size or either colour differs. The returned reference is to
    // this shared slot, so a later call with other values changes what it shows.
    static Cache cache; // main thread only, like all drawing
    if (cache.tile.isNull() || cache.s != s || cache.light != light.rgba() || cache.dark != dark.rgba()) {
        cache.s = s;
        cache.light = light.rgba();
        cache.dark = dark.rgba();
        cache.tile = QImage(2 * s, 2 * s, QImage::Format_ARGB32_Premultiplied);
        cache.tile.fill(light);
        QPainter p(&cache.tile);
        p.fillRect(s, 0, s, s, dark);
        p.fillRect(0, s, s, s, dark);
    }
    return cache.tile;
}

// The tile repeats from the given rectangle's corner, so the canvas and each copy start their own
// pattern, and a check that does not fit is cut at the far edge.
void paintCheckerboard(QPainter& painter, const QRectF& rect, const CanvasSceneState& state)
{
    const int s = checkSizeInView(state.zoom);
    QBrush brush(checkerTile(s, state.checkerLight, state.checkerDark));
    // Anchored to the rectangle's corner, so the checks move with the pan.
    brush.setTransform(QTransform::fromTranslate(rect.x(), rect.y()));
    painter.fillRect(rect, brush);
}

void paintPicture(QPainter& painter, const QRectF& rect, const QImage& picture)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Intersecting keeps a clip the caller has already set; replacing it would let the picture
    // paint outside that clip.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawImage(rect, picture);
    painter.restore();
}

void paintBorder(QPainter& painter, const QRectF& rect, const CanvasSceneState& state)
{
    const double l = rect.left(), t = rect.top(), w = rect.width(), h = rect.height();
    const bool rows = state.tileMode == TileMode::off || state.tileMode == TileMode::horizontal;
    const bool columns = state.tileMode == TileMode::off || state.tileMode == TileMode::vertical;
    if (rows) {
        painter.fillRect(QRectF(l, t - 1, w, 1), state.border);
        painter.fillRect(QRectF(l, t + h, w, 1), state.border);
    }
    if (columns) {
        painter.fillRect(QRectF(l - 1, t, 1, h), state.border);
        painter.fillRect(QRectF(l + w, t, 1, h), state.border);
    }
    // The strips above end at the canvas's own corners, leaving four single pixels open where they
    // would meet. Only with tile mode off are both pairs drawn, so only then are the corners
    // filled.
    if (state.tileMode == TileMode::off)
        for (const QPointF corner :
            {QPointF(l - 1, t - 1), QPointF(l + w, t - 1), QPointF(l - 1, t + h), QPointF(l + w, t + h)})
            painter.fillRect(QRectF(corner, QSizeF(1, 1)), state.border);
}

} // namespace

void paintCanvasScene(QPainter& painter, QSize viewSize, const QImage& picture, const CanvasSceneState& state)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Source replaces whatever the target held instead of blending with it. SourceOver must be
    // back before the artwork is drawn, or its transparent pixels would erase the checks.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(QPoint(0, 0), viewSize), state.outside);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (state.canvasWidth <= 0 || state.canvasHeight <= 0) {
        painter.restore();
        return;
    }
    // Maps x to width - x: in an 800 wide view, 100 lands on 700. The view maps onto itself, so
    // the visibility test for copies below holds in unmirrored coordinates.
    if (state.mirror) {
        painter.translate(viewSize.width(), 0);
        painter.scale(-1, 1);
    }
    const QRectF rect = canvasRectInView(state, viewSize);
    const QRectF bounds(QPointF(0, 0), QSizeF(viewSize));
    paintCheckerboard(painter, rect, state);
    if (!picture.isNull()) paintPicture(painter, rect, picture);

    for (const TileOffset& t : tileCopyOffsets(state.tileMode, state.tileRepeatLimit)) {
        // Copies step by the unrounded size, so neighbours share an edge at fractional zooms too.
        const QRectF copy = rect.translated(t.dx * rect.width(), t.dy * rect.height());
        if (!copy.intersects(bounds)) continue;
        if (state.tileCheckerboard)
            paintCheckerboard(painter, copy, state);
        else
            painter.fillRect(copy, state.outside);
        if (picture.isNull()) continue;
        painter.save();
        // Only the picture fades; the ground under the copy stays opaque.
        painter.setOpacity(state.tileOpacity / 255.0);
        paintPicture(painter, copy, picture);
        painter.restore();
    }
    if (state.tileMode != TileMode::off && state.tileShowCanvasBounds) {
        // The ring lies on the copies' side, so no pixel of the artwork is hidden.
        const auto ring = [&](double outer, const QColor& color) {
            // Under the path's default odd-even fill, the inner rectangle cuts a hole in the outer
            // one. Outer 2 leaves the band from 2 to 1 pixels out, outer 1 the band from 1 to 0.
            QPainterPath path;
            path.addRect(rect.adjusted(-outer, -outer, outer, outer));
            path.addRect(rect.adjusted(1 - outer, 1 - outer, outer - 1, outer - 1));
            painter.fillPath(path, color);
        };
        ring(2, Qt::black);
        ring(1, Qt::white);
    }
    paintBorder(painter, rect, state);
    painter.restore();
}

void paintCanvasWarning(QPainter& painter, QSize viewSize, const std::string& text, bool darkTheme)
{
    const QColor accent = darkTheme ? QColor::fromRgbF(0.95f, 0.58f, 0.2f) : QColor::fromRgbF(0.875f, 0.557f, 0.231f);
    QColor fill = accent;
    fill.setAlphaF(darkTheme ? 0.28f : 0.22f);
    QColor border = accent;
    border.setAlphaF(darkTheme ? 0.75f : 0.7f);
    const QColor textColor = darkTheme ? QColor(Qt::white) : QPalette().color(QPalette::WindowText);

    QFont font = painter.font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    const QFontMetrics metrics(font);
    const QString label = QString::fromStdString(text);
    constexpr int iconSlotWidth = 22;
    constexpr int iconHeight = 16;
    // A text wider than the canvas wraps inside it, 12 points clear of its sides.
    const int roomForText = std::max(40, viewSize.width() - 24 - iconSlotWidth - 24);
    // The height of 65536 leaves the width as the only limit. In a 300 wide view the room is 230,
    // so the widest box is 230 + 46 = 276, which leaves 12 at each side.
    const QRect textBounds
        = metrics.boundingRect(QRect(0, 0, roomForText, 1 << 16), Qt::AlignLeft | Qt::TextWordWrap, label);
    // Word wrap does not split a single long word, so the measured width can exceed the room; the
    // box is held to the room regardless.
    const int tw = std::min(textBounds.width(), roomForText);
    const int th = textBounds.height();
    const double width = tw + iconSlotWidth + 24;
    const double height = std::max(iconHeight, th) + 16;
    const QRectF box((viewSize.width() - width) / 2, 16, width, height);

    painter.save();
    // Drops any mirroring or other transform on the painter, so the text stays readable and the
    // box is placed in plain view coordinates.
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, 1.5));
    painter.drawPath(path);

    // The warning sign: a filled triangle with an exclamation mark.
    const QRectF icon(box.x() + 12, box.y() + (height - 16) / 2, 16, 16);
    QPainterPath triangle;
    triangle.moveTo(icon.center().x(), icon.top() + 1);
    triangle.lineTo(icon.right() - 0.5, icon.bottom() - 1);
    triangle.lineTo(icon.left() + 0.5, icon.bottom() - 1);
    triangle.closeSubpath();
    painter.fillPath(triangle, accent);
    // The round cap turns the single point below into a dot as wide as the stroke.
    painter.setPen(QPen(darkTheme ? QColor(30, 30, 30) : QColor(Qt::white), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(icon.center().x(), icon.top() + 6), QPointF(icon.center().x(), icon.bottom() - 5.5));
    painter.drawPoint(QPointF(icon.center().x(), icon.bottom() - 3));

    painter.setFont(font);
    painter.setPen(textColor);
    // Needs the font and wrap flags used for measuring, or the lines could break differently from
    // the height the box was given. The 2 extra pixels are slack for a line that only just fits.
    painter.drawText(QRectF(box.x() + 12 + iconSlotWidth, box.y() + (height - th) / 2, tw + 2, th),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, label);
    painter.restore();
}

} // namespace ferno
