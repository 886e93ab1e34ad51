#pragma once

// The JSON text of one cel, parsed without copying its picture's Base64
// texts into the JSON value: they are nearly all of a file's bytes, and the
// picture's reader decodes them straight from the text into tiles.

#include "base/Json.h"
#include "model/PixelBufferReading.h"

#include <optional>
#include <string>
#include <string_view>

namespace ferno::artworkFileFormat {

struct CelJson {
    // The cel's keyed form; where `imageTexts` holds a text, the value at its
    // place is an empty string standing in for it.
    Json json;
    // Views into the text given to parseCelJson, which must outlive them.
    PixelBufferTexts imageTexts;
};

// A cel's text with its picture's Base64 texts set aside: what the JSON
// parser will be given, known before anything is built.
struct CelText {
    std::string_view text;
    // The text without the set-aside characters, when any were set aside.
    std::string reduced;
    bool setAside = false;
    PixelBufferTexts imageTexts;

    std::string_view parsed() const { return setAside ? std::string_view(reduced) : text; }
};

CelText prepareCelText(std::string_view text);
CelJson parseCelJson(const CelText& text, const JsonLimits& limits);

// Parses as parseJson does, with the same checks and errors, keeping only
// a cel's own members at its top level (see celRecordJsonKeys). Only texts
// made of Base64 characters alone are set aside (any other string is left
// to the JSON parser), and a text whose layout is unusual (duplicate or
// escaped keys at the levels looked at) is parsed whole.
CelJson parseCelJson(std::string_view text, const JsonLimits& limits = {});

// The text of one member's value in the outermost object of a text, found by
// walking its structure only (the other members are passed over, not
// checked); nothing when the key is absent, the text is no object, or its
// layout is unusual (escaped keys).
std::optional<std::string_view> outermostMember(std::string_view text, std::string_view key);

} // namespace ferno::artworkFileFormat
