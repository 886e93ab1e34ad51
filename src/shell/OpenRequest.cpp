/*
 * Writes a list of paths as a small JSON message and reads one back, treating the incoming bytes
 * as untrusted. Decoding goes from the cheapest test to the dearest: total size, JSON syntax,
 * shape, number of paths, then each path's own text. The first failure ends it with a reason, so a
 * request is accepted whole or not at all.
 */
#include "shell/OpenRequest.h"

#include "base/Json.h"

namespace ferno {

namespace {

// Well-formed UTF-8 without control characters (C0, DEL).
bool isCleanUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return false;
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
        else return false;
        // A sequence cut off by the end of the text is refused here, which keeps the reads of s[i
        // + k] below in range.
        if (i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: for 0xC3 0xA9, cp starts at 3 and becomes 3 *
            // 64 + 0x29 = 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        const std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // Indexed by the number of continuation bytes, the table refuses overlong forms: 0xC0 0xAF
        // decodes to 0x2F, below 0x80, so "/" has only one spelling. Surrogates and values past
        // the Unicode range are refused too.
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

bool OpenRequest::isAcceptablePath(std::string_view path)
{
    // The empty test comes first because front() needs at least one character.
    return !path.empty() && path.size() <= maxPathBytes && path.front() == '/' && isCleanUtf8(path);
}

// The limits are applied in decode, not here: a list of 65 paths can be encoded, but decode
// refuses it.
std::string OpenRequest::encode() const
{
    Json list = Json::array();
    for (const auto& p : paths) list.push_back(p);
    Json message = Json::object();
    message["open"] = std::move(list);
    return dumpJson(message);
}

std::variant<OpenRequest, std::string> OpenRequest::decode(std::string_view bytes)
{
    if (bytes.size() > maxBytes) return std::string("The open request is too large.");
    Json message;
    try {
        message = parseJson(bytes);
    } catch (const JsonError&) {
        return std::string("The open request is not valid JSON.");
    }
    if (!message.is_object()) return std::string("The open request is not an object.");
    auto it = message.find("open");
    // Keys other than "open" are ignored, and an empty array is a valid request with no paths.
    if (it == message.end() || !it->is_array()) return std::string("The open request names no files.");
    if (it->size() > maxPaths) return std::string("The open request names too many files.");
    OpenRequest request;
    for (const auto& entry : *it) {
        if (!entry.is_string()) return std::string("The open request holds a value that is not a path.");
        const auto& path = entry.get_ref<const std::string&>();
        if (!isAcceptablePath(path)) return std::string("The open request holds a path that is not acceptable.");
        request.paths.push_back(path);
    }
    return request;
}

} // namespace ferno
