/*
 * Builds the bar above the canvas and keeps it in step with the focused document. The focus
 * holder's signal leads to follow(), which drops everything bound to the old session and watches
 * the new one; from then on tool changes go to showCurrentTool() and layer changes to
 * refreshLayerKind(). Rows are built on first use from the pieces listed for them, kept in a stack
 * inside a sideways scroller, and reused until the session changes. Pieces meant for tilemap
 * layers are shown or hidden in all kept rows at once.
 */
#include "ui/toolbar/ToolOptionsBar.h"

#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "editor/FocusHolder.h"
#include "history/HistoryManager.h"
#include "settings/AppSettings.h"
#include "shell/ToolShortcuts.h"
#include "tools/ToolManager.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/kit/ThemeService.h"
#include "ui/toolbar/TilemapModeSegment.h"
#include "ui/toolbar/ToolInstructionsButton.h"
#include "ui/toolbar/ToolOptionsRowRegistry.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace ferno {

namespace {

// Stands for "no row" among the keys of pages_, so it must differ from the int value of each
// ToolOptionsRow, or the two would share one page.
constexpr int emptyRowKey = -1;

// A filled rectangle in a theme colour that follows the theme.
QWidget* themedFill(QWidget* parent, ThemeColor AppTheme::*color)
{
    auto* fill = new QWidget(parent);
    fill->setAutoFillBackground(true);
    // The parameter names a member of the theme, not a colour, so each run of the callback looks
    // the colour up in the theme current at that moment.
    ThemeService::follow(fill, [fill, color] {
        QPalette pal = fill->palette();
        pal.setColor(QPalette::Window, kitColor(fill, ThemeService::instance().theme().*color));
        fill->setPalette(pal);
    });
    return fill;
}

// The 1 x 16 divider of a row, with padding on each side.
QWidget* shortDivider(QWidget* parent, double padding)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    // Cut to whole pixels, not rounded: a padding of 7.5 gives 7 on each side and a holder 15
    // wide.
    const int pad = int(padding);
    layout->setContentsMargins(pad, 0, pad, 0);
    layout->setSpacing(0);
    QWidget* line = themedFill(holder, &AppTheme::separator);
    line->setFixedSize(1, 16);
    layout->addWidget(line, 0, Qt::AlignVCenter);
    holder->setObjectName(QStringLiteral("shortDivider"));
    return holder;
}

// The arrow at one end of a row wider than the bar: it shows that the row
// goes on that way and scrolls it there (held, it keeps scrolling).
class RowEndArrow : public QAbstractButton {
public:
    RowEndArrow(bool towardsEnd, QWidget* parent)
        : QAbstractButton(parent)
        , towardsEnd_(towardsEnd)
    {
        setObjectName(towardsEnd ? QStringLiteral("toolOptionsScrollRight") : QStringLiteral("toolOptionsScrollLeft"));
        setToolTip(towardsEnd ? QStringLiteral("Show more options to the right")
                              : QStringLiteral("Show more options to the left"));
        // A click must not take the keyboard focus from the control being edited in the row.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        // While the button is held, pressed is emitted again after 300 ms and then every 60 ms, so
        // holding it for a second scrolls about 13 steps.
        setAutoRepeat(true);
        setAutoRepeatDelay(300);
        setAutoRepeatInterval(60);
        setFixedSize(width, ToolOptionsBar::rowHeight);
    }
    static constexpr int width = 18;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = ThemeService::instance().theme();
        QPainter painter(this);
        painter.fillRect(rect(), kitColor(this, theme.panelBackground));
        // A hairline on the side the row runs under.
        painter.fillRect(towardsEnd_ ? QRect(0, 6, 1, height() - 12) : QRect(width - 1, 6, 1, height() - 12),
            kitColor(this, theme.separator));
        const QColor ink = kitColor(this, isDown() || underMouse() ? theme.primaryText : theme.secondaryText);
        paintTintedIcon(painter, towardsEnd_ ? "chevron.right" : "chevron.left",
            QRectF(width / 2.0 - 6, height() / 2.0 - 6, 12, 12), ink);
    }
    // paintEvent() picks the ink by underMouse(), so entering and leaving must each ask for a
    // repaint, or the old tint would stay.
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    bool towardsEnd_;
};

// The tool's row in its bar. Narrower than the row asks, the row keeps the
// width it asks for, every value whole, and scrolls sideways, by the wheel,
// by the arrows at its cut ends, or to a control that takes the keyboard
// focus: a value shortened to "…" would be hidden where scrolling shows it.
class RowScroller : public QScrollArea {
public:
    // The arrows are children of the scroll area itself, outside its viewport and any layout. They
    // therefore stay put while the row moves beneath them, and resizeEvent() has to place them by
    // hand.
    explicit RowScroller(QWidget* parent)
        : QScrollArea(parent)
        , back_(new RowEndArrow(false, this))
        , forward_(new RowEndArrow(true, this))
    {
        setObjectName(QStringLiteral("toolOptionsScroll"));
        // The row's controls take the keyboard, not the area around them.
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        // Hidden, the horizontal bar still holds the range and position; the wheel, the arrows and
        // syncArrows() all work through it.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(ToolOptionsBar::rowHeight);
        viewport()->setAutoFillBackground(false);
        const auto step = [this](int direction) {
            QScrollBar* bar = horizontalScrollBar();
            // A quarter of the visible width, but at least 24 pixels: 400 gives steps of 100, 80
            // gives 24. QScrollBar clamps the value, so the last step simply stops at the end.
            bar->setValue(bar->value() + direction * std::max(24, viewport()->width() / 4));
        };
        // Held down, an arrow repeats its press.
        connect(back_, &QAbstractButton::pressed, this, [step] { step(-1); });
        connect(forward_, &QAbstractButton::pressed, this, [step] { step(1); });
        connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { syncArrows(); });
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncArrows(); });
        syncArrows();
    }

    QAbstractButton* backArrow() const { return back_; }
    QAbstractButton* forwardArrow() const { return forward_; }

    // The scroll area takes ownership of the row. Because widgetResizable stays off, it does not
    // fit the row to the viewport; fitRow() does, here, on each resize and on each layout request
    // of the row.
    void setRow(QWidget* row)
    {
        setWidget(row);
        row->installEventFilter(this);
        fitRow();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        back_->move(0, 0);
        forward_->move(width() - RowEndArrow::width, 0);
        fitRow();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Posted when something inside the row changes the size it needs, such as a piece being
        // shown or another page becoming current.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) fitRow();
        return QScrollArea::eventFilter(watched, event);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        // The row runs one way only: either wheel direction scrolls it.
        QScrollBar* bar = horizontalScrollBar();
        if (bar->maximum() <= 0) {
            // With nothing to scroll, the event is left for the parent widget.
            event->ignore();
            return;
        }
        const QPoint delta = event->angleDelta();
        // The larger axis wins, and the vertical one on a tie. A usual wheel notch of 120 towards
        // the user arrives as -120 and moves the row 60 pixels towards its end.
        const int amount = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        bar->setValue(bar->value() - amount / 2);
        event->accept();
    }

private:
    void fitRow()
    {
        QWidget* row = widget();
        if (!row) return;
        const int room = viewport()->width();
        // A row asking for 420 in a viewport of 300 gets 420 and can scroll by 120; in a viewport
        // of 500 it is stretched to 500, the range is empty and both arrows hide.
        const int width = std::max(room, row->sizeHint().width());
        if (row->size() != QSize(width, viewport()->height())) row->resize(width, viewport()->height());
        syncArrows();
    }
    void syncArrows()
    {
        const QScrollBar* bar = horizontalScrollBar();
        back_->setVisible(bar->value() > bar->minimum());
        forward_->setVisible(bar->value() < bar->maximum());
        // The viewport is a sibling of the arrows, so they are raised to stay on top of it.
        back_->raise();
        forward_->raise();
    }

    RowEndArrow* back_;
    RowEndArrow* forward_;
};

} // namespace

// One kept row: its widget, the pieces that show only on tilemap layers and
// the watches of the bar's own pieces.
struct ToolOptionsBar::Page {
    // Not owned by the Page: dropPages() deletes it, after clearing the watches whose handlers use
    // widgets inside it.
    QWidget* widget = nullptr;
    std::vector<QWidget*> tilemapOnly;
    std::vector<ScopedConnection> watches;
};

ToolOptionsBar::ToolOptionsBar(
    FocusHolder& focus, const ToolOptionsRowRegistry& rows, AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , focus_(focus)
    , rows_(rows)
    , settings_(settings)
{
    setObjectName(QStringLiteral("toolOptionsBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One pixel more than the row, for the line along the bottom edge.
    setFixedHeight(rowHeight + 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    row_ = themedFill(this, &AppTheme::panelBackground);
    row_->setFixedHeight(rowHeight);
    column->addWidget(row_);
    QWidget* bottomLine = themedFill(this, &AppTheme::separator);
    bottomLine->setFixedHeight(1);
    column->addWidget(bottomLine);

    auto* line = new QHBoxLayout(row_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);

    auto* nameHolder = new QWidget(row_);
    auto* nameLayout = new QHBoxLayout(nameHolder);
    nameLayout->setContentsMargins(8, 0, 8, 0);
    name_ = new QLabel(nameHolder);
    name_->setObjectName(QStringLiteral("toolNameLabel"));
    name_->setFixedWidth(nameWidth);
    name_->setAlignment(Qt::AlignCenter);
    name_->setWordWrap(true);
    followTextColor(name_, &AppTheme::secondaryText);
    nameLayout->addWidget(name_);
    line->addWidget(nameHolder);

    QWidget* divider = themedFill(row_, &AppTheme::separator);
    divider->setFixedWidth(1);
    line->addWidget(divider);

    auto* scroller = new RowScroller(row_);
    scroller_ = scroller;
    scrollBack_ = scroller->backArrow();
    scrollForward_ = scroller->forwardArrow();
    auto* contentHolder = new QWidget;
    contentHolder->setAutoFillBackground(false);
    auto* contentLayout = new QHBoxLayout(contentHolder);
    contentLayout->setContentsMargins(8, 0, 8, 0);
    stack_ = new QStackedWidget(contentHolder);
    stack_->setObjectName(QStringLiteral("toolOptionsContent"));
    contentLayout->addWidget(stack_, 0, Qt::AlignLeft);
    contentLayout->addStretch(1);
    scroller->setRow(contentHolder);
    line->addWidget(scroller, 1);
    // Only the shown row counts for the stack's size.
    connect(stack_, &QStackedWidget::currentChanged, this, [this](int) {
        for (int i = 0; i < stack_->count(); ++i) {
            QWidget* page = stack_->widget(i);
            const bool shown = page == stack_->currentWidget();
            page->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        }
        stack_->updateGeometry();
        scroller_->horizontalScrollBar()->setValue(0);
    });

    trailing_ = new QWidget(row_);
    auto* trailingLayout = new QHBoxLayout(trailing_);
    trailingLayout->setContentsMargins(0, 0, 8, 0);
    line->addWidget(trailing_);

    settingsWatch_ = ScopedConnection(settings_.changed, settings_.changed.connect([this](AppSettings::Property p) {
        if (p == AppSettings::Property::showToolInstructions) syncInstructionsButton();
    }));
    focusWatch_ = ScopedConnection(focus_.changed, focus_.changed.connect([this] { follow(focus_.state()); }));
    // Run once by hand, so the bar starts with the document that already has the focus.
    follow(focus_.state());
}

ToolOptionsBar::~ToolOptionsBar()
{
    // Watches go first so that no signal reaches a bar half torn down. session_ is still held
    // here, which keeps the signals they disconnect from alive.
    focusWatch_.reset();
    settingsWatch_.reset();
    sessionWatches_.clear();
    dropPages();
}

QWidget* ToolOptionsBar::currentRow() const
{
    return stack_->currentWidget();
}

void ToolOptionsBar::follow(const std::shared_ptr<EditorSession>& session)
{
    // The same session again keeps its built rows and their scroll position.
    if (session == session_) return;
    // Cleared before session_ is replaced, as that may release the last reference to the old
    // session and the signals it owns.
    sessionWatches_.clear();
    dropPages();
    session_ = session;
    // The button works with the shown document's scheduler and key bindings.
    delete instructions_;
    instructions_ = nullptr;
    if (session_) {
        ToolManager& tools = session_->toolManager();
        auto& current = tools.currentToolProperty();
        sessionWatches_.emplace_back(current.changed, current.changed.connect([this] { showCurrentTool(); }));
        sessionWatches_.emplace_back(
            tools.activeLayerIndex.changed, tools.activeLayerIndex.changed.connect([this] { refreshLayerKind(); }));
        DocumentState& state = session_->document();
        sessionWatches_.emplace_back(state.changed, state.changed.connect([this](DocumentState::Property p) {
            if (p == DocumentState::Property::document || p == DocumentState::Property::hasDocument) refreshLayerKind();
        }));
    }
    // Must be known before showCurrentTool(), which shows or hides the tilemap pieces by it. Being
    // set directly, it emits no activeLayerKindChanged.
    tilemap_ = session_ && ferno::isActiveLayerTilemap(session_->document().document().artwork);
    showCurrentTool();
    syncInstructionsButton();
}

void ToolOptionsBar::dropPages()
{
    // Rows hold references into the session they were built for, so none may outlive a switch to
    // another one. Deleting a widget also takes it out of the stack.
    for (auto& [key, page] : pages_) {
        page->watches.clear();
        delete page->widget;
    }
    pages_.clear();
}

void ToolOptionsBar::showCurrentTool()
{
    if (!session_) {
        fitName(QString());
        // Without a document the stack shows a blank page, kept under emptyRowKey like any other.
        stack_->setCurrentWidget(page(std::nullopt).widget);
        return;
    }
    const std::string name = session_->toolManager().currentTool().name();
    fitName(toQString(name));
    Page& shown = page(toolOptionsRow(name));
    stack_->setCurrentWidget(shown.widget);
    // A page just built has not had its tilemap pieces hidden yet, so this follows each switch.
    syncTilemapPieces();
    // Null when the setting is off, and also during follow(), which has just deleted the button;
    // syncInstructionsButton() then hands the tool to the new one.
    if (instructions_) instructions_->setTool(&session_->toolManager().currentTool());
}

// Builds a row on its first use and returns the kept one afterwards, so its widgets keep their
// state between tool switches. Pages are held by pointer, so the returned reference stays good
// when others are added.
ToolOptionsBar::Page& ToolOptionsBar::page(std::optional<ToolOptionsRow> row)
{
    const int key = row ? int(*row) : emptyRowKey;
    auto it = pages_.find(key);
    if (it == pages_.end()) {
        it = pages_.emplace(key, buildPage(row)).first;
        stack_->addWidget(it->second->widget);
    }
    return *it->second;
}

std::unique_ptr<ToolOptionsBar::Page> ToolOptionsBar::buildPage(std::optional<ToolOptionsRow> row)
{
    auto page = std::make_unique<Page>();
    page->widget = new QWidget;
    page->widget->setObjectName(QStringLiteral("toolOptionsRow"));
    auto* layout = new QHBoxLayout(page->widget);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!row || !session_) return page;
    layout->setSpacing(int(toolOptionsSpacing(*row)));

    ToolManager& tools = session_->toolManager();
    const EditorServices& services = session_->services();
    // The session's own settings are used where it has them, otherwise those given to the bar.
    const ToolOptionsRowContext context {*session_, tools, session_->palettes(), session_->history(),
        services.settings ? *services.settings : settings_, *services.scheduler, *this};

    struct Built {
        QWidget* widget;
        bool divider;
        bool tilemapOnly;
    };
    // Collected before any layout, because whether a divider stays depends on the piece after it.
    std::vector<Built> built;
    for (const ToolOptionsPiece& piece : toolOptionsPieces(*row)) {
        QWidget* widget = nullptr;
        switch (piece.kind) {
        case ToolOptionsPieceKind::settings:
            // Without a registered factory the widget stays null and the piece is left out below.
            if (const ToolOptionsRowFactory* factory = rows_.row(*row)) widget = (*factory)(context);
            break;
        case ToolOptionsPieceKind::ink:
            if (const ToolOptionsRowFactory* factory = rows_.inkRow()) widget = (*factory)(context);
            break;
        case ToolOptionsPieceKind::shortDivider:
            widget = shortDivider(page->widget, piece.padding);
            break;
        case ToolOptionsPieceKind::stampSwitch:
            widget = new TilemapModeSegment(tools.tilemapStampMode, page->widget);
            break;
        case ToolOptionsPieceKind::lassoMode: {
            // Any value other than "free" shows as Contour. The toggle writes the setting and the
            // watch below carries changes made elsewhere back to it; that watch sits in the page,
            // so it ends before the toggle is deleted.
            auto* toggle = SegmentedToggle::binary(
                QStringLiteral("Contour"), QStringLiteral("Free"), tools.lassoMode.get() == "free", page->widget);
            toggle->setObjectName(QStringLiteral("lassoModeToggle"));
            connect(toggle, &SegmentedToggle::selectedChanged, toggle,
                [&tools](int index) { tools.lassoMode.set(index == 0 ? "contour" : "free"); });
            page->watches.emplace_back(tools.lassoMode.changed, tools.lassoMode.changed.connect([toggle, &tools] {
                toggle->setSelected(tools.lassoMode.get() == "free" ? 1 : 0);
            }));
            widget = toggle;
            break;
        }
        // The bar's frame already has the name label and the full-height line, built once in the
        // constructor, so these add nothing to a row.
        case ToolOptionsPieceKind::toolName:
        case ToolOptionsPieceKind::divider:
            break;
        }
        if (widget) built.push_back({widget, piece.kind == ToolOptionsPieceKind::shortDivider, piece.tilemapOnly});
    }
    // A divider stands only between two views: rows that are not built yet
    // leave no stray lines.
    for (std::size_t i = 0; i < built.size(); ++i) {
        // With settings, divider and ink all built, the divider stays. If the ink row has no
        // factory, the divider comes last and is deleted. Only the neighbours' flags are read,
        // never their widgets, which may be gone already.
        const bool keep
            = !built[i].divider || (i > 0 && !built[i - 1].divider && i + 1 < built.size() && !built[i + 1].divider);
        if (!keep) {
            delete built[i].widget;
            continue;
        }
        // A factory may have given its widget another parent; under the page's widget it is
        // deleted together with the row.
        built[i].widget->setParent(page->widget);
        layout->addWidget(built[i].widget, 0, Qt::AlignVCenter);
        if (built[i].tilemapOnly) page->tilemapOnly.push_back(built[i].widget);
    }
    layout->addStretch(1);
    return page;
}

void ToolOptionsBar::refreshLayerKind()
{
    const bool tilemap = session_ && ferno::isActiveLayerTilemap(session_->document().document().artwork);
    // Most document changes leave the layer's kind alone, so listeners hear only of a real switch,
    // and only after the pieces have been updated.
    if (tilemap == tilemap_) return;
    tilemap_ = tilemap;
    syncTilemapPieces();
    emit activeLayerKindChanged(tilemap_);
}

void ToolOptionsBar::syncTilemapPieces()
{
    // Covers the hidden pages too, so a kept row is right when it is shown again.
    for (auto& [key, page] : pages_)
        for (QWidget* widget : page->tilemapOnly) widget->setVisible(tilemap_);
}

void ToolOptionsBar::syncInstructionsButton()
{
    const bool wanted = session_ && settings_.showToolInstructions();
    if (!wanted) {
        delete instructions_;
        instructions_ = nullptr;
        return;
    }
    if (!instructions_) {
        const EditorServices& services = session_->services();
        ShortcutLookup shortcuts = services.shortcuts ? toolShortcutLookup(*services.shortcuts) : ShortcutLookup {};
        instructions_ = new ToolInstructionsButton(*services.scheduler, std::move(shortcuts), trailing_);
        trailing_->layout()->addWidget(instructions_);
    }
    // Runs for a button kept from before as well as for a new one, which has no tool until now.
    instructions_->setTool(&session_->toolManager().currentTool());
}

void ToolOptionsBar::fitName(const QString& text)
{
    // Two lines at most; a name that does not fit shrinks down to 0.85 of
    // the size before it is cut.
    name_->setToolTip(QString());
    QFont font = kitSystemFont(11, QFont::Medium);
    const double smallest = 11 * 0.85;
    bool fits = false;
    // Tries 11, 10.75 and so on down to 9.5, as the next step, 9.25, lies below the limit of 9.35.
    // If none fits, the font stays at 9.5.
    for (double size = 11; size >= smallest - 1e-9 && !fits; size -= 0.25) {
        font.setPointSizeF(size);
        const QFontMetrics metrics(font);
        // The height of 1000 leaves room to wrap freely, so the result tells how many lines the
        // text needs; its width exceeds nameWidth when a single word is too long to wrap.
        const QRect needed = metrics.boundingRect(QRect(0, 0, nameWidth, 1000), Qt::TextWordWrap, text);
        fits = needed.height() <= 2 * metrics.lineSpacing() && needed.width() <= nameWidth;
    }
    name_->setFont(font);
    name_->setText(text);
    // Still too wide (one long word in a wide face): the frame widens to the
    // word rather than cutting it.
    int widest = nameWidth;
    // One spare pixel is added to each word's width: 71 becomes 72, if that is above nameWidth. A
    // name that failed only by its number of lines keeps nameWidth.
    if (!fits) {
        const QFontMetrics metrics(font);
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.horizontalAdvance(word) + 1);
    }
    // Set on every call, so the label narrows again after a tool with a long name.
    name_->setFixedWidth(widest);
}

} // namespace ferno
