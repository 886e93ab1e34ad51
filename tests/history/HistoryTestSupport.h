#pragma once

#include "history/HistoryManager.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ferno::testing {

// A spill store that keeps its books in memory; spills complete at once.
class FakeSpillStore final : public HistorySpillStore {
public:
    std::map<std::int64_t, std::int64_t> sizes;
    std::map<std::int64_t, std::string> spilled; // index to the spilled step's name
    std::vector<std::int64_t> spillOrder;
    int clearCount = 0;

    void recordEntrySize(std::int64_t index, std::int64_t byteCount) override { sizes[index] = byteCount; }
    void removeEntry(std::int64_t index) override
    {
        sizes.erase(index);
        spilled.erase(index);
    }
    void spillEntry(const SerializableHistoryEntry& entry, std::int64_t index) override
    {
        spilled[index] = entry.actionName;
        spillOrder.push_back(index);
        sizes.erase(index);
    }
    void reindexEntries(const std::map<std::int64_t, std::int64_t>& oldToNew) override
    {
        std::map<std::int64_t, std::int64_t> newSizes;
        std::map<std::int64_t, std::string> newSpilled;
        for (auto [k, v] : sizes)
            if (auto it = oldToNew.find(k); it != oldToNew.end()) newSizes[it->second] = v;
        for (auto& [k, v] : spilled)
            if (auto it = oldToNew.find(k); it != oldToNew.end()) newSpilled[it->second] = v;
        sizes = std::move(newSizes);
        spilled = std::move(newSpilled);
    }
    void clearAll() override
    {
        ++clearCount;
        sizes.clear();
        spilled.clear();
    }
    bool isSpilled(std::int64_t index) const override { return spilled.contains(index); }
    std::int64_t currentMemoryUsage() const override
    {
        std::int64_t sum = extraUsage;
        for (auto [k, v] : sizes) sum += v;
        return sum;
    }
    std::int64_t extraUsage = 0;
    std::int64_t otherDocumentsDiskBytes() const override { return otherDocuments; }
    std::int64_t otherDocuments = 0;
};

struct SettingsFixture {
    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();
    AppSettings settings {store};
};

// One open document as a value, with the accessors tools pass to the history.
struct Document {
    Artwork artwork;

    // A w x h canvas with `layers` layers and `frames` frames, each layer
    // holding a transparent cel in every frame.
    static Document make(int w, int h, int layers = 1, int frames = 1)
    {
        Document d;
        d.artwork = Artwork::make(w, h);
        for (int i = 1; i < layers; ++i) d.artwork.layers.push_back(ArtworkLayer::make("Layer", w, h));
        for (int i = 1; i < frames; ++i) d.artwork.frames.push_back(Frame {});
        for (auto& frame : d.artwork.frames)
            for (const auto& layer : d.artwork.layers) {
                Trace cel;
                cel.image = PixelBuffer(w, h);
                frame.traces[layer.id] = cel;
            }
        return d;
    }

    HistoryManager::GetArtwork get()
    {
        return [this] { return artwork; };
    }
    HistoryManager::UpdateArtwork update()
    {
        return [this](Artwork a) { artwork = std::move(a); };
    }

    Trace& cel(int layer, int frame)
    {
        return artwork.frames.at(static_cast<std::size_t>(frame))
            .traces.at(artwork.layers.at(static_cast<std::size_t>(layer)).id);
    }
    std::vector<std::uint8_t> bytes(int layer, int frame)
    {
        const auto p = cel(layer, frame).image.pixels();
        return {p.begin(), p.end()};
    }

    // Paints the pixels into the cel the way a tool does and returns the
    // changed-pixel records (old colour read before each write).
    std::vector<ChangedPixel> paint(
        int layer, int frame, const std::vector<std::pair<int, int>>& points, PixelColor color)
    {
        std::vector<ChangedPixel> records;
        PixelBuffer& image = cel(layer, frame).image;
        for (auto [x, y] : points) {
            records.push_back({x, y, image.pixelColor(x, y), color});
            image.writePixel(x, y, color);
        }
        image.advanceGeneration();
        return records;
    }
};

} // namespace ferno::testing
