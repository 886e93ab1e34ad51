#include "ui/kit/FernoDialog.h"

#include "ui/kit/DialogButton.h"
#include "ui/kit/InstructionsPopup.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/ScrollEater.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ferno {

namespace {

QPixmap headerIcon(const QString& name)
{
    const QString path = panelIconResourcePath(name.toStdString());
    if (path.isEmpty()) return {};
    return QIcon(path).pixmap(12, 12);
}

// A scrolling body as tall as its content: the card then sizes to its
// content as a plain body does, and scrolls only once the card's cap (the
// area it opens in) is reached. A plain scroll area keeps the first size
// of its content and stops at 24 lines, so options that appear later (or a
// long body) scrolled in a card with room to spare.
class FittedScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        QWidget* content = widget();
        if (!content) return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return content->sizeHint() + QSize(frame, frame);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The content's layout changed (an option shown or hidden): the
        // card measures again.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

FernoDialog::FernoDialog(QWidget* host, FernoDialogOptions options, QWidget* body, Scheduler& scheduler)
    : ModalCardOverlay(host, scheduler, &AppTheme::windowBackground)
    , options_(std::move(options))
{
    QVBoxLayout* column = buildCard(headerIcon(options_.icon), options_.title);

    if (options_.scrollableBody) {
        scroll_ = new FittedScroll(card());
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* padded = new QWidget(scroll_);
        auto* padding = new QVBoxLayout(padded);
        padding->setContentsMargins(14, 14, 14, 14);
        if (body) padding->addWidget(body);
        bodyHolder_ = padded;
        scroll_->setWidget(padded);
        scroll_->viewport()->setAutoFillBackground(false);
        padded->setAutoFillBackground(false);
        column->addWidget(scroll_);
    } else {
        // A body that does not scroll keeps the wheel from the views below.
        auto* eater = new ScrollEater(card());
        auto* padding = new QVBoxLayout(eater);
        padding->setContentsMargins(14, 14, 14, 14);
        if (body) padding->addWidget(body);
        bodyHolder_ = eater;
        column->addWidget(eater);
    }
    column->addWidget(makeModalRule(card()));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 12, 8);
    footer->setSpacing(8);
    if (!options_.helpTopic.isEmpty()) {
        help_ = new PanelInstructionsButton(options_.helpTopic, PopoverEdge::bottom, scheduler, card());
        footer->addWidget(help_);
    }
    footer->addStretch(1);
    cancel_ = new DialogButton(QStringLiteral("Cancel"), DialogButtonStyle::secondary, scheduler, card());
    footer->addWidget(cancel_);
    connect(cancel_, &DialogButton::activated, this, &FernoDialog::cancel);
    if (!options_.secondaryLabel.isEmpty() && options_.onSecondary) {
        secondary_ = new DialogButton(options_.secondaryLabel, DialogButtonStyle::secondary, scheduler, card());
        footer->addWidget(secondary_);
        connect(secondary_, &DialogButton::activated, this, [this] {
            if (!isAnswered() && options_.onSecondary) options_.onSecondary();
        });
    }
    confirm_ = new DialogButton(options_.confirmLabel,
        options_.destructive ? DialogButtonStyle::destructive : DialogButtonStyle::primary, scheduler, card());
    confirm_->setEnabled(options_.confirmEnabled);
    footer->addWidget(confirm_);
    connect(confirm_, &DialogButton::activated, this, &FernoDialog::confirm);
    column->addLayout(footer);
    areaResized();
}

FernoDialog* FernoDialog::open(QWidget* host, FernoDialogOptions options, QWidget* body, Scheduler& scheduler)
{
    auto* dialog = new FernoDialog(host, std::move(options), body, scheduler);
    dialog->present();
    return dialog;
}

DialogCardSize FernoDialog::cardSize() const
{
    return DialogCardSize::forArea(width(), height(),
        {options_.maxWidth, options_.idealWidth, options_.idealHeight, options_.maxHeight});
}

QSize FernoDialog::sizeHint() const
{
    const int need = bodyHolder_ ? bodyHolder_->minimumSizeHint().width() + 2 : 0;
    return {std::max(cardRect().width(), need) + 16, card()->sizeHint().height() + 16};
}

void FernoDialog::areaResized()
{
    const DialogCardSize size = cardSize();
    if (scroll_) scroll_->setMaximumHeight(static_cast<int>(size.maxBodyHeight));
    if (options_.idealHeight) setIdealCardHeight(static_cast<int>(*options_.idealHeight));
    // A body whose controls need more than the card's width (a longer face
    // or a larger font than the card was measured for) widens the card as
    // far as the window allows, rather than being cut at its edge.
    int width = static_cast<int>(size.width);
    if (bodyHolder_) {
        const int need = bodyHolder_->minimumSizeHint().width() + 2;
        width = std::max(width, std::min(need, std::max(this->width() - 16, width)));
    }
    setCardWidth(width);
    setMaxCardHeight(static_cast<int>(size.maxHeight));
    setEscapeNeedsControl(options_.escapeNeedsControl);
}

void FernoDialog::setConfirmEnabled(bool enabled)
{
    options_.confirmEnabled = enabled;
    confirm_->setEnabled(enabled);
}

void FernoDialog::confirm()
{
    // A field being typed in commits first (its focus-out), so Return in a
    // field confirms what the field then holds.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
    if (!options_.confirmEnabled || !outcome_.settle(true)) return;
    if (options_.onConfirm) options_.onConfirm();
    finish(true);
}

void FernoDialog::cancel()
{
    if (!outcome_.settle(false)) return;
    if (options_.onCancel) options_.onCancel();
    finish(false);
}

void FernoDialog::finish(bool confirmed)
{
    hide();
    emit finished(confirmed);
    // Pending button flashes go with their buttons, so nothing acts later.
    deleteLater();
}

} // namespace ferno
