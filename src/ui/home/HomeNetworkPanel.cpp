/*
 * Joins the release notes store and the feedback forms to the dialogs, the What's New block and
 * the alerts of one home screen. The constructor fills in missing services, builds the store and
 * the forms, and subscribes to both. A change in the store is passed on through releasesChanged,
 * while a change in the forms runs followForms, which brings the open dialogs up to date and
 * raises an alert for a waiting status. The host given to the last show call is remembered,
 * because alerts need its window as their parent.
 */
#include "ui/home/HomeNetworkPanel.h"

#include "ui/home/FeedbackForms.h"
#include "ui/home/WhatsNewBlock.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/FernoDialog.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QSysInfo>
#include <QUrl>

namespace ferno {

HomeNetworkPanel::HomeNetworkPanel(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    if (services_.osVersion.empty()) services_.osVersion = QSysInfo::prettyProductName().toStdString();
    // The default opens https addresses and silently drops other schemes and malformed ones. An
    // openPage supplied by the caller is used as it is, without this check.
    if (!services_.openPage)
        services_.openPage = [](const QString& address) {
            const QUrl url(address);
            if (url.isValid() && url.scheme() == QLatin1String("https")) QDesktopServices::openUrl(url);
        };
    // The fallback clock is a member declared before store_, so it is destroyed after the store
    // that was handed a reference to it.
    store_ = std::make_unique<ReleaseNotesStore>(*services_.defaults, *services_.fetcher,
        services_.wallClock ? *services_.wallClock : systemClock_, services_.host);
    forms_ = std::make_unique<HomeFeedback>(
        HomeFeedback::Environment {services_.fetcher, services_.host, services_.appVersion, services_.osVersion});
    storeWatch_ = ScopedConnection(store_->changed, store_->changed.connect([this] {
        if (releasesChanged) releasesChanged();
    }));
    formsWatch_ = ScopedConnection(forms_->changed, forms_->changed.connect([this] { followForms(); }));
}

HomeNetworkPanel::~HomeNetworkPanel()
{
    // Dialogs and alerts belong to the home screen; they go with it.
    for (QWidget* w : {static_cast<QWidget*>(feedbackDialog_.data()), static_cast<QWidget*>(signUpDialog_.data()),
             static_cast<QWidget*>(dialog_.data()), static_cast<QWidget*>(alert_.data())})
        if (w) w->deleteLater();
}

std::optional<std::string> HomeNetworkPanel::newestReleaseVersion() const
{
    // front() on an empty list would be undefined, so an empty store reads as no known release.
    // The list is taken to run from newest to oldest.
    if (store_->releases().empty()) return std::nullopt;
    return store_->releases().front().version;
}

QWidget* HomeNetworkPanel::makeWhatsNewBlock(QWidget* parent)
{
    return new WhatsNewBlock(*store_, services_.host, services_.openPage, parent);
}

void HomeNetworkPanel::showReleaseNotes(QWidget* host)
{
    host_ = host;
    FernoDialogOptions options;
    options.icon = QStringLiteral("doc.text");
    options.title = QStringLiteral("Release Notes");
    options.confirmLabel = QStringLiteral("Close");
    options.maxWidth = 520;
    options.maxHeight = 460;
    options.scrollableBody = true;
    dialog_ = FernoDialog::open(host, options, new ReleaseNotesBody(*store_, showAllReleases_), *services_.scheduler);
}

void HomeNetworkPanel::showFeedback(QWidget* host)
{
    host_ = host;
    FernoDialogOptions options;
    options.icon = QStringLiteral("envelope");
    options.title = QStringLiteral("Send Feedback");
    options.confirmLabel = QStringLiteral("Send");
    // A snapshot for the first paint; followForms keeps the button right from then on.
    options.confirmEnabled = forms_->canSendFeedback();
    options.maxWidth = 480;
    options.scrollableBody = true;
    options.onConfirm = [this] {
        forms_->sendFeedback();
        // The dialog closes as soon as the request is on its way.
        forms_->showFeedback = false;
    };
    options.onCancel = [this] { forms_->showFeedback = false; };
    // Must be true before followForms runs below, since that cancels an open dialog whose flag is
    // false.
    forms_->showFeedback = true;
    feedbackDialog_ = FernoDialog::open(host, options, new FeedbackFormBody(*forms_), *services_.scheduler);
    dialog_ = feedbackDialog_;
    // Applies the present state at once: if an earlier request is still under way, the reopened
    // dialog starts with the sending label.
    followForms();
}

void HomeNetworkPanel::showSignUp(QWidget* host)
{
    host_ = host;
    FernoDialogOptions options;
    options.icon = QStringLiteral("bell.badge");
    options.title = QStringLiteral("Sign Up for Updates");
    options.confirmLabel = QStringLiteral("Sign Up");
    options.confirmEnabled = forms_->canSignUp();
    options.maxWidth = 480;
    options.scrollableBody = true;
    options.onConfirm = [this] {
        forms_->sendSignUp();
        forms_->showSignUp = false;
    };
    options.onCancel = [this] { forms_->showSignUp = false; };
    forms_->showSignUp = true;
    signUpDialog_ = FernoDialog::open(host, options, new SignUpFormBody(*forms_), *services_.scheduler);
    dialog_ = signUpDialog_;
    followForms();
}

void HomeNetworkPanel::followForms()
{
    const auto follow = [](FernoDialog* dialog, bool shown, bool sending, bool enabled, const QString& label) {
        // An answered dialog may still exist while it closes; cancelling or relabelling it then
        // would act on it twice.
        if (!dialog || dialog->isAnswered()) return;
        if (!shown) return dialog->cancel(); // a success closes even a reopened dialog
        dialog->setConfirmEnabled(enabled);
        dialog->confirmButton()->setText(sending ? QString::fromUtf8(HomeFeedback::sendingLabel.data()) : label);
        // The two labels differ in width, so the layout is asked to measure the button again.
        dialog->confirmButton()->updateGeometry();
    };
    follow(feedbackDialog_, forms_->showFeedback, forms_->feedbackSending(), forms_->canSendFeedback(), QStringLiteral("Send"));
    follow(signUpDialog_, forms_->showSignUp, forms_->signUpSending(), forms_->canSignUp(), QStringLiteral("Sign Up"));
    if (forms_->feedbackStatus) showAlert(QStringLiteral("Feedback"), forms_->feedbackStatus);
    if (forms_->signUpStatus) showAlert(QStringLiteral("Updates"), forms_->signUpStatus);
}

void HomeNetworkPanel::showAlert(const QString& title, std::optional<std::string>& status)
{
    // Returning here leaves the status set, so the message is kept for a later followForms.
    if (alert_ || !host_) return; // one at a time; the next shows when this one closes
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, QString::fromStdString(*status), QMessageBox::Ok, host_->window());
    box->setTextFormat(Qt::PlainText); // the reason may come from the network
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // The box still exists when finished fires, so alert_ is cleared by hand or the next alert
    // would be held back. The queued call lets this box finish closing first. The lambda keeps a
    // reference to status, so callers must pass a member of forms_, not a local.
    alert_ = box;
    // Any way of closing clears the status.
    connect(box, &QMessageBox::finished, this, [this, &status] {
        status.reset();
        alert_ = nullptr;
        QMetaObject::invokeMethod(this, [this] { followForms(); }, Qt::QueuedConnection);
    });
    box->open();
}

} // namespace ferno
