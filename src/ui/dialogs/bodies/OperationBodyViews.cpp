/*
 * Lays out the bodies of the size, scale, fill, selection, stroke, quantize and adjustment cards
 * and keeps them in step with a shared DialogState. A control writes to a field of that state,
 * directly or through the body's model; the field's changed signal leads back to refresh(), which
 * rewrites the controls from the state. Constructors call refresh() last because it touches the
 * widgets made before it. Values are shown with signals blocked, so that showing one is not taken
 * for user input. The bodies keep references into the DialogState, which therefore has to outlive
 * them.
 */
#include "ui/dialogs/bodies/OperationBodyViews.h"

#include "documents/dialogs/ColorBodies.h"
#include "documents/dialogs/SelectionBodies.h"
#include "libraries/PaletteManager.h"
#include "ui/dialogs/CardForms.h"
#include "ui/dialogs/bodies/BodyControls.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/ScrubNumberField.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/panels/color/InlineColorSwatch.h"
#include "ui/toolbar/SettingsBarButton.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

namespace ferno {

namespace {

// The length goes along with the pointer, so the view need not end in a null character.
QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The layout has no parent yet: the caller has to add it to another layout or set it on a widget,
// as rowWidget does.
QHBoxLayout* row(int spacing)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QWidget* rowWidget(int spacing, QHBoxLayout** layout)
{
    auto* w = new QWidget;
    *layout = row(spacing);
    w->setLayout(*layout);
    return w;
}

// The current size: "64 px" beside "32 px" with their arrows.
QWidget* currentSizeRow(int width, int height)
{
    QHBoxLayout* layout = nullptr;
    QWidget* w = rowWidget(16, &layout);
    layout->addWidget(bodySecondaryText(QStringLiteral("\u2194 ") + qs(pixelsText(width)), 10, true));
    layout->addWidget(bodySecondaryText(QStringLiteral("\u2195 ") + qs(pixelsText(height)), 10, true));
    layout->addStretch(1);
    return w;
}

// How both size bodies open: the current size, then "New Size" with the
// "px" and "%" switch, whose presses go to the body's model and then redraw it.
template <class Model>
std::pair<QWidget*, QWidget*> newSizeSections(
    QVBoxLayout* into, QWidget* body, const BodyContext& context, Model& model, std::function<void()> refresh)
{
    // The buttons are returned with "px" first, and callers tie them in that order. The handlers
    // keep a reference to the model, so it must live as long as the body, which is the
    // connections' context object: they end when it is destroyed.
    into->addWidget(bodySection(QStringLiteral("Current")));
    into->addWidget(currentSizeRow(context.canvasWidth, context.canvasHeight));
    into->addWidget(bodySection(QStringLiteral("New Size")));
    auto* px = new SettingsBarButton(QStringLiteral("px"));
    auto* pc = new SettingsBarButton(QStringLiteral("%"));
    auto* line = row(4);
    line->addWidget(px);
    line->addWidget(pc);
    line->addStretch(1);
    into->addLayout(line);
    QObject::connect(px, &QAbstractButton::clicked, body, [&model, refresh] {
        model.pressPixels();
        refresh();
    });
    QObject::connect(pc, &QAbstractButton::clicked, body, [&model, refresh] {
        model.pressPercent();
        refresh();
    });
    return {px, pc};
}

// The size row: the pixel fields or the percent fields (one block shows at
// a time), then the aspect lock.
QHBoxLayout* sizeFieldsRow(QWidget* pixelFields, QWidget* percentFields, QWidget* lock)
{
    // Both blocks sit in the row at once. A hidden widget takes no room in a layout, so whichever
    // block refresh() shows moves up against the lock.
    auto* sizeRow = row(12);
    sizeRow->addWidget(pixelFields);
    sizeRow->addWidget(percentFields);
    sizeRow->addWidget(lock);
    sizeRow->addStretch(1);
    return sizeRow;
}

// The state holds 64-bit sides while the field takes an int, so the value is clamped before the
// cast: 5000000000 starts the field at 4096 and 0 starts it at 1. The state itself is not changed
// by this.
ScrubField* sideField(const QString& label, std::int64_t value)
{
    auto* field = new ScrubField(label, int(std::clamp<std::int64_t>(value, 1, 4096)), 1, 4096, 8);
    field->setObjectName(label);
    field->setFixedWidth(72);
    return field;
}

ScrubFieldDouble* percentField(const QString& label, double value, double upper)
{
    auto* field = new ScrubFieldDouble(label, value, 0.001, upper, 0.15, 2);
    // The suffix keeps the object name apart from the pixel field's: both have the caption "W",
    // but this one is found as "W%".
    field->setObjectName(label + QStringLiteral("%"));
    // Wide enough for "1600.00" beside its caption.
    field->setFixedWidth(100);
    return field;
}

// The two sides' fields, each with its unit ("%"; none for pixels) and the
// note of what a typed value was clamped to, or that it was refused.
template <class Field> QWidget* fieldsBlock(Field* w, Field* h, const QString& unit = {})
{
    auto* block = new QWidget;
    auto* layout = column(block, 6);
    // The order of the list is the order on screen, width above height. Each field gets a note of
    // its own, so a message about one side stands beside that side.
    for (Field* field : {w, h}) {
        auto* line = row(unit.isEmpty() ? 6 : 4);
        line->addWidget(field);
        if (!unit.isEmpty()) line->addWidget(bodySecondaryText(unit, 10, true));
        line->addWidget(new FieldNote({field}));
        line->addStretch(1);
        layout->addLayout(line);
    }
    return block;
}

// The button shown for a value, from a body's list of pairs.
template <class Value> PillButton* buttonFor(const std::vector<std::pair<Value, PillButton*>>& buttons, Value value)
{
    // The match is by plain equality, for doubles too. A preset is found only when asked for with
    // the very value stored in the list; otherwise the result is null.
    for (const auto& [v, button] : buttons)
        if (v == value) return button;
    return nullptr;
}

// A field shows the owner's value, beyond its range too, without telling.
void showValue(ScrubField* field, std::int64_t value)
{
    // The blocker lets refresh() show a value without valueChanged writing it back to the state.
    // The clamp is to the range of int, not of the field: 5000 passes unchanged, while 3000000000
    // becomes 2147483647 instead of overflowing in the cast.
    const QSignalBlocker quiet(field);
    field->setValue(int(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX)));
}

void showValue(ScrubFieldDouble* field, double value)
{
    // The percent handlers end in refresh(), which comes back here for the same field. Blocking
    // its signals stops that round from starting again.
    const QSignalBlocker quiet(field);
    field->setValue(value);
}

QLabel* differenceLabel()
{
    auto* label = new QLabel;
    QFont font = kitSystemFont(9);
    font.setFamily(kitMonospacedFamily());
    font.setStyleHint(QFont::Monospace);
    label->setFont(font);
    label->setAlignment(Qt::AlignRight);
    return label;
}

// A hidden difference is written all the same, in a fully transparent colour. The label keeps its
// size that way, and the row does not jump when the line appears. A difference of 0 counts as
// growth and is green.
void showDifference(QLabel* label, std::int64_t difference, bool visible)
{
    label->setText(qs(signedDifferenceText(difference)));
    // Green for growth or none, orange for shrinking; a hidden line keeps its space.
    const QColor color = kitReadableColor(
        difference >= 0 ? QColor(52, 199, 89) : QColor(255, 149, 0), kitColor(label, kitTheme().panelBackground));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, visible ? color : QColor(0, 0, 0, 0));
    label->setPalette(p);
}

} // namespace

// ---- Canvas size ---------------------------------------------------------------------

CanvasSizeBody::CanvasSizeBody(DialogState& dialogs, const BodyContext& context, QWidget* parent)
    : QWidget(parent)
    , d_(dialogs)
    , model_(dialogs, context.canvasWidth, context.canvasHeight)
{
    auto* layout = column(this, 12);
    // The callback is handed over before most of the widgets exist. That works because it runs on
    // a button press, not while the sections are being built.
    std::tie(px_, pc_) = newSizeSections(layout, this, context, model_, [this] { refresh(); });

    width_ = sideField(QStringLiteral("W"), d_.canvasSizeNewWidth());
    height_ = sideField(QStringLiteral("H"), d_.canvasSizeNewHeight());
    // While a drag goes on only the dragged side changes; the lock acts on
    // the commit.
    connect(width_, &ScrubField::valueChanged, this, [this](int v) { d_.canvasSizeNewWidth.set(v); });
    // During a drag the value goes straight to the state, and its changed signal redraws the body.
    // The committed handlers below hand the final value to the model instead, so the other side is
    // not moved at every step of the drag.
    connect(height_, &ScrubField::valueChanged, this, [this](int v) { d_.canvasSizeNewHeight.set(v); });
    connect(width_, &ScrubFieldBase::committed, this, [this] { model_.commitWidth(width_->value()); });
    connect(height_, &ScrubFieldBase::committed, this, [this] { model_.commitHeight(height_->value()); });
    // The upper limit is worked out from the canvas side, so the width and height fields can have
    // different limits on a canvas that is not square.
    widthPercent_
        = percentField(QStringLiteral("W"), model_.widthPercent(), maxPercentOfSide(context.canvasWidth, 1000));
    heightPercent_
        = percentField(QStringLiteral("H"), model_.heightPercent(), maxPercentOfSide(context.canvasHeight, 1000));
    // The refresh here is explicit, so the body is redrawn even when the new percentage leaves the
    // watched fields as they were and no changed signal comes.
    connect(widthPercent_, &ScrubFieldDouble::valueChanged, this, [this](double v) {
        model_.setWidthPercent(v);
        refresh();
    });
    connect(heightPercent_, &ScrubFieldDouble::valueChanged, this, [this](double v) {
        model_.setHeightPercent(v);
        refresh();
    });
    pixelFields_ = fieldsBlock(width_, height_);
    percentFields_ = fieldsBlock(widthPercent_, heightPercent_, QStringLiteral("%"));
    lock_ = new LinkLockButton;
    // This handler does not redraw by itself: the redraw comes from the watch on
    // canvasSizeLockAspect below.
    connect(lock_, &QAbstractButton::clicked, this, [this] { model_.toggleLock(); });
    dw_ = differenceLabel();
    dh_ = differenceLabel();
    auto* differences = new QVBoxLayout;
    differences->setSpacing(2);
    differences->addWidget(dw_);
    differences->addWidget(dh_);
    auto* sizeRow = sizeFieldsRow(pixelFields_, percentFields_, lock_);
    sizeRow->addLayout(differences);
    layout->addLayout(sizeRow);

    layout->addWidget(bodySection(QStringLiteral("Anchor")));
    anchor_ = new CellGridView(CellGridView::Kind::anchor);
    // The cell number is cast straight to an AnchorPoint and refresh() casts it back, so the
    // enum's values have to follow the grid, row by row from 0 at the top left to 8 at the bottom
    // right.
    connect(
        anchor_, &CellGridView::cellClicked, this, [this](int cell) { d_.canvasSizeAnchor.set(AnchorPoint(cell)); });
    anchorName_ = new QLabel;
    anchorName_->setFont(kitSystemFont(10));
    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    names->addWidget(anchorName_);
    auto* note = bodySecondaryText(QStringLiteral("Existing content will be\naligned to this position."), 9);
    note->setWordWrap(true);
    names->addWidget(note);
    names->addStretch(1);
    auto* anchorRow = row(12);
    anchorRow->addWidget(anchor_);
    anchorRow->addLayout(names);
    anchorRow->addStretch(1);
    layout->addLayout(anchorRow);

    for (Signal<>* s : {&d_.canvasSizeNewWidth.changed, &d_.canvasSizeNewHeight.changed, &d_.canvasSizeAnchor.changed,
             &d_.canvasSizeLockAspect.changed})
        watchWhileAlive(this, *s, [this] { refresh(); });
    // The first refresh hides one of the two field blocks and fills the labels that were made
    // empty. Without it the pixel and percent fields would both be laid out.
    refresh();
}

QWidget* CanvasSizeBody::pixelsButton() const
{
    return px_;
}
QWidget* CanvasSizeBody::percentButton() const
{
    return pc_;
}

// Rewrites the controls from the state and the model and keeps nothing of its own, so it may run
// any number of times, whatever the cause of the change.
void CanvasSizeBody::refresh()
{
    const bool percent = model_.usePercent();
    // The members are plain QWidget pointers. The cast holds because newSizeSections made both as
    // SettingsBarButton; another kind of widget there would have to change these lines too.
    static_cast<SettingsBarButton*>(px_)->setOn(!percent);
    static_cast<SettingsBarButton*>(pc_)->setOn(percent);
    pixelFields_->setVisible(!percent);
    percentFields_->setVisible(percent);
    showValue(width_, d_.canvasSizeNewWidth());
    showValue(height_, d_.canvasSizeNewHeight());
    showValue(widthPercent_, model_.widthPercent());
    showValue(heightPercent_, model_.heightPercent());
    lock_->setLocked(d_.canvasSizeLockAspect());
    const bool visible = model_.showsDifferences();
    showDifference(dw_, model_.widthDifference(), visible);
    showDifference(dh_, model_.heightDifference(), visible);
    // The anchor grid has a single lit cell, so the set is built anew from the one anchor,
    // replacing whatever was lit before.
    anchor_->setOn({int(d_.canvasSizeAnchor())});
    // The qualifier names the free function in the namespace, so a member of the same name cannot
    // be picked instead.
    anchorName_->setText(qs(ferno::anchorName(d_.canvasSizeAnchor())));
}

// ---- Canvas scale --------------------------------------------------------------------

CanvasScaleBody::CanvasScaleBody(DialogState& dialogs, const BodyContext& context, QWidget* parent)
    : QWidget(parent)
    , d_(dialogs)
    , model_(dialogs, context.canvasWidth, context.canvasHeight)
{
    auto* layout = column(this, 12);
    std::tie(px_, pc_) = newSizeSections(layout, this, context, model_, [this] { refresh(); });
    width_ = sideField(QStringLiteral("W"), d_.scaleSizeTargetWidth());
    height_ = sideField(QStringLiteral("H"), d_.scaleSizeTargetHeight());
    // Each change of a side runs the lock's chain to its end.
    connect(width_, &ScrubField::valueChanged, this, [this](int v) {
        // While refresh() runs, a value arriving here comes from the body itself and not from the
        // user. Passing it to the model would run the lock's chain again from a half-updated view.
        if (refreshing_) return;
        model_.setTargetWidth(v);
        refresh();
    });
    connect(height_, &ScrubField::valueChanged, this, [this](int v) {
        if (refreshing_) return;
        model_.setTargetHeight(v);
        refresh();
    });
    widthPercent_
        = percentField(QStringLiteral("W"), model_.widthPercent(), maxPercentOfSide(context.canvasWidth, 1600));
    heightPercent_
        = percentField(QStringLiteral("H"), model_.heightPercent(), maxPercentOfSide(context.canvasHeight, 1600));
    connect(widthPercent_, &ScrubFieldDouble::valueChanged, this, [this](double v) {
        if (refreshing_) return;
        model_.setWidthPercent(v);
        refresh();
    });
    connect(heightPercent_, &ScrubFieldDouble::valueChanged, this, [this](double v) {
        if (refreshing_) return;
        model_.setHeightPercent(v);
        refresh();
    });
    pixelFields_ = fieldsBlock(width_, height_);
    percentFields_ = fieldsBlock(widthPercent_, heightPercent_, QStringLiteral("%"));
    lock_ = new LinkLockButton;
    // Unlike the canvas size body, this one redraws right after the toggle as well as through the
    // watch. The extra run costs little, because refresh() just shows the state again.
    connect(lock_, &QAbstractButton::clicked, this, [this] {
        model_.toggleLock();
        refresh();
    });
    layout->addLayout(sizeFieldsRow(pixelFields_, percentFields_, lock_));

    layout->addWidget(bodySection(QStringLiteral("Quick Presets")));
    auto* presets = row(4);
    for (const ScaleQuickPreset& preset : scaleQuickPresets) {
        auto* button = new PillButton(qs(preset.label));
        button->setPadding(6, 3);
        button->setCornerRadius(4);
        // The percentage is copied into the handler under the name p, so the button does not
        // depend on the loop variable later.
        connect(button, &QAbstractButton::clicked, this, [this, p = preset.percent] {
            model_.applyQuickPreset(p);
            refresh();
        });
        // The button is stored with the same double that came from the preset table. refresh()
        // passes it to the model for the highlight, and presetButton compares with it exactly.
        presets_.emplace_back(preset.percent, button);
        presets->addWidget(button);
    }
    presets->addStretch(1);
    layout->addLayout(presets);

    layout->addWidget(bodySection(QStringLiteral("Result")));
    result_ = new QLabel;
    QFont mono(kitMonospacedFamily());
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(12);
    result_->setFont(mono);
    layout->addWidget(result_);

    layout->addWidget(bodySection(QStringLiteral("Algorithm")));
    auto* algorithms = row(6);
    for (ScalingAlgorithm algorithm : {ScalingAlgorithm::nearestNeighbor, ScalingAlgorithm::scale2x}) {
        auto* button = new PillButton(qs(rawValue(algorithm)));
        button->setPadding(10, 5);
        button->setFontSize(11);
        connect(button, &QAbstractButton::clicked, this, [this, algorithm] {
            model_.chooseAlgorithm(algorithm);
            refresh();
        });
        algorithms_.emplace_back(algorithm, button);
        algorithms->addWidget(button);
    }
    algorithms->addStretch(1);
    layout->addLayout(algorithms);

    // The watches cover changes made by the model or from outside the body. A click can therefore
    // redraw twice, once from the field's signal and once from the handler.
    for (Signal<>* s : {&d_.scaleSizeTargetWidth.changed, &d_.scaleSizeTargetHeight.changed,
             &d_.scaleSizeAlgorithm.changed, &d_.scaleSizeLockAspect.changed})
        watchWhileAlive(this, *s, [this] { refresh(); });
    refresh();
}

PillButton* CanvasScaleBody::presetButton(double percent) const
{
    return buttonFor(presets_, percent);
}

PillButton* CanvasScaleBody::algorithmButton(ScalingAlgorithm algorithm) const
{
    return buttonFor(algorithms_, algorithm);
}

void CanvasScaleBody::refresh()
{
    // Showing a value could lead back here through a signal. The flag turns such a nested call
    // into nothing, and the outer run goes on to show the remaining controls.
    if (refreshing_) return;
    refreshing_ = true;
    const bool percent = model_.usePercent();
    static_cast<SettingsBarButton*>(px_)->setOn(!percent);
    static_cast<SettingsBarButton*>(pc_)->setOn(percent);
    pixelFields_->setVisible(!percent);
    percentFields_->setVisible(percent);
    showValue(width_, d_.scaleSizeTargetWidth());
    showValue(height_, d_.scaleSizeTargetHeight());
    showValue(widthPercent_, model_.widthPercent());
    showValue(heightPercent_, model_.heightPercent());
    lock_->setLocked(d_.scaleSizeLockAspect());
    for (const auto& [p, button] : presets_) button->setSelected(model_.isPresetHighlighted(p));
    result_->setText(qs(model_.resultText()));
    for (const auto& [a, button] : algorithms_) {
        button->setSelected(d_.scaleSizeAlgorithm() == a);
        // The first half of the test keeps nearest neighbour enabled in any case; scale2x depends
        // on the model's answer. A disabled button can still be the selected one, as the two
        // states are set independently.
        button->setEnabled(a != ScalingAlgorithm::scale2x || model_.scale2xEnabled());
    }
    // The flag has to be cleared on the way out. A return added between here and where it is set
    // would leave it on, and the body would then ignore its fields and further refreshes.
    refreshing_ = false;
}

// ---- Colour source -------------------------------------------------------------------

ColorSourcePicker::ColorSourcePicker(DialogState::Field<FillSource>& source, DialogState::Field<PixelColor>& custom,
    const BodyContext& context, bool hexWithAlpha, QWidget* parent)
    : QWidget(parent)
    , source_(source)
    , custom_(custom)
    , withAlpha_(hexWithAlpha)
{
    auto* layout = column(this, 12);
    auto* buttons = row(4);
    for (FillSource s : allFillSources) {
        auto* button = new PillButton(qs(rawValue(s)));
        // These two colours are copied from the context when the picker is built and do not follow
        // later changes. The other pills get no swatch.
        if (s == FillSource::foreground) button->setSwatch(context.foreground);
        if (s == FillSource::background) button->setSwatch(context.background);
        // The click writes the source and nothing else. The selected pill and the custom row
        // change when the field's signal brings refresh().
        connect(button, &QAbstractButton::clicked, this, [this, s] { source_.set(s); });
        buttons_.emplace_back(s, button);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    customRow_ = new QWidget;
    auto* customColumn = column(customRow_, 12);
    customColumn->addWidget(bodySection(QStringLiteral("Custom Color")));
    auto* line = row(8);
    InlineColorSwatch::Options options;
    // The window's palettes, not a library read anew for the swatch.
    options.paletteManager = context.palettes;
    options.size = QSize(28, 22);
    options.documentColorMode = context.colorMode;
    // The swatch gets a reader, a writer and the address of the changed signal, so it works on the
    // field itself and holds no second copy of the colour. The custom_ field must outlive it, and
    // context.scheduler must not be null, since it is dereferenced here.
    auto* swatch = new InlineColorSwatch(*context.scheduler,
        PickerColorBinding {[this] { return custom_(); }, [this](PixelColor c) { custom_.set(c); }, &custom_.changed},
        std::move(options));
    swatch->setObjectName(QStringLiteral("Custom color"));
    line->addWidget(swatch);
    hex_ = bodySecondaryText({}, 10, true);
    line->addWidget(hex_);
    line->addStretch(1);
    customColumn->addLayout(line);
    layout->addWidget(customRow_);

    watchWhileAlive(this, source_.changed, [this] { refresh(); });
    watchWhileAlive(this, custom_.changed, [this] { refresh(); });
    refresh();
}

PillButton* ColorSourcePicker::sourceButton(FillSource source) const
{
    return buttonFor(buttons_, source);
}

// The hex text is updated even while its row is hidden, so it is already right when the custom
// source is chosen. withAlpha_ is fixed by the owner: the fill body asks for the alpha digits, the
// stroke body does not.
void ColorSourcePicker::refresh()
{
    for (const auto& [s, button] : buttons_) button->setSelected(source_() == s);
    customRow_->setVisible(source_() == FillSource::custom);
    hex_->setText(qs(withAlpha_ ? hexWithAlpha(custom_()) : hexWithoutAlpha(custom_())));
}

// There is no refresh() here, because the picker watches both fields itself. Anything added to
// this body that shows other state needs its own watch.
FillSelectionBody::FillSelectionBody(DialogState& dialogs, const BodyContext& context, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = column(this, 12);
    layout->addWidget(bodySection(QStringLiteral("Color Source")));
    sources_ = new ColorSourcePicker(dialogs.fillSource, dialogs.fillCustomColor, context, true);
    layout->addWidget(sources_);
}

// ---- Modify selection ------------------------------------------------------------------

ModifySelectionBody::ModifySelectionBody(DialogState& dialogs, QWidget* parent)
    : QWidget(parent)
    , d_(dialogs)
{
    auto* layout = column(this, 12);
    layout->addWidget(bodySection(QStringLiteral("Operation")));
    auto* modes = row(4);
    for (SelectionModifyMode mode : {SelectionModifyMode::expand, SelectionModifyMode::contract}) {
        auto* button = new PillButton(qs(rawValue(mode)));
        button->setPadding(12, 5);
        connect(button, &QAbstractButton::clicked, this, [this, mode] { d_.modifySelectionMode.set(mode); });
        modes_.emplace_back(mode, button);
        modes->addWidget(button);
    }
    modes->addStretch(1);
    layout->addLayout(modes);
    layout->addWidget(bodySection(QStringLiteral("Amount")));
    // The starting value is brought into the allowed range before the cast to int. Later values
    // are shown by showValue, which clamps to the range of int alone.
    radius_ = new ScrubField(QStringLiteral("px"),
        int(std::clamp<std::int64_t>(d_.modifySelectionRadius(), modifyRadiusMin, modifyRadiusMax)), modifyRadiusMin,
        modifyRadiusMax, 8);
    radius_->setFixedWidth(56);
    connect(radius_, &ScrubField::valueChanged, this, [this](int v) { d_.modifySelectionRadius.set(v); });
    description_ = bodySecondaryText({}, 9);
    auto* amount = row(6);
    amount->addWidget(radius_);
    amount->addStretch(1);
    amount->addWidget(description_);
    layout->addLayout(amount);
    bounds_ = new QCheckBox(QStringLiteral("Apply at canvas bounds"));
    bounds_->setFont(kitSystemFont(10));
    bounds_->setToolTip(QStringLiteral("Contract selection at canvas edges as if they were boundaries"));
    connect(bounds_, &QCheckBox::toggled, this, [this](bool on) { d_.modifySelectionApplyAtBounds.set(on); });
    layout->addWidget(bounds_);
    for (Signal<>* s :
        {&d_.modifySelectionMode.changed, &d_.modifySelectionRadius.changed, &d_.modifySelectionApplyAtBounds.changed})
        watchWhileAlive(this, *s, [this] { refresh(); });
    refresh();
}

PillButton* ModifySelectionBody::modeButton(SelectionModifyMode mode) const
{
    return buttonFor(modes_, mode);
}

void ModifySelectionBody::refresh()
{
    for (const auto& [m, button] : modes_) button->setSelected(d_.modifySelectionMode() == m);
    showValue(radius_, d_.modifySelectionRadius());
    description_->setText(qs(modifyDescription(d_.modifySelectionMode())));
    // The checkbox is offered for contracting only. Hiding it leaves the stored setting alone, so
    // the tick is still there after a change to expand and back.
    bounds_->setVisible(d_.modifySelectionMode() == SelectionModifyMode::contract);
    // setChecked emits toggled when the tick changes, and the handler would write that to the
    // state again. The blocker lasts to the end of the function, so a line added below runs with
    // the checkbox silenced.
    const QSignalBlocker quiet(bounds_);
    bounds_->setChecked(d_.modifySelectionApplyAtBounds());
}

// ---- Stroke selection ------------------------------------------------------------------

StrokeSelectionBody::StrokeSelectionBody(DialogState& dialogs, const BodyContext& context, QWidget* parent)
    : QWidget(parent)
    , d_(dialogs)
{
    auto* layout = column(this, 12);
    layout->addWidget(bodySection(QStringLiteral("Stroke")));
    radius_ = new ScrubField(QStringLiteral("px"), int(std::clamp<std::int64_t>(d_.strokeRadius(), 1, 64)), 1, 64, 8);
    radius_->setFixedWidth(56);
    connect(radius_, &ScrubField::valueChanged, this, [this](int v) { d_.strokeRadius.set(v); });
    auto* radiusRow = row(0);
    radiusRow->addWidget(radius_);
    radiusRow->addStretch(1);
    layout->addLayout(radiusRow);

    layout->addWidget(bodySection(QStringLiteral("Edges")));
    auto* edges = row(8);
    edges->setAlignment(Qt::AlignTop);
    grid_ = new CellGridView(CellGridView::Kind::edges);
    // A click gives a whole new set, made from the current one with this cell toggled, and the
    // field takes it in one step. The centre cell does not arrive here, since the edge grid drops
    // clicks on it.
    connect(grid_, &CellGridView::cellClicked, this,
        [this](int cell) { d_.strokeEnabledEdges.set(strokeEdges::toggled(d_.strokeEnabledEdges(), cell)); });
    edges->addWidget(grid_, 0, Qt::AlignTop);
    auto* styles = new QVBoxLayout;
    styles->setSpacing(4);
    for (StrokePixelStyle style : {StrokePixelStyle::staircase, StrokePixelStyle::pixelPerfect}) {
        auto* button = new PillButton(qs(rawValue(style)));
        // A one-word title cannot wrap: the box widens to hold it whole.
        const int title = QFontMetrics(kitSystemFont(8.5)).horizontalAdvance(button->text());
        button->setFixedBox(QSize(std::max(52, title + 8), 28));
        button->setFontSize(8.5);
        button->setCornerRadius(3);
        button->setToolTip(qs(rawValue(style)));
        connect(button, &QAbstractButton::clicked, this, [this, style] { d_.strokePixelStyle.set(style); });
        styles_.emplace_back(style, button);
        styles->addWidget(button);
    }
    edges->addLayout(styles);
    auto* locations = new QVBoxLayout;
    locations->setSpacing(4);
    for (StrokeLocation location : {StrokeLocation::outside, StrokeLocation::inside}) {
        auto* button = new StrokeLocationButton(location == StrokeLocation::outside);
        connect(button, &QAbstractButton::clicked, this, [this, location] { d_.strokeLocation.set(location); });
        locations_.emplace_back(location, button);
        locations->addWidget(button);
    }
    edges->addLayout(locations);
    edges->addStretch(1);
    count_ = bodySecondaryText({}, 9);
    edges->addWidget(count_, 0, Qt::AlignTop);
    layout->addLayout(edges);
    auto* quick = row(6);
    // The table holds addresses of the shared edge sets, with null standing for the empty set. The
    // handlers copy the pointer, not the set, so these must point to sets that outlive this
    // constructor, not to locals.
    const std::pair<QString, const std::set<std::int64_t>*> sets[]
        = {{QStringLiteral("All"), &strokeEdges::all}, {QStringLiteral("Sides"), &strokeEdges::sides},
            {QStringLiteral("Corners"), &strokeEdges::corners}, {QStringLiteral("None"), nullptr}};
    for (const auto& [title, set] : sets) {
        auto* button = new PillButton(title);
        button->setPadding(8, 4);
        button->setCornerRadius(3);
        connect(button, &QAbstractButton::clicked, this,
            [this, set] { d_.strokeEnabledEdges.set(set ? *set : std::set<std::int64_t> {}); });
        quickSets_.push_back(button);
        quick->addWidget(button);
    }
    quick->addStretch(1);
    layout->addLayout(quick);

    layout->addWidget(bodySection(QStringLiteral("Color")));
    sources_ = new ColorSourcePicker(d_.strokeSource, d_.strokeCustomColor, context, false);
    layout->addWidget(sources_);
    // The source and custom colour are missing from this list because the picker watches them
    // itself.
    for (Signal<>* s : {&d_.strokeRadius.changed, &d_.strokeEnabledEdges.changed, &d_.strokePixelStyle.changed,
             &d_.strokeLocation.changed})
        watchWhileAlive(this, *s, [this] { refresh(); });
    refresh();
}

// The title serves as the key, so changing a button's text also changes what callers must ask for.
// A title that is not in the row gives null.
PillButton* StrokeSelectionBody::quickSetButton(const QString& title) const
{
    for (PillButton* button : quickSets_)
        if (button->text() == title) return button;
    return nullptr;
}

void StrokeSelectionBody::refresh()
{
    showValue(radius_, d_.strokeRadius());
    std::set<int> on;
    // The state may hold numbers outside the grid, and these are left out of the picture: {0, 12}
    // lights cell 0 alone. The count text below is given the unfiltered set.
    for (std::int64_t e : d_.strokeEnabledEdges())
        if (e >= 0 && e < 9) on.insert(int(e));
    grid_->setOn(on);
    count_->setText(qs(strokeEdges::countText(d_.strokeEnabledEdges())));
    for (const auto& [s, button] : styles_) button->setSelected(d_.strokePixelStyle() == s);
    for (const auto& [l, button] : locations_) button->setSelected(d_.strokeLocation() == l);
}

// ---- Quantize --------------------------------------------------------------------------

namespace {

// The order matters: the dropdown's index picks from this array, while the enum's own number is
// used as the index to show. The array therefore has to follow the enum's numbering, or the list
// would show one algorithm and store another.
constexpr QuantizeAlgorithm allAlgorithms[]
    = {QuantizeAlgorithm::octree, QuantizeAlgorithm::medianCut, QuantizeAlgorithm::wu, QuantizeAlgorithm::popularity};

// The first colours of the palette as 12-point squares, 16 to a row.
class SwatchGrid : public QWidget {
public:
    explicit SwatchGrid(std::vector<PixelColor> colors)
        : colors_(std::move(colors))
    {
        // Rounds up to whole rows: 20 colours need (20 + 15) / 16 = 2. Squares stand 14 apart and
        // the last gap is taken off, so that is 222 x 26. With no colours the height would be -2
        // and is held at 0.
        const int rows = int((colors_.size() + 15) / 16);
        setFixedSize(16 * 14 - 2, std::max(rows * 14 - 2, 0));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (std::size_t i = 0; i < colors_.size(); ++i) {
            const PixelColor c = colors_[i];
            // Colour 17 is column 1 of row 1 and lies at (14, 14). The alpha is left out, so a
            // translucent palette colour shows as a solid square.
            p.fillRect(QRect(int(i % 16) * 14, int(i / 16) * 14, 12, 12), QColor(c.r, c.g, c.b));
        }
    }

private:
    std::vector<PixelColor> colors_;
};

} // namespace

QuantizeBody::QuantizeBody(
    DialogState& dialogs, const BodyContext& context, std::function<QPixmap()> preview, QWidget* parent)
    : QWidget(parent)
    , d_(dialogs)
    , makePreview_(std::move(preview))
{
    auto* layout = column(this, 12);
    layout->addWidget(bodySection(QStringLiteral("Algorithm")));
    std::vector<QString> algorithms;
    for (QuantizeAlgorithm a : allAlgorithms) algorithms.push_back(qs(quantizeAlgorithmName(a)));
    algorithm_ = new StyledDropdown(algorithms, int(d_.quantizeAlgorithm()), *context.scheduler);
    connect(algorithm_, &StyledDropdown::selectionChosen, this,
        [this](int index) { d_.quantizeAlgorithm.set(allAlgorithms[std::size_t(index)]); });
    layout->addWidget(algorithm_, 0, Qt::AlignLeft);
    algorithmText_ = bodySecondaryText({}, 10);
    algorithmText_->setWordWrap(true);
    layout->addWidget(algorithmText_);

    layout->addWidget(bodySection(QStringLiteral("Dither")));
    std::vector<QString> dithers;
    for (QuantizeDither d : offeredQuantizeDithers()) dithers.push_back(qs(quantizeDitherName(d)));
    // The index 0 is a placeholder until the refresh at the end of the constructor. It cannot be
    // worked out here as simply as for the algorithm, because the stored dither may be missing
    // from the offered list.
    dither_ = new StyledDropdown(dithers, 0, *context.scheduler);
    // The offered list is fetched again when a choice is made, so it must come in the same order
    // as when the dropdown was filled; the index alone links the two.
    connect(dither_, &StyledDropdown::selectionChosen, this,
        [this](int index) { d_.quantizeDither.set(offeredQuantizeDithers()[std::size_t(index)]); });
    layout->addWidget(dither_, 0, Qt::AlignLeft);
    ditherText_ = bodySecondaryText({}, 10);
    ditherText_->setWordWrap(true);
    layout->addWidget(ditherText_);
    comingSoon_ = bodySecondaryText(qs(quantizeComingSoonLine()), 10);
    comingSoon_->setWordWrap(true);
    {
        // Takes the label's present text colour down to 70 percent of its alpha, then passes it
        // through kitReadableColor against the panel background. The dimming has to come first, so
        // that the adjustment sees the colour as it will be used.
        QPalette p = comingSoon_->palette();
        QColor c = p.color(QPalette::WindowText);
        c.setAlphaF(c.alphaF() * 0.7f);
        p.setColor(QPalette::WindowText, kitReadableColor(c, kitColor(comingSoon_, kitTheme().panelBackground)));
        comingSoon_->setPalette(p);
    }
    layout->addWidget(comingSoon_);

    layout->addWidget(bodySection(QStringLiteral("Max Colors")));
    auto* count = row(8);
    slider_ = new PixelSlider(
        quantizeSliderPosition(d_.quantizeMaxColors()), ThemeColor::rgb(0.56, 0.56, 0.58), std::nullopt, false);
    slider_->setFixedWidth(160);
    connect(slider_, &PixelSlider::valueChanged, this,
        [this](double position) { d_.quantizeMaxColors.set(quantizeColorsFromSlider(position)); });
    // The slider and this field edit the same number through different conversions: the slider's
    // position needs mapping to a count, the field's value is already one. The field reads through
    // its binding, so refresh() tells it to look again instead of handing it a value.
    field_ = new ScrubNumberField({},
        NumberBinding {[this] { return double(d_.quantizeMaxColors()); },
            [this](double v) { d_.quantizeMaxColors.set(quantizeColorsFromField(v)); }},
        ScrubNumberRules(double(quantizeMinColors), double(quantizeMaxColorsLimit), 1), 30);
    count->addWidget(slider_);
    count->addWidget(field_);
    count->addStretch(1);
    layout->addLayout(count);

    // A body made without a preview function gets neither the heading nor the label, and refresh()
    // tests preview_ before it calls the function.
    if (makePreview_) {
        layout->addWidget(bodySection(QStringLiteral("Preview")));
        preview_ = new QLabel;
        preview_->setObjectName(QStringLiteral("quantizePreview"));
        preview_->setAlignment(Qt::AlignCenter);
        layout->addWidget(preview_);
    }

    if (context.activePalette && !context.activePalette->colors.empty()) {
        layout->addWidget(bodySection(QStringLiteral("Active Palette Preview")));
        auto* note = bodySecondaryText(QStringLiteral("Below: the active palette's swatches (informational \u2014 "
                                                      "quantization generates its own palette from the artwork)."),
            10);
        note->setWordWrap(true);
        layout->addWidget(note);
        std::vector<PixelColor> colors = context.activePalette->colors;
        // The palette is copied above, so this cuts the copy and not the palette. The size is
        // tested first because resize would pad a short palette with blank colours.
        if (colors.size() > quantizePreviewSwatches) colors.resize(quantizePreviewSwatches);
        // The count is taken before the colours are moved into the grid, after which the vector
        // can no longer be relied on for it.
        swatches_ = int(colors.size());
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        auto* grid = new SwatchGrid(std::move(colors));
        // As tall as the swatches up to 240 points: a short palette leaves
        // no empty box under its rows.
        scroll->setFixedHeight(std::min(240, grid->height()));
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setWidget(grid);
        layout->addWidget(scroll);
    }
    auto* resetRow = row(0);
    resetRow->addStretch(1);
    auto* reset = new QPushButton(QStringLiteral("Reset"));
    reset->setFlat(true);
    reset->setFont(kitSystemFont(10));
    // The local button is also called reset and hides the method of that name, hence the explicit
    // this.
    connect(reset, &QPushButton::clicked, this, [this] { this->reset(); });
    resetRow->addWidget(reset);
    layout->addLayout(resetRow);

    for (Signal<>* s : {&d_.quantizeMaxColors.changed, &d_.quantizeAlgorithm.changed, &d_.quantizeDither.changed})
        watchWhileAlive(this, *s, [this] { refresh(); });
    refresh();
}

// Writes the three fields one after another, and a change in each can bring its own refresh(),
// preview included. The body is thus drawn with mixed old and new values on the way, which
// refresh() has to accept.
void QuantizeBody::reset()
{
    d_.quantizeMaxColors.set(16);
    d_.quantizeAlgorithm.set(QuantizeAlgorithm::octree);
    d_.quantizeDither.set(QuantizeDither::none);
}

void QuantizeBody::refresh()
{
    algorithm_->setSelection(int(d_.quantizeAlgorithm()));
    algorithmText_->setText(qs(quantizeAlgorithmDescription(d_.quantizeAlgorithm())));
    const auto offered = offeredQuantizeDithers();
    // A stored dither need not be among the offered ones. In that case the dropdown shows its name
    // as an unlisted choice, so the stored setting stays visible and is not replaced by the first
    // entry.
    const auto at = std::find(offered.begin(), offered.end(), d_.quantizeDither());
    if (at != offered.end())
        dither_->setSelection(int(at - offered.begin()));
    else
        dither_->setUnlistedChoice(qs(quantizeDitherName(d_.quantizeDither())));
    ditherText_->setText(qs(quantizeDitherDescription(d_.quantizeDither())));
    {
        // A slider position is converted to a count on the way back. The blocker keeps a position
        // that was just derived from the count from being converted and stored again.
        const QSignalBlocker quiet(slider_);
        slider_->setValue(quantizeSliderPosition(d_.quantizeMaxColors()));
    }
    field_->refresh();
    // The preview is made anew at each refresh, whichever of the three settings changed, so the
    // cost of makePreview_ is paid at every step of a slider drag that alters the count.
    if (preview_) preview_->setPixmap(makePreview_());
}

// ---- Hue / saturation and lightness / contrast ------------------------------------

namespace {

// The slider fraction of a body's value and back, steps included.
struct AdjustmentScale {
    double lower, upper, step; // step 0: continuous
    // Does not clamp, so a stored value outside the range gives a position outside 0 to 1. Equal
    // bounds would divide by zero. A hue of 0 in -180 to 180 gives 0.5.
    double position(double v) const { return (v - lower) / (upper - lower); }
    // Clamps the position, maps it to the range and rounds to the nearest step. For saturation,
    // 0.41 of 0 to 3 is 1.23, which is 24.6 steps of 0.05, rounds to 25 and gives 1.25. The last
    // clamp catches a rounding that lands just past a bound.
    double value(double position) const
    {
        double v = lower + std::clamp(position, 0.0, 1.0) * (upper - lower);
        if (step > 0) v = std::round(v / step) * step;
        return std::clamp(v, lower, upper);
    }
};

} // namespace

AdjustmentBody::AdjustmentBody(Kind kind, DialogState& dialogs, QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
    , d_(dialogs)
{
    const bool hue = kind == Kind::hueSaturation;
    auto* layout = column(this, hue ? 12 : 10);
    if (!hue) setFixedWidth(240);
    const AdjustmentScale firstScale = hue ? AdjustmentScale {-180, 180, 1} : AdjustmentScale {-1, 1, 0};
    const AdjustmentScale secondScale = hue ? AdjustmentScale {0, 3, 0.05} : AdjustmentScale {-1, 1, 0};
    // The kind picks two fields once, and the rest of the constructor works through these
    // references. reset() and refresh() pick by kind_ again, so a new kind has to be added in all
    // three places.
    DialogState::Field<double>& first = hue ? d_.hueSatHue : d_.lcLightness;
    DialogState::Field<double>& second = hue ? d_.hueSatSaturation : d_.lcContrast;
    // Builds one row and hands the slider and readout back through reference parameters, which
    // fills the members that refresh() uses.
    auto addRow = [&](const QString& title, DialogState::Field<double>& field, AdjustmentScale scale,
                      PixelSlider*& slider, QLabel*& readout) {
        layout->addWidget(bodySection(title));
        slider = new PixelSlider(scale.position(field()), ThemeColor::rgb(0.56, 0.56, 0.58), std::nullopt, false);
        slider->setFixedWidth(hue ? 180 : 176);
        connect(slider, &PixelSlider::valueChanged, this,
            [&field, scale](double position) { field.set(scale.value(position)); });
        readout = bodySecondaryText({}, 10, true);
        readout->setFixedWidth(hue ? 40 : 48);
        readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* line = row(8);
        line->addWidget(slider);
        line->addWidget(readout);
        line->addStretch(1);
        layout->addLayout(line);
    };
    addRow(hue ? QStringLiteral("Hue") : QStringLiteral("Lightness"), first, firstScale, first_, firstText_);
    addRow(hue ? QStringLiteral("Saturation") : QStringLiteral("Contrast"), second, secondScale, second_, secondText_);
    auto* resetRow = row(0);
    resetRow->addStretch(1);
    auto* reset = new QPushButton(QStringLiteral("Reset"));
    reset->setFlat(true);
    reset->setFont(kitSystemFont(10));
    connect(reset, &QPushButton::clicked, this, [this] { this->reset(); });
    resetRow->addWidget(reset);
    layout->addLayout(resetRow);
    watchWhileAlive(this, first.changed, [this] { refresh(); });
    watchWhileAlive(this, second.changed, [this] { refresh(); });
    refresh();
}

// The values that Reset restores differ: saturation goes back to 1, which is a third of the way
// along its 0 to 3 slider, while the other three go back to 0.
void AdjustmentBody::reset()
{
    if (kind_ == Kind::hueSaturation) {
        d_.hueSatHue.set(0);
        d_.hueSatSaturation.set(1);
    } else {
        d_.lcLightness.set(0);
        d_.lcContrast.set(0);
    }
}

void AdjustmentBody::refresh()
{
    const bool hue = kind_ == Kind::hueSaturation;
    const double a = hue ? d_.hueSatHue() : d_.lcLightness();
    const double b = hue ? d_.hueSatSaturation() : d_.lcContrast();
    {
        const QSignalBlocker quiet(first_);
        // Repeats the hue scale of the constructor, -180 to 180, so 90 gives 0.75. The saturation
        // line below does the same with 0 to 3. A change to a range there has to be made here too,
        // or the handle would jump after a drag.
        first_->setValue(hue ? (a + 180) / 360 : shiftSliderPosition(a));
    }
    {
        // Without the blocker a shown value could come back rounded to the step: a saturation of
        // 1.23 set elsewhere would return from the slider as 1.25 and overwrite the stored one.
        const QSignalBlocker quiet(second_);
        second_->setValue(hue ? b / 3 : shiftSliderPosition(b));
    }
    firstText_->setText(qs(hue ? hueText(a) : signedPercentText(a)));
    secondText_->setText(qs(hue ? saturationText(b) : signedPercentText(b)));
}

} // namespace ferno
