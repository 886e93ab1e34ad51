// Keyed form of a pixel buffer. Only the picture and the index plane are
// stored; a buffer read back starts with generation 0 and a clean change state.

#include "model/PixelBuffer.h"

#include "base/Base64.h"

#include <cstring>
#include <string>

namespace ferno {

namespace {

// A quarter or fewer empty tiles: one flat string is smaller than per-tile entries.
bool prefersFlatLayout(std::size_t tileCount, std::size_t nonEmpty)
{
    if (tileCount == 0) return true;
    return 1.0 - double(nonEmpty) / double(tileCount) <= 0.25;
}

std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

JsonBytes readBytes(const Json& value, const std::string& path)
{
    return JsonCodec<JsonBytes>::read(value, path);
}

} // namespace

Json JsonCodec<PixelBuffer>::write(const PixelBuffer& buffer)
{
    JsonObjectWriter w;
    w.set("width", buffer.width()).set("height", buffer.height());

    if (const auto* wide = buffer.pixelIndicesWide()) {
        std::vector<std::uint8_t> bytes(wide->size() * 2);
        for (std::size_t i = 0; i < wide->size(); ++i) {
            bytes[2 * i] = std::uint8_t((*wide)[i] & 0xFF);
            bytes[2 * i + 1] = std::uint8_t((*wide)[i] >> 8);
        }
        w.setJson("pixelIndicesWideData", Json(base64::encode(bytes)));
    } else if (const auto* narrow = buffer.pixelIndices()) {
        w.setJson("pixelIndicesData", Json(base64::encode(narrow->data(), narrow->size())));
    }

    const auto& tiles = buffer.tiles();
    if (prefersFlatLayout(tiles.size(), buffer.nonEmptyTileCount())) {
        const auto pixels = buffer.pixels();
        w.setJson("pixelsData", Json(base64::encode(pixels.data(), pixels.size())));
    } else {
        Json indices = Json::array();
        Json data = Json::array();
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            if (tiles[i].isEmpty()) continue;
            indices.push_back(i);
            data.push_back(base64::encode(tiles[i].data(), PixelTile::byteCount));
        }
        w.setJson("tilesV2Indices", std::move(indices));
        w.setJson("tilesV2Data", std::move(data));
    }
    return w.take();
}

PixelBuffer JsonCodec<PixelBuffer>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    const auto width64 = r.required<std::int64_t>("width");
    const auto height64 = r.required<std::int64_t>("height");
    if (width64 < 0) throw JsonError(r.pathFor("width"), "negative width " + std::to_string(width64));
    if (height64 < 0) throw JsonError(r.pathFor("height"), "negative height " + std::to_string(height64));
    // Checked before anything is allocated: the tile layout needs no bytes
    // in the file for a large transparent picture.
    if (!PixelBuffer::isAcceptableSize(width64, height64))
        throw JsonError(path,
            "picture of " + std::to_string(width64) + " x " + std::to_string(height64)
                + " pixels is larger than the supported maximum");
    const int width = int(width64);
    const int height = int(height64);
    const std::size_t expectedBytes = PixelBuffer::byteCount(width, height);

    // Index plane: the first key present wins; later ones are not looked at.
    std::optional<std::vector<std::uint16_t>> wide;
    std::optional<std::vector<std::uint8_t>> narrow;
    if (r.has("pixelIndicesWideData")) {
        const auto bytes = r.required<JsonBytes>("pixelIndicesWideData").bytes;
        std::vector<std::uint16_t> plane(bytes.size() / 2); // an odd last byte is ignored
        for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = std::uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
        wide = std::move(plane);
    } else if (r.has("pixelIndicesData")) {
        narrow = r.required<JsonBytes>("pixelIndicesData").bytes;
    } else if (r.has("pixelIndices")) {
        narrow = r.required<std::vector<std::uint8_t>>("pixelIndices");
    }

    std::optional<PixelBuffer> buffer;
    if (r.has("tilesV2Indices")) {
        const auto indices = r.required<std::vector<std::int64_t>>("tilesV2Indices");
        if (const Json* data = r.find("tilesV2Data")) {
            const std::string dataPath = r.pathFor("tilesV2Data");
            if (!data->is_array()) throwJsonType(dataPath, "an array", *data);
            if (data->size() == indices.size()) {
                std::vector<PixelTile> tiles(
                    std::size_t(PixelBuffer::tilesAcross(width)) * std::size_t(PixelBuffer::tilesDown(height)));
                for (std::size_t k = 0; k < indices.size(); ++k) {
                    const std::string entryPath = dataPath + "[" + std::to_string(k) + "]";
                    const auto bytes = readBytes((*data)[k], entryPath).bytes;
                    // A damaged tile (of any other length) stays transparent so
                    // that the rest of the picture still opens.
                    if (bytes.size() != PixelTile::byteCount) continue;
                    const std::int64_t index = indices[k];
                    if (index < 0 || std::uint64_t(index) >= tiles.size()) continue; // outside the grid: dropped
                    tiles[std::size_t(index)] = PixelTile::withBytes(bytes);
                }
                PixelBytes pixels = PixelBuffer::pixelsFromTiles(tiles, width, height);
                buffer = PixelBuffer(width, height, std::move(pixels), std::move(tiles));
            } else {
                // Entries that cannot be paired are still checked for their type.
                for (std::size_t k = 0; k < data->size(); ++k)
                    (void)readBytes((*data)[k], dataPath + "[" + std::to_string(k) + "]");
            }
        }
    }

    if (!buffer) {
        if (r.has("pixelsData")) {
            auto bytes = r.required<JsonBytes>("pixelsData").bytes;
            if (bytes.size() != expectedBytes)
                throw JsonError(r.pathFor("pixelsData"),
                    "holds " + std::to_string(bytes.size()) + " bytes, expected " + std::to_string(expectedBytes)
                        + " for " + sizeText(width, height) + " pixels");
            buffer = PixelBuffer(width, height, std::span<const std::uint8_t>(bytes));
        } else {
            const Json& array = r.requiredValue("pixels");
            if (!array.is_array()) throwJsonType(r.pathFor("pixels"), "an array", array);
            // Length first, so a wrong count fails before any conversion.
            if (array.size() != expectedBytes)
                throw JsonError(r.pathFor("pixels"),
                    "holds " + std::to_string(array.size()) + " values, expected " + std::to_string(expectedBytes)
                        + " for " + sizeText(width, height) + " pixels");
            const auto bytes = r.required<std::vector<std::uint8_t>>("pixels");
            buffer = PixelBuffer(width, height, std::span<const std::uint8_t>(bytes));
        }
    }

    if (wide) buffer->setPixelIndicesWide(std::move(wide));
    if (narrow) buffer->setPixelIndices(std::move(narrow));
    return *buffer;
}

} // namespace ferno
