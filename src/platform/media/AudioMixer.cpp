#include "platform/media/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace ferno {

AudioMixer::AudioMixer(const Clock& clock) : clock_(clock) {}

std::shared_ptr<AudioMixer::Voice> AudioMixer::addVoice(const std::string& path)
{
    // Opening reads only the header; decoding waits for the audio thread.
    auto decoder = AudioFileDecoder::open(path, {.channels = channels, .sampleRate = sampleRate});
    if (!decoder)
        return nullptr;
    auto voice = std::make_shared<Voice>();
    voice->mixer_ = this;
    voice->duration_ = decoder->durationSeconds();
    voice->decoder_ = std::move(decoder);
    std::lock_guard guard(lock_);
    voices_.push_back(voice);
    return voice;
}

void AudioMixer::removeVoice(const std::shared_ptr<Voice>& voice)
{
    std::lock_guard guard(lock_);
    std::erase(voices_, voice);
}

void AudioMixer::render(float* out, std::size_t frames)
{
    std::fill(out, out + frames * channels, 0.0f);
    std::lock_guard guard(lock_);
    const std::int64_t start = rendered_.load();
    for (const auto& v : voices_)
        if (v->playing_)
            v->renderInto(out, frames, start);
    rendered_.store(start + std::int64_t(frames));
}

void AudioMixer::setHeardFrames(std::int64_t heard)
{
    std::lock_guard guard(lock_);
    heard_ = std::clamp<std::int64_t>(heard, 0, rendered_.load());
    heardAt_ = clock_.now();
    heardKnown_ = true;
}

bool AudioMixer::Voice::fill(std::size_t framesNeeded)
{
    while (source_.size() / channels < framesNeeded) {
        if (decoder_->read(source_, 2048) == 0)
            return false;
    }
    return true;
}

void AudioMixer::Voice::renderInto(float* out, std::size_t frames, std::int64_t outStart)
{
    if (pendingSeek_) {
        decoder_->seek(*pendingSeek_);
        position_ = sourceStart_ = *pendingSeek_;
        source_.clear();
        sourceOffset_ = 0;
        pendingSeek_.reset();
        marks_.clear();
    }
    // Forget marks the listener has passed, keeping the one being heard.
    while (marks_.size() >= 2 && marks_[1].outFrame <= mixer_->heard_)
        marks_.pop_front();
    marks_.push_back({outStart, position_, rate_});

    const float left = std::min(1.0f, 1.0f - pan_);
    const float right = std::min(1.0f, 1.0f + pan_);
    for (std::size_t i = 0; i < frames; ++i) {
        auto idx = std::size_t(sourceOffset_);
        if (!fill(idx + 2)) {
            if (loops_ != 0) {
                if (loops_ > 0)
                    --loops_;
                decoder_->seek(0);
                source_.clear();
                sourceStart_ = sourceOffset_ = 0;
                marks_.push_back({outStart + std::int64_t(i), 0.0, rate_});
                if (!fill(2)) {
                    playing_ = false;
                    endedAt_ = outStart + std::int64_t(i);
                    break;
                }
                idx = 0;
            } else {
                playing_ = false;
                endedAt_ = outStart + std::int64_t(i);
                break;
            }
        }
        const double f = sourceOffset_ - double(idx);
        const float* a = source_.data() + idx * channels;
        const float* b = a + channels;
        if (rampLeft_ > 0) {
            gain_ += gainStep_;
            if (--rampLeft_ == 0)
                gain_ = target_;
        }
        out[2 * i] += gain_ * left * float((1 - f) * a[0] + f * b[0]);
        out[2 * i + 1] += gain_ * right * float((1 - f) * a[1] + f * b[1]);
        sourceOffset_ += rate_;
    }
    // Drop what has been read so the buffer stays a few blocks long.
    const auto used = std::min(std::size_t(sourceOffset_), source_.size() / channels);
    if (used > 0) {
        source_.erase(source_.begin(), source_.begin() + std::ptrdiff_t(used * channels));
        sourceOffset_ -= double(used);
        sourceStart_ += double(used) / sampleRate;
    }
    position_ = sourceStart_ + sourceOffset_ / sampleRate;
    if (!playing_)
        position_ = std::min(position_, duration_ > 0 ? duration_ : position_);
}

double AudioMixer::Voice::heardTime(std::int64_t heard, double elapsed) const
{
    if (pendingSeek_)
        return *pendingSeek_;
    if (marks_.empty())
        return position_;
    // Between reports the output keeps playing at the sample rate.
    const std::int64_t rendered = mixer_->rendered_.load();
    const std::int64_t now = std::min(rendered, heard + std::int64_t(std::max(elapsed, 0.0) * sampleRate));
    const Mark* mark = nullptr;
    for (const Mark& m : marks_)
        if (m.outFrame <= now)
            mark = &m;
    if (!mark)
        return marks_.front().fileTime; // the seek has not reached the listener yet
    double t = mark->fileTime + double(now - mark->outFrame) * mark->rate / sampleRate;
    if (endedAt_ && now >= *endedAt_)
        t = position_;
    return t;
}

void AudioMixer::Voice::play()
{
    std::lock_guard guard(mixer_->lock_);
    if (playing_)
        return;
    if (!pendingSeek_)
        pendingSeek_ = position_;
    endedAt_.reset();
    playing_ = true;
}

void AudioMixer::Voice::stop()
{
    const double at = currentTime();
    std::lock_guard guard(mixer_->lock_);
    playing_ = false;
    endedAt_.reset();
    // Resume where the listener stopped hearing, not where rendering was.
    pendingSeek_ = at;
}

bool AudioMixer::Voice::isPlaying() const
{
    std::lock_guard guard(mixer_->lock_);
    if (playing_)
        return true;
    // Ran out while rendering ahead: still sounding until the listener gets there.
    if (!endedAt_)
        return false;
    const double elapsed = mixer_->heardKnown_ ? mixer_->clock_.now() - mixer_->heardAt_ : 0.0;
    return mixer_->heard_ + std::int64_t(std::max(elapsed, 0.0) * sampleRate) < *endedAt_;
}

double AudioMixer::Voice::currentTime() const
{
    std::lock_guard guard(mixer_->lock_);
    const double elapsed = mixer_->heardKnown_ && (playing_ || endedAt_) ? mixer_->clock_.now() - mixer_->heardAt_ : 0.0;
    return heardTime(mixer_->heard_, elapsed);
}

void AudioMixer::Voice::setCurrentTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    std::lock_guard guard(mixer_->lock_);
    pendingSeek_ = seconds;
    endedAt_.reset();
}

void AudioMixer::Voice::setVolume(float volume, double fadeSeconds)
{
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    std::lock_guard guard(mixer_->lock_);
    target_ = volume;
    const auto frames = std::isfinite(fadeSeconds) ? std::int64_t(fadeSeconds * sampleRate) : 0;
    if (frames <= 0 || !playing_) {
        gain_ = volume;
        rampLeft_ = 0;
    } else {
        rampLeft_ = frames;
        gainStep_ = (volume - gain_) / float(frames);
    }
}

float AudioMixer::Voice::volume() const
{
    std::lock_guard guard(mixer_->lock_);
    return target_;
}

void AudioMixer::Voice::setPan(float pan)
{
    std::lock_guard guard(mixer_->lock_);
    pan_ = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
}

void AudioMixer::Voice::setRate(float rate)
{
    std::lock_guard guard(mixer_->lock_);
    rate_ = std::isfinite(rate) ? std::clamp(double(rate), 0.5, 2.0) : 1.0;
}

void AudioMixer::Voice::setLoops(int loops)
{
    std::lock_guard guard(mixer_->lock_);
    loops_ = loops;
}

} // namespace ferno
