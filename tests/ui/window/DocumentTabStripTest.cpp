// The document tab strip of a window: home button, tabs sharing the width,
// the unsaved dot and hover close, the tab menu, closes through the window's
// unsaved-changes check, reordering drops, the ghost of a dragged split pane
// and which presses move the window; and a window that shows all its tabs.

#include "ui/window/DocumentTabStrip.h"
#include "app/DocumentWindow.h"
#include "docking/TabStripGeometry.h"
#include "documents/DocumentCloseFlow.h"
#include "documents/DocumentState.h"
#include "documents/DocumentStateRegistry.h"
#include "documents/TabManager.h"
#include "editor/EditorTestSupport.h"
#include "editor/SplitPanes.h"
#include "platform/image/BmpCodec.h"
#include "platform/image/PngCodec.h"
#include "support/QtTestApp.h"
#include "ui/canvas/CanvasView.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/window/CanvasPane.h"
#include "ui/window/DocumentTabView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SessionCanvas.h"
#include "ui/window/SplitCanvasArea.h"
#include "ui/window/SplitPaneDragSource.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ferno {
namespace {

void mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

void click(QWidget* target, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(target, QEvent::MouseButtonPress, at, button);
    mouse(target, QEvent::MouseButtonRelease, at, button);
}

class DocumentTabStripTest : public ::testing::Test {
protected:
    QApplication& app = test::qtApp(); // before any widget
    doctest::DocumentTestEnvironment env;
    DocumentStateRegistry registry;
    TabManager tabs {registry};
    QWidget host;
    DocumentTabStrip* strip = nullptr;

    void SetUp() override
    {
        host.resize(1000, 40);
        strip = new DocumentTabStrip(tabs, env.center, env.scheduler, &host);
        strip->setGeometry(0, 0, 1000, 40);
        host.show();
    }
    void TearDown() override
    {
        delete strip;
        QApplication::processEvents();
    }
    std::shared_ptr<DocumentState> add(const std::string& name)
    {
        auto state = env.makeDocument();
        state->setDocumentName(name);
        tabs.addTab(state);
        return state;
    }
    DocumentTabView* view(std::size_t i) const { return strip->tabViews().at(i); }
};

TEST_F(DocumentTabStripTest, ShowsTheHomeButtonAndOneTabPerDocumentInOrder)
{
    EXPECT_EQ(strip->homeButton()->toolTip(), QStringLiteral("Home — New Artwork"));
    EXPECT_TRUE(strip->homeIsShowing());
    EXPECT_TRUE(strip->tabViews().empty());
    int newTabs = 0;
    strip->onNewTab = [&] { ++newTabs; };
    click(strip->homeButton(), {10, 10});
    EXPECT_EQ(newTabs, 1);

    auto a = add("Alpha");
    auto b = add("Beta");
    ASSERT_EQ(strip->tabViews().size(), 2u);
    EXPECT_FALSE(strip->homeIsShowing());
    EXPECT_EQ(view(0)->values().title, QStringLiteral("Alpha"));
    EXPECT_EQ(view(1)->values().title, QStringLiteral("Beta"));
    EXPECT_FALSE(view(0)->values().isActive);
    EXPECT_TRUE(view(1)->values().isActive);
    EXPECT_EQ(view(0)->values().tabCount, 2);
    // Left to right, 3 apart; the active tab reaches the strip's bottom, an
    // inactive one stands a point above it.
    EXPECT_LT(view(0)->x(), view(1)->x());
    EXPECT_EQ(view(1)->x() - (view(0)->x() + view(0)->width()), 3);
    EXPECT_EQ(view(1)->geometry().bottom(), 39);
    EXPECT_EQ(view(0)->geometry().bottom(), 39);
    EXPECT_EQ(view(0)->height(), 31);

    // The close mark shows on the active tab, and on another only under the pointer.
    EXPECT_TRUE(view(1)->showsCloseMark());
    EXPECT_FALSE(view(0)->showsCloseMark());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(view(0), &enter);
    EXPECT_TRUE(view(0)->showsCloseMark());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view(0), &leave);
    EXPECT_FALSE(view(0)->showsCloseMark());
    EXPECT_EQ(view(0)->closeButton()->toolTip(), QStringLiteral("Close Tab"));

    // A click selects; the views follow the manager and keep their identity.
    DocumentTabView* first = view(0);
    click(first, {20, 15});
    EXPECT_EQ(tabs.activeTabID(), tabs.tabs()[0].id);
    EXPECT_TRUE(first->values().isActive);
    EXPECT_EQ(view(0), first);

    // An unsaved change adds the dot (14 wider) and a rename shows at once.
    // A short title sits at the least tab width, which the dot may partly
    // fill, so both widths come from the title as the tab font measures it.
    const double title = std::ceil(QFontMetricsF(kitSystemFont(12, QFont::DemiBold)).horizontalAdvance("Alpha"));
    const double clean = title + tabStrip::chromeExtra;
    EXPECT_EQ(view(0)->values().width, std::max(clean, tabStrip::minimumTabWidth));
    a->setIsDirty(true);
    EXPECT_TRUE(view(0)->values().isDirty);
    EXPECT_EQ(view(0)->values().width, std::max(clean + 14, tabStrip::minimumTabWidth));
    b->setDocumentName("Gamma");
    EXPECT_EQ(view(1)->values().title, QStringLiteral("Gamma"));

    // A home tab (no document) has no entry; the home button shows active.
    auto home = env.makeState();
    tabs.addTab(home);
    EXPECT_EQ(strip->tabViews().size(), 2u);
    EXPECT_TRUE(strip->homeIsShowing());
    EXPECT_FALSE(view(0)->values().isActive);
}

TEST_F(DocumentTabStripTest, WithASplitTheFocusedPanesTabIsCurrent)
{
    auto a = add("Alpha");
    auto b = add("Beta");
    add("Gamma");
    tabs.selectTab(tabs.tabs()[0].id);
    tabs.splitActiveTab(tabs.tabs()[1].id);
    EXPECT_TRUE(view(0)->values().isActive);
    EXPECT_FALSE(view(1)->values().isActive);
    tabs.focusDocument(b->id()); // the right pane takes the keyboard
    EXPECT_FALSE(view(0)->values().isActive);
    EXPECT_TRUE(view(1)->values().isActive);
    EXPECT_FALSE(view(2)->values().isActive);
    EXPECT_TRUE(view(0)->values().isInActiveSplit);
    tabs.focusDocument(a->id());
    EXPECT_TRUE(view(0)->values().isActive);
    EXPECT_FALSE(view(1)->values().isActive);
}

TEST_F(DocumentTabStripTest, ManyTabsShareTheWidthAndLongTitlesAreCapped)
{
    add(std::string(300, 'W'));
    EXPECT_EQ(view(0)->values().width, 480);
    EXPECT_LT(view(0)->shownTitle().size(), 300);
    EXPECT_TRUE(view(0)->shownTitle().contains(QChar(0x2026)));
    for (int i = 0; i < 4; ++i) add("Doc");
    EXPECT_EQ(view(0)->values().width, 220);
    // Ten tabs in a strip whose tab row is too narrow for 92 each.
    for (int i = 0; i < 5; ++i) add("Doc");
    // An equal share of 49 would leave no room for a letter: each keeps a
    // few (the strip scrolls, below).
    strip->setGeometry(0, 0, 51 + 518 + 8, 40);
    for (DocumentTabView* v : strip->tabViews()) EXPECT_GE(v->values().width, view(1)->values().width);
    EXPECT_GT(view(1)->values().width, 49);
}

// More tabs than a window's width holds at a few letters each: every tab
// keeps a few letters, the strip scrolls so the active tab is in sight, and
// the wheel scrolls it to the others.
TEST_F(DocumentTabStripTest, ManyTabsKeepAFewLettersAndTheStripScrolls)
{
    for (const int width : {1280, 960}) {
        SCOPED_TRACE(width);
        while (!tabs.tabs().empty()) tabs.closeTab(tabs.tabs().front().id);
        host.resize(width, 40);
        strip->setGeometry(0, 0, width, 40);
        for (int i = 1; i <= 24; ++i) add("Sprite " + std::to_string(i));
        const QRect row(strip->homeButton()->geometry().right(), 0, width, 40);
        const auto inSight = [&](DocumentTabView* v) {
            return v->isVisible() && strip->rect().contains(v->geometry()) && v->x() > row.left();
        };
        int shown = 0;
        for (DocumentTabView* v : strip->tabViews()) {
            if (!inSight(v)) continue;
            ++shown;
            const QString title = v->shownTitle();
            EXPECT_GE(QString(title).remove(QChar(0x2026)).trimmed().size(), 3)
                << title.toStdString() << " in " << v->values().width;
        }
        EXPECT_GT(shown, 3);
        EXPECT_LT(shown, 24);
        // The active tab is the last one added.
        EXPECT_TRUE(inSight(view(23)));
        EXPECT_FALSE(inSight(view(0)));
        for (int turn = 0; turn < 30 && !inSight(view(0)); ++turn) {
            QWheelEvent wheel(QPointF(300, 20), strip->mapToGlobal(QPointF(300, 20)), {}, QPoint(0, 120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(strip, &wheel);
        }
        EXPECT_TRUE(inSight(view(0)));
        // Choosing a tab out of sight brings it in.
        tabs.selectTab(tabs.tabs()[22].id);
        EXPECT_TRUE(inSight(view(22)));
    }
}

// Two documents of one name (pictures of one name and two formats, or two
// files of one name in two folders): their tabs tell them apart.
TEST_F(DocumentTabStripTest, TabsOfOneNameAreToldApart)
{
    RgbaImage picture(2, 2);
    doctest::writeBytes(env.file("walk.png"), encodePng(picture));
    doctest::writeBytes(env.file("walk.bmp"), encodeBmp(picture));
    for (const char* name : {"walk.png", "walk.bmp"}) {
        auto state = env.makeState();
        state->load(env.file(name));
        tabs.addTab(state);
    }
    add("Sheet");
    ASSERT_EQ(strip->tabViews().size(), 3u);
    EXPECT_EQ(view(0)->values().title, QStringLiteral("walk.png"));
    EXPECT_EQ(view(1)->values().title, QStringLiteral("walk.bmp"));
    EXPECT_EQ(view(2)->values().title, QStringLiteral("Sheet"));
    // One closed, the other is plain "walk" again.
    tabs.closeTab(tabs.tabs().front().id);
    EXPECT_EQ(view(0)->values().title, QStringLiteral("walk"));
}

TEST_F(DocumentTabStripTest, TheMenuOffersSplitScreenOnInactiveTabsAndCloseOnAll)
{
    add("Alpha");
    add("Beta");
    editortest::Posts splits(env.center, tabDroppedForSplitNotification);
    std::vector<Uuid> closes;
    strip->onCloseTab = [&](const Uuid& id) { closes.push_back(id); };

    const auto rows = [](DocumentTabView* tab) {
        auto* presenter = tab->findChild<DropdownPresenter*>();
        click(tab, {20, 15}, Qt::RightButton);
        EXPECT_TRUE(presenter && presenter->isOpen());
        return presenter->pane()->findChildren<StyledMenuItem*>();
    };
    // The active tab: "Split Screen" is disabled.
    auto items = rows(view(1));
    ASSERT_EQ(items.size(), 2);
    click(items[0], {5, 5});
    EXPECT_TRUE(splits.seen.empty());
    click(items[1], {5, 5});
    EXPECT_EQ(closes, std::vector<Uuid> {tabs.tabs()[1].id});

    // Another tab: it posts the split request naming the tab.
    items = rows(view(0));
    click(items[0], {5, 5});
    ASSERT_EQ(splits.seen.size(), 1u);
    EXPECT_EQ(splits.seen[0].info<Uuid>("object"), tabs.tabs()[0].id);
    // Splitting leaves "Split Screen" enabled on the tab shown in the split.
    tabs.splitActiveTab(tabs.tabs()[0].id);
    EXPECT_TRUE(view(0)->values().isInActiveSplit);
    items = rows(view(0));
    click(items[0], {5, 5});
    EXPECT_EQ(splits.seen.size(), 2u);
}

TEST_F(DocumentTabStripTest, ACloseGoesThroughTheWindowsSaveCheckAndCancelKeepsTheTab)
{
    auto a = add("Alpha");
    add("Beta");
    a->setIsDirty(true);
    std::vector<std::string> asked;
    SaveCheckResponse answer = SaveCheckResponse::cancel;
    CloseQuestions questions;
    questions.askToSave = [&](const std::string& name) {
        asked.push_back(name);
        return answer;
    };
    strip->onCloseTab = [&](const Uuid& id) { closeTabWithSaveCheck(tabs, id, questions); };

    // Under the pointer the inactive dirty tab shows its close button.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(view(0), &enter);
    click(view(0)->closeButton(), {7, 7});
    EXPECT_EQ(asked, std::vector<std::string> {"Alpha"});
    EXPECT_EQ(tabs.tabs().size(), 2u);
    EXPECT_EQ(strip->tabViews().size(), 2u);

    answer = SaveCheckResponse::discard;
    QApplication::sendEvent(view(0), &enter);
    click(view(0)->closeButton(), {7, 7});
    EXPECT_EQ(asked.size(), 2u);
    ASSERT_EQ(tabs.tabs().size(), 1u);
    ASSERT_EQ(strip->tabViews().size(), 1u);
    EXPECT_EQ(view(0)->values().title, QStringLiteral("Beta"));

    // A clean tab closes at once, without a question.
    QApplication::sendEvent(view(0), &enter);
    click(view(0)->closeButton(), {7, 7});
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(tabs.tabs().empty());
    EXPECT_TRUE(strip->homeIsShowing());

    // A hidden close mark is no button: a click there selects the tab.
    add("One");
    add("Two");
    int closes = 0;
    strip->onCloseTab = [&](const Uuid&) { ++closes; };
    click(view(0)->closeButton(), {7, 7});
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(tabs.activeTabID(), tabs.tabs()[0].id);
}

TEST_F(DocumentTabStripTest, OnlyThisProgramsTabDragsReorder)
{
    add("Alpha");
    add("Beta");
    add("Gamma");
    const Uuid a = tabs.tabs()[0].id, c = tabs.tabs()[2].id;

    QMimeData plain;
    plain.setText(QString::fromStdString(c.toString()));
    std::unique_ptr<QMimeData> ours(makePaneDragData(c, tabs.tabs()[2].state->id()));
    EXPECT_EQ(DocumentTabView::tabOfDrop(ours.get(), true), c);
    EXPECT_EQ(DocumentTabView::tabOfDrop(ours.get(), false), std::nullopt);
    EXPECT_EQ(DocumentTabView::tabOfDrop(&plain, true), std::nullopt);
    EXPECT_EQ(DocumentTabView::tabOfDrop(nullptr, true), std::nullopt);

    // A drop event without a drag of this program (plain text from outside,
    // or our types without a source) changes nothing.
    for (QMimeData* data : {&plain, ours.get()}) {
        QDropEvent drop(QPointF(10, 10), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view(0), &drop);
        EXPECT_EQ(tabs.tabs()[0].id, a);
    }
    // A reorder moves the dropped tab before the target; onto itself, nothing.
    view(0)->onReorder(c, a);
    EXPECT_EQ(tabs.tabs()[0].id, c);
    EXPECT_EQ(view(0)->values().title, QStringLiteral("Gamma"));
    view(0)->onReorder(c, c);
    EXPECT_EQ(tabs.tabs()[0].id, c);
}

TEST_F(DocumentTabStripTest, AGhostTabShowsWhileAnotherWindowsPaneIsOverItsTabBar)
{
    const auto moved = [&](std::map<std::string, std::any> info) {
        env.center.post(std::string(splitPaneDragMovedNotification), nullptr, std::move(info));
    };
    // No tabs: 96 wide (plus its padding).
    moved({{"tabID", Uuid::random()}, {"title", std::string("Sprite")}, {"inTabBar", true}});
    ASSERT_EQ(strip->ghostTitle(), QStringLiteral("Sprite"));
    EXPECT_EQ(strip->ghostTab()->width(), 96 + 4);
    EXPECT_FALSE(strip->ghostTab()->isHidden());

    add("Alpha");
    moved({{"tabID", Uuid::random()}, {"title", std::string("Sprite")}, {"inTabBar", true}});
    EXPECT_EQ(strip->ghostTab()->width(), int(view(0)->values().width) + 4);
    EXPECT_GT(strip->ghostTab()->x(), view(0)->geometry().right());
    // Missing or mistyped keys leave it as it is.
    moved({{"title", std::string("Sprite")}});
    moved({{"inTabBar", 1}, {"title", std::string("Sprite")}});
    EXPECT_TRUE(strip->ghostTitle());
    // Out of the tab bar it goes; a pane of this window never shows one.
    moved({{"title", std::string("Sprite")}, {"inTabBar", false}});
    EXPECT_FALSE(strip->ghostTitle());
    moved({{"tabID", tabs.tabs()[0].id}, {"title", std::string("Alpha")}, {"inTabBar", true}});
    EXPECT_FALSE(strip->ghostTitle());
    moved({{"title", std::string("Sprite")}, {"inTabBar", true}});
    EXPECT_TRUE(strip->ghostTitle());
    env.center.post(std::string(splitPaneDragEndedNotification));
    EXPECT_FALSE(strip->ghostTitle());
    EXPECT_TRUE(strip->ghostTab()->isHidden());
}

TEST_F(DocumentTabStripTest, OnlyAPressOnTheEmptyStripMovesTheWindow)
{
    add("Alpha");
    int moves = 0;
    strip->onMoveWindow = [&] { ++moves; };
    mouse(view(0), QEvent::MouseButtonPress, {20, 15});
    mouse(view(0), QEvent::MouseButtonRelease, {20, 15});
    mouse(strip->homeButton(), QEvent::MouseButtonPress, {10, 10});
    mouse(strip->homeButton(), QEvent::MouseButtonRelease, {10, 10});
    EXPECT_EQ(moves, 0);
    // Sent to the tab, a press that it does not take would reach the strip.
    mouse(strip, QEvent::MouseButtonPress, {900, 20});
    EXPECT_EQ(moves, 1);
    mouse(strip, QEvent::MouseButtonPress, {900, 20}, Qt::RightButton);
    EXPECT_EQ(moves, 1);

    // Without a system move (no window manager here) the window follows the
    // pointer while the button is down.
    strip->onMoveWindow = nullptr;
    host.move(100, 100);
    const QPoint before = host.pos();
    const auto drag = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        const QPointF local = strip->mapFromGlobal(QPointF(global));
        QMouseEvent e(type, local, QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(strip, &e);
    };
    const QPoint start = strip->mapToGlobal(QPoint(900, 20));
    drag(QEvent::MouseButtonPress, start, Qt::LeftButton);
    drag(QEvent::MouseMove, start + QPoint(30, 40), Qt::LeftButton);
    EXPECT_EQ(host.pos(), before + QPoint(30, 40));
    drag(QEvent::MouseButtonRelease, start + QPoint(30, 40), Qt::NoButton);
    drag(QEvent::MouseMove, start + QPoint(60, 60), Qt::NoButton);
    EXPECT_EQ(host.pos(), before + QPoint(30, 40));
}

class TabbedWindowTest : public ::testing::Test {
protected:
    editortest::EditorTestEnvironment env;
    DocumentStateRegistry registry;
    void SetUp() override { test::qtApp(); }
};

TEST_F(TabbedWindowTest, AWindowShowsAllItsTabsAndSwitchingShowsTheChosenDocumentUnchanged)
{
    DocumentWindow window(
        1, env.documents.makeDocument(16, 16),
        [this](std::shared_ptr<DocumentState> state) { return EditorSession::make(std::move(state), env.services()); },
        registry);
    window.window().show();
    QApplication::processEvents();
    EXPECT_EQ(window.window().minimumSize(), QSize(960, 660));
    EXPECT_EQ(window.window().tabStrip(), &window.tabStrip());
    // The strip is the window's top row, over the whole width.
    EXPECT_EQ(window.tabStrip().mapTo(&window.window(), QPoint(0, 0)).x(), 0);
    EXPECT_EQ(window.tabStrip().width(), window.window().width());
    EXPECT_EQ(window.tabStrip().height(), 40);

    // The home button's "Home" tab, filled from its home screen.
    window.newDocumentState = [&] { return env.documents.makeState(); };
    click(window.tabStrip().homeButton(), {10, 10});
    ASSERT_EQ(window.tabs().tabs().size(), 2u);
    EXPECT_TRUE(window.showsHome());
    window.createArtwork(Artwork::make(64, 64), std::nullopt);
    ASSERT_EQ(window.tabs().tabs().size(), 2u);
    ASSERT_EQ(window.tabStrip().tabViews().size(), 2u);
    const Uuid first = window.tabs().tabs()[0].state->id(), second = window.tabs().tabs()[1].state->id();
    EXPECT_EQ(window.canvasArea().primaryPane()->shownCanvas(), window.canvasFor(second));

    click(window.tabStrip().tabViews()[0], {20, 15});
    QApplication::processEvents();
    EXPECT_EQ(window.canvasArea().primaryPane()->shownCanvas(), window.canvasFor(first));
    EXPECT_EQ(window.session().id(), first);
    for (const auto& session : window.sessions()) EXPECT_FALSE(session->document().isDirty());

    // The window's close flow: without questions a dirty tab stays.
    window.tabs().tabs()[1].state->setIsDirty(true);
    EXPECT_FALSE(window.closeTab(window.tabs().tabs()[1].id));
    EXPECT_EQ(window.tabs().tabs().size(), 2u);
    window.closeQuestions = [] {
        CloseQuestions questions;
        questions.askToSave = [](const std::string&) { return SaveCheckResponse::discard; };
        return questions;
    };
    EXPECT_TRUE(window.closeTab(window.tabs().tabs()[1].id));
    EXPECT_EQ(window.tabStrip().tabViews().size(), 1u);
}

// Thirty-four documents in a window 1024 wide: arrows and a list button
// show that tabs are out of sight and reach them; a chosen tab, a new one
// and a narrower window each bring the current tab into sight.
TEST_F(TabbedWindowTest, TabsOutOfSightShowArrowsAndAListThatReachThem)
{
    DocumentWindow window(
        1, env.documents.makeDocument(16, 16),
        [this](std::shared_ptr<DocumentState> state) { return EditorSession::make(std::move(state), env.services()); },
        registry);
    window.window().resize(1024, 700);
    window.window().show();
    DocumentTabStrip& strip = window.tabStrip();
    EXPECT_FALSE(strip.overflows());
    EXPECT_TRUE(strip.allTabsButton()->isHidden());
    for (int i = 2; i <= 34; ++i) {
        auto state = env.documents.makeDocument(16, 16);
        state->setDocumentName("Sprite " + std::to_string(i));
        window.addDocument(state);
    }
    QApplication::processEvents();
    const std::vector<DocumentTabView*>& views = strip.tabViews();
    ASSERT_EQ(views.size(), 34u);
    const auto inSight = [&](DocumentTabView* v) {
        return !v->isHidden() && v->x() > strip.homeButton()->geometry().right()
            && v->geometry().right() < strip.scrollBackButton()->x();
    };
    const auto current = [&]() -> DocumentTabView* {
        for (DocumentTabView* v : views)
            if (v->values().isActive) return v;
        return nullptr;
    };
    ASSERT_TRUE(strip.overflows());
    for (QWidget* control : {strip.scrollBackButton(), strip.scrollOnButton(), strip.allTabsButton()}) {
        EXPECT_TRUE(control->isVisible());
        EXPECT_FALSE(control->toolTip().isEmpty());
        EXPECT_LE(control->geometry().right(), strip.width() - 8);
    }
    ASSERT_EQ(current(), views.back());
    EXPECT_TRUE(inSight(views.back()));
    EXPECT_FALSE(inSight(views.front()));
    EXPECT_TRUE(strip.scrollBackButton()->isEnabled());
    EXPECT_FALSE(strip.scrollOnButton()->isEnabled());

    // The back arrow scrolls to the first tab, then is disabled.
    for (int turn = 0; turn < 40 && strip.scrollBackButton()->isEnabled(); ++turn)
        click(strip.scrollBackButton(), {11, 15});
    EXPECT_TRUE(inSight(views.front()));
    EXPECT_FALSE(inSight(views.back()));
    EXPECT_TRUE(strip.scrollOnButton()->isEnabled());
    click(strip.scrollOnButton(), {11, 15});
    EXPECT_FALSE(inSight(views.front()));

    // The list names every tab, marks the current one, and a choice of a
    // tab out of sight makes it current and brings it in.
    click(strip.allTabsButton(), {11, 15});
    ASSERT_TRUE(strip.allTabsMenu()->isOpen());
    const auto items = strip.allTabsMenu()->pane()->findChildren<StyledMenuItem*>();
    ASSERT_EQ(items.size(), 34);
    // At the strip's right end the list still opens whole on the screen.
    const QRect pane = strip.allTabsMenu()->pane()->geometry();
    EXPECT_TRUE(toQRect(visibleAreaAt(strip.allTabsButton()->mapToGlobal(QPoint(11, 15)))).contains(pane))
        << pane.x() << "+" << pane.width();
    EXPECT_EQ(items[20]->objectName(), QStringLiteral("Sprite 21"));
    EXPECT_EQ(items[33]->objectName(), QStringLiteral("Sprite 34"));
    ASSERT_FALSE(inSight(views[0]));
    click(items[0], {5, 5});
    EXPECT_FALSE(strip.allTabsMenu()->isOpen());
    EXPECT_EQ(current(), views[0]);
    EXPECT_TRUE(inSight(views[0]));
    EXPECT_EQ(window.session().id(), window.tabs().tabs()[0].state->id());
    // Chosen from the list, the current tab scrolled away comes back too.
    for (int turn = 0; turn < 40 && strip.scrollOnButton()->isEnabled(); ++turn)
        click(strip.scrollOnButton(), {11, 15});
    ASSERT_FALSE(inSight(views[0]));
    env.documents.scheduler.advance(1);
    click(strip.allTabsButton(), {11, 15});
    ASSERT_TRUE(strip.allTabsMenu()->isOpen());
    click(strip.allTabsMenu()->pane()->findChildren<StyledMenuItem*>().at(0), {5, 5});
    EXPECT_TRUE(inSight(views[0]));
    for (int turn = 0; turn < 40 && strip.scrollOnButton()->isEnabled(); ++turn)
        click(strip.scrollOnButton(), {11, 15});
    ASSERT_FALSE(inSight(current()));
    // A narrower window brings the current tab back.
    window.window().resize(960, 700);
    QApplication::processEvents();
    EXPECT_TRUE(inSight(current()));

    // With few tabs left the controls go.
    while (window.tabs().tabs().size() > 2) window.tabs().closeTab(window.tabs().tabs().front().id);
    QApplication::processEvents();
    EXPECT_FALSE(strip.overflows());
    EXPECT_TRUE(strip.scrollBackButton()->isHidden());
    EXPECT_TRUE(strip.allTabsButton()->isHidden());
    for (DocumentTabView* v : strip.tabViews()) EXPECT_FALSE(v->isHidden());
}

} // namespace
} // namespace ferno
