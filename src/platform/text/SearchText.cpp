#include "platform/text/SearchText.h"

#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <limits>
#include <vector>

namespace ferno {

std::string searchLowercased(std::string_view utf8)
{
    if (utf8.empty()) return {};
    if (utf8.size() > std::size_t(std::numeric_limits<int32_t>::max() / 4)) return std::string(utf8);
    const auto length = static_cast<int32_t>(utf8.size());
    std::vector<UChar> wide(std::size_t(length) + 1);
    int32_t wideLength = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(wide.data(), int32_t(wide.size()), &wideLength, utf8.data(), length, 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return std::string(utf8);

    // Full lower-casing grows text by at most three times.
    std::vector<UChar> lower(std::size_t(wideLength) * 3 + 1);
    status = U_ZERO_ERROR;
    const int32_t lowerLength = u_strToLower(lower.data(), int32_t(lower.size()), wide.data(), wideLength, "", &status);
    if (U_FAILURE(status)) return std::string(utf8);

    std::string out(std::size_t(lowerLength) * 3 + 1, '\0');
    int32_t outLength = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), int32_t(out.size()), &outLength, lower.data(), lowerLength, &status);
    if (U_FAILURE(status)) return std::string(utf8);
    out.resize(std::size_t(outLength));
    return out;
}

} // namespace ferno
