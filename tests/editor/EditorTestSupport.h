#pragma once

// Editor sessions over test documents: a manual scheduler, a private
// notification centre, the command table and a focus the test sets.

#include "../documents/DocumentTestSupport.h"

#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "settings/AppSettings.h"
#include "shell/ShortcutManager.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferno::editortest {

struct EditorTestEnvironment {
    doctest::DocumentTestEnvironment documents;
    CommandRoutes routes;
    ShortcutManager shortcuts {documents.settings->store(), documents.center};
    std::optional<Uuid> focused;
    std::vector<std::pair<Artwork, std::string>> opened;

    EditorServices services()
    {
        EditorServices s;
        s.scheduler = &documents.scheduler;
        s.notifications = &documents.center;
        s.settings = documents.settings.get();
        s.routes = &routes;
        s.shortcuts = &shortcuts;
        s.focusedDocumentID = [this] { return focused; };
        s.openArtwork = [this](Artwork artwork, std::optional<std::string> name) {
            opened.emplace_back(std::move(artwork), name.value_or(""));
        };
        return s;
    }
    std::shared_ptr<EditorSession> makeSession(int width = 4, int height = 4)
    {
        return EditorSession::make(documents.makeDocument(width, height), services());
    }
    NotificationCenter& center() { return documents.center; }
};

} // namespace ferno::editortest
