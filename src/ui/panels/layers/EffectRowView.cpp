/*
 * Draws one effect row and turns mouse input on it into actions on the effect. The rect methods
 * define the layout once, and both painting and hit testing read them, so what is drawn and what
 * reacts stay aligned. Whether the effect is open is asked of the shared EffectPanelManager, whose
 * change signal makes the row repaint and sync the canvas handle. Moves, resizes and shows refresh
 * a cached frame, which anchors the panel while this effect is presented. Visibility toggling,
 * dragging and the context menu leave through callbacks set by the owner.
 */
#include "ui/panels/layers/EffectRowView.h"

#include "base/NotificationCenter.h"
#include "commands/EffectKindIcon.h"
#include "editor/EditorSession.h"
#include "editor/EffectPanelManager.h"
#include "panels/effects/EffectEditSession.h"
#include "panels/effects/EffectRowActions.h"
#include "panels/effects/EffectSummaryText.h"
#include "panels/layers/LayersController.h"
#include "ui/docking/DockedGroupView.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/LayerGlyphs.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/panels/layers/EffectPanelFrames.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace ferno {

namespace {

constexpr double leadingPadding = 12;
constexpr double trailingPadding = 4;
constexpr double indentStep = 16;
constexpr double spacing = 4;
constexpr double chevronWidth = 10;
constexpr double eyeWidth = 16;
constexpr double iconSide = 12;
constexpr double deleteSide = 14;
constexpr double dragDistance = 5;

} // namespace

// The row holds its own copy of the effect and never updates it, so an edited effect needs a new
// row. Painting, the summary and the context menu all work from this copy.
EffectRowView::EffectRowView(LayersController& controller, const Uuid& documentID, int layerIndex, int effectIndex,
    LayerEffect effect, int indent, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
    , manager_(EffectPanelManager::shared())
    , documentID_(documentID)
    , layerIndex_(layerIndex)
    , effectIndex_(effectIndex)
    , effect_(std::move(effect))
    , indent_(indent)
{
    setObjectName(QStringLiteral("effectRow"));
    setFixedHeight(height);
    // Taken before connecting, so that the first change signal is compared with the real state and
    // not with the default false.
    wasPresenting_ = isPresenting();
    connections_.emplace_back(manager_.presentation.changed,
        manager_.presentation.changed.connect([this] { presentationChanged(); }));
    // Dragging a docked panel away closes the effect panel.
    connections_.push_back(controller_.session().notifications().observe(
        panelDragStartedNotification, [this](const Notification&) { manager_.closeIfPresentingEffect(effect_.id); }));
}

EffectRowView::~EffectRowView() = default;

QRectF EffectRowView::chevronRect() const
{
    // Each part starts where the one before it ends. With indent 1 the chevron spans x 28 to 38
    // (12 + 16, then 10 wide), the eye 42 to 58, the kind icon 62 to 74, and the name starts at
    // 78.
    return QRectF(leadingPadding + indentStep * indent_, 1, chevronWidth, height - 2);
}

QRectF EffectRowView::eyeRect() const
{
    return QRectF(chevronRect().right() + spacing, 1, eyeWidth, height - 2);
}

QRectF EffectRowView::deleteRect() const
{
    // Measured from the right edge: in a row 300 wide the button spans x 282 to 296, with 7 above
    // and below it in the height of 28.
    return QRectF(width() - trailingPadding - deleteSide, (height - deleteSide) / 2, deleteSide, deleteSide);
}

QString EffectRowView::summary() const
{
    const std::optional<std::string> text = effectSummaryText(effect_);
    return text ? QString::fromStdString(*text) : QString();
}

bool EffectRowView::isPresenting() const { return manager_.isPresenting(effect_.id); }

void EffectRowView::setBottomInsertLine(bool shown)
{
    if (bottomInsertLine_ == shown) return;
    bottomInsertLine_ = shown;
    update();
}

void EffectRowView::presentationChanged()
{
    // The signal reaches every connected row, but only a row whose own state flipped goes on. When
    // the panel switches from effect A to effect B, A's row sees true to false and B's row false
    // to true; the others return here.
    const bool presenting = isPresenting();
    if (presenting == wasPresenting_) return;
    wasPresenting_ = presenting;
    // A row that has just become the presented one publishes its frame now, because no move or
    // resize need follow to do it.
    if (presenting) updateRowFrame();
    syncCanvasEffectHandle(&controller_.session().toolManager(), layerIndex_, effect_, presenting);
    update();
}

void EffectRowView::updateRowFrame()
{
    // A hidden row keeps its last measured frame; showEvent measures again once it appears.
    if (!isVisible()) return;
    // Outside an editor window there is no frame, and the previous value stays in rowFrame_.
    if (const std::optional<Rect> frame = frameInEditorRoot(this)) rowFrame_ = *frame;
    // Only the row of the presented effect keeps the anchor current.
    if (isPresenting()) manager_.anchorFrame.set(rowFrame_);
}

void EffectRowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme theme = kitTheme();
    const bool presenting = isPresenting();
    // The opaque background goes first because the tints over it are nearly transparent: 0.08 when
    // presenting, otherwise 0.04 hovered or 0.02 idle.
    painter.fillRect(rect(), kitColor(this, theme.panelBackground));
    if (presenting)
        painter.fillRect(rect(), kitColor(this, theme.accent, 0.08));
    else
        painter.fillRect(rect(), kitColor(this, theme.primaryText, hovered_ ? 0.04 : 0.02));
    painter.fillRect(QRectF(0, height - 1, width(), 1), kitColor(this, theme.separator));
    const QColor primary = kitColor(this, theme.primaryText);
    const QColor secondary = kitColor(this, theme.secondaryText);

    // The chevron points left while the panel shows this effect.
    const QRectF chevron = chevronRect();
    const QPixmap arrow = tintedPanelIcon("chevron.right", theme.minorIconSize, devicePixelRatioF(), secondary);
    if (!arrow.isNull()) {
        painter.save();
        // With the origin at the chevron's centre, the scale by -1 mirrors the arrow in place
        // instead of throwing it to the other side of the row.
        painter.translate(chevron.center());
        if (presenting) painter.scale(-1, 1);
        const double side = theme.minorIconSize;
        painter.drawPixmap(QRectF(-side / 2, -side / 2, side, side), arrow, QRectF(arrow.rect()));
        painter.restore();
    }
    const QRectF eye = eyeRect();
    paintEyeGlyph(
        painter, eye.center(), theme.minorIconSize, effect_.isVisible, effect_.isVisible ? primary : secondary);
    const QRectF icon(eye.right() + spacing, (height - iconSide) / 2, iconSide, iconSide);
    const QPixmap glyph = tintedPanelIcon(effectKindIcon(effect_.type), iconSide, devicePixelRatioF(), secondary);
    if (!glyph.isNull()) painter.drawPixmap(icon, glyph, QRectF(glyph.rect()));

    const bool deleteShown = showsDeleteButton();
    // The text gives way to the delete button only while that is shown. In a row 300 wide it ends
    // at 278 with the button and at 296 without.
    const double textEnd = deleteShown ? deleteRect().left() - spacing : width() - trailingPadding;
    painter.setFont(kitFont(theme.labelFont));
    painter.setPen(secondary);
    const QString name = QString::fromStdString(std::string(displayName(effect_.type)));
    // This is the width of the full name, not the elided one. If the name does not fit,
    // summaryLeft therefore lands past textEnd and the summary is left out.
    const double nameWidth = painter.fontMetrics().horizontalAdvance(name);
    const QRectF nameBox(icon.right() + spacing, 0, std::max(0.0, textEnd - icon.right() - spacing), height);
    painter.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(name, Qt::ElideRight, int(nameBox.width())));
    const QString text = summary();
    const double summaryLeft = nameBox.left() + nameWidth + spacing;
    if (!text.isEmpty() && summaryLeft < textEnd) {
        painter.setFont(kitSystemFont(theme.minorIconSize));
        QColor faint = secondary;
        faint.setAlphaF(faint.alphaF() * 0.6f);
        painter.setPen(faint);
        const QRectF box(summaryLeft, 0, textEnd - summaryLeft, height);
        painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft,
            painter.fontMetrics().elidedText(text, Qt::ElideRight, int(box.width())));
    }
    if (deleteShown) paintCloseGlyph(painter, deleteRect().adjusted(3, 3, -3, -3), secondary);

    // The key combines layer and effect index, so the bar appears only on the row that the
    // controller currently names as the drop target.
    if (controller_.effectDropTarget() == LayersController::effectDropKey(layerIndex_, effectIndex_))
        painter.fillRect(QRectF(0, 0, width(), 2), kitColor(this, theme.accent));
    if (bottomInsertLine_) painter.fillRect(QRectF(0, height - 2, width(), 2), kitColor(this, theme.accent));
}

void EffectRowView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    // A set pressedAt_ means a left press that has not yet become a click or a drag; both the move
    // and release handlers depend on it.
    pressedAt_ = event->position();
}

void EffectRowView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressedAt_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPointF moved = event->position() - *pressedAt_;
    // Straight-line distance, with the limit included: a move of 3 across and 4 down gives exactly
    // 5 and starts the drag.
    if (std::hypot(moved.x(), moved.y()) < dragDistance) return;
    // Cleared first, so that a later release is not taken for a click. The callback below is
    // copied to a local because the member would die with the view if the drag destroys it.
    pressedAt_.reset();
    // The drag runs its own event loop; nothing of this view is touched after it.
    if (const std::function<void()> start = onStartDrag) start();
}

void EffectRowView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressedAt_) return;
    pressedAt_.reset();
    const QPointF at = event->position();
    // The release point picks the action. The eye and the delete button lie inside the row, so
    // they are tested before the row as a whole; a release outside the row does nothing.
    if (eyeRect().contains(at)) {
        toggleEffectVisibility();
    } else if (showsDeleteButton() && deleteRect().contains(at)) {
        // The list rebuilds without this row on a later turn.
        deleteEffectFromRow(controller_, manager_, layerIndex_, effectIndex_, effect_.id);
    } else if (rect().contains(at.toPoint())) {
        openEffectSettings();
    }
}

void EffectRowView::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted even when no callback is set, which keeps the event from passing on to the parent
    // widget.
    event->accept();
    if (onContextMenu)
        onContextMenu(effectRowMenu(controller_, manager_, layerIndex_, effectIndex_, effect_), event->globalPos());
}

void EffectRowView::enterEvent(QEnterEvent* event)
{
    // Hovering changes more than the tint: it also brings up the delete button and so shortens the
    // text, hence the repaint.
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void EffectRowView::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void EffectRowView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Qt sends this only when the row moves within its parent. When an ancestor moves instead,
    // updateRowFrame has to be called from outside.
    updateRowFrame();
}

void EffectRowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateRowFrame();
}

void EffectRowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A row made again under the pointer (its effect was edited) stays hovered.
    hovered_ = rect().contains(mapFromGlobal(QCursor::pos()));
    updateRowFrame();
}

void EffectRowView::openEffectSettings()
{
    // Collects what the panel needs to place itself beside the row. rowFrame_ is the last measured
    // frame, and side is empty when the row is in a floating window.
    EffectRowPlace place;
    place.layerIndex = layerIndex_;
    place.effectIndex = effectIndex_;
    place.rowFrame = rowFrame_;
    place.side = dockingSideOf(this);
    place.window = static_cast<const QMainWindow*>(editorWindowOf(this));
    toggleEffectPresentation(controller_.session(), manager_, place);
}

void EffectRowView::toggleEffectVisibility()
{
    if (onToggleVisibility) onToggleVisibility();
}

} // namespace ferno
