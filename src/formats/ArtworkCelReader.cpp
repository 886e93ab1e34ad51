#include "formats/ArtworkCelReader.h"

#include "formats/ArtworkJsonKeys.h"

#include "base/Base64.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace ferno::artworkFileFormat {

namespace {

// Finds the picture's Base64 strings by walking the structure of the text
// just far enough. It never decides whether the text is valid JSON: any
// doubt ends the walk and the whole text goes to the JSON parser, which
// also checks everything the walk kept (all but the set-aside characters).
class CelScanner {
public:
    explicit CelScanner(std::string_view text)
        : text_(text)
    {
    }

    // False when the text should be parsed whole.
    bool scan(CelText& out)
    {
        out_ = &out;
        texts_ = &out.imageTexts;
        const auto& celKeys = *celRecordJsonKeys().rootKeys;
        return object([&](std::string_view key) {
            if (key == "image") {
                // The parser keeps the last of repeated pictures: so does the walk.
                out.imageTexts = {};
                return peek() == '{' ? image() : skipValue();
            }
            if (key == "tilemapGrid") return numberList<std::uint32_t>(out.tilemapGrid, 1);
            if (key == "effects") return skipValue();
            const auto known = celKeys.find(key);
            if (known == celKeys.end()) return passOver(1);
            return smallMember(*known);
        });
    }

    // The text of the value of `key` among the members of the outermost
    // object (the last one, as the parser keeps); nothing when the key is
    // absent or the layout is unusual.
    std::optional<std::string_view> member(std::string_view wanted)
    {
        std::optional<std::string_view> found;
        const bool walked = object([&](std::string_view key) {
            const std::size_t start = at_;
            if (!skipValue()) return false;
            if (key == wanted) found = text_.substr(start, at_ - start);
            return true;
        });
        if (!walked) return std::nullopt;
        return found;
    }

private:
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void skipSpace()
    {
        while (at_ < text_.size()
            && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    bool eat(char c)
    {
        if (peek() != c) return false;
        ++at_;
        return true;
    }

    // An object; onMember reads each value, given its key with escapes
    // undone (a key whose escapes the parser would refuse ends the walk).
    template <class OnMember> bool object(OnMember&& onMember)
    {
        skipSpace();
        if (!eat('{')) return false;
        skipSpace();
        if (eat('}')) return true;
        std::string unescaped;
        for (;;) {
            if (peek() != '"') return false;
            const std::size_t start = at_ + 1;
            if (!skipString()) return false;
            std::string_view key = text_.substr(start, at_ - 1 - start);
            if (key.find('\\') != std::string_view::npos) {
                if (!unescape(key, unescaped)) return false;
                key = unescaped;
            }
            skipSpace();
            if (!eat(':')) return false;
            skipSpace();
            if (!onMember(key)) return false;
            skipSpace();
            if (eat(',')) {
                skipSpace();
                continue;
            }
            return eat('}');
        }
    }

    bool image()
    {
        return object([&](std::string_view key) {
            if (key == "pixels") return numberList<std::uint8_t>(texts_->pixels, 2);
            if (key == "pixelIndices") return numberList<std::uint8_t>(texts_->pixelIndices, 2);
            if (key == "width" || key == "height") return smallMember(key == "width" ? "width" : "height");
            if (key != "pixelsData" && key != "tilesV2Data" && key != "tilesV2Indices" && key != "pixelIndicesData"
                && key != "pixelIndicesWideData")
                return passOver(2);
            // Of repeated members the last holds, as the parser keeps.
            if (key == "pixelsData") {
                texts_->pixelsData.reset();
                if (const auto text = base64String()) {
                    texts_->pixelsData = *text;
                    return true;
                }
                return skipValue();
            }
            if (key == "tilesV2Data") {
                texts_->tilesV2Data.clear();
                return peek() == '[' ? tileList() : skipValue();
            }
            return skipValue();
        });
    }

    bool tileList()
    {
        eat('[');
        skipSpace();
        if (eat(']')) return true;
        for (std::size_t k = 0;; ++k) {
            if (const auto text = base64String()) {
                texts_->tilesV2Data.resize(k + 1);
                texts_->tilesV2Data[k] = *text;
            } else if (!skipValue()) {
                return false;
            }
            skipSpace();
            if (eat(',')) {
                skipSpace();
                continue;
            }
            return eat(']');
        }
    }

    // A string of Base64 characters alone, set aside; nothing (and the
    // position unchanged) for any other value.
    std::optional<std::string_view> base64String()
    {
        if (peek() != '"') return std::nullopt;
        const std::size_t end = at_ + 1 + base64::alphabetRun(text_.substr(at_ + 1));
        if (end >= text_.size() || text_[end] != '"') return std::nullopt;
        out_->cuts.push_back({at_ + 1, end, true});
        const std::string_view text = text_.substr(at_ + 1, end - at_ - 1);
        at_ = end + 1;
        return text;
    }

    // A list of numbers of the member at `depth` (1 for the cel's own),
    // walked and set aside; any other value is left to the parser. The last
    // of repeated members holds, as the parser keeps the last value. A list
    // the parser refuses ends the walk with its entries before the fault
    // set aside, so that the parser meets the fault at once instead of
    // building millions of values first.
    template <class T> bool numberList(std::optional<jsonText::NumberList>& list, int depth)
    {
        list.reset();
        if (peek() != '[') return skipValue();
        std::size_t at = at_;
        auto walked = jsonText::walkNumberList<T>(text_, at, maxJsonDepth - depth);
        if (!walked) {
            if (at > at_ + 1) out_->cuts.push_back({at_ + 1, at, false});
            out_->refusedList = true;
            return false;
        }
        if (walked->items.size() > 0) out_->cuts.push_back({at_ + 1, at - 1, false});
        list = std::move(walked);
        at_ = at;
        return true;
    }

    // A member no reader looks at: walked past and, once known to be valid
    // and when long, left out of the text the parser is given.
    bool passOver(int depth)
    {
        std::size_t at = at_;
        if (!jsonText::skipValue(text_, at, maxJsonDepth - depth)) return skipValue();
        constexpr std::size_t worthCutting = 256;
        if (at - at_ > worthCutting) {
            const char first = text_[at_];
            if (first == '[' || first == '{' || first == '"') {
                out_->cuts.push_back({at_ + 1, at - 1, first == '"'});
            } else if ((first == '-' || (first >= '0' && first <= '9')) && at < text_.size()
                && std::string_view(",}] \t\n\r").find(text_[at]) != std::string_view::npos) {
                // A number keeps its first digit: still a number, and short
                // (and ended where it was, so nothing after it joins it).
                const std::size_t digit = at_ + (first == '-' ? 1 : 0);
                out_->cuts.push_back({digit + 1, at, true});
            }
        }
        at_ = at;
        return true;
    }

    // A member of one small value: its length is noted for the reader's bounds.
    bool smallMember(std::string_view key)
    {
        const std::size_t start = at_;
        if (!skipValue()) return false;
        if (at_ - start > out_->longestSmallMember.bytes) out_->longestSmallMember = {key, at_ - start};
        return true;
    }

    // A key's characters with its escapes undone, as the parser reads them.
    static bool unescape(std::string_view raw, std::string& out)
    {
        out.clear();
        const auto hex = [&](std::size_t at) -> long {
            if (raw.size() - at < 4) return -1;
            long value = 0;
            for (std::size_t i = at; i < at + 4; ++i) {
                const char c = raw[i];
                const int digit = c >= '0' && c <= '9' ? c - '0'
                    : c >= 'a' && c <= 'f'             ? c - 'a' + 10
                    : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                                       : -1;
                if (digit < 0) return -1;
                value = value * 16 + digit;
            }
            return value;
        };
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\') {
                out += raw[i];
                continue;
            }
            if (++i >= raw.size()) return false;
            const char e = raw[i];
            const std::string_view plain = "\"\\/bfnrt";
            const std::string_view meant = "\"\\/\b\f\n\r\t";
            if (const auto k = plain.find(e); k != std::string_view::npos) {
                out += meant[k];
                continue;
            }
            if (e != 'u') return false;
            long code = hex(i + 1);
            i += 4;
            if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF)) return false;
            if (code >= 0xD800 && code <= 0xDBFF) {
                if (raw.size() - i < 7 || raw[i + 1] != '\\' || raw[i + 2] != 'u') return false;
                const long low = hex(i + 3);
                if (low < 0xDC00 || low > 0xDFFF) return false;
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
            if (code < 0x80) {
                out += char(code);
            } else if (code < 0x800) {
                out += char(0xC0 | (code >> 6));
                out += char(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                out += char(0xE0 | (code >> 12));
                out += char(0x80 | ((code >> 6) & 0x3F));
                out += char(0x80 | (code & 0x3F));
            } else {
                out += char(0xF0 | (code >> 18));
                out += char(0x80 | ((code >> 12) & 0x3F));
                out += char(0x80 | ((code >> 6) & 0x3F));
                out += char(0x80 | (code & 0x3F));
            }
        }
        return true;
    }

    // From an opening quote to past the closing one, escapes skipped.
    bool skipString()
    {
        ++at_;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            if (c == '\\') ++at_;
        }
        return false;
    }

    // Any value: strings, matched brackets (to the parser's depth limit), or
    // a run of other characters (numbers and literals, checked by the parser).
    bool skipValue()
    {
        const char first = peek();
        if (first == '"') return skipString();
        if (first != '{' && first != '[') {
            const std::size_t start = at_;
            while (at_ < text_.size()) {
                const char c = text_[at_];
                if (c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"'
                    || c == '{' || c == '[' || c == ':')
                    break;
                ++at_;
            }
            return at_ > start;
        }
        std::vector<char> open;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '"') {
                if (!skipString()) return false;
                continue;
            }
            ++at_;
            if (c == '{' || c == '[') {
                if (open.size() >= std::size_t(maxJsonDepth)) return false;
                open.push_back(c == '{' ? '}' : ']');
            } else if (c == '}' || c == ']') {
                if (open.empty() || open.back() != c) return false;
                open.pop_back();
                if (open.empty()) return true;
            }
        }
        return false;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    CelText* out_ = nullptr;
    PixelBufferTexts* texts_ = nullptr;
};

} // namespace

namespace {

// Where the last string or number begins in [from, to) of a text that
// begins between values: the parser's "last read" runs from there.
std::size_t lastTokenStart(std::string_view text, std::size_t from, std::size_t to, std::size_t none)
{
    std::size_t last = none;
    for (std::size_t i = from; i < to;) {
        const char c = text[i];
        if (c == '"') {
            last = i++;
            while (i < to && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            last = i++;
            while (i < to && std::string_view("0123456789.eE+-").find(text[i]) != std::string_view::npos) ++i;
        } else {
            ++i;
        }
    }
    return last;
}

// The parser's own rendering of what it last read.
std::string tokenText(std::string_view raw)
{
    std::string out;
    for (const char c : raw) {
        if (static_cast<unsigned char>(c) <= 0x1F) {
            char escaped[9];
            std::snprintf(escaped, sizeof escaped, "<U+%.4X>", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The parser's message for a syntax error in the reduced text, as the whole
// text gives it: the error lies outside the set-aside characters (they are
// valid where they stand), so only its line, column and what it last read
// change. Nothing when the message is not of the form expected.
std::optional<std::string> errorInWholeText(const CelText& text, const std::string& what, std::size_t readReduced)
{
    const std::string_view reduced = text.reduced;
    const std::size_t lineAt = what.find(" at line ");
    const std::size_t columnAt = what.find(", column ", lineAt);
    const std::size_t colon = what.find(':', columnAt);
    if (lineAt == std::string::npos || columnAt == std::string::npos || colon == std::string::npos) return std::nullopt;
    std::size_t lines = 0, column = 0;
    try {
        lines = std::stoul(what.substr(lineAt + 9, columnAt - lineAt - 9)) - 1;
        column = std::stoul(what.substr(columnAt + 9, colon - columnAt - 9));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (column > readReduced) return std::nullopt;

    // Where each cut stands in the reduced text: before its character `at`.
    struct Placed {
        std::size_t at;
        const CelText::Cut* cut;
    };
    std::vector<Placed> placed;
    std::size_t removed = 0;
    for (const auto& cut : text.cuts) {
        placed.push_back({cut.begin - removed, &cut});
        removed += cut.end - cut.begin;
    }
    const auto toWhole = [&](std::size_t at) {
        std::size_t whole = at;
        for (const Placed& p : placed)
            if (p.at <= at) whole += p.cut->end - p.cut->begin;
        return whole;
    };

    // The line and column in the whole text: cuts before the error add their
    // lines, and those on the error's line their characters.
    const std::size_t lineStart = readReduced - column;
    std::size_t wholeColumn = 0, previous = lineStart;
    std::size_t removedBefore = 0;
    for (const Placed& p : placed) {
        if (p.at >= readReduced) break;
        const std::string_view cut = text.text.substr(p.cut->begin, p.cut->end - p.cut->begin);
        const auto newlines = std::size_t(std::count(cut.begin(), cut.end(), '\n'));
        lines += newlines;
        removedBefore += cut.size();
        if (p.at < lineStart) continue;
        wholeColumn += p.at - previous;
        wholeColumn = newlines ? cut.size() - (cut.rfind('\n') + 1) : wholeColumn + cut.size();
        previous = p.at;
    }
    wholeColumn += readReduced - previous;
    const std::size_t readWhole = readReduced + removedBefore;
    std::string result = what.substr(0, lineAt) + " at line " + std::to_string(lines + 1) + ", column "
        + std::to_string(wholeColumn) + what.substr(colon);

    constexpr std::string_view lastRead = "; last read: '";
    if (result.find(lastRead) == std::string::npos) return result;
    const std::size_t endReduced = std::min(readReduced, reduced.size());
    const std::size_t startReduced = lastTokenStart(reduced, 0, endReduced, 0);
    const std::string before
        = std::string(lastRead) + tokenText(reduced.substr(startReduced, endReduced - startReduced)) + "'";
    const std::size_t beforeAt = result.find(before);
    if (beforeAt == std::string::npos) return std::nullopt;
    // What was read from there; a string or number inside the entries cut
    // out since then begins it instead.
    std::size_t startWhole = toWhole(startReduced);
    for (auto p = placed.rbegin(); p != placed.rend(); ++p) {
        if (p->at >= readReduced || p->at <= startReduced) continue;
        if (p->cut->withinToken) break;
        const std::size_t inside = lastTokenStart(text.text, p->cut->begin, p->cut->end, std::string_view::npos);
        if (inside != std::string_view::npos) {
            startWhole = inside;
            break;
        }
    }
    const std::size_t endWhole = std::min(readWhole, text.text.size());
    result.replace(beforeAt, before.size(),
        std::string(lastRead) + tokenText(text.text.substr(startWhole, endWhole - startWhole)) + "'");
    return result;
}

} // namespace

CelText scanCelText(std::string_view text)
{
    CelText out;
    out.text = text;
    out.parsedBytes = text.size();
    const bool walked = CelScanner(text).scan(out);
    if (out.cuts.empty()) {
        const CelMemberLength longest = out.longestSmallMember;
        out = CelText {};
        out.text = text;
        out.parsedBytes = text.size();
        out.longestSmallMember = longest;
        return out;
    }
    if (!walked) {
        // The cuts made so far are valid values where they stand; the text
        // is expected to fail past them, and fails at once without them.
        out.imageTexts = {};
        out.tilemapGrid.reset();
        out.walkedWhole = false;
    }
    for (const auto& cut : out.cuts) out.parsedBytes -= cut.end - cut.begin;
    out.setAside = true;
    return out;
}

void reduceCelText(CelText& text)
{
    if (!text.setAside || !text.reduced.empty()) return;
    text.reduced.reserve(text.parsedBytes);
    std::size_t from = 0;
    for (const auto& [begin, end, withinToken] : text.cuts) {
        text.reduced.append(text.text.substr(from, begin - from));
        from = end;
    }
    text.reduced.append(text.text.substr(from));
}

CelText prepareCelText(std::string_view text)
{
    CelText out = scanCelText(text);
    reduceCelText(out);
    return out;
}

CelJson parseCelJson(const CelText& text, const JsonLimits& limits)
{
    CelJson out;
    out.imageTexts = text.imageTexts;
    if (!text.setAside) {
        out.json = parseJsonKeeping(text.text, celRecordJsonKeys(), limits);
        return out;
    }
    out.tilemapGrid = text.tilemapGrid;
    std::size_t syntaxByte = 0;
    try {
        out.json = parseJsonKeeping(text.reduced, celRecordJsonKeys(), limits, syntaxByte);
    } catch (const JsonError& e) {
        // A syntax error as the whole text gives it, with the positions in that text.
        if (syntaxByte == 0) throw;
        // A number too large for a double is named by its text alone, which
        // stands whole in both texts.
        if (std::string_view(e.what()).find(" at line ") == std::string_view::npos) throw;
        if (auto what = errorInWholeText(text, e.what(), syntaxByte)) throw JsonError("", *what);
        (void)parseJsonKeeping(text.text, celRecordJsonKeys(), limits);
        throw;
    }
    // A list the walk refused is never built whole, even should the parser
    // take what is left of it.
    if (text.refusedList) throw JsonError("", "invalid JSON: a list of numbers in the cel cannot be read");
    // A text the walk could not follow that parses after all is read whole.
    if (!text.walkedWhole) out.json = parseJsonKeeping(text.text, celRecordJsonKeys(), limits);
    return out;
}

void CelPictureScan::feed(std::string_view piece)
{
    std::size_t i = 0;
    while (i < piece.size() && !done()) {
        // Inside a value the walk does not look into, only quotes and
        // brackets count (and, in a string, its escapes): passed over at once.
        const bool keyLevel = depth_ == 1 || (depth_ == 2 && inImage_);
        if (state_ == State::running && !keyLevel && !readingNumber_) {
            const std::size_t from = i;
            if (inString_) {
                if (!escaped_)
                    while (i < piece.size() && piece[i] != '"' && piece[i] != '\\') ++i;
            } else {
                while (i < piece.size() && piece[i] != '"' && piece[i] != '[' && piece[i] != ']' && piece[i] != '{'
                    && piece[i] != '}')
                    ++i;
            }
            walked_ += i - from;
            if (i >= piece.size()) return;
        }
        ++walked_;
        step(piece[i++]);
    }
}

std::optional<std::pair<std::int64_t, std::int64_t>> CelPictureScan::sides() const
{
    if (state_ != State::found) return std::nullopt;
    return std::pair {*width_, *height_};
}

void CelPictureScan::endNumber()
{
    readingNumber_ = false;
    // Whole numbers of a few digits only; anything else is left to the reader.
    std::int64_t value = 0;
    bool whole = !number_.empty() && number_.size() <= 9;
    for (const char d : number_) whole = whole && d >= '0' && d <= '9';
    if (!whole) {
        state_ = State::stopped;
        return;
    }
    for (const char d : number_) value = value * 10 + (d - '0');
    (lastKey_ == "width" ? width_ : height_) = value;
    if (width_ && height_) state_ = State::found;
}

void CelPictureScan::step(char c)
{
    if (state_ == State::start) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return;
        if (c != '{') {
            state_ = State::stopped;
            return;
        }
        state_ = State::running;
        depth_ = 1;
        expectKey_ = true;
        return;
    }
    if (inString_) {
        if (escaped_) {
            escaped_ = false;
            // An escaped key is unusual: leave it to the reader.
            if (readingKey_) state_ = State::stopped;
        } else if (c == '\\') {
            escaped_ = true;
        } else if (c == '"') {
            inString_ = false;
            if (readingKey_) {
                readingKey_ = false;
                lastKey_ = key_;
            }
        } else if (readingKey_ && key_.size() < 16) {
            key_ += c;
        }
        return;
    }
    if (readingNumber_) {
        if (number_.empty() && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) return;
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E') {
            number_ += c;
            return;
        }
        endNumber();
        if (done()) return;
    }
    const bool keyLevel = depth_ == 1 || (depth_ == 2 && inImage_);
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
        return;
    case '"':
        inString_ = true;
        if (keyLevel && expectKey_) {
            readingKey_ = true;
            expectKey_ = false;
            key_.clear();
        }
        return;
    case ':':
        if (keyLevel && depth_ == 2 && (lastKey_ == "width" || lastKey_ == "height")) {
            readingNumber_ = true;
            number_.clear();
        }
        return;
    case ',':
        if (keyLevel) expectKey_ = true;
        return;
    case '{':
    case '[':
        ++depth_;
        if (depth_ == 2 && c == '{' && lastKey_ == "image") {
            inImage_ = true;
            expectKey_ = true;
        }
        if (depth_ > maxJsonDepth) state_ = State::stopped;
        return;
    case '}':
    case ']':
        --depth_;
        // Past the picture (or the whole cel) without both its sides.
        if (depth_ <= 1 && inImage_) state_ = State::stopped;
        if (depth_ <= 0) state_ = State::stopped;
        return;
    default:
        return;
    }
}

std::optional<std::string_view> outermostMember(std::string_view text, std::string_view key)
{
    return CelScanner(text).member(key);
}

CelJson parseCelJson(std::string_view text, const JsonLimits& limits)
{
    return parseCelJson(prepareCelText(text), limits);
}

Trace readCel(const CelJson& cel, const std::string& path)
{
    return readTrace(cel.json, path, cel.imageTexts, cel.tilemapGrid ? &*cel.tilemapGrid : nullptr);
}

} // namespace ferno::artworkFileFormat
