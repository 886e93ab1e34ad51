/*
 * Decodes one UTF-8 character: the lead byte gives the length and top bits, and each continuation
 * byte adds six more.
 */
#include "base/Utf8.h"

namespace ferno {

std::optional<Utf8Char> utf8CharAt(std::string_view text, std::size_t at)
{
    if (at >= text.size()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[at]);
    Utf8Char out;
    if (lead < 0x80) {
        out.length = 1;
        out.codePoint = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        out.length = 2;
        out.codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        out.length = 3;
        out.codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        out.length = 4;
        out.codePoint = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // Subtracting cannot wrap, as `at` is below the size here.
    if (text.size() - at < out.length) return std::nullopt;
    for (std::size_t k = 1; k < out.length; ++k) {
        const auto byte = static_cast<unsigned char>(text[at + k]);
        if ((byte & 0xC0) != 0x80) return std::nullopt;
        // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        out.codePoint = (out.codePoint << 6) | (byte & 0x3F);
    }
    const char32_t c = out.codePoint;
    // Two-byte forms need no check: leads C0 and C1, which could only begin overlong ones, are
    // refused above.
    if ((out.length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)))
        || (out.length == 4 && (c < 0x10000 || c > 0x10FFFF)))
        return std::nullopt;
    return out;
}

} // namespace ferno
