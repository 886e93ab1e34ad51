/*
 * Asks for a name in a modal dialog and blocks until the user answers.
 */
#include "ui/panels/browsers/QtNamePrompt.h"

#include <QInputDialog>
#include <QLineEdit>

namespace ferno {

std::optional<std::string> QtNamePrompt::ask(const NamePromptRequest& request)
{
    // With the window gone, the dialog opens without a parent.
    QInputDialog dialog(window_ ? window_->window() : nullptr);
    dialog.setWindowTitle(QString::fromStdString(request.message));
    // The message heads the label too: a window title is not shown everywhere.
    dialog.setLabelText(QString::fromStdString(request.message) + QStringLiteral("\n\n")
        + QString::fromStdString(request.informativeText));
    dialog.setTextValue(QString::fromStdString(request.initialText));
    dialog.setOkButtonText(QString::fromStdString(request.confirmLabel));
    dialog.setCancelButtonText(QString::fromStdString(request.cancelLabel));
    dialog.setInputMode(QInputDialog::TextInput);
    // Cancelling gives no value, while confirming an empty field gives an empty string, so the
    // caller can tell the two apart.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

} // namespace ferno
