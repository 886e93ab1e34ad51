#include "formats/ArtworkCelReader.h"

#include "formats/ArtworkJsonKeys.h"

#include "base/Base64.h"

#include <cstddef>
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
    struct Cut {
        std::size_t begin; // the first character inside the quotes
        std::size_t end;   // the closing quote
    };

    explicit CelScanner(std::string_view text)
        : text_(text)
    {
    }

    // False when the text should be parsed whole.
    bool scan(std::vector<Cut>& cuts, PixelBufferTexts& texts)
    {
        cuts_ = &cuts;
        texts_ = &texts;
        bool sawImage = false;
        return object([&](std::string_view key) {
            if (key != "image") return skipValue();
            if (sawImage) return false; // the parser keeps one of several; leave that to it
            sawImage = true;
            return peek() == '{' ? image() : skipValue();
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

    // An object whose keys have no escapes; onMember reads each value.
    template <class OnMember> bool object(OnMember&& onMember)
    {
        skipSpace();
        if (!eat('{')) return false;
        skipSpace();
        if (eat('}')) return true;
        for (;;) {
            if (peek() != '"') return false;
            const std::size_t start = at_ + 1;
            if (!skipString()) return false;
            const std::string_view key = text_.substr(start, at_ - 1 - start);
            if (key.find('\\') != std::string_view::npos) return false;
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
        bool sawPixels = false, sawTiles = false;
        return object([&](std::string_view key) {
            if (key == "pixelsData") {
                if (sawPixels) return false;
                sawPixels = true;
                if (const auto text = base64String()) {
                    texts_->pixelsData = *text;
                    return true;
                }
                return skipValue();
            }
            if (key == "tilesV2Data") {
                if (sawTiles) return false;
                sawTiles = true;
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
        cuts_->push_back({at_ + 1, end});
        const std::string_view text = text_.substr(at_ + 1, end - at_ - 1);
        at_ = end + 1;
        return text;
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
    std::vector<Cut>* cuts_ = nullptr;
    PixelBufferTexts* texts_ = nullptr;
};

} // namespace

CelText scanCelText(std::string_view text)
{
    CelText out;
    out.text = text;
    out.parsedBytes = text.size();
    std::vector<CelScanner::Cut> cuts;
    if (!CelScanner(text).scan(cuts, out.imageTexts) || cuts.empty()) {
        out.imageTexts = {};
        return out;
    }
    for (const auto& cut : cuts) {
        out.parsedBytes -= cut.end - cut.begin;
        out.cuts.emplace_back(cut.begin, cut.end);
    }
    out.setAside = true;
    return out;
}

void reduceCelText(CelText& text)
{
    if (!text.setAside || !text.reduced.empty()) return;
    text.reduced.reserve(text.parsedBytes);
    std::size_t from = 0;
    for (const auto& [begin, end] : text.cuts) {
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
    try {
        out.json = parseJsonKeeping(text.reduced, celRecordJsonKeys(), limits);
    } catch (const JsonError&) {
        // The error as the whole text gives it, with the positions in that text.
        (void)parseJsonKeeping(text.text, celRecordJsonKeys(), limits);
        throw;
    }
    return out;
}

void CelPictureScan::feed(std::string_view piece)
{
    for (const char c : piece) {
        if (done()) return;
        ++walked_;
        step(c);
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

} // namespace ferno::artworkFileFormat
