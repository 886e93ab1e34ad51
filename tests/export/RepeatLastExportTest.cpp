// The remembered last export: its stored JSON record, strict reading, and
// which records a replay makes again.

#include "export/RepeatLastExport.h"

#include "base/Json.h"
#include "settings/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

RepeatLastExport::Record sample(std::string mode = "Animation", std::string format = "GIF")
{
    RepeatLastExport::Record r;
    r.mode = std::move(mode);
    r.format = std::move(format);
    r.scale = 3;
    r.quality = 0.75;
    r.lossless = false;
    r.loop = false;
    r.speedMultiplier = 1.5;
    r.lastFrameHoldMs = 250;
    r.includeAudio = false;
    r.destinationBookmark = RepeatLastExport::bookmark("/tmp/out/walk.gif");
    return r;
}

TEST(RepeatLastExportRecord, StoredAsTenKeysWithTheBookmarkInBase64)
{
    const RepeatLastExport::Record r = sample();
    const Json json = parseJson(RepeatLastExport::encode(r));
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    // The comparison is ordered, so it fixes the sequence in which the keys are written as well as
    // their names. An unset playCount adds no key.
    EXPECT_EQ(keys,
        (std::vector<std::string> {"mode", "format", "scale", "quality", "lossless", "loop", "speedMultiplier",
            "lastFrameHoldMs", "includeAudio", "destinationBookmark"}));
    EXPECT_EQ(json["destinationBookmark"], "ZmVybm8tcGF0aDovdG1wL291dC93YWxrLmdpZg==");
    EXPECT_EQ(json["scale"], 3);
    EXPECT_EQ(RepeatLastExport::decode(RepeatLastExport::encode(r)), r);

    // One store passes through three states: empty, holding the record, and holding an integer
    // under the same key. Loading from the first and the last gives an empty result instead of
    // throwing.
    InMemoryDefaultsStore store;
    EXPECT_FALSE(RepeatLastExport::load(store));
    RepeatLastExport::store(store, r);
    EXPECT_EQ(RepeatLastExport::load(store), r);
    store.set(RepeatLastExport::recordKey, std::int64_t {7}); // not text
    EXPECT_FALSE(RepeatLastExport::load(store));
}

TEST(RepeatLastExportRecord, AnyMissingOrMistypedKeyRejectsTheWholeRecord)
{
    const Json good = parseJson(RepeatLastExport::encode(sample()));
    struct Case {
        const char* key;
        Json value; // null: the key is removed
    };
    // A JSON number is not enough by itself: 2.5 as scale and 1e12 as lastFrameHoldMs are numbers
    // and still rejected. Nor are values converted between types, so 1 does not pass for a
    // boolean.
    for (const Case& c : {Case {"includeAudio", nullptr}, Case {"mode", nullptr}, Case {"destinationBookmark", nullptr},
             Case {"scale", "3"}, Case {"scale", 2.5}, Case {"lossless", 1}, Case {"quality", "high"},
             Case {"lastFrameHoldMs", 1e12}, Case {"destinationBookmark", "not base64!"}, Case {"format", 4}}) {
        // Each case starts from a fresh copy of the good record, so exactly one key is wrong and a
        // rejection can be traced to it.
        Json bad = good;
        if (c.value.is_null())
            bad.erase(c.key);
        else
            bad[c.key] = c.value;
        EXPECT_FALSE(RepeatLastExport::decode(dumpJson(bad))) << c.key << " = " << c.value.dump();
    }
    Json extra = good;
    extra["comment"] = "kept for later";
    EXPECT_TRUE(RepeatLastExport::decode(dumpJson(extra))) << "unknown keys are ignored";
    // Empty text, broken JSON and valid JSON of the wrong shape must all come back as an empty
    // result; an exception from decode would fail the test.
    for (const char* text : {"", "{}", "[]", "null", "{\"mode\":", "\"Animation\""})
        EXPECT_FALSE(RepeatLastExport::decode(text)) << text;
}

TEST(RepeatLastExportRecord, ReplayTable)
{
    struct Case {
        const char* mode;
        const char* format;
        bool replayed;
    };
    // Mode and format are judged as a pair: WebP is replayed in both modes, PNG only as a Frame
    // and GIF only as an Animation. Names must match in case, so "gif" and "animation" give no
    // request.
    for (const Case& c : {Case {"Frame", "PNG", true}, Case {"Frame", "BMP", true}, Case {"Frame", "JPEG", true},
             Case {"Frame", "WebP", true}, Case {"Frame", "APNG", false}, Case {"Frame", "GIF", false},
             Case {"Frame", "MP4", false}, Case {"Animation", "APNG", true}, Case {"Animation", "GIF", true},
             Case {"Animation", "WebP", true}, Case {"Animation", "MP4", true}, Case {"Animation", "PNG", false},
             Case {"Animation", "JPEG", false}, Case {"Animation", "BMP", false}, Case {"Frames", "PNG", false},
             Case {"Sheet", "PNG", false}, Case {"Animation", "gif", false}, Case {"animation", "GIF", false}}) {
        const auto request = RepeatLastExport::replayRequest(sample(c.mode, c.format));
        EXPECT_EQ(request.has_value(), c.replayed) << c.mode << " " << c.format;
    }
    // The request keeps the bookmarked path as it is: the format is MP4, yet the destination still
    // ends in .gif.
    const auto request = RepeatLastExport::replayRequest(sample("Animation", "MP4"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->mode, ExportMode::animation);
    EXPECT_EQ(request->format, ExportFormat::mp4);
    EXPECT_EQ(request->scale, 3);
    EXPECT_EQ(request->quality, 0.75);
    EXPECT_FALSE(request->lossless);
    EXPECT_FALSE(request->loop);
    EXPECT_EQ(request->speedMultiplier, 1.5);
    EXPECT_EQ(request->lastFrameHoldMs, 250);
    EXPECT_FALSE(request->includeAudio);
    EXPECT_EQ(request->destination, "/tmp/out/walk.gif");
}

TEST(RepeatLastExportRecord, ACountedLoopIsReplayedWithItsCount)
{
    RepeatLastExport::Record r = sample();
    r.loop = true;
    r.playCount = 3;
    // With a count set, the record gains playCount on top of the ten keys that sample() alone
    // produces.
    const Json json = parseJson(RepeatLastExport::encode(r));
    EXPECT_EQ(json["playCount"], 3);
    EXPECT_EQ(RepeatLastExport::decode(RepeatLastExport::encode(r)), r);
    const auto request = RepeatLastExport::replayRequest(r);
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->loop);
    EXPECT_EQ(request->playCount, 3);

    // The count may be absent, but if it is present it must have the right type, or the whole
    // record is rejected.
    Json mistyped = json;
    mistyped["playCount"] = "3";
    EXPECT_FALSE(RepeatLastExport::decode(dumpJson(mistyped)));
    // Records written before the count was kept loop as they said.
    Json older = json;
    older.erase("playCount");
    const auto read = RepeatLastExport::decode(dumpJson(older));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->playCount);
}

TEST(RepeatLastExportRecord, OnlyATaggedAbsolutePathResolves)
{
    const auto bytes = [](std::string text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    EXPECT_EQ(RepeatLastExport::resolveBookmark(bytes("ferno-path:/a/b.png")), std::filesystem::path("/a/b.png"));
    // The explicit length 20 (11 for the tag, 4 for "/a/b", 1 for the null, 4 for ".png") keeps
    // the embedded null. Without it the string would end at "/a/b", an acceptable path, and the
    // case would test nothing.
    for (const std::string& text : std::initializer_list<std::string> {"/a/b.png", "ferno-path:", "ferno-path:a/b.png",
             "ferno-path:/a/../etc/b.png", "ferno-path:/a/", std::string("ferno-path:/a/b\0.png", 20),
             "file:///a/b.png"})
        EXPECT_FALSE(RepeatLastExport::resolveBookmark(bytes(text))) << text;
    // A relative destination is remembered absolute.
    const auto made = RepeatLastExport::resolveBookmark(RepeatLastExport::bookmark("out/./x.gif"));
    ASSERT_TRUE(made);
    // The full path depends on the directory the test runs in, so only its being absolute and its
    // file name are checked.
    EXPECT_TRUE(made->is_absolute());
    EXPECT_EQ(made->filename(), "x.gif");
}

} // namespace
} // namespace ferno
