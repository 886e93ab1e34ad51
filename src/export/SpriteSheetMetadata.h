#pragma once

// The JSON description written beside a sprite sheet: where each frame lies
// in the sheet, how it was trimmed and how long it shows, the artwork's
// cycles as frame tags and its slices.

#include "base/Json.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ferno {

struct SpriteSheetMetadata {
    struct Rect {
        std::int64_t x = 0, y = 0, w = 0, h = 0;
        friend bool operator==(const Rect&, const Rect&) = default;
    };
    struct Size {
        std::int64_t w = 0, h = 0;
        friend bool operator==(const Size&, const Size&) = default;
    };
    struct Point {
        std::int64_t x = 0, y = 0;
        friend bool operator==(const Point&, const Point&) = default;
    };
    struct FrameData {
        Rect frame;
        bool rotated = false;
        bool trimmed = false;
        Rect spriteSourceSize;
        Size sourceSize;
        std::int64_t duration = 0;
        friend bool operator==(const FrameData&, const FrameData&) = default;
    };
    struct FrameEntry {
        std::string filename;
        FrameData data;
        friend bool operator==(const FrameEntry&, const FrameEntry&) = default;
    };
    // The hash form (file name to frame) or the array form (frames in order).
    using FrameContainer = std::variant<std::map<std::string, FrameData>, std::vector<FrameEntry>>;
    struct FrameTag {
        std::string name;
        std::int64_t from = 0;
        std::int64_t to = 0;
        std::string direction;
        friend bool operator==(const FrameTag&, const FrameTag&) = default;
    };
    struct SliceKey {
        std::int64_t frame = 0;
        Rect bounds;
        std::optional<Point> pivot;
        std::optional<Rect> center;
        friend bool operator==(const SliceKey&, const SliceKey&) = default;
    };
    struct SliceMeta {
        std::string name;
        std::string color; // "#rrggbbaa"
        std::vector<SliceKey> keys;
        friend bool operator==(const SliceMeta&, const SliceMeta&) = default;
    };
    struct MetaInfo {
        std::string app;
        std::string version;
        std::optional<std::string> image;
        std::string format;
        Size size;
        std::string scale;
        std::optional<std::vector<FrameTag>> frameTags;
        std::optional<std::vector<SliceMeta>> slices;
        friend bool operator==(const MetaInfo&, const MetaInfo&) = default;
    };

    FrameContainer frames;
    MetaInfo meta;
    friend bool operator==(const SpriteSheetMetadata&, const SpriteSheetMetadata&) = default;
};

// The identification every sheet description carries.
inline constexpr const char* spriteSheetMetadataApp = "https://ferno.app/";
inline constexpr const char* spriteSheetMetadataVersion = "1.0-ferno";

// The file text: indented, the members of every object sorted by name, and
// every "/" inside a string written as "\/".
std::string spriteSheetMetadataText(const SpriteSheetMetadata& metadata);

template <> struct JsonCodec<SpriteSheetMetadata> {
    // "frames" is read as the hash form first, then as the array form; when
    // both fail, the array form's error is reported.
    static SpriteSheetMetadata read(const Json& j, const std::string& path);
    static Json write(const SpriteSheetMetadata& m);
};

} // namespace ferno
