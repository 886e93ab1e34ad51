// fernotool image-info FILE: what the image decoders make of a file.
#include "FernoTool.h"

#include "platform/image/ImageCodec.h"
#include "platform/image/TiffCodec.h"

#include <iostream>
#include <span>

namespace {

int run(const ferno::tool::Args& args)
{
    if (args.size() != 1) return ferno::tool::fail("usage: image-info FILE");
    std::string data;
    if (!ferno::tool::readWholeFile(args[0], data)) return 1;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    // The sniffer reports a TIFF as `other`, so that answer alone does not mean the file is
    // unreadable. The second probe runs just for `other` and tells a TIFF from a file that is
    // refused below.
    const ferno::ImageFormat format = ferno::sniffImageFormat(bytes);
    const bool tiff = format == ferno::ImageFormat::other && ferno::looksLikeTiff(bytes);
    // Printed before the refusal and before decoding, so the format line is on standard output
    // even when the command then fails with 1.
    std::cout << "format: " << (tiff ? std::string_view("TIFF") : ferno::imageFormatName(format)) << '\n';
    if (format == ferno::ImageFormat::other && !tiff)
        return ferno::tool::fail("not a PNG, JPEG, GIF, WebP, BMP or TIFF image");
    try {
        const ferno::AnimatedImage image = ferno::decodeAnimatedImage(bytes);
        std::cout << "size: " << ferno::decimalText(image.width) << "x" << ferno::decimalText(image.height) << '\n';
        std::cout << "frames: " << ferno::decimalText(static_cast<std::int64_t>(image.frames.size())) << '\n';
        // A still PNG or WebP passes this test too and gets a delays line with one entry per
        // decoded frame; JPEG, BMP and TIFF get none.
        if (format == ferno::ImageFormat::gif || format == ferno::ImageFormat::png
            || format == ferno::ImageFormat::webp) {
            std::cout << "delays (ms):";
            for (const auto& frame : image.frames) {
                std::cout << ' ' << ferno::decimalText(frame.durationMilliseconds());
                // The field is in hundredths of a second and the number before it in milliseconds,
                // so a field of 10 stands for 100 ms. A GIF frame that carries no field is marked
                // as such, which keeps it apart from one whose field is 0.
                if (frame.gifDelayCentiseconds) {
                    std::cout << " (field " << ferno::decimalText(*frame.gifDelayCentiseconds) << ")";
                } else if (format == ferno::ImageFormat::gif) {
                    std::cout << " (no field)";
                }
            }
            std::cout << '\n';
        }
    } catch (const ferno::ImageCodingError& e) {
        return ferno::tool::fail(e.what());
    }
    return 0;
}

} // namespace

static ferno::tool::Registration reg {
    "image-info", "image-info FILE   format, size, frame count and frame delays", run};
