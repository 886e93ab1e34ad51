/*
 * Shows the settings as a fixed-size window with a tab sidebar, a scrolled page and a footer, and
 * keeps a baseline that Save and Revert work against. Just the selected tab has a page; changing
 * tab deletes the old one and builds the next. The baseline's change signal refreshes the footer's
 * status and buttons. Done, closing and a change of tab commit what the page holds before it goes.
 * Keys come through a filter on the whole application, and default questions are asked as cards in
 * a nested event loop.
 */
#include "ui/settings/SettingsWindow.h"

#include "documents/DocumentState.h"
#include "documents/DocumentStateRegistry.h"
#include "history/BackgroundWorker.h"
#include "history/HistoryDiskStore.h"
#include "history/HistoryManager.h"
#include "history/HistoryUsageMeter.h"
#include "libraries/PaletteManager.h"
#include "settings/AppSettings.h"
#include "settings/SettingsBaseline.h"
#include "shell/KeyCombo.h"
#include "shell/ShortcutManager.h"
#include "text/FontManager.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/FernoDialog.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/QtKeys.h"
#include "ui/kit/ThemeService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ferno {

namespace {

constexpr int sidebarWidth = 180;

// A strip painted in one theme colour.
class ThemedStrip : public QWidget {
public:
    ThemedStrip(ThemeColor AppTheme::*color, QWidget* parent) : QWidget(parent), color_(color) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The member pointer is applied to the current theme at each paint, so the strip keeps no
        // colour that a theme change would leave behind.
        painter.fillRect(rect(), kitColor(this, kitTheme().*color_));
    }

private:
    ThemeColor AppTheme::*color_;
};

// Whether a key typed now goes into a text (a field or a key recorder).
bool typingFocused()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    if (qobject_cast<QLineEdit*>(focus)) return true;
    // A widget without this property gives an invalid QVariant, which reads as false.
    return focus->property("fernoKeyRecorder").toBool();
}

// The program's answers where the caller gave none.
bool cardShowing = false;
// The card asking now, if any.
QPointer<FernoDialog> askingCard;

// A question ("Cancel" and the confirm label, destructive) or a notice
// ("OK" alone) as a card over the window, answered before this returns: a
// nested loop keeps the program live meanwhile. One at a time: asked while
// one shows, a notice is dropped and a question answers no, so a key that
// reaches the window twice cannot stack them.
bool askWithCard(QWidget* window, Scheduler& scheduler, const QString& message, const QString& detail,
    const QString& confirm, bool question)
{
    // A question cannot tell this false from a Cancel, so callers must treat false as "do
    // nothing".
    if (cardShowing || !window) return false;
    cardShowing = true;
    // Clears the flag on every way out, exceptions included; a flag left set would silence all
    // later cards.
    struct Reset {
        ~Reset() { cardShowing = false; }
    } reset;
    const AppTheme theme = kitTheme();
    auto* body = new QWidget;
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    const auto text = [&](const QString& value, const QFont& font, const ThemeColor& color) {
        auto* label = new QLabel(value, body);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, kitColor(label, color));
        label->setPalette(palette);
        lines->addWidget(label);
    };
    text(message, kitSystemFont(11, QFont::Medium), theme.primaryText);
    if (!detail.isEmpty()) text(detail, kitSystemFont(10), theme.secondaryText);
    FernoDialogOptions options;
    options.icon = question ? QStringLiteral("exclamationmark.triangle") : QStringLiteral("info.circle");
    options.title = QStringLiteral("Settings");
    options.confirmLabel = confirm;
    options.destructive = question;
    options.idealWidth = 380;
    // Held weakly, because the nested loop below runs other code that may delete the card before
    // it is answered.
    QPointer<FernoDialog> card = FernoDialog::open(window, std::move(options), body, scheduler);
    askingCard = card;
    if (!question) card->cancelButton()->hide();
    // Stays empty until the card finishes. A card destroyed unanswered only quits the loop, and
    // the empty answer then counts as no.
    std::optional<bool> answer;
    QEventLoop loop;
    QObject::connect(card, &FernoDialog::finished, &loop, [&](bool confirmed) {
        answer = confirmed;
        loop.quit();
    });
    QObject::connect(card, &QObject::destroyed, &loop, &QEventLoop::quit);
    // An answer that came before this point must skip the loop: a quit() sent to a loop that is
    // not yet running has no effect, and exec() would then wait for a signal that has already
    // passed.
    if (!answer) loop.exec(QEventLoop::DialogExec);
    return answer.value_or(false);
}

// Fills only the callbacks the caller left empty. The card callbacks copy the scheduler pointer
// now, so it has to be set before this runs, and they hold the window as a plain pointer, so they
// must not be called after it is gone.
void fillDefaultServices(SettingsWindowServices& services, QWidget* window)
{
    if (!services.fontNames)
        services.fontNames = [] {
            std::vector<std::string> names;
            for (const auto& font : FontManager::shared().availableFonts()) names.push_back(font.name);
            return names;
        };
    if (!services.openSpillFolders)
        services.openSpillFolders = [] {
            std::vector<std::filesystem::path> folders;
            for (const auto& [id, state] : DocumentStateRegistry::shared().states()) {
                if (!state) continue;
                // Only a history kept in a HistoryDiskStore has a folder; any other store, or
                // none, makes the cast null and the document is left out.
                auto store = std::dynamic_pointer_cast<HistoryDiskStore>(state->historyManager().diskStore());
                if (store) folders.push_back(store->cacheDir());
            }
            return folders;
        };
    // Questions and notices are the kit's card over the settings window.
    if (!services.confirm)
        services.confirm
            = [window, scheduler = services.scheduler](const QString& question, const QString& detail,
                  const QString& confirm) { return askWithCard(window, *scheduler, question, detail, confirm, true); };
    if (!services.inform)
        services.inform = [window, scheduler = services.scheduler](const QString& message, const QString& detail) {
            askWithCard(window, *scheduler, message, detail, QStringLiteral("OK"), false);
        };
}

} // namespace

SettingsTabButton::SettingsTabButton(const QString& title, QWidget* parent, int padding, QString badge)
    : QAbstractButton(parent), padding_(padding), badge_(std::move(badge))
{
    setText(title);
    // A click on a tab does not move the focus by itself; buildPage hands it to the window once
    // the new page is in place.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsTabButton::setSelected(bool selected)
{
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

// Measured in the semibold font even when the tab is not selected, so selecting it does not change
// its height. The width is the sidebar's 180 less the 8-point margins on both sides, 164. Halving
// the padding is integer division: a padding of 13 adds 2 * 6 = 12 to the text height.
QSize SettingsTabButton::sizeHint() const
{
    const QFontMetrics metrics(kitSystemFont(12, QFont::DemiBold));
    return {sidebarWidth - 16, metrics.height() + 2 * (padding_ / 2)};
}

void SettingsTabButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme theme = kitTheme();
    if (selected_) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), theme.controlCornerRadius, theme.controlCornerRadius);
        painter.fillPath(shape, kitColor(this, theme.accent));
    }
    painter.setFont(kitSystemFont(12, selected_ ? QFont::DemiBold : QFont::Normal));
    painter.setPen(kitColor(this, selected_ ? theme.onAccent : theme.primaryText));
    // The whole width past the leading padding: a semibold title keeps its last letters.
    painter.drawText(rect().adjusted(padding_, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (!badge_.isEmpty()) {
        painter.setFont(kitSystemFont(9, QFont::Medium));
        painter.setPen(selected_ ? kitColor(this, theme.onAccent, 0.75) : kitColor(this, theme.secondaryText));
        painter.drawText(rect().adjusted(padding_, 0, -padding_, 0), Qt::AlignRight | Qt::AlignVCenter, badge_);
    }
}

SettingsStatusIndicator::SettingsStatusIndicator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsStatus"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingsStatusIndicator::setStatus(SettingsStatus status)
{
    if (status == status_) return;
    status_ = status;
    update();
}

QString SettingsStatusIndicator::text(SettingsStatus status)
{
    switch (status) {
    case SettingsStatus::saved: return QStringLiteral("All changes saved");
    case SettingsStatus::stored: return QStringLiteral("Changes saved; Revert undoes them");
    case SettingsStatus::unsaved: return QStringLiteral("You have unsaved changes");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn when a new status lacks a text.
    return {};
}

QString SettingsStatusIndicator::text() const
{
    return text(status_);
}

QSize SettingsStatusIndicator::sizeHint() const
{
    // Room for the longest text, so the footer does not move.
    const QFontMetrics metrics(kitSystemFont(11));
    int w = 0;
    for (const auto status : {SettingsStatus::saved, SettingsStatus::stored, SettingsStatus::unsaved})
        w = std::max(w, metrics.horizontalAdvance(text(status)));
    // 11 for the mark, 4 between mark and text, then the widest text and 4 to spare. Painting
    // starts the text at 17 and gives it one point more than its advance, so it ends at w + 18,
    // within the w + 19 reserved here.
    return {11 + 4 + w + 4, metrics.height() + 2};
}

void SettingsStatusIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme theme = kitTheme();
    const bool unsaved = isUnsaved();
    const QFont font = kitSystemFont(11);
    const QFontMetrics metrics(font);
    const double markSide = unsaved ? 6 : 11;
    // Both marks share the centre x = 7.5, so the text need not shift with the status: the 6-point
    // dot spans 4.5 to 10.5, the 11-point disc 2 to 13.
    const QRectF mark((11 - markSide) / 2 + 2, height() / 2.0 - markSide / 2, markSide, markSide);
    const QRectF label(2 + 11 + 4, 0, metrics.horizontalAdvance(text()) + 1, height());
    painter.setFont(font);
    painter.setPen(Qt::NoPen);
    if (unsaved) {
        painter.setBrush(kitColor(this, theme.warning));
        painter.drawEllipse(mark);
        painter.setPen(kitColor(this, theme.warning));
    } else {
        painter.setBrush(kitColor(this, theme.accent));
        painter.drawEllipse(mark);
        paintTintedIcon(painter, "checkmark", mark.adjusted(2, 2, -2, -2), kitColor(this, theme.onAccent));
        painter.setPen(kitColor(this, theme.secondaryText));
    }
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, text());
}

const std::vector<QString>& SettingsWindow::tabs()
{
    // The order is that of the sidebar, and the first title is the tab shown on opening. The
    // titles also serve as keys: the page builder and the Shortcuts margin compare against these
    // exact strings, so a renamed tab must be changed there too.
    static const std::vector<QString> titles = {
        QStringLiteral("General"),
        QStringLiteral("Appearance"),
        QStringLiteral("Canvas & Editor"),
        QStringLiteral("Tools"),
        QStringLiteral("Panels"),
        QStringLiteral("History"),
        QStringLiteral("Shortcuts"),
    };
    return titles;
}

// Settings, notifications and scheduler are dereferenced during construction and must not be null.
// The worker, the shortcut manager and the callbacks filled by fillDefaultServices may be left
// out.
SettingsWindow::SettingsWindow(SettingsWindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , services_(services)
    , baseline_(std::make_unique<SettingsBaseline>(*services.settings, *services.notifications))
    , selected_(tabs().front())
{
    fillDefaultServices(services_, this);
    // A worker of the window's own is made only when none was given. services_ then points at it,
    // so the meter and later users of services_ need not know which kind they have.
    if (!services_.worker) {
        ownWorker_ = std::make_unique<ThreadPoolWorker>(1);
        services_.worker = ownWorker_.get();
    }
    historyUsage_ = std::make_unique<HistoryUsageMeter>(*services_.worker, *services_.scheduler);
    // Built after the baseline, the worker and the usage meter, since it is given all of them. The
    // palette manager goes in as a function, so it is not created until a page asks for it. Pages
    // report edits they have not yet written through the last callback, which the footer shows as
    // unsaved.
    context_ = std::make_unique<SettingsPageContext>(SettingsPageContext {*services_.settings,
        *services_.notifications, *services_.scheduler, [this]() -> PaletteManager& { return paletteManager(); },
        baseline_->reverted, *historyUsage_, services_, [this] { close(); }, {}, {},
        [this](bool pending) { baseline_->setStagedEdit(pending); }});
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(contentWidth, contentHeight);
    // The window holds the focus until a control is clicked, so no text
    // field takes Return (Done) on opening.
    setFocusPolicy(Qt::ClickFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* main = new QHBoxLayout;
    main->setSpacing(0);
    auto* sidebar = new ThemedStrip(&AppTheme::panelBackground, this);
    sidebar->setObjectName(QStringLiteral("settingsSidebar"));
    sidebar->setFixedWidth(sidebarWidth);
    auto* tabsColumn = new QVBoxLayout(sidebar);
    tabsColumn->setContentsMargins(0, 0, 0, 0);
    tabsColumn->setSpacing(0);
    auto* heading = new QLabel(QStringLiteral("PREFERENCES"), sidebar);
    heading->setContentsMargins(16, 16, 16, 12);
    ThemeService::follow(heading, [heading] {
        heading->setFont(kitFont(kitTheme().headingFont));
        QPalette pal = heading->palette();
        pal.setColor(QPalette::WindowText, kitColor(heading, kitTheme().secondaryText));
        heading->setPalette(pal);
    });
    tabsColumn->addWidget(heading);
    for (const QString& title : tabs()) {
        auto* button = new SettingsTabButton(title, sidebar);
        // Set by hand for the first tab, as selectTab has not run yet.
        button->setSelected(title == selected_);
        connect(button, &QAbstractButton::clicked, this, [this, title] { selectTab(title); });
        tabButtons_.push_back(button);
        auto* holder = new QHBoxLayout;
        holder->setContentsMargins(8, 0, 8, 4);
        holder->addWidget(button);
        tabsColumn->addLayout(holder);
    }
    tabsColumn->addStretch(1);
    main->addWidget(sidebar);
    auto* line = new ThemedStrip(&AppTheme::separator, this);
    line->setFixedWidth(1);
    main->addWidget(line);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("settingsPageArea"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The viewport is what paints behind the page, so the background goes into its palette and it
    // is told to fill itself.
    ThemeService::follow(scroll_, [scroll = scroll_] {
        QPalette pal = scroll->viewport()->palette();
        pal.setColor(QPalette::Window, kitColor(scroll, kitTheme().contentBackground));
        scroll->viewport()->setPalette(pal);
        scroll->viewport()->setAutoFillBackground(true);
    });
    main->addWidget(scroll_, 1);
    column->addLayout(main, 1);

    auto* divider = new ThemedStrip(&AppTheme::separator, this);
    divider->setFixedHeight(1);
    column->addWidget(divider);

    auto* footer = new ThemedStrip(&AppTheme::panelBackground, this);
    footer->setObjectName(QStringLiteral("settingsFooter"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(16, 10, 16, 10);
    footerRow->setSpacing(10);
    status_ = new SettingsStatusIndicator(footer);
    footerRow->addWidget(status_);
    footerRow->addStretch(1);
    revert_ = new DialogButton(QStringLiteral("Revert"), DialogButtonStyle::secondary, *services_.scheduler, footer);
    save_ = new DialogButton(QStringLiteral("Save"), DialogButtonStyle::secondary, *services_.scheduler, footer);
    done_ = new DialogButton(QStringLiteral("Done"), DialogButtonStyle::primary, *services_.scheduler, footer);
    save_->setToolTip(QStringLiteral("Ctrl+S"));
    for (auto* button : {revert_, save_, done_}) footerRow->addWidget(button);
    connect(revert_, &DialogButton::activated, this, [this] { revert(); });
    connect(save_, &DialogButton::activated, this, [this] { save(); });
    connect(done_, &DialogButton::activated, this, [this] { done(); });
    column->addWidget(footer);

    // Kept as a member so the destructor can cut it before the page is deleted.
    baselineWatch_ = ScopedConnection(baseline_->changed, baseline_->changed.connect([this] { refreshFooter(); }));
    if (ShortcutManager* shortcuts = services_.shortcuts) {
        // Revert takes the key bindings back too, also those the page saved.
        auto atOpen = std::make_shared<KeyBindings>();
        // The three functions share one copy of the bindings through atOpen, which lives as long
        // as they do. The first records the current bindings, the second tells whether they now
        // differ, and the third puts them back and stores them, since the page may already have
        // saved the changed ones.
        baseline_->addPart({[shortcuts, atOpen] { *atOpen = shortcuts->bindings(); },
            [shortcuts, atOpen] { return shortcuts->bindings() != *atOpen; },
            [shortcuts, atOpen] {
                shortcuts->setBindings(*atOpen);
                shortcuts->save();
            }});
        // The bindings live in the shortcut manager, not in AppSettings, so the baseline is told
        // here to compare again when they change.
        shortcutsWatch_ = ScopedConnection(
            shortcuts->bindingsChanged, shortcuts->bindingsChanged.connect([this] { baseline_->recompute(); }));
    }
    // Gives the footer its first state, as nothing has changed yet to trigger the connection
    // above.
    refreshFooter();
    buildPage();
    // Installed after the key router, so it sees the keys first.
    qApp->installEventFilter(this);
}

SettingsWindow::~SettingsWindow()
{
    // The filter goes first, since it reads members that are torn down below. The two connections
    // follow, so a page that writes settings while being deleted no longer reaches the footer or
    // the baseline through them.
    qApp->removeEventFilter(this);
    baselineWatch_.reset();
    shortcutsWatch_.reset();
    // Pages go before the services they hold, and the worker's last
    // measurement before the meter.
    delete scroll_->takeWidget();
    ownWorker_.reset();
    historyUsage_.reset();
}

// Opens the window, or brings it to the front if it is already open. In that case the window to
// return to and the baseline stay as they were.
void SettingsWindow::present()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // Noted before show(), which makes this window the active one and would hide which window the
    // user came from.
    if (QWidget* active = QApplication::activeWindow(); active && active != this) returnTo_ = active;
    if (!placed_) {
        // The first time over the middle of the screen the user works on.
        placed_ = true;
        QWidget* over = QApplication::activeWindow();
        const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
        // The move happens once per window object; later openings keep the place the user left it
        // in. The available geometry leaves out task bars and docks.
        if (screen) move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimized window.
    // Taking a snapshot then would move the point Revert goes back to into the middle of a
    // session.
    if (!event->spontaneous()) {
        baseline_->takeSnapshot();
        setFocus(Qt::OtherFocusReason);
    }
}

void SettingsWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimizing also arrives here as a spontaneous hide; the window is still in use then, so the
    // window to return to is kept.
    if (event->spontaneous()) return;
    // Without this the menus of the window below would stay as if no
    // document had the focus until it was clicked.
    QWidget* active = QApplication::activeWindow();
    // Activates the earlier window only when nothing else is active. If the user has already gone
    // to another window, that one keeps the focus.
    if (returnTo_ && returnTo_->isVisible() && (!active || active == this)) {
        returnTo_->raise();
        returnTo_->activateWindow();
    }
    // Cleared so that the next opening notes its own window.
    returnTo_ = nullptr;
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    // Closing while a card asks answers it as its Cancel, and the window
    // stays: a page that writes what it holds on leaving would otherwise
    // keep what the card was asking to drop.
    if (askingCard && ownsWidget(askingCard) && !askingCard->isAnswered()) {
        // askingCard is shared by the whole program, so the ownership test above keeps this window
        // from cancelling a card that belongs to another. Once the card is answered, a further
        // close goes through.
        askingCard->cancel();
        event->ignore();
        return;
    }
    // The close button keeps what the page holds, as Done does, and says
    // what Done says (shared keys) while the window is still there to show it.
    if (isVisible()) baseline_->commit();
    // Done commits and then closes, so the commit above runs a second time on that path; it has to
    // stay harmless when nothing is left to write.
    QWidget::closeEvent(event);
}

void SettingsWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kitColor(this, kitTheme().windowBackground));
}

// Compares the title alone, without the badge, and gives null for a title that has no tab.
SettingsTabButton* SettingsWindow::tabButton(const QString& title) const
{
    for (auto* button : tabButtons_)
        if (button->text() == title) return button;
    return nullptr;
}

void SettingsWindow::selectTab(const QString& title)
{
    // Leaving a page keeps what it holds, as Done does, and says the same.
    if (page_ && isVisible()) baseline_->commit();
    // Changed only after the commit, so the outgoing page is still the selected one while it is
    // written. Choosing the tab already shown also comes through here and builds its page anew.
    selected_ = title;
    for (auto* button : tabButtons_) button->setSelected(button->text() == title);
    buildPage();
}

void SettingsWindow::buildPage()
{
    // The old page goes first, so whatever it does on leaving is done
    // before the new one reads the settings.
    context_->returnKey = {};
    // Both handlers were set for the outgoing page; kept, they could be called after its widgets
    // are gone.
    context_->escapeKey = {};
    // takeWidget() hands over ownership, so the holder must be deleted here. A plain delete runs
    // the destructors at once, where deleteLater() would let the new page read the settings first.
    // The tab button whose click led here sits in the sidebar, outside what is deleted.
    if (QWidget* old = scroll_->takeWidget()) delete old;
    // The old page wrote what it held as it went.
    baseline_->setStagedEdit(false);
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("settingsPageHolder"));
    auto* layout = new QVBoxLayout(holder);
    // The shortcuts page fills the page area edge to edge.
    const int margin = selected_ == QStringLiteral("Shortcuts") ? 0 : 24;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    QWidget* built = buildSettingsPage(selected_, *context_);
    // With margins the page keeps its own height and the stretch below takes the rest; without
    // them the page itself takes all the height.
    if (built) layout->addWidget(built, margin == 0 ? 1 : 0);
    if (margin != 0) layout->addStretch(1);
    // Null for an unknown title; selectTab then has no page to commit.
    page_ = built;
    scroll_->setWidget(holder);
    // Takes the focus away from any field of the new page, so Return still means Done.
    setFocus(Qt::OtherFocusReason);
}

QString SettingsWindow::statusText() const
{
    return status_->text();
}

void SettingsWindow::refreshFooter()
{
    const bool changes = baseline_->hasChanges();
    // An edit the page still holds outranks changes already stored, so "unsaved" shows even when
    // both are present.
    status_->setStatus(baseline_->hasStagedEdit() ? SettingsStatus::unsaved
            : changes                             ? SettingsStatus::stored
                                                  : SettingsStatus::saved);
    // Both buttons follow hasChanges() alone, not the status shown. Ctrl+S checks the Save button,
    // so it obeys the same rule.
    revert_->setEnabled(changes);
    save_->setEnabled(changes);
}

void SettingsWindow::revert()
{
    baseline_->revert();
}

void SettingsWindow::save()
{
    baseline_->save();
}

void SettingsWindow::done()
{
    // Comes before close() so that anything the commit has to say appears over a window that is
    // still there. close() may still be refused while a card is asking.
    baseline_->commit();
    close();
}

PaletteManager& SettingsWindow::paletteManager()
{
    // Created on first use and kept for the life of the window, so every page that asks gets the
    // same manager.
    if (!palettes_) palettes_ = std::make_unique<PaletteManager>();
    return *palettes_;
}

// Walks up the parents, across window borders, so a card or popover counts as long as it has this
// window as an ancestor. A null widget belongs to no window and gives false.
bool SettingsWindow::ownsWidget(const QWidget* widget) const
{
    // Its popovers are windows of its own.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == this) return true;
    return false;
}

bool SettingsWindow::ownsActiveWindow() const
{
    return ownsWidget(QApplication::activeWindow());
}

// Sees the events of the whole application, so it first lets through everything but key events
// meant for this window. A key comes twice: as a ShortcutOverride, which is claimed here, and then
// as a KeyPress, which is acted on. Returning true ends the event; what is not handled goes on to
// the focused control.
bool SettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    if (!isVisible() || !ownsActiveWindow()) return QWidget::eventFilter(watched, event);
    // Only the key's first receiver counts (Qt shows it again to each
    // parent): the focused control, or the window when none has the focus.
    QWidget* target = QApplication::focusWidget();
    if (!target || !ownsWidget(target)) target = QApplication::activeWindow();
    // Without this test a key the focused control ignores would be handled again at each parent it
    // is passed up to.
    if (watched != target) return QWidget::eventFilter(watched, event);
    // Both event types let through above are delivered as QKeyEvent, which the cast relies on.
    auto* key = static_cast<QKeyEvent*>(event);
    const KeyCombo combo = keyComboFromQt(*key);
    if (type == QEvent::ShortcutOverride) {
        // Taken here, so no menu shortcut or tool key acts on a document;
        // the press goes on to the focused control.
        key->accept();
        // An accepted override makes Qt deliver the key as an ordinary KeyPress instead of a
        // shortcut, and that press comes back through this filter. Returning true keeps the
        // control from seeing the override itself.
        return true;
    }
    if (combo == KeyCombo("s", KeyModifiers::command)) {
        // The key is used up even with nothing to save, so it never falls through to the control.
        if (save_->isEnabled()) save();
        return true;
    }
    if (combo == KeyCombo("w", KeyModifiers::command)) {
        // Goes through closeEvent like the close button, so it commits the page, or just cancels a
        // card that is asking.
        close();
        return true;
    }
    // Enter on the number pad carries the keypad modifier, which is masked out so that it counts
    // as Return. Shift+Return keeps its modifier and is left to the focused control.
    const bool plainReturn = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plainReturn && !typingFocused()) {
        // The page is asked first: if its handler returns true the key is spent, and if it returns
        // false or there is none, Return acts as Done.
        if (!context_->returnKey || !context_->returnKey()) done();
        return true;
    }
    const bool plainEscape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
    // Unlike Return, Escape has no fallback here: unless the page's handler takes it, it goes on
    // to the focused control and the window stays open.
    if (plainEscape && !typingFocused() && context_->escapeKey && context_->escapeKey()) return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace ferno
