#include "platform/image/TiffCodec.h"

#include "platform/image/ImageCodingError.h"

#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <memory>

namespace ferno {

namespace {

// libtiff reads and writes through these over one memory buffer.
struct MemoryFile {
    std::span<const std::uint8_t> input;
    std::vector<std::uint8_t>* output = nullptr;
    std::uint64_t offset = 0;

    std::uint64_t size() const { return output ? output->size() : input.size(); }
};

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    if (size < 0 || file->offset >= file->size()) return 0;
    const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(size), file->size() - file->offset);
    const std::uint8_t* data = file->output ? file->output->data() : file->input.data();
    std::memcpy(buffer, data + file->offset, n);
    file->offset += n;
    return tmsize_t(n);
}

tmsize_t writeProc(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    if (!file->output || size < 0) return 0;
    const std::uint64_t end = file->offset + std::uint64_t(size);
    if (end > (std::uint64_t(1) << 32)) return 0;
    if (end > file->output->size()) file->output->resize(end);
    std::memcpy(file->output->data() + file->offset, buffer, std::size_t(size));
    file->offset = end;
    return size;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(handle);
    std::int64_t base = 0;
    if (whence == SEEK_CUR) base = std::int64_t(file->offset);
    else if (whence == SEEK_END) base = std::int64_t(file->size());
    const std::int64_t target = base + std::int64_t(offset);
    if (target < 0 || target > (std::int64_t(1) << 40)) return toff_t(-1);
    file->offset = std::uint64_t(target);
    return toff_t(target);
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size(); }
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

// Messages are dropped: failures surface as our own errors.
int quietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle open(MemoryFile& file, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    // No single allocation of a hostile file beyond what a picture needs.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(256) << 20);
    TIFF* tiff = TIFFClientOpenExt("memory", mode, &file, readProc, writeProc, seekProc, closeProc, sizeProc,
        mapProc, unmapProc, options);
    TIFFOpenOptionsFree(options);
    return TiffHandle(tiff);
}

} // namespace

bool looksLikeTiff(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 4) return false;
    const bool little = bytes[0] == 'I' && bytes[1] == 'I' && (bytes[2] == 42 || bytes[2] == 43) && bytes[3] == 0;
    const bool big = bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && (bytes[3] == 42 || bytes[3] == 43);
    return little || big;
}

std::optional<std::pair<std::int64_t, std::int64_t>> tiffImageSize(std::span<const std::uint8_t> bytes)
{
    if (!looksLikeTiff(bytes)) return std::nullopt;
    MemoryFile file {bytes};
    TiffHandle tiff = open(file, "rm");
    if (!tiff) return std::nullopt;
    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        return std::nullopt;
    return std::make_pair(std::int64_t(width), std::int64_t(height));
}

RgbaImage decodeTiff(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits)
{
    if (!looksLikeTiff(bytes)) throw ImageCodingError(ImageCodingError::Kind::unrecognised, "Not a TIFF image.");
    MemoryFile file {bytes};
    TiffHandle tiff = open(file, "rm");
    if (!tiff) throw ImageCodingError(ImageCodingError::Kind::corrupt, "The TIFF image is damaged.");
    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        throw ImageCodingError(ImageCodingError::Kind::corrupt, "The TIFF image has no size.");
    // Before anything is allocated for the pixels.
    checkImageSize(width, height, limits);
    if (std::uint64_t(width) * height * 4 > limits.maxTotalBytes)
        throw ImageCodingError(ImageCodingError::Kind::tooLarge, "The TIFF image is too large.");
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff.get(), message))
        throw ImageCodingError(ImageCodingError::Kind::unsupported, "This kind of TIFF image cannot be read.");
    RgbaImage image {int(width), int(height)};
    // Packed as A << 24 | B << 16 | G << 8 | R: on a little-endian machine,
    // the bytes R, G, B, A in order.
    static_assert(std::endian::native == std::endian::little);
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, reinterpret_cast<std::uint32_t*>(image.pixels.data()),
            ORIENTATION_TOPLEFT, 0))
        throw ImageCodingError(ImageCodingError::Kind::corrupt, "The TIFF image is damaged.");
    // libtiff hands back premultiplied colour.
    unpremultiplyTruncating(image.pixels);
    return image;
}

std::vector<std::uint8_t> encodeTiff(const RgbaImage& image)
{
    if (image.width < 1 || image.height < 1
        || image.pixels.size() < std::size_t(image.width) * std::size_t(image.height) * 4)
        throw ImageCodingError(ImageCodingError::Kind::invalidInput, "No pixels to write as TIFF.");
    std::vector<std::uint8_t> out;
    MemoryFile file {{}, &out};
    {
        TiffHandle tiff = open(file, "w");
        if (!tiff) throw ImageCodingError(ImageCodingError::Kind::invalidInput, "The TIFF image cannot be written.");
        TIFF* t = tiff.get();
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(image.width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(image.height));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, std::uint32_t(image.height));
        std::vector<std::uint8_t> row(image.rowBytes());
        for (int y = 0; y < image.height; ++y) {
            std::memcpy(row.data(), image.pixel(0, y), row.size());
            if (TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0) < 0)
                throw ImageCodingError(ImageCodingError::Kind::invalidInput, "The TIFF image cannot be written.");
        }
    }
    return out;
}

} // namespace ferno
