#pragma once

// One open document with the objects an editor keeps beside it: its tool
// manager, canvas view model and palette library, over the document tests'
// manual scheduler, private notification centre and in-memory settings.

#include "../documents/DocumentTestSupport.h"

#include "canvas/CanvasViewModel.h"
#include "canvas/input/ZoomGestureState.h"
#include "documents/DocumentNotifications.h"
#include "editor/EditorReactions.h"
#include "settings/AppSettings.h"
#include "shell/PaletteLibrary.h"
#include "tools/ToolManager.h"

#include <memory>
#include <string>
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

} // namespace ferno::editortest
