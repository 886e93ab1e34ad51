#pragma once

// Strict reading and writing of keyed JSON forms.
//
// Reading: a required key that is missing, a value of the wrong JSON type, a
// fractional number where an integer is expected, an integer outside the
// field's range, or an enumeration string outside its table throws
// JsonError naming the key path ("layers[2].opacity"). JSON null counts as
// absent for optional keys; unknown keys are ignored.
// Writing: keys keep insertion order; a NaN or infinite number throws
// instead of being written as null.

#include "base/Base64.h"
#include "base/Uuid.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferno {

using Json = nlohmann::ordered_json;

class JsonError : public std::runtime_error {
public:
    JsonError(std::string path, const std::string& what)
        : std::runtime_error(path.empty() ? what : path + ": " + what), path_(std::move(path)) {}
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Arrays and objects nested deeper than this are refused on reading. Copying,
// comparing and writing a JSON value recurse once per level, so the limit
// keeps every value read from outside far from the end of any thread's stack.
inline constexpr int maxJsonDepth = 256;

// What one parse of outside input may build. A built value takes 16 bytes
// or more however short its text ("0," is two characters), so a small file
// could otherwise ask for memory out of all proportion to its size.
struct JsonLimits {
    // Values of every kind: each number, string, literal, array and object.
    // The longest lists any reader takes are a picture's flat number forms
    // from older writers (4 numbers a pixel, 1 more for an index plane):
    // 2048 x 2048 pixels in them are 20,971,520 values. At some 16 to 48
    // bytes a value, one parse stays near a gigabyte.
    std::size_t maxValues = std::size_t(24) << 20;
    // Memory of the built value as counted: 16 bytes a value, 32 more a key,
    // and the characters of keys and strings. The largest legitimate texts
    // are a picture's Base64 strings, bounded by the artwork stream's 4 GiB.
    std::size_t maxBytes = std::size_t(4) << 30;
    // Distinct keys of one object. The keyed forms have small fixed key
    // sets; the largest maps keyed by data are an effect's keyframes (one
    // per frame, at most 100,000) and a palette's colour names.
    std::size_t maxObjectKeys = std::size_t(1) << 17;
};

// Parses JSON text; syntax errors, nesting deeper than maxJsonDepth and a
// text that would build more than `limits` allow become JsonError, the last
// before the value beyond the limit is built. Objects are built in time
// linear in their keys; a repeated key keeps its first place and the last
// value, as nlohmann's own parser does.
Json parseJson(std::string_view text, const JsonLimits& limits = {});
// Compact text, UTF-8, keys in insertion order.
std::string dumpJson(const Json& value);

std::string jsonTypeName(const Json& value);
[[noreturn]] void throwJsonType(const std::string& path, const char* expected, const Json& got);

// Codec for one value type. Specialise for records: read(json, path), write(value).
template <class T, class = void>
struct JsonCodec;

template <>
struct JsonCodec<bool> {
    static bool read(const Json& j, const std::string& path)
    {
        if (!j.is_boolean()) throwJsonType(path, "a boolean", j);
        return j.get<bool>();
    }
    static Json write(bool v) { return Json(v); }
};

template <class T>
struct JsonCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static T read(const Json& j, const std::string& path)
    {
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) outOfRange(path, j);
            return static_cast<T>(v);
        }
        if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            if (!std::in_range<T>(v)) outOfRange(path, j);
            return static_cast<T>(v);
        }
        if (j.is_number_float()) {
            // Another writer may put 3.0 for 3; a fraction is not an integer.
            const double d = j.get<double>();
            if (!std::isfinite(d) || std::trunc(d) != d) throwJsonType(path, "an integer", j);
            if (d < static_cast<double>(std::numeric_limits<T>::min()) ||
                d > static_cast<double>(std::numeric_limits<T>::max()))
                outOfRange(path, j);
            return static_cast<T>(d);
        }
        throwJsonType(path, "an integer", j);
    }
    static Json write(T v) { return Json(v); }

private:
    [[noreturn]] static void outOfRange(const std::string& path, const Json& j)
    {
        throw JsonError(path, "integer " + j.dump() + " is out of range (" +
                                  std::to_string(std::numeric_limits<T>::min()) + " to " +
                                  std::to_string(std::numeric_limits<T>::max()) + ")");
    }
};

template <class T>
struct JsonCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static T read(const Json& j, const std::string& path)
    {
        if (!j.is_number()) throwJsonType(path, "a number", j);
        const double d = j.get<double>();
        if (!std::isfinite(d)) throw JsonError(path, "number is not finite");
        if constexpr (std::is_same_v<T, float>) {
            if (std::fabs(d) > std::numeric_limits<float>::max())
                throw JsonError(path, "number is out of range");
        }
        return static_cast<T>(d);
    }
    static Json write(T v)
    {
        if (!std::isfinite(v)) throw JsonError("", "cannot write a NaN or infinite number");
        if constexpr (std::is_same_v<T, float>) {
            // A 32-bit value is written as its shortest decimal text (0.8, not
            // 0.800000011920929), as other writers of these forms do.
            char text[32];
            const auto end = std::to_chars(text, text + sizeof text, v).ptr;
            double d = 0;
            std::from_chars(text, end, d);
            return Json(d);
        }
        return Json(static_cast<double>(v));
    }
};

template <>
struct JsonCodec<std::string> {
    static std::string read(const Json& j, const std::string& path)
    {
        if (!j.is_string()) throwJsonType(path, "a string", j);
        return j.get<std::string>();
    }
    static Json write(const std::string& v) { return Json(v); }
};

template <>
struct JsonCodec<Uuid> {
    static Uuid read(const Json& j, const std::string& path);
    static Json write(const Uuid& v) { return Json(v.toString()); }
};

// Byte strings are Base64 text.
struct JsonBytes {
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const JsonBytes&, const JsonBytes&) = default;
};
template <>
struct JsonCodec<JsonBytes> {
    static JsonBytes read(const Json& j, const std::string& path);
    static Json write(const JsonBytes& v) { return Json(base64::encode(v.bytes)); }
};

template <class T>
struct JsonCodec<std::vector<T>> {
    static std::vector<T> read(const Json& j, const std::string& path)
    {
        if (!j.is_array()) throwJsonType(path, "an array", j);
        std::vector<T> out;
        out.reserve(j.size()); // bounded by the parsed document, not by a count field
        for (std::size_t i = 0; i < j.size(); ++i)
            out.push_back(JsonCodec<T>::read(j[i], path + "[" + std::to_string(i) + "]"));
        return out;
    }
    static Json write(const std::vector<T>& v)
    {
        Json out = Json::array();
        for (const auto& item : v) out.push_back(JsonCodec<T>::write(item));
        return out;
    }
};

// Sets are arrays in no fixed order; reading drops repeats.
template <class T>
struct JsonCodec<std::set<T>> {
    static std::set<T> read(const Json& j, const std::string& path)
    {
        if (!j.is_array()) throwJsonType(path, "an array", j);
        std::set<T> out;
        for (std::size_t i = 0; i < j.size(); ++i)
            out.insert(JsonCodec<T>::read(j[i], path + "[" + std::to_string(i) + "]"));
        return out;
    }
    static Json write(const std::set<T>& v)
    {
        Json out = Json::array();
        for (const auto& item : v) out.push_back(JsonCodec<T>::write(item));
        return out;
    }
};

template <class T>
T readJson(const Json& j, const std::string& path = "") { return JsonCodec<T>::read(j, path); }
template <class T>
Json writeJson(const T& v) { return JsonCodec<T>::write(v); }

// Stored enumerations: a table of (value, exact stored string).
template <class E>
struct EnumEntry {
    E value;
    std::string_view text;
};

template <class E, std::size_t N>
E readEnum(const Json& j, const EnumEntry<E> (&table)[N], const std::string& path)
{
    if (!j.is_string()) throwJsonType(path, "a string", j);
    const auto& s = j.get_ref<const std::string&>();
    for (const auto& e : table)
        if (e.text == s) return e.value;
    throw JsonError(path, "unknown value \"" + s + "\"");
}

template <class E, std::size_t N>
std::string_view enumText(E value, const EnumEntry<E> (&table)[N])
{
    for (const auto& e : table)
        if (e.value == value) return e.text;
    throw std::logic_error("enumeration value missing from its table");
}

template <class E, std::size_t N>
std::optional<E> enumFromText(std::string_view text, const EnumEntry<E> (&table)[N])
{
    for (const auto& e : table)
        if (e.text == text) return e.value;
    return std::nullopt;
}

// Reads the keys of one JSON object, tracking the key path for errors.
class JsonObjectReader {
public:
    JsonObjectReader(const Json& object, std::string path = "");

    const std::string& path() const { return path_; }
    std::string pathFor(std::string_view key) const;

    // Present and not null.
    bool has(std::string_view key) const { return find(key) != nullptr; }
    const Json* find(std::string_view key) const;
    const Json& requiredValue(std::string_view key) const;

    template <class T>
    T required(std::string_view key) const
    {
        return JsonCodec<T>::read(requiredValue(key), pathFor(key));
    }
    template <class T>
    std::optional<T> optional(std::string_view key) const
    {
        if (const Json* v = find(key)) return JsonCodec<T>::read(*v, pathFor(key));
        return std::nullopt;
    }
    template <class T>
    T value(std::string_view key, T fallback) const
    {
        if (const Json* v = find(key)) return JsonCodec<T>::read(*v, pathFor(key));
        return fallback;
    }
    template <class E, std::size_t N>
    E requiredEnum(std::string_view key, const EnumEntry<E> (&table)[N]) const
    {
        return readEnum(requiredValue(key), table, pathFor(key));
    }
    template <class E, std::size_t N>
    std::optional<E> optionalEnum(std::string_view key, const EnumEntry<E> (&table)[N]) const
    {
        if (const Json* v = find(key)) return readEnum(*v, table, pathFor(key));
        return std::nullopt;
    }
    // A nested object.
    JsonObjectReader object(std::string_view key) const { return JsonObjectReader(requiredValue(key), pathFor(key)); }

private:
    const Json& object_;
    std::string path_;
};

// Builds one JSON object in insertion order.
class JsonObjectWriter {
public:
    template <class T>
    JsonObjectWriter& set(std::string_view key, const T& value)
    {
        try {
            put(key, JsonCodec<T>::write(value));
        } catch (const JsonError& e) {
            throw JsonError(std::string(key) + (e.path().empty() ? "" : "." + e.path()), stripPath(e));
        }
        return *this;
    }
    template <class T>
    JsonObjectWriter& setOptional(std::string_view key, const std::optional<T>& value)
    {
        if (value) set(key, *value);
        return *this;
    }
    JsonObjectWriter& setJson(std::string_view key, Json value)
    {
        put(key, std::move(value));
        return *this;
    }
    template <class E, std::size_t N>
    JsonObjectWriter& setEnum(std::string_view key, E value, const EnumEntry<E> (&table)[N])
    {
        put(key, Json(std::string(enumText(value, table))));
        return *this;
    }
    Json take() { return std::move(object_); }

private:
    static std::string stripPath(const JsonError& e);
    void put(std::string_view key, Json value);
    Json object_ = Json::object();
};

} // namespace ferno
