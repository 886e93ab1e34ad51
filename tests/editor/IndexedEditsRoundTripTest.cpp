// Edits of an indexed artwork survive saving and reopening through the
// document path; an opened artwork shows what it was saved with, whichever
// of its palettes its planes were made for; and a swatch edit after a stroke
// repaints only the swatch's pixels.

#include "EditorTestSupport.h"

#include "editor/PaletteSync.h"
#include "formats/ArtworkFileCodec.h"
#include "formats/ArtworkFileFormat.h"
#include "history/BackgroundWorker.h"
#include "model/ColorModeConverter.h"
#include "model/PaletteIndexPlanes.h"
#include "model/PixelWrite.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ferno;
using namespace ferno::editortest;

namespace {

constexpr PixelColor red {255, 0, 0, 255};
constexpr PixelColor green {0, 255, 0, 255};
constexpr PixelColor blue {0, 0, 255, 255};
constexpr PixelColor clear {0, 0, 0, 0};

// A 4 x 2 indexed artwork, every pixel red, over the palette red, green, blue.
Artwork indexedArtwork()
{
    Artwork artwork = Artwork::make(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) artwork.setPixel(0, x, y, red);
    artwork.palettes = {Palette("Indexed", {red, green, blue})};
    artwork.activePaletteIndex = 0;
    EXPECT_TRUE(ColorModeConverter::convertToIndexed(artwork, artwork.palettes[0]));
    artwork.colorMode = ColorMode::indexed;
    return artwork;
}

std::vector<PixelColor> pixelsOf(const Artwork& artwork)
{
    std::vector<PixelColor> out;
    const Uuid layer = artwork.layers[0].id;
    for (int y = 0; y < artwork.height; ++y)
        for (int x = 0; x < artwork.width; ++x) out.push_back(artwork.pixel(layer, x, y));
    return out;
}

struct Writer {
    const char* name;
    std::function<void(Artwork&)> write;
};

// Each way pixels reach a cel: the tool protocol, a batch, an in-place edit
// (fills, effects), new content for the cel (pastes, rasterised effects) and
// a command storing a whole cel.
const std::vector<Writer>& writers()
{
    static const std::vector<Writer> list {
        {"tool stroke",
            [](Artwork& a) {
                a.prepareActiveCel(0);
                a.writePixel(0, 1, 0, green);
                a.writePixel(0, 2, 1, blue);
                a.commitActiveCelChange(0, false);
            }},
        {"eraser stroke",
            [](Artwork& a) {
                a.prepareActiveCel(0);
                a.writePixel(0, 0, 0, clear);
                a.writePixel(0, 3, 1, clear);
                a.commitActiveCelChange(0, false);
            }},
        {"batch",
            [](Artwork& a) {
                const std::vector<PixelWrite> batch {{0, 1, green}, {3, 0, blue}};
                a.setPixels(0, batch);
            }},
        {"in-place edit",
            [](Artwork& a) {
                a.mutateActiveCelImage(0, [](PixelBuffer& image) {
                    auto bytes = image.mutablePixels();
                    for (std::size_t i = 0; i < 8; i += 4) {
                        bytes[i] = 0;
                        bytes[i + 1] = 255;
                        bytes[i + 2] = 0;
                    }
                    image.includeInMutationDirtyRect(PixelRect {0, 0, 1, 0});
                });
            }},
        {"new content",
            [](Artwork& a) {
                std::vector<std::uint8_t> rgba(4 * 2 * 4, 0);
                for (std::size_t i = 0; i < rgba.size(); i += 4) {
                    rgba[i + 2] = 255;
                    rgba[i + 3] = 255;
                }
                a.replaceActiveCelPixels(0, rgba);
            }},
        {"whole cel",
            [](Artwork& a) {
                Trace cel = a.activeCel(a.layers[0].id);
                cel.image.writePixel(2, 0, green);
                cel.image.advanceGeneration();
                a.setActiveCel(std::move(cel), a.layers[0].id);
            }},
    };
    return list;
}

} // namespace

TEST(IndexedEditsRoundTrip, EveryWriterSurvivesSaveAndReopen)
{
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        EditorFixture f;
        f.load(indexedArtwork());
        f.edit(writer.write);
        const std::vector<PixelColor> drawn = pixelsOf(f.artwork());
        ASSERT_NE(drawn, pixelsOf(indexedArtwork()));

        const auto path = f.env.file("indexed.frn");
        f.state->writeAs(path);

        auto reopened = f.env.makeState();
        reopened->load(path);
        f.env.scheduler.advance(DocumentState::loadGracePeriod);
        // Showing the document leaves its indexed cels as they were saved.
        PaletteSync(*reopened, f.tools, f.palettes).syncDocumentPalette();
        EXPECT_EQ(pixelsOf(reopened->shownArtwork()), drawn);
        EXPECT_FALSE(reopened->isDirty());
    }
}

TEST(IndexedEditsRoundTrip, AFileWithLaggingPlanesOpensWithItsPixels)
{
    // Planes written by a build that did not keep them in step: the pixels
    // hold the strokes, the plane still names red everywhere.
    EditorFixture f;
    Artwork artwork = indexedArtwork();
    const Uuid layer = artwork.layers[0].id;
    PixelBuffer& image = artwork.frames[0].trace(layer)->image;
    const auto plane = *image.pixelIndices();
    image.writePixel(1, 1, blue);
    image.writePixel(2, 1, clear);
    image.setPixelIndices(plane);
    // The reader hands over the artwork exactly as such a file holds it.
    ArtworkFileCodec codec = ArtworkFileCodec::standard();
    codec.decode = [artwork](std::span<const std::uint8_t>) { return artwork; };
    const auto path = f.env.file("old.frn");
    // Bytes that begin as an artwork file does: the rest is the codec's.
    doctest::writeBytes(path, {'b', 'v', 'x', '2', 1, 2, 3});
    DocumentEnvironment environment = f.env.environment();
    environment.document.codec = &codec;
    auto state = std::make_shared<DocumentState>(environment);
    state->load(path);
    PaletteSync(*state, f.tools, f.palettes).syncDocumentPalette();
    EXPECT_EQ(state->shownArtwork().pixel(layer, 1, 1), blue);
    EXPECT_EQ(state->shownArtwork().pixel(layer, 2, 1), clear);
    EXPECT_EQ(state->shownArtwork().pixel(layer, 0, 1), red);
}

TEST(IndexedEditsRoundTrip, AFileWhosePlaneIsForAnotherOfItsPalettesOpensAsSaved)
{
    // 8 x 4: palette "Eight" (30i, 40, 200) names the pixels, Eight[(x + y)
    // mod 8], and the plane was made against it; "Many" (i mod 256, 56, 66),
    // 300 colours, is the active palette.
    Artwork artwork = Artwork::make(8, 4);
    std::vector<PixelColor> eight, many;
    for (int i = 0; i < 8; ++i) eight.push_back({std::uint8_t(30 * i), 40, 200, 255});
    for (int i = 0; i < 300; ++i) many.push_back({std::uint8_t(i % 256), 56, 66, 255});
    std::vector<std::uint8_t> plane;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            artwork.setPixel(0, x, y, eight[std::size_t((x + y) % 8)]);
            plane.push_back(std::uint8_t((x + y) % 8 + 1));
        }
    artwork.frames[0].trace(artwork.layers[0].id)->image.setPixelIndices(plane);
    artwork.palettes = {Palette("Eight", eight), Palette("Many", many)};
    artwork.activePaletteIndex = 1;
    artwork.colorMode = ColorMode::indexed;
    const std::vector<PixelColor> saved = pixelsOf(artwork);

    EditorTestEnvironment env;
    const auto path = env.documents.file("two palettes.frn");
    doctest::writeBytes(path, artworkFileFormat::encode(artwork));

    // Opened as the window opens a file: read into a state, then shown in an
    // editor session whose repaints run in turns of the main loop.
    auto state = env.documents.makeState();
    state->load(path);
    ManualWorker worker;
    EditorServices services = env.services();
    services.tasks = &worker;
    auto session = EditorSession::make(state, services);
    session->runSetup();
    for (int turn = 0; turn < 4; ++turn) {
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        worker.runAll();
    }
    EXPECT_EQ(pixelsOf(state->shownArtwork()), saved);
    EXPECT_FALSE(state->isDirty());

    // Saving writes what was opened.
    state->write();
    const Artwork reread = artworkFileFormat::decode(doctest::fileBytes(path));
    EXPECT_EQ(pixelsOf(reread), saved);

    // The plane still names the swatches: another palette chosen repaints
    // the pixels from it, and its undo brings back the pixels as saved.
    std::vector<PixelColor> other, fromOther;
    for (int i = 0; i < 8; ++i) other.push_back({200, std::uint8_t(20 * i), 10, 255});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) fromOther.push_back(other[std::size_t((x + y) % 8)]);
    PaletteLibrary& library = session->palettes();
    library.addPalette(Palette("Other", other));
    const auto settle = [&] {
        for (int turn = 0; turn < 4; ++turn) env.documents.scheduler.advance(0);
    };
    const auto& list = library.manager().palettes();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == "Other") library.manager().selectPalette(int(i));
    settle();
    EXPECT_EQ(pixelsOf(state->shownArtwork()), fromOther);
    EXPECT_EQ(state->historyManager().entries().back().actionName, "Choose Palette");
    state->historyManager().undo();
    settle();
    EXPECT_EQ(pixelsOf(state->shownArtwork()), saved);
    state->historyManager().redo();
    settle();
    EXPECT_EQ(pixelsOf(state->shownArtwork()), fromOther);
}

TEST(IndexedEditsRoundTrip, ASwatchEditAfterAStrokeRepaintsOnlyThatSwatch)
{
    EditorFixture f;
    f.load(indexedArtwork());
    f.palettes.addPalette(f.artwork().palettes[0]);
    f.palettes.selectPalette(f.palettes.palettes().size() - 1);
    // The stroke is still a live edit, not yet folded into the document.
    Artwork stroked = f.artwork();
    stroked.prepareActiveCel(0);
    stroked.writePixel(0, 1, 0, green);
    stroked.commitActiveCelChange(0, false);
    f.state->commitArtworkSilently(std::move(stroked));

    // Red becomes blue: the green stroke stays green.
    f.palettes.manager().setSwatchColor(blue, 0);
    PaletteSync(*f.state, f.tools, f.palettes).paletteColorEdited(0, blue);
    const Uuid layer = f.artwork().layers[0].id;
    EXPECT_EQ(f.artwork().pixel(layer, 1, 0), green);
    EXPECT_EQ(f.artwork().pixel(layer, 0, 0), blue);
    EXPECT_EQ(f.artwork().pixel(layer, 3, 1), blue);
}

TEST(PaletteIndexPlanes, SyncKeepsAChosenTwinSwatchAndNamesNewPixels)
{
    // A palette holding red twice: a pixel converted to the second red keeps it.
    const Palette palette("Twins", {red, green, red});
    PixelBuffer image(3, 1);
    image.writePixel(0, 0, red);
    image.writePixel(1, 0, red);
    convertToIndexed(image, palette);
    auto plane = *image.pixelIndices();
    plane[1] = 3; // the second red
    image.setPixelIndices(plane);
    image.writePixel(2, 0, green);
    image.writePixel(0, 0, clear);

    EXPECT_TRUE(syncPaletteIndices(image, palette));
    EXPECT_EQ(*image.pixelIndices(), (std::vector<std::uint8_t> {0, 3, 2}));
    EXPECT_FALSE(syncPaletteIndices(image, palette)); // in step: nothing changes
    PixelBuffer plain(2, 1);
    EXPECT_FALSE(syncPaletteIndices(plain, palette));
    EXPECT_FALSE(plain.hasPixelIndices());
}
