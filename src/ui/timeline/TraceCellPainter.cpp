/*
 * Paints timeline cels from a ready-made appearance and runs the flash that fades over one frame
 * column. TraceCells installs two callbacks in the grid: one turns a cell's state into an
 * appearance and hands it to paintTraceCell, the other builds the cel menu. A flash notification
 * for this document sets the flashed frame and starts the animation, whose steps store the current
 * strength and ask the viewport to repaint. The cell painter reads that strength back through
 * flashOpacity, so animation and painting meet only in flashFrame_ and flashValue_.
 */
#include "ui/timeline/TraceCellPainter.h"

#include "documents/DocumentNotifications.h"
#include "editor/EditorSession.h"
#include "timeline/TraceCelMenu.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/timeline/TimelineWidget.h"

#include <QEasingCurve>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace ferno {

namespace {

QColor tintColor(const AppTheme& theme, const QWidget* widget, TraceCellTint tint, double opacity)
{
    switch (tint) {
    case TraceCellTint::accent: return kitColor(widget, theme.accent, opacity);
    case TraceCellTint::primaryText: return kitColor(widget, theme.primaryText, opacity);
    case TraceCellTint::secondaryText: return kitColor(widget, theme.secondaryText, opacity);
    case TraceCellTint::separator: return kitColor(widget, theme.separator, opacity);
    }
    // Reached only by a value outside the enumerators above; the result is then an invalid QColor.
    return {};
}

// The glyph pictures, tinted once per name, size and colour: the grid
// repaints many cells with the same few glyphs.
const QImage& tintedGlyph(const QString& name, int side, const QColor& color, qreal ratio)
{
    // Shared by all grids without a lock, so painting has to stay on one thread. The returned
    // reference points into this hash and holds only until the next call, which may insert or
    // clear.
    static QHash<QString, QImage> cache;
    // The colour goes in as hex ARGB, so the same glyph at another opacity gets its own entry:
    // side 10 in opaque red at ratio 2 ends in "/10/ffff0000/2".
    const QString key = name + QLatin1Char('/') + QString::number(side) + QLatin1Char('/')
        + QString::number(color.rgba(), 16) + QLatin1Char('/') + QString::number(ratio);
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    // Emptied as a whole, and before the insert, so the new entry survives: the hash grows to 257
    // pictures, and the next miss starts again from one.
    if (cache.size() > 256) cache.clear();
    QImage image = tintedPanelIcon(name.toStdString(), side, ratio, color).toImage();
    // An icon that yields no picture is cached as a transparent one, so it isn't looked up again
    // at each repaint.
    if (image.isNull()) {
        image = QImage(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    image.setDevicePixelRatio(ratio);
    return *cache.insert(key, image);
}

void paintGlyph(QPainter& painter, const TraceCellGlyph& glyph, const QPointF& centre, const AppTheme& theme,
    const QWidget* widget)
{
    // Rounded up to whole points and kept to at least 1: a size of 9.5 gives a side of 10, and a
    // size of 0 still gives a valid picture.
    const int side = std::max(1, int(std::ceil(glyph.size)));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage& image
        = tintedGlyph(QString::fromStdString(glyph.icon), side, tintColor(theme, widget, glyph.tint, glyph.opacity), ratio);
    painter.drawImage(QPointF(centre.x() - side / 2.0, centre.y() - side / 2.0), image);
}

} // namespace

void paintTraceCell(QPainter& painter, const QRectF& rect, const TraceCellAppearance& a, const AppTheme& theme,
    const QWidget* widget, double flashOpacity)
{
    painter.save();
    if (a.backgroundOpacity) painter.fillRect(rect, kitColor(widget, theme.accent, *a.backgroundOpacity));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre = rect.center();
    for (const TraceCellCircle& c : a.mark) {
        const QColor color = tintColor(theme, widget, c.tint, c.opacity);
        if (c.filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
        } else {
            painter.setPen(QPen(color, c.lineWidth));
            painter.setBrush(Qt::NoBrush);
        }
        // An outline's stroke is centred on its circle, as the size means.
        painter.drawEllipse(centre, c.diameter / 2, c.diameter / 2);
    }
    // Sits 6 points right of and 6 above the centre, as y grows downwards: in a 32-point cell at
    // the origin, at (22, 10).
    if (a.linkGlyph) paintGlyph(painter, *a.linkGlyph, centre + QPointF(6, -6), theme, widget);
    if (a.effectsGlyph) {
        const double s = a.effectsGlyph->size;
        // Keeps a 2-point margin to the left and bottom edges: a glyph of size 8 in a 32-point
        // cell at the origin is centred on (6, 26).
        paintGlyph(painter, *a.effectsGlyph, QPointF(rect.left() + 2 + s / 2, rect.bottom() - 2 - s / 2), theme,
            widget);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double w = a.borderWidth;
    painter.setPen(QPen(tintColor(theme, widget, a.borderTint, a.borderOpacity), w));
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The pen straddles its path, so the path moves in by half the width to keep the border off
    // the neighbouring cells: with a width of 2, a 32-point cell strokes along 1 to 31 and covers
    // 0 to 32.
    painter.drawRect(rect.adjusted(w / 2, w / 2, -w / 2, -w / 2));
    if (flashOpacity > 0) painter.fillRect(rect, kitColor(widget, theme.accent, flashOpacity));
    painter.restore();
}

TraceCells::TraceCells(TimelineWidget& timeline, std::shared_ptr<EditorSession> session)
    : QObject(&timeline)
    , timeline_(&timeline)
    , session_(std::move(session))
    , flash_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("traceCells"));
    flash_->setStartValue(traceCellFlashOpacity);
    flash_->setEndValue(0.0);
    flash_->setDuration(int(traceCellFlashSeconds * 1000));
    // Most of the fade happens early: halfway through, a flash that began at 0.5 is down to
    // 0.0625.
    flash_->setEasingCurve(QEasingCurve::OutCubic);
    connect(flash_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        flashValue_ = value.toDouble();
        if (timeline_) timeline_->viewport()->update();
    });
    // Comes only when the fade runs to its end, not from the stop() in flash(), so a restart
    // doesn't clear the new column.
    connect(flash_, &QVariantAnimation::finished, this, [this] {
        flashValue_ = 0;
        flashFrame_.reset();
        if (timeline_) timeline_->viewport()->update();
    });

    TimelineWidget* grid = &timeline;
    timeline.setCellPainter([this, grid](QPainter& painter, const QRectF& rect, const TimelineCellPaint& cell) {
        const AppTheme theme = kitTheme();
        // Filled by position: the four flags must keep the order of the fields in TraceCellInputs,
        // as swapped bools would still compile.
        const TraceCellInputs in {
            cell.isActiveFrame, cell.isActiveLayer, cell.isMultiSelected, cell.isTraceSelected, cell.state};
        paintTraceCell(painter, rect, traceCellAppearance(in, theme.minorIconSize), theme, grid->viewport(),
            flashOpacity(cell.frameIndex));
    });
    // The menu builder borrows a plain pointer; session_ keeps the session alive as long as this
    // object lives.
    EditorSession* s = session_.get();
    timeline.setCelMenuBuilder([s](TimelineController& controller, int layer, int frame) {
        return traceCelMenu(*s, controller, layer, frame);
    });
    flashWatch_ = session_->notifications().observe(
        std::string(timelineFlashStepNotification), [this](const Notification& n) {
            // Notifications about other documents are dropped here, and one that yields no frame
            // starts nothing.
            if (!concernsDocument(n, session_->id())) return;
            if (const auto frame = flashedFrame(n)) flash(*frame);
        });
}

TraceCells::~TraceCells()
{
    // The observer captures this object, so it goes before the members it writes to.
    flashWatch_.reset();
    // The grid may be half gone: a fade cut short must not reach it.
    disconnect(flash_, nullptr, this, nullptr);
}

double TraceCells::flashOpacity(int frameIndex) const
{
    // Only the frame is compared, not the layer, so a flash covers its column in every row; other
    // columns get 0 and paint no overlay.
    return flashFrame_ && *flashFrame_ == frameIndex ? flashValue_ : 0;
}

void TraceCells::flash(int frameIndex)
{
    // Starting an animation that is still running does nothing, so it is stopped first to make the
    // fade begin again.
    flash_->stop();
    flashFrame_ = frameIndex;
    // At full strength at once, then the fade.
    flashValue_ = traceCellFlashOpacity;
    flash_->start();
    if (timeline_) timeline_->viewport()->update();
}

} // namespace ferno
