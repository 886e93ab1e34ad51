// The colour-mode sheet: the radio rows and their descriptions, the palette
// browser's pick marking Indexed, OK only for a new mode, and Ctrl+Escape.

#include "ui/window/ColorModeSheet.h"
#include "../../editor/EditorTestSupport.h"
#include "base/ManualScheduler.h"
#include "commands/ColorModeSheetRules.h"
#include "history/BackgroundWorker.h"
#include "libraries/PaletteManager.h"
#include "support/QtTestApp.h"
#include "ui/kit/BrowserChrome.h"
#include "ui/kit/FernoDialog.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/panels/browsers/PaletteBrowserView.h"
#include "ui/panels/browsers/PresetBrowserFrame.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace ferno;

namespace {

// Every colour is the same, because these tests tell palettes apart by name and colour count
// alone. The count must not be negative, as it is cast to an unsigned size.
Palette named(std::string name, int colors)
{
    return Palette(std::move(name), std::vector<PixelColor>(std::size_t(colors), PixelColor {1, 2, 3, 255}));
}

// Works on the sheet's state alone, with no widgets: what counts as a change, what each
// description says and what a confirm would hand on.
TEST(ColorModeSheetRules, ChangesDescriptionsAndChoices)
{
    auto s = ColorModeSheetState::open(ColorMode::rgba, std::nullopt);
    EXPECT_FALSE(s.hasChanges());
    EXPECT_EQ(s.description(ColorMode::indexed), "Limited color palette (select a palette below)");
    s.markMode(ColorMode::grayscale);
    s.dither = DitherOption::bayer4;
    EXPECT_TRUE(s.hasChanges());
    // Away from Indexed the choice carries no palette, but it does carry the dithering.
    EXPECT_EQ(s.choice(), (ColorModeSheetState::Choice {ColorMode::grayscale, std::nullopt, DitherOption::bayer4}));
    s.pickPalette(named("P", 32));
    EXPECT_EQ(s.pendingMode, ColorMode::indexed) << "a pick marks Indexed";
    EXPECT_EQ(s.description(ColorMode::indexed), "Limited color palette \u2014 P (32 colors)");
    // Marking the mode the sheet opened with undoes the change, and the palette P picked above is
    // left out of the choice because the mode is no longer Indexed.
    s.markMode(ColorMode::rgba);
    EXPECT_FALSE(s.hasChanges());
    EXPECT_FALSE(s.choice().palette);

    // An indexed artwork: no dithering; a palette pick alone is no change.
    auto indexed = ColorModeSheetState::open(ColorMode::indexed, named("Own", 4));
    EXPECT_FALSE(indexed.showsDithering());
    // The pick marks Indexed, which is already the artwork's mode, so there is still nothing to
    // confirm.
    indexed.pickPalette(named("Other", 8));
    EXPECT_FALSE(indexed.hasChanges());
}

// Opens the real sheet in a card host over a plain window and records in applied whatever the
// sheet hands on. The callbacks it registers capture this, so a harness must stay where it was
// built and not be copied or moved.
struct SheetHarness {
    // Members are initialised in the order they are declared, so this has to stay above window: a
    // QWidget needs the application to exist. The comma expression calls qtApp() and then yields
    // true.
    bool app = (test::qtApp(), true); // before the first widget
    ManualScheduler scheduler;
    DialogState dialogs;
    QWidget window;
    PaletteManager library;
    // Declared after the scheduler, the dialog state, the window and the library, so it is
    // destroyed before them.
    std::unique_ptr<CardHost> host;
    std::vector<std::tuple<ColorMode, std::optional<Palette>, DitherOption>> applied;

    explicit SheetHarness(ColorMode current, std::optional<Palette> artwork = std::nullopt)
    {
        window.resize(900, 900);
        window.show();
        library.addPalette(named("Sixteen", 16));
        host = std::make_unique<CardHost>(dialogs, scheduler, &window);
        ColorModeSheetSources sources;
        // The sources are callbacks that the sheet calls when it needs the value; current and
        // artwork are captured by value because the constructor's arguments are gone by the time a
        // test reopens the sheet.
        sources.currentMode = [current] { return current; };
        sources.artworkPalette = [artwork] { return artwork; };
        sources.library = [this] { return &library; };
        sources.scheduler = &scheduler;
        host->setBuilder(DialogCard::colorMode,
            colorModeSheetBuilder(std::move(sources), [this](ColorMode m, std::optional<Palette> p, DitherOption d) {
                applied.emplace_back(m, std::move(p), d);
            }));
        // Set after the builder is registered, so the first card to show is the sheet and not the
        // host's placeholder. The sheet is therefore already open when the constructor returns.
        dialogs.showColorModeSheet.set(true);
    }
    FernoDialog* dialog() { return host->dialog(); }
    // Needs an open card: dialog() is null once the sheet has closed.
    PaletteBrowserView* browser() { return dialog()->findChild<PaletteBrowserView*>(); }
    // Searches the rows now in the browser at each call, so a test need not keep a row pointer
    // across a search or a pick. Returns null for a name that the search has filtered out; with
    // duplicate names the first row wins.
    PaletteBrowserRowView* row(const std::string& name)
    {
        for (auto* r : browser()->rows())
            if (r->row().palette.name == name) return r;
        return nullptr;
    }
    // Clicks near the row's lower edge, 6 above its bottom. A missing row fails the assertion,
    // which leaves this method only; the calling test goes on.
    void choose(const std::string& name)
    {
        PaletteBrowserRowView* r = row(name);
        ASSERT_TRUE(r) << name;
        const QPointF at(20, r->height() - 6);
        test::sendMouse(r, QEvent::MouseButtonPress, at);
        test::sendMouse(r, QEvent::MouseButtonRelease, at);
    }
    // Finds a mode's row by its "mode" property, which holds the enum's number, since the mode
    // rows share one object name.
    QWidget* row(ColorMode mode)
    {
        for (QWidget* w : dialog()->findChildren<QWidget*>(QStringLiteral("colorModeRow")))
            if (w->property("mode").toInt() == int(mode)) return w;
        return nullptr;
    }
};

TEST(ColorModeSheet, OkOnlyForANewModeAndItHandsTheChoiceOn)
{
    SheetHarness h(ColorMode::rgba);
    ASSERT_TRUE(h.dialog());
    EXPECT_FALSE(h.dialog()->isConfirmEnabled()) << "disabled at open";
    // Grayscale is marked first, so that the palette pick further down has another new mode to
    // override.
    QWidget* gray = h.row(ColorMode::grayscale);
    ASSERT_TRUE(gray);
    test::sendMouse(gray, QEvent::MouseButtonPress, {30, 10});
    test::sendMouse(gray, QEvent::MouseButtonRelease, {30, 10});
    EXPECT_TRUE(h.dialog()->isConfirmEnabled());
    // Picking a palette moves the mark to Indexed.
    h.choose("Sixteen");
    auto* description = h.row(ColorMode::indexed)->findChild<QLabel*>(QStringLiteral("colorModeDescription"));
    EXPECT_EQ(description->text(), QStringLiteral("Limited color palette \u2014 Sixteen (16 colors)"));
    h.dialog()->confirm();
    // Exactly one report, carrying the mode and palette last marked; the confirm also clears the
    // flag, which closes the sheet.
    ASSERT_EQ(h.applied.size(), 1u);
    EXPECT_EQ(std::get<0>(h.applied[0]), ColorMode::indexed);
    EXPECT_EQ(std::get<1>(h.applied[0])->name, "Sixteen");
    EXPECT_FALSE(h.dialogs.showColorModeSheet.get());
}

// The Indexed row holds the library's palette browser: 400 high, no "No
// Palette", the artwork's own palette marked at first; its search narrows
// the rows, and a row chosen there is marked and is what OK hands on.
TEST(ColorModeSheet, ThePaletteBrowserSearchesMarksAndHandsOnTheChoice)
{
    Palette own = named("Own Twelve", 12);
    SheetHarness h(ColorMode::rgba, own);
    // The harness has already opened the sheet with only "Sixteen" in its library, so these
    // palettes arrive after that card was built.
    h.library.addPalette(own);
    h.library.addPalette(named("Desert Dusk", 8));
    h.library.addPalette(named("Deep Sea", 6));
    // Clearing and setting the flag again closes that card and builds a new one, which reads the
    // library and the artwork's palette afresh.
    h.dialogs.showColorModeSheet.set(false);
    h.dialogs.showColorModeSheet.set(true);
    ASSERT_TRUE(h.dialog());
    PaletteBrowserView* browser = h.browser();
    ASSERT_TRUE(browser);
    // The card shows at once, not through the fading effect, which let the
    // canvas show through the browser's list.
    h.scheduler.advance(0.05);
    // Asserted and not just expected, because the next line goes through the pointer.
    ASSERT_TRUE(h.dialog()->card()->graphicsEffect());
    EXPECT_FALSE(h.dialog()->card()->graphicsEffect()->isEnabled());
    EXPECT_EQ(browser->height(), 400);
    EXPECT_FALSE(browser->noPaletteRow());
    ASSERT_TRUE(h.row("Own Twelve"));
    EXPECT_TRUE(h.row("Own Twelve")->row().isSelected) << "the artwork's palette marked";
    EXPECT_FALSE(h.row("Desert Dusk")->row().isSelected);
    // The rows and their strips stay inside the card.
    for (PaletteBrowserRowView* r : browser->rows())
        EXPECT_LE(r->mapTo(h.dialog()->card(), QPoint(r->width(), 0)).x(), h.dialog()->card()->width());

    // The search ignores case: "de" finds "Desert Dusk" and "Deep Sea" and drops "Sixteen" and
    // "Own Twelve". The two stay in the order in which they were added.
    QTest::keyClicks(browser->frame()->searchField()->lineEdit(), QStringLiteral("de"));
    std::vector<std::string> shown;
    for (auto* r : browser->rows()) shown.push_back(r->row().palette.name);
    EXPECT_EQ(shown, (std::vector<std::string> {"Desert Dusk", "Deep Sea"}));
    // "Deep Sea" is the second match, so a sheet that merely took the first row left by the search
    // would fail here.
    h.choose("Deep Sea");
    EXPECT_TRUE(h.row("Deep Sea")->row().isSelected);
    EXPECT_FALSE(h.row("Desert Dusk")->row().isSelected);
    auto* description = h.row(ColorMode::indexed)->findChild<QLabel*>(QStringLiteral("colorModeDescription"));
    EXPECT_EQ(description->text(), QStringLiteral("Limited color palette \u2014 Deep Sea (6 colors)"));
    EXPECT_TRUE(h.dialog()->isConfirmEnabled());
    h.dialog()->confirm();
    ASSERT_EQ(h.applied.size(), 1u);
    EXPECT_EQ(std::get<0>(h.applied[0]), ColorMode::indexed);
    ASSERT_TRUE(std::get<1>(h.applied[0]));
    EXPECT_EQ(std::get<1>(h.applied[0])->name, "Deep Sea");
}

// As the window builds it: the palette chosen in the sheet's browser is the
// palette the artwork is converted to.
TEST(ColorModeSheet, APaletteChosenInTheBrowserConvertsTheArtwork)
{
    test::qtApp();
    editortest::EditorTestEnvironment env;
    ManualWorker worker;
    EditorServices services = env.services();
    // Replaced before the session is made, so that the session's background work goes to the
    // worker this test runs by hand.
    services.tasks = &worker;
    auto session = EditorSession::make(env.documents.makeDocument(4, 4), services);
    env.focused = session->id();
    PaletteManager& library = session->palettes().manager();
    library.addPalette(Palette("Two Greys", {{10, 10, 10, 255}, {200, 200, 200, 255}}));
    library.addPalette(Palette("Three Reds", {{90, 0, 0, 255}, {160, 0, 0, 255}, {250, 0, 0, 255}}));
    env.documents.scheduler.advance(0);

    QWidget window;
    window.resize(900, 900);
    window.show();
    DialogState dialogs;
    CardHost host(dialogs, env.documents.scheduler, &window);
    // The callbacks hold the session weakly, so the card host does not keep it alive.
    std::weak_ptr<EditorSession> weak = session;
    ColorModeSheetSources sources;
    sources.currentMode = [weak] { return weak.lock()->document().document().artwork.colorMode; };
    // The artwork offers no palette, so the one it ends up with can only come from the pick in the
    // browser.
    sources.artworkPalette = [] { return std::optional<Palette>(); };
    // The library belongs to the session, which is declared before the host and so outlives it.
    sources.library = [&library] { return &library; };
    sources.scheduler = &env.documents.scheduler;
    host.setBuilder(DialogCard::colorMode,
        colorModeSheetBuilder(std::move(sources), [weak](ColorMode mode, std::optional<Palette> p, DitherOption d) {
            if (auto s = weak.lock()) convertColorMode(*s, mode, std::move(p), d);
        }));
    dialogs.showColorModeSheet.set(true);
    ASSERT_TRUE(host.dialog());
    auto* browser = host.dialog()->findChild<PaletteBrowserView*>();
    ASSERT_TRUE(browser);
    QTest::keyClicks(browser->frame()->searchField()->lineEdit(), QStringLiteral("reds"));
    // "reds" must leave a single row, which makes taking rows()[0] below certain to mean "Three
    // Reds".
    ASSERT_EQ(browser->rows().size(), 1u);
    PaletteBrowserRowView* reds = browser->rows()[0];
    test::sendMouse(reds, QEvent::MouseButtonPress, QPointF(20, reds->height() - 6));
    test::sendMouse(reds, QEvent::MouseButtonRelease, QPointF(20, reds->height() - 6));
    host.dialog()->confirm();
    // The conversion needs the scheduler and the worker in turn: this lets work posted by the
    // confirm run, runAll() does the background part, and the second advance lets its result reach
    // the document. The clock itself does not move.
    env.documents.scheduler.advance(0);
    worker.runAll();
    env.documents.scheduler.advance(0);
    const Artwork& art = session->document().document().artwork;
    EXPECT_EQ(art.colorMode, ColorMode::indexed);
    // The index is optional, so it is checked before it is used to look up the palette. The name
    // and the 3 colours rule out "Two Greys", the other palette added.
    ASSERT_TRUE(art.activePaletteIndex);
    EXPECT_EQ(art.palettes[std::size_t(*art.activePaletteIndex)].name, "Three Reds");
    EXPECT_EQ(art.palettes[std::size_t(*art.activePaletteIndex)].colors.size(), 3u);
}

TEST(ColorModeSheet, PlainEscapeKeepsItCtrlEscapeCancelsWithoutReporting)
{
    SheetHarness h(ColorMode::indexed);
    ASSERT_TRUE(h.dialog());
    EXPECT_FALSE(h.dialog()->findChild<QWidget*>(QStringLiteral("colorModeDither"))) << "no dithering when indexed";
    // Sent to the card, as if it had the keyboard focus; the flag staying set shows that the sheet
    // is still open.
    test::sendKey(h.dialog()->card(), Qt::Key_Escape);
    EXPECT_TRUE(h.dialogs.showColorModeSheet.get());
    test::sendKey(h.dialog()->card(), Qt::Key_Escape, {}, Qt::ControlModifier);
    EXPECT_FALSE(h.dialogs.showColorModeSheet.get());
    // Cancelling clears the flag without calling the apply callback, so nothing is recorded.
    EXPECT_TRUE(h.applied.empty());
}

} // namespace
