#pragma once

// The small editor of one audio track: volume, pitch, trims, fades and loop
// mode. Every change is written through the binding at once; when the
// popover closes with the track changed, `finished` hands (before, after)
// to the host, which records the one undo step.

#include "model/AudioTrack.h"

#include <QWidget>

#include <functional>

namespace ferno {

class PixelSlider;
class ScrubbableValue;
class SegmentedToggle;

class AudioTrackOptionsPopover : public QWidget {
    Q_OBJECT
public:
    struct Binding {
        std::function<AudioTrack()> read;
        std::function<void(const AudioTrack&)> write;
    };
    explicit AudioTrackOptionsPopover(Binding binding, QWidget* parent = nullptr);

    PixelSlider* volumeSlider() const { return volume_; }
    PixelSlider* pitchSlider() const { return pitch_; }
    PixelSlider* trimStartSlider() const { return trimStart_; }
    PixelSlider* trimEndSlider() const { return trimEnd_; }
    ScrubbableValue* fadeIn() const { return fadeIn_; }
    ScrubbableValue* fadeOut() const { return fadeOut_; }
    SegmentedToggle* loopMode() const { return loopMode_; }

    // Called by the presenter when it closes; also run when hidden.
    void finish();

signals:
    void finished(const ferno::AudioTrack& before, const ferno::AudioTrack& after);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void edit(const std::function<void(AudioTrack&)>& change);

    Binding binding_;
    AudioTrack initial_;
    double length_;
    bool finished_ = false;
    PixelSlider* volume_;
    PixelSlider* pitch_;
    PixelSlider* trimStart_;
    PixelSlider* trimEnd_;
    ScrubbableValue* fadeIn_;
    ScrubbableValue* fadeOut_;
    SegmentedToggle* loopMode_;
};

} // namespace ferno
