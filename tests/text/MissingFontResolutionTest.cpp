/*
 * Opens artworks whose text uses fonts the library lacks and checks what each answer to the alert
 * does to them: substituting the default font, locating a file, or turning the layer into pixels.
 * A test queues the answers, opens the artwork, then looks at the questions asked, the messages
 * shown and the changed layers and cels. The fixture gives each test its own library folder,
 * scanned before the test body starts. The last test calls the rasterizer directly, without any
 * alert.
 */
#include "text/MissingFontResolution.h"

#include "base/AtomicFile.h"
#include "kit/ToastCenter.h"
#include "platform/image/PngCodec.h"
#include "text/FontManager.h"
#include "text/PixelFont.h"
#include "text/TextRasterizer.h"

#include <gtest/gtest.h>

#include <deque>
#include <unistd.h>

namespace ferno {
namespace {

namespace fs = std::filesystem;

const std::string kBdf = "STARTFONT 2.1\nFONT_ASCENT 7\nSTARTCHAR A\nENCODING 65\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n";

std::string checksumOf(const std::string& text)
{
    return FontManager::checksum({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Answers the alerts from a script and records what was asked.
struct ScriptedPrompt : MissingFontPrompt {
    // Each question takes one entry from the front, so a test has to queue at least as many as it
    // expects; front() is not defined on an empty queue.
    std::deque<Choice> choices;
    // An empty optional is a cancelled panel; it still takes up one entry.
    std::deque<std::optional<fs::path>> files;
    std::vector<std::string> asked;
    std::vector<std::string> panels;

    Choice askAbout(const FontRef& missing) override
    {
        asked.push_back(missing.name);
        Choice c = choices.front();
        choices.pop_front();
        return c;
    }
    std::optional<fs::path> locateFontFile(const FontRef& missing) override
    {
        panels.push_back(missing.name);
        auto f = files.front();
        files.pop_front();
        return f;
    }
};

struct Resolution : ::testing::Test {
    fs::path root;
    // options() runs here and assigns root, which therefore has to be declared first.
    FontManager fonts {options()};
    ScriptedPrompt prompt;
    ToastCenter toasts;
    std::vector<std::string> shown;
    // Declared after toasts and shown, so the connection is gone before the things its handler
    // uses. The handler records only changes that leave a message on show.
    ScopedConnection toastWatch {toasts.changed, toasts.changed.connect([this] {
                                     if (toasts.message()) shown.push_back(*toasts.message());
                                 })};
    MissingFontServices services {fonts, prompt, toasts};

    FontManager::Options options()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() / ("ferno-missing-" + std::to_string(::getpid()) + "-" + test->name());
        fs::remove_all(root);
        fs::create_directories(root / "source");
        // This name matches no font, so the default font is the built-in one in these tests.
        return {root / "Fonts", {}, [] { return std::string("not in the library"); }};
    }
    void SetUp() override { fonts.reload(); }
    ~Resolution() override { fs::remove_all(root); }

    fs::path sourceFile(const std::string& name, const std::string& text)
    {
        const fs::path file = root / "source" / name;
        writeFileAtomically(file, text);
        return file;
    }
    // Reads the artwork's missing fonts and resolves them, as opening does.
    bool open(Artwork& art)
    {
        // The handler runs only when something is missing; otherwise the result is false and the
        // prompt stays unused.
        return checkMissingFonts(fonts, art, [this](Artwork& a, const std::vector<FontRef>& missing) {
            return resolveMissingFonts(a, missing, services);
        });
    }
};

const FontRef gone {"Gone", "0123"};
const FontRef alsoGone {"AlsoGone", "4567"};
const PixelColor red {255, 0, 0, 255};
const PixelColor blue {0, 0, 255, 255};

bool samePixels(const PixelBuffer& a, const PixelBuffer& b)
{
    // Sizes are compared first because std::equal walks the whole length of a and would run past
    // the end of a shorter b.
    return a.width() == b.width() && a.height() == b.height()
        && std::equal(a.pixels().begin(), a.pixels().end(), b.pixels().begin());
}

// Every character starts in run 0; a test that needs another run changes runId afterwards. The
// string is split by byte, so it has to be ASCII.
TextContent textOf(std::vector<TextRun> runs, std::string chars = "A")
{
    TextContent t;
    t.runs = std::move(runs);
    for (char c : chars) t.content.push_back({std::string(1, c), 0});
    return t;
}

// An empty optional makes an ordinary layer. Any layers from make() are removed, so a layer has
// the same index as its entry in texts, and the frames start without cels.
Artwork artworkWithTexts(std::vector<std::optional<TextContent>> texts, int frames = 1, int w = 8, int h = 8)
{
    Artwork art = Artwork::make(w, h);
    art.layers.clear();
    art.frames.assign(std::size_t(frames), Frame {});
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ArtworkLayer layer = ArtworkLayer::make("Layer " + std::to_string(i + 1), w, h);
        layer.isText = texts[i].has_value();
        layer.text = texts[i];
        art.layers.push_back(layer);
    }
    return art;
}

TEST_F(Resolution, NothingMissingAsksNothingAndChangesNothing)
{
    Artwork art = artworkWithTexts({textOf({{PixelFont::builtinRef(), red}}), std::nullopt});
    const Artwork before = art;
    EXPECT_FALSE(open(art));
    EXPECT_TRUE(prompt.asked.empty());
    for (std::size_t i = 0; i < art.layers.size(); ++i) EXPECT_EQ(art.layers[i].text, before.layers[i].text);
}

TEST_F(Resolution, OneQuestionPerMissingFontInFirstUseOrderAndSubstitutionTouchesOnlyThatFont)
{
    // Layer 1 uses Gone and the built-in font, layer 2 AlsoGone then Gone;
    // a text object on a layer that is not a text layer is left alone.
    Artwork art = artworkWithTexts({textOf({{gone, red}, {PixelFont::builtinRef(), blue}}, "AB"),
        textOf({{alsoGone, red}, {gone, red}}), std::nullopt});
    art.layers[0].text->content[1].runId = 1;
    art.layers[2].text = textOf({{gone, red}});
    const std::vector<std::uint8_t> snapshot {1, 2, 3};
    art.layers[0].text->cachedRasterSnapshot = snapshot;
    // Two answers for three uses: Gone occurs on both text layers but is asked about once.
    prompt.choices = {MissingFontPrompt::Choice::substituteDefault, MissingFontPrompt::Choice::substituteDefault};

    EXPECT_TRUE(open(art));
    EXPECT_EQ(prompt.asked, (std::vector<std::string> {"Gone", "AlsoGone"}));
    const FontRef builtin = PixelFont::builtinRef(); // the default names no library font
    EXPECT_EQ(fonts.defaultFontRef(), builtin);
    // Gone in red and the built-in font in blue stay two runs.
    ASSERT_EQ(art.layers[0].text->runs.size(), 2u);
    EXPECT_EQ(art.layers[0].text->runs[0], (TextRun {builtin, red}));
    EXPECT_EQ(art.layers[0].text->runs[1], (TextRun {builtin, blue}));
    EXPECT_EQ(art.layers[0].text->cachedRasterSnapshot, snapshot) << "the snapshot is not touched";
    // Both of layer 2's runs became the built-in font in red: they merge.
    ASSERT_EQ(art.layers[1].text->runs.size(), 1u);
    EXPECT_EQ(art.layers[1].text->runs[0], (TextRun {builtin, red}));
    EXPECT_EQ(art.layers[2].text->runs[0].fontRef, gone) << "not a text layer";
    EXPECT_TRUE(shown.empty());
}

TEST_F(Resolution, LocateUsesTheImportedFontAndSaysSoWhenItsContentsDiffer)
{
    struct Case {
        const char* name;
        FontRef missing;
        std::optional<std::string> fileName; // none: the panel is cancelled
        std::string fileText;
        std::vector<std::string> toasts;
        bool usesImported;
    };
    const std::string sum = checksumOf(kBdf);
    // The first case has to stay first. It imports Pixie, and once that is in the library a
    // reference with the same name and checksum is no longer missing, so no question would come.
    // The second case imports the same bytes again and gets the same reference.
    const std::vector<Case> cases {
        {"same contents", {"Pixie", sum}, "Pixie.bdf", kBdf, {}, true},
        {"other contents", {"Gone", "0123"}, "Pixie.bdf", kBdf,
            {"Font 'Pixie' has different contents \xE2\x80\x94 substituted for Gone"}, true},
        {"cancelled", {"Gone", "0123"}, std::nullopt, "", {}, false},
        {"unsupported file", {"Gone", "0123"}, "notes.txt", "hello", {"Couldn't import font: Unsupported font format."},
            false},
        {"unreadable font", {"Gone", "0123"}, "Broken.bdf",
            "STARTFONT 2.1\nSTARTCHAR A\nENCODING 65\nBBX 99999 99999 0 0\n", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        Artwork art = artworkWithTexts({textOf({{c.missing, red}}), textOf({{c.missing, blue}})});
        prompt.choices = {MissingFontPrompt::Choice::locate};
        prompt.files = {c.fileName ? std::optional<fs::path>(sourceFile(*c.fileName, c.fileText)) : std::nullopt};
        // A cancelled panel or a failed import falls back to the default font, so the artwork
        // changes in those cases too.
        const FontRef expected = c.usesImported ? FontRef {"Pixie", sum} : fonts.defaultFontRef();
        // The same font found again leaves the artwork as it was.
        EXPECT_EQ(open(art), !(expected == c.missing));
        EXPECT_EQ(prompt.panels.back(), c.missing.name);
        for (const ArtworkLayer& layer : art.layers) EXPECT_EQ(layer.text->runs.at(0).fontRef, expected);
        if (std::string(c.name) == "unreadable font") {
            ASSERT_EQ(shown.size(), 1u);
            // rfind at position 0 tests for a prefix; the rest of the message is left open.
            EXPECT_EQ(shown[0].rfind("Couldn't import font: ", 0), 0u) << shown[0];
        } else {
            EXPECT_EQ(shown, c.toasts);
        }
    }
    EXPECT_EQ(prompt.asked.size(), cases.size()) << "one question for the two layers of each case";
}

TEST_F(Resolution, AFontImportedByAnEarlierLocateIsNotAskedAbout)
{
    const FontRef pixie {"Pixie", checksumOf(kBdf)};
    // Pixie is missing when the artwork is opened, so it is on the list together with Gone.
    // Locating Pixie.bdf for Gone registers it, and the library has to be consulted again before
    // the next question.
    Artwork art = artworkWithTexts({textOf({{gone, red}}), textOf({{pixie, red}})});
    prompt.choices = {MissingFontPrompt::Choice::locate};
    prompt.files = {sourceFile("Pixie.bdf", kBdf)};
    EXPECT_TRUE(open(art));
    EXPECT_EQ(prompt.asked, (std::vector<std::string> {"Gone"}));
    EXPECT_EQ(art.layers[0].text->runs[0].fontRef, pixie);
    EXPECT_EQ(art.layers[1].text->runs[0].fontRef, pixie);
}

// A 3 x 2 snapshot: opaque red, a transparent pixel, opaque blue; then green row.
std::vector<std::uint8_t> snapshotPng()
{
    RgbaImage image(3, 2);
    const std::uint8_t px[6][4]
        = {{255, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 255, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 128}};
    for (int i = 0; i < 6; ++i) std::copy_n(px[i], 4, image.pixel(i % 3, i / 3));
    return encodePng(image);
}

TEST_F(Resolution, RasterizeMakesOneCelInTheActiveFrameWhenTheLayerHasNone)
{
    struct Case {
        int frames;
        int active;
        int expectedFrame;
    };
    // The active index is clamped to the frames there are: 7 with 3 frames becomes 2, and -4
    // becomes 0.
    for (const Case c : {Case {3, 1, 1}, Case {3, 7, 2}, Case {2, -4, 0}}) {
        SCOPED_TRACE(c.active);
        TextContent text = textOf({{gone, red}, {PixelFont::builtinRef(), blue}});
        text.cachedRasterSnapshot = snapshotPng();
        text.boxMode = BoxMode::point({2, 3});
        Artwork art = artworkWithTexts({std::nullopt, text}, c.frames);
        art.activeFrameIndex = c.active;
        art.layers[1].name = "Caption";
        prompt.choices = {MissingFontPrompt::Choice::rasterize};
        EXPECT_TRUE(open(art));
        const ArtworkLayer& layer = art.layers[1];
        // The flag and the text object both have to go; what remains is an ordinary layer with the
        // same name.
        EXPECT_FALSE(layer.isText);
        EXPECT_FALSE(layer.text);
        EXPECT_EQ(layer.name, "Caption");
        for (int f = 0; f < c.frames; ++f) {
            const Trace* cel = art.frames[std::size_t(f)].trace(layer.id);
            // Exactly one frame gets a cel. The assertion compares presence with the expected
            // frame, so a surplus cel fails as well as an absent one.
            ASSERT_EQ(cel != nullptr, f == c.expectedFrame) << f;
            if (!cel) continue;
            EXPECT_EQ(cel->image.width(), 8);
            EXPECT_EQ(cel->image.height(), 8);
            EXPECT_EQ(cel->position, (Point {0, 0}));
            EXPECT_EQ(cel->opacity, 1.0);
            EXPECT_FALSE(cel->isShared || cel->traceContentID || cel->tilemapGrid || cel->effects);
            // The box point (2, 3) is where the snapshot's top left pixel lands, so snapshot pixel
            // (2, 1) is found at (4, 4), with its partial alpha kept.
            EXPECT_EQ(cel->image.pixelColor(2, 3), red);
            EXPECT_EQ(cel->image.pixelColor(3, 3), (PixelColor {}));
            EXPECT_EQ(cel->image.pixelColor(4, 3), blue);
            EXPECT_EQ(cel->image.pixelColor(4, 4), (PixelColor {0, 255, 0, 128}));
            EXPECT_EQ(cel->image.pixelFromTiles(4, 4), cel->image.pixel(4, 4)) << "tiles follow the pixels";
        }
    }
}

TEST_F(Resolution, RasterizeReplacesEveryCelOfTheLayerAndOnlyThose)
{
    TextContent text = textOf({{gone, red}});
    text.cachedRasterSnapshot = snapshotPng();
    Artwork art = artworkWithTexts({textOf({{PixelFont::builtinRef(), red}}), text}, 4);
    const Uuid id = art.layers[1].id;
    std::vector<Uuid> oldIds;
    // Frame 2 has no cel and must still have none afterwards: a cel is added in the active frame
    // only for a layer that has none in any frame.
    for (int f : {0, 1, 3}) {
        Trace cel;
        cel.image = PixelBuffer::filled(8, 8, 0xFF00FF00u);
        // Neither this opacity nor the position below is that of a new cel, so anything carried
        // over would show.
        cel.opacity = 0.5;
        cel.position = {1, 1};
        oldIds.push_back(cel.id);
        art.frames[std::size_t(f)].traces.emplace(id, cel);
    }
    const Artwork untouched = art;
    prompt.choices = {MissingFontPrompt::Choice::rasterize};
    EXPECT_TRUE(open(art));
    EXPECT_EQ(art.layers[0].text, untouched.layers[0].text);
    EXPECT_FALSE(art.frames[2].trace(id));
    std::vector<Uuid> newIds;
    for (int f : {0, 1, 3}) {
        const Trace* cel = art.frames[std::size_t(f)].trace(id);
        ASSERT_TRUE(cel);
        newIds.push_back(cel->id);
        EXPECT_EQ(cel->opacity, 1.0);
        EXPECT_EQ(cel->position, (Point {0, 0}));
        // No box was set, and the snapshot starts at the origin. (5, 5) lies outside its 3 x 2
        // pixels, where paint from the old cel would still be visible.
        EXPECT_EQ(cel->image.pixelColor(0, 0), red);
        EXPECT_EQ(cel->image.pixelColor(5, 5), (PixelColor {})) << "the old picture is gone";
    }
    for (const Uuid& n : newIds) EXPECT_EQ(std::count(oldIds.begin(), oldIds.end(), n), 0);
    EXPECT_NE(newIds[0], newIds[1]);
}

TEST_F(Resolution, TextPictureKeepsOnlyTheSnapshotPartOnTheCanvasAndFallsBackToTheFonts)
{
    TextContent text = textOf({{gone, red}});
    text.boxMode = BoxMode::point({-1, -1});
    text.cachedRasterSnapshot = snapshotPng();
    const Artwork art = Artwork::make(2, 2);
    // Canvas pixel (x, y) takes snapshot pixel (x + 1, y + 1). So (1, 0) gets the partly
    // transparent green at (2, 1), and (0, 1) would need row 2, which the snapshot lacks, and
    // stays clear.
    const PixelBuffer clipped = rasterizeTextObject(art, text, fonts);
    // Snapshot column 1..2, row 1 land at (0..1, 0).
    EXPECT_EQ(clipped.pixelColor(0, 0), (PixelColor {0, 255, 0, 255}));
    EXPECT_EQ(clipped.pixelColor(1, 0), (PixelColor {0, 255, 0, 128}));
    EXPECT_EQ(clipped.pixelColor(0, 1), (PixelColor {}));
    EXPECT_EQ(clipped.width(), 2);

    // No snapshot, or bytes that do not decode: the text drawn in the
    // built-in font, exactly as a flatten draws it.
    const Artwork canvas = Artwork::make(12, 10);
    text.boxMode = BoxMode::point({1, 1});
    for (const std::optional<std::vector<std::uint8_t>>& snapshot :
        {std::optional<std::vector<std::uint8_t>>(), std::optional<std::vector<std::uint8_t>>({1, 2, 3})}) {
        text.cachedRasterSnapshot = snapshot;
        const PixelBuffer drawn = rasterizeTextObject(canvas, text, fonts);
        EXPECT_TRUE(samePixels(drawn, flattenedTextPicture(text, 12, 10, fonts)));
        TextContent builtin = text;
        // Naming the built-in font outright draws the same pixels, which shows what the missing
        // font was replaced by.
        builtin.runs[0].fontRef = PixelFont::builtinRef();
        EXPECT_TRUE(samePixels(drawn, flattenedTextPicture(builtin, 12, 10, fonts)));
        // Two blank pictures would match as well; counting opaque pixels rules that out.
        int opaque = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) opaque += drawn.pixelColor(x, y).a == 255;
        EXPECT_GT(opaque, 0);
    }
}

} // namespace
} // namespace ferno
