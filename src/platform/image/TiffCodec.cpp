#include "platform/image/TiffCodec.h"

#include "platform/image/ExifOrientation.h"
#include "platform/image/ImageBudget.h"
#include "platform/image/ImageCodingError.h"

#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
    if (whence == SEEK_CUR)
        base = std::int64_t(file->offset);
    else if (whence == SEEK_END)
        base = std::int64_t(file->size());
    const std::int64_t target = base + std::int64_t(offset);
    if (target < 0 || target > (std::int64_t(1) << 40)) return toff_t(-1);
    file->offset = std::uint64_t(target);
    return toff_t(target);
}

int closeProc(thandle_t)
{
    return 0;
}
toff_t sizeProc(thandle_t handle)
{
    return static_cast<MemoryFile*>(handle)->size();
}
int mapProc(thandle_t, void**, toff_t*)
{
    return 0;
}
void unmapProc(thandle_t, void*, toff_t) { }

// Messages are dropped: failures surface as our own errors.
int quietHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// What the JPEG codec warns of while pixels are read: a strip whose JPEG
// stream is not the size the header gives, or data that ends early. libjpeg
// fills what it lacks and goes on, so these are the only sign of damage.
struct JpegWarnings {
    bool seen = false;
};

int warningHandler(TIFF*, void* data, const char* module, const char*, va_list)
{
    const std::string_view from = module ? module : "";
    if (data && (from == "JPEGLib" || from == "JPEGPreDecode")) static_cast<JpegWarnings*>(data)->seen = true;
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// No single allocation of a hostile file beyond what a picture needs.
constexpr tmsize_t maxLibraryAllocation = tmsize_t(256) << 20;

TiffHandle open(MemoryFile& file, const char* mode, JpegWarnings* warnings = nullptr)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, warningHandler, warnings);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, maxLibraryAllocation);
    TIFF* tiff = TIFFClientOpenExt(
        "memory", mode, &file, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc, unmapProc, options);
    TIFFOpenOptionsFree(options);
    return TiffHandle(tiff);
}

// How the first image lays out its samples, from its tags.
struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bits = 1;
    std::uint16_t samples = 1;
    std::uint16_t photometric = 0;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    std::uint16_t inkSet = INKSET_CMYK;
    std::uint16_t compression = COMPRESSION_NONE;
    // The first extra sample's meaning, when there is one: the one that can
    // be alpha. Any more are channels of the writer's own, passed over.
    std::optional<std::uint16_t> extra;
    std::uint16_t extraCount = 0;
    bool tiled = false;

    bool grey() const { return photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE; }
    bool palette() const { return photometric == PHOTOMETRIC_PALETTE; }
    bool cmyk() const { return photometric == PHOTOMETRIC_SEPARATED && inkSet == INKSET_CMYK; }
    std::uint16_t colourSamples() const { return photometric == PHOTOMETRIC_RGB ? 3 : cmyk() ? 4 : 1; }
    // An extra sample of no stated meaning is taken as straight alpha: the
    // writers that leave it unsaid mostly mean alpha, and straight is the
    // reading that keeps every colour as stored.
    bool alpha() const
    {
        return extra == EXTRASAMPLE_ASSOCALPHA || extra == EXTRASAMPLE_UNASSALPHA || extra == EXTRASAMPLE_UNSPECIFIED;
    }
    bool associated() const { return extra == EXTRASAMPLE_ASSOCALPHA; }
    bool separate() const { return planar == PLANARCONFIG_SEPARATE && samples > 1; }
};

Layout layoutOf(TIFF* tiff)
{
    Layout layout;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric)) layout.photometric = 0xffff;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &layout.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &layout.sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &layout.orientation);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &layout.inkSet);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &layout.compression);
    std::uint16_t* extras = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &layout.extraCount, &extras) && layout.extraCount >= 1 && extras)
        layout.extra = extras[0];
    else
        layout.extraCount = 0;
    layout.tiled = TIFFIsTiled(tiff) != 0;
    return layout;
}

// Whether the samples are read here as they are: 8 or 16 bits of unsigned
// grey, RGB, CMYK or palette indices (palettes of 1, 2 and 4 bits too), with
// at most one alpha and any channels of the writer's own after it, each
// pixel's samples together or each sample in a plane of its own. Everything
// else goes through libtiff's RGBA reader.
bool readsAsStored(const Layout& l)
{
    if (l.sampleFormat != SAMPLEFORMAT_UINT) return false;
    if (!l.grey() && !l.palette() && !l.cmyk() && l.photometric != PHOTOMETRIC_RGB) return false;
    if (l.palette() ? l.bits != 1 && l.bits != 2 && l.bits != 4 && l.bits != 8 : l.bits != 8 && l.bits != 16)
        return false;
    if (l.extraCount == 0) return l.samples == l.colourSamples();
    return !l.palette() && l.alpha() && l.samples == l.colourSamples() + l.extraCount;
}

std::uint8_t eightBits(std::uint32_t v16)
{
    return std::uint8_t((v16 * 255 + 32895) >> 16);
}

[[noreturn]] void failDamaged()
{
    throw ImageCodingError(ImageCodingError::Kind::corrupt, "The TIFF image is damaged.");
}

// A palette's colours as 8-bit RGBA. The map is 16-bit: writers scale an
// 8-bit value by 257 or by 256, and its high byte gives the value back for
// both. Writers of old stored 8-bit values in the 16-bit map: a map whose
// every value fits 8 bits is read as such.
std::vector<std::array<std::uint8_t, 4>> paletteOf(TIFF* tiff, const Layout& l)
{
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
        throw ImageCodingError(ImageCodingError::Kind::corrupt, "The TIFF image's palette is missing.");
    const std::size_t size = std::size_t(1) << l.bits;
    bool eight = true;
    for (std::size_t i = 0; i < size; ++i) eight = eight && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    std::vector<std::array<std::uint8_t, 4>> colours(size);
    for (std::size_t i = 0; i < size; ++i) {
        const auto cvt = [&](std::uint16_t v) { return std::uint8_t(eight ? v : v >> 8); };
        colours[i] = {cvt(red[i]), cvt(green[i]), cvt(blue[i]), 255};
    }
    return colours;
}

// Straight colour from a colour premultiplied by alpha, both 8 bits: the
// quotient truncated, as the common readers take it.
std::uint8_t unpremultiplied(std::uint32_t colour, std::uint32_t alpha)
{
    if (alpha == 0 || alpha == 255) return std::uint8_t(colour);
    return std::uint8_t(std::min<std::uint32_t>(255, colour * 255 / alpha));
}

// One stored row of samples (width pixels, each pixel's samples together,
// packed as the file packs them) as 8-bit straight RGBA. Colours (and inks)
// under associated alpha are divided by it: 8-bit ones truncated, 16-bit
// ones before they are cut to 8 bits, to the nearest.
void convertRow(const Layout& l, const std::uint8_t* from, std::uint8_t* to,
    const std::vector<std::array<std::uint8_t, 4>>& palette)
{
    const std::uint32_t n = l.width;
    if (l.palette()) {
        const unsigned mask = (1u << l.bits) - 1;
        for (std::uint32_t x = 0; x < n; ++x) {
            const std::size_t bit = std::size_t(x) * l.bits;
            const unsigned index = (from[bit / 8] >> (8 - l.bits - bit % 8)) & mask;
            std::memcpy(to + std::size_t(x) * 4, palette[index].data(), 4);
        }
        return;
    }
    const std::uint16_t samples = l.samples;
    const auto wide = [&](std::size_t i) -> std::uint32_t {
        if (l.bits == 8) return from[i];
        std::uint16_t v;
        std::memcpy(&v, from + i * 2, 2);
        return v;
    };
    const auto sample = [&](std::size_t i) -> std::uint8_t { return l.bits == 8 ? from[i] : eightBits(wide(i)); };
    const bool associated = l.associated();
    const bool inverted = l.photometric == PHOTOMETRIC_MINISWHITE;
    for (std::uint32_t x = 0; x < n; ++x) {
        const std::size_t at = std::size_t(x) * samples;
        std::uint8_t* p = to + std::size_t(x) * 4;
        const std::uint32_t alpha16 = l.alpha() ? wide(at + l.colourSamples()) : 0;
        const std::uint8_t alpha = l.alpha() ? sample(at + l.colourSamples()) : 255;
        const auto colour = [&](std::size_t i) -> std::uint8_t {
            if (!associated || alpha16 == 0) return sample(i);
            if (l.bits == 8) return unpremultiplied(from[i], alpha16);
            // The nearest 8-bit colour to colour16 / alpha16 of full scale.
            return std::uint8_t(std::min<std::uint64_t>(255, (std::uint64_t(wide(i)) * 510 + alpha16) / (2 * alpha16)));
        };
        if (l.grey()) {
            p[0] = p[1] = p[2] = inverted ? std::uint8_t(255 - colour(at)) : colour(at);
        } else if (l.cmyk()) {
            // As libtiff's RGBA reader takes inks, so a file reads alike with
            // alpha or without; inks under associated alpha straight first.
            const unsigned k = 255u - colour(at + 3);
            for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(k * (255u - colour(at + std::size_t(c))) / 255u);
        } else {
            p[0] = colour(at);
            p[1] = colour(at + 1);
            p[2] = colour(at + 2);
        }
        p[3] = alpha;
    }
}

// The most bytes one stored byte of a coding can unpack to; none where the
// coding has no such bound.
std::optional<std::uint64_t> widestUnpacking(std::uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64; // two bytes repeat one 128 times
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
        return 1040; // deflate's own limit is 1032 to 1
    case COMPRESSION_LZW:
        return 4096; // a 12-bit code stands for at most 4096 bytes
    default:
        return std::nullopt;
    }
}

// libtiff reserves a whole strip or tile of pixels for a WebP-coded one
// before it decodes any: each must be a WebP picture of its own place's size.
void checkWebpStrile(TIFF* tiff, const Layout& l, std::uint32_t index, std::span<const std::uint8_t> strile)
{
    WebPBitstreamFeatures features {};
    if (WebPGetFeatures(strile.data(), strile.size(), &features) != VP8_STATUS_OK) failDamaged();
    std::uint32_t width = l.width, height = 0;
    if (l.tiled) {
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &height);
    } else {
        std::uint32_t rows = l.height;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
        rows = std::clamp<std::uint32_t>(rows, 1, l.height);
        const std::uint32_t strips = (l.height + rows - 1) / rows;
        const std::uint32_t first = (index % strips) * rows;
        height = std::min(rows, l.height - first);
    }
    if (features.width < 1 || features.height < 1 || std::uint32_t(features.width) != width
        || std::uint32_t(features.height) != height)
        failDamaged();
}

// Each strip and tile the directory lists lies wholly inside the file. A
// list shorter than the picture needs leaves libtiff reading the rest from
// offset 0, the file's own header. And the bytes they hold can unpack to
// the whole picture: a few bytes declaring a huge one are damage found
// before the picture is reserved, not after.
void checkStriles(TIFF* tiff, const Layout& l, std::span<const std::uint8_t> data)
{
    const std::uint64_t fileSize = data.size();
    // libtiff counts a tiled file's strips from its rows a strip: one.
    const std::uint32_t count = l.tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    if (count == 0) failDamaged();
    std::uint64_t stored = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tiff, i);
        const std::uint64_t bytes = TIFFGetStrileByteCount(tiff, i);
        if (offset == 0 || bytes == 0 || offset >= fileSize || bytes > fileSize - offset) failDamaged();
        stored += bytes; // each at most the file's size: no overflow
        if (l.compression == COMPRESSION_WEBP) checkWebpStrile(tiff, l, i, data.subspan(offset, bytes));
    }
    const std::uint16_t compression = l.compression;
    const std::optional<std::uint64_t> widest = widestUnpacking(compression);
    if (!widest) return;
    const std::int64_t needed = l.tiled
        ? TIFFTileSize64(tiff) * std::int64_t(TIFFNumberOfTiles(tiff))
        : TIFFVStripSize64(tiff, l.height) * (l.separate() ? std::int64_t(l.samples) : 1);
    if (needed <= 0) failDamaged();
    if (stored < (std::uint64_t(needed) + *widest - 1) / *widest) failDamaged();
}

// Samples of one plane (8 or 16 bits each) laid into every `samples`th
// place of a row whose pixels hold their samples together.
void interleave(const Layout& l, std::uint16_t plane, const std::uint8_t* from, std::uint32_t pixels, std::uint8_t* to)
{
    const std::size_t size = l.bits / 8;
    for (std::uint32_t x = 0; x < pixels; ++x)
        std::memcpy(to + (std::size_t(x) * l.samples + plane) * size, from + std::size_t(x) * size, size);
}

// The picture, reserved band by band as its rows are read: a file of a few
// bytes that declares a huge picture in a coding of no bounded ratio holds
// memory for the rows it really decodes, not for the picture it declares.
// The bands are put together once every row is in, each let go as it is
// copied: the picture is held twice only then, once its rows are all read.
class GrowingPicture {
public:
    GrowingPicture(std::uint32_t width, std::uint32_t height, std::uint32_t bandRows)
        : width_(width)
        , height_(height)
        , bandRows_(std::clamp<std::uint32_t>(bandRows, 1, std::max<std::uint32_t>(height, 1)))
    {
    }

    // Band rows of about a megabyte, for rows read one at a time.
    static std::uint32_t rowsOfAMegabyte(std::uint32_t width)
    {
        return std::uint32_t(std::max<std::uint64_t>(1, (std::uint64_t(1) << 20) / (std::uint64_t(width) * 4 + 1)));
    }
    std::uint32_t bandRows() const { return bandRows_; }

    // Where row y begins; a band is made when a row of it is first asked
    // for, the rows of a band following on from there.
    std::uint8_t* row(std::uint32_t y)
    {
        const std::size_t band = y / bandRows_;
        while (bands_.size() <= band) {
            const std::uint32_t first = std::uint32_t(bands_.size()) * bandRows_;
            bands_.emplace_back(std::size_t(std::min(bandRows_, height_ - first)) * width_ * 4);
        }
        return bands_[band].data() + std::size_t(y % bandRows_) * width_ * 4;
    }

    RgbaImage finish()
    {
        std::vector<std::uint8_t> pixels;
        pixels.reserve(std::size_t(width_) * height_ * 4);
        for (std::uint32_t y = 0; y < height_; y += bandRows_) row(y);
        for (std::vector<std::uint8_t>& band : bands_) {
            pixels.insert(pixels.end(), band.begin(), band.end());
            std::vector<std::uint8_t>().swap(band);
        }
        return RgbaImage(int(width_), int(height_), std::move(pixels));
    }

private:
    std::uint32_t width_;
    std::uint32_t height_;
    std::uint32_t bandRows_;
    std::vector<std::vector<std::uint8_t>> bands_;
};

// The working bytes readStoredRows needs beside the picture.
std::int64_t storedWorkingBytes(TIFF* tiff, const Layout& l)
{
    const std::int64_t unit = l.tiled ? TIFFTileSize64(tiff) : TIFFScanlineSize64(tiff);
    if (unit <= 0) return unit;
    // Separate planes: a unit of each plane and one of them all together.
    return l.separate() ? unit * (2 * std::int64_t(l.samples)) : unit;
}

// The stored rows, top first as stored, through strips read a row at a time
// (a strip of any size costs a row) or through tiles. Separate planes are
// read each through a handle of its own, so every plane is decoded once,
// from its start on.
RgbaImage readStoredRows(TIFF* tiff, const Layout& l, const MemoryFile& source, const ImageDecodeLimits& limits)
{
    const std::vector<std::array<std::uint8_t, 4>> palette = l.palette() ? paletteOf(tiff, l) : decltype(palette) {};
    const std::uint16_t planes = l.separate() ? l.samples : 1;
    const std::size_t pixelBytes = std::size_t(l.samples) * (l.bits / 8);
    if (!l.tiled) {
        const tmsize_t rowBytes = TIFFScanlineSize(tiff);
        if (rowBytes <= 0) failDamaged();
        std::vector<MemoryFile> files(planes, MemoryFile {source.input});
        std::vector<TiffHandle> handles;
        for (std::uint16_t p = 0; p < planes; ++p) {
            handles.push_back(p == 0 ? nullptr : open(files[p], "rm"));
            if (p > 0 && !handles.back()) failDamaged();
        }
        std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes));
        std::vector<std::uint8_t> pixels(planes > 1 ? std::size_t(l.width) * pixelBytes : 0);
        GrowingPicture image(l.width, l.height, GrowingPicture::rowsOfAMegabyte(l.width));
        for (std::uint32_t y = 0; y < l.height; ++y) {
            throwIfCancelled(limits);
            for (std::uint16_t p = 0; p < planes; ++p) {
                if (TIFFReadScanline(p == 0 ? tiff : handles[p].get(), row.data(), y, p) < 0) failDamaged();
                if (planes > 1) interleave(l, p, row.data(), l.width, pixels.data());
            }
            convertRow(l, planes > 1 ? pixels.data() : row.data(), image.row(y), palette);
        }
        return image.finish();
    }
    std::uint32_t tileWidth = 0, tileHeight = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    const tmsize_t tileBytes = TIFFTileSize(tiff);
    const tmsize_t tileRowBytes = TIFFTileRowSize(tiff);
    if (tileWidth == 0 || tileHeight == 0 || tileBytes <= 0 || tileRowBytes <= 0) failDamaged();
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileBytes));
    // A tile of every plane together, as a contiguous file's tile.
    std::vector<std::uint8_t> together(planes > 1 ? std::size_t(tileWidth) * tileHeight * pixelBytes : 0);
    const std::size_t rowStride = planes > 1 ? std::size_t(tileWidth) * pixelBytes : std::size_t(tileRowBytes);
    // Each row of a tile begins on a whole byte, as a strip's rows do.
    Layout part = l;
    std::vector<std::uint8_t> line;
    GrowingPicture image(l.width, l.height, tileHeight);
    for (std::uint32_t ty = 0; ty < l.height; ty += tileHeight)
        for (std::uint32_t tx = 0; tx < l.width; tx += tileWidth) {
            throwIfCancelled(limits);
            for (std::uint16_t p = 0; p < planes; ++p) {
                if (TIFFReadTile(tiff, tile.data(), tx, ty, 0, p) < 0) failDamaged();
                if (planes > 1)
                    for (std::uint32_t y = 0; y < tileHeight; ++y)
                        interleave(l, p, tile.data() + std::size_t(y) * std::size_t(tileRowBytes), tileWidth,
                            together.data() + std::size_t(y) * rowStride);
            }
            const std::uint8_t* rows = planes > 1 ? together.data() : tile.data();
            part.width = std::min(tileWidth, l.width - tx);
            line.resize(std::size_t(part.width) * 4);
            for (std::uint32_t y = ty; y < std::min(ty + tileHeight, l.height); ++y) {
                convertRow(part, rows + std::size_t(y - ty) * rowStride, line.data(), palette);
                std::memcpy(image.row(y) + std::size_t(tx) * 4, line.data(), line.size());
            }
        }
    return image.finish();
}

// The picture through libtiff's RGBA reader, a strip or a row of tiles at
// a time, so a cancel is heard between them; rows come as stored (the
// orientation asked for is the file's own).
RgbaImage readRgbaBands(TIFF* tiff, const Layout& l, std::uint16_t orientation, const ImageDecodeLimits& limits)
{
    throwIfCancelled(limits);
    TIFFRGBAImage reader {};
    char message[1024] = {};
    if (!TIFFRGBAImageBegin(&reader, tiff, 1, message)) failDamaged();
    const std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage*)> ended(&reader, TIFFRGBAImageEnd);
    reader.req_orientation = orientation;
    std::uint32_t band = 0;
    if (l.tiled)
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &band);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &band);
    GrowingPicture image(l.width, l.height, band);
    band = image.bandRows();
    for (std::uint32_t row = 0; row < l.height; row += band) {
        throwIfCancelled(limits);
        const std::uint32_t rows = std::min(band, l.height - row);
        reader.row_offset = int(row);
        reader.col_offset = 0;
        auto* raster = reinterpret_cast<std::uint32_t*>(image.row(row));
        if (!TIFFRGBAImageGet(&reader, raster, l.width, rows)) failDamaged();
    }
    return image.finish();
}

// Why a layout neither this reader nor libtiff's RGBA reader reads.
std::string unreadableReason(const Layout& l)
{
    const std::string bits = decimalText(l.bits);
    switch (l.sampleFormat) {
    case SAMPLEFORMAT_IEEEFP:
        return "its samples are " + bits + "-bit floating-point numbers";
    case SAMPLEFORMAT_INT:
        return "its samples are " + bits + "-bit signed numbers";
    case SAMPLEFORMAT_UINT:
        break;
    default:
        return "its samples are numbers of an unknown kind";
    }
    if (l.bits != 1 && l.bits != 2 && l.bits != 4 && l.bits != 8 && l.bits != 16)
        return "its samples are " + bits + "-bit numbers";
    return "its colours are of a kind it cannot show (photometric interpretation "
        + decimalText(l.photometric == 0xffff ? -1 : l.photometric) + ")";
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
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width)
        || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        return std::nullopt;
    // Orientations 5 to 8 stand the stored rows on their side.
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    if (orientation >= ORIENTATION_LEFTTOP && orientation <= ORIENTATION_LEFTBOT) std::swap(width, height);
    return std::make_pair(std::int64_t(width), std::int64_t(height));
}

RgbaImage decodeTiff(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits)
{
    if (!looksLikeTiff(bytes)) throw ImageCodingError(ImageCodingError::Kind::unrecognised, "Not a TIFF image.");
    MemoryFile file {bytes};
    JpegWarnings warnings;
    TiffHandle tiff = open(file, "rm", &warnings);
    if (!tiff) failDamaged();
    TIFF* t = tiff.get();
    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height))
        throw ImageCodingError(ImageCodingError::Kind::corrupt, "The TIFF image has no size.");
    // Before anything is allocated for the pixels.
    checkImageSize(width, height, limits);
    if (std::uint64_t(width) * height * 4 > limits.maxTotalBytes)
        throw ImageCodingError(ImageCodingError::Kind::tooLarge, "The TIFF image is too large.");
    Layout layout = layoutOf(t);
    // JPEG-coded YCbCr is turned to RGB by the JPEG codec itself, so its
    // rows stream as RGB rows do rather than a strip at a time.
    if (layout.photometric == PHOTOMETRIC_YCBCR && layout.compression == COMPRESSION_JPEG && layout.samples == 3
        && TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
        layout.photometric = PHOTOMETRIC_RGB;
    RgbaImage image;
    if (readsAsStored(layout)) {
        // The picture, and one row or tile of samples on its way in.
        const std::int64_t working = storedWorkingBytes(t, layout);
        if (working <= 0) failDamaged();
        checkImageBytes(width, height, std::uint64_t(working), limits);
        checkStriles(t, layout, bytes);
        throwIfCancelled(limits);
        image = readStoredRows(t, layout, file, limits);
    } else {
        char message[1024] = {};
        if (!TIFFRGBAImageOK(t, message)) {
            throw ImageCodingError(ImageCodingError::Kind::unsupported,
                "This kind of TIFF image cannot be read: " + unreadableReason(layout) + ".");
        }
        checkStriles(t, layout, bytes);
        // That reader takes a strip or tile whole: one past what libtiff may
        // allocate at once cannot be read, though nothing in it is wrong.
        if ((layout.tiled ? TIFFTileSize64(t) : TIFFStripSize64(t)) > maxLibraryAllocation)
            throw ImageCodingError(ImageCodingError::Kind::tooLarge, "The TIFF image is too large.");
        // Packed as A << 24 | B << 16 | G << 8 | R: on a little-endian
        // machine, the bytes R, G, B, A in order.
        static_assert(std::endian::native == std::endian::little);
        // Asked for in the file's own orientation, the rows come as stored
        // and are turned below, as every orientation is. Any strip or tile
        // that cannot be read fails the whole: a damaged file never opens
        // with blank areas.
        const bool known = layout.orientation >= ORIENTATION_TOPLEFT && layout.orientation <= ORIENTATION_LEFTBOT;
        image = readRgbaBands(t, layout, known ? layout.orientation : ORIENTATION_TOPLEFT, limits);
        // The RGBA reader premultiplies straight alpha of colour, and hands
        // grey and alpha on as stored.
        const bool grey = layout.photometric == PHOTOMETRIC_MINISBLACK || layout.photometric == PHOTOMETRIC_MINISWHITE;
        if (!(grey && layout.extra == EXTRASAMPLE_UNASSALPHA)) unpremultiplyTruncating(image.pixels);
    }
    if (warnings.seen) failDamaged();
    return applyExifOrientation(std::move(image), layout.orientation);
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
