#include "platform/image/JpegCodec.h"

#include "platform/image/ExifOrientation.h"
#include "platform/image/ImageBudget.h"
#include "platform/image/ImageCodingError.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg's default error handler ends the process. Ours copies the message
// and longjmps back into the function that called setjmp. Those functions
// hold only trivially destructible locals and make every libjpeg call that
// may fail, so no destructor is ever skipped; the pixel buffer is owned by
// the caller.

namespace ferno {

namespace {

// A progressive file may carry any number of scans; far more than any
// encoder writes would only burn time.
constexpr int maxScans = 1000;

struct JpegSession {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    bool created = false;
    bool cmyk = false;
    bool adobe = false;
    int orientation = 1;
    bool outOfMemory = false; // the library passed the memory it was given
    char message[JMSG_LENGTH_MAX] = {};
    // Asked between rows, and between the passes of a file of many scans.
    const std::function<bool()>* cancelled = nullptr;
    bool wasCancelled = false;

    bool stopping()
    {
        wasCancelled = wasCancelled || (cancelled && *cancelled && (*cancelled)());
        return wasCancelled;
    }
};

JpegSession& sessionOf(j_common_ptr cinfo)
{
    return *static_cast<JpegSession*>(cinfo->client_data);
}

void onErrorExit(j_common_ptr cinfo)
{
    JpegSession& s = sessionOf(cinfo);
    (*cinfo->err->format_message)(cinfo, s.message);
    const int code = cinfo->err->msg_code;
    s.outOfMemory = code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE || code == JERR_TFILE_CREATE;
    std::longjmp(s.jump, 1);
}

void onMessage(j_common_ptr cinfo, int level)
{
    // Data that ends early is filled with grey by libjpeg; we report it.
    if (level == -1 && cinfo->err->msg_code == JWRN_JPEG_EOF) (*cinfo->err->error_exit)(cinfo);
}

void onProgress(j_common_ptr cinfo)
{
    if (sessionOf(cinfo).stopping()) std::longjmp(sessionOf(cinfo).jump, 1);
    if (cinfo->is_decompressor) {
        auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number > maxScans) {
            JpegSession& s = sessionOf(cinfo);
            std::strncpy(s.message, "too many scans", sizeof s.message - 1);
            std::longjmp(s.jump, 1);
        }
    }
}

bool readHeader(JpegSession& s, std::span<const std::uint8_t> bytes)
{
    s.cinfo.err = jpeg_std_error(&s.errors);
    s.errors.error_exit = onErrorExit;
    s.errors.emit_message = onMessage;
    s.cinfo.client_data = &s;
    if (setjmp(s.jump)) return false;
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    s.cinfo.client_data = &s;
    s.progress.progress_monitor = onProgress;
    s.cinfo.progress = &s.progress;
    jpeg_mem_src(&s.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&s.cinfo, JPEG_APP0 + 1, 0xffff);
    if (jpeg_read_header(&s.cinfo, TRUE) != JPEG_HEADER_OK) {
        std::strncpy(s.message, "the file holds no image", sizeof s.message - 1);
        return false;
    }
    for (jpeg_saved_marker_ptr m = s.cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) {
            s.orientation = exifOrientation(std::span<const std::uint8_t>(m->data, m->data_length));
            break;
        }
    }
    s.cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    s.adobe = s.cinfo.saw_Adobe_marker != 0;
    s.cinfo.out_color_space = s.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    return true;
}

bool readPixels(JpegSession& s, std::uint8_t* pixels, std::size_t stride)
{
    if (setjmp(s.jump)) return false;
    jpeg_start_decompress(&s.cinfo);
    if (s.cinfo.output_components != 4 || s.cinfo.output_width != s.cinfo.image_width
        || s.cinfo.output_height != s.cinfo.image_height) {
        std::strncpy(s.message, "unexpected pixel layout", sizeof s.message - 1);
        return false;
    }
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        if (s.stopping()) return false;
        JSAMPROW row = pixels + stride * s.cinfo.output_scanline;
        jpeg_read_scanlines(&s.cinfo, &row, 1);
    }
    return true;
}

class DecompressOwner {
public:
    explicit DecompressOwner(JpegSession& s)
        : s_(s)
    {
    }
    ~DecompressOwner()
    {
        if (s_.created) jpeg_destroy_decompress(&s_.cinfo);
    }
    DecompressOwner(const DecompressOwner&) = delete;
    DecompressOwner& operator=(const DecompressOwner&) = delete;

private:
    JpegSession& s_;
};

[[noreturn]] void failCorrupt(const JpegSession& s)
{
    if (s.wasCancelled) throw ImageCodingError(ImageCodingError::Kind::cancelled, "Decoding the image was cancelled");
    if (s.outOfMemory)
        throw ImageCodingError(ImageCodingError::Kind::tooLarge, "The JPEG image needs more memory than allowed here.");
    throw ImageCodingError(ImageCodingError::Kind::corrupt, std::string("The JPEG image is damaged: ") + s.message);
}

void cmykToRgba(RgbaImage& image, bool adobeInverted)
{
    std::uint8_t* p = image.pixels.data();
    const std::size_t count = image.pixels.size() / 4;
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        // Adobe writers store the inks inverted (255 = no ink).
        const unsigned c = adobeInverted ? p[0] : 255u - p[0];
        const unsigned m = adobeInverted ? p[1] : 255u - p[1];
        const unsigned y = adobeInverted ? p[2] : 255u - p[2];
        const unsigned k = adobeInverted ? p[3] : 255u - p[3];
        p[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
        p[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        p[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
        p[3] = 255;
    }
}

} // namespace

RgbaImage decodeJpeg(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits)
{
    JpegSession s;
    s.cancelled = &limits.cancelled;
    DecompressOwner owner(s);
    if (!readHeader(s, bytes)) failCorrupt(s);
    checkImageSize(s.cinfo.image_width, s.cinfo.image_height, limits);
    // A progressive file keeps every coefficient of the picture while its
    // scans arrive: two bytes a sample of each component, at most.
    const std::uint64_t coefficients = s.cinfo.progressive_mode || s.cinfo.buffered_image
        ? std::uint64_t(s.cinfo.image_width) * s.cinfo.image_height * std::uint64_t(std::max(s.cinfo.num_components, 1))
            * 2
        : 0;
    checkImageBytes(s.cinfo.image_width, s.cinfo.image_height, coefficients, limits);
    // And the library itself stays within what is left beside the pixels
    // (a sequential file of several scans also keeps every coefficient),
    // with room for its own tables and row buffers, which do not grow with
    // the picture's height.
    constexpr std::uint64_t libraryWorkingBytes = 4u << 20;
    const std::uint64_t pixelBytes = std::uint64_t(s.cinfo.image_width) * s.cinfo.image_height * 4;
    const std::uint64_t left = limits.maxTotalBytes - std::min(limits.maxTotalBytes, pixelBytes);
    const std::uint64_t most = std::uint64_t(std::numeric_limits<long>::max()) - libraryWorkingBytes;
    s.cinfo.mem->max_memory_to_use = static_cast<long>(std::min(left, most) + libraryWorkingBytes);
    RgbaImage image(static_cast<int>(s.cinfo.image_width), static_cast<int>(s.cinfo.image_height));
    if (!readPixels(s, image.pixels.data(), image.rowBytes())) failCorrupt(s);
    if (s.cmyk) cmykToRgba(image, s.adobe);
    return applyExifOrientation(std::move(image), s.orientation);
}

} // namespace ferno
