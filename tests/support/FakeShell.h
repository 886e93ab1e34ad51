/*
 * Lets menu and shortcut code run without windows or disk stores: test doubles record or hold
 * plain state, and a fixture wires them to real focus, shortcut and settings objects. A test sets
 * a document's public fields, opens a window on it, runs commands through the environment, then
 * reads the recorded calls. The documents belong to the test; the fixture only passes their
 * pointers on.
 */
#pragma once

// Fakes of the shell's ports for menu and shortcut tests.

#include "base/NotificationCenter.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "shell/FocusTracker.h"
#include "shell/MenuModel.h"
#include "shell/RecentFiles.h"
#include "shell/ShellDocument.h"
#include "shell/ShortcutManager.h"

#include <memory>
#include <string>
#include <vector>

namespace ferno::test {

struct FakeDocument : ShellDocument {
    Uuid documentId = Uuid::random();
    bool present = true;
    bool dirty = false;
    std::optional<std::string> name;
    std::optional<std::string> path;

    Uuid id() const override { return documentId; }
    bool hasDocument() const override { return present; }
    bool isDirty() const override { return dirty; }
    std::optional<std::string> documentName() const override { return name; }
    std::optional<std::string> filePath() const override { return path; }

    // Kept as 0 <= applied <= steps. With steps 3 and applied 1 both undo and redo are possible;
    // two redos reach 3, and a further one changes nothing.
    int applied = 0, steps = 0; // history position and length
    bool transforming = false;
    bool canUndo() const override { return applied > 0; }
    bool canRedo() const override { return applied < steps; }
    void undo() override { if (applied > 0) --applied; }
    void redo() override { if (applied < steps) ++applied; }
    bool isTransformActive() const override { return transforming; }
};

struct FakeServices : ShellServices {
    std::vector<std::string> calls;
    std::vector<Uuid> saved;

    void openNewWindow() override { calls.push_back("openNewWindow"); }
    void closeActiveWindow() override { calls.push_back("closeActiveWindow"); }
    void showSettings() override { calls.push_back("showSettings"); }
    void quit() override { calls.push_back("quit"); }
    void showAbout() override { calls.push_back("showAbout"); }
    void openWebPage(const std::string& url) override { calls.push_back("open " + url); }
    void beep() override { calls.push_back("beep"); }
    void saveDocument(ShellDocument& document) override
    {
        // Only logged: the document's dirty flag stays as the test set it.
        calls.push_back("save");
        saved.push_back(document.id());
    }
};

// A complete shell over in-memory stores: focus, shortcuts, notifications.
struct ShellFixture {
    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();
    AppSettings settings{store};
    NotificationCenter center;
    FocusTracker focus;
    ShortcutManager shortcuts{*store, center};
    FakeServices services;
    RecentDocuments recent{*store};
    RecentlyClosedFiles closed;
    // Built from the members above, so it must stay declared after them.
    MenuEnvironment env{focus, shortcuts, center, services, settings, recent, closed};

    // Asks for the focused document at each call, so the target follows later focus changes. It
    // captures this fixture's address.
    ShellFixture() { shortcuts.setTargetDocument([this] { return focus.focusedDocumentId(); }); }

    // A document window showing doc, made active.
    void openWindow(WindowId window, ShellDocument* doc)
    {
        // Activation comes last, when the window already has its document.
        focus.addWindow(window);
        focus.setFocusedDocument(window, doc);
        focus.activateWindow(window);
    }
};

} // namespace ferno::test
