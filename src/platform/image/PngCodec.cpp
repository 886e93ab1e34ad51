#include "platform/image/PngCodec.h"

#include "platform/image/ExifOrientation.h"
#include "platform/image/ImageCodingError.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>

// libpng reports errors by longjmp. Every function below that calls setjmp
// holds only trivially destructible locals, and the libpng calls that may
// jump are made from those functions alone, so no destructor is ever skipped:
// buffers are owned by the callers, outside the jump's reach.

namespace ferno {

namespace {

struct PngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    std::vector<std::uint8_t>* output = nullptr;
    char message[256] = {};
};

void onError(png_structp png, png_const_charp message)
{
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    std::strncpy(session->message, message ? message : "unknown error", sizeof session->message - 1);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) { }

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    if (length > session->size - session->position) png_error(png, "the data ends early");
    if (length > 0) std::memcpy(out, session->data + session->position, length);
    session->position += length;
}

void writeToMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        session->output->insert(session->output->end(), data, data + length);
    } catch (...) {
        stored = false;
    }
    if (!stored) png_error(png, "out of memory");
}

void flushMemory(png_structp) { }

struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
};

// Reads the chunks up to the image data. libpng allocates no row buffers yet.
bool readHeader(PngSession& s, PngHeader& header)
{
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_read_info(s.png, s.info);
    int interlace = 0;
    png_get_IHDR(s.png, s.info, &header.width, &header.height, &header.bitDepth, &header.colorType, &interlace, nullptr,
        nullptr);
    return true;
}

// Sets up conversion to 8-bit RGBA rows of width x 4 bytes; the number of
// passes the rows are read in.
int setUpRgbaRows(PngSession& s, const PngHeader& header)
{
    if (header.colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
    if (header.colorType == PNG_COLOR_TYPE_GRAY && header.bitDepth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
    const bool hasTrns = png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;
    if (hasTrns) png_set_tRNS_to_alpha(s.png);
    if (header.bitDepth == 16) png_set_scale_16(s.png);
    if (header.colorType == PNG_COLOR_TYPE_GRAY || header.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(s.png);
    }
    if (!(header.colorType & PNG_COLOR_MASK_ALPHA) && !hasTrns) png_set_add_alpha(s.png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    if (png_get_rowbytes(s.png, s.info) != static_cast<png_size_t>(header.width) * 4
        || png_get_bit_depth(s.png, s.info) != 8 || png_get_channels(s.png, s.info) != 4) {
        png_error(s.png, "unexpected pixel layout after conversion");
    }
    return passes;
}

// Reads every row into the caller's rows.
bool readPixels(PngSession& s, const PngHeader& header, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(s.png))) return false;
    setUpRgbaRows(s, header);
    png_read_image(s.png, rows);
    return true;
}

// Reads the rows one at a time into rows[y] (rows may repeat a scratch row);
// a picture that is not interlaced stops after row lastRow.
bool readPixelRows(PngSession& s, const PngHeader& header, png_bytep* rows, png_uint_32 lastRow)
{
    if (setjmp(png_jmpbuf(s.png))) return false;
    const int passes = setUpRgbaRows(s, header);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < header.height && (passes > 1 || y <= lastRow); ++y)
            png_read_row(s.png, rows[y], nullptr);
    return true;
}

// Reads the chunks after the image data (an eXIf chunk may sit there). A
// damaged tail after complete pixels is ignored.
bool readTail(PngSession& s)
{
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_read_end(s.png, s.info);
    return true;
}

int pngOrientation(PngSession& s)
{
#ifdef PNG_eXIf_SUPPORTED
    png_uint_32 length = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(s.png, s.info, &length, &exif) != 0 && exif) {
        return exifOrientation(std::span<const std::uint8_t>(exif, length));
    }
#endif
    return 1;
}

// palette: null for RGBA rows, else the colours of palette-index rows.
bool writeImage(PngSession& s, png_uint_32 width, png_uint_32 height, png_bytep* rows,
    std::span<const std::uint32_t> palette = {})
{
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_write_fn(s.png, &s, writeToMemory, flushMemory);
    png_set_IHDR(s.png, s.info, width, height, 8, palette.empty() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_PALETTE,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) {
        png_color colours[256];
        png_byte alphas[256];
        int lastTranslucent = -1;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            colours[i] = {png_byte(palette[i]), png_byte(palette[i] >> 8), png_byte(palette[i] >> 16)};
            alphas[i] = png_byte(palette[i] >> 24);
            if (alphas[i] != 255) lastTranslucent = int(i);
        }
        png_set_PLTE(s.png, s.info, colours, int(palette.size()));
        if (lastTranslucent >= 0) png_set_tRNS(s.png, s.info, alphas, lastTranslucent + 1, nullptr);
    }
    png_write_info(s.png, s.info);
    png_write_image(s.png, rows);
    png_write_end(s.png, nullptr);
    return true;
}

class ReadStructs {
public:
    explicit ReadStructs(PngSession& s)
        : s_(s)
    {
    }
    ~ReadStructs() { png_destroy_read_struct(&s_.png, &s_.info, nullptr); }
    ReadStructs(const ReadStructs&) = delete;
    ReadStructs& operator=(const ReadStructs&) = delete;

private:
    PngSession& s_;
};

class WriteStructs {
public:
    explicit WriteStructs(PngSession& s)
        : s_(s)
    {
    }
    ~WriteStructs() { png_destroy_write_struct(&s_.png, &s_.info); }
    WriteStructs(const WriteStructs&) = delete;
    WriteStructs& operator=(const WriteStructs&) = delete;

private:
    PngSession& s_;
};

[[noreturn]] void failCorrupt(const PngSession& s)
{
    throw ImageCodingError(ImageCodingError::Kind::corrupt, std::string("The PNG image is damaged: ") + s.message);
}

void checkEncodeSize(int width, int height, const std::optional<std::size_t>& needed)
{
    if (width < 1 || height < 1 || !needed) {
        throw ImageCodingError(ImageCodingError::Kind::invalidInput,
            "Cannot write a PNG image of size " + decimalText(width) + "x" + decimalText(height));
    }
}

// One PNG in memory from rows of `rowBytes` each (RGBA, or palette indices
// when a palette is given).
std::vector<std::uint8_t> encodeRows(
    const std::uint8_t* data, std::size_t rowBytes, int width, int height, std::span<const std::uint32_t> palette)
{
    std::vector<std::uint8_t> output;
    PngSession s;
    s.output = &output;
    WriteStructs owner(s);
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, onError, onWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) {
        throw ImageCodingError(ImageCodingError::Kind::invalidInput, "Could not start the PNG encoder");
    }
    png_set_user_limits(s.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) rows[std::size_t(y)] = const_cast<png_bytep>(data + rowBytes * std::size_t(y));
    if (!writeImage(s, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), rows.data(), palette)) {
        throw ImageCodingError(
            ImageCodingError::Kind::invalidInput, std::string("Could not write the PNG image: ") + s.message);
    }
    return output;
}

// Starts a decoder over the bytes (its structs owned by the caller's
// ReadStructs) and reads the header, checked against the limits.
void startReading(
    PngSession& s, std::span<const std::uint8_t> bytes, PngHeader& header, const ImageDecodeLimits& limits)
{
    s.data = bytes.data();
    s.size = bytes.size();
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, onError, onWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) throw ImageCodingError(ImageCodingError::Kind::corrupt, "Could not start the PNG decoder");
    png_set_read_fn(s.png, &s, readFromMemory);
    // Sizes are checked against our own limits, with a clear message.
    png_set_user_limits(s.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    if (!readHeader(s, header)) failCorrupt(s);
    checkImageSize(header.width, header.height, limits);
}

} // namespace

RgbaImage decodePng(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits)
{
    PngSession s;
    ReadStructs owner(s);
    PngHeader header;
    startReading(s, bytes, header, limits);

    RgbaImage image(static_cast<int>(header.width), static_cast<int>(header.height));
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y) rows[y] = image.pixel(0, static_cast<int>(y));
    if (!readPixels(s, header, rows.data())) failCorrupt(s);
    readTail(s);
    return applyExifOrientation(std::move(image), pngOrientation(s));
}

RgbaImagePart decodePngPart(std::span<const std::uint8_t> bytes,
    const std::function<PixelRect(int width, int height)>& part, const ImageDecodeLimits& limits)
{
    PngSession s;
    ReadStructs owner(s);
    PngHeader header;
    startReading(s, bytes, header, limits);
    const int w = int(header.width), h = int(header.height);
    RgbaImagePart out;
    out.imageWidth = w;
    out.imageHeight = h;
    PixelRect r = part ? part(w, h) : PixelRect {0, 0, w - 1, h - 1};
    r.minX = std::max(r.minX, 0);
    r.minY = std::max(r.minY, 0);
    r.maxX = std::min(r.maxX, w - 1);
    r.maxY = std::min(r.maxY, h - 1);
    if (r.isEmpty()) return out;

    // The rows the part crosses are kept whole (an interlaced picture fills
    // them over several passes); every other row goes through one scratch row.
    const std::size_t rowBytes = std::size_t(w) * 4;
    const std::size_t keptRows = std::size_t(r.height());
    if (keptRows + 1 > limits.maxTotalBytes / rowBytes)
        throw ImageCodingError(ImageCodingError::Kind::tooLarge, "Image too large to read a part of");
    std::vector<std::uint8_t> kept(keptRows * rowBytes, 0);
    std::vector<std::uint8_t> scratch(rowBytes, 0);
    std::vector<png_bytep> rows(std::size_t(h), scratch.data());
    for (std::size_t i = 0; i < keptRows; ++i) rows[std::size_t(r.minY) + i] = kept.data() + i * rowBytes;
    if (!readPixelRows(s, header, rows.data(), png_uint_32(r.maxY))) failCorrupt(s);

    out.x = r.minX;
    out.y = r.minY;
    out.image = RgbaImage(r.width(), r.height());
    for (std::size_t i = 0; i < keptRows; ++i)
        std::memcpy(out.image.pixel(0, int(i)), kept.data() + i * rowBytes + std::size_t(r.minX) * 4,
            std::size_t(r.width()) * 4);
    return out;
}

std::vector<std::uint8_t> encodePng(std::span<const std::uint8_t> pixels, int width, int height)
{
    const auto needed = checkedRgbaByteCount(width, height);
    checkEncodeSize(width, height, needed);
    if (pixels.size() < *needed) {
        throw ImageCodingError(ImageCodingError::Kind::invalidInput,
            "Not enough pixel bytes for a " + decimalText(width) + "x" + decimalText(height) + " image");
    }
    return encodeRows(pixels.data(), static_cast<std::size_t>(width) * 4, width, height, {});
}

std::vector<std::uint8_t> encodePngIndexed(
    std::span<const std::uint8_t> indices, int width, int height, std::span<const std::uint32_t> palette)
{
    const auto needed = checkedRgbaByteCount(width, height);
    checkEncodeSize(width, height, needed);
    const std::size_t count = *needed / 4;
    if (indices.size() < count)
        throw ImageCodingError(ImageCodingError::Kind::invalidInput, "Not enough palette indices for a PNG image");
    if (palette.empty() || palette.size() > 256)
        throw ImageCodingError(ImageCodingError::Kind::invalidInput, "A PNG palette holds 1 to 256 colours");
    for (std::size_t i = 0; i < count; ++i)
        if (indices[i] >= palette.size())
            throw ImageCodingError(ImageCodingError::Kind::invalidInput, "A palette index lies past the PNG palette");
    return encodeRows(indices.data(), static_cast<std::size_t>(width), width, height, palette);
}

} // namespace ferno
