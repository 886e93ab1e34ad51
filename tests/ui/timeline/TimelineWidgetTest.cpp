#include "ui/timeline/TimelineWidget.h"
#include "ui/timeline/TimelinePanel.h"

#include "../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"

#include "canvas/LayerThumbnails.h"
#include "commands/AudioTrackCommands.h"
#include "editor/CommandFrame.h"
#include "editor/FocusHolder.h"
#include "history/HistoryManager.h"
#include "tools/ToolManager.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/FernoDialog.h"
#include "ui/kit/PaintedTextSupport.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/timeline/AudioLanesView.h"
#include "ui/timeline/FrameHeaderCorner.h"
#include "ui/timeline/LabelBandStrip.h"
#include "ui/timeline/TimelineScrollViews.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include <gtest/gtest.h>

#include <map>

#include <cmath>

namespace ferno {
namespace {

// A widget over a document of `frames` frames and `layers` layers (layer i
// named "L<i>"), each cel 8 x 8 with an opaque pixel at (0, 0) so every cell
// shows content, shown at a size that fits `columns` columns of 32 points.
struct WidgetFixture {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<TimelineWidget> widget;

    WidgetFixture(int frames, int layers, int columns = 10, int rows = 5, bool cels = true)
    {
        test::qtApp();
        session = env.makeSession(8, 8);
        Artwork artwork = Artwork::make(8, 8);
        for (int l = 1; l < layers; ++l) artwork.addLayer();
        for (int l = 0; l < layers; ++l) artwork.layers[std::size_t(l)].name = "L" + std::to_string(l);
        artwork.frames.clear();
        for (int i = 0; i < frames; ++i) {
            Frame frame;
            frame.duration = 100 + i;
            if (cels)
                for (int l = 0; l < layers; ++l) {
                    Trace cel;
                    cel.image = PixelBuffer(8, 8);
                    cel.image.writePixel(0, 0, PixelColor {std::uint8_t(10 + i), std::uint8_t(l), 0, 255});
                    frame.traces.emplace(artwork.layers[std::size_t(l)].id, std::move(cel));
                }
            artwork.frames.push_back(std::move(frame));
        }
        artwork.activeFrameIndex = 0;
        artwork.activeLayerIndex = 0;
        session->document().loadNewArtwork(std::move(artwork), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        widget = std::make_unique<TimelineWidget>(session);
        widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        widget->resize(int(defaultTimelineGridLeft) + columns * 32, int(timelineHeaderHeight) + rows * 32);
        widget->show();
    }

    const Artwork& art() const { return CommandFrame(*session).artwork(); }
    TimelineController& timeline() const { return widget->controller(); }

    // Viewport points: the middle of header cell f, of grid cell (row, f).
    QPointF header(int f) const { return widget->cellTopLeft(0, f) + QPointF(16, 0) - QPointF(0, 13); }
    QPointF cell(int row, int f) const { return widget->cellTopLeft(row, f) + QPointF(16, 16); }

    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QWidget* target = widget->viewport();
        QMouseEvent event(type, p, target->mapToGlobal(p), button, buttons, modifiers);
        QApplication::sendEvent(target, &event);
    }
    void click(QPointF p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    // Press, move there in a few steps (holding `during`), release holding `atEnd`.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers during = Qt::NoModifier,
        std::optional<Qt::KeyboardModifiers> atEnd = std::nullopt, Qt::MouseButton button = Qt::LeftButton) const
    {
        send(QEvent::MouseButtonPress, from, button, button, during);
        for (int i = 1; i <= 4; ++i)
            send(QEvent::MouseMove, from + (to - from) * i / 4.0, Qt::NoButton, button, during);
        send(QEvent::MouseButtonRelease, to, button, Qt::NoButton, atEnd.value_or(during));
    }
    QImage grab() const { return widget->viewport()->grab().toImage(); }
};

std::set<int> range(int lo, int hi)
{
    std::set<int> out;
    for (int i = lo; i <= hi; ++i) out.insert(i);
    return out;
}

TEST(TimelineWidget, HeaderClicksAndDragsSelectFrames)
{
    WidgetFixture f(8, 2);
    ASSERT_EQ(f.widget->cellSize(), 32);
    f.click(f.header(2));
    EXPECT_EQ(f.art().activeFrameIndex, 2);
    EXPECT_TRUE(f.art().selectedFrameIndices.empty());

    // A drag from another frame than the lit one selects.
    f.drag(f.header(3), f.header(5));
    EXPECT_EQ(f.art().selectedFrameIndices, range(3, 5));
    EXPECT_EQ(f.art().activeFrameIndex, 5);
    EXPECT_EQ(f.timeline().selection().frameAnchor, 3);

    // Ctrl is Command: the frame is toggled into the selection.
    f.click(f.header(7), Qt::ControlModifier);
    EXPECT_EQ(f.art().selectedFrameIndices, (std::set<int> {3, 4, 5, 7}));
    EXPECT_EQ(f.art().activeFrameIndex, 7);

    // A press that moves less than 4 points is a click.
    f.send(QEvent::MouseButtonPress, f.header(1), Qt::LeftButton, Qt::LeftButton);
    f.send(QEvent::MouseMove, f.header(1) + QPointF(3, 0), Qt::NoButton, Qt::LeftButton);
    f.send(QEvent::MouseButtonRelease, f.header(1) + QPointF(3, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(f.art().activeFrameIndex, 1);
    EXPECT_TRUE(f.art().selectedFrameIndices.empty());

    // A drag from the lit frame moves it, one from a selected frame moves
    // the selection.
    f.drag(f.header(1), f.header(3));
    EXPECT_EQ(f.session->history().currentIndex(), 1) << "one Move Frame step";
    f.drag(f.header(5), f.header(6));
    EXPECT_EQ(f.art().selectedFrameIndices, range(5, 6));
    f.drag(f.header(6), f.header(1));
    EXPECT_FALSE(f.timeline().isDraggingFrames);
    EXPECT_EQ(f.session->history().currentIndex(), 2) << "one Move Frames step";
}

TEST(TimelineWidget, GridClicksDragsAndDragMove)
{
    WidgetFixture f(8, 3);
    // Rows top first: layers 2, 1, 0.
    f.click(f.cell(1, 3));
    EXPECT_EQ(f.art().selectedTraceCoordinates, (std::set<TraceCoordinate> {{1, 3}}));
    EXPECT_EQ(f.art().activeFrameIndex, 3);
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 1);

    // A drag after the click extends from the clicked cel; a fresh one
    // selects its own rectangle.
    f.drag(f.cell(0, 1), f.cell(0, 4));
    EXPECT_EQ(f.art().selectedTraceCoordinates, (std::set<TraceCoordinate> {{2, 3}, {2, 4}, {1, 3}, {1, 4}}));
    f.drag(f.cell(0, 1), f.cell(1, 2));
    EXPECT_EQ(f.art().selectedTraceCoordinates, (std::set<TraceCoordinate> {{2, 1}, {2, 2}, {1, 1}, {1, 2}}));
    EXPECT_EQ(f.art().activeFrameIndex, 2);

    // A drag from a selected cel moves the block: the outline follows the
    // pointer, the release shifts the cels by two frames in one step.
    const std::uint32_t moved = f.art().frames[1].trace(f.art().layers[2].id)->image.pixel(0, 0);
    const std::int64_t steps = f.session->history().currentIndex();
    f.send(QEvent::MouseButtonPress, f.cell(0, 1), Qt::LeftButton, Qt::LeftButton);
    f.send(QEvent::MouseMove, f.cell(0, 2), Qt::NoButton, Qt::LeftButton);
    f.send(QEvent::MouseMove, f.cell(0, 3), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(f.timeline().isTraceDragMoving);
    EXPECT_EQ(f.timeline().traceDragDelta, 2);
    f.send(QEvent::MouseButtonRelease, f.cell(0, 3), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(f.timeline().isTraceDragMoving);
    EXPECT_EQ(f.session->history().currentIndex(), steps + 1);
    EXPECT_EQ(f.art().selectedTraceCoordinates, (std::set<TraceCoordinate> {{2, 3}, {2, 4}, {1, 3}, {1, 4}}));
    EXPECT_EQ(f.art().frames[3].trace(f.art().layers[2].id)->image.pixel(0, 0), moved);

    // A click below the last row selects nothing.
    const auto before = f.art().selectedTraceCoordinates;
    f.click(f.cell(4, 1));
    EXPECT_EQ(f.art().selectedTraceCoordinates, before);
}

TEST(TimelineWidget, LinkedBandClickSelectsOneCelWhateverIsHeld)
{
    WidgetFixture f(6, 1);
    CommandFrame frame(*f.session);
    Artwork art = f.art();
    const Uuid layer = art.layers[0].id;
    const Uuid content = Uuid::random();
    for (int i : {1, 2}) art.frames[std::size_t(i)].traces.at(layer).traceContentID = content;
    frame.write(std::move(art));
    f.click(f.cell(0, 0));
    f.click(f.cell(0, 2), Qt::ShiftModifier); // inside the band
    EXPECT_EQ(f.art().selectedTraceCoordinates, (std::set<TraceCoordinate> {{0, 2}}));
    EXPECT_EQ(f.art().activeFrameIndex, 2);
    f.click(f.cell(0, 4), Qt::ShiftModifier); // outside it: a range from the anchor
    EXPECT_EQ(f.art().selectedTraceCoordinates, (std::set<TraceCoordinate> {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}));
}

// How far a viewport pixel is from the colour of the panel under a blank cell.
int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

TEST(TimelineWidget, FrameSelectionDrawsOneOutlinePerRegion)
{
    WidgetFixture f(8, 2, 10, 5, false);
    f.click(f.header(5));
    f.click(f.header(2), Qt::ControlModifier);
    f.click(f.header(3), Qt::ControlModifier);
    ASSERT_EQ(f.art().selectedFrameIndices, (std::set<int> {2, 3, 5}));
    ASSERT_EQ(f.art().activeFrameIndex, 3);
    const QImage image = f.grab();
    const int y = int(timelineHeaderHeight) + 6; // clear of the row lines and the cell marks
    const QRgb blank = image.pixel(int(defaultTimelineGridLeft) + 8 * 32 + 8, y);
    const auto edgeAt = [&](int column) {
        const int x = int(defaultTimelineGridLeft) + column * 32;
        int best = 0;
        for (int dx = -1; dx <= 1; ++dx) best = std::max(best, distance(image.pixel(x + dx, y), blank));
        return best;
    };
    const auto inside
        = [&](int column) { return distance(image.pixel(int(defaultTimelineGridLeft) + column * 32 + 8, y), blank); };
    // Edges at the left of 2, the right of 3, both sides of 5; between 2
    // and 3 only the tint.
    for (int column : {2, 4, 5, 6}) EXPECT_GT(edgeAt(column), inside(2) + 40) << column;
    EXPECT_LE(edgeAt(3), inside(3) + 10);
    EXPECT_LT(edgeAt(8), 10);
    // The tint fills the selected columns only.
    for (int column : {2, 3, 5}) EXPECT_GT(inside(column), 4) << column;
    for (int column : {1, 4, 6}) EXPECT_LT(inside(column), 3) << column;
}

TEST(TimelineWidget, PaintsOnlyTheVisibleColumnsAfterScrollingFarRight)
{
    WidgetFixture f(500, 3, 20, 5, false);
    QScrollBar* bar = f.widget->horizontalScrollBar();
    EXPECT_EQ(bar->maximum(), 500 * 32 - 20 * 32);
    bar->setValue(bar->maximum());
    const int before = f.widget->paintCount();
    f.grab();
    EXPECT_EQ(f.widget->paintCount(), before + 1);
    const IndexWindow columns = f.widget->lastPaintedColumns();
    EXPECT_EQ(columns, (IndexWindow {480 - 8, 499}));
    EXPECT_EQ(f.widget->lastPaintedCells(), 3 * (499 - 472 + 1));
    EXPECT_EQ(f.widget->hScrollFractions(), (HorizontalScrollFractions {1, 20.0 / 500}));

    // A middle-button drag to the right shows earlier frames, never before 0.
    f.drag(f.cell(0, 490), f.cell(0, 490) + QPointF(64, 0), Qt::NoModifier, std::nullopt, Qt::MiddleButton);
    EXPECT_EQ(bar->value(), bar->maximum() - 64);
    bar->setValue(10);
    f.drag(f.cell(0, 2), f.cell(0, 2) + QPointF(30, 0), Qt::NoModifier, std::nullopt, Qt::MiddleButton);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(f.art().selectedTraceCoordinates.empty()) << "the middle button selects nothing";
}

// A frame made or chosen out of view is scrolled into view, by as little
// as shows it whole; a scroll of the user's own stays until the next change.
TEST(TimelineWidget, FollowsTheActiveFrameIntoView)
{
    WidgetFixture f(12, 2, 10, 5, false);
    QScrollBar* bar = f.widget->horizontalScrollBar();
    for (int i = 0; i < 20; ++i) f.timeline().duplicateFrame(f.art().activeFrameIndex);
    f.env.documents.scheduler.runPending();
    ASSERT_EQ(f.art().activeFrameIndex, 20);
    EXPECT_EQ(bar->value(), 21 * 32 - 10 * 32) << "the new frame ends at the right edge";
    bar->setValue(0); // the user looks at the start; nothing pulls it back
    f.grab();
    EXPECT_EQ(bar->value(), 0);
    // Choosing a frame before the window shows it at the left edge.
    bar->setValue(bar->maximum());
    CommandFrame frame(*f.session);
    Artwork art = frame.artwork();
    art.activeFrameIndex = 3;
    frame.writeWorkingState(std::move(art));
    f.env.documents.scheduler.runPending();
    EXPECT_EQ(bar->value(), 3 * 32);
    // A frame in view scrolls nothing.
    art = frame.artwork();
    art.activeFrameIndex = 7;
    frame.writeWorkingState(std::move(art));
    f.env.documents.scheduler.runPending();
    EXPECT_EQ(bar->value(), 3 * 32);
}

TEST(TimelineWidget, RowControlsAndClicks)
{
    WidgetFixture f(4, 3);
    // Row 1 shows layer 1.
    const TimelineWidget::RowControls row1 = f.widget->rowControls(1);
    f.click(row1.eye.center());
    EXPECT_FALSE(f.art().layers[1].isVisible);
    f.click(row1.lock.center());
    EXPECT_TRUE(f.art().layers[1].isLocked);
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 0) << "buttons do not select the row";

    f.click(f.widget->rowControls(0).name.center());
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 2);
    EXPECT_EQ(f.art().activeLayerIndex, 2);
    f.click(f.widget->rowControls(2).name.center(), Qt::ControlModifier);
    EXPECT_EQ(f.session->toolManager().selectedLayerIndices(), (std::set<int> {0, 2}));
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 0);

    // The grip of layer 0 (bottom row) dragged up one row: order L1, L0, L2.
    const QPointF grip = f.widget->rowControls(2).handle.center();
    f.drag(grip, grip - QPointF(0, 32));
    std::string order;
    for (const ArtworkLayer& layer : f.art().layers) order += layer.name + " ";
    EXPECT_EQ(order, "L1 L0 L2 ");
    // A locked layer's grip moves nothing (layer 1 is now at the bottom).
    const QPointF locked = f.widget->rowControls(2).handle.center();
    f.drag(locked, locked - QPointF(0, 64));
    EXPECT_EQ(f.art().layers[0].name, "L1");
}

TEST(TimelineWidget, CompactRowsAndNestedIndentation)
{
    WidgetFixture f(2, 3);
    Artwork art = f.art();
    art.layers[2].isGroup = true;
    art.layers[1].parentGroupId = art.layers[2].id;
    CommandFrame(*f.session).write(std::move(art));
    postDocumentMutated(f.env.center(), aspect::layers, f.session->id());
    const auto group = f.widget->rowControls(0);
    const auto child = f.widget->rowControls(1);
    EXPECT_TRUE(group.isGroup);
    EXPECT_EQ(child.handle.left() - group.handle.left(), 16);
    EXPECT_EQ(child.link.width(), 26);
    EXPECT_EQ(child.picture.width(), 24);

    f.session->canvasViewModel().setCompactTimeline(true);
    EXPECT_EQ(f.widget->cellSize(), 22);
    const auto compact = f.widget->rowControls(1);
    EXPECT_EQ(compact.link.width(), 20);
    EXPECT_EQ(compact.autoLink.width(), 18);
    EXPECT_EQ(compact.lock.width(), 18);
    EXPECT_EQ(compact.picture.width(), 16);
    EXPECT_EQ(f.timeline().cellSize, 22);

    // The group's chevron collapses it: its child's row goes.
    f.click(f.widget->rowControls(0).handle.center());
    EXPECT_FALSE(f.art().layers[2].isExpanded);
    EXPECT_EQ(f.timeline().visibleLayerIndices(), (std::vector<int> {2, 0}));
}

TEST(TimelineWidget, RowsFollowStructuralChangesOfThisDocumentOnly)
{
    WidgetFixture f(2, 3);
    Artwork art = f.art();
    art.layers[2].isGroup = true;
    art.layers[2].isExpanded = false;
    CommandFrame(*f.session).write(art);
    postDocumentMutated(f.env.center(), aspect::layers, f.session->id());
    ASSERT_EQ(f.timeline().visibleLayerIndices(), (std::vector<int> {2, 1, 0}));

    // Layer 0 moves into the collapsed group: same count, same expansion.
    art.layers[0].parentGroupId = art.layers[2].id;
    CommandFrame(*f.session).write(art);
    postDocumentMutated(f.env.center(), aspect::drawing, f.session->id());
    postDocumentMutated(f.env.center(), aspect::layers, Uuid::random()); // another document
    EXPECT_EQ(f.timeline().visibleLayerIndices(), (std::vector<int> {2, 1, 0}));
    postDocumentMutated(f.env.center(), aspect::layers, f.session->id());
    EXPECT_EQ(f.timeline().visibleLayerIndices(), (std::vector<int> {2, 1}));
    EXPECT_EQ(f.widget->verticalScrollBar()->maximum(), 0);
}

TEST(TimelineWidget, ThumbnailShowsTheActiveCelAndIsMadeOnce)
{
    WidgetFixture f(2, 1);
    Artwork art = f.art();
    Trace& cel = art.frames[0].traces.begin()->second;
    cel.image = PixelBuffer::filled(8, 8, 0xFF0000FFu); // opaque red
    CommandFrame(*f.session).write(std::move(art));
    const QRectF picture = f.widget->rowControls(0).picture;
    const QImage image = f.grab();
    const QRgb middle = image.pixel(picture.center().toPoint());
    EXPECT_GT(qRed(middle), 200);
    EXPECT_LT(qGreen(middle), 40);

    const std::size_t entries = LayerThumbnailCache::shared().size();
    f.widget->refreshThumbnails();
    f.grab();
    EXPECT_EQ(LayerThumbnailCache::shared().size(), entries) << "an unchanged cel is served from the cache";
}

TEST(TimelineWidget, CustomDurationFromTheHeaderMenu)
{
    WidgetFixture f(4, 1);
    f.send(QEvent::MouseButtonPress, f.header(1), Qt::RightButton, Qt::RightButton);
    auto* presenter = f.widget->findChild<DropdownPresenter*>();
    ASSERT_TRUE(presenter && presenter->pane());
    auto* custom = presenter->pane()->findChild<StyledMenuItem*>(QStringLiteral("Custom\u2026"));
    ASSERT_TRUE(custom);
    const QPointF inItem = QRectF(custom->rect()).center();
    QMouseEvent release(
        QEvent::MouseButtonRelease, inItem, custom->mapToGlobal(inItem), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(custom, &release);

    FernoDialog* dialog = f.widget->customDurationDialog();
    ASSERT_TRUE(dialog);
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("customDurationField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("101")) << "the frame's own duration";
    field->setText(QStringLiteral("250"));
    dialog->confirm();
    EXPECT_EQ(f.art().frames[1].duration, 250);
    EXPECT_FALSE(f.timeline().showCustomDurationAlert);
}

TEST(TimelinePanel, FollowsTheFocusedDocumentUnderItsToolbar)
{
    WidgetFixture f(2, 1);
    FocusHolder focus(*f.env.documents.settings, f.env.documents.scheduler, f.env.center());
    TimelinePanel panel(focus);
    EXPECT_EQ(panel.timeline(), nullptr);
    focus.setState(f.session);
    ASSERT_TRUE(panel.timeline());
    EXPECT_EQ(&panel.timeline()->session(), f.session.get());

    auto* toolbar = new QWidget;
    toolbar->setFixedHeight(28);
    panel.setToolbar(toolbar);
    panel.resize(600, 300);
    panel.show();
    EXPECT_EQ(toolbar->geometry().top(), 0);
    EXPECT_GE(panel.timeline()->mapTo(&panel, QPoint(0, 0)).y(), 28); // the rows sit in their own scroller

    auto other = f.env.makeSession(8, 8);
    focus.setState(other);
    EXPECT_EQ(&panel.timeline()->session(), other.get());
    focus.setState(nullptr);
    EXPECT_EQ(panel.timeline(), nullptr);
}

// A track added, removed or brought back while the timeline shows gets its
// lane under the rows at once, one lane per track, without a tab switch.
TEST(TimelinePanel, AudioLanesFollowTheTracksAtOnce)
{
    WidgetFixture f(4, 2);
    FocusHolder focus(*f.env.documents.settings, f.env.documents.scheduler, f.env.center());
    TimelinePanel panel(focus);
    focus.setState(f.session);
    panel.resize(700, 400);
    panel.show();
    AudioLanesView* lanes = panel.audioLanes();
    ASSERT_TRUE(lanes);
    ASSERT_FALSE(lanes->isVisible());
    // The lanes lie under the last row, inside the grid's viewport.
    const auto laneShown = [&](int count) {
        if (!lanes->isVisible() || lanes->height() != count * 40 + 1) return false;
        TimelineWidget* grid = panel.timeline();
        const QPoint top = lanes->mapTo(grid->viewport(), QPoint(0, 0));
        return top.y() == int(timelineHeaderHeight) + 2 * 32 && lanes->width() == grid->viewport()->width();
    };
    AudioTrack track;
    track.name = "beat";
    track.durationInSeconds = 0.3;
    ASSERT_TRUE(addAudioTrack(*f.session, track));
    EXPECT_TRUE(laneShown(1));
    track.id = Uuid::random();
    ASSERT_TRUE(addAudioTrack(*f.session, track));
    EXPECT_TRUE(laneShown(2));

    const std::vector<AudioTrack> tracks = f.art().audioTracks;
    ASSERT_TRUE(removeAudioTrack(*f.session, 1, tracks[1].id));
    ASSERT_TRUE(removeAudioTrack(*f.session, 0, tracks[0].id));
    EXPECT_FALSE(lanes->isVisible());
    f.session->history().undo();
    EXPECT_TRUE(laneShown(1));
    f.session->history().undo();
    EXPECT_TRUE(laneShown(2));
}

// Names in rows at each depth, in lengths a few points apart, so that
// whatever the face some name falls just past the room the old row gave
// it: each shows whole wherever it fits in the room beside it, up to the
// layer column's edge; a name that does not fit takes room from the
// picture first, and only one that still does not fit is shortened, its
// whole text then its row's tooltip.
TEST(TimelineWidget, ARowsNameIsShortenedOnlyWhereItDoesNotFit)
{
    WidgetFixture f(1, 1, 4, 40);
    Artwork art = f.art();
    art.layers[0].name = "Group 1";
    art.layers[0].isGroup = true;
    art.addLayer("Group 2");
    art.layers[1].isGroup = true;
    art.layers[1].parentGroupId = art.layers[0].id;
    for (const char* base : {"grou", "groun", "ground"})
        for (int k = 0; k <= 6; ++k)
            for (int depth = 0; depth <= 2; ++depth) {
                art.addLayer(std::string(base) + std::string(std::size_t(k), 'i'));
                if (depth > 0) art.layers.back().parentGroupId = art.layers[std::size_t(depth - 1)].id;
            }
    CommandFrame(*f.session).write(art);
    f.widget->resize(
        int(defaultTimelineGridLeft) + 4 * 32, int(timelineHeaderHeight) + int(art.layers.size() + 1) * 32);
    QApplication::processEvents();

    const auto& rows = f.widget->controller().visibleLayerIndices();
    ASSERT_EQ(rows.size(), art.layers.size());
    const std::vector<test::PaintedText> texts = test::paintedTexts(*f.widget->viewport());
    int shortened = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const QString name = QString::fromStdString(art.layers[std::size_t(rows[r])].name);
        const TimelineWidget::RowControls c = f.widget->rowControls(int(r));
        const auto it = std::find_if(texts.begin(), texts.end(), [&](const test::PaintedText& t) {
            return t.box.left() < defaultTimelineLayerColumnWidth
                && std::abs(t.box.center().y() - c.row.center().y()) < 8;
        });
        ASSERT_NE(it, texts.end()) << name.toStdString();
        // The room: from where the name starts to the column's dividing line.
        const double room = defaultTimelineLayerColumnWidth - 1 - it->box.left();
        const double whole = QFontMetricsF(it->font).horizontalAdvance(name);
        if (whole <= room) {
            EXPECT_EQ(it->text, name) << "fits in " << room << " of " << whole;
            continue;
        }
        ++shortened;
        EXPECT_LE(c.picture.width(), 16) << "the picture gives way first, for " << name.toStdString();
        EXPECT_TRUE(it->text.endsWith(QChar(0x2026)) && name.startsWith(it->text.chopped(1)))
            << it->text.toStdString() << " for " << name.toStdString();
        EXPECT_LE(it->box.right(), defaultTimelineLayerColumnWidth);
        const QPoint over = it->box.center().toPoint();
        QHelpEvent help(QEvent::ToolTip, over, f.widget->viewport()->mapToGlobal(over));
        QApplication::sendEvent(f.widget->viewport(), &help);
        EXPECT_EQ(QToolTip::text(), name);
        QToolTip::hideText();
    }
    EXPECT_GT(shortened, 0) << "the longest names do not fit";
}

// Three groups deep, a long name still shows its first letters before "…"
// (deeper levels indent less, the same for every row of a depth, and each
// depth still stands to the right of the one above), with the whole name
// as the row's tooltip.
TEST(TimelineWidget, ANameThreeGroupsDeepKeepsItsFirstLetters)
{
    WidgetFixture f(1, 1, 4, 10);
    Artwork art = f.art();
    art.layers[0].name = "Group 1";
    art.layers[0].isGroup = true;
    for (int depth = 1; depth <= 2; ++depth) {
        art.addLayer("Group " + std::to_string(depth + 1));
        art.layers.back().isGroup = true;
        art.layers.back().parentGroupId = art.layers[std::size_t(depth - 1)].id;
    }
    for (const char* name : {"WWWWWWWWWWWWWWWW", "A"}) {
        art.addLayer(name);
        art.layers.back().parentGroupId = art.layers[2].id;
    }
    CommandFrame(*f.session).write(art);
    f.widget->resize(
        int(defaultTimelineGridLeft) + 4 * 32, int(timelineHeaderHeight) + int(art.layers.size() + 1) * 32);
    QApplication::processEvents();

    const auto& rows = f.widget->controller().visibleLayerIndices();
    ASSERT_EQ(rows.size(), art.layers.size());
    const std::vector<test::PaintedText> texts = test::paintedTexts(*f.widget->viewport());
    std::map<int, double> handleAtDepth;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const ArtworkLayer& layer = art.layers[std::size_t(rows[r])];
        const QString name = QString::fromStdString(layer.name);
        SCOPED_TRACE(layer.name);
        const TimelineWidget::RowControls c = f.widget->rowControls(int(r));
        const int depth = art.groupDepth(rows[r]);
        if (auto [it, added] = handleAtDepth.emplace(depth, c.handle.left()); !added)
            EXPECT_EQ(c.handle.left(), it->second) << "one indentation per depth";
        const auto it = std::find_if(texts.begin(), texts.end(), [&](const test::PaintedText& t) {
            return t.box.left() < defaultTimelineLayerColumnWidth
                && std::abs(t.box.center().y() - c.row.center().y()) < 8;
        });
        ASSERT_NE(it, texts.end());
        const QString letters = it->text.endsWith(QChar(0x2026)) ? it->text.chopped(1) : it->text;
        EXPECT_TRUE(name.startsWith(letters)) << it->text.toStdString();
        EXPECT_GE(letters.size(), std::min<qsizetype>(2, name.size())) << it->text.toStdString();
        EXPECT_LE(it->box.right(), defaultTimelineLayerColumnWidth);
        if (it->text != name) {
            const QPoint over = it->box.center().toPoint();
            QHelpEvent help(QEvent::ToolTip, over, f.widget->viewport()->mapToGlobal(over));
            QApplication::sendEvent(f.widget->viewport(), &help);
            EXPECT_EQ(QToolTip::text(), name);
            QToolTip::hideText();
        }
    }
    ASSERT_EQ(handleAtDepth.size(), 4u);
    for (int depth = 1; depth <= 3; ++depth) EXPECT_GT(handleAtDepth[depth], handleAtDepth[depth - 1]);
}

// Drags the layer column's edge dx points with the left button as a pointer
// does: pressed on whatever takes a press on the column's dividing line
// beside the rows, moved in steps and released, each event sent where the
// press went (the pointer's grab) at the point under the pointer. Gives
// what took the press.
QWidget* dragColumnEdge(TimelineWidget& grid, double dx)
{
    QWidget* viewport = grid.viewport();
    const QPointF from(grid.layerColumnWidth(), timelineHeaderHeight + 10);
    QWidget* target = viewport->childAt(from.toPoint());
    if (!target) target = viewport;
    const auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(
            type, target->mapFrom(viewport, p), viewport->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) send(QEvent::MouseMove, from + QPointF(dx * i / 4, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPointF(dx, 0), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    return target;
}

// A document whose one layer "WWWWWWWWWWWWWWWW" sits three groups deep,
// with a label band and an audio track, in a panel `width` wide.
struct WideningFixture {
    WidgetFixture f {6, 1, 4, 10};
    FocusHolder focus {*f.env.documents.settings, f.env.documents.scheduler, f.env.center()};
    std::unique_ptr<TimelinePanel> panel;

    explicit WideningFixture(int width = 1000)
    {
        Artwork art = f.art();
        art.layers[0].name = "Group 1";
        art.layers[0].isGroup = true;
        for (int depth = 1; depth <= 2; ++depth) {
            art.addLayer("Group " + std::to_string(depth + 1));
            art.layers.back().isGroup = true;
            art.layers.back().parentGroupId = art.layers[std::size_t(depth - 1)].id;
        }
        art.addLayer("WWWWWWWWWWWWWWWW");
        art.layers.back().parentGroupId = art.layers[2].id;
        Cycle band;
        band.name = "Walk";
        band.frameRange = {0, 2};
        band.color = {0.85, 0.3, 0.3, 1};
        art.cycles.push_back(band);
        CommandFrame(*f.session).write(art);
        AudioTrack track;
        track.name = "beat";
        track.durationInSeconds = 0.3;
        EXPECT_TRUE(addAudioTrack(*f.session, track));
        panel = std::make_unique<TimelinePanel>(focus);
        focus.setState(f.session);
        panel->resize(width, 400);
        panel->show();
        QApplication::processEvents();
    }
    ~WideningFixture() { focus.setState(nullptr); }

    TimelineWidget& grid() const { return *panel->timeline(); }
    // The long name's row and what it paints of the name.
    QString shownLongName() const
    {
        const auto& rows = grid().controller().visibleLayerIndices();
        const int row = int(std::find(rows.begin(), rows.end(), 3) - rows.begin());
        const TimelineWidget::RowControls c = grid().rowControls(row);
        for (const test::PaintedText& t : test::paintedTexts(*grid().viewport()))
            if (t.box.left() >= c.name.left() - 1 && t.box.left() < grid().layerColumnWidth()
                && std::abs(t.box.center().y() - c.row.center().y()) < 8)
                return t.text;
        return {};
    }
    // Panel x of what stands at view x `x` of `w`.
    int inPanel(const QWidget* w, double x) const { return w->mapTo(panel.get(), QPoint(int(x), 0)).x(); }
};

// A drag of the layer column's edge widens the column, and everything
// beside it moves along as one: the grid's cells and frame headers, the
// label bands and the corner above the column, the audio lanes' headers and
// bodies and the scroll indicator all start at the same x. The long name
// deep in its groups shows more of its letters, and the width is what the
// next timeline starts with.
TEST(TimelinePanel, DraggingTheLayerColumnsEdgeWidensEveryPartTogether)
{
    WideningFixture w;
    TimelineWidget& grid = w.grid();
    auto* bands = w.panel->findChild<LabelBandStrip*>();
    auto* lanes = w.panel->audioLanes();
    auto* corner = grid.viewport()->findChild<FrameHeaderInfoCorner*>();
    auto* bar = w.panel->findChild<TimelineHScrollBar*>();
    ASSERT_TRUE(bands && lanes && corner && bar);
    ASSERT_TRUE(lanes->isVisible());
    const QString before = w.shownLongName();
    ASSERT_TRUE(before.endsWith(QChar(0x2026))) << before.toStdString();

    const auto expectAllAt = [&](double column) {
        SCOPED_TRACE(testing::Message() << "column " << column);
        const double left = column + 1;
        EXPECT_EQ(grid.layerColumnWidth(), column);
        const int x = w.inPanel(grid.viewport(), left);
        EXPECT_EQ(w.inPanel(grid.viewport(), grid.cellTopLeft(0, 0).x()), x) << "the cells";
        EXPECT_EQ(w.inPanel(bands, bands->bandRectAt(0).left()), x) << "the bands";
        EXPECT_EQ(w.inPanel(lanes, lanes->laneControls(0).body.left()), x) << "the lanes' bodies";
        EXPECT_EQ(w.inPanel(lanes, lanes->bodyOrigin()), x) << "the lanes' frame 0";
        EXPECT_EQ(w.inPanel(bar, bar->thumb().trackX - 2), x) << "the scroll indicator's track, 2 in";
        EXPECT_LE(w.inPanel(lanes, lanes->laneControls(0).remove.right()), x - 1) << "the lane's remove button";
        EXPECT_GT(lanes->laneControls(0).remove.left(), column - 30);
        // The corner's readouts, then its all-frames handle up to the divider.
        QRect grip;
        for (const auto* handle : grid.viewport()->findChildren<AllFramesDurationHandle*>())
            if (grip.isNull() || handle->x() < grip.x()) grip = handle->geometry();
        EXPECT_EQ(corner->geometry().left(), 0);
        EXPECT_EQ(corner->geometry().right() + 1, grip.left()) << "the corner";
        EXPECT_EQ(grip.right() + 1, int(column)) << "the corner's handle";
    };
    expectAllAt(defaultTimelineLayerColumnWidth);

    QWidget* edge = dragColumnEdge(grid, 150);
    EXPECT_EQ(edge->cursor().shape(), Qt::SplitHCursor);
    // The same edge stands beside the audio lanes' headers.
    const QPoint byLane(int(grid.layerColumnWidth()),
        lanes->mapTo(grid.viewport(), lanes->laneControls(0).lane.center().toPoint()).y());
    EXPECT_EQ(grid.viewport()->childAt(byLane), edge);
    expectAllAt(defaultTimelineLayerColumnWidth + 150);
    // A click on the second cell of the first row lands on the second frame.
    const QPointF second = grid.cellTopLeft(0, 1) + QPointF(grid.cellSize() / 2, grid.cellSize() / 2);
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, second, grid.viewport()->mapToGlobal(second), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &event);
    }
    EXPECT_EQ(w.f.art().activeFrameIndex, 1);
    const QString after = w.shownLongName();
    EXPECT_GT(after.size(), before.size()) << before.toStdString() << " then " << after.toStdString();
    EXPECT_TRUE(
        QStringLiteral("WWWWWWWWWWWWWWWW").startsWith(after.endsWith(QChar(0x2026)) ? after.chopped(1) : after));

    // Narrower again, and kept for the next timeline: another document's,
    // as a tab switch makes it.
    dragColumnEdge(grid, -50);
    expectAllAt(defaultTimelineLayerColumnWidth + 100);
    auto other = w.f.env.makeSession(8, 8);
    w.focus.setState(other);
    QApplication::processEvents();
    EXPECT_EQ(w.grid().layerColumnWidth(), defaultTimelineLayerColumnWidth + 100);
    EXPECT_EQ(w.f.env.documents.settings->store().real(TimelineWidget::layerColumnWidthKey),
        defaultTimelineLayerColumnWidth + 100);
}

// The edge stops where a top-level row still shows its handle, its buttons,
// a small picture and its name's first letters, and where the grid keeps
// room for its frames; a window made narrower narrows the column to keep
// that room, and made wide again gives the width back.
TEST(TimelinePanel, TheLayerColumnsEdgeKeepsToItsBounds)
{
    WideningFixture w(1000);
    TimelineWidget& grid = w.grid();
    const double viewWidth = grid.viewport()->width();
    ASSERT_GT(viewWidth, timelineLayerColumnMost + 161);

    dragColumnEdge(grid, 2000);
    EXPECT_EQ(grid.layerColumnWidth(), timelineLayerColumnMost);

    dragColumnEdge(grid, -2000);
    const double least = grid.leastLayerColumnWidth();
    EXPECT_EQ(grid.layerColumnWidth(), least);
    EXPECT_LT(least, defaultTimelineLayerColumnWidth);
    // The top row (a group) keeps every button and the first letters of
    // its name inside the column.
    const TimelineWidget::RowControls c = grid.rowControls(0);
    for (const QRectF& r : {c.handle, c.eye, c.link, c.autoLink, c.lock, c.picture})
        EXPECT_LE(r.right(), c.name.left());
    EXPECT_GE(c.name.width(), QFontMetricsF(kitSystemFont(11)).horizontalAdvance(QStringLiteral("Gr\u2026")));
    EXPECT_LE(c.name.right(), least);

    // Wide, then the window shrinks: the grid keeps 160 points.
    dragColumnEdge(grid, 300);
    const double wide = grid.layerColumnWidth();
    EXPECT_EQ(wide, std::round(least) + 300);
    w.panel->resize(600, 400);
    QApplication::processEvents();
    EXPECT_EQ(grid.layerColumnWidth(), std::max(defaultTimelineLayerColumnWidth, grid.viewport()->width() - 161.0));
    EXPECT_EQ(w.f.env.documents.settings->store().real(TimelineWidget::layerColumnWidthKey), wide)
        << "what the user left is kept";
    w.panel->resize(1000, 400);
    QApplication::processEvents();
    EXPECT_EQ(grid.layerColumnWidth(), wide);

    // A stored width out of bounds shows within them.
    w.f.env.documents.settings->store().set(TimelineWidget::layerColumnWidthKey, 5000.0);
    auto other = w.f.env.makeSession(8, 8);
    w.focus.setState(other);
    QApplication::processEvents();
    EXPECT_EQ(w.grid().layerColumnWidth(), timelineLayerColumnMost);
}

} // namespace
} // namespace ferno
