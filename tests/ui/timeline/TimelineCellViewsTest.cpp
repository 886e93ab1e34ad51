/*
 * Checks the views laid over the timeline grid: flashes, the cel menu, the onion band, drag
 * scrolling, the thin scroll bar and the settings popovers. A fixture loads a generated artwork,
 * then builds a playback, a grid widget and the cell views on one session. Input reaches the grid
 * as Qt mouse events or as posted notifications, and results are read from pixels, scroll values,
 * the canvas view model and the history index. The last tests put the same session under a whole
 * panel, in order to check docking, scrolling lanes and the lifetime of popups.
 */
#include "ui/timeline/TimelineCellViews.h"

#include "../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"

#include "canvas/CanvasViewModel.h"
#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "history/HistoryManager.h"
#include "timeline/TimelineGridGeometry.h"
#include "timeline/TimelinePlayback.h"
#include "tools/ToolManager.h"
#include "ui/kit/BrowserChrome.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/timeline/OnionSkinPopover.h"
#include "ui/timeline/TimelineScrollViews.h"
#include "ui/timeline/TimelineSettingsPopover.h"
#include "ui/timeline/TimelineWidget.h"
#include "ui/timeline/TimelinePanel.h"
#include "ui/timeline/AudioLanesView.h"
#include "ui/docking/DockableBar.h"
#include "ui/docking/DockableSidebar.h"
#include "ui/window/PanelContentRegistry.h"
#include "docking/DockingLayoutEngine.h"
#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "ui/timeline/TimelineToolbar.h"
#include <QScrollArea>
#include "ui/timeline/TraceCellPainter.h"
#include "editor/FocusHolder.h"

#include <QAbstractButton>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// A grid over `frames` frames of `layers` layers (layer i named "L<i>",
// every cel with an opaque pixel) with its cell views, showing 10 columns
// of 32 points.
struct CellsFixture {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<TimelinePlayback> playback;
    // The widget is declared after the session and the playback, so it is destroyed while both
    // still exist. The views are a plain pointer that the fixture does not delete.
    std::unique_ptr<TimelineWidget> widget;
    TimelineCellViews* views = nullptr;

    explicit CellsFixture(int frames, int layers = 1, int columns = 10)
    {
        test::qtApp();
        session = env.makeSession(8, 8);
        Artwork artwork = Artwork::make(8, 8);
        // A new artwork already has one layer, so the loop starts at 1.
        for (int l = 1; l < layers; ++l) artwork.addLayer();
        for (int l = 0; l < layers; ++l) artwork.layers[std::size_t(l)].name = "L" + std::to_string(l);
        // The frames are rebuilt from nothing. Layers have to exist by now, because the cels below
        // are stored under their layers' ids.
        artwork.frames.clear();
        for (int i = 0; i < frames; ++i) {
            Frame frame;
            frame.duration = 100 + i;
            for (int l = 0; l < layers; ++l) {
                Trace cel;
                cel.image = PixelBuffer(8, 8);
                // The colour tells frame and layer apart: frame 3 on layer 1 gets (13, 1, 0, 255).
                // Full alpha keeps the cel from being empty.
                cel.image.writePixel(0, 0, PixelColor {std::uint8_t(10 + i), std::uint8_t(l), 0, 255});
                frame.traces.emplace(artwork.layers[std::size_t(l)].id, std::move(cel));
            }
            artwork.frames.push_back(std::move(frame));
        }
        artwork.activeFrameIndex = 0;
        artwork.activeLayerIndex = 0;
        session->document().loadNewArtwork(std::move(artwork), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        playback = std::make_unique<TimelinePlayback>(env.documents.scheduler, session->notifications());
        widget = std::make_unique<TimelineWidget>(session);
        views = new TimelineCellViews(*widget, nullptr, *playback);
        // Without the vertical bar the viewport keeps its whole width, so exactly `columns`
        // columns of 32 points fit beside the grid's left part.
        widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Five rows fit below the header; a test that needs vertical scrolling has to ask for more
        // layers.
        widget->resize(int(defaultTimelineGridLeft) + columns * 32, int(timelineHeaderHeight) + 5 * 32);
        widget->show();
        // No panel lays the thin bar out here, so it is given the grid's width by hand. Its thumb
        // is computed from that width.
        views->scrollBar()->resize(widget->width(), 10);
    }

    const Artwork& art() const { return CommandFrame(*session).artwork(); }
    CanvasViewModel& view() const { return session->canvasViewModel(); }
    // The centre of a 32-point cell. Rows count from the top, the opposite of layer indices.
    QPointF cell(int row, int f) const { return widget->cellTopLeft(row, f) + QPointF(16, 16); }
    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) const
    {
        // A scroll area gets its mouse input through the viewport, so events go there and
        // positions are in viewport coordinates.
        QWidget* target = widget->viewport();
        QMouseEvent event(type, p, target->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    void drag(QPointF from, QPointF to, Qt::MouseButton button) const
    {
        send(QEvent::MouseButtonPress, from, button, button);
        // Four equal moves, 7.5 points each for a 30-point drag, so a scroller that rounded every
        // move separately would miss the expected value.
        for (int i = 1; i <= 4; ++i) send(QEvent::MouseMove, from + (to - from) * i / 4.0, Qt::NoButton, button);
        send(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    }
    QImage grab() const { return widget->viewport()->grab().toImage(); }
    // The payload is a std::any, so a test can post a value of the wrong type, and the document id
    // is left out of the message when none is given.
    void postFlash(std::any object, std::optional<Uuid> document) const
    {
        std::map<std::string, std::any> info {{std::string(infoKey::object), std::move(object)}};
        if (document) info[std::string(infoKey::documentStateID)] = *document;
        session->notifications().post(std::string(timelineFlashStepNotification), nullptr, std::move(info));
    }
};

TEST(TimelineCellViews, FlashLightsOnlyTheNamedColumnOfThisDocument)
{
    CellsFixture f(6, 2);
    TraceCells& cells = f.views->cells();
    const QImage before = f.grab();

    // The right document, but the frame comes as text instead of an int; it has to be ignored, not
    // converted.
    f.postFlash(std::string("3"), f.session->id());
    f.postFlash(3, Uuid::random()); // another document
    EXPECT_FALSE(cells.flashingFrame());

    f.postFlash(3, f.session->id());
    EXPECT_EQ(cells.flashingFrame(), 3);
    // A flash starts at half opacity on its own column and is zero on the others.
    EXPECT_DOUBLE_EQ(cells.flashOpacity(3), 0.5);
    EXPECT_EQ(cells.flashOpacity(2), 0);
    const QImage lit = f.grab();
    for (int row : {0, 1}) {
        // Samples the point (26, 26) of the cell, away from its centre, in both rows: the flash
        // covers the column, not one cel.
        const QPoint at = f.cell(row, 3).toPoint() + QPoint(10, 10);
        EXPECT_NE(lit.pixel(at), before.pixel(at)) << row;
        const QPoint other = f.cell(row, 2).toPoint() + QPoint(10, 10);
        EXPECT_EQ(lit.pixel(other), before.pixel(other)) << row;
    }
    EXPECT_EQ(cells.flashAnimation()->duration(), 600);

    // The fade ends at nothing.
    cells.flashAnimation()->setCurrentTime(300);
    EXPECT_GT(cells.flashOpacity(3), 0);
    EXPECT_LT(cells.flashOpacity(3), 0.5);
    cells.flashAnimation()->setCurrentTime(600);
    EXPECT_EQ(cells.flashOpacity(3), 0);
    // The cell must look exactly as it did before the flash, not just nearly so.
    EXPECT_EQ(f.grab().pixel(f.cell(0, 3).toPoint() + QPoint(10, 10)),
        before.pixel(f.cell(0, 3).toPoint() + QPoint(10, 10)));
}

TEST(TimelineCellViews, RightClickOpensTheCelMenu)
{
    CellsFixture f(4, 1);
    // The press alone opens the menu; no release is sent.
    f.send(QEvent::MouseButtonPress, f.cell(0, 1), Qt::RightButton, Qt::RightButton);
    auto* presenter = f.widget->findChild<DropdownPresenter*>();
    ASSERT_TRUE(presenter && presenter->pane());
    const auto labels = presenter->pane()->findChildren<StyledMenuLabel*>();
    ASSERT_FALSE(labels.empty());
    auto* remove = presenter->pane()->findChild<StyledMenuItem*>(QStringLiteral("Delete Trace"));
    ASSERT_TRUE(remove);
    const QPointF inItem = QRectF(remove->rect()).center();
    QMouseEvent release(QEvent::MouseButtonRelease, inItem, remove->mapToGlobal(inItem), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(remove, &release);
    // A null trace means that the frame is still there but has no cel on this layer.
    EXPECT_EQ(f.art().frames[1].trace(f.art().layers[0].id), nullptr);
    // The history started at 0, so the deletion is one step and a single undo brings the cel back.
    EXPECT_EQ(f.session->history().currentIndex(), 1);
    f.session->history().undo();
    EXPECT_NE(f.art().frames[1].trace(f.art().layers[0].id), nullptr);
}

TEST(TimelineCellViews, OnionBandUnderTheHeaders)
{
    CellsFixture f(10, 1);
    f.session->document().setIsDirty(false);
    // The artwork is copied, changed and written back whole. The onion range is counted from the
    // active frame, so this has to happen before the pictures are taken.
    CommandFrame(*f.session).write([&] {
        Artwork a = f.art();
        a.activeFrameIndex = 5;
        return a;
    }());
    f.view().setOnionPrevFrames(2);
    f.view().setOnionNextFrames(3);
    // 4 points into the column and 22 down, a spot where the onion band is drawn under the header.
    const auto headerPoint = [&](int frame) { return QPoint(int(defaultTimelineGridLeft) + frame * 32 + 4, 22); };
    const QImage off = f.grab();
    f.view().setOnionSkinning(true);
    const QImage on = f.grab();
    for (int frame = 0; frame < 10; ++frame) {
        // Two frames before 5 and three after it give 3 to 8. Frames 0 to 2 and 9 must come out
        // with unchanged pixels.
        const bool covered = frame >= 3 && frame <= 8 && frame != 5;
        if (frame == 5) continue; // the active header has its own fill
        EXPECT_EQ(on.pixel(headerPoint(frame)) != off.pixel(headerPoint(frame)), covered) << frame;
    }
}

TEST(TimelineCellViews, OtherButtonDragsScrollAndNeverBeforeTheStart)
{
    CellsFixture f(60, 2);
    QScrollBar* bar = f.widget->horizontalScrollBar();
    // Room on both sides of 50, so the end of the range cannot hide a wrong distance in the drags
    // below.
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(50);
    // Leftwards 30 points: 30 points further on.
    f.drag(f.cell(0, 4), f.cell(0, 4) - QPointF(30, 0), Qt::MiddleButton);
    EXPECT_EQ(bar->value(), 80);
    f.drag(f.cell(0, 4), f.cell(0, 4) + QPointF(30, 0), Qt::MiddleButton);
    EXPECT_EQ(bar->value(), 50);
    // Any further button drags too; the start is a wall.
    f.drag(f.cell(0, 4), f.cell(0, 4) + QPointF(200, 0), Qt::BackButton);
    EXPECT_EQ(bar->value(), 0);
    // The release must end the drag, otherwise the next move without a button would go on
    // scrolling.
    EXPECT_FALSE(f.views->dragScroller().isDragging());
    // A move without a press, and a move with no horizontal travel, do nothing.
    f.send(QEvent::MouseMove, f.cell(0, 2), Qt::NoButton, Qt::NoButton);
    f.send(QEvent::MouseButtonPress, f.cell(0, 2), Qt::MiddleButton, Qt::MiddleButton);
    // Purely vertical travel: the press begins a drag, but no horizontal scrolling follows.
    f.send(QEvent::MouseMove, f.cell(0, 2) + QPointF(0, 9), Qt::NoButton, Qt::MiddleButton);
    f.send(QEvent::MouseButtonRelease, f.cell(0, 2), Qt::MiddleButton, Qt::NoButton);
    EXPECT_EQ(bar->value(), 0);
    // A left click still reaches the cell.
    f.send(QEvent::MouseButtonPress, f.cell(1, 3), Qt::LeftButton, Qt::LeftButton);
    f.send(QEvent::MouseButtonRelease, f.cell(1, 3), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(f.art().activeFrameIndex, 3);
}

TEST(TimelineCellViews, ScrollBarFollowsTheColumns)
{
    CellsFixture f(40, 1);
    TimelineHScrollBar* bar = f.views->scrollBar();
    QScrollBar* qbar = f.widget->horizontalScrollBar();
    // Qt's own bar is hidden but still holds the scroll position; the thin bar takes its fraction
    // from it.
    EXPECT_FALSE(qbar->isVisible());
    EXPECT_EQ(bar->fraction(), 0);
    // Ten columns in view out of forty give a thumb of a quarter.
    EXPECT_DOUBLE_EQ(bar->visibleFraction(), 10.0 / 40);
    qbar->setValue(qbar->maximum());
    EXPECT_DOUBLE_EQ(bar->fraction(), 1);
    const HScrollThumb thumb = bar->thumb();
    // At the very end the thumb's right edge meets the track's, with no gap and no overshoot.
    EXPECT_DOUBLE_EQ(thumb.thumbX + thumb.thumbWidth, thumb.trackX + thumb.trackWidth);
    EXPECT_DOUBLE_EQ(thumb.trackX, defaultTimelineGridLeft + 2);
}

TEST(TimelineCellViews, SettingsPopoverSearchesAndSetsTheView)
{
    CellsFixture f(5, 3);
    // Cleared so that the isDirty check after the two searches can show that moving around does
    // not count as an edit.
    f.session->document().setIsDirty(false);
    std::unique_ptr<QWidget> panel(f.views->makeTimelineSettings());
    auto* popover = panel->findChild<TimelineSettingsPopover*>();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->searchMode(), TimelineSearchMode::label);
    panel->show();

    popover->setSearchMode(TimelineSearchMode::frame);
    QLineEdit* field = popover->searchField()->lineEdit();
    // Typed frame numbers count from 1 and may carry a sign, so "+3" is index 2. The found column
    // also flashes.
    QTest::keyClicks(field, QStringLiteral("+3"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(f.art().activeFrameIndex, 2);
    EXPECT_EQ(f.views->cells().flashingFrame(), 2);

    // The layer search shows the row and makes the layer active.
    popover->setSearchMode(TimelineSearchMode::layer);
    // The search ignores case: "l1" finds "L1", the layer with index 1.
    popover->performSearch(QStringLiteral("l1"));
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 1);
    EXPECT_FALSE(f.session->document().isDirty());

    emit popover->loopMode()->selectionChosen(2);
    // The choice by index reaches the playback directly; the third entry is ping-pong.
    EXPECT_EQ(f.playback->loopMode(), LoopMode::pingPong);

    // The thumbnail slider: the middle of the track is 40 points.
    EXPECT_EQ(popover->thumbnailText()->text(), QStringLiteral("24px"));
    PixelSlider* slider = popover->thumbnailSlider();
    const QPointF middle = QRectF(slider->trackArea()).center();
    QMouseEvent press(QEvent::MouseButtonPress, middle, slider->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(slider, &press);
    QMouseEvent up(QEvent::MouseButtonRelease, middle, slider->mapToGlobal(middle), Qt::LeftButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(slider, &up);
    // The press lands on a whole pixel or near it, so the size may be off by up to 2 points. The
    // label is compared with the size actually reached.
    EXPECT_NEAR(f.view().layerThumbnailSize(), 40, 2);
    EXPECT_EQ(popover->thumbnailText()->text(),
        QString::number(int(f.view().layerThumbnailSize())) + QStringLiteral("px"));
    // Kept for the comparison after compact rows are switched on, which must not overwrite the
    // chosen size.
    const double size = f.view().layerThumbnailSize();

    popover->compactRows()->setChecked(true);
    EXPECT_TRUE(f.view().compactTimeline());
    EXPECT_FALSE(popover->thumbnailRow()->isEnabled());
    EXPECT_EQ(f.view().layerThumbnailSize(), size);
    // Compact rows set the cell size themselves, to 22, and the thumbnail row is disabled because
    // its size has no effect then.
    EXPECT_EQ(f.widget->cellSize(), 22);

    emit popover->durationDisplay()->selectedChanged(1);
    EXPECT_EQ(f.view().durationDisplayMode(), "hidden");
    emit popover->playbackVisualization()->selectedChanged(1);
    EXPECT_FALSE(f.view().continuousPlayback());
    // None of these settings enters the history: they belong to the view, not to the artwork.
    EXPECT_EQ(f.session->history().currentIndex(), 0);
}

TEST(TimelineCellViews, OnionPopoverEditsLiveCancelsAndApplies)
{
    CellsFixture f(5, 1);
    CanvasViewModel& v = f.view();
    v.setOnionSkinning(true);
    // Taken after onion skinning is switched on, so putting this snapshot back must leave it on.
    const OnionSkinSnapshot initial = OnionSkinSnapshot::capture(v);
    std::unique_ptr<QWidget> panel(f.views->makeOnionSettings());
    auto* popover = panel->findChild<OnionSkinPopover*>();
    ASSERT_TRUE(popover);
    panel->show();
    EXPECT_EQ(popover->typeToggle()->selected(), 1);
    EXPECT_EQ(popover->opacityText()->text(), QStringLiteral("30%"));
    EXPECT_EQ(popover->falloffText()->text(), QStringLiteral("50%"));
    EXPECT_EQ(popover->prevField()->value(), 2);
    EXPECT_EQ(popover->positionToggle()->selected(), 0);

    emit popover->typeToggle()->selectedChanged(2);
    // The slider's 0 does not mean invisible: the opacity stops at 0.05, shown as 5%.
    emit popover->opacitySlider()->valueChanged(0);
    emit popover->falloffSlider()->valueChanged(1);
    QLineEdit* prev = popover->prevField()->lineEdit();
    prev->selectAll();
    // 12 is more than the field takes; after Return the count is 8.
    QTest::keyClicks(prev, QStringLiteral("12"));
    QTest::keyClick(prev, Qt::Key_Return);
    emit popover->positionToggle()->selectedChanged(1);
    popover->currentLayerOnly()->setChecked(true);
    popover->loopWithinLabel()->setChecked(true);
    v.setOnionOpacityStep(0.4); // changed elsewhere too: still put back
    EXPECT_EQ(v.onionType(), OnionSkinType::silhouette);
    EXPECT_DOUBLE_EQ(v.onionOpacityBase(), 0.05);
    EXPECT_EQ(popover->opacityText()->text(), QStringLiteral("5%"));
    EXPECT_EQ(v.onionPrevFrames(), 8);
    EXPECT_EQ(v.onionPosition(), OnionSkinPosition::infront);
    EXPECT_TRUE(v.onionCurrentLayerOnly());

    // Edits have been applied to the view all along, so cancelling has to put the whole snapshot
    // back, including the value changed outside the popover.
    popover->cancel();
    EXPECT_EQ(OnionSkinSnapshot::capture(v), initial);
    EXPECT_TRUE(v.onionSkinning());
    EXPECT_EQ(f.session->history().currentIndex(), 0);

    // Apply at once records nothing; after a change, one step.
    std::unique_ptr<QWidget> again(f.views->makeOnionSettings());
    auto* second = again->findChild<OnionSkinPopover*>();
    second->apply();
    // Nothing differs from the state at opening, so there is no step to record.
    EXPECT_EQ(f.session->history().currentIndex(), 0);
    emit second->opacitySlider()->valueChanged(1);
    second->apply();
    // The change was already visible before Apply; Apply turns it into one step, whose undo
    // restores the state from before the popover opened.
    EXPECT_EQ(f.session->history().currentIndex(), 1);
    EXPECT_DOUBLE_EQ(v.onionOpacityBase(), 1.0);
    f.session->history().undo();
    EXPECT_EQ(OnionSkinSnapshot::capture(v), initial);
}

TEST(TimelineCellViews, ScrollToLayerBringsTheRowIntoView)
{
    CellsFixture f(3, 12);
    QScrollBar* bar = f.widget->verticalScrollBar();
    // Twelve rows against the five that fit, so there is something to scroll.
    ASSERT_GT(bar->maximum(), 0);
    // Rows are top first: layer 0 is the last row.
    std::map<std::string, std::any> info {
        {std::string(infoKey::object), 0}, {std::string(infoKey::documentStateID), f.session->id()}};
    // Layer 0 is in the last row, so reaching it takes the bar all the way down. Layer 11, posted
    // next, takes it back to 0.
    f.session->notifications().post(std::string(timelineScrollToLayerNotification), nullptr, info);
    EXPECT_EQ(bar->value(), bar->maximum());
    info[std::string(infoKey::object)] = 11;
    f.session->notifications().post(std::string(timelineScrollToLayerNotification), nullptr, info);
    EXPECT_EQ(bar->value(), 0);
}

// A docking engine for the dock views a panel can sit in.
struct SidesContext {
    // Members are built in the order they are declared: the engine needs the scheduler, the
    // contents need the engine, and the context takes all of them. Reordering would pass on
    // objects not yet constructed.
    ManualScheduler scheduler;
    NotificationCenter notifications;
    DockingLayoutEngine engine {scheduler};
    std::unique_ptr<PanelContentRegistry> contents {std::make_unique<PanelContentRegistry>(engine)};
    DockingViewContext context {engine, *contents, scheduler, notifications};
};

// The panel's layout: the thin bar only while the frames do not fit; the
// audio lanes inside the rows' vertical scroll; at a side dock two toolbar
// rows and a sideways scroll of at least 400 points.
TEST(TimelineCellViews, PanelLayoutFollowsTheDockAndTheLanesScrollWithTheRows)
{
    CellsFixture f(3, 12);
    {
        // The track is written before the panel gets the session, so the audio lanes are there as
        // soon as the panel is filled.
        Artwork art = f.art();
        AudioTrack track;
        track.name = "beat";
        track.durationInSeconds = 1;
        art.audioTracks.push_back(track);
        CommandFrame(*f.session).write(std::move(art));
    }
    FocusHolder focus(*f.env.documents.settings, f.env.documents.scheduler, f.env.center());
    QWidget window;
    window.resize(900, 300);
    auto* panel = new TimelinePanel(focus, &window);
    panel->resize(900, 300);
    focus.setState(f.session);
    window.show();
    TimelineWidget* grid = panel->timeline();
    ASSERT_TRUE(grid);
    AudioLanesView* lanes = panel->audioLanes();
    ASSERT_TRUE(lanes && !lanes->isHidden());
    // One widget sits between the lanes and the viewport. It is this holder that is hidden when
    // the lanes are out of view.
    EXPECT_EQ(lanes->parentWidget()->parentWidget(), grid->viewport());

    // 3 frames fit: no bar; the rows and the lane make the vertical range.
    auto* bar = panel->findChild<TimelineHScrollBar*>();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->height(), 6);
    QScrollBar* v = grid->verticalScrollBar();
    const int rows = int(12 * grid->cellSize());
    // For a scroll bar, maximum plus page step is the full height of the content, here the twelve
    // rows followed by the lanes.
    EXPECT_EQ(v->maximum() + v->pageStep(), rows + lanes->height());
    v->setValue(v->maximum());
    const QPoint laneTop = lanes->mapTo(grid->viewport(), QPoint(0, 0));
    // The lane starts straight after the last row, below the header, and moves up by the amount
    // scrolled.
    EXPECT_EQ(laneTop.y(), int(timelineHeaderHeight) + rows - v->value());
    // Scrolled back to the top the lane lies below the view and takes no clicks.
    v->setValue(0);
    EXPECT_FALSE(lanes->parentWidget()->isVisible());

    // Docked at the bottom: one toolbar row and no sideways scroll.
    auto* toolbar = qobject_cast<TimelineToolbar*>(panel->toolbar());
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->rowCount(), 1);
    struct Side {
        DockingSide side;
        bool sideways;
    };
    SidesContext docks;
    // The bottom comes between the two sides, so the test also sees the panel go back to one
    // toolbar row and no minimum width after having been in a sidebar.
    for (const Side c : {Side {DockingSide::right, true}, Side {DockingSide::bottom, false},
             Side {DockingSide::left, true}}) {
        SCOPED_TRACE(int(c.side));
        // The cast gives both branches of the conditional one type, as the two dock classes are
        // different.
        QWidget* dock = c.sideways ? static_cast<QWidget*>(new DockableSidebar(docks.context, c.side, &window))
                                   : new DockableBar(docks.context, c.side, nullptr, &window);
        panel->setParent(dock);
        panel->resize(300, 300);
        // Changing the parent hides a widget in Qt, so it has to be shown again.
        panel->show();
        EXPECT_EQ(panel->isDockedLeftOrRight(), c.sideways);
        EXPECT_EQ(toolbar->rowCount(), c.sideways ? 2 : 1);
        EXPECT_EQ(panel->sideScroll()->widget()->minimumWidth(), c.sideways ? TimelinePanel::sideDockMinimumWidth : 0);
        EXPECT_EQ(panel->sideScroll()->horizontalScrollBarPolicy(),
            c.sideways ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // Taken out before the dock is deleted; as its child the panel would be deleted too, and
        // the next round still needs it.
        panel->setParent(&window);
        delete dock;
    }
    // Deleted by hand while the focus holder and the session are still alive, instead of leaving
    // it to the window.
    delete panel;
}

TEST(TimelineCellViews, PanelWiresThePopupsAndTheFrameCloses)
{
    CellsFixture f(3, 1);
    FocusHolder focus(*f.env.documents.settings, f.env.documents.scheduler, f.env.center());
    TimelinePanel panel(focus);
    focus.setState(f.session);
    ASSERT_TRUE(panel.timeline());
    auto* toolbar = qobject_cast<TimelineToolbar*>(panel.toolbar());
    ASSERT_TRUE(toolbar);
    // The toolbar makes its popup contents through callbacks that the panel fills in. An empty one
    // would throw when called below.
    ASSERT_TRUE(toolbar->onionSettingsContent && toolbar->timelineSettingsContent);
    EXPECT_TRUE(panel.findChild<TimelineHScrollBar*>());
    EXPECT_TRUE(panel.timeline()->findChild<TraceCells*>());

    // A QPointer turns null when its widget is destroyed, which is how the end of the test can
    // tell that the popup is gone.
    QPointer<QWidget> onion(toolbar->onionSettingsContent());
    auto* frame = qobject_cast<TimelineFloatingSettingsPanel*>(onion.data());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->title(), QStringLiteral("Onion Skinning"));
    EXPECT_EQ(frame->width(), TimelineToolbar::onionSettingsWidth);
    QPointer<QWidget> settings(toolbar->timelineSettingsContent());
    EXPECT_EQ(qobject_cast<TimelineFloatingSettingsPanel*>(settings.data())->title(), QStringLiteral("Timeline Settings"));

    int closes = 0;
    // A frame built on its own, with a counter as its close callback, shows that the button calls
    // it exactly once.
    TimelineFloatingSettingsPanel own(QStringLiteral("T"), 200, [&] { ++closes; }, new QLabel("body"));
    qobject_cast<QAbstractButton*>(own.closeButton())->click();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(own.closeButton()->toolTip(), QStringLiteral("Close"));

    // Another document: the old grid's views go with it, and so do the
    // popups they made (they watch the old clock, which goes too).
    auto other = f.env.makeSession(8, 8);
    // The switch replaces the grid. A single thin bar afterwards means that the old one was
    // removed and not just covered.
    focus.setState(other);
    EXPECT_EQ(panel.findChildren<TimelineHScrollBar*>().size(), 1);
    EXPECT_FALSE(onion);
    EXPECT_FALSE(settings);
}

} // namespace
} // namespace ferno
