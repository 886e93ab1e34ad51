#pragma once

#include "kit/DialogCardSize.h"
#include "kit/OneShotOutcome.h"
#include "ui/kit/ModalCard.h"

#include <functional>
#include <optional>

class QScrollArea;

namespace ferno {

class DialogButton;

struct FernoDialogOptions {
    QString icon;
    QString title;
    QString confirmLabel = QStringLiteral("OK");
    bool confirmEnabled = true;
    bool destructive = false;
    double maxWidth = 520;
    std::optional<double> idealWidth;
    std::optional<double> idealHeight;
    std::optional<double> maxHeight;
    bool scrollableBody = false;
    // Only Ctrl+Escape cancels; plain Escape does nothing.
    bool escapeNeedsControl = false;
    // A help button for the panel of this title starts the footer (none
    // when empty).
    QString helpTopic;
    // A second button exists only when both are set; it does not close.
    QString secondaryLabel;
    std::function<void()> onSecondary;
    std::function<void()> onConfirm;
    std::function<void()> onCancel;
};

// The editor's modal dialog frame, laid over the host's window: header with
// icon, title and close button, the caller's body, and a footer of
// "Cancel", an optional second button and the confirm button. Escape, the
// backdrop, the close button and "Cancel" cancel; Return confirms at once
// (when enabled), a click on confirm after its press flash. Only the first
// of these counts. Once answered the dialog removes itself.
class FernoDialog : public ModalCardOverlay {
    Q_OBJECT
public:
    FernoDialog(QWidget* host, FernoDialogOptions options, QWidget* body, Scheduler& scheduler);

    // Builds, shows and returns a dialog over the host's window.
    static FernoDialog* open(QWidget* host, FernoDialogOptions options, QWidget* body, Scheduler& scheduler);

    void setConfirmEnabled(bool enabled);
    bool isConfirmEnabled() const { return options_.confirmEnabled; }

    // Answer as the buttons do (ignored once answered; confirm needs the
    // confirm button enabled).
    void confirm();
    void cancel();
    bool isAnswered() const { return outcome_.isSettled(); }

    DialogButton* confirmButton() const { return confirm_; }
    DialogButton* cancelButton() const { return cancel_; }
    DialogButton* secondaryButton() const { return secondary_; }
    QWidget* helpButton() const { return help_; }
    QScrollArea* scrollArea() const { return scroll_; }
    DialogCardSize cardSize() const;
    // An area that shows the card whole: as wide as its body's controls
    // need, with the 8-point clearance on each side.
    QSize sizeHint() const override;

signals:
    void finished(bool confirmed);

protected:
    void cancelRequested() override { cancel(); }
    void returnPressed() override { confirm(); }
    void areaResized() override;

private:
    void finish(bool confirmed);

    FernoDialogOptions options_;
    OneShotOutcome<bool> outcome_;
    DialogButton* confirm_ = nullptr;
    DialogButton* cancel_ = nullptr;
    DialogButton* secondary_ = nullptr;
    QWidget* help_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    // The padded body, whose minimum width the card never goes under.
    QWidget* bodyHolder_ = nullptr;
};

} // namespace ferno
