#include "base/Json.h"

#include "base/JsonKeyFilter.h"
#include "base/JsonStop.h"

#include <cstring>
#include <functional>
#include <unordered_map>

namespace ferno {

namespace {

thread_local const std::function<bool()>* stopCheck = nullptr;

} // namespace

JsonStopWhen::JsonStopWhen(const std::function<bool()>& stop)
    : outer_(stopCheck)
{
    stopCheck = &stop;
}

JsonStopWhen::~JsonStopWhen()
{
    stopCheck = outer_;
}

const std::function<bool()>* JsonStopWhen::current()
{
    return stopCheck;
}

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

[[noreturn]] void refuse(const std::string& what)
{
    throw JsonError("", "JSON refused: " + what);
}

// Builds the value from the parser's events as nlohmann's own builder does,
// counting what it builds against the limits before building it. Its
// objects find a repeated key through an index of key hashes once they
// have more than a few keys, where the ordered map would scan them all.
class Builder {
public:
    Builder(Json& root, const JsonLimits& limits, const JsonKeyFilter* filter,
        const std::function<void(Json&, std::size_t)>* eachElement = nullptr)
        : root_(root)
        , limits_(limits)
        , filter_(filter)
        , eachElement_(eachElement)
        , stop_(JsonStopWhen::current())
    {
    }

    bool null() { return skipped() || put(nullptr); }
    bool boolean(bool v) { return skipped() || put(v); }
    bool number_integer(Json::number_integer_t v) { return skipped() || put(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return skipped() || put(v); }
    bool number_float(Json::number_float_t v, const std::string&) { return skipped() || put(v); }
    bool string(std::string& v)
    {
        if (skipped()) return true;
        countBytes(v.size());
        // The parser clears its buffer before the next token: the text is taken, not copied.
        return put(std::move(v));
    }
    bool binary(Json::binary_t& v) { return skipped() || put(std::move(v)); }

    bool start_object(std::size_t)
    {
        tick();
        if (skipping_) return ++skipDepth_, true;
        const bool dataMap = nextIsDataMap_;
        Json* value = add(Json::value_t::object);
        open_.push_back({value, nullptr, {}, dataMap});
        return true;
    }
    bool key(std::string& k)
    {
        tick();
        if (skipping_) return true;
        Open& top = open_.back();
        if (const JsonKeyFilter* filter = filter_) {
            const auto& kept = open_.size() == 1 && filter->rootKeys ? *filter->rootKeys : filter->keys;
            if (!top.keepsAll && !kept.contains(k)) {
                // Its value is read past, a nested one to its closing bracket.
                skipping_ = true;
                skipDepth_ = 0;
                return true;
            }
            nextIsDataMap_ = filter->dataMaps.contains(k);
        }
        countBytes(32 + k.size());
        auto& members = static_cast<Members&>(top.value->get_ref<Json::object_t&>());
        const std::size_t hash = top.index.empty() && members.size() < indexFrom ? 0 : std::hash<std::string> {}(k);
        if (Json* existing = find(top, members, k, hash)) {
            top.member = existing;
            return true;
        }
        if (members.size() >= limits_.maxObjectKeys)
            refuse("an object holds more than " + std::to_string(limits_.maxObjectKeys) + " keys");
        members.emplace_back(std::move(k), nullptr);
        top.member = &members.back().second;
        if (!top.index.empty())
            top.index.emplace(hash, members.size() - 1);
        else if (members.size() == indexFrom)
            for (std::size_t i = 0; i < members.size(); ++i)
                top.index.emplace(std::hash<std::string> {}(members[i].first), i);
        return true;
    }
    bool end_object() { return endContainer(); }
    bool start_array(std::size_t)
    {
        tick();
        if (skipping_) return ++skipDepth_, true;
        Json* value = add(Json::value_t::array);
        open_.push_back({value, nullptr, {}, false});
        if (open_.size() == 1) rootBytes_ = bytes_;
        return true;
    }
    bool end_array() { return endContainer(); }

    bool parse_error(std::size_t byte, const std::string&, const nlohmann::json::exception& e)
    {
        errorByte_ = byte;
        if (syntaxByte_) *syntaxByte_ = byte;
        throw JsonError("", std::string("invalid JSON: ") + e.what());
    }

    std::size_t* syntaxByte_ = nullptr;
    std::size_t errorByte_ = 0; // of the last syntax error, counted from 1

private:
    using Members = Json::object_t::Container;
    // Objects up to this many keys are searched key by key.
    static constexpr std::size_t indexFrom = 16;
    static constexpr std::size_t stopEvery = 4096;

    struct Open {
        Json* value;
        Json* member; // of an object: the value of the key just read
        std::unordered_multimap<std::size_t, std::size_t> index; // key hash to position
        bool keepsAll; // an object whose keys are data: the filter passes them all
    };

    // True while a skipped member's value is read past; its last event ends the skip.
    bool skipped()
    {
        tick();
        if (!skipping_) return false;
        if (skipDepth_ == 0) skipping_ = false;
        return true;
    }

    bool endContainer()
    {
        if (skipping_) {
            if (--skipDepth_ == 0) skipping_ = false;
            return true;
        }
        open_.pop_back();
        handOver();
        return true;
    }

    // Streaming an outermost array: each element, once whole, goes to the
    // callback and is dropped, so no more than one is held at a time.
    void handOver()
    {
        if (!eachElement_ || open_.size() != 1 || !root_.is_array()) return;
        auto& array = root_.get_ref<Json::array_t&>();
        if (array.empty()) return;
        (*eachElement_)(array.back(), handedOver_++);
        array.clear();
        // What the limits hold in check is the memory held at once: the
        // values still count toward their limit, the bytes given back do not.
        bytes_ = rootBytes_;
    }

    static Json* find(Open& top, Members& members, const std::string& k, std::size_t hash)
    {
        if (top.index.empty()) {
            for (auto& member : members)
                if (member.first == k) return &member.second;
            return nullptr;
        }
        const auto [first, last] = top.index.equal_range(hash);
        for (auto it = first; it != last; ++it)
            if (members[it->second].first == k) return &members[it->second].second;
        return nullptr;
    }

    // Every event counts, those of members read past too.
    void tick()
    {
        if ((++events_ & (stopEvery - 1)) == 0 && stop_ && (*stop_)())
            throw JsonError("", std::string(parsingStoppedMessage));
    }

    void countBytes(std::size_t n)
    {
        bytes_ += n;
        if (bytes_ > limits_.maxBytes)
            refuse("the value would take more than " + std::to_string(limits_.maxBytes) + " bytes");
    }

    template <class Value> bool put(Value&& v)
    {
        add(std::forward<Value>(v));
        return true;
    }

    template <class Value> Json* add(Value&& v)
    {
        nextIsDataMap_ = false;
        if (++values_ > limits_.maxValues)
            refuse("the text holds more than " + std::to_string(limits_.maxValues) + " values");
        countBytes(sizeof(Json));
        if (open_.empty()) {
            root_ = Json(std::forward<Value>(v));
            return &root_;
        }
        Open& top = open_.back();
        if (top.value->is_array()) {
            auto& array = top.value->get_ref<Json::array_t&>();
            array.emplace_back(std::forward<Value>(v));
            if constexpr (!std::is_same_v<std::decay_t<Value>, Json::value_t>)
                if (open_.size() == 1) {
                    handOver();
                    return nullptr;
                }
            return &array.back();
        }
        *top.member = Json(std::forward<Value>(v));
        return top.member;
    }

    Json& root_;
    const JsonLimits& limits_;
    const JsonKeyFilter* filter_;
    const std::function<void(Json&, std::size_t)>* eachElement_;
    std::size_t handedOver_ = 0;
    std::size_t rootBytes_ = 0; // counted for a streamed array itself
    const std::function<bool()>* stop_;
    std::vector<Open> open_;
    std::size_t values_ = 0;
    std::size_t bytes_ = 0;
    std::size_t events_ = 0;
    bool skipping_ = false;
    int skipDepth_ = 0; // arrays and objects open inside the skipped value
    bool nextIsDataMap_ = false; // the key just kept names a map keyed by data
};

// The syntax error of a NUL byte at `nul`, placed as the parser places its own.
[[noreturn]] void throwNul(std::string_view text, std::size_t nul, std::size_t* syntaxByte)
{
    const std::size_t lineStart = text.rfind('\n', nul) == std::string_view::npos ? 0 : text.rfind('\n', nul) + 1;
    std::size_t line = 1;
    for (std::size_t i = 0; i < lineStart; ++i)
        if (text[i] == '\n') ++line;
    if (syntaxByte) *syntaxByte = nul + 1;
    throw JsonError("", "invalid JSON: syntax error at line " + std::to_string(line) + ", column "
            + std::to_string(nul - lineStart + 1) + ": a NUL byte, which JSON allows nowhere");
}

Json parseWith(std::string_view text, const JsonLimits& limits, const JsonKeyFilter* filter,
    const std::function<void(Json&, std::size_t)>* eachElement = nullptr, std::size_t* syntaxByte = nullptr)
{
    checkNesting(text);
    Json root;
    Builder builder(root, limits, filter, eachElement);
    builder.syntaxByte_ = syntaxByte;
    // The parser takes a NUL byte for the end of the text, so what follows
    // one would go unread: JSON allows none anywhere, so the first is an
    // error unless the text is already wrong before it.
    const std::size_t nul = text.find('\0');
    try {
        Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::exception& e) {
        if (nul == std::string_view::npos || builder.errorByte_ <= nul)
            throw JsonError("", std::string("invalid JSON: ") + e.what());
        throwNul(text, nul, syntaxByte);
    } catch (const JsonError&) {
        // A refusal of the limits or a stop (no syntax error) came before the
        // parser reached the NUL, and so did a syntax error before it.
        if (nul == std::string_view::npos || builder.errorByte_ == 0 || builder.errorByte_ <= nul) throw;
        throwNul(text, nul, syntaxByte);
    }
    if (nul != std::string_view::npos) throwNul(text, nul, syntaxByte);
    return root;
}

} // namespace

Json parseJson(std::string_view text, const JsonLimits& limits) { return parseWith(text, limits, nullptr); }

Json parseJsonKeeping(std::string_view text, const JsonKeyFilter& filter, const JsonLimits& limits)
{
    return parseWith(text, limits, &filter);
}

Json parseJsonKeeping(
    std::string_view text, const JsonKeyFilter& filter, const JsonLimits& limits, std::size_t& syntaxByte)
{
    syntaxByte = 0;
    return parseWith(text, limits, &filter, nullptr, &syntaxByte);
}

void parseJsonArrayKeeping(std::string_view text, const JsonKeyFilter& filter, const JsonLimits& limits,
    const std::function<void(Json& element, std::size_t index)>& each)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || text[first] != '[')
        throw JsonError("",
            "expected an array, found " + std::string(first == std::string_view::npos ? "nothing" : "another value"));
    parseWith(text, limits, &filter, &each);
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
