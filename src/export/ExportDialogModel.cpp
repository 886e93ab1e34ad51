/*
 * Holds the settings of an export dialog and derives from them the labels, the size text, the
 * preview pictures and the ExportRequest. Setters clamp or refuse a value, refresh what depends on
 * it and call changed(). Previews and byte measures wait briefly on the scheduler, run on a worker
 * with copies of the artwork and post their result back, where a generation number drops results
 * for older settings. updateSizeProblem must run before those refreshes take effect, since a
 * refused setting suppresses both. Slice edits go out through ports_.updateSlices and do not write
 * artwork_ here.
 */
#include "export/ExportDialogModel.h"

#include "export/AutoSlice.h"
#include "export/ExportError.h"
#include "export/ExportFrames.h"
#include "export/ExportSizeEstimate.h"
#include "export/SpriteSheetExport.h"
#include "history/BackgroundWorker.h"
#include "platform/image/GifEncoder.h"
#include "platform/image/ImageCodingError.h"
#include "platform/image/PngCodec.h"
#include "platform/image/WebpEncoder.h"
#include "render/FlattenFrame.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <set>

namespace ferno {

namespace {

// The longest 64-bit value takes 20 characters with its sign, so the buffer cannot run short and
// the error code needs no check.
std::string decimal(std::int64_t v)
{
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

std::string fixedOne(double v)
{
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 1).ptr);
}

std::int64_t truncated(double v)
{
    if (std::isnan(v)) return 0;
    return std::int64_t(std::clamp(std::trunc(v), -9.0e18, 9.0e18));
}

// The side limit and the name the export engines give a format.
std::pair<std::int64_t, const char*> sizeLimit(ExportFormat format)
{
    switch (format) {
    case ExportFormat::gif:
        return {maxGifDimension, "GIF"};
    case ExportFormat::webp:
        return {maxWebpDimension, "WebP"};
    case ExportFormat::jpeg:
        return {65500, "JPEG"};
    case ExportFormat::mp4:
        return {8192, "a movie"};
    case ExportFormat::bmp:
        return {INT_MAX, "BMP"};
    case ExportFormat::png:
    case ExportFormat::apng:
        return {INT_MAX, "PNG"};
    }
    return {INT_MAX, "PNG"};
}

// Whether a code point joins the character before it (combining marks,
// joiners, variation selectors), so a cut never splits a character.
bool joinsPrevious(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x20D0 && c <= 0x20FF)
        || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF)
        || (c >= 0xE0100 && c <= 0xE01EF);
}

} // namespace

// keepFormatInMode falls back to GIF for an animation and PNG for the other modes, so those two
// must stay in their lists.
std::vector<ExportFormat> availableFormats(ExportMode mode)
{
    using F = ExportFormat;
    switch (mode) {
    case ExportMode::animation:
        return {F::gif, F::apng, F::webp, F::mp4};
    case ExportMode::spriteSheet:
        return {F::png};
    case ExportMode::currentFrame:
    case ExportMode::frameSequence:
        return {F::png, F::jpeg, F::bmp, F::webp};
    }
    return {F::png};
}

bool supportsAnimation(ExportFormat f)
{
    return f == ExportFormat::apng || f == ExportFormat::gif || f == ExportFormat::webp || f == ExportFormat::mp4;
}

bool hasQualitySetting(ExportFormat f)
{
    return f == ExportFormat::jpeg || f == ExportFormat::webp || f == ExportFormat::mp4;
}

// APNG shares "png" with still PNG, so the extension alone does not tell the two formats apart.
std::string_view fileExtension(ExportFormat f)
{
    switch (f) {
    case ExportFormat::png:
        return "png";
    case ExportFormat::jpeg:
        return "jpg";
    case ExportFormat::bmp:
        return "bmp";
    case ExportFormat::apng:
        return "png";
    case ExportFormat::gif:
        return "gif";
    case ExportFormat::webp:
        return "webp";
    case ExportFormat::mp4:
        return "mp4";
    }
    return "png";
}

std::string speedLabel(double speed)
{
    return decimal(truncated(speed * 100)) + "%";
}

std::string loopLabel(int count)
{
    if (count == 0) return "Forever";
    if (count == 1) return "Play once";
    return decimal(count) + " times";
}

// Whole seconds drop the decimal: 999 reads "999 ms", 1000 "1 sec" and 1500 "1.5 sec".
std::string holdLabel(int ms)
{
    if (ms == 0) return "None";
    if (ms <= 999) return decimal(ms) + " ms";
    const double s = double(ms) / 1000.0;
    if (s == std::trunc(s)) return decimal(std::int64_t(s)) + " sec";
    return fixedOne(s) + " sec";
}

// The percentage is cut, not rounded: 0.999 reads "99%".
std::string qualityLabel(double quality)
{
    return decimal(truncated(quality * 100)) + "%";
}

std::string audioLabel(std::size_t tracks)
{
    return "Include audio (" + decimal(std::int64_t(tracks)) + (tracks == 1 ? " track)" : " tracks)");
}

std::string_view sheetLayoutLabel(SpriteSheetExportConfig::SheetLayout layout)
{
    using L = SpriteSheetExportConfig::SheetLayout;
    switch (layout) {
    case L::horizontal:
        return "Horizontal";
    case L::vertical:
        return "Vertical";
    case L::grid:
        return "Grid";
    case L::packed:
        return "Packed";
    }
    return "Packed";
}

// A rough guess from the raw RGBA size times a fixed rate per format, with a floor for tiny
// pictures. 100 by 100 at scale 2 with 10 frames is 1,600,000 raw bytes, which gives 200,000 for
// GIF and 320,000 for APNG. Negative sizes count as 0 and a scale below 1 as 1.
std::int64_t estimateExportBytes(std::int64_t width, std::int64_t height, int scale, std::int64_t frames,
    ExportFormat format, bool lossless, double quality)
{
    // In doubles first: a huge canvas never overflows, it only clamps.
    const double rawReal = double(std::max<std::int64_t>(width, 0)) * double(std::max(scale, 1))
        * double(std::max<std::int64_t>(height, 0)) * double(std::max(scale, 1)) * 4.0
        * double(std::max<std::int64_t>(frames, 0));
    const std::int64_t raw = truncated(std::min(rawReal, 9.0e18));
    switch (format) {
    case ExportFormat::png:
        return std::max<std::int64_t>(raw / 6, 128);
    case ExportFormat::jpeg:
        return std::max<std::int64_t>(truncated(quality * double(raw) * 0.12), 128);
    case ExportFormat::bmp:
        return std::max<std::int64_t>(raw, 128);
    case ExportFormat::apng:
        return std::max<std::int64_t>(raw / 5, 128);
    case ExportFormat::gif:
        return std::max<std::int64_t>(raw / 8, 128);
    case ExportFormat::webp:
        return lossless ? std::max<std::int64_t>(raw / 10, 128)
                        : std::max<std::int64_t>(truncated(quality * double(raw) * 0.08), 128);
    case ExportFormat::mp4:
        return std::max<std::int64_t>(truncated(quality * double(raw) * 0.03), 1024);
    }
    return raw;
}

// Identifies a slice by its place in whole pixels, so bounds that differ only in their fractions
// share a key. The sizes lose their sign, so the key never holds a negative width or height.
std::string sliceBoundsKey(const Rect& b)
{
    return decimal(truncated(b.minX())) + "," + decimal(truncated(b.minY())) + ","
        + decimal(truncated(std::abs(b.size.width))) + "," + decimal(truncated(std::abs(b.size.height)));
}

// Keeps at most 64 characters, counted as code points that do not join the one before, so the
// result may hold more than 64 code points and many more bytes.
std::string sliceNameCut(const std::string& name)
{
    std::size_t characters = 0, i = 0;
    while (i < name.size()) {
        const unsigned char lead = static_cast<unsigned char>(name[i]);
        // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A byte that
        // fits no pattern counts as one character by itself, which keeps the loop moving on
        // malformed text.
        const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 1;
        char32_t c = lead;
        if (length > 1 && i + length <= name.size()) {
            // The mask keeps the lead byte's payload, 0x1F for two bytes and 0x07 for four. C3 A9
            // becomes 3 << 6 | 0x29, which is U+00E9. A sequence cut off by the end of the name
            // skips this and is judged by its lead byte.
            c = lead & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
        }
        if (!joinsPrevious(c)) {
            // The cut falls where the 65th character would begin, so marks that follow the 64th
            // stay with it.
            if (characters == 64) return name.substr(0, i);
            ++characters;
        }
        i += length;
    }
    return name;
}

// ---- Preview pictures ----------------------------------------------------------------

PreviewPictureSize previewPictureSize(int width, int height, int factor, std::int64_t frames)
{
    PreviewPictureSize out;
    if (width < 1 || height < 1) return out;
    // At least one frame, as the count divides the byte budget below; more frames mean a smaller
    // share for each picture.
    frames = std::max<std::int64_t>(frames, 1);
    // Each picture's share of the budget, in pixels, and the box's side.
    const double pixels = double(std::max<std::int64_t>(maxPreviewBytes / 4 / frames, 1));
    const double side = double(maxPreviewSide);
    // Works in doubles, so a large side times the factor cannot overflow an int before it is
    // rejected.
    const auto fits = [&](double w, double h) { return w <= side && h <= side && w * h <= pixels; };
    // Whole blocks while they fit, so small art stays pixel-exact.
    for (int f = std::max(factor, 1); f >= 1; --f)
        if (fits(double(width) * f, double(height) * f)) {
            out.width = width * f;
            out.height = height * f;
            out.factor = f;
            return out;
        }
    // Larger art is sampled down to fit, keeping its shape.
    const double ratio = std::min({side / width, side / height, std::sqrt(pixels / (double(width) * height))});
    // The ratio applies to both sides, which is why the pixel budget enters it as a square root: a
    // quarter of the pixels allowed means half of each side. A very thin picture could floor to 0,
    // so 1 is the least.
    out.width = std::max(1, int(std::floor(width * ratio)));
    out.height = std::max(1, int(std::floor(height * ratio)));
    // Factor 0 tells previewPicture to sample instead of enlarging in whole blocks.
    out.factor = 0;
    return out;
}

// The size must come from previewPictureSize for the same width and height, and the canvas must
// hold width x height x 4 bytes; neither is checked here.
ExportPreviewImage previewPicture(
    std::span<const std::uint8_t> canvas, int width, int height, const PreviewPictureSize& size)
{
    if (size.factor >= 1)
        return ExportPreviewImage {size.width, size.height, scaledUpRgba(canvas, width, height, size.factor)};
    ExportPreviewImage image {
        size.width, size.height, std::vector<std::uint8_t>(std::size_t(size.width) * std::size_t(size.height) * 4)};
    // Nearest neighbour: the canvas pixel under each picture pixel's centre.
    for (int y = 0; y < size.height; ++y) {
        // The centre of row y is y + 1/2, doubled to stay in integers. From 10 rows to 4, the rows
        // taken are 1, 3, 6 and 8.
        const std::size_t sy = std::min<std::size_t>(
            std::size_t((std::int64_t(y) * 2 + 1) * height / (std::int64_t(size.height) * 2)), std::size_t(height) - 1);
        for (int x = 0; x < size.width; ++x) {
            const std::size_t sx
                = std::min<std::size_t>(std::size_t((std::int64_t(x) * 2 + 1) * width / (std::int64_t(size.width) * 2)),
                    std::size_t(width) - 1);
            // All four channels are copied as they are; neighbouring pixels are not blended, so no
            // new colours appear.
            std::memcpy(image.rgba.data() + (std::size_t(y) * std::size_t(size.width) + std::size_t(x)) * 4,
                canvas.data() + (sy * std::size_t(width) + sx) * 4, 4);
        }
    }
    return image;
}

// ---- The model ---------------------------------------------------------------------

ExportDialogModel::ExportDialogModel(Artwork artwork, ExportMode initialMode, Ports ports)
    : artwork_(std::move(artwork))
    , ports_(std::move(ports))
    , sheet_(SpriteSheetExportConfig::defaults())
{
    // The mode rule gives the mode its format and schedules the first preview.
    setMode(initialMode);
}

// A result already posted can run after the model is gone. It holds a weak pointer to this flag
// and tests it before land touches the model. The flag is a plain bool without a lock, so posted
// tasks must not run at the same time as this destructor.
ExportDialogModel::~ExportDialogModel()
{
    *alive_ = false;
    stopPreview();
}

void ExportDialogModel::setArtwork(Artwork artwork)
{
    artwork_ = std::move(artwork);
    // Fewer frames pull the range back: with 4 frames, a range of 3 to 12 becomes 3 to 4. Without
    // frames both ends rest at 1.
    seqFrom_ = std::clamp(seqFrom_, 1, std::max(frameCount(), 1));
    seqTo_ = std::clamp(seqTo_, 1, std::max(frameCount(), 1));
    updateSizeProblem();
    changed();
}

// Keeps a format the mode still offers, so going from a single frame to a sequence does not lose
// the choice.
void ExportDialogModel::keepFormatInMode()
{
    const auto formats = availableFormats(mode_);
    if (std::find(formats.begin(), formats.end(), format_) != formats.end()) return;
    format_ = mode_ == ExportMode::animation ? ExportFormat::gif : ExportFormat::png;
}

// The order matters: the remembered scale and format come first, then the check that the mode
// offers the format, then the size check on the final pair, then the preview.
void ExportDialogModel::setMode(ExportMode mode)
{
    mode_ = mode;
    if (const auto last = ports_.remembered.find(mode); last != ports_.remembered.end()) {
        exportName_ = last->second.name;
        // A remembered scale is taken only if the dialog still offers it; otherwise the present
        // one stays. The name is taken as it is, and the format is checked by keepFormatInMode.
        if (std::ranges::find(exportScales, last->second.scale) != exportScales.end()) scale_ = last->second.scale;
        format_ = last->second.format;
    }
    keepFormatInMode();
    if (mode == ExportMode::frameSequence) {
        // Entering the sequence mode selects every frame, whatever range was set before.
        seqFrom_ = 1;
        seqTo_ = std::max(frameCount(), 1);
    }
    updateSizeProblem();
    refreshPreview();
    changed();
}

void ExportDialogModel::setFormat(ExportFormat format)
{
    const auto formats = availableFormats(mode_);
    // A format the mode does not offer is ignored without a notification, so format_ stays within
    // availableFormats(mode_).
    if (std::find(formats.begin(), formats.end(), format) == formats.end()) return;
    format_ = format;
    updateSizeProblem();
    refreshPreview();
    changed();
}

void ExportDialogModel::setScale(int scale)
{
    if (std::find(exportScales.begin(), exportScales.end(), scale) == exportScales.end()) return;
    scale_ = scale;
    updateSizeProblem();
    refreshPreview();
    changed();
}

void ExportDialogModel::setSpeed(double speed)
{
    // Written as a negated comparison so that NaN is refused too. startPreviewTimer divides by the
    // speed, so zero must never be stored.
    if (!(speed > 0) || !std::isfinite(speed)) return;
    speed_ = speed;
    refreshEstimate();
    // The shown picture stays; its new interval counts from now.
    if (isPreviewPlaying_ && previewFrames_.size() >= 2) {
        cancelTimer();
        startPreviewTimer();
    }
    changed();
}

void ExportDialogModel::setLoopCount(int count)
{
    loopCount_ = std::max(count, 0);
    // Only a count of 1 turns looping off. 0 means forever, and from 2 on request() also passes
    // the count.
    loopAnimation_ = count != 1;
    refreshEstimate();
    changed();
}

void ExportDialogModel::setHoldMs(int ms)
{
    holdMs_ = std::max(ms, 0);
    refreshEstimate();
    changed();
}

// Every setting that shapes the bytes written measures them again.
void ExportDialogModel::setLossless(bool lossless)
{
    lossless_ = lossless;
    refreshEstimate();
    changed();
}

void ExportDialogModel::setQuality(double quality)
{
    // NaN would survive the clamp and reach the estimate, so it leaves the quality unchanged.
    quality_ = std::isnan(quality) ? quality_ : std::clamp(quality, 0.0, 1.0);
    refreshEstimate();
    changed();
}

void ExportDialogModel::setIncludeAudio(bool include)
{
    includeAudio_ = include;
    refreshEstimate();
    changed();
}

void ExportDialogModel::setExportName(std::string name)
{
    exportName_ = std::move(name);
    changed();
}

// In animation mode the options show for looping formats without a quality setting too; elsewhere
// only the quality setting brings them up.
bool ExportDialogModel::showsOptions() const
{
    return hasQualitySetting(format_) || (mode_ == ExportMode::animation && supportsAnimation(format_));
}

// WebP shows its quality only while lossless is off, so this changes with setLossless as well as
// with the format.
bool ExportDialogModel::showsQualityRow() const
{
    if (!showsOptions()) return false;
    return format_ == ExportFormat::jpeg || format_ == ExportFormat::mp4
        || (format_ == ExportFormat::webp && !lossless_);
}

bool ExportDialogModel::showsAudioRow() const
{
    return showsOptions() && format_ == ExportFormat::mp4 && !artwork_.audioTracks.empty();
}

// Frame numbers start at 1 here, unlike the 0-based activeFrameIndex. request() carries the range
// only in the sequence mode, so in other modes a change has nothing to measure.
void ExportDialogModel::setSeqFrom(int from)
{
    seqFrom_ = std::clamp(from, 1, std::max(frameCount(), 1));
    if (mode_ == ExportMode::frameSequence) refreshEstimate();
    changed();
}

void ExportDialogModel::setSeqTo(int to)
{
    seqTo_ = std::clamp(to, 1, std::max(frameCount(), 1));
    if (mode_ == ExportMode::frameSequence) refreshEstimate();
    changed();
}

// Changes the file names but not the pictures, so the estimate is left alone.
void ExportDialogModel::setSeqStart(int start)
{
    seqStart_ = std::clamp(start, 0, 9999);
    changed();
}

void ExportDialogModel::setSeqPad(int pad)
{
    seqPad_ = std::clamp(pad, 0, 4);
    changed();
}

// The qualified call reaches the free function of the same name, which this member hides.
std::string ExportDialogModel::sequenceFileName(int offset) const
{
    // The name the export will write, so the example line never shows
    // another (an empty name is written as "export").
    return ferno::sequenceFileName(safeExportName(exportName_), seqStart_, seqPad_, offset, sequenceExtension(format_));
}

std::string ExportDialogModel::sequenceExample() const
{
    return sequenceFileName(0) + ", " + sequenceFileName(1) + "\u2026";
}

void ExportDialogModel::setGridColumns(int columns)
{
    gridColumns_ = std::clamp(columns, 1, std::max(frameCount(), 1));
    // The columns change the shape of the sheet, so the preview is rebuilt, and with it the output
    // size and the estimate.
    if (mode_ == ExportMode::spriteSheet) refreshPreview();
    changed();
}

void ExportDialogModel::setSheet(SpriteSheetExportConfig config)
{
    config.innerPadding = std::clamp(config.innerPadding, 0, 16);
    config.outerPadding = std::clamp(config.outerPadding, 0, 16);
    // Scale and columns in the given config do not take effect: sheetConfig() overwrites both from
    // the dialog's own settings.
    sheet_ = config;
    // The preview shows the sheet these options make.
    if (mode_ == ExportMode::spriteSheet) refreshPreview();
    changed();
}

// Joins the stored sheet options with the dialog's scale and columns. Both the preview and
// request() read the sheet from here, so the two agree.
SpriteSheetExportConfig ExportDialogModel::sheetConfig() const
{
    SpriteSheetExportConfig c = sheet_;
    c.scale = scale_;
    // Masked in the copy only: the stored choice survives and applies again once extruding is
    // available.
    c.extrudeEdges = sheet_.extrudeEdges && extrudeAvailable();
    // The columns field's range follows the frames.
    c.columns = sheet_.layout == SpriteSheetExportConfig::SheetLayout::grid
        ? std::optional<int>(std::clamp(gridColumns_, 1, std::max(frameCount(), 1)))
        : std::nullopt;
    return c;
}

// Looks for sprites in the active frame and adds a slice for each box that has none yet. Returns
// false, with no update sent, when there is no port, no picture, an export error or nothing new.
bool ExportDialogModel::autoSliceCurrentFrame()
{
    if (!ports_.updateSlices || artwork_.frames.empty() || artwork_.width < 1 || artwork_.height < 1) return false;
    std::vector<std::uint8_t> pixels;
    try {
        // Scale 1 keeps the found boxes in canvas pixels, the units of the slice bounds.
        const ExportFrames frames(artwork_, 1, INT_MAX, "PNG");
        const int index = std::clamp(artwork_.activeFrameIndex, 0, frames.count() - 1);
        pixels = frames.frame(index);
    } catch (const ExportError&) {
        return false;
    }
    // Gap 2 joins parts with at most one empty pixel between their boxes, and 0.05 drops specks
    // under a twentieth of the reference area.
    const std::vector<Rect> found = autoSliceRects(pixels, artwork_.width, artwork_.height, 2, 0.05);
    if (found.empty()) return false;
    std::vector<Slice> slices = artwork_.slices.items();
    std::set<std::string> known;
    for (const Slice& s : slices) known.insert(sliceBoundsKey(s.bounds));
    int added = 0;
    for (const Rect& r : found) {
        if (known.contains(sliceBoundsKey(r))) continue;
        Slice slice;
        // Both number and colour follow the length of the list, which grows in this loop: after
        // three existing slices the new ones are "Slice 4" and "Slice 5".
        slice.name = "Slice " + decimal(std::int64_t(slices.size()) + 1);
        slice.color = sliceColors[slices.size() % sliceColors.size()];
        slice.bounds = r;
        slices.push_back(std::move(slice));
        ++added;
    }
    if (added == 0) return false;
    // The port gets the complete list, old slices included, so one call replaces them all under
    // one label.
    ports_.updateSlices(std::move(slices), "Auto-Slice (" + decimal(added) + ")");
    return true;
}

void ExportDialogModel::renameSlice(const Uuid& id, const std::string& name)
{
    if (!ports_.updateSlices) return;
    SliceList slices = artwork_.slices;
    const auto it = std::find_if(slices.begin(), slices.end(), [&](const Slice& s) { return s.id == id; });
    if (it == slices.end()) return;
    const std::string cut = sliceNameCut(name);
    // Compared after the cut, so a name that differs only beyond the limit sends no update.
    if (it->name == cut) return;
    // The place first: making the list its own moves the slices.
    const auto index = std::size_t(it - slices.begin());
    slices.mutableItems()[index].name = cut;
    ports_.updateSlices(std::move(slices), "Rename Slice");
}

void ExportDialogModel::deleteSlice(const Uuid& id)
{
    if (!ports_.updateSlices) return;
    // Looked up before copying, so an unknown id sends no update under "Delete Slice".
    if (std::ranges::find(artwork_.slices, id, &Slice::id) == artwork_.slices.end()) return;
    SliceList slices = artwork_.slices;
    std::erase_if(slices.mutableItems(), [&](const Slice& s) { return s.id == id; });
    ports_.updateSlices(std::move(slices), "Delete Slice");
}

// A sheet's width is known only once the preview has built it; until then, and in the other modes,
// this is the scaled canvas width. The product is taken in 64 bits so that a large canvas cannot
// overflow an int.
std::int64_t ExportDialogModel::outputWidth() const
{
    if (mode_ == ExportMode::spriteSheet && builtSheet_) return builtSheet_->width;
    return std::int64_t(artwork_.width) * scale_;
}

std::int64_t ExportDialogModel::outputHeight() const
{
    if (mode_ == ExportMode::spriteSheet && builtSheet_) return builtSheet_->height;
    return std::int64_t(artwork_.height) * scale_;
}

std::string ExportDialogModel::outputSizeText() const
{
    return decimal(outputWidth()) + " \u00D7 " + decimal(outputHeight());
}

// Takes the best figure at hand: nothing for a refused setting, then the built sheet's PNG size,
// then the measured bytes, and last the rough rate.
void ExportDialogModel::updateEstimate()
{
    // A refused setting writes nothing: no size to show.
    if (!sizeProblem_.empty()) {
        estimatedSize_.clear();
        return;
    }
    // A sheet is written as the PNG the preview encoded.
    if (mode_ == ExportMode::spriteSheet && builtSheet_) {
        estimatedSize_ = formatByteCount(std::uint64_t(std::max<std::int64_t>(builtSheet_->pngBytes, 0)));
        return;
    }
    // Empty until a measure lands, and again after one that failed or was stopped.
    if (measuredBytes_) {
        estimatedSize_ = formatByteCount(*measuredBytes_);
        return;
    }
    // Only an animation counts all its frames here; the other modes are guessed from one picture.
    const std::int64_t frames = mode_ == ExportMode::animation && frameCount() > 1 ? frameCount() : 1;
    estimatedSize_ = formatByteCount(std::uint64_t(std::max<std::int64_t>(
        0, estimateExportBytes(artwork_.width, artwork_.height, scale_, frames, format_, lossless_, quality_))));
}

// Lets ExportFrames judge the size by constructing one: its ExportError text becomes the problem,
// and an empty text means the setting is allowed. It depends on artwork, mode, format and scale,
// so it must run again after a change to one of these.
void ExportDialogModel::updateSizeProblem()
{
    sizeProblem_.clear();
    const auto [maxSide, name] = sizeLimit(format_);
    try {
        Artwork probe = artwork_;
        // Only an animation writes every frame.
        if (mode_ != ExportMode::animation && !probe.frames.empty()) probe.frames.resize(1);
        const ExportFrames frames(std::move(probe), scale_, maxSide, name);
    } catch (const ExportError& e) {
        sizeProblem_ = e.what();
        // The last allowed setting's size goes with it, at once.
        measuredBytes_.reset();
        estimatedSize_.clear();
    }
}

// Shown from 1 while the index starts at 0: index 0 of 12 frames reads "1/12".
std::string ExportDialogModel::previewCounterText() const
{
    return decimal(currentPreviewFrame_ + 1) + "/" + decimal(frameCount());
}

void ExportDialogModel::togglePreviewPlayback()
{
    isPreviewPlaying_ = !isPreviewPlaying_;
    if (isPreviewPlaying_)
        startPreviewTimer();
    else
        cancelTimer();
    changed();
}

void ExportDialogModel::cancelTimer()
{
    if (previewTimer_ && ports_.scheduler) ports_.scheduler->cancel(*previewTimer_);
    previewTimer_.reset();
}

// Leaves nothing waiting on the scheduler. A preview already on the worker is not interrupted; the
// raised generation makes land drop its result.
void ExportDialogModel::stopPreview()
{
    cancelTimer();
    if (pendingRebuild_ && ports_.scheduler) ports_.scheduler->cancel(*pendingRebuild_);
    pendingRebuild_.reset();
    ++generation_;
    cancelEstimate();
}

// Covers each stage a measure can be in: the scheduled start is cancelled, a running job is told
// through its token, and a finished one fails the generation check.
void ExportDialogModel::cancelEstimate()
{
    if (pendingEstimate_ && ports_.scheduler) ports_.scheduler->cancel(*pendingEstimate_);
    pendingEstimate_.reset();
    ++estimateGeneration_;
    if (estimateCancel_) estimateCancel_->cancel();
    estimateCancel_.reset();
}

void ExportDialogModel::refreshEstimate()
{
    if (!ports_.scheduler) return;
    cancelEstimate();
    // Read after cancelEstimate has raised it, so this request carries the newest number.
    const std::uint64_t generation = estimateGeneration_;
    // The short wait gathers quick changes: a slider sending ten values within 50 ms of each other
    // starts one measure, because each call cancels the one before.
    pendingEstimate_ = ports_.scheduler->after(0.05, [this, generation] {
        pendingEstimate_.reset();
        // A sheet's size comes with its preview, which encodes it; a
        // setting the export refuses has nothing to measure.
        if (mode_ == ExportMode::spriteSheet) return;
        if (!sizeProblem_.empty()) {
            measuredBytes_.reset();
            updateEstimate();
            changed();
            return;
        }
        // Copied here because the job may run on the worker while the model goes on changing; the
        // job must not read members.
        const Artwork artwork = artwork_;
        const int frameIndex
            = artwork.frames.empty() ? 0 : std::clamp(artwork.activeFrameIndex, 0, int(artwork.frames.size()) - 1);
        const ExportRequest asked = request({});
        // A new token for each measure, since the old one may already be cancelled.
        estimateCancel_ = std::make_shared<CancellationToken>();
        ExportControl control;
        // Holds its own share of the token, so a running job can still ask after cancelEstimate
        // has reset the member.
        control.isCancelled = [cancel = estimateCancel_, quitting = ports_.quitting] {
            return cancel->isCancelled() || (quitting && quitting->isCancelled());
        };
        auto measure = [artwork, frameIndex, asked, control]() -> std::optional<std::uint64_t> {
            // Stopped while it waited for the worker: nothing to measure.
            if (control.cancelled()) return std::nullopt;
            try {
                return measureExportBytes(artwork, frameIndex, asked, control);
            } catch (const std::exception&) {
                return std::nullopt; // the rough rate stands in
            }
        };
        auto land = [this, generation](std::optional<std::uint64_t> bytes) {
            // A measure for settings changed since is dropped.
            if (generation != estimateGeneration_) return;
            // An empty result is stored as well; updateEstimate then falls back to the rough rate.
            measuredBytes_ = bytes;
            updateEstimate();
            changed();
        };
        BackgroundWorker* worker = ports_.estimateWorker ? ports_.estimateWorker : ports_.worker;
        if (!worker) {
            // Without a worker the measure runs right here and holds up the caller until it is
            // done.
            land(measure());
            return;
        }
        std::weak_ptr<bool> alive = alive_;
        Scheduler* scheduler = ports_.scheduler;
        // land carries this, so the worker only passes it on; it is called in the posted task,
        // after the alive check.
        worker->submit([measure, land, alive, scheduler] {
            const auto bytes = measure();
            scheduler->post([land, alive, bytes] {
                const auto still = alive.lock();
                if (still && *still) land(bytes);
            });
        });
    });
}

// Schedules a new measure and a new preview. Playback stops here, and land starts it again if it
// was on.
void ExportDialogModel::refreshPreview()
{
    cancelTimer();
    // The size follows every setting the preview shows.
    refreshEstimate();
    if (!ports_.scheduler) return;
    if (pendingRebuild_) ports_.scheduler->cancel(*pendingRebuild_);
    // Raised at once, not when the delay ends, so a build still running for the old settings is
    // already outdated.
    const std::uint64_t generation = ++generation_;
    pendingRebuild_ = ports_.scheduler->after(0.05, [this, generation] {
        pendingRebuild_.reset();
        ++builds_;
        // The old pictures go before the new ones are made, so the two are
        // never held together.
        std::vector<ExportPreviewImage>().swap(previewFrames_);
        builtSheet_.reset();
        currentPreviewFrame_ = 0;
        // A setting the export refuses gets no preview: its size problem
        // says why.
        if (!sizeProblem_.empty()) {
            updateEstimate();
            changed();
            return;
        }
        // The settings as they are now, on a copy of the artwork.
        const Artwork artwork = artwork_;
        // Limits the enlargement of the preview; the export's own scale is not changed by it.
        const int factor = std::min(effectiveExportScale(scale_), maxPreviewEnlargement);
        // An animation with more than one frame shows them all, in order; other modes show the
        // active frame, its index clamped to the list. Without frames the list stays empty and so
        // does the preview.
        std::vector<int> indices;
        if (mode_ == ExportMode::animation && artwork.frames.size() > 1)
            for (int i = 0; i < int(artwork.frames.size()); ++i) indices.push_back(i);
        else if (!artwork.frames.empty())
            indices.push_back(std::clamp(artwork.activeFrameIndex, 0, int(artwork.frames.size()) - 1));
        // Worked out before the build starts, as sheetConfig() reads members the worker must not
        // touch.
        const std::optional<SpriteSheetExportConfig> sheet
            = mode_ == ExportMode::spriteSheet ? std::optional(sheetConfig()) : std::nullopt;
        // Captures values only, no this, so it can outlive the model.
        auto build = [artwork, factor, indices, sheet] {
            PreviewBuild built;
            std::vector<ExportPreviewImage>& images = built.images;
            try {
                if (sheet) {
                    // The sheet itself, made as the export makes it, and
                    // its PNG for the size.
                    const auto made = ExportEngine::exportSpriteSheet(artwork, *sheet, "");
                    if (!made || made->sheetWidth < 1 || made->sheetHeight < 1) return built;
                    // The PNG is encoded only to learn its length; the bytes are dropped and
                    // updateEstimate shows the size.
                    built.sheet = BuiltSheet {made->sheetWidth, made->sheetHeight,
                        std::int64_t(encodePng(made->sheetPixels, made->sheetWidth, made->sheetHeight).size())};
                    // The sheet config already carries the scale, so the picture starts from
                    // factor 1, with one frame taking the whole budget.
                    const PreviewPictureSize size = previewPictureSize(made->sheetWidth, made->sheetHeight, 1, 1);
                    images.push_back(previewPicture(made->sheetPixels, made->sheetWidth, made->sheetHeight, size));
                    return built;
                }
                const PreviewPictureSize size
                    = previewPictureSize(artwork.width, artwork.height, factor, std::int64_t(indices.size()));
                images.reserve(indices.size());
                for (int index : indices) {
                    // One frame of the canvas at a time; only its small
                    // picture is kept.
                    const std::vector<std::uint8_t> flat = flattenFrame(index, artwork);
                    // A frame with too few bytes is skipped, since previewPicture would read past
                    // its end. The preview can then hold fewer pictures than there are frames.
                    if (flat.size() < std::size_t(artwork.width) * std::size_t(artwork.height) * 4) continue;
                    images.push_back(previewPicture(flat, artwork.width, artwork.height, size));
                }
            } catch (const std::bad_alloc&) {
                // Pictures finished before the failure are dropped too, so a preview is never
                // shown in part.
                built = {};
            } catch (const ExportError&) {
                built = {}; // a sheet past the export's limits: no preview
            } catch (const ImageCodingError&) {
                built = {};
            }
            return built;
        };
        auto land = [this, generation](PreviewBuild built) {
            // A result for settings changed since is dropped.
            if (generation != generation_) return;
            // A failed build lands as empty and clears the preview like any other result.
            previewFrames_ = std::move(built.images);
            builtSheet_ = built.sheet;
            currentPreviewFrame_ = 0;
            // Other modes' sizes come with their measure.
            if (mode_ == ExportMode::spriteSheet) updateEstimate();
            if (previewFrames_.size() >= 2 && isPreviewPlaying_) startPreviewTimer();
            changed();
        };
        if (!ports_.worker) {
            land(build());
            return;
        }
        // Announces the cleared preview now, as the new pictures arrive later.
        changed();
        std::weak_ptr<bool> alive = alive_;
        Scheduler* scheduler = ports_.scheduler;
        ports_.worker->submit([build, land, alive, scheduler] {
            // Shared so that the posted task can be copied without copying the pictures; land then
            // moves them out.
            auto built = std::make_shared<PreviewBuild>(build());
            scheduler->post([land, alive, built] {
                const auto still = alive.lock();
                if (still && *still) land(std::move(*built));
            });
        });
    });
}

// Sets a single-shot timer for the picture now shown; advancePreviewFrame sets the next one, so
// each frame keeps its own duration.
void ExportDialogModel::startPreviewTimer()
{
    if (previewFrames_.empty() || !isPreviewPlaying_ || !ports_.scheduler) return;
    cancelTimer();
    const int i = std::min(frameCount() - 1, currentPreviewFrame_);
    // Durations are in milliseconds. Without a frame to ask, 0.1 seconds is used.
    const double d = i >= 0 && i < frameCount() ? double(artwork_.frames[std::size_t(i)].duration) / 1000.0 : 0.1;
    // A frame of 100 ms at speed 2 stays for 0.05 s. One of 20 ms would get 0.01 s and is held to
    // 0.016 s, so a high speed cannot flood the scheduler.
    const double interval = std::max(d / speed_, 0.016);
    previewTimer_ = ports_.scheduler->after(interval, [this] {
        previewTimer_.reset();
        advancePreviewFrame();
    });
}

void ExportDialogModel::advancePreviewFrame()
{
    if (previewFrames_.empty()) return;
    // Wraps by the number of pictures made, not of frames, so the index stays within
    // previewFrames_: of 3 pictures, 2 is followed by 0.
    currentPreviewFrame_ = (currentPreviewFrame_ + 1) % int(previewFrames_.size());
    startPreviewTimer();
    changed();
}

void ExportDialogModel::setExporting(bool exporting)
{
    isExporting_ = exporting;
    // The export writes the bytes the estimate would guess: it has the
    // computer to itself.
    if (exporting) cancelEstimate();
    changed();
}

void ExportDialogModel::setExportError(std::string message)
{
    exportError_ = std::move(message);
    changed();
}

std::string ExportDialogModel::exportingTitle() const
{
    return "Exporting " + std::string(rawValue(format_)) + "\u2026";
}

// A snapshot of the settings for the export and, with an empty destination, for the estimate, so
// both work from the same values.
ExportRequest ExportDialogModel::request(std::filesystem::path destination) const
{
    ExportRequest r;
    r.mode = mode_;
    r.format = format_;
    r.scale = scale_;
    r.speedMultiplier = speed_;
    r.loop = loopAnimation_;
    // Left unset for 0 and 1, which the loop flag already tells apart.
    if (loopCount_ >= 2) r.playCount = loopCount_;
    r.lastFrameHoldMs = holdMs_;
    r.quality = quality_;
    r.lossless = lossless_;
    r.includeAudio = includeAudio_;
    r.sheet = sheetConfig();
    if (mode_ == ExportMode::frameSequence)
        r.sequence = ExportRequest::Sequence {seqFrom_, seqTo_, seqStart_, seqPad_, safeExportName(exportName_)};
    // Passed through safeExportName like the sequence's name, so the raw text of the name field
    // does not enter the request.
    r.sheetBaseName = safeExportName(exportName_);
    r.destination = std::move(destination);
    return r;
}

} // namespace ferno
