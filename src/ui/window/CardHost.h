#pragma once

#include "base/Scheduler.h"
#include "base/Signal.h"
#include "editor/DialogCards.h"
#include "ui/kit/FernoDialog.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace ferno {

// What a card shows: its body and its frame. Left empty, the title is the
// card's own and Cancel dismisses the card.
struct CardContent {
    QWidget* body = nullptr; // the dialog takes it over
    FernoDialogOptions options;
};
using CardBuilder = std::function<CardContent(DialogState&)>;

// Turns a window's dialog flags into its inline card: the first set flag's
// card shows as a dialog over the window; when that flag clears the dialog
// goes and the next set flag's card shows. The host widget itself lies
// transparent over the content and takes no input while no card shows.
// A card without a builder shows a placeholder whose Cancel dismisses it.
class CardHost : public QWidget {
    Q_OBJECT
public:
    CardHost(DialogState& dialogs, Scheduler& scheduler, QWidget* parent);
    ~CardHost() override;

    // The builder of one card's content; replaces the card if it shows.
    void setBuilder(DialogCard card, CardBuilder builder);

    DialogState& dialogs() const { return dialogs_; }
    // The card on screen and its dialog; none while no flag is set.
    std::optional<DialogCard> shownCard() const { return shown_; }
    FernoDialog* dialog() const { return dialog_; }

    static QString placeholderText() { return QStringLiteral("This dialog is not available yet."); }

signals:
    // Another card (or none) took the screen.
    void cardChanged();

private:
    void refresh();
    void closeDialog();
    void openDialog(DialogCard card);
    CardContent contentFor(DialogCard card);

    DialogState& dialogs_;
    Scheduler& scheduler_;
    std::array<CardBuilder, dialogCardCount> builders_;
    std::optional<DialogCard> shown_;
    QString shownTitle_;
    QPointer<FernoDialog> dialog_;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
