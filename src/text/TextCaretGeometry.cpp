/*
 * Maps between canvas pixels, caret indices and positions in a laid-out text. Pixel queries first
 * go through layoutPoint, which undoes the text's rotation, and then search the layout's lines;
 * caret queries walk the same lines by charIndex. A caret index is a gap between characters, so a
 * line offers one more caret than it has characters. Lines without characters carry no index, and
 * theirs is counted from the lines before them. Word and line ranges use the text's content alone
 * and need no layout.
 */
#include "text/TextCaretGeometry.h"

#include "text/FontManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace ferno {

namespace {

// The first Unicode scalar of a UTF-8 string; 0xFFFD for a broken one.
std::uint32_t firstScalar(std::string_view s)
{
    // Empty text yields 0, which counts as a control and so is neither a word character nor
    // typable.
    if (s.empty()) return 0;
    const auto b = [&](std::size_t i) { return std::uint32_t(std::uint8_t(s[i])); };
    const std::uint32_t c = b(0);
    if (c < 0x80) return c;
    // The lead byte tells the sequence length; 0 marks a stray continuation byte.
    const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (n == 0 || s.size() < n) return 0xFFFD;
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // The bytes E2 80 A6 give 2, 0 and 0x26, which join to 0x2026.
    std::uint32_t v = c & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0xFFFD;
        v = (v << 6) | (b(i) & 0x3F);
    }
    return v;
}

bool isWhitespaceScalar(std::uint32_t c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isAsciiPunctuationOrSymbol(std::uint32_t c)
{
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

// ASCII symbols such as '$', '+' and '=' are left out. The underscore is punctuation here and also
// a word character in isWordCharacter, so the two classes overlap.
bool isPunctuationScalar(std::uint32_t c)
{
    if (c < 0x80) return isAsciiPunctuationOrSymbol(c) && c != '$' && c != '+' && c != '<' && c != '=' && c != '>'
            && c != '^' && c != '`' && c != '|' && c != '~';
    return c == 0xA1 || c == 0xA7 || c == 0xAB || c == 0xB6 || c == 0xB7 || c == 0xBB || c == 0xBF
        || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || (c >= 0x3001 && c <= 0x3003)
        || (c >= 0x3008 && c <= 0x3011);
}

bool isControlScalar(std::uint32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

} // namespace

namespace textchars {

bool isWhitespace(std::string_view character) { return isWhitespaceScalar(firstScalar(character)); }

bool isPunctuation(std::string_view character) { return isPunctuationScalar(firstScalar(character)); }

bool isWordCharacter(std::string_view character)
{
    // ASCII is decided by an explicit list, the rest by exclusion. The excluded 0xD7 and 0xF7 are
    // the multiplication and division signs, and 0xFFFD is what firstScalar returns for broken
    // UTF-8.
    const std::uint32_t c = firstScalar(character);
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    // Beyond ASCII, what is neither space, control, punctuation nor a
    // common symbol counts as a letter.
    return !isWhitespaceScalar(c) && !isControlScalar(c) && !isPunctuationScalar(c) && !(c >= 0xA2 && c <= 0xBF)
        && c != 0xD7 && c != 0xF7 && c != 0xFFFD;
}

bool isTypable(std::string_view character)
{
    const std::uint32_t c = firstScalar(character);
    // The plain space must be let through before the whitespace test, which would reject it along
    // with tabs and line feeds.
    if (c == ' ') return true;
    // The range 0xE000 to 0xF8FF is Unicode's private use area.
    return !character.empty() && !isWhitespaceScalar(c) && !isControlScalar(c) && !(c >= 0xE000 && c <= 0xF8FF);
}

} // namespace textchars

Rect TextCaretGeometry::textBoxRect(const TextContent& text, const TextLayout& layout)
{
    const bool isBox = text.boxMode.kind == BoxMode::Kind::box;
    double w = isBox ? text.boxMode.width : std::max(layout.widestLine, 1);
    // A box grows with its text but never shrinks below its set height. Point text is at least 1 x
    // 1, so an empty one still has an area.
    double h = isBox ? std::max(layout.totalHeight, text.boxMode.height) : std::max(layout.totalHeight, 1);
    // Only the sides swap and the origin stays put: a 40 x 10 text at r90 covers 10 x 40 from the
    // same corner.
    if (text.rotation == Rotation90::r90 || text.rotation == Rotation90::r270) std::swap(w, h);
    return Rect {{double(text.boxMode.origin.x), double(text.boxMode.origin.y)}, {w, h}};
}

Rect TextCaretGeometry::textBoxRect(const TextContent& text, const FontManager& fonts)
{
    // Lays the text out on every call; a caller that already holds a layout should use the other
    // overload.
    return textBoxRect(text, TextLayout::compute(text, fonts));
}

IntPoint TextCaretGeometry::layoutPoint(const TextContent& text, const TextLayout& layout, IntPoint p)
{
    // Widened before subtracting, since two int coordinates can differ by more than an int holds.
    const long long rx = (long long)p.x - text.boxMode.origin.x;
    const long long ry = (long long)p.y - text.boxMode.origin.y;
    // The unturned picture's size, as the rasteriser makes it.
    const Rect r = textBoxRect(text, layout);
    const bool sideways = text.rotation == Rotation90::r90 || text.rotation == Rotation90::r270;
    // textBoxRect returns the turned box, so the sides are swapped back to get the unturned size.
    const long long w = (long long)(sideways ? r.size.height : r.size.width);
    const long long h = (long long)(sideways ? r.size.width : r.size.height);
    long long x = rx, y = ry;
    // Each case is the inverse of one quarter turn, and the - 1 maps the last pixel to 0. For a 40
    // x 10 text at r90, the canvas offset (2, 30) becomes x = 30, y = 10 - 1 - 2 = 7.
    switch (text.rotation) {
    case Rotation90::r0: break;
    case Rotation90::r90: x = ry, y = h - 1 - rx; break;
    case Rotation90::r180: x = w - 1 - rx, y = h - 1 - ry; break;
    case Rotation90::r270: x = w - 1 - ry, y = rx; break;
    }
    // Far-off points are pinned to 2^30 either way so that they fit an int.
    const auto narrow = [](long long v) { return int(std::clamp<long long>(v, -(1LL << 30), 1LL << 30)); };
    return {narrow(x), narrow(y)};
}

// Needed for lines without characters, the only ones the methods here ask about; other lines know
// their own charIndex.
int TextCaretGeometry::lineStartIndex(const std::vector<TextLayout::Line>& lines, std::size_t line)
{
    long long expected = 0;
    for (std::size_t k = 0; k < line && k < lines.size(); ++k) {
        if (lines[k].chars.empty())
            expected += 1;
        else
            expected = (long long)lines[k].chars.back().charIndex + 2;
    }
    return int(std::min<long long>(expected, std::numeric_limits<int>::max()));
}

int TextCaretGeometry::caretIndexAt(const TextContent& text, const TextLayout& layout, IntPoint canvasPixel)
{
    if (layout.lines.empty()) return 0;
    const IntPoint p = layoutPoint(text, layout, canvasPixel);
    long long best = std::numeric_limits<long long>::max();
    int result = 0;
    // The strict comparison keeps the earlier candidate on a tie, so the order in which edges are
    // offered matters.
    const auto offer = [&](long long edge, int candidate) {
        const long long d = std::llabs((long long)p.x - edge);
        if (d < best) best = d, result = candidate;
    };
    for (std::size_t k = 0; k < layout.lines.size(); ++k) {
        const TextLayout::Line& line = layout.lines[k];
        // The bottom end is included, so a pixel on the border of two touching lines weighs the
        // carets of both, and the upper line wins a tie.
        if (p.y < line.originY || (long long)p.y > (long long)line.originY + line.lineHeight) continue;
        if (line.chars.empty()) {
            offer(line.alignmentOffsetX, lineStartIndex(layout.lines, k));
            continue;
        }
        for (const TextLayout::LineChar& c : line.chars) {
            // Both sides of the cell are offered. For character 4 with its left edge at 10 and an
            // advance of 6, x = 12 gives caret 4, x = 14 gives 5, and the midpoint 13 goes to 4.
            const long long left = (long long)line.alignmentOffsetX + c.originX;
            offer(left, c.charIndex);
            offer(left + c.advance, c.charIndex + 1);
        }
    }
    // Keeps the caret inside the content even if the layout was computed from a longer text.
    return std::clamp(result, 0, int(text.content.size()));
}

bool TextCaretGeometry::hitsGlyph(const TextContent& text, const TextLayout& layout, IntPoint canvasPixel)
{
    const IntPoint p = layoutPoint(text, layout, canvasPixel);
    for (const TextLayout::Line& line : layout.lines) {
        // The bottom end is excluded here, unlike in caretIndexAt, so a pixel on the border of two
        // touching lines belongs to the lower one only.
        if (p.y < line.originY || (long long)p.y >= (long long)line.originY + line.lineHeight) continue;
        for (const TextLayout::LineChar& c : line.chars) {
            const long long left = (long long)line.alignmentOffsetX + c.originX;
            // The whole cell counts, not just its ink, so the gaps within a letter are hits; a
            // cell with no advance never is.
            if (p.x >= left && p.x < left + c.advance) return true;
        }
    }
    return false;
}

CharRange TextCaretGeometry::wordRange(const TextContent& text, int index)
{
    const int n = int(text.content.size());
    if (n == 0) return {0, 0};
    // A caret at the end of the text has no character after it and takes the last one: index 3 in
    // "cat" gives (0, 3).
    const int i = std::clamp(index, 0, n - 1);
    const auto word = [&](int k) { return textchars::isWordCharacter(text.content[std::size_t(k)].character); };
    if (!word(i)) return {index, index};
    int start = i, end = i + 1;
    while (start > 0 && word(start - 1)) --start;
    while (end < n && word(end)) ++end;
    return {start, end};
}

CharRange TextCaretGeometry::lineRange(const TextContent& text, int index)
{
    // The index may equal the count, as a caret can stand after the last character. The feeds
    // themselves stay outside the range: in "ab", a feed and "cd", index 2 gives (0, 2) and index
    // 3 gives (3, 5).
    const int n = int(text.content.size());
    const int c = std::clamp(index, 0, n);
    const auto isFeed = [&](int k) { return text.content[std::size_t(k)].character == "\n"; };
    int start = c, end = c;
    while (start > 0 && !isFeed(start - 1)) --start;
    while (end < n && !isFeed(end)) ++end;
    return {start, end};
}

int TextCaretGeometry::previousWordBoundary(int index, const TextContent& text)
{
    if (index < 1) return 0;
    const int n = int(text.content.size());
    const auto space = [&](int k) { return textchars::isWhitespace(text.content[std::size_t(k)].character); };
    // In "ab  cd", a caret at 4 first backs over both spaces to 2, then the loop below runs to the
    // start and returns 0. A caret at 6 skips no space and stops at 4.
    int p = std::min(index, n);
    while (p >= 2 && space(p - 1)) --p;
    // Starting at p - 1 makes sure the caret moves. Only whitespace separates words here, so "a,b"
    // is crossed in one step, unlike in wordRange.
    for (int q = p - 1; q > 0; --q)
        if (space(q - 1)) return q;
    return 0;
}

int TextCaretGeometry::nextWordBoundary(int index, const TextContent& text)
{
    const int n = int(text.content.size());
    if (index >= n) return n;
    const auto space = [&](int k) { return textchars::isWhitespace(text.content[std::size_t(k)].character); };
    // In "ab  cd", a caret at 0 passes the word to 2 and then the spaces to 4, the start of the
    // next word.
    int p = std::max(index, 0);
    while (p < n && !space(p)) ++p;
    while (p < n && space(p)) ++p;
    return p;
}

std::pair<int, int> TextCaretGeometry::lineAndColumn(int index, const std::vector<TextLayout::Line>& lines)
{
    if (lines.empty()) return {0, 0};
    // Counts line starts by the same rule as lineStartIndex, but in one pass.
    long long expected = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const TextLayout::Line& line = lines[k];
        if (line.chars.empty()) {
            if (expected == index) return {int(k), 0};
            expected += 1;
            continue;
        }
        const int f = line.chars.front().charIndex, l = line.chars.back().charIndex;
        // The caret after the last character still belongs to the line, so at a wrap the upper
        // line takes an index that also begins the next; caretX makes the same choice.
        if (f <= index && (long long)index <= (long long)l + 1) return {int(k), index - f};
        expected = (long long)l + 2;
    }
    return {int(lines.size()) - 1, 0};
}

int TextCaretGeometry::caretX(int index, const std::vector<TextLayout::Line>& lines)
{
    // Line by line, a line's characters before its end: the end of an upper
    // wrapped line wins over the start of the next.
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const TextLayout::Line& line = lines[k];
        if (line.chars.empty()) {
            if (lineStartIndex(lines, k) == index) return line.alignmentOffsetX;
            continue;
        }
        for (const TextLayout::LineChar& c : line.chars)
            if (c.charIndex == index) return line.alignmentOffsetX + c.originX;
        // The end of a line has no character of its own, so its x is the right edge of the last
        // one.
        if (line.chars.back().charIndex == index - 1)
            return line.alignmentOffsetX + line.chars.back().originX + line.chars.back().advance;
    }
    return 0;
}

int TextCaretGeometry::caretIndexForVerticalMove(int delta, const std::vector<TextLayout::Line>& lines, int index, int x)
{
    if (lines.empty()) return index;
    const int l = lineAndColumn(index, lines).first;
    // Moves past the last line stop there, while moves above the first fall to the next test and
    // leave the caret alone. From the last line, moving down gives target == l, which also changes
    // nothing.
    const int target = std::min(l + delta, int(lines.size()) - 1);
    if (target < 0 || target == l) return index;
    const TextLayout::Line& line = lines[std::size_t(target)];
    if (line.chars.empty()) return lineStartIndex(lines, std::size_t(target));
    long long best = std::numeric_limits<long long>::max();
    int result = index;
    for (const TextLayout::LineChar& c : line.chars) {
        // The given x is measured like the result of caretX, alignment included. Passing the same
        // x through several moves lets the caret return to its place after crossing a short line.
        const long long left = (long long)line.alignmentOffsetX + c.originX;
        for (const auto& [edge, candidate] : {std::pair {left, c.charIndex}, std::pair {left + c.advance, c.charIndex + 1}}) {
            const long long d = std::llabs((long long)x - edge);
            if (d < best) best = d, result = candidate;
        }
    }
    return result;
}

} // namespace ferno
