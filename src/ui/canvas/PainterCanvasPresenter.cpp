#include "ui/canvas/PainterCanvasPresenter.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

namespace ferno {

namespace {

// The device pixels where two images of one size differ, as a bounding
// rectangle (empty: none).
QRect differingPixels(const QImage& a, const QImage& b)
{
    int minX = a.width(), maxX = -1, minY = -1, maxY = -1;
    const std::size_t rowBytes = std::size_t(a.width()) * 4;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const std::uint32_t*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const std::uint32_t*>(b.constScanLine(y));
        if (std::memcmp(p, q, rowBytes) == 0) continue;
        if (minY < 0) minY = y;
        maxY = y;
        int left = 0;
        while (left < a.width() && p[left] == q[left]) ++left;
        int right = a.width() - 1;
        while (right > left && p[right] == q[right]) --right;
        minX = std::min(minX, left);
        maxX = std::max(maxX, right);
    }
    if (minY < 0) return {};
    return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

} // namespace

bool isDarkTheme(const QWidget& widget)
{
    return widget.palette().color(QPalette::Window).lightness() < 128;
}

PainterCanvasPresenter::PainterCanvasPresenter(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void PainterCanvasPresenter::redraw()
{
    countRedraw();
    if (repaintQueued_) return;
    repaintQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { requestRepaint(); }, Qt::QueuedConnection);
}

QImage PainterCanvasPresenter::grabImage()
{
    // What a paint shows with the overlay as it is drawn at this moment.
    grabbing_ = true;
    QImage image = grab().toImage();
    grabbing_ = false;
    return image;
}

void PainterCanvasPresenter::pictureChanged(const PixelRect& rect)
{
    if (picture().isNull()) wholeNext_ = true;
    changedPicture_.unite(rect);
}

bool PainterCanvasPresenter::needsWholeRepaint() const
{
    const CanvasSceneState& s = sceneState();
    return wholeNext_ || shownSize_ != size() || shownPictureSize_ != picture().size() || !(shownScene_ == s)
        || shownWarning_ != warning();
}

QRect PainterCanvasPresenter::viewRectOf(const PixelRect& rect) const
{
    const CanvasSceneState& s = sceneState();
    // Tile copies show the picture many times over.
    if (s.tileMode != TileMode::off || s.canvasWidth != picture().width() || s.canvasHeight != picture().height())
        return this->rect();
    const QRectF canvas = canvasRectInView(s, size());
    double x0 = canvas.x() + rect.minX * s.zoom;
    double x1 = canvas.x() + (rect.maxX + 1) * s.zoom;
    const double y0 = canvas.y() + rect.minY * s.zoom;
    const double y1 = canvas.y() + (rect.maxY + 1) * s.zoom;
    if (s.mirror) {
        const double w = width();
        std::tie(x0, x1) = std::pair(w - x1, w - x0);
    }
    const QRect r(
        QPoint(int(std::floor(x0)) - 1, int(std::floor(y0)) - 1), QPoint(int(std::ceil(x1)), int(std::ceil(y1))));
    return r & this->rect();
}

QRect PainterCanvasPresenter::overlayChange()
{
    if (overlayNow_.isNull() || shownOverlay_.size() != overlayNow_.size()) return rect();
    const QRect pixels = differingPixels(overlayNow_, shownOverlay_);
    if (pixels.isEmpty()) return {};
    const qreal ratio = overlayNow_.devicePixelRatio();
    const QRect points(QPoint(int(std::floor(pixels.left() / ratio)) - 1, int(std::floor(pixels.top() / ratio)) - 1),
        QPoint(int(std::ceil((pixels.right() + 1) / ratio)), int(std::ceil((pixels.bottom() + 1) / ratio))));
    return points & rect();
}

void PainterCanvasPresenter::requestRepaint()
{
    repaintQueued_ = false;
    if (!isVisible()) {
        // Shown again, it is painted whole.
        wholeNext_ = true;
        changedPicture_ = PixelRect::empty();
        return;
    }
    // The overlay is weighed by what it paints: its inputs are many and
    // change without telling (the ants move with the clock).
    overlayReadsBelow_ = paintOverlayInto(overlayNow_, size(), devicePixelRatioF());
    QRegion region;
    if (needsWholeRepaint()) {
        region = rect();
        wholeNext_ = false;
        shownScene_ = sceneState();
        shownWarning_ = warning();
        shownSize_ = size();
        shownPictureSize_ = picture().size();
    } else {
        region = overlayChange();
        if (!changedPicture_.isEmpty()) region += viewRectOf(changedPicture_);
    }
    changedPicture_ = PixelRect::empty();
    std::swap(shownOverlay_, overlayNow_);
    if (!region.isEmpty()) update(region);
}

void PainterCanvasPresenter::paintEvent(QPaintEvent*)
{
    // Qt clips the painter to the region asked for.
    QPainter painter(this);
    paintCanvasScene(painter, size(), picture(), sceneState());
    // The overlay the repaint was weighed with is laid on as it is, so it
    // is drawn once a change; the text caret is drawn on the picture itself.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
    const QImage* overlay = &shownOverlay_;
    bool readsBelow = overlayReadsBelow_;
    if (grabbing_) {
        readsBelow = paintOverlayInto(overlayNow_, size(), ratio);
        overlay = &overlayNow_;
    }
    if (readsBelow || overlay->size() != pixels)
        paintOverlay(painter, size());
    else
        painter.drawImage(QPointF(0, 0), *overlay);
    if (warning()) paintCanvasWarning(painter, size(), *warning(), isDarkTheme(*this));
}

} // namespace ferno
