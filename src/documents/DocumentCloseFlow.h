#pragma once

// Closing a tab or a window that holds unsaved changes: ask, then save,
// discard or stay. The questions are the UI's (the "Unsaved Changes" prompt,
// a save panel for ".frn"); the rules are here.
//
// A close never loses work: when a save fails, the user is told, the
// document stays open and dirty, and the close stops (so do a cancelled
// prompt and a cancelled save panel). A saved history is kept beside a
// document only when its file holds what the history ends in: a document
// whose edits were discarded has its saved history deleted.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/SaveCheckResponse.h"

namespace ferno {

class DocumentState;
class TabManager;
class Uuid;

struct CloseQuestions {
    // "Unsaved Changes" about the named document.
    std::function<SaveCheckResponse(const std::string& documentName)> askToSave;
    // Where to save an untitled document; none when the user cancels. The
    // proposal is a file name, in its folder when the document has one.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& proposedFile)> chooseFile;
    // Why a save failed, for the user.
    std::function<void(const std::string& message)> reportFailure;
};

enum class SaveBeforeClose { saved, cancelled, failed };

// Commits what the document's editor holds outside the history (a lifted
// transform that changed something, an open text), so the unsaved-changes
// check counts it; a transform left as it was records nothing.
void commitHeldEdits(DocumentState& state);

// Writes a document before it closes: to its file, or to a file the user
// chooses (proposing its name with ".frn", in the folder of the picture it
// came from). A failure is reported.
SaveBeforeClose saveBeforeClose(DocumentState& state, const CloseQuestions& questions);

// The check before one document closes: true when it may close now. A clean
// document closes without a question.
bool confirmDocumentClose(DocumentState& state, const CloseQuestions& questions);

// The check before a window closes: one question, named after the first
// dirty document in tab order; "save" saves every dirty document in order
// and stops at the first that is not saved.
bool confirmWindowClose(const std::vector<std::shared_ptr<DocumentState>>& states, const CloseQuestions& questions);

// Closes one tab of the window after the check: false (and nothing closed)
// when the user cancelled or a save failed. A tab without a document closes
// at once.
bool closeTabWithSaveCheck(TabManager& tabs, const Uuid& tabID, const CloseQuestions& questions);

} // namespace ferno
