/*
 * Mixes voices on an audio thread that renders ahead of the listener, and tells the main thread
 * where in a file the listener is. Setters leave their changes under the lock; the next block
 * copies them, decodes and mixes in renderInto() without the lock, then writes its results back.
 * Each block a voice plays leaves marks that tie output frames to file seconds, and heardTime()
 * reads them against the count last given to setHeardFrames(). Seeks travel as pendingSeek_, which
 * also answers currentTime() until the audio thread takes it.
 */
#include "platform/media/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ferno {

AudioMixer::AudioMixer(const Clock& clock, int rate) : clock_(clock), mixRate_(rate > 0 ? rate : sampleRate) {}

std::shared_ptr<AudioMixer::Voice> AudioMixer::addVoice(const std::string& path)
{
    // Opening reads only the header; decoding waits for the audio thread.
    auto decoder = AudioFileDecoder::open(path, {.channels = channels, .sampleRate = mixRate_});
    if (!decoder)
        return nullptr;
    auto voice = std::make_shared<Voice>();
    // The voice is complete before it joins voices_, since the audio thread may render it in its
    // next block. It keeps a plain pointer to the mixer, so it must not be used once the mixer is
    // gone.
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
    std::vector<std::shared_ptr<Voice>> voices;
    std::int64_t heard = 0;
    {
        // Released before renderInto(), which takes the same lock itself; a std::mutex cannot be
        // locked twice by one thread.
        std::lock_guard guard(lock_);
        voices = voices_; // a voice removed meanwhile lives until the block ends
        heard = heard_;
    }
    const std::int64_t start = rendered_.load();
    if (whileMixing) whileMixing();
    for (const auto& v : voices) v->renderInto(out, frames, start, heard);
    // Raised only after the voices are mixed, so heardTime(), which stops at this count, does not
    // run into a block still in progress.
    rendered_.store(start + std::int64_t(frames));
}

void AudioMixer::setHeardFrames(std::int64_t heard)
{
    std::lock_guard guard(lock_);
    heard_ = std::clamp<std::int64_t>(heard, 0, rendered_.load());
    heardAt_ = clock_.now();
    heardKnown_ = true;
}

// Tops source_ up to framesNeeded stereo frames. On false, the shorter rest that was decoded stays
// in source_.
bool AudioMixer::Voice::fill(std::size_t framesNeeded)
{
    while (source_.size() / channels < framesNeeded) {
        if (decoder_->read(source_, 2048) == 0)
            return false;
    }
    return true;
}

void AudioMixer::Voice::renderInto(float* out, std::size_t frames, std::int64_t outStart, std::int64_t heard)
{
    // The settings this block plays with, taken at its start.
    std::optional<double> seek;
    std::uint64_t transport = 0, gainAt = 0, loopsAt = 0;
    float target = 1, gain = 1, gainStep = 0, pan = 0;
    std::int64_t rampLeft = 0;
    double rate = 1;
    int loops = 0;
    {
        std::lock_guard guard(mixer_->lock_);
        if (!playing_) return;
        // Taking the request out under the lock makes the jump happen once. The old marks describe
        // positions from before it, so they go too.
        seek = std::exchange(pendingSeek_, std::nullopt);
        if (seek) marks_.clear();
        // Forget marks the listener has passed, keeping the one being heard.
        while (marks_.size() >= 2 && marks_[1].outFrame <= heard) marks_.pop_front();
        transport = transportChanges_;
        gainAt = gainChanges_;
        loopsAt = loopChanges_;
        target = target_;
        gain = gain_;
        gainStep = gainStep_;
        rampLeft = rampLeft_;
        pan = pan_;
        rate = rate_;
        loops = loops_;
    }

    // Decoding and mixing, without the lock.
    if (seek) {
        decoder_->seek(*seek);
        sourceStart_ = *seek;
        source_.clear();
        sourceOffset_ = 0;
    }
    std::vector<Mark> marks {{outStart, sourceStart_ + sourceOffset_ / mixer_->mixRate_, rate}};
    std::optional<std::int64_t> endedAt;
    // The side panned towards keeps full gain and the other fades: a pan of 0.5 gives left 0.5 and
    // right 1.
    const float left = std::min(1.0f, 1.0f - pan);
    const float right = std::min(1.0f, 1.0f + pan);
    for (std::size_t i = 0; i < frames; ++i) {
        // The output lies between two source frames, hence idx + 2. At offset 10.25, idx is 10 and
        // f is 0.25, so the result is 0.75 of frame 10 plus 0.25 of frame 11.
        auto idx = std::size_t(sourceOffset_);
        if (!fill(idx + 2)) {
            if (loops != 0) {
                // A positive count loses one per restart; a negative one stays as it is and loops
                // on. If even the start of the file yields no two frames, the voice ends here,
                // before a and b could point past the buffer.
                if (loops > 0) --loops;
                decoder_->seek(0);
                source_.clear();
                sourceStart_ = sourceOffset_ = 0;
                marks.push_back({outStart + std::int64_t(i), 0.0, rate});
                if (!fill(2)) {
                    endedAt = outStart + std::int64_t(i);
                    break;
                }
                idx = 0;
            } else {
                endedAt = outStart + std::int64_t(i);
                break;
            }
        }
        const double f = sourceOffset_ - double(idx);
        const float* a = source_.data() + idx * channels;
        const float* b = a + channels;
        if (rampLeft > 0) {
            gain += gainStep;
            // Set outright, so rounding in the added steps leaves no error at the end of a fade.
            if (--rampLeft == 0) gain = target;
        }
        out[2 * i] += gain * left * float((1 - f) * a[0] + f * b[0]);
        out[2 * i + 1] += gain * right * float((1 - f) * a[1] + f * b[1]);
        sourceOffset_ += rate;
    }
    // Drop what has been read so the buffer stays a few blocks long.
    const auto used = std::min(std::size_t(sourceOffset_), source_.size() / channels);
    // sourceStart_ gains what sourceOffset_ loses, so the file position stays the same: at 48,000
    // Hz an offset of 4800.5 becomes 0.5 and the start moves on by 0.1 s.
    if (used > 0) {
        source_.erase(source_.begin(), source_.begin() + std::ptrdiff_t(used * channels));
        sourceOffset_ -= double(used);
        sourceStart_ += double(used) / mixer_->mixRate_;
    }
    double position = sourceStart_ + sourceOffset_ / mixer_->mixRate_;
    if (endedAt) position = std::min(position, duration_ > 0 ? duration_ : position);

    // Hand back what the block changed, unless the main thread changed it since.
    std::lock_guard guard(mixer_->lock_);
    for (const Mark& m : marks) marks_.push_back(m);
    position_ = position;
    // A play, stop or seek made during the block outranks its running out: after setCurrentTime(0)
    // the voice plays on and the next block seeks.
    if (endedAt && transportChanges_ == transport) {
        playing_ = false;
        endedAt_ = endedAt;
    }
    if (gainChanges_ == gainAt) {
        gain_ = gain;
        rampLeft_ = rampLeft;
    }
    if (loopChanges_ == loopsAt) loops_ = loops;
}

// The caller holds the lock. The last mark at or before the heard frame gives the position: from
// frame 48,000 at 2.0 s and rate 1.5, frame 72,000 at 48,000 Hz is 2.75 s.
double AudioMixer::Voice::heardTime(std::int64_t heard, double elapsed) const
{
    if (pendingSeek_)
        return *pendingSeek_;
    if (marks_.empty())
        return position_;
    // Between reports the output keeps playing at the sample rate.
    const std::int64_t rendered = mixer_->rendered_.load();
    const std::int64_t now = std::min(rendered, heard + std::int64_t(std::max(elapsed, 0.0) * mixer_->mixRate_));
    const Mark* mark = nullptr;
    for (const Mark& m : marks_)
        if (m.outFrame <= now)
            mark = &m;
    if (!mark)
        return marks_.front().fileTime; // the seek has not reached the listener yet
    double t = mark->fileTime + double(now - mark->outFrame) * mark->rate / mixer_->mixRate_;
    // Past the end the mark's line would keep climbing, so the final position is given instead.
    if (endedAt_ && now >= *endedAt_)
        t = position_;
    return t;
}

void AudioMixer::Voice::play()
{
    std::lock_guard guard(mixer_->lock_);
    if (playing_)
        return;
    ++transportChanges_;
    // A seek already waiting wins; otherwise the voice seeks to where it stands, which also clears
    // the old marks and buffer.
    if (!pendingSeek_)
        pendingSeek_ = position_;
    endedAt_.reset();
    playing_ = true;
}

void AudioMixer::Voice::stop()
{
    // Read before locking, because currentTime() takes the lock itself.
    const double at = currentTime();
    std::lock_guard guard(mixer_->lock_);
    ++transportChanges_;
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
    return mixer_->heard_ + std::int64_t(std::max(elapsed, 0.0) * mixer_->mixRate_) < *endedAt_;
}

double AudioMixer::Voice::currentTime() const
{
    std::lock_guard guard(mixer_->lock_);
    // For a voice that neither plays nor is still sounding out, no time is added, so its position
    // stands still.
    const double elapsed = mixer_->heardKnown_ && (playing_ || endedAt_) ? mixer_->clock_.now() - mixer_->heardAt_ : 0.0;
    return heardTime(mixer_->heard_, elapsed);
}

void AudioMixer::Voice::setCurrentTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    std::lock_guard guard(mixer_->lock_);
    ++transportChanges_;
    pendingSeek_ = seconds;
    endedAt_.reset();
}

void AudioMixer::Voice::setVolume(float volume, double fadeSeconds)
{
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    std::lock_guard guard(mixer_->lock_);
    ++gainChanges_;
    target_ = volume;
    const auto frames = std::isfinite(fadeSeconds) ? std::int64_t(fadeSeconds * mixer_->mixRate_) : 0;
    // A fade advances only with rendered frames, so a voice that is not playing takes the volume
    // at once. Half a second at 48,000 Hz is 24,000 steps.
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
    // The level a fade is heading for, not the gain at this moment.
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
    // Counted even for an unchanged value, so a block in progress does not put its own countdown
    // over the new setting.
    ++loopChanges_;
    loops_ = loops;
}

} // namespace ferno
