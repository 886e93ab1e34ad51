/*
 * Shows the tiles of the active tilemap layer's tileset and turns clicks, drags, menu picks and
 * buttons into stamp changes and document edits. The grid holds only a list of tile indices;
 * hover, selection and drag state live in the panel, which the grid reads while painting and calls
 * back for clicks and swaps. The panel follows the focused session: its signals and notices
 * schedule a refresh, and the refresh reads everything again from the document. Callbacks
 * therefore keep ids, not pointers, and look up the session and tileset when they run.
 */
#include "ui/panels/tileset/TilesetPanel.h"

#include "ui/kit/ElidedLabel.h"

#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "commands/SelectionCommands.h"
#include "commands/TilesetCommands.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "editor/FocusHolder.h"
#include "model/Artwork.h"
#include "model/TileCellFlags.h"
#include "model/Tileset.h"
#include "tools/TilemapStamp.h"
#include "tools/ToolManager.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/RgbaPicture.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/panels/PanelIconButton.h"
#include "ui/toolbar/TilemapModeSegment.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

namespace ferno {

namespace {

using namespace tilesetPanel;

// Free space around the cells. Column count, cell positions, hit testing and the repaint window
// all allow for it, and they must agree or a click would land on another cell than the one drawn.
constexpr int gridInset = 4;

// 28 × 28, squares of 4 in greys 46 and 64; made once.
const QImage& cellCheckerboard()
{
    static const QImage board = [] {
        QImage image(28, 28, QImage::Format_RGBA8888);
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 28; ++x) {
                // Integer division groups pixels into squares: at (5, 2) the sum is 1 + 0, odd,
                // giving 46; at (0, 0) it is 0, giving 64.
                const int v = ((x / 4 + y / 4) % 2 != 0) ? 46 : 64;
                image.setPixelColor(x, y, QColor(v, v, v));
            }
        return image;
    }();
    return board;
}

// The panel's caption look: small, fixed-pitch, in the secondary colour.
template <class Label> Label* styledCaption(Label* label)
{
    // Keeps a text that looks like markup from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    QFont font(kitMonospacedFamily());
    font.setPointSizeF(9);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kitColor(label, kitTheme().secondaryText));
    label->setPalette(pal);
    return label;
}

QLabel* captionLabel(const QString& text, QWidget* parent) { return styledCaption(new QLabel(text, parent)); }

} // namespace

// ---- The grid ----------------------------------------------------------------------

TileGridView::TileGridView(TilesetPanel& panel, QWidget* parent)
    : QWidget(parent)
    , panel_(panel)
{
    setObjectName(QStringLiteral("tileGrid"));
    // Hover needs move events while no button is held, which Qt sends only with tracking on.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Layouts ask heightForWidth only of widgets whose size policy says so; without this the
    // grid's height would not follow its column count.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TileGridView::setTiles(std::vector<std::int64_t> tiles)
{
    tiles_ = std::move(tiles);
    // A new tile count can change the number of rows, so the layout has to ask for the height
    // again. The repaint is separate, as the same count may stand for other tiles.
    updateGeometry();
    update();
}

int TileGridView::columns() const
{
    return tilesetPanel::columns(width() - 2 * gridInset);
}

int TileGridView::heightForWidth(int width) const
{
    // Works from the width being asked about, not the current one, because a layout asks before it
    // resizes the widget.
    const int c = tilesetPanel::columns(width - 2 * gridInset);
    // Rounds up, with at least one row: 9 tiles in 4 columns give (9 + 3) / 4 = 3, and no tiles
    // give 0, raised to 1. The column count must be at least 1 for the division.
    const int rows = std::max(int((tiles_.size() + std::size_t(c) - 1) / std::size_t(c)), 1);
    return rows * int(cellPitch) + 2 * gridInset;
}

QSize TileGridView::sizeHint() const
{
    return {int(cellPitch) * 4 + 2 * gridInset, heightForWidth(int(cellPitch) * 4 + 2 * gridInset)};
}

QRect TileGridView::cellRect(std::size_t position) const
{
    // Takes a place in the shown list, not a tile index; the two differ once a zone filter hides
    // tiles. Cells run row by row, so place 5 in 4 columns is the second cell of the second row.
    const auto c = std::size_t(columns());
    return {gridInset + int(position % c) * int(cellPitch), gridInset + int(position / c) * int(cellPitch),
        int(cellSide), int(cellSide)};
}

std::optional<std::int64_t> TileGridView::tileAt(QPoint at) const
{
    const int c = columns();
    const int x = at.x() - gridInset, y = at.y() - gridInset;
    // The sign is tested first because the remainder of a negative number is not positive in C++
    // and would pass the gap test. The remainders reject the gaps between cells, which belong to
    // no tile.
    if (x < 0 || y < 0 || x % int(cellPitch) >= int(cellSide) || y % int(cellPitch) >= int(cellSide)) return std::nullopt;
    const int col = x / int(cellPitch);
    // Without this, the spare space to the right of the last column would count as a cell of the
    // next row.
    if (col >= c) return std::nullopt;
    const std::size_t position = std::size_t(y / int(cellPitch)) * std::size_t(c) + std::size_t(col);
    // The last row may be only partly filled.
    if (position >= tiles_.size()) return std::nullopt;
    return tiles_[position];
}

QImage TileGridView::thumbnail(std::int64_t index)
{
    const Tileset* tileset = panel_.shownTileset();
    // The tile list dates from the last refresh while the tileset is read live, so an index can
    // already be past the end when a repaint comes before the scheduled refresh.
    if (!tileset || index < 0 || index >= tileset->tileCount()) return {};
    const PixelBuffer& tile = tileset->tiles[std::size_t(index)];
    // Keyed by the buffer and its generation: a swap moves buffers whole, and
    // undo brings back the buffer it took, so no picture is ever stale.
    const auto it = thumbnails_.find(index);
    if (it != thumbnails_.end() && it->second.bufferId == tile.bufferId() && it->second.generation == tile.generation())
        return it->second.image;
    if (tile.width() < 1 || tile.height() < 1) return {};
    const auto bytes = tile.pixels();
    const QImage image = rgbaPicture(bytes, tile.width(), tile.height());
    ++builds_;
    // There is one entry per index, so a changed tile replaces its old picture instead of adding
    // another.
    thumbnails_[index] = Thumb {tile.bufferId(), tile.generation(), image};
    return image;
}

void TileGridView::paintEvent(QPaintEvent* event)
{
    const AppTheme theme = kitTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const GridState& state = panel_.gridState();
    // The mask leaves the bare tile index, so a flipped or turned stamp still marks its tile.
    // Without a session the value is -1, since 0 is the index of the cell drawn with a cross.
    const std::int64_t stamp = panel_.session()
        ? std::int64_t(panel_.session()->toolManager().selectedTileID() & tilemapCell::indexMask)
        : -1;
    // Limits the loop to the cells that the repainted strip touches, so a long tileset builds
    // thumbnails only for what is painted. The inset is taken off because the window counts from
    // the first row of cells.
    const Window w = tilesetPanel::window(event->rect().top() - gridInset, event->rect().bottom() - gridInset, columns(), tiles_.size());
    for (std::size_t pos = w.lower; pos < w.upper; ++pos) {
        const std::int64_t index = tiles_[pos];
        const QRectF cell = cellRect(pos);
        QPainterPath shape;
        shape.addRoundedRect(cell, 2, 2);
        p.setRenderHint(QPainter::Antialiasing);
        if (index == stamp || state.selected.contains(index))
            p.fillPath(shape, kitColor(this, theme.rowSelectedFill));
        else if (state.hovered == index)
            p.fillPath(shape, kitColor(this, theme.rowHoverFill));
        // The clip rounds the corners of the checkerboard and the tile; it must be undone before
        // the border is drawn.
        p.save();
        p.setClipPath(shape);
        p.drawImage(cell, cellCheckerboard());
        // Index 0 gets a cross instead of a picture.
        if (index == 0) {
            paintTintedIcon(p, "xmark", cell.adjusted(8, 8, -8, -8), kitColor(this, theme.secondaryText));
        } else {
            const QImage thumb = thumbnail(index);
            if (!thumb.isNull()) p.drawImage(cell, thumb);
        }
        p.restore();
        QColor border = Qt::transparent;
        // The stamp's colour wins when the same tile is also the drop target.
        if (index == stamp)
            border = kitColor(this, theme.accent);
        else if (state.dropTarget == index)
            border = QColor(255, 204, 0);
        if (border.alpha() > 0) {
            p.setPen(QPen(border, 1.5));
            p.setBrush(Qt::NoBrush);
            // Moved in by half of the 1.5 pen, so the whole stroke stays inside the cell.
            p.drawRoundedRect(cell.adjusted(0.75, 0.75, -0.75, -0.75), 2, 2);
        }
    }
}

void TileGridView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // A press only notes the tile and the point. Whether it is a click or a drag is settled by the
    // later moves and the release.
    pressed_ = tileAt(event->position().toPoint());
    pressAt_ = event->position().toPoint();
    dragging_ = false;
}

void TileGridView::mouseMoveEvent(QMouseEvent* event)
{
    GridState& state = panel_.gridState();
    const auto over = tileAt(event->position().toPoint());
    // Repaints only when the pointer enters another cell or leaves one, not on every move. The
    // hover is stored before the drag is tracked, because trackDrag is given just the state and
    // the pressed tile.
    if (over != state.hovered) {
        state.hovered = over;
        update();
    }
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    // Small movements still count as a click. Once the drag has begun, dragging_ skips this test,
    // so coming back near the start does not turn it into a click again.
    if (!dragging_ && (event->position().toPoint() - pressAt_).manhattanLength() < dragDistance) return;
    dragging_ = true;
    trackDrag(state, *pressed_);
    update();
}

void TileGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Copied and cleared first, so each way out below leaves no press behind for the next move.
    const auto pressed = pressed_;
    pressed_.reset();
    if (dragging_) {
        dragging_ = false;
        // Ends the drag in the shared state before the swap runs. No pair means the drop changes
        // nothing.
        const auto pair = finishDrag(panel_.gridState());
        update();
        if (pair) panel_.swap(pair->first, pair->second);
        return;
    }
    // A click counts only when it is released on the tile it was pressed on; sliding to a
    // neighbour within the drag distance does nothing.
    if (!pressed || tileAt(event->position().toPoint()) != pressed) return;
    panel_.clickTile(*pressed, event->modifiers() & Qt::ShiftModifier, event->modifiers() & Qt::AltModifier);
}

void TileGridView::leaveEvent(QEvent* event)
{
    // A drag that leaves the grid keeps its last hovered tile.
    if (!dragging_) panel_.gridState().hovered.reset();
    update();
    QWidget::leaveEvent(event);
}

bool TileGridView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto index = tileAt(help->pos()))
            QToolTip::showText(help->globalPos(), QString::fromStdString(tilesetPanel::tooltip(*index)), this);
        else
            QToolTip::hideText();
        // Reports the event as handled over the gaps too, where any tip still showing has just
        // been hidden.
        return true;
    }
    return QWidget::event(event);
}

// ---- The panel ---------------------------------------------------------------------

TilesetPanel::TilesetPanel(FocusHolder& focus, QWidget* parent)
    : QWidget(parent)
    , focus_(focus)
{
    setObjectName(QStringLiteral("tilesetPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    content_ = new QWidget(this);
    auto* inner = new QVBoxLayout(content_);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    auto* head = new QWidget(content_);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(8, 4, 8, 4);
    headRow->setSpacing(8);
    // Stays empty here; follow() fills it with the mode buttons of the current session.
    modeHolder_ = new QWidget(head);
    auto* modeLayout = new QHBoxLayout(modeHolder_);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    headRow->addWidget(modeHolder_);
    headRow->addStretch(1);
    count_ = captionLabel(QString(), head);
    count_->setObjectName(QStringLiteral("tileCount"));
    // The tile size gives way first in a narrow sidebar (cut with "…", whole
    // in its tool tip), so the mode buttons and the count stay whole.
    size_ = styledCaption(new ElidedLabel(head));
    headRow->addWidget(count_);
    headRow->addWidget(size_);
    inner->addWidget(head);
    rowsColumn_ = new QVBoxLayout;
    rowsColumn_->setSpacing(0);
    inner->addLayout(rowsColumn_);

    // The new-zone form, shown in place while a zone is being named.
    newZone_ = new QFrame(content_);
    newZone_->setObjectName(QStringLiteral("newZoneForm"));
    {
        auto* form = new QVBoxLayout(newZone_);
        form->setContentsMargins(14, 14, 14, 14);
        form->setSpacing(10);
        auto* title = new QLabel(QStringLiteral("New Tile Zone"), newZone_);
        QFont font = title->font();
        font.setWeight(QFont::Medium);
        title->setFont(font);
        form->addWidget(title);
        newZoneCount_ = new QLabel(newZone_);
        newZoneCount_->setFont(kitFont(kitTheme().captionFont));
        form->addWidget(newZoneCount_);
        newZoneName_ = new QLineEdit(newZone_);
        newZoneName_->setObjectName(QStringLiteral("newZoneName"));
        newZoneName_->setPlaceholderText(QStringLiteral("e.g. Beach"));
        newZoneName_->setFixedWidth(180);
        form->addWidget(newZoneName_);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), newZone_);
        auto* create = new QPushButton(QStringLiteral("Create"), newZone_);
        create->setObjectName(QStringLiteral("newZoneCreate"));
        create->setDefault(true);
        buttons->addWidget(cancel);
        buttons->addStretch(1);
        buttons->addWidget(create);
        form->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, [this] { cancelNewZone(); });
        connect(create, &QPushButton::clicked, this, [this] { commitNewZone(); });
        connect(newZoneName_, &QLineEdit::returnPressed, this, [this] { commitNewZone(); });
    }
    newZone_->hide();
    inner->addWidget(newZone_);
    inner->addWidget(kitSeparatorLine(content_));

    scroll_ = new QScrollArea(content_);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The holder takes the width of the viewport, from which the grid derives its columns and then
    // its height. So only vertical scrolling is needed.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget(scroll_);
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    grid_ = new TileGridView(*this, holder);
    holderColumn->addWidget(grid_);
    // Takes up the spare height, so a short tileset starts at the top.
    holderColumn->addStretch(1);
    scroll_->setWidget(holder);
    inner->addWidget(scroll_, 1);
    inner->addWidget(kitSeparatorLine(content_));

    auto* bar = new QWidget(content_);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 4, 8, 4);
    barRow->setSpacing(8);
    struct Tool {
        const char* icon;
        const char* help;
    };
    // The order matters: the button accessors, the act() calls below and refreshToolbar() all
    // address these by position. Moving or inserting an entry means changing all three.
    const Tool tools[] = {{"arrow.left.arrow.right", "Flip stamp horizontally"},
        {"arrow.up.arrow.down", "Flip stamp vertically"}, {"rotate.right", "Rotate stamp 90\u00B0"},
        {"arrow.left.arrow.right.square", "Flip entire tilemap grid horizontally"},
        {"arrow.up.arrow.down.square", "Flip entire tilemap grid vertically"},
        {"plus", "Add tile from highlighted grid cell"}, {"trash", "Delete selected tile"}};
    for (std::size_t k = 0; k < std::size(tools); ++k) {
        auto* b = new PanelIconButton(tools[k].icon, QString::fromUtf8(tools[k].help), bar);
        // Sets the three stamp buttons apart from the four that edit the tilemap or its tileset.
        if (k == 3) barRow->addStretch(1);
        barRow->addWidget(b);
        tools_.push_back(b);
    }
    inner->addWidget(bar);
    column->addWidget(content_, 1);

    empty_ = new QWidget(this);
    empty_->setObjectName(QStringLiteral("tilesetEmpty"));
    {
        auto* col = new QVBoxLayout(empty_);
        col->setSpacing(8);
        col->addStretch(1);
        auto* icon = new PanelIconButton("square.grid.2x2", QString(), empty_, 22, 22);
        // The icon is a button used as a picture, so the mouse must pass through it.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(icon, 0, Qt::AlignHCenter);
        emptyText_ = new QLabel(empty_);
        emptyText_->setFont(kitFont(kitTheme().captionFont));
        emptyText_->setAlignment(Qt::AlignHCenter);
        // The panel's width, wrapped: a narrow sidebar cuts no word of it.
        emptyText_->setWordWrap(true);
        col->addWidget(emptyText_);
        col->addStretch(1);
    }
    column->addWidget(empty_, 1);

    // Binds a button to an action. The session and tileset are looked up at the click, not
    // captured, so the action meets the ones shown at that moment and does nothing when there is
    // none.
    const auto act = [this](std::size_t k, std::function<void(EditorSession&, const Tileset&)> run) {
        connect(tools_[k], &QAbstractButton::clicked, this, [this, run] {
            const Tileset* shown = shownTileset();
            if (session_ && shown) run(*session_, *shown);
        });
    };
    act(0, [](EditorSession& s, const Tileset&) { tilemapStamp::mirror(s.toolManager(), true); });
    act(1, [](EditorSession& s, const Tileset&) { tilemapStamp::mirror(s.toolManager(), false); });
    act(2, [](EditorSession& s, const Tileset&) { s.toolManager().rotateStampClockwise(); });
    // The flag runs the other way from the stamp's: the horizontal button passes false here, while
    // it passes true to mirror().
    act(3, [](EditorSession& s, const Tileset&) { tilesetEdit::flipGrid(s, false); });
    act(4, [](EditorSession& s, const Tileset&) { tilesetEdit::flipGrid(s, true); });
    act(5, [this](EditorSession& s, const Tileset& t) {
        // Drops the cached thumbnails once a tile has been added; the next paint builds those in
        // view again.
        if (tilesetEdit::addTileFromCell(s, t.id)) grid_->clearThumbnails();
    });
    act(6, [](EditorSession& s, const Tileset& t) {
        const auto index = std::int64_t(s.toolManager().selectedTileID() & tilemapCell::indexMask);
        // Index 0 is left alone here, matching the disabled button in refreshToolbar().
        if (index != 0) tilesetEdit::deleteTile(s, t.id, index);
    });

    focusWatch_ = ScopedConnection(focus_.changed, focus_.changed.connect([this] { follow(focus_.state()); }));
    // The signal reports only later changes, so the current state is taken up by hand. This comes
    // last because follow() uses the widgets built above.
    follow(focus_.state());
}

TilesetPanel::~TilesetPanel()
{
    // The callbacks capture this panel, so the connections are cut before any member they use is
    // destroyed.
    watches_.clear();
    focusWatch_.reset();
}

QAbstractButton* TilesetPanel::flipStampXButton() const { return tools_[0]; }
QAbstractButton* TilesetPanel::flipStampYButton() const { return tools_[1]; }
QAbstractButton* TilesetPanel::rotateStampButton() const { return tools_[2]; }
QAbstractButton* TilesetPanel::flipGridHButton() const { return tools_[3]; }
QAbstractButton* TilesetPanel::addTileButton() const { return tools_[5]; }
QAbstractButton* TilesetPanel::deleteTileButton() const { return tools_[6]; }

const Artwork* TilesetPanel::artwork() const
{
    return session_ ? &session_->document().document().artwork : nullptr;
}

const Tileset* TilesetPanel::shownTileset() const
{
    // Read anew on each call. The callbacks built in this class store the tileset's id instead of
    // this pointer, as they may run after the document has changed.
    const Artwork* art = artwork();
    return art ? activeTileset(*art, session_->toolManager()) : nullptr;
}

bool TilesetPanel::editsAllowed() const
{
    const Artwork* art = artwork();
    return art && tilesetPanel::editsAllowed(*art, session_->toolManager());
}

void TilesetPanel::follow(const std::shared_ptr<EditorSession>& session)
{
    // The second test lets the constructor's call through when nothing has focus: both sessions
    // are then null and equal, yet the empty state still has to be set up.
    if (session == session_ && !watches_.empty()) return;
    // The old connections go before session_ is replaced, because that assignment may release the
    // session whose signals they are tied to.
    watches_.clear();
    session_ = session;
    // The zone filter, selection and hover refer to the previous session's tiles and must not
    // carry over.
    state_ = {};
    grid_->clearThumbnails();
    // The holder's layout is also among its children; the cast spares it, so it can take the new
    // buttons below. Deletion waits for the event loop, in case one of the old buttons is still
    // handling an event.
    for (QObject* child : modeHolder_->children())
        if (auto* w = qobject_cast<QWidget*>(child)) w->deleteLater();
    // The menu needs a session's scheduler, so it is installed with the first session, and the
    // flag stops later switches from installing it on the same grid again. It finds the tile under
    // the pointer each time it opens.
    if (session_ && !menuInstalled_) {
        menuInstalled_ = true;
        installStyledContextMenu(grid_, *session_->services().scheduler, [this](StyledMenuFrame& frame) {
            const auto index = grid_->tileAt(grid_->mapFromGlobal(QCursor::pos()));
            if (index) addStyledMenuRows(frame, tileMenu(*index));
        });
    }
    if (session_) {
        ToolManager& t = session_->toolManager();
        modeHolder_->layout()->addWidget(new TilemapModeSegment(t.tilemapStampMode, modeHolder_));
        // Each signal watched here feeds something the refresh shows: the tileset, the layer
        // choice, the button tints or which buttons are enabled.
        const auto watch = [this](Signal<>& signal) {
            watches_.emplace_back(signal, signal.connect([this] { scheduleRefresh(); }));
        };
        watch(t.activeTilemapLayerID.changed);
        watch(t.activeLayerIndex.changed);
        watch(t.selectedTileID.changed);
        watch(t.stampFlipX.changed);
        watch(t.stampFlipY.changed);
        watch(t.stampFlipD.changed);
        watch(t.tilemapHighlightedCell.changed);
        // A copy of the id lets the callback filter notices without holding on to the session.
        const Uuid id = session_->id();
        watches_.push_back(session_->notifications().observe(std::string(documentMutatedNotification),
            [this, id](const Notification& n) {
                // Only this document's notices, and not those of strokes,
                // effects or selections.
                if (concernsDocument(n, id) && refreshesOn(mutatedAspect(n))) scheduleRefresh();
            }));
        DocumentState& state = session_->document();
        watches_.emplace_back(state.changed, state.changed.connect([this](DocumentState::Property p) {
            if (p == DocumentState::Property::document) scheduleRefresh();
        }));
    }
    refreshNow();
}

void TilesetPanel::scheduleRefresh()
{
    if (session_) refresh_.schedule(*session_->services().scheduler);
}

void TilesetPanel::refreshNow()
{
    refresh_.ran();
    const Artwork* art = artwork();
    const Tileset* shown = shownTileset();
    // Exactly one of the two pages is visible, and the early return below relies on it: the rows
    // and toolbar of the hidden page are not brought up to date.
    content_->setVisible(shown != nullptr);
    empty_->setVisible(shown == nullptr);
    if (!shown) {
        // With no artwork the hint is fixed; otherwise it depends on what the artwork holds.
        emptyText_->setText(QString::fromStdString(art ? emptyStateText(*art) : "Create or import a tilemap layer"));
        grid_->setTiles({});
        return;
    }
    count_->setText(QString::fromStdString(countText(*shown)));
    size_->setFullText(QString::fromStdString(sizeText(*shown)));
    grid_->setTiles(visibleTileIndices(*shown, state_.zoneFilter));
    rebuildRows();
    refreshToolbar();
}

void TilesetPanel::rebuildRows()
{
    for (QWidget* row : {zoneRow_, layerRow_})
        if (row) {
            rowsColumn_->removeWidget(row);
            // Hidden at once, because deleteLater() keeps the widget alive until the event loop
            // runs and it would show beside its replacement.
            row->hide();
            row->deleteLater();
        }
    // Cleared before the early return, so that no pointer to a row already due for deletion
    // remains.
    zoneRow_ = layerRow_ = nullptr;
    const Artwork* art = artwork();
    const Tileset* shown = shownTileset();
    if (!art || !shown) return;
    Scheduler& scheduler = *session_->services().scheduler;
    if (!shown->categories.empty()) {
        zoneRow_ = new QWidget(content_);
        zoneRow_->setObjectName(QStringLiteral("zoneRow"));
        auto* row = new QHBoxLayout(zoneRow_);
        row->setContentsMargins(8, 0, 8, 4);
        row->setSpacing(6);
        row->addWidget(captionLabel(QStringLiteral("Zone"), zoneRow_));
        std::vector<QString> names {QStringLiteral("All Tiles")};
        // Runs parallel to the names. Slot 0 stands for "All Tiles" and its id is a filler that
        // the handler below does not use.
        std::vector<Uuid> ids {Uuid {}};
        int selection = 0;
        // Without a filter, "All Tiles" is already the match. With zones Beach and Cave and a
        // filter on Cave, two names are in the list when Cave is reached, so the selection becomes
        // 2.
        bool found = !state_.zoneFilter;
        for (const TileCategory& zone : shown->categories) {
            if (state_.zoneFilter == zone.id && !found) {
                selection = int(names.size());
                found = true;
            }
            names.push_back(QString::fromStdString(zone.name));
            ids.push_back(zone.id);
        }
        // A filter whose zone is not in this tileset selects nothing and shows a dash instead of
        // claiming "All Tiles".
        auto* dropdown = new StyledDropdown(names, found ? selection : -1, scheduler, {}, zoneRow_);
        dropdown->setObjectName(QStringLiteral("zoneDropdown"));
        if (!found) dropdown->setUnlistedChoice(QStringLiteral("\u2014"));
        // The ids are captured by value, as the local list is gone by the time a choice is made.
        connect(dropdown, &StyledDropdown::selectionChosen, this, [this, ids](int i) {
            if (i < 0 || std::size_t(i) >= ids.size()) return;
            state_.zoneFilter = i == 0 ? std::nullopt : std::optional<Uuid>(ids[std::size_t(i)]);
            scheduleRefresh();
        });
        row->addWidget(dropdown);
        if (state_.zoneFilter) {
            auto* remove = new PanelIconButton("trash", QStringLiteral("Delete this zone (tiles are kept)"), zoneRow_);
            remove->setObjectName(QStringLiteral("deleteZone"));
            connect(remove, &QAbstractButton::clicked, this, [this] {
                const Tileset* t = shownTileset();
                // Checked again at the click, since the document may have changed after the button
                // was made.
                if (!session_ || !t || !state_.zoneFilter || !editsAllowed()) return;
                const Uuid zone = *state_.zoneFilter;
                // The filter is dropped only when the zone was really deleted; a refused edit
                // leaves the view as it is.
                if (tilesetEdit::deleteZone(*session_, t->id, zone)) state_.zoneFilter.reset();
            });
            remove->setEnabled(editsAllowed());
            row->addWidget(remove);
        }
        row->addStretch(1);
        rowsColumn_->addWidget(zoneRow_);
    }
    const auto layers = tilemapLayers(*art);
    const ArtworkLayer* shownLayer = activeTilemapLayer(*art, session_->toolManager());
    // A single tilemap layer leaves nothing to choose, so the row is left out.
    if (layers.size() > 1 && shownLayer) {
        layerRow_ = new QWidget(content_);
        layerRow_->setObjectName(QStringLiteral("layerRow"));
        auto* row = new QHBoxLayout(layerRow_);
        row->setContentsMargins(8, 0, 8, 4);
        row->setSpacing(6);
        row->addWidget(captionLabel(QStringLiteral("Layer"), layerRow_));
        std::vector<QString> names;
        std::vector<Uuid> ids;
        int selection = -1;
        for (const ArtworkLayer* l : layers) {
            if (l->id == shownLayer->id) selection = int(names.size());
            names.push_back(QString::fromStdString(l->name));
            ids.push_back(l->id);
        }
        auto* dropdown = new StyledDropdown(names, selection, scheduler, {}, layerRow_);
        dropdown->setObjectName(QStringLiteral("layerDropdown"));
        connect(dropdown, &StyledDropdown::selectionChosen, this, [this, ids](int i) {
            if (!session_ || i < 0 || std::size_t(i) >= ids.size()) return;
            // No refresh is asked for here: follow() watches this value's signal.
            session_->toolManager().activeTilemapLayerID.set(ids[std::size_t(i)]);
        });
        row->addWidget(dropdown);
        row->addStretch(1);
        rowsColumn_->addWidget(layerRow_);
    }
}

void TilesetPanel::refreshToolbar()
{
    if (!session_) return;
    ToolManager& t = session_->toolManager();
    // Lit by what the stamp shows, not by its stored bits (a turn stores
    // the diagonal and a mirror bit together).
    const tilemapCell::ShownTransform shown = tilemapCell::shownTransform(tilemapStamp::flags(t));
    const bool flips[] = {shown.mirroredHorizontally, shown.mirroredVertically, shown.turned};
    // Tints only the first three buttons, in the order of the flags above.
    for (std::size_t k = 0; k < 3; ++k) tools_[k]->setTint(flips[k] ? &AppTheme::accent : &AppTheme::secondaryText);
    const Artwork* art = artwork();
    const bool allowed = editsAllowed();
    tools_[3]->setEnabled(allowed);
    tools_[4]->setEnabled(allowed);
    tools_[5]->setEnabled(
        allowed && art && tilesetEdit::canAddTileFromCell(*art, t.activeLayerIndex(), t.tilemapHighlightedCell()));
    // The index is masked first, so that flip bits on tile 0 do not enable the button.
    tools_[6]->setEnabled(allowed && (t.selectedTileID() & tilemapCell::indexMask) != 0);
    for (PanelIconButton* b : tools_) b->update();
    grid_->update();
}

void TilesetPanel::clickTile(std::int64_t index, bool shift, bool alt)
{
    if (!session_) return;
    click(state_, session_->toolManager(), shownTileset(), index, shift, alt);
    grid_->update();
}

void TilesetPanel::swap(std::int64_t a, std::int64_t b)
{
    // A drag can be made even where edits are not allowed, so the check sits here, at the drop.
    // Both arguments are tile indices, not places in the grid.
    const Tileset* shown = shownTileset();
    if (!session_ || !shown || !editsAllowed()) return;
    tilesetEdit::swapTiles(*session_, shown->id, a, b);
}

std::vector<StyledMenuRow> TilesetPanel::tileMenu(std::int64_t index)
{
    const Tileset* shown = shownTileset();
    if (!session_ || !shown) return {};
    const Uuid id = shown->id;
    // Taken once when the menu is built; the actions use this value but test the session again
    // when they run.
    const bool allowed = editsAllowed();
    MenuActions actions;
    actions.setTilesInZone = [this, id, allowed](const std::set<std::int64_t>& tiles, const Uuid& zone, bool add) {
        if (session_ && allowed) tilesetEdit::setTilesInZone(*session_, id, tiles, zone, add);
    };
    // Opening the form changes nothing in the document, so it has no check of its own;
    // commitNewZone() makes it.
    actions.beginNewZone = [this](const std::set<std::int64_t>& tiles) { beginNewZone(tiles); };
    actions.deleteTile = [this, id, allowed](std::int64_t i) {
        if (session_ && allowed) tilesetEdit::deleteTile(*session_, id, i);
    };
    // The cells of the layer the panel shows, which a selection may cover
    // whichever layer is active.
    if (const ArtworkLayer* layer = activeTilemapLayer(*artwork(), session_->toolManager()))
        actions.selectInstances = [this, layerId = layer->id](const std::set<std::int64_t>& tiles) {
            if (session_) selection::selectTileInstances(*session_, layerId, tiles);
        };
    // Goes through the same path as an Alt-click on the tile, so the menu and the mouse give the
    // same result.
    actions.deselect = [this](std::int64_t i) { clickTile(i, false, true); };
    return contextMenu(state_, shown, index, actions);
}

void TilesetPanel::beginNewZone(const std::set<std::int64_t>& tiles)
{
    // Kept as a copy, because the selection may change while the name is being typed.
    pendingZoneTiles_ = tiles;
    // Tile 0 is not counted: for tiles 0, 3 and 7 the form says 2.
    const auto assignable = std::count_if(tiles.begin(), tiles.end(), [](std::int64_t t) { return t >= 1; });
    newZoneCount_->setText(QString::number(assignable) + QStringLiteral(" tile(s) will be assigned."));
    newZoneName_->clear();
    newZone_->show();
    newZoneName_->setFocus();
}

void TilesetPanel::commitNewZone()
{
    const Tileset* shown = shownTileset();
    // The form can stay open while the focus or the document changes, so the tileset and the
    // permission are looked up again. A new zone becomes the filter at once, and the refresh below
    // then shows its tiles.
    if (session_ && shown && editsAllowed())
        if (const auto id = tilesetEdit::createZone(*session_, shown->id, newZoneName_->text().toStdString(), pendingZoneTiles_))
            state_.zoneFilter = *id;
    // The form closes whether or not a zone was made.
    newZone_->hide();
    scheduleRefresh();
}

void TilesetPanel::cancelNewZone()
{
    // The noted tiles may stay, as the next beginNewZone() overwrites them and clears the name.
    newZone_->hide();
}

} // namespace ferno
