// The walk that reads lists of numbers without building JSON values must
// judge a text as the parser does and read each number as the parser reads
// it: a list it takes, the parser takes, entry for entry and value for
// value (through the integer codec, and the parser's own value where the
// codec refuses an entry); a list it refuses, the parser refuses, and what
// it walked before the fault the parser takes. A value it passes over is
// one the parser accepts, and no other. A value built straight from plain
// text is the one the parser builds.
#include "base/Json.h"
#include "base/JsonTextWalk.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ferno;

std::optional<Json> parsed(std::string_view text)
{
    try {
        return parseJson(text);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

void check(bool holds)
{
    if (!holds) std::abort();
}

template <class T> std::string readingOf(const auto& read)
{
    try {
        std::string out;
        for (const T v : read()) out += std::to_string(v) + ",";
        return out;
    } catch (const JsonError& e) {
        return std::string("error: ") + e.what();
    }
}

// The walked list and the parser's array read alike; the first entry the
// codec refuses is the parser's value, of its kind.
template <class T> void sameEntries(const jsonText::NumberList& list, const Json& array)
{
    check(array.is_array() && array.size() == list.count);
    const std::string walked = readingOf<T>([&] { return jsonText::readNumberVector<T>(list, "list"); });
    const std::string plain = readingOf<T>([&] { return JsonCodec<std::vector<T>>::read(array, "list"); });
    check(walked == plain);
    if (list.firstRefused) {
        const auto& [index, value] = *list.firstRefused;
        check(index < array.size());
        if (array[index].is_number()) check(value.dump() == array[index].dump());
    }
}

template <class T> void walkList(std::string_view text)
{
    std::size_t at = 0;
    const auto list = jsonText::walkNumberList<T>(text, at, maxJsonDepth);
    if (!list) {
        check(!parsed(text));
        // What it walked before where it stopped is entries the parser
        // takes, and from there on the parser meets the fault.
        if (at > 0) {
            check(at <= text.size() && parsed(std::string(text.substr(0, at)) + "0]").has_value());
            check(!parsed("[" + std::string(text.substr(at))));
        }
        return;
    }
    const auto array = parsed(text.substr(0, at));
    check(array.has_value());
    sameEntries<T>(*list, *array);
    // Each entry alone reads as the parser reads it.
    const std::string_view items = list->items;
    std::size_t from = 0;
    for (std::size_t index = 0; from < items.size(); ++index) {
        while (from < items.size() && jsonText::isSpace(items[from])) ++from;
        if (from >= items.size()) break;
        std::size_t end = from;
        check(jsonText::skipValue(items, end, maxJsonDepth - 1));
        const std::string alone = "[" + std::string(items.substr(from, end - from)) + "]";
        std::size_t aloneAt = 0;
        const auto one = jsonText::walkNumberList<T>(alone, aloneAt, maxJsonDepth);
        check(one.has_value() && aloneAt == alone.size());
        sameEntries<T>(*one, Json::array({(*array)[index]}));
        while (end < items.size() && jsonText::isSpace(items[end])) ++end;
        check(end == items.size() || items[end] == ',');
        from = end + 1;
    }
}

void walkValue(std::string_view text)
{
    // The parser passes over a byte order mark before the text; the walk
    // starts at a value.
    std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // The parser reads a NUL byte as the end of its text (the brackets
    // after it still count toward its nesting).
    text = text.substr(0, text.find('\0'));
    while (at < text.size() && jsonText::isSpace(text[at])) ++at;
    bool walked = jsonText::skipValue(text, at, maxJsonDepth);
    while (walked && at < text.size() && jsonText::isSpace(text[at])) ++at;
    walked = walked && at == text.size();
    check(walked == parsed(text).has_value());
}

// A value built straight from plain text is the parser's value, each
// number of the same kind; any text it leaves, the parser reads its way.
void buildPlain(std::string_view text)
{
    const auto built = jsonText::readPlainValue(text);
    if (!built) return;
    const auto value = parsed(text);
    check(value.has_value() && *value == *built && value->dump() == built->dump());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    walkValue(text);
    buildPlain(text);
    // The text as a list, and as the entries of one.
    for (const std::string& list : {std::string(text), "[" + std::string(text) + "]"}) {
        if (list.empty() || list[0] != '[') continue;
        walkList<std::uint8_t>(list);
        walkList<std::uint32_t>(list);
        walkList<std::int64_t>(list);
    }
    return 0;
}
