/*
 * Shows the commands with their keys and lets the user change them in a draft, which reaches the
 * ShortcutManager only when it is saved. Row buttons, presets, import and recorded keys all change
 * draft_ and then call refresh(), which brings the chips, the buttons and the recorder in line
 * with it. While a row records, KeyComboRecorder filters the application's key events and hands
 * the combination back through the scheduler. Save, the window's commit notice, hiding the page
 * and destroying it write the draft; a revert replaces it with the manager's keys.
 */
#include "ui/settings/KeyboardShortcutsPage.h"

#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "kit/KeyLabels.h"
#include "settings/SettingsBaseline.h"
#include "shell/FilePorts.h"
#include "shell/KeymapFile.h"
#include "shell/ShortcutManager.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/QtKeys.h"
#include "ui/kit/ThemeService.h"
#include "ui/settings/SettingsPageKit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include <map>
#include <vector>

namespace ferno {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Wide enough for the longest Linux form ("Ctrl+Alt+Shift+Backspace").
constexpr int chipWidth = 196;

// The key chip: the combination in a monospaced box, accent while recording.
class KeyChip : public QPushButton {
public:
    explicit KeyChip(QWidget* parent = nullptr) : QPushButton(parent)
    {
        setFixedWidth(chipWidth);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFlat(true);
    }
    void setRecording(bool recording)
    {
        recording_ = recording;
        update();
    }
    // The other commands on this chip's key ("Pencil, Line"); empty for none.
    void setSharedWith(const QString& others)
    {
        // refresh() calls this for each chip after each edit, so an unchanged list ends here
        // without a new tooltip or repaint.
        if (others == sharedWith_) return;
        sharedWith_ = others;
        setToolTip(others.isEmpty() ? QString()
                                    : QStringLiteral("Also the key of %1. Same-key actions will cycle.").arg(others));
        update();
    }
    const QString& sharedWith() const { return sharedWith_; }
    // Dims the text of rows whose keys cannot be edited. Setting it asks for no repaint, so it is
    // meant to be set while the page is being built.
    bool fixedKeys = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme theme = kitTheme();
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 4, 4);
        // Recording wins over sharing: a chip that waits for keys shows the accent colours and no
        // triangle, even if its present key is shared.
        const bool shared = !recording_ && !sharedWith_.isEmpty();
        painter.fillPath(shape,
            recording_   ? kitColor(this, theme.accent, 0.2)
                : shared ? kitColor(this, theme.warning, 0.15)
                         : kitColor(this, theme.controlFill));
        painter.setPen(QPen(kitColor(this, recording_ ? theme.accent : shared ? theme.warning : theme.border), 1));
        painter.drawPath(shape);
        if (shared) {
            // A warning triangle at the chip's start marks a shared key.
            const QPointF at(10, height() / 2.0);
            // With its centre at x 10 the triangle runs from 4.5 to 15.5, so it keeps to the
            // chip's left end while the text is centred over the full width.
            const QPointF corners[] = {at + QPointF(0, -5), at + QPointF(5.5, 4.5), at + QPointF(-5.5, 4.5)};
            painter.setPen(Qt::NoPen);
            painter.setBrush(kitColor(this, theme.warning));
            painter.drawPolygon(corners, 3);
            // The exclamation mark is drawn in the fill colour on top of the triangle. The round
            // cap is what makes the single point below come out as a dot.
            painter.setPen(QPen(kitColor(this, theme.controlFill), 1.4, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(at + QPointF(0, -1.5), at + QPointF(0, 1.2));
            painter.drawPoint(at + QPointF(0, 3));
        }
        // The pen has to be set again here, since the border and the triangle have both changed
        // it.
        painter.setFont(kitFont(theme.valueFont));
        painter.setPen(kitColor(this, fixedKeys ? theme.secondaryText : theme.primaryText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    QSize sizeHint() const override { return {chipWidth, QFontMetrics(kitFont(kitTheme().valueFont)).height() + 6}; }

private:
    bool recording_ = false;
    QString sharedWith_;
};

// The row's "remove the key" button: a cross, faint while there is no key.
class ClearKeyButton : public QPushButton {
public:
    ClearKeyButton()
    {
        setFlat(true);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Remove key"));
        setAccessibleName(QStringLiteral("Remove key"));
        setFixedSize(22, 22);
        // Asks for a repaint when the pointer enters or leaves; paintEvent picks its colour by
        // underMouse() and would otherwise keep the old one.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme theme = kitTheme();
        // Six pixels off each side of the 22 pixel button leave a cross of 10 by 10.
        const QRectF glyph = QRectF(rect()).adjusted(6, 6, -6, -6);
        paintTintedIcon(painter, "xmark", glyph,
            isEnabled() ? kitColor(this, underMouse() ? theme.primaryText : theme.secondaryText)
                        : kitColor(this, theme.secondaryText, 0.35));
    }
};

QLabel* badge(const QString& text)
{
    auto* label = new QLabel(text);
    label->setContentsMargins(4, 1, 4, 1);
    // The colours end up as fixed text in the style sheet, so the whole sheet is built again in
    // the theme callback instead of once.
    ThemeService::follow(label, [label] {
        label->setFont(kitSystemFont(9));
        const QColor secondary = kitColor(label, kitTheme().secondaryText);
        QColor edge = secondary;
        edge.setAlphaF(0.3f);
        // HexArgb keeps the alpha part, which the 0.3 of the border needs; the plain name of a
        // colour would drop it.
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %2; border-radius: 3px; }")
                                 .arg(secondary.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
    });
    return label;
}

QWidget* sectionHeader(const QString& title)
{
    auto* header = new QWidget;
    // Without this the widget would not paint the Window colour that is set in its palette below.
    header->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 4, 12, 4);
    auto* label = settingsText(title, &AppTheme::labelFont, &AppTheme::secondaryText, header);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    row->addWidget(label);
    row->addStretch(1);
    ThemeService::follow(header, [header] {
        QPalette pal = header->palette();
        pal.setColor(QPalette::Window, kitColor(header, kitTheme().controlFill, 0.5));
        header->setPalette(pal);
    });
    return header;
}

// With autoDefault off, a button in a dialog does not take Return for itself, and without focus it
// does not draw the keyboard away. Return is left to the page's own handler.
QPushButton* smallButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(kitSystemFont(11));
    return button;
}

} // namespace

KeyComboRecorder::KeyComboRecorder(Scheduler& scheduler, ShortcutManager& shortcuts, QObject* parent)
    : QObject(parent), scheduler_(scheduler), shortcuts_(shortcuts)
{
}

// stop() takes the event filter off and gives the tool shortcuts back. Clearing the flag
// afterwards turns jobs that are still waiting in the scheduler into no-ops.
KeyComboRecorder::~KeyComboRecorder()
{
    stop();
    *alive_ = false;
}

// The callbacks are replaced even while recording is on. When the user moves from one row to
// another, the next key goes to the new row, while the filter and the shortcut suppression stay
// installed once.
void KeyComboRecorder::start(std::function<void(KeyCombo)> onRecord, std::function<void()> onCancel)
{
    onRecord_ = std::move(onRecord);
    onCancel_ = std::move(onCancel);
    if (active_) return;
    active_ = true;
    // Installed on the application, so it sees keys whichever widget or window of the program has
    // the focus. This is why each path that ends a recording has to reach stop().
    qApp->installEventFilter(this);
    shortcuts_.setSuppressToolShortcuts(true);
}

// Can be called at any time; without a recording it does nothing. The callbacks are left in place
// on purpose of order: Escape calls stop() and then onCancel_, and a callback can itself lead here
// through refresh(), where clearing it would destroy the function that is running.
void KeyComboRecorder::stop()
{
    if (!active_) return;
    active_ = false;
    qApp->removeEventFilter(this);
    shortcuts_.setSuppressToolShortcuts(false);
}

// Qt offers a key first as ShortcutOverride and, when that is accepted, sends it as KeyPress. Both
// are swallowed by returning true, but only the press reports, so one stroke gives one result.
bool KeyComboRecorder::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (!active_ || (type != QEvent::ShortcutOverride && type != QEvent::KeyPress))
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // These keys cannot be recorded alone and go on to their usual receiver. Modifiers arrive
    // before the key they belong to: Ctrl+Shift+K comes as Control, Shift and then K, and only the
    // K event carries the full combination.
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock: return QObject::eventFilter(watched, event);
    default: break;
    }
    // Only Escape without modifiers cancels. Shift+Escape goes on to the code below and is treated
    // as a combination like others.
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        key->accept();
        if (type == QEvent::KeyPress) {
            // The job may run after the recorder is gone. The weak pointer is tested before
            // members are touched, because this would then be dangling.
            std::weak_ptr<bool> alive = alive_;
            scheduler_.post([this, alive] {
                if (alive.expired() || !*alive.lock()) return;
                stop();
                if (onCancel_) onCancel_();
            });
        }
        return true;
    }
    const KeyCombo combo = keyComboFromQt(*key);
    // A key that keyComboFromQt has no name for is passed on, and the recording continues.
    if (combo.key.empty()) return QObject::eventFilter(watched, event);
    key->accept();
    // The override is taken (no menu shortcut runs); the press is reported.
    if (type == QEvent::KeyPress) {
        std::weak_ptr<bool> alive = alive_;
        scheduler_.post([this, alive, combo] {
            // active_ is tested as well, since several presses can queue up before the first job
            // runs. If the first one ends the recording, the second must not overwrite the key
            // just taken.
            if (alive.expired() || !*alive.lock() || !active_) return;
            if (onRecord_) onRecord_(combo);
        });
    }
    return true;
}

// The draft starts as a copy of the manager's bindings. The shortcuts service is dereferenced
// without a test, so it must be set before this page is built.
KeyboardShortcutsPage::KeyboardShortcutsPage(SettingsPageContext& context, QWidget* parent)
    : QWidget(parent), context_(context), manager_(*context.services.shortcuts), draft_(manager_.bindings())
{
    setObjectName(QStringLiteral("shortcutsSettingsPage"));
    recorder_ = new KeyComboRecorder(context.scheduler, manager_, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The page fills the page area; its title is named like other pages'.
    auto* pageTitle = new QLabel(QStringLiteral("Shortcuts"), this);
    pageTitle->setObjectName(QStringLiteral("settingsPageTitle"));
    pageTitle->hide();

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 6);
    header->setSpacing(8);
    for (const ShortcutPreset& preset : ShortcutPreset::all()) {
        auto* button = smallButton(QString::fromStdString(preset.name));
        button->setCheckable(true);
        // The handler keeps a reference to the preset, so the list that all() returns has to live
        // as long as the page.
        connect(button, &QPushButton::clicked, this, [this, &preset] { applyPreset(preset); });
        presets_[preset.id] = button;
        header->addWidget(button);
    }
    auto* divider = new QWidget(this);
    divider->setFixedSize(1, 16);
    divider->setAutoFillBackground(true);
    header->addWidget(divider);
    auto* importButton = smallButton(QStringLiteral("Import..."));
    importButton->setObjectName(QStringLiteral("importKeymap"));
    connect(importButton, &QPushButton::clicked, this, [this] { importKeymap(); });
    auto* exportButton = smallButton(QStringLiteral("Export..."));
    exportButton->setObjectName(QStringLiteral("exportKeymap"));
    connect(exportButton, &QPushButton::clicked, this, [this] { exportKeymap(); });
    header->addWidget(importButton);
    header->addWidget(exportButton);
    header->addStretch(1);
    column->addLayout(header);
    column->addWidget(kitSeparatorLine(this));

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Lays out one row: a name of fixed width so that the columns line up, an optional badge, then
    // the buttons and the chip pushed to the right by the stretch. badgeWidget may be null and
    // buttons may be empty.
    auto addRow = [&](const QString& label, QWidget* badgeWidget, std::vector<QWidget*> buttons, QPushButton* chip) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 5, 12, 5);
        auto* name = settingsText(label, &AppTheme::labelFont, &AppTheme::primaryText, row);
        name->setFixedWidth(200);
        layout->addWidget(name);
        if (badgeWidget) layout->addWidget(badgeWidget);
        layout->addStretch(1);
        for (QWidget* button : buttons) layout->addWidget(button);
        layout->addWidget(chip);
        rows->addWidget(row);
        rows->addWidget(kitSeparatorLine(list));
    };
    // The maps hold one widget per command. A command listed in two sections would get two rows,
    // and refresh() would reach only the later one.
    for (const ShortcutSection& section : ShortcutDraft::sections()) {
        rows->addWidget(sectionHeader(qText(rawValue(section.category))));
        for (const AppCommand command : section.commands) {
            auto* reset = new QPushButton;
            reset->setFlat(true);
            reset->setFocusPolicy(Qt::NoFocus);
            reset->setToolTip(QStringLiteral("Reset to default"));
            reset->setText(QStringLiteral("\u21BA"));
            // As narrow as the clear button beside it, so a row with a badge
            // still fits the page beside its chip.
            reset->setFixedSize(22, 22);
            connect(reset, &QPushButton::clicked, this, [this, command] {
                draft_.resetToDefault(command);
                // The line stays true to the draft: a clash of other rows stays told.
                setMessage(QString::fromStdString(ShortcutDraft::sharedKeysMessage(draft_.bindings())));
                refresh();
            });
            auto* clear = new ClearKeyButton;
            connect(clear, &QPushButton::clicked, this, [this, command] {
                // Leaves the command without a key in the draft. The message is worked out anew
                // from all bindings, because the removal may have settled a clash.
                draft_.remove(command);
                setMessage(QString::fromStdString(ShortcutDraft::sharedKeysMessage(draft_.bindings())));
                refresh();
            });
            auto* chip = new KeyChip;
            connect(chip, &QPushButton::clicked, this, [this, command] { toggleRecording(command); });
            chips_[command] = chip;
            resets_[command] = reset;
            clears_[command] = clear;
            addRow(qText(title(command)), isMenuCommand(command) ? badge(QStringLiteral("Menu")) : nullptr,
                {reset, clear}, chip);
        }
    }
    rows->addWidget(sectionHeader(QStringLiteral("Brush Slots")));
    const std::pair<const char*, const char*> fixed[] = {{"Recall Brush Slot N", "0\u20139"},
        {"Save Brush to Slot N", "Shift+0\u20139"}, {"Clear Brush Slot N", "Alt+Shift+0\u20139"}};
    // These rows are not entered in chips_, so refresh() leaves their text alone, and the disabled
    // chip cannot start a recording.
    for (const auto& [label, keys] : fixed) {
        auto* chip = new KeyChip;
        chip->fixedKeys = true;
        chip->setEnabled(false);
        chip->setText(QString::fromUtf8(keys));
        addRow(QString::fromUtf8(label), badge(QStringLiteral("Fixed")), {}, chip);
    }
    rows->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Rows cannot be scrolled sideways, so they must fit the width. The vertical bar is shown
    // permanently, which keeps that width the same whatever the list's height.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(list);
    scroll->setMinimumHeight(440);
    column->addWidget(scroll, 1);
    column->addWidget(kitSeparatorLine(this));

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("shortcutsMessage"));
    message_->setWordWrap(true);
    message_->setContentsMargins(12, 6, 12, 0);
    message_->setStyleSheet(QStringLiteral("QLabel { color: #E0443A; }"));
    message_->hide();
    column->addWidget(message_);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 12, 8);
    auto* resetAllButton = smallButton(QStringLiteral("Reset All to Default"));
    resetAllButton->setObjectName(QStringLiteral("resetAllShortcuts"));
    // Changes the draft only; the defaults still have to be saved to take effect.
    connect(resetAllButton, &QPushButton::clicked, this, [this] {
        if (context_.services.confirm(QStringLiteral("Reset All Shortcuts?"),
                QStringLiteral("This will reset all shortcuts to their default values."), QStringLiteral("Reset")))
            resetAll();
    });
    footer->addWidget(resetAllButton);
    footer->addStretch(1);
    cancel_ = smallButton(QStringLiteral("Cancel"));
    connect(cancel_, &QPushButton::clicked, this, [this] { cancel(); });
    save_ = smallButton(QStringLiteral("Save"));
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    footer->addWidget(cancel_);
    footer->addWidget(save_);
    column->addLayout(footer);

    // Return saves and Escape cancels while nothing records.
    context_.returnKey = [this] {
        if (recorder_->isActive()) return true;
        if (save_->isEnabled()) save();
        return true;
    };
    // During a recording Escape belongs to the recorder, which ends only the recording; cancel()
    // here could close the window.
    context_.escapeKey = [this] {
        if (recorder_->isActive()) return true;
        cancel();
        return true;
    };
    ThemeService::follow(divider, [divider] {
        QPalette pal = divider->palette();
        pal.setColor(QPalette::Window, kitColor(divider, kitTheme().separator));
        divider->setPalette(pal);
    });
    // The window's Save and Done write the draft; its Revert has put the
    // keys back already, and the draft follows them.
    commitWatch_ = context.notifications.observe(
        std::string(settingsCommitNotification), [this](const Notification&) { commit(true); });
    revertWatch_ = ScopedConnection(context.reverted, context.reverted.connect([this] { dropDraft(); }));
    // Has to come last, since refresh() uses the message, Save and the maps filled above.
    refresh();
}

// leaving_ must be set before commit(), which would otherwise refresh widgets and report a staged
// edit from a page being torn down. The recorder is stopped separately because commit() returns
// early for an unchanged draft, and as a child object it would outlive the page's own members.
KeyboardShortcutsPage::~KeyboardShortcutsPage()
{
    // Leaving the tab keeps the draft, as Done does; the window drops the
    // page's report itself.
    leaving_ = true;
    commit();
    recorder_->stop();
}

void KeyboardShortcutsPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example when the window is minimised.
    // The page is still in use then, so the draft and a running recording are left alone.
    if (event->spontaneous()) return;
    // The window closing by its close button keeps the draft too, and a
    // recording ends: no key is taken from the windows behind.
    commit();
    // Still needed after commit(), which returns before touching the recording when the draft has
    // no changes.
    if (draft_.recording()) {
        draft_.cancelRecording();
        refresh();
    }
}

// Like the three lookups after it, gives null when there is no such entry, so callers have to test
// the result.
QPushButton* KeyboardShortcutsPage::chip(AppCommand command) const
{
    auto it = chips_.find(command);
    return it == chips_.end() ? nullptr : it->second;
}

QPushButton* KeyboardShortcutsPage::resetButton(AppCommand command) const
{
    auto it = resets_.find(command);
    return it == resets_.end() ? nullptr : it->second;
}

QPushButton* KeyboardShortcutsPage::clearButton(AppCommand command) const
{
    auto it = clears_.find(command);
    return it == clears_.end() ? nullptr : it->second;
}

QPushButton* KeyboardShortcutsPage::presetButton(const std::string& id) const
{
    auto it = presets_.find(id);
    return it == presets_.end() ? nullptr : it->second;
}

QString KeyboardShortcutsPage::message() const
{
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
    // the page or its window is not shown, and the message would seem empty.
    return message_->isHidden() ? QString() : message_->text();
}

void KeyboardShortcutsPage::setMessage(const QString& text)
{
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
}

QString KeyboardShortcutsPage::sharedWith(AppCommand command) const
{
    auto it = chips_.find(command);
    // The cast holds because the constructor puts nothing but KeyChip objects into chips_.
    return it == chips_.end() ? QString() : static_cast<const KeyChip*>(it->second)->sharedWith();
}

// Derives what the rows and buttons show from the draft, so a method that changes draft_ has to
// end here. It runs in full on each edit and changes no binding.
void KeyboardShortcutsPage::refresh()
{
    // Which commands each bound key of the draft serves, in page order.
    std::map<std::string, std::vector<AppCommand>> byKey;
    for (const ShortcutSection& section : ShortcutDraft::sections())
        for (const AppCommand command : section.commands)
            if (const auto combo = draft_.binding(command)) byKey[combo->linuxText()].push_back(command);
    // Each chip is told of the other commands on its key. If Pencil and Line are both on P,
    // byKey["P"] holds the two, Pencil's chip gets "Line" and Line's chip gets "Pencil". A command
    // without a key gets an empty list, which clears an earlier mark.
    for (auto& [command, chip] : chips_) {
        QStringList others;
        if (const auto combo = draft_.binding(command))
            for (const AppCommand other : byKey[combo->linuxText()])
                if (other != command) others << qText(title(other));
        static_cast<KeyChip*>(chip)->setSharedWith(others.join(QStringLiteral(", ")));
    }
    for (auto& [command, chip] : chips_) {
        // recording() is an optional; when it is empty the comparison is false for all commands,
        // so no chip shows as recording.
        const bool recording = draft_.recording() == command;
        auto* keyChip = static_cast<KeyChip*>(chip);
        keyChip->setRecording(recording);
        const auto combo = draft_.binding(command);
        chip->setText(recording ? QStringLiteral("Press keys...")
                                : combo ? QString::fromStdString(combo->linuxText())
                                        : QStringLiteral("\u2014"));
    }
    for (auto& [command, clear] : clears_) clear->setEnabled(draft_.binding(command).has_value());
    // A click on a checkable button flips it by itself. Setting the state from the draft puts it
    // right, for instance when the preset that is already selected is clicked again.
    for (auto& [id, button] : presets_) button->setChecked(id == draft_.selectedPresetId());
    // Compared with the manager's present keys rather than tracked by a flag, so changing a key
    // and then changing it back turns Save off again.
    const bool changed = draft_.hasChanges(manager_.bindings());
    save_->setEnabled(changed);
    if (!leaving_ && context_.stagedEdit) context_.stagedEdit(changed);
    updateRecorder();
}

// Writes the draft without asking, for the window's Save and Done and for the page going away.
// With no changes it returns at once and leaves message and recording as they are. A recording is
// ended before the write, so a half-finished one neither keeps the filter installed nor comes back
// with the next refresh.
void KeyboardShortcutsPage::commit(bool tell)
{
    if (!draft_.hasChanges(manager_.bindings())) return;
    recorder_->stop();
    draft_.cancelRecording();
    const std::string shared = draft_.save(manager_);
    setMessage(QString::fromStdString(shared));
    // The window's Save and Done say what the page's Save says.
    if (tell && !shared.empty())
        context_.services.inform(QStringLiteral("Shortcuts saved."), QString::fromStdString(shared));
    if (!leaving_) refresh();
}

void KeyboardShortcutsPage::dropDraft()
{
    // Built from the manager rather than undone step by step, so it also takes up keys that were
    // changed there in the meantime.
    draft_ = ShortcutDraft(manager_.bindings());
    setMessage({});
    refresh();
}

// Called at the end of each refresh(), it makes the recorder follow the draft. Repeated calls do
// no harm, since stop() ignores an idle recorder and start() on a running one only swaps the
// callbacks.
void KeyboardShortcutsPage::updateRecorder()
{
    const auto recording = draft_.recording();
    if (!recording) {
        recorder_->stop();
        return;
    }
    const AppCommand command = *recording;
    recorder_->start(
        [this, command](KeyCombo combo) {
            draft_.record(command, std::move(combo));
            // A key another command has already is told at once.
            setMessage(QString::fromStdString(ShortcutDraft::sharedKeysMessage(draft_.bindings())));
            refresh();
        },
        [this] {
            draft_.cancelRecording();
            refresh();
        });
}

// The draft decides whether this starts, moves or ends a recording; refresh() then sets the
// recorder accordingly.
void KeyboardShortcutsPage::toggleRecording(AppCommand command)
{
    draft_.toggleRecording(command);
    refresh();
}

void KeyboardShortcutsPage::applyPreset(const ShortcutPreset& preset)
{
    draft_.applyPreset(preset);
    setMessage({});
    refresh();
}

void KeyboardShortcutsPage::resetAll()
{
    draft_.resetAll();
    setMessage({});
    refresh();
}

// Loads a key map into the draft, so it still has to be saved. Without a file panel, or when the
// user picks no file, nothing changes.
void KeyboardShortcutsPage::importKeymap()
{
    if (!context_.services.filePanel) return;
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::open;
    request.title = "Import Key Map";
    request.extensions = {"json"};
    request.filterName = "Key Map";
    const auto file = context_.services.filePanel->run(request);
    if (!file) return;
    try {
        // The file is read in full before replace() is called. If reading throws a KeymapError,
        // the draft keeps its keys and the error text takes the message line.
        draft_.replace(readKeymapFile(*file));
        setMessage({});
    } catch (const KeymapError& error) {
        setMessage(QString::fromStdString(error.what()));
    }
    refresh();
}

void KeyboardShortcutsPage::exportKeymap()
{
    if (!context_.services.filePanel) return;
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::save;
    request.title = "Export Key Map";
    request.proposedName = std::string(keymapFileName);
    request.extensions = {"json"};
    request.filterName = "Key Map";
    const auto file = context_.services.filePanel->run(request);
    if (!file) return;
    try {
        // Exports the draft, not the manager's keys, so edits that are not saved yet are in the
        // file.
        writeKeymapFile(*file, draft_.bindings());
    } catch (const KeymapError& error) {
        setMessage(QString::fromStdString(error.what()));
    }
}

// Closes the window only when there is nothing to lose. With changes it asks first, and the window
// stays open whatever the answer.
void KeyboardShortcutsPage::cancel()
{
    if (!draft_.hasChanges(manager_.bindings())) {
        context_.closeWindow();
        return;
    }
    // Discard drops the page's edits only; the window and its other
    // changes stay.
    if (context_.services.confirm(QStringLiteral("Discard Changes?"),
            QStringLiteral("You've made changes that haven't been saved."), QStringLiteral("Discard")))
        dropDraft();
}

void KeyboardShortcutsPage::save()
{
    // Stopped before the notice below can open; the filter covers the whole application and would
    // take the keys meant for that dialog.
    recorder_->stop();
    const std::string shared = draft_.save(manager_);
    // The window stays open with the saved keys (Save turns off until the
    // next change) and keeps the keyboard once the notice is answered.
    if (!shared.empty()) context_.services.inform(QStringLiteral("Shortcuts saved."), QString::fromStdString(shared));
    refresh();
    // The visibility test keeps a window that is closed or not shown yet from being raised.
    if (QWidget* settings = window(); settings && settings->isVisible()) {
        settings->raise();
        settings->activateWindow();
    }
}

QWidget* buildShortcutsPage(SettingsPageContext& context)
{
    return new KeyboardShortcutsPage(context);
}

} // namespace ferno
