#pragma once

// The JSON text of one cel, parsed without copying its picture's Base64
// texts into the JSON value: they are nearly all of a file's bytes, and the
// picture's reader decodes them straight from the text into tiles.

#include "base/Json.h"
#include "model/PixelBufferReading.h"
#include "model/Trace.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferno::artworkFileFormat {

struct CelJson {
    // The cel's keyed form; where `imageTexts` holds a text, the value at its
    // place is an empty string standing in for it (an empty array for a list
    // of numbers).
    Json json;
    // Views into the text given to parseCelJson, which must outlive them.
    PixelBufferTexts imageTexts;
    std::optional<jsonText::NumberList> tilemapGrid;
};

// A member of a cel, or of its picture, that holds one small value.
struct CelMemberLength {
    std::string_view key;
    std::size_t bytes = 0;
};

// A cel's text with its picture's Base64 texts set aside: what the JSON
// parser will be given, known before anything is built.
struct CelText {
    std::string_view text;
    // The text without the set-aside characters, when any were set aside
    // (built by reduceCelText).
    std::string reduced;
    bool setAside = false;
    // False when the walk could not follow the text to its end (a text the
    // parser refuses, most likely): the cuts made before stand, so that the
    // parser meets the error at once, and nothing is set aside.
    bool walkedWhole = true;
    // The walk ended at a list of numbers the parser refuses.
    bool refusedList = false;
    PixelBufferTexts imageTexts;
    std::optional<jsonText::NumberList> tilemapGrid;
    // The longest text among the members that hold one small value (the
    // cel's id, position, opacity and the like, the picture's sides).
    CelMemberLength longestSmallMember;
    struct Cut {
        std::size_t begin; // in `text`, [begin, end)
        std::size_t end;
        // Inside one token (a string's characters, a number's tail), not
        // the entries of an array or object.
        bool withinToken;
    };
    std::vector<Cut> cuts;
    // Length of the text the parser will be given.
    std::size_t parsedBytes = 0;

    std::string_view parsed() const { return setAside ? std::string_view(reduced) : text; }
};

// The walk alone: what is set aside and how long the parsed text will be,
// known before the copy without them is made by reduceCelText.
CelText scanCelText(std::string_view text);
void reduceCelText(CelText& text);
CelText prepareCelText(std::string_view text);
CelJson parseCelJson(const CelText& text, const JsonLimits& limits);

// Parses as parseJson does, with the same checks and errors, keeping only
// a cel's own members at its top level (see celRecordJsonKeys). Set aside
// are texts made of Base64 characters alone (any other string is left to
// the JSON parser), the lists of numbers a cel and its picture hold (walked
// and checked, read later straight into their targets), and the members no
// reader looks at (walked past once known to be valid). Of repeated members
// the last holds, as the parser keeps it; a text the walk cannot follow (a
// key with an escape the parser would refuse, say) is parsed whole.
CelJson parseCelJson(std::string_view text, const JsonLimits& limits = {});

// The cel a parsed text holds, its set-aside texts and lists read in place
// of their stand-ins (as readJson<Trace> reads the plain parse).
Trace readCel(const CelJson& cel, const std::string& path = "");

// Finds the sides a cel's picture declares ("width" and "height" of its
// "image") while the cel's text comes in piece by piece, so that a cel can
// be held to what its own picture can need before the rest of it is at
// hand. It walks the structure only, decides nothing about validity, and
// gives up (done, no sides) on anything it does not expect.
class CelPictureScan {
public:
    // Walks on through the next piece of the text.
    void feed(std::string_view piece);
    // Both sides seen, or the walk gave up or passed the picture.
    bool done() const { return state_ == State::found || state_ == State::stopped; }
    std::optional<std::pair<std::int64_t, std::int64_t>> sides() const;
    // Characters walked so far.
    std::size_t walked() const { return walked_; }

private:
    enum class State { start, running, found, stopped };
    void step(char c);
    void endNumber();

    State state_ = State::start;
    std::size_t walked_ = 0;
    int depth_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
    bool inImage_ = false; // within the picture's object, at depth 2
    bool expectKey_ = false;
    bool readingKey_ = false;
    std::string key_;
    std::string lastKey_;
    bool readingNumber_ = false;
    std::string number_;
    std::optional<std::int64_t> width_;
    std::optional<std::int64_t> height_;
};

// The text of one member's value in the outermost object of a text, found by
// walking its structure only (the other members are passed over, not
// checked); nothing when the key is absent, the text is no object, or a key
// holds an escape the parser would refuse.
std::optional<std::string_view> outermostMember(std::string_view text, std::string_view key);

} // namespace ferno::artworkFileFormat
