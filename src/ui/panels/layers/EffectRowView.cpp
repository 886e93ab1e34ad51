#include "ui/panels/layers/EffectRowView.h"

#include "commands/EffectKindIcon.h"
#include "panels/layers/LayersController.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/LayerGlyphs.h"
#include "ui/kit/PanelIconResource.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace ferno {

namespace {

constexpr double leadingPadding = 12;
constexpr double indentStep = 16;
constexpr double spacing = 4;
constexpr double dragDistance = 5;

} // namespace

EffectRowView::EffectRowView(LayersController& controller, const Uuid& documentID, int layerIndex, int effectIndex,
    LayerEffect effect, int indent, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
    , documentID_(documentID)
    , layerIndex_(layerIndex)
    , effectIndex_(effectIndex)
    , effect_(std::move(effect))
    , indent_(indent)
{
    setObjectName(QStringLiteral("effectRow"));
    setFixedHeight(height);
}

QRectF EffectRowView::eyeRect() const
{
    return QRectF(leadingPadding + indentStep * indent_, 1, 16, height - 2);
}

void EffectRowView::setBottomInsertLine(bool shown)
{
    if (bottomInsertLine_ == shown) return;
    bottomInsertLine_ = shown;
    update();
}

void EffectRowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme theme = kitTheme();
    painter.fillRect(rect(), kitColor(this, theme.panelBackground));
    painter.fillRect(QRectF(0, height - 1, width(), 1), kitColor(this, theme.separator, 0.5));
    const QColor primary = kitColor(this, theme.primaryText);
    const QColor secondary = kitColor(this, theme.secondaryText);
    const QRectF eye = eyeRect();
    paintEyeGlyph(
        painter, eye.center(), theme.minorIconSize, effect_.isVisible, effect_.isVisible ? primary : secondary);
    const double side = 14;
    const QRectF icon(eye.right() + spacing, (height - side) / 2, side, side);
    const QPixmap glyph = tintedPanelIcon(effectKindIcon(effect_.type), side, devicePixelRatioF(), secondary);
    if (!glyph.isNull()) painter.drawPixmap(icon.topLeft(), glyph);
    painter.setFont(kitSystemFont(11));
    painter.setPen(effect_.isVisible ? primary : secondary);
    const QRectF name(icon.right() + spacing, 0, std::max(0.0, width() - icon.right() - 2 * spacing), height);
    const QString text = QString::fromStdString(std::string(displayName(effect_.type)));
    painter.drawText(name, Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(text, Qt::ElideRight, int(name.width())));
    if (controller_.effectDropTarget() == LayersController::effectDropKey(layerIndex_, effectIndex_))
        painter.fillRect(QRectF(0, 0, width(), 2), kitColor(this, theme.accent));
    if (bottomInsertLine_) painter.fillRect(QRectF(0, height - 2, width(), 2), kitColor(this, theme.accent));
}

void EffectRowView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    pressedAt_ = event->position();
}

void EffectRowView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressedAt_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPointF moved = event->position() - *pressedAt_;
    if (std::hypot(moved.x(), moved.y()) < dragDistance) return;
    pressedAt_.reset();
    // The drag runs its own event loop; nothing of this view is touched after it.
    if (const std::function<void()> start = onStartDrag) start();
}

void EffectRowView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressedAt_) return;
    pressedAt_.reset();
    if (eyeRect().contains(event->position()) && onToggleVisibility) onToggleVisibility();
}

} // namespace ferno
