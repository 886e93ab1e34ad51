// Keyed form of a pixel buffer. Only the picture and the index plane are
// stored; a buffer read back starts with generation 0 and a clean change state.

#include "model/PixelBuffer.h"
#include "model/PixelBufferReading.h"

#include "base/Base64.h"

#include <algorithm>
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
    // A tile holding only zeros is stored as none: the form is the picture's,
    // not how its tiles came to be held.
    if (prefersFlatLayout(tiles.size(), buffer.paintedTileCount())) {
        const auto pixels = buffer.pixels();
        w.setJson("pixelsData", Json(base64::encode(pixels.data(), pixels.size())));
    } else {
        Json indices = Json::array();
        Json data = Json::array();
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            if (tiles[i].readsAsBlank()) continue;
            indices.push_back(i);
            // Stored whole: a tile at the bottom or right edge is written with zeros outside the picture.
            std::uint8_t whole[PixelTile::byteCount];
            tiles[i].copyStored(0, PixelTile::byteCount, whole);
            data.push_back(base64::encode(whole, PixelTile::byteCount));
        }
        w.setJson("tilesV2Indices", std::move(indices));
        w.setJson("tilesV2Data", std::move(data));
    }
    return w.take();
}

PixelBuffer JsonCodec<PixelBuffer>::read(const Json& j, const std::string& path)
{
    return readPixelBuffer(j, path, PixelBufferTexts {});
}

namespace {

[[noreturn]] void throwInvalidBase64(const std::string& path)
{
    throw JsonError(path, "invalid Base64 data");
}

// The Base64 text of a value: the text set aside for it, else the value itself, which must be a string.
std::string_view base64Text(const Json& value, const std::optional<std::string_view>& setAside, const std::string& path)
{
    if (setAside) return *setAside;
    if (!value.is_string()) throwJsonType(path, "Base64 text", value);
    return value.get_ref<const std::string&>();
}

// Checks text that will not be used, as reading it would.
void checkBase64(std::string_view text, const std::string& path)
{
    if (!base64::decode(text)) throwInvalidBase64(path);
}

// One stored tile: its bytes decoded straight into the tile; a text of any
// other length gives an empty tile (after its Base64 is checked).
PixelTile decodeTile(std::string_view text, const std::string& path)
{
    if (base64::decodedSize(text) != PixelTile::byteCount) {
        checkBase64(text, path);
        return {};
    }
    // Every byte is decoded into it (the length is checked above); a bad text throws it away.
    PixelTile tile = PixelTile::forOverwrite();
    if (!base64::decodeInto(text, tile.mutableData())) throwInvalidBase64(path);
    return tile;
}

// Flat bytes (exactly width * height * 4 of them in `text`) decoded a few
// rows at a time straight into the tiles; tiles whose bytes are all zero
// stay empty. Returns false on bad Base64.
bool decodeFlatIntoTiles(std::string_view text, int width, int height, std::vector<PixelTile>& tiles)
{
    constexpr int rowsAtOnce = 24; // a multiple of 3: each slice is whole Base64 quads
    const std::size_t rowBytes = std::size_t(width) * 4;
    std::vector<std::uint8_t> rows(rowBytes * std::size_t(std::min(rowsAtOnce, height)));
    const int across = PixelBuffer::tilesAcross(width);
    std::size_t at = 0;
    for (int y0 = 0; y0 < height; y0 += rowsAtOnce) {
        const int count = std::min(rowsAtOnce, height - y0);
        const std::size_t bytes = rowBytes * std::size_t(count);
        // Only the last slice may end in padding; decodeInto rejects it anywhere else.
        const std::size_t chars = y0 + count == height ? text.size() - at : bytes / 3 * 4;
        const std::string_view slice = text.substr(at, chars);
        if (base64::decodedSize(slice) != bytes || !base64::decodeInto(slice, rows.data())) return false;
        at += chars;
        for (int r = 0; r < count; ++r) {
            const int y = y0 + r;
            const std::uint8_t* row = rows.data() + std::size_t(r) * rowBytes;
            for (int tx = 0; tx < across; ++tx) {
                const std::size_t from = std::size_t(tx) * PixelTile::fullRowBytes;
                const int cols = PixelBuffer::tileColsIn(width, tx);
                const std::size_t length = std::size_t(cols) * 4;
                PixelTile& tile = tiles[std::size_t(y / PixelBuffer::tileSize) * std::size_t(across) + std::size_t(tx)];
                if (tile.isEmpty()
                    && std::all_of(row + from, row + from + length, [](std::uint8_t b) { return b == 0; }))
                    continue;
                std::uint8_t* bytes
                    = tile.mutableData(PixelBuffer::tileRowsIn(height, y / PixelBuffer::tileSize), cols);
                std::memcpy(bytes + tile.offsetOf(0, y % PixelBuffer::tileSize), row + from, length);
            }
        }
    }
    return true;
}

} // namespace

PixelBuffer readPixelBuffer(const Json& j, const std::string& path, const PixelBufferTexts& texts)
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
    const std::size_t gridTiles
        = std::size_t(PixelBuffer::tilesAcross(width)) * std::size_t(PixelBuffer::tilesDown(height));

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
    } else if (const Json* list = r.find("pixelIndices")) {
        const std::string listPath = r.pathFor("pixelIndices");
        if (texts.pixelIndices) {
            if (!list->is_array()) throwJsonType(listPath, "an array", *list);
            narrow = jsonText::readNumberVector<std::uint8_t>(*texts.pixelIndices, listPath);
        } else {
            narrow = JsonCodec<std::vector<std::uint8_t>>::read(*list, listPath);
        }
    }

    const auto setAsideTile
        = [&](std::size_t k) { return k < texts.tilesV2Data.size() ? texts.tilesV2Data[k] : std::nullopt; };

    std::optional<PixelBuffer> buffer;
    if (r.has("tilesV2Indices")) {
        const auto indices = r.required<std::vector<std::int64_t>>("tilesV2Indices");
        if (const Json* data = r.find("tilesV2Data")) {
            const std::string dataPath = r.pathFor("tilesV2Data");
            if (!data->is_array()) throwJsonType(dataPath, "an array", *data);
            if (data->size() == indices.size()) {
                std::vector<PixelTile> tiles(gridTiles);
                for (std::size_t k = 0; k < indices.size(); ++k) {
                    const std::string entryPath = dataPath + "[" + std::to_string(k) + "]";
                    // A damaged tile (of any other length) stays transparent so
                    // that the rest of the picture still opens.
                    PixelTile tile = decodeTile(base64Text((*data)[k], setAsideTile(k), entryPath), entryPath);
                    if (tile.isEmpty()) continue;
                    const std::int64_t index = indices[k];
                    if (index < 0 || std::uint64_t(index) >= tiles.size()) continue; // outside the grid: dropped
                    // Kept with the part of the picture its place holds, so a thin or narrow picture never holds whole
                    // tiles.
                    const std::size_t across = std::size_t(PixelBuffer::tilesAcross(width));
                    tiles[std::size_t(index)]
                        = tile.withShape(PixelBuffer::tileRowsIn(height, int(std::size_t(index) / across)),
                            PixelBuffer::tileColsIn(width, int(std::size_t(index) % across)));
                }
                buffer = PixelBuffer::fromTiles(width, height, std::move(tiles));
            } else {
                // Entries that cannot be paired are still checked for their type.
                for (std::size_t k = 0; k < data->size(); ++k) {
                    const std::string entryPath = dataPath + "[" + std::to_string(k) + "]";
                    checkBase64(base64Text((*data)[k], setAsideTile(k), entryPath), entryPath);
                }
            }
        }
    }

    if (!buffer) {
        if (r.has("pixelsData")) {
            const std::string dataPath = r.pathFor("pixelsData");
            const std::string_view text = base64Text(r.requiredValue("pixelsData"), texts.pixelsData, dataPath);
            const auto size = base64::decodedSize(text);
            if (size != expectedBytes) {
                // Bad Base64 is reported before a wrong length.
                if (!size) throwInvalidBase64(dataPath);
                checkBase64(text, dataPath);
                throw JsonError(dataPath,
                    "holds " + std::to_string(*size) + " bytes, expected " + std::to_string(expectedBytes) + " for "
                        + sizeText(width, height) + " pixels");
            }
            std::vector<PixelTile> tiles(gridTiles);
            if (!decodeFlatIntoTiles(text, width, height, tiles)) throwInvalidBase64(dataPath);
            buffer = PixelBuffer::fromTiles(width, height, std::move(tiles));
        } else {
            const Json& array = r.requiredValue("pixels");
            if (!array.is_array()) throwJsonType(r.pathFor("pixels"), "an array", array);
            // Length first, so a wrong count fails before any conversion.
            const std::size_t values = texts.pixels ? texts.pixels->count : array.size();
            if (values != expectedBytes)
                throw JsonError(r.pathFor("pixels"),
                    "holds " + std::to_string(values) + " values, expected " + std::to_string(expectedBytes) + " for "
                        + sizeText(width, height) + " pixels");
            const auto bytes = texts.pixels
                ? jsonText::readNumberVector<std::uint8_t>(*texts.pixels, r.pathFor("pixels"))
                : r.required<std::vector<std::uint8_t>>("pixels");
            buffer = PixelBuffer(width, height, std::span<const std::uint8_t>(bytes));
        }
    }

    if (wide) buffer->setPixelIndicesWide(std::move(wide));
    if (narrow) buffer->setPixelIndices(std::move(narrow));
    return *buffer;
}

} // namespace ferno
