// The brush-tip readers over untrusted bytes (files a user drops into the
// brush folder): GIMP brushes, and the same bytes as a picture tip. A tip
// read must hold a mask of exactly width x height bytes, at most 128 x 128,
// and a colour buffer of four times that when it has one.
//
// Seed corpus (fuzz/corpus/brush_tip_fuzzer/): hand-made GIMP brushes
// written field by field by a short script: a version-3 3 x 3 grey brush with
// a name, a version-2 1 x 2 RGBA brush, and a version-1 brush without magic.
#include "libraries/BrushTipFiles.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

void check(const std::optional<ferno::BrushPreset>& tip)
{
    if (!tip) return;
    if (tip->width < 1 || tip->width > 128 || tip->height < 1 || tip->height > 128) std::abort();
    const auto area = static_cast<std::size_t>(tip->width * tip->height);
    if (!tip->customPixels || tip->customPixels->size() != area) std::abort();
    if (tip->customColorPixels && tip->customColorPixels->size() != area * 4) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    check(ferno::readGBRTip(bytes, "/brushes/fuzz.gbr"));
    check(ferno::readPNGTip(bytes, "/brushes/fuzz.png"));
    return 0;
}
