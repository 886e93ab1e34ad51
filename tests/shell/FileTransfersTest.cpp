#include "shell/FileTransfers.h"
#include "export/ExportRequest.h"
#include "formats/ImageExporter.h"
#include "platform/image/PngCodec.h"
#include "render/FlattenFrame.h"

#include "../documents/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace ferno;
namespace fs = std::filesystem;

namespace {

void writeText(const fs::path& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A w x h artwork whose pixel (x, y) has red x and green y.
Artwork gradientArtwork(int w, int h)
{
    Artwork art = Artwork::make(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            art.setPixel(0, x, y, PixelColor {std::uint8_t(x), std::uint8_t(y), 0, 255});
    return art;
}

} // namespace

TEST(ClipboardImageTest, UndoesPremultiplicationAndChecksTheSize)
{
    ClipboardBitmap bitmap {3, 1, {64, 0, 0, 128, 10, 20, 30, 255, 9, 9, 9, 0}};
    const auto image = straightClipboardImage(bitmap);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels, (std::vector<std::uint8_t>{127, 0, 0, 128, 10, 20, 30, 255, 9, 9, 9, 0}));

    // A value over its alpha (a damaged premultiplied pixel) stays at 255.
    EXPECT_EQ(straightClipboardImage({1, 1, {200, 0, 0, 100}})->pixels[0], 255);

    const ClipboardBitmap refused[] = {
        {0, 1, {}},
        {1, 1, {1, 2, 3}}, // too few bytes
        {8193, 1, std::vector<std::uint8_t>(8193 * 4)}, // wider than 8192
        {std::int64_t(1) << 32, std::int64_t(1) << 32, {}}, // a size whose byte count overflows
    };
    for (const auto& b : refused) EXPECT_FALSE(straightClipboardImage(b)) << b.width << "x" << b.height;
}

TEST(SelectionCropTest, CropsToTheSelectionClippedToTheCanvas)
{
    Artwork art = gradientArtwork(10, 10);
    const auto frame = flattenFrame(0, art);
    struct Case {
        const char* what;
        Rect bounds;
        int width, height, firstX, firstY;
    };
    const Case cases[] = {
        {"3 x 2 at (5, 7)", {{5, 7}, {3, 2}}, 3, 2, 5, 7},
        {"past the right and bottom edges", {{8, 9}, {5, 5}}, 2, 1, 8, 9},
        {"begins left of and above the canvas", {{-2, -3}, {5, 5}}, 3, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        art.selection = Selection {c.bounds};
        const auto crop = cropToSelection(art, frame);
        ASSERT_TRUE(crop);
        EXPECT_EQ(crop->width, c.width);
        EXPECT_EQ(crop->height, c.height);
        EXPECT_EQ(crop->pixel(0, 0)[0], c.firstX);
        EXPECT_EQ(crop->pixel(0, 0)[1], c.firstY);
    }

    // Wholly right of the canvas, or left of it: nothing.
    for (Rect outside : {Rect {{10, 0}, {3, 3}}, Rect {{-5, 0}, {5, 5}}}) {
        art.selection = Selection {outside};
        EXPECT_FALSE(cropToSelection(art, frame));
    }

    // A freeform selection: unselected pixels of the box stay transparent.
    Selection freeform {{{1, 1}, {2, 1}}, SelectionType::freeform, std::vector<std::uint8_t> {255, 0}};
    art.selection = freeform;
    const auto crop = cropToSelection(art, frame);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->pixels, (std::vector<std::uint8_t>{1, 1, 0, 255, 0, 0, 0, 0}));

    // Without a selection: the whole frame. Too few bytes: nothing.
    art.selection.reset();
    EXPECT_EQ(cropToSelection(art, frame)->pixels, frame);
    EXPECT_FALSE(cropToSelection(art, std::span(frame).first(frame.size() - 1)));
}

TEST(ExportAllFramesTest, WritesOnePngPerFrameAndReportsFailures)
{
    // Numbered from 1, as the timeline numbers the frames.
    EXPECT_EQ(exportedSequenceName(0), "frame_0001.png");
    EXPECT_EQ(exportedSequenceName(11), "frame_0012.png");
    EXPECT_EQ(exportedSequenceName(12344), "frame_12345.png");
    EXPECT_EQ(exportAllFramesMessage(1), "Choose a folder to save 1 frame(s)");

    spilltest::TempHome home;
    Artwork art = gradientArtwork(3, 2);
    for (int i = 0; i < 2; ++i) {
        Frame copy = art.frames[0];
        copy.id = Uuid::random();
        art.frames.push_back(copy);
    }
    art.setPixel(0, 0, 0, PixelColor {}); // frame 0 only: the others keep their own cels
    writeText(home.root / "frame_0007.png", "left from a longer export");
    const auto result = exportAllFrames(art, home.root);
    EXPECT_EQ(result.written, 3u);
    EXPECT_TRUE(result.failures.empty());
    for (int i = 0; i < 3; ++i) {
        const auto bytes = doctest::fileBytes(home.root / exportedSequenceName(i));
        const RgbaImage image = decodePng(bytes);
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.pixel(0, 0)[3], i == 0 ? 0 : 255) << i;
    }
    EXPECT_TRUE(fs::exists(home.root / "frame_0007.png")); // higher indexes stay

    // A frame that cannot be written is named; the others are still written.
    fs::create_directory(home.root / "blocked");
    fs::create_directory(home.root / "blocked" / "frame_0001.png");
    const auto blocked = exportAllFrames(art, home.root / "blocked");
    EXPECT_EQ(blocked.written, 2u);
    ASSERT_EQ(blocked.failures.size(), 1u);
    EXPECT_EQ(blocked.failures[0].rfind("frame_0001.png: ", 0), 0u) << blocked.failures[0];
}

TEST(PaletteFileTest, ReadsTheKeyedFormStrictlyUnderAFreshId)
{
    spilltest::TempHome home;
    Palette saved("Saved", {{1, 2, 3, 255}});
    writeText(home.root / "saved.json", saved.jsonData());
    const Palette json = readJsonPaletteFile(home.root / "saved.json");
    EXPECT_EQ(json.colors, saved.colors);
    EXPECT_NE(json.id, saved.id);

    struct Bad {
        const char* name;
        const char* content;
    };
    const Bad bad[] = {
        {"broken.json", "{\"name\": \"x\""},
        {"shape.json", "{\"name\": 3, \"colors\": []}"},
        {"nocolours.json", "[]"},
    };
    for (const auto& b : bad) {
        writeText(home.root / b.name, b.content);
        EXPECT_THROW(readJsonPaletteFile(home.root / b.name), PaletteImportError) << b.name;
    }
    EXPECT_THROW(readJsonPaletteFile(home.root / "missing.json"), PaletteImportError);
}

TEST(PaletteFileTest, FilesFarLargerThanAPaletteAreRefusedUnreadAndJsonStopsAtThePalettesLimits)
{
    spilltest::TempHome home;
    // Sparse files: nothing is written, and nothing may be read.
    for (const char* name : {"huge.json", "huge.JSON"}) {
        SCOPED_TRACE(name);
        {
            std::ofstream(home.root / name) << "GIMP Palette\n";
        }
        fs::resize_file(home.root / name, 156000000);
        try {
            readJsonPaletteFile(home.root / name);
            ADD_FAILURE() << "read";
        } catch (const PaletteImportError& e) {
            EXPECT_STREQ(
                e.what(), "The file is too large for a palette: 156 MB, more than the 17 MB a palette file may take.");
        }
    }

    // A palette is cut to its first 4096 colours, but one that would build
    // far more values than a palette holds (4096 colours take some 50,000)
    // is refused while it is parsed.
    const auto colours = [](int n) {
        std::string text = R"({"id":"00000000-0000-4000-8000-000000000001","name":"n","metadata":{},"colors":[)";
        for (int i = 0; i < n; ++i) text += (i ? "," : "") + std::string(R"({"r":1,"g":2,"b":3,"a":255})");
        return text + "]}";
    };
    EXPECT_EQ(paletteFromJson(colours(5000)).colors.size(), Palette::maxColors);
    std::string zeros = "\"junk\":[0";
    for (int i = 0; i < 262144; ++i) zeros += ",0";
    zeros = colours(1).insert(1, zeros + "],");
    try {
        paletteFromJson(zeros);
        ADD_FAILURE() << "read";
    } catch (const PaletteImportError& e) {
        EXPECT_STREQ(e.what(), "The file is not a palette: JSON refused: the text holds more than 262144 values");
    }
    // Keys beyond what a palette's maps hold (colour names by index, a few metadata entries).
    std::string metadata
        = R"({"id":"00000000-0000-4000-8000-000000000001","name":"n","colors":[{"r":1,"g":2,"b":3,"a":255}],"metadata":{)";
    for (int i = 0; i < 9000; ++i) metadata += (i ? ",\"" : "\"") + std::to_string(i) + "\":\"\"";
    metadata += "}}";
    try {
        paletteFromJson(metadata);
        ADD_FAILURE() << "read";
    } catch (const PaletteImportError& e) {
        EXPECT_STREQ(e.what(), "The file is not a palette: JSON refused: an object holds more than 8192 keys");
    }
}
