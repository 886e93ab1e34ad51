/*
 * Pins the byte layout of history streams and how the reader treats damaged, cut, oversized or
 * hostile input. A stream is a magic, a version, a length-prefixed compressed JSON header and then
 * the records one after another. The header also carries checks: with them a changed record reads
 * as a damaged step, without them the same bytes are judged by the records' own rules and may
 * raise an error. Helpers at the top build entries, compare payloads by kind and catch errors;
 * many tests then patch bytes at computed offsets, so a change of layout has to be followed in
 * that arithmetic too.
 */
#include "history/HistoryFileFormat.h"
#include "history/SavedHistory.h"
#include "model/DocumentLimits.h"
#include "platform/compression/Lzfse.h"
#include "support/HostileHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

using namespace ferno;
namespace hf = ferno::HistoryFileFormat;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fills w * h * 4 bytes with seed + 7i, wrapped to a byte: seed 1 gives 1, 8, 15. Different seeds
// therefore give different pixels, and a mix-up of the undo and redo sides shows. A side of 0
// gives no pixels.
BoundingBoxDelta delta(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::uint8_t seed,
    std::int64_t layer = 0, std::int64_t frame = 0)
{
    BoundingBoxDelta d {x, y, w, h, {}, layer, frame};
    d.pixels.resize(static_cast<std::size_t>(w * h * 4));
    for (std::size_t i = 0; i < d.pixels.size(); ++i) d.pixels[i] = static_cast<std::uint8_t>(seed + i * 7);
    return d;
}

// The quarter second in the timestamp is a whole number of milliseconds, the unit a record stores,
// so nothing is cut off in a round trip.
SerializableHistoryEntry entry(HistoryPayload payload, std::string name = "Brush Stroke")
{
    SerializableHistoryEntry e;
    e.id = Uuid::random();
    e.actionName = std::move(name);
    e.iconName = "paintbrush";
    e.priority = 3;
    e.category = HistoryActionCategory::pixelChange;
    e.timestamp = Date::fromUnix(1700000000.25);
    e.payload = std::move(payload);
    return e;
}

// Two layers and three frames. A test whose steps name higher indices has to raise these counts
// itself. The date is in seconds since 2001, so it appears as 100 in the JSON.
hf::Header header(std::int64_t entryCount = 0)
{
    hf::Header h;
    h.documentID = Uuid::random();
    h.canvasWidth = 64;
    h.canvasHeight = 32;
    h.layerCount = 2;
    h.layerIDs = {Uuid::random(), Uuid::random()};
    h.frameCount = 3;
    h.createdAt = Date {100};
    h.entryCount = entryCount;
    h.baseSnapshotIncluded = false;
    return h;
}

// A new tileset already has its tile 0, so the two added here are tiles 1 and 2, the ones the
// grids in these tests refer to.
Tileset tilesetWithTiles()
{
    auto t = Tileset::make("Ground", 2, 2);
    t.addTile(PixelBuffer::filled(2, 2, 0xFF00FF00));
    t.addTile(PixelBuffer::filled(2, 2, 0x80112233));
    return t;
}

// The bounds are 3 wide and 2 high, so the map holds six values, one for each pixel.
Selection selection(bool withMap)
{
    Selection s;
    s.bounds = Rect {{1, 2}, {3, 2}};
    s.type = withMap ? SelectionType::magicWand : SelectionType::rectangle;
    if (withMap) s.alphaMap = std::vector<std::uint8_t> {0, 255, 128, 1, 2, 3};
    return s;
}

// Every payload kind with distinctive values.
std::vector<std::pair<std::string, HistoryPayload>> everyKind()
{
    // Includes 0x00 and 0xFF, so a payload handled as text on the way would not survive.
    const Bytes anyBytes {0x00, 0xFF, 0x7B, 0x01};
    // The order matters, as the round trip picks entries by position. Values sit on edges: a
    // negative origin, a negative zero, the farthest cel positions, a grid cell with its top bit
    // set and a selection with and without a map.
    return {
        {"noOp", HistoryPayload::NoOp {}},
        {"boundingBox", HistoryPayload::BoundingBox {delta(-3, 4, 3, 2, 1, 2, 5), delta(-3, 4, 3, 2, 9, 2, 5)}},
        {"tiledDeltas",
            HistoryPayload::TiledDeltas {{delta(0, 0, 2, 2, 1), delta(64, 0, 1, 3, 2, 1, 1)},
                {delta(0, 0, 2, 2, 3), delta(64, 0, 1, 3, 4, 1, 1)}}},
        {"fullBuffer", HistoryPayload::FullBuffer {1, {1, 2, 3, 4}, {5, 6, 7, 8, 9, 10, 11, 12}}},
        {"structural", HistoryPayload::Structural {anyBytes}},
        {"selection", HistoryPayload::SelectionChange {selection(false), selection(true)}},
        {"offset", HistoryPayload::Offset {1, {-0.0, 1.5}, {double(maxCelPosition), -double(maxCelPosition)}}},
        {"tilemap",
            HistoryPayload::Tilemap {TilemapMutationDelta {1, 2, {0, 1, 2 | (1u << 31)}, tilesetWithTiles()},
                TilemapMutationDelta {1, 2, {2, 2, 0}, Tileset::make("Ground", 2, 2)}}},
        {"baseSnapshot", HistoryPayload::BaseSnapshot {anyBytes}},
    };
}

void expectSameDeltas(const std::vector<BoundingBoxDelta>& a, const std::vector<BoundingBoxDelta>& b)
{
    // A failed assertion leaves only this helper, not the test that called it; it is here to keep
    // the loop within both lists.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
}

void expectSameTilemap(const TilemapMutationDelta& a, const TilemapMutationDelta& b)
{
    EXPECT_EQ(a.layerIndex, b.layerIndex);
    EXPECT_EQ(a.frameIndex, b.frameIndex);
    EXPECT_EQ(a.grid, b.grid);
    EXPECT_EQ(a.tileset, b.tileset);
    ASSERT_EQ(a.tileset.tiles.size(), b.tileset.tiles.size());
    // Pixels are compared tile by tile as well, so the result does not rest on the tileset's own
    // comparison alone.
    for (std::size_t i = 0; i < a.tileset.tiles.size(); ++i)
        EXPECT_TRUE(std::ranges::equal(a.tileset.tiles[i].pixels(), b.tileset.tiles[i].pixels()));
}

void expectSamePayload(const HistoryPayload& a, const HistoryPayload& b)
{
    // Has to come first and stop on failure: the branches below pick the kind from the first
    // payload and dereference the second one's pointer without a check.
    ASSERT_EQ(a.entryType(), b.entryType());
    EXPECT_EQ(a.estimatedByteSize(), b.estimatedByteSize());
    if (auto* x = a.get<HistoryPayload::BoundingBox>()) {
        auto* y = b.get<HistoryPayload::BoundingBox>();
        EXPECT_EQ(x->undo, y->undo);
        EXPECT_EQ(x->redo, y->redo);
    } else if (auto* x = a.get<HistoryPayload::TiledDeltas>()) {
        auto* y = b.get<HistoryPayload::TiledDeltas>();
        expectSameDeltas(x->undo, y->undo);
        expectSameDeltas(x->redo, y->redo);
    } else if (auto* x = a.get<HistoryPayload::FullBuffer>()) {
        auto* y = b.get<HistoryPayload::FullBuffer>();
        EXPECT_EQ(x->layerIndex, y->layerIndex);
        EXPECT_EQ(x->oldPixels, y->oldPixels);
        EXPECT_EQ(x->newPixels, y->newPixels);
    } else if (auto* x = a.get<HistoryPayload::Structural>()) {
        EXPECT_EQ(x->json, b.get<HistoryPayload::Structural>()->json);
    } else if (auto* x = a.get<HistoryPayload::SelectionChange>()) {
        auto* y = b.get<HistoryPayload::SelectionChange>();
        // Presence is compared before contents, because the blocks below test only the first side
        // before they dereference both.
        ASSERT_EQ(x->oldSelection.has_value(), y->oldSelection.has_value());
        ASSERT_EQ(x->newSelection.has_value(), y->newSelection.has_value());
        if (x->oldSelection) {
            EXPECT_EQ(x->oldSelection->bounds, y->oldSelection->bounds);
            EXPECT_EQ(x->oldSelection->alphaMap, y->oldSelection->alphaMap);
        }
        if (x->newSelection) {
            EXPECT_EQ(x->newSelection->bounds, y->newSelection->bounds);
            EXPECT_EQ(x->newSelection->type, y->newSelection->type);
            EXPECT_EQ(x->newSelection->alphaMap, y->newSelection->alphaMap);
        }
    } else if (auto* x = a.get<HistoryPayload::Offset>()) {
        auto* y = b.get<HistoryPayload::Offset>();
        EXPECT_EQ(x->layerIndex, y->layerIndex);
        // Compares bits and not values: -0.0 == 0.0 is true for doubles, so a lost sign would
        // otherwise go unnoticed.
        for (auto [p, q] : {std::pair {x->oldPosition.x, y->oldPosition.x}, {x->oldPosition.y, y->oldPosition.y},
                 {x->newPosition.x, y->newPosition.x}, {x->newPosition.y, y->newPosition.y}})
            EXPECT_EQ(std::bit_cast<std::uint64_t>(p), std::bit_cast<std::uint64_t>(q));
    } else if (auto* x = a.get<HistoryPayload::Tilemap>()) {
        auto* y = b.get<HistoryPayload::Tilemap>();
        expectSameTilemap(x->undo, y->undo);
        expectSameTilemap(x->redo, y->redo);
    } else if (auto* x = a.get<HistoryPayload::BaseSnapshot>()) {
        EXPECT_EQ(x->artworkData, b.get<HistoryPayload::BaseSnapshot>()->artworkData);
    }
}

// Runs the read and hands back its error for inspection. An exception of another type passes
// through and fails the test; if nothing is thrown, the failure is recorded and the returned error
// is only a filler.
template <class F> HistoryFileError readError(F&& read)
{
    try {
        read();
    } catch (const HistoryFileError& e) {
        return e;
    }
    ADD_FAILURE() << "no HistoryFileError";
    return HistoryFileError::incompatibleDocument();
}

// Without checks, so that bytes a test changes in its record are read by
// the record's own rules and not taken for damage.
Bytes oneEntryStream(const SerializableHistoryEntry& e)
{
    return test::withoutChecks(hf::encode(header(1), {e}));
}

// Four bytes of magic and two of version, then the header's length in four bytes, highest first.
// Length bytes 0, 0, 1, 44 mean 300, so the first record starts at 6 + 4 + 300 = 310. The casts
// come before the shifts so that a high top byte cannot overflow an int.
std::size_t firstRecordOffset(const Bytes& stream)
{
    std::size_t at = 6;
    const std::size_t n
        = std::size_t(stream[6]) << 24 | std::size_t(stream[7]) << 16 | std::size_t(stream[8]) << 8 | stream[9];
    return at + 4 + n;
}

} // namespace

TEST(HistoryFileFormat, EveryPayloadKindRoundTripsThroughTheStream)
{
    std::vector<SerializableHistoryEntry> entries;
    for (auto& [name, payload] : everyKind()) entries.push_back(entry(payload, name));
    // Only this entry has a key, so both the present and the absent form go through the stream.
    entries[1].coalescingKey = "colour";
    entries[4].category = HistoryActionCategory::general;
    auto h = header(static_cast<std::int64_t>(entries.size()));
    h.currentIndex = 4;
    h.baseSnapshotIncluded = true;
    // Every layer and frame the steps name.
    h.layerCount = 3;
    // The bounding box names layer 2 and frame 5; counted from zero, that takes 3 layers and 6
    // frames.
    h.frameCount = 6;

    const auto decoded = hf::decode(hf::encode(h, entries));
    EXPECT_EQ(decoded.header, h);
    // The base snapshot is among these entries, so an intact one is returned like the others.
    ASSERT_EQ(decoded.entries.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].actionName);
        const auto& a = entries[i];
        const auto& b = decoded.entries[i];
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.actionName, b.actionName);
        EXPECT_EQ(a.iconName, b.iconName);
        EXPECT_EQ(a.coalescingKey, b.coalescingKey);
        EXPECT_EQ(a.priority, b.priority);
        EXPECT_EQ(a.category, b.category);
        // Records keep whole milliseconds, and the shift between the 1970 and 2001 epochs costs
        // the last digits of a double, so exact equality would be too strict.
        EXPECT_EQ(std::llround(a.timestamp.unixSeconds() * 1000), std::llround(b.timestamp.unixSeconds() * 1000));
        expectSamePayload(a.payload, b.payload);
    }
}

TEST(HistoryFileFormat, EmptyStreamIsMagicVersionAndHeaderOnly)
{
    auto h = header();
    const Bytes stream = hf::encode(h, {});
    ASSERT_GE(stream.size(), 10u);
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 6), (Bytes {'I', 'X', 'H', 'S', 0, 1}));
    // An empty stream ends where the first record would start, which shows that the checks live
    // inside the header and not behind it.
    EXPECT_EQ(stream.size(), firstRecordOffset(stream));

    // Without a current index the key is left out; the date is seconds since 2001.
    const auto json = lzfse::decode(std::span(stream).subspan(10), 1 << 20);
    const std::string text(json.begin(), json.end());
    EXPECT_EQ(text.find("currentIndex"), std::string::npos);
    EXPECT_NE(text.find("\"createdAt\":100"), std::string::npos) << text;
    EXPECT_NE(text.find(h.documentID.toString()), std::string::npos);

    const auto decoded = hf::decode(stream);
    EXPECT_TRUE(decoded.entries.empty());
    EXPECT_FALSE(decoded.header.currentIndex);
    EXPECT_EQ(decoded.header, h);
}

TEST(HistoryFileFormat, RecordFieldsFollowTheirByteRules)
{
    auto e = entry(HistoryPayload::NoOp {});
    e.timestamp = Date::fromUnix(1.2345);

    struct Case {
        std::int64_t priority;
        int expected;
    };
    // Priority is a single byte and is clamped, not wrapped: 300 becomes 255, where wrapping would
    // give 44.
    for (auto [priority, expected] : {Case {300, 255}, Case {-4, 0}, Case {17, 17}}) {
        e.priority = priority;
        const auto decoded = hf::decode(oneEntryStream(e)).entries.at(0);
        EXPECT_EQ(decoded.priority, expected);
    }

    // Milliseconds since 1970, cut toward zero.
    Bytes record;
    hf::encodeEntry(e, record);
    // Type 1, id 16, name length 2 and name, icon length 2 and icon, category and priority 2, key
    // length 2. With names of 12 and 10 letters the time starts at 1 + 16 + 2 + 12 + 2 + 10 + 2 +
    // 2 = 47. The key adds nothing only because it is absent here.
    const std::size_t tsAt = 1 + 16 + 2 + e.actionName.size() + 2 + e.iconName.size() + 2 + 2;
    std::uint64_t ms = 0;
    for (int i = 0; i < 8; ++i) ms = ms << 8 | record[tsAt + i];
    // 1.2345 s is 1234.5 ms; rounding up would give 1235.
    EXPECT_EQ(ms, 1234u);
    std::size_t at = 0;
    // Dates are held as seconds since 2001, so 1970 values keep about 1e-7 s.
    EXPECT_NEAR(hf::decodeEntry(record, at).timestamp.unixSeconds(), 1.234, 1e-6);
    // Reading moves the position past the record. It must stop exactly at the end, as the next
    // record in a stream begins there.
    EXPECT_EQ(at, record.size());

    // An absent key and an empty key are written alike and read back absent.
    e.coalescingKey = std::string();
    Bytes withEmptyKey;
    hf::encodeEntry(e, withEmptyKey);
    e.coalescingKey.reset();
    Bytes withoutKey;
    hf::encodeEntry(e, withoutKey);
    // The record has only a length for the key, and a length of 0 cannot say which of the two was
    // meant.
    EXPECT_EQ(withEmptyKey, withoutKey);
    at = 0;
    EXPECT_FALSE(hf::decodeEntry(withoutKey, at).coalescingKey);

    // Category bytes past the table read as general; category 3 stays transform.
    const std::size_t categoryAt = tsAt - 4;
    // With the time at 47 the category is byte 43, followed by the priority and the two bytes of
    // the key's length.
    for (int byte : {3, 7, 200, 255}) {
        Bytes patched = record;
        patched[categoryAt] = static_cast<std::uint8_t>(byte);
        at = 0;
        EXPECT_EQ(hf::decodeEntry(patched, at).category,
            byte == 3 ? HistoryActionCategory::transform : HistoryActionCategory::general);
    }

    // A name that is not UTF-8 reads as the empty string.
    Bytes badName = record;
    // 0xC3 opens a two-byte character and 0x28 cannot continue one. The length of the name is
    // unchanged, so the rest of the record is still found.
    badName[1 + 16 + 2] = 0xC3;
    badName[1 + 16 + 3] = 0x28;
    at = 0;
    EXPECT_EQ(hf::decodeEntry(badName, at).actionName, "");
}

TEST(HistoryFileFormat, PayloadLayoutsHaveTheirDocumentedSizes)
{
    using P = HistoryPayload;
    EXPECT_TRUE(hf::encodePayload(P::NoOp {}).empty());
    // One delta without pixels takes 20 bytes: four bounds of 4 bytes each, then layer and frame
    // at 2 each.
    EXPECT_EQ(hf::encodePayload(P::BoundingBox {delta(0, 0, 0, 0, 0), delta(0, 0, 0, 0, 0)}).size(), 40u);
    Bytes one;
    hf::writeBoundingBoxDelta(delta(1, 1, 3, 2, 0), one);
    // 3 x 2 pixels of 4 bytes make the 24 that follow the fixed part.
    EXPECT_EQ(one.size(), 20u + 24u);
    // Two empty lists leave just their two counts of 2 bytes.
    EXPECT_EQ(hf::encodePayload(P::TiledDeltas {}), (Bytes {0, 0, 0, 0}));
    // A layer index of 2 bytes and two lengths of 4, with no pixels behind them.
    EXPECT_EQ(hf::encodePayload(P::FullBuffer {}).size(), 10u);
    // A layer index of 2 bytes and four doubles of 8: 2 + 32 = 34.
    EXPECT_EQ(hf::encodePayload(P::Offset {1, {0.1, 0.2}, {0.3, 0.4}}).size(), 34u);

    const auto bothAbsent = hf::encodePayload(P::SelectionChange {});
    EXPECT_EQ(std::string(bothAbsent.begin(), bothAbsent.end()), "{}");
    const auto newOnly = hf::encodePayload(P::SelectionChange {std::nullopt, selection(false)});
    const std::string text(newOnly.begin(), newOnly.end());
    EXPECT_EQ(text.find("\"old\""), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(text.rfind("{\"new\":", 0), 0u) << text;
    auto back = hf::decodePayload(P::selectionType, bothAbsent);
    EXPECT_FALSE(back.get<P::SelectionChange>()->oldSelection);
    EXPECT_FALSE(back.get<P::SelectionChange>()->newSelection);

    // Any bytes under type 0 are a no-op; trailing bytes after a layout are ignored.
    EXPECT_TRUE(hf::decodePayload(P::noOpType, Bytes {1, 2, 3}).is<P::NoOp>());
    Bytes offsetBytes = hf::encodePayload(P::Offset {1, {0.1, 0.2}, {0.3, 0.4}});
    offsetBytes.push_back(9);
    EXPECT_TRUE(hf::decodePayload(P::offsetType, offsetBytes).is<P::Offset>());
}

// A pixel step whose cel grew carries the growth after its deltas, under a
// type of its own; the plain type reads without one. A growth cut short, or
// with a side no document has, is refused.
TEST(HistoryFileFormat, APixelStepsCelGrowthRoundTripsAndEarlierPayloadsReadWithoutOne)
{
    using P = HistoryPayload;
    // The cel stood at x 17 and was 32 wide; growing left to x 0 makes it 17 + 32 = 49 wide with
    // its right edge in place.
    const CelGrowth growth {1, 2, {17, -3.5, 32, 32, 32, 32}, {0, -3.5, 49, 32, 49, 32}};
    for (const P& plain : {P(P::BoundingBox {delta(1, 1, 3, 2, 0), delta(1, 1, 3, 2, 7)}),
             P(P::TiledDeltas {{delta(0, 0, 2, 2, 1)}, {delta(0, 0, 2, 2, 5)}})}) {
        SCOPED_TRACE(historyPayloadKindName(plain));
        const P grown = plain.withCelGrowth(growth);
        // The separate type is needed because trailing bytes are ignored: under the plain type a
        // growth would be dropped without notice.
        EXPECT_NE(grown.entryType(), plain.entryType());
        const Bytes without = hf::encodePayload(plain);
        const Bytes with = hf::encodePayload(grown);
        // Layer and frame take 4 bytes, and each of the two states takes two doubles and four
        // sides of 4 bytes, 32 in all: 4 + 2 * 32 = 68.
        ASSERT_EQ(with.size(), without.size() + 68u);
        EXPECT_TRUE(std::equal(without.begin(), without.end(), with.begin()));
        const P back = hf::decodePayload(grown.entryType(), with);
        ASSERT_NE(back.celGrowth(), nullptr);
        EXPECT_EQ(*back.celGrowth(), growth);
        // Writing the decoded payload again must give the same bytes, so nothing was lost that the
        // comparison above might overlook.
        EXPECT_EQ(hf::encodePayload(back), with);
        EXPECT_EQ(hf::decodePayload(plain.entryType(), without).celGrowth(), nullptr);

        Bytes cut(with.begin(), with.end() - 1);
        EXPECT_EQ(readError([&] { hf::decodePayload(grown.entryType(), cut); }).kind(),
            HistoryFileError::Kind::invalidFormat);
        // No growth at all under the type that promises one is refused just like a cut one.
        EXPECT_EQ(readError([&] { hf::decodePayload(grown.entryType(), without); }).kind(),
            HistoryFileError::Kind::invalidFormat);
        Bytes noSide = with;
        // The last 16 bytes are the four sides after the step, so the first 4 of them are the
        // width; zero is not allowed there.
        std::fill(noSide.end() - 16, noSide.end() - 12, 0); // the width after
        EXPECT_EQ(readError([&] { hf::decodePayload(grown.entryType(), noSide); }).kind(),
            HistoryFileError::Kind::invalidFormat);
    }
}

// A cel the step made carries its id after the growth, so that a redo
// rebuilt from the file makes the same cel; a growth of an earlier version
// ends without one and reads with none.
TEST(HistoryFileFormat, AMadeCelsIdFollowsItsGrowthAndEarlierGrowthsReadWithoutOne)
{
    using P = HistoryPayload;
    // Sides of 0 x 0 before the step say that the cel did not exist yet. That, and not the id
    // alone, is what makes it a made cel.
    CelGrowth made {0, 1, {0, 0, 0, 0, 8, 8}, {0, 0, 8, 8, 8, 8}};
    const P plain(P::BoundingBox {delta(1, 1, 3, 2, 0), delta(1, 1, 3, 2, 7)});
    const Bytes earlier = hf::encodePayload(plain.withCelGrowth(made));
    made.madeCelID = Uuid::random();
    const P grown = plain.withCelGrowth(made);
    const Bytes with = hf::encodePayload(grown);
    // The id adds its 16 bytes at the very end, so the part before it stays as earlier growths
    // were written.
    ASSERT_EQ(with.size(), earlier.size() + 16u);
    EXPECT_TRUE(std::equal(earlier.begin(), earlier.end(), with.begin()));
    const P back = hf::decodePayload(grown.entryType(), with);
    ASSERT_NE(back.celGrowth(), nullptr);
    EXPECT_EQ(*back.celGrowth(), made);
    EXPECT_EQ(hf::encodePayload(back), with);
    const P old = hf::decodePayload(grown.entryType(), earlier);
    ASSERT_NE(old.celGrowth(), nullptr);
    EXPECT_FALSE(old.celGrowth()->madeCelID);
    // A cel that grew was there before: it has no id to carry.
    CelGrowth grew {0, 1, {0, 0, 4, 4, 8, 8}, {0, 0, 8, 8, 8, 8}, Uuid::random()};
    // An id is set here, but the cel was 4 x 4 before the step, so the writer leaves the id out
    // and the size does not change.
    EXPECT_EQ(hf::encodePayload(plain.withCelGrowth(grew)).size(), earlier.size());
}

TEST(HistoryFileFormat, StreamErrorsCarryTheirMessages)
{
    using K = HistoryFileError::Kind;
    struct Case {
        const char* name;
        Bytes bytes;
        K kind;
        const char* message;
    };
    // The cases also fix the order of the checks: fewer than six bytes fail on length before the
    // magic counts, and a foreign version is reported from six bytes, before a header is looked
    // for.
    const Case cases[] = {
        {"five bytes, even with the magic", {'I', 'X', 'H', 'S', 0}, K::invalidFormat, "Invalid history file format"},
        {"version 2 without a header", {'I', 'X', 'H', 'S', 0, 2}, K::unsupportedVersion,
            "Unsupported history file version 2"},
        {"other magic", {'P', 'K', 3, 4, 0, 1, 0, 0, 0, 0}, K::invalidMagic, "Not an Ferno history file"},
        {"no header length", {'I', 'X', 'H', 'S', 0, 1, 0, 0}, K::invalidFormat, "Invalid history file format"},
        {"header length past the end", {'I', 'X', 'H', 'S', 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, K::invalidFormat,
            "Invalid history file format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto e = readError([&] { hf::decode(c.bytes); });
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_STREQ(e.what(), c.message);
    }
    // The version found travels with the error as a number, apart from the message.
    EXPECT_EQ(readError([] { hf::decode(Bytes {'I', 'X', 'H', 'S', 0, 2}); }).value(), 2u);
    EXPECT_STREQ(HistoryFileError::incompatibleDocument().what(), "History file is incompatible with this document");
}

// Every stream carries a check of its header and of each record: a
// changed header fails the read as damaged; a changed, missing or added
// record is damaged, the others whole. Without the checks (an earlier
// version's stream) the same changes read by the records' own rules.
TEST(HistoryFileFormat, ChecksTellDamagedRecordsAndFailADamagedHeader)
{
    const auto e = entry(HistoryPayload::BoundingBox {delta(0, 0, 1, 1, 1), delta(0, 0, 1, 1, 2)});
    const Bytes stream = hf::encode(header(3), {e, e, e});
    const auto whole = hf::decode(stream);
    EXPECT_TRUE(whole.checked);
    EXPECT_TRUE(whole.damaged.empty());
    const std::size_t first = firstRecordOffset(stream);
    // The three records are copies of one entry and equally long, so a third of the bytes after
    // the header is one record.
    const std::size_t record = (stream.size() - first) / 3;

    // A letter of the second record's name: still a record, no longer the one written.
    Bytes changed = stream;
    // Byte 30 of the record is the last letter of the name, which fills bytes 19 to 30: 'e', 0x65,
    // turns into 'u', 0x75. The name is still valid text, so only the check can notice.
    changed[first + record + 30] ^= 0x10;
    const auto read = hf::decode(changed);
    EXPECT_EQ(read.damaged, std::vector<std::size_t> {1});
    // A no-op takes the damaged record's place, so the steps after it keep their positions.
    EXPECT_TRUE(read.entries[1].payload.is<HistoryPayload::NoOp>());
    EXPECT_TRUE(read.entries[2].payload.is<HistoryPayload::BoundingBox>());
    EXPECT_TRUE(hf::decode(test::withoutChecks(changed)).damaged.empty());

    // The second record's type byte turned into a base snapshot's: it holds
    // none of ours, so it is a damaged step, not a snapshot to leave out
    // (which would take the step out of the middle without a word).
    Bytes retyped = stream;
    ASSERT_EQ(retyped[first + record], HistoryPayload::boundingBoxType);
    // The type is the first byte of a record.
    retyped[first + record] = HistoryPayload::baseSnapshotType;
    const auto asStep = hf::decode(retyped);
    EXPECT_EQ(asStep.entries.size(), 3u);
    EXPECT_EQ(asStep.damaged, std::vector<std::size_t> {1});
    // And the other way: a base snapshot's type byte damaged is still the
    // snapshot, left out, not a damaged step of its own.
    const Bytes one = hf::encode(header(1), {e});
    // A stream of one entry has only that entry after its header, which gives the record's length
    // and so the place of the snapshot behind it.
    const std::size_t stepLength = one.size() - firstRecordOffset(one);
    const auto snapshot = entry(HistoryPayload::BaseSnapshot {{1, 2, 3}});
    Bytes withSnapshot = hf::encode(header(3), {e, snapshot, e});
    const std::size_t at = firstRecordOffset(withSnapshot) + stepLength;
    ASSERT_EQ(withSnapshot[at], HistoryPayload::baseSnapshotType);
    withSnapshot[at] = 0xFE;
    const auto snapshotLeftOut = hf::decode(withSnapshot);
    // Three records went in and two steps come out, although the byte that names the snapshot's
    // type is wrong: the reader knows it by other means than that byte.
    EXPECT_EQ(snapshotLeftOut.entries.size(), 2u);
    EXPECT_TRUE(snapshotLeftOut.damaged.empty());

    const Bytes cut(stream.begin(), stream.begin() + std::ptrdiff_t(first + record));
    EXPECT_EQ(hf::decode(cut).entries.size(), 3u);
    // Only record 0 is left, yet the two missing ones still come back as damaged steps, so the
    // loss is visible.
    EXPECT_EQ(hf::decode(cut).damaged, (std::vector<std::size_t> {1, 2}));
    Bytes added = stream;
    added.insert(added.end(), stream.begin() + std::ptrdiff_t(first), stream.begin() + std::ptrdiff_t(first + record));
    // The added record is an intact copy of the first, but the header holds no check for a fourth
    // one, so it counts as damaged.
    EXPECT_EQ(hf::decode(added).damaged, std::vector<std::size_t> {3});

    // Rewrites the header's JSON with another index while the check in it stays as it was. There
    // is no damaged header to carry on with, so the whole read fails.
    const Bytes moved = test::withHeaderJson(stream, [](Json& h) { h["currentIndex"] = 1; });
    const auto error = readError([&] { hf::decode(moved); });
    EXPECT_EQ(error.kind(), HistoryFileError::Kind::invalidFormat);
    EXPECT_STREQ(error.what(), "History file is damaged: its bytes are not those that were written");
    // Without its checks the same header is accepted, changed index included.
    EXPECT_EQ(hf::decode(test::withoutChecks(moved)).header.currentIndex, 1);
}

TEST(HistoryFileFormat, UnknownEntryTypeIsReportedInLowerCaseHex)
{
    for (auto [type, message] : {std::pair<std::uint8_t, const char*> {0x0D, "Unknown history entry type 0xd"},
             {0xAB, "Unknown history entry type 0xab"}}) {
        // The stream has no checks; with them a changed type byte would be reported as a damaged
        // step and not raise this error. The number is printed without padding, so 0x0D reads 0xd.
        Bytes stream = oneEntryStream(entry(HistoryPayload::NoOp {}));
        stream[firstRecordOffset(stream)] = type;
        const auto e = readError([&] { hf::decode(stream); });
        EXPECT_EQ(e.kind(), HistoryFileError::Kind::unknownEntryType);
        EXPECT_EQ(e.value(), type);
        EXPECT_STREQ(e.what(), message);
    }
}

TEST(HistoryFileFormat, ARecordCutAnywhereIsInvalid)
{
    const Bytes stream
        = oneEntryStream(entry(HistoryPayload::BoundingBox {delta(0, 0, 4, 4, 1), delta(0, 0, 4, 4, 2)}));
    const std::size_t start = firstRecordOffset(stream);
    // Starts one byte into the record, because a stream cut right at its start is a valid one
    // without records.
    for (std::size_t size = start + 1; size < stream.size(); ++size) {
        SCOPED_TRACE(size);
        const Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(size));
        try {
            hf::decode(cut);
            ADD_FAILURE() << "read a cut stream";
        } catch (const HistoryFileError& e) {
            EXPECT_EQ(e.kind(), HistoryFileError::Kind::invalidFormat);
        }
    }
}

TEST(HistoryFileFormat, HostilePayloadSizesAreInvalid)
{
    // Builds the 20 fixed bytes of a delta: x and y of 0, the two sides with the highest byte
    // first, then layer and frame of 0. The cast to unsigned turns -1 into four bytes of 0xFF.
    auto head = [](std::int32_t w, std::int32_t h) {
        Bytes b;
        for (std::int32_t v : {0, 0, w, h})
            for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(std::uint32_t(v) >> s));
        b.insert(b.end(), {0, 0, 0, 0});
        return b;
    };
    struct Case {
        const char* name;
        std::uint8_t type;
        Bytes bytes;
    };
    // Each case slips past some simpler test. Sides of -2 and -2 have the harmless product 4, so
    // the signs must be looked at one by one. Two sides of 0x7FFFFFFF come to more bytes than a
    // signed 64-bit number holds. A 100 x 100 delta claims 40000 bytes with none behind it, and an
    // offset of 33 bytes is one short of 34.
    const Case cases[] = {
        {"bounding box of 19 bytes", HistoryPayload::boundingBoxType, Bytes(19, 0)},
        {"width -1, height 4", HistoryPayload::boundingBoxType, head(-1, 4)},
        {"two negative sides", HistoryPayload::boundingBoxType, head(-2, -2)},
        {"sides whose product overflows", HistoryPayload::boundingBoxType, head(0x7FFFFFFF, 0x7FFFFFFF)},
        {"pixels past the end", HistoryPayload::boundingBoxType, head(100, 100)},
        {"more deltas than bytes", HistoryPayload::tiledDeltasType, Bytes {0xFF, 0xFF, 0, 0}},
        {"full buffer length past the end", HistoryPayload::fullBufferType, Bytes {0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 1}},
        {"full buffer without its second length", HistoryPayload::fullBufferType, Bytes {0, 1, 0, 0, 0, 0}},
        {"offset of 33 bytes", HistoryPayload::offsetType, Bytes(33, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto e = readError([&] { hf::decodePayload(c.type, c.bytes); });
        EXPECT_EQ(e.kind(), HistoryFileError::Kind::invalidFormat);
    }
    // Payloads stored as JSON fail with the parser's own error, so a caller has to expect both
    // exception types.
    EXPECT_THROW(hf::decodePayload(HistoryPayload::selectionType, Bytes {'[', '1'}), JsonError);
    EXPECT_THROW(hf::decodePayload(HistoryPayload::tilemapType, Bytes {'{', '}'}), JsonError);
}

TEST(HistoryFileFormat, AnnouncedCountIsNotTrusted)
{
    // A header announcing far more entries than the file holds still reads
    // what is there, and reserves nothing from the count.
    const auto e = entry(HistoryPayload::NoOp {});
    for (std::int64_t announced : {std::int64_t(0), std::int64_t(-5), std::int64_t(1) << 60}) {
        const auto decoded = hf::decode(hf::encode(header(announced), {e, e}));
        EXPECT_EQ(decoded.entries.size(), 2u);
        // The count is handed back as it was announced and not corrected to the two entries found.
        EXPECT_EQ(decoded.header.entryCount, announced);
    }
}

TEST(HistoryFileFormat, ValuesThatDoNotFitTheirFieldsFailTheWrite)
{
    using P = HistoryPayload;
    struct Case {
        const char* name;
        SerializableHistoryEntry entry;
    };
    auto named = [](std::string name) { return entry(P::NoOp {}, std::move(name)); };
    auto withKey = [] {
        auto e = entry(P::NoOp {});
        // Lengths of names and keys have 2 bytes, so 65536 is the first that does not fit.
        e.coalescingKey = std::string(65536, 'k');
        return e;
    };
    auto before1970 = [] {
        auto e = entry(P::NoOp {});
        e.timestamp = Date::fromUnix(-1);
        return e;
    };
    auto badDelta = delta(0, 0, 2, 2, 0);
    // A 2 x 2 delta needs 16 bytes and now has 15; written like that, its reader would take a byte
    // of whatever follows as a pixel.
    badDelta.pixels.pop_back();
    // Most cases sit just past a limit: an x of 2147483648 is one more than Int32 holds, and frame
    // 65536 is one more than 2 bytes hold. They must fail and not wrap, or the step would come
    // back aimed at another place.
    const Case cases[] = {
        {"name over 65535 bytes", named(std::string(65536, 'n'))},
        {"key over 65535 bytes", withKey()},
        {"timestamp before 1970", before1970()},
        {"bounds past Int32", entry(P::BoundingBox {delta(std::int64_t(1) << 31, 0, 0, 0, 0), delta(0, 0, 0, 0, 0)})},
        {"negative layer index", entry(P::BoundingBox {delta(0, 0, 0, 0, 0, -1), delta(0, 0, 0, 0, 0)})},
        {"frame index past 65535", entry(P::BoundingBox {delta(0, 0, 0, 0, 0, 0, 65536), delta(0, 0, 0, 0, 0)})},
        {"delta pixels of the wrong length", entry(P::BoundingBox {badDelta, badDelta})},
        {"full-buffer layer past 65535", entry(P::FullBuffer {70000, {}, {}})},
        {"offset layer -1", entry(P::Offset {-1, {}, {}})},
        {"offset to infinity", entry(P::Offset {0, {}, {std::numeric_limits<double>::infinity(), 0}})},
        {"offset to no number", entry(P::Offset {0, {std::nan(""), 0}, {}})},
        {"offset past what a cel may hold", entry(P::Offset {0, {}, {0, double(maxCelPosition) * 2}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Encoding appends to what the caller already has, so the buffer starts with bytes that a
        // failed write must leave alone.
        Bytes out {1, 2, 3};
        const auto e = readError([&] { hf::encodeEntry(c.entry, out); });
        EXPECT_EQ(e.kind(), HistoryFileError::Kind::valueOutOfRange);
        EXPECT_EQ(out, (Bytes {1, 2, 3})); // nothing half-written
        // One bad entry fails the whole stream, even behind a good one.
        EXPECT_THROW(hf::encode(header(), {entry(P::NoOp {}), c.entry}), HistoryFileError);
    }
    // At most 65535 deltas in each list of a tiled payload.
    HistoryPayload::TiledDeltas many;
    // Empty deltas are enough, as the count alone is at stake: 65536 does not fit its 2 bytes, and
    // 65535 after the removal does.
    many.undo.resize(65536);
    Bytes out2;
    EXPECT_THROW(hf::encodeEntry(entry(many), out2), HistoryFileError);
    many.undo.pop_back();
    EXPECT_NO_THROW(hf::encodeEntry(entry(many), out2));

    // 65535 bytes is the most a name can hold, and it fits.
    Bytes out;
    EXPECT_NO_THROW(hf::encodeEntry(named(std::string(65535, 'n')), out));
}

namespace {

TEST(HistoryFileFormat, AStreamBeyondItsLimitsIsRefusedAsTooLarge)
{
    // Three rectangles of 4 x 4 pixels: 128 bytes charged each.
    const std::vector<SerializableHistoryEntry> three(
        3, entry(HistoryPayload::BoundingBox {delta(0, 0, 4, 4, 1), delta(0, 0, 4, 4, 9)}));
    // 4 x 4 pixels of 4 bytes are 64 a side and 128 a record, so the three records are charged 384
    // bytes.
    const Bytes stream = hf::encode(header(3), three);
    struct Case {
        const char* what;
        hf::ReadLimits limits;
        bool refused;
    };
    // Starts from the default limits and lets the case change what it needs, so a refused case
    // fails on a single limit.
    auto with = [](auto set) {
        hf::ReadLimits limits;
        set(limits);
        return limits;
    };
    // The limits are inclusive: a stream that meets all three exactly is read, and going over one
    // of them by a single unit refuses it.
    const Case cases[] = {
        {"no limits", {}, false},
        {"exactly what it holds", with([&](hf::ReadLimits& l) {
             l.maxEntries = 3;
             l.maxTotalPayloadBytes = 3 * 128;
             l.maxFileBytes = stream.size();
         }),
            false},
        {"one record too many", with([](hf::ReadLimits& l) { l.maxEntries = 2; }), true},
        {"payload bytes of all records", with([](hf::ReadLimits& l) { l.maxTotalPayloadBytes = 3 * 128 - 1; }), true},
        {"one byte of file too many", with([&](hf::ReadLimits& l) { l.maxFileBytes = stream.size() - 1; }), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.refused) {
            EXPECT_EQ(hf::decode(stream, c.limits).entries.size(), 3u);
            continue;
        }
        // The stream carries its checks, but going over a limit still fails the whole read and
        // does not mark steps as damaged.
        const auto e = readError([&] { hf::decode(stream, c.limits); });
        EXPECT_EQ(e.kind(), HistoryFileError::Kind::tooLarge);
        EXPECT_NE(std::string(e.what()).find("History file is too large"), std::string::npos);
    }
}

TEST(HistoryFileFormat, TilemapStepsAreHeldToWhatAChangeOfTheTilesetsCanBe)
{
    // One tilemap step whose tileset holds three empty 4096 x 4096 tiles on
    // each side: a few hundred bytes that once built and hashed every tile
    // before any bound looked at them.
    const auto stepWith = [](int tileSide, int pictureSide) {
        // The record is put together by hand so that the tiles can claim a size while holding no
        // pixel data; equal or different sides for tileset and tile are up to the caller.
        Json tileset = writeJson(Tileset::make("Ground", tileSide, tileSide));
        const Json empty = {{"width", pictureSide}, {"height", pictureSide}, {"tilesV2Indices", Json::array()},
            {"tilesV2Data", Json::array()}};
        for (int i = 0; i < 3; ++i) tileset["tiles"].push_back(empty);
        const Json side = {{"layerIndex", 0}, {"frameIndex", 0}, {"grid", Json::array({0})}, {"tileset", tileset}};
        const std::string json = dumpJson(Json {{"undo", side}, {"redo", side}});
        const Bytes payload = lzfse::encode(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
        // An empty stream gives the header, and with its checks taken out a record can be appended
        // without being taken for damage.
        Bytes stream = test::withoutChecks(hf::encode(header(1), {}));
        stream.push_back(HistoryPayload::tilemapType);
        const auto id = Uuid::random().bytes();
        stream.insert(stream.end(), id.begin(), id.end());
        // Two empty names of 2 length bytes each, category, priority, 2 bytes of key length and 8
        // of time: 4 + 2 + 2 + 8 = 16 zeros.
        stream.insert(stream.end(), 16, 0); // names, category, priority, key, time
        for (int shift : {24, 16, 8, 0}) stream.push_back(std::uint8_t(payload.size() >> shift));
        stream.insert(stream.end(), payload.begin(), payload.end());
        return stream;
    };

    // A tile of another size than its tileset's is no tile of it.
    EXPECT_EQ(readError([&] { hf::decode(stepWith(16, 4096)); }).kind(), HistoryFileError::Kind::invalidFormat);

    // Tiles of their tileset's size, more pixels than the document's
    // tilesets and a stroke on each step could ever hold.
    Artwork artwork = Artwork::make(64, 64);
    const Bytes huge = stepWith(4096, 4096);
    // These limits come from a 64 x 64 document, so they are far below what the tiles claim.
    const auto e = readError([&] { hf::decode(huge, SavedHistory::readLimits(artwork, 100)); });
    EXPECT_EQ(e.kind(), HistoryFileError::Kind::tooLarge);
    EXPECT_NE(std::string(e.what()).find("tile pixels"), std::string::npos) << e.what();
    hf::ReadLimits lowered;
    // Tile 0 and the three others, 4096 x 4096 each.
    lowered.maxTilePixels = 4 * 4096 * 4096 - 1;
    EXPECT_EQ(readError([&] { hf::decode(huge, lowered); }).kind(), HistoryFileError::Kind::tooLarge);
    // 4 x 16777216 = 67108864 pixels are just enough although both sides of the step hold the
    // tiles; one pixel less was refused above.
    lowered.maxTilePixels = 4 * 4096 * 4096;
    EXPECT_EQ(hf::decode(huge, lowered).entries.size(), 1u);

    // A real step of the document's own tileset reads within its limits.
    artwork.tilesets.push_back(tilesetWithTiles());
    // Taken after the tileset was added, since adding another could move the list and leave the
    // reference dangling. The limits below are worked out from the artwork that now holds it.
    const Tileset& tileset = artwork.tilesets.back();
    const Bytes real = hf::encode(header(1),
        {entry(HistoryPayload::Tilemap {
            TilemapMutationDelta {0, 0, {0, 1}, tileset}, TilemapMutationDelta {0, 0, {1, 2}, tileset}})});
    EXPECT_EQ(hf::decode(real, SavedHistory::readLimits(artwork, 100)).entries.size(), 1u);
}

// The steps of a history may hold pictures larger than the document they
// end on (a canvas scaled down, a layer deleted): the stream says how large
// its largest payload is, and its reader makes room for it, within memory.
TEST(HistoryFileFormat, StepsOfLargerStatesThanTheDocumentReadWithinMemory)
{
    // The whole cel of a 512 x 512 state, in a document now 8 x 8.
    const Artwork now = Artwork::make(8, 8);
    // 512 x 512 x 4 = 1048576 bytes, and the step holds this twice, as old and as new pixels: 2
    // MiB, far more than an 8 x 8 document would lead a reader to expect.
    std::vector<std::uint8_t> pixels(std::size_t(512) * 512 * 4);
    // The bytes vary with their position, so a blank or shifted read would not compare equal
    // below.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 2654435761u >> 13);
    const Bytes stream = hf::encode(header(2),
        {entry(HistoryPayload::FullBuffer {0, pixels, pixels, 0}), entry(HistoryPayload::FullBuffer {0, {}, {}, 0})});
    const auto read = hf::decode(stream, SavedHistory::readLimits(now, 100, std::uint64_t(1) << 30));
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].payload.get<HistoryPayload::FullBuffer>()->newPixels, pixels);

    // No further than memory lets it, nor past the caps without the room:
    // the large step does not read (a checked stream reads it as damaged).
    const auto notRead = [&](const hf::ReadLimits& limits) {
        // Either outcome counts as not read: step 0 listed as damaged, or the whole read failing
        // with an exception.
        try {
            const auto file = hf::decode(stream, limits);
            return std::find(file.damaged.begin(), file.damaged.end(), std::size_t(0)) != file.damaged.end();
        } catch (const std::exception&) {
            return true;
        }
    };
    // 3 << 19 is 1572864 bytes, or 1.5 MiB, which is less than the 2 MiB of the large step.
    EXPECT_TRUE(notRead(SavedHistory::readLimits(now, 100, std::uint64_t(3) << 19)));
    hf::ReadLimits unstated = SavedHistory::readLimits(now, 100, std::uint64_t(1) << 30);
    // The same memory as in the read that worked, but no allowance for the size the stream states,
    // so only the caps taken from the small document are left.
    unstated.maxStatedPayloadBytes = 0;
    EXPECT_TRUE(notRead(unstated));
}

} // namespace
