/*
 * Draws the parts of a light settings section: the ramp preview, the colour swatches that can be
 * dragged, the ghost that stands in for a lifted swatch, and small icon buttons. The preview
 * renders its picture when the effect or size changes and merely composes it when painting.
 * Swatches turn pointer events into taps, drags and releases, reported with their index through
 * optional callbacks. A swatch and the ghost share paintFace(), so a colour looks the same in
 * place and under the pointer.
 */
#include "ui/panels/effects/DynamicLightViews.h"

#include "panels/effects/DynamicLightSection.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/RgbaPicture.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferno {

namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

} // namespace

LightRampPreview::LightRampPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("lightRampPreview"));
    setAccessibleName(QStringLiteral("Light ramp preview"));
    setFixedHeight(200);
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LightRampPreview::setEffect(const LayerEffect& effect)
{
    // An equal effect is skipped to save the rendering, but not while there is no picture yet: the
    // first effect may equal the default one.
    if (effect == effect_ && !image_.isNull()) return;
    effect_ = effect;
    remake();
}

void LightRampPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The picture is made for the exact widget size and drawn unscaled, so a new size needs a new
    // one.
    remake();
}

void LightRampPreview::remake()
{
    const LightRampPicture picture = lightRampPicture(effect_, width(), height());
    // The curves are appended below, so those of the previous picture must go first.
    curves_.clear();
    diffuseCaption_ = picture.showsDiffuseCaption;
    addCaption_ = picture.showsAddBandCaption;
    centerY_ = picture.centerY;
    image_ = rgbaPicture(picture.rgba, picture.width, picture.height);
    for (const LightLeaderCurve& c : picture.curves)
        curves_.push_back({{c.start.x, c.start.y}, {c.control.x, c.control.y}, {c.end.x, c.end.y}});
    update();
}

void LightRampPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme theme = kitTheme();
    const QRectF bounds(rect());
    QPainterPath frame;
    frame.addRoundedRect(bounds, 4, 4);
    p.fillPath(frame, QColor(18, 18, 18));
    p.setClipPath(frame);
    if (!image_.isNull()) p.drawImage(QPointF(0, 0), image_);
    QColor lead = kitColor(this, theme.secondaryText);
    // Scales the alpha the theme colour already has instead of replacing it, so a translucent
    // colour stays fainter than an opaque one.
    lead.setAlphaF(lead.alphaF() * 0.6f);
    QPen pen(lead, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (const Curve& c : curves_) {
        QPainterPath path(c.start);
        path.quadTo(c.control, c.end);
        p.drawPath(path);
    }
    p.setPen(kitColor(this, theme.secondaryText));
    const double cx = width() / 2.0;
    if (addCaption_) {
        p.setFont(kitSystemFont(10));
        p.drawText(QRectF(0, centerY_ - 10, width(), 20), Qt::AlignCenter, qs(lightRampEmptyCaption));
    }
    if (diffuseCaption_) {
        p.setFont(kitSystemFont(9));
        p.drawText(QRectF(cx - width() / 2.0, height() - 10 - 8, width(), 16), Qt::AlignCenter, qs(lightRampDiffuseCaption));
    }
    // The clip follows the outer frame and would shave the border's antialiased corners. The
    // half-unit inset then centres the one-wide line on whole pixels.
    p.setClipping(false);
    QPainterPath edge;
    edge.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(QPen(kitColor(this, theme.border), 1));
    p.drawPath(edge);
}

LightBandSwatch::LightBandSwatch(int index, std::function<PixelColor()> colour, QWidget* parent)
    : QWidget(parent), index_(index), colour_(std::move(colour))
{
    setObjectName(QStringLiteral("lightBandSwatch%1").arg(index));
    setFixedSize(int(lightSwatchSide), int(lightSwatchSide));
}

void LightBandSwatch::setLifted(bool lifted)
{
    if (lifted == lifted_) return;
    lifted_ = lifted;
    update();
}

void LightBandSwatch::paintFace(QPainter& p, const QWidget* widget, const QRectF& box, PixelColor c, bool armed)
{
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme theme = kitTheme();
    const double line = armed ? 1.5 : 1;
    QPainterPath shape;
    // Inset by half the line width, so the stroke stays inside the box: 0.75 for the armed line of
    // 1.5.
    shape.addRoundedRect(box.adjusted(line / 2, line / 2, -line / 2, -line / 2), 3, 3);
    p.fillPath(shape, QColor(c.r, c.g, c.b));
    QPen pen(armed ? kitColor(widget, theme.warning) : kitColor(widget, theme.border), line);
    // Qt counts dashes in pen widths, so dividing by the width keeps them 3 long with gaps of 2:
    // for a line of 1.5 the pattern is 2 and about 1.33.
    if (armed) pen.setDashPattern({3 / line, 2 / line});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    if (armed) {
        const QPixmap mark = tintedPanelIcon("xmark", 11, widget->devicePixelRatioF(), kitColor(widget, theme.warning));
        if (!mark.isNull())
            p.drawPixmap(QRectF(box.center().x() - 5.5, box.center().y() - 5.5, 11, 11), mark, QRectF(mark.rect()));
    }
}

void LightBandSwatch::paintEvent(QPaintEvent*)
{
    // A lifted swatch paints nothing but is not hidden: it keeps its place in the layout and goes
    // on receiving the mouse moves of the drag.
    if (lifted_) return;
    QPainter p(this);
    paintFace(p, this, QRectF(rect()), colour_(), false);
}

void LightBandSwatch::mousePressEvent(QMouseEvent* event)
{
    // Other buttons go to the base class, which ignores the event so that the parent can handle
    // it.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    drag_.press(event->position().x(), event->position().y());
}

void LightBandSwatch::mouseMoveEvent(QMouseEvent* event)
{
    if (const auto t = drag_.move(event->position().x(), event->position().y()))
        if (onDrag) onDrag(index_, Point {t->x, t->y});
}

void LightBandSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Taken before release() is called, so the choice below rests on the state the drag had when
    // the button came up.
    const bool wasDragging = drag_.isDragging();
    const auto t = drag_.release(event->position().x(), event->position().y());
    if (wasDragging && t) {
        if (onRelease) onRelease(index_, Point {t->x, t->y});
    } else if (onTap) {
        onTap(index_);
    }
}

LightSwatchGhost::LightSwatchGhost(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("lightBandDragged"));
    // The ghost lies over the swatches, so pointer events must pass through it to the widgets
    // below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void LightSwatchGhost::showAt(const QRect& tile, PixelColor colour, bool armed)
{
    colour_ = colour;
    armed_ = armed;
    setGeometry(tile);
    raise();
    show();
    // show() does nothing on a ghost that is already visible, so a changed colour or armed state
    // needs its own repaint.
    update();
}

void LightSwatchGhost::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    LightBandSwatch::paintFace(p, this, QRectF(rect()), colour_, armed_);
}

LightSectionButton::LightSectionButton(Face face, QSize size, QWidget* parent) : QWidget(parent), face_(face)
{
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
}

void LightSectionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme theme = kitTheme();
    const double fade = isEnabled() ? 1 : 0.35;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (face_ == Face::colourSwatch) {
        // Without a colour source the swatch is black. The alpha is not used: the fill is opaque
        // whatever the colour holds.
        const PixelColor c = colour ? colour() : PixelColor {0, 0, 0, 255};
        QPainterPath shape;
        shape.addRoundedRect(box, 3, 3);
        p.fillPath(shape, QColor(c.r, c.g, c.b));
        p.setPen(QPen(kitColor(this, theme.border), 1));
        p.drawPath(shape);
        // A colour swatch carries no icon, whereas the add tile goes on to draw one inside its
        // dashed outline.
        return;
    }
    if (face_ == Face::addTile) {
        QPainterPath shape;
        shape.addRoundedRect(box, 3, 3);
        QPen pen(kitColor(this, theme.secondaryText, fade), 1);
        pen.setDashPattern({3, 2});
        p.setPen(pen);
        p.drawPath(shape);
    }
    const QColor tint = highlighted ? kitColor(this, theme.accent, fade) : kitColor(this, theme.secondaryText, fade);
    const QPixmap glyph = tintedPanelIcon(icon, iconSide, devicePixelRatioF(), tint);
    if (!glyph.isNull())
        p.drawPixmap(QRectF((width() - iconSide) / 2, (height() - iconSide) / 2, iconSide, iconSide), glyph,
            QRectF(glyph.rect()));
}

void LightSectionButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the button cancels the click. Qt sends no mouse events to a disabled
    // widget, so that case needs no check.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) onClick();
}

void LightSectionButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) update();
}

} // namespace ferno
