/*
 * Turns UTF-8 text into lower-cased or canonically composed UTF-8 by way of UTF-16, the form ICU's
 * string calls work on. Both public functions widen the text, let ICU transform it and narrow the
 * result again. When a step fails or the text is too long, they give back the input bytes
 * unchanged, so a caller gets text and not an error.
 */
#include "platform/text/SearchText.h"

#include <unicode/normalizer2.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <limits>
#include <optional>
#include <vector>

namespace ferno {

namespace {

// UTF-8 to UTF-16, ill-formed sequences as U+FFFD; none for text too long
// for ICU's lengths.
std::optional<std::vector<UChar>> wideText(std::string_view utf8)
{
    // A quarter of the int32_t range leaves room for searchLowercased's buffer of three times the
    // units plus one, whose size must fit an int32_t as well.
    if (utf8.size() > std::size_t(std::numeric_limits<int32_t>::max() / 4)) return std::nullopt;
    const auto length = static_cast<int32_t>(utf8.size());
    // UTF-8 never gives more UTF-16 units than it has bytes: 3 bytes make 1 unit, 4 bytes make 2.
    // The extra unit holds ICU's terminator, which the resize below cuts off.
    std::vector<UChar> wide(std::size_t(length) + 1);
    int32_t wideLength = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(wide.data(), int32_t(wide.size()), &wideLength, utf8.data(), length, 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;
    wide.resize(std::size_t(wideLength));
    return wide;
}

std::optional<std::string> narrowText(const UChar* wide, int32_t length)
{
    // One unit needs at most 3 bytes; a surrogate pair needs 4 of the 6 reserved for it.
    std::string out(std::size_t(length) * 3 + 1, '\0');
    int32_t outLength = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), int32_t(out.size()), &outLength, wide, length, &status);
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(std::size_t(outLength));
    return out;
}

} // namespace

std::string searchLowercased(std::string_view utf8)
{
    if (utf8.empty()) return {};
    const auto wide = wideText(utf8);
    if (!wide) return std::string(utf8);
    const auto wideLength = int32_t(wide->size());

    // Full lower-casing grows text by at most three times.
    std::vector<UChar> lower(std::size_t(wideLength) * 3 + 1);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t lowerLength = u_strToLower(lower.data(), int32_t(lower.size()), wide->data(), wideLength, "", &status);
    if (U_FAILURE(status)) return std::string(utf8);
    return narrowText(lower.data(), lowerLength).value_or(std::string(utf8));
}

std::string canonicalComposed(std::string_view utf8)
{
    if (utf8.empty()) return {};
    const auto wide = wideText(utf8);
    if (!wide) return std::string(utf8);
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance, so it must not be deleted.
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || !nfc) return std::string(utf8);
    const icu::UnicodeString source(wide->data(), int32_t(wide->size()));
    const icu::UnicodeString composed = nfc->normalize(source, status);
    if (U_FAILURE(status)) return std::string(utf8);
    return narrowText(composed.getBuffer(), composed.length()).value_or(std::string(utf8));
}

} // namespace ferno
