/*
 * Drives a PersistentPopover and a SourceViewReader with a scheduler that the tests run by hand,
 * so each test decides when deferred work happens. An Owner keeps the flag and the value, and the
 * popover reaches them only through the closures it is given. The popover tests change the owner,
 * call update(), then run the scheduler and look at the pane. Because opening and closing wait for
 * that run, several checks sit between update() and runPending() to show that nothing has happened
 * yet.
 */
#include "base/ManualScheduler.h"
#include "support/QtTestApp.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/kit/PersistentPopover.h"
#include "ui/kit/SourceViewReader.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <tuple>

using namespace ferno;

namespace {

// The owner of a popover: its Boolean and a value the popover shows.
struct Owner {
    bool presented = false;
    int value = 1;
    int builds = 0;
    // Both closures capture this, so they read and write this very Owner. Copying or moving it
    // would leave the popover bound to the old one.
    PresentedBinding binding()
    {
        return {[this] { return presented; }, [this](bool on) { presented = on; }};
    }
    // Each call makes a new label from the value at that moment and counts it in builds, which is
    // how a test can tell one pane from two. The label has no parent, so whoever calls the closure
    // has to take it over.
    std::function<QWidget*()> content()
    {
        return [this] {
            ++builds;
            return new QLabel(QString::number(value));
        };
    }
};

// Gives an empty string when the content is null or not a label, so a comparison fails instead of
// crashing.
QString shown(const PersistentPopover& popover)
{
    auto* label = qobject_cast<QLabel*>(popover.content());
    return label ? label->text() : QString();
}

// A window with a control that opens a popover, and a canvas beside it.
struct Scene {
    // Comes first because members are built in order and a QWidget needs the application to exist.
    // The scheduler precedes the window so that it outlives the widgets using it.
    QApplication& app = test::qtApp();
    ManualScheduler scheduler;
    QWidget window;
    QWidget* canvas = new QWidget(&window);
    QWidget* button = new QWidget(&window);
    Owner owner;
    explicit Scene(bool shown = true)
    {
        window.resize(600, 400);
        // The canvas starts at x 200 and the button ends at 60, so a press on the canvas never
        // lands on the button.
        canvas->setGeometry(200, 0, 400, 400);
        button->setGeometry(20, 20, 40, 20);
        if (shown) show();
    }
    void show()
    {
        window.show();
        QApplication::processEvents();
    }
    PersistentPopover* popover(PopoverEdge edge)
    {
        return new PersistentPopover(
            button, scheduler, owner.binding(), edge, PopoverAttachmentStrategy::window, owner.content());
    }
};

} // namespace

TEST(PersistentPopoverWidget, SurvivesOutsideClicksAndClosesWhenTheOwnerClearsIt)
{
    Scene s;
    // std::tie makes a tuple of references, so these names are the scene's own members, not
    // copies.
    auto [scheduler, owner, button, canvas] = std::tie(s.scheduler, s.owner, s.button, s.canvas);
    auto* popover = s.popover(PopoverEdge::bottom);

    owner.presented = true;
    popover->update();
    EXPECT_FALSE(popover->isShown()); // never inside the owner's update
    popover->update();
    scheduler.runPending();
    ASSERT_TRUE(popover->isShown());
    EXPECT_EQ(owner.builds, 1); // two updates, one pane
    EXPECT_EQ(shown(*popover), "1");
    // Under the button, centred on it.
    const QRect frame = popover->pane()->geometry();
    // QRect::bottom() is top + height - 1: for a button 20 high at y it is y + 19, so the pane
    // must start at y + 20 or lower. Centres are whole pixels, hence the tolerance of 1.
    const QRect buttonOnScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_GT(frame.top(), buttonOnScreen.bottom());
    EXPECT_NEAR(frame.center().x(), buttonOnScreen.center().x(), 1);

    // Clicks and keys elsewhere leave it open.
    test::sendMouse(canvas, QEvent::MouseButtonPress, {100, 100});
    test::sendMouse(canvas, QEvent::MouseButtonPress, {100, 100}, Qt::RightButton);
    test::sendKey(canvas, Qt::Key_Escape);
    // Lets time pass, so that a close put off by one of these inputs would show up in the checks
    // below.
    scheduler.advance(1);
    EXPECT_TRUE(popover->isShown());
    EXPECT_TRUE(owner.presented);

    // An owner's change shows while open.
    owner.value = 7;
    // New content needs no scheduler run; only opening and closing wait for one.
    popover->update();
    EXPECT_EQ(shown(*popover), "7");

    owner.presented = false;
    popover->update();
    EXPECT_TRUE(popover->isShown());
    // Taken while the pane is open; a QPointer turns null when its widget is destroyed, which the
    // last checks rely on.
    QPointer<QWidget> pane = popover->pane();
    scheduler.runPending();
    EXPECT_FALSE(popover->isShown());
    scheduler.advance(0.25); // the fade-out ends and the pane goes
    // No event loop is running here, so deletions asked for with deleteLater() are delivered by
    // hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pane.isNull());
    EXPECT_FALSE(owner.presented);
}

TEST(PersistentPopoverWidget, ClosingByOtherMeansClearsTheBindingAndAHiddenAnchorWaits)
{
    Scene s(false);
    auto [scheduler, owner, button] = std::tie(s.scheduler, s.owner, s.button);
    auto* popover = s.popover(PopoverEdge::trailing);
    owner.presented = true;
    popover->update();
    scheduler.runPending();
    EXPECT_FALSE(popover->isShown()); // not in a shown window yet: the binding stays set
    EXPECT_TRUE(owner.presented);
    s.show();
    // The flag was never cleared, so this update finds the same request, now with its anchor in a
    // shown window.
    popover->update();
    scheduler.runPending();
    ASSERT_TRUE(popover->isShown());

    popover->pane()->close();
    EXPECT_FALSE(popover->isShown());
    EXPECT_TRUE(owner.presented); // cleared on the next turn
    scheduler.runPending();
    EXPECT_FALSE(owner.presented);

    // The control going away takes its pane, calling nobody.
    owner.presented = true;
    popover->update();
    scheduler.runPending();
    QPointer<QWidget> pane = popover->pane();
    // A null pane here would let the check after the delete pass without proving anything.
    ASSERT_TRUE(pane);
    // Deleting the button also takes it off the window's child list, so the window does not delete
    // it again.
    delete button;
    EXPECT_TRUE(pane.isNull());
    scheduler.runPending();
}

TEST(PersistentPopoverWidget, AskedForAgainInTheTurnItClosesItStaysOpen)
{
    Scene s;
    auto [scheduler, owner] = std::tie(s.scheduler, s.owner);
    auto* popover = s.popover(PopoverEdge::bottom);
    owner.presented = true;
    popover->update();
    scheduler.runPending();
    ASSERT_TRUE(popover->isShown());

    // The owner clears and sets its Boolean within one turn.
    owner.presented = false;
    popover->update();
    owner.presented = true;
    // The first update saw false and this one sees true, both before the scheduler runs. The run
    // must go by the latest value.
    popover->update();
    scheduler.runPending();
    EXPECT_TRUE(popover->isShown());
    EXPECT_TRUE(owner.presented);

    // Closed by other means, then asked for again before the binding follows.
    popover->pane()->close();
    // The flag is still true here, since the close clears it only on the next turn. The assignment
    // changes nothing, so update() alone carries the new request.
    owner.presented = true;
    popover->update();
    scheduler.runPending();
    // A second run catches a late clearing of the flag that the first may have queued.
    scheduler.runPending();
    EXPECT_TRUE(owner.presented);
    EXPECT_TRUE(popover->isShown());
}

TEST(PersistentPopoverWidget, ATrailingPopoverInAPanelOpensAtThePanelsRightSide)
{
    test::qtApp();
    ManualScheduler scheduler;
    QWidget window;
    window.resize(800, 600);
    auto* scroll = new QScrollArea(&window);
    scroll->setGeometry(10, 10, 250, 500);
    auto* inner = new QWidget;
    inner->resize(230, 900);
    auto* swatch = new QWidget(inner);
    swatch->setGeometry(20, 100, 30, 20);
    scroll->setWidget(inner);
    window.show();
    QApplication::processEvents();
    Owner owner;
    auto* panelSide = new PersistentPopover(swatch, scheduler, owner.binding(), PopoverEdge::trailing,
        PopoverAttachmentStrategy::nearestScrollView, owner.content());
    Owner other;
    // Same anchor and edge as the other popover; only the strategy differs, so any difference in
    // position comes from it.
    auto* own = new PersistentPopover(
        swatch, scheduler, other.binding(), PopoverEdge::trailing, PopoverAttachmentStrategy::window, other.content());
    owner.presented = other.presented = true;
    panelSide->update();
    own->update();
    scheduler.runPending();
    ASSERT_TRUE(panelSide->isShown());
    ASSERT_TRUE(own->isShown());
    const QPoint swatchOnScreen = swatch->mapToGlobal(QPoint(0, 0));
    // In window coordinates the scroll area ends at 10 + 250 = 260, so the first pane starts near
    // 264. The other starts 4 past the swatch's own right edge.
    const int panelRight = scroll->mapToGlobal(QPoint(scroll->width(), 0)).x();
    const int swatchMiddle = swatchOnScreen.y() + 10;
    EXPECT_NEAR(panelSide->pane()->geometry().left(), panelRight + 4, 1);
    EXPECT_NEAR(own->pane()->geometry().left(), swatchOnScreen.x() + 30 + 4, 1);
    EXPECT_NEAR(panelSide->pane()->geometry().center().y(), swatchMiddle, 2);
    EXPECT_NEAR(own->pane()->geometry().center().y(), swatchMiddle, 2);
}

TEST(SourceViewReaderWidget, ReportsLaterOnceAfterCreationAndEveryRefreshWithTheSameWidget)
{
    test::qtApp();
    ManualScheduler scheduler;
    QWidget owner;
    owner.resize(80, 24);
    owner.show();
    std::vector<QWidget*> reports;
    SourceViewAnchor anchor;
    int changes = 0;
    auto* reader = new SourceViewReader(&owner, scheduler, [&](QWidget* view) {
        reports.push_back(view);
        if (anchor.store(view)) ++changes;
    });
    EXPECT_TRUE(reports.empty()); // never during creation
    EXPECT_EQ(anchor.view(), nullptr);
    scheduler.runPending();
    // Refreshes are not merged: one report from creation and three from here make the 4 expected
    // below.
    for (int i = 0; i < 3; ++i) reader->refresh();
    EXPECT_EQ(reports.size(), 1u);
    scheduler.runPending();
    ASSERT_EQ(reports.size(), 4u);
    for (QWidget* view : reports) EXPECT_EQ(view, reader);
    EXPECT_EQ(changes, 1); // storing the widget it holds changes nothing
    EXPECT_EQ(reader->geometry(), owner.rect());
    owner.resize(120, 30);
    // The reader follows its owner's size without a refresh or a scheduler run.
    EXPECT_EQ(reader->geometry(), owner.rect());
    EXPECT_TRUE(reader->testAttribute(Qt::WA_TransparentForMouseEvents));

    reader->refresh();
    delete reader;
    scheduler.runPending(); // a report pending for a gone reader is dropped
    EXPECT_EQ(reports.size(), 4u);
}
