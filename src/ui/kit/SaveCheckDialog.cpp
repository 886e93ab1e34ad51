/*
 * Builds the unsaved-changes card and runs it as a blocking question. Each button leads to
 * respond(), which settles the outcome once, hides the card and emits answered.
 * presentSaveCheckDialog() waits for that signal, or for the card's destruction, in a nested event
 * loop and then reads the answer back. A file-wide flag keeps a second prompt from starting while
 * the loop runs.
 */
#include "ui/kit/SaveCheckDialog.h"

#include "ui/kit/DialogButton.h"
#include "ui/kit/KitStyle.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

namespace ferno {

namespace {

// Set for the whole of presentSaveCheckDialog(). It is a plain bool without locking, which suits
// calls from the main thread only.
bool promptShowing = false;

QLabel* messageLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The question contains a document name, so a name that looks like markup must show as it is
    // spelled.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QPixmap applicationIcon()
{
    const QIcon icon = QApplication::windowIcon();
    return icon.isNull() ? QPixmap() : icon.pixmap(28, 28);
}

} // namespace

QString SaveCheckDialog::questionText(const QString& documentName)
{
    return QStringLiteral("Do you want to save \u201C") + documentName + QStringLiteral("\u201D?");
}

SaveCheckDialog::SaveCheckDialog(QWidget* host, const QString& documentName, Scheduler& scheduler)
    : ModalCardOverlay(host, scheduler, &AppTheme::windowNSColor)
{
    const AppTheme theme = kitTheme();
    QVBoxLayout* column = buildCard(applicationIcon(), QStringLiteral("Unsaved Changes"));

    auto* message = new QWidget(card());
    auto* lines = new QVBoxLayout(message);
    lines->setContentsMargins(14, 14, 14, 14);
    lines->setSpacing(6);
    auto* question = messageLabel(questionText(documentName), kitSystemFont(11, QFont::Medium),
        kitColor(this, theme.primaryText), message);
    question->setObjectName(QStringLiteral("question"));
    lines->addWidget(question);
    lines->addWidget(messageLabel(QStringLiteral("Your changes will be lost if you don\u2019t save them."),
        kitSystemFont(9), kitColor(this, theme.secondaryText), message));
    column->addWidget(message);
    column->addWidget(makeModalRule(card()));

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 8, 12, 8);
    buttons->setSpacing(8);
    discard_ = new DialogButton(QStringLiteral("Don\u2019t Save"), DialogButtonStyle::destructive, scheduler, card());
    cancel_ = new DialogButton(QStringLiteral("Cancel"), DialogButtonStyle::secondary, scheduler, card());
    save_ = new DialogButton(QStringLiteral("Save"), DialogButtonStyle::primary, scheduler, card());
    buttons->addWidget(discard_);
    // The stretch takes the spare width, keeping the discarding button at the left, away from
    // Cancel and Save.
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);
    connect(discard_, &DialogButton::activated, this, [this] { respond(SaveCheckResponse::discard); });
    connect(cancel_, &DialogButton::activated, this, [this] { respond(SaveCheckResponse::cancel); });
    connect(save_, &DialogButton::activated, this, [this] { respond(SaveCheckResponse::save); });
    setCardWidth(340);
}

void SaveCheckDialog::respond(SaveCheckResponse response)
{
    // Later answers stop here, so answered is not emitted again. The outcome is settled before the
    // signal, so a listener can already read it through answer().
    if (!outcome_.settle(response)) return;
    hide();
    emit answered(response);
}

bool isSaveCheckDialogShowing() { return promptShowing; }

SaveCheckResponse presentSaveCheckDialog(const QString& documentName, Scheduler& scheduler, QWidget* parent)
{
    if (promptShowing) return SaveCheckResponse::cancel;
    promptShowing = true;
    // Clears the flag on every way out. Being declared before ownHost, it is destroyed after it,
    // so the flag still stands while the prompt's own window is torn down.
    struct Reset {
        ~Reset() { promptShowing = false; }
    } reset;

    QWidget* host = parent ? parent->window() : QApplication::activeWindow();
    // Without a window the prompt gets one of its own, centred on the screen.
    std::unique_ptr<QWidget> ownHost;
    if (!host) {
        ownHost = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(100, 100, 900, 600);
        // Half of 380 x 220 is (190, 110), so subtracting it from the centre gives the top left
        // corner. With a centre of (959, 539) the window starts at (769, 429).
        ownHost->setGeometry(QRect(QPoint(0, 0), QSize(380, 220)).translated(area.center() - QPoint(190, 110)));
        ownHost->show();
        host = ownHost.get();
    }

    // The window may close while the prompt is up (taking the prompt with
    // it): that answers cancel.
    QPointer<SaveCheckDialog> prompt = new SaveCheckDialog(host, documentName, scheduler);
    QEventLoop loop;
    QObject::connect(prompt, &SaveCheckDialog::answered, &loop, &QEventLoop::quit);
    // Without this connection the loop would keep running after the host window took the prompt
    // with it, as no answer would ever be emitted.
    QObject::connect(prompt, &QObject::destroyed, &loop, &QEventLoop::quit);
    prompt->present();
    // A quit sent before exec() has no effect, so an answer given during present() must skip the
    // loop or the call would wait on.
    if (!prompt->answer()) loop.exec(QEventLoop::DialogExec);
    // The QPointer is null if the prompt was destroyed. A loop that ended for another reason
    // leaves no answer, which also counts as cancel.
    const SaveCheckResponse response = prompt ? prompt->answer().value_or(SaveCheckResponse::cancel)
                                              : SaveCheckResponse::cancel;
    // Deleted here because a parent window that lives on would otherwise keep the hidden card as
    // its child. Deleting null does nothing.
    delete prompt.data();
    return response;
}

} // namespace ferno
