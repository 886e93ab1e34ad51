/*
 * Builds the update card's content from the dialog state. The returned builder reads the version,
 * history and notes at the moment it runs and turns them into plain-text labels, so later changes
 * to the state don't reach a card already built. The two button callbacks instead keep a reference
 * to that same state and act on it when pressed, so the state has to outlive them. Both end by
 * closing the card or by handing the state to the skip function.
 */
#include "ui/window/UpdateNoticeCard.h"

#include "editor/UpdateCheck.h"
#include "settings/DefaultsStore.h"
#include "ui/kit/KitStyle.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ferno {

namespace {

// Changes a copy of the widget's own palette, so its other roles stay as they were. Without a
// colour group, setColor covers active, inactive and disabled alike, and the text doesn't change
// when the window loses focus.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// The format is set before the text, so QLabel's default guess between plain and rich text never
// sees the string. The colour is a fixed value here and does not follow a later theme change.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // server text is never markup
    label->setText(text);
    label->setWordWrap(true);
    label->setFont(font);
    setTextColor(label, color);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QFont captionFont()
{
    return kitFont(kitTheme().captionFont);
}
QFont smallCaptionFont(QFont::Weight weight = QFont::Normal)
{
    return kitSystemFont(kitTheme().captionFont.size - 1, weight);
}

// The history list's box: controlFill in a rounded rectangle with a
// separator outline.
class HistoryBox : public QScrollArea {
public:
    explicit HistoryBox(QWidget* parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        // The inner widget takes the viewport's width, so long notes wrap. That is what lets the
        // horizontal bar stay off without cutting text.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setMaximumHeight(160);
        viewport()->setAutoFillBackground(false);
    }

protected:
    // A scroll area receives its viewport's paint events here, so the painter must open on the
    // viewport, not on this widget. It is ended before the base class runs, since a device takes
    // one painter at a time.
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme theme = kitTheme();
        painter.setPen(QPen(kitColor(this, theme.separator), 1));
        painter.setBrush(kitColor(this, theme.controlFill));
        // A one-pixel pen is centred on its path. Inset by half a pixel, a 100 pixel wide viewport
        // gets edges at 0.5 and 99.5, and the stroke covers whole pixels 0 to 1 and 99 to 100.
        painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.end();
        QScrollArea::paintEvent(event);
    }
};

QWidget* historyList(const std::vector<UpdateVersionEntry>& rows, QWidget* parent)
{
    const AppTheme theme = kitTheme();
    auto* box = new HistoryBox(parent);
    box->setObjectName(QStringLiteral("updateHistory"));
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(10);
    for (const UpdateVersionEntry& row : rows) {
        auto* entry = new QVBoxLayout;
        entry->setSpacing(2);
        entry->addWidget(plainLabel(QStringLiteral("Version ") + toQString(row.version),
            smallCaptionFont(QFont::DemiBold), kitColor(parent, theme.primaryText), inner));
        // A version without notes gets its heading alone, with no empty label adding height.
        if (!row.notes.empty())
            entry->addWidget(
                plainLabel(toQString(row.notes), smallCaptionFont(), kitColor(parent, theme.secondaryText), inner));
        column->addLayout(entry);
    }
    column->addStretch(1);
    // The scroll area takes ownership of the parentless inner widget here. Its layout must already
    // be installed by now, or Qt would not show it.
    box->setWidget(inner);
    return box;
}

QWidget* noticeBody(const DialogState& dialogs)
{
    const AppTheme theme = kitTheme();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* headline = plainLabel(
        QStringLiteral("Ferno ") + toQString(dialogs.updateAvailableVersion.get()) + QStringLiteral(" is available."),
        captionFont(), kitColor(body, theme.primaryText), body);
    headline->setObjectName(QStringLiteral("updateHeadline"));
    column->addWidget(headline);
    const auto& history = dialogs.updateAvailableHistory.get();
    // The list needs two versions or more. A history of one falls through to the notes, and if
    // those are empty too the headline stands alone.
    if (history.size() >= 2) {
        column->addWidget(plainLabel(QStringLiteral("What\u2019s new since your version:"),
            smallCaptionFont(QFont::DemiBold), kitColor(body, theme.secondaryText), body));
        column->addWidget(historyList(history, body));
    } else if (!dialogs.updateAvailableNotes.get().empty()) {
        auto* notes = plainLabel(
            toQString(dialogs.updateAvailableNotes.get()), captionFont(), kitColor(body, theme.secondaryText), body);
        notes->setObjectName(QStringLiteral("updateNotes"));
        column->addWidget(notes);
    }
    column->addStretch(1);
    return body;
}

} // namespace

CardBuilder updateNoticeCard(UpdateNoticeActions actions)
{
    // Filled in before the builder captures the actions, so the confirm callback can call it
    // without testing for an empty function.
    if (!actions.openPage) actions.openPage = [](const QUrl& page) { QDesktopServices::openUrl(page); };
    return [actions = std::move(actions)](DialogState& dialogs) {
        CardContent content;
        content.body = noticeBody(dialogs);
        FernoDialogOptions& options = content.options;
        options.icon = QStringLiteral("arrow.down.circle");
        options.confirmLabel = QStringLiteral("Download");
        options.maxWidth = 480;
        options.scrollableBody = true;
        options.secondaryLabel = QStringLiteral("Skip This Version");
        // Copies the pointer, so the store must live as long as the card. With no store, skipping
        // just closes the card and nothing is remembered.
        options.onSecondary = [&dialogs, defaults = actions.defaults] {
            if (defaults)
                skipUpdateVersion(dialogs, *defaults);
            else
                dismissCard(DialogCard::updateAvailable, dialogs);
        };
        options.onConfirm = [&dialogs, host = actions.host, open = actions.openPage] {
            // Checked once more as Qt reads it: only HTTPS on the update host.
            const QUrl page(toQString(updateDownloadPage(dialogs, host)), QUrl::StrictMode);
            // QUrl lower-cases the scheme, so a plain comparison is enough there. The host must
            // match whole, not as a suffix, and an address with a user name before the host is
            // refused.
            const bool allowed = page.isValid() && page.scheme() == QLatin1String("https")
                && page.host().compare(toQString(host), Qt::CaseInsensitive) == 0 && page.userInfo().isEmpty();
            if (allowed) open(page);
            // Runs for a refused address too, so the card closes either way.
            dismissCard(DialogCard::updateAvailable, dialogs);
        };
        return content;
    };
}

} // namespace ferno
