#include "platform/text/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace ferno {

namespace {

// Boundaries in byte offsets. A UTF-8 UText indexes by byte, so the break
// iterator's positions are offsets into the original string. With a most,
// the walk stops once that many characters are found: the rest of the text
// is never looked at.
std::vector<std::size_t> boundaries(std::string_view utf8, std::size_t most = std::string_view::npos)
{
    std::vector<std::size_t> out {0};
    if (utf8.empty()) return out;
    // Making an iterator loads rule data; a text layer asks once per character.
    thread_local std::unique_ptr<icu::BreakIterator> cached;
    UErrorCode status = U_ZERO_ERROR;
    if (!cached) {
        cached.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) cached.reset();
        status = U_ZERO_ERROR;
    }
    icu::BreakIterator* it = cached.get();
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    if (U_FAILURE(status) || !it || !text) {
        if (text) utext_close(text);
        // No ICU data: fall back to one character per scalar start byte.
        for (std::size_t i = 1; i < utf8.size() && out.size() <= most; ++i)
            if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) out.push_back(i);
        if (out.size() <= most) out.push_back(utf8.size());
        return out;
    }
    it->setText(text, status);
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE && out.size() <= most; b = it->next())
        if (b > 0) out.push_back(static_cast<std::size_t>(b));
    utext_close(text);
    if (out.size() <= most && out.back() != utf8.size()) out.push_back(utf8.size());
    return out;
}

} // namespace

std::vector<std::string> splitGraphemes(std::string_view utf8)
{
    const auto b = boundaries(utf8);
    std::vector<std::string> out;
    out.reserve(b.size() - 1);
    for (std::size_t i = 0; i + 1 < b.size(); ++i) out.emplace_back(utf8.substr(b[i], b[i + 1] - b[i]));
    return out;
}

std::size_t graphemeCount(std::string_view utf8) { return boundaries(utf8).size() - 1; }

std::string_view leadingGraphemes(std::string_view utf8, std::size_t count)
{
    if (count == 0) return utf8.substr(0, 0);
    // ASCII other than CR (which joins a following LF) is a character a
    // byte, provided the byte after the last one kept is ASCII too (a
    // combining mark there would join it). Names and labels cut for display
    // are mostly such text, tens of thousands at a time.
    const std::size_t reach = count < utf8.size() ? count + 1 : utf8.size();
    const auto plain = [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; };
    if (std::all_of(utf8.begin(), utf8.begin() + std::ptrdiff_t(reach), plain)) return utf8.substr(0, count);
    const auto b = boundaries(utf8, count);
    return utf8.substr(0, b[std::min(count, b.size() - 1)]);
}

bool isUnicodeScalar(long long value)
{
    return value >= 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

std::optional<char32_t> firstScalar(std::string_view s)
{
    if (s.empty()) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return lead;
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (s.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        value = value << 6 | (byte(i) & 0x3F);
    }
    if (value < least || !isUnicodeScalar(value)) return std::nullopt;
    return value;
}

namespace {

std::size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

} // namespace

bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
        if (length == 0 || !firstScalar(text.substr(i, length))) return false;
        i += length;
    }
    return true;
}

std::vector<char32_t> scalarsOf(std::string_view utf8)
{
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t length = std::max<std::size_t>(sequenceLength(static_cast<unsigned char>(utf8[i])), 1);
        out.push_back(firstScalar(utf8.substr(i, length)).value_or(U'�'));
        i += length;
    }
    return out;
}

std::optional<std::string> utf8FromScalar(char32_t c)
{
    if (!isUnicodeScalar(c)) return std::nullopt;
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace ferno
