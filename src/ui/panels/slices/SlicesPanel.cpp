/*
 * Shows the slices of the focused document as a scrolling list and passes clicks on to the
 * sliceEdit functions. Edits do not touch the list directly: the document's changed signal
 * schedules refreshNow, which drops the rows and lets placeRows build them again from the artwork.
 * Only rows in or next to the viewport exist as widgets, held in shown_ under the slice's
 * position, so scrolling and resizing also run placeRows. A rename is the state renamingID_ plus
 * the open field renameField_, and makeRow picks a label or a field from it.
 */
#include "ui/panels/slices/SlicesPanel.h"

#include "base/Scheduler.h"
#include "canvas/overlays/ToolPreviewOverlays.h"
#include "commands/SliceCommands.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "editor/FocusHolder.h"
#include "kit/MenuModels.h"
#include "kit/ToastCenter.h"
#include "model/Artwork.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/panels/PanelIconButton.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ferno {

namespace {

// The colour swatch of a row: a click cycles the colour.
class SliceSwatch : public QAbstractButton {
public:
    SliceSwatch(PixelColor color, QWidget* parent)
        : QAbstractButton(parent)
        , color_(color)
    {
        setFixedSize(14, 14);
        setToolTip(QStringLiteral("Cycle slice color"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(color_.r, color_.g, color_.b));
        p.setPen(QPen(kitColor(this, kitTheme().border), 1));
        // The pen is centred on the path, so the half pixel inset keeps the 1 pixel border inside
        // the widget: on 14 pixels the path runs from 0.5 to 13.5 and the stroke covers 0 to 14.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }

private:
    PixelColor color_;
};

// A name that opens the rename field on a double click.
class SliceName : public QLabel {
public:
    SliceName(const QString& text, std::function<void()> rename, QWidget* parent)
        : QLabel(text, parent)
        , rename_(std::move(rename))
    {
        // By default QLabel guesses whether its text is rich text; a name holding tags must show
        // as typed.
        setTextFormat(Qt::PlainText);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (rename_) rename_();
    }

private:
    std::function<void()> rename_;
};

// Return commits, Escape cancels, losing focus commits.
class RenameField : public QLineEdit {
public:
    // Runs at most once per field: finish empties it before the call.
    std::function<void(bool commit)> done;
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) return finish(false);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return finish(true);
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        finish(true);
    }

private:
    void finish(bool commit)
    {
        if (!done) return;
        // Taken out before the call because the handler can lead to the field being hidden and
        // losing focus, which enters finish again. The emptied member then returns early, so
        // Return commits once and Escape is not followed by a commit.
        auto call = std::move(done);
        done = nullptr;
        call(commit);
    }
};

QPushButton* headerButton(const QString& text, const QString& tooltip, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setToolTip(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

SlicesPanel::SlicesPanel(FocusHolder& focus, QWidget* parent)
    : QWidget(parent)
    , focus_(focus)
{
    setObjectName(QStringLiteral("slicesPanel"));
    // Looked up at each call rather than stored, since session_ changes with the focused document.
    filePanel = [this]() -> FilePanel* { return session_ ? session_->services().filePanel : nullptr; };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    create_ = headerButton(QStringLiteral("Add Slice"), QString(), header);
    create_->setObjectName(QStringLiteral("sliceCreate"));
    auto_ = headerButton(QStringLiteral("Auto"),
        QStringLiteral("Auto-detect sprite regions on the current frame and create a slice for each"), header);
    auto_->setObjectName(QStringLiteral("sliceAuto"));
    count_ = new QLabel(QStringLiteral("0"), header);
    count_->setObjectName(QStringLiteral("sliceCount"));
    count_->setFont(QFont(kitMonospacedFamily(), 9));
    row->addWidget(create_);
    row->addWidget(auto_);
    row->addStretch(1);
    row->addWidget(count_);
    column->addWidget(header);
    column->addWidget(kitSeparatorLine(this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    list_ = new QWidget(scroll);
    // The list has no layout of its own, so a change of its width, or of the viewport's height,
    // has to place the rows again through eventFilter.
    list_->installEventFilter(this);
    scroll->setWidget(list_);
    scroll_ = scroll;
    scroll->viewport()->installEventFilter(this);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRows(); });
    column->addWidget(scroll_, 1);
    empty_ = new QWidget(this);
    empty_->setObjectName(QStringLiteral("slicesEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(20, 20, 20, 20);
    emptyColumn->setSpacing(6);
    emptyColumn->addStretch(1);
    auto* icon = new PanelIconButton("square.dashed", QString(), empty_, 24, 24);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(new QLabel(QStringLiteral("No slices"), empty_), 0, Qt::AlignHCenter);
    hint_ = new QLabel(empty_);
    hint_->setWordWrap(true);
    hint_->setAlignment(Qt::AlignHCenter);
    hint_->setFont(kitFont(kitTheme().captionFont));
    emptyColumn->addWidget(hint_);
    emptyColumn->addStretch(1);
    column->addWidget(empty_, 1);

    connect(create_, &QAbstractButton::clicked, this, [this] {
        if (session_) sliceEdit::addSlice(*session_);
    });
    connect(auto_, &QAbstractButton::clicked, this, [this] {
        if (session_) sliceEdit::autoSlice(*session_);
    });
    focusWatch_ = ScopedConnection(focus_.changed, focus_.changed.connect([this] { follow(focus_.state()); }));
    // Has to stay last: it ends in refreshNow, which uses the buttons, labels, scroll area and
    // empty state made above.
    follow(focus_.state());
}

SlicesPanel::~SlicesPanel()
{
    // Both connections call back with this, so they are cut before the panel's members go.
    watches_.clear();
    focusWatch_.reset();
}

// Counts the row widgets that exist now, not the slices; a long list gives only the rows near the
// viewport, plus one being renamed elsewhere.
int SlicesPanel::rowCount() const
{
    return int(shown_.size());
}

// The index is the slice's position in the document. The result is null for a slice whose row is
// not made at present, as well as for a position past the end.
QWidget* SlicesPanel::shownRow(std::size_t index) const
{
    const auto it = shown_.find(index);
    return it == shown_.end() ? nullptr : it->second;
}

void SlicesPanel::follow(const std::shared_ptr<EditorSession>& session)
{
    // The watches are tested too because the first call may bring a null session, equal to the
    // initial session_; it must still go on to set the texts and the empty state.
    if (session == session_ && !watches_.empty()) return;
    watches_.clear();
    session_ = session;
    renamingID_.reset();
    if (session_) {
        DocumentState& state = session_->document();
        watches_.emplace_back(
            state.changed, state.changed.connect([this](DocumentState::Property) { scheduleRefresh(); }));
    }
    refreshNow();
}

void SlicesPanel::scheduleRefresh()
{
    if (session_) refresh_.schedule(*session_->services().scheduler);
}

std::vector<StyledMenuRow> SlicesPanel::rowMenu(const Uuid& id)
{
    // The menu's actions hold the session weakly, so an open menu does not keep a closed document
    // alive, and its colour and delete actions stay with the document the menu was made for.
    std::weak_ptr<EditorSession> weak = session_;
    return {
        styledMenuItem("Rename", "pencil", [this, id] { beginRename(id); }),
        styledMenuItem("Cycle Color", "paintpalette",
            [weak, id] {
                if (auto s = weak.lock()) sliceEdit::cycleColor(*s, id);
            }),
        styledMenuItem("Export as PNG\u2026", "square.and.arrow.up",
            [this, weak, id] {
                // After the menu has closed: the save panel is modal and would
                // leave the menu standing behind it.
                auto s = weak.lock();
                if (!s) return;
                // The panel may be destroyed before the posted call runs; the QPointer is null
                // then and nothing happens.
                s->services().scheduler->post([self = QPointer<SlicesPanel>(this), id] {
                    if (self) self->exportSlice(id);
                });
            }),
        styledMenuDivider(),
        styledMenuItem(
            "Delete", "trash",
            [weak, id] {
                if (auto s = weak.lock()) sliceEdit::deleteSlice(*s, id);
            },
            true),
    };
}

void SlicesPanel::exportSlice(const Uuid& id)
{
    // Ends quietly when the callback is empty or gives no panel, or when no document is focused.
    FilePanel* panel = filePanel ? filePanel() : nullptr;
    if (!session_ || !panel) return;
    if (const auto message = sliceEdit::exportSliceAsPng(*session_, *panel, id))
        if (ToastCenter* toasts = session_->services().toasts) toasts->showMessage(*message);
}

void SlicesPanel::beginRename(const Uuid& id)
{
    // Set before the refresh so that makeRow builds the field for this slice, even when its row is
    // out of view. Scrolling comes after, once the list has its new height. An id no longer in the
    // document is cleared by refreshNow and ignored by scrollToRow.
    renamingID_ = id;
    refreshNow();
    scrollToRow(id);
}

void SlicesPanel::scrollToRow(const Uuid& id)
{
    const std::vector<Slice>& all = slices();
    const auto it = std::ranges::find(all, id, &Slice::id);
    if (it == all.end()) return;
    // Worked out from the position, as the row may have no widget. The rowPitch call also makes
    // sure rowHeight_ is measured before it is used below.
    const int top = listMarginTop + int(it - all.begin()) * rowPitch();
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int viewHeight = scroll_->viewport()->height();
    // Scrolls no further than needed, and not at all for a row in full view. With margins of 4, a
    // pitch of 30, a row height of 28 and a view of 90, row 9 spans 274 to 302, so from the top
    // the bar moves to 302 - 90 + 4 = 216.
    if (top < bar->value())
        bar->setValue(top - listMarginTop);
    else if (top + rowHeight_ > bar->value() + viewHeight)
        bar->setValue(top + rowHeight_ - viewHeight + listMarginBottom);
}

bool SlicesPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The scroll_ test matters during construction: the filter is on list_ before scroll_ is
    // assigned, and setWidget can already resize the list. The event is passed on, not consumed.
    if (scroll_ && (watched == list_ || watched == scroll_->viewport()) && event->type() == QEvent::Resize) placeRows();
    return QWidget::eventFilter(watched, event);
}

const std::vector<Slice>& SlicesPanel::slices() const
{
    // Static so that the returned reference stays valid when there is no session.
    static const std::vector<Slice> none;
    return session_ ? CommandFrame::read(*session_).slices.items() : none;
}

int SlicesPanel::rowPitch()
{
    // Zero means not measured yet. The height is taken once from a throwaway row and kept; the
    // floor of 1 stops a measured height from reading as unmeasured.
    if (rowHeight_ == 0) {
        // Every row is as tall as one made for a sample slice.
        Slice sample;
        sample.name = "Slice";
        QWidget* row = makeRow(sample);
        rowHeight_ = std::max(1, row->sizeHint().height());
        delete row;
    }
    return rowHeight_ + rowSpacing;
}

void SlicesPanel::dropRow(std::map<std::size_t, QWidget*>::iterator it)
{
    // The order matters. The row leaves shown_ first, so code run by hide no longer finds it.
    // renameField_ is cleared only after hide, because the commit reads its text through that
    // pointer. Deletion is deferred since a double click on the row's own name can lead here while
    // that label is still handling the event.
    QWidget* row = it->second;
    shown_.erase(it);
    // Hiding a focused name field commits it (with its text), as losing focus does.
    row->hide();
    if (renameField_ && renameField_->parentWidget() == row) renameField_ = nullptr;
    row->deleteLater();
}

void SlicesPanel::refreshNow()
{
    refresh_.ran();
    while (!shown_.empty()) dropRow(shown_.begin());
    renameField_ = nullptr;
    const Artwork* art = session_ ? &CommandFrame::read(*session_) : nullptr;
    // Changes only the wording; the button calls sliceEdit::addSlice either way.
    const bool selection = art && art->selection.has_value();
    create_->setText(selection ? QStringLiteral("From Selection") : QStringLiteral("Add Slice"));
    create_->setToolTip(selection ? QStringLiteral("Create a slice from the current canvas selection")
                                  : QStringLiteral("Create a centered default-size slice"));
    hint_->setText(selection ? QStringLiteral("Click \u201CFrom Selection\u201D to create one.")
                             : QStringLiteral("Make a canvas selection or click \u201CAdd Slice\u201D."));
    const std::size_t count = art ? art->slices.size() : 0;
    count_->setText(QString::number(qulonglong(count)));
    scroll_->setVisible(count > 0);
    empty_->setVisible(count == 0);
    if (renamingID_ && art && std::ranges::find(art->slices, *renamingID_, &Slice::id) == art->slices.end())
        renamingID_.reset();
    // The list is as tall as every row; only the rows in view are made.
    const qint64 height = listMarginTop + listMarginBottom + qint64(count) * rowPitch() - (count ? rowSpacing : 0);
    // The pitch counts a gap after the last row too, hence the subtraction: 3 rows at a pitch of
    // 30 with gaps of 2 and margins of 4 give 8 + 90 - 2 = 96. The sum is 64 bit so a huge count
    // cannot overflow before it is capped at Qt's largest widget size.
    list_->setFixedHeight(int(std::min<qint64>(height, QWIDGETSIZE_MAX)));
    // Called outright because an unchanged list height sends no resize event, and the rows were
    // all dropped above. A second run after a resize is harmless, as existing rows are reused.
    placeRows();
    // Done here and not in placeRows, so scrolling during a rename does not select the text again
    // under the user.
    if (renameField_) {
        renameField_->setFocus();
        renameField_->selectAll();
    }
}

void SlicesPanel::placeRows()
{
    const std::vector<Slice>& all = slices();
    const int pitch = rowPitch();
    const int top = scroll_->verticalScrollBar()->value();
    const int viewHeight = std::max(1, scroll_->viewport()->height());
    std::size_t first = 0, last = 0; // rows [first, last) are in view, one more each side
    if (!all.empty()) {
        // With a pitch of 30, a top margin of 4, a scroll value of 100 and a view of 90, rows 3 to
        // 6 are visible; first is 96 / 30 - 1 = 2 and last is 186 / 30 + 2 = 8, giving rows 2 to
        // 7. Negative results become 0 before the cast to an unsigned type, where they would wrap.
        first = std::size_t(std::max(0, (top - listMarginTop) / pitch - 1));
        last = std::min(all.size(), std::size_t(std::max(0, (top + viewHeight - listMarginTop) / pitch + 2)));
        // After slices are removed the old scroll value can lie past the end; this makes the range
        // empty rather than reversed.
        first = std::min(first, last);
    }
    std::optional<std::size_t> renaming;
    if (renamingID_)
        if (const auto it = std::ranges::find(all, *renamingID_, &Slice::id); it != all.end())
            renaming = std::size_t(it - all.begin());
    // The row being renamed stays while it is scrolled away: its field keeps the text and the focus.
    for (auto it = shown_.begin(); it != shown_.end();) {
        const std::size_t i = it->first;
        // dropRow erases the entry, so the iterator is advanced before the call; the other map
        // iterators stay valid.
        if ((i < first || i >= last) && i != renaming)
            dropRow(it++);
        else
            ++it;
    }
    const auto place = [&](std::size_t i) {
        // Keeps a row that already exists and only moves it. Rows are keyed by position, not id,
        // which holds because refreshNow discards them all after a change.
        auto [it, made] = shown_.try_emplace(i, nullptr);
        if (made) it->second = makeRow(all[i]);
        it->second->setGeometry(listMarginSide, listMarginTop + int(i) * pitch,
            std::max(1, list_->width() - 2 * listMarginSide), rowHeight_);
        it->second->show();
    };
    for (std::size_t i = first; i < last; ++i) place(i);
    // Also makes the row when a rename starts out of view. Inside the range it just sets the same
    // geometry again.
    if (renaming) place(*renaming);
}

QWidget* SlicesPanel::makeRow(const Slice& slice)
{
    auto* row = new QWidget(list_);
    row->setObjectName(QStringLiteral("sliceRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(6, 3, 6, 3);
    line->setSpacing(6);
    auto* swatch = new SliceSwatch(slice.color, row);
    // Copied for the handlers below: they outlive the slice reference, and an id still names the
    // right slice after positions shift.
    const Uuid id = slice.id;
    connect(swatch, &QAbstractButton::clicked, this, [this, id] {
        if (session_) sliceEdit::cycleColor(*session_, id);
    });
    line->addWidget(swatch);
    if (renamingID_ == id) {
        auto* field = new RenameField(QString::fromStdString(slice.name), row);
        field->setObjectName(QStringLiteral("sliceRenameField"));
        field->done = [this, id](bool commit) {
            const QString text = renameField_ ? renameField_->text() : QString();
            // Cleared before the rename so that the next refresh builds a label again. That
            // refresh is requested explicitly because a cancel changes nothing in the document,
            // and it is scheduled because this runs inside the field's own event handler.
            renamingID_.reset();
            if (commit && session_) sliceEdit::renameSlice(*session_, id, text.toStdString());
            scheduleRefresh();
        };
        renameField_ = field;
        line->addWidget(field, 1);
    } else {
        // Cut as the canvas tag is: a label lays out all of its text.
        auto* name = new SliceName(
            QString::fromStdString(sliceTagText(slice.name)), [this, id] { beginRename(id); }, row);
        line->addWidget(name, 1);
    }
    auto* size = new QLabel(QString::fromStdString(sliceEdit::sizeText(slice.bounds)), row);
    size->setFont(QFont(kitMonospacedFamily(), 9));
    line->addWidget(size);
    auto* remove = new PanelIconButton("trash", QStringLiteral("Delete slice"), row, 16, 16);
    connect(remove, &QAbstractButton::clicked, this, [this, id] {
        if (session_) sliceEdit::deleteSlice(*session_, id);
    });
    line->addWidget(remove);
    // The menu needs the session's scheduler, so a sample row measured with no document open goes
    // without one.
    if (session_)
        installStyledContextMenu(row, *session_->services().scheduler,
            [this, id](StyledMenuFrame& frame) { addStyledMenuRows(frame, rowMenu(id)); });
    return row;
}

} // namespace ferno
