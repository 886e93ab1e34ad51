/*
 * Builds the shell of a preset browser: search field, two tabs, scrolling list and footer, along
 * with the fonts, colours and card that rows share. The stored tab is read once at construction;
 * later a search edit or a tab change updates the frame's own state and then calls onChanged, and
 * the owner can answer by reading searchText() and tab() and passing new widgets to
 * setListWidgets(). A click on a tab also writes the choice to the defaults, while setTab() called
 * from code does not.
 */
#include "ui/panels/browsers/PresetBrowserFrame.h"

#include "libraries/browse/BrowserSearch.h"
#include "ui/kit/BrowserChrome.h"
#include "ui/kit/KitStyle.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ferno {

namespace {

// The list's background, with the separator line along its top edge.
class BrowserList : public QScrollArea {
public:
    BrowserList(bool onTabFill, QWidget* parent) : QScrollArea(parent), onTabFill_(onTabFill)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The painter sits in its own block so that it has ended before the base class handles
            // the event; Qt allows one active painter on a widget at a time.
            QPainter p(viewport());
            const AppTheme theme = kitTheme();
            p.fillRect(viewport()->rect(),
                onTabFill_ ? kitColor(this, theme.tabActiveFill) : kitColor(this, theme.controlFill, 0.5));
        }
        QScrollArea::paintEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        // The line is outside the scroll area's layout, so its width has to follow by hand.
        line_.setGeometry(0, 0, width(), 1);
    }

public:
    // A member and a child widget at once: it is destroyed before the base class, and so leaves
    // the child list before Qt would delete the children.
    QWidget line_ {this};

private:
    bool onTabFill_;
};

} // namespace

QFont browserRowNameFont(bool chosen) { return kitSystemFont(11, chosen ? QFont::DemiBold : QFont::Normal); }

QFont browserRowDetailFont()
{
    QFont f = kitMonospacedFont();
    f.setPointSizeF(8);
    return f;
}

QColor browserFavoriteColor() { return {255, 149, 0}; }

void paintBrowserRowCard(QPainter& painter, const QWidget* row, bool chosen)
{
    const AppTheme theme = kitTheme();
    QPainterPath card;
    card.addRoundedRect(QRectF(row->rect()), 4, 4);
    painter.fillPath(card, chosen ? kitColor(row, theme.accent, 0.2) : kitColor(row, theme.primaryText, 0.03));
}

BrowserDoneButton::BrowserDoneButton(std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , action_(std::move(action))
{
    setObjectName(QStringLiteral("browserDone"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(QFontMetrics(font()).horizontalAdvance(QStringLiteral("Done")) + 24 + 4, 22);
}

void BrowserDoneButton::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.fillPath(shape, kitColor(this, theme.accent));
    paintBevelStroke(p, this, QRectF(rect()), 5, false);
    p.setFont(kitSystemFont(10, QFont::DemiBold));
    p.setPen(kitColor(this, theme.onAccent));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Done"));
}

void BrowserDoneButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The action runs on a left release inside the button, so a press can be taken back by sliding
    // off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_) action_();
}

QLabel* browserSectionHeader(const QString& title, QWidget* parent)
{
    auto* label = new QLabel(title, parent);
    label->setObjectName(QStringLiteral("browserSectionHeader"));
    label->setFont(kitSystemFont(10, QFont::Bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kitColor(label, kitTheme().secondaryText));
    label->setPalette(palette);
    label->setContentsMargins(10, 4, 10, 0);
    return label;
}

// The initialisers depend on the order of the members in the class: options_ comes before the
// search field that reads its placeholder, and content_ before the list layout built on it.
PresetBrowserFrame::PresetBrowserFrame(Options options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
    , searchField_(new BrowserSearchField(options_.placeholder, true, this))
    , browse_(new BrowserTab(QStringLiteral("Browse"), false, this))
    , library_(new BrowserTab(QStringLiteral("Library"), false, this))
    , content_(new QWidget)
    , list_(new QVBoxLayout(content_))
    , header_(new QHBoxLayout)
    , footer_(new QHBoxLayout)
{
    tab_ = BrowserTabState::read(options_.defaults, options_.tabKey).stored;
    auto* column = new QVBoxLayout(this);
    column_ = column;
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);

    header_->setSpacing(6);
    header_->setContentsMargins(0, 0, 0, 0);
    header_->addWidget(searchField_, 1);
    column->addLayout(header_);

    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(16, 0, 16, 0);
    tabs->setSpacing(4);
    tabs->addWidget(browse_);
    tabs->addWidget(library_);
    tabs->addStretch(1);
    column->addLayout(tabs);

    auto* scroll = new BrowserList(options_.listOnTabFill, this);
    scroll_ = scroll;
    scroll->line_.setAutoFillBackground(true);
    QPalette linePalette = scroll->line_.palette();
    linePalette.setColor(QPalette::Window, kitColor(this, kitTheme().separator));
    scroll->line_.setPalette(linePalette);
    content_->setAutoFillBackground(false);
    list_->setContentsMargins(options_.listPadding);
    list_->setSpacing(options_.listSpacing);
    // The stretch at the end takes the spare height, which keeps a short list at the top.
    list_->addStretch(1);
    scroll_->setWidget(content_);
    column->addWidget(scroll_, 1);
    // The tabs sit over the list's top line.
    column->setSpacing(0);
    tabs->setContentsMargins(16, 0, 16, 0);
    scroll_->setContentsMargins(0, 0, 0, 0);
    scroll->line_.raise();

    column->addWidget(kitSeparatorLine(this));
    footer_->setContentsMargins(12, 12, 12, 12);
    footer_->setSpacing(12);
    column->addLayout(footer_);

    // The frame changes first and the value is stored after it, so onChanged runs before the
    // defaults hold the new tab.
    const auto pick = [this](std::int64_t tab) {
        setTab(tab);
        BrowserTabState::store(options_.defaults, options_.tabKey, tab);
    };
    connect(browse_, &BrowserTab::clicked, this, [pick] { pick(0); });
    connect(library_, &BrowserTab::clicked, this, [pick] { pick(1); });
    connect(searchField_, &BrowserSearchField::searchTextChanged, this, [this](const QString& text) {
        search_ = text;
        if (onChanged) onChanged();
    });
    // The marks are set directly rather than through setTab(), so restoring the stored tab does
    // not call onChanged.
    const BrowserTabState state {tab_};
    browse_->setActive(state.browseMarked());
    library_->setActive(state.libraryMarked());
}

std::vector<QString> PresetBrowserFrame::sectionTitles() const
{
    std::vector<QString> out;
    for (QLabel* l : shownInList<QLabel>(QStringLiteral("browserSectionHeader"))) out.push_back(l->text());
    return out;
}

void PresetBrowserFrame::addBelowList(QWidget* widget)
{
    // The index is looked up at each call, so of two widgets added this way the later one sits
    // nearer the list.
    column_->insertWidget(column_->indexOf(scroll_) + 1, widget);
}

// onChanged is called even if the tab is already the current one.
void PresetBrowserFrame::setTab(std::int64_t tab)
{
    tab_ = tab;
    const BrowserTabState state {tab_};
    browse_->setActive(state.browseMarked());
    library_->setActive(state.libraryMarked());
    if (onChanged) onChanged();
}

void PresetBrowserFrame::setListWidgets(const std::vector<QWidget*>& widgets)
{
    const auto kept
        = [&widgets](const QWidget* w) { return std::find(widgets.begin(), widgets.end(), w) != widgets.end(); };
    // takeAt() hands over the layout item but not its widget, so the item is deleted here and the
    // widget is dealt with apart. Old widgets are hidden at once, which takes them out of
    // shownInList(), and deleted later, as one of them may be running the click that led here. The
    // stretch has no widget.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* w = item->widget(); w && !kept(w)) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (QWidget* w : widgets) {
        // A new parent hides the widget, and a hidden one loses the pointer.
        if (w->parentWidget() != content_) w->setParent(content_);
        list_->addWidget(w);
        w->show();
    }
    list_->addStretch(1);
}

void PresetBrowserFrame::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = options_.isPanel ? 0 : 6;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(shape, kitColor(this, theme.elevatedSurface));
    if (!options_.isPanel) p.strokePath(shape, QPen(kitColor(this, theme.border), 1));
}

} // namespace ferno
