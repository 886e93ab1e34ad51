/*
 * Checks that posting the palette structure change brings an indexed artwork's pixel indices in
 * line with the swatch order of the library's active palette. The fixture loads an artwork and
 * then alters only the library, so an indexed artwork disagrees with it until the post arrives.
 * Planes and the artwork's palette have to change together and return together on undo, because an
 * index means nothing without the order it was built against. The reindex must leave artworks in
 * other colour modes alone, and do nothing when the library is empty.
 */
#include "../editor/EditorTestSupport.h"

#include "commands/DocumentJob.h"
#include "commands/PaletteReindexCommand.h"
#include "documents/CommandNames.h"
#include "editor/CommandFrame.h"
#include "editor/PaletteSync.h"
#include "history/HistoryManager.h"
#include "model/PaletteIndexPlanes.h"
#include "shell/PaletteLibrary.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;

constexpr PixelColor red {255, 0, 0, 255};
constexpr PixelColor green {0, 255, 0, 255};
constexpr PixelColor blue {0, 0, 255, 255};

// A 2 x 1 indexed artwork of two frames: red|blue in frame 0, blue|red in
// frame 1, planes built against red, green, blue, the artwork's palette.
// The window's library then moves that palette's swatches to blue, red,
// green, as the palette panel does, without choosing another palette.
struct ReindexFixture {
    EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    Palette original {"Three", {red, green, blue}};
    Palette moved {"Three", {blue, red, green}};

    explicit ReindexFixture(ColorMode mode = ColorMode::indexed)
    {
        registerPaletteReindexCommand(env.routes);
        session = env.makeSession(2, 1);
        env.focused = session->id();
        Artwork artwork = Artwork::make(2, 1);
        artwork.colorMode = mode;
        artwork.frames.push_back(artwork.frames[0]);
        // The copied frame refers to the same layers as frame 0 but needs an id of its own to be
        // told apart from it.
        artwork.frames[1].id = Uuid::random();
        const Uuid layer = artwork.layers[0].id;
        const std::vector<std::pair<PixelColor, PixelColor>> pictures {{red, blue}, {blue, red}};
        for (std::size_t f = 0; f < 2; ++f) {
            Trace trace;
            trace.image = PixelBuffer(2, 1);
            trace.image.writePixel(0, 0, pictures[f].first);
            trace.image.writePixel(1, 0, pictures[f].second);
            // Only indexed artwork gets planes; in the other modes plane() returns an empty list.
            if (mode == ColorMode::indexed) convertToIndexed(trace.image, original);
            artwork.frames[f].traces[layer] = trace;
        }
        // The shared id makes this the same palette with its swatches reordered, and the loop
        // below finds the library's entry by it.
        moved.id = original.id;
        artwork.palettes = {original};
        artwork.activePaletteIndex = 0;
        session->document().loadNewArtwork(std::move(artwork), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        PaletteLibrary& library = session->palettes();
        std::vector<Palette> palettes = library.palettes();
        for (Palette& p : palettes)
            if (p.id == original.id) p = moved;
        // The active index is passed back unchanged, so the choice of palette stays and only the
        // swatch order differs.
        library.restorePalettes(palettes, library.activeIndex());
    }
    const Artwork& art() const { return CommandFrame(*session).artwork(); }
    std::vector<std::uint8_t> plane(std::size_t frame) const
    {
        const Trace* trace = art().frames[frame].trace(art().layers[0].id);
        return trace && trace->image.pixelIndices() ? *trace->image.pixelIndices() : std::vector<std::uint8_t> {};
    }
    void post() { env.center().post(std::string(command::paletteStructureChanged)); }
};

TEST(PaletteReindexCommand, EveryFrameIsRenumberedAsOneStepThatUndoes)
{
    ReindexFixture f;
    // Indices count swatches from 1: red, green, blue are 1, 2, 3, so red|blue is {1, 3}. Moving
    // the swatches in the library has not renumbered anything yet.
    ASSERT_EQ(f.plane(0), (std::vector<std::uint8_t> {1, 3}));
    ASSERT_EQ(f.plane(1), (std::vector<std::uint8_t> {3, 1}));
    // Counted after the load, so the later check sees just what the post adds.
    const std::size_t steps = f.session->history().entries().size();

    f.post();
    // Entry k names swatch k - 1 of blue, red, green.
    EXPECT_EQ(f.plane(0), (std::vector<std::uint8_t> {2, 1}));
    EXPECT_EQ(f.plane(1), (std::vector<std::uint8_t> {1, 2}));
    ASSERT_TRUE(activeArtworkPalette(f.art()).has_value());
    EXPECT_EQ(activeArtworkPalette(f.art())->colors, f.moved.colors);
    ASSERT_EQ(f.session->history().entries().size(), steps + 1);
    EXPECT_EQ(f.session->history().entries().back().actionName, "Reindex Colors");

    // One undo has to return planes and palette together: {1, 3} read against blue, red, green
    // would show blue|green instead of red|blue.
    f.session->history().undo();
    EXPECT_EQ(f.plane(0), (std::vector<std::uint8_t> {1, 3}));
    EXPECT_EQ(f.plane(1), (std::vector<std::uint8_t> {3, 1}));
    EXPECT_EQ(activeArtworkPalette(f.art())->colors, f.original.colors);
    f.session->history().redo();
    EXPECT_EQ(f.plane(1), (std::vector<std::uint8_t> {1, 2}));
}

TEST(PaletteReindexCommand, OtherModesAndAMissingPaletteChangeNothing)
{
    for (ColorMode mode : {ColorMode::rgba, ColorMode::grayscale}) {
        ReindexFixture f(mode);
        // The panel's move already reached the artwork's palette (it holds
        // no indices to follow); the reindex adds nothing.
        EXPECT_EQ(activeArtworkPalette(f.art())->colors, f.moved.colors);
        const std::size_t steps = f.session->history().entries().size();
        const bool dirty = f.session->document().isDirty();
        // A copy, since art() returns a reference and the comparison below needs the state from
        // before the call.
        const Artwork before = f.art();
        EXPECT_FALSE(reindexToActivePalette(*f.session));
        EXPECT_EQ(f.session->history().entries().size(), steps);
        EXPECT_EQ(f.session->document().isDirty(), dirty);
        EXPECT_TRUE(sameDocumentContent(f.art(), before));
    }
    ReindexFixture f;
    // Without an active palette there is no order to follow, so the call returns false and the
    // indices stay.
    f.session->palettes().restorePalettes({}, std::nullopt);
    EXPECT_FALSE(reindexToActivePalette(*f.session));
    EXPECT_EQ(f.plane(0), (std::vector<std::uint8_t> {1, 3}));
}

} // namespace
} // namespace ferno
