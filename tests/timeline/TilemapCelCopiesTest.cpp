// A tilemap layer draws its cels from their tile grids, so every timeline
// command that copies a cel's picture must copy its grid too: a duplicate,
// an unlinked copy or a linked partner shows what its source shows.

#include "TimelineTestSupport.h"

#include "commands/LayerCommands.h"
#include "commands/TilemapCommands.h"
#include "commands/TimelineToolbarCommands.h"
#include "documents/DialogState.h"
#include "render/FlattenFrame.h"
#include "timeline/TraceCelMenu.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using timelinetest::TimelineFixture;

// Layer 0 of the fixture (every frame's cel holds its own opaque pixel)
// converted to a tilemap layer of 4 x 4 tiles, as the Layers panel does it.
void convertToTilemap(TimelineFixture& f)
{
    ASSERT_TRUE(openConvertToTilemap(*f.session, 0));
    f.session->dialogs().tilemapTileWidth.set(4);
    f.session->dialogs().tilemapTileHeight.set(4);
    ASSERT_TRUE(applyTilemapFromImage(*f.session));
    ASSERT_TRUE(f.art().layers[0].isTilemap);
}

void choose(TimelineFixture& f, int layer, int frame, const std::string& title)
{
    for (const StyledMenuRow& row : traceCelMenu(*f.session, *f.timeline, layer, frame))
        if (row.title == title && row.action) return row.action();
    ADD_FAILURE() << "no row " << title;
}

bool isBlank(const std::vector<std::uint8_t>& rgba)
{
    return std::all_of(rgba.begin(), rgba.end(), [](std::uint8_t b) { return b == 0; });
}

// Frame 1's cel made a shared copy of frame 0's, as linking the layer does.
void shareFrame0(TimelineFixture& f)
{
    f.edit([](Artwork& a) {
        const Uuid layer = a.layers[0].id;
        Trace shared = *a.frames[0].trace(layer);
        shared.id = Uuid::random();
        shared.isShared = true;
        shared.sharedSourceID = a.frames[0].trace(layer)->id;
        a.frames[1].traces[layer] = shared;
    });
}

TEST(TilemapCelCopies, TheCopyShowsWhatItsSourceShows)
{
    const struct {
        const char* command;
        int source, copy; // frames
        void (*prepare)(TimelineFixture&);
        void (*run)(TimelineFixture&);
    } cases[] = {
        {"Duplicate Trace", 1, 2, nullptr, [](TimelineFixture& f) { choose(f, 0, 1, "Duplicate Trace"); }},
        {"Unlink This Trace (shared cel)", 0, 1, shareFrame0,
            [](TimelineFixture& f) { choose(f, 0, 1, "Unlink This Trace"); }},
        {"toolbar Unlink", 0, 1, shareFrame0,
            [](TimelineFixture& f) {
                f.edit([](Artwork& a) { a.selectedTraceCoordinates = {{0, 1}}; });
                ASSERT_TRUE(unlinkSelectedTraces(*f.session));
            }},
        {"Link Traces", 0, 1, nullptr,
            [](TimelineFixture& f) {
                f.edit([](Artwork& a) { a.selectedTraceCoordinates = {{0, 0}, {0, 1}}; });
                f.timeline->linkSelectedTraces();
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        TimelineFixture f(2, 1, 1);
        convertToTilemap(f);
        if (c.prepare) c.prepare(f);
        const std::vector<std::uint8_t> source = flattenFrame(c.source, f.art());
        ASSERT_FALSE(isBlank(source));
        const auto steps = f.history().currentIndex();

        c.run(f);
        ASSERT_EQ(f.history().currentIndex(), steps + 1);
        ASSERT_GT(int(f.art().frames.size()), c.copy);
        const Trace* copy = f.cel(0, c.copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(flattenFrame(c.copy, f.art()), source) << "the copy draws its source's tiles";
        EXPECT_EQ(copy->tilesetID, f.cel(0, c.source)->tilesetID);

        // Undo and redo bring the copy's grid back and forth with it.
        f.history().undo();
        f.history().redo();
        EXPECT_EQ(flattenFrame(c.copy, f.art()), source);
    }
}

// Duplicate Layer of a tilemap layer is a tilemap layer of the same tiles:
// with the source hidden, every frame shows what it showed.
TEST(TilemapCelCopies, ADuplicatedTilemapLayerIsATilemapLayerOfTheSameTiles)
{
    TimelineFixture f(2, 1, 1);
    convertToTilemap(f);
    const std::vector<std::uint8_t> frame0 = flattenFrame(0, f.art());
    const std::vector<std::uint8_t> frame1 = flattenFrame(1, f.art());
    ASSERT_TRUE(duplicateLayerAt(*f.session, 0));
    ASSERT_EQ(f.art().layers.size(), 2u);
    const ArtworkLayer& source = f.art().layers[0];
    const ArtworkLayer& copy = f.art().layers[1];
    EXPECT_NE(copy.id, source.id);
    EXPECT_TRUE(copy.isTilemap);
    EXPECT_EQ(copy.tilesetID, source.tilesetID);
    EXPECT_EQ(copy.tileWidth, source.tileWidth);
    EXPECT_EQ(copy.tileHeight, source.tileHeight);
    EXPECT_EQ(copy.gridWidth, source.gridWidth);
    EXPECT_EQ(copy.gridHeight, source.gridHeight);
    f.edit([](Artwork& a) { a.layers[0].isVisible = false; });
    EXPECT_EQ(flattenFrame(0, f.art()), frame0);
    EXPECT_EQ(flattenFrame(1, f.art()), frame1);
}

} // namespace
} // namespace ferno
