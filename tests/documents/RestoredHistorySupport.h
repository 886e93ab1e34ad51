#pragma once

// A document file of 32 x 32 pixels with a drawn layer over a tilemap
// layer, drawn on with pencil dots that record their steps as the canvas
// does, and saved with its history.

#include "DocumentTestSupport.h"

#include "formats/ArtworkFileCodec.h"
#include "history/SavedHistory.h"

#include <gtest/gtest.h>

namespace ferno::doctest {

inline constexpr std::uint32_t dotColour = 0xFF0000FFu;

// 32 x 32 with a drawn layer over a tilemap layer of 4 x 4 tiles, the
// drawn layer active.
inline Artwork paintedArtwork()
{
    Artwork artwork = Artwork::make(32, 32);
    Trace cel;
    cel.image = PixelBuffer(32, 32);
    artwork.frames[0].traces[artwork.layers[0].id] = cel;
    artwork.addTilemapLayer(std::nullopt, 4, 4);
    artwork.activeLayerIndex = 0;
    return artwork;
}

inline std::uint32_t pixelAt(const Artwork& artwork, int x)
{
    return artwork.pixel(artwork.layers[0].id, x, 0).packed();
}

// One pencil dot at x as the canvas makes it: the document takes the pixel,
// then the step records the box with actions over the shown artwork.
inline void dot(DocumentState& state, int x)
{
    Artwork art = state.shownArtwork();
    const BoundingBoxDelta undo {x, 0, 1, 1, {0, 0, 0, 0}, 0, 0};
    BoundingBoxDelta redo = undo;
    redo.pixels = {0xFF, 0x00, 0x00, 0xFF};
    const HistoryPayload payload(HistoryPayload::BoundingBox {undo, redo});
    HistoryManager::applyBoundingBoxDelta(redo, art);
    FernoFileDocument document = state.artwork();
    document.artwork = std::move(art);
    state.clearSilentArtwork(std::move(document));
    DocumentState* s = &state;
    const auto* data = payload.get<HistoryPayload::BoundingBox>();
    auto get = [s] { return s->shownArtwork(); };
    auto set = [s](Artwork a) {
        FernoFileDocument d = s->artwork();
        d.artwork = std::move(a);
        s->clearSilentArtwork(std::move(d));
    };
    state.historyManager().record(
        "Pencil", "pencil", HistoryActionCategory::pixelChange, std::nullopt, payload,
        [=] { HistoryManager::applyBoundingBoxDelta(get, data->undo, set); },
        [=] { HistoryManager::applyBoundingBoxDelta(get, data->redo, set); });
}

struct RestoredHistory : ::testing::Test {
    DocumentTestEnvironment env;
    fs::path path = env.file("tiles.frn");

    RestoredHistory()
    {
        env.settings->setPersistSessionHistory(true);
        writeBytes(path, ArtworkFileCodec::standard().encode(paintedArtwork()));
    }

    // Dots at x = 0 .. count-1, the last `undone` of them undone, saved.
    void drawAndSave(int count, int undone)
    {
        auto first = env.makeState(false);
        first->load(path);
        env.scheduler.advance(DocumentState::loadGracePeriod);
        for (int x = 0; x < count; ++x) dot(*first, x);
        for (int i = 0; i < undone; ++i) first->historyManager().undo();
        first->write();
        ASSERT_FALSE(first->isDirty());
    }
    fs::path historyFile() const
    {
        return HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(path));
    }
    std::shared_ptr<DocumentState> reopen(DocumentEnvironment e)
    {
        auto state = std::make_shared<DocumentState>(std::move(e));
        state->load(path);
        return state;
    }
    std::shared_ptr<DocumentState> reopen() { return reopen(env.environment(false)); }
};

} // namespace ferno::doctest
