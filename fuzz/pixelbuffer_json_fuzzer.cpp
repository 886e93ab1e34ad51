// Keyed form of a pixel buffer read from untrusted text: the reader either
// fails with JsonError or gives a buffer whose two forms agree and which
// survives a write and a second read unchanged.
#include "model/PixelBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ferno;
    PixelBuffer buffer;
    try {
        const Json j = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
        buffer = readJson<PixelBuffer>(j, "image");
    } catch (const JsonError&) {
        return 0;
    }
    if (buffer.pixels().size() != PixelBuffer::byteCount(buffer.width(), buffer.height())) std::abort();
    if (buffer.tileCount() != std::size_t(buffer.tilesAcross()) * std::size_t(buffer.tilesDown())) std::abort();
    // Whole-picture checks only for modest sizes; the size limit alone still
    // lets a few bytes of text describe a large, empty picture.
    if (std::int64_t(buffer.width()) * buffer.height() > (1 << 20)) return 0;
    if (PixelBuffer::pixelsFromTiles(buffer.tiles(), buffer.width(), buffer.height()).span().size() !=
        buffer.pixels().size())
        std::abort();
    const auto again = readJson<PixelBuffer>(parseJson(dumpJson(writeJson(buffer))), "image");
    if (again.width() != buffer.width() || again.height() != buffer.height()) std::abort();
    if (!std::equal(again.pixels().begin(), again.pixels().end(), buffer.pixels().begin())) std::abort();
    for (int y = 0; y < buffer.height(); y += 7)
        for (int x = 0; x < buffer.width(); x += 7)
            if (buffer.pixelFromTiles(x, y) != buffer.pixel(x, y)) std::abort();
    return 0;
}
