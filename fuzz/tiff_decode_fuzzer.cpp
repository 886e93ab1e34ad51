// The TIFF reader over untrusted bytes (the clipboard of another program,
// a cutout file): the header size, the decode, and the clipboard's choice
// between PNG and TIFF bytes. A decoded picture must encode and decode back
// unchanged when it is opaque.
//
// Seed corpus (fuzz/corpus/tiff_decode_fuzzer/): little-endian uncompressed
// 8-bit RGBA files in one strip, written field by field by a short script
// the way tests/platform/TiffCodecTest.cpp builds its fixture: 2 x 2 with
// unassociated alpha, 1 x 1 with associated alpha, 3 x 2 opaque; and files
// of ImageMagick: from tests/data/tiff, 16-bit deflate RGBA, big-endian LZW
// RGB, 16-bit LZW RGBA, grey + alpha and 16-bit grey (the samples read as
// they are); beside them an 8-bit palette, tiles of 16 x 16, orientation 6
// and min-is-white grey (which libtiff's RGBA reader reads); and from
// tests/data/tiff again, RGB with alpha and a channel of its own after it (a
// plain writer's, and 16-bit LZW strips of 5 by tiffcp), CMYK under
// associated alpha (ImageMagick) and WebP-coded strips of 5 (tiffcp).
#include "documents/SelectionClipboard.h"
#include "platform/image/ImageCodingError.h"
#include "platform/image/TiffCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    ferno::ImageDecodeLimits limits;
    limits.maxDimension = 1024;
    limits.maxTotalBytes = 16u << 20;
    (void)ferno::tiffImageSize(bytes);
    try {
        const ferno::RgbaImage image = ferno::decodeTiff(bytes, limits);
        const bool opaque = std::all_of(image.pixels.begin(), image.pixels.end(), [&, i = 0](std::uint8_t) mutable {
            return (i++ % 4) != 3 || image.pixels[std::size_t(i - 1)] == 255;
        });
        if (opaque && ferno::decodeTiff(ferno::encodeTiff(image)) != image) std::abort();
    } catch (const ferno::ImageCodingError&) {
    }
    (void)ferno::imageFromPasteboardBytes({}, bytes);
    return 0;
}
