#include "ui/canvas/TextOverlayPainter.h"

#include "model/Artwork.h"
#include "text/TextCaretGeometry.h"
#include "text/TextLayout.h"
#include "tools/TextTool.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

constexpr double buttonSide = 22;
const QColor frameColor(80, 160, 255);

// A rectangle of the unturned layout (relative to the text's origin) on the
// canvas, turned as the rasteriser turns the picture.
QRectF canvasRectOf(const TextContent& text, const TextLayout& layout, double x0, double y0, double x1, double y1)
{
    const Rect box = TextCaretGeometry::textBoxRect(text, layout);
    const bool sideways = text.rotation == Rotation90::r90 || text.rotation == Rotation90::r270;
    const double w = sideways ? box.size.height : box.size.width;
    const double h = sideways ? box.size.width : box.size.height;
    double ax = x0, ay = y0, bx = x1, by = y1;
    switch (text.rotation) {
    case Rotation90::r0: break;
    case Rotation90::r90: ax = h - y1, bx = h - y0, ay = x0, by = x1; break;
    case Rotation90::r180: ax = w - x1, bx = w - x0, ay = h - y1, by = h - y0; break;
    case Rotation90::r270: ax = y0, bx = y1, ay = w - x1, by = w - x0; break;
    }
    return QRectF(QPointF(text.boxMode.origin.x + ax, text.boxMode.origin.y + ay),
        QPointF(text.boxMode.origin.x + bx, text.boxMode.origin.y + by));
}

QRectF toView(const QRectF& canvasPixels, const QRectF& canvasRect, double zoom)
{
    return QRectF(canvasRect.left() + canvasPixels.left() * zoom, canvasRect.top() + canvasPixels.top() * zoom,
        canvasPixels.width() * zoom, canvasPixels.height() * zoom);
}

void dashedFrame(QPainter& painter, const QRectF& r)
{
    QPen pen(frameColor, 1, Qt::DashLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(-0.5, -0.5, 0.5, 0.5));
}

void caretBar(QPainter& painter, const QRectF& r)
{
    painter.fillRect(r, QColor(20, 20, 20));
    painter.fillRect(r.adjusted(r.width(), 0, r.width(), 0), QColor(255, 255, 255, 160));
}

void paintButton(QPainter& painter, const QRectF& r, bool commit)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(commit ? QColor(52, 168, 83) : QColor(200, 60, 60));
    painter.drawRoundedRect(r, 5, 5);
    QPen pen(Qt::white, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QPointF c = r.center();
    if (commit) {
        QPainterPath tick;
        tick.moveTo(c + QPointF(-5, 0));
        tick.lineTo(c + QPointF(-1.5, 4));
        tick.lineTo(c + QPointF(5.5, -4));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        painter.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
        painter.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
    }
}

} // namespace

void paintTextToolOverlay(QPainter& painter, TextTool& tool, const Artwork& artwork, const QRectF& canvasRect,
    double zoom, std::optional<Point> pointer)
{
    tool.commitButtonScreenRect = tool.cancelButtonScreenRect = Rect {};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const FontManager& fonts = tool.fonts();
    // At least one view point wide, one canvas pixel at larger zooms.
    const double caretWidth = std::max(1.0, std::floor(zoom / 2));

    if (const auto id = tool.editingLayerId()) {
        const ArtworkLayer* layer = nullptr;
        for (const ArtworkLayer& l : artwork.layers)
            if (l.id == *id) layer = &l;
        if (layer && layer->text) {
            const TextContent& text = *layer->text;
            const TextLayout layout = TextLayout::compute(text, fonts);
            const Rect box = TextCaretGeometry::textBoxRect(text, layout);
            const QRectF frame = toView(QRectF(box.origin.x, box.origin.y, box.size.width, box.size.height), canvasRect, zoom);
            dashedFrame(painter, frame);
            if (const auto range = tool.selectionRange(int(text.content.size())))
                for (const auto& line : layout.lines)
                    for (const auto& c : line.chars) {
                        if (c.charIndex < range->first || c.charIndex >= range->second) continue;
                        const double left = line.alignmentOffsetX + c.originX;
                        painter.fillRect(toView(canvasRectOf(text, layout, left, line.originY, left + c.advance,
                                                    line.originY + line.lineHeight),
                                             canvasRect, zoom),
                            QColor(80, 160, 255, 90));
                    }
            if (tool.caretBlinkOn) {
                const auto [lineIndex, column] = TextCaretGeometry::lineAndColumn(tool.caretIndex, layout.lines);
                (void)column;
                const auto& line = layout.lines[std::size_t(lineIndex)];
                const double x = TextCaretGeometry::caretX(tool.caretIndex, layout.lines);
                const QRectF pixels = canvasRectOf(text, layout, x, line.originY, x, line.originY + line.lineHeight);
                QRectF bar = toView(pixels, canvasRect, zoom);
                if (bar.width() < caretWidth) bar.setWidth(caretWidth);
                if (bar.height() < caretWidth) bar.setHeight(caretWidth);
                caretBar(painter, bar);
            }
            const QRectF commit(frame.right() + 6, frame.top(), buttonSide, buttonSide);
            const QRectF cancel(commit.right() + 4, frame.top(), buttonSide, buttonSide);
            paintButton(painter, commit, true);
            paintButton(painter, cancel, false);
            tool.commitButtonScreenRect = Rect {{commit.x(), commit.y()}, {commit.width(), commit.height()}};
            tool.cancelButtonScreenRect = Rect {{cancel.x(), cancel.y()}, {cancel.width(), cancel.height()}};
        }
    } else if (const auto* drag = std::get_if<TextTool::DraggingNewBox>(&tool.state()); drag && pointer) {
        const QPointF start(canvasRect.left() + drag->start.x * zoom, canvasRect.top() + drag->start.y * zoom);
        dashedFrame(painter, QRectF(start, QPointF(pointer->x, pointer->y)).normalized());
    } else if (const auto& placement = tool.pendingPlacement()) {
        // The caret where typing will begin, one built-in line high.
        const double lineHeight = TextLayout::compute(TextContent {}, fonts).lines.front().lineHeight;
        const QRectF at(canvasRect.left() + placement->origin.x * zoom, canvasRect.top() + placement->origin.y * zoom,
            caretWidth, std::max(lineHeight, 1.0) * zoom);
        if (placement->kind == TextTool::PendingPlacement::Kind::box)
            dashedFrame(painter, QRectF(at.topLeft(), QSizeF(placement->width * zoom, placement->height * zoom)));
        if (tool.caretBlinkOn) caretBar(painter, at);
    }
    painter.restore();
}

} // namespace ferno
