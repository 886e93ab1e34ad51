/*
 * Turns straight-alpha RGBA pixels into a JPEG in memory. encodeJpeg checks the size and byte
 * count, flattens the pixels to packed RGB and passes them to compress, which feeds libjpeg one
 * row at a time. The RGB buffer and the JpegWriteSession belong to encodeJpeg, so a jump out of
 * libjpeg skips no destructor and the error text can still be read after it. A false result from
 * compress becomes an ImageCodingError.
 */
#include "platform/image/JpegEncoder.h"

#include "platform/image/ImageCodingError.h"
#include "platform/image/ImageLimits.h"
#include "platform/image/RgbaImage.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

// libjpeg's default error handler ends the process; ours longjmps back into
// compress(), which holds only trivially destructible locals.

namespace ferno {

namespace {

// The largest side a JPEG file can describe.
constexpr int maxJpegDimension = 65500;

// Lives in the caller of compress: fields changed after setjmp keep their values through the jump,
// which plain locals of compress would not be sure to do.
struct JpegWriteSession {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    char message[JMSG_LENGTH_MAX] = {};
};

// Must not return, as libjpeg would then run on after a fatal error. The text is formatted first,
// while cinfo still describes the failure.
void onErrorExit(j_common_ptr cinfo)
{
    auto& s = *static_cast<JpegWriteSession*>(cinfo->client_data);
    (*cinfo->err->format_message)(cinfo, s.message);
    std::longjmp(s.jump, 1);
}

bool compress(JpegWriteSession& s, const std::uint8_t* rgb, int width, int height, int quality)
{
    // Fills the whole handler table, so error_exit can only be replaced after it.
    s.cinfo.err = jpeg_std_error(&s.errors);
    s.errors.error_exit = onErrorExit;
    s.cinfo.client_data = &s;
    if (setjmp(s.jump)) {
        jpeg_destroy_compress(&s.cinfo);
        return false;
    }
    jpeg_create_compress(&s.cinfo);
    jpeg_mem_dest(&s.cinfo, &s.out, &s.outSize);
    s.cinfo.image_width = static_cast<JDIMENSION>(width);
    s.cinfo.image_height = static_cast<JDIMENSION>(height);
    s.cinfo.input_components = 3;
    s.cinfo.in_color_space = JCS_RGB;
    // Picks its defaults from in_color_space, so that is set before; it also resets quality and
    // sampling, so those are set after.
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, quality, TRUE);
    // No chroma subsampling: pixel art's one-pixel colour edges stay sharp.
    for (int c = 0; c < s.cinfo.num_components; ++c)
        s.cinfo.comp_info[c].h_samp_factor = s.cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&s.cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (s.cinfo.next_scanline < s.cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + stride * s.cinfo.next_scanline);
        jpeg_write_scanlines(&s.cinfo, &row, 1);
    }
    jpeg_finish_compress(&s.cinfo);
    jpeg_destroy_compress(&s.cinfo);
    return true;
}

} // namespace

std::vector<std::uint8_t> encodeJpeg(std::span<const std::uint8_t> pixels, int width, int height, double quality)
{
    const auto needed = checkedRgbaByteCount(width, height);
    if (width < 1 || height < 1 || width > maxJpegDimension || height > maxJpegDimension || !needed) {
        throw ImageCodingError(ImageCodingError::Kind::invalidInput,
            "Cannot write a JPEG image of size " + decimalText(width) + "x" + decimalText(height)
                + " (at most " + decimalText(maxJpegDimension) + " pixels a side)");
    }
    if (pixels.size() < *needed) {
        throw ImageCodingError(ImageCodingError::Kind::invalidInput,
            "Not enough pixel bytes for a " + decimalText(width) + "x" + decimalText(height) + " image");
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> rgb(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = pixels.data() + i * 4;
        // Whole-number division rounds down: 200 at alpha 128 gives 25600 / 255 = 100.
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = static_cast<std::uint8_t>(p[c] * p[3] / 255);
    }
    // NaN and both infinities count as full quality; clamp alone would let NaN through to lround.
    // 0.5 becomes 50.
    const double q = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 1.0;
    JpegWriteSession s;
    const bool ok = compress(s, rgb.data(), width, height, static_cast<int>(std::lround(q * 100)));
    std::vector<std::uint8_t> result;
    if (ok && s.out) result.assign(s.out, s.out + s.outSize);
    std::free(s.out);
    if (!ok) {
        throw ImageCodingError(
            ImageCodingError::Kind::invalidInput, std::string("Could not write the JPEG image: ") + s.message);
    }
    return result;
}

} // namespace ferno
