#pragma once

#include "documents/DocumentCloseFlow.h"

#include <functional>
#include <string>
#include <vector>

namespace ferno {

class ShellDocument;

// What quitting asks of the program, one document at a time.
class QuitPrompts {
public:
    virtual ~QuitPrompts() = default;
    // Commits a text edit still open in any window ("FernoTextToolAutoCommit").
    virtual void commitTextEdits() = 0;
    // Selects the document's tab and brings its window to the front.
    virtual void showDocument(ShellDocument& document) = 0;
    // The "Unsaved Changes" prompt about the named document.
    virtual SaveCheckResponse askToSave(const std::string& name) = 0;
    // Saves it: to its file, or to one the user picks. A failure is reported
    // to the user by the port; the document stays dirty.
    virtual SaveBeforeClose save(ShellDocument& document) = 0;
};

enum class QuitReply { terminate, cancel };

// The name a document is asked about: its given name (even empty), else its
// file's base name, else "Untitled".
std::string quitPromptName(const ShellDocument& document);

// Visits every dirty document that holds content, in window and tab order,
// and asks about each. Cancel, a cancelled save panel or a failed save stops
// the quit at once; "Don’t Save" goes on. The list is taken after text edits
// and lifted transforms are committed, so a document that the commit makes
// dirty is visited.
QuitReply confirmQuit(const std::function<std::vector<ShellDocument*>()>& documentsInOrder, QuitPrompts& prompts);

} // namespace ferno
