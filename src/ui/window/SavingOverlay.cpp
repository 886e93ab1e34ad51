/*
 * Dims its parent and draws a progress box over it while a document is saving. Changes to the
 * document's saving flag or progress lead to follow(), which copies the progress, sizes and raises
 * the overlay, and shows or hides it. Painting then works from that copied progress, and the
 * geometry helpers build on each other: the fill comes from the bar, the bar from the box, and the
 * box from the label's font.
 */
#include "ui/window/SavingOverlay.h"

#include "documents/DocumentState.h"
#include "ui/kit/KitStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ferno {

namespace {

QFont labelFont()
{
    return kitSystemFont(13, QFont::DemiBold);
}

} // namespace

SavingOverlay::SavingOverlay(std::shared_ptr<DocumentState> state, QWidget* parent)
    : QWidget(parent)
    , state_(state)
{
    setObjectName(QStringLiteral("savingOverlay"));
    // The callback captures `this`. watch_ is declared after state_ and so is destroyed before it,
    // while the signal's owner is still held.
    if (state)
        watch_ = ScopedConnection(state->changed, state->changed.connect([this](DocumentState::Property p) {
            if (p == DocumentState::Property::isSaving || p == DocumentState::Property::saveProgress) follow();
        }));
    // The signal reports only later changes, so this call covers a save already running when the
    // overlay is made and hides the overlay otherwise.
    follow();
}

void SavingOverlay::follow()
{
    const auto& state = state_;
    const bool saving = state && state->isSaving();
    // Clamping keeps the fill inside its track: a reported 1.2 is drawn as a full bar of 200.
    progress_ = state ? std::clamp(state->saveProgress(), 0.0, 1.0) : 0.0;
    if (saving) {
        if (parentWidget()) setGeometry(parentWidget()->rect());
        raise();
    }
    setVisible(saving);
    update();
}

QRectF SavingOverlay::boxRect() const
{
    const QFontMetrics metrics(labelFont());
    // The box grows with a label wider than the bar. A label 70 wide leaves the bar in charge: 200
    // + 2 * 24 = 248.
    const double w = std::max<double>(barWidth, metrics.horizontalAdvance(text())) + 2 * padding;
    const double h = metrics.height() + spacing + barHeight + 2 * padding;
    return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

QRectF SavingOverlay::barRect() const
{
    const QRectF box = boxRect();
    const double top = box.bottom() - padding - barHeight;
    return QRectF(box.center().x() - barWidth / 2.0, top, barWidth, barHeight);
}

QRectF SavingOverlay::fillRect() const
{
    QRectF bar = barRect();
    bar.setWidth(barWidth * progress_);
    return bar;
}

void SavingOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, int(255 * dimOpacity + 0.5)));

    const QRectF box = boxRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 44, 230));
    painter.drawRoundedRect(box, 12, 12);

    painter.setFont(labelFont());
    painter.setPen(Qt::white);
    const QFontMetrics metrics(labelFont());
    painter.drawText(QRectF(box.left(), box.top() + padding, box.width(), metrics.height()), Qt::AlignCenter, text());

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, int(255 * 0.15 + 0.5)));
    painter.drawRoundedRect(barRect(), 4, 4);
    if (progress_ > 0) {
        painter.setBrush(kitColor(this, kitTheme().accent));
        // The horizontal radius shrinks with a narrow fill: at progress 0.01 the fill is 2 wide
        // and its radius 1, and from 8 wide (0.04) it has the full 4.
        painter.drawRoundedRect(fillRect(), std::min(4.0, fillRect().width() / 2), 4);
    }
}

} // namespace ferno
