// One brush, dither and gradient library for the whole program: documents
// share it, its folders are read on a worker and taken on the main thread,
// and nothing waits for them.

#include "LibraryTestSupport.h"

#include "base/Json.h"
#include "base/ManualScheduler.h"
#include "history/BackgroundWorker.h"
#include "libraries/LibraryFolder.h"
#include "libraries/PresetLibraries.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using librarytest::TempFolder;

BrushPreset colourTip(int w, int h)
{
    BrushPreset p;
    p.name = "Leaf";
    p.shape = "Custom";
    p.width = w;
    p.height = h;
    p.customPixels = std::vector<std::uint8_t>(std::size_t(w * h), 255);
    p.customColorPixels = std::vector<std::uint8_t>(std::size_t(w * h * 4), 90);
    return p;
}

TEST(PresetLibraries, DocumentsShareOneSetReadOnAWorker)
{
    TempFolder folder;
    const auto brushes = folder / "Brushes";
    std::filesystem::create_directories(brushes);
    const BrushPreset leaf = colourTip(5, 9);
    ASSERT_TRUE(library::writePresetFile(brushes / library::presetFileName(leaf.id), leaf));

    // A slot stored by an earlier version from that folder preset: the brush
    // size (6) taken as the grid of stamp bytes laid out on 5 x 9.
    auto store = std::make_shared<InMemoryDefaultsStore>();
    AppSettings settings(store);
    BrushPreset older = leaf;
    older.width = older.height = 6;
    Json slots = Json::array();
    slots.push_back(Json::object());
    for (int i = 1; i < ToolManager::slotCount; ++i) slots.push_back(nullptr);
    slots[0] = writeJson(older);
    store->set(ToolManager::tempBrushSlotsKey, dumpJson(slots));

    PresetLibraries::Options options;
    options.brushFolder = brushes;
    options.ditherFolder = folder / "Dither";
    options.gradientFolder = folder / "Gradients";
    options.defaults = store.get();
    options.readNow = false;
    auto libraries = std::make_shared<PresetLibraries>(std::move(options));
    ManualWorker worker;
    ManualScheduler scheduler;
    libraries->readInBackground(worker, scheduler);
    libraries->readInBackground(worker, scheduler); // once only
    EXPECT_EQ(worker.pendingCount(), 1u);

    ToolManager first(ToolManager::Services {.settings = &settings, .libraries = libraries});
    ToolManager second(ToolManager::Services {.settings = &settings, .libraries = libraries});
    EXPECT_EQ(&first.brushManager, &second.brushManager);
    EXPECT_EQ(&first.ditherManager, &libraries->dithers);
    EXPECT_FALSE(first.brushManager.preset(leaf.id)) << "nothing read on this thread";
    EXPECT_FALSE(first.tempBrushSlots()[0]) << "its grid is not known yet";

    int filled = 0;
    const auto id = libraries->filled.connect([&] { ++filled; });
    worker.runAll();
    EXPECT_FALSE(first.brushManager.preset(leaf.id)) << "taken on the main thread only";
    scheduler.advance(0);
    libraries->filled.disconnect(id);
    EXPECT_EQ(filled, 1);
    EXPECT_TRUE(libraries->isFilled());
    ASSERT_TRUE(second.brushManager.preset(leaf.id));
    // The older slot, mended from the preset it was stored from, in both documents.
    for (const ToolManager* m : {&first, &second}) {
        ASSERT_TRUE(m->tempBrushSlots()[0]);
        EXPECT_EQ(m->tempBrushSlots()[0]->width, 5);
        EXPECT_EQ(m->tempBrushSlots()[0]->height, 9);
        EXPECT_EQ(m->tempBrushSlots()[0]->customColorPixels, leaf.customColorPixels);
    }
}

TEST(PresetLibraries, ALibraryGoneBeforeItsReadEndsTakesNothing)
{
    TempFolder folder;
    InMemoryDefaultsStore defaults;
    PresetLibraries::Options options;
    options.brushFolder = folder / "Brushes";
    options.defaults = &defaults;
    options.readNow = false;
    ManualWorker worker;
    ManualScheduler scheduler;
    {
        PresetLibraries libraries(std::move(options));
        libraries.readInBackground(worker, scheduler);
    }
    worker.runAll();
    scheduler.advance(0); // would crash or write into freed memory
    SUCCEED();
}

} // namespace
} // namespace ferno
