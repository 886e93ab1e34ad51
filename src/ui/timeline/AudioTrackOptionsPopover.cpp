/*
 * Builds the form for one track's sound settings and passes each change on as it is made. A
 * control's signal calls edit, which reads the track through the binding, changes it and writes it
 * back. The track read at construction is kept, and finish compares it with the latest one to
 * decide whether to emit the finished signal. The binding needs both functions set, and read is
 * already called during construction.
 */
#include "ui/timeline/AudioTrackOptionsPopover.h"

#include "timeline/AudioTrackOptions.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/SegmentedToggle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ferno {

namespace O = AudioTrackOptions;

namespace {

// Stacks a caption above a control. Adding the control to the layout makes box its parent, which
// is how controls created without one come to be owned by the form.
QWidget* section(QWidget* parent, const QString& title, QWidget* control, int spacing)
{
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(spacing);
    auto* caption = new QLabel(title, box);
    caption->setFont(kitFont(kitTheme().captionFont));
    QPalette pal = caption->palette();
    pal.setColor(QPalette::WindowText, kitColor(caption, kitTheme().secondaryText));
    caption->setPalette(pal);
    v->addWidget(caption);
    v->addWidget(control);
    return box;
}

PixelSlider* slider(double value, std::function<QString(double)> formatter)
{
    auto* s = new PixelSlider(value, ThemeColor::rgb(0.5, 0.5, 0.5), std::nullopt, true);
    s->setFixedHeight(16);
    if (formatter)
        s->setValueFormatter(std::move(formatter));
    return s;
}

// The index must follow the order of the toggle's labels and agree with the reverse mapping in the
// selectedChanged handler.
int loopIndex(AudioLoopMode m)
{
    return m == AudioLoopMode::once ? 0 : m == AudioLoopMode::loop ? 1 : 2;
}

} // namespace

// Members are initialised in the order the class declares them: binding_ first, then initial_
// through its read, then length_ from initial_. Reordering the declarations would break this
// chain.
AudioTrackOptionsPopover::AudioTrackOptionsPopover(Binding binding, QWidget* parent)
    : QWidget(parent), binding_(std::move(binding)), initial_(binding_.read()), length_(O::trimLength(initial_))
{
    const AudioTrack& t = initial_;
    const double L = length_;
    volume_ = slider(O::volumeFraction(t), nullptr);
    pitch_ = slider(O::pitchFraction(t), [](double f) { return toQString(O::pitchText(f)); });
    // The slider holds a fraction, and the text multiplies it by the trim length: 0.25 of a length
    // of 8 is shown as 2.
    trimStart_ = slider(O::trimStartFraction(t, L), [L](double f) { return toQString(O::secondsText(f * L)); });
    trimEnd_ = slider(O::trimEndFraction(t, L), [L](double f) { return toQString(O::secondsText(f * L)); });
    auto seconds = [](double v) { return toQString(O::secondsText(v)); };
    fadeIn_ = new ScrubbableValue(t.fadeInDuration, 0, O::fadeMax, O::fadeSensitivity, "In", seconds);
    fadeOut_ = new ScrubbableValue(t.fadeOutDuration, 0, O::fadeMax, O::fadeSensitivity, "Out", seconds);
    loopMode_ = new SegmentedToggle({"Once", "Loop", "Ping Pong"}, loopIndex(t.loopMode));

    auto* fades = new QWidget;
    auto* fadeRow = new QHBoxLayout(fades);
    fadeRow->setContentsMargins(0, 0, 0, 0);
    fadeRow->setSpacing(8);
    fadeRow->addWidget(fadeIn_);
    fadeRow->addWidget(fadeOut_);
    // The scrubbers offer no minimum of their own: a layout would squeeze them to nothing.
    for (ScrubbableValue* s : {fadeIn_, fadeOut_})
        s->setMinimumSize(s->sizeHint());

    auto* v = new QVBoxLayout(this);
    v->setSpacing(10);
    v->addWidget(section(this, "Volume", volume_, 6));
    v->addWidget(section(this, "Pitch (semitones)", pitch_, 6));
    v->addWidget(section(this, "Trim Start", trimStart_, 6));
    v->addWidget(section(this, "Trim End", trimEnd_, 6));
    v->addWidget(section(this, "Fade In / Out", fades, 6));
    v->addWidget(section(this, "Loop Mode", loopMode_, 4));

    // The controls received their starting values when they were created, before these
    // connections, so filling in the form writes nothing back.
    connect(volume_, &PixelSlider::valueChanged, this,
        [this](double f) { edit([f](AudioTrack& x) { O::setVolumeFraction(x, f); }); });
    connect(pitch_, &PixelSlider::valueChanged, this,
        [this](double f) { edit([f](AudioTrack& x) { O::setPitchFraction(x, f); }); });
    // Uses the same length_ that placed the slider, so a fraction keeps its meaning for as long as
    // the form is open.
    connect(trimStart_, &PixelSlider::valueChanged, this,
        [this](double f) { edit([this, f](AudioTrack& x) { O::setTrimStartFraction(x, f, length_); }); });
    connect(trimEnd_, &PixelSlider::valueChanged, this,
        [this](double f) { edit([this, f](AudioTrack& x) { O::setTrimEndFraction(x, f, length_); }); });
    connect(fadeIn_, &ScrubbableValue::valueChanged, this,
        [this](double s) { edit([s](AudioTrack& x) { x.fadeInDuration = O::clampedFade(s); }); });
    connect(fadeOut_, &ScrubbableValue::valueChanged, this,
        [this](double s) { edit([s](AudioTrack& x) { x.fadeOutDuration = O::clampedFade(s); }); });
    connect(loopMode_, &SegmentedToggle::selectedChanged, this, [this](int i) {
        const AudioLoopMode m = i == 0 ? AudioLoopMode::once : i == 1 ? AudioLoopMode::loop : AudioLoopMode::pingPong;
        edit([m](AudioTrack& x) { x.loopMode = m; });
    });
}

void AudioTrackOptionsPopover::edit(const std::function<void(AudioTrack&)>& change)
{
    // Starts from a fresh read, not from initial_, so values set earlier by other controls are
    // kept.
    AudioTrack t = binding_.read();
    change(t);
    binding_.write(t);
}

void AudioTrackOptionsPopover::finish()
{
    if (finished_)
        return;
    // Set before the signal goes out. A direct call and the later hide both come here, and only
    // the first may report.
    finished_ = true;
    const AudioTrack now = binding_.read();
    // Only the net result counts: if the compared fields match the starting track again, nothing
    // is emitted.
    if (O::editedFieldsDiffer(initial_, now))
        emit finished(initial_, now);
}

void AudioTrackOptionsPopover::hideEvent(QHideEvent* event)
{
    finish();
    QWidget::hideEvent(event);
}

} // namespace ferno
