/*
 * Reads the older flat container front to back, comparing each length with the bytes that remain
 * before using it. The metadata JSON is parsed first into private structs, which hold each layer's
 * size and the length of its compressed block. The pixel total and the memory budget are checked
 * next, while nothing is inflated yet. The blocks carry no headers of their own, so they are then
 * taken in metadata order, each starting where the one before it ended.
 */
#include "formats/DocumentSerializer.h"

#include "formats/BigEndian.h"
#include "formats/FileFormatError.h"
#include "formats/FileLimits.h"
#include "model/DocumentLimits.h"
#include "platform/compression/RawDeflate.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ferno::documentSerializer {

namespace {

constexpr std::array<std::uint8_t, 4> signature = {'I', 'D', 'X', 'T'};

[[noreturn]] void corrupted(const std::string& message)
{
    throw JsonError("", message);
}

struct LayerMetadata {
    Uuid id;
    std::string name;
    bool isVisible = true;
    double opacity = 1.0;
    std::optional<std::vector<std::uint8_t>> pixelIndices;
    std::optional<std::vector<std::uint16_t>> pixelIndicesWide;
    int layerWidth = 0;
    int layerHeight = 0;
    // Signed, as the JSON may hold any integer; deserialize rejects a negative value, not the
    // metadata parser.
    std::int64_t compressedSize = 0;
};

struct Metadata {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> backgroundColor;
    std::optional<ColorMode> colorMode;
    std::optional<Palette> palette;
    std::vector<LayerMetadata> layers;
};

int side(const JsonObjectReader& r, std::string_view key)
{
    return readDocumentSide(r.requiredValue(key), r.pathFor(key));
}

LayerMetadata readLayer(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    LayerMetadata m;
    m.id = r.required<Uuid>("id");
    m.name = r.required<std::string>("name");
    m.isVisible = r.required<bool>("isVisible");
    m.opacity = r.required<double>("opacity");
    m.pixelIndices = r.optional<std::vector<std::uint8_t>>("pixelIndices");
    m.pixelIndicesWide = r.optional<std::vector<std::uint16_t>>("pixelIndicesWide");
    m.layerWidth = side(r, "layerWidth");
    m.layerHeight = side(r, "layerHeight");
    m.compressedSize = r.required<std::int64_t>("compressedSize");
    return m;
}

Metadata readMetadata(std::span<const std::uint8_t> bytes)
{
    // The parser sees the file's own bytes as characters, without a copy in between.
    const Json j = parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    JsonObjectReader r(j);
    Metadata m;
    m.width = side(r, "width");
    m.height = side(r, "height");
    m.backgroundColor = r.required<std::vector<std::uint8_t>>("backgroundColor");
    m.colorMode = r.optional<ColorMode>("colorMode");
    m.palette = r.optional<Palette>("palette");
    const Json& layers = r.requiredValue("layers");
    const std::string layersPath = r.pathFor("layers");
    // Checked before size() and indexing, which expect an array; an object here would otherwise be
    // counted by its members.
    if (!layers.is_array()) throwJsonType(layersPath, "an array", layers);
    for (std::size_t i = 0; i < layers.size(); ++i)
        m.layers.push_back(readLayer(layers[i], layersPath + "[" + std::to_string(i) + "]"));
    return m;
}

// The block inflated into exactly the layer's bytes. A stream that holds
// more is cut there; one that holds less (or is damaged) fails, so a layer
// is never shorter than its size says.
PixelBytes inflateLayer(std::span<const std::uint8_t> block, const LayerMetadata& layer)
{
    const std::size_t expected = PixelBuffer::byteCount(layer.layerWidth, layer.layerHeight);
    if (expected == 0) {
        // Nothing to keep, but the block must still inflate to something.
        std::array<std::uint8_t, 1> scratch {};
        // The scratch byte gives the inflater room to produce output, so a result of 0 means that
        // the block held nothing usable.
        if (deflate::inflateRaw(block, scratch) == 0) corrupted("Failed to decompress pixel data");
        return PixelBytes();
    }
    PixelBytes pixels(expected);
    // The span is exactly as long as the layer needs: a 2 x 2 layer has 16 bytes, so a stream of
    // 17 stops at 16 and passes, while one of 15 fails.
    if (deflate::inflateRaw(block, pixels.span()) != expected) corrupted("Failed to decompress pixel data");
    return pixels;
}

} // namespace

DocumentData deserialize(std::span<const std::uint8_t> file, std::uint64_t memoryBudget)
{
    // Each header field has its own length check just before it is read, so the message names the
    // first thing absent: a file of 6 bytes with the right signature fails with the version.
    if (file.size() < 4) corrupted("File too small");
    if (!std::equal(signature.begin(), signature.end(), file.begin())) corrupted("Invalid file signature");
    if (file.size() < 8) corrupted("Missing version");
    const std::uint32_t fileVersion = bigEndian::readU32(file, 4);
    if (fileVersion != 1) corrupted("Unsupported file version " + std::to_string(fileVersion));
    if (file.size() < 12) corrupted("Missing metadata length");
    const std::uint32_t metadataLength = bigEndian::readU32(file, 8);
    // The subtraction cannot wrap, as at least 12 bytes are known to be there. A file of 100 bytes
    // can hold at most 88 bytes of metadata.
    if (metadataLength > file.size() - 12) corrupted("Incomplete metadata");
    Metadata metadata = readMetadata(file.subspan(12, metadataLength));

    DocumentData data;
    data.width = metadata.width;
    data.height = metadata.height;
    data.backgroundColor = std::move(metadata.backgroundColor);
    data.colorMode = metadata.colorMode;
    data.palette = std::move(metadata.palette);

    // The layers' sizes together are bounded before any block is inflated.
    // Sides are at most maxDocumentSide, so the sum cannot overflow.
    std::int64_t totalPixels = 0;
    for (const auto& layer : metadata.layers) {
        // Widened before multiplying, so the product is not computed in int. The check inside the
        // loop stops at the layer that takes the running sum past the limit, and the message names
        // that layer.
        totalPixels += std::int64_t(layer.layerWidth) * layer.layerHeight;
        if (totalPixels > fileLimits::maxTotalPixelCount) corrupted("Layer data too large for " + layer.name);
    }
    // Each layer becomes a flat array and, at most, as many bytes of tiles;
    // without layers an opaque background fills one of the canvas's size.
    const bool opaqueBackground = data.backgroundColor.size() >= 4 && data.backgroundColor[3] != 0;
    if (metadata.layers.empty() && opaqueBackground) totalPixels = std::int64_t(data.width) * data.height;
    // Four bytes a pixel, counted twice: a single layer of 1000 x 500 needs 4,000,000 bytes. With
    // neither layers nor an opaque background the total is 0.
    if (const std::uint64_t memory = std::uint64_t(totalPixels) * 4 * 2; memory > memoryBudget)
        throw FileFormatError::tooLargeForMemory(memory, memoryBudget);

    // From here on offset never passes file.size(): the metadata check bounds its start, and each
    // step adds a block already found to fit. The subtraction in the loop relies on that.
    std::size_t offset = 12 + std::size_t(metadataLength);
    for (auto& layer : metadata.layers) {
        // Tested before the cast below, which would turn -1 into a huge number and report
        // incomplete data instead of an invalid size.
        if (layer.compressedSize < 0) corrupted("Invalid layer data size for " + layer.name);
        if (std::uint64_t(layer.compressedSize) > file.size() - offset)
            corrupted("Incomplete layer data for " + layer.name);
        const auto block = file.subspan(offset, std::size_t(layer.compressedSize));
        DocumentData::LayerData out;
        out.pixels = inflateLayer(block, layer);
        out.id = layer.id;
        // Moved only after the checks above, whose messages still need the name.
        out.name = std::move(layer.name);
        out.isVisible = layer.isVisible;
        out.opacity = layer.opacity;
        out.pixelIndices = std::move(layer.pixelIndices);
        out.pixelIndicesWide = std::move(layer.pixelIndicesWide);
        out.layerWidth = layer.layerWidth;
        out.layerHeight = layer.layerHeight;
        data.layers.push_back(std::move(out));
        offset += block.size();
    }
    return data;
}

} // namespace ferno::documentSerializer
