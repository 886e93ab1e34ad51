// The palette cards: New Palette, Unlock Palette and the export's file
// name and file.

#include "../editor/EditorTestSupport.h"

#include "base/AtomicFile.h"
#include "commands/PaletteCards.h"
#include "kit/ToastCenter.h"
#include "shell/FilePorts.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::editortest;

namespace {

// Answers as the file panel would, without opening one. An empty answer is what a cancelled panel
// returns, and the kept requests show whether the panel was asked, and with which name and title.
struct FakePanel final : FilePanel {
    std::optional<std::filesystem::path> answer;
    std::vector<FilePanelRequest> requests;
    std::optional<std::filesystem::path> run(const FilePanelRequest& request) override
    {
        requests.push_back(request);
        return answer;
    }
};

// A session over a 4 x 4 document whose services point at this fixture's own panel and toasts. The
// session is declared last, so it is made after them and its pointer is released before they are
// destroyed; keep that order.
struct PaletteCards {
    EditorTestEnvironment env;
    FakePanel panel;
    ToastCenter toasts {&env.documents.scheduler};
    std::shared_ptr<EditorSession> session;
    PaletteCards()
    {
        EditorServices services = env.services();
        services.filePanel = &panel;
        services.toasts = &toasts;
        session = EditorSession::make(env.documents.makeDocument(4, 4), services);
        // The tests count palettes from an empty library, without the built-ins.
        session->palettes().restorePalettes({}, std::nullopt);
    }
    PaletteLibrary& library() { return session->palettes(); }
};

// The colours differ by index: the low byte goes to red and the next one to green, so colour 300
// is red 44, green 1. Comparing two colour lists therefore notices a changed order, and a count of
// 0 gives a palette without colours.
Palette paletteOf(std::string name, std::size_t count, bool locked = false)
{
    std::vector<PixelColor> colors;
    for (std::size_t i = 0; i < count; ++i)
        colors.push_back(PixelColor {std::uint8_t(i), std::uint8_t(i >> 8), 0, 255});
    return Palette(std::move(name), std::move(colors), locked);
}

} // namespace

TEST(PaletteCards, NewPaletteTrimsTheNameAndKeepsAtMost4096Colours)
{
    PaletteCards p;
    Palette big = paletteOf("Big", 10);
    big.colors.resize(5000, PixelColor {1, 2, 3, 255}); // more than the initialiser keeps
    p.library().addPalette(big);
    const std::pair<const char*, const char*> names[] {{"  Warm \t", "Warm"}, {" \t ", "Untitled"}};
    for (const auto& [typed, made] : names) {
        // A created palette becomes the active one, so the source has to be chosen again. Without
        // this the second name would copy the first result, which is already down to 4096 colours,
        // and the limit would go untested.
        p.library().selectPalette(0);
        p.session->dialogs().newPaletteName.set(typed);
        p.session->dialogs().showNewPaletteDialog.set(true);
        createNewPalette(*p.session);
        const auto active = p.library().activePalette();
        ASSERT_TRUE(active);
        EXPECT_EQ(active->name, made);
        EXPECT_EQ(active->colors.size(), 4096u);
        EXPECT_FALSE(active->isLocked);
        EXPECT_NE(active->id, big.id);
        EXPECT_FALSE(p.session->dialogs().showNewPaletteDialog());
    }
    EXPECT_EQ(p.library().palettes()[0].colors.size(), 5000u); // the source is unchanged
}

TEST(PaletteCards, NoActivePaletteOnlyCloses)
{
    PaletteCards p;
    p.session->dialogs().showNewPaletteDialog.set(true);
    createNewPalette(*p.session);
    p.session->dialogs().showUnlockPaletteConfirm.set(true);
    unlockPaletteCopy(*p.session);
    EXPECT_TRUE(p.library().palettes().empty());
    EXPECT_FALSE(p.session->dialogs().showNewPaletteDialog());
    EXPECT_FALSE(p.session->dialogs().showUnlockPaletteConfirm());
}

TEST(PaletteCards, UnlockMakesAnEditableCopy)
{
    PaletteCards p;
    // Nothing selects this palette explicitly. The unlock works on the active palette, so the test
    // relies on addPalette making it active.
    p.library().addPalette(paletteOf("Retro", 4, true));
    unlockPaletteCopy(*p.session);
    ASSERT_EQ(p.library().palettes().size(), 2u);
    EXPECT_TRUE(p.library().palettes()[0].isLocked);
    const auto active = p.library().activePalette();
    EXPECT_EQ(active->name, "Retro (Copy)");
    EXPECT_FALSE(active->isLocked);
    EXPECT_EQ(active->colors, p.library().palettes()[0].colors);
    EXPECT_NE(active->id, p.library().palettes()[0].id);
}

TEST(PaletteCards, ExportFileNames)
{
    struct Case {
        const char* name;
        PaletteExportFormat format;
        const char* proposed;
    };
    // A blank name falls back to the palette's own, here Retro, while a name with nothing left
    // after cleaning, such as two dots, becomes Palette. Separators and leading dots are dropped,
    // so ../../etc/passwd ends as etcpasswd.gpl. The extension is matched by case: .GPL does not
    // count as .gpl, which is added after it.
    const Case cases[] {
        {"pixels", PaletteExportFormat::gpl, "pixels.gpl"},
        {"pixels.gpl", PaletteExportFormat::gpl, "pixels.gpl"},
        {"pixels.GPL", PaletteExportFormat::gpl, "pixels.GPL.gpl"},
        {"  ", PaletteExportFormat::gpl, "Retro.gpl"},
        {"", PaletteExportFormat::json, "Retro.json"},
        {" pixels \n", PaletteExportFormat::json, "pixels.json"},
        {"../../etc/passwd", PaletteExportFormat::gpl, "etcpasswd.gpl"},
        {"a\\b/c", PaletteExportFormat::json, "abc.json"},
        {"..", PaletteExportFormat::gpl, "Palette.gpl"},
    };
    for (const Case& k : cases) EXPECT_EQ(exportedPaletteFileName(k.name, k.format, "Retro"), k.proposed) << k.name;
}

TEST(PaletteCards, ExportWritesThroughThePanelAndToastsAFailure)
{
    PaletteCards p;
    const Palette palette = paletteOf("Retro", 3);
    const auto folder = p.env.documents.file("out");
    std::filesystem::create_directories(folder);

    // The panel has no answer yet, so this returns false; the request is recorded all the same,
    // with the extension already in the proposed name.
    EXPECT_FALSE(exportPaletteToFile(*p.session, palette, "pixels", PaletteExportFormat::gpl)); // cancelled
    ASSERT_EQ(p.panel.requests.size(), 1u);
    EXPECT_EQ(p.panel.requests[0].proposedName, "pixels.gpl");
    EXPECT_EQ(p.panel.requests[0].title, "Export Palette");

    p.panel.answer = folder / "pixels.gpl";
    EXPECT_TRUE(exportPaletteToFile(*p.session, palette, "pixels", PaletteExportFormat::gpl));
    EXPECT_EQ(readFile(folder / "pixels.gpl"), palette.gimpPaletteText());
    p.panel.answer = folder / "pixels.json";
    EXPECT_TRUE(exportPaletteToFile(*p.session, palette, "pixels", PaletteExportFormat::json));
    EXPECT_EQ(readFile(folder / "pixels.json"), palette.jsonData());

    EXPECT_FALSE(p.toasts.message());
    // The folder named missing is never created, so the write fails. The panel did give a path,
    // which makes this a failure with a toast and not a silent cancel.
    p.panel.answer = folder / "missing" / "pixels.gpl";
    EXPECT_FALSE(exportPaletteToFile(*p.session, palette, "pixels", PaletteExportFormat::gpl));
    ASSERT_TRUE(p.toasts.message());
    EXPECT_NE(p.toasts.message()->find("Could not export the palette"), std::string::npos);
}

// Import refuses a palette file without colours, so none is written: the
// export says why before it asks for a file, in both formats.
TEST(PaletteCards, APaletteWithoutColoursIsNotExported)
{
    for (const PaletteExportFormat format : {PaletteExportFormat::gpl, PaletteExportFormat::json}) {
        // Made anew for each format, so the toast of the first can't satisfy the checks of the
        // second.
        PaletteCards p;
        const Palette empty = paletteOf("Empty", 0);
        const auto folder = p.env.documents.file("out");
        std::filesystem::create_directories(folder);
        // A usable answer is ready, so an export that did reach the panel would be recorded and
        // could write this file.
        p.panel.answer = folder / "empty.palette";
        EXPECT_FALSE(exportPaletteToFile(*p.session, empty, "empty", format));
        EXPECT_TRUE(p.panel.requests.empty());
        EXPECT_FALSE(std::filesystem::exists(folder / "empty.palette"));
        ASSERT_TRUE(p.toasts.message());
        EXPECT_EQ(*p.toasts.message(), emptyPaletteExportMessage);
    }
}
