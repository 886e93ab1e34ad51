/*
 * Shows a window's open documents as a row of tabs beside a home button, and moves the window when
 * its empty part is dragged. Changes in the tab manager or in a watched document lead to rebuild,
 * which matches views to tabs by id, fills in their values and ends in layoutRow. That step alone
 * decides widths, which tabs are in sight, and where the overflow controls and the ghost tab go.
 * Scrolling, resizing and ghost changes go straight to layoutRow. The first shown index and the id
 * of the active tab last brought into sight carry the scroll position from one layout to the next.
 */
#include "ui/window/DocumentTabStrip.h"

#include "base/NotificationCenter.h"
#include "docking/TabStripGeometry.h"
#include "documents/DocumentState.h"
#include "documents/TabManager.h"
#include "documents/TabThumbnailCache.h"
#include "editor/SplitPanes.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/window/DocumentTabView.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <map>

namespace ferno {

namespace {

constexpr int homeWidth = 34;
constexpr int shapeHeight = 30;
constexpr int rowSpacing = 8; // separator, home button and tab row
constexpr int trailingPadding = 8;
// 1 + 8 + 34 + 8 = 51, the left edge of the first tab in sight; the leading 1 is the line
// paintEvent draws down the left side.
constexpr int rowLeft = 1 + rowSpacing + homeWidth + rowSpacing;
constexpr int overflowButtonWidth = 22;
// The two arrows and the list button, with a gap before them.
constexpr int overflowWidth = rowSpacing + 3 * overflowButtonWidth;

// Both rebuild and tabTitles filter by this test, and they must agree: rebuild looks up a title
// for each tab that passes.
bool showsTab(const DocumentTab& tab)
{
    return tab.state && tab.state->hasDocument();
}

} // namespace

// Draws itself as a tab that is active while no document is showing. It asks the strip at paint
// time and watches nothing itself, so rebuild has to repaint it.
class DocumentTabStrip::HomeButton : public QWidget {
public:
    explicit HomeButton(DocumentTabStrip& strip)
        : QWidget(&strip)
        , strip_(strip)
    {
        setToolTip(QStringLiteral("Home — New Artwork"));
        setFixedWidth(homeWidth);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = kitTheme();
        const bool active = strip_.homeIsShowing();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QSizeF shape(homeWidth, shapeHeight);
        painter.fillPath(tabShapePath(shape), kitColor(this, active ? theme.panelBackground : theme.tabInactiveFill));
        strokeTabShapeOpenBottom(painter, shape, kitColor(this, theme.separator), active ? 1 : 0.5);
        // A small house: roof and body, 11 points across.
        const QColor ink = kitColor(this, theme.tabInactiveText);
        // The outline's points are offsets from this centre, with y growing downwards: the roof's
        // tip is 5 above it and the floor 5 below, with the door cut into the floor line.
        const QPointF c(homeWidth / 2.0, shapeHeight / 2.0);
        QPainterPath house;
        house.moveTo(c + QPointF(-5.5, 0.5));
        house.lineTo(c + QPointF(0, -5));
        house.lineTo(c + QPointF(5.5, 0.5));
        house.lineTo(c + QPointF(4, 0.5));
        house.lineTo(c + QPointF(4, 5));
        house.lineTo(c + QPointF(1.3, 5));
        house.lineTo(c + QPointF(1.3, 2));
        house.lineTo(c + QPointF(-1.3, 2));
        house.lineTo(c + QPointF(-1.3, 5));
        house.lineTo(c + QPointF(-4, 5));
        house.lineTo(c + QPointF(-4, 0.5));
        house.closeSubpath();
        painter.fillPath(house, ink);
    }
    // An ignored press would travel on to the strip and start moving the window.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && strip_.onNewTab)
            strip_.onNewTab();
    }

private:
    DocumentTabStrip& strip_;
};

// Where a split pane dragged from another window would become a tab.
class DocumentTabStrip::GhostTab : public QWidget {
public:
    using QWidget::QWidget;
    // Set by layoutRow, which also asks for the repaint; assigning it does not redraw by itself.
    QString title;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = kitTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The shape is inset by 2 at each side, which is why layoutRow makes this widget 4 wider
        // than a tab's share.
        const QRectF shape(2, 0, width() - 4, shapeHeight);
        painter.translate(shape.topLeft());
        const QPainterPath path = tabShapePath(shape.size());
        painter.fillPath(path, kitColor(this, theme.accent, 0.08));
        QPen dashed(kitColor(this, theme.accent, 0.6), 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // Qt measures dashes in pen widths, so dividing by the width of 1.5 gives dashes 4 long
        // and gaps 3 long.
        dashed.setDashPattern({4 / 1.5, 3 / 1.5});
        painter.setPen(dashed);
        painter.drawPath(path);
        painter.setFont(kitSystemFont(12));
        painter.setPen(kitColor(this, theme.tabInactiveText));
        const QRectF text(10, 0, std::max(0.0, shape.width() - 20), shapeHeight);
        painter.drawText(
            text, Qt::AlignCenter, QFontMetricsF(painter.font()).elidedText(title, Qt::ElideRight, text.width()));
    }
};

// An arrow or the list button at the strip's right end.
class DocumentTabStrip::OverflowButton : public QAbstractButton {
public:
    OverflowButton(const char* icon, const QString& name, const QString& tip, QWidget* parent)
        : QAbstractButton(parent)
        , icon_(icon)
    {
        setObjectName(name);
        setToolTip(tip);
        // Scrolling the tabs by mouse leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(overflowButtonWidth, shapeHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = kitTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Disabled is tested first, so an arrow with nowhere to go stays faint even under the
        // pointer.
        const QColor ink = !isEnabled() ? kitColor(this, theme.tabInactiveText, 0.35)
            : isDown() || underMouse()  ? kitColor(this, theme.primaryText)
                                        : kitColor(this, theme.tabInactiveText);
        paintTintedIcon(painter, icon_, QRectF(width() / 2.0 - 6, height() / 2.0 - 6, 12, 12), ink);
    }
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        // The ink depends on the pointer being over the button, so entering and leaving each need
        // a repaint.
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    // Not copied, so the name must live as long as the button; the strip passes string literals.
    const char* icon_;
};

DocumentTabStrip::DocumentTabStrip(TabManager& tabs, NotificationCenter& center, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , tabs_(tabs)
    , center_(center)
    , scheduler_(scheduler)
{
    setFixedHeight(stripHeight);
    setMinimumWidth(200);
    home_ = new HomeButton(*this);
    ghost_ = new GhostTab(this);
    ghost_->hide();
    scrollBack_ = new OverflowButton(
        "chevron.left", QStringLiteral("scrollTabsBack"), QStringLiteral("Show Earlier Tabs"), this);
    scrollOn_
        = new OverflowButton("chevron.right", QStringLiteral("scrollTabsOn"), QStringLiteral("Show Later Tabs"), this);
    allTabs_ = new OverflowButton("chevron.down", QStringLiteral("allTabs"), QStringLiteral("All Tabs"), this);
    connect(scrollBack_, &QAbstractButton::clicked, this, [this] { scrollTabs(-1); });
    connect(scrollOn_, &QAbstractButton::clicked, this, [this] { scrollTabs(1); });
    connect(allTabs_, &QAbstractButton::clicked, this, [this] { showAllTabs(); });
    for (QWidget* control :
        {static_cast<QWidget*>(scrollBack_), static_cast<QWidget*>(scrollOn_), static_cast<QWidget*>(allTabs_)})
        control->hide();
    allTabsMenu_ = new DropdownPresenter(scheduler_, this);
    // A change in the set of tabs needs new state watches, made before the rebuild. Forgetting the
    // kept tab makes the next layout bring the active one into sight again; other changes leave a
    // scroll by hand alone.
    tabsWatch_ = ScopedConnection(tabs_.changed, tabs_.changed.connect([this](TabManager::Property p) {
        if (p == TabManager::Property::tabs) {
            watchStates();
            keptInSight_.reset();
        }
        rebuild();
    }));
    notices_.push_back(center_.observe(std::string(splitPaneDragMovedNotification), [this](const Notification& n) {
        const auto inTabBar = n.info<bool>(std::string(splitKey::inTabBar));
        const auto title = n.info<std::string>(std::string(splitKey::title));
        // A notice without both entries leaves the ghost as it is.
        if (!inTabBar || !title) return;
        // The window the pane is dragged from shows no ghost of it.
        if (const auto tabID = n.info<Uuid>(std::string(splitKey::tabID)); tabID && tabs_.tab(*tabID)) {
            setGhostTitle(std::nullopt);
            return;
        }
        setGhostTitle(*inTabBar ? std::optional<QString>(QString::fromStdString(*title)) : std::nullopt);
    }));
    notices_.push_back(center_.observe(
        std::string(splitPaneDragEndedNotification), [this](const Notification&) { setGhostTitle(std::nullopt); }));
    // The signals report later changes only, so the tabs that already exist are taken in here,
    // once the home button, ghost and overflow controls that layoutRow touches have been created.
    watchStates();
    rebuild();
}

DocumentTabStrip::~DocumentTabStrip()
{
    // The callbacks capture this strip, so they are disconnected while its members still exist,
    // and the document watches go before the states they were made on.
    notices_.clear();
    stateWatches_.clear();
    watchedStates_.clear();
    tabsWatch_ = {};
}

QWidget* DocumentTabStrip::homeButton() const
{
    return home_;
}
QWidget* DocumentTabStrip::ghostTab() const
{
    return ghost_;
}
QWidget* DocumentTabStrip::scrollBackButton() const
{
    return scrollBack_;
}
QWidget* DocumentTabStrip::scrollOnButton() const
{
    return scrollOn_;
}
QWidget* DocumentTabStrip::allTabsButton() const
{
    return allTabs_;
}

bool DocumentTabStrip::homeIsShowing() const
{
    // No tabs at all counts as home, and so does an active tab without a document. Tabs with none
    // of them active do not.
    if (tabs_.tabs().empty()) return true;
    const DocumentTab* active = tabs_.activeTab();
    return active && (!active->state || !active->state->hasDocument());
}

void DocumentTabStrip::watchStates()
{
    // The old connections are dropped before the states they belong to.
    stateWatches_.clear();
    watchedStates_.clear();
    for (const DocumentTab& tab : tabs_.tabs()) {
        if (!tab.state) continue;
        watchedStates_.push_back(tab.state);
        DocumentState& state = *tab.state;
        stateWatches_.emplace_back(state.changed, state.changed.connect([this](DocumentState::Property p) {
            using P = DocumentState::Property;
            // These are the properties that decide whether a tab shows, its title and its unsaved
            // mark. The handler calls rebuild and not watchStates, which would remove the
            // connection being run.
            if (p == P::isDirty || p == P::documentName || p == P::fileURL || p == P::hasDocument) rebuild();
        }));
    }
}

namespace {

// Each shown tab's title: the document's name, or, where two tabs share
// it, the name of the file (with its extension) it came from, and then its
// folder too.
std::map<Uuid, QString> tabTitles(const TabManager& tabs)
{
    std::map<Uuid, std::string> titles;
    std::map<std::string, int> uses;
    for (const DocumentTab& tab : tabs.tabs()) {
        if (!showsTab(tab)) continue;
        // The assignment yields the stored title, which then serves as the key, so one line
        // records the title and counts its use.
        ++uses[titles[tab.id] = tab.state->displayName()];
    }
    // The ids come from the shown tabs, so the lookup finds a tab with a state. A document's own
    // file is preferred to the picture it was opened from; with neither, its title stays as it is.
    const auto source = [&tabs](const Uuid& id) -> std::optional<std::filesystem::path> {
        const DocumentState& state = *tabs.tab(id)->state;
        return state.fileURL() ? state.fileURL() : state.openedPicture();
    };
    // Two tabs called Cat from a/Cat.png and b/Cat.png both become Cat.png in pass 0, still clash,
    // and get their folders a and b added in pass 1. Had the files been Cat.png and Cat.gif, pass
    // 0 would have settled it. A title that differs from the file's stem skips pass 0 and can get
    // just the folder.
    for (const int pass : {0, 1}) {
        std::map<std::string, int> next;
        for (auto& [id, title] : titles) {
            const auto file = source(id);
            if (uses[title] > 1 && file) {
                if (pass == 0 && file->stem().string() == title)
                    title = file->filename().string();
                else if (pass == 1)
                    title += " \u2014 " + file->parent_path().filename().string();
            }
            // Counted into a separate map because the test above must see the counts from before
            // this pass; otherwise the second of two equal titles could look unique after the
            // first was changed.
            ++next[title];
        }
        uses = std::move(next);
    }
    std::map<Uuid, QString> out;
    for (const auto& [id, title] : titles) out.emplace(id, QString::fromStdString(title));
    return out;
}

} // namespace

void DocumentTabStrip::rebuild()
{
    // Views are kept by tab id, so a tab keeps its hover while the strip
    // changes around it. A view whose tab left goes later: the change may
    // come from inside one of its own handlers.
    std::map<Uuid, DocumentTabView*> byId;
    for (DocumentTabView* view : views_) byId.emplace(view->values().id, view);
    std::vector<DocumentTabView*> next;
    const std::optional<Uuid>& activeID = tabs_.activeTabID();
    const DocumentTab* active = tabs_.activeTab();
    // The split partner is stored on the active tab, so without an active tab there is no split
    // either.
    const std::optional<Uuid> split = active ? active->splitTabID : std::nullopt;
    // With a split, the tab of the pane that has the keyboard is the one
    // drawn as current.
    std::optional<Uuid> shownID = activeID;
    if (const DocumentTab* partner = split ? tabs_.tab(*split) : nullptr;
        partner && partner->state && tabs_.focusedDocumentID() == partner->state->id())
        shownID = partner->id;
    const std::map<Uuid, QString> titles = tabTitles(tabs_);
    for (const DocumentTab& tab : tabs_.tabs()) {
        if (!showsTab(tab)) continue;
        DocumentTabView* view = nullptr;
        if (auto it = byId.find(tab.id); it != byId.end()) {
            view = it->second;
            // What is left in the map after the loop are the views whose tabs are gone.
            byId.erase(it);
        } else {
            view = new DocumentTabView(center_, scheduler_, this);
            // The handlers outlive this loop and the tab reference, so they keep the id and look
            // the tab up when called.
            const Uuid id = tab.id;
            view->onSelect = [this, id] { tabs_.selectTab(id); };
            view->onClose = [this, id] {
                if (onCloseTab) onCloseTab(id);
            };
            view->onReorder = [this](const Uuid& moved, const Uuid& target) { tabs_.moveTab(moved, target); };
            view->holdsTab = [this](const Uuid& tabID) { return tabs_.tab(tabID) != nullptr; };
            view->thumbnail = [this, id](int side) -> std::shared_ptr<const TabThumbnail> {
                const DocumentTab* tab = tabs_.tab(id);
                if (!tab || !tab->state) return nullptr;
                return TabThumbnailCache::shared().thumbnail(tabs_.registry(), tab->state->id(), side);
            };
            // Qt keeps a child hidden if it is created after its parent was shown; layoutRow hides
            // it again if it does not fit.
            view->show();
        }
        // Starting from the view's present values keeps the width and tab count that layoutRow set
        // earlier.
        DocumentTabValues values = view->values();
        values.id = tab.id;
        values.stateID = tab.state->id();
        values.title = titles.at(tab.id);
        values.isDirty = tab.state->isDirty();
        values.isActive = shownID && *shownID == tab.id;
        // Both halves of the split carry this mark, while isActive goes to the one with the
        // keyboard.
        values.isInActiveSplit = split && (tab.id == *activeID || tab.id == *split);
        view->setValues(values);
        next.push_back(view);
    }
    // Its actions stay: one of them may be running (the close that removed
    // the tab); hidden, the view takes no more input.
    for (auto& [id, view] : byId) {
        view->hide();
        view->deleteLater();
    }
    // Must precede layoutRow, which works on this list; its order is the tab manager's order.
    views_ = std::move(next);
    layoutRow();
    home_->update();
    update();
}

void DocumentTabStrip::layoutRow()
{
    const bool homeActive = homeIsShowing();
    // The active button reaches the bottom edge and covers the strip's bottom line; the inactive
    // one sits 1 higher and leaves the line visible.
    home_->setGeometry(1 + rowSpacing, stripHeight - shapeHeight - (homeActive ? 0 : 1), homeWidth, shapeHeight);

    const int stripRow = std::max(0, width() - rowLeft - trailingPadding);
    const QFontMetricsF metrics(kitSystemFont(12, QFont::DemiBold));
    std::vector<TabWidthInput> inputs;
    for (DocumentTabView* view : views_)
        inputs.push_back({metrics.horizontalAdvance(view->values().title), view->values().isDirty});
    // A tab keeps a few letters of its title (or its whole width, when
    // less): below that the row is wider than the strip and scrolls by whole
    // tabs.
    const double least = std::ceil(metrics.horizontalAdvance(QStringLiteral("Wwww\u2026"))) + tabStrip::chromeExtra;
    const int gap = int(tabStrip::tabGap);
    double defaultWidth = tabStrip::emptyDefaultWidth;
    std::vector<int> shares;
    // Can run twice, so it starts its list afresh. A share never falls below the smaller of the
    // natural width and the least one: with a least of 70, a given width of 40 becomes 55 for a
    // tab that needs 55, and 70 for one that needs 120. A given 90 stays 90.
    const auto share = [&](int readerWidth) {
        const std::vector<double> widths = tabWidths(inputs, availableTabRowWidth(readerWidth, views_.size()));
        defaultWidth = widths.empty() ? tabStrip::emptyDefaultWidth : widths.front();
        shares.clear();
        for (std::size_t i = 0; i < views_.size(); ++i) {
            const double given = i < widths.size() ? widths[i] : defaultWidth;
            const double natural = i < inputs.size() ? naturalTabWidth(inputs[i], views_.size()) : given;
            shares.push_back(int(std::max(given, std::min(natural, least))));
        }
    };
    // Counts both ends, adding 2 per tab and a gap between neighbours: shares of 100 and 80 span
    // 102 + 82 plus one gap. With no views the last index would wrap around, so callers test for
    // that first.
    const auto span = [&](std::size_t first, std::size_t last) {
        int used = 0;
        for (std::size_t i = first; i <= last; ++i) used += shares[i] + 2 + (i > first ? gap : 0);
        return used;
    };
    // Tried at full width first; room is given up to the overflow controls after the tabs have
    // proved too wide even at their least widths.
    share(stripRow);
    // Tabs out of sight: the arrows and the list button take the strip's
    // right end, and the tabs share what is left.
    overflows_ = !views_.empty() && span(0, views_.size() - 1) > stripRow;
    const int readerWidth = overflows_ ? std::max(0, stripRow - overflowWidth) : stripRow;
    if (overflows_) share(readerWidth);
    const auto fitsFrom = [&](std::size_t first, std::size_t last) { return span(first, last) <= readerWidth; };
    // Tabs may have been closed since the last layout, which can leave the old index past the end.
    firstShown_ = std::min(firstShown_, views_.empty() ? 0 : views_.size() - 1);
    // Scrolled back as far as the last tabs still fill the strip.
    while (firstShown_ > 0 && fitsFrom(firstShown_ - 1, views_.size() - 1)) --firstShown_;
    std::optional<Uuid> activeTab;
    std::size_t activeIndex = 0;
    for (std::size_t i = 0; i < views_.size(); ++i)
        if (views_[i]->values().isActive) {
            activeTab = views_[i]->values().id;
            activeIndex = i;
        }
    // Runs when the active tab differs from the one last brought into sight. If it lies to the
    // left it becomes the first shown; if to the right, tabs are dropped from the left until it
    // fits. The loop stops at the active tab itself, even if that alone is wider than the row.
    if (activeTab && activeTab != keptInSight_) {
        if (activeIndex < firstShown_) firstShown_ = activeIndex;
        while (firstShown_ < activeIndex && !fitsFrom(firstShown_, activeIndex)) ++firstShown_;
    }
    // Remembering it lets later layouts, such as one after a title change, keep a position
    // scrolled to by hand.
    keptInSight_ = activeTab;

    int x = rowLeft;
    bool past = false;
    for (std::size_t i = 0; i < views_.size(); ++i) {
        DocumentTabView* view = views_[i];
        DocumentTabValues values = view->values();
        values.width = shares[i];
        values.tabCount = int(views_.size());
        view->setValues(values);
        // Stays true once set, so the tabs in sight are an unbroken run and a narrow tab is not
        // shown after one that did not fit. The test on x exempts the first tab in sight, which
        // shows even when it is wider than the row.
        past = past || (i >= firstShown_ && x + view->width() > rowLeft + readerWidth && x > rowLeft);
        const bool shown = i >= firstShown_ && !past;
        view->setVisible(shown);
        if (!shown) continue;
        view->move(x, stripHeight - view->height());
        x += view->width() + gap;
    }
    // The active tab lies over its neighbours' outlines.
    for (DocumentTabView* view : views_)
        if (view->values().isActive) view->raise();

    // In a strip 500 wide the row has 500 - 51 - 8 = 441, less 74 for the controls leaves 367. The
    // buttons then start at 51 + 367 + 8 = 426 and end at 492, the trailing padding short of the
    // edge.
    int controlX = rowLeft + readerWidth + rowSpacing;
    for (OverflowButton* control : {scrollBack_, scrollOn_, allTabs_}) {
        control->setVisible(overflows_);
        control->move(controlX, stripHeight - shapeHeight - 1);
        controlX += overflowButtonWidth;
    }
    scrollBack_->setEnabled(firstShown_ > 0);
    // A hidden last view means there are tabs further on. isHidden reports what setVisible was
    // told, so this also holds before the window is on screen, when isVisible would be false for
    // every tab.
    scrollOn_->setEnabled(!views_.empty() && views_.back()->isHidden());

    // At this point x lies just past the last tab in sight, so the ghost appears where the row
    // ends and the real tabs do not move.
    if (ghostTitle_) {
        ghost_->title = *ghostTitle_;
        ghost_->setGeometry(
            x, stripHeight - shapeHeight - 1, (shares.empty() ? int(defaultWidth) : shares.front()) + 4, shapeHeight);
        ghost_->show();
        ghost_->update();
    } else {
        ghost_->hide();
    }
}

void DocumentTabStrip::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // The larger axis wins, vertical on a tie. Its sign alone is used, so one event moves by one
    // tab however large the delta.
    const int step = std::abs(delta.y()) >= std::abs(delta.x()) ? delta.y() : delta.x();
    if (step == 0 || views_.empty()) return;
    // Up or left shows the tabs before, down or right those after.
    scrollTabs(step > 0 ? -1 : 1);
    event->accept();
}

void DocumentTabStrip::scrollTabs(int direction)
{
    // Steps the index by at most one and leaves the rest to layoutRow, which also pulls it back if
    // the last tabs would no longer fill the row.
    if (direction < 0 && firstShown_ > 0)
        --firstShown_;
    else if (direction > 0 && !views_.empty() && views_.back()->isHidden())
        ++firstShown_;
    // A scroll by hand leaves the active tab where it is.
    layoutRow();
}

void DocumentTabStrip::showAllTabs()
{
    if (!allTabsMenu_->mayOpen()) return;
    auto* frame = new StyledMenuFrame(allTabsMenu_->thenDismiss({}));
    for (DocumentTabView* view : views_) {
        StyledMenuItem::Options options;
        options.isChecked = view->values().isActive;
        // Copied, since the view may be gone by the time an item is chosen.
        const Uuid id = view->values().id;
        auto* item = new StyledMenuItem(
            view->values().title,
            [this, id] {
                // Even the current tab, scrolled away, comes into sight.
                keptInSight_.reset();
                tabs_.selectTab(id);
                // Choosing the tab that is already current need not cause a change signal, so the
                // layout is run here as well. The reset above has to come before both calls.
                layoutRow();
            },
            options);
        item->setObjectName(view->values().title);
        frame->addRow(item);
    }
    allTabsMenu_->show(allTabs_, frame);
}

void DocumentTabStrip::setGhostTitle(std::optional<QString> title)
{
    // Move notices keep coming during a drag; an unchanged title skips the layout.
    if (title == ghostTitle_) return;
    ghostTitle_ = std::move(title);
    layoutRow();
}

void DocumentTabStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width can push the active tab out of the row, so it is brought back into sight even
    // after a scroll by hand.
    keptInSight_.reset();
    layoutRow();
}

void DocumentTabStrip::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.fillRect(rect(), kitColor(this, theme.tabBarFill));
    const QColor line = kitColor(this, theme.separator);
    painter.fillRect(QRect(0, height() - 1, width(), 1), line);
    painter.fillRect(QRect(0, 0, 1, height()), line);
}

void DocumentTabStrip::mousePressEvent(QMouseEvent* event)
{
    // Only the empty strip gets here: tabs and the home button keep their presses.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    event->accept();
    // A handler set by the owner takes over the whole move, so neither the system move nor the
    // fallback starts.
    if (onMoveWindow) {
        onMoveWindow();
        return;
    }
    QWindow* handle = window()->windowHandle();
    // The handle is null until the window has a native one, and startSystemMove returns false
    // where the platform cannot do it; both lead to the fallback below.
    if (handle && handle->startSystemMove()) return;
    // No system move (no window manager to ask): the window follows the
    // pointer until the button is released.
    heldAt_ = event->globalPosition().toPoint() - window()->pos();
}

void DocumentTabStrip::mouseMoveEvent(QMouseEvent* event)
{
    // The held offset is set by the fallback alone, so during a system move or with the left
    // button up the event takes its usual course.
    if (!heldAt_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    event->accept();
    // A press at (300, 20) on a window at (200, 10) stores (100, 10); with the pointer at (350,
    // 40) the window goes to (250, 30). Global positions are used because local ones shift along
    // with the window.
    window()->move(event->globalPosition().toPoint() - *heldAt_);
}

void DocumentTabStrip::mouseReleaseEvent(QMouseEvent* event)
{
    // Forgetting the offset ends the fallback move; without it, a later drag that began elsewhere
    // could pick up the old one.
    heldAt_.reset();
    QWidget::mouseReleaseEvent(event);
}

} // namespace ferno
