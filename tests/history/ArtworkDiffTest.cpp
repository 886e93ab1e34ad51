// The undo data of structural steps: what it carries, that it gives each
// side back only onto the other, and that a reader of the earlier file
// version refuses a history that holds it.

#include "LastVersionPayloadReader.h"

#include "history/ArtworkDiff.h"
#include "history/HistoryByteIO.h"
#include "history/HistoryFileFormat.h"
#include "platform/compression/Lzfse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

using namespace ferno;

namespace {

using Form = artworkdiff::Form;

// 32 x 32, three layers painted in every one of `frames` frames.
Artwork animation(int frames)
{
    Artwork a = Artwork::make(32, 32);
    a.addLayer();
    a.addLayer();
    for (int f = 1; f < frames; ++f) a.insertFrame(f, 100);
    for (int f = 0; f < frames; ++f) {
        a.activeFrameIndex = f;
        for (int l = 0; l < 3; ++l)
            for (int x = 0; x < 32; ++x) a.setPixel(l, x, (f + 3 * l + x) % 32, {std::uint8_t(8 * f), 90, 200, 255});
    }
    a.activeFrameIndex = 0;
    return a;
}

std::string stored(const Artwork& a)
{
    return dumpJson(JsonCodec<Artwork>::write(a));
}

Json parsed(const std::vector<std::uint8_t>& bytes)
{
    return parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

TEST(ArtworkDiff, PicturesTheStepKeepsAreNamedNotCarried)
{
    const Artwork before = animation(12);
    struct Case {
        const char* name;
        std::function<void(Artwork&)> edit;
        std::size_t carried; // pictures in the table
    } cases[] = {
        {"a frame moved", [](Artwork& a) { std::rotate(a.frames.begin(), a.frames.begin() + 1, a.frames.begin() + 8); },
            0},
        {"a layer renamed", [](Artwork& a) { a.layers[1].name = "Ink"; }, 0},
        {"a layer deleted", [](Artwork& a) { a.deleteLayer(2); }, 12},
        {"a layer duplicated", [](Artwork& a) { a.duplicateLayer(0); }, 0},
        {"a label added", [](Artwork& a) { a.cycles.push_back(Cycle {}); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Artwork after = before;
        c.edit(after);
        for (const Form form : {Form::wholeRecords, Form::changedFields}) {
            const auto text = artworkdiff::make(before, after, form);
            ASSERT_TRUE(text);
            const Json diff = parsed(*text);
            const auto table = diff.find("pictures");
            EXPECT_EQ(table == diff.end() ? 0 : table->size(), c.carried);
            Artwork undone = after;
            ASSERT_TRUE(artworkdiff::apply(*text, true, undone));
            EXPECT_EQ(stored(undone), stored(before));
            Artwork redone = undone;
            ASSERT_TRUE(artworkdiff::apply(*text, false, redone));
            EXPECT_EQ(stored(redone), stored(after));
        }
    }
    // What a reorder costs beside the pictures of the document.
    Artwork moved = before;
    std::swap(moved.frames[2], moved.frames[9]);
    const auto full = artworkdiff::make(before, moved, Form::wholeRecords);
    const auto surgical = artworkdiff::make(before, moved, Form::changedFields);
    ASSERT_TRUE(full && surgical);
    EXPECT_LT(lzfse::encode(*full).size(), 1200u);
    EXPECT_LT(surgical->size(), 300u);
    EXPECT_FALSE(artworkdiff::make(before, before, Form::wholeRecords));
}

TEST(ArtworkDiff, AnIndexListGivenOrTakenAwayOverTheSamePixelsIsCarried)
{
    // A change to RGBA keeps each cel's pixels, shared, and takes away its
    // index list; a change to Indexed over colours already on the palette
    // gives one. Either way the step changes the pictures.
    Artwork plain = animation(2);
    plain.colorMode = ColorMode::rgba;
    Artwork indexed = plain;
    indexed.colorMode = ColorMode::indexed;
    for (Frame& f : indexed.frames)
        for (auto& [layer, cel] : f.traces) cel.image.setPixelIndices(std::vector<std::uint8_t>(32 * 32, 1));
    const std::pair<const char*, std::pair<const Artwork*, const Artwork*>> steps[]
        = {{"to RGBA", {&indexed, &plain}}, {"to Indexed", {&plain, &indexed}}};
    for (const auto& [name, sides] : steps)
        for (const Form form : {Form::wholeRecords, Form::changedFields}) {
            SCOPED_TRACE(name);
            const Artwork& before = *sides.first;
            const Artwork& after = *sides.second;
            const auto text = artworkdiff::make(before, after, form);
            ASSERT_TRUE(text);
            Artwork undone = after;
            ASSERT_TRUE(artworkdiff::apply(*text, true, undone));
            EXPECT_EQ(stored(undone), stored(before));
            Artwork redone = undone;
            ASSERT_TRUE(artworkdiff::apply(*text, false, redone));
            EXPECT_EQ(stored(redone), stored(after));
        }
}

TEST(ArtworkDiff, ASideGoesOnlyOntoTheOtherSidesState)
{
    const Artwork before = animation(3);
    Artwork after = before;
    after.duplicateLayer(1);
    after.deleteFrame(0);
    const auto text = artworkdiff::make(before, after, Form::changedFields);
    ASSERT_TRUE(text);

    struct Case {
        const char* name;
        std::function<void(Artwork&)> change; // of the artwork the undo runs on
    } cases[] = {
        {"the added layer gone", [](Artwork& a) { a.deleteLayer(2); }},
        {"a frame more", [](Artwork& a) { a.insertFrame(0, 100); }},
        {"a frame fewer", [](Artwork& a) { a.deleteFrame(1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Artwork target = after;
        c.change(target);
        const std::string was = stored(target);
        EXPECT_FALSE(artworkdiff::apply(*text, true, target));
        EXPECT_EQ(stored(target), was);
    }
    // What changed in the records it names since (a text layer's picture
    // drawn after its step, a name) does not stop the undo, as it does
    // not stop the live one: the side is written as the step left it.
    const std::function<void(Artwork&)> drifts[] = {
        [](Artwork& a) {
            a.setPixel(2, 0, 0, {1, 2, 3, 255});
        },
        [](Artwork& a) { a.layers[2].name = "Ink"; },
    };
    for (const auto& drift : drifts) {
        Artwork target = after;
        drift(target);
        EXPECT_TRUE(artworkdiff::apply(*text, true, target));
        EXPECT_EQ(stored(target), stored(before));
    }
    // The redo takes the copy's picture from the layer it copied, which
    // must still hold it.
    Artwork repainted = before;
    // In a frame the redo keeps.
    repainted.activeFrameIndex = 1;
    repainted.setPixel(1, 0, 1, {1, 2, 3, 255});
    repainted.activeFrameIndex = 0;
    const std::string was = stored(repainted);
    EXPECT_FALSE(artworkdiff::apply(*text, false, repainted));
    EXPECT_EQ(stored(repainted), was);

    std::vector<std::uint8_t> cut(text->begin(), text->begin() + std::ptrdiff_t(text->size() / 2));
    Artwork target = after;
    EXPECT_FALSE(artworkdiff::apply(cut, true, target));
    EXPECT_THROW(artworkdiff::checkShape(cut), JsonError);
}

// A picture the step leaves is named by what it holds, not by how it is
// held: another step's undo or the file may give it back tiled where it
// was flat (an emptied cel), and the side still goes on.
TEST(ArtworkDiff, APictureNamedByAnotherCelIsFoundThereInAnyForm)
{
    Artwork before = animation(2);
    const Uuid emptied = before.layers[2].id;
    for (Frame& frame : before.frames) frame.traces.at(emptied).image = PixelBuffer(32, 32);
    Artwork after = before;
    after.duplicateLayer(2);
    after.deleteFrame(1);
    // The same transparent pixels, held in a tile of bytes.
    const auto heldOtherwise = [&](Artwork& a) {
        for (Frame& frame : a.frames)
            for (auto& [layer, cel] : frame.traces)
                if (cel.image.nonEmptyTileCount() == 0)
                    cel.image = PixelBuffer::fromTiles(32, 32, {PixelTile::zeroed(32)});
    };
    const auto pictures = [](const Artwork& a) {
        std::vector<std::vector<std::uint8_t>> out;
        for (const Frame& frame : a.frames)
            for (const auto& [layer, cel] : frame.traces) {
                const auto px = cel.image.pixels();
                out.emplace_back(px.begin(), px.end());
            }
        return out;
    };
    for (const Form form : {Form::wholeRecords, Form::changedFields}) {
        const auto text = artworkdiff::make(before, after, form);
        ASSERT_TRUE(text);
        Artwork undone = after;
        heldOtherwise(undone);
        ASSERT_GT(undone.frames[0].traces.at(emptied).image.nonEmptyTileCount(),
            after.frames[0].traces.at(emptied).image.nonEmptyTileCount());
        ASSERT_TRUE(artworkdiff::apply(*text, true, undone));
        EXPECT_EQ(undone.layers.size(), before.layers.size());
        EXPECT_EQ(undone.frames.size(), before.frames.size());
        EXPECT_EQ(pictures(undone), pictures(before));
        Artwork redone = before;
        heldOtherwise(redone);
        ASSERT_TRUE(artworkdiff::apply(*text, false, redone));
        EXPECT_EQ(redone.layers.size(), after.layers.size());
        EXPECT_EQ(pictures(redone), pictures(after));
    }
}

// An index list lags its pixels while a stroke is folded in, and the file
// brings it into step: after reopening, the layer a duplicate copied may
// hold the same pixels under another list. The redo still finds the
// picture there, and the copy takes it as that layer now holds it.
TEST(ArtworkDiff, APictureNamedByAnotherCelIsFoundThereUnderAnotherIndexList)
{
    const auto withList = [](Artwork a, std::optional<std::uint8_t> entry) {
        for (Frame& f : a.frames)
            for (auto& [layer, cel] : f.traces)
                cel.image.setPixelIndices(
                    entry ? std::optional(std::vector<std::uint8_t>(32 * 32, *entry)) : std::nullopt);
        return a;
    };
    const std::optional<std::uint8_t> none;
    struct Case {
        const char* name;
        std::optional<std::uint8_t> live, now;
    } cases[] = {
        {"another list", 1, 2},
        {"the list taken away", 1, none},
        {"a list given", none, 1},
    };
    for (const auto& c : cases)
        for (const Form form : {Form::wholeRecords, Form::changedFields}) {
            SCOPED_TRACE(c.name);
            const Artwork before = withList(animation(2), c.live);
            Artwork after = before;
            after.duplicateLayer(1);
            const auto text = artworkdiff::make(before, after, form);
            ASSERT_TRUE(text);
            Artwork redone = withList(before, c.now);
            ASSERT_TRUE(artworkdiff::apply(*text, false, redone));
            EXPECT_EQ(stored(redone), stored(withList(after, c.now)));
        }
}

TEST(ArtworkDiff, AHistoryWithStructuralStepsIsRefusedByTheEarlierReaderAndReadBackByThisOne)
{
    const Artwork before = animation(2);
    Artwork after = before;
    after.addLayer();
    const auto payload = artworkdiff::payloadOf(before, after);
    ASSERT_TRUE(payload);
    SerializableHistoryEntry entry;
    entry.actionName = "Add Layer";
    entry.payload = *payload;
    const auto bytes = HistoryFileFormat::encode(HistoryFileFormat::Header {}, {entry});

    // The record's type byte follows the magic, version and header.
    std::size_t at = 6;
    const auto headerLength = historyio::readBig<std::uint32_t>(bytes, at);
    at += headerLength;
    ASSERT_LT(at, bytes.size());
    EXPECT_EQ(bytes[at], payload->entryType());
    // The earlier reader refuses the step rather than reading it as a
    // no-op, which would replay the steps around it onto the wrong layers.
    try {
        lastversion::decodePayload(bytes[at], HistoryFileFormat::encodePayload(*payload));
        ADD_FAILURE() << "the earlier reader read a structural step";
    } catch (const HistoryFileError& error) {
        EXPECT_EQ(error.kind(), HistoryFileError::Kind::unknownEntryType) << error.what();
    }

    const auto decoded = HistoryFileFormat::decode(bytes);
    ASSERT_EQ(decoded.entries.size(), 1u);
    const auto* change = decoded.entries[0].payload.get<HistoryPayload::ArtworkChange>();
    ASSERT_TRUE(change);
    Artwork undone = after;
    ASSERT_TRUE(artworkdiff::apply(change->json, true, undone));
    EXPECT_EQ(stored(undone), stored(before));
    EXPECT_THROW(
        HistoryFileFormat::decodePayload(HistoryPayload::artworkChangeType, std::vector<std::uint8_t> {'[', ']'}),
        HistoryFileError);
}

// A history is read once: each structural step's outline, found from any
// copy of its payload, counts and follows the structure as its text does.
TEST(ArtworkDiff, AHistoryReadKeepsTheOutlineOfEachStructuralStep)
{
    const Artwork before = animation(2);
    Artwork after = before;
    after.addLayer();
    after.insertFrame(1, 80);
    const auto payload = artworkdiff::payloadOf(before, after);
    ASSERT_TRUE(payload);
    SerializableHistoryEntry entry;
    entry.actionName = "Add Layer";
    entry.payload = *payload;
    const auto decoded = HistoryFileFormat::decode(HistoryFileFormat::encode(HistoryFileFormat::Header {}, {entry}));
    ASSERT_EQ(decoded.entries.size(), 1u);
    ASSERT_TRUE(decoded.outlines);
    const SerializableHistoryEntry copy = decoded.entries[0];
    const artworkdiff::Outline* outline = decoded.outlines->find(copy.payload);
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->counts().layers, 1);
    EXPECT_EQ(outline->counts().frames, 1);
    Artwork followed = after;
    outline->followStructure(true, followed);
    Artwork fromText = after;
    artworkdiff::followStructure(copy.payload.get<HistoryPayload::ArtworkChange>()->json, true, fromText);
    EXPECT_EQ(stored(followed), stored(fromText));
    EXPECT_EQ(followed.layers.size(), before.layers.size());
    EXPECT_EQ(followed.frames.size(), before.frames.size());
    // A payload the read did not make has none.
    EXPECT_FALSE(decoded.outlines->find(*payload));
}


// An outline builds the layer and frame records alone and walks past the
// cels and pictures, yet takes a text exactly where reading it whole does,
// and reads the same of it.
TEST(ArtworkDiff, AnOutlineTakesATextWhereTheWholeReadingDoes)
{
    const Artwork before = animation(3);
    Artwork after = before;
    after.deleteLayer(2);
    after.insertFrame(1, 80);
    const auto made = artworkdiff::make(before, after, Form::wholeRecords);
    ASSERT_TRUE(made);
    const std::string text(made->begin(), made->end());
    ASSERT_NE(text.find("\"pictures\""), std::string::npos);
    // Somewhere inside a picture's text.
    const auto dataAt = text.find("Data\":");
    ASSERT_NE(dataAt, std::string::npos);
    const std::size_t inPicture = text.find('"', dataAt + 6) + 10;
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        const auto at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return t.replace(at, from.size(), to);
    };
    const struct {
        const char* name;
        std::string text;
        bool shapeHolds;
    } cases[] = {
        {"as made", text, true},
        {"spaced out", replaced("{", " \n{ \t") + "\r\n", true},
        {"an escaped key", replaced("\"layers\":", "\"lay\\u0065rs\":"), true},
        {"a repeated key", text.substr(0, text.size() - 1) + ",\"layers\":{\"records\":[]}}", true},
        {"a control character in a picture", std::string(text).insert(inPicture, "\x01"), true},
        {"a byte that is no UTF-8 in a picture", std::string(text).insert(inPicture, "\xFF"), true},
        {"a picture cut short", text.substr(0, inPicture), true},
        {"text after the end", text + "x", true},
        {"cels not a list", replaced("\"cels\":[", "\"cels\":{},\"more\":["), false},
        {"no object", "[" + text + "]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes(c.text.begin(), c.text.end());
        std::optional<Json> whole;
        try {
            whole = parsed(bytes);
        } catch (const JsonError&) {
        }
        const bool takes = whole && c.shapeHolds;
        if (!takes) {
            EXPECT_THROW(artworkdiff::Outline::read(bytes), JsonError);
            continue;
        }
        artworkdiff::Outline outline;
        ASSERT_NO_THROW(outline = artworkdiff::Outline::read(bytes));
        const artworkdiff::Outline reference(*whole);
        EXPECT_EQ(outline.counts().layers, reference.counts().layers);
        EXPECT_EQ(outline.counts().frames, reference.counts().frames);
        for (const bool undo : {true, false}) {
            Artwork a = undo ? after : before;
            Artwork b = a;
            outline.followStructure(undo, a);
            reference.followStructure(undo, b);
            EXPECT_EQ(stored(a), stored(b));
        }
    }
}

} // namespace
