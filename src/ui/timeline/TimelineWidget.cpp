/*
 * Paints and drives the timeline on a single viewport: a layer column on the left, a header on top
 * and a scrolled grid of layers by frames, whose cells are drawn rather than made as widgets.
 * Pointer events are turned into a region, a row and a frame and handed to the controller, after
 * which the view lays itself out again. Signals from the document, the tools and the view settings
 * lead to new thumbnails, a new layout or a plain repaint. Painting and hit testing share cell
 * size, column width and scroll values, so relayout() must follow a change in rows, frames or
 * sizes.
 */
#include "ui/timeline/TimelineWidget.h"

#include "canvas/CanvasViewModel.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "settings/AppSettings.h"
#include "timeline/LinkedCelRuns.h"
#include "timeline/TimelineController.h"
#include "tools/ToolManager.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/FernoDialog.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/LayerGlyphs.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/RgbaPicture.h"
#include "ui/kit/StyledContextMenu.h"

#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// How far the pointer must travel before a press counts as a drag; anything shorter stays a click.
// A move of 3 across and 3 down is about 4.2 long, which starts a drag in the grid or header but
// not yet on a row's handle.
constexpr double minimumDrag = 4;
constexpr double minimumGripDrag = 5;

// A layer row's name: painted, measured for room and for its tooltip alike.
QFont rowNameFont()
{
    return kitSystemFont(11);
}

// The alpha comes from `opacity` alone; the red, green and blue come from the stored colour.
QColor userColor(const CodableColor& c, double opacity)
{
    QColor color;
    color.setRgbF(float(c.red), float(c.green), float(c.blue), float(opacity));
    return color;
}

// The outline of a set of grid squares: every edge whose neighbour across
// it is not in the set. `inSet(column, row)`.
template <class InSet>
void addOutlineEdges(QPainterPath& path, int column, int row, double x, double y, double w, double h, InSet inSet)
{
    // Two neighbours in the set each leave out the edge between them, so a block gets one line
    // around it and none inside. For cells (2,0) and (3,0), the right edge of the first and the
    // left edge of the second are both dropped. Each edge starts with its own moveTo(), so no line
    // joins separate edges.
    if (!inSet(column, row - 1)) {
        path.moveTo(x, y);
        path.lineTo(x + w, y);
    }
    if (!inSet(column, row + 1)) {
        path.moveTo(x, y + h);
        path.lineTo(x + w, y + h);
    }
    if (!inSet(column - 1, row)) {
        path.moveTo(x, y);
        path.lineTo(x, y + h);
    }
    if (!inSet(column + 1, row)) {
        path.moveTo(x + w, y);
        path.lineTo(x + w, y + h);
    }
}

// The outline of whole frame columns `frames`, h tall.
void paintFrameColumnOutline(QPainter& painter, const QWidget* widget, const std::set<int>& frames, double w, double h)
{
    const AppTheme theme = kitTheme();
    QPainterPath edges;
    for (const int f : frames) {
        painter.fillRect(QRectF(f * w, 0, w, h), kitColor(widget, theme.accent, 0.1));
        // Columns span the whole height: only the top and bottom close them.
        addOutlineEdges(
            edges, f, 0, f * w, 0, w, h, [&frames](int c, int r) { return r == 0 && frames.count(c) != 0; });
    }
    painter.strokePath(edges, QPen(kitColor(widget, theme.accent, 0.65), 1.5));
}

// The side of a row's eye button, and the width of the row's handle and
// buttons with the spacing after each.
double rowIconSide(const AppTheme& theme)
{
    return theme.minorIconSize + 6;
}

// For full-size rows this is 16 + 4 + side + 4 + 26 + 4 + 2 * 26, which is 106 plus the eye's
// side; for compact rows it is 82 plus the side. The last term covers the auto-link and lock
// buttons. rowControls() places the boxes with the same numbers, so a change here must be made
// there too.
double rowButtonsWidth(bool compact, double iconSide)
{
    const double spacing = compact ? 2 : 4;
    const double linkWidth = compact ? 20 : 26;
    const double toggleWidth = compact ? 18 : 22;
    return 16 + spacing + iconSide + spacing + linkWidth + spacing + 2 * (toggleWidth + spacing);
}

// The least of a name a row keeps in view: its first letters and "…".
double leastNameWidth()
{
    return std::ceil(QFontMetricsF(rowNameFont()).horizontalAdvance(QStringLiteral("Www\u2026")));
}

// The layer column's dividing line as a handle: a drag sideways widens or
// narrows the column. The drag counts from where it was pressed on the
// screen, as the handle itself moves with the edge.
class ColumnEdge : public QWidget {
public:
    using Dragged = std::function<void(double startWidth, double dx, bool ended)>;
    // Holds no width of its own: `width` is asked at the press, and `dragged` gets that start
    // width with the whole distance since, not the last step. Bounds or rounding applied during
    // the drag therefore do not add up.
    ColumnEdge(std::function<double()> width, Dragged dragged, QWidget* parent)
        : QWidget(parent)
        , width_(std::move(width))
        , dragged_(std::move(dragged))
    {
        setObjectName(QStringLiteral("timelineLayerColumnEdge"));
        setCursor(Qt::SplitHCursor);
    }

    static constexpr int halfWidth = 2;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // An ignored event passes on to the parent, here the viewport.
        if (event->button() != Qt::LeftButton) return event->ignore();
        pressX_ = event->globalPosition().x();
        startWidth_ = width_();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // pressX_ doubles as the flag of a drag under way: it has a value from a left press until
        // its release.
        if (!pressX_) return event->ignore();
        dragged_(startWidth_, event->globalPosition().x() - *pressX_, false);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !pressX_) return event->ignore();
        // Takes the press position and clears it in one step. The end is reported even when the
        // pointer never moved, then with a distance of 0.
        const double dx = event->globalPosition().x() - *std::exchange(pressX_, std::nullopt);
        dragged_(startWidth_, dx, true);
    }

private:
    std::function<double()> width_;
    Dragged dragged_;
    std::optional<double> pressX_;
    double startWidth_ = 0;
};

} // namespace

// controller_ is built from *session_, so session_ must be declared before it: members are
// initialised in the order of their declaration.
TimelineWidget::TimelineWidget(std::shared_ptr<EditorSession> session, QWidget* parent)
    : QAbstractScrollArea(parent)
    , session_(std::move(session))
    , controller_(std::make_unique<TimelineController>(*session_))
{
    setObjectName(QStringLiteral("timelineWidget"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMinimumHeight(int(timelineHeaderHeight) + 40);
    // Tells Qt not to clear the viewport before painting, which obliges paintEvent() to cover all
    // of it; its first fill does so.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    menus_ = new DropdownPresenter(*session_->services().scheduler, this);
    // Settings may be absent, and a width may never have been saved. The key is tested first, so
    // the preset width stays in that case.
    if (AppSettings* settings = session_->services().settings) {
        const DefaultsStore& store = settings->store();
        if (store.object(layerColumnWidthKey)) wantedColumnWidth_ = store.real(layerColumnWidthKey);
    }
    // A child of the viewport, so it lies above the painted content and gets the mouse there
    // first. It starts from the width shown, not the width wished for, so a drag begins at the
    // line the user sees.
    columnEdge_ = new ColumnEdge([this] { return columnWidth_; },
        [this](double start, double dx, bool ended) { columnEdgeDragged(start, dx, ended); }, viewport());

    DocumentState& state = session_->document();
    connections_.emplace_back(state.changed, state.changed.connect([this](DocumentState::Property p) {
        if (p == DocumentState::Property::document) documentChanged();
    }));
    ToolManager& tools = session_->toolManager();
    // The active layer and the selection alter colours but no sizes, so a repaint is enough.
    connections_.emplace_back(
        tools.activeLayerIndex.changed, tools.activeLayerIndex.changed.connect([this] { viewport()->update(); }));
    connections_.emplace_back(tools.selectedLayerIndices.changed,
        tools.selectedLayerIndices.changed.connect([this] { viewport()->update(); }));
    // The transformed layer's thumbnail follows the floating piece.
    for (Signal<>* change : {&tools.transformRevision.changed, &tools.isTransformActive.changed})
        connections_.emplace_back(*change, change->connect([this] {
            // A transform can report many steps in a row; a hidden timeline skips the work of
            // making thumbnails for them.
            if (!isVisible()) return;
            refreshThumbnails();
            viewport()->update();
        }));
    CanvasViewModel& view = session_->canvasViewModel();
    connections_.emplace_back(view.changed, view.changed.connect([this](CanvasViewModel::Property p) {
        using P = CanvasViewModel::Property;
        // A change of these properties brings a new layout; others in the view model are passed
        // over.
        if (p == P::compactTimeline || p == P::layerThumbnailSize || p == P::durationDisplayMode
            || p == P::onionSkinning || p == P::onionPrevFrames || p == P::onionNextFrames)
            viewSettingsChanged();
    }));
    // Changes of this document only; the drawing aspects keep the rows.
    connections_.push_back(
        session_->notifications().observe(std::string(documentMutatedNotification), [this](const Notification& n) {
            if (concernsDocument(n, session_->id())) mutated(mutatedAspect(n));
        }));
    // Sets cellSize_ here and in the controller for the first time. fitLayerColumn() then applies
    // the saved width, which needs columnEdge_ to exist.
    viewSettingsChanged();
    fitLayerColumn();
}

TimelineWidget::~TimelineWidget()
{
    // The signals are cut first, so none can call into the widget while it is taken apart. The
    // dialog is cancelled while controller_ is still alive, because its callbacks reach the
    // controller through this widget.
    connections_.clear();
    if (durationDialog_) durationDialog_->cancel();
}

// ---- Geometry ----------------------------------------------------------------

QPointF TimelineWidget::cellTopLeft(int row, int frame) const
{
    // Gives viewport coordinates. With the grid starting at 200, cells of 24 and a horizontal
    // scroll of 30, frame 3 begins at 200 + 72 - 30 = 242. gridPoint() goes the other way.
    return {gridLeft() + frame * cellSize_ - horizontalScrollBar()->value(),
        timelineHeaderHeight + row * cellSize_ - verticalScrollBar()->value()};
}

HorizontalScrollFractions TimelineWidget::hScrollFractions() const
{
    const double content = controller_->artwork().frames.size() * cellSize_;
    const double container = std::max(0.0, viewport()->width() - gridLeft());
    return horizontalScrollFractions(horizontalScrollBar()->value(), content, container);
}

void TimelineWidget::middleDragScrolled(double dx)
{
    // The scroll bar keeps the value within its own range, so the target needs no bounds here.
    horizontalScrollBar()->setValue(int(std::lround(middleDragScrollTarget(horizontalScrollBar()->value(), dx))));
}

// Left and top borders belong to the region they open: a point exactly at gridLeft() is in the
// grid, and one exactly at the header's height is below the header. A point outside the viewport
// is in no region.
TimelineWidget::Region TimelineWidget::regionAt(QPointF p) const
{
    if (p.x() < 0 || p.y() < 0 || p.x() >= viewport()->width() || p.y() >= viewport()->height()) return Region::none;
    const bool left = p.x() < gridLeft();
    if (p.y() < timelineHeaderHeight) return left ? Region::corner : Region::header;
    return left ? Region::layers : Region::grid;
}

// Content coordinates, with the scroll position added back. They can be negative, or lie past the
// last frame or row, so callers must check before using them as an index.
GridPoint TimelineWidget::gridPoint(QPointF p) const
{
    return {p.x() - gridLeft() + horizontalScrollBar()->value(),
        p.y() - timelineHeaderHeight + verticalScrollBar()->value()};
}

double TimelineWidget::headerX(QPointF p) const
{
    return p.x() - gridLeft() + horizontalScrollBar()->value();
}

int TimelineWidget::rowAt(QPointF p) const
{
    const double y = p.y() - timelineHeaderHeight + verticalScrollBar()->value();
    // Tested before the division because the cast rounds towards zero: with cells of 24, a y of
    // -10 would become row 0.
    if (y < 0) return -1;
    const int row = int(y / cellSize_);
    return row < int(controller_->visibleLayerIndices().size()) ? row : -1;
}

// The one source of a row's geometry: painting, clicks and tooltips all take their boxes from
// here, so what is drawn is what can be hit. `row` counts visible rows and is not a layer index. A
// row out of range gives back the controls as they were made, with no box filled in.
TimelineWidget::RowControls TimelineWidget::rowControls(int row) const
{
    RowControls c;
    const auto& rows = controller_->visibleLayerIndices();
    const Artwork& art = controller_->artwork();
    if (row < 0 || std::size_t(row) >= rows.size()) return c;
    const int layerIndex = rows[std::size_t(row)];
    const ArtworkLayer& layer = art.layers[std::size_t(layerIndex)];
    const CanvasViewModel& view = session_->canvasViewModel();
    const bool compact = view.compactTimeline();
    const double s = cellSize_;
    const double top = timelineHeaderHeight + row * s - verticalScrollBar()->value();
    const double spacing = compact ? 2 : 4;
    const double iconSide = rowIconSide(theme_);
    const auto box
        = [&](double x, double width, double height) { return QRectF(x, top + (s - height) / 2, width, height); };
    const double column = columnWidth_;
    c.row = QRectF(0, top, column, s);
    c.isGroup = layer.isGroup;
    const double linkWidth = compact ? 20 : 26;
    const double toggleWidth = compact ? 18 : 22;
    const double controls = rowButtonsWidth(compact, iconSide);
    // Each level of nesting indents by 16 while a name at that depth keeps
    // room for its first letters; deeper levels indent by 4 more each, so
    // every depth still stands apart and every row of one depth lines up. A
    // name that does not fit then takes its room from the picture, down to
    // the compact size; only then is it shortened.
    const QFontMetricsF metrics(rowNameFont());
    const double least = leastNameWidth();
    const int depth = std::max(art.groupDepth(layerIndex), 0);
    double indent = 0;
    double picture = 16;
    // Captures by reference, so its result changes as indent and picture are set. The first call
    // below measures with no indent and the smallest picture; the later ones measure with the real
    // values.
    const auto room = [&] { return column - 1 - (6 + indent + controls + picture + spacing); };
    // If the room exceeds the least name by 50, floor(50 / 16) gives 3 full levels. A row at depth
    // 5 is then indented by 3 * 16 + 2 * 4 = 56, and one at depth 2 by 32. A negative surplus
    // gives no full levels, so nesting then costs 4 per level.
    const int fullLevels = std::max(0, int(std::floor((room() - least) / 16)));
    indent = 16.0 * std::min(depth, fullLevels) + 4.0 * std::max(0, depth - fullLevels);
    picture = compact ? 16 : view.layerThumbnailSize();
    const double wanted = metrics.horizontalAdvance(QString::fromStdString(layer.name));
    // With a picture of 32, a name 90 wide and room for 80, the picture shrinks by 10 to 22. A
    // name of 110 would ask for 2, which is raised to 16, and paintRow() then shortens the name.
    if (wanted > room() && picture > 16) picture = std::max(16.0, picture - std::ceil(wanted - room()));
    // From here x walks to the right, adding a width and a gap for each control. The button boxes
    // take the full row height, which makes the whole height clickable, while the picture is a
    // square centred in the row.
    double x = 6 + indent;
    c.handle = box(x, 16, s);
    x += 16 + spacing;
    c.eye = box(x, iconSide, s);
    x += iconSide + spacing;
    c.link = box(x, linkWidth, s);
    x += c.link.width() + spacing;
    c.autoLink = box(x, toggleWidth, s);
    x += c.autoLink.width() + spacing;
    c.lock = box(x, toggleWidth, s);
    x += c.lock.width() + spacing;
    c.picture = box(x, picture, picture);
    x += picture + spacing;
    // The name may run up to the column's dividing line: the trailing
    // padding keeps the row's controls off it, and a name's own side
    // bearing keeps its letters off it.
    c.name = QRectF(x, top, std::max(column - 1 - x, 0.0), s);
    return c;
}

// Adds up a row without indent: divider, leading space of 6, the buttons, the smallest picture of
// 16 with its gap of 4, and the least name. It mirrors the layout in rowControls().
double TimelineWidget::leastLayerColumnWidth() const
{
    // The roomier full-size row, so that the bound stays put as the rows
    // turn compact.
    return std::ceil(
        timelineColumnDivider + 6 + rowButtonsWidth(false, rowIconSide(theme_)) + 16 + 4 + leastNameWidth());
}

void TimelineWidget::setLayerColumnWidth(double wanted)
{
    // What is asked beyond the bounds is not kept: a later, wider window
    // shows what the user saw when letting go.
    wantedColumnWidth_ = shownLayerColumnWidth(wanted, leastLayerColumnWidth(), viewport()->width());
    fitLayerColumn();
}

// Works from two widths: the wanted one, which a narrow window leaves untouched, and the shown
// one, fitted anew to the present viewport. If 300 is wanted and the window allows 220, 220 is
// shown, and 300 returns once there is room again.
void TimelineWidget::fitLayerColumn()
{
    const double shown
        = std::round(shownLayerColumnWidth(wantedColumnWidth_, leastLayerColumnWidth(), viewport()->width()));
    const int edge = ColumnEdge::halfWidth;
    // Centres the handle on the dividing line: 2 points to each side plus the line, 5 in all, from
    // below the header to the bottom.
    columnEdge_->setGeometry(int(shown) - edge, int(timelineHeaderHeight), 2 * edge + 1,
        std::max(0, viewport()->height() - int(timelineHeaderHeight)));
    columnEdge_->raise();
    // Comes after the handle is placed, because the viewport's height may have changed while the
    // width did not. Going no further also spares listeners a signal without a change.
    if (shown == columnWidth_) return;
    columnWidth_ = shown;
    relayout();
    emit layerColumnWidthChanged();
}

// `dx` is the whole distance since the press, so it is added to the width at the press and not to
// the current one. The width follows the pointer at each move but is written to the settings once,
// at the end, and in its bounded form.
void TimelineWidget::columnEdgeDragged(double startWidth, double dx, bool ended)
{
    setLayerColumnWidth(startWidth + dx);
    if (!ended) return;
    if (AppSettings* settings = session_->services().settings)
        settings->store().set(layerColumnWidthKey, wantedColumnWidth_);
}

// ---- Slots -------------------------------------------------------------------

void TimelineWidget::setCellPainter(CellPainter painter)
{
    // An empty painter is allowed: paintGrid() then falls back to paintDefaultCell().
    cellPainter_ = std::move(painter);
    viewport()->update();
}

void TimelineWidget::setCelMenuBuilder(CelMenuBuilder builder)
{
    // Needs no repaint, as the builder is consulted at the next right click in the grid.
    celMenuBuilder_ = std::move(builder);
}

void TimelineWidget::setHeaderUnderlayPainter(HeaderUnderlayPainter painter)
{
    headerUnderlay_ = std::move(painter);
    viewport()->update();
}

void TimelineWidget::setPlayState(const TimelinePlayState& state)
{
    // The play state shapes the overlays and no sizes, so a repaint is enough. Scrolling to a new
    // active frame is the work of relayout().
    play_ = state;
    viewport()->update();
}

// ---- Following the document ----------------------------------------------------

void TimelineWidget::documentChanged()
{
    refreshThumbnails();
    relayout();
}

void TimelineWidget::mutated(const std::string& aspect)
{
    // The controller must take in the change first, since relayout() counts the rows it reports as
    // visible.
    controller_->documentMutated(aspect);
    relayout();
}

void TimelineWidget::viewSettingsChanged()
{
    cellSize_ = timelineCellSize(session_->canvasViewModel());
    // The controller keeps its own copy of the cell size for the grid points it is given, so the
    // two must stay equal.
    controller_->cellSize = cellSize_;
    refreshThumbnails();
    relayout();
}

// Derives the scroll ranges from the numbers of frames and rows, then places the child widgets
// that move with them. With 50 frames of 24, a trailing header of 40 and a grid 500 wide, the
// horizontal range ends at 1200 + 40 - 500 = 740. Content that fits gives a range of 0.
void TimelineWidget::relayout()
{
    const Artwork& art = controller_->artwork();
    const double s = cellSize_;
    const int gridWidth = std::max(0, viewport()->width() - int(gridLeft()));
    const int gridHeight = std::max(0, viewport()->height() - int(timelineHeaderHeight));
    const int trailing = trailingHeader_ ? trailingHeader_->width() : 0;
    const int contentWidth = int(std::ceil(art.frames.size() * s)) + trailing;
    const int contentHeight = int(std::ceil(controller_->visibleLayerIndices().size() * s)) + belowRowsHeight();
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - gridWidth));
    horizontalScrollBar()->setPageStep(std::max(gridWidth, 1));
    horizontalScrollBar()->setSingleStep(int(s));
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - gridHeight));
    verticalScrollBar()->setPageStep(std::max(gridHeight, 1));
    verticalScrollBar()->setSingleStep(int(s));
    // A frame that becomes active (made, duplicated, stepped to) is shown;
    // the user's own scrolling stays until the active frame changes again.
    if (gridWidth > 0 && art.activeFrameIndex != followedFrame_) {
        followedFrame_ = art.activeFrameIndex;
        if (followedFrame_ >= 0 && std::size_t(followedFrame_) < art.frames.size())
            horizontalScrollBar()->setValue(int(
                std::lround(revealColumnScrollTarget(horizontalScrollBar()->value(), gridWidth, s, followedFrame_))));
    }
    // Both placements read the scroll bars, so they come after the ranges are set and the active
    // frame has been revealed.
    placeBelowRows();
    placeTrailingHeader();
    viewport()->update();
}

void TimelineWidget::setTrailingHeader(QWidget* view)
{
    // The view's current width enters the scroll range in relayout(), so it should have its size
    // before it is passed in.
    trailingHeader_ = view;
    if (view) view->setParent(viewport());
    relayout();
}

void TimelineWidget::placeTrailingHeader()
{
    QWidget* view = trailingHeader_.data();
    if (!view) return;
    const double s = cellSize_;
    const int x
        = int(std::lround(gridLeft() + controller_->artwork().frames.size() * s)) - horizontalScrollBar()->value();
    const int w = view->width();
    // One point less than the header's height keeps the dividing line at the header's bottom in
    // view, because a child widget covers what the viewport paints.
    view->setGeometry(x, 0, w, int(timelineHeaderHeight) - 1);
    // Never over the corner, nor wholly past the right edge.
    view->setVisible(x >= int(gridLeft()) && x < viewport()->width());
}

void TimelineWidget::setBelowRows(QWidget* content)
{
    // Setting the same content again would otherwise reparent it and lay everything out for
    // nothing.
    if (below_ == content) return;
    // The former content would otherwise go on sending its events through eventFilter().
    if (below_) below_->removeEventFilter(this);
    below_ = content;
    if (content) {
        if (!belowClip_) {
            belowClip_ = new QWidget(viewport());
            belowClip_->setObjectName(QStringLiteral("timelineBelowRows"));
            // The column's edge stays over the lanes' headers too.
            columnEdge_->raise();
        }
        // setParent() hides a widget, so whether the content had been hidden on purpose is noted
        // first and restored afterwards.
        const bool hidden = content->isHidden();
        content->setParent(belowClip_);
        content->setVisible(!hidden);
        content->installEventFilter(this);
    }
    relayout();
}

int TimelineWidget::belowRowsHeight() const
{
    // Asks isHidden(), not isVisible(): while the clip is hidden its content is not visible
    // either, so isVisible() would give a height of 0 and the clip would never be shown again.
    return below_ && !below_->isHidden() ? below_->height() : 0;
}

void TimelineWidget::placeBelowRows()
{
    if (!belowClip_) return;
    // The clip covers only the shown part of the view, so the grid around
    // it keeps its clicks; the view moves inside it as the rows scroll.
    const int w = viewport()->width();
    const int header = int(timelineHeaderHeight);
    const int rowsHeight = int(std::ceil(controller_->visibleLayerIndices().size() * cellSize_));
    // A trace: with a header of 40, rows of 240 in all and a scroll of 260, top is 20. Content 100
    // high then ends at 120, the clip spans 40 to 120, and the content sits at 20 - 40 = -20
    // inside it, with its first 20 points cut off.
    const int top = header + rowsHeight - verticalScrollBar()->value();
    const int h = belowRowsHeight();
    const int clipTop = std::max(header, top);
    const int clipBottom = std::min(viewport()->height(), top + h);
    // Nothing to show: no content, content hidden or without height, or content scrolled wholly
    // out of the space under the header.
    if (!below_ || h == 0 || clipBottom <= clipTop) {
        belowClip_->hide();
        return;
    }
    belowClip_->setGeometry(0, clipTop, w, clipBottom - clipTop);
    below_->setGeometry(0, top - clipTop, w, h);
    belowClip_->show();
}

bool TimelineWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The lanes change their height as tracks come and go: the scroll range
    // follows. While the clip around them is hidden they get no Show event,
    // only ShowToParent.
    const QEvent::Type type = event->type();
    // placeBelowRows() gives the content the height it already has, so the height test below keeps
    // that resize from starting another relayout().
    if (watched == below_
        && (type == QEvent::Show || type == QEvent::Hide || type == QEvent::ShowToParent
            || type == QEvent::HideToParent))
        relayout();
    else if (watched == below_ && event->type() == QEvent::Resize
        && static_cast<QResizeEvent*>(event)->oldSize().height() != below_->height())
        relayout();
    return QAbstractScrollArea::eventFilter(watched, event);
}

// Makes thumbnails for the rows in view and no others, so it must run again when rows scroll in,
// the height grows or the cell size changes. Groups are skipped, as paintRow() draws a folder for
// them.
void TimelineWidget::refreshThumbnails()
{
    const Artwork& art = controller_->artwork();
    const auto& rows = controller_->visibleLayerIndices();
    const int gridHeight = std::max(0, viewport()->height() - int(timelineHeaderHeight));
    const IndexWindow window = visibleCellWindow(verticalScrollBar()->value(), gridHeight, cellSize_, int(rows.size()));
    std::map<Uuid, LayerThumbnail> next;
    for (int r = window.first; r <= window.last; ++r) {
        const ArtworkLayer& layer = art.layers[std::size_t(rows[std::size_t(r)])];
        if (layer.isGroup) continue;
        next[layer.id] = layerRowThumbnail(
            art, rows[std::size_t(r)], LayerThumbnailCache::shared(), &session_->toolManager().transformTool);
    }
    // The whole map is replaced, which drops the entries of rows that have left the view or the
    // document.
    thumbnails_ = std::move(next);
}

void TimelineWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The column comes first because its width decides how much is left for the grid.
    // fitLayerColumn() lays out again when the column's width changes and not otherwise, hence the
    // call of relayout() after it. Thumbnails come last, as a taller view can show more rows.
    fitLayerColumn();
    relayout();
    refreshThumbnails();
}

// Sideways scrolling moves the header's trailing view; vertical scrolling brings in other rows,
// which need thumbnails, and moves the content below them. The whole viewport is then repainted,
// since the layer column stays put sideways and the header stays put vertically.
void TimelineWidget::scrollContentsBy(int dx, int dy)
{
    if (dx != 0) placeTrailingHeader();
    if (dy != 0) {
        refreshThumbnails();
        placeBelowRows();
    }
    viewport()->update();
}

// ---- Painting ----------------------------------------------------------------

void TimelineWidget::paintEvent(QPaintEvent*)
{
    ++paintCount_;
    QPainter painter(viewport());
    // Kept as a member because the painting helpers use it, and so does rowControls() when it is
    // called for a click or a tooltip between paints.
    theme_ = kitTheme();
    const AppTheme& theme = theme_;
    // Resolved once per paint rather than again for each cell.
    cellColors_ = {kitColor(this, theme.accent, 0.12), kitColor(this, theme.accent, 0.06),
        kitColor(this, theme.primaryText, 0.75), kitColor(this, theme.secondaryText, 0.4)};
    const QRectF all = viewport()->rect();
    painter.fillRect(all, kitColor(this, theme.panelBackground));

    const Artwork& art = controller_->artwork();
    const auto& rows = controller_->visibleLayerIndices();
    const double left = gridLeft();
    const double gridWidth = std::max(0.0, all.width() - left);
    const double gridHeight = std::max(0.0, all.height() - timelineHeaderHeight);
    // The column and row windows limit the loops to what is in view, so the cost of a paint does
    // not grow with the length of the animation.
    const IndexWindow columns
        = visibleCellWindow(horizontalScrollBar()->value(), gridWidth, cellSize_, int(art.frames.size()));
    const IndexWindow rowWindow
        = visibleCellWindow(verticalScrollBar()->value(), gridHeight, cellSize_, int(rows.size()));
    paintedColumns_ = columns;
    paintedRows_ = rowWindow;
    paintedCells_ = 0;

    const QRectF gridRect(left, timelineHeaderHeight, gridWidth, gridHeight);
    // The three parts use different origins. The grid is moved by both scroll values and the
    // header by the horizontal one. The layer column is not moved at all, because rowControls()
    // has already subtracted the vertical scroll. Each clip keeps its part off the others.
    painter.save();
    painter.setClipRect(gridRect);
    painter.translate(left - horizontalScrollBar()->value(), timelineHeaderHeight - verticalScrollBar()->value());
    paintGrid(painter, rowWindow, columns);
    paintOverlays(painter, rowWindow);
    painter.restore();

    painter.save();
    painter.setClipRect(QRectF(left, 0, gridWidth, timelineHeaderHeight));
    painter.translate(left - horizontalScrollBar()->value(), 0);
    // Runs before paintHeader(), so the numbers and tints lie over it. It draws in content
    // coordinates, with frame 0 at x = 0.
    if (headerUnderlay_) headerUnderlay_(painter, cellSize_);
    paintHeader(painter, columns);
    painter.restore();

    painter.save();
    painter.setClipRect(QRectF(0, timelineHeaderHeight, columnWidth_, gridHeight));
    paintLayerColumn(painter, rowWindow);
    painter.restore();

    // The header corner is a slot for the frame information and the
    // all-frames duration handle; the dividers close the fixed parts.
    const QColor separator = kitColor(this, theme.separator);
    // Drawn last and without a clip, so the lines stay on top of the three parts.
    painter.fillRect(QRectF(columnWidth_, 0, timelineColumnDivider, all.height()), separator);
    painter.fillRect(QRectF(0, timelineHeaderHeight - 1, all.width(), 1), separator);
}

void TimelineWidget::paintDefaultCell(QPainter& painter, const QRectF& rect, const TimelineCellPaint& cell) const
{
    // Selection wins over the active frame, so a cel that is both gets one tint, not two on top of
    // each other.
    if (cell.isTraceSelected)
        painter.fillRect(rect, cellColors_.selected);
    else if (cell.isActiveFrame)
        painter.fillRect(rect, cellColors_.activeFrame);
    const TraceCellState& s = cell.state;
    const QPointF centre = rect.center();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A filled dot marks a cel with content, except inside a linked run or on a linked layer,
    // where the band stands for it. A ring marks an empty cel that is not linked. An empty linked
    // cel gets no mark here.
    if (s.hasContent && !(s.isLinkedToPrevious && s.isLinkedToNext) && !s.isLayerLinked) {
        const double d = cell.isTraceSelected ? 10 : 8;
        painter.setPen(Qt::NoPen);
        painter.setBrush(cellColors_.content);
        painter.drawEllipse(centre, d / 2, d / 2);
    } else if (!s.hasContent && !s.isLinkedTrace) {
        painter.setPen(QPen(cellColors_.empty, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, 3, 3);
    }
    // Switched off again for the fills that follow, whose edges should stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void TimelineWidget::paintGrid(QPainter& painter, IndexWindow rowWindow, IndexWindow columns)
{
    const AppTheme& theme = theme_;
    const Artwork& art = controller_->artwork();
    const auto& rows = controller_->visibleLayerIndices();
    const ToolManager& tools = session_->toolManager();
    const int activeLayer = tools.activeLayerIndex();
    const std::set<int>& multi = tools.selectedLayerIndices();
    const double s = cellSize_;
    const QColor separator = kitColor(this, theme.separator);
    for (int r = rowWindow.first; r <= rowWindow.last; ++r) {
        const int layerIndex = rows[std::size_t(r)];
        // Worked out once per row and passed to each cell's state, rather than found again for
        // every frame.
        const RowLinkGroups links = celGroups(art.frames, art.layers[std::size_t(layerIndex)].id);
        for (int f = columns.first; f <= columns.last; ++f) {
            TimelineCellPaint cell;
            cell.layerIndex = layerIndex;
            cell.frameIndex = f;
            cell.isActiveFrame = f == art.activeFrameIndex;
            cell.isActiveLayer = layerIndex == activeLayer;
            cell.isMultiSelected = multi.count(layerIndex) != 0;
            cell.isTraceSelected = art.selectedTraceCoordinates.count({layerIndex, f}) != 0;
            cell.state = traceCellState(art, layerIndex, f, cellContents_, &links);
            const QRectF rect(f * s, r * s, s, s);
            // A painter set from outside replaces the default drawing of the cell; the row's line
            // and the link band are still drawn over it.
            if (cellPainter_)
                cellPainter_(painter, rect, cell);
            else
                paintDefaultCell(painter, rect, cell);
            ++paintedCells_;
        }
        if (!columns.empty())
            painter.fillRect(
                QRectF(columns.first * s, (r + 1) * s - 1, (columns.last - columns.first + 1) * s, 1), separator);

        // The linked-cel band over the row.
        const LinkBand band = art.layers[std::size_t(layerIndex)].isLinked ? linkBand(art, layerIndex)
                                                                           : linkBandWithin(art, layerIndex, columns);
        // Nothing in this row is linked, so there is no band to draw.
        if (band.runs.empty()) continue;
        const bool highlighted = layerIndex == activeLayer || multi.count(layerIndex) != 0;
        const QColor color = highlighted ? kitColor(this, theme.accent) : kitColor(this, theme.secondaryText, 0.45);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const FrameRun& run : band.runs) {
            // Runs wholly to the left or right of the visible columns are skipped.
            if (run.last < columns.first || run.first > columns.last) continue;
            // With cells of 24, a run over frames 2 to 4 starts at 2 * 24 + 4 = 52 and is 3 * 24 -
            // 8 = 64 wide. It thus stays 4 points clear of the run's outer edges and is centred in
            // the row's height.
            const QRectF capsule(run.first * s + 4, r * s + (s - 10) / 2, (run.last - run.first + 1) * s - 8, 10);
            // A band over the whole row is an outline without dots, which sets it apart from the
            // filled runs of single cels.
            if (band.wholeRow) {
                QColor outline = color;
                // Multiplies the alpha rather than setting it, so the outline of a row that is not
                // highlighted stays fainter: 0.45 * 0.6 = 0.27 against 0.6.
                outline.setAlphaF(outline.alphaF() * 0.6f);
                painter.setPen(QPen(outline, 1.5));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(capsule, 5, 5);
                continue;
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawRoundedRect(capsule, 5, 5);
            painter.setBrush(kitColor(this, theme.onAccent, highlighted ? 0.3 : 0.15));
            // The dots are limited to the overlap of run and view, so a very long run costs no
            // more than the columns shown.
            for (int f = std::max(run.first, columns.first); f <= std::min(run.last, columns.last); ++f)
                painter.drawEllipse(QPointF(f * s + s / 2, r * s + s / 2), 3, 3);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
}

void TimelineWidget::paintOverlays(QPainter& painter, IndexWindow rowWindow) const
{
    const AppTheme& theme = theme_;
    const Artwork& art = controller_->artwork();
    const auto& rows = controller_->visibleLayerIndices();
    const double s = cellSize_;
    const int rowCount = int(rows.size());
    const double height = rowCount * s;
    const TimelineSelection selection = controller_->selection();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // The two kinds of selection exclude each other here: one made from frames outlines whole
    // columns, otherwise the selected cels are outlined one block at a time.
    if (selection.selectionSourceIsFrame) {
        std::set<int> frames = art.selectedFrameIndices;
        // Goes into a copy, so the document's selection is unchanged; a set takes a frame that is
        // already there without doubling it.
        frames.insert(art.activeFrameIndex);
        paintFrameColumnOutline(painter, this, frames, s, height);
    } else if (!art.selectedTraceCoordinates.empty()) {
        std::map<int, int> rowOf;
        // Turns the list around, from layer index to row. It is filled from the bottom up, so the
        // topmost row would win if an index came up twice.
        for (int r = rowCount - 1; r >= 0; --r) rowOf[rows[std::size_t(r)]] = r;
        const auto& cels = art.selectedTraceCoordinates;
        const auto selectedAt = [&](int frame, int row) {
            // The outline also asks about the rows just above the first and just below the last,
            // so the range is checked before the list is read.
            return row >= 0 && row < rowCount && cels.count({rows[std::size_t(row)], frame}) != 0;
        };
        const int delta = controller_->isTraceDragMoving ? controller_->traceDragDelta : 0;
        painter.save();
        // While cels are being moved, the painter shifts their outline by whole columns; the
        // coordinates stay as they are. A delta of 2 with cells of 24 shifts it by 48.
        painter.translate(delta * s, 0);
        if (delta != 0) painter.setOpacity(0.7);
        QPainterPath edges;
        for (const TraceCoordinate& c : cels) {
            const auto it = rowOf.find(c.layerIndex);
            if (it == rowOf.end()) continue; // no row: nothing to outline
            const int r = it->second;
            // Rows out of view are not drawn, but selectedAt() still knows their cels, so a block
            // that runs off the view gets no false edge at its border.
            if (r < rowWindow.first || r > rowWindow.last) continue;
            painter.fillRect(QRectF(c.frameIndex * s, r * s, s, s), kitColor(this, theme.accent, 0.1));
            addOutlineEdges(edges, c.frameIndex, r, c.frameIndex * s, r * s, s, s, selectedAt);
        }
        painter.strokePath(edges, QPen(kitColor(this, theme.accent, 0.65), 1.5));
        painter.restore();
    }

    // The playhead glides during continuous playback; otherwise it steps with the active frame.
    const bool gliding = play_.isPlaying && play_.continuous;
    if (gliding && art.activeLayerIndex) {
        const auto it = std::find(rows.begin(), rows.end(), *art.activeLayerIndex);
        if (it != rows.end()) {
            const double x = s * play_.currentFrame;
            const double y = s * double(it - rows.begin());
            // The fill grows with the progress from the side playback comes from. With cells of 24
            // and a progress of 0.25 it is 6 wide: at the left edge when going forwards, and from
            // x + 18 to x + 24 when going backwards.
            const double fill = s * std::clamp(play_.progress, 0.0, 1.0);
            painter.fillRect(
                QRectF(play_.visualDirection >= 0 ? x : x + s - fill, y, fill, s), kitColor(this, theme.accent, 0.15));
            QPen pen(kitColor(this, theme.accent), 2);
            pen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(x, y, s, s));
        }
    }
    // Backwards, the playhead enters a frame at its right edge. At frame 5 with a progress of 0.25
    // and cells of 24 it stands at 5.25 * 24 = 126 forwards and at 5.75 * 24 = 138 backwards. When
    // not gliding it stands in the middle of the document's active frame.
    const double p = play_.visualDirection >= 0 ? play_.progress : 1 - play_.progress;
    const double playheadX = gliding ? s * (play_.currentFrame + p) : s * art.activeFrameIndex + s / 2;
    painter.fillRect(QRectF(playheadX - 1, 0, 2, height), kitColor(this, theme.accent, 0.6));
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void TimelineWidget::paintHeader(QPainter& painter, IndexWindow columns) const
{
    const AppTheme& theme = theme_;
    const Artwork& art = controller_->artwork();
    const double s = cellSize_;
    const double h = timelineHeaderHeight;
    const bool showDuration = session_->canvasViewModel().durationDisplayMode() == "number";
    QFont number = kitSystemFont(s < 26 ? 9 : 10);
    number.setStyleHint(QFont::Monospace);
    number.setFamily(kitMonospacedFamily());
    QFont bold = number;
    bold.setBold(true);
    QFont small = number;
    small.setPointSizeF(number.pointSizeF() - 2);
    // Made opaque against the window's colour first, so that the contrast below is judged against
    // the colour really seen.
    const QColor panel = kitFlattened(kitColor(this, theme.panelBackground), kitColor(this, theme.windowBackground));
    for (int f = columns.first; f <= columns.last; ++f) {
        const bool active = f == art.activeFrameIndex;
        const bool selected = art.selectedFrameIndices.count(f) != 0;
        const QRectF cell(f * s, 0, s, h);
        // The active frame's tint takes precedence over that of a selected one.
        const double tint = active ? 0.12 : selected ? 0.06 : 0;
        if (tint > 0) painter.fillRect(cell, kitColor(this, theme.accent, tint));
        // The theme's faint header colours, darkened or lightened just
        // enough to read over the cell's tint.
        QColor under = kitFlattened(kitColor(this, theme.accent, tint), panel);
        // The selection outline's fill goes over the active and selected columns.
        if (tint > 0) under = kitFlattened(kitColor(this, theme.accent, 0.1), under);
        const auto readable
            = [&](const ThemeColor& c, double opacity) { return kitReadableColor(kitColor(this, c, opacity), under); };
        painter.setFont(active ? bold : number);
        painter.setPen(active ? readable(theme.accent, 1)
                : selected    ? readable(theme.accent, 0.8)
                              : readable(theme.secondaryText, 1));
        // With durations shown, the number moves to the upper half and leaves the lower half to
        // the duration; without them it has the whole cell.
        const QRectF numberRect = showDuration ? QRectF(f * s, 1, s, h / 2) : cell;
        painter.drawText(numberRect, Qt::AlignCenter, QString::number(f + 1));
        if (!showDuration) continue;
        painter.setFont(small);
        painter.setPen(readable(theme.secondaryText, 0.6));
        painter.drawText(
            QRectF(f * s, h / 2, s, h / 2 - 2), Qt::AlignCenter, QString::number(art.frames[std::size_t(f)].duration));
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The header outlines the selected frames together with the active one whatever the selection
    // was made from, unlike the grid.
    std::set<int> outlined = art.selectedFrameIndices;
    outlined.insert(art.activeFrameIndex);
    paintFrameColumnOutline(painter, this, outlined, s, h);
    const TimelineController& c = *controller_;
    // The target counts the gaps between columns: 3 puts the mark at the left edge of the frame
    // with index 3, between the headers numbered 3 and 4.
    if (c.isDraggingFrames && c.frameDragMode == FrameDragMode::reorder && c.frameDragDropTarget)
        painter.fillRect(QRectF(s * *c.frameDragDropTarget - 1, 0, 2, h), kitColor(this, theme.accent));
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void TimelineWidget::paintLayerColumn(QPainter& painter, IndexWindow rowWindow) const
{
    const auto& rows = controller_->visibleLayerIndices();
    std::optional<int> dragged;
    for (int r = rowWindow.first; r <= rowWindow.last; ++r) {
        const int layerIndex = rows[std::size_t(r)];
        // The drag is known by layer index, not by row. The row is kept back and painted after the
        // loop, so that its neighbours do not cover it.
        if (controller_->rowDragFromIndex == layerIndex) {
            dragged = r;
            continue;
        }
        paintRow(painter, r, layerIndex);
    }
    if (dragged) {
        // The dragged row follows the pointer above its neighbours, faded.
        painter.save();
        painter.translate(0, controller_->rowDragOffset);
        painter.setOpacity(0.6);
        paintRow(painter, *dragged, rows[std::size_t(*dragged)]);
        painter.restore();
    }
}

void TimelineWidget::paintRow(QPainter& painter, int row, int layerIndex) const
{
    const AppTheme& theme = theme_;
    const Artwork& art = controller_->artwork();
    const ArtworkLayer& layer = art.layers[std::size_t(layerIndex)];
    const ToolManager& tools = session_->toolManager();
    const bool compact = session_->canvasViewModel().compactTimeline();
    // The same boxes that clicks are tested against.
    const RowControls c = rowControls(row);

    // One background at most, in order of precedence: active, selected, then the layer's own
    // colour. The stripe 3 points wide below keeps the layer's colour in sight when one of the
    // first two wins.
    if (tools.activeLayerIndex() == layerIndex)
        painter.fillRect(c.row, kitColor(this, theme.accent, 0.15));
    else if (tools.selectedLayerIndices().count(layerIndex))
        painter.fillRect(c.row, kitColor(this, theme.accent, 0.08));
    else if (layer.userColor)
        painter.fillRect(c.row, userColor(*layer.userColor, 0.18));
    if (layer.userColor)
        painter.fillRect(QRectF(c.row.x(), c.row.y(), 3, c.row.height()), userColor(*layer.userColor, 1));
    const QColor separator = kitColor(this, theme.separator);
    painter.fillRect(QRectF(c.row.x(), c.row.y(), c.row.width(), 1), separator);
    painter.fillRect(QRectF(c.row.x(), c.row.bottom() - 1, c.row.width(), 1), separator);

    const QColor primary = kitColor(this, theme.primaryText);
    const QColor secondary = kitColor(this, theme.secondaryText);
    const double icon = theme.minorIconSize;
    painter.setRenderHint(QPainter::Antialiasing, true);

    paintRowHandleGlyph(
        painter, c.handle.center(), icon, layer.isGroup, layer.isExpanded, layer.isGroup ? primary : secondary);
    paintEyeGlyph(painter, c.eye.center(), icon, layer.isVisible, layer.isVisible ? primary : secondary);
    // Link badge: a pill when linked, a dot when not.
    {
        const QPointF m = c.link.center();
        const QSizeF badge
            = layer.isLinked ? (compact ? QSizeF(14, 6) : QSizeF(18, 8)) : (compact ? QSizeF(6, 6) : QSizeF(8, 8));
        painter.setPen(Qt::NoPen);
        painter.setBrush(layer.isLinked ? kitColor(this, theme.accent, 0.7) : kitColor(this, theme.secondaryText, 0.5));
        const QRectF r(m.x() - badge.width() / 2, m.y() - badge.height() / 2, badge.width(), badge.height());
        // A radius of half the height rounds the ends fully, which turns the square badge of an
        // unlinked layer into a circle.
        painter.drawRoundedRect(r, badge.height() / 2, badge.height() / 2);
    }
    // Auto-link.
    paintTintedIcon(painter, "auto.link",
        QRectF(c.autoLink.center() - QPointF(theme.standardIconSize / 2, theme.standardIconSize / 2),
            QSizeF(theme.standardIconSize, theme.standardIconSize)),
        layer.isAutoLink ? kitColor(this, theme.accent) : kitColor(this, theme.secondaryText, 0.5));
    paintLockGlyph(
        painter, c.lock.center(), layer.isLocked, layer.isLocked ? primary : kitColor(this, theme.secondaryText, 0.5));
    // Picture: the folder of a group, else the thumbnail with its badge.
    if (layer.isGroup) {
        paintFolderGlyph(painter, c.picture, secondary);
    } else {
        painter.setRenderHint(QPainter::Antialiasing, false);
        // This colour shows through transparent pixels, and stands alone when there is no
        // thumbnail.
        painter.fillRect(c.picture, kitColor(this, theme.checkerboardLight));
        const auto it = thumbnails_.find(layer.id);
        // A layer may have no entry, or an entry without pixels, so each is checked before an
        // image is made.
        if (it != thumbnails_.end() && it->second.pixels && !it->second.pixels->empty()) {
            const LayerThumbnail& t = it->second;
            const QImage image = rgbaPicture(*t.pixels, t.width, t.height);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(c.picture, image);
        }
        painter.setPen(QPen(kitColor(this, theme.border), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(c.picture.adjusted(0, 0, -1, -1));
        // A reference layer that is also text shows "R", as that is asked first.
        const QString badge = layer.isReference ? QStringLiteral("R") : layer.isText ? QStringLiteral("T") : QString();
        if (!badge.isEmpty()) {
            // A picture 40 wide gets a badge of 16 with letters of size 13. One 16 wide would get
            // 6.4, which is raised to 8, and its letter size of 5 is raised to 6.
            const double side = std::max(8.0, c.picture.width() * 0.4);
            const QRectF b(c.picture.right() - side, c.picture.top(), side, side);
            painter.fillRect(b, kitColor(this, theme.accent));
            painter.setPen(kitColor(this, theme.onAccent));
            painter.setFont(kitSystemFont(std::max(6.0, side - 3), QFont::Bold));
            painter.drawText(b, Qt::AlignCenter, badge);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Name.
    painter.setFont(rowNameFont());
    painter.setPen(layer.isVisible ? primary : kitColor(this, theme.secondaryText, 0.6));
    const QString name = QString::fromStdString(layer.name);
    painter.drawText(c.name, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(painter.font()).elidedText(name, Qt::ElideRight, c.name.width()));
}

// ---- Pointer -------------------------------------------------------------------

void TimelineWidget::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    const Region region = regionAt(p);
    // Starts afresh, so a press whose release never arrived cannot carry on into this one.
    press_ = Press::none;
    dragging_ = false;
    pressAt_ = lastMove_ = p;
    if (event->button() == Qt::MiddleButton && (region == Region::grid || region == Region::header)) {
        press_ = Press::middle;
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    if (event->button() == Qt::RightButton) {
        const Artwork& art = controller_->artwork();
        const int n = int(art.frames.size());
        // Clamping needs at least one frame, since the upper bound would otherwise be -1 and lie
        // below the lower. A click to the right of the last frame opens that frame's menu.
        if (region == Region::header && n > 0) {
            const int frame = std::clamp(int(headerX(p) / cellSize_), 0, n - 1);
            openMenu(global, controller_->frameHeaderMenu(frame));
        } else if (region == Region::layers) {
            if (const int row = rowAt(p); row >= 0)
                openLayerMenu(global, controller_->visibleLayerIndices()[std::size_t(row)]);
        } else if (region == Region::grid && celMenuBuilder_) {
            const GridPoint g = gridPoint(p);
            const int row = rowAt(p);
            // Unlike the header, the grid does not clamp: a right click beyond the last frame or
            // below the last row opens no menu.
            if (row >= 0 && g.x >= 0 && g.x < n * cellSize_)
                openMenu(global,
                    celMenuBuilder_(
                        *controller_, controller_->visibleLayerIndices()[std::size_t(row)], int(g.x / cellSize_)));
        }
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    switch (region) {
    case Region::header:
        press_ = Press::header;
        break;
    case Region::grid:
        press_ = Press::grid;
        break;
    case Region::layers:
        pressRow_ = rowAt(p);
        // A press below the last row starts nothing, so its release does nothing either.
        if (pressRow_ < 0) break;
        {
            const RowControls c = rowControls(pressRow_);
            // The handle drags a layer, but a group's handle is the arrow that folds it. A press
            // there counts as a press on the row, and pressRowControl() toggles the group at the
            // release.
            press_ = c.handle.contains(p) && !c.isGroup ? Press::handle : Press::row;
        }
        break;
    default:
        break;
    }
}

void TimelineWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    if (press_ == Press::middle) {
        // Scrolls by the step since the last move, with no threshold, so lastMove_ has to be
        // updated each time.
        const double dx = p.x() - lastMove_.x();
        lastMove_ = p;
        if (dx != 0) middleDragScrolled(dx);
        return;
    }
    // A press on the row outside its handle never turns into a drag; it waits for the release.
    if (press_ != Press::header && press_ != Press::grid && press_ != Press::handle) return;
    if (!dragging_) {
        const QPointF d = p - pressAt_;
        const double threshold = press_ == Press::handle ? minimumGripDrag : minimumDrag;
        if (std::hypot(d.x(), d.y()) < threshold) return;
        // Stays set until the release, so coming back near the starting point does not turn the
        // drag into a click.
        dragging_ = true;
    }
    // Read at each move, so a key pressed or let go during the drag takes effect at once.
    const ModifierFlags modifiers = modifierFlagsFromQt(event->modifiers());
    if (press_ == Press::header)
        controller_->frameHeaderDragChanged(headerX(pressAt_), headerX(p), modifiers);
    else if (press_ == Press::grid)
        controller_->gridDragChanged(gridPoint(pressAt_), gridPoint(p), modifiers);
    else if (pressRow_ >= 0 && std::size_t(pressRow_) < controller_->visibleLayerIndices().size())
        controller_->layerRowDragChanged(
            controller_->visibleLayerIndices()[std::size_t(pressRow_)], p.y() - pressAt_.y());
    // The controller's drag state shows in the overlays, the header and the layer column, so they
    // must be repainted.
    viewport()->update();
}

void TimelineWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    // Press and drag are cleared before a command runs, so events that come in while it works, or
    // once it has opened a dialog, find no press under way.
    const Press press = std::exchange(press_, Press::none);
    const bool dragged = std::exchange(dragging_, false);
    const ModifierFlags modifiers = modifierFlagsFromQt(event->modifiers());
    const Artwork& art = controller_->artwork();
    const int n = int(art.frames.size());
    const auto& rows = controller_->visibleLayerIndices();
    switch (press) {
    case Press::header:
        if (dragged)
            controller_->frameHeaderDragEnded();
        else if (n > 0 && headerX(pressAt_) < n * cellSize_)
            controller_->handleFrameHeaderClick(std::max(int(headerX(pressAt_) / cellSize_), 0), modifiers);
        break;
    case Press::grid:
        if (dragged) {
            // A drag is told with both of its ends, a click below by the press point alone.
            controller_->gridDragEnded(gridPoint(pressAt_), gridPoint(p), modifiers);
        } else if (const int row = rowAt(pressAt_); row >= 0 && headerX(pressAt_) < n * cellSize_) {
            // A click on a cel: its frame first, then the click rules; a
            // click on a linked band selects the one cel whatever is held.
            const int layerIndex = rows[std::size_t(row)];
            const int frame = std::max(int(gridPoint(pressAt_).x / cellSize_), 0);
            if (bandClick(layerIndex, frame)) {
                controller_->selectSingleTrace(frame, layerIndex);
            } else {
                // Both calls are needed, as selectTraceCell() applies the modifiers to the cel in
                // the frame just made active.
                controller_->activateFrame(frame);
                controller_->selectTraceCell(layerIndex, frame, modifiers);
            }
        }
        break;
    case Press::handle:
        // Rows can come and go during a drag, so the pressed row is checked against the present
        // list.
        if (pressRow_ >= 0 && std::size_t(pressRow_) < rows.size()) {
            const int layerIndex = rows[std::size_t(pressRow_)];
            if (dragged)
                controller_->layerRowDragEnded(layerIndex, p.y() - pressAt_.y());
            else
                controller_->selectLayerRow(layerIndex, modifiers);
        }
        break;
    case Press::row:
        // The release must be on the row that was pressed. Within it, the control under the
        // release point acts, so letting go on another row cancels the click.
        if (pressRow_ >= 0 && rowAt(p) == pressRow_) pressRowControl(pressRow_, p, modifiers);
        break;
    default:
        // A middle drag, or a release without a known press, has run no command, so nothing needs
        // to be laid out.
        return;
    }
    afterCommand();
}

// Asks for the band of the whole row, as the frame may be any. Both ends of a run belong to it.
bool TimelineWidget::bandClick(int layerIndex, int frame)
{
    const LinkBand band = linkBand(controller_->artwork(), layerIndex);
    return std::any_of(band.runs.begin(), band.runs.end(),
        [frame](const FrameRun& run) { return frame >= run.first && frame <= run.last; });
}

// `row` must be a valid visible row; the caller has compared it with rowAt(). The boxes do not
// overlap, so one branch at most matches before the last, which selects the layer.
void TimelineWidget::pressRowControl(int row, QPointF p, ModifierFlags modifiers)
{
    const int layerIndex = controller_->visibleLayerIndices()[std::size_t(row)];
    const RowControls c = rowControls(row);
    // The row's buttons act on their own; elsewhere a click selects the row.
    if (c.isGroup && c.handle.contains(p))
        controller_->toggleGroupExpanded(layerIndex);
    else if (c.eye.contains(p))
        controller_->toggleLayerVisibility(layerIndex);
    else if (c.link.contains(p))
        controller_->toggleLinkFromRow(layerIndex);
    else if (c.autoLink.contains(p))
        controller_->toggleAutoLink(layerIndex);
    else if (c.lock.contains(p))
        controller_->toggleLayerLock(layerIndex);
    else
        controller_->selectLayerRow(layerIndex, modifiers);
}

bool TimelineWidget::viewportEvent(QEvent* event)
{
    // Tooltips are taken here. The rest must reach the base class, which passes the viewport's
    // paint, mouse and resize events to the handlers above.
    if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QPointF p = help->pos();
    QString tip;
    if (regionAt(p) == Region::layers) {
        if (const int row = rowAt(p); row >= 0) {
            const RowControls c = rowControls(row);
            const ArtworkLayer& layer
                = controller_->artwork().layers[std::size_t(controller_->visibleLayerIndices()[std::size_t(row)])];
            if (c.link.contains(p))
                tip = layer.isLinked ? QStringLiteral("Unlink (individual per frame)")
                                     : QStringLiteral("Link (share across all frames)");
            else if (c.autoLink.contains(p))
                tip = layer.isAutoLink ? QStringLiteral("Disable auto-link (unlink frames after active)")
                                       : QStringLiteral("Auto-link (link frames from active onward)");
            else if (c.lock.contains(p))
                tip = layer.isLocked ? QStringLiteral("Unlock layer") : QStringLiteral("Lock layer");
            else if (c.name.contains(p)) {
                // A shortened name is told whole.
                const QString name = QString::fromStdString(layer.name);
                // Uses the font and width that paintRow() uses, so the tip appears when the drawn
                // name is shortened and not otherwise.
                if (QFontMetricsF(rowNameFont()).elidedText(name, Qt::ElideRight, c.name.width()) != name) tip = name;
            }
        }
    }
    // Hides a tip left over from another control when the pointer rests where there is nothing to
    // tell.
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, viewport());
    return true;
}

// ---- Menus and the duration alert ----------------------------------------------

void TimelineWidget::afterCommand()
{
    // Runs after commands from clicks, drags and menus. A command may have changed the number of
    // rows or frames, and may have asked for a duration by setting the controller's flag.
    relayout();
    openDurationDialogIfAsked();
}

namespace {

// `after` is called once a row's action has run. It is copied into each item, because the menu is
// still open when this function has returned.
void addMenuRows(StyledMenuFrame& frame, const std::vector<StyledMenuRow>& rows, const std::function<void()>& after)
{
    for (const StyledMenuRow& row : rows) {
        switch (row.kind) {
        case StyledMenuRow::Kind::caption:
            frame.addRow(new StyledMenuLabel(QString::fromStdString(row.title)));
            break;
        case StyledMenuRow::Kind::divider:
            frame.addRow(new StyledMenuDivider);
            break;
        case StyledMenuRow::Kind::item: {
            StyledMenuItem::Options options;
            options.icon = row.icon ? QString::fromStdString(*row.icon) : QString();
            options.iconSize = row.iconSize;
            options.isDestructive = row.isDestructive;
            options.disabled = row.disabled;
            options.isChecked = row.isChecked;
            auto* item = new StyledMenuItem(
                QString::fromStdString(row.title),
                [action = row.action, after] {
                    // A row may come without an action; `after` follows in any case and must come
                    // second, since it reads what the action changed.
                    if (action) action();
                    after();
                },
                options);
            item->setObjectName(QString::fromStdString(row.title));
            frame.addRow(item);
            break;
        }
        }
    }
}

} // namespace

void TimelineWidget::openMenu(QPoint global, std::vector<StyledMenuRow> rows)
{
    if (rows.empty()) return;
    // An action may lead to the timeline being destroyed, so the follow-up goes through a pointer
    // that turns null with the widget.
    QPointer<TimelineWidget> self(this);
    auto* frame = new StyledMenuFrame(menus_->thenDismiss({}));
    frame->setObjectName(QStringLiteral("timelineMenu"));
    addMenuRows(*frame, rows, [self] {
        if (self) self->afterCommand();
    });
    menus_->showAtPointer(global, frame, this);
}

void TimelineWidget::openLayerMenu(QPoint global, int layerIndex)
{
    // The menu is made of three parts in a fixed order: the rows, a line of colours, then the
    // trailing rows.
    LayerHeaderMenu menu = controller_->layerHeaderMenu(layerIndex);
    if (menu.rows.empty()) return;
    QPointer<TimelineWidget> self(this);
    const auto after = [self] {
        if (self) self->afterCommand();
    };
    auto* frame = new StyledMenuFrame(menus_->thenDismiss({}));
    frame->setObjectName(QStringLiteral("timelineMenu"));
    addMenuRows(*frame, menu.rows, after);
    std::vector<std::optional<TagColor>> presets(layerColorPresets.begin(), layerColorPresets.end());
    // pickColor is copied into the callback because `menu` is a local that is gone by the time a
    // colour is picked.
    frame->addRow(new StyledMenuColorRow(
        presets, menu.selectedColor, [pick = menu.pickColor, after](std::optional<TagColor> color) {
            if (pick) pick(color);
            after();
        }));
    addMenuRows(*frame, menu.trailingRows, after);
    menus_->showAtPointer(global, frame, this);
}

FernoDialog* TimelineWidget::customDurationDialog() const
{
    return durationDialog_.data();
}

void TimelineWidget::openDurationDialogIfAsked()
{
    // The second test keeps a command that runs while the dialog is open from opening another one.
    if (!controller_->showCustomDurationAlert || durationDialog_) return;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* message = new QLabel(QString::fromStdString(controller_->customDurationMessage()));
    // The message is shown letter for letter, so characters that look like markup are not
    // interpreted.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    auto* field = new QLineEdit(QString::fromStdString(controller_->customDurationInput));
    field->setObjectName(QStringLiteral("customDurationField"));
    field->setPlaceholderText(QStringLiteral("Milliseconds"));
    column->addWidget(message);
    column->addWidget(field);

    // The callbacks run later, when the timeline or the field may be gone, so both are held by
    // pointers that turn null.
    QPointer<TimelineWidget> self(this);
    QPointer<QLineEdit> text(field);
    FernoDialogOptions options;
    options.title = QStringLiteral("Custom Frame Duration");
    options.confirmLabel = QStringLiteral("OK");
    options.maxWidth = 320;
    options.onConfirm = [self, text] {
        if (!self) return;
        // The text must reach the controller before applyCustomDuration(), which takes no
        // argument.
        if (text) self->controller_->customDurationInput = text->text().toStdString();
        self->controller_->applyCustomDuration();
        // Calls relayout() and not afterCommand(), so confirming does not itself lead back to
        // opening the dialog.
        self->relayout();
    };
    options.onCancel = [self] {
        if (self) self->controller_->cancelCustomDuration();
    };
    durationDialog_ = FernoDialog::open(this, std::move(options), body, *session_->services().scheduler);
    // Comes after open(), when the field is part of the dialog. With the whole text selected,
    // typing replaces the suggested value.
    field->setFocus();
    field->selectAll();
}

} // namespace ferno
