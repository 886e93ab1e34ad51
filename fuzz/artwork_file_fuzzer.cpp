// The artwork file reader on untrusted bytes: it either fails with one of its
// errors or returns an artwork whose active positions lie inside its lists,
// which writes and reads back to the same keyed form. Inputs that start with
// the inner signature "IDXT" go to the reader behind the decompression, so
// the fuzzer reaches the chunks without having to form LZFSE streams.
#include "FuzzLimits.h"
#include "formats/ArtworkFileFormat.h"
#include "model/ColorModeConverter.h"
#include "platform/compression/Lzfse.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace ferno;

void check(bool condition)
{
    if (!condition) std::abort();
}

const artworkFileFormat::Limits limits = fuzz::artworkLimits();

// Pixels of every picture the artwork holds. Above a few million the keyed
// round trip below (whole pictures as Base64 text, under the sanitizers)
// takes far longer than the reading it follows and is skipped, as the cel
// target skips its pixel comparison.
std::int64_t pixelCount(const Artwork& artwork)
{
    std::int64_t pixels = 0;
    for (const auto& frame : artwork.frames)
        for (const auto& [id, cel] : frame.traces) pixels += std::int64_t(cel.image.width()) * cel.image.height();
    for (const auto& tileset : artwork.tilesets)
        for (const auto& tile : tileset.tiles) pixels += std::int64_t(tile.width()) * tile.height();
    return pixels;
}
constexpr std::int64_t maxRoundTripPixels = std::int64_t(1) << 22;

std::string keyedForm(Artwork artwork)
{
    artwork.id = Uuid();
    return dumpJson(writeJson(artwork));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    Artwork artwork;
    std::vector<std::string> unread;
    try {
        if (size >= 4 && std::memcmp(data, "IDXT", 4) == 0)
            artwork = artworkFileFormat::decodeStream(input, limits, &unread);
        else
            artwork = artworkFileFormat::decode(input, limits, {}, &unread);
    } catch (const FileFormatError&) {
        return 0;
    } catch (const LzfseError&) {
        return 0;
    } catch (const JsonError&) {
        return 0;
    }

    check(!artwork.frames.empty() && !artwork.layers.empty());
    check(artwork.activeFrameIndex >= 0 && std::size_t(artwork.activeFrameIndex) < artwork.frames.size());
    check(artwork.activeLayerIndex && *artwork.activeLayerIndex >= 0
        && std::size_t(*artwork.activeLayerIndex) < artwork.layers.size());
    check(!artwork.activePaletteIndex
        || (*artwork.activePaletteIndex >= 0 && std::size_t(*artwork.activePaletteIndex) < artwork.palettes.size()));
    check(artwork.nextLayerNumber >= 1 && artwork.nextGroupNumber >= 1);
    // Each slice left out is told in a line of its own, short whatever its name.
    for (const std::string& line : unread) check(!line.empty() && line.size() < 200);

    if (pixelCount(artwork) > maxRoundTripPixels) return 0;
    // Planes are written in step with their pixels.
    ColorModeConverter::syncStoredIndexPlanes(artwork);
    const std::string once = keyedForm(artwork);
    const std::string twice = keyedForm(artworkFileFormat::decode(artworkFileFormat::encode(artwork), limits));
    check(once == twice);
    return 0;
}
