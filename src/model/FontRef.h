#pragma once

// How a document names a pixel font: its display name and the SHA-256 of the
// font file ("builtin" for the built-in font). Text runs store it, so it
// lives with the model; the fonts themselves are in src/text.

#include "base/Json.h"

#include <cstddef>
#include <functional>
#include <string>

namespace ferno {

struct FontRef {
    std::string name;
    // 64 lower-case hexadecimal digits, or "builtin".
    std::string checksum;

    friend bool operator==(const FontRef&, const FontRef&) = default;
    friend auto operator<=>(const FontRef&, const FontRef&) = default;
};

template <> struct JsonCodec<FontRef> {
    static FontRef read(const Json& j, const std::string& path)
    {
        JsonObjectReader r(j, path);
        return FontRef {r.required<std::string>("name"), r.required<std::string>("checksum")};
    }
    static Json write(const FontRef& f)
    {
        JsonObjectWriter w;
        w.set("name", f.name).set("checksum", f.checksum);
        return w.take();
    }
};

} // namespace ferno

template <> struct std::hash<ferno::FontRef> {
    std::size_t operator()(const ferno::FontRef& f) const noexcept
    {
        const std::size_t h = std::hash<std::string> {}(f.name);
        return h ^ (std::hash<std::string> {}(f.checksum) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
};
