// An artwork painted from a built-in palette, whose palette is then edited
// in the panel (which works on an editable copy) and converted to indexed
// colour against the edited palette, keeps every pixel through save and
// reopen: the file holds the palette its indices were made against.

#include "EditorTestSupport.h"

#include "commands/ColorModeCommands.h"
#include "editor/CommandFrame.h"
#include "editor/PaletteSync.h"
#include "history/BackgroundWorker.h"
#include "libraries/PaletteManager.h"
#include "libraries/PaletteSortOrder.h"
#include "shell/ShellDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

using namespace ferno;
using namespace ferno::editortest;

namespace {

constexpr PixelColor ochre {0x8A, 0x6F, 0x30, 255};

std::vector<PixelColor> pixelsOf(const Artwork& artwork)
{
    std::vector<PixelColor> out;
    const Uuid layer = artwork.layers[0].id;
    for (int y = 0; y < artwork.height; ++y)
        for (int x = 0; x < artwork.width; ++x) out.push_back(artwork.pixel(layer, x, y));
    return out;
}

} // namespace

TEST(IndexedAfterPaletteEdits, TheEditedPaletteIsWrittenWithTheIndicesMadeAgainstIt)
{
    EditorTestEnvironment env;
    ManualWorker worker;
    EditorServices services = env.services();
    services.tasks = &worker; // the conversion runs as a job, as in the window
    auto session = EditorSession::make(env.documents.makeDocument(8, 5), services);
    env.focused = session->id();
    PaletteManager& manager = session->palettes().manager();
    const auto found = std::ranges::find(manager.palettes(), std::string("Kiln32"), &Palette::name);
    ASSERT_NE(found, manager.palettes().end());
    const Palette kiln = *found;
    manager.selectPalette(int(found - manager.palettes().begin()));
    env.documents.scheduler.advance(0);

    // 32 pixels of the last Kiln32 colour, the rest of its first colours.
    Artwork art = session->document().document().artwork;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) art.setPixel(0, x, y, y < 4 ? ochre : kiln.colors[std::size_t(x)]);
    CommandFrame(*session).write(std::move(art));
    env.documents.scheduler.advance(0);

    // The panel's edits: add, delete, sort by hue, drag.
    manager.addSwatch(PixelColor {10, 200, 30, 255});
    env.documents.scheduler.advance(0);
    ASSERT_EQ(manager.activePalette()->name, "Kiln32 (Custom)");
    manager.selectedColorIndex.set(2);
    manager.removeSelectedSwatch();
    manager.sortActivePalette(PaletteSortOrder::hue, nullptr);
    manager.moveSwatch(0, 6);
    env.documents.scheduler.advance(0);
    const Palette edited = *manager.activePalette();
    ASSERT_NE(edited.colors, kiln.colors);

    // Color Mode… ▸ Indexed: the sheet starts from the artwork's palette,
    // which must be the one the panel shows.
    const auto sheetPalette = activeArtworkPalette(session->document().document().artwork);
    ASSERT_TRUE(sheetPalette);
    EXPECT_EQ(sheetPalette->colors, edited.colors);
    ASSERT_TRUE(convertColorMode(*session, ColorMode::indexed, sheetPalette, DitherOption::none));
    env.documents.scheduler.advance(0);
    worker.runAll();
    env.documents.scheduler.advance(0);
    const Artwork& converted = session->document().document().artwork;
    ASSERT_EQ(converted.colorMode, ColorMode::indexed);
    const std::vector<PixelColor> shown = pixelsOf(converted);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), ochre), 32);
    ASSERT_TRUE(converted.activePaletteIndex);
    const Palette& held = converted.palettes[std::size_t(*converted.activePaletteIndex)];
    EXPECT_EQ(held.colors, edited.colors);

    const auto path = env.documents.file("edited.frn");
    session->document().writeAs(path);
    env.documents.scheduler.advance(0);
    auto reopened = env.documents.makeState();
    reopened->load(path);
    env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    const Artwork& read = reopened->shownArtwork();
    ASSERT_TRUE(read.activePaletteIndex);
    const Palette& written = read.palettes[std::size_t(*read.activePaletteIndex)];
    EXPECT_EQ(written.colors, edited.colors);
    // Every written index names a swatch of the written palette.
    const auto* plane = read.frames[0].trace(read.layers[0].id)->image.pixelIndices();
    ASSERT_TRUE(plane);
    for (std::uint8_t entry : *plane) EXPECT_LE(entry, written.colors.size());
    // Shown as the editor shows an opened indexed artwork: repainted from its planes.
    PaletteSync(*reopened, session->toolManager(), session->palettes()).syncDocumentPalette();
    EXPECT_EQ(pixelsOf(reopened->shownArtwork()), shown);
}

TEST(IndexedAfterPaletteEdits, UndoAndRedoOfTheCopyAndTheConversionGiveThePicturesBack)
{
    EditorTestEnvironment env;
    auto session = EditorSession::make(env.documents.makeDocument(8, 8), env.services());
    env.focused = session->id();
    PaletteManager& manager = session->palettes().manager();
    const auto found = std::ranges::find(manager.palettes(), std::string("Kiln32"), &Palette::name);
    ASSERT_NE(found, manager.palettes().end());
    const Palette kiln = *found;

    Artwork art = session->document().document().artwork;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            art.setPixel(0, x, y,
                PixelColor {std::uint8_t(x * 31), std::uint8_t(y * 29), std::uint8_t(90 + x * y),
                    std::uint8_t(x < 4 ? 128 : 255)});
    CommandFrame(*session).write(std::move(art));
    env.documents.scheduler.advance(0);
    const std::vector<PixelColor> painted = pixelsOf(session->document().document().artwork);

    manager.selectPalette(int(found - manager.palettes().begin()));
    env.documents.scheduler.advance(0);
    manager.selectedColorIndex.set(0);
    manager.removeSelectedSwatch();
    env.documents.scheduler.advance(0);
    ASSERT_TRUE(convertColorMode(*session, ColorMode::indexed, std::nullopt, DitherOption::bayer2));
    env.documents.scheduler.advance(0);
    const std::vector<PixelColor> converted = pixelsOf(session->document().document().artwork);

    HistoryManager& history = session->history();
    int steps = 0;
    while (history.canUndo()) {
        session->shell().undo();
        env.documents.scheduler.advance(0);
        ++steps;
    }
    EXPECT_EQ(pixelsOf(session->document().document().artwork), painted);
    for (int i = 0; i < steps; ++i) {
        session->shell().redo();
        env.documents.scheduler.advance(0);
    }
    EXPECT_EQ(session->document().document().artwork.colorMode, ColorMode::indexed);
    EXPECT_EQ(pixelsOf(session->document().document().artwork), converted);
}

// An Indexed artwork dithered against Kiln32 (32 colours) takes Sweetie 16:
// the pixels whose index lies past 16 keep their Kiln32 colours. Each edit
// of the locked Sweetie 16 works on its copy (a move or a sort works in
// place); undone and redone, then the choice itself undone and redone,
// every state comes back as it was shown, in the window's order of work
// (the repaint one cel a turn).
TEST(IndexedAfterPaletteEdits, EditsOfAChosenBuiltInUndoAndRedoToThePicturesShown)
{
    const auto edits = std::to_array<std::pair<const char*, void (*)(PaletteManager&)>>({
        {"remove", [](PaletteManager& m) { m.removeSelectedSwatch(); }},
        {"add",
            [](PaletteManager& m) {
                m.addSwatch(PixelColor {10, 200, 30, 255});
            }},
        {"move", [](PaletteManager& m) { m.moveSwatch(0, 7); }},
        {"recolour",
            [](PaletteManager& m) {
                const PixelColor previous = m.activePalette()->colors[0];
                m.setSwatchColor(PixelColor {250, 10, 10, 255}, 0);
                m.recordSwatchEdit(0, previous);
            }},
        {"rename", [](PaletteManager& m) { m.renameSwatch(0, "Swatch 9"); }},
        {"sort", [](PaletteManager& m) { m.sortActivePalette(PaletteSortOrder::hue, nullptr); }},
    });
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        EditorTestEnvironment env;
        ManualWorker worker;
        EditorServices services = env.services();
        services.tasks = &worker;
        auto session = EditorSession::make(env.documents.makeDocument(8, 8), services);
        env.focused = session->id();
        const auto settle = [&] {
            for (int turn = 0; turn < 8; ++turn) {
                env.documents.scheduler.advance(0);
                worker.runAll();
            }
        };
        PaletteManager& manager = session->palettes().manager();
        const auto select = [&](const char* palette) {
            const auto found = std::ranges::find(manager.palettes(), std::string(palette), &Palette::name);
            ASSERT_NE(found, manager.palettes().end());
            manager.selectPalette(int(found - manager.palettes().begin()));
            settle();
        };
        select("Kiln32");
        Artwork art = session->document().document().artwork;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                art.setPixel(
                    0, x, y, PixelColor {std::uint8_t(x * 31), std::uint8_t(y * 29), std::uint8_t(90 + x * y), 255});
        CommandFrame(*session).write(std::move(art));
        settle();
        ASSERT_TRUE(convertColorMode(*session, ColorMode::indexed, std::nullopt, DitherOption::bayer2));
        settle();
        const auto shown = [&] {
            const Artwork& a = session->document().document().artwork;
            return std::make_pair(pixelsOf(a), activeArtworkPalette(a));
        };
        const auto converted = shown();
        select("Sweetie 16");
        const auto chosen = shown();
        ASSERT_EQ(chosen.second->name, "Sweetie 16");
        ASSERT_NE(chosen.first, converted.first);
        manager.selectedColorIndex.set(0);
        edit(manager);
        settle();
        const auto edited = shown();
        // A sort takes the document's palette along and renumbers its
        // cels: the pictures stay as they were.
        if (std::string_view(name) == "sort") {
            ASSERT_NE(edited.second, chosen.second);
            EXPECT_EQ(edited.first, chosen.first);
        } else {
            ASSERT_NE(edited, chosen);
        }

        HistoryManager& history = session->history();
        const auto move = [&](bool undo) {
            undo ? session->shell().undo() : session->shell().redo();
            settle();
        };
        move(true);
        EXPECT_EQ(shown(), chosen) << "the edit undone";
        move(true);
        EXPECT_EQ(shown(), converted) << "the choice undone";
        move(false);
        EXPECT_EQ(shown(), chosen) << "the choice redone";
        move(false);
        EXPECT_EQ(shown(), edited) << "the edit redone";
        EXPECT_FALSE(history.canRedo());
    }
}
