/*
 * Binds the onion-skin controls to the canvas view model in both directions. A control's signal
 * calls a setter on the view model, and the view model's changed signal runs refresh, which reads
 * every setting back into the controls with their signals blocked so that the loop ends there. A
 * snapshot taken during construction is what Cancel restores and what Apply hands over beside the
 * current settings. Return reaches Apply through keyPressEvent unless a number field has just used
 * it.
 */
#include "ui/timeline/OnionSkinPopover.h"

#include "canvas/CanvasViewModel.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/SegmentedToggle.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace ferno {

namespace {

// The fixed width and monospaced digits keep the slider beside the readout from changing size as
// the number gains or loses a digit.
QLabel* readout(QWidget* parent)
{
    auto* label = kitCaptionLabel(QString(), parent);
    QFont mono = kitSystemFont(9);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(kitMonospacedFamily());
    label->setFont(mono);
    label->setFixedWidth(30);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A labelled row: the caption 60 wide and right-aligned, then the control.
QWidget* labelledRow(const QString& caption, std::initializer_list<QWidget*> controls, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    auto* label = kitCaptionLabel(caption, row);
    label->setFixedWidth(60);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(label);
    bool first = true;
    for (QWidget* control : controls) {
        control->setParent(row);
        // The first control takes all the spare width and later ones keep their own. In a row 260
        // wide, the caption's 60, two gaps of 6 and a 30-wide readout leave 158 for the slider.
        h->addWidget(control, first ? 1 : 0);
        first = false;
    }
    return row;
}

QString percent(double value)
{
    return QString::fromStdString(onionPercentText(value));
}

} // namespace

OnionSkinPopover::OnionSkinPopover(CanvasViewModel& viewModel, Scheduler& scheduler, ApplyAction onApply,
    std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , onApply_(std::move(onApply))
    , onCancel_(std::move(onCancel))
    , initial_(OnionSkinSnapshot::capture(viewModel))
{
    setObjectName(QStringLiteral("onionSkinPopover"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const ThemeColor grey = ThemeColor::rgb(0.5, 0.5, 0.5);

    // The segments must stand in the order of OnionSkinType's values, since the index is cast
    // straight to the enum here and back again in refresh. The clamp keeps that cast within 0 to
    // 2, so -1 would become 0. The initial selection of 1 is only a placeholder until refresh
    // runs.
    type_ = new SegmentedToggle({QStringLiteral("Merge"), QStringLiteral("Tint"), QStringLiteral("Silhouette")}, 1);
    column->addWidget(labelledRow(QStringLiteral("Type"), {type_}, this));
    connect(type_, &SegmentedToggle::selectedChanged, this,
        [this](int index) { viewModel_.setOnionType(OnionSkinType(std::clamp(index, 0, 2))); });

    opacity_ = new PixelSlider(0, grey, std::nullopt, false);
    opacity_->setFixedHeight(16);
    opacityText_ = readout(nullptr);
    column->addWidget(labelledRow(QStringLiteral("Opacity"), {opacity_, opacityText_}, this));
    // The slider reports a position, not an opacity. The conversion here and the one in refresh
    // must undo each other, or the thumb would move away from the pointer when refresh writes the
    // stored opacity back during a drag. Falloff works the same way with its own pair.
    connect(opacity_, &PixelSlider::valueChanged, this,
        [this](double t) { viewModel_.setOnionOpacityBase(onionOpacityForSlider(t)); });

    falloff_ = new PixelSlider(0, grey, std::nullopt, false);
    falloff_->setFixedHeight(16);
    falloffText_ = readout(nullptr);
    column->addWidget(labelledRow(QStringLiteral("Falloff"), {falloff_, falloffText_}, this));
    connect(falloff_, &PixelSlider::valueChanged, this,
        [this](double t) { viewModel_.setOnionOpacityStep(onionFalloffForSlider(t)); });

    column->addWidget(kitSeparatorLine(this));
    auto* frames = new QWidget(this);
    auto* framesRow = new QHBoxLayout(frames);
    framesRow->setContentsMargins(0, 0, 0, 0);
    framesRow->setSpacing(12);
    prev_ = new ScrubField(QStringLiteral("Prev"), viewModel.onionPrevFrames(), 0, onionFrameCountLimit, 8, frames);
    next_ = new ScrubField(QStringLiteral("Next"), viewModel.onionNextFrames(), 0, onionFrameCountLimit, 8, frames);
    prev_->setFixedWidth(82);
    next_->setFixedWidth(82);
    framesRow->addWidget(prev_);
    framesRow->addWidget(next_);
    framesRow->addStretch(1);
    column->addWidget(frames);
    // returnPressed is emitted while the field handles the key, before the key is passed up to the
    // popover, so the flag is already set when keyPressEvent looks at it.
    for (ScrubField* field : {prev_, next_})
        connect(field->lineEdit(), &QLineEdit::returnPressed, this, [this] { fieldTookReturn_ = true; });
    connect(prev_, &ScrubField::valueChanged, this, [this](int n) { viewModel_.setOnionPrevFrames(n); });
    connect(next_, &ScrubField::valueChanged, this, [this](int n) { viewModel_.setOnionNextFrames(n); });

    column->addWidget(kitSeparatorLine(this));
    position_ = SegmentedToggle::binary(QStringLiteral("Behind"), QStringLiteral("In Front"), false);
    column->addWidget(labelledRow(QStringLiteral("Position"), {position_}, this));
    // Index 0 is behind and any other index is in front; refresh uses the same mapping in reverse,
    // so the order of the two captions matters.
    connect(position_, &SegmentedToggle::selectedChanged, this, [this](int index) {
        viewModel_.setOnionPosition(index == 0 ? OnionSkinPosition::behind : OnionSkinPosition::infront);
    });
    currentLayer_ = new QCheckBox(QStringLiteral("Current layer only"), this);
    loopLabel_ = new QCheckBox(QStringLiteral("Loop within label"), this);
    for (QCheckBox* box : {currentLayer_, loopLabel_}) {
        box->setFont(kitFont(kitTheme().captionFont));
        column->addWidget(box);
    }
    connect(currentLayer_, &QCheckBox::toggled, this, [this](bool on) { viewModel_.setOnionCurrentLayerOnly(on); });
    connect(loopLabel_, &QCheckBox::toggled, this, [this](bool on) { viewModel_.setOnionLoopLabel(on); });

    column->addWidget(kitSeparatorLine(this));
    auto* buttons = new QWidget(this);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    buttonRow->addStretch(1);
    auto* cancelButton = new DialogButton(QStringLiteral("Cancel"), DialogButtonStyle::secondary, scheduler, buttons);
    auto* applyButton = new DialogButton(QStringLiteral("Apply"), DialogButtonStyle::primary, scheduler, buttons);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    applyButton->setObjectName(QStringLiteral("applyButton"));
    buttonRow->addWidget(cancelButton);
    buttonRow->addWidget(applyButton);
    connect(cancelButton, &DialogButton::activated, this, [this] { cancel(); });
    connect(applyButton, &DialogButton::activated, this, [this] { apply(); });
    column->addWidget(buttons);
    column->addStretch(1);

    // The handler ignores which property changed and rereads them all, so settings changed
    // elsewhere show up here as well.
    watch_ = ScopedConnection(viewModel.changed, viewModel.changed.connect([this](CanvasViewModel::Property) {
        refresh();
    }));
    // The sliders, toggles and check boxes were built with placeholder values; this first call
    // gives them the real ones. Because it blocks their signals, opening the popover writes
    // nothing to the view model.
    refresh();
}

OnionSkinPopover::~OnionSkinPopover()
{
    // Drops the subscription before any member or child widget is torn down, so a change signal
    // can't call refresh on a partly destroyed popover.
    watch_.reset();
}

void OnionSkinPopover::apply()
{
    // Nothing is written to the view model here, as the controls have already done so. If the
    // opacity was 0.5 at the start and is now 0.8, onApply gets a snapshot with each. The first
    // snapshot isn't renewed, so a second Apply would again be measured from 0.5.
    if (onApply_) onApply_(initial_, OnionSkinSnapshot::capture(viewModel_));
}

void OnionSkinPopover::cancel()
{
    // The settings go back before the callback runs, so onCancel already sees the restored view
    // model, and the controls can still follow the change while the popover exists.
    initial_.apply(viewModel_);
    if (onCancel_) onCancel_();
}

// Whichever key arrives clears the flag, so it holds back one event at most. Return in Prev sets
// it, and this call then reads true, resets it and passes the key to the base class; a following
// Return pressed outside the number fields applies.
void OnionSkinPopover::keyPressEvent(QKeyEvent* event)
{
    // Apply is the default action; Return in a number field only commits
    // the number (the field passes the key on to here).
    const bool fromField = std::exchange(fieldTookReturn_, false);
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !fromField) {
        apply();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnionSkinPopover::refresh()
{
    const CanvasViewModel& v = viewModel_;
    // Without the blockers, each value set below would call its setter on the view model from
    // inside that model's own change notification. They last until the end of the function, so a
    // new control that writes the view model needs one too.
    const QSignalBlocker b1(type_), b2(opacity_), b3(falloff_), b4(prev_), b5(next_), b6(position_),
        b7(currentLayer_), b8(loopLabel_);
    type_->setSelected(int(v.onionType()));
    opacity_->setValue(onionOpacitySliderPosition(v.onionOpacityBase()));
    // The readout is taken from the stored opacity rather than the slider's position, so it shows
    // the value in effect even where the two scales differ.
    opacityText_->setText(percent(v.onionOpacityBase()));
    falloff_->setValue(onionFalloffSliderPosition(v.onionOpacityStep()));
    falloffText_->setText(percent(v.onionOpacityStep()));
    prev_->setValue(v.onionPrevFrames());
    next_->setValue(v.onionNextFrames());
    position_->setSelected(v.onionPosition() == OnionSkinPosition::behind ? 0 : 1);
    currentLayer_->setChecked(v.onionCurrentLayerOnly());
    loopLabel_->setChecked(v.onionLoopLabel());
}

} // namespace ferno
