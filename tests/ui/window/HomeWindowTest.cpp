// A window's root as a person meets it: the home screen while it holds no
// document, the "Home" tab of the home button filled by a created artwork
// or replaced by an opened file, the close of the last document leaving
// the home screen, the lone "Home" tab taking the window with it, and the
// home screen's sprite-sheet import into a new tab.

#include "app/DocumentWindow.h"
#include "documents/DocumentState.h"
#include "documents/DocumentStateRegistry.h"
#include "documents/TabManager.h"
#include "editor/EditorTestSupport.h"
#include "history/BackgroundWorker.h"
#include "platform/image/PngCodec.h"
#include "support/QtTestApp.h"
#include "support/ScriptedFilePanel.h"
#include "ui/kit/FernoDialog.h"
#include "ui/window/DocumentTabStrip.h"
#include "ui/window/MainWindow.h"

#include <QApplication>

#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>

namespace ferno {
namespace {

class HomeWindowTest : public ::testing::Test {
protected:
    editortest::EditorTestEnvironment env;
    DocumentStateRegistry registry;
    ferno::testing::ScriptedFilePanel panel;
    ManualWorker worker;
    int asked = 0;
    int emptied = 0;
    std::unique_ptr<DocumentWindow> window;

    void SetUp() override
    {
        test::qtApp();
        window = std::make_unique<DocumentWindow>(1, env.services(),
            [this](std::shared_ptr<DocumentState> state) { return EditorSession::make(std::move(state), env.services()); },
            registry);
        window->newDocumentState = [this] { return env.documents.makeState(); };
        window->closeQuestions = [this] {
            CloseQuestions questions;
            questions.askToSave = [this](const std::string&) {
                ++asked;
                return SaveCheckResponse::save;
            };
            // The save panel is cancelled.
            questions.chooseFile = [](const std::filesystem::path&) { return std::nullopt; };
            return questions;
        };
        emptiedWatch = ScopedConnection(window->becameEmpty, window->becameEmpty.connect([this] { ++emptied; }));
        window->window().show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        emptiedWatch.reset();
        window.reset();
    }
    std::size_t tabCount() const { return window->tabs().tabs().size(); }
    ScopedConnection emptiedWatch;
};

TEST_F(HomeWindowTest, AWindowWithoutTabsShowsHomeAndCreateAddsOneCleanActiveTab)
{
    EXPECT_TRUE(window->showsHome());
    EXPECT_FALSE(window->hasSession());
    window->createArtwork(Artwork::make(24, 12), std::string("Knight"));
    ASSERT_EQ(tabCount(), 1u);
    const DocumentTab& tab = window->tabs().tabs().front();
    EXPECT_EQ(window->tabs().activeTabID(), tab.id);
    EXPECT_FALSE(tab.state->isDirty());
    EXPECT_EQ(tab.state->displayName(), "Knight");
    EXPECT_FALSE(window->showsHome());
    ASSERT_TRUE(window->hasSession());
    EXPECT_EQ(window->session().id(), tab.state->id());
    EXPECT_TRUE(window->window().topBar()->isVisibleTo(&window->window()));
}

TEST_F(HomeWindowTest, TheHomeTabIsAddedOnceAndFilledOrReplaced)
{
    window->createArtwork(Artwork::make(8, 8), std::nullopt);
    window->tabStrip().onNewTab();
    window->tabStrip().onNewTab();
    ASSERT_EQ(tabCount(), 2u);
    ASSERT_TRUE(window->pendingTabID());
    const Uuid pending = *window->pendingTabID();
    EXPECT_EQ(window->tabs().tabs().back().state->displayName(), "Home");
    EXPECT_TRUE(window->showsHome());
    EXPECT_FALSE(window->hasSession());

    // Create fills it: same tab, same id, the given name.
    window->createArtwork(Artwork::make(32, 32), std::string("Castle"));
    ASSERT_EQ(tabCount(), 2u);
    EXPECT_EQ(window->tabs().tabs().back().id, pending);
    EXPECT_EQ(window->tabs().tabs().back().state->displayName(), "Castle");
    EXPECT_FALSE(window->tabs().tabs().back().state->isDirty());
    EXPECT_FALSE(window->pendingTabID());
    EXPECT_FALSE(window->showsHome());
    ASSERT_TRUE(window->hasSession());

    // An opened file takes a pending Home tab's place.
    window->tabStrip().onNewTab();
    ASSERT_EQ(tabCount(), 3u);
    window->addOpenedDocument(env.documents.makeDocument(4, 4));
    ASSERT_EQ(tabCount(), 3u);
    for (const DocumentTab& tab : window->tabs().tabs()) EXPECT_TRUE(tab.state->hasDocument());
    EXPECT_FALSE(window->pendingTabID());

    // A paste beside a Home tab leaves it, but the window no longer offers it.
    window->tabStrip().onNewTab();
    auto pasted = env.documents.makeDocument(2, 2);
    pasted->setIsDirty(true);
    window->addDocument(pasted);
    EXPECT_EQ(tabCount(), 5u);
    EXPECT_TRUE(window->pendingTabID());
    EXPECT_FALSE(window->showingNewCanvas());
    EXPECT_FALSE(window->showsHome());
    // The home button then shows that Home tab again.
    const Uuid home = *window->pendingTabID();
    window->tabStrip().onNewTab();
    EXPECT_EQ(tabCount(), 5u);
    EXPECT_EQ(window->tabs().activeTabID(), home);
    EXPECT_TRUE(window->showsHome());
}

TEST_F(HomeWindowTest, ClosingTheLastDocumentLeavesHomeAndTheLoneHomeTabClosesTheWindow)
{
    window->createArtwork(Artwork::make(8, 8), std::nullopt);
    // A clean tab closes without a question, and the window stays home.
    EXPECT_TRUE(window->closeTab(window->tabs().tabs().front().id));
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(tabCount(), 1u);
    EXPECT_EQ(window->tabs().tabs().front().state->displayName(), "Home");
    EXPECT_TRUE(window->showsHome());
    EXPECT_FALSE(window->hasSession());
    env.documents.scheduler.runPending();

    // The lone Home tab goes with its window.
    EXPECT_TRUE(window->closeTab(window->tabs().tabs().front().id));
    EXPECT_EQ(tabCount(), 0u);
    EXPECT_EQ(emptied, 2);
}

TEST_F(HomeWindowTest, AHomeTabBesideOthersClosesAloneAndADirtyTabWithACancelledSaveStays)
{
    window->createArtwork(Artwork::make(8, 8), std::nullopt);
    window->tabStrip().onNewTab();
    EXPECT_TRUE(window->closeTab(*window->pendingTabID()));
    ASSERT_EQ(tabCount(), 1u);
    EXPECT_EQ(emptied, 0);

    DocumentState& dirty = *window->tabs().tabs().front().state;
    dirty.setIsDirty(true);
    EXPECT_FALSE(window->closeTab(window->tabs().tabs().front().id));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(tabCount(), 1u);
    EXPECT_TRUE(dirty.isDirty());
    EXPECT_FALSE(window->showsHome());
}

TEST_F(HomeWindowTest, TheSpriteSheetImportGrowsTheWindowAndOpensADirtyTab)
{
    HomeSpriteSheetImportPorts ports;
    ports.panel = &panel;
    ports.scheduler = &env.documents.scheduler;
    ports.worker = &worker;
    ports.engine.detect = [](std::span<const std::uint8_t>, std::int64_t w, std::int64_t h) {
        return SpriteSheetImportGuess {w / 4, h, 0, 0, 0, 0, 1};
    };
    ports.engine.importTilesetImage = [](const SpriteSheetImportRequest& r) -> std::optional<Artwork> {
        Artwork artwork = Artwork::make(int(r.frameWidth), int(r.frameHeight));
        return artwork;
    };
    window->setSpriteSheetImport(std::move(ports));
    window->window().setGeometry(40, 50, 1000, 700);
    QApplication::processEvents();
    const QPoint topLeft = window->window().geometry().topLeft();

    const auto file = env.documents.file("walk.png");
    {
        std::ofstream out(file, std::ios::binary);
        const auto png = encodePng(RgbaImage(64, 16));
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    panel.answers.push_back(file);
    window->importSpriteSheet();
    // At least 1140 x 960 where the screen has room, never past its edges.
    const QRect area = window->window().screen()->availableGeometry();
    const QRect grown = window->window().geometry();
    if (area.width() >= 1200 && area.height() >= 1040) {
        EXPECT_EQ(grown.size(), QSize(1140, 960));
        EXPECT_EQ(grown.topLeft(), topLeft);
    } else {
        // Within the screen, as far as the window's own minimum size allows.
        const QSize least = window->window().minimumSize();
        EXPECT_GE(grown.left(), area.left());
        EXPECT_GE(grown.top(), area.top());
        EXPECT_LE(grown.right(), std::max(area.right(), area.left() + least.width() + 8));
        EXPECT_LE(grown.bottom(), std::max(area.bottom(), area.top() + least.height() + 8));
        EXPECT_GE(grown.width(), std::min(1140, area.width() - 16));
        EXPECT_GE(grown.height(), std::min(960, area.height() - 16));
    }
    FernoDialog* dialog = window->spriteSheetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isConfirmEnabled());
    dialog->confirm();
    env.documents.scheduler.advance(1);
    QApplication::processEvents();
    ASSERT_EQ(tabCount(), 1u);
    const DocumentState& state = *window->tabs().tabs().front().state;
    EXPECT_EQ(state.displayName(), "walk");
    EXPECT_TRUE(state.isDirty());
    EXPECT_EQ(state.shownArtwork().width, 16);
    EXPECT_FALSE(window->showsHome());

    // Cancel keeps the sheet; a big enough window keeps its size.
    window->window().setGeometry(40, 50, 1200, 1000);
    panel.answers.push_back(file);
    window->importSpriteSheet();
    EXPECT_EQ(window->window().geometry().size(), QSize(1200, 1000));
    ASSERT_NE(window->spriteSheetDialog(), nullptr);
    window->spriteSheetDialog()->cancel();
    EXPECT_EQ(window->spriteSheetDialog(), nullptr);
    EXPECT_EQ(window->spriteSheetImport()->dialogs().spriteSheetName.get(), "walk");
    EXPECT_EQ(tabCount(), 1u);
}

} // namespace
} // namespace ferno
