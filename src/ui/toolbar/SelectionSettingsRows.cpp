/*
 * Builds the option rows for the selection modes, the magic wand and the selection tools, each
 * laid over settings that the ToolManager owns. Data goes round in one loop: a widget's signal
 * writes a setting, the setting's changed signal runs refresh() through follow(), and refresh()
 * puts the stored value back into the widgets. Each constructor makes its widgets before it calls
 * refresh(), which uses them, and that first call is what fills in the stored values. The
 * ToolManager is held by reference and must outlive the rows.
 */
#include "ui/toolbar/SelectionSettingsRows.h"

#include "kit/ToolValueMappings.h"
#include "tools/SelectionGesture.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/ScrubNumberField.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/toolbar/BrushSizeDropdown.h"
#include "ui/toolbar/SettingsRowParts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace ferno {

namespace vm = valueMappings;
using settingsRow::fieldWidth;

// ---- Mode buttons -----------------------------------------------------------------

SelectionModeButton::SelectionModeButton(
    SelectionOperation mode, std::string icon, const QString& help, QWidget* parent)
    : QAbstractButton(parent)
    , mode_(mode)
    , icon_(std::move(icon))
{
    setToolTip(help);
    setAccessibleName(help);
    // The icon name doubles as the object name, so renaming an icon also changes what findChild()
    // or a style sheet has to look for.
    setObjectName(QString::fromStdString(icon_));
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
}

void SelectionModeButton::setHighlighted(bool on)
{
    // A key press refreshes all the mode buttons, so those whose state did not change return here
    // without a repaint.
    if (highlighted_ == on) return;
    highlighted_ = on;
    update();
}

void SelectionModeButton::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath fill;
    fill.addRoundedRect(QRectF(rect()), 3, 3);
    painter.fillPath(fill, highlighted_ ? kitColor(this, theme.accent) : kitColor(this, theme.primaryText, 0.08));
    const QColor ink = kitColor(this, highlighted_ ? theme.onAccent : theme.secondaryText);
    constexpr int side = 12;
    // The icon is centred by whole-number division: in the 20 x 18 button a side of 12 leaves x =
    // 4 and y = 3. It is tinted at paint time, so its colour follows the highlight without a
    // stored icon for each state.
    tintedIcon(icon_, ink, side).paint(&painter, QRect((width() - side) / 2, (height() - side) / 2, side, side));
}

namespace {

struct ModeEntry {
    SelectionOperation mode;
    const char* icon;
    const char* help;
};

// The table's order is the order on screen, while buttons_ is indexed by the mode's enum value.
// Each value must be below 4, the size of buttons_, and each mode must appear once, or a slot
// stays null and the loops in refresh() and shownMode() would dereference it.
constexpr ModeEntry modeEntries[] = {
    {SelectionOperation::replace, "rectangle.dashed", "New Selection"},
    {SelectionOperation::add, "plus.rectangle.on.rectangle", "Add to Selection"},
    {SelectionOperation::subtract, "minus.rectangle", "Subtract from Selection"},
    {SelectionOperation::intersect, "rectangle.on.rectangle", "Intersect with Selection"},
};

} // namespace

SelectionModeButtons::SelectionModeButtons(ToolManager& tools, QWidget* parent)
    : SettingsRowBase(parent)
    , tools_(tools)
{
    auto* row = rowLayout(this);
    // Replaces the gap of 6 that rowLayout() sets, so the buttons read as one group.
    row->setSpacing(1);
    for (const ModeEntry& entry : modeEntries) {
        auto* button = new SelectionModeButton(entry.mode, entry.icon, QString::fromUtf8(entry.help), this);
        buttons_[std::size_t(entry.mode)] = button;
        row->addWidget(button);
        // The click stores its own mode; the held keys only change what shows.
        connect(button, &QAbstractButton::clicked, this, [this, mode = entry.mode] { tools_.selectionMode.set(mode); });
    }
    // Both inputs of refresh() are followed, so a change of the held keys moves the highlight just
    // as a stored change does.
    follow({&tools.selectionMode.changed, &tools.currentModifierFlags.changed}, [this] { refresh(); });
    refresh();
}

SelectionOperation SelectionModeButtons::shownMode() const
{
    // The answer is read back from the buttons, so it includes the held keys as of the last
    // refresh(). With no button lit it falls back to the stored mode.
    for (SelectionModeButton* button : buttons_)
        if (button->isHighlighted()) return button->mode();
    return tools_.selectionMode();
}

void SelectionModeButtons::refresh()
{
    // The mode is worked out afresh from the held keys and the stored mode and is not written
    // back, so letting go of the keys brings the stored mode back into view.
    const SelectionOperation shown
        = selectionOperationFor(ModifierFlags {tools_.currentModifierFlags()}, tools_.selectionMode(), true, true);
    for (SelectionModeButton* button : buttons_) button->setHighlighted(button->mode() == shown);
}

// ---- Magic wand -------------------------------------------------------------------

namespace {

// These texts are also the stored values: writeTextChoices() saves the chosen text itself and
// showTextChoice() finds it by comparing. Rewording one means that a value stored under the old
// wording no longer matches an option.
const std::vector<QString> sampleModes {
    QStringLiteral("This Layer"), QStringLiteral("Selected"), QStringLiteral("All")};

} // namespace

MagicWandSettingsView::MagicWandSettingsView(ToolManager& tools, Scheduler& scheduler, QWidget* parent)
    : SettingsRowBase(parent)
    , tools_(tools)
    , slider_(rowSlider(60, this))
    , field_(new ScrubNumberField(
          {}, wholeNumber(tools.wandTolerance, vm::wandToleranceField), ScrubNumberRules(0, 255, 1), fieldWidth, this))
    , contiguous_(captionCheckBox(QStringLiteral("Contiguous"), this))
    , sample_(new StyledDropdown(sampleModes, 0, scheduler, {}, this))
{
    setObjectName(QStringLiteral("magicWandSettings"));
    auto* row = rowLayout(this);
    row->addWidget(captionText(QStringLiteral("Tolerance:"), this));
    row->addWidget(slider_);
    row->addWidget(field_);
    row->addWidget(new RowDivider(this));
    row->addWidget(contiguous_);
    row->addWidget(new RowDivider(this));
    row->addWidget(captionText(QStringLiteral("Sample:"), this));
    row->addWidget(sample_);
    // stored() turns the slider's value into a tolerance, and shown() in refresh() goes the other
    // way. The cast drops any fraction instead of rounding.
    connect(slider_, &PixelSlider::valueChanged, this,
        [this](double v) { tools_.wandTolerance.set(static_cast<int>(vm::wandToleranceSlider.stored(v))); });
    connect(contiguous_, &QCheckBox::toggled, this, [this](bool on) { tools_.wandContiguous.set(on); });
    writeTextChoices(sample_, sampleModes, tools_.wandSampleMode);
    follow({&tools.wandTolerance.changed, &tools.wandContiguous.changed, &tools.wandSampleMode.changed},
        [this] { refresh(); });
    refresh();
}

void MagicWandSettingsView::refresh()
{
    slider_->setValue(vm::wandToleranceSlider.shown(tools_.wandTolerance()));
    field_->refresh();
    // setChecked() emits toggled when the state changes, and that signal is wired to write the
    // setting. Blocking it keeps a refresh from turning into another write.
    const QSignalBlocker quiet(contiguous_);
    contiguous_->setChecked(tools_.wandContiguous());
    showTextChoice(sample_, sampleModes, tools_.wandSampleMode());
}

// ---- Selection tools --------------------------------------------------------------

SelectionToolSettingsView::SelectionToolSettingsView(ToolManager& tools, Kind kind, QWidget* parent)
    : SettingsRowBase(parent)
    , tools_(tools)
    , modes_(new SelectionModeButtons(tools, this))
    , inverse_(captionCheckBox(QStringLiteral("Inverse"), this))
{
    setObjectName(kind == Kind::pencil ? QStringLiteral("pencilSelectSettings") : QStringLiteral("selectionSettings"));
    auto* row = rowLayout(this);
    row->addWidget(modes_);
    row->addWidget(new RowDivider(this));
    // slider_ and field_ are set together here and stay null for the other kind, so refresh()
    // tests slider_ for both.
    if (kind == Kind::pencil) {
        // The selection pencil always stamps squares, of its own size.
        auto* tip = new BrushSizeDropdown(BrushShape::square, tools.pencilSelectSize, this);
        slider_ = rowSlider(60, this);
        // Field and slider sit on the same setting, each with its own mapping, so an edit in one
        // reaches the other through refresh().
        field_ = new ScrubNumberField({}, wholeNumber(tools.pencilSelectSize, vm::tipSizeField),
            ScrubNumberRules(1, maxTipSize, 1, "px"), fieldWidth, this);
        row->addWidget(tip);
        row->addWidget(slider_);
        row->addWidget(field_);
        row->addWidget(new RowDivider(this));
        connect(slider_, &PixelSlider::valueChanged, this,
            [this](double v) { tools_.pencilSelectSize.set(static_cast<int>(vm::tipSizeSlider.stored(v))); });
    }
    row->addWidget(inverse_);
    // The kind is tested a second time because "Inverse" sits between the pencil's own parts:
    // modes, size controls, "Inverse", then the key hint.
    if (kind == Kind::pencil) {
        row->addWidget(new RowDivider(this));
        row->addWidget(hintText(QStringLiteral("Shift=add Alt=sub Shift+Alt=intersect"), this));
    }
    connect(inverse_, &QCheckBox::toggled, this, [this](bool on) { tools_.inverseSelection.set(on); });
    // The pencil size is followed for both kinds; in a shape row that refresh just sets the box to
    // the value it already has.
    follow({&tools.inverseSelection.changed, &tools.pencilSelectSize.changed}, [this] { refresh(); });
    refresh();
}

void SelectionToolSettingsView::refresh()
{
    const QSignalBlocker quiet(inverse_);
    inverse_->setChecked(tools_.inverseSelection());
    if (slider_) {
        slider_->setValue(vm::tipSizeSlider.shown(tools_.pencilSelectSize()));
        field_->refresh();
    }
}

} // namespace ferno
