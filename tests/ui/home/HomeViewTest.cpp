// The home screen as a person uses it: the header's version line, Start's
// New Artwork and Open, the quick presets and their chooser, and Recent
// Work in both views with Clear, over a fake disk and a scripted panel.

#include "ui/home/HomeView.h"

#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "formats/ArtworkFileFormat.h"
#include "history/BackgroundWorker.h"
#include "libraries/PaletteManager.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "shell/RecentFiles.h"
#include "shell/home/HomeVersion.h"
#include "shell/home/QuickPresets.h"
#include "support/QtTestApp.h"
#include "support/ScriptedFilePanel.h"
#include "ui/dialogs/NewCanvasSheet.h"
#include "ui/home/HomeNetworkFeatures.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/FernoDialog.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/panels/browsers/PaletteBrowserView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace ferno {
namespace {

class FakeDisk final : public RecentFileSystem {
public:
    // Erasing a key makes a file vanish while the recent list still names it.
    std::map<std::string, std::vector<std::uint8_t>> files;
    bool exists(const std::filesystem::path& path) const override { return files.count(path.string()) > 0; }
    std::optional<std::vector<std::uint8_t>> read(
        const std::filesystem::path& path, std::uint64_t maxBytes) const override
    {
        const auto it = files.find(path.string());
        // A file over the limit gives the same empty result as a missing one; a file of exactly
        // maxBytes is still read.
        if (it == files.end() || it->second.size() > maxBytes) return std::nullopt;
        return it->second;
    }
};

// Keeps a record of what the view asks for in place of opening dialogs, and serves whatever
// release version the test sets.
class FakeNetwork final : public HomeNetworkFeatures {
public:
    // Setting this tells the view nothing. The test has to call releasesChanged() afterwards for
    // the version line to follow.
    std::optional<std::string> newest;
    int appearances = 0;
    std::vector<std::string> shown;
    std::optional<std::string> newestReleaseVersion() const override { return newest; }
    void appeared() override { ++appearances; }
    QWidget* makeWhatsNewBlock(QWidget* parent) override { return new QLabel(QStringLiteral("What's New"), parent); }
    // The three show methods share one list, so a test can check both which button led where and
    // the order of the calls.
    void showReleaseNotes(QWidget*) override { shown.push_back("release notes"); }
    void showSignUp(QWidget*) override { shown.push_back("sign up"); }
    void showFeedback(QWidget*) override { shown.push_back("feedback"); }
};

// The services point at these members and the callbacks capture this, so a host must not be moved
// or copied once make() has run.
struct HomeHost {
    QApplication& app = test::qtApp();
    ManualScheduler scheduler;
    NotificationCenter center;
    InMemoryDefaultsStore store;
    // Lies over the same store that the view gets as its defaults, so recent files and view
    // settings live side by side.
    RecentDocuments recents {store};
    ManualWorker worker;
    std::shared_ptr<FakeDisk> disk = std::make_shared<FakeDisk>();
    ferno::testing::ScriptedFilePanel panel;
    // Only an observer: the view's services hand the object over in a unique_ptr. Stays null
    // unless make(true) is used.
    FakeNetwork* network = nullptr;
    std::vector<std::pair<Artwork, std::optional<std::string>>> created;
    std::vector<std::filesystem::path> opened;
    std::unique_ptr<HomeView> view;
    PaletteManager palettes;
    std::optional<std::pair<double, double>> clipboard;

    // Whatever the view reads while it is built, such as stored presets and recent files, must be
    // in place before this call. The clipboard is asked through a callback and can change later.
    void make(bool withNetwork = false)
    {
        HomeView::Services services;
        services.scheduler = &scheduler;
        services.notifications = &center;
        // The one service that is not the host's own: these settings are shared by the whole
        // process, so a change made to them would reach other tests.
        services.settings = &AppSettings::shared();
        services.defaults = &store;
        services.filePanel = &panel;
        services.recents = &recents;
        services.worker = &worker;
        services.files = disk;
        services.home = "/home/ann";
        services.palettes = &palettes;
        services.clipboardImageSize = [this] { return clipboard; };
        // Without this factory the view has no network features, and its header buttons stay
        // disabled.
        if (withNetwork)
            services.makeNetworkFeatures = [this] {
                auto made = std::make_unique<FakeNetwork>();
                // The raw pointer is taken before ownership passes to the caller, as made is empty
                // after the return.
                network = made.get();
                return made;
            };
        HomeView::Handlers handlers;
        handlers.onCreate
            = [this](Artwork a, std::optional<std::string> name) { created.emplace_back(std::move(a), name); };
        handlers.onOpenFile = [this](const std::filesystem::path& file) { opened.push_back(file); };
        view = std::make_unique<HomeView>(std::move(services), std::move(handlers));
        view->resize(1200, 800);
        view->show();
        QApplication::processEvents();
    }
    // Writes a real encoded artwork, so the view finds the dimensions by reading the file and not
    // from the test. The file noted last is listed first.
    void addRecent(const std::string& path, int w, int h)
    {
        disk->files[path] = artworkFileFormat::encode(Artwork::make(w, h));
        recents.note(path);
    }
    // A dialog button activates after its press flash.
    void press(DialogButton* button)
    {
        test::sendMouse(button, QEvent::MouseButtonPress, QPointF(5, 5));
        test::sendMouse(button, QEvent::MouseButtonRelease, QPointF(5, 5));
        // The flash runs on the manual scheduler, so the button's action happens inside this call
        // and no real time is spent waiting.
        scheduler.advance(0.2);
    }
    // The worker runs first, so that whatever it hands to the scheduler is run in the same call;
    // Qt's own events come last.
    void settle()
    {
        worker.runAll();
        scheduler.runPending();
        QApplication::processEvents();
    }
};

TEST(HomeViewUi, TheVersionLineIsTheNewestReleaseElseTheBuilds)
{
    HomeHost host;
    host.make();
    EXPECT_EQ(host.view->versionLabel()->text().toStdString(), "Version " + std::string(buildVersion()));
    // Without the network features the header buttons are not offered yet.
    ASSERT_EQ(host.view->headerButtons().size(), 3u);
    for (HomeButton* b : host.view->headerButtons()) EXPECT_FALSE(b->isEnabled());

    HomeHost online;
    online.make(true);
    ASSERT_NE(online.network, nullptr);
    EXPECT_EQ(online.network->appearances, 1);
    online.network->newest = "3.1.0";
    // Makes the view ask for the newest version again; the build's version gives way to 3.1.0.
    online.network->releasesChanged();
    EXPECT_EQ(online.view->versionLabel()->text(), QStringLiteral("Version 3.1.0"));
    for (HomeButton* b : online.view->headerButtons()) b->click();
    EXPECT_EQ(online.network->shown, (std::vector<std::string> {"release notes", "sign up", "feedback"}));
    // isVisibleTo asks whether the slot would show if the view did, so the answer does not depend
    // on the window really being on screen.
    EXPECT_TRUE(online.view->whatsNewSlot()->isVisibleTo(online.view.get()));
    EXPECT_FALSE(host.view->whatsNewSlot()->isVisibleTo(host.view.get()));
}

TEST(HomeViewUi, QuickPresetsOpenTheSheetAtTheirSizeAndNewArtworkAtTheDefault)
{
    HomeHost host;
    host.make();
    const auto buttons = host.view->quickPresetButtons();
    ASSERT_EQ(buttons.size(), 5u);
    // The fourth of the default presets is the Game Boy size, wide side first.
    EXPECT_EQ(buttons[3]->toolTip(), QStringLiteral("New 160×144 artwork"));
    buttons[3]->click();
    ASSERT_TRUE(host.view->isShowingNewArtwork());
    ASSERT_NE(host.view->sheet(), nullptr);
    EXPECT_EQ(host.view->sheet()->sizeField(Dimension::width)->text(), QStringLiteral("160"));
    EXPECT_EQ(host.view->sheet()->sizeField(Dimension::height)->text(), QStringLiteral("144"));
    // Going back leaves without creating; the count of one artwork further down relies on that.
    host.view->backButton()->click();
    EXPECT_FALSE(host.view->isShowingNewArtwork());
    // New Artwork forgets the preset's size.
    host.view->newArtworkButton()->click();
    ASSERT_TRUE(host.view->isShowingNewArtwork());
    // 64 by 64 is the default size; seeing 160 here would mean that the preset had stuck.
    EXPECT_EQ(host.view->sheet()->sizeField(Dimension::width)->text(), QStringLiteral("64"));
    EXPECT_EQ(host.view->sheet()->sizeField(Dimension::height)->text(), QStringLiteral("64"));
    // Create leaves the view first, then hands the artwork over, unnamed.
    host.view->sheet()->createArtwork();
    ASSERT_EQ(host.created.size(), 1u);
    EXPECT_FALSE(host.view->isShowingNewArtwork());
    EXPECT_EQ(host.created[0].first.width, 64);
    // The second half of the pair is the name, and it is absent, not blank.
    EXPECT_FALSE(host.created[0].second);
}

TEST(HomeViewUi, AHostileStoredPresetListShowsAtMostFiveButtons)
{
    HomeHost host;
    std::string names;
    // Even turns add six names and odd turns one, 350,000 in all. The leading comma makes an empty
    // first name, which gets no button. The first five real names are Game Boy, SNES, 8×8, 16×16
    // and 32×32; the cut falls before 64×64.
    for (int i = 0; i < 100'000; ++i) names += i % 2 ? ",NES" : ",Game Boy,SNES,8×8,16×16,32×32,64×64";
    host.store.set(quickPresets::key, names);
    host.make();
    const auto buttons = host.view->quickPresetButtons();
    ASSERT_EQ(buttons.size(), 5u);
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("New 160×144 artwork"));
    EXPECT_EQ(buttons[4]->toolTip(), QStringLiteral("New 32×32 artwork"));
}

TEST(HomeViewUi, TheChooserTogglesStoredNamesAndDimsTheRestAtFive)
{
    HomeHost host;
    host.make();
    FernoDialog* dialog = host.view->showQuickPresetPicker();
    ASSERT_NE(dialog, nullptr);
    // Only checkable buttons count as rows, which leaves out other buttons in the dialog. Gives
    // null for an unknown name, so the result is asserted before use.
    const auto rowNamed = [&](const QString& name) -> HomeButton* {
        for (HomeButton* b : dialog->findChildren<HomeButton*>())
            if (b->isCheckable() && b->property("presetName").toString() == name) return b;
        return nullptr;
    };
    HomeButton* snes = rowNamed(QStringLiteral("SNES"));
    HomeButton* small = rowNamed(QStringLiteral("32×32"));
    ASSERT_TRUE(snes && small);
    // Five presets are already chosen, so a row that is not checked cannot be added.
    EXPECT_FALSE(snes->isEnabled());
    EXPECT_TRUE(small->isChecked());
    small->click();
    // Taking 32×32 out closes the gap and keeps the order of the rest. The change is stored at the
    // click, before the dialog is confirmed.
    EXPECT_EQ(host.store.string(quickPresets::key), "16×16,64×64,Game Boy,NES");
    EXPECT_TRUE(snes->isEnabled());
    snes->click();
    // A newly chosen preset goes to the end.
    EXPECT_EQ(host.store.string(quickPresets::key), "16×16,64×64,Game Boy,NES,SNES");
    // The count is back at five, and 32×32 is now among the unchosen, so its row is the one that
    // dims.
    EXPECT_FALSE(small->isEnabled());
    // Asked for again after the clicks, as the header row follows the stored list while the dialog
    // is still open.
    const auto buttons = host.view->quickPresetButtons();
    ASSERT_EQ(buttons.size(), 5u);
    EXPECT_EQ(buttons.back()->toolTip(), QStringLiteral("New 256×224 artwork"));
    dialog->confirm();
}

TEST(HomeViewUi, OpenHandsTheChosenFileOverAndImportShowsItsRows)
{
    HomeHost host;
    host.make();
    // One answer for one request: the first click uses it up, and the second finds none, which
    // counts as a cancel.
    host.panel.answers.push_back(std::filesystem::path("/tmp/art.frn"));
    host.view->openButton()->click();
    ASSERT_EQ(host.panel.requests.size(), 1u);
    EXPECT_EQ(host.panel.requests[0].extensions,
        (std::vector<std::string> {"frn", "png", "gif", "webp", "jpg", "jpeg", "bmp", "tif", "tiff"}));
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], "/tmp/art.frn");
    // A cancelled panel opens nothing.
    host.view->openButton()->click();
    EXPECT_EQ(host.opened.size(), 1u);

    host.view->importButton()->click();
    ASSERT_TRUE(host.view->isImportMenuOpen());
    EXPECT_TRUE(host.view->importMenu()->isVisible());
    const auto rows = host.view->importRows();
    ASSERT_EQ(rows.size(), 3u);
    // Not built here yet.
    EXPECT_FALSE(rows[0]->isEnabled());
    // A row closes the menu before its panel opens.
    rows[1]->click();
    EXPECT_FALSE(host.view->isImportMenuOpen());
    // Two requests from Open and one from the import row. With no answer queued, the row's panel
    // is cancelled too.
    EXPECT_EQ(host.panel.requests.size(), 3u);
    host.view->importButton()->click();
    // The button is a toggle: its second click closes the menu and opens no panel.
    host.view->importButton()->click();
    EXPECT_FALSE(host.view->isImportMenuOpen());
}

TEST(HomeViewUi, RecentWorkShowsGridOrListAndClearEmptiesIt)
{
    HomeHost host;
    host.addRecent("/home/ann/Art/castle.old.frn", 160, 144);
    host.addRecent("/home/ann/Art/gone.frn", 8, 8);
    // The path stays in the recent list but its file is gone, so three noted files give two
    // entries.
    host.disk->files.erase("/home/ann/Art/gone.frn");
    host.addRecent("/home/ann/sprite.frn", 16, 16);
    host.make();
    ASSERT_EQ(host.view->recentFiles().size(), 2u);
    // Entries appear at once from the list of paths; dimensions stay empty until the worker has
    // read the files.
    EXPECT_FALSE(host.view->recentFiles()[1].dimensions);
    host.settle();
    ASSERT_EQ(host.view->recentFiles().size(), 2u);
    EXPECT_EQ(host.view->recentFiles()[1].dimensions, "160×144");
    // The home folder given in make() is shortened to a tilde, and the extra dot in the name is
    // kept.
    EXPECT_EQ(host.view->recentFiles()[1].relativePath, "~/Art/castle.old.frn");
    // Fetched after settle(), so that the tiles match the entries with their details. Index 1 is
    // castle, as sprite was noted after it.
    const auto tiles = host.view->recentEntries();
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[1]->toolTip(), QStringLiteral("~/Art/castle.old.frn"));
    EXPECT_TRUE(host.view->recentGrid()->isVisibleTo(host.view.get()));
    EXPECT_EQ(host.view->viewSwitchButton()->toolTip(), QStringLiteral("Show as file list"));
    tiles[1]->click();
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], "/home/ann/Art/castle.old.frn");

    host.view->viewSwitchButton()->click();
    // The choice of view is stored, with true for the list; the tooltip names the view that a
    // click would lead to.
    EXPECT_TRUE(host.store.boolean(HomeView::recentViewModeKey));
    EXPECT_TRUE(host.view->recentListMode());
    EXPECT_EQ(host.view->viewSwitchButton()->toolTip(), QStringLiteral("Show as thumbnails"));
    EXPECT_EQ(host.view->recentEntries().size(), 2u);

    host.view->clearButton()->click();
    EXPECT_TRUE(host.view->recentFiles().empty());
    // Clear empties the stored recent list as well as the screen, so the files do not return with
    // the next view.
    EXPECT_TRUE(host.recents.paths().empty());
    EXPECT_FALSE(host.view->clearButton()->isVisibleTo(host.view.get()));
    host.view->emptyStateButton()->click();
    EXPECT_TRUE(host.view->isShowingNewArtwork());
}

TEST(HomeViewUi, AClearDuringTheDetailPassStaysEmpty)
{
    HomeHost host;
    host.addRecent("/home/ann/a.frn", 4, 4);
    host.make();
    ASSERT_EQ(host.view->recentFiles().size(), 1u);
    // The worker has not run yet, so the pass that reads a.frn is still waiting. settle() then
    // runs it after the clear, and its late result must not bring the entry back.
    host.view->clearButton()->click();
    host.settle();
    EXPECT_TRUE(host.view->recentFiles().empty());
}

// The sheet stays between openings at one size. Whichever way it was
// cancelled, opened again its Create makes the artwork and its Cancel leaves.
TEST(HomeViewUi, TheKeptSheetAnswersAgainAfterACancel)
{
    HomeHost host;
    host.make();
    // A std::function is needed because the first way captures the host while the other two
    // capture nothing.
    struct Way {
        const char* name;
        std::function<void(NewCanvasSheet&)> cancel;
    };
    // Three separate routes to a cancel: a button with its flash, a key event sent to the sheet,
    // and a direct call.
    const Way ways[] = {
        {"Cancel", [&](NewCanvasSheet& sheet) { host.press(sheet.cancelButton()); }},
        {"Escape", [](NewCanvasSheet& sheet) { test::sendKey(&sheet, Qt::Key_Escape); }},
        {"Ctrl+Esc", [](NewCanvasSheet& sheet) { sheet.cancelSheet(); }},
    };
    host.view->newArtworkButton()->click();
    // Kept to prove that later openings show this same object, since a new sheet each time would
    // hide any state left over from a cancel.
    NewCanvasSheet* const sheet = host.view->sheet();
    ASSERT_NE(sheet, nullptr);
    for (const Way& way : ways) {
        // Puts the name of the way into each failure message of this round.
        SCOPED_TRACE(way.name);
        way.cancel(*sheet);
        EXPECT_FALSE(host.view->isShowingNewArtwork());
        host.view->newArtworkButton()->click();
        ASSERT_TRUE(host.view->isShowingNewArtwork());
        EXPECT_EQ(host.view->sheet(), sheet);
    }
    host.press(sheet->cancelButton());
    EXPECT_FALSE(host.view->isShowingNewArtwork());
    host.view->newArtworkButton()->click();
    host.press(sheet->createButton());
    // Four cancels and one Create must add up to one artwork. A sheet still holding its earlier
    // answer would give none.
    ASSERT_EQ(host.created.size(), 1u);
    EXPECT_EQ(host.created[0].first.width, 64);
    EXPECT_FALSE(host.view->isShowingNewArtwork());
}

// The sheet offers the library's palettes, so Indexed can create; the
// clipboard row follows the clipboard each time the sheet opens.
TEST(HomeViewUi, TheSheetOffersTheLibrarysPalettesAndTheClipboardSize)
{
    HomeHost host;
    host.clipboard = std::pair(40.0, 24.0);
    host.make();
    host.view->newArtworkButton()->click();
    NewCanvasSheet* sheet = host.view->sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->clipboardButton()->isVisibleTo(sheet));
    sheet->clipboardButton()->click();
    EXPECT_EQ(sheet->sizeField(Dimension::width)->text(), QStringLiteral("40"));
    EXPECT_EQ(sheet->sizeField(Dimension::height)->text(), QStringLiteral("24"));

    sheet->model().setColorMode(ColorMode::indexed);
    // Indexed needs a palette, and none is chosen yet.
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    PaletteBrowserView* browser = sheet->paletteBrowser();
    ASSERT_TRUE(browser);
    const auto rows = browser->rows();
    // The rows follow the library in number and order, so row 0 can be compared with palette 0
    // here and at the end.
    ASSERT_EQ(rows.size(), host.palettes.palettes().size());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0]->row().palette.id, host.palettes.palettes()[0].id);
    // The point is measured up from the row's bottom edge, so it follows the row's height.
    test::sendMouse(rows[0], QEvent::MouseButtonPress, QPointF(20, rows[0]->height() - 6));
    test::sendMouse(rows[0], QEvent::MouseButtonRelease, QPointF(20, rows[0]->height() - 6));
    EXPECT_TRUE(sheet->createButton()->isEnabled());
    host.press(sheet->createButton());
    ASSERT_EQ(host.created.size(), 1u);
    const Artwork& made = host.created[0].first;
    EXPECT_EQ(made.colorMode, ColorMode::indexed);
    ASSERT_EQ(made.palettes.size(), 1u);
    // The finished artwork carries the colours of the clicked palette, and no second palette is
    // added.
    EXPECT_EQ(made.palettes[0].colors, host.palettes.palettes()[0].colors);

    // Opened again at the same size with the clipboard emptied: no row.
    host.clipboard.reset();
    host.view->newArtworkButton()->click();
    // The row was visible at the first opening, so this shows that the clipboard is asked again
    // each time.
    EXPECT_FALSE(host.view->sheet()->clipboardButton()->isVisibleTo(host.view->sheet()));
}

} // namespace
} // namespace ferno
