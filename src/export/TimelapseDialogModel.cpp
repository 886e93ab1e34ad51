/*
 * Keeps the state behind a timelapse export dialog: it turns the chosen options into export
 * settings, size and duration texts and file names, and it plays the recorded frames as a preview.
 * The helpers in timelapseDialog format and parse text and hold no state. Edits are announced
 * through changed(), and through previewChanged() where the picture may differ. Playback is a
 * chain of one-shot timers: each firing moves currentFrame_ and schedules the next. The recorder
 * is held by reference, so isAlive(), directly or through frameCount(), is asked before its frames
 * are touched.
 */
#include "export/TimelapseDialogModel.h"

#include "export/TimelapseRecorder.h"
#include "kit/NumberEntry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace ferno {

namespace timelapseDialog {

namespace {

// A fixed-point number without the locale's separators.
std::string fixed(double value, int digits)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
    // A value too long for the buffer, such as 1e70, makes std::to_chars report an error, and the
    // text falls back to "0".
    return end.ec == std::errc() ? std::string(text, end.ptr) : std::string("0");
}

bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

std::string trimmed(const std::string& text)
{
    std::size_t from = 0, to = text.size();
    // Spaces, tabs and the no-break and other Unicode space separators in
    // UTF-8 (U+00A0, U+2000...U+200A, U+202F, U+205F, U+3000).
    const auto blankAt = [&text](std::size_t i, bool forward) -> std::size_t {
        // Plain char may be signed, and a byte such as 0xC2 would then compare as a negative
        // number and match nothing.
        const auto u = [&text](std::size_t k) { return (unsigned char)text[k]; };
        // Going forward, i is the first byte to test; going backward, it is one past the last. The
        // result is the separator's length in bytes, or 0 when there is none.
        if (forward) {
            if (i < text.size() && isBlank(u(i))) return 1;
            if (i + 1 < text.size() && u(i) == 0xC2 && u(i + 1) == 0xA0) return 2;
            if (i + 2 < text.size() && u(i) == 0xE2 && u(i + 1) == 0x80 && (u(i + 2) <= 0x8A || u(i + 2) == 0xAF))
                return 3;
            if (i + 2 < text.size() && u(i) == 0xE2 && u(i + 1) == 0x81 && u(i + 2) == 0x9F) return 3;
            if (i + 2 < text.size() && u(i) == 0xE3 && u(i + 1) == 0x80 && u(i + 2) == 0x80) return 3;
            return 0;
        }
        if (i >= 1 && isBlank(u(i - 1))) return 1;
        if (i >= 2 && u(i - 2) == 0xC2 && u(i - 1) == 0xA0) return 2;
        if (i >= 3 && u(i - 3) == 0xE2 && u(i - 2) == 0x80 && (u(i - 1) <= 0x8A || u(i - 1) == 0xAF)) return 3;
        if (i >= 3 && u(i - 3) == 0xE2 && u(i - 2) == 0x81 && u(i - 1) == 0x9F) return 3;
        if (i >= 3 && u(i - 3) == 0xE3 && u(i - 2) == 0x80 && u(i - 1) == 0x80) return 3;
        return 0;
    };
    // Whole separators are skipped, so no UTF-8 character is cut in half. The test against the
    // other end keeps from at or below to, and a text of blanks alone comes out empty.
    while (from < to)
        if (const std::size_t n = blankAt(from, true); n && from + n <= to)
            from += n;
        else
            break;
    while (to > from)
        if (const std::size_t n = blankAt(to, false); n && to - n >= from)
            to -= n;
        else
            break;
    return text.substr(from, to - from);
}

} // namespace

const char* formatLabel(TimelapseFormat format)
{
    switch (format) {
    case TimelapseFormat::gif:
        return "GIF";
    case TimelapseFormat::video:
        return "MP4 Video";
    case TimelapseFormat::pngSequence:
        return "PNG Sequence";
    }
    return "GIF";
}

const char* codecLabel(TimelapseVideoCodec codec)
{
    switch (codec) {
    case TimelapseVideoCodec::h264:
        return "H.264";
    case TimelapseVideoCodec::hevc:
        return "HEVC (H.265)";
    case TimelapseVideoCodec::proRes422:
        return "ProRes 422";
    }
    return "H.264";
}

std::string formatDuration(double seconds)
{
    // The negated test also catches NaN, for which the comparison is false.
    if (!(seconds >= 0)) seconds = 0;
    if (seconds < 60) {
        // "%.1f" rounds 59.96 up to 60.0: still the seconds form.
        return fixed(seconds, 1) + "s";
    }
    // The cap keeps infinite or huge values within what the integer cast can hold. The fraction is
    // dropped: 125.9 gives "2m 5s".
    const auto whole = static_cast<std::int64_t>(std::min(seconds, 9.0e15));
    return std::to_string(whole / 60) + "m " + std::to_string(whole % 60) + "s";
}

std::string remainingTimeText(int framesDone, int totalFrames, double r)
{
    // The order matters: once the last frame is done, r no longer counts, and the next test takes
    // zero, negative and NaN estimates. Below a minute the value is rounded, above it is cut: 12.6
    // gives "~13s remaining", 90.5 gives "~1m 30s remaining".
    if (framesDone >= totalFrames) return "Finishing…";
    if (!(r > 0)) return "Starting…";
    if (r < 1) return "<1s remaining";
    if (r < 60) return "~" + fixed(r, 0) + "s remaining";
    const auto whole = static_cast<std::int64_t>(std::min(r, 9.0e15));
    return "~" + std::to_string(whole / 60) + "m " + std::to_string(whole % 60) + "s remaining";
}

std::string holdLabel(double seconds)
{
    if (seconds == 0) return "None";
    return fixed(seconds, 1) + " s";
}

// Returns the number as typed, without clamping, so that the caller can tell the user about a
// value outside the range. " +12 " gives 12, while "-" and "1.5" give nothing.
std::optional<std::int64_t> readCustomScale(const std::string& text)
{
    const std::string t = trimmed(text);
    if (t.empty()) return std::nullopt;
    std::size_t at = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        at = 1;
    }
    if (at == t.size()) return std::nullopt;
    // std::from_chars accepts a minus sign of its own, so without this check "+-3" would pass as a
    // number.
    for (std::size_t i = at; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data() + at, t.data() + t.size(), value);
    // Digits past 64 bits are still a number, beyond either end of the range.
    if (ec == std::errc::result_out_of_range)
        value = std::numeric_limits<std::int64_t>::max();
    else if (ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    // Negating the 64-bit maximum can't overflow, as the minimum lies one further from zero.
    return negative ? -value : value;
}

std::string safeExportName(const std::string& name)
{
    std::string out;
    for (unsigned char c : name) {
        // Separators go before the search for "..", so the pair that "./." leaves behind is still
        // found.
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) continue;
        out.push_back(char(c));
    }
    // The search starts over after each removal because the dots left can form a new pair:
    // "a....b" becomes "a..b" and then "ab".
    for (std::size_t at; (at = out.find("..")) != std::string::npos;) out.erase(at, 2);
    out = trimmed(out);
    // A leading dot would hide the folder.
    while (!out.empty() && out.front() == '.') out.erase(out.begin());
    // Removing a leading dot can uncover a blank: ". clip" becomes " clip" and then "clip".
    out = trimmed(out);
    return out.empty() ? std::string("timelapse") : out;
}

} // namespace timelapseDialog

using namespace timelapseDialog;

TimelapseDialogModel::TimelapseDialogModel(
    const TimelapseRecorder& recorder, std::weak_ptr<const void> alive, Scheduler& scheduler)
    : recorder_(recorder)
    , alive_(std::move(alive))
    , scheduler_(scheduler)
{
}

TimelapseDialogModel::~TimelapseDialogModel()
{
    // The timer's callback captures this, so it must not stay scheduled beyond the object.
    stopTimer();
    // A closed dialog stops its export.
    if (exportCancel) exportCancel->store(true);
}

// Runs on each edit of the text and applies a readable number at once, clamped to the allowed
// range. The first edit stores the current scale, which commitCustomScaleText may need to restore.
// Blank or unreadable text leaves the scale at its last value.
void TimelapseDialogModel::setCustomScaleText(std::string text)
{
    if (!customStartScale_) customStartScale_ = scale;
    customScaleText_ = std::move(text);
    const auto value = readCustomScale(customScaleText_);
    const bool blank = trimmed(customScaleText_).empty();
    customScaleNote_ = value ? entryNote(double(*value), minCustomScale, maxCustomScale)
        : blank              ? std::string()
                             : std::string(notANumberNote);
    if (value) {
        const int used = int(std::clamp<std::int64_t>(*value, minCustomScale, maxCustomScale));
        // Preview listeners are told only when the scale really moves; optionsChanged already
        // calls changed(), hence the early return.
        if (used != scale) {
            scale = used;
            optionsChanged();
            return;
        }
    }
    changed();
}

// Ends an edit and forgets its starting scale. If the scale was 4 and the user typed "12x", the
// scale had moved to 12 on the way; the text is refused, so 4 comes back and the field shows "4".
// A number outside the range is replaced by the clamped one in use.
void TimelapseDialogModel::commitCustomScaleText()
{
    const std::optional<int> start = std::exchange(customStartScale_, std::nullopt);
    if (trimmed(customScaleText_).empty()) return;
    // A refused text gives back the scale from before the typing.
    if (!readCustomScale(customScaleText_) && start && *start != scale) {
        scale = *start;
        optionsChanged();
    }
    const std::string shown = std::to_string(scale);
    if (customScaleText_ == shown) return;
    customScaleText_ = shown;
    changed();
}

void TimelapseDialogModel::choosePresetScale(int factor)
{
    scale = factor;
    // A preset ends any custom edit, so a later commit finds empty text and can't bring back an
    // older scale.
    customScaleText_.clear();
    customScaleNote_.clear();
    customStartScale_.reset();
    optionsChanged();
}

void TimelapseDialogModel::optionsChanged()
{
    changed();
    previewChanged();
}

void TimelapseDialogModel::timingChanged()
{
    // A pending timer still has the old interval, so it is replaced for the new timing to apply at
    // once.
    if (isPlaying_) {
        stopTimer();
        scheduleTimer();
    }
    changed();
}

TimelapseExportSettings TimelapseDialogModel::settings() const
{
    TimelapseExportSettings s;
    s.frameRate = frameRate;
    s.holdSeconds = holdLast;
    s.scale = scale;
    s.background = backgroundColor;
    s.codec = codec;
    s.overlay = TimelapseOverlay {overlayEnabled, overlayPosition, overlayMode, overlayTheme, paletteAware};
    return s;
}

// Reports 0 when isAlive() fails. Methods that test for 0 first therefore skip the recorder in
// that case as they do for an empty recording.
std::size_t TimelapseDialogModel::frameCount() const
{
    return isAlive() ? recorder_.frames().size() : 0;
}

std::pair<int, int> TimelapseDialogModel::firstFrameSize() const
{
    if (frameCount() == 0) return {0, 0};
    const TimelapseFrame& first = recorder_.frames().front();
    return {first.width, first.height};
}

// Measuring is repeated only when the key differs from the stored one. If measuring gives no
// result, the rough estimate is stored under the same key, so the failed attempt isn't repeated on
// every call.
std::uint64_t TimelapseDialogModel::byteEstimate() const
{
    const std::size_t n = frameCount();
    if (n == 0) return 0;
    // Whatever shapes the written bytes, as text: a change measures anew.
    const TimelapseExportSettings s = settings();
    std::string key;
    for (const double value :
        {double(format), double(s.codec), double(s.scale), s.frameRate, s.holdSeconds, double(s.background),
            double(s.overlay.enabled), double(s.overlay.position), double(s.overlay.mode), double(s.overlay.theme),
            double(s.overlay.paletteAware), double(n), double(recorder_.frames().back().historyIndex)}) {
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        key.append(text, end).push_back(',');
    }
    if (!measured_ || measured_->key != key) {
        const auto bytes = measureTimelapseBytes(recorder_, format, s);
        measured_ = MeasuredEstimate {key, bytes ? *bytes : roughByteEstimate()};
    }
    return measured_->bytes;
}

std::uint64_t TimelapseDialogModel::roughByteEstimate() const
{
    const std::size_t n = frameCount();
    if (n == 0) return 0;
    const auto [w, h] = firstFrameSize();
    // In floating point: 64-bit products of the largest sides still fit, and
    // the ProRes rate needs fractions of a megapixel.
    const double p = double(std::int64_t(w) * scale) * double(std::int64_t(h) * scale);
    double bytes = 0;
    switch (format) {
    case TimelapseFormat::gif: {
        // The hold is counted as repeated frames. Ten frames of 200 × 200 at 10 per second with a
        // one-second hold give 40,000 × (10 + 10) × 0.4 = 320,000 bytes.
        const double k = holdLast > 0 ? std::floor(holdLast * frameRate) : 0;
        bytes = p * (double(n) + (std::isfinite(k) ? k : 0)) * 0.4;
        break;
    }
    case TimelapseFormat::pngSequence:
        bytes = p * double(n) * 0.15;
        break;
    case TimelapseFormat::video: {
        // Duration times bit rate, divided by eight. With H.264, 100 frames at 25 per second plus
        // a one-second hold last 5 seconds; at 1000 × 1000 pixels the rate is 24,000,000 bits,
        // which gives 15,000,000 bytes. The lower limits take over for small pictures, for H.264
        // below about 83,333 pixels.
        const double d = double(n) / std::max(frameRate, 0.1) + holdLast;
        double b = 0;
        switch (codec) {
        case TimelapseVideoCodec::h264:
            b = std::max(p * 24, 2'000'000.0);
            break;
        case TimelapseVideoCodec::hevc:
            b = std::max(p * 17, 1'400'000.0);
            break;
        case TimelapseVideoCodec::proRes422:
            b = p / 1'000'000.0 * 110'000'000.0 * (frameRate / 24.0);
            break;
        }
        bytes = d * b * 0.125;
        break;
    }
    }
    if (!(bytes > 0)) return 0;
    // The limit lies just under 2^64, about 1.845e19, so the cast only gets values it can hold.
    // NaN has already failed the test above and given 0.
    if (bytes >= 1.8e19) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(bytes);
}

double TimelapseDialogModel::estimatedDuration() const
{
    return isAlive() ? recorder_.estimatedDuration(frameRate, holdLast) : 0.0;
}

std::string TimelapseDialogModel::durationLine() const
{
    return "Duration: " + formatDuration(estimatedDuration());
}

std::string TimelapseDialogModel::outputSizeLine() const
{
    if (frameCount() == 0) return {};
    const auto [w, h] = firstFrameSize();
    return std::to_string(std::int64_t(w) * scale) + " × " + std::to_string(std::int64_t(h) * scale) + " px  •  ≈"
        + formatByteCount(byteEstimate());
}

std::string TimelapseDialogModel::formatSummary() const
{
    const std::string s = formatByteCount(byteEstimate());
    const std::size_t n = frameCount();
    switch (format) {
    case TimelapseFormat::gif:
        if (n > gifWarningFrames)
            return "≈" + s + " — GIF will be huge at " + std::to_string(n) + " frames. Consider MP4.";
        return "≈" + s + " — broadly shareable, 256-color palette per frame.";
    case TimelapseFormat::video:
        return "≈" + s + " — " + codecLabel(codec) + ", no transparency, scales to thousands of frames.";
    case TimelapseFormat::pngSequence:
        return std::to_string(n) + " PNG files (≈" + s + " total) — lossless, max fidelity.";
    }
    return {};
}

bool TimelapseDialogModel::showsGifSizeWarning() const
{
    return format == TimelapseFormat::gif && frameCount() > gifWarningFrames;
}

// Only the first frame's size is tested, and a side of exactly maxOutputSide passes. The sides are
// widened to 64 bits before multiplying so that a large scale can't overflow int. canConfirm
// refuses the export while this returns a text.
std::optional<std::string> TimelapseDialogModel::sizeProblem() const
{
    if (frameCount() == 0) return std::nullopt;
    const auto [w, h] = firstFrameSize();
    const std::int64_t ow = std::int64_t(w) * scale, oh = std::int64_t(h) * scale;
    if (ow <= maxOutputSide && oh <= maxOutputSide) return std::nullopt;
    return "At " + std::to_string(scale) + "x each picture would be " + std::to_string(ow) + " × " + std::to_string(oh)
        + " pixels; a timelapse picture can be at most " + std::to_string(maxOutputSide)
        + " pixels on a side. Choose a smaller scale.";
}

std::string TimelapseDialogModel::positionText() const
{
    const std::size_t n = std::max<std::size_t>(frameCount(), 1);
    // currentFrame_ may lie past the end if the recording got shorter, so the position is clamped:
    // index 7 of 5 frames shows "5/5". Without frames the text is "1/1".
    const std::size_t shown = std::min<std::size_t>(std::size_t(std::max(currentFrame_, 0)) + 1, n);
    return std::to_string(shown) + "/" + std::to_string(n);
}

std::string TimelapseDialogModel::counterText() const
{
    const std::size_t n = frameCount();
    return std::to_string(n) + (n == 1 ? " frame" : " frames");
}

double TimelapseDialogModel::previewAspectRatio(std::optional<std::pair<int, int>> previewSize) const
{
    // A height below 1 is passed over to avoid dividing by zero; the first frame is tried next,
    // then a square.
    if (previewSize && previewSize->second >= 1) return double(previewSize->first) / double(previewSize->second);
    const auto [w, h] = firstFrameSize();
    if (frameCount() > 0 && h >= 1) return double(w) / double(h);
    return 1.0;
}

bool TimelapseDialogModel::canConfirm() const
{
    return !isExporting && frameCount() > 0 && !sizeProblem();
}

std::string TimelapseDialogModel::fileExtension() const
{
    switch (format) {
    case TimelapseFormat::gif:
        return "gif";
    case TimelapseFormat::video:
        return timelapseVideoContainer(codec);
    case TimelapseFormat::pngSequence:
        // A PNG sequence goes into a folder, so it has no extension, and proposedFileName then
        // leaves out the dot as well.
        return {};
    }
    return "gif";
}

std::string TimelapseDialogModel::proposedFileName() const
{
    const std::string name = safeExportName(exportName);
    const std::string ext = fileExtension();
    return ext.empty() ? name : name + "." + ext;
}

std::filesystem::path TimelapseDialogModel::pngSequenceFolder(const std::filesystem::path& chosen) const
{
    // safeExportName drops path separators, so the name adds a single level below the chosen
    // folder.
    return chosen / safeExportName(exportName);
}

std::optional<int> TimelapseDialogModel::shownFrameIndex() const
{
    const std::size_t n = frameCount();
    if (n == 0) return std::nullopt;
    return std::min(std::max(currentFrame_, 0), int(n) - 1);
}

void TimelapseDialogModel::appear()
{
    // The opening format is picked from the frame count only once, so showing the dialog again
    // keeps the user's choice.
    if (!hasSetInitialFormat_) {
        format = frameCount() > gifFrameLimitForOpening ? TimelapseFormat::video : TimelapseFormat::gif;
        hasSetInitialFormat_ = true;
    }
    previewChanged();
    scheduleTimer();
    changed();
}

void TimelapseDialogModel::disappear()
{
    // isPlaying_ is left as it is, which lets appear() resume playback.
    stopTimer();
}

// Seconds the current frame stays up, never under 0.016. Rates below 0.1 and results that aren't
// finite give 10 seconds. At 10 frames per second with a two-second hold, frames last 0.1 seconds
// and the last one 2.1.
double TimelapseDialogModel::playInterval() const
{
    double interval = frameRate < 0.1 ? 10.0 : std::max(1.0 / frameRate, 0.016);
    if (!std::isfinite(interval)) interval = 10.0;
    const std::size_t n = frameCount();
    if (n > 0 && currentFrame_ >= int(n) - 1) interval += std::max(holdLast, 0.0);
    return interval;
}

void TimelapseDialogModel::scheduleTimer()
{
    if (frameCount() == 0 || !isPlaying_) return;
    // Dropping the pending timer first keeps a single chain running, even when this is called
    // twice.
    stopTimer();
    timer_ = scheduler_.after(playInterval(), [this] {
        // This timer has fired, so its handle is cleared before anything could try to cancel it.
        timer_.reset();
        const int n = int(std::max<std::size_t>(frameCount(), 1));
        setCurrentFrame((currentFrame_ + 1) % n);
        // The frame is moved first because playInterval depends on it. isPlaying_ is read again
        // since a listener told by setCurrentFrame may have paused playback.
        if (isPlaying_) scheduleTimer();
    });
}

void TimelapseDialogModel::stopTimer()
{
    if (timer_) scheduler_.cancel(*timer_);
    timer_.reset();
}

// Stores the index unchecked; the callers here wrap it into range beforehand.
void TimelapseDialogModel::setCurrentFrame(int index)
{
    currentFrame_ = index;
    previewChanged();
    changed();
}

void TimelapseDialogModel::stepBack()
{
    stopTimer();
    isPlaying_ = false;
    const int n = int(frameCount());
    if (n > 0)
        setCurrentFrame((currentFrame_ - 1 + n) % n);
    else
        changed();
}

void TimelapseDialogModel::stepForward()
{
    stopTimer();
    isPlaying_ = false;
    const int n = int(frameCount());
    if (n > 0)
        setCurrentFrame((currentFrame_ + 1) % n);
    else
        changed();
}

void TimelapseDialogModel::togglePlayback()
{
    isPlaying_ = !isPlaying_;
    if (isPlaying_)
        scheduleTimer();
    else
        stopTimer();
    changed();
}

void TimelapseDialogModel::requestCancel()
{
    // Does nothing outside an export, and a second request is ignored. The flag only asks the
    // export to stop; isExporting isn't changed here, and progressTitle says "Cancelling" from now
    // on.
    if (!isExporting || didRequestCancel) return;
    didRequestCancel = true;
    if (exportCancel) exportCancel->store(true);
    changed();
}

std::string TimelapseDialogModel::progressTitle() const
{
    return std::string(didRequestCancel ? "Cancelling " : "Exporting ") + formatLabel(format) + "…";
}

} // namespace ferno
