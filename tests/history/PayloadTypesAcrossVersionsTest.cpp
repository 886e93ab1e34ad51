// What the version before this one makes of the histories this one writes,
// and what this one makes of payloads with bytes it does not know. A step
// the earlier reader cannot replay as written (a cel's growth, a whole
// cel's size and place, a selection moved with its pixels) must reach it
// under a type it refuses, never as a payload it reads into another
// picture; the plain layouts, whoever wrote them, read with whatever
// follows their last field left alone.

#include "LastVersionPayloadReader.h"

#include "../timeline/StepTable.h"

#include "history/HistoryByteIO.h"
#include "history/HistoryFileFormat.h"
#include "history/PayloadLayouts.h"
#include "model/DocumentLimits.h"
#include "support/HostileHistory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ferno {
namespace {

using namespace steptable;
namespace hf = HistoryFileFormat;
using Bytes = std::vector<std::uint8_t>;
using P = HistoryPayload;

// The storable payloads of the steps recorded since `from`.
std::vector<HistoryPayload> payloadsSince(HistoryManager& history, std::int64_t from)
{
    std::vector<HistoryPayload> out;
    const auto& twins = history.serializablePayloads();
    for (std::size_t i = std::size_t(from); i < twins.size(); ++i)
        if (twins[i]) out.push_back(twins[i]->payload);
    return out;
}

// A Move tool drag of layer A's cel (no selection) by (dx, dy).
void moveLayerBy(Table& t, int dx, int dy)
{
    t.drag(t.tools().moveTool, 8, 8, 8 + dx, 8 + dy);
    t.tools().setCurrentTool(t.tools().pencilTool);
    t.settle();
}

TEST(PayloadTypesAcrossVersions, TheLastVersionRefusesWhatItWouldReplayWrong)
{
    const auto nothing = [](Table&) {};
    const struct {
        const char* name;
        Start start;
        // Steps of their own before the row's one, which the last version reads.
        std::function<void(Table&)> prepare;
        std::function<void(Table&)> make;
    } rows[] = {
        {"move left", Start::plain, nothing, [](Table& t) { moveLayerBy(t, -6, 0); }},
        {"move right", Start::plain, nothing, [](Table& t) { moveLayerBy(t, 5, 2); }},
        {"transform off the edge", Start::plain,
            [](Table& t) {
                t.click(t.tools().pencilTool, 0, 0);
                t.click(t.tools().pencilTool, 15, 15);
            },
            [](Table& t) {
                t.env.center().post(std::string(command::activateTransformTool));
                // Pressed inside the piece, away from its pivot and handles.
                t.drag(t.tools().transformTool, 4, 11, -5, 11);
                t.tools().setCurrentTool(t.tools().pencilTool);
                t.settle();
            }},
        {"stroke on a moved and grown cel", Start::moved, nothing,
            [](Table& t) { t.drag(t.tools().pencilTool, 1, 14, 3, 15); }},
        {"tilemap stroke that made its cel", Start::tilemap,
            [](Table& t) {
                ASSERT_TRUE(addFrame(*t.session, 1, 100));
                t.timeline->selectTraceCell(kA, 1, ModifierFlags {});
            },
            [](Table& t) { t.drag(t.tools().pencilTool, 2, 9, 6, 9); }},
        {"move of selected pixels", Start::plain, [](Table& t) { t.select(6, 1, 12, 7); },
            [](Table& t) {
                t.drag(t.tools().moveTool, 8, 3, 3, 9);
                t.tools().setCurrentTool(t.tools().pencilTool);
                t.settle();
            }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Table t(row.start);
        row.prepare(t);
        t.settle();
        const std::int64_t from = t.history().entryCount();
        row.make(t);
        t.settle();
        const auto payloads = payloadsSince(t.history(), from);
        ASSERT_FALSE(payloads.empty()) << "no storable step";
        int refused = 0;
        for (const HistoryPayload& payload : payloads) {
            SCOPED_TRACE(historyPayloadKindName(payload));
            const Bytes bytes = hf::encodePayload(payload);
            try {
                const HistoryPayload read = lastversion::decodePayload(payload.entryType(), bytes);
                // What it reads must be the whole step, as this version reads it.
                EXPECT_EQ(hf::encodePayload(read), bytes) << "read into another step";
                EXPECT_EQ(read.entryType(), payload.entryType());
            } catch (const HistoryFileError& error) {
                EXPECT_EQ(error.kind(), HistoryFileError::Kind::unknownEntryType) << error.what();
                ++refused;
            }
        }
        EXPECT_GE(refused, 1) << "the last version replays the row's step without what it changed";
    }
}

// The header of a two-layer document of the frames given, as a writer
// that names nothing it left out fills it.
hf::Header documentHeader(std::int64_t frames)
{
    hf::Header h;
    h.documentID = Uuid::random();
    h.canvasWidth = 16;
    h.canvasHeight = 16;
    h.layerCount = 2;
    h.layerIDs = {Uuid::random(), Uuid::random()};
    h.frameCount = frames;
    return h;
}

hf::Header twoFrameHeader()
{
    return documentHeader(2);
}

// The layouts of the plain types, with bytes after their last field from
// another writer: read as without them, by the payload reader and in a
// whole history of any writer but this editor's earlier versions.
TEST(PayloadTypesAcrossVersions, PlainLayoutsIgnoreBytesAfterTheirLastField)
{
    const auto box = [](std::uint8_t seed) {
        BoundingBoxDelta d {1, 2, 2, 1, {}, 1, 2};
        d.pixels.assign(8, seed);
        return d;
    };
    const struct {
        const char* name;
        HistoryPayload payload;
    } rows[] = {
        {"bounding box", P::BoundingBox {box(1), box(2)}},
        {"tiled deltas", P::TiledDeltas {{box(3)}, {box(4)}}},
        {"whole cel", P::FullBuffer {1, {1, 2, 3, 4}, {5, 6, 7, 8}}},
        {"offset", P::Offset {1, {3, 4}, {-5, 6.5}}},
    };
    // A few bytes, as many as a frame, and as many as a cel's growth or a
    // frame and geometry would take.
    const Bytes tails[] = {Bytes {0x01, 0x02, 0x03}, Bytes(2, 0x00), Bytes(80, 0xEE), Bytes(68, 0x00)};
    hf::Header thisVersion = twoFrameHeader();
    thisVersion.notKept = std::vector<std::string> {};

    for (const auto& row : rows) {
        for (const Bytes& tail : tails) {
            SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(tail.size()) + " bytes after");
            const Bytes plain = hf::encodePayload(row.payload);
            Bytes longer = plain;
            longer.insert(longer.end(), tail.begin(), tail.end());
            const std::uint8_t type = row.payload.entryType();
            ASSERT_LE(type, P::tilemapType);
            HistoryPayload read;
            ASSERT_NO_THROW(read = hf::decodePayload(type, longer));
            EXPECT_EQ(hf::encodePayload(read), plain);
            EXPECT_EQ(read.celGrowth(), nullptr);

            // In a history of another writer, and in one of this version.
            const Bytes record = test::rawRecord("Step", type, longer);
            for (const Bytes& file : {test::streamWithHeader(hf::encodeHeader(twoFrameHeader()), {record}),
                     [&] {
                         // Without the checks of its records: this one is added by hand.
                         Bytes f = test::withoutChecks(hf::encode(thisVersion, {}));
                         historyio::append(f, record);
                         return f;
                     }()}) {
                hf::DecodedHistoryFile decoded;
                ASSERT_NO_THROW(decoded = hf::decode(file));
                ASSERT_EQ(decoded.entries.size(), 1u);
                EXPECT_EQ(hf::encodePayload(decoded.entries[0].payload), plain);
            }
        }
    }
}

// This editor's earlier versions wrote what the plain layouts have no field
// for after their last field: a history whose header names what it left
// out and no payload version has its steps read as they wrote them.
TEST(PayloadTypesAcrossVersions, EarlierVersionsTailsAreReadAsTheyWroteThem)
{
    const auto big = [](Bytes& out, auto v) { historyio::writeBig(out, v); };
    const auto geometry = [&](Bytes& out, const CelGeometry& g) {
        big(out, std::bit_cast<std::uint64_t>(g.x));
        big(out, std::bit_cast<std::uint64_t>(g.y));
        for (std::int64_t v : {g.width, g.height, g.layerWidth, g.layerHeight}) big(out, std::uint32_t(v));
    };
    const P::FullBuffer cel {1, Bytes(4, 1), Bytes(8, 2)};
    Bytes wholeCelFrame = hf::encodePayload(cel);
    big(wholeCelFrame, std::uint16_t(1));
    Bytes wholeCelPlaced = wholeCelFrame;
    geometry(wholeCelPlaced, CelGeometry {0, 0, 1, 1, 16, 16});
    geometry(wholeCelPlaced, CelGeometry {-1, 2, 2, 1, 16, 16});
    Bytes offsetFrame = hf::encodePayload(P::Offset {1, {0, 0}, {3, -2}});
    big(offsetFrame, std::uint16_t(1));
    const BoundingBoxDelta d {0, 0, 1, 1, {1, 2, 3, 4}, 1, 1};
    const CelGrowth growth {1, 1, {5, 0, 16, 16, 16, 16}, {0, 0, 21, 16, 21, 16}};
    const auto withGrowth = [&](Bytes out) {
        big(out, std::uint16_t(growth.layerIndex));
        big(out, std::uint16_t(growth.frameIndex));
        geometry(out, growth.before);
        geometry(out, growth.after);
        return out;
    };
    const struct {
        const char* name;
        std::uint8_t type;
        Bytes bytes;
        std::function<void(const HistoryPayload&, bool earlier)> check;
    } rows[] = {
        {"whole cel with its frame", P::fullBufferType, wholeCelFrame,
            [](const HistoryPayload& p, bool earlier) {
                EXPECT_EQ(p.get<P::FullBuffer>()->frameIndex, earlier ? std::optional<std::int64_t>(1) : std::nullopt);
                EXPECT_FALSE(p.get<P::FullBuffer>()->newGeometry);
            }},
        {"whole cel with its frame and geometry", P::fullBufferType, wholeCelPlaced,
            [](const HistoryPayload& p, bool earlier) {
                const auto* c = p.get<P::FullBuffer>();
                EXPECT_EQ(c->frameIndex, earlier ? std::optional<std::int64_t>(1) : std::nullopt);
                EXPECT_EQ(c->newGeometry, earlier ? std::optional(CelGeometry {-1, 2, 2, 1, 16, 16}) : std::nullopt);
                EXPECT_EQ(c->oldGeometry, earlier ? std::optional(CelGeometry {0, 0, 1, 1, 16, 16}) : std::nullopt);
            }},
        {"offset with its frame", P::offsetType, offsetFrame,
            [](const HistoryPayload& p, bool earlier) {
                EXPECT_EQ(p.get<P::Offset>()->frameIndex, earlier ? std::optional<std::int64_t>(1) : std::nullopt);
            }},
        {"box with its cel's growth", P::boundingBoxType, withGrowth(hf::encodePayload(P::BoundingBox {d, d})),
            [&](const HistoryPayload& p, bool earlier) {
                ASSERT_EQ(p.celGrowth() != nullptr, earlier);
                if (earlier) EXPECT_EQ(*p.celGrowth(), growth);
            }},
        {"tiles with their cel's growth", P::tiledDeltasType,
            withGrowth(hf::encodePayload(P::TiledDeltas {{d}, {d}})),
            [&](const HistoryPayload& p, bool earlier) {
                ASSERT_EQ(p.celGrowth() != nullptr, earlier);
                if (earlier) EXPECT_EQ(*p.celGrowth(), growth);
            }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Json earlier = hf::encodeHeader(twoFrameHeader());
        earlier["notKept"] = Json::array();
        Json thisVersion = earlier;
        thisVersion[hf::payloadVersionKey] = hf::currentPayloadVersion;
        const Bytes record = test::rawRecord("Step", row.type, row.bytes);
        for (const auto& [header, isEarlier] :
            {std::pair {earlier, true}, std::pair {thisVersion, false},
                std::pair {hf::encodeHeader(twoFrameHeader()), false}}) {
            SCOPED_TRACE(isEarlier ? "earlier version" : header.contains("notKept") ? "this version" : "another writer");
            hf::DecodedHistoryFile decoded;
            ASSERT_NO_THROW(decoded = hf::decode(test::streamWithHeader(header, {record})));
            ASSERT_EQ(decoded.entries.size(), 1u);
            row.check(decoded.entries[0].payload, isEarlier);
        }
    }
    // Every writer of this version names its payload version.
    const hf::Header given = twoFrameHeader();
    const Bytes written = hf::encode(given, {});
    EXPECT_EQ(hf::decode(written).header, given);
    std::size_t at = 6;
    const auto length = historyio::readBig<std::uint32_t>(written, at);
    const Bytes text = lzfse::decode(hf::ByteView(written).subspan(at, length), 1 << 20);
    EXPECT_EQ(Json::parse(std::string(text.begin(), text.end())).value(hf::payloadVersionKey, 0), 2);
}

// The grown and placed types carry what they add, and come back whole.
TEST(PayloadTypesAcrossVersions, GrownAndPlacedStepsRoundTripUnderTheirOwnTypes)
{
    const CelGrowth growth {1, 2, {17, -3.5, 32, 32, 32, 32}, {0, -3.5, 49, 32, 49, 32}};
    BoundingBoxDelta d {0, 0, 1, 1, {1, 2, 3, 4}, 1, 2};
    // A cel a tilemap stroke made where its frame had none.
    const CelGrowth made {1, 2, {0, 0, 0, 0, 32, 32}, {0, 0, 32, 32, 32, 32}};
    TilemapMutationDelta tilemapSide {1, 2, {0, 1, 0, 0}, Tileset::make("Map", 8, 8)};
    tilemapSide.tileset.addTile(PixelBuffer::filled(8, 8, 0xff0000ffu));
    Selection marquee;
    marquee.bounds = Rect {{4, 4}, {8, 8}};
    P::FullBuffer moved {1, {1, 2, 3, 4}, {5, 6, 7, 8}, 2};
    moved.selection = P::SelectionChange {marquee, std::nullopt};
    P::FullBuffer placed {
        1, {1, 2, 3, 4}, Bytes(8, 9), 2, CelGeometry {-2, 0, 1, 1, 16, 16}, CelGeometry {-3, 0, 2, 1, 18, 16}};
    placed.selection = P::SelectionChange {std::nullopt, marquee};
    const struct {
        const char* name;
        HistoryPayload payload;
        std::uint8_t type;
    } rows[] = {
        {"grown box", P(P::BoundingBox {d, d}).withCelGrowth(growth), P::grownBoundingBoxType},
        {"grown tiles", P(P::TiledDeltas {{d}, {d}}).withCelGrowth(growth), P::grownTiledDeltasType},
        {"grown tilemap", P(P::Tilemap {tilemapSide, tilemapSide}).withCelGrowth(made), P::grownTilemapType},
        {"whole cel with its selection", moved, P::placedFullBufferType},
        {"whole cel placed, with its selection", placed, P::placedFullBufferType},
        {"whole cel of a named frame", P::FullBuffer {1, {1, 2, 3, 4}, {5, 6, 7, 8}, 2}, P::placedFullBufferType},
        {"offset of a named frame", P::Offset {1, {3, 4}, {-5, 6.5}, 2}, hf::framedOffsetType},
        {"whole cel placed",
            P::FullBuffer {
                1, {1, 2, 3, 4}, Bytes(8, 9), 2, CelGeometry {-2, 0, 1, 1, 16, 16}, CelGeometry {-3, 0, 2, 1, 18, 16}},
            P::placedFullBufferType},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.payload.entryType(), row.type);
        const Bytes bytes = hf::encodePayload(row.payload);
        const HistoryPayload read = hf::decodePayload(row.type, bytes);
        EXPECT_EQ(read.entryType(), row.type);
        EXPECT_EQ(hf::encodePayload(read), bytes);
        if (const CelGrowth* written = row.payload.celGrowth()) {
            ASSERT_NE(read.celGrowth(), nullptr);
            EXPECT_EQ(*read.celGrowth(), *written);
        }
        // Cut anywhere, it is refused.
        for (std::size_t n = 0; n < bytes.size(); ++n)
            EXPECT_THROW(hf::decodePayload(row.type, Bytes(bytes.begin(), bytes.begin() + long(n))), HistoryFileError)
                << n;
    }
}

// The index planes a reshaped cel of an Indexed document keeps on both
// sides end the placed layout: read back whole, read as absent where an
// earlier writer stopped before them, and refused cut inside or sized
// for another cel.
TEST(PayloadTypesAcrossVersions, AWholeCelsIndexPlanesEndItsLayout)
{
    P::FullBuffer placed {
        1, {1, 2, 3, 4}, Bytes(8, 9), 2, CelGeometry {-2, 0, 1, 1, 16, 16}, CelGeometry {-3, 0, 2, 1, 18, 16}};
    const Bytes withoutPlanes = hf::encodePayload(placed);
    placed.oldIndices = P::IndexPlanes {std::vector<std::uint8_t> {7}, std::nullopt};
    placed.newIndices = P::IndexPlanes {std::vector<std::uint8_t> {}, std::vector<std::uint16_t> {3, 300}};
    const Bytes bytes = hf::encodePayload(placed);
    ASSERT_EQ(Bytes(bytes.begin(), bytes.begin() + long(withoutPlanes.size())), withoutPlanes);

    const HistoryPayload whole = hf::decodePayload(P::placedFullBufferType, bytes);
    const auto* read = whole.get<P::FullBuffer>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->oldIndices, placed.oldIndices);
    EXPECT_EQ(read->newIndices, placed.newIndices);
    const HistoryPayload before = hf::decodePayload(P::placedFullBufferType, withoutPlanes);
    const auto* earlier = before.get<P::FullBuffer>();
    ASSERT_NE(earlier, nullptr);
    EXPECT_FALSE(earlier->oldIndices);
    EXPECT_FALSE(earlier->newIndices);
    for (std::size_t n = withoutPlanes.size() + 1; n < bytes.size(); ++n)
        EXPECT_THROW(hf::decodePayload(P::placedFullBufferType, Bytes(bytes.begin(), bytes.begin() + long(n))),
            HistoryFileError)
            << n;

    // A plane of another cel's size, narrow or wide: refused.
    for (const bool wide : {false, true}) {
        P::FullBuffer other = placed;
        other.oldIndices = wide ? P::IndexPlanes {std::nullopt, std::vector<std::uint16_t> {1, 2}}
                                : P::IndexPlanes {std::vector<std::uint8_t> {1, 2}, std::nullopt};
        EXPECT_THROW(hf::decodePayload(P::placedFullBufferType, hf::encodePayload(other)), HistoryFileError) << wide;
    }
}

hf::Header oneFrameHeader()
{
    hf::Header h = documentHeader(1);
    h.notKept = std::vector<std::string> {};
    return h;
}

SerializableHistoryEntry entryOf(HistoryPayload payload)
{
    SerializableHistoryEntry e;
    e.id = Uuid::random();
    e.actionName = "Move";
    e.iconName = "move";
    e.payload = std::move(payload);
    return e;
}

// One bound for every position a history carries, and no step naming a cel
// of a layer or frame the document does not have.
TEST(PayloadTypesAcrossVersions, PositionsAndNamedCelsAreHeldToTheDocument)
{
    const double between = double(maxCelPosition) * 1.5; // past 2^30, short of 2^31
    const CelGeometry canvas {0, 0, 1, 1, 16, 16};
    CelGeometry far = canvas;
    far.x = -between;
    const Bytes px(4, 7);
    const struct {
        const char* name;
        HistoryPayload payload;
    } farOff[] = {
        {"offset", P::Offset {0, {0, 0}, {-between, 0}, 0}},
        {"whole cel placed", P::FullBuffer {0, px, px, 0, canvas, far}},
        {"growth",
            P(P::BoundingBox {{0, 0, 1, 1, px, 0, 0}, {0, 0, 1, 1, px, 0, 0}})
                .withCelGrowth(CelGrowth {0, 0, canvas, far})},
    };
    for (const auto& row : farOff) {
        SCOPED_TRACE(row.name);
        try {
            hf::encodePayload(row.payload);
            ADD_FAILURE() << "a position past the bound was written";
        } catch (const HistoryFileError& error) {
            EXPECT_EQ(error.kind(), HistoryFileError::Kind::valueOutOfRange);
        }
    }

    const BoundingBoxDelta d {0, 0, 1, 1, px, 0, 0};
    const struct {
        const char* name;
        HistoryPayload payload;
        bool refused;
    } named[] = {
        {"whole cel on the only frame", P::FullBuffer {1, px, px, 0}, false},
        {"whole cel of frame 500", P::FullBuffer {1, px, px, 500}, true},
        {"whole cel of frame 9999", P::FullBuffer {0, px, px, 9999}, true},
        {"whole cel of layer 2 of 2", P::FullBuffer {2, px, px, 0}, true},
        {"placed whole cel of frame 1", P::FullBuffer {0, px, px, 1, canvas, canvas}, true},
        {"offset of frame 3", P::Offset {0, {0, 0}, {1, 1}, 3}, true},
        {"offset of layer 7", P::Offset {7, {0, 0}, {1, 1}, 0}, true},
        {"growth of frame 500", P(P::BoundingBox {d, d}).withCelGrowth(CelGrowth {0, 500, canvas, canvas}), true},
        {"growth of layer 5", P(P::BoundingBox {d, d}).withCelGrowth(CelGrowth {5, 0, canvas, canvas}), true},
        {"growth of the cel there is", P(P::BoundingBox {d, d}).withCelGrowth(CelGrowth {1, 0, canvas, canvas}), false},
    };
    for (const auto& row : named) {
        SCOPED_TRACE(row.name);
        const Bytes file = hf::encode(oneFrameHeader(), {entryOf(row.payload)});
        if (row.refused) {
            // A checked record is damaged; an earlier version's fails the read.
            EXPECT_EQ(hf::decode(file).damaged, std::vector<std::size_t> {0});
            try {
                hf::decode(test::withoutChecks(file));
                ADD_FAILURE() << "read";
            } catch (const HistoryFileError& error) {
                EXPECT_EQ(error.kind(), HistoryFileError::Kind::invalidFormat);
            }
        } else {
            EXPECT_EQ(hf::decode(file).entries.size(), 1u);
        }
    }
}

} // namespace
} // namespace ferno
