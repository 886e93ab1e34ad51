/*
 * Each close check runs in a fixed order: held edits are committed, the dirty flag is read, one
 * answer covers the whole list, and saves run synchronously before a tab goes. Callbacks in
 * CloseQuestions may be empty; an empty prompt or file chooser counts as a cancel, so the document
 * stays open.
 */
#include "documents/DocumentCloseFlow.h"

#include "documents/DocumentState.h"
#include "documents/TabManager.h"
#include "formats/DocumentFile.h"

namespace ferno {

void commitHeldEdits(DocumentState& state)
{
    if (state.commitPendingEdits) state.commitPendingEdits();
}

SaveBeforeClose saveBeforeClose(DocumentState& state, const CloseQuestions& questions)
{
    std::optional<std::filesystem::path> target = state.fileURL();
    if (!target) {
        target = questions.chooseFile ? questions.chooseFile(state.proposedSaveFile(".frn")) : std::nullopt;
        if (!target) return SaveBeforeClose::cancelled;
    }
    try {
        // Other exception types pass through to the caller, which also stops the close.
        state.writeAs(*target);
        return SaveBeforeClose::saved;
    } catch (const DocumentSaveError& e) {
        if (questions.reportFailure) questions.reportFailure(e.what());
        return SaveBeforeClose::failed;
    }
}

namespace {

// The answer to one "Unsaved Changes" question about the named document,
// then the saves it asks for; true when the close may go on.
bool answerAndSave(const std::string& name, const std::vector<DocumentState*>& dirty, const CloseQuestions& questions)
{
    const SaveCheckResponse answer = questions.askToSave ? questions.askToSave(name) : SaveCheckResponse::cancel;
    switch (answer) {
    case SaveCheckResponse::cancel:
        return false;
    case SaveCheckResponse::discard:
        return true;
    case SaveCheckResponse::save:
        break;
    }
    // With three dirty documents and a cancel at the second, the first stays saved, the third is
    // not tried and the window stays open.
    for (DocumentState* state : dirty)
        if (saveBeforeClose(*state, questions) != SaveBeforeClose::saved) return false;
    return true;
}

} // namespace

bool confirmDocumentClose(DocumentState& state, const CloseQuestions& questions)
{
    // A transform still afloat is an edit the question must count.
    commitHeldEdits(state);
    if (!state.isDirty()) return true;
    return answerAndSave(state.displayName(), {&state}, questions);
}

bool confirmWindowClose(const std::vector<std::shared_ptr<DocumentState>>& states, const CloseQuestions& questions)
{
    std::vector<DocumentState*> dirty;
    for (const auto& state : states) {
        if (!state) continue;
        commitHeldEdits(*state);
        if (state->isDirty()) dirty.push_back(state.get());
    }
    if (dirty.empty()) return true;
    return answerAndSave(dirty.front()->displayName(), dirty, questions);
}

bool closeTabWithSaveCheck(TabManager& tabs, const Uuid& tabID, const CloseQuestions& questions)
{
    const DocumentTab* tab = tabs.tab(tabID);
    if (!tab) return false;
    // Sharing ownership keeps the state alive while the prompts run, whatever happens to the tab
    // meanwhile.
    const std::shared_ptr<DocumentState> state = tab->state;
    if (state && state->hasDocument()) {
        if (!confirmDocumentClose(*state, questions)) return false;
        // Must follow the check: a discarded document is still dirty here and a saved one clean,
        // and the history's fate depends on that flag.
        state->keepOrDropSavedHistory();
    }
    tabs.closeTab(tabID);
    return true;
}

} // namespace ferno
