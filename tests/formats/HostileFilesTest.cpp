// Small hostile files, each built by code, that once made the readers
// overflow the stack, take memory out of all proportion to their size, or
// escape the typed errors: deep JSON, huge effect lists copied into every
// cel, and pictures that need more memory than the machine has.
#include "formats/ArtworkFileFormat.h"
#include "formats/FernoFileDocument.h"
#include "formats/FileEncodingError.h"
#include "history/HistoryFileFormat.h"
#include "model/DocumentLimits.h"
#include "platform/compression/Lzfse.h"

#include "support/ByteFixtures.h"
#include "support/PeakMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include <unistd.h>

using namespace ferno;
using namespace ferno::test;
namespace aff = ferno::artworkFileFormat;

namespace {

const Bytes streamHead = text("IDXT") + Bytes {0, 2};

Bytes chunk(std::string_view tag, const Bytes& payload)
{
    return text(tag) + u32(std::uint32_t(payload.size())) + payload;
}

// "HEAD": canvas w x h with the given background, the rest zero or "none".
Bytes head(std::uint32_t w, std::uint32_t h, Bytes background = {0, 0, 0, 0})
{
    return chunk("HEAD", u32(w) + u32(h) + background + Bytes {0} + u32(0xFFFFFFFF) + u32(0) + u32(0xFFFFFFFF));
}

std::string nested(int depth)
{
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

Bytes frameChunk(std::uint32_t index)
{
    return chunk("FRAM", u32(index) + text(R"({"id":")" + Uuid::random().toString() + R"(","duration":100})"));
}

Bytes layerChunk(const ArtworkLayer& layer)
{
    return chunk("LAYR", text(dumpJson(writeJson(layer))));
}

// A cel chunk whose JSON is given as text.
Bytes celChunk(std::uint32_t frame, const Uuid& layer, const std::string& json)
{
    return chunk("TRAC", u32(frame) + Bytes(layer.bytes().begin(), layer.bytes().end()) + text(json));
}

std::string celJson(const std::string& image)
{
    return R"({"id":")" + Uuid::random().toString() + R"(","position":[0,0],"opacity":1,"image":)" + image
        + "}";
}

std::string emptyPicture(int w, int h)
{
    return R"({"width":)" + std::to_string(w) + R"(,"height":)" + std::to_string(h)
        + R"(,"tilesV2Indices":[],"tilesV2Data":[]})";
}

// A document opened as the program does, with the given reader limits.
Artwork open(const Bytes& file, const aff::Limits& limits)
{
    ArtworkFileCodec codec = ArtworkFileCodec::standard();
    codec.decode = [&](std::span<const std::uint8_t> bytes) { return aff::decode(bytes, limits); };
    return FernoFileDocument::read(file, DocumentServices {.codec = &codec}).artwork;
}

// What opening the file as the program does says: the damaged-file message
// and, after it, the reader's reason.
std::string openRefusal(const Bytes& file)
{
    try {
        open(file, {});
    } catch (const FileReadCorruptFileError& e) {
        return e.what();
    }
    return "opened";
}

void expectToldWhy(const Bytes& file, const std::string& reason)
{
    const std::string told = openRefusal(file);
    EXPECT_TRUE(told.starts_with("The file couldn’t be opened because it isn’t in the correct format. ")) << told;
    EXPECT_NE(told.find(reason), std::string::npos) << told;
}

// A small file holding a record longer than its kind can be: refused by
// the record's length, as the program opens it too, within 64 MiB.
void expectRefusedByItsLength(const Bytes& file, const char* refusal)
{
    EXPECT_LT(file.size(), std::size_t(1) << 20);
    try {
        aff::decode(file);
        ADD_FAILURE() << "no error";
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.kind(), FileFormatError::Kind::invalidChunkData);
        EXPECT_NE(std::string(e.what()).find(refusal), std::string::npos) << e.what();
    }
    EXPECT_THROW(open(file, {}), FileReadCorruptFileError);
    EXPECT_LT(peakMemoryOf([&] { aff::decode(file); }), std::uint64_t(64) << 20);
}

// Address space of this process, from the kernel's own count.
std::uint64_t addressSpaceBytes()
{
    std::ifstream in("/proc/self/statm");
    std::uint64_t pages = 0;
    in >> pages;
    return pages * std::uint64_t(::sysconf(_SC_PAGE_SIZE));
}

} // namespace

TEST(HostileFiles, DeepJsonFailsWithTheReadersErrorInsteadOfOverflowingTheStack)
{
    // A text layer whose text nests 50,000 arrays: a file of a few hundred bytes.
    ArtworkLayer layer = ArtworkLayer::make("Text", 4, 4);
    layer.text = TextContent {};
    std::string layerText = dumpJson(writeJson(layer));
    layerText.replace(layerText.find("\"runs\":[]") + 7, 2, nested(50000));
    const Bytes stream = streamHead + head(4, 4) + chunk("LAYR", text(layerText));
    const Bytes file = lzfse::encode(stream);
    EXPECT_LT(file.size(), 1000u);
    EXPECT_THROW(aff::decode(file), JsonError);
    EXPECT_THROW(FernoFileDocument::read(file, {}), FileReadCorruptFileError);

    // The history file's header and its JSON payloads go through the same parser.
    namespace hf = HistoryFileFormat;
    const Bytes header = lzfse::encode(text(R"({"documentID":)" + nested(50000) + "}"));
    const Bytes history = text("IXHS") + Bytes {0, 1} + u32(std::uint32_t(header.size())) + header;
    EXPECT_THROW(hf::decode(history), JsonError);
    EXPECT_THROW(hf::decodePayload(HistoryPayload::selectionType, text(R"({"old":)" + nested(300) + "}")),
        JsonError);
}

TEST(HostileFiles, EffectListsBeyondTheirBoundsFailTheRead)
{
    ArtworkLayer layer = ArtworkLayer::make("Layer", 4, 4);
    const auto layerWith = [&](const std::string& effectsJson) {
        std::string t = dumpJson(writeJson(layer));
        t.replace(t.find("\"effects\":[]"), 12, "\"effects\":" + effectsJson);
        return t;
    };
    const auto effect = [](const std::string& extra) {
        return R"({"id":")" + Uuid::random().toString() + R"(","type":"colorCurves","isVisible":true)" + extra + "}";
    };
    const auto repeated = [](const std::string& item, std::size_t n) {
        std::string out = "[";
        for (std::size_t i = 0; i < n; ++i) out += (i ? "," : "") + item;
        return out + "]";
    };
    const auto keyframes = [](std::size_t n) {
        std::string out = "{";
        for (std::size_t i = 0; i < n; ++i) out += (i ? ",\"" : "\"") + std::to_string(i) + "\":{}";
        return out + "}";
    };
    const std::string point = R"({"x":0.5,"y":0.5})";
    const struct {
        const char* name;
        std::string effects;
        const char* path; // empty: the read succeeds
    } cases[] = {
        {"curve at its bound", "[" + effect(",\"curvesRed\":" + repeated(point, maxEffectListValues)) + "]", ""},
        {"curve past its bound", "[" + effect(",\"curvesRed\":" + repeated(point, maxEffectListValues + 1)) + "]",
            "effects[0].curvesRed"},
        {"colours past their bound",
            "[" + effect(",\"gradientColors\":" + repeated("[0,0,0,255]", maxEffectListValues + 1)) + "]",
            "effects[0].gradientColors"},
        {"keyframes past their bound", "[" + effect(",\"keyframes\":" + keyframes(maxEffectKeyframes + 1)) + "]",
            "effects[0].keyframes"},
        {"effects past their bound", repeated(effect(""), maxEffectsPerList + 1), "effects"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = streamHead + head(4, 4) + chunk("LAYR", text(layerWith(c.effects)));
        if (std::string(c.path).empty()) {
            EXPECT_NO_THROW(aff::decodeStream(stream));
            continue;
        }
        try {
            aff::decodeStream(stream);
            ADD_FAILURE() << "no error";
        } catch (const JsonError& e) {
            EXPECT_EQ(e.path(), c.path);
            EXPECT_NE(std::string(e.what()).find("allowed"), std::string::npos) << e.what();
        }
    }

    // A cel's own list holds to the same bounds.
    const Bytes celStream = streamHead + head(4, 4) + layerChunk(layer)
        + celChunk(0, layer.id,
            celJson(emptyPicture(4, 4)).insert(1, "\"effects\":" + repeated(effect(""), maxEffectsPerList + 1) + ","));
    EXPECT_THROW(aff::decodeStream(celStream), JsonError);
}

TEST(HostileFiles, CelsShareTheirLayersEffectListInsteadOfCopyingIt)
{
    // One curves effect at the bound on a layer with 1,000 cels: every cel
    // takes the layer's list on opening, and all of them hold one list.
    Artwork artwork = Artwork::make(4, 4);
    LayerEffect curves = LayerEffect::make(LayerEffectType::colorCurves);
    curves.curvesMaster = std::vector<CurvePoint>(maxEffectListValues, CurvePoint {0.25, 0.75});
    artwork.layers[0].effects = {curves};
    const Uuid layerId = artwork.layers[0].id;
    artwork.frames.resize(1000);
    for (Frame& frame : artwork.frames) {
        frame.duration = 100;
        Trace cel;
        cel.image = PixelBuffer(4, 4);
        frame.traces.insert_or_assign(layerId, std::move(cel));
    }
    Artwork opened = open(aff::encode(artwork), {});
    const Trace* first = opened.frames[0].trace(layerId);
    ASSERT_TRUE(first && first->effects);
    EXPECT_EQ(first->effects->list(), artwork.layers[0].effects);
    for (const Frame& frame : opened.frames) {
        const Trace* cel = frame.trace(layerId);
        ASSERT_TRUE(cel && cel->effects);
        ASSERT_TRUE(cel->effects->sharesWith(*first->effects));
    }

    // Changing the layer's list changes the shared list once: the cels still share.
    opened.addEffect(0, LayerEffect::make(LayerEffectType::blur));
    const Trace* changed = opened.frames[0].trace(layerId);
    ASSERT_EQ(changed->effects->size(), 2u);
    for (const Frame& frame : opened.frames) EXPECT_TRUE(frame.trace(layerId)->effects->sharesWith(*changed->effects));
    // A cel edited on its own gets its own list; the others keep theirs.
    opened.frames[3].trace(layerId)->effects->mutableList().pop_back();
    EXPECT_EQ(opened.frames[3].trace(layerId)->effects->size(), 1u);
    EXPECT_EQ(opened.frames[4].trace(layerId)->effects->size(), 2u);
}

TEST(HostileFiles, EmptyPicturesReserveNothingUntilWritten)
{
    PixelBytes bytes(std::size_t(64) << 20);
    EXPECT_FALSE(bytes.isAllocated());
    const PixelBytes& view = bytes;
    EXPECT_EQ(view[12345], 0);
    const PixelBytes copy = bytes;
    EXPECT_FALSE(copy.isAllocated()) << "a copy of an empty block is empty too";
    bytes[7] = 9;
    EXPECT_TRUE(bytes.isAllocated());
    EXPECT_EQ(view[7], 9);
    EXPECT_EQ(copy[7], 0);

    // 128 empty cels of the largest size: 128 GiB of flat arrays if each were
    // reserved, a few dozen kilobytes of file.
    ArtworkLayer layer = ArtworkLayer::make("Layer", 16384, 16384);
    Bytes stream = streamHead + head(16384, 16384) + layerChunk(layer);
    for (std::uint32_t f = 0; f < 128; ++f)
        stream = stream + frameChunk(f) + celChunk(f, layer.id, celJson(emptyPicture(16384, 16384)));
    const Bytes file = lzfse::encode(stream);
    EXPECT_LT(file.size(), 40000u);
    const std::uint64_t before = addressSpaceBytes();
    aff::Limits limits;
    limits.maxPixelMemoryBytes = std::uint64_t(1) << 20; // empty pictures count nothing
    const Artwork artwork = open(file, limits);
    EXPECT_LT(addressSpaceBytes() - before, std::uint64_t(2) << 30);
    ASSERT_EQ(artwork.frames.size(), 128u);
    EXPECT_EQ(artwork.frames[127].trace(layer.id)->image.pixel(16383, 16383), 0u);
}

TEST(HostileFiles, DocumentsNeedingMoreMemoryThanAllowedAreRefusedNamingTheSize)
{
    ArtworkLayer layer = ArtworkLayer::make("Layer", 4096, 4096);
    const Bytes base = streamHead + head(4096, 4096) + layerChunk(layer) + frameChunk(0);
    // Base64 of 16384 zero bytes: 5461 whole groups and one byte.
    const std::string tile = "\"" + std::string(PixelTile::byteCount / 3 * 4 + 2, 'A') + "==\"";
    const auto tiles = [&](int n) {
        std::string indices, data;
        for (int i = 0; i < n; ++i) {
            indices += (i ? "," : "") + std::to_string(i);
            data += (i ? "," : "") + tile;
        }
        return R"({"width":4096,"height":4096,"tilesV2Indices":[)" + indices + R"(],"tilesV2Data":[)" + data + "]}";
    };
    // Budget 100 MB. A picture of 4096 x 4096 takes 64 MiB flat, 16 KiB a tile.
    const struct {
        const char* name;
        Bytes stream;
        const char* needs; // empty: opens
    } cases[] = {
        {"header only, opaque background of 16384 x 16384",
            streamHead + head(16384, 16384, {255, 255, 255, 255}), "2.1 GB"},
        {"flat picture declared larger than its bytes", base + celChunk(0, layer.id, celJson(
            R"({"width":8192,"height":8192,"pixelsData":"AAAA"})")), "537 MB"},
        // Two pictures apart: the same picture twice is read once.
        {"two cels of a few tiles", base + celChunk(0, layer.id, celJson(tiles(4)))
                + celChunk(0, Uuid::random(), celJson(tiles(5))), "134 MB"},
        {"one cel of a few tiles", base + celChunk(0, layer.id, celJson(tiles(4))), ""},
        {"empty cels", base + celChunk(0, layer.id, celJson(emptyPicture(16384, 16384)))
                + celChunk(0, Uuid::random(), celJson(emptyPicture(16384, 16384))), ""},
    };
    aff::Limits limits;
    limits.maxPixelMemoryBytes = 100000000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = lzfse::encode(c.stream);
        if (std::string(c.needs).empty()) {
            EXPECT_NO_THROW(open(file, limits));
            continue;
        }
        try {
            aff::decodeStream(c.stream, limits);
            ADD_FAILURE() << "no error";
        } catch (const FileFormatError& e) {
            EXPECT_EQ(e.kind(), FileFormatError::Kind::tooLargeForMemory);
        }
        try {
            open(file, limits);
            ADD_FAILURE() << "opened";
        } catch (const FileReadTooLargeError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(std::string("need ") + c.needs + " of memory"), std::string::npos) << message;
            EXPECT_NE(message.find("200 MB"), std::string::npos) << message;
        }
    }
}

TEST(HostileFiles, JsonThatWouldBuildFarMoreThanItsTextIsRefusedWhileParsing)
{
    // A member a record reads, holding an array of zeros: two bytes of text
    // a value, some forty of memory once built. Millions of them compress to
    // a few hundred kilobytes; here the limit is lowered to match a short array.
    ArtworkLayer layer = ArtworkLayer::make("Layer", 4, 4);
    std::string layerText = dumpJson(writeJson(layer));
    std::string zeros = "0";
    for (int i = 1; i < 2000; ++i) zeros += ",0";
    layerText.replace(layerText.find("\"effects\":[]"), 12, "\"effects\":[" + zeros + "]");
    // Keys of a map keyed by data (an effect's keyframes) are all kept, and counted.
    std::string celText = celJson(emptyPicture(4, 4));
    std::string keyframes = "\"keyframes\":{";
    for (int i = 0; i < 65; ++i) keyframes += (i ? ",\"" : "\"") + std::to_string(i) + "\":{}";
    celText.insert(1,
        R"("effects":[{"id":")" + Uuid::random().toString() + R"(","type":"colorCurves","isVisible":true,)" + keyframes
            + "}}],");

    aff::Limits limits;
    limits.json.maxValues = 1000;
    limits.json.maxObjectKeys = 64;
    const Bytes base = streamHead + head(4, 4);
    const struct {
        const char* name;
        Bytes stream;
        const char* refusal;
        bool opensWithinTheProgramsLimits;
    } cases[] = {
        {"layer with an effect list of 2000 zeros", base + chunk("LAYR", text(layerText)), "more than 1000 values",
            false},
        {"cel with a map of 65 keys", base + layerChunk(layer) + frameChunk(0) + celChunk(0, layer.id, celText),
            "an object holds more than 64 keys", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            aff::decodeStream(c.stream, limits);
            ADD_FAILURE() << "no error";
        } catch (const JsonError& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
        EXPECT_THROW(open(lzfse::encode(c.stream), limits), FileReadCorruptFileError);
        if (c.opensWithinTheProgramsLimits) {
            EXPECT_NO_THROW(open(lzfse::encode(c.stream), {})) << "within the program's own limits";
        }
    }
}

TEST(HostileFiles, MembersNoRecordReadsArePassedOverUnbuilt)
{
    // The same shapes under names no record reads: nothing of them is built
    // or counted, so the document opens within the lowered limits.
    ArtworkLayer layer = ArtworkLayer::make("Layer", 4, 4);
    std::string layerText = dumpJson(writeJson(layer));
    std::string zeros = "0";
    for (int i = 1; i < 2000; ++i) zeros += ",0";
    layerText.insert(1, "\"junk\":[" + zeros + ",{\"pixels\":[" + zeros + "]},[[\"x\"]]],\"more\":{\"a\":[1]},");
    std::string celText = celJson(emptyPicture(4, 4));
    for (int i = 0; i < 65; ++i) celText.insert(1, "\"k" + std::to_string(i) + "\":0,");
    aff::Limits limits;
    limits.json.maxValues = 1000;
    limits.json.maxObjectKeys = 64;
    const Bytes stream = streamHead + head(4, 4) + chunk("LAYR", text(layerText)) + frameChunk(0)
        + celChunk(0, layer.id, celText);
    const Artwork read = aff::decodeStream(stream, limits);
    ASSERT_EQ(read.layers.size(), 1u);
    EXPECT_EQ(dumpJson(writeJson(read.layers[0])), dumpJson(writeJson(layer))) << "every member a record reads is kept";
    EXPECT_TRUE(read.frames[0].trace(layer.id));

    // Names other records read ("x" of a curve point, "pixels" of a
    // picture) are passed over too where a layer's own fields stand.
    std::string layerNamed = dumpJson(writeJson(layer));
    layerNamed.insert(1, "\"x\":[" + zeros + "],\"pixels\":[" + zeros + "],");
    const Artwork named = aff::decodeStream(streamHead + head(4, 4) + chunk("LAYR", text(layerNamed)), limits);
    EXPECT_EQ(dumpJson(writeJson(named.layers.at(0))), dumpJson(writeJson(layer)));
}

TEST(HostileFiles, DocumentsHoldingMorePixelsThanAllowedAreRefusedNamingTheLimit)
{
    // Empty cels take no memory, but count against the pixels one document
    // may hold (2048 x 2048 pixels in 8192 cels: 129 empty cels of the
    // largest size pass it). Here the limit is lowered to three cels of
    // 4096 x 4096; the message counts every cel, also those not reached.
    ArtworkLayer layer = ArtworkLayer::make("Layer", 4096, 4096);
    Bytes stream = streamHead + head(4096, 4096) + layerChunk(layer) + frameChunk(0);
    for (int i = 0; i < 3; ++i) stream = stream + celChunk(0, Uuid::random(), celJson(emptyPicture(4096, 4096)));
    aff::Limits limits;
    limits.maxTotalPixelCount = std::int64_t(20) << 20;
    try {
        aff::decodeStream(stream, limits);
        ADD_FAILURE() << "no error";
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.kind(), FileFormatError::Kind::tooManyPixels) << e.what();
    }
    try {
        open(lzfse::encode(stream), limits);
        ADD_FAILURE() << "opened";
    } catch (const FileReadTooLargeError& e) {
        EXPECT_STREQ(e.what(),
            "The document is too large to open: its pictures hold 50.3 million pixels, more than the 21.0 million "
            "one document may hold.");
    }
    // The program's own limit as people read it, with counts just past it.
    EXPECT_EQ(fileLimits::pixelCountText(std::uint64_t(fileLimits::maxTotalPixelCount)), "34.4 billion");
    EXPECT_EQ(fileLimits::pixelCountText(129 * (std::uint64_t(1) << 28)), "34.6 billion");
    EXPECT_EQ(fileLimits::pixelCountText(65536), "65,536");
}

TEST(HostileFiles, LayerRecordsAreHeldToWhatALayerCanHold)
{
    // Fifty million zeros under a name another record reads ("x" of a curve
    // point), and under the layer's own "effects": some 300 KB compressed,
    // they once built 25 million values (1.2 GB) before any limit spoke.
    // Now the record's length alone refuses them, as soon as its chunk head
    // is decoded, before the rest of the stream takes memory.
    const ArtworkLayer layer = ArtworkLayer::make("Layer", 64, 64);
    const std::size_t count = 50'000'000;
    for (const char* member : {"x", "effects"}) {
        SCOPED_TRACE(member);
        Bytes file;
        {
            std::string layerText = dumpJson(writeJson(layer));
            std::string zeros;
            zeros.reserve(count * 2 + 64);
            zeros += std::string("{\"") + member + "\":[0";
            for (std::size_t i = 1; i < count; ++i) zeros += ",0";
            zeros += "],";
            layerText.replace(0, 1, zeros);
            std::string().swap(zeros);
            file = lzfse::encode(streamHead + head(64, 64) + chunk("LAYR", text(layerText)) + frameChunk(0));
        }
        expectRefusedByItsLength(file, "layer record of");
    }

    // Within its length, a layer record builds no more values than a layer
    // can hold: effects, curves and keyframes come to some thousands, the
    // characters of the longest text to more.
    const std::size_t values = fileLimits::layerRecordBound(64, 64).values;
    std::string effects = "[0";
    for (std::size_t i = 1; i < values + 1000; ++i) effects += ",0";
    std::string layerText = dumpJson(writeJson(layer));
    layerText.replace(layerText.find("\"effects\":[]"), 12, "\"effects\":" + effects + "]");
    try {
        aff::decodeStream(streamHead + head(64, 64) + chunk("LAYR", text(layerText)));
        ADD_FAILURE() << "no error";
    } catch (const JsonError& e) {
        EXPECT_NE(std::string(e.what()).find("more than " + std::to_string(values) + " values"), std::string::npos)
            << e.what();
    }
}

TEST(HostileFiles, CelTilesetAndMetadataRecordsReadOnlyTheirOwnMembers)
{
    // Two thousand zeros under "x", a name a curve point reads, at the top
    // of each record: passed over unbuilt, so the file opens within a limit
    // of a thousand values that building them would break.
    std::string zeros = "0";
    for (int i = 1; i < 2000; ++i) zeros += ",0";
    const std::string junk = "\"x\":[" + zeros + "],";
    const ArtworkLayer layer = ArtworkLayer::make("Layer", 4, 4);
    std::string cel = celJson(emptyPicture(4, 4));
    cel.insert(1, junk);
    const std::string tileset = R"({)" + junk + R"("id":")" + Uuid::random().toString()
        + R"(","name":"T","tileWidth":4,"tileHeight":4,"tiles":[)" + emptyPicture(4, 4) + "]}";
    // Inside a slice too: its members alone are read.
    const std::string slice = R"({"id":")" + Uuid::random().toString() + R"(","name":"S",)" + junk
        + R"("color":{"r":1,"g":2,"b":3,"a":4},"bounds":[[0,0],[2,2]]})";
    const std::string metadata = R"({)" + junk + R"("slices":[)" + slice + "]}";

    aff::Limits limits;
    limits.json.maxValues = 1000;
    const Artwork read = aff::decodeStream(streamHead + head(4, 4) + layerChunk(layer) + frameChunk(0)
            + celChunk(0, layer.id, cel) + chunk("TILS", text(tileset)) + chunk("META", text(metadata)),
        limits);
    EXPECT_TRUE(read.frames.at(0).trace(layer.id));
    ASSERT_EQ(read.tilesets.size(), 1u);
    EXPECT_EQ(read.tilesets[0].name, "T");
    ASSERT_EQ(read.slices.size(), 1u);
    EXPECT_EQ(read.slices[0].name, "S");
}

TEST(HostileFiles, CelRecordsAreHeldToWhatACelOfTheCanvasCanHold)
{
    // Ten million zeros under "x" in a cel of a 64 x 64 canvas: some 60 KB
    // compressed, it once built ten million values (500 MB) per cel, eight
    // cels at once. The record's length refuses it as soon as its chunk head
    // is decoded.
    const ArtworkLayer layer = ArtworkLayer::make("Layer", 64, 64);
    Bytes file;
    {
        std::string cel = celJson(emptyPicture(64, 64));
        std::string zeros;
        zeros.reserve(20'000'064);
        zeros += "{\"x\":[0";
        for (int i = 1; i < 10'000'000; ++i) zeros += ",0";
        zeros += "],";
        cel.replace(0, 1, zeros);
        std::string().swap(zeros);
        file
            = lzfse::encode(streamHead + head(64, 64) + layerChunk(layer) + frameChunk(0) + celChunk(0, layer.id, cel));
    }
    expectRefusedByItsLength(file, "cel record of");

    // Within its length, a cel builds no more values than a picture of the
    // canvas can hold in the number forms of older writers (five a pixel
    // and a tilemap cell), besides effects.
    std::string zeros = "0";
    for (int i = 1; i < 300'000; ++i) zeros += ",0";
    std::string picture = emptyPicture(64, 64);
    picture.replace(picture.find("\"tilesV2Indices\":[]"), 19, "\"tilesV2Indices\":[" + zeros + "]");
    try {
        aff::decodeStream(
            streamHead + head(64, 64) + layerChunk(layer) + frameChunk(0) + celChunk(0, layer.id, celJson(picture)));
        ADD_FAILURE() << "no error";
    } catch (const JsonError& e) {
        EXPECT_NE(std::string(e.what()).find("more than 286724 values"), std::string::npos) << e.what();
    }
    // A picture of the canvas in those forms still opens.
    std::string flat = R"({"width":64,"height":64,"pixels":[)" + zeros.substr(0, 64 * 64 * 4 * 2 - 1)
        + R"(],"pixelIndices":[)" + zeros.substr(0, 64 * 64 * 2 - 1) + "]}";
    const Artwork a = aff::decodeStream(
        streamHead + head(64, 64) + layerChunk(layer) + frameChunk(0) + celChunk(0, layer.id, celJson(flat)));
    EXPECT_EQ(a.frames.at(0).trace(layer.id)->image.width(), 64);
}

TEST(HostileFiles, MetadataChunksBuildNoMoreThanTheirSlices)
{
    // Five million zeros beside an empty list of slices: some 20 KB
    // compressed, they once built five million values (240 MB) before the
    // slices were looked at.
    std::string metadata = R"({"slices":[],"x":[0)";
    metadata.reserve(10'000'064);
    for (int i = 1; i < 5'000'000; ++i) metadata += ",0";
    metadata += "]}";
    const Bytes file = lzfse::encode(streamHead + head(64, 64) + chunk("META", text(metadata)));
    std::string().swap(metadata);
    EXPECT_LT(file.size(), std::size_t(1) << 20);
    EXPECT_EQ(aff::decode(file).width, 64);
    EXPECT_LT(peakMemoryOf([&] { aff::decode(file); }), std::uint64_t(64) << 20);
}

TEST(HostileFiles, TilesOfAnotherSizeThanTheirTilesetAreRefused)
{
    // Empty 4096 x 4096 tiles in a tileset of 16 x 16 tiles: a few hundred
    // bytes that passed every budget, an empty picture counting nothing.
    const auto tilesetWith = [](int tileSide, int pictureSide, int count) {
        Json json = writeJson(Tileset::make("Ground", tileSide, tileSide));
        for (int i = 0; i < count; ++i) json["tiles"].push_back(Json::parse(emptyPicture(pictureSide, pictureSide)));
        return chunk("TILS", text(dumpJson(json)));
    };
    const Bytes front = streamHead + head(64, 64) + layerChunk(ArtworkLayer::make("Layer", 64, 64)) + frameChunk(0);
    try {
        aff::decodeStream(front + tilesetWith(16, 4096, 3));
        ADD_FAILURE() << "no error";
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.kind(), FileFormatError::Kind::invalidChunkData);
        EXPECT_NE(std::string(e.what()).find("tile 1 of the tileset \"Ground\" is 4096 x 4096 pixels, not 16 x 16"),
            std::string::npos)
            << e.what();
    }
    // Tiles of the tileset's own size open.
    const Artwork a = aff::decodeStream(front + tilesetWith(4096, 4096, 3));
    ASSERT_EQ(a.tilesets.at(0).tileCount(), 4);
    EXPECT_EQ(a.tilesets[0].hashToIndex.size(), 1u);
}

TEST(HostileFiles, CelsAreHeldToWhatTheirOwnPictureDeclares)
{
    // Twenty million spaces inside a member of a cel whose picture is 64 x
    // 64, on a 2048 x 2048 canvas: the canvas allows a cel of half a
    // gigabyte, the picture some sixteen megabytes.
    const ArtworkLayer layer = ArtworkLayer::make("Layer", 2048, 2048);
    std::string cel = celJson(emptyPicture(64, 64));
    cel.insert(1, "\"x\":[" + std::string(20'000'000, ' ') + "],");
    const Bytes stream = streamHead + head(2048, 2048) + layerChunk(layer) + frameChunk(0) + celChunk(0, layer.id, cel);
    std::string().swap(cel);
    try {
        aff::decodeStream(stream);
        ADD_FAILURE() << "no error";
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.kind(), FileFormatError::Kind::invalidChunkData);
        EXPECT_NE(std::string(e.what()).find("longer than a cel of its 64 x 64 picture can be"), std::string::npos)
            << e.what();
    }
    const Bytes file = lzfse::encode(stream);
    EXPECT_LT(peakMemoryOf([&] { EXPECT_THROW(aff::decode(file), FileFormatError); }), std::uint64_t(64) << 20);
}

TEST(HostileFiles, SlicesPastTheirBoundsAreRefusedNotDropped)
{
    // A file whose slices the reader cannot take once opened without them,
    // and the next save lost them all.
    const auto sliceText = [](int i) {
        Slice s;
        s.name = "Slice " + std::to_string(i);
        s.bounds = Rect {{double(i), 0}, {8, 8}};
        return dumpJson(writeJson(s));
    };
    const auto metadata = [&](int count) {
        std::string list;
        for (int i = 0; i < count; ++i) list += (i ? "," : "") + sliceText(i);
        return chunk("META", text(R"({"slices":[)" + list + "]}"));
    };
    const Bytes front = streamHead + head(64, 64);
    Slice far;
    far.name = "Far";
    far.bounds = Rect {{1e12, 0}, {8, 8}};
    const std::string farSlice = dumpJson(writeJson(far));
    aff::Limits fewValues;
    fewValues.json.maxValues = 100; // four values a slice
    // Room for a few slices' values at once, not for the list's: it is read
    // a slice at a time.
    aff::Limits fewBytes;
    fewBytes.json.maxBytes = 16 << 10;
    const struct {
        const char* name;
        Bytes stream;
        aff::Limits limits;
        std::size_t slices; // SIZE_MAX: refused
    } cases[] = {
        {"three slices", front + metadata(3), {}, 3},
        {"another writer's content", front + chunk("META", text(R"({"notes":"kept elsewhere"})")), {}, 0},
        {"more values than the reader builds", front + metadata(10), fewValues, SIZE_MAX},
        {"a list longer than the bytes held at once", front + metadata(2000), fewBytes, 2000},
        {"more slices than a document holds", front + metadata(int(fileLimits::maxSliceCount) + 1), {}, SIZE_MAX},
        {"a slice far off the canvas", front + chunk("META", text(R"({"slices":[)" + farSlice + "]}")), {}, SIZE_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.slices != SIZE_MAX) {
            EXPECT_EQ(aff::decodeStream(c.stream, c.limits).slices.size(), c.slices);
            continue;
        }
        EXPECT_THROW(aff::decodeStream(c.stream, c.limits), FileFormatError);
    }
    // Opened as the program does, the refusal says which bound the slices pass.
    expectToldWhy(lzfse::encode(cases[4].stream), "The slices of the metadata record are more than a document holds");
    expectToldWhy(lzfse::encode(cases[5].stream), R"(hold the slice "Far", which lies too far off the canvas)");
}

TEST(HostileFiles, TheWriterRefusesSlicesTheReaderWouldRefuse)
{
    // A name of a hundred million characters: the chunk of slices is longer
    // than any reader takes, so the file would open without them.
    Artwork artwork = Artwork::make(8, 8);
    Slice slice;
    slice.name = std::string(std::size_t(100) << 20, 'n');
    slice.bounds = Rect {{0, 0}, {8, 8}};
    artwork.slices.mutableItems().push_back(std::move(slice));
    try {
        aff::encode(artwork);
        ADD_FAILURE() << "written";
    } catch (const FileEncodingError& e) {
        EXPECT_NE(std::string(e.what()).find("slices"), std::string::npos) << e.what();
    }
}

TEST(HostileFiles, TheFirstFailingCelStopsTheCelsStillBeingParsed)
{
    // Seven cels of a 1024 x 1024 picture, each holding a zero a pixel as
    // its index plane (all a cel of that picture may hold, some 50 MB each
    // once built; one more entry and the cel fails by itself), and a cel
    // that fails at once. The parsers look at the first failure as they go:
    // the read ends with that cel's error having built little of the others.
    const ArtworkLayer layer = ArtworkLayer::make("Layer", 1024, 1024);
    std::string zeros = "0";
    zeros.reserve(2 * 1024 * 1024);
    for (int i = 1; i < 1024 * 1024; ++i) zeros += ",0";
    std::string picture = emptyPicture(1024, 1024);
    picture.insert(1, "\"pixelIndices\":[" + zeros + "],");
    std::string().swap(zeros);
    std::string failing = celJson(emptyPicture(1024, 1024));
    failing.replace(failing.find("\"position\":[0,0]"), 16, "\"position\":\"here\"");
    Bytes stream = streamHead + head(1024, 1024) + layerChunk(layer) + frameChunk(0);
    for (int i = 0; i < 7; ++i) stream = stream + celChunk(0, Uuid::random(), celJson(picture));
    stream = stream + celChunk(0, layer.id, failing);
    const Bytes file = lzfse::encode(stream);
    EXPECT_LT(file.size(), std::size_t(1) << 20);
    try {
        aff::decode(file);
        ADD_FAILURE() << "no error";
    } catch (const JsonError& e) {
        EXPECT_NE(std::string(e.what()).find("position"), std::string::npos) << e.what();
    }
    EXPECT_LT(peakMemoryOf([&] { aff::decode(file); }), std::uint64_t(40) << 20);
}

TEST(HostileFiles, CelsAreDecodedWhileTheStreamDecompresses)
{
    // Sixty-four cels of two megabytes each (spaces in a member no cel
    // reads): a stream of 128 MiB from a file of a few hundred kilobytes.
    // Each cel is read as soon as it is out and its text given back, so
    // the read holds a window of text (some blocks of the stream, of up to
    // 24 MB each here, and the cels being read), never the whole stream.
    const ArtworkLayer layer = ArtworkLayer::make("Layer", 256, 256);
    std::string cel = celJson(emptyPicture(256, 256));
    cel.insert(1, "\"x\":[" + std::string(std::size_t(2) << 20, ' ') + "],");
    Bytes stream = streamHead + head(256, 256) + layerChunk(layer) + frameChunk(0);
    stream.reserve(stream.size() + 64 * (cel.size() + 64));
    for (int i = 0; i < 64; ++i) {
        const Bytes one = celChunk(0, i == 0 ? layer.id : Uuid::random(), cel);
        stream.insert(stream.end(), one.begin(), one.end());
    }
    std::string().swap(cel);
    const Bytes file = lzfse::encode(stream);
    Bytes().swap(stream);
    EXPECT_LT(file.size(), std::size_t(2) << 20);
    EXPECT_EQ(aff::decode(file).frames.at(0).traces.size(), 64u);
    EXPECT_LT(peakMemoryOf([&] { aff::decode(file); }), std::uint64_t(80) << 20);
}

namespace {

// A cel of a w x h picture with `members` added to it (to the cel's own
// object, or to its picture's), on a canvas of the picture's size.
Bytes celFile(int w, int h, const std::string& members, bool inPicture, std::uint32_t cels = 1, bool tiles = true)
{
    const ArtworkLayer layer = ArtworkLayer::make("Layer", w, h);
    // Without the tile layout, the picture's colours come from "pixels".
    std::string picture
        = tiles ? emptyPicture(w, h) : R"({"width":)" + std::to_string(w) + R"(,"height":)" + std::to_string(h) + "}";
    if (inPicture) picture.insert(1, members + ",");
    std::string cel = celJson(picture);
    if (!inPicture) cel.insert(1, members + ",");
    Bytes stream = streamHead + head(std::uint32_t(w), std::uint32_t(h)) + layerChunk(layer) + frameChunk(0);
    for (std::uint32_t i = 0; i < cels; ++i) stream = stream + celChunk(0, i == 0 ? layer.id : Uuid::random(), cel);
    return stream;
}

std::string numberList(std::size_t count, const std::string& entry = "0", const std::string& between = ",")
{
    std::string list = "[";
    list.reserve(count * (entry.size() + between.size()) + 2);
    for (std::size_t i = 0; i < count; ++i) list += (i ? between : "") + entry;
    return list + "]";
}

} // namespace

TEST(HostileFiles, CelNumberListsAndUnreadMembersBuildNoValuePerNumber)
{
    // A 64 x 64 cel in the number forms of older writers, spaced and with
    // whole numbers written "8.0", a tilemap grid, and long members nobody
    // reads (in the cel and in its picture): tens of thousands of numbers,
    // read within a limit of a thousand JSON values. It reads exactly as
    // the plain parse of its text does.
    std::string pixels = "[";
    for (int i = 0; i < 64 * 64 * 4; ++i)
        pixels += std::string(i ? ",\n  " : "") + (i % 7 ? std::to_string(i % 256) : "8.0");
    pixels += "]";
    const std::string picture = R"({"width":64,"height":64,"pixels":)" + pixels + R"(,"x":)" + numberList(20'000)
        + R"(,"pixelIndices":)" + numberList(64 * 64, "3", " , ") + "}";
    const std::string cel = R"({"junk":)" + numberList(20'000, "[1,{\"a\":\"b\"}]") + R"(,"id":")"
        + Uuid::random().toString() + R"(","position":[0,0],"opacity":1.0,"tilemapGrid":)"
        + numberList(16 * 16, "2147483649") + R"(,"tilemapGridWidth":16,"tilemapGridHeight":16,"image":)" + picture
        + "}";
    const ArtworkLayer layer = ArtworkLayer::make("Layer", 64, 64);
    aff::Limits limits;
    limits.json.maxValues = 1000;
    const Artwork read = aff::decodeStream(
        streamHead + head(64, 64) + layerChunk(layer) + frameChunk(0) + celChunk(0, layer.id, cel), limits);
    const Trace* trace = read.frames.at(0).trace(layer.id);
    ASSERT_TRUE(trace);
    const Trace plain = readJson<Trace>(parseJson(cel));
    EXPECT_TRUE(std::ranges::equal(trace->image.pixels(), plain.image.pixels()));
    EXPECT_EQ(trace->image.tiles(), plain.image.tiles());
    ASSERT_TRUE(trace->image.pixelIndices());
    EXPECT_EQ(*trace->image.pixelIndices(), *plain.image.pixelIndices());
    EXPECT_EQ(trace->tilemapGrid, plain.tilemapGrid);
    EXPECT_EQ(trace->image.pixel(1, 0), plain.image.pixel(1, 0));
}

TEST(HostileFiles, CelMembersPastWhatTheirPictureDeclaresAreRefused)
{
    // A 64 x 64 picture holds one index a pixel, four colour bytes a pixel,
    // a tilemap grid of its sides' cells (the canvas's pixels at most), and
    // single values for its position and sides.
    const std::string sides = R"("tilemapGridWidth":4,"tilemapGridHeight":4)";
    const struct {
        const char* name;
        std::string members;
        bool inPicture;
        const char* refusal; // null: opens
    } cases[] = {
        {"an index a pixel", R"("pixelIndices":)" + numberList(64 * 64), true, nullptr},
        // Another plane read in its place: the list is not read.
        {"an index more, not read", R"("pixelIndicesData":"AAAA","pixelIndices":)" + numberList(64 * 64 + 1), true,
            nullptr},
        {"an index more", R"("pixelIndices":)" + numberList(64 * 64 + 1), true,
            "the index plane of a cel record holds 4097 entries, more than its 64 x 64 picture has pixels"},
        {"colour bytes of another count", R"("pixels":)" + numberList(64 * 64 * 4 + 1), true,
            "image.pixels: holds 16385 values, expected 16384 for 64 x 64 pixels"},
        {"a grid of its cells", R"("tilemapGrid":)" + numberList(16) + "," + sides, false, nullptr},
        {"a grid past its cells", R"("tilemapGrid":)" + numberList(17) + "," + sides, false,
            "the tilemap grid of a cel record holds 17 cells, more than its 4 x 4 grid"},
        {"a grid past the canvas", R"("tilemapGrid":)" + numberList(64 * 64 + 1), false,
            "the tilemap grid of a cel record holds 4097 cells, more than the 64 x 64 canvas has pixels"},
        {"a long position", R"("position":)" + numberList(40'000), false,
            "the member \"position\" of a cel record holds 80001 bytes"},
        {"a long side", R"("width":)" + numberList(40'000), true, "the member \"width\" of a cel record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool colours = c.members.starts_with("\"pixels\"");
        const Bytes stream = celFile(64, 64, c.members, c.inPicture, 1, !colours);
        if (!c.refusal) {
            EXPECT_NO_THROW(aff::decodeStream(stream));
            continue;
        }
        try {
            aff::decodeStream(stream);
            ADD_FAILURE() << "opened";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
    }
}

TEST(HostileFiles, LongNumberMembersOfCelsAreReadInMomentsAndLittleMemory)
{
    // Eight cels of a 512 x 512 canvas, each with two million zeros in one
    // member (four megabytes of text a cel): within what a cel of the picture
    // may hold, they once built two million JSON values each. Walked and
    // refused (or passed over) without a value built, the read holds little
    // beyond the stream.
    const std::string zeros = numberList(2'000'000);
    const struct {
        const char* name;
        std::string member;
        bool inPicture;
        bool opens;
    } cases[] = {
        {"unread, in the cel", "\"x\":" + zeros, false, true},
        {"unread, in the picture", "\"x\":" + zeros, true, true},
        {"index plane", "\"pixelIndices\":" + zeros, true, false},
        {"colour bytes", "\"pixels\":" + zeros, true, false},
        {"tilemap grid", "\"tilemapGrid\":" + zeros, false, false},
        {"index plane, repeated", "\"pixelIndices\":" + zeros + ",\"pixelIndices\":" + zeros, true, false},
        {"index plane, nested", "\"pixelIndices\":[" + zeros + "," + zeros + "]", true, false},
        {"position", "\"position\":" + zeros, false, false},
        // A syntax error past the list: the parser meets it at once.
        {"index plane, then an error", "\"pixelIndices\":" + zeros + ",,", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file
            = lzfse::encode(celFile(512, 512, c.member, c.inPicture, 8, !c.member.starts_with("\"pixels\"")));
        const auto read = [&] {
            if (c.opens)
                EXPECT_EQ(aff::decode(file).frames.at(0).traces.size(), 8u);
            else
                EXPECT_ANY_THROW(aff::decode(file));
        };
        read();
        EXPECT_LT(peakMemoryOf(read), std::uint64_t(96) << 20);
    }
}

TEST(HostileFiles, CelNumberListsEndingOutOfADoublesRangeAreReadOrRefusedWithoutBuildingThem)
{
    // A 64 x 64 cel's lists in the number forms, their last entry a number
    // too small or too large for a double, or a fault. Read within a limit
    // of a thousand JSON values: none of their tens of thousands of entries
    // is built, whether the list reads (too small is zero, as the parser
    // has it) or the file is refused with the parser's own error.
    const auto ending = [](std::size_t count, const std::string& last) {
        std::string list = numberList(count - 1, "7");
        return list.insert(list.size() - 1, "," + last);
    };
    const std::string sides = R"(,"tilemapGridWidth":64,"tilemapGridHeight":64)";
    const struct {
        const char* name;
        std::string members;
        bool inPicture;
        const char* refusal; // null: opens
    } cases[] = {
        {"colour bytes, too small", "\"pixels\":" + ending(64 * 64 * 4, "1e-400"), true, nullptr},
        {"colour bytes, too small and negative", "\"pixels\":" + ending(64 * 64 * 4, "-1e-400"), true, nullptr},
        {"index plane, below half the least", "\"pixelIndices\":" + ending(64 * 64, "2.4703282292062327e-324"), true,
            nullptr},
        {"tilemap grid, a vast negative exponent", "\"tilemapGrid\":" + ending(64 * 64, "1e-99999999999") + sides,
            false, nullptr},
        {"colour bytes, too large", "\"pixels\":" + ending(64 * 64 * 4, "1e400"), true,
            "number overflow parsing '1e400'"},
        {"tilemap grid, too large", "\"tilemapGrid\":" + ending(64 * 64, "-1" + std::string(400, '0')) + sides, false,
            "number overflow parsing '-1000"},
        {"colour bytes, a fault", "\"pixels\":" + ending(64 * 64 * 4, "x"), true,
            "syntax error while parsing value - invalid literal; last read: '7,x'"},
    };
    aff::Limits limits;
    limits.json.maxValues = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool colours = c.members.starts_with("\"pixels\"");
        const Bytes stream = celFile(64, 64, c.members, c.inPicture, 1, !colours);
        std::string error;
        try {
            aff::decodeStream(stream, limits);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!c.refusal) {
            EXPECT_EQ(error, "");
            if (!error.empty()) continue;
            const Artwork read = open(lzfse::encode(stream), limits);
            ASSERT_EQ(read.frames.at(0).traces.size(), 1u);
            const Trace& cel = read.frames.at(0).traces.begin()->second;
            if (colours) {
                const auto bytes = cel.image.pixels();
                ASSERT_EQ(bytes.size(), 64u * 64u * 4u);
                EXPECT_EQ(bytes.front(), 7);
                EXPECT_EQ(bytes[bytes.size() - 2], 7);
                EXPECT_EQ(bytes.back(), 0);
            } else if (cel.image.pixelIndices()) {
                EXPECT_EQ(cel.image.pixelIndices()->front(), 7);
                EXPECT_EQ(cel.image.pixelIndices()->back(), 0);
            } else {
                ASSERT_TRUE(cel.tilemapGrid);
                ASSERT_EQ(cel.tilemapGrid->size(), 64u * 64u);
                EXPECT_EQ(cel.tilemapGrid->front(), 7u);
                EXPECT_EQ(cel.tilemapGrid->back(), 0u);
            }
            continue;
        }
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        EXPECT_THROW(open(lzfse::encode(stream), limits), FileReadCorruptFileError);
    }
}

TEST(HostileFiles, CelsFartherOffTheCanvasThanAStepCanDrawAreRefusedNamingTheCel)
{
    // Such a cel opened and saved again unchanged, and took no stroke.
    const ArtworkLayer layer = ArtworkLayer::make("Ink", 8, 6);
    const auto fileWithCelAt = [&](const std::string& x, const std::string& y) {
        const std::string cel = R"({"id":")" + Uuid::random().toString() + R"(","position":[)" + x + "," + y
            + R"(],"opacity":1,"image":)" + emptyPicture(8, 6) + "}";
        return streamHead + head(8, 6) + frameChunk(0) + frameChunk(1) + layerChunk(layer) + celChunk(1, layer.id, cel);
    };
    const std::pair<const char*, const char*> far[] = {
        {"1e12", "1e12"},
        {"2147483647", "0"},
        {"0", "1073741825"},
        {"-1073741825", "0"},
        {"1e300", "0"},
        {"0", "-1.797e308"},
    };
    for (const auto& [x, y] : far) {
        SCOPED_TRACE(std::string(x) + ", " + y);
        const Bytes stream = fileWithCelAt(x, y);
        try {
            aff::decodeStream(stream);
            ADD_FAILURE() << "read";
        } catch (const FileFormatError& e) {
            EXPECT_EQ(e.kind(), FileFormatError::Kind::invalidChunkData);
            EXPECT_NE(std::string(e.what()).find(R"(the cel of the layer "Ink" in frame 2)"), std::string::npos)
                << e.what();
        }
        expectToldWhy(lzfse::encode(stream), R"(The cel of the layer "Ink" in frame 2 lies farther from the canvas)");
    }
    // The bound itself opens, and saves.
    for (const char* edge : {"1073741824", "-1073741824"}) {
        const Artwork artwork = aff::decodeStream(fileWithCelAt(edge, edge));
        ASSERT_EQ(artwork.frames.size(), 2u);
        EXPECT_EQ(artwork.frames[1].trace(layer.id)->position.x, std::stod(edge));
        EXPECT_NO_THROW(aff::encode(artwork));
    }
    // Nor does the writer store one.
    Artwork artwork = aff::decodeStream(fileWithCelAt("0", "0"));
    artwork.frames[1].traces.at(layer.id).position = Point {0, double(maxCelPosition) + 1};
    try {
        aff::encode(artwork);
        ADD_FAILURE() << "written";
    } catch (const FileEncodingError& e) {
        EXPECT_NE(std::string(e.what()).find(R"(the cel of the layer "Ink" in frame 2)"), std::string::npos)
            << e.what();
    }
}

TEST(HostileFiles, GroupsNestedDeeperThanADocumentHoldsAreRefusedNamingTheLayer)
{
    // Each group the parent of the next, a pixel layer in the innermost.
    const auto nestedGroups = [](int depth) {
        std::vector<ArtworkLayer> layers;
        for (int i = 0; i < depth; ++i) {
            ArtworkLayer group = ArtworkLayer::make("Group " + std::to_string(i + 1), 8, 6);
            group.isGroup = true;
            if (i > 0) group.parentGroupId = layers.back().id;
            layers.push_back(group);
        }
        ArtworkLayer pixels = ArtworkLayer::make("Ink", 8, 6);
        pixels.parentGroupId = layers.back().id;
        layers.insert(layers.begin(), pixels);
        return layers;
    };
    const auto streamOf = [](const std::vector<ArtworkLayer>& layers) {
        Bytes stream = streamHead + head(8, 6) + frameChunk(0);
        for (const ArtworkLayer& layer : layers) stream = stream + layerChunk(layer);
        return stream;
    };
    const Artwork deepest = aff::decodeStream(streamOf(nestedGroups(fileLimits::maxGroupNesting)));
    EXPECT_EQ(deepest.groupDepth(0), fileLimits::maxGroupNesting);
    EXPECT_NO_THROW(aff::encode(deepest));

    const Bytes tooDeep = streamOf(nestedGroups(fileLimits::maxGroupNesting + 1));
    const std::string refusal = R"(the layer "Ink" lies inside 257 groups)";
    try {
        aff::decodeStream(tooDeep);
        ADD_FAILURE() << "read";
    } catch (const FileFormatError& e) {
        EXPECT_NE(std::string(e.what()).find(refusal), std::string::npos) << e.what();
    }
    expectToldWhy(lzfse::encode(tooDeep), R"(The layer "Ink" lies inside 257 groups, one inside another)");
    // Nor does the writer store one.
    Artwork artwork = deepest;
    ArtworkLayer outer = ArtworkLayer::make("Outer", 8, 6);
    outer.isGroup = true;
    // Around the outermost group: one more level.
    for (ArtworkLayer& layer : artwork.layers)
        if (layer.isGroup && !layer.parentGroupId) layer.parentGroupId = outer.id;
    artwork.layers.push_back(outer);
    try {
        aff::encode(artwork);
        ADD_FAILURE() << "written";
    } catch (const FileEncodingError& e) {
        EXPECT_NE(std::string(e.what()).find(refusal), std::string::npos) << e.what();
    }
}
