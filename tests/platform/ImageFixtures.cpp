/*
 * Builds image files in memory for the codec tests, through the format libraries or byte by byte
 * where a test needs control of the layout. The hand-written formats append fields to a Bytes
 * buffer with the put helpers and compute sizes and checksums from what was appended. A PNG can
 * also be split into chunks, changed and joined again with fresh checksums, and a zlib stream can
 * be extended with zeros to make data that unpacks far larger than it is stored. Failures in
 * building a fixture mostly throw or abort, so that a test does not go on with half a file.
 */
#include "ImageFixtures.h"

#include <cstdio> // before jpeglib.h, which uses FILE

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace ferno {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RgbaImage. Only the first 64 pixels are printed, and channels are cast to int because an 8-bit
// value would be written as a character.
void PrintTo(const RgbaImage& image, std::ostream* out)
{
    *out << image.width << "x" << image.height << " {";
    const std::size_t shown = std::min<std::size_t>(image.pixels.size() / 4, 64);
    for (std::size_t i = 0; i < shown; ++i) {
        *out << (i ? " " : "") << int(image.pixels[4 * i]) << "," << int(image.pixels[4 * i + 1]) << ","
             << int(image.pixels[4 * i + 2]) << "," << int(image.pixels[4 * i + 3]);
    }
    *out << (shown < image.pixels.size() / 4 ? " ...}" : "}");
}

} // namespace ferno

namespace ferno::test {

namespace {

// Reads four bytes, highest first, so p must have four left. Each byte is widened before its
// shift, since a byte promoted to int could overflow at << 24.
std::uint32_t be32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void putBe32(Bytes& out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A zlib stream written a piece at a time.
class ZlibStream {
public:
    explicit ZlibStream(int level)
    {
        if (deflateInit(&z_, level) != Z_OK) throw std::runtime_error("deflateInit");
    }
    ~ZlibStream() { deflateEnd(&z_); }
    // A copy would share the deflate state, and the two destructors would both free it.
    ZlibStream(const ZlibStream&) = delete;
    ZlibStream& operator=(const ZlibStream&) = delete;

    void add(const std::uint8_t* data, std::size_t size) { run(data, size, Z_NO_FLUSH); }
    void add(const Bytes& data) { add(data.data(), data.size()); }
    // Call once, after the last add: it ends the stream and moves the collected output out of the
    // object.
    Bytes finish()
    {
        run(nullptr, 0, Z_FINISH);
        return std::move(out_);
    }

private:
    void run(const std::uint8_t* data, std::size_t size, int flush)
    {
        z_.next_in = const_cast<Bytef*>(data);
        z_.avail_in = uInt(size);
        int state = Z_OK;
        // A full output buffer may mean more output is waiting, so the loop goes on until deflate
        // leaves room and has taken all input. When finishing, Z_STREAM_END is what says that
        // everything has been written.
        do {
            z_.next_out = buffer_.data();
            z_.avail_out = uInt(buffer_.size());
            state = deflate(&z_, flush);
            out_.insert(out_.end(), buffer_.data(), buffer_.data() + (buffer_.size() - z_.avail_out));
        } while (flush == Z_FINISH ? state != Z_STREAM_END : (z_.avail_out == 0 || z_.avail_in > 0));
    }

    z_stream z_ {};
    Bytes buffer_ = Bytes(1 << 16);
    Bytes out_;
};

} // namespace

// Splits a PNG into type and data pairs. Checksums are dropped, since fileOf computes new ones.
// Lengths are taken as they stand, so the file must be well formed.
Chunks chunksOf(const Bytes& png)
{
    Chunks chunks;
    // Starts after the 8-byte signature. A chunk is 12 bytes (length, type, checksum) plus its
    // data, so a 13-byte IHDR at 8 leads to the next chunk at 8 + 25 = 33.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = be32(png.data() + at);
        chunks.emplace_back(std::string(png.begin() + std::ptrdiff_t(at + 4), png.begin() + std::ptrdiff_t(at + 8)),
            Bytes(png.begin() + std::ptrdiff_t(at + 8), png.begin() + std::ptrdiff_t(at + 8 + length)));
        at += 12 + length;
    }
    return chunks;
}

Bytes fileOf(const Chunks& chunks)
{
    Bytes out {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const auto& [type, data] : chunks) {
        putBe32(out, std::uint32_t(data.size()));
        // The checksum covers the type and the data but not the length, so it starts here.
        const std::size_t typeAt = out.size();
        out.insert(out.end(), type.begin(), type.end());
        out.insert(out.end(), data.begin(), data.end());
        putBe32(out, std::uint32_t(crc32(crc32(0, Z_NULL, 0), out.data() + typeAt, uInt(out.size() - typeAt))));
    }
    return out;
}

// Finds the chunk that has n others of its type before it; n counts down only on a match because
// && stops early. The reference points into chunks and may become invalid once chunks are added or
// removed.
Bytes& chunk(Chunks& chunks, const std::string& type, int n)
{
    for (auto& [t, data] : chunks)
        if (t == type && n-- == 0) return data;
    throw std::runtime_error("no such chunk");
}

// Unpacks a zlib stream and packs it again with zeros after its data. The zeros go in as blocks of
// up to 1 MiB, so a huge count costs memory only for their compressed form.
Bytes withZerosAfter(const Bytes& compressed, std::uint64_t zeros)
{
    Bytes rows(1 << 16);
    z_stream in {};
    if (inflateInit(&in) != Z_OK) throw std::runtime_error("inflateInit");
    in.next_in = const_cast<Bytef*>(compressed.data());
    in.avail_in = uInt(compressed.size());
    Bytes raw;
    int result = Z_OK;
    // Ends at Z_STREAM_END or at any error. Input that stops early gives Z_BUF_ERROR, which the
    // check after the loop turns into an exception.
    while (result == Z_OK) {
        in.next_out = rows.data();
        in.avail_out = uInt(rows.size());
        result = inflate(&in, Z_NO_FLUSH);
        raw.insert(raw.end(), rows.data(), rows.data() + (rows.size() - in.avail_out));
    }
    inflateEnd(&in);
    if (result != Z_STREAM_END) throw std::runtime_error("not a whole zlib stream");

    ZlibStream out(1);
    out.add(raw);
    const Bytes zeroBlock(1 << 20, 0);
    for (std::uint64_t left = zeros; left > 0;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(left, zeroBlock.size()));
        out.add(zeroBlock.data(), n);
        left -= n;
    }
    return out.finish();
}

Bytes gradientPng(int width, int height)
{
    ZlibStream out(1);
    // Every PNG row starts with a filter type; 0 means the bytes follow unchanged.
    Bytes row {0};
    for (int x = 0; x < width; ++x) {
        const auto p = gradientPixel(x, 0);
        row.insert(row.end(), p.begin(), p.end());
    }
    out.add(row);
    // "Up": each byte the one above plus the difference, blue one more a row.
    Bytes up {2};
    // All further rows are the same bytes, so one buffer serves them all and packs very small. The
    // added 1 wraps at 256, so blue 255 is followed by 0.
    for (int x = 0; x < width; ++x) up.insert(up.end(), {0, 0, 1, 0});
    for (int y = 1; y < height; ++y) out.add(up);
    const Bytes stream = out.finish();

    Bytes header;
    putBe32(header, std::uint32_t(width));
    putBe32(header, std::uint32_t(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    Chunks chunks {{"IHDR", header}};
    constexpr std::size_t piece = 1 << 20;
    // Consecutive IDAT chunks form one zlib stream, so it may be cut anywhere: 2.5 MiB become
    // pieces of 1, 1 and 0.5 MiB.
    for (std::size_t at = 0; at < stream.size(); at += piece)
        chunks.emplace_back("IDAT",
            Bytes(stream.begin() + std::ptrdiff_t(at),
                stream.begin() + std::ptrdiff_t(std::min(stream.size(), at + piece))));
    chunks.emplace_back("IEND", Bytes {});
    return fileOf(chunks);
}

void put32le(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put16le(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

namespace {

void put24le(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 3; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The size field leaves out the padding byte: a 5-byte payload is recorded as 5 but takes 6 bytes,
// which keeps the next chunk on an even offset.
void appendChunk(Bytes& out, const char* fourcc, const Bytes& payload)
{
    out.insert(out.end(), fourcc, fourcc + 4);
    put32le(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() % 2) out.push_back(0);
}

Bytes riff(const Bytes& chunks)
{
    Bytes out = {'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after itself, hence 4 more for the WEBP tag.
    put32le(out, static_cast<std::uint32_t>(chunks.size() + 4));
    out.insert(out.end(), {'W', 'E', 'B', 'P'});
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

// The chunks after "WEBP" of a simple file.
Bytes webpChunks(const Bytes& file)
{
    return Bytes(file.begin() + 12, file.end());
}

} // namespace

// Makes a repeatable picture whose values wrap at 256. Unless opaque is set, alpha walks through
// full, zero and partial values: pixel (1, 0) is 42, 103, 45 with alpha 0, so colour under full
// transparency is covered as well.
RgbaImage patternImage(int width, int height, bool opaque)
{
    RgbaImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 37 + y * 11 + 5);
            p[1] = static_cast<std::uint8_t>(x * 13 + y * 71 + 90);
            p[2] = static_cast<std::uint8_t>(x * 101 + y * 29 + 200);
            static constexpr std::uint8_t alphas[] = {255, 0, 1, 128, 254, 77, 200};
            p[3] = opaque ? 255 : alphas[(x + 3 * y) % 7];
        }
    }
    return image;
}

Bytes makePng(const PngSpec& spec)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) std::abort(); // fixtures are always valid
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
        spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const auto& c : spec.palette) palette.push_back({c[0], c[1], c[2]});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // Palette images take a list of alphas, gray and RGB images one colour that counts as
    // transparent.
    if (!spec.trnsAlpha.empty() || spec.trnsColor) {
        png_color_16 color {};
        if (spec.trnsColor) {
            color.gray = (*spec.trnsColor)[0];
            color.red = (*spec.trnsColor)[0];
            color.green = (*spec.trnsColor)[1];
            color.blue = (*spec.trnsColor)[2];
        }
        png_set_tRNS(png, info, spec.trnsAlpha.empty() ? nullptr : spec.trnsAlpha.data(),
            static_cast<int>(spec.trnsAlpha.size()), spec.trnsColor ? &color : nullptr);
    }
    if (!spec.exif.empty()) {
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(spec.exif.size()), const_cast<png_bytep>(spec.exif.data()));
    }
    // Writes the chunks that precede the pixels, so palette, tRNS and eXIf must be set by now.
    png_write_info(png, info);
    // The row length is derived, so spec.rows must hold exactly height rows of equal length, in
    // top-down order even when interlaced.
    const std::size_t rowBytes = spec.rows.size() / static_cast<std::size_t>(spec.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < spec.height; ++y) rows.push_back(const_cast<png_bytep>(spec.rows.data() + rowBytes * y));
    if (spec.interlaced) png_set_interlace_handling(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Builds a TIFF block with one directory of two entries. The type argument is the TIFF field type
// of the orientation, so the same value can be stored in different widths.
Bytes makeExif(int orientation, bool bigEndian, bool withPrefix, int type)
{
    Bytes out;
    if (withPrefix) out = {'E', 'x', 'i', 'f', 0, 0};
    auto u16 = [&](std::uint32_t v) {
        if (bigEndian) {
            out.push_back(static_cast<std::uint8_t>(v >> 8));
            out.push_back(static_cast<std::uint8_t>(v));
        } else {
            put16le(out, v);
        }
    };
    auto u32 = [&](std::uint32_t v) {
        if (bigEndian) {
            u16(v >> 16);
            u16(v & 0xffff);
        } else {
            put32le(out, v);
        }
    };
    out.insert(out.end(),
        bigEndian ? std::initializer_list<std::uint8_t> {'M', 'M'} : std::initializer_list<std::uint8_t> {'I', 'I'});
    u16(42);
    // The directory's offset counts from the byte order mark, so the Exif prefix does not change
    // it.
    u32(8);
    u16(2); // two entries: a resolution unit first, then the orientation
    u16(0x0128);
    u16(3);
    u32(1);
    u16(2);
    u16(0);
    u16(0x0112);
    u16(static_cast<std::uint32_t>(type));
    u32(1);
    // The value sits at the start of the four-byte value field, in the tag's own width.
    const auto value = static_cast<std::uint32_t>(orientation);
    // In big-endian order, orientation 6 becomes 06 00 00 00 as a byte, 00 00 00 06 as a long and
    // 00 06 00 00 as a short, which is also the form for every other type.
    if (type == 1 || type == 6) {
        out.push_back(static_cast<std::uint8_t>(value));
        out.insert(out.end(), 3, 0);
    } else if (type == 4 || type == 9) {
        u32(value);
    } else {
        u16(value & 0xffff);
        u16(0);
    }
    u32(0);
    return out;
}

Bytes makeJpeg(const RgbaImage& image, const JpegSpec& spec)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and may replace it as it grows. Pointer and size are final only
    // after jpeg_finish_compress, and the memory has to be freed here.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    // With cmyk set, the picture's four bytes are taken as C, M, Y and K; in a plain colour
    // picture the fourth is ignored as alpha.
    cinfo.input_components = spec.grayscale ? 1 : 4;
    cinfo.in_color_space = spec.grayscale ? JCS_GRAYSCALE : spec.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_set_defaults(&cinfo);
    if (spec.cmyk) jpeg_set_colorspace(&cinfo, JCS_CMYK);
    jpeg_set_quality(&cinfo, spec.quality, TRUE);
    for (int i = 0; i < cinfo.num_components; ++i) {
        // Factors of 1 keep chroma at full resolution. This must follow the defaults, which set
        // factors of their own.
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    if (spec.progressive) jpeg_simple_progression(&cinfo);
    std::vector<jpeg_scan_info> scans;
    // Replaces the scan script, one from progressive included, with one full scan a component
    // (coefficients 0 to 63). The vector lives outside this block because libjpeg keeps the
    // pointer while compressing.
    if (spec.scanPerComponent) {
        for (int i = 0; i < cinfo.num_components; ++i) {
            jpeg_scan_info scan {};
            scan.comps_in_scan = 1;
            scan.component_index[0] = i;
            scan.Se = 63;
            scans.push_back(scan);
        }
        cinfo.scan_info = scans.data();
        cinfo.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    if (!spec.app1.empty()) {
        // Extra markers belong between the start of compression and the first row.
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, spec.app1.data(), static_cast<unsigned>(spec.app1.size()));
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::uint8_t* src = image.pixel(0, static_cast<int>(cinfo.next_scanline));
        if (spec.grayscale) {
            for (int x = 0; x < image.width; ++x) row[x] = src[4 * x];
        } else {
            std::memcpy(row.data(), src, row.size());
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

Bytes makeGif(int screenWidth, int screenHeight, const std::vector<std::array<std::uint8_t, 3>>& palette,
    const std::vector<GifFrameSpec>& frames, bool otherExtensions)
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* data, int n) {
            auto* o = static_cast<Bytes*>(g->UserData);
            o->insert(o->end(), data, data + n);
            return n;
        },
        &error);
    if (!gif) throw std::runtime_error("EGifOpen failed");
    // Extensions need GIF89a, and the version is written with the screen descriptor, so it is
    // chosen first.
    EGifSetGifVersion(gif, true);
    // giflib accepts only a power of two as the number of colours and returns null for others.
    auto makeMap = [](const std::vector<std::array<std::uint8_t, 3>>& colors) -> ColorMapObject* {
        if (colors.empty()) return nullptr;
        std::vector<GifColorType> c;
        for (const auto& rgb : colors) c.push_back({rgb[0], rgb[1], rgb[2]});
        return GifMakeMapObject(static_cast<int>(c.size()), c.data());
    };
    ColorMapObject* global = makeMap(palette);
    if (EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, global) == GIF_ERROR) {
        throw std::runtime_error("EGifPutScreenDesc failed");
    }
    if (otherExtensions) {
        GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // Sub-block 1 with a loop count of 0, which means forever.
        GifByteType loop[] = {1, 0, 0};
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, sizeof netscape, netscape);
        EGifPutExtensionBlock(gif, sizeof loop, loop);
        EGifPutExtensionTrailer(gif);
        GifByteType comment[] = {'m', 'a', 'd', 'e', ' ', 'b', 'y', ' ', 'a', ' ', 't', 'e', 's', 't'};
        EGifPutExtension(gif, COMMENT_EXT_FUNC_CODE, sizeof comment, comment);
    }
    for (const auto& f : frames) {
        if (otherExtensions) {
            GifByteType textGrid[12] = {0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0};
            GifByteType words[] = {'h', 'i'};
            EGifPutExtensionLeader(gif, PLAINTEXT_EXT_FUNC_CODE);
            EGifPutExtensionBlock(gif, sizeof textGrid, textGrid);
            EGifPutExtensionBlock(gif, sizeof words, words);
            EGifPutExtensionTrailer(gif);
        }
        // Control data applies to the image that follows, so it is written right before it.
        // Without a delay the frame gets none, and its disposal and transparency are not written.
        if (f.delay) {
            GraphicsControlBlock gcb {f.disposal, false, *f.delay, f.transparent};
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        }
        ColorMapObject* local = makeMap(f.localPalette);
        if (EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local) == GIF_ERROR) {
            throw std::runtime_error("EGifPutImageDesc failed");
        }
        // giflib writes lines in the order given, so the rows of an interlaced frame must be put
        // into pass order here: 11 rows go out as 0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9.
        std::vector<int> order;
        if (f.interlaced) {
            const int starts[] = {0, 4, 2, 1};
            const int steps[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = starts[pass]; y < f.height; y += steps[pass]) order.push_back(y);
            }
        } else {
            for (int y = 0; y < f.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            std::vector<GifPixelType> line(f.indices.begin() + static_cast<std::ptrdiff_t>(y) * f.width,
                f.indices.begin() + static_cast<std::ptrdiff_t>(y + 1) * f.width);
            EGifPutLine(gif, line.data(), f.width);
        }
        if (local) GifFreeMapObject(local);
    }
    // Writes the trailer byte and frees gif, so out is complete only after this.
    EGifCloseFile(gif, &error);
    if (global) GifFreeMapObject(global);
    return out;
}

// With the library's defaults the colour under alpha 0 is not preserved, so only pixels with some
// alpha come back exactly. On failure the size is 0 and the result is empty.
Bytes makeWebpLossless(const RgbaImage& image)
{
    std::uint8_t* data = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(
        image.pixels.data(), image.width, image.height, static_cast<int>(image.rowBytes()), &data);
    Bytes out(data, data + size);
    WebPFree(data);
    return out;
}

Bytes makeWebpLossy(const RgbaImage& image, float quality)
{
    std::uint8_t* data = nullptr;
    const std::size_t size = WebPEncodeRGBA(
        image.pixels.data(), image.width, image.height, static_cast<int>(image.rowBytes()), quality, &data);
    Bytes out(data, data + size);
    WebPFree(data);
    return out;
}

Bytes makeAnimatedWebp(int canvasWidth, int canvasHeight, const std::vector<WebpAnimationFrame>& frames)
{
    Bytes chunks;
    Bytes vp8x;
    vp8x.push_back(0x10 | 0x02); // alpha, animation
    vp8x.insert(vp8x.end(), 3, 0);
    // Sizes are stored less one, so a width of 1 is written as 0.
    put24le(vp8x, static_cast<std::uint32_t>(canvasWidth - 1));
    put24le(vp8x, static_cast<std::uint32_t>(canvasHeight - 1));
    appendChunk(chunks, "VP8X", vp8x);
    Bytes anim;
    put32le(anim, 0); // background colour
    put16le(anim, 0); // loop forever
    appendChunk(chunks, "ANIM", anim);
    for (const auto& f : frames) {
        Bytes anmf;
        // Offsets are stored halved and must therefore be even: 5 would be stored as 2 and read
        // back as 4.
        put24le(anmf, static_cast<std::uint32_t>(f.x / 2));
        put24le(anmf, static_cast<std::uint32_t>(f.y / 2));
        put24le(anmf, static_cast<std::uint32_t>(f.image.width - 1));
        put24le(anmf, static_cast<std::uint32_t>(f.image.height - 1));
        put24le(anmf, static_cast<std::uint32_t>(f.durationMs));
        // Bit 1 means do not blend, so blend leaves it clear; bit 0 asks for disposal to the
        // background.
        anmf.push_back(static_cast<std::uint8_t>((f.blend ? 0 : 0x02) | (f.disposeToBackground ? 0x01 : 0)));
        Bytes frameData
            = webpChunks(f.lossyQuality > 0 ? makeWebpLossy(f.image, f.lossyQuality) : makeWebpLossless(f.image));
        // A frame holds the picture's chunks alone (for a lossy picture with
        // alpha, ALPH and VP8), not an extended header.
        if (frameData.size() >= 18 && std::equal(frameData.begin(), frameData.begin() + 4, "VP8X"))
            frameData.erase(frameData.begin(), frameData.begin() + 18);
        anmf.insert(anmf.end(), frameData.begin(), frameData.end());
        appendChunk(chunks, "ANMF", anmf);
    }
    return riff(chunks);
}

Bytes makeWebpWithExif(const RgbaImage& image, const Bytes& exif)
{
    Bytes chunks;
    Bytes vp8x;
    vp8x.push_back(0x10 | 0x08); // alpha, EXIF
    vp8x.insert(vp8x.end(), 3, 0);
    put24le(vp8x, static_cast<std::uint32_t>(image.width - 1));
    put24le(vp8x, static_cast<std::uint32_t>(image.height - 1));
    appendChunk(chunks, "VP8X", vp8x);
    const Bytes data = webpChunks(makeWebpLossless(image));
    chunks.insert(chunks.end(), data.begin(), data.end());
    appendChunk(chunks, "EXIF", exif);
    return riff(chunks);
}

// Writes the spec unchecked, so sizes, rows and palette may contradict one another, which the
// refusal tests use.
Bytes makeBmp(const BmpSpec& spec)
{
    Bytes info;
    put32le(info, spec.headerSize);
    put32le(info, static_cast<std::uint32_t>(spec.width));
    // A negative height, meaning rows from the top down, is stored in two's complement: -2 becomes
    // 0xfffffffe.
    put32le(info, static_cast<std::uint32_t>(spec.height));
    put16le(info, 1);
    put16le(info, static_cast<std::uint32_t>(spec.bitsPerPixel));
    put32le(info, spec.compression);
    put32le(info, static_cast<std::uint32_t>(spec.rows.size()));
    put32le(info, 2835);
    put32le(info, 2835);
    put32le(info, static_cast<std::uint32_t>(spec.palette.size()));
    put32le(info, 0);
    // Longer headers hold the masks inside, from offset 40; after a 40-byte header they follow it,
    // ahead of the palette.
    if (spec.headerSize > 40) {
        for (std::uint32_t m : spec.masks) put32le(info, m);
    }
    // Fills the rest of a longer header with zeros: with four masks, a size of 108 leaves 108 - 40
    // - 16 = 52 bytes.
    info.resize(spec.headerSize, 0);
    if (spec.headerSize == 40) {
        for (std::uint32_t m : spec.masks) put32le(info, m);
    }
    for (const auto& c : spec.palette) info.insert(info.end(), c.begin(), c.end());
    Bytes out = {'B', 'M'};
    // The file header is 14 bytes, so with a 40-byte info header and 3 palette entries the pixels
    // start at 14 + 40 + 12 = 66.
    const auto offset = static_cast<std::uint32_t>(14 + info.size());
    put32le(out, offset + static_cast<std::uint32_t>(spec.rows.size()));
    put32le(out, 0);
    put32le(out, offset);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), spec.rows.begin(), spec.rows.end());
    return out;
}

} // namespace ferno::test
