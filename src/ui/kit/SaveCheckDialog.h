#pragma once

#include "documents/SaveCheckResponse.h"
#include "kit/OneShotOutcome.h"
#include "ui/kit/ModalCard.h"

namespace ferno {

class DialogButton;

// The unsaved-changes prompt as a card over a window: "Don’t Save",
// "Cancel" and "Save"; the close button, Escape and a click on the dimmed
// window answer cancel. The first answer counts.
class SaveCheckDialog : public ModalCardOverlay {
    Q_OBJECT
public:
    SaveCheckDialog(QWidget* host, const QString& documentName, Scheduler& scheduler);

    // "Do you want to save “<name>”?", the name exactly as passed.
    static QString questionText(const QString& documentName);

    std::optional<SaveCheckResponse> answer() const { return outcome_.answer(); }
    void respond(SaveCheckResponse response);

    DialogButton* saveButton() const { return save_; }
    DialogButton* discardButton() const { return discard_; }
    DialogButton* cancelButton() const { return cancel_; }

signals:
    void answered(SaveCheckResponse response);

protected:
    void cancelRequested() override { respond(SaveCheckResponse::cancel); }

private:
    OneShotOutcome<SaveCheckResponse> outcome_;
    DialogButton* save_;
    DialogButton* discard_;
    DialogButton* cancel_;
};

// Asks whether to save the document's changes and returns only when the user
// has answered (a nested event loop keeps the application live meanwhile).
// The card covers the parent's window (the active window when none is
// given); without any window it shows centred on the primary screen. Only
// one prompt is up at a time: a call made while one is showing returns
// cancel at once, and callers must look at their document again after the
// call, since anything may have happened during it. Main thread only.
SaveCheckResponse presentSaveCheckDialog(const QString& documentName, Scheduler& scheduler, QWidget* parent = nullptr);

// Whether a save-check prompt is showing.
bool isSaveCheckDialogShowing();

} // namespace ferno
