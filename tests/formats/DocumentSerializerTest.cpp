/*
 * Builds older flat containers in memory and checks how they are read and then turned into an
 * artwork. OldLayer values go through container(), which lays out header, metadata and blocks;
 * documentSerializer::deserialize reads the result into DocumentData, and artworkFromDocumentData
 * converts that into layers, cels and one frame. Broken files are made either by misstating a
 * field before the container is built or by altering its bytes afterwards, and errorOf() reduces
 * the outcome to a message to compare.
 */
#include "formats/DocumentSerializer.h"

#include "formats/BigEndian.h"

#include "support/ByteFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

using namespace ferno;
using namespace ferno::test;

namespace {

// Describes one layer of a container to be built. Nothing ties the pixels to the width and height,
// so a test can make a block that is too short or too long for its layer.
struct OldLayer {
    std::string id;
    std::string name;
    int width = 2;
    int height = 2;
    Bytes pixels;
    // Extra metadata keys for this layer; they are applied last and so can also override the
    // regular ones.
    Json extra = Json::object();
    std::optional<std::int64_t> storedSize; // else the block's length
};

std::string uuidText(int n)
{
    const std::string digits = std::to_string(n);
    // Pads the number to the twelve digits of the last group, so 1 gives an id ending in
    // 000000000001 and tests can state the expected id from the number alone.
    return "00000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
}

Bytes pixelsOf(int w, int h, std::uint8_t seed)
{
    Bytes p(std::size_t(w) * h * 4);
    // Counts up from the seed and wraps at 256, so layers with different seeds differ from the
    // first byte on.
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = std::uint8_t(seed + i);
    return p;
}

OldLayer layer(int n, std::string name, int w = 2, int h = 2)
{
    return OldLayer {uuidText(n), std::move(name), w, h, pixelsOf(w, h, std::uint8_t(n)), Json::object(), {}};
}

// A whole container: signature, version 1, metadata length and JSON, blocks.
Bytes container(const std::vector<OldLayer>& layers, Json metadata = Json::object())
{
    // Defaults fill in only what the caller left out, which lets a test pass a bad width or colour
    // through unchanged.
    if (!metadata.contains("width")) metadata["width"] = 2;
    if (!metadata.contains("height")) metadata["height"] = 2;
    if (!metadata.contains("backgroundColor")) metadata["backgroundColor"] = Json::array({0, 0, 0, 0});
    Json list = Json::array();
    Bytes blocks;
    for (const auto& l : layers) {
        const Bytes block = deflateRaw(l.pixels);
        Json entry = {{"id", l.id}, {"name", l.name}, {"isVisible", true}, {"opacity", 0.5}, {"layerWidth", l.width},
            {"layerHeight", l.height}, {"compressedSize", l.storedSize.value_or(std::int64_t(block.size()))}};
        // Runs after the regular keys are set: an extra layerWidth replaces the stated width while
        // the block keeps its true size.
        for (const auto& [k, v] : l.extra.items()) entry[k] = v;
        list.push_back(entry);
        blocks = blocks + block;
    }
    metadata["layers"] = list;
    const Bytes json = text(dumpJson(metadata));
    // The length counts the bytes of the JSON text, and the blocks follow it directly in the order
    // of the layer list; only compressedSize tells where one ends and the next begins.
    return text("IDXT") + u32(1) + u32(std::uint32_t(json.size())) + json + blocks;
}

// Returns the reader's message, or a fixed text if the file reads. Only JsonError is caught; any
// other exception escapes and fails the test.
std::string errorOf(const Bytes& file)
{
    try {
        documentSerializer::deserialize(file);
    } catch (const JsonError& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(OldContainer, ErrorsComeInTheirCheckingOrder)
{
    const Bytes good = container({layer(1, "Ink")});
    Bytes cutLast = container({layer(1, "Ink"), layer(2, "Paper")});
    // The missing byte belongs to the last block. The first layer is still complete, so the error
    // has to name Paper.
    cutLast.pop_back();
    OldLayer negative = layer(3, "Neg");
    negative.storedSize = -4;
    OldLayer empty = layer(4, "Empty");
    // Zero is not rejected as a size, unlike -4; the failure comes later, when no data is there to
    // inflate.
    empty.storedSize = 0;
    // A block that holds less than its layer's size.
    OldLayer shortBlock = layer(5, "Short", 4, 4);
    // A 4 x 4 layer needs 64 bytes. These 40 compress into a valid stream, so only the comparison
    // with the layer's size can reject it.
    shortBlock.pixels.resize(40);
    OldLayer garbage = layer(6, "Garbage");
    Bytes garbageFile = container({garbage});
    // The block's first byte names the reserved block type 3.
    garbageFile[garbageFile.size() - deflateRaw(garbage.pixels).size()] = 0xFF;

    // Each file fails at one step and the rows follow the steps. Version 2 is reported although
    // the metadata length is missing too, so the version is judged first. The bytes 1, 0, 0, 0
    // read as 16777216, which fixes the byte order as highest first. A length of 0xFFFFFFFF must
    // count as incomplete; added to the 12 header bytes in 32 bits it would wrap round to 11 and
    // seem to fit.
    const std::pair<Bytes, std::string> cases[] = {
        {{}, "File too small"},
        {text("IDX"), "File too small"},
        {text("IDXU") + u32(1) + u32(0), "Invalid file signature"},
        {text("JDXT") + Bytes(good.begin() + 4, good.end()), "Invalid file signature"},
        {text("IDXT"), "Missing version"},
        {text("IDXT") + Bytes {0, 0, 0}, "Missing version"},
        {text("IDXT") + u32(2), "Unsupported file version 2"},
        {text("IDXT") + Bytes {1, 0, 0, 0} + u32(0), "Unsupported file version 16777216"},
        {text("IDXT") + u32(1), "Missing metadata length"},
        {text("IDXT") + u32(1) + Bytes {0, 0, 0}, "Missing metadata length"},
        {text("IDXT") + u32(1) + u32(3) + text("{}"), "Incomplete metadata"},
        {text("IDXT") + u32(1) + u32(0xFFFFFFFF) + text("{}"), "Incomplete metadata"},
        {container({negative}), "Invalid layer data size for Neg"},
        {cutLast, "Incomplete layer data for Paper"},
        {container({empty}), "Failed to decompress pixel data"},
        {container({shortBlock}), "Failed to decompress pixel data"},
        {garbageFile, "Failed to decompress pixel data"},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(message);
        EXPECT_EQ(errorOf(file), message);
    }
    // Shows that the helper's plain output is valid, so the failures above come from the changes
    // made to it.
    EXPECT_EQ(errorOf(good), "(no error)");
}

TEST(OldContainer, MetadataErrorsAreTheJsonReadersOwn)
{
    // A length of 0 is complete as far as the container goes; it is the JSON parser that rejects
    // the empty text.
    const Bytes empty = text("IDXT") + u32(1) + u32(0);
    EXPECT_NE(errorOf(empty).find("invalid JSON"), std::string::npos);
    // Each message must name the field at fault. The third row also shows that mode names are
    // case-sensitive, since "Indexed" is accepted elsewhere in these tests.
    const std::pair<Json, std::string> cases[] = {
        {{{"width", 20000}}, "width: size 20000 is outside"},
        {{{"height", -1}}, "height: size -1 is outside"},
        {{{"colorMode", "indexed"}}, "colorMode: unknown value"},
        {{{"backgroundColor", Json::array({0, 0, 300})}}, "backgroundColor[2]"},
    };
    for (const auto& [metadata, message] : cases) {
        EXPECT_NE(errorOf(container({layer(1, "A")}, metadata)).find(message), std::string::npos) << message;
    }
    OldLayer wide = layer(1, "A");
    // One more than 16384, the side that LayerAreaIsBounded uses as a valid size.
    wide.extra["layerWidth"] = 16385;
    EXPECT_NE(errorOf(container({wide})).find("layers[0].layerWidth"), std::string::npos);
    OldLayer badId = layer(1, "A");
    badId.id = "not-an-id";
    EXPECT_NE(errorOf(container({badId})).find("layers[0].id"), std::string::npos);
}

TEST(OldContainer, LayerPixelsAreExactlyTheirSize)
{
    // A mostly transparent layer deflates to far less than a hundredth of
    // its size and still reads whole.
    OldLayer sparse = layer(1, "Sparse", 256, 256);
    std::fill(sparse.pixels.begin(), sparse.pixels.end(), 0);
    // The one non-zero byte is the very last, so a read that stopped early or was padded with
    // zeros would be noticed.
    sparse.pixels[sparse.pixels.size() - 1] = 0xFF;
    // Guards the premise of the test: 262144 bytes must deflate to fewer than 2622, or the case
    // would no longer show such a high ratio.
    ASSERT_LT(deflateRaw(sparse.pixels).size() * 100, sparse.pixels.size());
    // A block that holds more than its layer's size is cut there.
    OldLayer longer = layer(2, "Longer", 2, 2);
    // Holds 24 bytes for a layer of 16; the first 16 are kept and the other 8 dropped without an
    // error.
    longer.pixels = pixelsOf(2, 3, 9);
    Bytes file = container({sparse, longer}, {{"width", 256}, {"height", 256}});
    file = file + text("trailing bytes are ignored");

    const DocumentData d = documentSerializer::deserialize(file);
    ASSERT_EQ(d.layers.size(), 2u);
    EXPECT_EQ(d.layers[0].pixels.size(), 256u * 256 * 4);
    EXPECT_TRUE(std::equal(d.layers[0].pixels.begin(), d.layers[0].pixels.end(), sparse.pixels.begin()));
    EXPECT_EQ(d.layers[1].pixels.size(), 16u);
    EXPECT_TRUE(std::equal(d.layers[1].pixels.begin(), d.layers[1].pixels.end(), longer.pixels.begin()));
    EXPECT_EQ(d.layers[1].name, "Longer");
    EXPECT_EQ(d.layers[1].opacity, 0.5);
    EXPECT_EQ(d.width, 256);
}

TEST(OldContainer, OptionalFieldsStayAbsentAndPlanesTravelInTheMetadata)
{
    OldLayer both = layer(1, "Both");
    both.extra["pixelIndices"] = Json::array({1, 2, 3, 4});
    // 300 and 65535 do not fit in a byte, so they would come back changed if this plane were read
    // like the narrow one.
    both.extra["pixelIndicesWide"] = Json::array({300, 2, 3, 65535});
    both.extra["unknownKey"] = "ignored";
    Json metadata = {{"colorMode", "Indexed"}, {"alsoUnknown", 1},
        {"palette", writeJson(Palette("Old", {PixelColor {1, 2, 3, 255}, PixelColor {4, 5, 6, 255}}))}};
    DocumentData d = documentSerializer::deserialize(container({both}, metadata));
    ASSERT_EQ(d.layers.size(), 1u);
    // The reader keeps both planes when both are present; choosing between them is left to the
    // conversion.
    EXPECT_EQ(d.layers[0].pixelIndices, (std::vector<std::uint8_t> {1, 2, 3, 4}));
    EXPECT_EQ(d.layers[0].pixelIndicesWide, (std::vector<std::uint16_t> {300, 2, 3, 65535}));
    EXPECT_EQ(d.colorMode, ColorMode::indexed);
    ASSERT_TRUE(d.palette);
    EXPECT_EQ(d.palette->name, "Old");

    d = documentSerializer::deserialize(container({layer(1, "Plain")}));
    EXPECT_FALSE(d.colorMode);
    EXPECT_FALSE(d.palette);
    EXPECT_FALSE(d.layers[0].pixelIndices);

    // A container without layers is valid here; the conversion is what supplies a default layer.
    d = documentSerializer::deserialize(container({}));
    EXPECT_TRUE(d.layers.empty());
}

TEST(OldContainerConversion, LayersBecomeCelsOfOneFrame)
{
    OldLayer a = layer(1, "A");
    // Wider than the 2 x 2 canvas and less tall, so a layer given the canvas's size by mistake
    // would fail the checks below.
    OldLayer b = layer(2, "B", 3, 1);
    b.extra["isVisible"] = false;
    b.extra["pixelIndices"] = Json::array({1, 2, 3});
    b.extra["pixelIndicesWide"] = Json::array({7, 8, 9});
    Json metadata = {{"palette", writeJson(Palette("Old", {PixelColor {1, 2, 3, 255}}))}};
    const Artwork art = artworkFromDocumentData(documentSerializer::deserialize(container({a, b}, metadata)));

    ASSERT_EQ(art.layers.size(), 2u);
    EXPECT_EQ(art.layers[0].id.toString(), uuidText(1));
    EXPECT_EQ(art.layers[1].id.toString(), uuidText(2));
    EXPECT_EQ(art.layers[1].name, "B");
    EXPECT_FALSE(art.layers[1].isVisible);
    EXPECT_EQ(art.layers[1].opacity, 0.5);
    EXPECT_EQ(art.layers[1].width, 3); // its own size, not the canvas's
    EXPECT_EQ(art.layers[1].height, 1);
    EXPECT_EQ(art.layers[1].blendMode, BlendMode::normal);
    EXPECT_TRUE(art.layers[1].isExpanded && art.layers[1].isEffectsExpanded);
    ASSERT_EQ(art.frames.size(), 1u);
    EXPECT_EQ(art.frames[0].duration, 100);
    ASSERT_EQ(art.frames[0].traces.size(), 2u);
    for (const auto& l : art.layers) {
        const Trace* cel = art.frames[0].trace(l.id);
        ASSERT_NE(cel, nullptr);
        // The stored 0.5 goes to the layer only. Putting it on the cel as well would state the
        // same opacity twice.
        EXPECT_EQ(cel->opacity, 1.0);
        EXPECT_EQ(cel->position, (Point {0, 0}));
        EXPECT_EQ(cel->image.width(), l.width);
    }
    const Trace& celB = *art.frames[0].trace(art.layers[1].id);
    EXPECT_TRUE(std::ranges::equal(celB.image.pixels(), b.pixels));
    // With both planes in the file the wide one wins and the narrow one is dropped.
    EXPECT_TRUE(celB.image.hasPixelIndicesWide());
    EXPECT_FALSE(celB.image.hasPixelIndices());
    // The file names no colour mode, and having a palette does not make the artwork indexed.
    EXPECT_EQ(art.colorMode, ColorMode::rgba);
    ASSERT_EQ(art.palettes.size(), 1u);
    EXPECT_EQ(art.activePaletteIndex, 0);
    EXPECT_EQ(art.activeFrameIndex, 0);
    EXPECT_EQ(art.activeLayerIndex, 0);
    // Two layers were read, so the next one to be numbered is 3.
    EXPECT_EQ(art.nextLayerNumber, 3);
    EXPECT_EQ(art.nextGroupNumber, 1);
    EXPECT_EQ(art.symmetry, SymmetryState {});

    // Converting again renews every id but the layers'.
    const Artwork again = artworkFromDocumentData(documentSerializer::deserialize(container({a, b}, metadata)));
    EXPECT_NE(again.id, art.id);
    EXPECT_NE(again.frames[0].id, art.frames[0].id);
    EXPECT_NE(again.frames[0].trace(art.layers[0].id)->id, art.frames[0].trace(art.layers[0].id)->id);
    EXPECT_EQ(again.layers[0].id, art.layers[0].id);
}

TEST(OldContainerConversion, DefaultsForEmptyAndRepeatedLayers)
{
    // An opaque background gives a locked background layer with a filled cel. A transparent one,
    // or an empty colour list, gives an ordinary "Layer 1" without a cel.
    const struct {
        Json background;
        bool opaque;
    } cases[] = {{Json::array({255, 255, 255, 255}), true}, {Json::array({9, 9, 9, 0}), false}, {Json::array(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(dumpJson(c.background));
        const Artwork art = artworkFromDocumentData(documentSerializer::deserialize(
            container({}, {{"width", 3}, {"height", 2}, {"backgroundColor", c.background}, {"colorMode", "Indexed"}})));
        ASSERT_EQ(art.layers.size(), 1u);
        EXPECT_EQ(art.layers[0].name, c.opaque ? "Background" : "Layer 1");
        EXPECT_EQ(art.layers[0].isLocked, c.opaque);
        EXPECT_EQ(art.layers[0].isBackground, c.opaque);
        EXPECT_EQ(art.layers[0].width, 3);
        EXPECT_EQ(art.frames[0].traces.size(), c.opaque ? 1u : 0u);
        if (c.opaque) {
            // The last pixel of the 3 x 2 canvas, so the fill must have reached the far corner.
            EXPECT_EQ(art.frames[0].trace(art.layers[0].id)->image.pixel(2, 1), 0xFFFFFFFFu);
        }
        EXPECT_EQ(art.nextLayerNumber, 2);
        EXPECT_EQ(art.colorMode, ColorMode::indexed);
        EXPECT_FALSE(art.activePaletteIndex);
    }

    // Two layers with one id: both layers stay, the later cel wins.
    OldLayer first = layer(1, "First");
    OldLayer second = layer(1, "Second");
    second.pixels = pixelsOf(2, 2, 200);
    const Artwork art = artworkFromDocumentData(documentSerializer::deserialize(container({first, second})));
    ASSERT_EQ(art.layers.size(), 2u);
    // Cels are stored under their layer's id, so two layers that share an id share one cel.
    ASSERT_EQ(art.frames[0].traces.size(), 1u);
    EXPECT_TRUE(std::ranges::equal(art.frames[0].traces.begin()->second.image.pixels(), second.pixels));

    // Data built by hand with the wrong lengths is fitted, never over-read.
    DocumentData hand;
    hand.width = hand.height = 4;
    DocumentData::LayerData l;
    l.layerWidth = 4;
    l.layerHeight = 4;
    // Four bytes for a layer that needs 64, and a plane of one entry where 16 are due. The pixels
    // are filled up with zeros, as the corner pixel below shows.
    l.pixels = PixelBytes(std::span<const std::uint8_t>(pixelsOf(1, 1, 5)));
    l.pixelIndices = std::vector<std::uint8_t> {1};
    hand.layers.push_back(std::move(l));
    const Artwork fitted = artworkFromDocumentData(std::move(hand));
    const Trace& cel = fitted.frames[0].traces.begin()->second;
    EXPECT_EQ(cel.image.pixels().size(), 64u);
    EXPECT_EQ(cel.image.pixel(3, 3), 0u);
}

TEST(OldContainer, LayerAreaIsBounded)
{
    // Full-size layers whose blocks are tiny: the sizes are checked against
    // the budget of pixels for one document before any block is inflated.
    OldLayer big = layer(1, "Big", 1, 1);
    // Only the stated size is large; the block still holds a single pixel.
    big.extra["layerWidth"] = 16384;
    big.extra["layerHeight"] = 16384;
    // One side is 2^14, so a layer has 2^28 pixels and 128 of them make 2^35.
    std::vector<OldLayer> layers(129, big);
    for (std::size_t i = 0; i < layers.size(); ++i) layers[i].name = "Big " + std::to_string(i);
    // 128 such layers reach 2^35 pixels; the 129th is one too many.
    EXPECT_EQ(errorOf(container(layers)), "Layer data too large for Big 128");
}
