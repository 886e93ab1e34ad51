#include "base/JsonTextWalk.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ferno::jsonText {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

void skipSpace(std::string_view text, std::size_t& at)
{
    while (at < text.size() && isSpace(text[at])) ++at;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits at `at`, or -1.
int hexQuad(std::string_view text, std::size_t at)
{
    if (text.size() - at < 4) return -1;
    int value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const int digit = hexValue(text[at + i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

// A UTF-8 sequence beginning at `at` (a byte of 0x80 or more), in the
// ranges the parser takes; its length, or 0.
std::size_t utf8Sequence(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return at + i < text.size() ? std::uint8_t(text[at + i]) : 0; };
    const auto in = [](std::uint8_t b, std::uint8_t low, std::uint8_t high) { return b >= low && b <= high; };
    const std::uint8_t b0 = byte(0);
    if (in(b0, 0xC2, 0xDF)) return in(byte(1), 0x80, 0xBF) ? 2 : 0;
    if (in(b0, 0xE0, 0xEF)) {
        const std::uint8_t low = b0 == 0xE0 ? 0xA0 : 0x80;
        const std::uint8_t high = b0 == 0xED ? 0x9F : 0xBF;
        return in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
    }
    if (in(b0, 0xF0, 0xF4)) {
        const std::uint8_t low = b0 == 0xF0 ? 0x90 : 0x80;
        const std::uint8_t high = b0 == 0xF4 ? 0x8F : 0xBF;
        return in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Past the bytes from `at` that need no look of their own: printable
// ASCII other than the quote and the backslash, sixteen or eight at a
// time. Most of a long string (a picture's base64, say) is such bytes.
void skipPlainBytes(std::string_view text, std::size_t& at)
{
#if defined(__SSE2__)
    // Sixteen at a time: as signed bytes, those from 0x80 are below 0x20 too.
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    while (text.size() - at >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i stop = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), _mm_cmplt_epi8(v, space));
        if (const int mask = _mm_movemask_epi8(stop)) {
            at += std::size_t(std::countr_zero(unsigned(mask)));
            return;
        }
        at += 16;
    }
#endif
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const auto holds = [](std::uint64_t w, std::uint8_t b) {
        const std::uint64_t x = w ^ (ones * b);
        return (x - ones) & ~x & highs;
    };
    while (text.size() - at >= 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + at, 8);
        // A byte below 0x20 or from 0x80, a quote or a backslash ends the run.
        const std::uint64_t control = (w - ones * 0x20) & ~w & highs;
        if ((w & highs) | control | holds(w, '"') | holds(w, '\\')) return;
        at += 8;
    }
}

// From the opening quote to past the closing one.
bool skipString(std::string_view text, std::size_t& at)
{
    ++at;
    while (at < text.size()) {
        skipPlainBytes(text, at);
        if (at >= text.size()) break;
        const auto c = std::uint8_t(text[at]);
        if (c == '"') {
            ++at;
            return true;
        }
        if (c < 0x20) return false;
        if (c == '\\') {
            if (++at >= text.size()) return false;
            const char e = text[at];
            if (e == 'u') {
                const int unit = hexQuad(text, at + 1);
                if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
                at += 5;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    // A high surrogate stands only before a low one.
                    if (text.size() - at < 2 || text[at] != '\\' || text[at + 1] != 'u') return false;
                    const int low = hexQuad(text, at + 2);
                    if (low < 0xDC00 || low > 0xDFFF) return false;
                    at += 6;
                }
                continue;
            }
            if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) return false;
            ++at;
            continue;
        }
        if (c >= 0x80) {
            const std::size_t length = utf8Sequence(text, at);
            if (length == 0) return false;
            at += length;
            continue;
        }
        ++at;
    }
    return false;
}

// A number in the JSON grammar, as the parser would hold it.
struct Number {
    enum class Kind { unsigned_, integer, fractional } kind = Kind::unsigned_;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double d = 0;
};

// Whether a number written with these digits, whose conversion fell out of
// a double's range, is too large (else too small). Its leading digit stands
// at the power of ten the digits before the point and the exponent put it
// at: positive for an overflow, negative for an underflow, far from zero
// either way.
bool tooLarge(std::string_view whole, std::string_view fraction, bool exponentNegative, std::string_view exponent)
{
    // Beyond any text's length: no sum below can overflow.
    constexpr std::int64_t far = std::int64_t(1) << 52;
    std::int64_t power = 0;
    for (const char c : exponent) power = std::min(far, power * 10 + (c - '0'));
    if (exponentNegative) power = -power;
    if (whole != "0") return power + std::int64_t(whole.size()) > 0;
    const std::size_t leading = fraction.find_first_not_of('0');
    return power - std::int64_t(leading == std::string_view::npos ? fraction.size() : leading) > 0;
}

// Scans a number at `at` and converts it as the parser does; nothing when
// the grammar refuses it, or the parser does (a value too large for a
// double). One too small for a double is zero to the parser, of its sign.
std::optional<Number> scanNumber(std::string_view text, std::size_t& at)
{
    const std::size_t start = at;
    const bool negative = at < text.size() && text[at] == '-';
    if (negative) ++at;
    if (at >= text.size() || !isDigit(text[at])) return std::nullopt;
    Number n;
    bool overflow = false;
    const std::size_t wholeStart = at;
    if (text[at] == '0') {
        ++at;
    } else {
        while (at < text.size() && isDigit(text[at])) {
            const auto digit = std::uint64_t(text[at] - '0');
            if (n.u > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) overflow = true;
            n.u = n.u * 10 + digit;
            ++at;
        }
    }
    const std::string_view whole = text.substr(wholeStart, at - wholeStart);
    std::string_view fraction, exponent;
    bool exponentNegative = false;
    bool fractional = false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (at >= text.size() || !isDigit(text[at])) return std::nullopt;
        const std::size_t from = at;
        while (at < text.size() && isDigit(text[at])) ++at;
        fraction = text.substr(from, at - from);
        fractional = true;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) exponentNegative = text[at++] == '-';
        if (at >= text.size() || !isDigit(text[at])) return std::nullopt;
        const std::size_t from = at;
        while (at < text.size() && isDigit(text[at])) ++at;
        exponent = text.substr(from, at - from);
        fractional = true;
    }
    if (!fractional && !overflow) {
        if (!negative) return n;
        // The parser holds a negative integer as a signed one when it fits.
        if (n.u <= std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1) {
            n.kind = Number::Kind::integer;
            n.i = n.u == 0 ? 0 : std::int64_t(0 - n.u);
            return n;
        }
    }
    n.kind = Number::Kind::fractional;
    const auto [end, ec] = std::from_chars(text.data() + start, text.data() + at, n.d);
    if (ec == std::errc::result_out_of_range && end == text.data() + at
        && !tooLarge(whole, fraction, exponentNegative, exponent)) {
        n.d = negative ? -0.0 : 0.0;
        return n;
    }
    if (ec != std::errc() || end != text.data() + at || !std::isfinite(n.d)) return std::nullopt;
    return n;
}

// The entry as T, when JsonCodec<T> takes it (the same rules).
template <class T> std::optional<T> integerOf(const Number& n)
{
    switch (n.kind) {
    case Number::Kind::unsigned_:
        if (n.u > std::uint64_t(std::numeric_limits<T>::max())) return std::nullopt;
        return T(n.u);
    case Number::Kind::integer:
        if (!std::in_range<T>(n.i)) return std::nullopt;
        return T(n.i);
    case Number::Kind::fractional:
        if (!std::isfinite(n.d) || std::trunc(n.d) != n.d) return std::nullopt;
        if (n.d < double(std::numeric_limits<T>::min()) || n.d > double(std::numeric_limits<T>::max()))
            return std::nullopt;
        return T(n.d);
    }
    return std::nullopt;
}

Json jsonOf(const Number& n)
{
    switch (n.kind) {
    case Number::Kind::unsigned_:
        return Json(n.u);
    case Number::Kind::integer:
        return Json(n.i);
    case Number::Kind::fractional:
        break;
    }
    return Json(n.d);
}

// A value of the same kind as the one at `at`, for the codec's message.
Json standInFor(char first)
{
    switch (first) {
    case '"':
        return Json(std::string());
    case '[':
        return Json::array();
    case '{':
        return Json::object();
    case 'n':
        return Json(nullptr);
    default:
        return Json(first == 't');
    }
}

// Walks the entries of the array at `at`, handing each number taken to
// `take` (index, value); the first refused entry goes to `refused`. When
// the text is refused, `at` is left where an entry begins from which the
// parser, given a '[' before it, meets the fault as it does in the whole
// list: the entry the fault follows, or the one before the value that
// holds it (a "[" alone would take the "]" of "[1,]"). At the '[' when
// there is no list to open.
template <class T, class Take, class Refuse>
bool walkEntries(std::string_view text, std::size_t& at, int levels, Take&& take, Refuse&& refused)
{
    if (at >= text.size() || text[at] != '[' || levels < 1) return false;
    ++at;
    skipSpace(text, at);
    if (at < text.size() && text[at] == ']') {
        ++at;
        return true;
    }
    std::size_t entry = at, previous = at;
    // A fault where a value should be, and one after a value.
    const auto stop = [&] {
        at = previous;
        return false;
    };
    const auto stopAfter = [&] {
        at = entry;
        return false;
    };
    for (std::size_t index = 0;; ++index) {
        previous = entry;
        entry = at;
        if (at >= text.size()) return stop();
        const char c = text[at];
        // The common case first: a few plain digits.
        bool taken = false;
        if (isDigit(c) && sizeof(T) < 8) {
            std::uint64_t value = std::uint64_t(c - '0');
            std::size_t end = at + 1;
            // No digit may follow a leading zero.
            while (c != '0' && end < text.size() && end - at < 11 && isDigit(text[end]))
                value = value * 10 + std::uint64_t(text[end++] - '0');
            // A whole number written with a fraction of zeros ("8.0"), as
            // older writers did: the same value (exact for these types).
            if (end + 1 < text.size() && text[end] == '.' && text[end + 1] == '0') {
                std::size_t zeros = end + 1;
                while (zeros < text.size() && text[zeros] == '0') ++zeros;
                if (zeros < text.size() && text[zeros] != 'e' && text[zeros] != 'E' && !isDigit(text[zeros]))
                    end = zeros;
            }
            if (end < text.size() && (text[end] == ',' || text[end] == ']' || isSpace(text[end]))
                && value <= std::uint64_t(std::numeric_limits<T>::max())) {
                take(index, T(value));
                at = end;
                taken = true;
            }
        }
        if (taken) {
        } else if (c == '-' || isDigit(c)) {
            const auto number = scanNumber(text, at);
            if (!number) return stop();
            if (const auto value = integerOf<T>(*number))
                take(index, *value);
            else
                refused(index, jsonOf(*number));
        } else {
            if (!skipValue(text, at, levels - 1)) return stop();
            refused(index, standInFor(c));
        }
        skipSpace(text, at);
        if (at >= text.size() || (text[at] != ']' && text[at] != ',')) return stopAfter();
        if (text[at++] == ']') return true;
        skipSpace(text, at);
    }
}

bool skipEntry(std::string_view text, std::size_t& at, int levels);

// Past a run of whole numbers of a few digits each followed at once by a
// comma ("0,0,0,"), the bulk of older writers' lists: no conversion is
// needed to know them valid. Stops at the first entry of any other form.
void skipPlainRun(std::string_view text, std::size_t& at)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin + at;
    for (;;) {
        const char* q = p;
        if (q == end || !isDigit(*q)) break;
        if (*q++ != '0')
            while (q != end && q - p < 19 && isDigit(*q)) ++q;
        if (q == end || *q != ',') break;
        p = q + 1;
    }
    at = std::size_t(p - begin);
}

// The entries of the array or object whose bracket is at `at`, in the JSON
// grammar: `key` takes an object's key from its quote and `entry` a value
// from its first byte, each false to refuse it; `at` ends past the closing
// bracket. False where the text is refused (`at` is then anywhere).
template <class Key, class Entry> bool walkContainer(std::string_view text, std::size_t& at, Key&& key, Entry&& entry)
{
    const char close = text[at] == '[' ? ']' : '}';
    ++at;
    skipSpace(text, at);
    if (at < text.size() && text[at] == close) {
        ++at;
        return true;
    }
    for (;;) {
        if (close == '}') {
            if (at >= text.size() || text[at] != '"' || !key()) return false;
            skipSpace(text, at);
            if (at >= text.size() || text[at] != ':') return false;
            ++at;
            skipSpace(text, at);
        }
        if (!entry()) return false;
        skipSpace(text, at);
        if (at >= text.size()) return false;
        if (text[at] == close) {
            ++at;
            return true;
        }
        if (text[at] != ',') return false;
        ++at;
        skipSpace(text, at);
    }
}

// The most keys an object built straight from its text may have: each new
// key is looked for among those before it.
constexpr std::size_t maxPlainObjectKeys = 64;

// The value at `at` (not at a space) built as the parser builds it, while
// its strings hold no escapes and its objects no repeated key; nothing at
// anything else, and `at` is then anywhere.
std::optional<Json> buildPlain(std::string_view text, std::size_t& at, int levels)
{
    if (at >= text.size()) return std::nullopt;
    const auto plainString = [&]() -> std::optional<std::string> {
        const std::size_t from = at + 1;
        if (!skipString(text, at)) return std::nullopt;
        const std::string_view inside = text.substr(from, at - 1 - from);
        if (inside.find('\\') != std::string_view::npos) return std::nullopt;
        return std::string(inside);
    };
    switch (const char c = text[at]) {
    case '"': {
        auto value = plainString();
        if (!value) return std::nullopt;
        return Json(std::move(*value));
    }
    case 't':
    case 'f':
    case 'n': {
        const std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : "null";
        if (text.substr(at, word.size()) != word) return std::nullopt;
        at += word.size();
        return c == 'n' ? Json(nullptr) : Json(c == 't');
    }
    case '[':
    case '{': {
        if (levels < 1) return std::nullopt;
        const bool isObject = c == '{';
        Json value = isObject ? Json::object() : Json::array();
        std::string key;
        const auto takeKey = [&] {
            auto read = plainString();
            if (!read || value.size() >= maxPlainObjectKeys || value.contains(*read)) return false;
            key = std::move(*read);
            return true;
        };
        const auto takeEntry = [&] {
            auto entry = buildPlain(text, at, levels - 1);
            if (!entry) return false;
            if (isObject)
                value[std::move(key)] = std::move(*entry);
            else
                value.push_back(std::move(*entry));
            return true;
        };
        if (!walkContainer(text, at, takeKey, takeEntry)) return std::nullopt;
        return value;
    }
    default: {
        const auto n = scanNumber(text, at);
        if (!n) return std::nullopt;
        return jsonOf(*n);
    }
    }
}

} // namespace

bool skipValue(std::string_view text, std::size_t& at, int levels)
{
    if (at >= text.size()) return false;
    const char c = text[at];
    switch (c) {
    case '"':
        return skipString(text, at);
    case 't':
    case 'f':
    case 'n': {
        const std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : "null";
        if (text.substr(at, word.size()) != word) return false;
        at += word.size();
        return true;
    }
    case '[':
    case '{': {
        if (levels < 1) return false;
        const bool isArray = c == '[';
        return walkContainer(
            text, at, [&] { return skipString(text, at); },
            [&] {
                if (isArray) {
                    skipPlainRun(text, at);
                    skipSpace(text, at);
                }
                return skipEntry(text, at, levels - 1);
            });
    }
    default:
        return scanNumber(text, at).has_value();
    }
}

namespace {

// An entry of an array or object: a whole number of a few digits (the
// common case, which needs no conversion to be known valid) at once.
bool skipEntry(std::string_view text, std::size_t& at, int levels)
{
    std::size_t end = at;
    while (end < text.size() && end - at < 19 && isDigit(text[end])) ++end;
    const bool plain = end > at && (text[at] != '0' || end == at + 1) && end < text.size()
        && (text[end] == ',' || text[end] == ']' || text[end] == '}' || isSpace(text[end]));
    if (!plain) return skipValue(text, at, levels);
    at = end;
    return true;
}

} // namespace

std::optional<Json> readPlainValue(std::string_view text)
{
    // Far within what the parser's limits let one text hold.
    constexpr std::size_t longestText = std::size_t(16) << 20;
    if (text.size() > longestText) return std::nullopt;
    std::size_t at = 0;
    skipSpace(text, at);
    auto value = buildPlain(text, at, maxJsonDepth);
    if (!value) return std::nullopt;
    skipSpace(text, at);
    if (at != text.size()) return std::nullopt;
    return value;
}

template <class T> std::optional<NumberList> walkNumberList(std::string_view text, std::size_t& at, int levels)
{
    NumberList list;
    const std::size_t open = at;
    std::size_t count = 0;
    const bool walked = walkEntries<T>(
        text, at, levels, [&](std::size_t, T) { ++count; },
        [&](std::size_t index, Json value) {
            ++count;
            if (!list.firstRefused) list.firstRefused.emplace(index, std::move(value));
        });
    if (!walked) return std::nullopt;
    list.items = text.substr(open + 1, at - 1 - (open + 1));
    list.count = count;
    return list;
}

template <class T> void readNumberList(const NumberList& list, T* out, std::size_t count)
{
    // The items again, with their brackets: they were walked whole before.
    const std::string_view text(list.items.data() - 1, list.items.size() + 2);
    std::size_t at = 0;
    walkEntries<T>(
        text, at, maxJsonDepth,
        [&](std::size_t index, T value) {
            if (index < count) out[index] = value;
        },
        [](std::size_t, const Json&) {});
}

template std::optional<NumberList> walkNumberList<std::uint8_t>(std::string_view, std::size_t&, int);
template std::optional<NumberList> walkNumberList<std::uint32_t>(std::string_view, std::size_t&, int);
template std::optional<NumberList> walkNumberList<std::int64_t>(std::string_view, std::size_t&, int);
template void readNumberList<std::uint8_t>(const NumberList&, std::uint8_t*, std::size_t);
template void readNumberList<std::uint32_t>(const NumberList&, std::uint32_t*, std::size_t);
template void readNumberList<std::int64_t>(const NumberList&, std::int64_t*, std::size_t);

} // namespace ferno::jsonText
