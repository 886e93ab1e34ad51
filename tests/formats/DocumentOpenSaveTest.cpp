// Opening and saving documents: the reader chosen by content, the one
// corrupt-file error, the fix-ups after a read, the auto-commit before a
// write, and saves that fail without touching the old file.

#include "../platform/ImageFixtures.h"

#include "base/Base64.h"
#include "base/NotificationCenter.h"
#include "formats/ArtworkFileFormat.h"
#include "formats/ArtworkImageExport.h"
#include "formats/ArtworkImageImport.h"
#include "formats/DocumentFile.h"
#include "formats/FernoFileDocument.h"
#include "model/PaletteIndexPlanes.h"
#include "platform/image/ImageCodec.h"

#include "support/ByteFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <zlib.h>

using namespace ferno;
using namespace ferno::test;
namespace fs = std::filesystem;

namespace {

// The size test comes first because std::equal walks the whole prefix and would otherwise read
// past the end of a shorter file. An empty file therefore matches no non-empty prefix.
bool startsWith(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// A stand-in for the file formats: an "artwork file" is "FRN" + the
// artwork's JSON, an "older container" is "OLD" + anything. It records which
// reader ran and can be told to fail writing.
struct FakeFormats {
    // Each callback logs its name before it can throw, so a reader that refuses the bytes still
    // shows up. The tests compare this list to prove both which callbacks ran and in what order.
    std::vector<std::string> calls;
    bool failEncoding = false;
    ArtworkFileCodec codec;

    // The three callbacks capture this, so they work on the object they were built in. Keep a
    // FakeFormats in place while its codec is in use: a copy's callbacks would still log to, and
    // read failEncoding from, the first object.
    FakeFormats()
    {
        codec.encode = [this](const Artwork& a) {
            calls.push_back("encode");
            // This text is expected again at the end of the DocumentSaveError message in
            // FailedSaveKeepsTheOldFileAndTheEdits, so the two must change together.
            if (failEncoding) throw std::runtime_error("The disk is full.");
            const std::string text = "FRN" + dumpJson(writeJson(a));
            return Bytes(text.begin(), text.end());
        };
        codec.decode = [this](std::span<const std::uint8_t> bytes) {
            calls.push_back("decode");
            // The word "reader" in this message and in the older reader's is what
            // EveryFailureIsTheOneCorruptFileError searches for, to show that neither text reaches
            // the caller.
            if (!startsWith(bytes, "FRN")) throw std::runtime_error("artwork reader: bad magic");
            // Parsing starts after the three magic bytes. The startsWith check has already ensured
            // at least three bytes, so the subtraction cannot wrap below zero.
            return readJson<Artwork>(
                parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()) + 3, bytes.size() - 3)));
        };
        codec.decodeOlderContainer = [this](std::span<const std::uint8_t> bytes) {
            calls.push_back("older");
            if (!startsWith(bytes, "OLD")) throw std::runtime_error("older reader: bad header");
            // The size ignores the input. A width of 7 is used by no other input in these tests,
            // so finding it in an opened document proves that this reader produced it.
            return Artwork::make(7, 5);
        };
    }
};

Bytes bytesOf(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// The stream-buffer iterators take the bytes raw, without skipping whitespace. A file that cannot
// be opened gives an empty result rather than an error.
Bytes fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held before. The stream is closed when the function returns, so the bytes
// can be read back at once.
void writeBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives a test a folder of its own, made on construction and deleted with its contents on
// destruction, so names() lists just what that test and the code under test left there.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "ferno-document-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why the pattern is a mutable
        // string and not a temporary.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        // The overloads taking an error code are used so that a failed clean-up does not throw out
        // of the destructor.
        std::error_code ignored;
        // A test may end while the folder is still write-protected, and entries cannot be removed
        // from such a folder, so the owner's rights come back before the deletion.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(path_)) out.push_back(entry.path().filename().string());
        // Directory iteration has no defined order; sorting lets callers compare against a fixed
        // list.
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    fs::path path_;
};

} // namespace

// Runs one table of inputs through FernoFileDocument::read, then looks closer at pixels, frame
// durations and orientation.
TEST(DocumentOpenTest, ChoosesTheReaderByContent)
{
    const RgbaImage picture = patternImage(3, 2, true);
    struct Case {
        const char* name;
        Bytes file;
        std::vector<std::string> readers; // file-format readers that ran
        std::size_t frames; // 0: the open fails
        int width;
    };
    // Pictures have an empty reader list because they are decoded without the document codec. For
    // everything else the artwork reader goes first and the older one runs only after it has
    // refused, so "OLD..." logs decode and then older.
    const std::vector<Case> cases = {
        {"PNG", encodePng(picture), {}, 1, 3},
        {"JPEG", makeJpeg(picture), {}, 1, 3},
        {"WebP", makeWebpLossless(picture), {}, 1, 3},
        // An animated WebP opens with its frames, as a GIF does.
        {"animated WebP", makeAnimatedWebp(2, 2, {{patternImage(2, 2), 0, 0, 40}, {patternImage(2, 2), 0, 0, 60}}), {},
            2, 2},
        {"GIF", makeGif(1, 1, kPalette, {pixelFrame(1, 4), pixelFrame(2, 6)}), {}, 2, 1},
        {"artwork file", bytesOf("FRN" + dumpJson(writeJson(Artwork::make(4, 4)))), {"decode"}, 1, 4},
        {"older container", bytesOf("OLD..."), {"decode", "older"}, 1, 7},
        {"neither", bytesOf("nothing we know"), {"decode", "older"}, 0, 0},
        // BMP is no readable type: it goes to the document readers.
        {"BMP", encodeBmp(picture.pixels, 3, 2), {"decode", "older"}, 0, 0},
        {"empty", {}, {"decode", "older"}, 0, 0},
    };
    for (const auto& c : cases) {
        // A new FakeFormats for each row keeps the call list from carrying over to the next
        // comparison.
        FakeFormats formats;
        std::ostringstream log;
        DocumentServices services {.codec = &formats.codec, .log = &log};
        if (c.frames == 0) {
            EXPECT_THROW(FernoFileDocument::read(c.file, services), FileReadCorruptFileError) << c.name;
        } else {
            const FernoFileDocument document = FernoFileDocument::read(c.file, services);
            EXPECT_EQ(document.artwork.frames.size(), c.frames) << c.name;
            EXPECT_EQ(document.artwork.width, c.width) << c.name;
        }
        // Checked for failing rows too: an unknown file must have been offered to both readers
        // before the open gives up.
        EXPECT_EQ(formats.calls, c.readers) << c.name;
    }

    // The still picture's pixels and the GIF's frame durations arrive as decoded.
    FakeFormats formats;
    DocumentServices services {.codec = &formats.codec};
    const Artwork still = FernoFileDocument::read(encodePng(picture), services).artwork;
    // A cel is found by its layer's id within a frame, so the still picture has to arrive as one
    // frame with a cel under the first layer.
    const auto pixels = still.frames[0].trace(still.layers[0].id)->image.pixels();
    EXPECT_EQ(Bytes(pixels.begin(), pixels.end()), picture.pixels);
    const Artwork gif
        = FernoFileDocument::read(makeGif(1, 1, kPalette, {pixelFrame(1, 4), pixelFrame(2, std::nullopt)}), services)
              .artwork;
    ASSERT_EQ(gif.frames.size(), 2u);
    // GIF delays count hundredths of a second and frame durations milliseconds: a delay of 4
    // becomes 40. The second frame states no delay and gets 100.
    EXPECT_EQ(gif.frames[0].duration, 40);
    EXPECT_EQ(gif.frames[1].duration, 100);

    // A JPEG stored sideways opens upright.
    RgbaImage wide(40, 20);
    // Starts at byte 3 and steps by four, so it sets just the alpha byte of each RGBA pixel and
    // makes the image opaque.
    for (std::size_t i = 3; i < wide.pixels.size(); i += 4) wide.pixels[i] = 255;
    // Exif orientation 6 asks for a quarter turn, so the stored 40 x 20 picture must come out 20 x
    // 40. The layer's height is checked as well as the canvas, since turning only one of them
    // would leave them at odds.
    const Artwork upright = FernoFileDocument::read(makeJpeg(wide, {.app1 = makeExif(6)}), services).artwork;
    EXPECT_EQ(upright.width, 20);
    EXPECT_EQ(upright.height, 40);
    EXPECT_EQ(upright.layers[0].height, 40);
}

TEST(DocumentOpenTest, RefusesPicturesAboveTheSizeLimitWithTheExactLine)
{
    FakeFormats formats;
    struct Case {
        int width, height;
        const char* printed; // empty: opens
    };
    // The limit applies to each side by itself and is inclusive: 8192 opens and 8193 does not. The
    // other side is one pixel, which keeps the pictures small and shows that area plays no part in
    // these refusals.
    for (const Case& c : {Case {8193, 1, "ImageIO: Image too large (8193x1). Maximum dimension is 8192\n"},
             Case {1, 8193, "ImageIO: Image too large (1x8193). Maximum dimension is 8192\n"}, Case {8192, 1, ""},
             Case {1, 8192, ""}}) {
        std::ostringstream log;
        DocumentServices services {.codec = &formats.codec, .log = &log};
        const Bytes png = encodePng(RgbaImage(c.width, c.height));
        // Looks at the first character of the text; an empty string ends there at once and selects
        // the branch that opens.
        if (*c.printed) {
            EXPECT_THROW(FernoFileDocument::read(png, services), FileReadCorruptFileError);
        } else {
            EXPECT_EQ(FernoFileDocument::read(png, services).artwork.width, c.width);
        }
        // The whole log is compared, so an accepted picture must print nothing and a refused one
        // exactly one line.
        EXPECT_EQ(log.str(), c.printed);
    }
    // This holds for the refused sizes too: a picture over the limit fails right there instead of
    // being offered to the document readers as unknown bytes.
    EXPECT_TRUE(formats.calls.empty()) << "pictures never reach the document readers";
}

TEST(DocumentOpenTest, EveryFailureIsTheOneCorruptFileError)
{
    TempFolder folder;
    FakeFormats formats;
    DocumentServices services {.codec = &formats.codec};
    std::vector<std::string> messages;
    // Only the expected type is caught. An exception of another type leaves the lambda and fails
    // the test, so the count below also proves the type of each error.
    const auto failure = [&](const std::function<void()>& open) {
        try {
            open();
            ADD_FAILURE() << "opened";
        } catch (const FileReadCorruptFileError& e) {
            messages.push_back(e.what());
        }
    };
    // Four different causes follow: a folder in place of a file, a missing file, bytes no reader
    // accepts, and a PNG signature followed by only two more bytes.
    failure([&] { FernoFileDocument::open(folder.path(), services); });
    failure([&] { FernoFileDocument::open(folder.path() / "missing.frn", services); });
    failure([&] { FernoFileDocument::read(bytesOf("junk"), services); });
    std::ostringstream log;
    failure([&] {
        FernoFileDocument::read(Bytes {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0},
            DocumentServices {.codec = &formats.codec, .log = &log});
    });
    // An assertion, not an expectation, because the loop below uses messages[0] and needs it to
    // exist.
    ASSERT_EQ(messages.size(), 4u);
    for (const auto& m : messages) {
        EXPECT_EQ(m, messages[0]);
        EXPECT_EQ(m.find("reader"), std::string::npos) << "the readers' own errors are dropped";
    }

    // Content wins over the name: a document saved as ".png" opens as a document.
    const fs::path misnamed = folder.path() / "picture.png";
    writeBytes(misnamed, bytesOf("OLD container"));
    // Width 7 comes from the older reader, so the ".png" ending had no say in the choice.
    EXPECT_EQ(FernoFileDocument::open(misnamed, services).artwork.width, 7);
}

// Effects on a cel are optional, and an absent list differs from an empty one: absent takes the
// layer's effects on opening, while empty means the cel has none and stays so.
TEST(DocumentOpenTest, CelsWithoutEffectsTakeTheirLayersEffectsAndFontsAreChecked)
{
    Artwork artwork = Artwork::make(2, 2);
    artwork.frames.push_back(Frame {});
    artwork.layers[0].effects = {LayerEffect::make(LayerEffectType::outline)};
    const Uuid layerId = artwork.layers[0].id;
    Trace own;
    own.image = PixelBuffer(2, 2);
    // A list that is present but empty. The bare cel below leaves the member unset, and the two
    // must stay distinct through the JSON for this test to mean anything.
    own.effects = std::vector<LayerEffect> {};
    Trace bare;
    bare.image = PixelBuffer(2, 2);
    artwork.frames[0].traces[layerId] = own;
    artwork.frames[1].traces[layerId] = bare;

    FakeFormats formats;
    int fontChecks = 0;
    // The callback looks at the artwork in the middle of the read, which is how the order of the
    // two fix-ups is pinned: by then the bare cel must already hold its effects.
    DocumentServices services {.codec = &formats.codec, .checkMissingFonts = [&](Artwork& a) {
                                   ++fontChecks;
                                   EXPECT_TRUE(a.frames[1].trace(layerId)->effects)
                                       << "fonts are checked after the effects move";
                                   return false;
                               }};
    const Artwork opened = FernoFileDocument::read(bytesOf("FRN" + dumpJson(writeJson(artwork))), services).artwork;
    EXPECT_EQ(opened.frames[0].trace(layerId)->effects->size(), 0u) << "a cel's own list is kept";
    ASSERT_TRUE(opened.frames[1].trace(layerId)->effects);
    // The effect keeps its id when it moves to the cel, so code that looks an effect up by id
    // finds the cel's entry under the layer's id.
    EXPECT_EQ(opened.frames[1].trace(layerId)->effects->at(0).id, artwork.layers[0].effects[0].id);
    EXPECT_EQ(fontChecks, 1);
}

// Follows one document through open, edit, save and Save As, with an observer that edits the
// document while the save is running.
TEST(DocumentSaveTest, PostsTheAutoCommitBeforeEncodingAndWritesTheFileWhole)
{
    TempFolder folder;
    FakeFormats formats;
    NotificationCenter center;
    const fs::path path = folder.path() / "art.frn";
    writeBytes(path, bytesOf("FRN" + dumpJson(writeJson(Artwork::make(3, 3)))));

    DocumentFile file = DocumentFile::open(path, {.codec = &formats.codec});
    EXPECT_FALSE(file.isDirty()) << "opening never marks the document dirty";
    EXPECT_EQ(file.path(), path);

    // The text tool's commit lands through the observer, before the artwork is encoded.
    auto committing = center.observe(std::string(textToolAutoCommitNotification), [&](const Notification& n) {
        formats.calls.push_back("notification");
        EXPECT_EQ(n.object, nullptr);
        EXPECT_TRUE(n.userInfo.empty());
        // The edit is made on a copy and handed back through updateArtwork, the same way as any
        // other edit. The save must therefore take the artwork after the post; bytes encoded from
        // an earlier copy would lack the new name.
        Artwork edited = file.artwork();
        edited.layers[0].name = "Committed text";
        file.updateArtwork(edited);
    });
    Artwork edited = file.artwork();
    // The artwork is already 3 wide, so this changes no value. The document still turns dirty
    // below: updateArtwork itself marks it, whether or not anything differs.
    edited.width = 3;
    file.updateArtwork(edited);
    EXPECT_TRUE(file.isDirty());
    // Opening logged a decode; clearing it leaves just the calls made by the save.
    formats.calls.clear();
    file.save({.codec = &formats.codec, .notifications = &center});
    EXPECT_EQ(formats.calls, (std::vector<std::string> {"notification", "encode"}));
    // The observer's updateArtwork ran during the save, yet the document ends clean, because its
    // edit is part of what was written.
    EXPECT_FALSE(file.isDirty());
    EXPECT_EQ(file.artwork().layers[0].name, "Committed text");
    // Read back from disk, since the check on the open document alone would pass even if the
    // commit had come too late for the file.
    const Artwork saved = FernoFileDocument::read(fileBytes(path), {.codec = &formats.codec}).artwork;
    EXPECT_EQ(saved.layers[0].name, "Committed text");
    EXPECT_EQ(folder.names(), (std::vector<std::string> {"art.frn"})) << "no temporary file is left";

    // Save As moves the document to its new file.
    file.saveAs(folder.path() / "copy.frn", {.codec = &formats.codec, .notifications = &center});
    EXPECT_EQ(file.path(), folder.path() / "copy.frn");
    // A DocumentFile built straight from a document has no path yet, so save has nowhere to write
    // and throws; saveAs is what gives it a file.
    EXPECT_THROW(DocumentFile(FernoFileDocument {}).save({.codec = &formats.codec, .notifications = &center}),
        DocumentSaveError);
}

// Fails a save in three ways, checking after each that the document is still dirty, and finally
// saves for real.
TEST(DocumentSaveTest, FailedSaveKeepsTheOldFileAndTheEdits)
{
    TempFolder folder;
    FakeFormats formats;
    NotificationCenter center;
    const fs::path path = folder.path() / "keep.frn";
    // Kept so that the file can be compared byte for byte after a failed save; a file cut short or
    // half rewritten would show.
    const Bytes original = bytesOf("FRN" + dumpJson(writeJson(Artwork::make(3, 3))));
    writeBytes(path, original);
    DocumentFile file = DocumentFile::open(path, {.codec = &formats.codec});
    Artwork edited = file.artwork();
    edited.layers[0].name = "Unsaved edit";
    file.updateArtwork(edited);

    // The writer throws.
    formats.failEncoding = true;
    try {
        file.save({.codec = &formats.codec, .notifications = &center});
        ADD_FAILURE() << "saved";
    } catch (const DocumentSaveError& e) {
        // Unlike a failed open, a failed save passes the cause on: the file's name without its
        // folder, then the writer's own text.
        EXPECT_EQ(std::string(e.what()), "The document “keep.frn” could not be saved. The disk is full.");
    }
    EXPECT_EQ(fileBytes(path), original);
    EXPECT_TRUE(file.isDirty());
    EXPECT_EQ(file.artwork().layers[0].name, "Unsaved edit");
    EXPECT_EQ(folder.names(), (std::vector<std::string> {"keep.frn"}));

    // The folder cannot be written (root may write anywhere, so only for others).
    formats.failEncoding = false;
    // Permission bits do not stop root, so the save would succeed there and the expectations would
    // not hold.
    if (::geteuid() != 0) {
        // Write access is taken from the folder, not from the file, so no new file can be created
        // beside the old one.
        fs::permissions(folder.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
            fs::perm_options::remove);
        EXPECT_THROW(file.save({.codec = &formats.codec, .notifications = &center}), DocumentSaveError);
        // Given back before the checks, because the last save of this test needs a writable folder
        // again.
        fs::permissions(folder.path(), fs::perms::owner_all, fs::perm_options::add);
        EXPECT_EQ(fileBytes(path), original);
        EXPECT_TRUE(file.isDirty());
        EXPECT_EQ(folder.names(), (std::vector<std::string> {"keep.frn"}));
    }

    // Save As into a folder that does not exist: the document keeps its own file.
    EXPECT_THROW(file.saveAs(folder.path() / "gone" / "new.frn", {.codec = &formats.codec, .notifications = &center}),
        DocumentSaveError);
    // The path moves to the new file only once the write has succeeded; otherwise the next plain
    // save would aim at a folder that does not exist.
    EXPECT_EQ(file.path(), path);
    EXPECT_TRUE(file.isDirty());

    // And a later save that works writes the edit.
    file.save({.codec = &formats.codec, .notifications = &center});
    EXPECT_FALSE(file.isDirty());
    EXPECT_EQ(
        FernoFileDocument::read(fileBytes(path), {.codec = &formats.codec}).artwork.layers[0].name, "Unsaved edit");
}

// Covers three kinds of text layer in one document: one that renders, one flagged as text but
// without content, and one whose rendering fails.
TEST(DocumentSaveTest, TextLayersCarryAFreshPictureOnlyInTheSavedBytes)
{
    FakeFormats formats;
    NotificationCenter center;
    FernoFileDocument document {Artwork::make(4, 4)};
    ArtworkLayer text = ArtworkLayer::make("Text", 4, 4);
    text.isText = true;
    text.text = TextContent {};
    // These three bytes are no picture at all, so a snapshot that was left alone is easy to tell
    // from a fresh one.
    text.text->cachedRasterSnapshot = std::vector<std::uint8_t> {'o', 'l', 'd'};
    ArtworkLayer noText = ArtworkLayer::make("Empty text", 4, 4);
    noText.isText = true;
    ArtworkLayer failing = text;
    // The copy brought the first layer's id with it, and layers in one artwork are told apart by
    // id.
    failing.id = Uuid::random();
    // Size 99 is the mark by which the renderer below knows that it should fail.
    failing.text->fontSize = 99;
    document.artwork.layers = {text, noText, failing};
    const Artwork before = document.artwork;

    const RgbaImage rendered = patternImage(2, 1);
    DocumentServices services {.codec = &formats.codec,
        .notifications = &center,
        .renderTextLayer = [&](const TextContent& t) -> std::optional<RgbaImage> {
            if (t.fontSize == 99) return std::nullopt;
            return rendered;
        }};
    // Produces the bytes without touching a disk; decoding them shows what a saved file would
    // hold.
    const Bytes bytes = document.fileData(services);
    const Artwork saved = formats.codec.decode(bytes);
    const auto png = saved.layers[0].text->cachedRasterSnapshot;
    ASSERT_TRUE(png);
    // PNG is lossless, so the decoded snapshot must equal the rendered picture exactly.
    EXPECT_EQ(decodeImage(*png), rendered);
    EXPECT_FALSE(saved.layers[1].text);
    // When rendering fails the old snapshot is dropped from the saved bytes, so a stale picture
    // does not pass for the current text.
    EXPECT_FALSE(saved.layers[2].text->cachedRasterSnapshot);
    EXPECT_EQ(writeJson(document.artwork), writeJson(before)) << "the open document is unchanged";

    // Without a text renderer the pictures stay as they were read.
    const Artwork plain = formats.codec.decode(document.fileData({.codec = &formats.codec, .notifications = &center}));
    // No renderer is a different case from a failing one: here the old bytes are kept.
    EXPECT_EQ(plain.layers[0].text->cachedRasterSnapshot, (std::vector<std::uint8_t> {'o', 'l', 'd'}));
}

// Edits that work straight on the artwork, including calls with indexes that do not exist, which
// must leave it as it was.
TEST(DocumentModelEditsTest, ActivePaletteAndCelEffects)
{
    Artwork a = Artwork::make(2, 2);
    const Palette first("First", {});
    const Palette second("Second", {});
    // With no active palette the given one is appended and made active; with one active, its slot
    // is overwritten. Traced below: First goes to slot 0, Second replaces it, and after the
    // selection is cleared First is appended at slot 1.
    setActivePalette(a, first);
    EXPECT_EQ(a.activePaletteIndex, 0);
    setActivePalette(a, second);
    ASSERT_EQ(a.palettes.size(), 1u) << "replaces the active palette";
    EXPECT_EQ(a.palettes[0].name, "Second");
    // Clears only the selection; the palette stays in the list.
    setActivePalette(a, std::nullopt);
    EXPECT_FALSE(a.activePaletteIndex);
    EXPECT_EQ(a.palettes.size(), 1u);
    setActivePalette(a, first);
    EXPECT_EQ(a.palettes.size(), 2u) << "appended when none is active";
    EXPECT_EQ(a.activePaletteIndex, 1);

    const LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    a.layers[0].effects = {outline};
    const Uuid layerId = a.layers[0].id;
    a.frames[0].traces[layerId].image = PixelBuffer(2, 2);
    // The cel has no list yet, so the call first copies the layer's effects into it and then looks
    // for the id. The copy stays even though no effect matches.
    toggleCelEffectVisibility(a, 0, Uuid::random());
    ASSERT_TRUE(a.frames[0].trace(layerId)->effects) << "an unknown id still gives the cel its own copy";
    EXPECT_TRUE(a.frames[0].trace(layerId)->effects->at(0).isVisible);
    toggleCelEffectVisibility(a, 0, outline.id);
    EXPECT_FALSE(a.frames[0].trace(layerId)->effects->at(0).isVisible);
    EXPECT_TRUE(a.layers[0].effects[0].isVisible) << "the layer's own list is untouched";

    LayerEffect blur = LayerEffect::make(LayerEffectType::blur);
    updateCelEffect(a, 0, 0, blur);
    // The entry is replaced as a whole, id included, so from here on the cel's effect answers to
    // the blur's id.
    EXPECT_EQ(a.frames[0].trace(layerId)->effects->at(0).id, blur.id);
    const Artwork unchanged = a;
    // There is one layer and one effect, so these pairs step just outside the range on either side
    // of both indexes.
    for (auto [layer, index] : std::vector<std::pair<int, int>> {{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
        updateCelEffect(a, layer, index, outline);
    toggleCelEffectVisibility(a, 5, blur.id);
    // Cel edits act on the active frame. Frame 3 does not exist, so the next call must do nothing.
    a.activeFrameIndex = 3;
    updateCelEffect(a, 0, 0, outline);
    // Restored first, so that the comparison sees only what the calls themselves may have changed.
    a.activeFrameIndex = 0;
    EXPECT_EQ(writeJson(a), writeJson(unchanged));
}

namespace {

// An older flat container of one 2 x 1 layer: signature, version 1,
// metadata length and JSON, then the layer's DEFLATE block.
Bytes olderContainer(const Bytes& pixels)
{
    // Compressed before the metadata is written, because the metadata has to state the block's
    // length.
    const Bytes block = deflateRaw(pixels);
    const Json metadata = {{"width", 2}, {"height", 1}, {"backgroundColor", Json::array({0, 0, 0, 0})},
        {"layers",
            Json::array({Json {{"id", "00000000-0000-4000-8000-000000000001"}, {"name", "Old ink"}, {"isVisible", true},
                {"opacity", 1.0}, {"layerWidth", 2}, {"layerHeight", 1}, {"compressedSize", block.size()}}})}};
    const std::string json = dumpJson(metadata);
    Bytes out = bytesOf("IDXT");
    // Both numbers go out with the highest byte first, so version 1 becomes 0, 0, 0, 1.
    for (std::uint32_t v : {std::uint32_t {1}, std::uint32_t(json.size())})
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
    out.insert(out.end(), json.begin(), json.end());
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

} // namespace

TEST(DocumentFormatsTest, SavedDocumentsReopenAndOlderContainersOpen)
{
    TempFolder folder;
    NotificationCenter center;
    // The first pixel is half transparent, which exposes any premultiplying on the way: 3 at alpha
    // 128 would become about 1.5, and once rounded it could not return to 3.
    const Bytes pixels = {200, 10, 3, 128, 1, 2, 3, 255};
    Artwork artwork = stillImageArtwork(RgbaImage(2, 1, pixels));
    artwork.layers[0].name = "Ink";
    DocumentFile file(FernoFileDocument {artwork});
    const fs::path path = folder.path() / "ink.frn";
    // No codec is passed here, so this test runs the real formats instead of FakeFormats.
    file.saveAs(path, {.notifications = &center});

    const Artwork reopened = FernoFileDocument::open(path).artwork;
    ASSERT_EQ(reopened.layers.size(), 1u);
    EXPECT_EQ(reopened.layers[0].name, "Ink");
    const auto cel = reopened.frames.at(0).trace(reopened.layers[0].id)->image.pixels();
    EXPECT_EQ(Bytes(cel.begin(), cel.end()), pixels);
    const auto png = exportFrameImage(reopened, 0, StillImageType::png);
    ASSERT_TRUE(png);
    EXPECT_EQ(decodeImage(*png).pixels, pixels);

    const Artwork old = FernoFileDocument::read(olderContainer(pixels)).artwork;
    ASSERT_EQ(old.layers.size(), 1u);
    EXPECT_EQ(old.layers[0].name, "Old ink");
    EXPECT_EQ(old.width, 2);

    // Damaged files of either kind fail alike.
    Bytes damaged = fileBytes(path);
    // Half the artwork file is gone, while the older container below loses just one byte, leaving
    // its only block shorter than its stated size.
    damaged.resize(damaged.size() / 2);
    Bytes damagedOld = olderContainer(pixels);
    damagedOld.pop_back();
    EXPECT_THROW(FernoFileDocument::read(damaged), FileReadCorruptFileError);
    EXPECT_THROW(FernoFileDocument::read(damagedOld), FileReadCorruptFileError);
}

// An indexed artwork with two palettes whose plane was made against the one
// not active: opening and saving it again, as frn-resave does, writes every
// plane back byte for byte; a stroke changes only its own entries.
TEST(DocumentFormatsTest, ResavingKeepsIndexPlanesMadeAgainstAnotherPalette)
{
    TempFolder folder;
    std::vector<PixelColor> eight, many;
    for (int i = 0; i < 8; ++i) eight.push_back(PixelColor {std::uint8_t(30 * i), 40, 200, 255});
    // With 300 colours this palette has more entries than one byte can number, while the plane in
    // this test is one of bytes.
    for (int i = 0; i < 300; ++i)
        many.push_back(PixelColor {std::uint8_t(i % 256), std::uint8_t(255 - i % 200), std::uint8_t(i / 3), 255});
    Artwork artwork = Artwork::make(8, 4);
    artwork.colorMode = ColorMode::indexed;
    artwork.palettes = {Palette("Eight", eight), Palette("Many", many)};
    artwork.activePaletteIndex = 1;
    PixelBuffer image(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            if (x + y > 0) image.writePixel(x, y, eight[std::size_t(x + y) % 8]);
    // The plane is made against palette 0 although palette 1 is active. Rebuilding it against the
    // active palette at any later step would give other entries.
    convertToIndexed(image, artwork.palettes[0]);
    const std::vector<std::uint8_t> made = *image.pixelIndices();
    // An entry is the palette index plus one, and 0 stands for a pixel without colour. In the top
    // row x = 0 was left unpainted and gives 0; x = 1 has colour 1 and gives 2.
    ASSERT_EQ(std::vector<std::uint8_t>(made.begin(), made.begin() + 4), (std::vector<std::uint8_t> {0, 2, 3, 4}));
    Trace cel;
    cel.image = image;
    const Uuid layer = artwork.layers[0].id;
    artwork.frames[0].traces.insert_or_assign(layer, cel);
    // Decodes with the file format directly rather than through FernoFileDocument, so no fix-up
    // after a read can hide what the file really holds.
    const auto planeIn = [&](const fs::path& path) {
        const Bytes bytes = fileBytes(path);
        const Artwork read = artworkFileFormat::decode(bytes);
        return *read.frames[0].trace(layer)->image.pixelIndices();
    };

    const fs::path first = folder.path() / "two-palettes.frn";
    DocumentFile(FernoFileDocument {artwork}).saveAs(first);
    EXPECT_EQ(planeIn(first), made);
    const fs::path resaved = folder.path() / "resaved.frn";
    DocumentFile::open(first).saveAs(resaved);
    EXPECT_EQ(planeIn(resaved), made);
    // Stronger than comparing planes: the entire file must come out the same after an open and a
    // save.
    EXPECT_EQ(fileBytes(resaved), fileBytes(first));

    // A stroke in a colour of the active palette: its entry follows it.
    DocumentFile edited = DocumentFile::open(resaved);
    Artwork stroked = edited.artwork();
    // Paints layer 0 at x = 5, y = 2 with colour 199 of the active palette.
    stroked.setPixel(0, 5, 2, many[199]);
    edited.updateArtwork(std::move(stroked));
    const fs::path after = folder.path() / "stroked.frn";
    edited.saveAs(after);
    std::vector<std::uint8_t> expected = made;
    // Row 2 of a plane 8 wide, plus 5, is entry 21, and colour 199 is stored as 200. The other 31
    // entries keep their values, though they were made against the other palette.
    expected[2 * 8 + 5] = 200;
    EXPECT_EQ(planeIn(after), expected);
}
