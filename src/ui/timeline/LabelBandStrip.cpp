/*
 * Shows the document's cycles and tags as coloured bands over the timeline grid and turns pointer
 * input on them into calls on a LabelBandsController. The controller holds the cycles, the hovered
 * band and the ids being renamed or edited; the strip keeps geometry, the current press and the
 * child widgets. Document changes lead to rebuild, which refreshes rows and height and then brings
 * the rename field and the edit popover into line with the controller. Painting, hit testing and
 * both child widgets take their positions from bandRectAt. attachLabelBandsAndCorner puts the
 * strip above a grid and adds the header corner's widgets.
 */
#include "ui/timeline/LabelBandStrip.h"

#include "canvas/CanvasViewModel.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "timeline/TimelineGridGeometry.h"
#include "timeline/TimelinePlayback.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/timeline/FrameHeaderCorner.h"
#include "ui/timeline/LabelEditPopover.h"
#include "ui/timeline/TimelineWidget.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <cmath>

namespace ferno {

namespace {

constexpr double playButtonSide = 12;
// The tag or play button starts 2 points past the left resize handle, so the two do not share any
// ground.
constexpr double badgeLeading = bandHandleWidth + 2;

QFont bandNameFont()
{
    return kitSystemFont(9, QFont::DemiBold);
}

// The room for a band's name: after its tag or play button, to 2 short of its end.
QRectF nameRoom(const QRectF& band, CycleKind kind)
{
    // Past the left handle, a tag's name starts 12 points in (2 + 7 + 3) and a cycle's 17 (2 + 12
    // + 3). The width is held at zero for bands too narrow to have any room left.
    const double x = band.left() + badgeLeading + (kind == CycleKind::tag ? 7 + 3 : playButtonSide + 3);
    return {x, band.top(), std::max(0.0, band.right() - x - 2), band.height()};
}

// One key per band, so closing the popup of one band cannot hit that of another.
std::string popoverId(const Uuid& id)
{
    return "timeline.label-edit." + id.toString();
}

// Turns menu rows into widgets. The item callbacks copy the row's action and after, because the
// rows belong to a menu that is gone by the time an item is clicked. after follows each item, even
// one without an action.
void addRows(StyledMenuFrame& frame, const std::vector<StyledMenuRow>& rows, const std::function<void()>& after)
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
            // The current loop mode's checkmark is the kit's trailing check.
            const bool check = row.icon == std::optional<std::string>("checkmark");
            options.icon = row.icon && !check ? QString::fromStdString(*row.icon) : QString();
            options.isChecked = check;
            options.iconSize = row.iconSize;
            options.isDestructive = row.isDestructive;
            options.disabled = row.disabled;
            auto* item = new StyledMenuItem(
                QString::fromStdString(row.title),
                [action = row.action, after] {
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

// The rename field ends the rename on Return, Escape and loss of focus,
// each keeping the typed text.
class InlineRenameField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Run once at most; finish empties it before the call.
    std::function<void()> finished;

protected:
    // Until something is typed the field has nothing of its own to undo or
    // redo: the document's Undo and Redo keys go to the document (a band
    // just added, or brought back by a redo, gets the field at once).
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->matches(QKeySequence::Undo) && !isUndoAvailable())
                || (key->matches(QKeySequence::Redo) && !isRedoAvailable())) {
                // QLineEdit would accept the override and keep the key for itself. Ignoring the
                // event while reporting it handled leaves the key to the shortcut that has it.
                event->ignore();
                return true;
            }
        }
        return QLineEdit::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            finish();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        finish();
    }

private:
    // Ending the rename hides the field, which takes its focus and leads back here. The callback
    // is therefore moved out and cleared first: the second call finds nothing to run, and the
    // local copy stays alive until the first is done.
    void finish()
    {
        if (!finished) return;
        auto run = std::move(finished);
        finished = nullptr;
        run();
    }
};

} // namespace

LabelBandStrip::LabelBandStrip(EditorSession& session, TimelinePlayback* playback, double gridLeft, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , playback_(playback)
    , controller_(std::make_unique<LabelBandsController>(session, playback))
    , gridLeft_(gridLeft)
    , menus_(new DropdownPresenter(*session.services().scheduler, this))
    , popups_(new AnchoredPopupHost(*session.services().scheduler, this))
{
    setObjectName(QStringLiteral("labelBandStrip"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Set before the first rebuild, since the band rectangles are computed from it.
    controller_->traceWidth = timelineCellSize(session.canvasViewModel());

    DocumentState& state = session_.document();
    // Live drags write the document without a notice: follow every write.
    connections_.emplace_back(state.changed, state.changed.connect([this](DocumentState::Property p) {
        if (p == DocumentState::Property::document) rebuild();
    }));
    // Edits in any window rebuild the bands, as the notice names no filter.
    connections_.push_back(
        session_.notifications().observe(std::string(documentMutatedNotification), [this](const Notification& n) {
            if (controller_->documentMutated(mutatedAspect(n))) rebuild();
        }));
    // Columns follow the grid's cell size setting.
    CanvasViewModel& view = session_.canvasViewModel();
    connections_.emplace_back(view.changed, view.changed.connect([this](CanvasViewModel::Property p) {
        if (p == CanvasViewModel::Property::compactTimeline || p == CanvasViewModel::Property::layerThumbnailSize)
            setTraceWidth(timelineCellSize(session_.canvasViewModel()));
    }));
    // The playback may be null. When there is one, its signals only repaint, as the play and stop
    // signs are worked out while painting.
    if (playback_) {
        connections_.emplace_back(playback_->playingChanged, playback_->playingChanged.connect([this] { update(); }));
        connections_.emplace_back(playback_->settingsChanged, playback_->settingsChanged.connect([this] { update(); }));
    }
    // Sets up rows and height for the cycles already in the document.
    rebuild();
}

LabelBandStrip::~LabelBandStrip()
{
    // Cut first, so no signal calls into a strip that is being torn down.
    connections_.clear();
}

void LabelBandStrip::setScrollOffset(double x)
{
    if (scroll_ == x) return;
    scroll_ = x;
    // The bands move by being repainted, but the rename field is a child widget and has to be
    // placed again.
    syncRenameField();
    update();
}

void LabelBandStrip::setTraceWidth(double width)
{
    if (controller_->traceWidth == width) return;
    controller_->traceWidth = width;
    syncRenameField();
    update();
}

void LabelBandStrip::setGridLeft(double gridLeft)
{
    if (gridLeft_ == gridLeft) return;
    gridLeft_ = gridLeft;
    syncRenameField();
    // sizeHint includes the grid's left edge, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize LabelBandStrip::sizeHint() const
{
    return {int(gridLeft_) + 200, int(bandStripHeight(controller_->cycles()))};
}

// Brings everything derived from the cycles up to date. It runs on each document write, also in
// the middle of a drag, so it must be cheap to repeat and must leave an open rename or popover in
// place while its band still exists.
void LabelBandStrip::rebuild()
{
    const auto& cycles = controller_->cycles();
    // Runs parallel to the cycles: rows_[i] is the row of cycle i. The height comes from the same
    // list, so both change together.
    rows_ = bandRowOfEach(cycles);
    setFixedHeight(int(bandStripHeight(cycles)));
    // A file opened into this tab is a first appearance, not an addition.
    const Uuid artworkId = CommandFrame::read(session_).id;
    if (artworkId != shownArtwork_) {
        shownArtwork_ = artworkId;
        // Taking the new count as known keeps the check below from treating the opened file's
        // bands as added ones and starting a rename.
        controller_->knownCycleCount = cycles.size();
    }
    if (cycles.size() != controller_->knownCycleCount) {
        if (auto added = controller_->cycleCountChanged(cycles.size())) {
            // After the update that added it, like a field that appears.
            QPointer<LabelBandStrip> self(this);
            // Copied out, as the posted call runs after added is gone. The guarded pointer covers
            // a strip deleted in the meantime.
            const Uuid id = *added;
            session_.services().scheduler->post([self, id] {
                if (self) self->startInlineRename(id);
            });
        }
    }
    // Bands may have moved or disappeared, so the field and the popover are checked against the
    // new list last, once the rows are current.
    syncRenameField();
    syncPopover();
    update();
}

// Gives the band in widget coordinates: with the grid at 200, a scroll of 50 and a band at 96, it
// starts at 246. An index past the end gives an empty rectangle, and a band that has no row yet
// falls back to row 0.
QRectF LabelBandStrip::bandRectAt(std::size_t index) const
{
    const auto& cycles = controller_->cycles();
    if (index >= cycles.size()) return {};
    const int row = index < rows_.size() ? rows_[index] : 0;
    const BandRect r = bandRect(cycles[index].frameRange, row, controller_->traceWidth);
    return {gridLeft_ - scroll_ + r.x, r.y, r.width, r.height};
}

// Finds the band and the part of it under a point. Handles are tested before the play button and
// body, and the left one first, so on a band narrower than two handles the left edge wins. While a
// band is being renamed its middle gives none, but its edges can still be dragged.
LabelBandStrip::Hit LabelBandStrip::hitAt(QPointF p) const
{
    Hit hit;
    // Scrolled bands extend under the corner, where they are not drawn and must not take a press.
    if (p.x() < gridLeft_) return hit;
    const auto& cycles = controller_->cycles();
    // Later bands are drawn over earlier ones: they take the press.
    for (std::size_t i = cycles.size(); i-- > 0;) {
        const QRectF r = bandRectAt(i);
        if (!r.contains(p)) continue;
        hit.index = i;
        hit.id = cycles[i].id;
        const bool renaming = controller_->inlineEditingCycleId == cycles[i].id;
        if (p.x() < r.left() + bandHandleWidth)
            hit.part = Part::leftEdge;
        else if (p.x() >= r.right() - bandHandleWidth)
            hit.part = Part::rightEdge;
        else if (renaming)
            hit.part = Part::none;
        else if (cycles[i].kind == CycleKind::cycle
            && QRectF(r.left() + badgeLeading, r.center().y() - playButtonSide / 2, playButtonSide, playButtonSide)
                   .contains(p))
            hit.part = Part::play;
        else
            hit.part = Part::body;
        return hit;
    }
    return hit;
}

// ---- Painting ---------------------------------------------------------------------------

void LabelBandStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme theme = kitTheme();
    painter.fillRect(rect(), kitColor(this, theme.panelBackground));
    painter.fillRect(rect(), kitColor(this, theme.windowBackground, 0.3));
    // The corner above the layer column, and its divider.
    const double corner = gridLeft_ - timelineColumnDivider;
    painter.fillRect(QRectF(0, 0, corner, height()), kitColor(this, theme.windowBackground, 0.3));
    painter.fillRect(QRectF(corner, 0, timelineColumnDivider, height()), kitColor(this, theme.separator));

    const auto& cycles = controller_->cycles();
    // Keeps scrolled bands out of the corner painted above.
    painter.setClipRect(QRectF(gridLeft_, 0, std::max(0.0, width() - gridLeft_), height()));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFont nameFont = bandNameFont();
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        const Cycle& c = cycles[i];
        const QRectF r = bandRectAt(i);
        if (r.right() < gridLeft_ || r.left() > width()) continue;
        // Opacity and clip change for each band, and restore puts them back before the next one.
        painter.save();
        painter.setOpacity(controller_->hoveredCycleId == c.id ? 1.0 : 0.85);
        // The channels are held to 0 to 1 first. An opaque colour ends at alpha 0.55, and the
        // opacity of a band that is not hovered brings that to about 0.47.
        QColor fill
            = QColor::fromRgbF(float(std::clamp(c.color.red, 0.0, 1.0)), float(std::clamp(c.color.green, 0.0, 1.0)),
                float(std::clamp(c.color.blue, 0.0, 1.0)), float(std::clamp(c.color.alpha, 0.0, 1.0) * 0.55));
        QPainterPath shape;
        shape.addRoundedRect(r, 4, 4);
        painter.fillPath(shape, fill);
        // setClipRect replaces the clip set before the loop, so the grid's left limit is worked in
        // again. Badge and name then stay inside both the band and the grid.
        painter.setClipRect(r.intersected(QRectF(gridLeft_, 0, width(), height())));

        double x = r.left() + badgeLeading;
        const double cy = r.center().y();
        if (c.kind == CycleKind::tag) {
            // A small tag: a pointed label with a hole.
            QPainterPath tag;
            tag.moveTo(x, cy - 3);
            tag.lineTo(x + 4, cy - 3);
            tag.lineTo(x + 7, cy);
            tag.lineTo(x + 4, cy + 3);
            tag.lineTo(x, cy + 3);
            tag.closeSubpath();
            painter.fillPath(tag, QColor(255, 255, 255, 191));
        } else {
            const bool playing = controller_->isCyclePlaying(c);
            const QRectF button(x, cy - playButtonSide / 2, playButtonSide, playButtonSide);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 46));
            painter.drawEllipse(button);
            painter.setBrush(Qt::white);
            if (playing) {
                // Two bars 2 wide with a gap of 1, spanning 2.5 to either side of the button's
                // centre.
                painter.drawRect(QRectF(button.center().x() - 2.5, cy - 3, 2, 6));
                painter.drawRect(QRectF(button.center().x() + 0.5, cy - 3, 2, 6));
            } else {
                const QPointF tri[3] = {{button.center().x() - 2, cy - 3.5}, {button.center().x() - 2, cy + 3.5},
                    {button.center().x() + 3.5, cy}};
                painter.drawPolygon(tri, 3);
            }
        }
        // During a rename the field lies over the band, so the name is not painted under it.
        if (controller_->inlineEditingCycleId != c.id) {
            painter.setFont(nameFont);
            painter.setPen(Qt::white);
            painter.drawText(nameRoom(r, c.kind), Qt::AlignLeft | Qt::AlignVCenter, shownNameAt(i));
        }
        painter.restore();
    }
}

// ---- Pointer --------------------------------------------------------------------------

QString LabelBandStrip::shownNameAt(std::size_t index) const
{
    // The name cut to its room with an ellipsis. Painting and toolTipAt both use it, so the
    // tooltip can tell a shortened name by comparing it with the full one.
    const auto& cycles = controller_->cycles();
    if (index >= cycles.size()) return {};
    const QString name = QString::fromStdString(cycles[index].name);
    return QFontMetricsF(bandNameFont())
        .elidedText(name, Qt::ElideRight, nameRoom(bandRectAt(index), cycles[index].kind).width());
}

QString LabelBandStrip::toolTipAt(QPointF p) const
{
    const Hit hit = hitAt(p);
    // Looked up by the hit's id; with no such cycle there is no tip, and the caller hides any that
    // is showing.
    const Cycle* c = findCycle(controller_->cycles(), hit.id);
    if (!c) return {};
    if (hit.part == Part::play)
        return controller_->isCyclePlaying(*c) ? QStringLiteral("Stop cycle") : QStringLiteral("Play cycle");
    // A shortened name is told whole.
    if (hit.part == Part::body && shownNameAt(hit.index) != QString::fromStdString(c->name))
        return QString::fromStdString(c->name);
    return {};
}

bool LabelBandStrip::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

void LabelBandStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The hit is stored with its id, since the drag it may start rewrites the document and
    // rebuilds the bands while the button is down.
    press_ = hitAt(event->position());
    pressAt_ = event->position();
    // A press on empty ground does not count, so later moves still go through the hover branch.
    pressed_ = press_.part != Part::none;
    dragging_ = false;
}

void LabelBandStrip::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    if (!pressed_) {
        const Hit hit = hitAt(p);
        const std::optional<Uuid> before = controller_->hoveredCycleId;
        if (hit.part != Part::none)
            controller_->setHoveredBand(hit.id, true);
        else if (before)
            controller_->setHoveredBand(*before, false);
        setCursor(hit.part == Part::leftEdge || hit.part == Part::rightEdge ? Qt::SizeHorCursor : Qt::ArrowCursor);
        // Hover alters a band's opacity, so a repaint is needed only when another band, or none,
        // has become the hovered one.
        if (before != controller_->hoveredCycleId) update();
        return;
    }
    const QPointF d = p - pressAt_;
    switch (press_.part) {
    case Part::body:
        // Moving a band needs a longer pull than resizing one, so that a slightly unsteady click
        // or double click on the body stays a click. Once begun, the drag goes on below that
        // distance too.
        if (!dragging_ && std::hypot(d.x(), d.y()) < bandMoveStartDistance) return;
        dragging_ = true;
        // Offsets are measured from the press, so they give the full shift so far rather than one
        // to add up.
        controller_->moveBandChanged(press_.id, d.x(), d.y());
        break;
    case Part::leftEdge:
    case Part::rightEdge:
        if (!dragging_ && std::hypot(d.x(), d.y()) < 1) return;
        dragging_ = true;
        if (press_.part == Part::leftEdge)
            controller_->resizeLeftChanged(press_.id, d.x());
        else
            controller_->resizeRightChanged(press_.id, d.x());
        break;
    default:
        // A press on the play button does not turn into a drag, so its release still counts as a
        // click.
        break;
    }
}

void LabelBandStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    // The press is copied and reset before the controller is called, because its changes can
    // rebuild the strip, which should then find no press in progress.
    const Hit press = press_;
    press_ = {};
    if (dragging_) {
        dragging_ = false;
        if (press.part == Part::body)
            controller_->moveBandEnded();
        else
            controller_->resizeEnded();
        // A finished drag is not also a click, so it neither toggles playback nor reports a band
        // click.
        return;
    }
    if (press.part == Part::play)
        controller_->togglePlayCycle(press.id);
    else if (press.part == Part::body)
        controller_->bandClicked();
    update();
}

void LabelBandStrip::mouseDoubleClickEvent(QMouseEvent* event)
{
    const Hit hit = hitAt(event->position());
    if (event->button() != Qt::LeftButton || hit.part != Part::body) {
        // The base class treats a double click as another press, so a quick second click on the
        // play button or a handle still works.
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    startInlineRename(hit.id);
}

void LabelBandStrip::leaveEvent(QEvent* event)
{
    // The hover stays during a drag, as the pointer can run ahead of the strip while the band is
    // still held.
    if (controller_->hoveredCycleId && !pressed_) {
        controller_->setHoveredBand(*controller_->hoveredCycleId, false);
        update();
    }
    unsetCursor();
    QWidget::leaveEvent(event);
}

void LabelBandStrip::contextMenuEvent(QContextMenuEvent* event)
{
    openMenuAt(event->pos(), event->globalPos());
    event->accept();
}

void LabelBandStrip::openMenuAt(QPointF point, QPoint global)
{
    const Hit hit = hitAt(point);
    if (hit.part == Part::none) return;
    // bandContextMenu takes no id, so the band under the pointer is made the hovered one before
    // the menu is asked for.
    controller_->setHoveredBand(hit.id, true);
    BandMenu menu = controller_->bandContextMenu();
    if (menu.empty()) return;
    // The menu's callbacks can outlive the strip, so the rebuild after a choice goes through a
    // guarded pointer.
    QPointer<LabelBandStrip> self(this);
    const auto after = [self] {
        if (self) self->rebuild();
    };
    auto* frame = new StyledMenuFrame(menus_->thenDismiss({}));
    frame->setObjectName(QStringLiteral("bandMenu"));
    addRows(*frame, menu.rows, after);
    // Wrapped in optionals because the colour row and pickColor can also carry no colour.
    std::vector<std::optional<TagColor>> presets(tagColorPresets.begin(), tagColorPresets.end());
    frame->addRow(new StyledMenuColorRow(
        presets, menu.selectedColor, [pick = menu.pickColor, after](std::optional<TagColor> color) {
            if (pick) pick(color);
            after();
        }));
    addRows(*frame, menu.trailingRows, after);
    menus_->showAtPointer(global, frame, this);
}

// ---- Inline rename and the edit popover ----------------------------------------------

void LabelBandStrip::startInlineRename(const Uuid& id)
{
    // A rename under way on another band ends (and lands) first.
    if (const auto other = controller_->inlineEditingCycleId; other && *other != id)
        controller_->commitInlineRename(*other);
    // Looked up after the other rename has landed: that commit can rewrite the cycles, and a
    // pointer taken earlier could then be stale.
    const Cycle* c = findCycle(controller_->cycles(), id);
    if (!c) return;
    controller_->beginInlineRename(c->name, id);
    syncRenameField();
    update();
}

// Makes the field match the controller's inlineEditingCycleId: removes one that is no longer
// wanted, creates a missing one and places the current one over its band. Calling it again without
// a change only repeats the placement. An index equal to the number of cycles means no band is
// being renamed or the band is gone.
void LabelBandStrip::syncRenameField()
{
    const auto& cycles = controller_->cycles();
    const std::optional<Uuid> id = controller_->inlineEditingCycleId;
    std::size_t index = cycles.size();
    if (id)
        for (std::size_t i = 0; i < cycles.size(); ++i)
            if (cycles[i].id == *id) index = i;
    // A field left from another band (or none wanted) goes; the member is
    // cleared first, as hiding it ends its rename through this function.
    if (renameField_ && (index == cycles.size() || renameFieldId_ != *id)) {
        QLineEdit* old = renameField_.data();
        renameField_.clear();
        old->hide();
        // Deleted later, since this can run from inside one of the field's own events.
        old->deleteLater();
    }
    if (index == cycles.size()) return;
    if (!renameField_) {
        renameFieldId_ = *id;
        auto* field = new InlineRenameField(QString::fromStdString(controller_->inlineEditName), this);
        field->setObjectName(QStringLiteral("bandRenameField"));
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setFont(kitSystemFont(9, QFont::DemiBold));
        field->setTextMargins(8, 0, 8, 0);
        // Typed over the band's own colour.
        field->setStyleSheet(
            QStringLiteral("QLineEdit { background: rgba(0, 0, 0, 70); color: white; border: none; }"));
        // Each edit goes to the controller at once, so the commit has the text without needing the
        // field. textEdited reports typing, not text set by code.
        connect(field, &QLineEdit::textEdited, this,
            [this](const QString& text) { controller_->inlineEditName = text.toStdString(); });
        QPointer<LabelBandStrip> self(this);
        // The field commits the band it was made for, even if another rename has been requested by
        // then.
        const Uuid renamed = *id;
        field->finished = [self, renamed] {
            if (!self) return;
            self->controller_->commitInlineRename(renamed);
            // The field goes after this event; the rebuild the rename
            // caused (if any) has run already.
            self->syncRenameField();
            self->update();
        };
        // Stored before it is shown and focused: losing focus during those calls ends the rename,
        // and syncRenameField can then find the field and remove it.
        renameField_ = field;
        field->show();
        field->setFocus();
        field->selectAll();
    }
    // Taking the focus may end the rename at once (the window lost it
    // meanwhile): the field is gone then.
    if (!renameField_) return;
    const QRectF r = bandRectAt(index);
    // Rounded outwards to whole pixels, so the field covers the band entirely.
    renameField_->setGeometry(r.toAlignedRect());
}

LabelEditPopover* LabelBandStrip::editPopover() const
{
    // Null when no popover is shown, or when its popup has no panel or no form in it.
    if (!shownPopover_) return nullptr;
    QWidget* panel = popups_->popup(popoverId(*shownPopover_));
    return panel ? panel->findChild<LabelEditPopover*>() : nullptr;
}

// Compares the popover on screen (shownPopover_) with the one the controller wants
// (editingCycleId), closes the old and opens the new. It runs on each rebuild, so an open popover
// that is still wanted is left alone with its typed values.
void LabelBandStrip::syncPopover()
{
    const std::optional<Uuid> wanted = controller_->editingCycleId;
    if (shownPopover_ && shownPopover_ != wanted) {
        const std::string old = popoverId(*shownPopover_);
        // Cleared before the popup closes, so the close callback below sees a different id and
        // leaves the controller's new request untouched.
        shownPopover_.reset();
        popups_->closePopup(old);
    }
    if (!wanted || shownPopover_) return;
    const auto& cycles = controller_->cycles();
    std::size_t index = cycles.size();
    for (std::size_t i = 0; i < cycles.size(); ++i)
        if (cycles[i].id == *wanted) index = i;
    if (index == cycles.size()) {
        // The band to edit no longer exists, so the request is withdrawn; otherwise each rebuild
        // would take it up again.
        controller_->closeEditPopover();
        return;
    }
    // The bands are only painted, but the popup needs a widget to attach to. This one lies over
    // the band's rectangle, lets the mouse through to the strip and is reused for later popovers.
    if (!popoverAnchor_) {
        popoverAnchor_ = new QWidget(this);
        popoverAnchor_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    popoverAnchor_->setGeometry(bandRectAt(index).toAlignedRect());
    popoverAnchor_->show();
    popoverAnchor_->lower();
    QPointer<LabelBandStrip> self(this);
    const Uuid id = *wanted;
    const auto close = [self, id] {
        // Apply has cleared the id already when it changed nothing.
        if (!self || self->shownPopover_ != id) return;
        // Clearing the controller's id first makes syncPopover see that nothing is wanted, and
        // that call closes the popup.
        if (self->controller_->editingCycleId == id) self->controller_->closeEditPopover();
        self->syncPopover();
    };
    auto* form = new LabelEditPopover(
        *controller_, cycles[index].kind == CycleKind::cycle, *session_.services().scheduler, close);
    // Set before the popup is shown, so that a rebuild set off while it opens does not build a
    // second form.
    shownPopover_ = id;
    popups_->showPopup(
        popoverId(id), popoverAnchor_, form,
        [self, id] {
            // Escape or a press elsewhere: the typed values are dropped.
            if (!self || self->shownPopover_ != id) return;
            self->shownPopover_.reset();
            if (self->controller_->editingCycleId == id) self->controller_->closeEditPopover();
        },
        260, 220);
    // A strip without a shown window has nowhere to put the form.
    QWidget* panel = popups_->popup(popoverId(id));
    if (!panel) {
        shownPopover_.reset();
        controller_->closeEditPopover();
        return;
    }
    // The form has text fields: its window takes the keyboard.
    popups_->takeKeyboard(popoverId(id));
    // Comes after takeKeyboard, as focus in a window without the keyboard would receive no typing.
    form->nameField()->setFocus();
}

// Builds the strip and the corner around an existing grid and returns the strip. The grid must
// already be in column, as the strip goes in at its index and so directly above it. The corner's
// widgets are children of the grid's viewport and are deleted with it.
LabelBandStrip* attachLabelBandsAndCorner(
    QBoxLayout& column, TimelineWidget& grid, EditorSession& session, TimelinePlayback& playback, QWidget* parent)
{
    auto* bands = new LabelBandStrip(session, &playback, grid.gridLeft(), parent);
    column.insertWidget(column.indexOf(&grid), bands);
    QScrollBar* scroll = grid.horizontalScrollBar();
    QObject::connect(scroll, &QScrollBar::valueChanged, bands, [bands](int x) { bands->setScrollOffset(x); });
    // valueChanged reports later changes only, so a grid that is already scrolled has its offset
    // copied here.
    bands->setScrollOffset(scroll->value());
    bands->setTraceWidth(grid.cellSize());

    TimelineController& controller = grid.controller();
    // Shared by the readout and both grips, so a drag on any of them is committed through the
    // grid's controller with the durations from before it.
    const auto commit = [&controller](const FrameDurationMap& starts) { controller.commitFrameDurations(starts); };
    auto* info = new FrameHeaderInfoCorner(session, commit, grid.viewport());
    auto* grip = new AllFramesDurationHandle(session, commit, grid.viewport());
    // The corner's strip and its handle fill the header over the layer
    // column, whatever its width.
    const auto placeCorner = [&grid, bands, info, grip] {
        const int h = int(timelineHeaderHeight) - 1;
        // The grip takes the right end of the layer column and the readout the rest: with a column
        // of 200 and a grip of 8, the readout is 192 wide and the grip starts there.
        const int gripX = int(grid.layerColumnWidth() - retimeGripWidth);
        info->setGeometry(0, 0, gripX, h);
        grip->setGeometry(gripX, 0, int(retimeGripWidth), h);
        bands->setGridLeft(grid.gridLeft());
    };
    placeCorner();
    // The strip is the connection's context, so the callback, which uses it, is dropped when the
    // strip is deleted.
    QObject::connect(&grid, &TimelineWidget::layerColumnWidthChanged, bands, placeCorner);
    // Qt does not show children added to a parent that is already visible, so they are shown
    // explicitly.
    info->show();
    grip->show();
    // The same handle again after the last frame column, as the header ends.
    auto* trailing = new AllFramesDurationHandle(session, commit, grid.viewport());
    // Only the size is set here; the grid is handed the widget as its trailing header.
    trailing->resize(int(retimeGripWidth), int(timelineHeaderHeight) - 1);
    grid.setTrailingHeader(trailing);
    return bands;
}

} // namespace ferno
