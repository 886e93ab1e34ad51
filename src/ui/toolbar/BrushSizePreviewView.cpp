/*
 * Keeps a rendered copy of a brush tip and paints it stretched over the widget. setPreview()
 * renders the picture straight away and paintEvent() only draws the stored result, so painting
 * never needs the preview's source data.
 */
#include "ui/toolbar/BrushSizePreviewView.h"

#include "kit/Checkerboard.h"
#include "settings/AppSettings.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/RgbaPicture.h"
#include "ui/kit/SharedCheckerboardView.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace ferno {

BrushSizePreviewView::BrushSizePreviewView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void BrushSizePreviewView::setPreview(const BrushSizePreview& preview)
{
    RgbaImage picture = preview.image();
    // Rendering happens on each call, but a repaint is requested only when the picture or the
    // background flag differs.
    if (picture == picture_ && solidBackground_ == preview.solidBackground) return;
    picture_ = std::move(picture);
    solidBackground_ = preview.solidBackground;
    update();
}

void BrushSizePreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF area(rect());
    QPainterPath clip;
    clip.addRoundedRect(area, 2, 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(clip);
    if (!solidBackground_) {
        const CheckerboardColors colors = checkerboardColors(AppSettings::shared(), kitTheme());
        paintCheckerboard(painter, area, 4, kitColor(this, colors.light), kitColor(this, colors.dark));
    }
    // With an empty picture only the background and the outline are drawn.
    if (picture_.width > 0) {
        const QImage image = rgbaPicture(picture_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(area, image);
    }
    // The outline runs along the clip path itself, so leaving the clip on would trim the stroke at
    // the rounded corners.
    painter.setClipping(false);
    painter.setPen(QPen(kitColor(this, kitTheme().separator), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(clip);
}

} // namespace ferno
