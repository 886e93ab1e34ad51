#pragma once

// An editor session over one artwork, with the services a benchmark's views
// and commands reach: a manual scheduler, a notification centre, in-memory
// settings and key bindings, and the command routes.

#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "documents/DocumentState.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "shell/ShortcutManager.h"

#include <memory>

namespace ferno::bench {

struct BenchSession {
    ManualScheduler scheduler;
    NotificationCenter center;
    AppSettings settings {std::make_shared<InMemoryDefaultsStore>()};
    InMemoryDefaultsStore keys;
    CommandRoutes routes;
    ShortcutManager shortcuts {keys, center};

    // A new document holding the artwork, past its load grace, in a session.
    std::shared_ptr<EditorSession> open(Artwork artwork, BackgroundWorker* tasks = nullptr)
    {
        DocumentEnvironment env;
        env.scheduler = &scheduler;
        env.settings = &settings;
        env.notifications = &center;
        auto state = std::make_shared<DocumentState>(std::move(env));
        state->loadNewArtwork(std::move(artwork), std::nullopt);
        scheduler.advance(DocumentState::loadGracePeriod);
        scheduler.runPending();
        EditorServices services;
        services.scheduler = &scheduler;
        services.notifications = &center;
        services.settings = &settings;
        services.routes = &routes;
        services.shortcuts = &shortcuts;
        services.tasks = tasks;
        return EditorSession::make(state, services);
    }
};

} // namespace ferno::bench
