#pragma once

// Editors for tests, over the document tests' manual scheduler, private
// notification centre and in-memory settings: one open document with the
// objects an editor keeps beside it, or whole editor sessions with the
// command table and a focus the test sets.

#include "../documents/DocumentTestSupport.h"

#include "canvas/CanvasViewModel.h"
#include "canvas/input/ZoomGestureState.h"
#include "documents/DocumentNotifications.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorReactions.h"
#include "editor/EditorSession.h"
#include "settings/AppSettings.h"
#include "shell/PaletteLibrary.h"
#include "shell/ShortcutManager.h"
#include "tools/ToolManager.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferno::editortest {

inline ToolManager::Services toolServices(doctest::DocumentTestEnvironment& env)
{
    ToolManager::Services services;
    services.settings = env.settings.get();
    services.scheduler = &env.scheduler;
    return services;
}

struct EditorFixture {
    doctest::DocumentTestEnvironment env;
    std::shared_ptr<DocumentState> state = env.makeState();
    ToolManager tools {toolServices(env)};
    ZoomGestureState gesture {env.scheduler, env.center};
    CanvasViewModel canvas {*env.settings, env.scheduler, gesture};
    PaletteLibrary palettes;
    std::unique_ptr<EditorReactions> reactions;
    std::vector<std::string> revealed;

    // The tests count palettes from an empty library, without the built-ins.
    EditorFixture() { palettes.restorePalettes({}, std::nullopt); }

    // Loads the artwork as a new document, past its grace period.
    void load(Artwork artwork)
    {
        state->loadNewArtwork(std::move(artwork), std::nullopt);
        env.scheduler.advance(DocumentState::loadGracePeriod);
    }
    EditorReactions& react()
    {
        reactions = std::make_unique<EditorReactions>(*state, tools, canvas, palettes, *env.settings, env.center);
        reactions->revealPanel = [this](std::string_view title) { revealed.emplace_back(title); };
        return *reactions;
    }
    // Writes an edit of the shown artwork back, as a panel does.
    template <class Edit> void edit(Edit change)
    {
        FernoFileDocument document = state->artwork();
        change(document.artwork);
        state->clearSilentArtwork(std::move(document));
    }
    const Artwork& artwork() const { return state->shownArtwork(); }
};

// Records the posts of one notification name.
struct Posts {
    std::vector<Notification> seen;
    ScopedConnection connection;
    Posts(NotificationCenter& center, std::string_view name)
        : connection(center.observe(std::string(name), [this](const Notification& n) { seen.push_back(n); }))
    {
    }
};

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
