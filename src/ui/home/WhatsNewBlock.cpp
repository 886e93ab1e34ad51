/*
 * Builds two scrolling release lists from one store, a batch of rows at a time. In both views
 * refresh() empties the list and resets the build position, then buildMore() adds rows until its
 * height target is met or the releases run out. The position (release, note, open stack, counted
 * height) is kept between calls, so a later call can resume in the middle of a release. Scrolling
 * near the end asks for the next batch, while a store change starts again from refresh().
 */
#include "ui/home/WhatsNewBlock.h"

#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/PlainLabel.h"
#include "ui/kit/RoundedBox.h"

#include <QDate>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ferno {

namespace {

// Text from the web is never rich text.
QLabel* webText(const std::string& text, const ThemeFont& font, const ThemeColor& color, QWidget* parent)
{
    return plainTextLabel(QString::fromStdString(text), kitFont(font), kitColor(parent, color), parent);
}

QWidget* separatorLine(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("releaseSeparator"));
    line->setFixedHeight(1);
    // A plain child widget paints no background by itself; without this the palette colour would
    // not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, kitColor(parent, kitTheme().separator));
    line->setPalette(palette);
    return line;
}

// Empties a list at once. takeAt() hands over the layout item, which does not own its widget, so
// both are deleted. An item that is itself a layout would leave its widgets behind; the lists
// cleared here hold only widgets and stretches at their top level.
void clearLayout(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) delete w;
        delete item;
    }
}

QString versionLabel(const ReleaseEntry& entry)
{
    return QStringLiteral("v") + QString::fromStdString(entry.version);
}

// How far a release list is built past what it has built, in points: twice
// the What's New list's greatest height. Rows are counted at their least
// height (a note of one line), so what is built always fills the view.
constexpr double buildAhead = 700;

double lineHeight(const ThemeFont& font)
{
    return QFontMetrics(kitFont(font)).lineSpacing();
}

// Calls `more` (queued, once the layout has settled) whenever the area is
// scrolled to within a page of its end or its content does not fill it.
void whenNearTheEnd(QScrollArea* area, QObject* context, std::function<void()> more)
{
    QScrollBar* bar = area->verticalScrollBar();
    const auto check = [bar, more = std::move(more)] {
        // With a maximum of 1000 and a page of 350 this fires from value 650 on. Content that fits
        // has a maximum of 0, so the test holds there too and the list goes on filling.
        if (bar->maximum() - bar->value() <= bar->pageStep()) more();
    };
    QObject::connect(bar, &QScrollBar::valueChanged, context, check, Qt::QueuedConnection);
    // New rows change the range, which runs the check again. The chain ends once more than a page
    // lies below the view, or when `more` adds nothing and the range stays as it is.
    QObject::connect(bar, &QScrollBar::rangeChanged, context, check, Qt::QueuedConnection);
}

} // namespace

QString releaseDateText(const std::string& date)
{
    const QString text = QString::fromStdString(date);
    // A full date only: four-digit year, month and day, nothing after.
    const QDate day = text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
    // The length test lets "2024-02-30" through, but it is no real day, so it comes back as it was
    // given. Empty text takes the same way out.
    if (!day.isValid()) return text;
    // The order of month, day and year is fixed by the pattern; the locale supplies the month's
    // name.
    return QLocale().toString(day, QStringLiteral("MMMM d, yyyy"));
}

WhatsNewBlock::WhatsNewBlock(
    ReleaseNotesStore& store, std::string host, std::function<void(const QString&)> openPage, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , host_(std::move(host))
    , openPage_(std::move(openPage))
{
    setObjectName(QStringLiteral("whatsNew"));
    const AppTheme theme = kitTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(0, 0, 0, 0);
    heading->addWidget(webText("What's New", theme.headingFont, theme.secondaryText, this));
    heading->addStretch(1);
    link_ = new QPushButton(this);
    link_->setObjectName(QStringLiteral("releaseNotesLink"));
    link_->setFlat(true);
    link_->setFixedSize(22, 22);
    link_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    link_->setIcon(QIcon(tintedPanelIcon(
        "arrow.up.right", theme.minorIconSize + 2, devicePixelRatioF(), kitColor(this, theme.secondaryText))));
    link_->setToolTip(QStringLiteral("Open ") + QString::fromStdString(host_) + QStringLiteral("/release-notes"));
    // The address is worked out at each click. When none results, or no `openPage` was given, the
    // click does nothing.
    connect(link_, &QPushButton::clicked, this, [this] {
        // Only ever an https page on the configured host.
        if (const auto url = webServiceUrl(host_, "/release-notes"); url && openPage_)
            openPage_(QString::fromStdString(*url));
    });
    heading->addWidget(link_);
    column->addLayout(heading);

    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    scroll->setObjectName(QStringLiteral("whatsNewList"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so notes wrap to it and no sideways scrolling is
    // needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(350);
    scroll->viewport()->setAutoFillBackground(false);
    RoundedBox::Look look;
    look.fill = &AppTheme::contentBackground;
    look.cornerRadius = kitTheme().containerCornerRadius;
    auto* content = new RoundedBox(look, scroll);
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(12, 12, 12, 12);
    list_->setSpacing(8);
    scroll->setWidget(content);
    column->addWidget(scroll);
    whenNearTheEnd(scroll, this, [this] { buildMore(); });

    watch_ = ScopedConnection(store_.changed, store_.changed.connect([this] { refresh(); }));
    // The signal reports later changes only, so the first content is built by hand.
    refresh();
}

void WhatsNewBlock::refresh()
{
    clearLayout(list_);
    // These go back together with the clearing: entryStack_ pointed into a row that is now
    // deleted, and the indexes counted through a list that may have changed.
    nextEntry_ = nextItem_ = 0;
    entryStack_ = nullptr;
    builtHeight_ = 0;
    QWidget* content = list_->parentWidget();
    const AppTheme theme = kitTheme();
    // With no releases a single line stands in, worded by the store's state. A scroll check may
    // still call buildMore() afterwards; its loop then ends at once, as there is no entry to
    // build.
    if (store_.releases().empty()) {
        auto* placeholder = webText(
            std::string(whatsNewPlaceholder(store_.state())), theme.captionFont, theme.secondaryText, content);
        placeholder->setObjectName(QStringLiteral("whatsNewPlaceholder"));
        list_->addWidget(placeholder);
        list_->addStretch(1);
        return;
    }
    // The stretch has to be in place before buildMore(), which inserts each row at count() - 1,
    // just ahead of it.
    list_->addStretch(1);
    buildMore();
}

// Each turn of the loop opens a release if none is open, then either adds one note or closes the
// release. The height is tested between turns, so a batch can stop after any note and the next
// call carries on from there.
void WhatsNewBlock::buildMore()
{
    const auto& releases = store_.releases();
    QWidget* content = list_->parentWidget();
    const AppTheme theme = kitTheme();
    // The target counts from what is already built: if the first batch ends at 709, the next one
    // runs to 1409.
    const double target = builtHeight_ + buildAhead;
    // Rows go before the closing stretch.
    const auto add = [this](QWidget* row) { list_->insertWidget(list_->count() - 1, row); };
    while (builtHeight_ < target && nextEntry_ < releases.size()) {
        const ReleaseEntry& release = releases[nextEntry_];
        if (!entryStack_) {
            // The line stands between releases, so the first has none above it. It counts as its
            // one point plus the list's spacing of 8, so 9.
            if (nextEntry_ > 0) {
                add(separatorLine(content));
                builtHeight_ += 1 + list_->spacing();
            }
            auto* entry = new QWidget(content);
            entryStack_ = new QVBoxLayout(entry);
            entryStack_->setContentsMargins(0, 0, 0, 0);
            entryStack_->setSpacing(2);
            // The newest position, index 0, gets the primary colour and the later ones the
            // secondary. The label is made empty because versionLabel() already gives a QString.
            auto* version
                = webText({}, theme.headingFont, nextEntry_ == 0 ? theme.primaryText : theme.secondaryText, entry);
            version->setText(versionLabel(release));
            version->setObjectName(QStringLiteral("releaseVersion"));
            entryStack_->addWidget(version);
            add(entry);
            // Only the heading is counted here; each note adds its own height below.
            builtHeight_ += lineHeight(theme.headingFont) + list_->spacing();
            nextItem_ = 0;
        }
        if (nextItem_ < release.items.size()) {
            QWidget* entry = entryStack_->parentWidget();
            auto* line = webText(release.items[nextItem_++], theme.captionFont, theme.secondaryText, entry);
            line->setObjectName(QStringLiteral("releaseItem"));
            // Wrapping alone would let a long note grow without limit, so the height is capped in
            // the label's own font metrics.
            line->setWordWrap(true);
            // At most two lines; the rest is cut.
            line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2);
            line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            entryStack_->addWidget(line);
            // One line is counted even where the note takes two, so the count may fall short of
            // the real height but the batch is then larger, not smaller.
            builtHeight_ += lineHeight(theme.captionFont) + entryStack_->spacing();
            continue;
        }
        // No notes are left, so the release is closed and the next turn opens the following one. A
        // release without notes gets its heading and is closed in the same turn.
        entryStack_ = nullptr;
        ++nextEntry_;
    }
}

// `showAll` is held by reference and written when the button is pressed, so the caller's variable
// must live as long as this widget.
ReleaseNotesBody::ReleaseNotesBody(ReleaseNotesStore& store, bool& showAll, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , showAll_(showAll)
{
    setObjectName(QStringLiteral("releaseNotes"));
    list_ = new QVBoxLayout(this);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(12);
    watch_ = ScopedConnection(store_.changed, store_.changed.connect([this] { refresh(); }));
    refresh();
}

// Looks for the nearest enclosing scroll area when shown, since the body may be put into one after
// it is constructed. The flag keeps later shows from connecting the same bar twice; if no area is
// found it stays false and the next show looks again.
void ReleaseNotesBody::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The dialog shows the body in a scroll area; more rows as it scrolls.
    if (watchingScroll_) return;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            watchingScroll_ = true;
            whenNearTheEnd(area, this, [this] { buildMore(); });
            return;
        }
    }
}

void ReleaseNotesBody::refresh()
{
    clearLayout(list_);
    nextEntry_ = nextItem_ = 0;
    entryStack_ = nullptr;
    builtHeight_ = 0;
    insertAt_ = 0;
    const AppTheme theme = kitTheme();
    const auto& releases = store_.releases();
    if (releases.empty()) {
        auto* placeholder = webText(
            std::string(releaseNotesDialogPlaceholder(store_.state())), theme.captionFont, theme.secondaryText, this);
        placeholder->setObjectName(QStringLiteral("releaseNotesPlaceholder"));
        list_->addWidget(placeholder);
        return;
    }
    // The entries go before the button and the closing stretch.
    if (releaseNotesDialogOffersOlder(releases.size(), showAll_)) {
        auto* older = new QPushButton(QStringLiteral("Show Older Releases"), this);
        older->setObjectName(QStringLiteral("showOlderReleases"));
        older->setFlat(true);
        older->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; }")
                                 .arg(kitColor(this, theme.secondaryText).name(QColor::HexArgb)));
        connect(older, &QPushButton::clicked, this, [this] {
            showAll_ = true;
            // Rebuilt after the click returns: the button goes with it.
            QMetaObject::invokeMethod(
                this, [this] { refresh(); }, Qt::QueuedConnection);
        });
        list_->addWidget(older, 0, Qt::AlignLeft);
    }
    list_->addStretch(1);
    buildMore();
}

// Works like the block's buildMore(), with three differences: the number of releases is limited,
// notes wrap in full instead of being cut, and the separator is part of its entry.
void ReleaseNotesBody::buildMore()
{
    const auto& releases = store_.releases();
    // The smaller of the two counts is the bound, so the index stays inside the list whatever the
    // limit is.
    const std::size_t shown = std::min(releases.size(), releaseNotesDialogShownCount(releases.size(), showAll_));
    const AppTheme theme = kitTheme();
    const double target = builtHeight_ + buildAhead;
    while (builtHeight_ < target && nextEntry_ < shown) {
        const ReleaseEntry& release = releases[nextEntry_];
        if (!entryStack_) {
            auto* entry = new QWidget(this);
            entry->setObjectName(QStringLiteral("releaseEntry"));
            entryStack_ = new QVBoxLayout(entry);
            entryStack_->setContentsMargins(0, 0, 0, 0);
            entryStack_->setSpacing(6);
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            auto* version = webText({}, theme.headingFont, theme.primaryText, entry);
            version->setText(versionLabel(release));
            row->addWidget(version);
            auto* date = webText({}, theme.captionFont, theme.secondaryText, entry);
            date->setText(releaseDateText(release.date));
            date->setObjectName(QStringLiteral("releaseDate"));
            row->addWidget(date);
            row->addStretch(1);
            entryStack_->addLayout(row);
            // insertAt_ grows with each entry: the third goes to index 2 and pushes the button and
            // stretch down.
            list_->insertWidget(insertAt_++, entry);
            builtHeight_ += lineHeight(theme.headingFont) + list_->spacing();
            nextItem_ = 0;
        }
        QWidget* entry = entryStack_->parentWidget();
        // A batch that stopped after an entry's last note left its stack open. The next call then
        // comes here with no notes left and adds only the closing separator.
        if (nextItem_ < release.items.size()) {
            auto* line = webText(release.items[nextItem_++], theme.captionFont, theme.secondaryText, entry);
            line->setWordWrap(true);
            entryStack_->addWidget(line);
            builtHeight_ += lineHeight(theme.captionFont) + entryStack_->spacing();
            continue;
        }
        // Every entry, the last included, ends with a separator.
        entryStack_->addWidget(separatorLine(entry));
        builtHeight_ += 1 + entryStack_->spacing();
        // Cleared so the next turn starts a new entry; a stack left set would collect the next
        // release's notes under this heading.
        entryStack_ = nullptr;
        ++nextEntry_;
    }
}

} // namespace ferno
