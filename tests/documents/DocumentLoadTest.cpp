// Opening files into a document state: the route by file name, pictures as
// untitled artworks, the older container, and a document file with its
// saved undo history.

#include "DocumentTestSupport.h"

#include "../platform/ImageFixtures.h"
#include "export/ExportFixtures.h"

#include "base/AllocationFaults.h"
#include "base/Json.h"
#include "documents/DocumentNotifications.h"
#include "export/AnimationExport.h"
#include "formats/ArtworkFileCodec.h"
#include "formats/ArtworkFileFormat.h"
#include "formats/ArtworkImageImport.h"
#include "history/SavedHistory.h"
#include "platform/image/ApngEncoder.h"
#include "platform/image/BmpCodec.h"
#include "platform/image/PngCodec.h"
#include "render/FlattenFrame.h"
#include "support/ByteFixtures.h"
#include "support/PeakMemory.h"
#include "support/TestDataDir.h"
#include "support/ZlibWork.h"

#include <gtest/gtest.h>

#include <map>

using namespace ferno;
using namespace ferno::doctest;
using namespace ferno::test;

namespace {

// Four frames of 24 x 20 shown 80, 160, 240 and 40 ms.
const std::vector<std::int64_t> fourDurations {80, 160, 240, 40};

Bytes animatedWebp()
{
    std::vector<WebpAnimationFrame> frames;
    for (std::size_t i = 0; i < fourDurations.size(); ++i)
        frames.push_back({patternImage(24, 20, i % 2 == 0), 0, 0, int(fourDurations[i])});
    return makeAnimatedWebp(24, 20, frames);
}

Bytes animatedPng()
{
    ApngWriter writer(24, 20, 0);
    for (std::size_t i = 0; i < fourDurations.size(); ++i)
        writer.addFrame(patternImage(24, 20, i % 2 == 0).pixels, apngDelayFraction(double(fourDurations[i]) / 1000));
    return writer.finish();
}

// A file of `frames` frames of 48 MiB in all opens whole; cancelled as soon
// as its bytes are read, it opens nothing and takes a fraction of the memory.
void expectACancelAfterTheReadStopsTheDecoding(const fs::path& path, std::size_t frames)
{
    const auto openCancellingAfterTheRead = [&](bool cancel) {
        bool read = false;
        OpeningProgress progress;
        progress.fraction = [&](double f) { read = read || f >= 0.5; };
        progress.cancelled = [&] { return cancel && read; };
        return readFileForOpening(path, {}, progress);
    };
    EXPECT_EQ(openCancellingAfterTheRead(false).artwork.frames.size(), frames);
    EXPECT_THROW(openCancellingAfterTheRead(true), OpeningCancelled);
    const std::uint64_t whole = peakMemoryOf([&] { openCancellingAfterTheRead(false); });
    const std::uint64_t cancelled = peakMemoryOf([&] { openCancellingAfterTheRead(true); });
    EXPECT_GT(whole, std::uint64_t(48) << 20);
    EXPECT_LT(cancelled, whole / 3) << "the whole open took " << whole;
}

} // namespace

TEST(DocumentLoad, ChoosesTheRouteByTheLowerCasedExtension)
{
    const RgbaImage picture = patternImage(3, 2, true);
    const Bytes jpeg = makeJpeg(picture);
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::int64_t> frameDurations; // empty: the open fails
    };
    const std::vector<Case> cases = {
        {"photo.JPEG", jpeg, {100}},
        {"anim.gif", makeGif(1, 1, kPalette, {pixelFrame(1, 4), pixelFrame(2, 6), pixelFrame(3, 8)}), {40, 60, 80}},
        {"one.gif", makeGif(1, 1, kPalette, {pixelFrame(1, 4)}), {100}},
        {"scan.bmp", encodeBmp(picture), {100}},
        {"still.webp", makeWebpLossless(picture), {100}},
        {"still.png", encodePng(picture), {100}},
        {"anim.webp", animatedWebp(), {80, 160, 240, 40}},
        {"anim.PNG", animatedPng(), {80, 160, 240, 40}},
        {"photo.jpe", jpeg, {}}, // not a picture extension: read as a document file
        {"photo.tga", jpeg, {}},
        {"broken.png", ferno::test::text("not a picture"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentTestEnvironment env;
        const fs::path path = env.file(c.name);
        writeBytes(path, c.bytes);
        auto state = env.makeState();
        if (c.frameDurations.empty()) {
            EXPECT_THROW(state->load(path), FileReadCorruptFileError);
            EXPECT_FALSE(state->hasDocument());
            EXPECT_TRUE(state->suppressDirty());
            continue;
        }
        state->load(path);
        const Artwork& artwork = state->document().artwork;
        ASSERT_EQ(artwork.layers.size(), 1u);
        EXPECT_EQ(artwork.layers[0].name, "Layer 1");
        ASSERT_EQ(artwork.frames.size(), c.frameDurations.size());
        for (std::size_t i = 0; i < artwork.frames.size(); ++i) {
            EXPECT_EQ(artwork.frames[i].duration, c.frameDurations[i]);
            EXPECT_TRUE(artwork.frames[i].trace(artwork.layers[0].id));
        }
        // A picture opens untitled: no file to save into, named after it.
        EXPECT_FALSE(state->fileURL());
        EXPECT_EQ(state->displayName(), path.stem().string());
        EXPECT_TRUE(state->hasDocument());
        EXPECT_FALSE(state->isDirty());
        EXPECT_EQ(env.recent, std::vector<fs::path> {path});
    }
}

// TIFF files ImageMagick wrote (tests/data/tiff): each opens as an untitled
// picture of one layer holding the file's first page.
TEST(DocumentLoad, TiffFilesOfOtherProgramsOpenAsPictures)
{
    const std::vector<PixelColor> opaque {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255},
        {0, 0, 0, 255}, {}, {}, {10, 20, 30, 255}, {200, 100, 50, 255}, {50, 100, 200, 255}, {128, 128, 128, 255},
        {255, 0, 255, 255}};
    const struct {
        const char* file;
        bool alpha;
    } cases[] = {
        {"rgba-deflate.tif", true},
        {"rgba-lzw.tif", true},
        {"rgba16-deflate.tif", true},
        {"rgb-none.tif", false},
        {"rgb-lzw-msb.tif", false},
        {"palette-lzw.tif", false},
        {"two-pages.tif", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        DocumentTestEnvironment env;
        // Upper case too: the name's extension decides the route.
        const fs::path path = env.file(std::string(c.file) == "rgb-none.tif" ? "RGB-NONE.TIFF" : c.file);
        writeBytes(path, fileBytes(fs::path(FERNO_TEST_DATA_DIR) / "tiff" / c.file));
        auto state = env.makeState();
        ASSERT_NO_THROW(state->load(path));
        const Artwork& art = state->document().artwork;
        ASSERT_EQ(art.width, 4);
        ASSERT_EQ(art.height, 3);
        ASSERT_EQ(art.layers.size(), 1u);
        ASSERT_EQ(art.frames.size(), 1u);
        EXPECT_FALSE(state->fileURL());
        EXPECT_FALSE(state->isDirty());
        for (int i = 0; i < 12; ++i) {
            const PixelColor got = art.pixel(art.layers[0].id, i % 4, i / 4);
            if (i == 5) {
                // Half-covered yellow: alpha dropped, or kept within rounding.
                EXPECT_EQ(got.a, c.alpha ? 128 : 255);
                EXPECT_NEAR(got.r, 255, 2);
                EXPECT_NEAR(got.g, 255, 2);
                EXPECT_EQ(got.b, 0);
            } else if (i == 6) {
                if (c.alpha)
                    EXPECT_EQ(got.a, 0);
                else
                    EXPECT_EQ(got, (PixelColor {0, 0, 0, 255}));
            } else {
                EXPECT_EQ(got, opaque[std::size_t(i)]) << "pixel " << i;
            }
        }
    }
}

TEST(DocumentLoad, EveryAnimationFormatTheProgramWritesOpensWithItsFramesAndDurations)
{
    const Artwork made = exporttest::animation(24, 20, fourDurations);
    AnimationExportOptions options;
    struct Format {
        const char* name;
        std::optional<Bytes> bytes;
    };
    const Format formats[] = {
        {"walk.gif", encodeGIF(made, options)},
        {"walk.png", encodeAPNG(made, options)},
        {"walk.webp", encodeWebP(made, options)},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(f.bytes);
        DocumentTestEnvironment env;
        const fs::path path = env.file(f.name);
        writeBytes(path, *f.bytes);
        auto state = env.makeState();
        state->load(path);
        const Artwork& opened = state->document().artwork;
        ASSERT_EQ(opened.frames.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(opened.frames[std::size_t(i)].duration, fourDurations[std::size_t(i)]) << i;
            EXPECT_EQ(flattenFrame(i, opened), flattenFrame(i, made)) << i;
        }
        EXPECT_FALSE(state->isDirty());
    }

    // A still PNG keeps its upright turn on the way through the animation route.
    PngSpec tagged;
    tagged.width = 4;
    tagged.height = 2;
    tagged.colorType = 6;
    tagged.rows = patternImage(4, 2, true).pixels;
    tagged.exif = makeExif(6, true, false);
    DocumentTestEnvironment env;
    writeBytes(env.file("turned.png"), makePng(tagged));
    auto state = env.makeState();
    state->load(env.file("turned.png"));
    EXPECT_EQ(state->document().artwork.width, 2);
    EXPECT_EQ(state->document().artwork.height, 4);
}

TEST(DocumentLoad, AnUnreadableFileIsAReadErrorAndChangesNothing)
{
    DocumentTestEnvironment env;
    auto state = env.makeDocument();
    const Uuid artworkID = state->document().artwork.id;
    EXPECT_THROW(state->load(env.file("missing.frn")), DocumentReadError);
    EXPECT_THROW(state->load(env.home.root), DocumentReadError); // a folder
    EXPECT_EQ(state->document().artwork.id, artworkID);
    EXPECT_TRUE(state->suppressDirty()); // a failed load keeps its suppression
}

TEST(DocumentLoad, TheOlderContainerOpensWithItsBackgroundLayer)
{
    const struct {
        Json background;
        const char* layerName;
        bool hasCel;
    } cases[] = {
        {Json::array({255, 255, 255, 255}), "Background", true},
        {Json::array({0, 0, 0, 0}), "Layer 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layerName);
        DocumentTestEnvironment env;
        const Json metadata {{"width", 3}, {"height", 2}, {"backgroundColor", c.background}, {"layers", Json::array()}};
        const Bytes json = ferno::test::text(dumpJson(metadata));
        const fs::path path = env.file("old.frn");
        writeBytes(path,
            ferno::test::text("IDXT") + ferno::test::u32(1) + ferno::test::u32(std::uint32_t(json.size())) + json);

        auto state = env.makeState();
        state->load(path);
        const Artwork& artwork = state->document().artwork;
        ASSERT_EQ(artwork.layers.size(), 1u);
        EXPECT_EQ(artwork.layers[0].name, c.layerName);
        EXPECT_EQ(artwork.layers[0].isLocked, c.hasCel);
        const Trace* cel = artwork.frames.at(0).trace(artwork.layers[0].id);
        ASSERT_EQ(cel != nullptr, c.hasCel);
        if (cel) {
            EXPECT_EQ(cel->image.pixel(2, 1), 0xFFFFFFFFu);
        }
        EXPECT_EQ(state->fileURL(), path);
        EXPECT_EQ(state->displayName(), "old");
        EXPECT_FALSE(state->isDirty());
    }
}

TEST(DocumentLoad, ADocumentFileBringsBackItsSavedHistoryWithoutBecomingDirty)
{
    DocumentTestEnvironment env;
    env.settings->setPersistSessionHistory(true);
    const fs::path path = env.file("cat.frn");
    writeBytes(path, ArtworkFileCodec::standard().encode(Artwork::make(8, 2)));

    {
        auto first = env.makeState(false);
        first->load(path);
        env.scheduler.advance(DocumentState::loadGracePeriod);
        first->historyManager().record(
            "Pencil Stroke", "pencil", HistoryActionCategory::pixelChange, std::nullopt, spilltest::boxPayload(4),
            [] {}, [] {});
        first->clearSilentArtwork(FernoFileDocument {withPixel(first->document().artwork, 0, 0xFF0000FFu)});
        ASSERT_TRUE(first->isDirty());
        first->write();
        EXPECT_FALSE(first->isDirty());
    }

    auto reopened = env.makeState();
    reopened->load(path);
    EXPECT_EQ(reopened->fileURL(), path);
    EXPECT_EQ(reopened->displayName(), "cat");
    EXPECT_EQ(reopened->historyManager().entryCount(), 1);
    EXPECT_EQ(
        reopened->document().artwork.pixel(reopened->document().artwork.layers[0].id, 0, 0).packed(), 0xFF0000FFu);
    // Change posts right after the load are no edit.
    postDocumentMutated(env.center, aspect::layers, reopened->id());
    env.scheduler.runPending();
    EXPECT_FALSE(reopened->isDirty());
    EXPECT_TRUE(reopened->historyManager().diskStore());
}

TEST(DocumentLoad, FontsResolvedWhileReadingOpenTheDocumentWithChangesAndNoUndoStep)
{
    DocumentTestEnvironment env;
    const fs::path path = env.file("words.frn");
    writeBytes(path, ArtworkFileCodec::standard().encode(Artwork::make(8, 2)));
    for (const bool changes : {true, false}) {
        SCOPED_TRACE(changes);
        DocumentEnvironment environment = env.environment();
        int checks = 0;
        environment.document.checkMissingFonts = [&](Artwork& artwork) {
            ++checks;
            if (changes) artwork.layers[0].name = "Rasterized";
            return changes;
        };
        DocumentState state(std::move(environment));
        state.load(path);
        EXPECT_EQ(checks, 1);
        EXPECT_EQ(state.isDirty(), changes);
        EXPECT_EQ(state.document().artwork.layers[0].name, changes ? "Rasterized" : "Layer 1");
        EXPECT_EQ(state.historyManager().entryCount(), 0);
        // The grace period's end leaves it as it is.
        env.scheduler.advance(DocumentState::loadGracePeriod);
        EXPECT_EQ(state.isDirty(), changes);
    }
}

TEST(DocumentLoad, SizeAndFirstBytesRefuseAFileBeforeItIsRead)
{
    DocumentTestEnvironment env;
    // A PNG's header says 20000 × 20000: too large, said as such.
    Bytes png = encodePng(patternImage(3, 2, true));
    png[16] = 0, png[17] = 0, png[18] = 0x4E, png[19] = 0x20; // width 20000
    png[20] = 0, png[21] = 0, png[22] = 0x4E, png[23] = 0x20; // height 20000
    writeBytes(env.file("huge.png"), png);
    // A file past the budget, sparse: it takes no disk.
    const fs::path beyond = env.file("beyond.frn");
    writeBytes(beyond, {});
    fs::resize_file(beyond, documentFileBudget() + 1);
    const struct {
        const char* name;
        const char* message; // empty: the one "not in the correct format"
    } cases[] = {
        {"huge.png",
            "The picture is too large to open: it is 20000 × 20000 pixels, more than the 8192 pixels a side "
            "a picture may have."},
        {"beyond.frn", "The file is too large to open: it is "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = env.makeState();
        try {
            state->load(env.file(c.name));
            ADD_FAILURE() << "opened";
        } catch (const FileReadTooLargeError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        EXPECT_FALSE(state->hasDocument());
    }
    EXPECT_EQ(fileTooLargeMessage(std::uint64_t(5) << 30)
                  .rfind("The file is too large to open: it is 5.4 GB, more than the ", 0),
        0u);

    // A document file that begins as neither an artwork file nor the older
    // container: 64 MiB of zeros once took twice that to be refused.
    const fs::path zeros = env.file("zeros.frn");
    writeBytes(zeros, Bytes(std::size_t(64) << 20, 0));
    auto state = env.makeState();
    EXPECT_THROW(state->load(zeros), FileReadCorruptFileError);
    EXPECT_LT(peakMemoryOf([&] { state->load(zeros); }), std::uint64_t(8) << 20);
    fs::remove(zeros);
}

TEST(DocumentLoad, ReadingForOpeningTellsItsProgressAndStopsWhenCancelled)
{
    DocumentTestEnvironment env;
    Artwork artwork = Artwork::make(8, 8);
    const fs::path path = env.file("art.frn");
    writeBytes(path, artworkFileFormat::encode(artwork));
    std::vector<double> fractions;
    OpeningProgress progress;
    progress.fraction = [&](double f) { fractions.push_back(f); };
    const OpenedFile opened = readFileForOpening(path, {}, progress);
    EXPECT_FALSE(opened.isPicture);
    EXPECT_EQ(opened.artwork.width, 8);
    ASSERT_GE(fractions.size(), 2u);
    EXPECT_DOUBLE_EQ(fractions.front(), 0.5) << "the file read";
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);

    // The state takes it in as load() would.
    auto state = env.makeState();
    state->finishOpening(opened, path);
    EXPECT_TRUE(state->hasDocument());
    EXPECT_EQ(state->fileURL(), path);
    EXPECT_FALSE(state->isDirty());

    progress.cancelled = [] { return true; };
    EXPECT_THROW(readFileForOpening(path, {}, progress), OpeningCancelled);

    // Cancelled once the bytes are read, while they are decoded: still
    // nothing opens.
    bool cancelled = false;
    progress.cancelled = [&] { return cancelled; };
    progress.fraction = [&](double f) { cancelled = cancelled || f >= 0.5; };
    EXPECT_THROW(readFileForOpening(path, {}, progress), OpeningCancelled);
}

TEST(DocumentLoad, ACancelWhileTheFileIsDecodedStopsTheDecoding)
{
    // Forty-eight cels of 512 x 512, each filled with a colour of its own:
    // 48 MiB of tiles from a file of a few kilobytes. Cancelled as soon as the bytes
    // are read, the decoder stops at its next look instead of building them
    // all, and nothing opens.
    DocumentTestEnvironment env;
    Artwork artwork = Artwork::make(512, 512);
    artwork.frames.clear();
    for (std::uint32_t f = 0; f < 48; ++f) {
        Frame frame;
        Trace cel;
        cel.image = PixelBuffer::filled(512, 512, 0xFF000000u | (f * 0x0F0A05u + 0x102030u));
        frame.traces.insert_or_assign(artwork.layers[0].id, std::move(cel));
        artwork.frames.push_back(std::move(frame));
    }
    const fs::path path = env.file("frames.frn");
    writeBytes(path, artworkFileFormat::encode(artwork));
    ASSERT_LT(fs::file_size(path), std::uintmax_t(1) << 20);

    expectACancelAfterTheReadStopsTheDecoding(path, 48);
}

namespace {

Bytes be32s(std::initializer_list<std::uint32_t> words, Bytes tail = {})
{
    Bytes out;
    for (std::uint32_t w : words) out = out + u32(w);
    return out + tail;
}

Bytes zlibOf(const Bytes& raw)
{
    Bytes out(compressBound(uLong(raw.size())));
    uLongf size = uLongf(out.size());
    EXPECT_EQ(compress(out.data(), &size, raw.data(), uLong(raw.size())), Z_OK);
    out.resize(size);
    return out;
}

// A 1 x 1 palette animation of `frames` frames, frame k showing index k % 256
// of a grey palette, whose PLTE is followed by tRNS chunks of `trnsLength`
// bytes (alpha 255 - i for index i) up to `trnsBytes` in all.
Bytes paletteAnimation(std::uint32_t frames, std::size_t trnsLength, std::size_t trnsBytes)
{
    Chunks chunks {{"IHDR", be32s({1, 1}, {8, 3, 0, 0, 0})}, {"acTL", be32s({frames, 0})}};
    Bytes palette;
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), 3, std::uint8_t(i));
    chunks.emplace_back("PLTE", palette);
    Bytes alphas(trnsLength);
    for (std::size_t i = 0; i < trnsLength; ++i) alphas[i] = std::uint8_t(255 - i % 256);
    for (std::size_t n = 0; n < trnsBytes / trnsLength; ++n) chunks.emplace_back("tRNS", alphas);
    std::uint32_t sequence = 0;
    for (std::uint32_t k = 0; k < frames; ++k) {
        chunks.emplace_back("fcTL", be32s({sequence++, 1, 1, 0, 0}, {0, 1, 0, 100, 0, 0}));
        const Bytes data = zlibOf({0, std::uint8_t(k % 256)});
        if (k == 0)
            chunks.emplace_back("IDAT", data);
        else
            chunks.emplace_back("fdAT", u32(sequence++) + data);
    }
    chunks.emplace_back("IEND", Bytes {});
    return fileOf(chunks);
}

PixelColor framePixel(const Artwork& artwork, std::size_t frame, int x = 0, int y = 0)
{
    const Trace* cel = artwork.frames.at(frame).trace(artwork.layers.front().id);
    return cel ? cel->image.pixelColor(x, y) : PixelColor {};
}

} // namespace

TEST(DocumentLoad, AnAnimationsPaletteChunksAreReadOnceNotForEveryFrame)
{
    // Three hundred frames of one pixel after 100 KB of transparency chunks.
    // The one tRNS the format allows counts (the first; a repeat is ignored,
    // as one longer than the palette is): each frame reads only that one.
    struct Case {
        const char* name;
        std::size_t trnsLength;
        std::size_t trnsBytes;
        std::uint8_t alphaOfIndex7;
    };
    const Case cases[] = {
        {"a tRNS repeated 400 times", 256, 400 * 256, 248},
        {"one tRNS far longer than the palette", 100 * 1024, 100 * 1024, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentTestEnvironment env;
        const Bytes file = paletteAnimation(300, c.trnsLength, c.trnsBytes);
        const fs::path path = env.file("palette.png");
        writeBytes(path, file);
        OpenedFile opened;
        const ZlibWork work = zlibWorkOf([&] { opened = readFileForOpening(path, {}, {}); });
        ASSERT_EQ(opened.artwork.frames.size(), 300u);
        EXPECT_EQ(framePixel(opened.artwork, 7), (PixelColor {7, 7, 7, c.alphaOfIndex7}));
        EXPECT_EQ(framePixel(opened.artwork, 299),
            (PixelColor {43, 43, 43, std::uint8_t(c.alphaOfIndex7 == 255 ? 255 : 212)}));
        EXPECT_LT(work.crcBytes, 4 * file.size()) << "bytes checked for a file of " << file.size();
    }
}

TEST(DocumentLoad, CompressedDataAfterAPicturesRowsIsNotInflated)
{
    // 128 MiB of zeros after the rows, in a still PNG and in an animation's
    // second frame: the rows open, what follows them is not inflated.
    const RgbaImage red = patternImage(3, 2, true);
    PngSpec still;
    still.width = 3;
    still.height = 2;
    still.colorType = 6;
    still.rows = red.pixels;
    Chunks stillChunks = chunksOf(makePng(still));
    chunk(stillChunks, "IDAT") = withZerosAfter(chunk(stillChunks, "IDAT"), std::uint64_t(128) << 20);

    ApngWriter writer(3, 2, 0);
    writer.addFrame(patternImage(3, 2).pixels, {100, 1000});
    writer.addFrame(red.pixels, {100, 1000});
    Chunks animationChunks = chunksOf(writer.finish());
    Bytes& frameData = chunk(animationChunks, "fdAT");
    frameData = Bytes(frameData.begin(), frameData.begin() + 4)
        + withZerosAfter(Bytes(frameData.begin() + 4, frameData.end()), std::uint64_t(128) << 20);

    struct Case {
        const char* name;
        Bytes file;
        std::size_t frames;
    };
    const Case cases[] = {{"still", fileOf(stillChunks), 1}, {"animation", fileOf(animationChunks), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentTestEnvironment env;
        const fs::path path = env.file("tail.png");
        writeBytes(path, c.file);
        OpenedFile opened;
        const ZlibWork work = zlibWorkOf([&] { opened = readFileForOpening(path, {}, {}); });
        ASSERT_EQ(opened.artwork.frames.size(), c.frames);
        for (int x = 0; x < 3; ++x) {
            const std::uint8_t* want = red.pixel(x, 1);
            EXPECT_EQ(framePixel(opened.artwork, c.frames - 1, x, 1), (PixelColor {want[0], want[1], want[2], want[3]}))
                << x;
        }
        EXPECT_LT(work.inflatedBytes, std::uint64_t(16) << 20);
    }
}

TEST(DocumentLoad, EveryFramesTailInAnAnimationIsLeftUninflated)
{
    // Two hundred frames of 1 x 1, each frame's stream holding its row and
    // then 8 MiB of zeros: what is inflated stays near what the rows need,
    // not the 1.6 GB the tails hold.
    constexpr int frames = 200;
    ApngWriter writer(1, 1, 0);
    for (int i = 0; i < frames; ++i) writer.addFrame(Bytes {std::uint8_t(i % 2 ? 200 : 10), 20, 30, 255}, {100, 1000});
    Chunks chunks = chunksOf(writer.finish());
    const std::uint64_t tail = std::uint64_t(8) << 20;
    // Two colours, so two streams of row and tail serve every frame.
    std::map<Bytes, Bytes> tailed;
    const auto withTail = [&](const Bytes& stream) -> const Bytes& {
        auto [at, fresh] = tailed.try_emplace(stream);
        if (fresh) at->second = withZerosAfter(stream, tail);
        return at->second;
    };
    for (auto& [type, data] : chunks) {
        if (type == "IDAT") data = withTail(data);
        if (type == "fdAT")
            data = Bytes(data.begin(), data.begin() + 4) + withTail(Bytes(data.begin() + 4, data.end()));
    }
    DocumentTestEnvironment env;
    const fs::path path = env.file("tails.png");
    writeBytes(path, fileOf(chunks));
    OpenedFile opened;
    const ZlibWork work = zlibWorkOf([&] { opened = readFileForOpening(path, {}, {}); });
    ASSERT_EQ(opened.artwork.frames.size(), std::size_t(frames));
    EXPECT_EQ(framePixel(opened.artwork, 0), (PixelColor {10, 20, 30, 255}));
    EXPECT_EQ(framePixel(opened.artwork, frames - 1), (PixelColor {200, 20, 30, 255}));
    EXPECT_LT(work.inflatedBytes, std::uint64_t(frames) * (16 << 10));
}

TEST(DocumentLoad, ACancelWhileAnAnimationsFramesDecodeStopsThem)
{
    // Forty-eight frames of 512 x 512 (a full first frame, then one pixel
    // each) from a file of a few kilobytes: 48 MiB of canvases. Cancelled as
    // soon as the bytes are read, the decoder stops at the next frame.
    DocumentTestEnvironment env;
    ApngWriter writer(512, 512, 0);
    writer.addFrame(Bytes(512u * 512u * 4u, 200), {100, 1000});
    for (std::uint8_t i = 1; i < 48; ++i) writer.addFrame(Bytes {i, 2, 3, 255}, {i, i, 1, 1, false}, {100, 1000});
    const fs::path path = env.file("frames.png");
    writeBytes(path, writer.finish());
    ASSERT_LT(fs::file_size(path), std::uintmax_t(1) << 20);

    expectACancelAfterTheReadStopsTheDecoding(path, 48);
}

// Memory that runs out while a file is read and made into a document (a
// limit on address space, a large animation) is told as the file being too
// large, whatever the file's kind; the state is left without a document.
TEST(DocumentLoad, MemoryRunningOutWhileOpeningIsToldAsTheFileBeingTooLarge)
{
    DocumentTestEnvironment env;
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"walk.png", animatedPng()},
        {"walk.webp", animatedWebp()},
        {"still.png", encodePng(patternImage(24, 20))},
        // Its stream alone takes more: the decompressor's space runs out first.
        {"art.frn", ArtworkFileCodec::standard().encode(stillImageArtwork(patternImage(24, 20)))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = env.file(c.name);
        writeBytes(path, c.bytes);
        auto state = env.makeState();
        std::string message;
        {
            // Every picture of 24 x 20 pixels takes more than this.
            const allocationFaults::Scope noMemory(1024);
            try {
                state->load(path);
            } catch (const FileReadTooLargeError& e) {
                message = e.what();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "told as " << typeid(e).name() << ": " << e.what();
            }
        }
        EXPECT_NE(message.find("too large to open"), std::string::npos) << message;
        EXPECT_FALSE(state->hasDocument());
        // With memory back, the same file opens.
        state->load(path);
        EXPECT_TRUE(state->hasDocument());
    }
}
