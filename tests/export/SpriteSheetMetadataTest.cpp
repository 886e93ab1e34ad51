/*
 * Exports small animations as sprite sheets and checks the metadata record and its JSON text: tags
 * made from cycles, slices scaled to sheet pixels, and the order and escaping of the written
 * members. Records come from exportSpriteSheet, or from makeSliceMeta for a single slice, and
 * spriteSheetMetadataText turns them into text. The last test closes the circle by parsing that
 * text and comparing the record with the one written, in both the hash and the array form.
 */
#include "export/SpriteSheetExport.h"
#include "export/SpriteSheetMetadata.h"

#include "export/ExportFixtures.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::ExportEngine;
using namespace ferno::exporttest;

namespace {

// The JSON switch is on because the tests read the metadata in the export's result.
SpriteSheetExportConfig jsonConfig(SpriteSheetExportConfig::JSONFormat format, bool tags)
{
    SpriteSheetExportConfig c;
    c.layout = SpriteSheetExportConfig::SheetLayout::horizontal;
    c.exportJSON = true;
    c.jsonFormat = format;
    c.includeTags = tags;
    return c;
}

// Both ends of the range belong to the cycle: 0 to 11 covers twelve frames.
Cycle cycle(std::string name, std::int64_t from, std::int64_t to, LoopMode mode)
{
    Cycle c;
    c.name = std::move(name);
    c.frameRange = {from, to};
    c.loopMode = mode;
    return c;
}

} // namespace

TEST(SpriteSheetMetadataTest, TagsFollowCyclesOnlyWhenAsked)
{
    Artwork a = animation(4, 4, std::vector<std::int64_t>(6, 100));
    // The cycle "run" ends at 9 although the animation stops at frame 5; the tag is expected to
    // pass the range on unclipped. A cycle played once has no direction word of its own and comes
    // out as "forward".
    a.cycles = {cycle("walk", 2, 5, LoopMode::pingPong), cycle("idle", 0, 1, LoopMode::once),
        cycle("back", 1, 3, LoopMode::reverse), cycle("run", 0, 9, LoopMode::forward)};
    const auto r = exportSpriteSheet(a, jsonConfig(SpriteSheetExportConfig::JSONFormat::array, true), "sprite");
    ASSERT_TRUE(r && r->metadata && r->metadata->meta.frameTags);
    const std::vector<SpriteSheetMetadata::FrameTag> want = {
        {"walk", 2, 5, "pingpong"}, {"idle", 0, 1, "forward"}, {"back", 1, 3, "reverse"}, {"run", 0, 9, "forward"}};
    EXPECT_EQ(*r->metadata->meta.frameTags, want);
    EXPECT_FALSE(r->metadata->meta.slices);

    const auto off = exportSpriteSheet(a, jsonConfig(SpriteSheetExportConfig::JSONFormat::array, false), "sprite");
    EXPECT_EQ(spriteSheetMetadataText(*off->metadata).find("frameTags"), std::string::npos);
    // With tags asked for but no cycles, the member is left out altogether, not written as an
    // empty list.
    a.cycles.clear();
    const auto none = exportSpriteSheet(a, jsonConfig(SpriteSheetExportConfig::JSONFormat::array, true), "sprite");
    EXPECT_EQ(spriteSheetMetadataText(*none->metadata).find("frameTags"), std::string::npos);
}

TEST(SpriteSheetMetadataTest, SlicesAreScaledAndColouredAsHex)
{
    Slice s;
    s.name = "hit/box";
    s.color = {255, 0, 16, 255};
    s.bounds = Rect {{1.7, 2.2}, {3.9, 4.0}};
    // Values are cut to whole pixels before they are scaled: 1.7 becomes 1, then 2, and 3.9
    // becomes 3, then 6. Scaling first would give 3 and 7.
    auto m = makeSliceMeta(s, 2);
    EXPECT_EQ(m.color, "#ff0010ff");
    ASSERT_EQ(m.keys.size(), 1u);
    EXPECT_EQ(m.keys[0].bounds, (SpriteSheetMetadata::Rect {2, 4, 6, 8}));
    EXPECT_FALSE(m.keys[0].pivot);
    EXPECT_FALSE(m.keys[0].center);
    // An absent pivot or centre leaves no member behind, not even a null.
    const std::string bare = dumpJson(writeJson(SpriteSheetMetadata {std::vector<SpriteSheetMetadata::FrameEntry> {},
        {.slices = std::vector {m}}}));
    EXPECT_NE(bare.find(R"("keys":[{"frame":0,"bounds":{"x":2,"y":4,"w":6,"h":8}}])"), std::string::npos) << bare;

    // A rectangle of negative size is normalised; pivot and centre are scaled too.
    s.bounds = Rect {{5, 5}, {-3, -2.5}};
    s.pivot = Point {1.9, -1.5};
    s.center = Rect {{1, 1}, {2, 2}};
    // The bounds run from 2 to 5 and from 2.5 to 5, so the origin is (2, 2.5) and the size 3 x
    // 2.5; cut and tripled that is 6, 6, 9, 6. Cutting goes towards zero: the pivot's -1.5 becomes
    // -1, then -3, where rounding down would give -6.
    m = makeSliceMeta(s, 3);
    EXPECT_EQ(m.keys[0].bounds, (SpriteSheetMetadata::Rect {6, 6, 9, 6}));
    EXPECT_EQ(m.keys[0].pivot, (SpriteSheetMetadata::Point {3, -3}));
    EXPECT_EQ(m.keys[0].center, (SpriteSheetMetadata::Rect {3, 3, 6, 6}));
}

TEST(SpriteSheetMetadataTest, FileTextSortsKeysEscapesSlashesAndReadsBack)
{
    // Twelve frames bring two-digit numbers into the names; the zero padding keeps name order
    // equal to frame order.
    Artwork a = animation(4, 4, std::vector<std::int64_t>(12, 100));
    Slice s;
    s.name = "a/b";
    s.color = {1, 2, 3, 4};
    s.bounds = Rect {{0, 0}, {2, 2}};
    a.slices = {s};
    a.cycles = {cycle("all", 0, 11, LoopMode::forward)};
    const auto r = exportSpriteSheet(a, jsonConfig(SpriteSheetExportConfig::JSONFormat::hash, true), "sprite");
    ASSERT_TRUE(r && r->metadata);
    // A copy, since the exporter leaves the image name empty and the test fills it in.
    SpriteSheetMetadata m = *r->metadata;
    EXPECT_FALSE(m.meta.image);
    m.meta.image = "out/sheet.png";
    const std::string text = spriteSheetMetadataText(m);

    // Members in name order, at every level, hash names included.
    const auto order = [&](std::initializer_list<const char*> keys) {
        std::size_t last = 0;
        for (const char* k : keys) {
            // Each search starts where the last key was found, so this proves relative order and
            // lets other members lie between. The quotes keep "frame" from matching "frames" or
            // "frameTags".
            const std::size_t at = text.find(std::string("\"") + k + "\"", last);
            ASSERT_NE(at, std::string::npos) << k;
            last = at;
        }
    };
    order({"frames", "sprite_000.png", "duration"});
    // In the hash form the name is the key, so the entry does not repeat it.
    EXPECT_EQ(text.find("\"filename\""), std::string::npos);
    order({"sprite_000.png", "duration", "frame", "h", "w", "x", "y", "rotated", "sourceSize", "spriteSourceSize",
        "trimmed", "sprite_001.png"});
    order({"sprite_010.png", "sprite_011.png", "meta", "app", "format", "frameTags", "direction", "from", "name", "to",
        "image", "scale", "size", "slices", "color", "keys", "bounds", "frame", "name", "version"});
    EXPECT_NE(text.find(R"("scale": "1")"), std::string::npos);
    EXPECT_NE(text.find(R"("image": "out\/sheet.png")"), std::string::npos);
    EXPECT_NE(text.find(R"("app": "https:\/\/ferno.app\/")"), std::string::npos);
    EXPECT_NE(text.find(R"("name": "a\/b")"), std::string::npos);
    EXPECT_NE(text.find("\n  \"meta\""), std::string::npos) << "indented, a member a line";

    // The text reads back to the same record.
    EXPECT_EQ(readJson<SpriteSheetMetadata>(parseJson(text)), m);
    const auto arrayForm = exportSpriteSheet(a, jsonConfig(SpriteSheetExportConfig::JSONFormat::array, false), "x");
    EXPECT_EQ(readJson<SpriteSheetMetadata>(parseJson(spriteSheetMetadataText(*arrayForm->metadata))),
        *arrayForm->metadata);

    // Neither form: the array form's error is the one reported.
    Json broken = writeJson(m);
    // An object is no array, and its one entry lacks the members a hash entry needs, so both
    // readings fail. The path must stop at "frames", where the array reading gives up.
    broken["frames"] = Json::object({{"sprite_000.png", Json::object({{"rotated", false}})}});
    try {
        readJson<SpriteSheetMetadata>(broken);
        ADD_FAILURE() << "read a frame list without frames";
    } catch (const JsonError& e) {
        EXPECT_EQ(e.path(), "frames");
    }
}
