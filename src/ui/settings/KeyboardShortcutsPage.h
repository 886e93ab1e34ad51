#pragma once

#include "base/Signal.h"
#include "shell/ShortcutDraft.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QLabel;
class QPushButton;

namespace ferno {

class Scheduler;
class ShortcutManager;
struct SettingsPageContext;

// Takes the next key press anywhere in the program while it records: a menu
// or tool shortcut is recorded, not run. Return, Tab and keypad Enter pass,
// as does a key with no name; Escape cancels the recording and is consumed.
// The combination is reported on the next turn of the event loop.
class KeyComboRecorder : public QObject {
    Q_OBJECT
public:
    KeyComboRecorder(Scheduler& scheduler, ShortcutManager& shortcuts, QObject* parent = nullptr);
    ~KeyComboRecorder() override;

    bool isActive() const { return active_; }
    // Installed after the key router, so it sees keys first.
    void start(std::function<void(KeyCombo)> onRecord, std::function<void()> onCancel);
    void stop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Scheduler& scheduler_;
    ShortcutManager& shortcuts_;
    bool active_ = false;
    std::function<void(KeyCombo)> onRecord_;
    std::function<void()> onCancel_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The Shortcuts page: presets, import and export, every command by category
// with its key chip and the buttons that reset or remove its key, the fixed
// brush-slot keys, the message line, Reset All, Cancel and Save. Edits go to
// a draft, a change of the window until it is written: the page's Save, the
// window's Save and Done, and leaving the page write it; Cancel drops it and
// the window's Revert takes the keys back to those it opened with.
class KeyboardShortcutsPage : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardShortcutsPage(SettingsPageContext& context, QWidget* parent = nullptr);
    ~KeyboardShortcutsPage() override;

    ShortcutDraft& draft() { return draft_; }
    QPushButton* chip(AppCommand command) const;
    QPushButton* resetButton(AppCommand command) const;
    QPushButton* clearButton(AppCommand command) const;
    QPushButton* presetButton(const std::string& id) const;
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString message() const;
    // The other commands on the command's key, as its row tells them; empty
    // when the key is its own.
    QString sharedWith(AppCommand command) const;
    KeyComboRecorder& recorder() { return *recorder_; }

    void toggleRecording(AppCommand command);
    void applyPreset(const ShortcutPreset& preset);
    void resetAll();
    void importKeymap();
    void exportKeymap();
    void cancel();
    void save();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    // Hands a changed draft to the manager; the shared keys go on the
    // message line.
    // Writes the draft; told, says which keys are shared.
    void commit(bool tell = false);
    // The draft as the manager holds the keys now.
    void dropDraft();
    void setMessage(const QString& text);
    void updateRecorder();

    SettingsPageContext& context_;
    ShortcutManager& manager_;
    ShortcutDraft draft_;
    std::map<AppCommand, QPushButton*> chips_;
    std::map<AppCommand, QPushButton*> resets_;
    std::map<AppCommand, QPushButton*> clears_;
    std::map<std::string, QPushButton*> presets_;
    QLabel* message_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    KeyComboRecorder* recorder_ = nullptr;
    // Set while the page goes: it reports nothing to the window then.
    bool leaving_ = false;
    ScopedConnection commitWatch_;
    ScopedConnection revertWatch_;
};

} // namespace ferno
