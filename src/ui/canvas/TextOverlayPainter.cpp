/*
 * Paints the text tool's marks by looking at which state the tool holds and drawing that state's
 * frame, selection, caret or buttons. Layout and box geometry come in canvas pixels and are scaled
 * to view points just before drawing, while button and pending caret rectangles are already in
 * view points. Editing a text layer that is found is the one path that draws buttons, stores their
 * rectangles in the tool and returns early. Other paths run to the end, where those rectangles are
 * cleared.
 */
#include "ui/canvas/TextOverlayPainter.h"

#include "canvas/overlays/TextToolOverlay.h"
#include "model/Artwork.h"
#include "text/TextCaretGeometry.h"
#include "text/TextLayout.h"
#include "tools/TextTool.h"
#include "ui/canvas/ReadableMarks.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// Scales about the canvas's top left corner: with the canvas at x 100 and zoom 8, a rectangle from
// pixel 3, 2 pixels wide, starts at 124 and is 16 wide.
QRectF toView(const Rect& pixels, const QRectF& canvasRect, double zoom)
{
    return QRectF(canvasRect.left() + pixels.minX() * zoom, canvasRect.top() + pixels.minY() * zoom,
        pixels.size.width * zoom, pixels.size.height * zoom);
}

// Changes the type only, for rectangles that are in view points already; canvas pixels go through
// toView instead.
QRectF q(const Rect& r)
{
    return QRectF(r.minX(), r.minY(), r.size.width, r.size.height);
}

// The dash pattern counts in pen widths, so at width 1 it is 4 on and 4 off; flat caps keep the
// dashes from growing into the gaps.
void frame(QPainter& painter, const QRectF& r, const QColor& accent, bool dashed)
{
    painter.save();
    QPen pen(accent, 1, dashed ? Qt::CustomDashLine : Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (dashed) {
        pen.setDashPattern({4, 4});
        pen.setDashOffset(0);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    painter.restore();
}

// Null both for an unknown id and for a layer without text, so a caller that gets a layer may read
// its text at once. The pointer is into artwork.layers and lasts only as long as that list is left
// alone.
const ArtworkLayer* textLayer(const Artwork& artwork, const Uuid& id)
{
    for (const ArtworkLayer& l : artwork.layers)
        if (l.id == id) return l.text ? &l : nullptr;
    return nullptr;
}

QFont systemFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The measured width of the word goes into the placement, so measuring must come before placing.
void paintButtons(QPainter& painter, TextTool& tool, Point anchor, const QRectF& bounds, const QColor& accent)
{
    const QFont doneFont = systemFont(12, QFont::DemiBold);
    const QFontMetricsF metrics(doneFont);
    const QString done = QStringLiteral("Done");
    const double tw = std::ceil(metrics.horizontalAdvance(done)), th = metrics.height();
    const TextButtonsPlacement at
        = placeTextButtons(anchor, {{bounds.x(), bounds.y()}, {bounds.width(), bounds.height()}}, tw);
    const QRectF commit = q(at.commit), cancel = q(at.cancel);
    const QPalette palette;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A soft shadow 1 point below, blurred by 3: three widening rings of fading black.
    for (int i = 3; i >= 1; --i) {
        painter.setPen(Qt::NoPen);
        // Each pass fills the whole grown shape, so the layers stack: one at the outer edge, three
        // next to the button, where the alpha comes to 1 - (1 - 0.1167)^3, about 0.31.
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.35f / 3));
        for (const QRectF& r : {commit, cancel})
            painter.drawRoundedRect(r.translated(0, 1).adjusted(-i, -i, i, i), 11 + i, 11 + i);
    }
    // The pen is still off from the shadow loop, so this button gets no outline; the cancel button
    // sets its own below.
    painter.setBrush(accent);
    painter.drawRoundedRect(commit, 11, 11);
    QColor background = palette.color(QPalette::Base);
    background.setAlphaF(0.96f);
    painter.setBrush(background);
    painter.setPen(QPen(palette.color(QPalette::Mid), 0.5));
    painter.drawRoundedRect(cancel, 11, 11);

    // The words read left to right in a mirrored view too.
    paintReadableAt(painter, commit.center(), [&] {
        painter.setFont(doneFont);
        painter.setPen(Qt::white);
        painter.drawText(
            QRectF(commit.center().x() - tw / 2, commit.center().y() - th / 2, tw + 1, th), Qt::AlignCenter, done);
    });
    // The anchor is the centre of the rectangle the mark is centred in, so a flip about it maps
    // that rectangle onto itself.
    paintReadableAt(painter, cancel.center(), [&] {
        painter.setFont(systemFont(13, QFont::Medium));
        painter.setPen(palette.color(QPalette::WindowText));
        painter.drawText(cancel, Qt::AlignCenter, QStringLiteral("\u2715"));
    });
    painter.restore();
    // The tool receives the same rectangles that were painted, so the drawn buttons and the ones
    // it knows cannot drift apart.
    tool.commitButtonScreenRect = at.commit;
    tool.cancelButtonScreenRect = at.cancel;
}

} // namespace

// The artwork is only read, but the tool is written to at each call. A pending placement is
// considered only when the state is none of those tested before it.
void paintTextToolOverlay(QPainter& painter, TextTool& tool, const Artwork& artwork, const QRectF& canvasRect,
    double zoom, std::optional<Point> pointer, const QRectF& viewBounds, const QColor& accent)
{
    painter.save();
    // One-point frames stay crisp without smoothing; paintButtons turns it on for its rounded
    // shapes within its own save and restore.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const FontManager& fonts = tool.fonts();
    // This is the canvas rectangle in the geometry helpers' type, not viewBounds, which only the
    // buttons use.
    const Rect view {{canvasRect.x(), canvasRect.y()}, {canvasRect.width(), canvasRect.height()}};
    const TextTool::State& state = tool.state();

    if (const auto* drag = std::get_if<TextTool::DraggingNewBox>(&state)) {
        if (pointer && zoom > 0) {
            // The box snaps to whole pixels under the pointer.
            const double cx = std::floor((pointer->x - canvasRect.left()) / zoom);
            const double cy = std::floor((pointer->y - canvasRect.top()) / zoom);
            if (std::isfinite(cx) && std::isfinite(cy)) {
                // The drag may run either way. With the canvas at x 100, zoom 8 and the pointer at
                // 151, cx is floor(51 / 8) = 6; from a start at 10 the box begins at 6 and is 4
                // wide.
                const Rect box {{std::min<double>(drag->start.x, cx), std::min<double>(drag->start.y, cy)},
                    {std::abs(cx - drag->start.x), std::abs(cy - drag->start.y)}};
                frame(painter, toView(box, canvasRect, zoom), accent, true);
            }
        }
    } else if (const auto* editing = std::get_if<TextTool::Editing>(&state)) {
        if (const ArtworkLayer* layer = textLayer(artwork, editing->layerId)) {
            const TextContent& text = *layer->text;
            // One layout serves the box, the selection cells and the caret, so they agree with
            // each other.
            const TextLayout layout = TextLayout::compute(text, fonts);
            const Rect box = TextCaretGeometry::textBoxRect(text, layout);
            frame(painter, toView(box, canvasRect, zoom), accent, false);
            // Equal ends count as no selection, and the caret shows instead.
            const bool selecting
                = tool.selectionAnchor && tool.selectionExtent && *tool.selectionAnchor != *tool.selectionExtent;
            if (selecting) {
                QColor fill = accent;
                fill.setAlphaF(0.35f);
                for (const Rect& cell : textSelectionCells(text, layout, *tool.selectionAnchor, *tool.selectionExtent))
                    painter.fillRect(toView(cell, canvasRect, zoom), fill);
            } else if (tool.caretBlinkOn) {
                const Rect cell = textCaretCell(text, layout, tool.caretIndex);
                QRectF bar = toView(cell, canvasRect, zoom);
                // Zoomed far out the caret would vanish: a cell 1 pixel wide at zoom 0.25 is a
                // quarter point, so it is widened to 1.
                bar.setWidth(std::max(bar.width(), 1.0));
                bar.setHeight(std::max(bar.height(), 1.0));
                // Without this save and the restore after it, the difference mode would carry over
                // to the buttons.
                painter.save();
                if (tool.forwardStyle) {
                    const PixelColor c = tool.forwardStyle->color;
                    painter.fillRect(bar, QColor(c.r, c.g, c.b));
                } else {
                    // Inverts what lies under it, so it shows on any colour.
                    painter.setCompositionMode(QPainter::CompositionMode_Difference);
                    // White in difference mode turns a channel of 200 into 55, so the picture must
                    // already be on the paint device.
                    painter.fillRect(bar, Qt::white);
                }
                painter.restore();
            }
            paintButtons(painter, tool,
                textButtonsAnchor(box, text.boxMode.origin, view, zoom), viewBounds, accent);
            // Returning here skips the clearing at the end, which would wipe the rectangles just
            // stored; the painter therefore needs its own restore.
            painter.restore();
            return;
        }
    } else if (std::holds_alternative<TextTool::MovingBox>(state) || std::holds_alternative<TextTool::ResizingBox>(state)
        || std::holds_alternative<TextTool::Rotating>(state)) {
        // The three states each carry a layerId and the condition above admits no others, so id is
        // set by the time it is read.
        std::optional<Uuid> id;
        if (const auto* s = std::get_if<TextTool::MovingBox>(&state)) id = s->layerId;
        if (const auto* s = std::get_if<TextTool::ResizingBox>(&state)) id = s->layerId;
        if (const auto* s = std::get_if<TextTool::Rotating>(&state)) id = s->layerId;
        if (const ArtworkLayer* layer = textLayer(artwork, *id))
            frame(painter, toView(TextCaretGeometry::textBoxRect(*layer->text, fonts), canvasRect, zoom), accent, false);
    } else if (const auto& placement = tool.pendingPlacement()) {
        if (placement->kind == TextTool::PendingPlacement::Kind::box) {
            const Rect box {{double(placement->origin.x), double(placement->origin.y)},
                {double(placement->width), double(placement->height)}};
            frame(painter, toView(box, canvasRect, zoom), accent, true);
        } else if (tool.caretBlinkOn) {
            // The helper takes the canvas rectangle and zoom itself, so its result must not be
            // scaled again.
            painter.fillRect(q(pendingTextCaret(placement->origin, view, zoom)), QPalette().color(QPalette::WindowText));
        }
    }
    // Buttons not drawn cannot be pressed.
    tool.commitButtonScreenRect = tool.cancelButtonScreenRect = Rect {};
    painter.restore();
}

} // namespace ferno
