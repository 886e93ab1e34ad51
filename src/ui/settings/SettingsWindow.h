#pragma once

#include "base/Signal.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace ferno {

class AppSettings;
class BackgroundWorker;
class FilePanel;
class ShortcutManager;
class HistoryUsageMeter;
class DialogButton;
class NotificationCenter;
class PaletteManager;
class Scheduler;
class SettingsBaseline;

// What the settings window and its pages work with.
struct SettingsWindowServices {
    AppSettings* settings = nullptr;
    NotificationCenter* notifications = nullptr;
    Scheduler* scheduler = nullptr;
    // Measures the spilled history off the main thread; none: the window
    // makes a thread of its own.
    BackgroundWorker* worker = nullptr;
    // The names of the font library's fonts, in library order; none: the
    // shared library's.
    std::function<std::vector<std::string>()> fontNames;
    // The spill folders of the documents open now; none: those of the
    // document registry.
    std::function<std::vector<std::filesystem::path>()> openSpillFolders;
    // The live key bindings the shortcuts page edits, and the panel its
    // import and export ask for a file with; none: that page shows its title.
    ShortcutManager* shortcuts = nullptr;
    FilePanel* filePanel = nullptr;
    // A yes/no question and a notice over the window; none: message boxes.
    std::function<bool(const QString& question, const QString& detail, const QString& confirm)> confirm;
    std::function<void(const QString& message, const QString& detail)> inform;
};

// What a page is built with. The palette library of the colour buttons is
// one per window, made when a picker first opens.
struct SettingsPageContext {
    AppSettings& settings;
    NotificationCenter& notifications;
    Scheduler& scheduler;
    std::function<PaletteManager&()> palettes;
    // The window's Revert.
    Signal<>& reverted;
    HistoryUsageMeter& historyUsage;
    const SettingsWindowServices& services;
    // Closes the settings window (a page's own dismiss).
    std::function<void()> closeWindow;
    // Return and Escape while the page is shown and no text field has the
    // focus; a page that takes them sets these (true: taken).
    std::function<bool()> returnKey;
    std::function<bool()> escapeKey;
    // A page tells whether it holds an edit not written yet (it writes it
    // when the window commits: Save, Done, closing).
    std::function<void(bool pending)> stagedEdit;
};

// A tab of the sidebar (and an entry of the panels page's selector): its
// title, semibold on the accent while selected, with an optional badge at
// the trailing edge.
class SettingsTabButton : public QAbstractButton {
    Q_OBJECT
public:
    SettingsTabButton(const QString& title, QWidget* parent = nullptr, int padding = 12, QString badge = {});
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QString badge() const { return badge_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_ = false;
    int padding_;
    QString badge_;
};

// What the footer says: nothing changed since the baseline ("All changes
// saved"), changes already stored that Revert can take back, or an edit a
// page holds that is not written yet ("You have unsaved changes").
enum class SettingsStatus { saved, stored, unsaved };

class SettingsStatusIndicator : public QWidget {
    Q_OBJECT
public:
    explicit SettingsStatusIndicator(QWidget* parent = nullptr);
    void setStatus(SettingsStatus status);
    SettingsStatus status() const { return status_; }
    bool isUnsaved() const { return status_ == SettingsStatus::unsaved; }
    QString text() const;
    static QString text(SettingsStatus status);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsStatus status_ = SettingsStatus::saved;
};

// The settings window: seven tabs beside the chosen page, and a footer with
// the status indicator, Revert, Save and Done. Pages store each change as
// it is made; the window keeps a baseline (the settings and the key
// bindings) taken each time it opens, which Revert writes back and Save
// moves to the current values. Done and the window's close button close it
// keeping everything, also what a page holds (the swatch size, the
// shortcuts draft). While it is the active window, keys run no document
// command: Ctrl+S saves, Return (outside a text field) is Done.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static const std::vector<QString>& tabs();
    static constexpr int contentWidth = 760;
    static constexpr int contentHeight = 640;

    explicit SettingsWindow(SettingsWindowServices services, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // Shows the window, or raises it when it is open already.
    void present();

    QString selectedTab() const { return selected_; }
    void selectTab(const QString& title);
    // The page on screen (inside the scrolling page area).
    QWidget* page() const { return page_.data(); }
    SettingsTabButton* tabButton(const QString& title) const;

    SettingsBaseline& baseline() { return *baseline_; }
    DialogButton* revertButton() const { return revert_; }
    DialogButton* saveButton() const { return save_; }
    DialogButton* doneButton() const { return done_; }
    SettingsStatusIndicator* statusIndicator() const { return status_; }
    QString statusText() const;

    void revert();
    void save();
    // Done: pages write what they hold, then the window closes.
    void done();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPage();
    void refreshFooter();
    bool ownsActiveWindow() const;
    bool ownsWidget(const QWidget* widget) const;
    PaletteManager& paletteManager();

    SettingsWindowServices services_;
    std::unique_ptr<SettingsBaseline> baseline_;
    // The window that was active when it opened, given the focus back when
    // it closes (not every window manager does that).
    QPointer<QWidget> returnTo_;
    std::unique_ptr<BackgroundWorker> ownWorker_;
    std::unique_ptr<HistoryUsageMeter> historyUsage_;
    std::unique_ptr<SettingsPageContext> context_;
    std::unique_ptr<PaletteManager> palettes_;
    QString selected_;
    bool placed_ = false;
    std::vector<SettingsTabButton*> tabButtons_;
    QScrollArea* scroll_ = nullptr;
    QPointer<QWidget> page_;
    SettingsStatusIndicator* status_ = nullptr;
    DialogButton* revert_ = nullptr;
    DialogButton* save_ = nullptr;
    DialogButton* done_ = nullptr;
    ScopedConnection baselineWatch_;
    ScopedConnection shortcutsWatch_;
};

// The page of a tab, built anew each time its tab is chosen.
QWidget* buildSettingsPage(const QString& tab, SettingsPageContext& context);

} // namespace ferno
