#pragma once

// One open document for driving tools without a window: the artwork, a real
// undo history whose stroke preparation runs on a hand-driven background
// queue and lands through a hand-driven main queue, a seeded random source,
// and a builder of the context each input event gets. Tests, benchmarks and
// other drivers link it.

#include "base/ManualScheduler.h"
#include "history/BackgroundWorker.h"
#include "history/HistoryManager.h"
#include "model/Artwork.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "tools/RandomSource.h"
#include "tools/Tool.h"
#include "tools/ToolContext.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ferno::testing {

class ToolHarness {
public:
    explicit ToolHarness(Artwork artwork = Artwork::make(16, 16), std::uint64_t seed = 1);
    ToolHarness(const ToolHarness&) = delete;
    ToolHarness& operator=(const ToolHarness&) = delete;

    // ---- The document ------------------------------------------------------
    // The document's artwork. Throws std::logic_error while a tool holds it
    // (between takeArtwork and updateArtwork).
    Artwork& artwork();
    bool isLent() const { return lent_; }

    HistoryManager& history() { return *history_; }
    AppSettings& settings() { return settings_; }
    ManualScheduler& mainQueue() { return mainQueue_; }
    ManualWorker& backgroundQueue() { return backgroundQueue_; }
    SeededRandomSource& random() { return random_; }

    // ---- Contexts ------------------------------------------------------------
    // The settings every new context starts from (colours, zoom, ink,
    // symmetry, ...); its artwork and callbacks are filled in per event.
    ToolContext& defaults() { return defaults_; }
    // A fresh context for one event: a copy of the document's artwork and
    // callbacks into this document.
    ToolContext context();

    // The view point at the centre of a pixel under the defaults' zoom and offset.
    Point viewPoint(std::int64_t px, std::int64_t py) const;

    // ---- Gestures (pixel coordinates) ----------------------------------------
    void press(Tool& tool, std::int64_t px, std::int64_t py);
    void drag(Tool& tool, std::int64_t px, std::int64_t py);
    void release(Tool& tool, std::int64_t px, std::int64_t py);
    // Press at the first point, drag through the rest, release at the last;
    // a single point is a click.
    void stroke(Tool& tool, const std::vector<PixelPoint>& points);

    // Runs background jobs and main-queue tasks until neither has work.
    void settle();
    void undo();
    void redo();

    // ---- What the tools did ---------------------------------------------------
    std::vector<std::string> warnings;
    std::vector<Uuid> invalidatedTextLayers;
    int updateCount = 0;
    int takeCount = 0;

private:
    std::shared_ptr<InMemoryDefaultsStore> store_;
    AppSettings settings_;
    ManualScheduler mainQueue_;
    ManualWorker backgroundQueue_;
    std::unique_ptr<HistoryManager> history_;
    SeededRandomSource random_;
    Artwork artwork_;
    bool lent_ = false;
    ToolContext defaults_;
};

} // namespace ferno::testing
