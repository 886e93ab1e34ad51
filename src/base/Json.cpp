#include "base/Json.h"

#include <cstring>

namespace ferno {

namespace {

// Throws when brackets outside strings nest deeper than maxJsonDepth. Runs
// before the parser so that no value of such depth is ever built; strings
// (most of a document's bytes) are skipped a block at a time.
void checkNesting(std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    int depth = 0;
    while (p < end) {
        const char c = *p++;
        if (c == '"') {
            // To the closing quote: one not preceded by an odd run of backslashes.
            for (;;) {
                const auto* quote = static_cast<const char*>(std::memchr(p, '"', std::size_t(end - p)));
                if (!quote) return; // unterminated: the parser reports it
                const char* back = quote;
                while (back > p && back[-1] == '\\') --back;
                p = quote + 1;
                if ((quote - back) % 2 == 0) break;
            }
        } else if (c == '[' || c == '{') {
            if (++depth > maxJsonDepth)
                throw JsonError("", "invalid JSON: arrays and objects nest deeper than "
                        + std::to_string(maxJsonDepth) + " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

} // namespace

Json parseJson(std::string_view text)
{
    checkNesting(text);
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        throw JsonError("", std::string("invalid JSON: ") + e.what());
    }
}

std::string dumpJson(const Json& value)
{
    try {
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception& e) {
        throw JsonError("", std::string("cannot write JSON: ") + e.what());
    }
}

std::string jsonTypeName(const Json& value)
{
    if (value.is_number_float()) return "a fractional number";
    if (value.is_number()) return "an integer";
    return std::string("a ") + value.type_name();
}

void throwJsonType(const std::string& path, const char* expected, const Json& got)
{
    throw JsonError(path, std::string("expected ") + expected + ", found " + jsonTypeName(got));
}

Uuid JsonCodec<Uuid>::read(const Json& j, const std::string& path)
{
    if (!j.is_string()) throwJsonType(path, "a UUID string", j);
    auto id = Uuid::parse(j.get_ref<const std::string&>());
    if (!id) throw JsonError(path, "not a UUID: \"" + j.get<std::string>() + "\"");
    return *id;
}

JsonBytes JsonCodec<JsonBytes>::read(const Json& j, const std::string& path)
{
    if (!j.is_string()) throwJsonType(path, "Base64 text", j);
    auto bytes = base64::decode(j.get_ref<const std::string&>());
    if (!bytes) throw JsonError(path, "invalid Base64 data");
    return JsonBytes{std::move(*bytes)};
}

JsonObjectReader::JsonObjectReader(const Json& object, std::string path)
    : object_(object), path_(std::move(path))
{
    if (!object_.is_object()) throwJsonType(path_, "an object", object_);
}

std::string JsonObjectReader::pathFor(std::string_view key) const
{
    if (path_.empty()) return std::string(key);
    return path_ + "." + std::string(key);
}

const Json* JsonObjectReader::find(std::string_view key) const
{
    auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) return nullptr;
    return &*it;
}

const Json& JsonObjectReader::requiredValue(std::string_view key) const
{
    const Json* v = find(key);
    if (!v) throw JsonError(pathFor(key), "required key is missing");
    return *v;
}

std::string JsonObjectWriter::stripPath(const JsonError& e)
{
    std::string what = e.what();
    if (!e.path().empty() && what.rfind(e.path() + ": ", 0) == 0) what.erase(0, e.path().size() + 2);
    return what;
}

void JsonObjectWriter::put(std::string_view key, Json value)
{
    object_[std::string(key)] = std::move(value);
}

} // namespace ferno
