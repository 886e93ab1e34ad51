#include "ui/window/CardHost.h"

#include "ui/kit/KitStyle.h"

#include <QLabel>

namespace ferno {

CardHost::CardHost(DialogState& dialogs, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , dialogs_(dialogs)
    , scheduler_(scheduler)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    auto watch
        = [this](auto& field) { watches_.emplace_back(field.changed, field.changed.connect([this] { refresh(); })); };
    for (DialogCard card : allDialogCards()) watch(cardFlag(card, dialogs_));
    watch(dialogs_.tilemapConvertSourceIndex); // the tilemap cards' title
    refresh();
}

CardHost::~CardHost()
{
    watches_.clear();
    // The dialog lives on the window, which may outlive this host.
    if (dialog_ && !dialog_->isAnswered()) delete dialog_.data();
}

void CardHost::setBuilder(DialogCard card, CardBuilder builder)
{
    builders_[static_cast<std::size_t>(card)] = std::move(builder);
    if (shown_ == card) {
        closeDialog();
        refresh();
    }
}

void CardHost::refresh()
{
    const std::optional<DialogCard> next = firstShownCard(dialogs_);
    const QString title = next ? toQString(std::string(cardTitle(*next, dialogs_))) : QString();
    if (next == shown_ && title == shownTitle_ && (dialog_ || !next)) return;
    closeDialog();
    if (next) openDialog(*next);
    setAttribute(Qt::WA_TransparentForMouseEvents, !dialog_);
    emit cardChanged();
}

void CardHost::closeDialog()
{
    shown_.reset();
    shownTitle_.clear();
    FernoDialog* old = dialog_.data();
    dialog_ = nullptr;
    if (!old) return;
    // An answered dialog removes itself. Otherwise its flag was cleared from
    // elsewhere, possibly from a slot of its own body: let that slot finish.
    old->disconnect(this);
    if (!old->isAnswered()) {
        old->hide();
        old->deleteLater();
    }
}

CardContent CardHost::contentFor(DialogCard card)
{
    const CardBuilder& builder = builders_[static_cast<std::size_t>(card)];
    if (builder) return builder(dialogs_);
    CardContent placeholder;
    auto* text = new QLabel(placeholderText());
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    placeholder.body = text;
    placeholder.options.confirmEnabled = false; // nothing to apply yet
    return placeholder;
}

void CardHost::openDialog(DialogCard card)
{
    CardContent content = contentFor(card);
    const QString title = toQString(std::string(cardTitle(card, dialogs_)));
    if (content.options.title.isEmpty()) content.options.title = title;
    if (!content.options.onCancel) content.options.onCancel = [this, card] { dismissCard(card, dialogs_); };
    shown_ = card;
    shownTitle_ = title;
    FernoDialog* dialog = FernoDialog::open(this, std::move(content.options), content.body, scheduler_);
    dialog_ = dialog;
    // A dialog that closed while its flag stays set (an apply that kept the
    // card open) comes back: the flag decides what shows.
    connect(dialog, &FernoDialog::finished, this, [this, dialog] {
        if (dialog_ != dialog) return;
        dialog_ = nullptr;
        shown_.reset();
        shownTitle_.clear();
        refresh();
    });
}

} // namespace ferno
