#pragma once

// A document state's surroundings for tests: a manual clock and scheduler,
// a private notification centre, in-memory settings, a hand-run save
// worker, and private caches and application-support folders.

#include "../history/SpillTestSupport.h"

#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "documents/DocumentState.h"
#include "history/BackgroundWorker.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace ferno::doctest {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct DocumentTestEnvironment {
    spilltest::TempHome home;
    ManualScheduler scheduler;
    NotificationCenter center;
    std::shared_ptr<AppSettings> settings = spilltest::makeSettings();
    ManualWorker saveWorker;
    std::vector<fs::path> recent;

    DocumentEnvironment environment(bool backgroundSave = true)
    {
        DocumentEnvironment env;
        env.scheduler = &scheduler;
        env.settings = settings.get();
        env.notifications = &center;
        env.saveWorker = backgroundSave ? &saveWorker : nullptr;
        env.noteRecentDocument = [this](const fs::path& path) { recent.push_back(path); };
        return env;
    }
    std::shared_ptr<DocumentState> makeState(bool backgroundSave = true)
    {
        return std::make_shared<DocumentState>(environment(backgroundSave));
    }
    // A state holding a fresh artwork, past its load grace period.
    std::shared_ptr<DocumentState> makeDocument(int width = 4, int height = 4)
    {
        auto state = makeState();
        state->loadNewArtwork(Artwork::make(width, height), std::nullopt);
        scheduler.advance(DocumentState::loadGracePeriod);
        return state;
    }
    fs::path file(const std::string& name) const { return home.root / name; }
};

inline void writeBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The artwork with one pixel of the first layer's cel in the active frame set.
inline Artwork withPixel(Artwork artwork, int x, std::uint32_t colour)
{
    artwork.setPixel(0, x, 0, PixelColor::fromPacked(colour));
    return artwork;
}

} // namespace ferno::doctest
