#pragma once

// A private caches and application-support folder per test, steps with
// pixel payloads of a chosen size, and a small document whose undo actions
// can be watched.

#include "base/AtomicFile.h"
#include "base/Date.h"
#include "history/HistoryFileFormat.h"
#include "history/HistoryManager.h"
#include "history/SerializableHistoryEntry.h"
#include "model/Artwork.h"
#include "platform/compression/Lzfse.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace ferno::spilltest {

namespace fs = std::filesystem;

// Points FERNO_CACHE_HOME and FERNO_DATA_HOME at a fresh folder of this test.
class TempHome {
public:
    TempHome()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path()
            / ("ferno-spill-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
        fs::remove_all(root);
        fs::create_directories(root);
        remember("FERNO_CACHE_HOME", root / "cache");
        remember("FERNO_DATA_HOME", root / "data");
    }
    ~TempHome()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    fs::path root;

private:
    void remember(const std::string& name, const fs::path& value) { environment_.set(name, value.string()); }
    test::ScopedEnvironment environment_;
};

inline std::shared_ptr<AppSettings> makeSettings()
{
    return std::make_shared<AppSettings>(std::make_shared<InMemoryDefaultsStore>());
}

// A one-row rectangle delta of width pixels, old colour 0, new colour value.
inline HistoryPayload boxPayload(
    std::int64_t width, std::uint8_t value = 0xFF, std::int64_t x = 0, std::int64_t layerIndex = 0)
{
    BoundingBoxDelta undo {
        x, 0, width, 1, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * 4, 0), layerIndex, 0};
    BoundingBoxDelta redo = undo;
    redo.pixels.assign(redo.pixels.size(), value);
    return HistoryPayload(HistoryPayload::BoundingBox {std::move(undo), std::move(redo)});
}

inline SerializableHistoryEntry makeEntry(const std::string& name, std::int64_t width = 4)
{
    SerializableHistoryEntry entry;
    entry.id = Uuid::random();
    entry.actionName = name;
    entry.iconName = "pencil";
    entry.priority = 50;
    entry.category = HistoryActionCategory::pixelChange;
    entry.timestamp = Date {800000000.5}; // whole milliseconds survive the file
    entry.payload = boxPayload(width);
    return entry;
}

inline HistoryFileFormat::DecodedHistoryFile decodeSpillFile(const fs::path& path)
{
    const std::string bytes = readFile(path);
    const auto stream = lzfse::decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), std::size_t(1) << 30);
    return HistoryFileFormat::decode(stream);
}

inline HistoryFileFormat::DecodedHistoryFile decodeHistoryFile(const fs::path& path)
{
    const std::string bytes = readFile(path);
    return HistoryFileFormat::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

inline std::size_t fileCount(const fs::path& folder)
{
    std::error_code error;
    fs::directory_iterator items(folder, error);
    if (error) return 0;
    return static_cast<std::size_t>(std::distance(items, fs::directory_iterator()));
}

// An 8 x 2 artwork with one layer whose cel in the only frame is transparent;
// the callbacks count how often an undo or redo stored the artwork.
struct Document {
    Artwork artwork;
    int updates = 0;

    Document()
    {
        artwork = Artwork::make(8, 2);
        Trace cel;
        cel.image = PixelBuffer(8, 2);
        artwork.frames[0].traces[artwork.layers[0].id] = cel;
    }

    HistoryManager::GetArtwork getter()
    {
        return [this] { return artwork; };
    }
    HistoryManager::UpdateArtwork updater()
    {
        return [this](Artwork changed) {
            artwork = std::move(changed);
            ++updates;
        };
    }
    std::uint8_t red(int x) const
    {
        const Trace* cel = artwork.frames[0].trace(artwork.layers[0].id);
        return cel->image.pixels()[static_cast<std::size_t>(x) * 4];
    }

    // A pencil dot at x: the document changes, then one step with its payload.
    void stroke(HistoryManager& history, int x, const std::string& name)
    {
        const HistoryPayload payload = boxPayload(1, 0xFF, x);
        const auto* data = payload.get<HistoryPayload::BoundingBox>();
        HistoryManager::applyBoundingBoxDelta(data->redo, artwork);
        auto get = getter();
        auto update = updater();
        history.record(
            name, "pencil", HistoryActionCategory::pixelChange, std::nullopt, payload,
            [get, update, payload, data] { HistoryManager::applyBoundingBoxDelta(get, data->undo, update); },
            [get, update, payload, data] { HistoryManager::applyBoundingBoxDelta(get, data->redo, update); });
    }
};

} // namespace ferno::spilltest
