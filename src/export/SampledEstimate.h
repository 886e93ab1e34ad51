#pragma once

// The size of an export found by encoding it as the export does: whole
// while it is small, else a part of it (some frames, at a smaller scale)
// encoded and grown to the whole. The Export dialog and the timelapse
// dialog estimate alike through this.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ferno {

// The most output pixels (all frames written together) encoded for one
// estimate; past it a sample is encoded and grown.
inline constexpr std::int64_t exportEstimatePixelBudget = std::int64_t {1} << 22;
inline constexpr int exportEstimateSampleFrames = 8;

struct EstimatedExport {
    std::int64_t framePixels = 0; // one written picture at scale 1
    std::int64_t frames = 0; // pictures written
    std::int64_t scale = 1;
    // Each picture is its own file: the sample takes pictures from all
    // along the export. Otherwise each is coded against the one before, so
    // the sample is the first ones in a row.
    bool separateFiles = false;
    int sampleFrames = exportEstimateSampleFrames;
    // Each later picture costs more than the one before, about as the
    // square root of its position (a movie's rate control far under its bit
    // rate); otherwise each further picture costs what the sample's later
    // half did.
    bool risingCost = false;
};

// The bytes written for the pictures at the given positions (0-based,
// ascending, among the pictures written) at the given scale; none when
// they could not be encoded. Called with every position at the export's
// scale when the whole export fits the budget: that is the export itself.
using EncodeSample
    = std::function<std::optional<double>(const std::vector<std::int64_t>& positions, std::int64_t scale)>;

// Exact within the budget; past it the sample at the largest scale within
// the budget, grown by the pictures left and by the scale at the rate the
// sample's bytes rose from half its scale. None when nothing could be
// encoded, also a canvas whose one picture is past the budget.
std::optional<std::uint64_t> estimateExportedBytes(const EstimatedExport& e, const EncodeSample& encode);

} // namespace ferno
