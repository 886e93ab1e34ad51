#pragma once

#include "base/Signal.h"
#include "timeline/OnionSkinSettings.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;

namespace ferno {

class CanvasViewModel;
class DialogButton;
class PixelSlider;
class Scheduler;
class ScrubField;
class SegmentedToggle;

// The onion-skin options: type, opacity (5-100 %), falloff (10-100 %),
// frames before and after (0-8), position, current layer only and looping
// within the label. Every control writes the view model at once, so the
// canvas shows the ghosts while they are adjusted. Cancel puts back what
// was there when the popover appeared, then calls onCancel; Apply hands
// (as found, now) to onApply. The view model must outlive it.
class OnionSkinPopover : public QWidget {
    Q_OBJECT
public:
    using ApplyAction = std::function<void(const OnionSkinSnapshot& initial, const OnionSkinSnapshot& current)>;
    OnionSkinPopover(CanvasViewModel& viewModel, Scheduler& scheduler, ApplyAction onApply,
        std::function<void()> onCancel, QWidget* parent = nullptr);
    ~OnionSkinPopover() override;

    const OnionSkinSnapshot& initialSnapshot() const { return initial_; }
    void apply();
    void cancel();

    SegmentedToggle* typeToggle() const { return type_; }
    PixelSlider* opacitySlider() const { return opacity_; }
    PixelSlider* falloffSlider() const { return falloff_; }
    QLabel* opacityText() const { return opacityText_; }
    QLabel* falloffText() const { return falloffText_; }
    ScrubField* prevField() const { return prev_; }
    ScrubField* nextField() const { return next_; }
    SegmentedToggle* positionToggle() const { return position_; }
    QCheckBox* currentLayerOnly() const { return currentLayer_; }
    QCheckBox* loopWithinLabel() const { return loopLabel_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    CanvasViewModel& viewModel_;
    ApplyAction onApply_;
    std::function<void()> onCancel_;
    OnionSkinSnapshot initial_;
    SegmentedToggle* type_;
    PixelSlider* opacity_;
    QLabel* opacityText_;
    PixelSlider* falloff_;
    QLabel* falloffText_;
    ScrubField* prev_;
    ScrubField* next_;
    SegmentedToggle* position_;
    QCheckBox* currentLayer_;
    QCheckBox* loopLabel_;
    bool fieldTookReturn_ = false;
    ScopedConnection watch_;
};

} // namespace ferno
