/*
 * Builds the contents of three swatch popovers as plain widgets that hold no palette data
 * themselves. Input comes in through the constructors and leaves through std::function callbacks,
 * or, for editing, through the binding handed on to the picker factory. Buttons, Return in the
 * name field and the popover-wide shortcuts lead to the same handlers, so a keyboard and a mouse
 * user get the same result. None of the classes closes itself after confirming or cancelling; that
 * is left to the callbacks.
 */
#include "ui/panels/palette/SwatchPopovers.h"

#include "panels/palette/PaletteGridModel.h"
#include "panels/palette/SwatchMenus.h"
#include "ui/kit/KitStyle.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace ferno {

namespace {

QLabel* title(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text turns off Qt's automatic rich text detection, so a text with markup characters
    // shows as written.
    label->setTextFormat(Qt::PlainText);
    label->setFont(kitSystemFont(12, QFont::Medium));
    return label;
}

QLabel* secondary(const QString& text, double size, bool monospaced, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = kitSystemFont(size);
    if (monospaced) {
        // The style hint steers Qt's choice of a substitute when the named family is not
        // installed.
        font.setStyleHint(QFont::Monospace);
        font.setFamily(kitMonospacedFamily());
    }
    label->setFont(font);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, kitColor(label, kitTheme().secondaryText));
    label->setPalette(colors);
    return label;
}

// Escape cancels and Ctrl+Return confirms anywhere in the popover.
void addKeys(QWidget* popover, QPushButton* cancel, QPushButton* confirm)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), popover);
    // The shortcut works while the focus is in the popover or one of its children. The default
    // context would claim the key for the whole window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, cancel, &QPushButton::click);
    // Return on the main keyboard and Enter on the keypad are separate Qt keys, so each needs its
    // own shortcut.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* ok = new QShortcut(QKeySequence(Qt::ControlModifier | key), popover);
        ok->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(ok, &QShortcut::activated, confirm, [confirm] {
            if (confirm->isEnabled()) confirm->click();
        });
    }
}

} // namespace

SwatchEditPopover::SwatchEditPopover(const SwatchPickerFactory& factory, SwatchPickerBinding binding, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("swatchEditPopover"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(title(QStringLiteral("Edit Swatch"), this));
    if (factory) {
        picker_ = factory(std::move(binding));
        // Adding the picker to the layout makes the popover its parent and so its owner. picker_
        // stays null when there is no factory or the factory returns null.
        if (picker_) column->addWidget(picker_);
    }
}

SwatchRenamePopover::SwatchRenamePopover(PixelColor color, const QString& text,
    std::function<void(const QString&)> onCommit, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
    , onCommit_(std::move(onCommit))
    , onCancel_(std::move(onCancel))
{
    setObjectName(QStringLiteral("swatchRenamePopover"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(title(QStringLiteral("Rename Swatch"), this));
    column->addWidget(secondary(QString::fromStdString(swatchHex(color)), 10, true, this));
    field_ = new QLineEdit(text, this);
    field_->setObjectName(QStringLiteral("swatchRenameField"));
    field_->setPlaceholderText(QStringLiteral("e.g. Deep Shadow"));
    field_->setFixedWidth(180);
    column->addWidget(field_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    column->addLayout(buttons);
    // Return in the field is wired to commit() directly, because the default button mechanism
    // belongs to QDialog and this is a plain QWidget.
    connect(field_, &QLineEdit::returnPressed, this, [this] { commit(); });
    connect(ok_, &QPushButton::clicked, this, [this] { commit(); });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (onCancel_) onCancel_();
    });
    addKeys(this, cancel_, ok_);
}

// Shared by the OK button, Return in the field and Ctrl+Return, which clicks OK. Without a commit
// callback it does nothing.
void SwatchRenamePopover::commit()
{
    // The text exactly as typed: an empty one clears the name.
    if (onCommit_) onCommit_(field_->text());
}

// The starting count goes through the same stepping function as the buttons, with a step of 0, so
// it obeys the same rule as later counts.
SwatchBulkInsertPopover::SwatchBulkInsertPopover(int count, std::function<void(int)> onCountChanged,
    std::function<void(int)> onInsert, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
    , count_(steppedBulkInsertCount(count, 0))
    , onCountChanged_(std::move(onCountChanged))
    , onInsert_(std::move(onInsert))
{
    setObjectName(QStringLiteral("swatchBulkInsertPopover"));
    setFixedWidth(220);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(title(QStringLiteral("Insert Empty Slots"), this));
    column->addWidget(secondary(QStringLiteral("Inserted after this swatch."), 10, false, this));
    auto* stepper = new QHBoxLayout;
    stepper->setSpacing(4);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("bulkInsertCount"));
    QFont mono = kitSystemFont(11);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(kitMonospacedFamily());
    label_->setFont(mono);
    label_->setMinimumWidth(80);
    minus_ = new QToolButton(this);
    minus_->setText(QString::fromUtf8("\xE2\x88\x92"));
    plus_ = new QToolButton(this);
    plus_->setText(QStringLiteral("+"));
    stepper->addWidget(label_);
    stepper->addStretch(1);
    stepper->addWidget(minus_);
    stepper->addWidget(plus_);
    column->addLayout(stepper);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    insert_ = new QPushButton(QStringLiteral("Insert"), this);
    insert_->setDefault(true);
    // Decided once, here: the insert action cannot be set after construction.
    insert_->setEnabled(static_cast<bool>(onInsert_));
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(insert_);
    column->addLayout(buttons);
    connect(minus_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(plus_, &QToolButton::clicked, this, [this] { step(1); });
    connect(insert_, &QPushButton::clicked, this, [this] {
        if (onInsert_) onInsert_(count_);
    });
    // The cancel action is moved into the handler instead of a member, since nothing else calls
    // it.
    connect(cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] {
        if (onCancel) onCancel();
    });
    addKeys(this, cancel, insert_);
    // A step of 0 fills in the label and the button states, so it must come after those widgets
    // exist. It also reports the starting count to onCountChanged_ before the constructor returns.
    step(0);
}

// The single place where the count changes after construction, which keeps the number, its label
// and the two buttons in agreement. At a bound, the button leading past it is disabled. The
// callback comes last, so it sees a finished state, and it is called even when the count stays the
// same.
void SwatchBulkInsertPopover::step(int by)
{
    count_ = steppedBulkInsertCount(count_, by);
    label_->setText(QString::fromStdString(bulkInsertLabel(count_)));
    minus_->setEnabled(count_ > minBulkInsertCount);
    plus_->setEnabled(count_ < maxBulkInsertCount);
    if (onCountChanged_) onCountChanged_(count_);
}

} // namespace ferno
