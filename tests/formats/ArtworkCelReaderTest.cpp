// The cel reader sets the picture's Base64 texts aside instead of copying
// them into the JSON value; what it reads must equal the plain parse.
#include "formats/ArtworkCelReader.h"

#include "base/Base64.h"
#include "model/Trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ferno;
using namespace ferno::artworkFileFormat;

namespace {

// A cel with one 64 x 64 picture: tile layout when `tiles`, else flat.
std::string celText(bool tiles)
{
    Trace cel;
    cel.image = PixelBuffer(tiles ? 200 : 70, 70);
    for (int y = 0; y < 70; y += 3)
        for (int x = 0; x < 66; ++x) cel.image.writePixel(x, y, PixelColor {std::uint8_t(x), std::uint8_t(y), 9, 255});
    return dumpJson(writeJson(cel));
}

std::vector<std::uint8_t> flatOf(const PixelBuffer& b)
{
    return {b.pixels().begin(), b.pixels().end()};
}

void expectSameAsPlainParse(const std::string& text, bool setsAside)
{
    const CelJson cel = parseCelJson(text);
    EXPECT_EQ(cel.imageTexts.pixelsData.has_value() || !cel.imageTexts.tilesV2Data.empty(), setsAside) << text.substr(0, 80);
    const Trace fast = readCel(cel);
    const Trace plain = readJson<Trace>(parseJson(text));
    EXPECT_EQ(fast.id, plain.id);
    EXPECT_EQ(fast.position, plain.position);
    EXPECT_EQ(flatOf(fast.image), flatOf(plain.image));
    EXPECT_EQ(fast.image.tiles(), plain.image.tiles());
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const JsonError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(ArtworkCelReader, SetsPictureTextsAsideAndReadsTheSameCel)
{
    for (const bool tiles : {true, false}) {
        const std::string text = celText(tiles);
        SCOPED_TRACE(tiles ? "tiles" : "flat");
        expectSameAsPlainParse(text, true);
        const CelJson cel = parseCelJson(text);
        // The value holds stand-ins only: far smaller than the text.
        EXPECT_LT(dumpJson(cel.json).size() * 20, text.size());
    }
}

TEST(ArtworkCelReader, UnusualLayoutsReadAsThePlainParserReads)
{
    const std::string tiles = celText(true);
    const std::string flat = celText(false);
    // Each is still read exactly as the plain parser reads it.
    const std::vector<std::pair<std::string, bool>> cases = {
        // Another "image" key: the plain parser keeps the last of them.
        {replaced(tiles, "{\"id\"", "{\"image\":{\"width\":0,\"height\":0,\"pixels\":[]},\"id\""), true},
        {replaced(tiles, "\"position\"", "\"image\":{\"width\":1,\"height\":1,\"pixels\":[1,2,3,4]},\"position\""),
            false},
        // Escaped keys that read as "image" and "pixelsData".
        {replaced(flat, "\"image\"", "\"im\\u0061ge\""), true},
        {replaced(flat, "\"pixelsData\"", "\"pixels\\u0044ata\""), true},
        // Repeated texts: the last holds.
        {replaced(flat, "\"pixelsData\":", "\"pixelsData\":\"AAAA\",\"pixelsData\":"), true},
        {replaced(tiles, "\"tilesV2Data\":", "\"tilesV2Data\":[\"AAAA\"],\"tilesV2Data\":"), true},
        // Whitespace everywhere the grammar allows it.
        {replaced(replaced(flat, "\"pixelsData\":", " \"pixelsData\" :\n "), "\"image\":", "\"image\" : "), true},
        // Another string inside the picture's object is not set aside.
        {replaced(flat, "\"width\"", "\"note\":\"AAAA\",\"width\""), true},
    };
    for (const auto& [text, setsAside] : cases) expectSameAsPlainParse(text, setsAside);
}

TEST(ArtworkCelReader, ErrorsAreThoseOfThePlainReader)
{
    const std::string tiles = celText(true);
    const std::string flat = celText(false);
    const std::string data = "\"pixelsData\":\"";
    const std::vector<std::string> bad = {
        // Syntax error after a set-aside text: the message's position is that of the whole text.
        tiles + "x",
        replaced(flat, "\"},\"position\"", "\"} \"position\""),
        // Base64 errors: bad padding, a wrong length, a character outside the alphabet.
        replaced(flat, data, data + "A=AA"),
        replaced(flat, data, data + "AAAA"),
        replaced(flat, data, data + "\\u0041"),
        replaced(tiles, "\"tilesV2Data\":[\"", "\"tilesV2Data\":[\"=AAA"),
        replaced(tiles, "\"tilesV2Data\":[", "\"tilesV2Data\":[12,"),
        // A key the parser refuses ends the walk: the whole text is parsed.
        replaced(flat, "{\"id\"", "{\"\\uD800\":1,\"id\""),
        // Unpaired entries are still checked.
        replaced(tiles, "\"tilesV2Data\":[", "\"tilesV2Data\":[\"A===\","),
    };
    for (const auto& text : bad) {
        const std::string plain = errorOf([&] { (void)readJson<Trace>(parseJson(text)); });
        const std::string fast = errorOf([&] {
            const CelJson cel = parseCelJson(text);
            (void)readCel(cel);
        });
        EXPECT_NE(plain, "no error");
        EXPECT_EQ(fast, plain);
    }
}

namespace {

// A flat 4 x 2 cel in the number forms, with `extra` members in its picture
// and `top` members in the cel.
std::string numberFormCel(const std::string& extra = "", const std::string& top = "")
{
    std::string pixels;
    for (int i = 0; i < 32; ++i) pixels += (i ? ", " : "") + std::to_string(i * 7 % 256);
    return "{" + top + R"("id":"6F3C4F0E-0C39-4D0B-9B67-3E5D0C0D9A11","position":[1,2],"opacity":1,)"
        + R"("tilemapGrid":[1, 2,3],"image":{"width":4,"height":2,)" + extra + R"("pixels":[)" + pixels
        + R"(],"pixelIndices":[0,1,2,3,4,5,6,7]}})";
}

std::string cutError(const std::string& text)
{
    return errorOf([&] {
        const CelJson cel = parseCelJson(text);
        (void)readCel(cel);
    });
}

} // namespace

TEST(ArtworkCelReader, NumberListsAndUnreadMembersAreSetAsideAndReadTheSame)
{
    const std::string unread = R"("x":[)" + std::string(300, '1') + R"(],"note":{"a":[1,2,{"b":"c"}],"d":")"
        + std::string(300, 'e') + "\"},";
    const std::vector<std::string> texts = {numberFormCel(), numberFormCel(unread, unread),
        // Repeated: the last holds.
        numberFormCel(R"("pixelIndices":"no",)"),
        replaced(numberFormCel(), "\"pixelIndices\":[", "\"pixelIndices\":[9],\"pixelIndices\":["),
        replaced(numberFormCel(), "}}", R"(,"pixelIndices":[1]}})"),
        // A long number nobody reads.
        numberFormCel("", "\"n\":-" + std::string(300, '7') + ".5e3,"),
        // Numbers too small for a double: zero, as the parser reads them.
        replaced(replaced(numberFormCel(), "\"pixels\":[0,", "\"pixels\":[-1e-400,"), "[1, 2,3]", "[1, 2e-999,3]")};
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 120));
        const CelJson cel = parseCelJson(text);
        EXPECT_TRUE(cel.imageTexts.pixels);
        const Trace fast = readCel(cel);
        const Trace plain = readJson<Trace>(parseJson(text));
        EXPECT_EQ(flatOf(fast.image), flatOf(plain.image));
        EXPECT_EQ(fast.tilemapGrid, plain.tilemapGrid);
        ASSERT_EQ(fast.image.pixelIndices() != nullptr, plain.image.pixelIndices() != nullptr);
        if (plain.image.pixelIndices()) EXPECT_EQ(*fast.image.pixelIndices(), *plain.image.pixelIndices());
        EXPECT_EQ(cutError(text), "no error");
    }
}

TEST(ArtworkCelReader, ErrorsAfterSetAsideListsAreThoseOfThePlainReader)
{
    const std::string cel = numberFormCel();
    const std::string spaced = replaced(numberFormCel("\"x\":[\n1,\n2\n],"), "\"pixels\":[0, ", "\"pixels\":[\n0,\n ");
    const std::vector<std::string> bad = {
        // Syntax errors after set-aside characters, on their line or after their lines.
        cel + "x",
        spaced + "x",
        replaced(spaced, "],\"pixelIndices\"", "] \"pixelIndices\""),
        replaced(spaced, "\"tilemapGrid\":[1, 2,3],", "\"tilemapGrid\":[1, 2,3]\n,\n\"z\":[true,false] q,"),
        replaced(cel, "{\"id\"", "{\"x\":[1,[2,\"" + std::string(300, 'y') + "\"]] tru,\"id\""),
        replaced(cel, "{\"id\"", "{\"x\":\"" + std::string(300, 'A') + "\"x,\"id\""),
        // Bad entries, in the order the plain reader meets them.
        replaced(cel, "\"pixelIndices\":[0,1", "\"pixelIndices\":[0,-1"),
        replaced(cel, "[1, 2,3]", "[1, 2.5,3]"),
        replaced(cel, "\"pixels\":[0,", "\"pixels\":[256,"),
        replaced(cel, "\"pixels\":[0,", "\"pixels\":[\"0\","),
        replaced(cel, "\"pixels\":[0,", "\"pixels\":[[0],"),
        replaced(cel, "\"pixels\":[0,", "\"pixels\":[0,0,"),
        replaced(cel, "\"opacity\":1", "\"opacity\":\"1\""),
        // Errors the walk cannot follow past, after lists it set aside.
        replaced(spaced, "\"opacity\":1,", "\"opacity\":1,,"),
        replaced(cel, "\"image\":{", "\"image\":{]"),
        replaced(spaced, "\"tilemapGrid\"", "\"\\uD800\""),
        // Lists the walk refuses after entries it takes: the parser meets the fault at once.
        replaced(cel, "],\"pixelIndices\"", ",1e400],\"pixelIndices\""),
        replaced(spaced, "],\"pixelIndices\"", ",\n x],\"pixelIndices\""),
        replaced(spaced, "],\"pixelIndices\"", " 3],\"pixelIndices\""),
        replaced(cel, "[1, 2,3]", "[1, 2,[3,1e999]]"),
        replaced(cel, "[1, 2,3]", "[1, 2,]"),
        // A long number nobody reads, ended by what cannot follow it.
        replaced(cel, "{\"id\"", "{\"x\":-" + std::string(300, '7') + ".5.5,\"id\""),
        // Nesting past the limit inside a member nobody reads.
        replaced(cel, "{\"id\"", "{\"x\":" + std::string(300, '[') + std::string(300, ']') + ",\"id\""),
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text.substr(0, 160));
        const std::string plain = errorOf([&] { (void)readJson<Trace>(parseJson(text)); });
        EXPECT_NE(plain, "no error");
        EXPECT_EQ(cutError(text), plain);
    }
}
