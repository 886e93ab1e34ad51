#pragma once

// The text of a text layer. Until the text subsystem gives it fields, it is
// kept as the JSON object it was read from, untouched and in its key order.

#include "base/Json.h"

namespace ferno {

struct TextContent {
    Json object = Json::object();
    friend bool operator==(const TextContent&, const TextContent&) = default;
};

template <> struct JsonCodec<TextContent> {
    static TextContent read(const Json& j, const std::string& path)
    {
        if (!j.is_object()) throwJsonType(path, "an object", j);
        return TextContent {j};
    }
    static Json write(const TextContent& t) { return t.object; }
};

} // namespace ferno
