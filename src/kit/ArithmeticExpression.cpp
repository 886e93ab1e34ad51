#include "kit/ArithmeticExpression.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cmath>
#include <memory>

namespace ferno {

namespace {

// Deeper nesting than any person types; it keeps hostile text (a pasted run
// of thousands of "(") from exhausting the stack.
constexpr int maxNesting = 200;

bool isHorizontalSpace(UChar32 c) { return c == U'\t' || u_charType(c) == U_SPACE_SEPARATOR; }

std::string_view trimHorizontalSpace(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto length = static_cast<std::int32_t>(text.size());
    std::int32_t begin = 0;
    while (begin < length) {
        std::int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !isHorizontalSpace(c)) break;
        begin = next;
    }
    std::int32_t end = length;
    while (end > begin) {
        std::int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !isHorizontalSpace(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

// One evaluation: a cursor over the trimmed text that only moves forward.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<double> run()
    {
        skipSpaces();
        auto value = expression();
        if (!value) return std::nullopt;
        skipSpaces();
        if (pos_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    // Only U+0020 separates tokens; a tab between tokens is malformed.
    void skipSpaces()
    {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    }
    char peek()
    {
        skipSpaces();
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }

    std::optional<double> expression()
    {
        auto value = term();
        if (!value) return std::nullopt;
        for (;;) {
            const char c = peek();
            if (c != '+' && c != '-') return value;
            ++pos_;
            auto rhs = term();
            if (!rhs) return std::nullopt;
            *value = c == '+' ? *value + *rhs : *value - *rhs;
        }
    }

    std::optional<double> term()
    {
        auto value = unary();
        if (!value) return std::nullopt;
        for (;;) {
            const char c = peek();
            if (c != '*' && c != '^' && c != '/' && c != '%') return value;
            ++pos_;
            bool power = c == '^';
            if (c == '*' && peek() == '*') {
                ++pos_;
                power = true;
            }
            auto rhs = unary();
            if (!rhs) return std::nullopt;
            if (power)
                *value = std::pow(*value, *rhs);
            else if (c == '*')
                *value *= *rhs;
            else if (c == '/')
                *value /= *rhs;
            else
                *value = std::fmod(*value, *rhs);
        }
    }

    // One sign at most, binding tighter than every operator: -2^2 is 4.
    std::optional<double> unary()
    {
        const char c = peek();
        if (c == '-' || c == '+') {
            ++pos_;
            auto value = primary();
            if (!value) return std::nullopt;
            return c == '-' ? -*value : *value;
        }
        return primary();
    }

    std::optional<double> primary()
    {
        if (peek() != '(') return number();
        if (++depth_ > maxNesting) return std::nullopt;
        ++pos_;
        auto value = expression();
        if (!value || peek() != ')') return std::nullopt;
        ++pos_;
        --depth_;
        return value;
    }

    // Numerals of other scripts are never part of a run here; they are left
    // over and make the text malformed, as a run holding them would.
    std::optional<double> number()
    {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && ((text_[pos_] >= '0' && text_[pos_] <= '9') || text_[pos_] == '.')) ++pos_;
        if (pos_ == start) return std::nullopt;
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        double value = 0;
        const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
        if (error != std::errc() || end != last) return std::nullopt;
        return value;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

struct BreakIteratorCloser {
    void operator()(UBreakIterator* it) const { ubrk_close(it); }
};
struct TextCloser {
    void operator()(UText* text) const { utext_close(text); }
};

} // namespace

std::optional<double> evaluateArithmeticExpression(std::string_view text)
{
    const std::string_view trimmed = trimHorizontalSpace(text);
    if (trimmed.empty()) return std::nullopt;
    return Parser(trimmed).run();
}

bool isArithmeticInputCharacter(char32_t c)
{
    switch (c) {
    case U'.': case U'+': case U'-': case U'*': case U'/': case U'%': case U'^': case U'(': case U')': case U' ':
    case U'\t':
        return true;
    default:
        return c >= U'0' && c <= U'9';
    }
}

std::string filterArithmeticInput(std::string_view text)
{
    std::string kept;
    if (text.empty()) return kept;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, TextCloser> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status));
    std::unique_ptr<UBreakIterator, BreakIteratorCloser> clusters(
        ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
    if (U_SUCCESS(status)) ubrk_setUText(clusters.get(), utext.get(), &status);
    if (U_FAILURE(status)) {
        // Without a segmenter keep only lone ASCII characters of the set
        // that no non-ASCII byte follows (it could be a combining mark).
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            const bool followedByMark = i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80;
            if (c < 0x80 && !followedByMark && isArithmeticInputCharacter(c)) kept += static_cast<char>(c);
        }
        return kept;
    }
    // Every character of the set is one ASCII byte, so a cluster is kept
    // exactly when it is a single such byte.
    std::int32_t start = ubrk_first(clusters.get());
    for (std::int32_t end = ubrk_next(clusters.get()); end != UBRK_DONE; start = end, end = ubrk_next(clusters.get())) {
        if (end - start != 1) continue;
        const auto c = static_cast<unsigned char>(text[static_cast<std::size_t>(start)]);
        if (c < 0x80 && isArithmeticInputCharacter(c)) kept += static_cast<char>(c);
    }
    return kept;
}

} // namespace ferno
