/*
 * Runs the font library against real files in a temporary folder: importing, storing copies,
 * scanning at launch, drawing an imported font and reporting the outcome of an import. The fixture
 * makes a fresh folder tree and a manager over it for each test and deletes the tree afterwards.
 * Source files go into one folder and the manager's copies into another, so what was handed in can
 * be compared with what was kept. A font is identified by its file name, less any checksum suffix,
 * together with the checksum of its bytes; that pair decides what is a repeat, a clash or a
 * missing font.
 */
#include "text/FontManager.h"

#include "base/AtomicFile.h"
#include "base/ManualScheduler.h"
#include "kit/ToastCenter.h"
#include "model/Artwork.h"
#include "platform/image/PngCodec.h"
#include "text/FontImportError.h"
#include "text/TextRasterizer.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace ferno {
namespace {

namespace fs = std::filesystem;

const std::string kBdf = "STARTFONT 2.1\nFONT_ASCENT 7\nSTARTCHAR A\nENCODING 65\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n";
const std::string kOtherBdf = "STARTFONT 2.1\nSTARTCHAR B\nENCODING 66\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n";
const std::string kFnt = "common lineHeight=9 base=7\nchar id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n";
const std::string kManifest = R"({"lineHeight":9,"baseline":7,"glyphs":{"A":{"x":0,"y":0,"w":1,"h":1,"xOffset":0,"yOffset":0,"advance":1}}})";

// Only alpha is written, and that is enough for ink: the FNT import below turns this pixel into
// the bitmap 80.
std::string pagePng()
{
    RgbaImage page(1, 1);
    page.pixel(0, 0)[3] = 255;
    const auto bytes = encodePng(page);
    return std::string(bytes.begin(), bytes.end());
}

struct FontFolders : ::testing::Test {
    fs::path root;
    fs::path fonts;
    fs::path source;
    std::string defaultName = "Nope";
    // Its initialiser calls options(), which assigns the paths above, so root, fonts and source
    // have to be declared before it. Declared later, they would be assigned before they exist.
    FontManager manager {options()};

    // Runs once per test, before its body. The process id and test name keep parallel runs apart,
    // and a tree left under the same name is deleted first. The fonts folder itself is not created
    // here; that is left to the manager or the test.
    FontManager::Options options()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() / ("ferno-fonts-" + std::to_string(::getpid()) + "-" + test->name());
        fs::remove_all(root);
        fonts = root / "data" / "Ferno" / "Fonts";
        source = root / "source";
        fs::create_directories(source);
        // The lambda reads defaultName when it is called, so a test can change the default font
        // after the manager has been built.
        return {fonts, {}, [this] { return defaultName; }};
    }
    ~FontFolders() override { fs::remove_all(root); }

    fs::path write(const fs::path& file, const std::string& text)
    {
        fs::create_directories(file.parent_path());
        writeFileAtomically(file, text);
        return file;
    }
    // Sorted, because directory order is unspecified. The fonts folder must already exist, or the
    // iterator throws.
    std::vector<std::string> storedFiles() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(fonts)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Turns an exception into its message, so successes and failures can be compared in the same
    // way; the word imported means that nothing was thrown.
    static std::string failure(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "imported";
    }
};

TEST_F(FontFolders, ChecksumsAndNames)
{
    EXPECT_EQ(FontManager::checksum({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const std::string abc = "abc";
    EXPECT_EQ(FontManager::checksum({reinterpret_cast<const std::uint8_t*>(abc.data()), 3}),
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    struct Case {
        const char* file;
        const char* name;
    };
    // A suffix is two underscores and eight lower-case hex digits at the end, and repeated
    // suffixes all go. Upper case, seven digits or a single underscore leave the name whole, and a
    // name that is only a suffix becomes empty.
    for (const Case c : {Case {"Pixel__1a2b3c4d", "Pixel"}, Case {"Pixel__1a2b3c4d__00000000", "Pixel"},
             Case {"Pixel__1A2B3C4D", "Pixel__1A2B3C4D"}, Case {"Pixel__1a2b3c4", "Pixel__1a2b3c4"},
             Case {"Pixel_1a2b3c4d", "Pixel_1a2b3c4d"}, Case {"__1a2b3c4d", ""}})
        EXPECT_EQ(FontManager::cleanedName(c.file), c.name) << c.file;
    EXPECT_EQ(FontManager::storedFileName("Pixel", "1a2b3c4d99", "bdf"), "Pixel__1a2b3c4d.bdf");
    // Replacing the slash keeps the result a single file name. Only the first eight digits of the
    // checksum are used.
    EXPECT_EQ(FontManager::storedFileName("../x", "1a2b3c4d99", "bdf"), ".._x__1a2b3c4d.bdf");
    // Alone, two dots would name the parent folder.
    EXPECT_EQ(FontManager::safeFileStem(".."), "_");
}

TEST_F(FontFolders, TheProgramsFolderIsFontsInApplicationSupport)
{
    test::ScopedEnvironment env;
    env.set("FERNO_DATA_HOME", (root / "app").string());
    const FontManager program(FontManager::programOptions());
    // This call creates the folder that the next line looks for, so the order of the two matters.
    EXPECT_EQ(program.fontsFolderURL(), root / "app" / "Fonts");
    EXPECT_TRUE(fs::is_directory(root / "app" / "Fonts")) << "made when asked for";
}

TEST_F(FontFolders, ImportStoresRegistersAndRecognisesRepeats)
{
    // The extension is in capitals; the format is still recognised, and the stored copy gets a
    // lower-case one.
    const fs::path file = write(source / "Pixel.BDF", kBdf);
    int notified = 0;
    manager.changed.connect([&] { ++notified; });
    const FontRef ref = manager.importFont(file);
    const std::string sum = FontManager::checksum({reinterpret_cast<const std::uint8_t*>(kBdf.data()), kBdf.size()});
    EXPECT_EQ(ref, (FontRef {"Pixel", sum}));
    // The built-in font is not in this list until reload() has run.
    EXPECT_EQ(manager.availableFonts(), std::vector<FontRef> {ref});
    EXPECT_EQ(manager.version(), 1);
    EXPECT_EQ(notified, 1);
    ASSERT_TRUE(manager.find(ref));
    EXPECT_TRUE(manager.find(ref)->glyphs.contains(U'A'));
    EXPECT_EQ(storedFiles(), std::vector<std::string> {"Pixel__" + sum.substr(0, 8) + ".bdf"});

    // The same bytes again, even from the stored copy: the same reference, nothing new.
    EXPECT_EQ(manager.importFont(file), ref);
    // The stored name ends in a checksum suffix, which is removed before the comparison, so name
    // and checksum both match the registered font.
    EXPECT_EQ(manager.importFont(fonts / ("Pixel__" + sum.substr(0, 8) + ".bdf")), ref);
    EXPECT_EQ(manager.version(), 1);
    EXPECT_EQ(manager.availableFonts().size(), 1u);
    EXPECT_EQ(storedFiles().size(), 1u);

    // Other bytes under the name: refused, neither parsed nor copied.
    const fs::path clash = write(source / "other" / "Pixel__1a2b3c4d.bdf", kOtherBdf);
    // The suffix is stripped from this name too, leaving Pixel, while the checksum of the bytes
    // differs. Two different fonts would then share one name, so the import stops.
    EXPECT_EQ(failure([&] { manager.importFont(clash); }), "Font 'Pixel' already exists with different contents.");
    EXPECT_EQ(storedFiles().size(), 1u);

    // An unknown reference resolves to the built-in font.
    EXPECT_EQ(manager.resolve(FontRef {"Gone", "x"}).ref, PixelFont::builtinRef());
    // The addresses are compared: resolve() hands back the registered font itself, not a copy.
    EXPECT_EQ(&manager.resolve(ref), manager.find(ref));
}

TEST_F(FontFolders, StoredCopiesStayInsideTheFontsFolder)
{
    const std::string sum = FontManager::checksum({reinterpret_cast<const std::uint8_t*>(kBdf.data()), kBdf.size()});
    const fs::path outside = write(root / "outside.bdf", "keep");
    fs::create_directories(fonts);
    // The link has exactly the name the import will give its copy, so writing through it would
    // overwrite the outside file.
    fs::create_symlink(outside, fonts / ("Pixel__" + sum.substr(0, 8) + ".bdf"));
    EXPECT_EQ(manager.importFont(write(source / "Pixel.bdf", kBdf)).name, "Pixel");
    EXPECT_EQ(readFile(outside), "keep") << "a planted link is not written through";

    const FontRef odd = manager.importFont(write(source / "a\\b.bdf", kOtherBdf));
    EXPECT_EQ(odd.name, "a\\b");
    EXPECT_TRUE(fs::exists(fonts / ("a_b__" + odd.checksum.substr(0, 8) + ".bdf")));
}

TEST_F(FontFolders, CompanionFilesAndFailures)
{
    // An FNT font with its page beside it; both are stored, so the next launch finds them.
    write(source / "Page.png", pagePng());
    // This text has no page line, so the image is looked up by the font's cleaned name, Page.png,
    // without the suffix.
    const FontRef fnt = manager.importFont(write(source / "Page__00000000.fnt", kFnt));
    EXPECT_EQ(fnt.name, "Page");
    EXPECT_EQ(manager.find(fnt)->glyphs.at(U'A').bitmap, std::vector<std::uint8_t> {0x80});
    // A sprite-sheet font with its manifest.
    write(source / "Sheet.json", kManifest);
    const FontRef png = manager.importFont(write(source / "Sheet.png", pagePng()));
    EXPECT_EQ(manager.find(png)->nativeHeight, 9);
    const std::vector<std::string> stored = storedFiles();
    EXPECT_EQ(stored.size(), 4u);
    EXPECT_TRUE(std::count(stored.begin(), stored.end(), "Page.png"));
    EXPECT_TRUE(std::count(stored.begin(), stored.end(), "Sheet.json"));

    struct Case {
        fs::path file;
        const char* message;
    };
    // Building the table writes the files. Each import has to fail without leaving anything
    // behind, which the counts after the loop confirm: still two fonts and four files.
    const Case cases[] = {
        {write(source / "Lonely.fnt", kFnt), "The font's page image \"Lonely.png\" wasn't found beside it."},
        {write(source / "Alone.png", pagePng()), "PNG sprite-sheet fonts require a sidecar .json with glyph positions."},
        {write(source / "Face.ttf", "true type"), "Unsupported font format."},
        {write(source / "Broken.bdf", "nope"), "Font parse failed: BDF: missing STARTFONT"},
    };
    for (const Case& c : cases) EXPECT_EQ(failure([&] { manager.importFont(c.file); }), c.message) << c.file;
    EXPECT_THROW(manager.importFont(source / "Missing.bdf"), FontFileReadError);
    EXPECT_EQ(manager.availableFonts().size(), 2u);
    EXPECT_EQ(storedFiles().size(), 4u);
}

// A font in the layout the usual exporters write: its page is named by the
// "page" line (Mono12_0.png beside Mono12.fnt), narrow glyphs sit inside
// wide advances by their x offsets, and every glyph hangs from the top of the
// line by its y offset. The page: "!" one column of 9 rows with a gap, "("
// two columns over 9 rows, "_" three columns of one row.
struct RealLayoutFnt {
    static std::string text()
    {
        return "info face=\"Mono\" size=12 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1 "
               "padding=0,0,0,0 spacing=1,1 outline=0\r\n"
               "common lineHeight=14 base=11 scaleW=16 scaleH=16 pages=1 packed=0 alphaChnl=0 redChnl=4 greenChnl=4 "
               "blueChnl=4\r\n"
               "page id=0 file=\"Mono12_0.png\"\r\n"
               "chars count=3\r\n"
               "char id=33   x=0     y=0     width=1     height=9     xoffset=3     yoffset=2     xadvance=7     page=0  chnl=15\r\n"
               "char id=40   x=2     y=0     width=2     height=9     xoffset=2     yoffset=2     xadvance=7     page=0  chnl=15\r\n"
               "char id=95   x=5     y=0     width=3     height=1     xoffset=2     yoffset=12    xadvance=7     page=0  chnl=15\r\n";
    }
    static RgbaImage page()
    {
        RgbaImage page(16, 16);
        const auto ink = [&](int x, int y) { page.pixel(x, y)[0] = page.pixel(x, y)[1] = page.pixel(x, y)[2] = page.pixel(x, y)[3] = 255; };
        // Row 7 is the gap above the dot. The y offset of 2 moves it to row 9 of the drawn text,
        // and the top of the glyph to row 2.
        for (int y = 0; y < 9; ++y)
            if (y != 7) ink(0, y); // "!"
        for (int y = 2; y < 7; ++y) ink(2, y); // "(": the curve's left column...
        for (int y : {0, 1, 7, 8}) ink(3, y); // ...and its ends
        for (int x = 5; x < 8; ++x) ink(x, 0); // "_"
        return page;
    }
};

TEST_F(FontFolders, AFontsPageIsTheFileItsPageLineNames)
{
    const auto png = encodePng(RealLayoutFnt::page());
    write(source / "Mono12_0.png", std::string(png.begin(), png.end()));
    const FontRef ref = manager.importFont(write(source / "Mono12.fnt", RealLayoutFnt::text()));
    EXPECT_EQ(ref.name, "Mono12");
    // Stored with its page under the name the next launch looks for first.
    EXPECT_TRUE(fs::exists(fonts / "Mono12.png"));
    // A second manager starts with nothing registered, so the font can only come from the files
    // the first one stored.
    FontManager again(FontManager::Options {fonts, {}, [] { return std::string(); }});
    again.reload();
    EXPECT_TRUE(again.find(ref)) << "read again from the fonts folder";

    // Drawn by the text tool's path: every inked page pixel of each glyph
    // appears, where the format puts it.
    TextContent t;
    t.runs = {{ref, {0, 0, 0, 255}}};
    for (const char* c : {"!", "(", "_"}) t.content.push_back({c, 0});
    const TextRasterizer::Result r = renderText(t, manager);
    // Alpha is the fourth byte of each pixel, in rows of r.width pixels. The index is used as it
    // is, so x and y must lie inside the picture.
    const auto inked = [&](int x, int y) { return r.rgba[(std::size_t(y) * r.width + x) * 4 + 3] != 0; };
    int count = 0;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) count += inked(x, y);
    // 8 for the exclamation mark, whose column of 9 has a gap, 9 for the bracket and 3 for the
    // underscore.
    EXPECT_EQ(count, 8 + 9 + 3) << "no pixel of a narrow glyph is cut";
    // "!" 3 columns right of its cell, its top 2 rows below the line's top.
    EXPECT_TRUE(inked(3, 2) && inked(3, 10) && !inked(3, 9) && !inked(3, 1));
    // "(" in the second cell (the first advances 3 + 1 + 1): its ends one
    // column right of its curve.
    EXPECT_TRUE(inked(5 + 2, 4) && inked(5 + 3, 2) && inked(5 + 3, 10));
    // "_" on the last row of the line, not lifted to its top.
    const int third = 5 + 4 + 1;
    EXPECT_TRUE(inked(third + 2, 12) && inked(third + 4, 12));
}

TEST_F(FontFolders, AFontsPageLineCannotReachOutsideItsFolder)
{
    const auto png = encodePng(RealLayoutFnt::page());
    // This image does exist one folder up, so the cases that name it fail because the path is
    // refused, not because nothing is there.
    write(root / "Outside.png", std::string(png.begin(), png.end()));
    write(source / "Named_0.png", std::string(png.begin(), png.end()));
    const std::string chars = "char id=33 x=0 y=0 width=1 height=9 xoffset=3 yoffset=2 xadvance=7\n";
    struct Case {
        std::string pageLine;
        const char* message;
    };
    // A name with a path in it is ignored and the lookup falls back to Far.png, while a plain name
    // that is absent is reported as given. With two page lines the first one decides, and its name
    // needs no quotes.
    const Case cases[] = {
        {"page id=0 file=\"../Outside.png\"\n", "The font's page image \"Far.png\" wasn't found beside it."},
        {"page id=0 file=\"" + (root / "Outside.png").string() + "\"\n", "The font's page image \"Far.png\" wasn't found beside it."},
        {"page id=0 file=\"Gone_0.png\"\n", "The font's page image \"Gone_0.png\" wasn't found beside it."},
        {"page id=0 file=Named_0.png\npage id=1 file=\"Gone.png\"\n", "imported"},
        {"", "The font's page image \"Far.png\" wasn't found beside it."},
    };
    for (const Case& c : cases) {
        // The fourth case does import, which registers Far. With one shared manager the fifth text
        // would then meet a name clash instead of failing for its page.
        FontManager fresh(FontManager::Options {fonts, {}, [] { return std::string(); }});
        EXPECT_EQ(failure([&] { fresh.importFont(write(source / "Far.fnt", c.pageLine + chars)); }), c.message)
            << c.pageLine;
    }
    // The binary form says so rather than that it has no characters.
    EXPECT_EQ(failure([&] { manager.importFont(write(source / "Bin.fnt", std::string("BMF\x03\x01\x14\0\0\0", 9))); }),
        "Font parse failed: FNT: binary fonts are not supported; save the font in the text format");
}

TEST_F(FontFolders, LaunchScanAndDefaultFont)
{
    EXPECT_EQ(manager.defaultFontRef(), PixelFont::builtinRef()) << "an empty library";
    write(fonts / "Pixel__1a2b3c4d.bdf", kBdf);
    write(fonts / "Pixel.bdf", kBdf); // the same font under another name: copied once, registered once
    write(fonts / "Zed.bdf", kOtherBdf);
    write(fonts / "Broken.fnt", "nothing");
    write(fonts / "notes.txt", "ignored");
    manager.reload();
    // The built-in font, Pixel and Zed: the unreadable font and the text file are passed over
    // without stopping the scan.
    ASSERT_EQ(manager.availableFonts().size(), 3u);
    EXPECT_EQ(manager.availableFonts()[0], PixelFont::builtinRef());
    EXPECT_EQ(manager.availableFonts()[1].name, "Pixel");
    EXPECT_EQ(manager.availableFonts()[2].name, "Zed");
    EXPECT_EQ(manager.version(), 3) << "two new fonts and the scan";
    EXPECT_EQ(manager.defaultFontRef(), PixelFont::builtinRef()) << "no font of the default name";
    // The default name is asked for again on the next call, so no rescan is needed.
    defaultName = "Zed";
    EXPECT_EQ(manager.defaultFontRef(), manager.availableFonts()[2]);

    // A second scan adds nothing but the version.
    manager.reload();
    EXPECT_EQ(manager.availableFonts().size(), 3u);
    EXPECT_EQ(manager.version(), 4);
}

TEST_F(FontFolders, MissingFontsOfAnArtwork)
{
    manager.reload();
    const FontRef gone {"Gone", "abc"};
    const TextRun goneRun {gone, {}};
    const TextRun builtinRun {PixelFont::builtinRef(), {}};
    Artwork artwork = Artwork::make(4, 4);
    for (int i = 0; i < 3; ++i) {
        ArtworkLayer layer = ArtworkLayer::make("T", 4, 4);
        layer.isText = i != 2; // the third layer is not a text layer
        layer.text = TextContent {};
        layer.text->runs = {builtinRun, goneRun, TextRun {FontRef {"Also", "x"}, {}}};
        artwork.layers.push_back(layer);
    }
    // Each missing font is listed once, in order of first use, though both text layers use it; the
    // built-in font is not reported.
    EXPECT_EQ(fontsUsedByArtwork(manager, artwork), (std::vector<FontRef> {gone, FontRef {"Also", "x"}}));

    int calls = 0;
    // The callback gets the artwork itself, so the layer name it sets is still there afterwards.
    EXPECT_TRUE(checkMissingFonts(manager, artwork, [&](Artwork& a, const std::vector<FontRef>& missing) {
        ++calls;
        EXPECT_EQ(missing.size(), 2u);
        a.layers.back().name = "resolved";
        return true;
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(artwork.layers.back().name, "resolved");
    Artwork plain = Artwork::make(4, 4);
    EXPECT_FALSE(checkMissingFonts(manager, plain, [&](Artwork&, const std::vector<FontRef>&) {
        ++calls;
        return true;
    }));
    EXPECT_EQ(calls, 1) << "nothing missing: no call";
}

TEST_F(FontFolders, ToastsOfImportsAndDrops)
{
    ManualScheduler scheduler;
    ToastCenter toasts(&scheduler);
    const fs::path good = write(source / "Good.bdf", kBdf);

    EXPECT_EQ(fontImportResultMessage(importFontReportingFailure(manager, good)), "Imported 'Good'");
    EXPECT_EQ(fontImportResultMessage(importFontReportingFailure(manager, write(source / "Lone.fnt", kFnt))),
        "Import failed: The font's page image \"Lone.png\" wasn't found beside it.");

    struct Case {
        fs::path file;
        std::optional<std::string> toast;
    };
    // Good.bdf is already registered at this point, and a repeat still reports success. The fourth
    // file's name cleans to Good but its contents differ, so it clashes.
    const Case cases[] = {
        {good, "Imported 'Good'"},
        {write(source / "Drop.png", pagePng()), "PNG fonts require a sidecar .json with glyph positions."},
        {write(source / "DropLone.fnt", kFnt), "Couldn't import font: The font's page image \"DropLone.png\" wasn't found beside it."},
        {write(source / "Good__00000000.bdf", kOtherBdf), "Couldn't import font: Font 'Good' already exists with different contents."},
        {write(source / "Picture.gif", "GIF89a"), std::nullopt},
    };
    for (const Case& c : cases) {
        // A known message goes up first. A file that is no font must return false and leave it
        // standing; a font that fails to import still returns true, and its own message replaces
        // this one.
        toasts.showMessage("before");
        EXPECT_EQ(importDroppedFontFile(manager, toasts, c.file), c.toast.has_value()) << c.file;
        EXPECT_EQ(*toasts.message(), c.toast.value_or("before")) << c.file;
    }
}

} // namespace
} // namespace ferno
