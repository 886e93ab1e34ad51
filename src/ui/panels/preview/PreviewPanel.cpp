#include "ui/panels/preview/PreviewPanel.h"

#include "documents/DocumentState.h"
#include "render/FlattenFrame.h"
#include "settings/AppSettings.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/SharedCheckerboardView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ferno {

PreviewPanel::PreviewPanel(std::shared_ptr<DocumentState> document, CanvasViewModel*, QWidget* parent)
    : QWidget(parent)
    , document_(std::move(document))
{
    setObjectName(QStringLiteral("previewPanel"));
    setMinimumSize(60, 60);
    if (!document_) return;
    DocumentState& state = *document_;
    for (RevisionSlice* slice : {&state.canvas(), &state.layers(), &state.frames(), &state.meta()})
        watches_.emplace_back(slice->changed, slice->changed.connect([this] { invalidate(); }));
    watches_.emplace_back(state.changed, state.changed.connect([this](DocumentState::Property p) {
        if (p == DocumentState::Property::document || p == DocumentState::Property::hasDocument) invalidate();
    }));
}

PreviewPanel::~PreviewPanel()
{
    watches_.clear();
}

void PreviewPanel::invalidate()
{
    // Composited when next drawn, so a burst of changes costs one frame.
    stale_ = true;
    update();
}

const QImage& PreviewPanel::picture()
{
    if (!stale_ || !document_) return picture_;
    stale_ = false;
    const Artwork& artwork = document_->shownArtwork();
    const std::vector<std::uint8_t> rgba = flattenFrame(artwork.activeFrameIndex, artwork);
    if (rgba.empty() || artwork.width <= 0 || artwork.height <= 0) {
        picture_ = QImage();
        return picture_;
    }
    picture_ = QImage(rgba.data(), artwork.width, artwork.height, artwork.width * 4, QImage::Format_RGBA8888).copy();
    return picture_;
}

double PreviewPanel::fitZoom() const
{
    if (!document_) return 1;
    const Artwork& artwork = document_->shownArtwork();
    if (artwork.width <= 0 || artwork.height <= 0 || width() <= 0 || height() <= 0) return 1;
    const double fit = std::min(double(width()) / artwork.width, double(height()) / artwork.height);
    // Whole zooms keep the pixels square; below 1:1 the picture shrinks to fit.
    return fit >= 1 ? std::floor(fit) : fit;
}

void PreviewPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kitColor(this, kitTheme().contentBackground));
    const QImage& shown = picture();
    if (shown.isNull()) return;
    const double zoom = fitZoom();
    const QSizeF size(shown.width() * zoom, shown.height() * zoom);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    const CheckerboardColors colors = checkerboardColors(AppSettings::shared(), kitTheme());
    paintCheckerboard(painter, target, 8, kitColor(this, colors.light), kitColor(this, colors.dark));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, shown);
}

} // namespace ferno
