/*
 * Works out which frames an export would write, then hands estimateExportedBytes a callback that
 * encodes a chosen part of them at a chosen scale. The callback always measures through
 * exportedBytes, either with the untouched request or with a reduced copy of artwork and request.
 * A sprite sheet skips the sampling and is encoded whole.
 */
#include "export/ExportSizeEstimate.h"

#include "export/ExportFrames.h"

#include <vector>

namespace ferno {

std::optional<std::uint64_t> measureExportBytes(
    const Artwork& artwork, int frameIndex, const ExportRequest& request, const ExportControl& control)
{
    if (artwork.width < 1 || artwork.height < 1 || artwork.frames.empty()) return std::nullopt;
    // Widened before multiplying, as 50000 by 50000 no longer fits a 32-bit int.
    const std::int64_t canvas = std::int64_t(artwork.width) * artwork.height;
    const std::int64_t scale = effectiveExportScale(request.scale);
    // The frames the export writes, 0-based.
    std::vector<int> written;
    switch (request.mode) {
    case ExportMode::currentFrame:
        written = {frameIndex};
        break;
    case ExportMode::animation:
        for (int i = 0; i < int(artwork.frames.size()); ++i) written.push_back(i);
        break;
    case ExportMode::frameSequence: {
        int first = 0, last = int(artwork.frames.size()) - 1;
        if (request.sequence) {
            const auto range = sequenceFrames(*request.sequence, int(artwork.frames.size()));
            if (!range) return std::nullopt;
            std::tie(first, last) = *range;
        }
        for (int i = first; i <= last; ++i) written.push_back(i);
        break;
    }
    case ExportMode::spriteSheet:
        return exportedBytes(artwork, frameIndex, request, control); // the sheet is its own size
    }
    const std::int64_t n = std::int64_t(written.size());
    const EstimatedExport estimated {canvas, n, scale, request.mode == ExportMode::frameSequence};
    return estimateExportedBytes(
        estimated, [&](const std::vector<std::int64_t>& positions, std::int64_t atScale) -> std::optional<double> {
            std::optional<std::uint64_t> bytes;
            if (std::int64_t(positions.size()) == n && atScale == scale) {
                bytes = exportedBytes(artwork, frameIndex, request, control);
            } else {
                // The sampled frames as an artwork of their own.
                Artwork sample = artwork;
                sample.frames.clear();
                for (const std::int64_t at : positions) {
                    // Positions count within `written`, not within the artwork: for a sequence of
                    // frames 5 to 8, `written` holds 4 to 7 and position 2 means index 6.
                    const int index = written[std::size_t(at)];
                    // Guards against a frameIndex outside the artwork, which reaches `written`
                    // unchecked.
                    if (index >= 0 && std::size_t(index) < artwork.frames.size())
                        sample.frames.push_back(artwork.frames[std::size_t(index)]);
                }
                if (sample.frames.empty()) return std::nullopt;
                sample.activeFrameIndex = 0;
                ExportRequest r = request;
                r.scale = int(atScale);
                // A shortened movie carries no sound of the whole length.
                if (std::int64_t(positions.size()) < n) r.includeAudio = false;
                if (r.sequence) {
                    // The sample holds just the chosen frames, so the range must be restated. The
                    // old range 5 to 8 on a sample of 2 frames would lie past its end and give
                    // nothing.
                    r.sequence->from = 1;
                    r.sequence->to = int(sample.frames.size());
                }
                bytes = exportedBytes(sample, 0, r, control);
            }
            return bytes ? std::optional<double>(double(*bytes)) : std::nullopt;
        });
}

} // namespace ferno
