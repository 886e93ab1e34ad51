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
    const Trace fast = readTrace(cel.json, "", cel.imageTexts);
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

TEST(ArtworkCelReader, UnusualLayoutsAreParsedWhole)
{
    const std::string tiles = celText(true);
    const std::string flat = celText(false);
    // Each is still read exactly as the plain parser reads it.
    const std::vector<std::pair<std::string, bool>> cases = {
        // Another "image" key later: the plain parser keeps one of them.
        {replaced(tiles, "{\"id\"", "{\"image\":{\"width\":0,\"height\":0,\"pixels\":[]},\"id\""), false},
        // An escaped key that reads as "image".
        {replaced(flat, "\"image\"", "\"im\\u0061ge\""), false},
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
        // Unpaired entries are still checked.
        replaced(tiles, "\"tilesV2Data\":[", "\"tilesV2Data\":[\"A===\","),
    };
    for (const auto& text : bad) {
        const std::string plain = errorOf([&] { (void)readJson<Trace>(parseJson(text)); });
        const std::string fast = errorOf([&] {
            const CelJson cel = parseCelJson(text);
            (void)readTrace(cel.json, "", cel.imageTexts);
        });
        EXPECT_NE(plain, "no error");
        EXPECT_EQ(fast, plain);
    }
}
