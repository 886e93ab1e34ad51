/*
 * Tests the palette browser, its row editor and the dither browser, both inside their panels and
 * standing alone. A shared session fixture supplies the managers, a manual scheduler and the focus
 * holder that the panels follow; derived fixtures add either the palette panel or a browser bound
 * to a local choice. Tests send clicks and keys to the widgets, settle, and then compare the
 * managers' lists, favourites and active entries. Views may rebuild their rows after a change, so
 * rows and strips are fetched again between steps.
 */
#include "ui/panels/browsers/DitherBrowserView.h"
#include "ui/panels/browsers/DitherPanel.h"
#include "ui/panels/browsers/PaletteBrowserView.h"
#include "ui/panels/browsers/PaletteEditorContent.h"
#include "ui/panels/browsers/PresetBrowserFrame.h"

#include "../../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"

#include "editor/FocusHolder.h"
#include "editor/SessionReceivers.h"
#include "libraries/DitherManager.h"
#include "libraries/browse/BrowserSearch.h"
#include "libraries/browse/NamePrompt.h"
#include "shell/PaletteLibrary.h"
#include "tools/ToolManager.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/kit/BrowserChrome.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/panels/palette/PaletteGridView.h"
#include "ui/panels/palette/PalettePanel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// The modifiers travel inside both events, so Shift, Alt or Control clicks need no key to be held.
// Delivery is direct, and the widget has handled the click on return.
void clickAt(QWidget* widget, QPointF p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent press(QEvent::MouseButtonPress, p, widget->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, widget->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(widget, &release);
}

void clickCentre(QWidget* widget) { clickAt(widget, QRectF(widget->rect()).center()); }

// The focus holder is declared last and so destroyed first, before the session it may hold and the
// environment whose settings and scheduler it was built with.
struct SessionFixture {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<FocusHolder> focus;

    SessionFixture()
    {
        test::qtApp();
        registerSessionReceivers(env.routes);
        session = env.makeSession(4, 4);
        focus = std::make_unique<FocusHolder>(*env.documents.settings, env.documents.scheduler, env.center());
    }
    PaletteManager& palettes() { return session->palettes().manager(); }
    ToolManager& tools() { return session->toolManager(); }
    // Each round moves the clock 0.3 seconds, 0.9 in all, so short delays such as a closing popup
    // run out here without a separate advance.
    void settle()
    {
        for (int k = 0; k < 3; ++k) {
            env.documents.scheduler.advance(0.3);
            env.documents.scheduler.runPending();
            QApplication::processEvents();
        }
    }
};

// Returns null when no row bears the name, as happens when a search filters it out.
PaletteBrowserRowView* rowNamed(PaletteBrowserView& view, const std::string& name)
{
    for (auto* r : view.rows())
        if (r->row().palette.name == name) return r;
    return nullptr;
}

// The palette panel of the session, shown, and its header's browser.
struct PanelFixture : SessionFixture {
    std::unique_ptr<PalettePanel> panel;
    void showPanel()
    {
        // The panel is built while the holder is still empty and gets its session from the
        // setState that follows, so this also covers a panel that outlives a change of session.
        panel = std::make_unique<PalettePanel>(*focus);
        focus->setState(session);
        panel->resize(260, 400);
        panel->show();
        settle();
    }
    // Valid only after showPanel(), since it dereferences the panel and its grid.
    PaletteGridView& grid() { return *panel->gridView(); }
    AnchoredPopupHost* popup() { return grid().findChild<AnchoredPopupHost*>(); }
    // The host is looked up among the grid's children and can be absent, so it is checked before
    // it is asked about the popup.
    bool browserOpen() { return popup() && popup()->isPopupOpen(PaletteGridView::browserPopoverID); }
    // Opens the browser by the header button.
    PaletteBrowserView* openBrowser()
    {
        grid().headerButton()->click();
        settle();
        // Null tells the caller that the header click opened nothing, and the tests assert on it
        // before going on.
        if (!browserOpen()) return nullptr;
        return popup()->popup(PaletteGridView::browserPopoverID)->findChild<PaletteBrowserView*>();
    }
};

TEST(PaletteBrowserViewTest, ThePanelsHeaderOpensTheBrowserAndAChoiceClosesIt)
{
    PanelFixture f;
    f.palettes().addPalette(Palette("Mine", {{1, 2, 3, 255}}));
    f.palettes().addPalette(Palette("Other", {{4, 5, 6, 255}}));
    f.showPanel();
    PaletteBrowserView* browser = f.openBrowser();
    ASSERT_TRUE(browser);
    EXPECT_EQ(f.popup()->popup(PaletteGridView::browserPopoverID)->size(), QSize(376, 488));
    EXPECT_TRUE(browser->closeButton());

    // Searching narrows the library, then a click chooses and closes.
    QTest::keyClicks(browser->frame()->searchField()->lineEdit(), "mi");
    ASSERT_TRUE(rowNamed(*browser, "Mine"));
    EXPECT_FALSE(rowNamed(*browser, "Other"));
    clickAt(rowNamed(*browser, "Mine"), QPointF(30, 30));
    f.settle();
    EXPECT_EQ(f.palettes().activePalette()->name, "Mine");
    EXPECT_FALSE(f.browserOpen());
}

// Goes by the row's flag rather than its name, so the palette's label does not matter.
PaletteBrowserRowView* artworkColorsRow(PaletteBrowserView& view)
{
    for (auto* r : view.rows())
        if (r->row().isArtworkColorsRow) return r;
    return nullptr;
}

// The artwork's colours chosen in the panel's browser while the library
// lacks their slot: the slot is put in front and becomes the active palette.
TEST(PaletteBrowserViewTest, ThePanelsBrowserPutsTheArtworkColorsInFrontWhenMissing)
{
    PanelFixture f;
    f.palettes().addPalette(Palette("Mine", {{1, 2, 3, 255}}));
    f.showPanel();
    f.palettes().setArtworkColorsPalette({{9, 9, 9, 255}, {7, 7, 7, 255}});
    // Rebuilds the library without the artwork slot. The manager still knows the artwork's colours
    // through documentPalette(), so the browser can offer the row although the list has no such
    // entry.
    std::vector<Palette> without;
    for (const Palette& p : f.palettes().palettes())
        if (p.id != PaletteManager::documentPaletteID) without.push_back(p);
    // Makes the last remaining palette active, so that index 0 after the click shows a real change
    // of selection.
    f.palettes().replacePalettes(without, int(without.size()) - 1);
    ASSERT_TRUE(f.palettes().documentPalette());
    PaletteBrowserView* browser = f.openBrowser();
    ASSERT_TRUE(browser);
    ASSERT_TRUE(artworkColorsRow(*browser));
    // Counted after the slot was removed, so the first choice must add exactly one and the second
    // none.
    const std::size_t before = f.palettes().palettes().size();
    clickAt(artworkColorsRow(*browser), QPointF(30, 30));
    f.settle();
    ASSERT_EQ(f.palettes().palettes().size(), before + 1);
    EXPECT_EQ(f.palettes().palettes()[0].id, PaletteManager::documentPaletteID);
    EXPECT_EQ(f.palettes().activePaletteIndex(), 0);
    EXPECT_EQ(f.palettes().activePalette()->colors.size(), 2u);
    EXPECT_FALSE(f.browserOpen());

    // Chosen again, it is found in place: no second slot.
    f.palettes().selectPalette(1);
    browser = f.openBrowser();
    ASSERT_TRUE(browser && artworkColorsRow(*browser));
    clickAt(artworkColorsRow(*browser), QPointF(30, 30));
    f.settle();
    EXPECT_EQ(f.palettes().palettes().size(), before + 1);
    EXPECT_EQ(f.palettes().activePaletteIndex(), 0);
}

// Binds a lone browser to chosen instead of the manager's active palette. The lambdas capture
// this, so the fixture must stay where it was built; chosen is declared before the view and
// outlives it.
struct BrowserFixture : SessionFixture {
    std::optional<Palette> chosen;
    std::unique_ptr<PaletteBrowserView> view;
    BrowserFixture(bool allowNone = false)
    {
        // The second colour is fully transparent, which the editor treats as a blank cell. Alpha
        // is added first, so the list ends with Alpha, Beta and Beta is active.
        palettes().addPalette(Palette("Alpha", {{1, 2, 3, 255}, {0, 0, 0, 0}}));
        palettes().addPalette(Palette("Beta", {{4, 5, 6, 255}}));
        PaletteBrowserView::Binding binding;
        binding.get = [this] { return chosen; };
        binding.set = [this](const std::optional<Palette>& p) { chosen = p; };
        PaletteBrowserView::Options options;
        options.allowNone = allowNone;
        options.defaults = &env.documents.settings->store();
        options.scheduler = &env.documents.scheduler;
        view = std::make_unique<PaletteBrowserView>(palettes(), std::move(binding), std::move(options));
        view->resize(376, 488);
        view->show();
        settle();
    }
};

TEST(PaletteBrowserViewTest, StarPencilAndLockOfARow)
{
    // Allowing none adds the "no palette" row. On its own the browser has no close button, unlike
    // the one in the panel's popup.
    BrowserFixture f(true);
    EXPECT_FALSE(f.view->closeButton());
    ASSERT_TRUE(f.view->noPaletteRow());
    PaletteBrowserRowView* alpha = rowNamed(*f.view, "Alpha");
    ASSERT_TRUE(alpha && alpha->starRect() && alpha->pencilRect());
    const Uuid id = alpha->row().palette.id;
    clickAt(alpha, alpha->starRect()->center());
    EXPECT_TRUE(f.palettes().favoriteIds().contains(id));
    EXPECT_FALSE(f.chosen) << "the star does not choose";
    // A built-in row has a star and a lock but no pencil.
    PaletteBrowserRowView* builtIn = rowNamed(*f.view, Palette::builtInPalettes()[0].name);
    ASSERT_TRUE(builtIn);
    EXPECT_TRUE(builtIn->starRect());
    EXPECT_FALSE(builtIn->pencilRect());

    // The Library tab shows the favourite, and the first footer button is Reload.
    clickCentre(f.view->frame()->libraryTab());
    // The tab is written to the settings store as soon as it is clicked, with 1 standing for
    // Library.
    EXPECT_EQ(BrowserTabState::read(&f.env.documents.settings->store(), BrowserTabState::paletteKey).stored, 1);
    ASSERT_TRUE(rowNamed(*f.view, "Alpha"));
    EXPECT_TRUE(rowNamed(*f.view, "Alpha")->row().isFavorite);
    EXPECT_EQ(f.view->firstFooterButton()->objectName(), QStringLiteral("reloadPalettes"));

    // The pencil opens the editor on that palette.
    alpha = rowNamed(*f.view, "Alpha");
    clickAt(alpha, alpha->pencilRect()->center());
    f.settle();
    ASSERT_TRUE(f.view->editDialog());
    auto* editor = f.view->editDialog()->findChild<PaletteEditorContent*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(editor->countLabel()->text(), QStringLiteral("2 colors"));
    // Alpha holds {1,2,3,255} and then the blank, so reversing brings the blank to the front. The
    // menu is opened on cell 0 for that reason.
    editor->reverseButton()->click();
    EXPECT_EQ(editor->editor().palette()->colors.front(), (PixelColor {0, 0, 0, 0}));
    // The blank cell's menu offers Remove Blank above Delete.
    editor->grid()->showCellMenu(0, QPoint(10, 10));
    ASSERT_TRUE(editor->menus()->isOpen());
    auto items = editor->menus()->pane()->findChildren<StyledMenuItem*>();
    ASSERT_EQ(items.size(), 2);
    // The add cell appends a blank.
    const QPointF add = editor->grid()->cellRect(editor->grid()->cellCount() - 1).center();
    clickAt(editor->grid(), add);
    EXPECT_EQ(editor->editor().palette()->colors.size(), 3u);
    editor->nameField()->setText(QStringLiteral("Alpha 2"));
    // setText sends no key press, so the signal is emitted by hand to commit the new name.
    emit editor->nameField()->returnPressed();
    EXPECT_EQ(editor->editor().palette()->name, "Alpha 2");
}

// A row takes a drag when two things hold: the data has the browser's row type and the source
// widget belongs to the same browser. The stranger has the right type but the wrong source, and
// plain text fails even when it comes from a sibling row.
TEST(PaletteBrowserViewTest, RowsTakeDropsOnlyFromTheirOwnBrowser)
{
    BrowserFixture f;
    PaletteBrowserRowView* beta = rowNamed(*f.view, "Beta");
    ASSERT_TRUE(beta && beta->acceptsDrag);
    QMimeData own;
    own.setData(QString::fromLatin1(browserRowMimeType), "x");
    QWidget stranger;
    EXPECT_TRUE(beta->acceptsDrag(&own, rowNamed(*f.view, "Alpha")));
    EXPECT_FALSE(beta->acceptsDrag(&own, &stranger));
    // Qt reports a null source for a drag that began in another application.
    EXPECT_FALSE(beta->acceptsDrag(&own, nullptr));
    QMimeData text;
    text.setText(QStringLiteral("Alpha"));
    EXPECT_FALSE(beta->acceptsDrag(&text, rowNamed(*f.view, "Alpha")));
    // A drop after the drag ended moves nothing.
    const auto before = f.palettes().palettes();
    f.view->browser().dragEnded();
    EXPECT_FALSE(beta->onDrop());
    EXPECT_EQ(f.palettes().palettes(), before);
    // A drop with a drag in progress puts the dragged palette before the target.
    f.view->browser().draggingPaletteId = rowNamed(*f.view, "Beta")->row().palette.id;
    EXPECT_TRUE(rowNamed(*f.view, "Alpha")->onDrop());
    f.settle();
    const auto& list = f.palettes().palettes();
    EXPECT_EQ(list[list.size() - 2].name, "Beta");
    EXPECT_EQ(list.back().name, "Alpha");
    EXPECT_EQ(f.palettes().activePalette()->name, "Beta") << "the active palette stays the same one";
}

// ---- The dither panel -------------------------------------------------------------

struct ScriptedPrompt : NamePrompt {
    std::optional<std::string> answer;
    std::optional<std::string> ask(const NamePromptRequest&) override { return answer; }
};

TEST(DitherBrowserViewTest, ThePanelEditsTheGradientsLevels)
{
    SessionFixture f;
    DitherPanel panel(*f.focus);
    f.focus->setState(f.session);
    panel.resize(300, 500);
    panel.show();
    f.settle();
    DitherBrowserView* view = panel.browser();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->doneButton()) << "a panel has no Done";
    DitherLevelStrip* strip = view->levelStrip();
    ASSERT_TRUE(strip);
    // A plain click replaces the whole selection with the one level under it, leaving {3}.
    clickAt(strip, strip->cellRect(3).center());
    EXPECT_EQ(f.tools().gradientOtherIndices(), (std::set<int> {3}));
    // The strip is fetched again before each click, since an edit may rebuild it.
    strip = view->levelStrip();
    // Shift extends from the last clicked level, 3, up to 6 and gives {3, 4, 5, 6}. With Alt
    // added, the range from 6 back to 4 is removed and {3} remains. Control then adds 9 alone and
    // keeps 3.
    clickAt(strip, strip->cellRect(6).center(), Qt::ShiftModifier);
    EXPECT_EQ(f.tools().gradientOtherIndices(), (std::set<int> {3, 4, 5, 6}));
    strip = view->levelStrip();
    clickAt(strip, strip->cellRect(4).center(), Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(f.tools().gradientOtherIndices(), (std::set<int> {3}));
    strip = view->levelStrip();
    clickAt(strip, strip->cellRect(9).center(), Qt::ControlModifier);
    EXPECT_EQ(f.tools().gradientOtherIndices(), (std::set<int> {3, 9}));

    // A preset row applies its levels and becomes recent.
    DitherRowView* first = nullptr;
    for (auto* r : view->rows())
        if (r->isPresetRow()) {
            first = r;
            break;
        }
    ASSERT_TRUE(first);
    // Copied before the click, because applying adds to Recents and may rebuild the rows, and with
    // them the preset behind this pointer.
    const DitherPreset preset = *first->preset();
    clickAt(first, QPointF(20, 20));
    f.settle();
    EXPECT_EQ(f.tools().gradientOtherIndices(), preset.indices);
    EXPECT_EQ(f.tools().ditherManager.recentPresets().front().id, preset.id);
    const auto titles = view->sectionTitles();
    EXPECT_NE(std::find(titles.begin(), titles.end(), QStringLiteral("Recents")), titles.end());
}

TEST(DitherBrowserViewTest, SaveCurrentAndTheRowButtons)
{
    SessionFixture f;
    ScriptedPrompt prompt;
    prompt.answer = "";
    DitherManager& manager = f.tools().ditherManager;
    // The set, the prompt and the done flag are all declared before the view, which reaches them
    // by reference or pointer, so they outlive it.
    std::set<int> levels {1, 2};
    DitherBrowserView::Binding binding;
    binding.get = [&levels] { return levels; };
    binding.set = [&levels](const std::set<int>& s) { levels = s; };
    DitherBrowserView::Options options;
    options.prompt = &prompt;
    bool done = false;
    options.onDone = [&done] { done = true; };
    DitherBrowserView view(manager, std::move(binding), std::move(options));
    view.show();
    f.settle();
    EXPECT_EQ(view.size(), QSize(336, 458));
    ASSERT_TRUE(view.doneButton());
    clickCentre(view.doneButton());
    EXPECT_TRUE(done);
    const auto count = manager.presets().size();
    clickCentre(view.saveButton());
    // Checked without a settle: the prompt returns at once and the preset is stored before the
    // click ends.
    ASSERT_EQ(manager.presets().size(), count + 1);
    EXPECT_EQ(manager.presets().back().name, "Untitled");
    EXPECT_EQ(manager.presets().back().indices, levels);
    f.settle();
    // The saved preset's row is active, has a trash, and its star favours it.
    DitherRowView* saved = nullptr;
    // The loop does not stop at a match, so if the preset is listed in more than one section the
    // last row is used.
    for (auto* r : view.rows())
        if (r->preset() && r->preset()->id == manager.presets().back().id) saved = r;
    ASSERT_TRUE(saved);
    // Active because the preset was saved from the bound levels {1, 2} and still equals them.
    EXPECT_TRUE(saved->isActive());
    ASSERT_TRUE(saved->trashRect());
    clickAt(saved, saved->starRect().center());
    EXPECT_TRUE(manager.favoriteIds().contains(manager.presets().back().id));
    f.settle();
    // Starring can add or rebuild rows, so the row is found again before its trash is used.
    for (auto* r : view.rows())
        if (r->preset() && r->preset()->id == manager.presets().back().id) saved = r;
    clickAt(saved, saved->trashRect()->center());
    // The count is back where it was before the save, so a favourite can be deleted like any other
    // saved preset.
    EXPECT_EQ(manager.presets().size(), count);
}

} // namespace
} // namespace ferno
