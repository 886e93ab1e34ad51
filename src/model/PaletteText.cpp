// GIMP palette text (.gpl) and plain hex colour lists (.hex).

#include "model/Palette.h"

#include "base/Utf8.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

namespace {

using Text = std::string_view;

bool startsWith(Text s, Text prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// Byte length of the line break that starts at pos, or 0: line feed, vertical
// tab, form feed, carriage return, NEL, line and paragraph separators.
std::size_t newlineAt(Text s, std::size_t pos)
{
    const auto c = static_cast<unsigned char>(s[pos]);
    if (c >= 0x0A && c <= 0x0D) return 1;
    if (c == 0xC2 && pos + 1 < s.size() && static_cast<unsigned char>(s[pos + 1]) == 0x85) return 2;
    if (c == 0xE2 && pos + 2 < s.size() && static_cast<unsigned char>(s[pos + 1]) == 0x80) {
        const auto c2 = static_cast<unsigned char>(s[pos + 2]);
        if (c2 == 0xA8 || c2 == 0xA9) return 3;
    }
    return 0;
}

// Byte length of the horizontal white space that starts at pos, or 0: tab,
// space and the other space separators of Unicode, in UTF-8.
std::size_t spaceAt(Text s, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const unsigned c = byte(pos);
    if (c == ' ' || c == '\t') return 1;
    if (c == 0xC2 && byte(pos + 1) == 0xA0) return 2; // no-break space
    if (c == 0xE1 && byte(pos + 1) == 0x9A && byte(pos + 2) == 0x80) return 3; // ogham space
    if (c == 0xE2 && byte(pos + 1) == 0x80
        && ((byte(pos + 2) >= 0x80 && byte(pos + 2) <= 0x8A) || byte(pos + 2) == 0xAF))
        return 3; // en quad ... hair space, narrow no-break space
    if (c == 0xE2 && byte(pos + 1) == 0x81 && byte(pos + 2) == 0x9F) return 3; // medium mathematical space
    if (c == 0xE3 && byte(pos + 1) == 0x80 && byte(pos + 2) == 0x80) return 3; // ideographic space
    return 0;
}

// Length of the white space (and, when asked, line break) that ends at end.
std::size_t spaceBefore(Text s, std::size_t end, bool newlines)
{
    for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
        const std::size_t at = end - len;
        const std::size_t found = spaceAt(s, at);
        if (found == len) return len;
        if (newlines && newlineAt(s, at) == len) return len;
    }
    return 0;
}

Text trim(Text s, bool newlines = false)
{
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t n = spaceAt(s, begin);
        if (n == 0 && newlines) n = newlineAt(s, begin);
        if (n == 0) break;
        begin += n;
    }
    std::size_t end = s.size();
    while (end > begin) {
        const std::size_t n = spaceBefore(s, end, newlines);
        if (n == 0 || end - n < begin) break;
        end -= n;
    }
    return s.substr(begin, end - begin);
}

// Calls onLine with each line in turn, until it returns false. Lines are
// taken one at a time, so a reader that stops early reads no further.
template <class OnLine> void forEachLine(Text text, OnLine&& onLine)
{
    // A byte-order mark is an encoding marker, not content.
    if (startsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t n = newlineAt(text, pos);
        if (n == 0) {
            ++pos;
            continue;
        }
        if (!onLine(text.substr(start, pos - start))) return;
        pos += n;
        start = pos;
    }
    onLine(text.substr(start));
}

// The first three tokens of a line (separated by white space), or nothing
// when it has fewer; the rest of the line (a colour's name) is not split.
std::optional<std::array<Text, 3>> firstTokens(Text line)
{
    std::array<Text, 3> out;
    std::size_t pos = 0;
    for (Text& token : out) {
        while (pos < line.size()) {
            const std::size_t n = spaceAt(line, pos);
            if (n == 0) break;
            pos += n;
        }
        const std::size_t start = pos;
        while (pos < line.size() && spaceAt(line, pos) == 0) ++pos;
        if (pos == start) return std::nullopt;
        token = line.substr(start, pos - start);
    }
    return out;
}

// A channel value: decimal digits with an optional sign, 0 to 255; a minus
// sign is accepted before zero only.
std::optional<std::uint8_t> channel(Text token)
{
    bool negative = false;
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
        negative = token[0] == '-';
        token.remove_prefix(1);
    }
    if (token.empty()) return std::nullopt;
    for (char c : token)
        if (c < '0' || c > '9') return std::nullopt;
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc() || end != token.data() + token.size() || value > 255) return std::nullopt;
    if (negative && value != 0) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// Names end up in JSON, which must be UTF-8: bytes that do not form UTF-8
// (older files in a legacy encoding) become U+FFFD.
std::string validUtf8(Text s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (const auto c = utf8CharAt(s, i)) {
            out.append(s.substr(i, c->length));
            i += c->length;
        } else {
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    return out;
}

void appendPadded(std::string& out, unsigned value)
{
    std::array<char, 8> digits {};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    const auto length = static_cast<std::size_t>(end - digits.data());
    if (length < 3) out.append(3 - length, ' ');
    out.append(digits.data(), length);
}

void appendHex(std::string& out, std::uint8_t value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out.push_back(digits[value >> 4]);
    out.push_back(digits[value & 15]);
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::uint8_t hexValue(char c)
{
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return static_cast<std::uint8_t>(c - 'A' + 10);
}

} // namespace

namespace {

// A line break inside a name would end its line early and let the rest be
// read back as colour lines: each is written as a space.
std::string oneLine(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = newlineAt(text, i);
        if (n == 0) {
            out.push_back(text[i++]);
        } else {
            out.push_back(' ');
            i += n;
        }
    }
    return out;
}

// A swatch's name as the text after its values: on one line, without the
// tabs that separate the columns, trimmed.
std::string swatchNameColumn(const std::string& text)
{
    std::string out = oneLine(text);
    for (char& c : out)
        if (c == '\t') c = ' ';
    const auto first = out.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : out.substr(first, out.find_last_not_of(' ') - first + 1);
}

} // namespace

std::string Palette::gimpPaletteText() const
{
    const std::string safeName = oneLine(name);

    std::string out = "GIMP Palette\nName: " + safeName + "\n#\n";
    out.reserve(out.size() + colors.size() * 20);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const PixelColor& c = colors[i];
        appendPadded(out, c.r);
        out.push_back(' ');
        appendPadded(out, c.g);
        out.push_back(' ');
        appendPadded(out, c.b);
        out.push_back('\t');
        // The text after the values is the colour's name: a named swatch
        // keeps its name (on one line), any other is named by its hex.
        const auto named = colorNames.find(int(i));
        const std::string swatchName = named == colorNames.end() ? std::string() : swatchNameColumn(named->second);
        if (!swatchName.empty()) {
            out.append(swatchName);
        } else {
            out.push_back('#');
            appendHex(out, c.r);
            appendHex(out, c.g);
            appendHex(out, c.b);
        }
        out.push_back('\n');
    }
    return out;
}

std::optional<Palette> Palette::fromGimpPaletteText(std::string_view text)
{
    std::string name = "Imported Palette";
    std::vector<PixelColor> colors;
    bool any = false;
    forEachLine(text, [&](Text raw) {
        const Text line = trim(raw);
        if (startsWith(line, "Name:")) {
            std::string rest;
            std::size_t pos = 0;
            while (pos <= line.size()) {
                const std::size_t hit = line.find("Name:", pos);
                if (hit == Text::npos) {
                    rest.append(line.substr(pos));
                    break;
                }
                rest.append(line.substr(pos, hit - pos));
                pos = hit + 5;
            }
            name = validUtf8(trim(rest));
            return true;
        }
        // Past the limit only a later "Name:" line still counts: colour lines
        // are not split into tokens any more.
        if (line.empty() || startsWith(line, "#") || startsWith(line, "GIMP") || colors.size() >= maxColors)
            return true;
        const auto parts = firstTokens(line);
        if (!parts) return true;
        const auto r = channel((*parts)[0]), g = channel((*parts)[1]), b = channel((*parts)[2]);
        if (!r || !g || !b) return true;
        any = true;
        if (colors.size() < maxColors) colors.push_back(PixelColor {*r, *g, *b, 255});
        return true;
    });
    if (!any) return std::nullopt;
    return Palette(std::move(name), std::move(colors), false);
}

std::optional<Palette> Palette::fromHexList(std::string_view text, std::string name)
{
    std::vector<PixelColor> colors;
    forEachLine(text, [&](Text raw) {
        if (colors.size() >= maxColors) return false;
        const Text line = trim(raw, true);
        std::string digits;
        for (char c : line)
            if (c != '#' && digits.size() <= 6) digits.push_back(c);
        if (digits.size() != 6) return true;
        bool ok = true;
        for (char c : digits) ok = ok && isHexDigit(c);
        if (!ok) return true;
        colors.push_back(PixelColor {static_cast<std::uint8_t>(hexValue(digits[0]) * 16 + hexValue(digits[1])),
            static_cast<std::uint8_t>(hexValue(digits[2]) * 16 + hexValue(digits[3])),
            static_cast<std::uint8_t>(hexValue(digits[4]) * 16 + hexValue(digits[5])), 255});
        return true;
    });
    if (colors.empty()) return std::nullopt;
    return Palette(std::move(name), std::move(colors), false);
}

} // namespace ferno
