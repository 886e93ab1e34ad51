#include "base/Json.h"
#include "base/Geometry.h"
#include "base/JsonKeyFilter.h"
#include "base/JsonTextWalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ferno;

namespace {

enum class Shade { light, dark };
constexpr EnumEntry<Shade> shadeTable[] = {{Shade::light, "Light"}, {Shade::dark, "Dark"}};

struct Sample {
    std::string name;
    std::uint8_t level = 0;
    double opacity = 1;
    std::optional<int> count;
    Shade shade = Shade::light;
};

Sample readSample(const Json& j)
{
    JsonObjectReader r(j, "sample");
    Sample s;
    s.name = r.required<std::string>("name");
    s.level = r.required<std::uint8_t>("level");
    s.opacity = r.value<double>("opacity", 1.0);
    s.count = r.optional<int>("count");
    s.shade = r.requiredEnum("shade", shadeTable);
    return s;
}

} // namespace

TEST(StrictJson, AcceptsValidFormsAndAbsences)
{
    auto s = readSample(parseJson(R"({"name":"a","level":255,"shade":"Dark","count":null,"extra":[1,2]})"));
    EXPECT_EQ(s.name, "a");
    EXPECT_EQ(s.level, 255);
    EXPECT_EQ(s.opacity, 1.0);     // absent: default
    EXPECT_FALSE(s.count.has_value()); // null counts as absent
    EXPECT_EQ(s.shade, Shade::dark);

    // An integral float where an integer is expected is still that integer.
    EXPECT_EQ(readSample(parseJson(R"({"name":"a","level":3.0,"shade":"Light"})")).level, 3);
}

TEST(StrictJson, RejectionsNameTheKeyPath)
{
    struct Case {
        const char* json;
        const char* pathInMessage;
    };
    const Case cases[] = {
        {R"({"level":1,"shade":"Light"})", "sample.name: required key is missing"},
        {R"({"name":null,"level":1,"shade":"Light"})", "sample.name: required key is missing"},
        {R"({"name":7,"level":1,"shade":"Light"})", "sample.name: expected a string"},
        {R"({"name":"a","level":300,"shade":"Light"})", "sample.level: integer 300 is out of range"},
        {R"({"name":"a","level":-1,"shade":"Light"})", "sample.level: integer -1 is out of range"},
        {R"({"name":"a","level":1.5,"shade":"Light"})", "sample.level: expected an integer"},
        {R"({"name":"a","level":"1","shade":"Light"})", "sample.level: expected an integer"},
        {R"({"name":"a","level":1,"shade":"light"})", "sample.shade: unknown value \"light\""},
        {R"({"name":"a","level":1,"shade":"Light","opacity":true})", "sample.opacity: expected a number"},
        {R"({"name":"a","level":1,"shade":"Light","count":1e10})", "sample.count: integer"},
        {R"([1,2])", "sample: expected an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            readSample(parseJson(c.json));
            ADD_FAILURE() << "read should fail";
        } catch (const JsonError& e) {
            EXPECT_NE(std::string(e.what()).find(c.pathInMessage), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(parseJson("{\"a\":"), JsonError);
}

TEST(StrictJson, NestedArrayPaths)
{
    try {
        readJson<std::vector<std::vector<int>>>(parseJson("[[1],[2,\"x\"]]"), "rows");
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.path(), "rows[1][1]");
    }
}

TEST(StrictJson, WritingKeepsOrderAndRefusesNonFiniteNumbers)
{
    JsonObjectWriter w;
    w.set("zeta", 1).set("alpha", std::string("x")).setOptional<int>("none", std::nullopt).setEnum("shade", Shade::dark, shadeTable);
    EXPECT_EQ(dumpJson(w.take()), R"({"zeta":1,"alpha":"x","shade":"Dark"})");

    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        JsonObjectWriter bw;
        try {
            bw.set("opacity", bad);
            ADD_FAILURE() << "wrote a non-finite number";
        } catch (const JsonError& e) {
            EXPECT_EQ(e.path(), "opacity");
        }
    }
}

TEST(StrictJson, UuidBytesAndGeometryCodings)
{
    const auto id = Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e").value();
    EXPECT_EQ(dumpJson(writeJson(id)), "\"0F8FAD5B-D9CB-469F-A165-70867728950E\"");
    EXPECT_EQ(readJson<Uuid>(parseJson("\"0F8FAD5B-D9CB-469F-A165-70867728950E\"")), id);
    EXPECT_THROW(readJson<Uuid>(parseJson("\"not-a-uuid\"")), JsonError);

    EXPECT_EQ(dumpJson(writeJson(JsonBytes{{1, 2, 3}})), "\"AQID\"");
    EXPECT_THROW(readJson<JsonBytes>(parseJson("\"AQI*\"")), JsonError);

    const Rect r{{1, 2}, {3.5, 4}};
    EXPECT_EQ(dumpJson(writeJson(r)), "[[1.0,2.0],[3.5,4.0]]");
    EXPECT_EQ(readJson<Rect>(parseJson("[[1,2],[3.5,4]]")), r);
    EXPECT_EQ(readJson<Point>(parseJson("[5,6]")), (Point{5, 6}));
    EXPECT_THROW(readJson<Rect>(parseJson("[1,2]")), JsonError);
    EXPECT_THROW(readJson<Point>(parseJson("[1,2,3]")), JsonError);
}

TEST(PixelRectTest, EmptyAndGrowth)
{
    PixelRect r;
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(r, (PixelRect{0, 0, -1, -1}));
    r.include(5, 7);
    r.include(2, 9);
    EXPECT_EQ(r, (PixelRect{2, 7, 5, 9}));
    EXPECT_EQ(r.width(), 4);
    r.unite(PixelRect::empty());
    EXPECT_EQ(r, (PixelRect{2, 7, 5, 9}));
}

TEST(StrictJson, NestingDeeperThanTheLimitIsRefused)
{
    const auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    const struct {
        const char* name;
        std::string text;
        bool parses;
    } cases[] = {
        {"arrays at the limit", nested(maxJsonDepth, "[", "]"), true},
        {"arrays past the limit", nested(maxJsonDepth + 1, "[", "]"), false},
        {"objects past the limit", nested(maxJsonDepth, "{\"a\":", "}").insert(0, "["), false},
        {"50,000 arrays", nested(50000, "[", "]"), false},
        // Brackets inside strings do not nest, escaped quotes do not end the string.
        {"brackets in a string", "[\"" + std::string(1000, '[') + "\\\"\\\\\"]", true},
        {"escaped backslash before the closing quote", "[\"\\\\\"," + nested(maxJsonDepth, "[", "]") + "]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.parses) {
            EXPECT_NO_THROW((void)dumpJson(parseJson(c.text)));
        } else {
            try {
                (void)parseJson(c.text);
                ADD_FAILURE() << "parsed";
            } catch (const JsonError& e) {
                EXPECT_NE(std::string(e.what()).find("nest deeper than 256"), std::string::npos) << e.what();
            }
        }
    }
}

TEST(StrictJson, ParsingRefusesTextThatWouldBuildBeyondItsLimits)
{
    const auto zeros = [](std::size_t n) {
        std::string text = "[";
        for (std::size_t i = 0; i < n; ++i) text += i ? ",0" : "0";
        return text + "]";
    };
    const auto keys = [](std::size_t n) {
        std::string text = "{";
        for (std::size_t i = 0; i < n; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
        return text + "}";
    };
    // The array itself is one value, each number another.
    const JsonLimits tenValues {.maxValues = 10};
    const JsonLimits fourKeys {.maxObjectKeys = 4};
    // 16 bytes a value, 32 more and its characters a key, the characters of a string.
    const JsonLimits hundredBytes {.maxBytes = 100};
    const struct {
        const char* name;
        std::string text;
        JsonLimits limits;
        const char* refusal; // empty: parses
    } cases[] = {
        {"values at the limit", zeros(9), tenValues, ""},
        {"values past the limit", zeros(10), tenValues, "more than 10 values"},
        {"values past the limit in a nested object", "[{\"a\":[" + zeros(20) + "]}]", tenValues, "more than 10 values"},
        {"keys at the limit", keys(4), fourKeys, ""},
        {"keys past the limit", keys(5), fourKeys, "an object holds more than 4 keys"},
        {"a repeated key is one key", R"({"a":1,"b":2,"c":3,"d":4,"a":5})", fourKeys, ""},
        {"keys of nested objects count apart", "[" + keys(4) + "," + keys(4) + "]", fourKeys, ""},
        {"a string within the bytes", "\"" + std::string(80, 'x') + "\"", hundredBytes, ""},
        {"a string past the bytes", "\"" + std::string(90, 'x') + "\"", hundredBytes, "more than 100 bytes"},
        {"keys past the bytes", R"({"a":0,"b":0})", hundredBytes, "more than 100 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parseJson(c.text, c.limits);
            EXPECT_STREQ(c.refusal, "") << "parsed";
        } catch (const JsonError& e) {
            EXPECT_NE(std::string(c.refusal), "") << e.what();
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
    }
    // Syntax errors keep the parser's own message.
    try {
        parseJson("[1,", tenValues);
        ADD_FAILURE() << "parsed";
    } catch (const JsonError& e) {
        EXPECT_NE(std::string(e.what()).find("invalid JSON: [json.exception.parse_error"), std::string::npos)
            << e.what();
    }
}

TEST(StrictJson, AKeyFilterPassesOverMembersNobodyReadsWithoutCountingThem)
{
    static const JsonKeyFilter filter {{"a", "b", "map", "n"}, {"map"}};
    const JsonLimits limits {.maxValues = 12};
    const struct {
        const char* name;
        std::string text;
        std::string kept; // empty: refused over the value budget
    } cases[] = {
        {"unknown scalars, arrays and objects, nested", R"({"a":1,"x":2,"y":[1,[2,{"a":3}],{}],"z":{"a":{"b":[4]}},"b":[5]})",
            R"({"a":1,"b":[5]})"},
        {"filtered inside arrays and kept objects", R"([{"a":{"q":1,"b":2}},{"w":null}])", R"([{"a":{"b":2}},{}])"},
        {"a map keeps its data keys, and filters the objects in them", R"({"map":{"7":{"n":1,"zz":2},"x":3}})",
            R"({"map":{"7":{"n":1},"x":3}})"},
        {"a kept name inside a map's value is no map", R"({"map":{"1":{"a":{"k":1}}}})", R"({"map":{"1":{"a":{}}}})"},
        {"a known key repeated keeps the last value", R"({"a":1,"skip":{"a":9},"a":2})", R"({"a":2})"},
        {"unknown members count nothing", R"({"a":[1,2,3],"u":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]})",
            R"({"a":[1,2,3]})"},
        {"kept members do", R"({"a":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            EXPECT_EQ(dumpJson(parseJsonKeeping(c.text, filter, limits)), c.kept);
        } catch (const JsonError& e) {
            EXPECT_EQ(c.kept, "") << e.what();
            EXPECT_NE(std::string(e.what()).find("more than 12 values"), std::string::npos) << e.what();
        }
    }
    // Syntax in a skipped member is still checked.
    EXPECT_THROW(parseJsonKeeping(R"({"x":[1,}],"a":1})", filter, limits), JsonError);
}

TEST(StrictJson, AnArrayIsHandedOverAnElementAtATime)
{
    static const JsonKeyFilter filter {{"a", "b"}, {}};
    // Each element filtered and whole, in order, scalars included; a
    // repeated key keeps its last value as in a whole parse.
    std::vector<std::string> seen;
    parseJsonArrayKeeping(R"([{"a":1,"x":[9,9]},2,[{"b":"t","q":0}],{"a":1,"a":3},null])", filter, {},
        [&](Json& element, std::size_t index) { seen.push_back(std::to_string(index) + dumpJson(element)); });
    EXPECT_EQ(seen, (std::vector<std::string> {R"(0{"a":1})", "12", R"(2[{"b":"t"}])", R"(3{"a":3})", "4null"}));

    // The bytes limit holds what is built at once: a list far longer than it
    // is read, while a whole parse of the same text is refused. The values
    // of the whole list still count.
    std::string list = "[";
    for (int i = 0; i < 1000; ++i) list += std::string(i ? "," : "") + R"({"a":"some text","b":[1,2]})";
    list += "]";
    const JsonLimits fewBytes {.maxBytes = 4096};
    std::size_t count = 0;
    parseJsonArrayKeeping(list, filter, fewBytes, [&](Json& element, std::size_t) {
        EXPECT_EQ(element["a"], "some text");
        ++count;
    });
    EXPECT_EQ(count, 1000u);
    EXPECT_THROW(parseJsonKeeping(list, filter, fewBytes), JsonError);
    EXPECT_THROW(parseJsonArrayKeeping(list, filter, {.maxValues = 500}, [](Json&, std::size_t) {}), JsonError);

    // Not an array, or broken after its first elements: refused; what the
    // callback throws comes through.
    const auto none = [](Json&, std::size_t) {};
    EXPECT_THROW(parseJsonArrayKeeping(R"({"a":[1]})", filter, {}, none), JsonError);
    EXPECT_THROW(parseJsonArrayKeeping(R"([{"a":1},{"a":)", filter, {}, none), JsonError);
    EXPECT_THROW(parseJsonArrayKeeping("[1,2]", filter, {},
                     [](Json&, std::size_t i) {
                         if (i == 1) throw std::length_error("enough");
                     }),
        std::length_error);
}

TEST(StrictJson, ObjectsWithManyKeysKeepOrderAndTheLastOfARepeatedKey)
{
    // Above a few keys an object is searched through its index: the same
    // outcome as the ordered map's own insertion, in linear time.
    for (const int count : {3, 40, 100000}) {
        SCOPED_TRACE(count);
        std::string text = "{";
        for (int i = 0; i < count; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
        text += ",\"k1\":\"again\",\"k0\":{\"inner\":[1]}}";
        const Json j = parseJson(text);
        ASSERT_EQ(j.size(), std::size_t(count));
        auto it = j.begin();
        EXPECT_EQ(it.key(), "k0");
        EXPECT_EQ(*it, Json::parse(R"({"inner":[1]})"));
        ++it;
        EXPECT_EQ(it.key(), "k1");
        EXPECT_EQ(*it, "again");
        EXPECT_EQ(j.at("k" + std::to_string(count - 1)), count - 1);
        // As nlohmann's own parser builds it (which takes quadratic time for many keys).
        if (count < 100) {
            EXPECT_EQ(dumpJson(j), dumpJson(Json::parse(text)));
        }
    }
}

namespace {

// What the plain parser and codec make of a list: its entries, or the error.
template <class T> std::string plainReading(const std::string& text)
{
    try {
        const auto values = readJson<std::vector<T>>(parseJson(text), "list");
        std::string out;
        for (const T v : values) out += std::to_string(v) + " ";
        return out;
    } catch (const JsonError& e) {
        return std::string("error: ") + e.what();
    }
}

template <class T> std::string walkedReading(const std::string& text)
{
    std::size_t at = 0;
    const auto list = jsonText::walkNumberList<T>(text, at, maxJsonDepth);
    if (!list) return "cannot tell";
    EXPECT_EQ(at, text.size()) << text;
    try {
        const auto values = jsonText::readNumberVector<T>(*list, "list");
        std::string out;
        for (const T v : values) out += std::to_string(v) + " ";
        return out;
    } catch (const JsonError& e) {
        return std::string("error: ") + e.what();
    }
}

bool parserAccepts(const std::string& text)
{
    try {
        (void)parseJson(text);
        return true;
    } catch (const JsonError&) {
        return false;
    }
}

} // namespace

TEST(StrictJson, NumberListsWalkedReadAsTheParserAndCodecRead)
{
    // Each list reads to the same entries, or fails with the same error, as
    // the plain parse and codec give; the forms of older writers among them.
    const std::vector<std::string> lists = {"[]", "[ ]", "[0,1,255]", "[ 8.0 , 1e2,\n\t2.50e1 ]", "[-0, 0.0, -0.0]",
        "[256]", "[-1]", "[1.5]", "[300.0]", "[1e300]", "[18446744073709551616]", "[-9223372036854775809]", "[0,\"7\"]",
        "[0,[1,2]]", "[{\"a\":[1]}]", "[true]", "[null,1]", "[99999999999]", "[4294967295]",
        // Too small for a double: zero of its sign to the parser.
        "[0,1e-400]", "[-1e-400,-0.5]", "[2.4703282292062327e-324]", "[4.9e-324]", "[1e-99999999999999999999999]",
        "[123456789012345678901234567890e-400]", "[0.000001e-330,2]", "[[1e-400]]", "[7,0.000001e-99999999999]"};
    for (const auto& text : lists) {
        SCOPED_TRACE(text);
        EXPECT_EQ(walkedReading<std::uint8_t>(text), plainReading<std::uint8_t>(text));
        EXPECT_EQ(walkedReading<std::uint32_t>(text), plainReading<std::uint32_t>(text));
        EXPECT_EQ(walkedReading<std::int64_t>(text), plainReading<std::int64_t>(text));
    }
    // A text the parser refuses is never taken: the parser then says why.
    const std::vector<std::string> refused = {"[0,]", "[,0]", "[01]", "[1.]", "[.5]", "[1e]", "[+1]", "[0 0]", "[0",
        "[1e999]", "[1" + std::string(400, '0') + "e-10]", "[-1e400]", "[0,[1e400]]", "[0,\"\\x\"]", "[\"\x01\"]",
        "[\"\xC0\xAF\"]", "[\"\\uDC00\"]", "[\"\\uD800\"]", "[tru]", "[0}",
        std::string(300, '[') + std::string(300, ']')};
    for (const auto& text : refused) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parserAccepts(text));
        EXPECT_EQ(walkedReading<std::uint8_t>(text), "cannot tell");
    }
    // The walk of a refused list stops at an entry from which the parser,
    // given a '[' before it, meets the same fault: the one the fault
    // follows, or the one before the value holding it.
    const std::vector<std::pair<std::string, std::size_t>> stops
        = {{"[0, 1,\n 1e400, 2]", 4}, {"[0,0 0]", 3}, {"[0,1,", 3}, {"[ x]", 2}, {"[0,[1,1e999]]", 1}, {"[1, 2,]", 4}};
    for (const auto& [text, stop] : stops) {
        SCOPED_TRACE(text);
        std::size_t at = 0;
        EXPECT_FALSE(jsonText::walkNumberList<std::uint8_t>(text, at, maxJsonDepth));
        EXPECT_EQ(at, stop);
    }
}

TEST(StrictJson, AValuePassedOverIsOneTheParserAccepts)
{
    const std::vector<std::string> values = {"0", "-12.5e-3", "true", "null", "\"\"", "\"a\\u00e9\\uD83D\\uDE00\\n\"",
        "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"", "{}", "{ \"a\" : [1, {\"b\": null}] }", "[[],[[]]]",
        "\"\xED\x9F\xBF\"", "1e-400", "-0.1e-99999", "[1e-400,{\"a\":-1e-400}]",
        // Refused ones.
        "01", "-", "1e999", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xE0\x80\xAF\"", "\"abc", "{\"a\"}", "{1:2}",
        "[1,]", "{\"a\":1,}", "nul", "\"\t\"", "\"\\uD800\\u0041\"", std::string(257, '[') + std::string(257, ']'),
        std::string(256, '[') + std::string(256, ']')};
    for (const auto& text : values) {
        SCOPED_TRACE(text);
        std::size_t at = 0;
        const bool walked = jsonText::skipValue(text, at, maxJsonDepth) && at == text.size();
        EXPECT_EQ(walked, parserAccepts(text));
    }
}

// Long strings are passed over a word at a time: a quote, a backslash, a
// control byte or a byte from 0x80 at any place in the word is still seen.
TEST(StrictJson, ALongStringPassedOverSeesEveryByteThatMatters)
{
    const std::vector<std::string> inserts = {"\"", "\\", "\\n", "\\u00e9", "\x1F", "\t", "\x7F", " ", "\xC3\xA9",
        "\xE2\x82\xAC", "\xFF", "\xC3", "\xED\xA0\x80", "/+="};
    for (const auto& insert : inserts)
        for (std::size_t before = 0; before <= 19; ++before) {
            const std::string text = "\"" + std::string(before, 'A') + insert + std::string(11, 'z') + "\"";
            SCOPED_TRACE(testing::Message() << "insert " << testing::PrintToString(insert) << " after " << before);
            std::size_t at = 0;
            const bool walked = jsonText::skipValue(text, at, maxJsonDepth) && at == text.size();
            EXPECT_EQ(walked, parserAccepts(text));
            // A bare quote ends the string where it stands.
            if (insert == "\"") {
                std::size_t end = 0;
                ASSERT_TRUE(jsonText::skipValue(text, end, maxJsonDepth));
                EXPECT_EQ(end, before + 2);
            }
        }
}

// Plain text is built straight from its text; what it builds is what the
// parser builds, to the kind of each number and the order of the keys, and
// any other text is left to the parser.
TEST(StrictJson, PlainTextBuildsWhatTheParserBuilds)
{
    const std::vector<std::string> plain = {"0", "-0", "-12", "18446744073709551615", "18446744073709551616",
        "-9223372036854775808", "-9223372036854775809", "1.0", "0.45", "-0.5", "123456789.123456789", "true", "false",
        "null", "\"\"", "\"caf\xC3\xA9 \xE2\x82\xAC\"", "[]", "{}", " [ 1 , [ ] , { } ] ",
        "{\"b\":1,\"a\":[null,true],\"c\":{\"d\":\"x\"}}",
        "{\"id\":\"9E093DD9-7677-4E90-9DC8-88852A9627D5\",\"b\":null,\"a\":{\"whole\":{\"duration\":100}}}",
        std::string(256, '[') + std::string(256, ']')};
    for (const auto& text : plain) {
        SCOPED_TRACE(text);
        const auto built = jsonText::readPlainValue(text);
        ASSERT_TRUE(built.has_value());
        const Json parsed = parseJson(text);
        EXPECT_EQ(*built, parsed);
        EXPECT_EQ(built->type(), parsed.type());
        EXPECT_EQ(dumpJson(*built), dumpJson(parsed));
    }
    // Left to the parser: escapes, repeated keys, and every text it refuses.
    const std::vector<std::string> others = {"\"a\\nb\"", "{\"a\\u0062\":1}", "{\"a\":1,\"a\":2}", "01", "1.", "-",
        "1e999", "[1,]", "{\"a\"}", "nul", "\"\t\"", "\"\xFF\"", "[1] x", "", "  ",
        std::string(257, '[') + std::string(257, ']')};
    for (const auto& text : others) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(jsonText::readPlainValue(text).has_value());
    }
}

// The parser underneath reads a NUL byte as the end of the text: a NUL is
// refused wherever it stands, every helper reads the whole text, and an
// error before the NUL keeps its own message.
TEST(StrictJson, ANulByteIsRefusedWhereverItStands)
{
    using namespace std::string_literals;
    const struct {
        const char* where;
        std::string text;
        const char* place; // line and column of the NUL in the message
    } cases[] = {
        {"after a whole value", "[1]\0garbage"s, "line 1, column 4"},
        {"after a whole value, alone", "{\"a\":1}\0"s, "line 1, column 8"},
        {"between tokens", "[1,\0 2]"s, "line 1, column 4"},
        {"after a number", "12\0"s, "line 1, column 3"},
        {"in a literal", "tr\0ue"s, "line 1, column 3"},
        {"in a string", "[\"a\0b\"]"s, "line 1, column 4"},
        {"in white space, on a later line", "[1,\n  2\n \0]"s, "line 3, column 2"},
        {"first byte", "\0[1]"s, "line 1, column 1"},
    };
    static const JsonKeyFilter filter {{"a"}, {}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        for (int helper = 0; helper < 3; ++helper) {
            SCOPED_TRACE(helper);
            if (helper == 2 && c.text[0] != '[') continue; // the streamed reading takes arrays alone
            try {
                if (helper == 0) (void)parseJson(c.text);
                if (helper == 1) (void)parseJsonKeeping(c.text, filter);
                if (helper == 2) parseJsonArrayKeeping(c.text, filter, {}, [](Json&, std::size_t) {});
                ADD_FAILURE() << "read without an error";
            } catch (const JsonError& e) {
                const std::string what = e.what();
                EXPECT_NE(what.find("NUL"), std::string::npos) << what;
                EXPECT_NE(what.find(c.place), std::string::npos) << what;
            }
        }
        // The position the cel reader maps into its whole text.
        std::size_t byte = 0;
        EXPECT_THROW(parseJsonKeeping(c.text, filter, {}, byte), JsonError);
        EXPECT_EQ(byte, c.text.find('\0') + 1);
    }
    // A fault before the NUL is the one reported.
    try {
        (void)parseJson("[1,,2]\0"s);
        ADD_FAILURE();
    } catch (const JsonError& e) {
        EXPECT_EQ(std::string(e.what()).find("NUL"), std::string::npos) << e.what();
    }
    // An escaped NUL inside a string is text like any other.
    EXPECT_EQ(parseJson(R"(["a\u0000b"])")[0].get<std::string>(), "a\0b"s);
}
