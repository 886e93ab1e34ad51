// Image decoders over untrusted bytes: every decoder is tried on every input,
// whatever its signature, and a decoded picture is encoded as PNG and BMP and
// must come back unchanged.
//
// Seed corpus (fuzz/corpus/image_decode_fuzzer/): tiny files written with the
// test fixtures of tests/platform/ImageFixtures.cpp (libpng, libjpeg, giflib,
// libwebp encoders and hand-written BMP and WebP containers): an interlaced
// 2-bit palette PNG with tRNS, a 16-bit RGBA PNG, a JPEG with an Exif
// orientation, a progressive JPEG, a three-frame GIF with offsets,
// transparency, disposal 3 and an interlaced frame, still and animated WebP,
// a version 4 BMP with alpha and an 8-bit palette BMP; and animated PNGs and
// WebPs of other programs' encoders, copied from tests/data/animations (see
// make-fixtures.py there): Pillow's APNG with every dispose and blend op and
// with a default image that is no frame, FFmpeg's APNG and animated WebP;
// ImageMagick's LZW RGBA and palette TIFFs, copied from tests/data/tiff; and
// an APNG of three 1 x 1 frames whose every stream runs 1 MiB of zeros past
// its row (written by a short script: zlib's compressobj over the row and
// the zeros, each frame the same stream); and ImageMagick's lossy still WebP
// of tests/data/tiff/layouts.png (decoded in pieces).
#include "platform/image/ImageCodec.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

template <typename Decode> void attempt(Decode decode)
{
    try {
        decode();
    } catch (const ferno::ImageCodingError&) {
    }
}

void checkRoundTrips(const ferno::RgbaImage& image)
{
    if (ferno::decodePng(ferno::encodePng(image)) != image) std::abort();
    if (ferno::decodeBmp(ferno::encodeBmp(image)) != image) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    // Smaller limits than the program's keep each run within the fuzzer's memory budget;
    // the checks are the same code.
    ferno::ImageDecodeLimits limits;
    limits.maxDimension = 1024;
    limits.maxTotalBytes = 64u << 20;
    limits.maxFrames = 256;

    attempt([&] { checkRoundTrips(ferno::decodeImage(bytes, limits)); });
    attempt([&] { (void)ferno::decodeAnimatedImage(bytes, limits); });
    attempt([&] { (void)ferno::decodePng(bytes, limits); });
    attempt([&] { (void)ferno::decodeApng(bytes, limits); });
    (void)ferno::mayHoldAnimation(bytes);
    attempt([&] { (void)ferno::decodeJpeg(bytes, limits); });
    attempt([&] { (void)ferno::decodeGif(bytes, limits); });
    attempt([&] { (void)ferno::decodeWebp(bytes, limits); });
    attempt([&] { (void)ferno::decodeBmp(bytes, limits); });
    (void)ferno::exifOrientation(bytes);
    return 0;
}
