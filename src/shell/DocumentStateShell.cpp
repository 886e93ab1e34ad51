/*
 * Answers the shell's questions about a document by forwarding each one to the document state or
 * its history manager. Nothing is cached here, so every answer reflects the state at the time of
 * the call.
 */
#include "shell/DocumentStateShell.h"

#include "documents/DocumentState.h"

namespace ferno {

Uuid DocumentStateShell::id() const { return state_->id(); }
bool DocumentStateShell::hasDocument() const { return state_->hasDocument(); }
bool DocumentStateShell::isDirty() const { return state_->isDirty(); }
std::optional<std::string> DocumentStateShell::documentName() const { return state_->documentName(); }

std::optional<std::string> DocumentStateShell::filePath() const
{
    // A document without a file URL gives no path, not an empty string.
    if (const auto& url = state_->fileURL()) return url->string();
    return std::nullopt;
}

bool DocumentStateShell::canUndo() const { return state_->historyManager().canUndo(); }
bool DocumentStateShell::canRedo() const { return state_->historyManager().canRedo(); }
void DocumentStateShell::undo() { state_->historyManager().undo(); }
void DocumentStateShell::redo() { state_->historyManager().redo(); }

} // namespace ferno
