#include "ui/home/WhatsNewBlock.h"

#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/PlainLabel.h"
#include "ui/kit/RoundedBox.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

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
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, kitColor(parent, kitTheme().separator));
    line->setPalette(palette);
    return line;
}

void clearLayout(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) delete w;
        delete item;
    }
}

QString versionLabel(const ReleaseEntry& entry) { return QStringLiteral("v") + QString::fromStdString(entry.version); }

} // namespace

QString releaseDateText(const std::string& date)
{
    const QString text = QString::fromStdString(date);
    // A full date only: four-digit year, month and day, nothing after.
    const QDate day = text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
    if (!day.isValid()) return text;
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
    link_->setIcon(QIcon(tintedPanelIcon("arrow.up.right", theme.minorIconSize + 2, devicePixelRatioF(),
        kitColor(this, theme.secondaryText))));
    link_->setToolTip(QStringLiteral("Open ") + QString::fromStdString(host_) + QStringLiteral("/release-notes"));
    connect(link_, &QPushButton::clicked, this, [this] {
        // Only ever an https page on the configured host.
        if (const auto url = webServiceUrl(host_, "/release-notes"); url && openPage_) openPage_(QString::fromStdString(*url));
    });
    heading->addWidget(link_);
    column->addLayout(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("whatsNewList"));
    scroll->setFrameShape(QFrame::NoFrame);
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

    watch_ = ScopedConnection(store_.changed, store_.changed.connect([this] { refresh(); }));
    refresh();
}

void WhatsNewBlock::refresh()
{
    clearLayout(list_);
    QWidget* content = list_->parentWidget();
    const AppTheme theme = kitTheme();
    const auto& releases = store_.releases();
    if (releases.empty()) {
        auto* placeholder = webText(std::string(whatsNewPlaceholder(store_.state())), theme.captionFont, theme.secondaryText, content);
        placeholder->setObjectName(QStringLiteral("whatsNewPlaceholder"));
        list_->addWidget(placeholder);
        list_->addStretch(1);
        return;
    }
    for (std::size_t i = 0; i < releases.size(); ++i) {
        if (i > 0) list_->addWidget(separatorLine(content));
        auto* entry = new QWidget(content);
        auto* stack = new QVBoxLayout(entry);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        auto* version = webText({}, theme.headingFont, i == 0 ? theme.primaryText : theme.secondaryText, entry);
        version->setText(versionLabel(releases[i]));
        version->setObjectName(QStringLiteral("releaseVersion"));
        stack->addWidget(version);
        for (const auto& item : releases[i].items) {
            auto* line = webText(item, theme.captionFont, theme.secondaryText, entry);
            line->setObjectName(QStringLiteral("releaseItem"));
            line->setWordWrap(true);
            // At most two lines; the rest is cut.
            line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2);
            line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            stack->addWidget(line);
        }
        list_->addWidget(entry);
    }
    list_->addStretch(1);
}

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

void ReleaseNotesBody::refresh()
{
    clearLayout(list_);
    const AppTheme theme = kitTheme();
    const auto& releases = store_.releases();
    if (releases.empty()) {
        auto* placeholder = webText(std::string(releaseNotesDialogPlaceholder(store_.state())), theme.captionFont,
            theme.secondaryText, this);
        placeholder->setObjectName(QStringLiteral("releaseNotesPlaceholder"));
        list_->addWidget(placeholder);
        return;
    }
    const std::size_t shown = releaseNotesDialogShownCount(releases.size(), showAll_);
    for (std::size_t i = 0; i < shown; ++i) {
        auto* entry = new QWidget(this);
        entry->setObjectName(QStringLiteral("releaseEntry"));
        auto* stack = new QVBoxLayout(entry);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(6);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* version = webText({}, theme.headingFont, theme.primaryText, entry);
        version->setText(versionLabel(releases[i]));
        row->addWidget(version);
        auto* date = webText({}, theme.captionFont, theme.secondaryText, entry);
        date->setText(releaseDateText(releases[i].date));
        date->setObjectName(QStringLiteral("releaseDate"));
        row->addWidget(date);
        row->addStretch(1);
        stack->addLayout(row);
        for (const auto& item : releases[i].items) {
            auto* line = webText(item, theme.captionFont, theme.secondaryText, entry);
            line->setWordWrap(true);
            stack->addWidget(line);
        }
        stack->addWidget(separatorLine(entry));
        list_->addWidget(entry);
    }
    if (releaseNotesDialogOffersOlder(releases.size(), showAll_)) {
        auto* older = new QPushButton(QStringLiteral("Show Older Releases"), this);
        older->setObjectName(QStringLiteral("showOlderReleases"));
        older->setFlat(true);
        older->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; }")
                                 .arg(kitColor(this, theme.secondaryText).name(QColor::HexArgb)));
        connect(older, &QPushButton::clicked, this, [this] {
            showAll_ = true;
            // Rebuilt after the click returns: the button goes with it.
            QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
        });
        list_->addWidget(older, 0, Qt::AlignLeft);
    }
    list_->addStretch(1);
}

} // namespace ferno
