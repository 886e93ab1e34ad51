#pragma once

// The home screen's network features, one per home screen: the release
// notes store, the What's New block, the Release Notes, Send Feedback and
// Sign Up for Updates dialogs, and the "Feedback" and "Updates" alerts that
// report a request's outcome. Everything goes to one host, the maker's web
// service (AppSettings::updateHost), over HTTPS; with the unconfigured
// default host nothing is sent.

#include "shell/home/HomeFeedback.h"
#include "shell/home/ReleaseNotesStore.h"
#include "ui/home/HomeNetworkFeatures.h"
#include "ui/kit/FernoDialog.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>


class QWidget;

namespace ferno {

class DefaultsStore;

class Scheduler;

class HomeNetworkPanel : public QObject, public HomeNetworkFeatures {
    Q_OBJECT
public:
    struct Services {
        DefaultsStore* defaults = nullptr;
        WebFetcher* fetcher = nullptr;
        Scheduler* scheduler = nullptr;
        const Clock* wallClock = nullptr; // none: the system clock
        std::string host; // AppSettings::updateHost
        std::string appVersion;
        std::string osVersion; // QSysInfo::prettyProductName() when empty
        std::function<void(const QString&)> openPage; // none: the desktop's browser
    };
    explicit HomeNetworkPanel(Services services, QObject* parent = nullptr);
    ~HomeNetworkPanel() override;

    ReleaseNotesStore& store() const { return *store_; }
    HomeFeedback& forms() const { return *forms_; }

    // The newest release's version, once one is known.
    std::optional<std::string> newestReleaseVersion() const override;
    // The home screen came on screen: the release list is fetched when it
    // is empty or stale.
    void appeared() override { store_->homeAppeared(); }
    QWidget* makeWhatsNewBlock(QWidget* parent) override;
    void showReleaseNotes(QWidget* host) override;
    void showSignUp(QWidget* host) override;
    void showFeedback(QWidget* host) override;

    // What is on screen now (for the home screen's tests).
    FernoDialog* dialog() const { return dialog_; }
    QMessageBox* alert() const { return alert_; }

private:
    void followForms();
    void showAlert(const QString& title, std::optional<std::string>& status);

    Services services_;
    SystemWallClock systemClock_;
    std::unique_ptr<ReleaseNotesStore> store_;
    std::unique_ptr<HomeFeedback> forms_;
    bool showAllReleases_ = false;
    QPointer<QWidget> host_;
    QPointer<FernoDialog> dialog_;
    QPointer<FernoDialog> feedbackDialog_;
    QPointer<FernoDialog> signUpDialog_;
    QPointer<QMessageBox> alert_;
    ScopedConnection storeWatch_;
    ScopedConnection formsWatch_;
};

} // namespace ferno
