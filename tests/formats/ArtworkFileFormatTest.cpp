#include "formats/ArtworkFileFormat.h"

#include "base/Base64.h"

#include "formats/BigEndian.h"
#include "formats/FileEncodingError.h"
#include "model/ColorModeConverter.h"
#include "model/DocumentLimits.h"
#include "platform/compression/Lzfse.h"

#include "support/ByteFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

using namespace ferno;
using namespace ferno::test;
namespace aff = ferno::artworkFileFormat;

namespace {

Bytes chunk(std::string_view tag, const Bytes& payload)
{
    return text(tag) + u32(std::uint32_t(payload.size())) + payload;
}

const Bytes streamHead = text("IDXT") + Bytes {0, 2};

// A "HEAD" payload of `size` bytes (25 to 45): canvas w x h, the background
// colour, colour mode 0, no active palette, frame 0, no active layer, then
// symmetry (vertical, on, axes 10.3 and 4, last mode 1, flipped) and counters.
Bytes headPayload(std::uint32_t w, std::uint32_t h, Bytes background = {0, 0, 0, 0}, std::size_t size = 45,
    std::uint32_t nextLayer = 0, std::uint32_t nextGroup = 0)
{
    Bytes p = u32(w) + u32(h) + background + Bytes {0} + u32(0xFFFFFFFF) + u32(0) + u32(0xFFFFFFFF);
    p = p + Bytes {1, 1} + u32(std::bit_cast<std::uint32_t>(10.3f)) + u32(std::bit_cast<std::uint32_t>(4.0f))
        + Bytes {1, 1} + u32(nextLayer) + u32(nextGroup);
    p.resize(size);
    return p;
}

// The same cel chunk with its picture's sides written as 4000.0: another
// writer's form of the same number.
Bytes fractionalSides(const Bytes& traceChunkBytes)
{
    std::string s(traceChunkBytes.begin(), traceChunkBytes.end());
    for (const char* key : {"\"width\":4000", "\"height\":4000"}) {
        const auto at = s.find(key);
        EXPECT_NE(at, std::string::npos);
        s.insert(at + std::strlen(key), ".0");
    }
    Bytes out(s.begin(), s.end());
    bigEndian::storeU32(out, 4, std::uint32_t(out.size() - 8));
    return out;
}

Bytes frameChunk(std::uint32_t index, const std::string& json)
{
    return chunk("FRAM", u32(index) + text(json));
}

Bytes traceChunk(std::uint32_t frame, const Uuid& layer, const Trace& cel)
{
    Bytes layerBytes(layer.bytes().begin(), layer.bytes().end());
    return chunk("TRAC", u32(frame) + layerBytes + text(dumpJson(writeJson(cel))));
}

Uuid id(int n)
{
    return *Uuid::parse(
        "00000000-0000-4000-8000-" + std::string(12 - std::to_string(n).size(), '0') + std::to_string(n));
}

std::string frameJson(int n, int duration, const char* name = nullptr)
{
    std::string j = R"({"id":")" + id(n).toString() + R"(","duration":)" + std::to_string(duration);
    if (name) j += R"(,"name":")" + std::string(name) + "\"";
    return j + "}";
}

Trace celOf(int w, int h, std::uint32_t color)
{
    Trace t;
    t.image = PixelBuffer::filled(w, h, color);
    return t;
}

// The stored content of an artwork: its keyed form without the id (new on
// every read) and without what the file does not keep.
std::string stored(Artwork a)
{
    a.id = Uuid();
    a.selection.reset();
    a.selectedFrameIndices.clear();
    a.selectedTraceCoordinates.clear();
    return dumpJson(writeJson(a));
}

std::string readFixture(const std::string& name)
{
    std::ifstream in(std::string(FERNO_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The model fixture of every record kind, grown into an animation: four
// frames, cels linked across them, index planes of both widths, a named
// frame, a second audio track and a cel far from any layer.
Artwork richArtwork()
{
    Artwork a = readJson<Artwork>(parseJson(readFixture("model/every-record-kind.json")));
    a.activeFrameIndex = 2;
    const std::map<Uuid, Trace> firstCels = a.frames.front().traces;
    for (int n = 1; n <= 2; ++n) {
        Frame f;
        f.id = id(900 + n);
        f.duration = 40 * n;
        if (n == 2) f.name = "Hit \xE2\x9C\xA8";
        for (const auto& [layerId, cel] : firstCels) {
            Trace copy = cel;
            copy.id = id(910 + n * 20 + int(f.traces.size()));
            copy.traceContentID = cel.traceContentID ? cel.traceContentID : std::optional<Uuid>(id(950));
            f.traces.insert_or_assign(layerId, std::move(copy));
        }
        a.frames.push_back(std::move(f));
    }
    auto& celWithNarrow = a.frames[1].traces.begin()->second;
    std::vector<std::uint8_t> narrow(std::size_t(celWithNarrow.image.width()) * celWithNarrow.image.height(), 2);
    celWithNarrow.image.setPixelIndices(std::move(narrow));
    auto& celWithWide = a.frames[2].traces.begin()->second;
    std::vector<std::uint16_t> wide(std::size_t(celWithWide.image.width()) * celWithWide.image.height(), 300);
    celWithWide.image.setPixelIndicesWide(std::move(wide));
    a.frames[2].traces.insert_or_assign(id(990), celOf(3, 2, 0xFF0000FF));
    AudioTrack track = a.audioTracks.front();
    track.id = id(991);
    track.name = "Second";
    track.loopMode = AudioLoopMode::pingPong;
    a.audioTracks.push_back(track);
    a.symmetry.axisX = 12.5;
    a.symmetry.axisY = 7.0;
    a.nextLayerNumber = 12;
    a.nextGroupNumber = 3;
    return a;
}

std::vector<aff::ChunkKind> chunkKinds(const Bytes& stream)
{
    std::vector<aff::ChunkKind> kinds;
    std::size_t offset = 6;
    while (offset < stream.size()) kinds.push_back(aff::readChunk(stream, offset).kind);
    return kinds;
}

} // namespace

TEST(ArtworkFile, RichArtworkRoundTripsExactly)
{
    const Artwork a = richArtwork();
    ASSERT_EQ(a.frames.size(), 4u);
    ASSERT_GE(a.tilesets.size(), 1u);
    const Bytes file = aff::encode(a);
    const Artwork back = aff::decode(file);
    EXPECT_NE(back.id, a.id);
    // Planes go out in step with their pixels (the fixture's are not).
    Artwork inStep = a;
    ColorModeConverter::syncStoredIndexPlanes(inStep);
    EXPECT_NE(stored(inStep), stored(a));
    EXPECT_EQ(stored(back), stored(inStep));
    ASSERT_FALSE(a.slices.empty());
    EXPECT_EQ(back.slices, a.slices);
    EXPECT_EQ(back.frames[3].name, "Hit \xE2\x9C\xA8");
    EXPECT_TRUE(back.frames[1].traces.begin()->second.image.hasPixelIndices());
    EXPECT_TRUE(back.frames[2].traces.begin()->second.image.hasPixelIndicesWide());
    // Pixels, not only their keyed text, come back.
    for (std::size_t f = 0; f < a.frames.size(); ++f)
        for (const auto& [layerId, cel] : a.frames[f].traces) {
            const Trace* read = back.frames[f].trace(layerId);
            ASSERT_NE(read, nullptr);
            EXPECT_TRUE(std::ranges::equal(read->image.pixels(), cel.image.pixels()));
        }
    // Writing what was read gives the same bytes again.
    EXPECT_EQ(aff::encodeStream(back), aff::encodeStream(a));
    // Selections are not part of the file.
    EXPECT_FALSE(back.selection);
}

TEST(ArtworkFile, AStreamOfManyMegabytesOpensExactlyWhileItsTextIsGivenBack)
{
    // Cels of many distinct tiles: about 100 MB of cel text, read by several
    // threads while the text already read goes back to the system.
    Artwork a = Artwork::make(512, 512);
    const Uuid layer = a.layers.front().id;
    a.frames.clear();
    for (int f = 0; f < 70; ++f) {
        Frame frame;
        frame.duration = 100;
        Bytes pixels(std::size_t(512) * 512 * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            const std::size_t x = i / 4 % 512, y = i / 4 / 512;
            const auto v = std::uint8_t(f * 3 + int(x / 64 + y / 64 * 8));
            pixels[i] = v;
            pixels[i + 1] = std::uint8_t(255 - v);
            pixels[i + 2] = std::uint8_t(f);
            pixels[i + 3] = 255;
        }
        Trace cel;
        cel.image = PixelBuffer(512, 512, pixels);
        frame.traces.insert_or_assign(layer, std::move(cel));
        a.frames.push_back(std::move(frame));
    }
    const Bytes file = aff::encode(a);
    ASSERT_GT(lzfse::decode(file, std::size_t(1) << 30).size(), std::size_t(80) << 20);
    const Artwork back = aff::decode(file);
    ASSERT_EQ(back.frames.size(), a.frames.size());
    for (std::size_t f = 0; f < a.frames.size(); ++f) {
        const Trace* read = back.frames[f].trace(layer);
        ASSERT_NE(read, nullptr);
        ASSERT_TRUE(std::ranges::equal(read->image.pixels(), a.frames[f].trace(layer)->image.pixels())) << f;
    }
}

TEST(ArtworkFile, ChunksComeInTheirListOrderAndTheFileIsOneLzfseStream)
{
    const Artwork a = richArtwork();
    const Bytes stream = aff::encodeStream(a);
    ASSERT_TRUE(std::equal(streamHead.begin(), streamHead.end(), stream.begin()));
    EXPECT_EQ(lzfse::decode(aff::encode(a), std::size_t(1) << 30), stream);

    using K = aff::ChunkKind;
    std::vector<K> expected {K::head};
    expected.insert(expected.end(), a.layers.size(), K::layr);
    expected.insert(expected.end(), a.frames.size(), K::fram);
    std::size_t cels = 0;
    for (const auto& f : a.frames) cels += f.traces.size();
    expected.insert(expected.end(), cels, K::trac);
    expected.insert(expected.end(), a.palettes.size(), K::pale);
    expected.insert(expected.end(), a.cycles.size(), K::cycl);
    expected.insert(expected.end(), a.audioTracks.size(), K::audt);
    expected.insert(expected.end(), a.tilesets.size(), K::tils);
    expected.insert(expected.end(), a.cutouts.size(), K::cuto);
    expected.push_back(K::meta); // the slices
    EXPECT_EQ(chunkKinds(stream), expected);
    Artwork withoutSlices = a;
    withoutSlices.slices.mutableItems().clear();
    expected.pop_back();
    EXPECT_EQ(chunkKinds(aff::encodeStream(withoutSlices)), expected);
}

TEST(ArtworkFile, HeaderAndFrameBytesAreLaidOutFieldByField)
{
    Artwork a = Artwork::make(300, 2);
    a.backgroundColor = {1, 2, 3, 4};
    a.colorMode = ColorMode::grayscale;
    a.activePaletteIndex.reset();
    a.activeFrameIndex = 0;
    a.activeLayerIndex = 0;
    a.symmetry.mode.rawValue = 5;
    a.symmetry.enabled = true;
    a.symmetry.axisX = 10.3;
    a.symmetry.axisY = -1.0;
    a.symmetry.lastUsedMode.rawValue = 8;
    a.symmetry.diagonalFlipped = true;
    a.nextLayerNumber = 7;
    a.nextGroupNumber = 0x01020304;
    a.frames[0].id = id(5);
    a.frames[0].duration = 83;
    a.frames[0].name = "a\"b";

    Bytes out;
    aff::encodeHeader(a, out);
    const Bytes expected = text("HEAD") + u32(45) + u32(300) + u32(2) + Bytes {1, 2, 3, 4, 2} + u32(0xFFFFFFFF) + u32(0)
        + u32(0) + Bytes {5, 1} + Bytes {0x41, 0x24, 0xCC, 0xCD} + Bytes {0xBF, 0x80, 0, 0} + Bytes {8, 1} + u32(7)
        + Bytes {1, 2, 3, 4};
    EXPECT_EQ(out, expected);

    out.clear();
    aff::encodeFrame(a.frames[0], 3, out);
    const std::string json = R"({"id":"00000000-0000-4000-8000-000000000005","duration":83,"name":"a\"b"})";
    EXPECT_EQ(out, chunk("FRAM", u32(3) + text(json)));

    // Absent indices are -1; a present one is its value.
    a.activePaletteIndex = 2;
    a.activeLayerIndex.reset();
    out.clear();
    aff::encodeHeader(a, out);
    EXPECT_EQ(Bytes(out.begin() + 8 + 13, out.begin() + 8 + 17), u32(2));
    EXPECT_EQ(Bytes(out.begin() + 8 + 21, out.begin() + 8 + 25), u32(0xFFFFFFFF));

    // The axis comes back as the nearest single-precision value.
    const aff::HeaderData h = aff::decodeHeader(Bytes(expected.begin() + 8, expected.end()));
    EXPECT_EQ(h.symmetry.axisX, double(10.3f));
    EXPECT_NE(h.symmetry.axisX, 10.3);
    EXPECT_EQ(h.symmetry.mode.rawValue, 5);
    EXPECT_EQ(h.nextGroupNumber, 0x01020304u);
}

TEST(ArtworkFile, HeaderLengthsAndFieldValues)
{
    const struct {
        std::size_t size;
        bool storedSymmetry;
        bool storedCounters;
    } cases[] = {{25, false, false}, {38, false, false}, {39, true, false}, {44, true, false}, {45, true, true},
        {60, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        Bytes p = headPayload(8, 8, {0, 0, 0, 0}, 45, 5, 6);
        p.resize(c.size, 0xEE);
        const aff::HeaderData h = aff::decodeHeader(p);
        if (c.storedSymmetry) {
            EXPECT_EQ(h.symmetry.mode.rawValue, 1);
            EXPECT_TRUE(h.symmetry.enabled);
            EXPECT_EQ(h.symmetry.axisX, double(10.3f));
            EXPECT_EQ(h.symmetry.lastUsedMode.rawValue, 1);
            EXPECT_TRUE(h.symmetry.diagonalFlipped);
        } else {
            EXPECT_EQ(h.symmetry, SymmetryState {});
            EXPECT_EQ(h.symmetry.lastUsedMode.rawValue, 2);
            EXPECT_EQ(h.symmetry.axisX, -1.0);
        }
        EXPECT_EQ(h.nextLayerNumber, c.storedCounters ? 5u : 0u);
        EXPECT_EQ(h.nextGroupNumber, c.storedCounters ? 6u : 0u);
    }

    Bytes p = headPayload(8, 8);
    p[12] = 7;
    EXPECT_EQ(aff::decodeHeader(p).colorMode, ColorMode::indexed);
    p[12] = 2;
    EXPECT_EQ(aff::decodeHeader(p).colorMode, ColorMode::grayscale);
    for (std::uint32_t absent : {0x80000000u, 0xFFFFFFFFu}) {
        std::copy_n(u32(absent).begin(), 4, p.begin() + 13);
        EXPECT_FALSE(aff::decodeHeader(p).activePaletteIndex);
    }
    std::copy_n(u32(0x7FFFFFFF).begin(), 4, p.begin() + 21);
    EXPECT_EQ(aff::decodeHeader(p).activeLayerIndex, 0x7FFFFFFF);
    // A stored axis that is not a number reads as the canvas centre.
    std::copy_n(u32(0x7FC00000).begin(), 4, p.begin() + 27);
    EXPECT_EQ(aff::decodeHeader(p).symmetry.axisX, -1.0);
}

TEST(ArtworkFile, EveryFormatErrorFromHandMadeStreams)
{
    const Bytes head = chunk("HEAD", headPayload(4, 4));
    const Uuid layer = id(7);
    const Trace huge = [] {
        Trace t;
        t.image = PixelBuffer(4000, 4000);
        return t;
    }();
    Tileset tiles = Tileset::make("T", 4000, 4000);
    tiles.tiles.push_back(PixelBuffer(4000, 4000));
    const Bytes hugeTileset = chunk("TILS", text(dumpJson(writeJson(tiles))));
    using K = FileFormatError::Kind;
    const struct {
        const char* name;
        Bytes stream;
        K kind;
        std::uint32_t value = 0;
    } cases[] = {
        {"empty", {}, K::invalidFormat},
        {"five bytes", text("IDXT") + Bytes {0}, K::invalidFormat},
        {"wrong magic", text("IDXS") + Bytes {0, 2} + head, K::invalidMagic},
        {"version 1", text("IDXT") + Bytes {0, 1} + head, K::unsupportedVersion, 1},
        {"version 0x0200", text("IDXT") + Bytes {2, 0} + head, K::unsupportedVersion, 0x200},
        {"no chunks", streamHead, K::missingHeader},
        {"only meta", streamHead + chunk("META", text("anything")), K::missingHeader},
        {"one byte after", streamHead + head + Bytes {'F'}, K::truncatedFile},
        {"seven bytes after", streamHead + head + text("FRAM") + Bytes {0, 0, 0}, K::truncatedFile},
        {"length past end", streamHead + head + text("META") + u32(5) + Bytes {1, 2, 3, 4}, K::truncatedFile},
        {"length 4 GiB", streamHead + head + text("META") + u32(0xFFFFFFFF), K::truncatedFile},
        {"unknown type", streamHead + head + chunk("XXXX", {}), K::unknownChunkType, 0x58585858},
        {"lower-case type", streamHead + chunk("head", headPayload(4, 4)), K::unknownChunkType, 0x68656164},
        {"header of 24 bytes", streamHead + chunk("HEAD", headPayload(4, 4, {0, 0, 0, 0}, 24)), K::invalidChunkData},
        {"frame of 3 bytes", streamHead + head + chunk("FRAM", {0, 0, 0}), K::invalidChunkData},
        {"cel of 19 bytes", streamHead + head + chunk("TRAC", Bytes(19, 0)), K::invalidChunkData},
        // Values that would make the reader allocate without bound.
        {"canvas wider than a document", streamHead + chunk("HEAD", headPayload(16385, 4)), K::invalidChunkData},
        {"canvas of 2^32 - 1", streamHead + chunk("HEAD", headPayload(4, 0xFFFFFFFF)), K::invalidChunkData},
        {"frame index past the limit", streamHead + head + frameChunk(0xFFFFFFF0, frameJson(1, 100)),
            K::invalidChunkData},
        {"cels past the pixel budget", streamHead + head + traceChunk(0, layer, huge) + traceChunk(0, id(8), huge),
            K::tooManyPixels},
        {"sides written as fractions",
            streamHead + head + fractionalSides(traceChunk(0, layer, huge)) + traceChunk(3, layer, huge),
            K::tooManyPixels},
        {"tiles past the pixel budget", streamHead + head + traceChunk(0, layer, huge) + hugeTileset, K::tooManyPixels},
    };
    aff::Limits limits;
    limits.maxFrameCount = 1000;
    limits.maxTotalPixelCount = std::int64_t(20) << 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            aff::decodeStream(c.stream, limits);
            ADD_FAILURE() << "no error";
        } catch (const FileFormatError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            EXPECT_EQ(e.value(), c.value);
            EXPECT_NE(std::string(e.what()), "");
        }
    }
}

TEST(ArtworkFile, DecompressionAndJsonErrorsPassThrough)
{
    // Not an LZFSE stream: the bytes of an older flat container.
    const Bytes old = text("IDXT") + u32(1) + u32(2) + text("{}");
    EXPECT_THROW(aff::decode(old), LzfseError);
    // More content than the reader allows.
    const Bytes file = aff::encode(Artwork::make(64, 64));
    aff::Limits small;
    small.maxStreamBytes = 100;
    try {
        aff::decode(file, small);
        ADD_FAILURE() << "no error";
    } catch (const LzfseError& e) {
        EXPECT_EQ(e.kind(), LzfseError::Kind::outputTooLarge);
    }

    const Bytes head = chunk("HEAD", headPayload(4, 4));
    const std::pair<Bytes, const char*> jsonCases[] = {
        {frameChunk(0, R"({"id":"00000000-0000-4000-8000-000000000001"})"), "duration"},
        {frameChunk(0, "{"), "invalid JSON"},
        {chunk("LAYR",
             text(R"({"id":"00000000-0000-4000-8000-000000000001","name":"a","isVisible":true,)"
                  R"("opacity":1,"width":4,"height":4,"isLocked":false,"isTransparencyLocked":false})")),
            "blendMode"},
        {chunk("CYCL", text("[]")), ""},
        {chunk("TRAC",
             Bytes(20, 0)
                 + text(R"({"id":"00000000-0000-4000-8000-000000000001","opacity":1,)"
                        R"("image":{"width":1,"height":1,"pixelsData":"AAAAAA=="}})")),
            "position"},
    };
    for (const auto& [chunkBytes, mention] : jsonCases) {
        try {
            aff::decodeStream(streamHead + head + chunkBytes);
            ADD_FAILURE() << "no error for " << mention;
        } catch (const JsonError& e) {
            EXPECT_NE(std::string(e.what()).find(mention), std::string::npos) << e.what();
        }
    }
}

TEST(ArtworkFile, OneDamagedTileLeavesItTransparentAndTheRestOpens)
{
    Artwork a = Artwork::make(128, 128); // four tiles, two painted: the tiled layout
    a.setPixel(0, 1, 1, PixelColor {10, 20, 30, 255});
    a.setPixel(0, 100, 100, PixelColor {40, 50, 60, 255});
    Json cel = writeJson(*a.frames[0].trace(a.layers[0].id));
    ASSERT_EQ(cel["image"]["tilesV2Data"].size(), 2u);
    cel["image"]["tilesV2Data"][0] = base64::encode(std::vector<std::uint8_t>(1000, 0xAB)); // cut short
    Bytes layerBytes(a.layers[0].id.bytes().begin(), a.layers[0].id.bytes().end());
    const Bytes stream = streamHead + chunk("HEAD", headPayload(128, 128))
        + chunk("LAYR", text(dumpJson(writeJson(a.layers[0])))) + frameChunk(0, frameJson(1, 100))
        + chunk("TRAC", u32(0) + layerBytes + text(dumpJson(cel)));
    const Artwork read = aff::decodeStream(stream);
    const Trace* opened = read.frames.at(0).trace(a.layers[0].id);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->image.pixelColor(1, 1), PixelColor {});
    EXPECT_EQ(opened->image.pixelColor(100, 100), (PixelColor {40, 50, 60, 255}));
}

TEST(ArtworkFile, SparseFilesAreAssembledWithDefaults)
{
    // Only a header, transparent background, zero counters.
    Artwork a = aff::decodeStream(streamHead + chunk("HEAD", headPayload(5, 3)));
    ASSERT_EQ(a.frames.size(), 1u);
    EXPECT_EQ(a.frames[0].duration, 100);
    EXPECT_FALSE(a.frames[0].name);
    EXPECT_TRUE(a.frames[0].traces.empty());
    ASSERT_EQ(a.layers.size(), 1u);
    EXPECT_EQ(a.layers[0].name, "Layer 1");
    EXPECT_FALSE(a.layers[0].isLocked || a.layers[0].isBackground);
    EXPECT_EQ(a.layers[0].width, 5);
    EXPECT_EQ(a.activeLayerIndex, 0);
    EXPECT_EQ(a.nextLayerNumber, 2);
    EXPECT_EQ(a.nextGroupNumber, 1);
    EXPECT_FALSE(a.activePaletteIndex);
    EXPECT_EQ(a.width, 5);

    // An opaque background gives a locked background layer with a filled cel.
    a = aff::decodeStream(streamHead + chunk("HEAD", headPayload(5, 3, {255, 255, 255, 255})));
    ASSERT_EQ(a.layers.size(), 1u);
    EXPECT_EQ(a.layers[0].name, "Background");
    EXPECT_TRUE(a.layers[0].isLocked && a.layers[0].isBackground);
    const Trace* cel = a.frames[0].trace(a.layers[0].id);
    ASSERT_NE(cel, nullptr);
    EXPECT_EQ(cel->image.width(), 5);
    EXPECT_EQ(cel->image.pixel(4, 2), 0xFFFFFFFFu);
    EXPECT_EQ(cel->position, (Point {0, 0}));

    // Counters: a layer number of 7 stays; group numbers 0 and 1 become 1.
    const Bytes layerA = chunk("LAYR", text(dumpJson(writeJson(ArtworkLayer::make("A", 5, 3)))));
    const Bytes layerB = chunk("LAYR", text(dumpJson(writeJson(ArtworkLayer::make("B", 5, 3)))));
    a = aff::decodeStream(streamHead + chunk("HEAD", headPayload(5, 3, {0, 0, 0, 0}, 45, 7, 1)) + layerA + layerB);
    EXPECT_EQ(a.nextLayerNumber, 7);
    EXPECT_EQ(a.nextGroupNumber, 1);
    EXPECT_EQ(a.activeLayerIndex, 0);
    a = aff::decodeStream(streamHead + chunk("HEAD", headPayload(5, 3, {0, 0, 0, 0}, 45, 0, 4)) + layerA + layerB);
    EXPECT_EQ(a.nextLayerNumber, 3);
    EXPECT_EQ(a.nextGroupNumber, 4);

    // Two reads of one file differ only in the document id.
    const Bytes file = aff::encode(richArtwork());
    const Artwork first = aff::decode(file);
    const Artwork second = aff::decode(file);
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(stored(first), stored(second));
}

TEST(ArtworkFile, FramesAndCelsAreFiledByIndex)
{
    const Bytes head = chunk("HEAD", headPayload(4, 4));
    const Uuid layer = id(50);
    const Bytes layr = chunk("LAYR", text(dumpJson(writeJson([&] {
        auto l = ArtworkLayer::make("L", 4, 4);
        l.id = layer;
        return l;
    }()))));

    // One frame at index 3: three placeholders before it.
    Artwork a = aff::decodeStream(streamHead + head + layr + frameChunk(3, frameJson(3, 70, "four")));
    ASSERT_EQ(a.frames.size(), 4u);
    EXPECT_EQ(a.frames[3].id, id(3));
    EXPECT_EQ(a.frames[3].duration, 70);
    EXPECT_EQ(a.frames[3].name, "four");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.frames[i].duration, 100);
        EXPECT_FALSE(a.frames[i].name);
        EXPECT_TRUE(a.frames[i].traces.empty());
    }
    EXPECT_NE(a.frames[0].id, a.frames[1].id);

    // A cel before its frame still lands there; a second cel for the same
    // frame and layer wins; cels of frames past the list are dropped; a later
    // frame chunk with the same index replaces the earlier one; "META"
    // anywhere changes nothing.
    const Bytes stream = streamHead + head + chunk("META", text("\x01\x02")) + layr
        + traceChunk(1, layer, celOf(4, 4, 0xFF000001)) + traceChunk(1, layer, celOf(4, 4, 0xFF000002))
        + traceChunk(7, layer, celOf(4, 4, 0xFF000003)) + frameChunk(0, frameJson(10, 10))
        + frameChunk(1, frameJson(11, 11)) + frameChunk(2, frameJson(12, 12)) + frameChunk(1, frameJson(13, 13))
        + chunk("META", {});
    a = aff::decodeStream(stream);
    ASSERT_EQ(a.frames.size(), 3u);
    EXPECT_EQ(a.frames[1].id, id(13));
    ASSERT_EQ(a.frames[1].traces.size(), 1u);
    EXPECT_EQ(a.frames[1].trace(layer)->image.pixel(0, 0), 0xFF000002u);
    EXPECT_TRUE(a.frames[0].traces.empty() && a.frames[2].traces.empty());

    // Without frame chunks the default frame has no cels.
    a = aff::decodeStream(streamHead + head + layr + traceChunk(0, layer, celOf(4, 4, 1)));
    ASSERT_EQ(a.frames.size(), 1u);
    EXPECT_TRUE(a.frames[0].traces.empty());

    // A later header wins.
    a = aff::decodeStream(streamHead + head + chunk("HEAD", headPayload(9, 2)));
    EXPECT_EQ(a.width, 9);
}

TEST(ArtworkFile, ActivePositionsAreClampedToTheListsRead)
{
    Bytes p = headPayload(4, 4);
    std::copy_n(u32(9).begin(), 4, p.begin() + 13); // palette
    std::copy_n(u32(9).begin(), 4, p.begin() + 17); // frame
    std::copy_n(u32(9).begin(), 4, p.begin() + 21); // layer
    const Bytes layr = chunk("LAYR", text(dumpJson(writeJson(ArtworkLayer::make("L", 4, 4)))));
    const Bytes pale = chunk("PALE", text(dumpJson(writeJson(Palette("P", {PixelColor {1, 2, 3, 255}})))));
    Artwork a = aff::decodeStream(
        streamHead + chunk("HEAD", p) + layr + layr + frameChunk(0, frameJson(1, 1)) + frameChunk(1, frameJson(2, 1)));
    EXPECT_EQ(a.activeFrameIndex, 1);
    EXPECT_EQ(a.activeLayerIndex, 1);
    EXPECT_FALSE(a.activePaletteIndex); // no palettes
    a = aff::decodeStream(streamHead + chunk("HEAD", p) + pale + pale + pale);
    EXPECT_EQ(a.activePaletteIndex, 2);
    EXPECT_EQ(a.activeFrameIndex, 0);
    EXPECT_EQ(a.activeLayerIndex, 0);
}

TEST(ArtworkFile, ValuesTheFormatCannotHoldFailTheWrite)
{
    const struct {
        const char* name;
        std::function<void(Artwork&)> change;
    } cases[] = {
        {"negative active frame", [](Artwork& a) { a.activeFrameIndex = -1; }},
        {"layer number beyond 32 bits", [](Artwork& a) { a.nextLayerNumber = std::int64_t(1) << 32; }},
        {"negative group number", [](Artwork& a) { a.nextGroupNumber = -2; }},
        {"canvas wider than a document", [](Artwork& a) { a.width = maxDocumentSide + 1; }},
        {"negative canvas", [](Artwork& a) { a.height = -1; }},
        {"axis beyond single precision", [](Artwork& a) { a.symmetry.axisY = 1e300; }},
        {"axis not a number", [](Artwork& a) { a.symmetry.axisX = std::nan(""); }},
        {"more frames than a reader takes",
            [](Artwork& a) { a.frames.resize(std::size_t(fileLimits::maxFrameCount) + 1); }},
        {"slice far off the canvas",
            [](Artwork& a) {
                a.slices.mutableItems().push_back(Slice {Uuid::random(), "Far", {}, Rect {{1e300, 0}, {4, 4}}});
            }},
        {"slice pivot not a number",
            [](Artwork& a) {
                a.slices.mutableItems().push_back(Slice {Uuid::random(), "P", {}, Rect {{0, 0}, {4, 4}}});
                a.slices.mutableItems().back().pivot = Point {std::nan(""), 0};
            }},
        {"more slices than a reader takes",
            [](Artwork& a) { a.slices.mutableItems().resize(fileLimits::maxSliceCount + 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Artwork a = Artwork::make(8, 8);
        c.change(a);
        EXPECT_THROW(aff::encode(a), FileEncodingError);
    }
    // Layer and tile-grid sizes the reader refuses: the message names the layer.
    const struct {
        const char* name;
        std::function<void(Artwork&)> change;
    } layerCases[] = {
        {"layer wider than a document", [](Artwork& a) { a.layers[0].width = maxDocumentSide + 1; }},
        {"layer taller than a document", [](Artwork& a) { a.layers[0].height = maxDocumentSide + 1; }},
        {"tile wider than a document", [](Artwork& a) { a.layers[0].tileWidth = maxDocumentSide + 1; }},
        {"grid beyond a document side", [](Artwork& a) { a.layers[0].gridHeight = maxDocumentSide + 1; }},
        {"cel grid beyond a document side",
            [](Artwork& a) {
                a.setPixel(0, 0, 0, PixelColor {1, 2, 3, 255});
                a.frames[0].trace(a.layers[0].id)->tilemapGridWidth = maxDocumentSide + 1;
            }},
    };
    for (const auto& c : layerCases) {
        SCOPED_TRACE(c.name);
        Artwork a = Artwork::make(8, 8);
        a.layers[0].name = "Far Hills";
        c.change(a);
        try {
            aff::encode(a);
            ADD_FAILURE() << "written";
        } catch (const FileEncodingError& e) {
            EXPECT_NE(std::string(e.what()).find("\"Far Hills\""), std::string::npos) << e.what();
        }
    }
    // A layer exactly at the limit is written and reads back.
    Artwork wide = Artwork::make(8, 8);
    wide.layers[0].isReference = true; // keeps its own size when read
    wide.layers[0].width = maxDocumentSide;
    EXPECT_EQ(aff::decode(aff::encode(wide)).layers[0].width, maxDocumentSide);
    // A background of other than four bytes is stored as four: missing ones zero.
    Artwork a = Artwork::make(8, 8);
    a.backgroundColor = {9, 8};
    EXPECT_EQ(aff::decode(aff::encode(a)).backgroundColor, (std::vector<std::uint8_t> {9, 8, 0, 0}));
    a.backgroundColor = {1, 2, 3, 4, 5};
    EXPECT_EQ(aff::decode(aff::encode(a)).backgroundColor, (std::vector<std::uint8_t> {1, 2, 3, 4}));
}

// Slices travel in the one chunk every reader of the format accepts and
// skips: a reader that knows nothing of them still opens the file.
TEST(ArtworkFile, SlicesAreStoredInAMetaChunkAsTheirKeyedForm)
{
    Artwork a = Artwork::make(16, 16);
    Slice button {id(1), "Button", PixelColor {0, 200, 255, 255}, Rect {{2.5, 3}, {10, 6}}};
    button.center = Rect {{4, 5}, {6, 2}};
    button.pivot = Point {7, 6.25};
    a.slices = {button, Slice {id(2), "Plain", PixelColor {1, 2, 3, 4}, Rect {{-16, 0}, {32, 1}}}};
    const Bytes stream = aff::encodeStream(a);

    // The last chunk: {"slices": [...]} and nothing else.
    std::size_t offset = 6;
    aff::Chunk last;
    while (offset < stream.size()) last = aff::readChunk(stream, offset);
    ASSERT_EQ(last.kind, aff::ChunkKind::meta);
    const std::string payload(last.payload.begin(), last.payload.end());
    EXPECT_EQ(payload, dumpJson(Json {{"slices", writeJson(a.slices)}}));

    const Artwork back = aff::decode(aff::encode(a));
    EXPECT_EQ(back.slices, a.slices);
    EXPECT_EQ(back.slices[0].bounds, button.bounds);
    EXPECT_EQ(back.slices[0].pivot, button.pivot);
    EXPECT_FALSE(back.slices[1].center || back.slices[1].pivot);
    // Without the chunk the same file opens with no slices.
    Bytes withoutMeta(stream.begin(), stream.end() - std::ptrdiff_t(last.payload.size() + 8));
    EXPECT_TRUE(aff::decodeStream(withoutMeta).slices.empty());
    EXPECT_EQ(stored([&] {
        Artwork b = aff::decodeStream(withoutMeta);
        b.slices = a.slices;
        return b;
    }()),
        stored(back));
}

TEST(ArtworkFile, AMetaChunkOfOtherContentIsSkipped)
{
    const Bytes head = chunk("HEAD", headPayload(4, 4));
    const std::string good = dumpJson(Json {{"slices",
        writeJson(std::vector<Slice> {Slice {id(7), "Kept", PixelColor {9, 9, 9, 255}, Rect {{0, 0}, {2, 2}}}})}});
    const std::string slice = R"({"id":")" + id(8).toString() + R"(","name":"S","color":{"r":1,"g":2,"b":3,"a":4},)";
    std::string many = R"({"slices":[)";
    for (std::size_t i = 0; i <= fileLimits::maxSliceCount; ++i) many += i ? ",0" : "0";
    many += "]}";
    const struct {
        const char* name;
        std::string payload;
    } others[] = {
        {"empty", ""},
        {"not JSON", ""},
        {"an array", "[1,2]"},
        {"another writer's object", R"({"author":"someone","tool":{"version":3}})"},
        {"slices not a list", R"({"slices":{"a":1}})"},
        {"nested too deep", std::string(100000, '[') + std::string(100000, ']')},
    };
    for (const auto& c : others) {
        SCOPED_TRACE(c.name);
        const Artwork a = aff::decodeStream(streamHead + head + chunk("META", text(c.payload)));
        EXPECT_TRUE(a.slices.empty());
        EXPECT_EQ(a.width, 4);
        // Nor does it take away the slices of an earlier chunk.
        const Artwork b
            = aff::decodeStream(streamHead + chunk("META", text(good)) + head + chunk("META", text(c.payload)));
        ASSERT_EQ(b.slices.size(), 1u);
        EXPECT_EQ(b.slices[0].name, "Kept");
    }
    // A list cut short is a list of slices all the same: it replaces an
    // earlier one with what it holds before the cut, and says it was cut.
    std::vector<std::string> cutNotes;
    const Artwork cutOff = aff::decodeStream(
        streamHead + chunk("META", text(good)) + head + chunk("META", text(good.substr(0, good.size() - 3))), {},
        &cutNotes);
    EXPECT_TRUE(cutOff.slices.empty());
    ASSERT_EQ(cutNotes.size(), 1u);
    EXPECT_NE(cutNotes[0].find("cut short"), std::string::npos) << cutNotes[0];
    // A later chunk of slices replaces an earlier one, as a later header does.
    const std::string other = dumpJson(Json {{"slices", Json::array()}});
    EXPECT_TRUE(
        aff::decodeStream(streamHead + head + chunk("META", text(good)) + chunk("META", text(other))).slices.empty());
    EXPECT_EQ(aff::decodeMetadata(text(good))->size(), 1u);
    EXPECT_FALSE(aff::decodeMetadata(text("{}")));
    // A list whose slices do not read is a list of slices all the same: it
    // replaces an earlier one, and says what it left out.
    const std::string bad = R"({"slices":[)" + slice.substr(0, slice.size() - 1) + "},{}]}";
    std::vector<std::string> unread;
    const Artwork noneRead
        = aff::decodeStream(streamHead + chunk("META", text(good)) + head + chunk("META", text(bad)), {}, &unread);
    EXPECT_TRUE(noneRead.slices.empty());
    ASSERT_EQ(unread.size(), 2u);
    EXPECT_NE(unread[0].find("“S”"), std::string::npos) << unread[0];
    EXPECT_NE(unread[1].find("Slice 2"), std::string::npos) << unread[1];
    // What a replaced chunk left out goes with it.
    aff::decodeStream(streamHead + chunk("META", text(bad)) + head + chunk("META", text(good)), {}, &unread);
    EXPECT_TRUE(unread.empty());
    // A list longer than any document's is refused rather than passed over,
    // so a save cannot write the document without its slices.
    EXPECT_THROW(aff::decodeStream(streamHead + head + chunk("META", text(many))), FileFormatError);
    // So is a slice of ours too far off the canvas, named, beside a good one.
    for (const char* far : {"16777217", "-16777217", "1e300"}) {
        SCOPED_TRACE(far);
        const std::string button = good.substr(11, good.size() - 13);
        const std::string payload = R"({"slices":[)" + button + "," + slice.substr(0, slice.size()) + R"("bounds":[[)"
            + far + R"(,0],[1,1]]}]})";
        try {
            aff::decodeStream(streamHead + head + chunk("META", text(payload)));
            ADD_FAILURE() << "read";
        } catch (const FileFormatError& e) {
            EXPECT_NE(std::string(e.what()).find("slice \"S\""), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("too far off the canvas"), std::string::npos) << e.what();
        }
    }
}

TEST(ArtworkFile, ChunkTagsAndKinds)
{
    const char* tags[] = {"HEAD", "FRAM", "LAYR", "TRAC", "PALE", "CYCL", "CUTO", "TILS", "AUDT", "META"};
    for (std::size_t i = 0; i < std::size(tags); ++i) {
        const std::uint32_t value = bigEndian::readU32(text(tags[i]), 0);
        EXPECT_EQ(static_cast<std::size_t>(aff::chunkType(value)), i);
        EXPECT_EQ(aff::tag(static_cast<aff::ChunkKind>(i)), value);
    }
    EXPECT_EQ(static_cast<int>(aff::chunkType(0x58585858)), 10);

    // A cel chunk: frame index, the layer id's 16 bytes in text order, the cel.
    const Uuid layer = *Uuid::parse("01234567-89AB-CDEF-0011-223344556677");
    const Bytes whole = traceChunk(5, layer, celOf(1, 1, 0xFF));
    const Bytes payload(whole.begin() + 8, whole.end());
    EXPECT_EQ(Bytes(payload.begin() + 4, payload.begin() + 8), (Bytes {0x01, 0x23, 0x45, 0x67}));
    const aff::DecodedTrace d = aff::decodeTrace(payload);
    EXPECT_EQ(d.frameIndex, 5u);
    EXPECT_EQ(d.layerId, layer);
    EXPECT_EQ(d.trace.image.pixel(0, 0), 0xFFu);
}
