#include "platform/image/PngCodec.h"

#include "platform/image/ExifOrientation.h"
#include "platform/image/ImageBudget.h"
#include "platform/image/ImageCodingError.h"
#include "platform/image/PngChunks.h"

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
    const std::function<bool()>* cancelled = nullptr;
    bool wasCancelled = false;
    // Rows libpng delivered, and how many the picture has (over all passes).
    std::uint64_t rowsRead = 0;
    std::uint64_t rowsInPicture = 0;
    char message[256] = {};

    bool rowsComplete() const { return rowsInPicture > 0 && rowsRead >= rowsInPicture; }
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
    // Once every row is in, libpng would go on inflating whatever compressed
    // data follows them (and a small file can hold gigabytes of it): the
    // read ends here, and the rows stand.
    if (session->rowsComplete()) png_error(png, "the rows are complete");
    if (session->cancelled && *session->cancelled && (*session->cancelled)()) {
        session->wasCancelled = true;
        png_error(png, "cancelled");
    }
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
    bool interlaced = false;
};

// Reads the chunks up to the image data. libpng allocates no row buffers yet.
bool readHeader(PngSession& s, PngHeader& header)
{
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_read_info(s.png, s.info);
    int interlace = 0;
    png_get_IHDR(s.png, s.info, &header.width, &header.height, &header.bitDepth, &header.colorType, &interlace, nullptr,
        nullptr);
    header.interlaced = interlace != PNG_INTERLACE_NONE;
    return true;
}

// The rows the image data holds: one a pass for each row of the picture a
// pass of any width crosses.
std::uint64_t rowsInImageData(const PngHeader& header)
{
    if (!header.interlaced) return header.height;
    std::uint64_t rows = 0;
    for (int pass = 0; pass < 7; ++pass)
        if (PNG_PASS_COLS(header.width, pass) > 0) rows += PNG_PASS_ROWS(header.height, pass);
    return rows;
}

// Called by libpng for every row it takes from the image data, before it
// looks for more.
void countRow(png_structp png, png_row_infop, png_bytep)
{
    ++static_cast<PngSession*>(png_get_io_ptr(png))->rowsRead;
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
    s.rowsInPicture = rowsInImageData(header);
    // Once the rows are in, libpng inflates all the compressed data it holds
    // to find the stream's end, and deflate packs about a thousand bytes
    // into one: it holds at most a thousandth of what the rows need (a few
    // bytes for a small frame), so a stream that goes on after its rows
    // costs no more than the rows do.
    const std::uint64_t rowsBytes = std::uint64_t(png_get_rowbytes(s.png, s.info) + 1) * header.height;
    png_set_compression_buffer_size(s.png, png_size_t(std::clamp<std::uint64_t>(rowsBytes >> 10, 8, 8192)));
    png_set_read_user_transform_fn(s.png, countRow);
    png_read_update_info(s.png, s.info);
    if (png_get_rowbytes(s.png, s.info) != static_cast<png_size_t>(header.width) * 4
        || png_get_bit_depth(s.png, s.info) != 8 || png_get_channels(s.png, s.info) != 4) {
        png_error(s.png, "unexpected pixel layout after conversion");
    }
    return passes;
}

// Sets up the rows; the number of passes they are read in.
bool startRows(PngSession& s, const PngHeader& header, int& passes)
{
    if (setjmp(png_jmpbuf(s.png))) return false;
    passes = setUpRgbaRows(s, header);
    return true;
}

// Reads the next row into `row`. A failure once every row is in (what
// follows the rows is damaged, or is not read) leaves them standing.
bool readRow(PngSession& s, png_bytep row)
{
    if (setjmp(png_jmpbuf(s.png))) return s.rowsComplete();
    png_read_row(s.png, row, nullptr);
    return true;
}

[[noreturn]] void failCorrupt(const PngSession& s)
{
    if (s.wasCancelled) throw ImageCodingError(ImageCodingError::Kind::cancelled, "Decoding the image was cancelled");
    throw ImageCodingError(ImageCodingError::Kind::corrupt, std::string("The PNG image is damaged: ") + s.message);
}

// Reads the rows, pass after pass, into rows[y] (rows may repeat a scratch
// row), calling took(y) after each row of a picture that is not interlaced;
// such a picture stops after row lastRow. Nothing after the rows is read.
void readRows(PngSession& s, const PngHeader& header, png_bytep* rows, png_uint_32 lastRow,
    const std::function<void(png_uint_32)>& took = {})
{
    int passes = 1;
    if (!startRows(s, header, passes)) failCorrupt(s);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < header.height && (passes > 1 || y <= lastRow); ++y) {
            if (s.rowsComplete()) return;
            if (!readRow(s, rows[y])) failCorrupt(s);
            if (took && passes == 1) took(y);
        }
}

// The Exif orientation of an eXIf chunk: the one before the image data
// (libpng has read it), else the first whole one after it, found without
// reading the image data again.
int pngOrientation(PngSession& s)
{
#ifdef PNG_eXIf_SUPPORTED
    png_uint_32 length = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(s.png, s.info, &length, &exif) != 0 && exif) {
        return exifOrientation(std::span<const std::uint8_t>(exif, length));
    }
#endif
    PngChunkReader reader(std::span<const std::uint8_t>(s.data, s.size));
    bool afterImageData = false;
    while (const std::optional<PngChunk> chunk = reader.next()) {
        if (chunk->type == "IEND") break;
        if (chunk->type == "IDAT")
            afterImageData = true;
        else if (afterImageData && chunk->type == "eXIf" && chunk->crcHolds())
            return exifOrientation(chunk->data);
    }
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
// ReadStructs) and reads the header, its sides checked against the limits.
void startReading(
    PngSession& s, std::span<const std::uint8_t> bytes, PngHeader& header, const ImageDecodeLimits& limits)
{
    s.data = bytes.data();
    s.size = bytes.size();
    s.cancelled = &limits.cancelled;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, onError, onWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) throw ImageCodingError(ImageCodingError::Kind::corrupt, "Could not start the PNG decoder");
    png_set_read_fn(s.png, &s, readFromMemory);
    // Sizes are checked against our own limits, with a clear message.
    png_set_user_limits(s.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    if (!readHeader(s, header)) failCorrupt(s);
    checkImageSides(header.width, header.height, limits);
}

} // namespace

RgbaImage decodePng(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits)
{
    PngSession s;
    ReadStructs owner(s);
    PngHeader header;
    startReading(s, bytes, header, limits);
    checkImageBytes(header.width, header.height, 0, limits);

    RgbaImage image(static_cast<int>(header.width), static_cast<int>(header.height));
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y) rows[y] = image.pixel(0, static_cast<int>(y));
    readRows(s, header, rows.data(), header.height - 1);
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

    // An interlaced picture fills the rows the part crosses over several
    // passes: they are kept whole. Otherwise each row passes through one
    // scratch row and only the part's columns are kept. The budget holds
    // for what is kept.
    const std::size_t rowBytes = std::size_t(w) * 4;
    const std::size_t keptRows = std::size_t(r.height());
    const std::size_t keptRowBytes = header.interlaced ? rowBytes : std::size_t(r.width()) * 4;
    if (keptRows + 1 > limits.maxTotalBytes / std::max(keptRowBytes, rowBytes)) {
        throw ImageCodingError(ImageCodingError::Kind::tooLarge,
            "Image too large (" + decimalText(w) + "x" + decimalText(h) + "): the part read of it needs "
                + decimalText(std::int64_t((keptRows * keptRowBytes + rowBytes) >> 20)) + " MB, more than the "
                + decimalText(std::int64_t(limits.maxTotalBytes >> 20)) + " MB allowed here");
    }
    out.x = r.minX;
    out.y = r.minY;
    out.image = RgbaImage(r.width(), r.height());
    const std::size_t partRowBytes = std::size_t(r.width()) * 4;
    std::vector<std::uint8_t> scratch(rowBytes, 0);
    std::vector<png_bytep> rows(std::size_t(h), scratch.data());
    if (!header.interlaced) {
        readRows(s, header, rows.data(), png_uint_32(r.maxY), [&](png_uint_32 y) {
            if (int(y) >= r.minY)
                std::memcpy(
                    out.image.pixel(0, int(y) - r.minY), scratch.data() + std::size_t(r.minX) * 4, partRowBytes);
        });
        return out;
    }
    std::vector<std::uint8_t> kept(keptRows * rowBytes, 0);
    for (std::size_t i = 0; i < keptRows; ++i) rows[std::size_t(r.minY) + i] = kept.data() + i * rowBytes;
    readRows(s, header, rows.data(), png_uint_32(r.maxY));
    for (std::size_t i = 0; i < keptRows; ++i)
        std::memcpy(out.image.pixel(0, int(i)), kept.data() + i * rowBytes + std::size_t(r.minX) * 4, partRowBytes);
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
