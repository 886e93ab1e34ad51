/*
 * Builds the settings rows of the pencil, brush, eraser and fill tools. Each row works as a loop:
 * a widget writes to a tool setting, the setting's `changed` signal reaches the row through
 * `follow()`, and `refresh()` puts the stored values back into the widgets. Sliders and number
 * fields for one setting therefore stay in step without knowing each other. The tools have to
 * outlive the rows, which keep references to them. Each constructor ends with a refresh so that
 * the row starts with the current values.
 */
#include "ui/toolbar/PaintSettingsRows.h"

#include "kit/ToastCenter.h"
#include "kit/ToolValueMappings.h"
#include "tools/ToolManager.h"
#include "tools/ToolRowWrites.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/ScrubNumberField.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/toolbar/BrushSizeDropdown.h"
#include "ui/toolbar/SettingsRowParts.h"
#include "ui/toolbar/SymmetryMenuView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace ferno {

namespace vm = valueMappings;

namespace {

using settingsRow::fieldWidth;

// The lowest size is 1 and the highest `maxTipSize` for every tip. Only the third number depends
// on the shape: 2 for a diamond, 1 for the rest. The pencil and brush rows therefore set the rules
// again when their shape changes.
ScrubNumberRules sizeRules(BrushShape shape)
{
    return ScrubNumberRules(1, maxTipSize, shape == BrushShape::diamond ? 2 : 1, "px");
}

// Binds a number field to a fractional setting: `shown` converts for display and `stored` converts
// the typed number back. The mapping is copied into both functions, but the setting is captured by
// reference and has to outlive the field.
NumberBinding fraction(ToolSetting<double>& setting, FractionMapping mapping)
{
    return {[&setting, mapping] { return mapping.shown(setting()); },
        [&setting, mapping](double v) { setting.set(mapping.stored(v)); }};
}

} // namespace

// These three forward to the shared row helpers, so that rows built elsewhere, such as the ink row
// with its dividers, look the same without including those helpers.
QHBoxLayout* settingsRowLayout(QWidget* row) { return rowLayout(row); }
QWidget* settingsRowDivider(QWidget* parent) { return new RowDivider(parent); }
QCheckBox* settingsRowCheckBox(const QString& title, QWidget* parent) { return captionCheckBox(title, parent); }

SettingsRowBase::SettingsRowBase(QWidget* parent)
    : QWidget(parent)
{
}

// Connects the same callback to every signal in the list and keeps each connection in `watches_`.
// Calls add up rather than replace each other, so a row can follow different signals with
// different callbacks. The pointers are dereferenced at once and must not be null.
void SettingsRowBase::follow(std::vector<Signal<>*> sources, std::function<void()> refresh)
{
    for (Signal<>* signal : sources) watches_.emplace_back(*signal, signal->connect(refresh));
}

// ---- Pencil ---------------------------------------------------------------------

PixelSettingsView::PixelSettingsView(ToolManager& tools, Scheduler& scheduler, QWidget* parent)
    : SettingsRowBase(parent)
    , tools_(tools)
    , tip_(new BrushSizeDropdown(tools.pencilShape, &tools, this))
    , slider_(rowSlider(80, this))
    , field_(new ScrubNumberField({},
          {[&tools] { return vm::tipSizeField.shown(tools.pixelSize()); },
              [&tools](double v) { writePencilSize(tools, vm::tipSizeField.stored(v)); }},
          sizeRules(tools.pencilShape()), fieldWidth, this))
    , pixelPerfect_(captionCheckBox(QStringLiteral("Pixel Perfect"), this))
    , symmetry_(new SymmetryMenuView(tools, scheduler, this))
{
    setObjectName(QStringLiteral("pencilSettings"));
    auto* row = rowLayout(this);
    row->addWidget(tip_);
    row->addWidget(slider_);
    row->addWidget(field_);
    row->addWidget(new RowDivider(this));
    row->addWidget(pixelPerfect_);
    row->addWidget(new RowDivider(this));
    row->addWidget(symmetry_);
    // The slider and the number field each have their own mapping to the tip size, but both write
    // through `writePencilSize()`, so whatever that function does applies to either way of setting
    // the size.
    connect(slider_, &PixelSlider::valueChanged, this,
        [this](double v) { writePencilSize(tools_, vm::tipSizeSlider.stored(v)); });
    connect(pixelPerfect_, &QCheckBox::toggled, this, [this](bool on) { tools_.pixelPerfectMode.set(on); });
    // The field gets its rules at construction from the shape of that moment; without this it
    // would keep them after a switch to or from the diamond.
    follow({&tools.pencilShape.changed}, [this] { field_->setRules(sizeRules(tools_.pencilShape())); });
    // The custom tip's pixels, colours and dimensions are followed along with the size, so a
    // change to the tip alone also refreshes the row.
    follow({&tools.pixelSize.changed, &tools.pixelPerfectMode.changed, &tools.pencilShape.changed,
               &tools.brushCustomPixels.changed, &tools.brushCustomColorPixels.changed, &tools.brushCustomWidth.changed,
               &tools.brushCustomHeight.changed},
        [this] { refresh(); });
    refresh();
}

void PixelSettingsView::refresh()
{
    const int size = tools_.pixelSize();
    slider_->setValue(vm::tipSizeSlider.shown(size));
    field_->refresh();
    // `setChecked()` emits `toggled` when the state changes, and the handler above would write the
    // setting again. The blocker silences the check box until the end of this function.
    const QSignalBlocker quiet(pixelPerfect_);
    pixelPerfect_->setChecked(tools_.pixelPerfectMode());
    // The box can be used at size 1 only. At size 2 it is greyed out but keeps showing the stored
    // mode, which is not changed, so going back to 1 brings the earlier choice back.
    pixelPerfect_->setEnabled(size <= 1);
}

// ---- Brush ----------------------------------------------------------------------

namespace {

// The labels keep the order of `brushDitherChoices`, because the chosen position is used directly
// as an index into that table.
std::vector<QString> ditherLabels()
{
    std::vector<QString> labels;
    for (const BrushDitherChoice& choice : brushDitherChoices)
        labels.push_back(QString::fromUtf8(choice.label.data(), qsizetype(choice.label.size())));
    return labels;
}

} // namespace

BrushSettingsView::BrushSettingsView(ToolManager& tools, Scheduler& scheduler, QWidget* parent)
    : SettingsRowBase(parent)
    , tools_(tools)
    , tip_(new BrushSizeDropdown(tools.brushShape, &tools, this))
    , slider_(rowSlider(60, this))
    , field_(new ScrubNumberField({},
          {[&tools] { return vm::tipSizeField.shown(tools.brushSize()); },
              [&tools](double v) { writeBrushSize(tools, vm::tipSizeField.stored(v)); }},
          sizeRules(tools.brushShape()), fieldWidth, this))
    , opacity_(new ScrubNumberField(QStringLiteral("Opacity"), fraction(tools.brushOpacity, vm::percent),
          ScrubNumberRules(0, 100, 1, "%"), fieldWidth, this))
    , symmetry_(new SymmetryMenuView(tools, scheduler, this))
    , dither_(new StyledDropdown(ditherLabels(), 0, scheduler, {}, this))
    , strength_(new QWidget(this))
    , strengthSlider_(rowSlider(48, strength_))
    , strengthField_(new ScrubNumberField({}, fraction(tools.brushSelectiveAAFactor, vm::percent),
          ScrubNumberRules(0, 100, 1, "%"), fieldWidth, strength_))
{
    setObjectName(QStringLiteral("brushSettings"));
    dither_->setToolTip(QStringLiteral("Dither pattern"));
    dither_->setAccessibleName(QStringLiteral("Dither"));
    dither_->setFocusPolicy(Qt::NoFocus);
    strengthSlider_->setToolTip(QStringLiteral("AA strength (k factor)"));
    // Slider and field sit in a holder of their own, so `refresh()` can hide both with one call
    // when selective AA is off.
    auto* strengthRow = rowLayout(strength_);
    strengthRow->addWidget(strengthSlider_);
    strengthRow->addWidget(strengthField_);

    auto* row = rowLayout(this);
    row->addWidget(tip_);
    row->addWidget(slider_);
    row->addWidget(field_);
    row->addWidget(new RowDivider(this));
    row->addWidget(opacity_);
    row->addWidget(new RowDivider(this));
    row->addWidget(symmetry_);
    row->addWidget(new RowDivider(this));
    row->addWidget(dither_);
    row->addWidget(new RowDivider(this));
    row->addWidget(strength_);

    // As in the pencil row, slider and field differ in their mapping but meet in one writing
    // function, here `writeBrushSize()`.
    connect(slider_, &PixelSlider::valueChanged, this,
        [this](double v) { writeBrushSize(tools_, vm::tipSizeSlider.stored(v)); });
    // The slider works on the stored factor itself, without a mapping, and the value is held
    // between 0 and 1: 1.2 is written as 1 and -0.1 as 0.
    connect(strengthSlider_, &PixelSlider::valueChanged, this,
        [this](double v) { tools_.brushSelectiveAAFactor.set(v < 0 ? 0 : (v > 1 ? 1 : v)); });
    connect(dither_, &StyledDropdown::selectionChosen, this, [this](int index) {
        // A position outside the table is dropped before it is used as an index.
        if (index < 0 || index >= int(brushDitherChoices.size())) return;
        if (setSelectedBrushDither(tools_.brushManager, brushDitherChoices[std::size_t(index)].value)
            == BrushDitherWrite::failed)
            ToastCenter::show("Could not save the brush preset.");
        // Runs after a failed write too, so the box ends up showing the dither that the selected
        // preset reports, not merely the one just clicked.
        refreshDither();
    });
    // Keeps the field's rules in line with the tip, which may become or stop being a diamond while
    // the row exists.
    follow({&tools.brushShape.changed}, [this] { field_->setRules(sizeRules(tools_.brushShape())); });
    follow({&tools.brushSize.changed, &tools.brushShape.changed, &tools.brushOpacity.changed,
               &tools.brushSelectiveAAEnabled.changed, &tools.brushSelectiveAAFactor.changed,
               &tools.brushCustomPixels.changed, &tools.brushCustomColorPixels.changed, &tools.brushCustomWidth.changed,
               &tools.brushCustomHeight.changed},
        [this] { refresh(); });
    // The dither is read from the brush manager and not from a tool setting, so it has a follower
    // of its own. It has to react both to another preset being selected and to a change in the
    // manager itself.
    follow({&tools.brushManager.selectedPresetId.changed, &tools.brushManager.changed}, [this] { refreshDither(); });
    refresh();
    refreshDither();
}

void BrushSettingsView::refresh()
{
    const int size = tools_.brushSize();
    slider_->setValue(vm::tipSizeSlider.shown(size));
    field_->refresh();
    opacity_->refresh();
    // Only visibility depends on the switch. The strength is still updated below while hidden, so
    // it is right as soon as the holder appears.
    strength_->setVisible(tools_.brushSelectiveAAEnabled());
    // The slider takes the plain factor, while the field beside it goes through the percent
    // mapping given to `fraction()`.
    strengthSlider_->setValue(tools_.brushSelectiveAAFactor());
    strengthField_->refresh();
}

void BrushSettingsView::refreshDither()
{
    const std::string current = selectedBrushDither(tools_.brushManager);
    // Starting at 0 means that a dither found nowhere in the table shows as the first choice. The
    // box then differs from the preset, but nothing is written to it.
    int index = 0;
    for (std::size_t i = 0; i < brushDitherChoices.size(); ++i)
        if (brushDitherChoices[i].value == current) index = int(i);
    dither_->setSelection(index);
}

// ---- Eraser ---------------------------------------------------------------------

EraserSettingsView::EraserSettingsView(ToolManager& tools, QWidget* parent)
    : SettingsRowBase(parent)
    , tools_(tools)
    , tip_(new BrushSizeDropdown(BrushShape::circle, tools.eraserSize, tools.brushManager, this))
    , slider_(rowSlider(60, this))
    , field_(new ScrubNumberField({}, wholeNumber(tools.eraserSize, vm::tipSizeField),
          ScrubNumberRules(1, maxTipSize, 1, "px"), fieldWidth, this))
    , opacity_(new ScrubNumberField(QStringLiteral("Opacity"), fraction(tools.eraserOpacity, vm::percent),
          ScrubNumberRules(0, 100, 1, "%"), fieldWidth, this))
    , pixelPerfect_(captionCheckBox(QStringLiteral("Pixel Perfect"), this))
{
    // The eraser's tip is always a circle, as passed to its dropdown, so its field keeps the rules
    // it was built with and no shape signal is followed.
    setObjectName(QStringLiteral("eraserSettings"));
    auto* row = rowLayout(this);
    row->addWidget(tip_);
    row->addWidget(slider_);
    row->addWidget(field_);
    row->addWidget(new RowDivider(this));
    row->addWidget(opacity_);
    row->addWidget(new RowDivider(this));
    row->addWidget(pixelPerfect_);
    // The setting holds whole numbers, so the cast drops any fraction the slider's mapping leaves:
    // 4.9 would be stored as 4.
    connect(slider_, &PixelSlider::valueChanged, this,
        [this](double v) { tools_.eraserSize.set(static_cast<int>(vm::tipSizeSlider.stored(v))); });
    connect(pixelPerfect_, &QCheckBox::toggled, this, [this](bool on) { tools_.eraserPixelPerfectMode.set(on); });
    // Covers the three settings this row writes, whoever changes them, so a size set in the tip
    // dropdown also moves the slider and field.
    follow({&tools.eraserSize.changed, &tools.eraserOpacity.changed, &tools.eraserPixelPerfectMode.changed},
        [this] { refresh(); });
    refresh();
}

void EraserSettingsView::refresh()
{
    const int size = tools_.eraserSize();
    slider_->setValue(vm::tipSizeSlider.shown(size));
    field_->refresh();
    opacity_->refresh();
    // Without the blocker, showing the stored mode would count as a click and write the setting
    // again from inside a refresh.
    const QSignalBlocker quiet(pixelPerfect_);
    pixelPerfect_->setChecked(tools_.eraserPixelPerfectMode());
    // Same rule as for the pencil: above size 1 the box is disabled, yet the stored mode stays as
    // it was.
    pixelPerfect_->setEnabled(size <= 1);
}

// ---- Fill -----------------------------------------------------------------------

namespace {

// One list fills the box, is handed to `writeTextChoices()` and is used by `showTextChoice()`, so
// a position means the same target in all three. Adding or reordering entries here affects them
// together.
const std::vector<QString> colorTargets {QStringLiteral("Foreground"), QStringLiteral("Background")};

} // namespace

FillSettingsView::FillSettingsView(ToolManager& tools, Scheduler& scheduler, QWidget* parent)
    : SettingsRowBase(parent)
    , tools_(tools)
    , target_(new StyledDropdown(colorTargets, 0, scheduler, {}, this))
    , slider_(rowSlider(60, this))
    , field_(new ScrubNumberField(
          {}, wholeNumber(tools.fillTolerance, vm::fillToleranceField), ScrubNumberRules(0, 128, 1), fieldWidth, this))
    , contiguous_(captionCheckBox(QStringLiteral("Contiguous"), this))
    , allLayers_(captionCheckBox(QStringLiteral("Fill All Layers"), this))
{
    setObjectName(QStringLiteral("fillSettings"));
    auto* row = rowLayout(this);
    row->addWidget(target_);
    row->addWidget(new RowDivider(this));
    row->addWidget(captionText(QStringLiteral("Tolerance:"), this));
    row->addWidget(slider_);
    row->addWidget(field_);
    row->addWidget(new RowDivider(this));
    row->addWidget(contiguous_);
    row->addWidget(new RowDivider(this));
    row->addWidget(allLayers_);
    // This receives the setting object itself, not its current value. No other connection is made
    // here for the target box, unlike the check boxes and slider below.
    writeTextChoices(target_, colorTargets, tools_.fillColorTarget);
    // The slider has its own mapping to the tolerance, separate from the field's. The result is
    // cut to a whole number before it is stored.
    connect(slider_, &PixelSlider::valueChanged, this,
        [this](double v) { tools_.fillTolerance.set(static_cast<int>(vm::fillToleranceSlider.stored(v))); });
    connect(contiguous_, &QCheckBox::toggled, this, [this](bool on) { tools_.fillContiguous.set(on); });
    connect(allLayers_, &QCheckBox::toggled, this, [this](bool on) { tools_.fillAllLayers.set(on); });
    // Every setting the row shows is listed, since `refresh()` is the only place that brings an
    // outside change into these widgets.
    follow({&tools.fillTolerance.changed, &tools.fillColorTarget.changed, &tools.fillContiguous.changed,
               &tools.fillAllLayers.changed},
        [this] { refresh(); });
    refresh();
}

void FillSettingsView::refresh()
{
    showTextChoice(target_, colorTargets, tools_.fillColorTarget());
    slider_->setValue(vm::fillToleranceSlider.shown(tools_.fillTolerance()));
    field_->refresh();
    // Each check box needs its own blocker, as one silences a single object. Both last until the
    // function returns, so neither `setChecked()` call reaches the handlers that write the
    // settings.
    const QSignalBlocker quietContiguous(contiguous_);
    contiguous_->setChecked(tools_.fillContiguous());
    const QSignalBlocker quietLayers(allLayers_);
    allLayers_->setChecked(tools_.fillAllLayers());
}

} // namespace ferno
