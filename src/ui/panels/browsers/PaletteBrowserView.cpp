/*
 * Draws the palette list and turns clicks and drags on it into calls on the palette manager, the
 * selection binding and the editor dialog. Everything meets in rebuild(), which asks browser_ for
 * the sections that fit the search text, tab and selected palette, makes new row widgets and wires
 * their callbacks. A row keeps its own copy of its data and reports gestures through those
 * callbacks, so it knows neither manager nor browser. Changes in the frame and four signals of the
 * manager lead back to rebuild(). While runRowDrag() is inside its blocking drag, rebuild()
 * returns early, and one rebuild afterwards catches up.
 */
#include "ui/panels/browsers/PaletteBrowserView.h"

#include "libraries/PaletteManager.h"
#include "libraries/browse/BrowserSearch.h"
#include "ui/kit/BrowserChrome.h"
#include "ui/kit/FernoDialog.h"
#include "ui/kit/KitStyle.h"
#include "ui/panels/browsers/PaletteEditorContent.h"
#include "ui/panels/browsers/PresetBrowserFrame.h"

#include <QApplication>
#include <QDrag>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace ferno {

namespace {

// Shared by painting, hit testing and height calculation, so a change here moves the icons
// together with their click areas.
constexpr double padX = 10;
constexpr double padY = 6;
constexpr double headerHeight = 16;
// The "No Palette" choice.
class NoPaletteRow : public QWidget {
public:
    NoPaletteRow(bool selected, std::function<void()> choose, QWidget* parent)
        : QWidget(parent)
        , selected_(selected)
        , choose_(std::move(choose))
    {
        setObjectName(QStringLiteral("noPaletteRow"));
        // 28 high: the 12 of the icon plus 8 above and below, which paintEvent() gets by centring.
        setFixedHeight(12 + 16);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBrowserRowCard(p, this, selected_);
        const AppTheme theme = kitTheme();
        paintTintedIcon(p, "slash.circle", QRectF(padX, (height() - 12) / 2.0, 12, 12), kitColor(this, theme.secondaryText));
        p.setFont(browserRowNameFont(selected_));
        p.setPen(kitColor(this, theme.primaryText));
        // The text starts at 28: 10 of padding, 12 of icon and a gap of 6. The same 18 comes off
        // the width, so the right padding stays 10.
        p.drawText(QRectF(padX + 18, 0, width() - padX * 2 - 18, height()), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("No Palette"));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The choice is made on release, so moving off the row before letting go cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && choose_) choose_();
    }

private:
    bool selected_;
    std::function<void()> choose_;
};

} // namespace

// ---- The row -------------------------------------------------------------------

PaletteBrowserRowView::PaletteBrowserRowView(PaletteBrowserRow row, QWidget* parent)
    : QWidget(parent)
    , row_(std::move(row))
{
    setObjectName(QStringLiteral("paletteBrowserRow"));
    // Rows that can't be dragged can't be dropped on either; rebuild() gives drag callbacks to
    // draggable rows alone.
    setAcceptDrops(row_.draggable);
    setFixedHeight(sizeHint().height());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Describes the strip at its full column count, whatever the current width. A narrower row gets
// its real height later, in resizeEvent().
QSize PaletteBrowserRowView::sizeHint() const
{
    const auto strip = SwatchStripGeometry::of(row_.palette.colors.size());
    return {int(strip.width + 2 * padX), heightFor(strip.columns)};
}

int PaletteBrowserRowView::heightFor(int columns) const
{
    // The 120 and 10 must match those in paintEvent(), or the painted strip would no longer fit
    // the fixed height. The result is 32 plus the strip's height: 6 + 16 + 4 above it and 6 below.
    const auto strip = SwatchStripGeometry::of(row_.palette.colors.size(), 120, 10, columns);
    return int(padY + headerHeight + 4 + strip.height + padY);
}

int PaletteBrowserRowView::stripColumns() const
{
    const SwatchStripGeometry full;
    if (width() <= 0) return full.columns;
    // n swatches need n gaps less one, hence the + 1 on the width. With swatches 10 wide, a row of
    // 240 gives (240 - 20 + 1) / 11 = 20.09, so 20 columns. The clamp keeps at least one column in
    // a very narrow row.
    const int fitting = int((width() - 2 * padX + 1) / (full.swatchSize + 1));
    return std::clamp(fitting, 1, full.columns);
}

double PaletteBrowserRowView::nameRoom() const
{
    // Star, pencil and lock with their gaps take 12 + 18 + 16 = 46 from the right edge. The full
    // 60 is set aside even when lock or pencil is absent, so the name's room doesn't depend on
    // them.
    const double controls = row_.isArtworkColorsRow ? 0 : 60;
    const QString countText = QString::fromStdString(colorCountText(row_.palette.colors.size()));
    const QFontMetricsF countMetrics(browserRowDetailFont());
    // The 8 covers the gap of 6 that paintEvent() puts between name and count. In a row 200 wide
    // with a count 50 wide, the name gets 180 - 60 - 50 - 8 = 62; the floor of 20 keeps the width
    // positive when nothing is left.
    return std::max(20.0, headerRect().width() - controls - countMetrics.horizontalAdvance(countText) - 8);
}

QString PaletteBrowserRowView::shownName() const
{
    // Measured with the same selection-dependent font that paintEvent() uses; another font would
    // cut the name at the wrong place.
    const QFontMetricsF metrics(browserRowNameFont(row_.isSelected));
    return metrics.elidedText(QString::fromStdString(row_.palette.name), Qt::ElideRight, nameRoom());
}

void PaletteBrowserRowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A name cut short shows whole in the tooltip.
    const QString name = QString::fromStdString(row_.palette.name);
    setToolTip(shownName() == name ? QString() : name);
    // Taller when the strip wraps; the height follows the width only.
    const int height = heightFor(stripColumns());
    // setFixedHeight() causes another resize event. It ends there, because the height is worked
    // out from the width and the second pass finds it already set.
    if (height != this->height()) setFixedHeight(height);
}

QRectF PaletteBrowserRowView::headerRect() const { return {padX, padY, width() - 2 * padX, headerHeight}; }

// Laid out from the right edge inwards: lock, pencil, star, each present one pushing the next to
// the left. In a locked, editable row 200 wide the header ends at 190, the lock spans 180 to 190,
// the pencil 162 to 174 and the star 144 to 156.
std::optional<QRectF> PaletteBrowserRowView::starRect() const
{
    if (row_.isArtworkColorsRow) return std::nullopt;
    const QRectF h = headerRect();
    double right = h.right();
    if (row_.palette.isLocked) right -= 10 + 6;
    if (!row_.hidesEditButton) right -= 12 + 6;
    return QRectF(right - 12, h.top() + 2, 12, 12);
}

std::optional<QRectF> PaletteBrowserRowView::pencilRect() const
{
    if (row_.isArtworkColorsRow || row_.hidesEditButton) return std::nullopt;
    const QRectF h = headerRect();
    double right = h.right();
    // Has to skip the same 10 + 6 for the lock as starRect() does, otherwise the two icons would
    // overlap or drift apart.
    if (row_.palette.isLocked) right -= 10 + 6;
    return QRectF(right - 12, h.top() + 2, 12, 12);
}

void PaletteBrowserRowView::setDropTarget(bool on)
{
    if (dropTarget_ == on) return;
    dropTarget_ = on;
    update();
}

void PaletteBrowserRowView::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBrowserRowCard(p, this, row_.isSelected);
    const QRectF h = headerRect();
    p.setFont(browserRowNameFont(row_.isSelected));
    p.setPen(kitColor(this, theme.primaryText));
    // Taken before the painter switches to the detail font, since the count is placed by the width
    // of the name in the name's font.
    const QFontMetricsF nameMetrics(p.font());
    const QString countText = QString::fromStdString(colorCountText(row_.palette.colors.size()));
    const double nameRoom = this->nameRoom();
    const QString shown = shownName();
    p.drawText(QRectF(h.left(), h.top(), nameRoom, h.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    p.setFont(browserRowDetailFont());
    p.setPen(kitColor(this, theme.secondaryText));
    p.drawText(QRectF(h.left() + nameMetrics.horizontalAdvance(shown) + 6, h.top(), 200, h.height()),
        Qt::AlignLeft | Qt::AlignVCenter, countText);

    if (const auto star = starRect())
        paintTintedIcon(p, row_.isFavorite ? "star.fill" : "star", *star,
            row_.isFavorite ? browserFavoriteColor() : kitColor(this, theme.secondaryText));
    if (const auto pencil = pencilRect()) paintTintedIcon(p, "pencil", *pencil, kitColor(this, theme.secondaryText));
    if (row_.palette.isLocked && !row_.isArtworkColorsRow)
        paintTintedIcon(p, "locked", QRectF(h.right() - 10, h.top() + 3, 10, 10), kitColor(this, theme.secondaryText, 0.6));

    // The strip: opaque squares of the first colours, row-major, centred.
    const auto strip = SwatchStripGeometry::of(row_.palette.colors.size(), 120, 10, stripColumns());
    const double left = (width() - strip.width) / 2;
    const double top = h.bottom() + 4;
    // Without antialiasing the swatches keep hard edges when centring puts the strip at a
    // fractional position.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < strip.drawn; ++i) {
        const PixelColor c = row_.palette.colors[std::size_t(i)];
        // Alpha is left out, so a translucent colour shows as opaque.
        p.fillRect(QRectF(left + strip.x(i), top + strip.y(i), strip.swatchSize, strip.swatchSize), QColor(c.r, c.g, c.b));
    }
    if (dropTarget_) p.fillRect(QRectF(0, height() - 2, width(), 2), kitColor(this, theme.accent));
}

void PaletteBrowserRowView::mousePressEvent(QMouseEvent* event)
{
    // pressAt_ marks a left press that is still a possible click or drag. mouseMoveEvent() clears
    // it when a drag begins, mouseReleaseEvent() when the button goes up.
    if (event->button() == Qt::LeftButton) pressAt_ = event->position();
}

void PaletteBrowserRowView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressAt_ || !row_.draggable || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position() - *pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared before the callback, so a release after the drag doesn't also choose the palette.
    // The callback comes last because it blocks for the whole drag and ends in a rebuild that
    // replaces the rows.
    pressAt_.reset();
    if (onDragStart) onDragStart();
}

void PaletteBrowserRowView::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = pressAt_.has_value();
    pressAt_.reset();
    if (!wasPressed || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    const QPointF at = event->position();
    // The margin of 3 makes an 18 by 18 target of a 12 by 12 icon. With 6 between star and pencil
    // the two targets meet at a shared edge, which goes to the star as it is tested first. The
    // lock has no target, so a click there chooses the palette.
    if (const auto star = starRect(); star && star->adjusted(-3, -3, 3, 3).contains(at)) {
        if (onStar) onStar();
        return;
    }
    if (const auto pencil = pencilRect(); pencil && pencil->adjusted(-3, -3, 3, 3).contains(at)) {
        if (onEdit) onEdit();
        return;
    }
    if (onChoose) onChoose();
}

void PaletteBrowserRowView::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends no move or drop events to a widget that hasn't accepted the enter event, so a
    // refusal here keeps the row out of the drag.
    if (!acceptsDrag || !acceptsDrag(event->mimeData(), event->source())) return;
    event->acceptProposedAction();
    if (onDragEnter) onDragEnter();
}

void PaletteBrowserRowView::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsDrag && acceptsDrag(event->mimeData(), event->source())) event->acceptProposedAction();
}

void PaletteBrowserRowView::dragLeaveEvent(QDragLeaveEvent*)
{
    if (onDragLeave) onDragLeave();
}

void PaletteBrowserRowView::dropEvent(QDropEvent* event)
{
    if (!acceptsDrag || !acceptsDrag(event->mimeData(), event->source())) return;
    // onDrop reports whether the browser took the drop; if not, ignoring the event tells the
    // drag's source that nothing was moved.
    if (onDrop && onDrop())
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---- The browser ------------------------------------------------------------

PaletteBrowserView::PaletteBrowserView(PaletteManager& manager, Binding selected, Options options, QWidget* parent)
    : QWidget(parent)
    , manager_(manager)
    , browser_(manager, options.allowNone)
    , selected_(std::move(selected))
    , options_(std::move(options))
{
    // browser_ is declared before options_, so it reads allowNone from the parameter before that
    // is moved into options_. Reordering the members would break this.
    setObjectName(QStringLiteral("paletteBrowser"));
    PresetBrowserFrame::Options frameOptions;
    frameOptions.placeholder = QStringLiteral("Search palettes...");
    frameOptions.tabKey = BrowserTabState::paletteKey;
    frameOptions.defaults = options_.defaults;
    frame_ = new PresetBrowserFrame(frameOptions, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(frame_);

    // Without onDismiss no button is made and closeButton() stays null.
    if (options_.onDismiss) {
        auto* close = new QToolButton(frame_);
        close->setObjectName(QStringLiteral("paletteBrowserClose"));
        close->setAutoRaise(true);
        close->setToolTip(QStringLiteral("Close"));
        close->setText(QStringLiteral("\u2715"));
        close->setFixedSize(20, 20);
        connect(close, &QToolButton::clicked, this, [this] {
            if (options_.onDismiss) options_.onDismiss();
        });
        frame_->headerRow()->addWidget(close);
        frame_->headerRow()->addSpacing(6);
        close_ = close;
    }

    auto* save = new BrowserFooterButton(QStringLiteral("plus"), QStringLiteral("Save Artwork Colors"),
        QStringLiteral("Save current artwork colors as a new custom palette"), frame_);
    // rebuild() finds this button and the reload button by object name, so the names must be the
    // same in both places.
    save->setObjectName(QStringLiteral("saveArtworkColors"));
    auto* reload = new BrowserFooterButton(
        QStringLiteral("arrow.clockwise"), QStringLiteral("Reload"), QStringLiteral("Rescan palettes folder"), frame_);
    reload->setObjectName(QStringLiteral("reloadPalettes"));
    auto* open = new BrowserFooterButton(
        QStringLiteral("folder"), QStringLiteral("Open Folder"), QStringLiteral("Reveal palettes folder in the file manager"), frame_);
    open->setObjectName(QStringLiteral("openPalettesFolder"));
    frame_->footerRow()->addWidget(save);
    frame_->footerRow()->addWidget(reload);
    frame_->footerRow()->addStretch(1);
    frame_->footerRow()->addWidget(open);
    // None of these handlers rebuilds the list; it follows through the manager's signals watched
    // below.
    connect(save, &BrowserFooterButton::clicked, this, [this] { manager_.saveArtworkColorsPalette(); });
    connect(reload, &BrowserFooterButton::clicked, this, [this] { manager_.loadUserPalettes(); });
    connect(open, &BrowserFooterButton::clicked, this, [this] { manager_.revealPalettesFolder(); });

    frame_->onChanged = [this] { rebuild(); };
    // The binding isn't watched. A presenter that changes the selection without one of these
    // signals firing has to call rebuild() itself to move the highlight.
    for (Signal<>* s : {&manager_.palettes.changed, &manager_.favoriteIds.changed, &manager_.documentPalette.changed,
             &manager_.activePaletteIndex.changed})
        watches_.emplace_back(*s, s->connect([this] { rebuild(); }));
    rebuild();
}

PaletteBrowserView::~PaletteBrowserView()
{
    // Cut first, so no signal can start a rebuild while the view is being taken down.
    watches_.clear();
    // dialog_ is a QPointer and is null if the dialog has already gone. deleteLater() leaves the
    // deletion to the event loop, so a dialog function still on the stack can return first.
    if (dialog_) dialog_->deleteLater();
}

std::vector<PaletteBrowserRowView*> PaletteBrowserView::rows() const { return frame_->shownInList<PaletteBrowserRowView>(); }

void PaletteBrowserView::rebuild()
{
    // Rows stay while a drag runs: the drag's source is one of them.
    if (dragging_) {
        rebuildPending_ = true;
        return;
    }
    rebuildPending_ = false;
    const std::optional<Palette> selected = selected_.get ? selected_.get() : std::nullopt;
    const PaletteBrowserContent content = browser_.content(frame_->searchText().toStdString(), frame_->tab(), selected);
    std::vector<QWidget*> widgets;
    // The old row is about to be replaced, and the new content may have none, so noPaletteRow()
    // must not keep the old pointer.
    noPalette_ = nullptr;
    if (content.showsNoPalette) {
        auto* none = new NoPaletteRow(content.noPaletteSelected, [this] {
            if (selected_.set) selected_.set(std::nullopt);
        }, nullptr);
        noPalette_ = none;
        widgets.push_back(none);
        widgets.push_back(kitSeparatorLine(nullptr));
    }
    // Choosing a palette runs the presenter's code, which may close this view. The callbacks
    // therefore hold a guarded pointer and test it before use.
    QPointer<PaletteBrowserView> self(this);
    for (const PaletteBrowserSection& section : content.sections) {
        widgets.push_back(browserSectionHeader(QString::fromStdString(section.title)));
        for (const PaletteBrowserRow& row : section.rows) {
            auto* view = new PaletteBrowserRowView(row);
            // Copied for the callbacks, because content and its rows end with this function while
            // the widgets live on.
            const Uuid id = row.palette.id;
            const Palette palette = row.palette;
            view->onChoose = [self, palette] {
                if (self && self->selected_.set) self->selected_.set(palette);
            };
            view->onStar = [self, id] {
                if (self) self->manager_.toggleFavorite(id);
            };
            view->onEdit = [self, id] {
                if (self) self->openEditor(id);
            };
            if (row.draggable) {
                view->onDragStart = [self, id, view] {
                    if (self) self->runRowDrag(id, view);
                };
                view->acceptsDrag = [self](const QMimeData* data, QObject* source) {
                    // Only a row of this very browser.
                    auto* widget = qobject_cast<QWidget*>(source);
                    // The format alone would also match a row of another palette browser, so the
                    // source must sit inside this one. For a drag from another application Qt
                    // gives a null source, which fails the widget test.
                    return self && data && data->hasFormat(QString::fromLatin1(browserRowMimeType)) && widget
                        && self->isAncestorOf(widget);
                };
                view->onDragEnter = [self, id, view] {
                    if (!self) return;
                    self->browser_.dragEntered(id);
                    view->setDropTarget(true);
                };
                view->onDragLeave = [self, id, view] {
                    if (!self) return;
                    self->browser_.dragLeft(id);
                    // The browser's own record decides: the line stays if it still names this row
                    // as the target after the leave.
                    view->setDropTarget(self->browser_.dropTargetPaletteId == id);
                };
                view->onDrop = [self, id, view] {
                    if (!self) return false;
                    view->setDropTarget(false);
                    // The drop may change the library, but dragging_ is still set during a drag,
                    // so the rebuild waits and this row survives its own drop event.
                    return self->browser_.drop(id);
                };
            }
            widgets.push_back(view);
        }
    }
    frame_->setListWidgets(widgets);

    auto* save = frame_->findChild<QWidget*>(QStringLiteral("saveArtworkColors"));
    auto* reload = frame_->findChild<QWidget*>(QStringLiteral("reloadPalettes"));
    // Both buttons exist all the time and exactly one is shown; first_ follows the visible one.
    const bool saving = content.firstFooterButton == PaletteBrowserFooter::saveArtworkColors;
    save->setVisible(saving);
    reload->setVisible(!saving);
    first_ = saving ? save : reload;
}

void PaletteBrowserView::runRowDrag(const Uuid& id, QWidget* source)
{
    // drop() is given the target's id alone, so the dragged palette must be recorded before the
    // drag starts.
    browser_.draggingPaletteId = id;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    // The data object passes to the drag with setMimeData(), and Qt disposes of the drag itself
    // after exec().
    data->setData(QString::fromLatin1(browserRowMimeType), QByteArray::fromStdString(id.toString()));
    drag->setMimeData(data);
    if (source) drag->setPixmap(source->grab());
    // Set before exec(), which runs an event loop of its own: signals that arrive during it must
    // not replace the row being dragged.
    dragging_ = true;
    QPointer<PaletteBrowserView> self(this);
    drag->exec(Qt::MoveAction);
    // The view may have been destroyed while exec() ran, in which case no member may be touched.
    if (!self) return;
    dragging_ = false;
    // Dropped or not, nothing is dragged any more: a later drop moves nothing.
    browser_.dragEnded();
    // Has to come after dragging_ is cleared, or it would return early and the changes held back
    // during the drag would stay unseen.
    rebuild();
}

void PaletteBrowserView::openEditor(const Uuid& paletteId)
{
    // For an unknown palette or without a scheduler nothing happens, and a dialog already open
    // stays as it is.
    if (!browser_.indexOf(paletteId) || !options_.scheduler) return;
    // Cancels the earlier dialog before dialog_ is overwritten, as the view keeps track of one at
    // a time.
    if (dialog_) dialog_->cancel();
    FernoDialogOptions o;
    o.icon = QStringLiteral("paintpalette");
    o.title = QStringLiteral("Edit Palette");
    o.confirmLabel = QStringLiteral("Done");
    o.maxWidth = 480;
    o.scrollableBody = true;
    auto* body = new PaletteEditorContent(manager_, paletteId, *options_.scheduler);
    dialog_ = FernoDialog::open(this, o, body, *options_.scheduler);
}

} // namespace ferno
