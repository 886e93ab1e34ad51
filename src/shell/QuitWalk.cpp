#include "shell/QuitWalk.h"

#include "shell/ShellDocument.h"

#include <filesystem>

namespace ferno {

std::string quitPromptName(const ShellDocument& document)
{
    if (auto name = document.documentName()) return *name;
    if (auto path = document.filePath(); path && document.hasDocument())
        return std::filesystem::path(*path).stem().string();
    return "Untitled";
}

QuitReply confirmQuit(const std::function<std::vector<ShellDocument*>()>& documentsInOrder, QuitPrompts& prompts)
{
    prompts.commitTextEdits();
    std::vector<ShellDocument*> dirty;
    for (ShellDocument* doc : documentsInOrder()) {
        if (!doc) continue;
        // A transform still afloat is an edit: committed, it is asked about.
        if (DocumentState* state = doc->documentState()) commitHeldEdits(*state);
        if (doc->isDirty() && doc->hasDocument()) dirty.push_back(doc);
    }

    for (ShellDocument* doc : dirty) {
        prompts.showDocument(*doc);
        switch (prompts.askToSave(quitPromptName(*doc))) {
        case SaveCheckResponse::cancel: return QuitReply::cancel;
        case SaveCheckResponse::discard: continue;
        case SaveCheckResponse::save:
            // A failed save never loses work: the quit stops with the document dirty.
            if (prompts.save(*doc) != SaveBeforeClose::saved) return QuitReply::cancel;
            break;
        }
    }
    return QuitReply::terminate;
}

} // namespace ferno
