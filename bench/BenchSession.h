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

#include <filesystem>
#include <memory>

namespace ferno::bench {

struct BenchSession {
    ManualScheduler scheduler;
    NotificationCenter center;
    AppSettings settings {std::make_shared<InMemoryDefaultsStore>()};
    InMemoryDefaultsStore keys;
    CommandRoutes routes;
    ShortcutManager shortcuts {keys, center};

    DocumentEnvironment environment()
    {
        DocumentEnvironment env;
        env.scheduler = &scheduler;
        env.settings = &settings;
        env.notifications = &center;
        return env;
    }

    // A new document holding the artwork, past its load grace, in a session.
    std::shared_ptr<EditorSession> open(Artwork artwork, BackgroundWorker* tasks = nullptr)
    {
        auto state = std::make_shared<DocumentState>(environment());
        state->loadNewArtwork(std::move(artwork), std::nullopt);
        return edit(pastGrace(std::move(state)), tasks);
    }

    // A document opened from its file (with its saved history when the
    // settings keep it), past its load grace.
    std::shared_ptr<DocumentState> load(const std::filesystem::path& file)
    {
        auto state = std::make_shared<DocumentState>(environment());
        state->load(file);
        return pastGrace(std::move(state));
    }

    // A session editing the document.
    std::shared_ptr<EditorSession> edit(std::shared_ptr<DocumentState> state, BackgroundWorker* tasks = nullptr)
    {
        EditorServices services;
        services.scheduler = &scheduler;
        services.notifications = &center;
        services.settings = &settings;
        services.routes = &routes;
        services.shortcuts = &shortcuts;
        services.tasks = tasks;
        return EditorSession::make(std::move(state), services);
    }

private:
    std::shared_ptr<DocumentState> pastGrace(std::shared_ptr<DocumentState> state)
    {
        scheduler.advance(DocumentState::loadGracePeriod);
        scheduler.runPending();
        return state;
    }
};

} // namespace ferno::bench
