/*
 * Shows the focused session's layers and turns clicks, renames and drags on them into calls on the
 * layers controller. LayersPanel::follow() builds a controller with its widgets for each session
 * and takes them down in the reverse sense, widgets first. The row list works from a snapshot,
 * rows_: changes of the document, the active layer or the selection post one rebuild, which
 * refills the rows, renews the effect sub-row widgets and then lays everything out. Painting and
 * hit testing use the same rectangles. Edits are not applied to the snapshot; they go to the
 * controller and come back as a rebuild.
 */
#include "ui/panels/layers/LayersPanel.h"

#include "commands/LayerRowCommands.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "editor/EffectPanelManager.h"
#include "editor/FocusHolder.h"
#include "panels/layers/LayerDropTarget.h"
#include "panels/layers/LayersController.h"
#include "tools/ToolManager.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/LayerGlyphs.h"
#include "ui/panels/layers/EffectPanelFrames.h"
#include "ui/panels/layers/EffectRowView.h"
#include "ui/panels/layers/LayerPropertiesBar.h"
#include "ui/panels/layers/LayerRowMenu.h"
#include "ui/panels/layers/LayersToolbar.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

constexpr double leadingPadding = 12;
constexpr double trailingPadding = 4;
constexpr double handleWidth = 16;
constexpr double indentStep = 16;

// What a row shows of its name, blend mode and opacity figure in `room`
// (the width left beside its glyphs). The name gives way last: the mode is
// shortened, then dropped, then the figure, and only then is the name
// shortened, never below its first letter and "…".
struct RowLabels {
    QString name;
    // The room the name takes up; the row's indicators begin one spacing after it.
    double nameWidth = 0;
    // Empty when there was no room for it, and then no gap is left for it either.
    QString blend;
    QString opacity;
};

RowLabels fitRowLabels(const QFontMetricsF& nameMetrics, const QFontMetricsF& labelMetrics, const QString& name,
    QString blend, QString opacity, double room, double spacing)
{
    // A label's cost is its width and the gap after it; an empty one costs nothing, so a dropped
    // label frees its gap as well.
    const auto take
        = [&](const QString& label) { return label.isEmpty() ? 0.0 : labelMetrics.horizontalAdvance(label) + spacing; };
    const double whole = nameMetrics.horizontalAdvance(name);
    double left = room - whole;
    // Example with room 100, a name of 60 and spacing 4: 40 is left. A figure 25 wide costs 29 and
    // stays; the mode then has 40 - 29 - 4 = 7, which is too little for three letters, so it is
    // dropped. The figure is judged first and on its own, so it goes only when it would not fit
    // even without the mode.
    if (take(blend) + take(opacity) > left) {
        if (take(opacity) > left) opacity.clear();
        const double forBlend = left - take(opacity) - spacing;
        const QString shortened = forBlend > 0 ? labelMetrics.elidedText(blend, Qt::ElideRight, forBlend) : QString();
        // A mode cut to fewer than three letters says nothing.
        blend = shortened == blend || shortened.size() > 3 ? shortened : QString();
    }
    RowLabels out;
    out.blend = blend;
    out.opacity = opacity;
    // The lower bound of the name's width; a name shorter than its first letter with the dots is
    // simply kept whole.
    const double least = std::min(whole, nameMetrics.horizontalAdvance(name.left(1) + QChar(0x2026)));
    // The lower bound wins over the room, so in a very narrow panel the name may reach past it and
    // the row's clip cuts the rest.
    out.nameWidth = std::max(least, std::min(whole, room - take(blend) - take(opacity)));
    // The extra point takes up rounding in the text widths, so a name that just fits is not
    // shortened; paintRow() draws into the same extra point.
    out.name = nameMetrics.horizontalAdvance(name) <= out.nameWidth + 1
        ? name
        : nameMetrics.elidedText(name, Qt::ElideRight, out.nameWidth + 1);
    if (out.name.size() < 2 && !name.isEmpty()) out.name = name.left(1) + QChar(0x2026);
    return out;
}

QColor tagColor(const std::array<double, 3>& c, double opacity)
{
    QColor color = QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]));
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

// ---- The row list -----------------------------------------------------------------

LayerRowList::LayerRowList(std::shared_ptr<EditorSession> session, LayersController& controller, QWidget* parent)
    : QAbstractScrollArea(parent)
    , session_(std::move(session))
    , controller_(controller)
{
    setObjectName(QStringLiteral("layerRowList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Qt no longer clears the viewport before painting, so paintEvent() has to cover all of it,
    // which its first fill does.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    // The scroll area hands the viewport's drag events to this class's handlers, but they arrive
    // only if the viewport itself accepts drops.
    viewport()->setAcceptDrops(true);

    // Every change of this document, whatever posted it, renews the rows.
    DocumentState& state = session_->document();
    connections_.emplace_back(state.changed, state.changed.connect([this](DocumentState::Property p) {
        if (p == DocumentState::Property::document) scheduleRebuild();
    }));
    ToolManager& tools = session_->toolManager();
    // The active layer and the selection live in the tool manager and not in the document, yet
    // each row carries its marks for both, so they need watches of their own.
    connections_.emplace_back(
        tools.activeLayerIndex.changed, tools.activeLayerIndex.changed.connect([this] { scheduleRebuild(); }));
    connections_.emplace_back(
        tools.selectedLayerIndices.changed, tools.selectedLayerIndices.changed.connect([this] { scheduleRebuild(); }));
    // The transformed layer's thumbnail follows the floating piece.
    for (Signal<>* change : {&tools.transformRevision.changed, &tools.isTransformActive.changed})
        connections_.emplace_back(*change, change->connect([this] {
            // The rows themselves are unchanged, so dropping the pictures and painting again is
            // enough; paintRow() fetches each one anew.
            thumbnails_.clear();
            viewport()->update();
        }));
    rowMenus_ = new DropdownPresenter(*session_->services().scheduler, this);
    // A dragged row hides its effect sub-rows; the marks of a drag follow it.
    connections_.emplace_back(controller_.dragStateChanged, controller_.dragStateChanged.connect([this] {
        // Hiding or showing sub-rows changes the positions of all rows below, so a repaint alone
        // would not do.
        relayout();
        viewport()->update();
    }));
    rebuildRows();
}

LayerRowList::~LayerRowList()
{
    // The connections go first, so that nothing can schedule or lay out a list that is being
    // destroyed; then a menu still open for one of its rows is closed.
    connections_.clear();
    if (rowMenus_) rowMenus_->dismiss();
}

double LayerRowList::rowHeight() const
{
    return layerRowHeight(compact_, thumbnailSize_);
}

void LayerRowList::setCompact(bool compact)
{
    if (compact_ == compact) return;
    compact_ = compact;
    relayout();
}

void LayerRowList::setThumbnailSize(double points)
{
    if (thumbnailSize_ == points) return;
    thumbnailSize_ = points;
    relayout();
}

// Gathers changes: a click that alters both the active layer and the selection sends two signals
// but costs one rebuild. The work is posted, so the rows also stay valid for the handler that
// caused the change.
void LayerRowList::scheduleRebuild()
{
    if (rebuildPending_) return;
    rebuildPending_ = true;
    session_->services().scheduler->post([this, alive = std::weak_ptr<bool>(alive_)] {
        // The posted call can outlive the list; alive_ goes with the list, and the call then
        // leaves without touching it.
        if (!alive.lock()) return;
        if (dragging_) {
            // The views a drag started from stay until it ends.
            rebuildPending_ = false;
            // finishDrag() finds this flag and schedules again. The pending flag is already down,
            // so that request is not swallowed.
            rebuildAfterDrag_ = true;
            return;
        }
        rebuildRows();
    });
}

// The order matters: the sub-rows are made from rows_, and the layout counts the sub-rows.
void LayerRowList::rebuildRows()
{
    rebuildPending_ = false;
    ++rebuilds_;
    rows_ = controller_.rows();
    // Thumbnails are looked up again for every row: a new picture has a new key.
    thumbnails_.clear();
    rebuildEffectRows();
    relayout();
}

// Brings heights, scroll range and sub-row widgets in line with the present rows. Needed after
// anything that changes a height or the viewport's size, also while a drag hides sub-rows.
void LayerRowList::relayout()
{
    // The controller turns a drag's travel into a place between rows, so it has to know the
    // heights this list lays out with.
    controller_.setRowHeights({rowHeight(), double(EffectRowView::height)});
    layoutRows();
    const int content = int(std::ceil(contentHeight_));
    const int page = viewport()->height();
    // Content of 500 in a page of 300 scrolls over 0...200; content shorter than the page gives 0
    // and no scrolling.
    verticalScrollBar()->setRange(0, std::max(0, content - page));
    verticalScrollBar()->setPageStep(std::max(page, 1));
    verticalScrollBar()->setSingleStep(int(rowHeight()));
    // Comes after the range is set, which may have clamped the scroll value that the widgets'
    // positions subtract.
    placeEffectRows();
    viewport()->update();
}

// Stacks rows from the top in content coordinates, each followed by its open sub-rows. With rows
// of 30 and sub-rows of 20, say, a first row with two sub-rows puts the second row at 70. The tops
// come out in ascending order, which the search in hitAt() needs.
void LayerRowList::layoutRows()
{
    const LayerDragState& drag = controller_.layerDrag();
    std::map<int, int> subRows; // layer index to its open sub-rows
    for (const QPointer<EffectRowView>& view : effectRows_)
        if (view) ++subRows[view->layerIndex()];
    rowTops_.assign(rows_.size(), 0);
    double top = 0;
    for (std::size_t p = 0; p < rows_.size(); ++p) {
        rowTops_[p] = top;
        top += rowHeight();
        // A dragged row is drawn without its effect sub-rows.
        if (drag.draggedLayerId == rows_[p].id) continue;
        if (const auto it = subRows.find(rows_[p].layerIndex); it != subRows.end())
            top += double(EffectRowView::height) * it->second;
    }
    contentHeight_ = top;
}

// Makes one widget for each shown effect of the expanded layers, in row order, and keeps widgets
// that would come out the same.
void LayerRowList::rebuildEffectRows()
{
    const Artwork& art = session_->document().document().artwork;
    std::vector<QPointer<EffectRowView>> next;
    std::size_t reused = 0;
    for (const LayerRowModel& row : rows_) {
        // The layer index is used unchecked, so rows_ has to be fresh from this same artwork;
        // rebuildRows() reads it just before.
        if (!art.layers[std::size_t(row.layerIndex)].isEffectsExpanded) continue;
        const std::vector<LayerEffect> effects = shownEffects(art, row.layerIndex);
        for (std::size_t e = 0; e < effects.size(); ++e) {
            // A sub-row showing the same stays (a drag may have started from it).
            if (reused < effectRows_.size()) {
                // Old widgets are tried in order from the front. One that matches no new sub-row
                // keeps its place in the queue, so the sub-rows after it all get new widgets.
                EffectRowView* old = effectRows_[reused].data();
                if (old && old->documentID() == art.id && old->layerIndex() == row.layerIndex
                    && old->effectIndex() == int(e) && old->indent() == row.indentLevel + 1
                    && old->effect() == effects[e]) {
                    next.push_back(old);
                    // Emptied so that the clean-up loop below does not delete the widget that was
                    // just kept.
                    effectRows_[reused++] = nullptr;
                    continue;
                }
            }
            auto* view = new EffectRowView(
                controller_, art.id, row.layerIndex, int(e), effects[e], row.indentLevel + 1, viewport());
            // The indices are captured by value. They stay right for the widget's whole life,
            // since a widget is kept only while its layer and effect index are the same.
            view->onStartDrag = [this, layer = row.layerIndex, index = int(e)] { startEffectDrag(layer, index); };
            view->onToggleVisibility
                = [this, layer = row.layerIndex, index = int(e)] { controller_.toggleEffectVisibility(layer, index); };
            view->onContextMenu = [this](std::vector<StyledMenuRow> items, QPoint at) {
                if (rowMenus_) showEffectRowMenu(*rowMenus_, std::move(items), at, window());
            };
            next.push_back(view);
        }
    }
    for (QPointer<EffectRowView>& old : effectRows_) {
        if (!old) continue;
        old->hide();
        // Hidden at once but deleted later, because one of the widget's own handlers may still be
        // running.
        old->deleteLater();
    }
    effectRows_ = std::move(next);
}

void LayerRowList::placeEffectRows()
{
    const LayerDragState& drag = controller_.layerDrag();
    const double scroll = verticalScrollBar()->value();
    // The widgets are in row order, so p moves forward along with them and finds each one's row;
    // it starts over at the top after a widget whose layer has no row.
    std::size_t p = 0;
    for (std::size_t i = 0; i < effectRows_.size(); ++i) {
        EffectRowView* view = effectRows_[i].data();
        if (!view) continue;
        while (p < rows_.size() && rows_[p].layerIndex != view->layerIndex()) ++p;
        if (p == rows_.size()) {
            view->hide();
            p = 0;
            continue;
        }
        const bool dragged = drag.draggedLayerId == rows_[p].id;
        // True for the last sub-row of its layer, whose lower edge is the lower edge of the whole
        // block.
        const bool last = i + 1 == effectRows_.size() || !effectRows_[i + 1]
            || effectRows_[i + 1]->layerIndex() != view->layerIndex();
        // Draws the insertion mark that paintDropMarks() leaves out under a row with open
        // sub-rows. With insertion index 3 it appears below the sub-rows of layer 3; index 0 also
        // marks the end of the last row's block. While a group is the drop target there is no
        // line.
        view->setBottomInsertLine(last && !dragged && !drag.dropTargetGroupId && drag.insertionIndex
            && (*drag.insertionIndex == rows_[p].layerIndex || (p + 1 == rows_.size() && *drag.insertionIndex == 0)));
        // With a row top of 70, a row height of 30, sub-rows of 20 and a scroll of 10, the second
        // sub-row lands at 70 + 30 + 20 - 10 = 110.
        const double y = rowTops_[p] + rowHeight() + EffectRowView::height * view->effectIndex() - scroll;
        view->setGeometry(QRectF(0, y, viewport()->width(), EffectRowView::height).toAlignedRect());
        view->setVisible(!dragged);
        view->update();
    }
}

// The row itself without its sub-rows, in viewport coordinates. A position outside the rows is
// taken as a top of 0.
QRectF LayerRowList::rowRect(int position) const
{
    const double top = position >= 0 && std::size_t(position) < rowTops_.size() ? rowTops_[std::size_t(position)] : 0;
    return QRectF(0, top - verticalScrollBar()->value(), viewport()->width(), rowHeight());
}

// The first link of a chain: the eye, the thumbnail and the name are each placed from the one
// before, so a change here shifts them all, for painting and clicks alike. Needs a valid position,
// because it reads the row. At indent level 2 with spacing 4 the handle starts at 12 + 32 + 4 =
// 48, at level 0 at 12.
QRectF LayerRowList::handleRect(int position) const
{
    const QRectF row = rowRect(position);
    const LayerRowModel& r = rows_[std::size_t(position)];
    const double spacing = compact_ ? 2 : 4;
    const double x = leadingPadding + (r.indentLevel > 0 ? indentStep * r.indentLevel + spacing : 0);
    return QRectF(x, row.top() + 1, handleWidth, row.height() - 2);
}

QRectF LayerRowList::eyeRect(int position) const
{
    const QRectF handle = handleRect(position);
    const double spacing = compact_ ? 2 : 4;
    // At level 0 with spacing 4 the handle covers 12...28, the eye 32...48, and the thumbnail
    // starts at 52.
    return QRectF(handle.right() + spacing, handle.top(), 16, handle.height());
}

QRectF LayerRowList::thumbnailRect(int position) const
{
    const QRectF eye = eyeRect(position);
    const double spacing = compact_ ? 2 : 4;
    // The chosen size gives way to the row: in a row of 30 the eye's box is 28 high, which leaves
    // at most 20 for the thumbnail with margins of 4.
    const double side = std::min(thumbnailSize_, eye.height() - 2 * (compact_ ? 2 : 4));
    return QRectF(eye.right() + spacing, eye.center().y() - side / 2, side, side);
}

QRectF LayerRowList::nameRect(int position) const
{
    const QRectF thumb = thumbnailRect(position);
    const double spacing = compact_ ? 2 : 4;
    const double left = thumb.right() + spacing;
    // Deep indentation can push the left edge past the panel; the width then stops at 0 instead of
    // turning negative.
    return QRectF(left, rowRect(position).top() + 1, std::max(0.0, viewport()->width() - trailingPadding - left),
        rowHeight() - 2);
}

int LayerRowList::rowAt(QPointF point) const
{
    return hitAt(point).position;
}

// Finds the row and, below the row proper, the sub-row at a viewport point. Points above or under
// the content give a Hit whose negative position the callers read as no row.
LayerRowList::Hit LayerRowList::hitAt(QPointF point) const
{
    const double y = point.y() + verticalScrollBar()->value();
    if (y < 0 || y >= contentHeight_ || rowTops_.empty()) return {};
    // The last top not greater than y. With tops 0, 70 and 100, rows of 30 and sub-rows of 20, y
    // 55 falls to row 0, is 25 below it and so hits sub-row 1; y 70 already belongs to row 1.
    const int p = int(std::upper_bound(rowTops_.begin(), rowTops_.end(), y) - rowTops_.begin()) - 1;
    if (p < 0) return {};
    const double below = y - rowTops_[std::size_t(p)] - rowHeight();
    if (below < 0) return {p, -1};
    return {p, int(below / EffectRowView::height)};
}

// Makes a thumbnail the first time its row is painted and keeps it by layer id. The pointer leads
// into thumbnails_, so it must not be held past the next clear(). Null means there is no picture,
// as for a group.
const LayerThumbnail* LayerRowList::thumbnailOf(const LayerRowModel& row)
{
    if (row.isGroup) return nullptr;
    const auto found = thumbnails_.find(row.id);
    if (found != thumbnails_.end()) return &found->second;
    const Artwork& art = session_->document().shownArtwork();
    // The index comes from the snapshot while the layers come from the shown artwork, so it is
    // checked before use.
    if (row.layerIndex < 0 || std::size_t(row.layerIndex) >= art.layers.size()) return nullptr;
    return &(thumbnails_[row.id] = layerRowThumbnail(
                 art, row.layerIndex, LayerThumbnailCache::shared(), &session_->toolManager().transformTool));
}

void LayerRowList::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const AppTheme theme = kitTheme();
    painter.fillRect(viewport()->rect(), kitColor(this, theme.panelBackground));
    if (rows_.empty()) return;
    const QRectF visible = viewport()->rect();
    std::optional<int> dragged;
    for (int p = 0; p < int(rows_.size()); ++p) {
        // Rows scrolled out of view are skipped, which also spares the making of their thumbnails.
        if (!rowRect(p).intersects(visible)) continue;
        if (controller_.layerDrag().draggedLayerId == rows_[std::size_t(p)].id) {
            dragged = p;
            continue;
        }
        paintRow(painter, p);
        paintDropMarks(painter, p);
    }
    // The dragged row, translucent, follows the pointer over the others.
    if (dragged) {
        painter.save();
        // Moves by the vertical offset alone, so the row keeps its place across the panel.
        painter.translate(0, controller_.layerDrag().dragOffset);
        painter.setOpacity(0.5);
        paintRow(painter, *dragged);
        painter.restore();
    }
}

// Marks where a running layer drag would land: an outline around the group it would enter, or a
// line at the edge of a row. The two exclude each other.
void LayerRowList::paintDropMarks(QPainter& painter, int position)
{
    const LayerDragState& drag = controller_.layerDrag();
    if (!drag.isActive()) return;
    const LayerRowModel& r = rows_[std::size_t(position)];
    const QRectF row = rowRect(position);
    const QColor accent = kitColor(this, kitTheme().accent);
    if (drag.dropTargetGroupId == r.id) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(accent, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(row.adjusted(1, 1, -1, -1), 4, 4);
        painter.restore();
        return;
    }
    if (drag.dropTargetGroupId || !drag.insertionIndex) return;
    const int k = *drag.insertionIndex;
    const int count = int(session_->document().document().artwork.layers.size());
    // Insertion index 3 is the gap between layers 3 and 2: the row of layer 2 paints its top edge
    // and the row of layer 3 its bottom edge. The first row also stands for the very top, when its
    // own layer index is not the last one.
    if (k == r.layerIndex + 1 || (position == 0 && k == count))
        painter.fillRect(QRectF(row.left(), row.top(), row.width(), 2), accent);
    // The line under a row with open sub-rows is the last sub-row's to draw.
    const bool ownSubRows = std::any_of(effectRows_.begin(), effectRows_.end(),
        [&](const QPointer<EffectRowView>& v) { return v && v->layerIndex() == r.layerIndex; });
    if (!ownSubRows && (k == r.layerIndex || (position + 1 == int(rows_.size()) && k == 0)))
        painter.fillRect(QRectF(row.left(), row.bottom() - 2, row.width(), 2), accent);
}

void LayerRowList::paintRow(QPainter& painter, int position)
{
    const AppTheme theme = kitTheme();
    const LayerRowModel& r = rows_[std::size_t(position)];
    const QRectF row = rowRect(position);
    const QRectF strip = row.adjusted(0, 1, 0, -1);
    painter.save();
    // Keeps long names and the ends of the selection outline, which reach past the row, off the
    // neighbouring rows.
    painter.setClipRect(row);

    // Background: the active layer, the selection, else the colour tag.
    if (r.isActive)
        painter.fillRect(strip, kitColor(this, theme.accent, r.isMultiSelected ? 0.22 : 0.15));
    else if (r.isMultiSelected)
        painter.fillRect(strip, kitColor(this, theme.accent, 0.08));
    else if (r.tagColor)
        painter.fillRect(strip, tagColor(*r.tagColor, 0.18));
    // Painted over any of the backgrounds, so the tag can still be told on an active or selected
    // row.
    if (r.tagColor) painter.fillRect(QRectF(strip.left(), strip.top(), 3, strip.height()), tagColor(*r.tagColor, 1));
    const QColor separator = kitColor(this, theme.separator);
    // At the upper and lower ends of a selected run the outline painted last takes the place of
    // the separator.
    if (!r.isMultiSelectTop) painter.fillRect(QRectF(row.left(), row.top(), row.width(), 1), separator);
    if (!r.isMultiSelectBottom) painter.fillRect(QRectF(row.left(), row.bottom() - 1, row.width(), 1), separator);

    const QColor primary = kitColor(this, theme.primaryText);
    const QColor secondary = kitColor(this, theme.secondaryText);
    const double icon = theme.minorIconSize;
    paintRowHandleGlyph(
        painter, handleRect(position).center(), icon, r.isGroup, r.isExpanded, r.isGroup ? primary : secondary);
    paintEyeGlyph(painter, eyeRect(position).center(), icon, r.isVisible, r.isVisible ? primary : secondary);

    const QRectF thumb = thumbnailRect(position);
    if (r.isGroup) {
        paintFolderGlyph(painter, thumb, secondary);
    } else {
        paintLayerThumbnail(painter, this, thumb, thumbnailOf(r));
        if (r.badge != LayerBadge::none) {
            // At a thumbnail size of 40 the side is 20 and the badge 16 square, standing out 4
            // above the thumbnail and 4 to its right. The lower limit of 10 gives small thumbnails
            // a badge of 8.
            const double side = std::max(0.5 * thumbnailSize_, 10.0);
            const QRectF b(thumb.right() - side * 0.6, thumb.top() - side * 0.2, side * 0.8, side * 0.8);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kitColor(this, theme.accent));
            painter.drawRoundedRect(b, 2, 2);
            painter.setPen(kitColor(this, theme.onAccent));
            const QString glyph = r.badge == LayerBadge::reference ? QStringLiteral("R")
                : r.badge == LayerBadge::text                      ? QStringLiteral("T")
                                                                   : QStringLiteral("#");
            QFont font = kitSystemFont(std::max(6.0, b.height() - 3), QFont::Black);
            if (r.badge == LayerBadge::text) font.setStyleHint(QFont::Serif);
            painter.setFont(font);
            painter.drawText(b, Qt::AlignCenter, glyph);
        }
    }

    // The name, then the indicators right after it.
    QRectF name = nameRect(position);
    painter.setFont(kitSystemFont(11));
    const QFontMetricsF metrics(painter.font());
    QFont small = kitSystemFont(icon);
    const QFontMetricsF smallMetrics(small);
    const double spacing = compact_ ? 2 : 4;
    // Reserves the indicators' room before the labels are fitted, so these always keep their
    // place. Each takes 14 and a gap, the same step x makes below; a locked layer with effects at
    // spacing 4 costs 36.
    double glyphs = 0;
    if (!r.tilemapTooltip.empty()) glyphs += 14 + spacing;
    if (r.isLocked) glyphs += 14 + spacing;
    if (r.hasEffects) glyphs += 14 + spacing;
    const QString text = QString::fromStdString(r.name);
    const RowLabels labels = fitRowLabels(metrics, smallMetrics, text, QString::fromStdString(r.blendLabel),
        QString::fromStdString(r.opacityLabel), name.width() - glyphs, spacing);
    const QString& blend = labels.blend;
    const QString& opacity = labels.opacity;
    const double nameWidth = labels.nameWidth;
    // The rename field lies over this spot, so the old name is not drawn under it; the indicators
    // keep their places.
    if (!(renaming_ && *renaming_ == r.id)) {
        painter.setPen(r.isVisible ? primary : kitColor(this, theme.secondaryText, 0.6));
        painter.drawText(QRectF(name.left(), name.top(), nameWidth + 1, name.height()),
            Qt::AlignVCenter | Qt::AlignLeft, labels.name);
    }
    double x = name.left() + nameWidth + spacing;
    const double mid = name.center().y();
    painter.setFont(small);
    if (!r.tilemapTooltip.empty()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) painter.fillRect(QRectF(x + 1 + 6.5 * i, mid - 6 + 6.5 * j, 5, 5), secondary);
        x += 14 + spacing;
    }
    if (r.isLocked) {
        paintLockGlyph(painter, QPointF(x + 7, mid + 1), true, secondary);
        x += 14 + spacing;
    }
    painter.setPen(secondary);
    for (const QString& label : {blend, opacity}) {
        if (label.isEmpty()) continue;
        const double w = smallMetrics.horizontalAdvance(label);
        painter.drawText(QRectF(x, name.top(), w + 1, name.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
        x += w + spacing;
    }
    if (r.hasEffects) {
        QFont f = kitSystemFont(icon + 2);
        f.setItalic(true);
        painter.setFont(f);
        painter.setPen(r.isEffectsExpanded ? primary : secondary);
        painter.drawText(QRectF(x, name.top(), 14, name.height()), Qt::AlignCenter, QStringLiteral("f"));
    }

    // The run outline of the multi-selection.
    if (r.isMultiSelected) {
        // Between rows of one run the side edges reach a point past the row and are cut by the
        // clip, so they join without a gap. The inset of 0.75 is half the pen's width, which keeps
        // the whole stroke inside the row.
        const double t = r.isMultiSelectTop ? 0 : -1;
        const double b = r.isMultiSelectBottom ? row.height() : row.height() + 1;
        QPainterPath edges;
        edges.moveTo(row.left() + 0.75, row.top() + t);
        edges.lineTo(row.left() + 0.75, row.top() + b);
        edges.moveTo(row.right() - 0.75, row.top() + t);
        edges.lineTo(row.right() - 0.75, row.top() + b);
        if (r.isMultiSelectTop) {
            edges.moveTo(row.left(), row.top() + 0.75);
            edges.lineTo(row.right(), row.top() + 0.75);
        }
        if (r.isMultiSelectBottom) {
            edges.moveTo(row.left(), row.bottom() - 0.75);
            edges.lineTo(row.right(), row.bottom() - 0.75);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.strokePath(edges, QPen(kitColor(this, theme.accent), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    }
    painter.restore();
}

// Tries the parts of the row in turn. The handle of a group, the eye and a Ctrl click on the
// thumbnail return before pressed_ is set, so no drag can begin from them and the selection stays
// as it was.
void LayerRowList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPointF p = event->position();
    const int position = rowAt(p);
    if (position < 0) return;
    // The rename is finished before the click acts, so the typed name is not lost to what follows.
    if (renameField_) commitRename();
    // A copy, so that it stays good whatever the calls below do to rows_; rebuildRows() replaces
    // the whole vector.
    const LayerRowModel row = rows_[std::size_t(position)];
    const ModifierFlags modifiers = modifierFlagsFromQt(event->modifiers());
    if (row.isGroup && handleRect(position).contains(p)) {
        controller_.toggleGroupExpanded(row.layerIndex);
        // Done at once instead of waiting for a posted rebuild, so the opened or closed group
        // shows right after the click.
        rebuildRows();
        return;
    }
    if (eyeRect(position).contains(p)) {
        // Alt on the eye shows this layer alone.
        controller_.toggleVisibilityOrSolo(row.layerIndex, modifiers);
        return;
    }
    // Ctrl on the thumbnail loads the layer as the selection and selects nothing.
    if (modifiers.hasCommand() && thumbnailRect(position).contains(p)) {
        controller_.loadSelectionFromLayer(row.layerIndex);
        return;
    }
    // Moving on by 5 points from here drags the row.
    pressed_ = std::pair {position, p};
    controller_.selectLayer(row.layerIndex, modifiers);
}

void LayerRowList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPointF p = event->position();
    const int position = rowAt(p);
    if (position < 0) return;
    const LayerRowModel& row = rows_[std::size_t(position)];
    // A text layer opens its text from anywhere in the row; other layers are renamed, and for that
    // the click has to be on the name.
    if (row.isText) {
        controller_.activateTextEdit(row.layerIndex);
        return;
    }
    if (nameRect(position).contains(p)) beginRename(position);
}

DropdownPresenter* LayerRowList::rowMenuPresenter() const
{
    return rowMenus_.data();
}

void LayerRowList::contextMenuEvent(QContextMenuEvent* event)
{
    const int position = rowAt(event->pos());
    if (position < 0 || !rowMenus_) return;
    // The menu acts on the layer too, so a name still being typed is written before it opens.
    if (renameField_) commitRename();
    showLayerRowMenu(*rowMenus_, controller_, rows_[std::size_t(position)].layerIndex, event->globalPos(), window());
    event->accept();
}

// Puts a line edit over the row's name. The rename ends through commitRename() on Return, on a
// lost focus, a scroll or a press on a row, or through cancelRename() on Escape.
void LayerRowList::beginRename(int position)
{
    if (position < 0 || std::size_t(position) >= rows_.size()) return;
    const LayerRowModel& row = rows_[std::size_t(position)];
    if (row.isText) {
        controller_.activateTextEdit(row.layerIndex);
        return;
    }
    // Drops a field that is still open without writing its text.
    delete renameField_.data();
    // Remembered by id, because the rows may be rebuilt while the user types and the position may
    // then mean another layer.
    renaming_ = row.id;
    auto* field = new QLineEdit(viewport());
    field->setObjectName(QStringLiteral("layerRenameField"));
    field->setFrame(false);
    field->setFont(kitSystemFont(11));
    field->setText(QString::fromStdString(layerNameForEditing(row.name)));
    const QRectF name = nameRect(position);
    // The field takes the name's width up to 120, so 200 gives 120 and 70 stays 70.
    field->setGeometry(QRectF(name.left(), name.center().y() - 9, std::min(120.0, name.width()), 18).toAlignedRect());
    field->selectAll();
    field->installEventFilter(this);
    connect(field, &QLineEdit::returnPressed, this, [this] { commitRename(); });
    // Set before the field is shown and focused, since eventFilter() knows the field by this
    // pointer.
    renameField_ = field;
    field->show();
    field->setFocus();
    viewport()->update();
}

bool LayerRowList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == renameField_.data()) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancelRename();
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            // Leaving the field commits, after the event that took the focus.
            session_->services().scheduler->post([this, alive = std::weak_ptr<bool>(alive_)] {
                // Return, Escape or a press may have closed the field in the meantime, and the
                // list may be gone; in either case nothing is left to commit.
                if (alive.lock() && renameField_) commitRename();
            });
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// Closes the field and writes its text to the layer. Calling it again is harmless, because the
// first call has cleared both the field and the id.
void LayerRowList::commitRename()
{
    if (!renameField_ || !renaming_) return;
    const std::string typed = renameField_->text().toStdString();
    const Uuid id = *renaming_;
    // The state is cleared before renameLayer() is called, so whatever the rename sets off finds
    // no rename in progress.
    renaming_.reset();
    // Without this the focus lost by the vanishing field would post another commit.
    renameField_->removeEventFilter(this);
    // Deleted later because the call may come from the field's own returnPressed signal.
    renameField_->deleteLater();
    renameField_ = nullptr;
    const auto it = std::find_if(rows_.begin(), rows_.end(), [&](const LayerRowModel& r) { return r.id == id; });
    // If the layer was removed while its name was being typed, the text is dropped.
    if (it != rows_.end()) controller_.renameLayer(it->layerIndex, typed);
    viewport()->update();
}

// Closes the field just as commitRename() does, but writes nothing.
void LayerRowList::cancelRename()
{
    if (!renameField_) return;
    renaming_.reset();
    renameField_->removeEventFilter(this);
    renameField_->deleteLater();
    renameField_ = nullptr;
    viewport()->update();
}

void LayerRowList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The page height decides the scroll range and the width that of the sub-row widgets, so both
    // need the full layout.
    relayout();
}

// Replaces the base class's moving of the viewport: the rows are painted anew at the new offset
// and the sub-row widgets are placed by hand.
void LayerRowList::scrollContentsBy(int, int)
{
    // The field was placed for the old scroll position and would stay behind while its row moves
    // away.
    if (renameField_) commitRename();
    placeEffectRows();
    viewport()->update();
}

// ---- The drop line over the list ----------------------------------------------------

namespace {

// One point across the panel between the properties bar and the rows: the
// accent while a layer drag would land above every layer, else a separator.
class LayerDropLine : public QWidget {
public:
    LayerDropLine(std::shared_ptr<EditorSession> session, LayersController& controller, QWidget* parent)
        : QWidget(parent)
        , session_(std::move(session))
        , controller_(controller)
    {
        setObjectName(QStringLiteral("layersDropLine"));
        setFixedHeight(1);
        watch_ = ScopedConnection(
            controller_.dragStateChanged, controller_.dragStateChanged.connect([this] { update(); }));
    }

    bool showsAccent() const
    {
        const int count = int(session_->document().document().artwork.layers.size());
        return insertsAboveEveryLayer(controller_.layerDrag(), count);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const AppTheme theme = kitTheme();
        painter.fillRect(rect(), kitColor(this, showsAccent() ? theme.accent : theme.separator));
    }

private:
    std::shared_ptr<EditorSession> session_;
    LayersController& controller_;
    // Declared last and so destroyed first: the watch ends before the members that its repaint
    // reads.
    ScopedConnection watch_;
};

} // namespace

// Lets code outside see the line's state, as its class is private to this file. That class has no
// Q_OBJECT, hence dynamic_cast; null and any other widget give false.
bool layerDropLineShowsAccent(const QWidget* line)
{
    const auto* drop = dynamic_cast<const LayerDropLine*>(line);
    return drop && drop->showsAccent();
}

// ---- The panel --------------------------------------------------------------------

LayersPanel::LayersPanel(FocusHolder& focus, QWidget* parent)
    : QWidget(parent)
    , focus_(focus)
    , column_(new QVBoxLayout(this))
    , status_(new QLabel(this))
{
    setObjectName(QStringLiteral("layersPanel"));
    setAcceptDrops(true);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    status_->setObjectName(QStringLiteral("layersStatusLine"));
    status_->setContentsMargins(8, 2, 8, 2);
    status_->setFont(kitSystemFont(10));
    // A long message wraps rather than being cut at the panel's edge.
    status_->setWordWrap(true);
    status_->hide();
    column_->addWidget(status_);
    // The watch reports later changes of focus; the follow() after it takes up the session that
    // has the focus already.
    focusWatch_ = ScopedConnection(focus_.changed, focus_.changed.connect([this] { follow(focus_.state()); }));
    follow(focus_.state());
    new ViewFrameWatch(this, [this] { reportEffectPanelFrame(); });
}

void LayersPanel::reportEffectPanelFrame()
{
    const QMainWindow* window = editorWindowOf(this);
    // A hidden panel, or one outside an editor window, reports nothing, and the frames set last
    // stay as they are.
    if (!window || !isVisible()) return;
    EffectPanelManager::WindowFrames& frames = EffectPanelManager::shared().frames(window);
    frames.layersPanelFrame.set(frameInEditorRoot(this));
    frames.layersPanelSide.set(dockingSideOf(this));
    // The rows moved with the panel.
    if (list_)
        for (const QPointer<EffectRowView>& row : list_->effectRows())
            if (row) row->updateRowFrame();
}

LayersPanel::~LayersPanel()
{
    // The widgets hold references to the controller, so they are deleted here by hand before it.
    // Left to the QWidget destructor they would outlive it, since children are destroyed after the
    // members.
    focusWatch_.reset();
    statusWatch_.reset();
    delete toolbar_.data();
    delete bar_.data();
    delete dropLine_.data();
    delete list_.data();
    controller_.reset();
}

// Swaps the whole content for another session: the watch on the old controller goes first, then
// the widgets, then the controller they refer to. With no session only the status line remains as
// a widget, and it is hidden.
void LayersPanel::follow(const std::shared_ptr<EditorSession>& session)
{
    // Nothing to do when the session is the same and its widgets stand, or when there was none and
    // still is none.
    if (session.get() == shown_ && (list_ || !session)) return;
    statusWatch_.reset();
    delete toolbar_.data();
    delete bar_.data();
    delete dropLine_.data();
    delete list_.data();
    controller_.reset();
    shown_ = session.get();
    showStatus();
    if (!session) return;
    // Made before the widgets, each of which takes a reference to it.
    controller_ = std::make_unique<LayersController>(*session, *session->services().scheduler);
    statusWatch_
        = ScopedConnection(controller_->statusChanged, controller_->statusChanged.connect([this] { showStatus(); }));
    bar_ = new LayerPropertiesBar(session, *controller_, this);
    column_->insertWidget(0, bar_);
    dropLine_ = new LayerDropLine(session, *controller_, this);
    column_->insertWidget(1, dropLine_);
    list_ = new LayerRowList(session, *controller_, this);
    column_->insertWidget(2, list_, 1);
    toolbar_ = new LayersToolbar(session, *controller_, this);
    // Added behind the status line, which has been in the column since the constructor. From top
    // to bottom that gives the bar, the drop line, the list, the status line and the toolbar, with
    // the spare height going to the list.
    column_->addWidget(toolbar_);
}

// Without a controller or a message the line is hidden and its old text left in place. The colour
// is set again with each message, so it is that of the theme in use at that time.
void LayersPanel::showStatus()
{
    const std::optional<std::string> message = controller_ ? controller_->statusMessage() : std::nullopt;
    if (message) {
        status_->setText(QString::fromStdString(*message));
        QPalette palette = status_->palette();
        palette.setColor(QPalette::WindowText, kitColor(this, kitTheme().secondaryText));
        status_->setPalette(palette);
    }
    status_->setVisible(message.has_value());
}

} // namespace ferno
