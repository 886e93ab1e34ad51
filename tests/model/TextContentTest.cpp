/*
 * Checks how styled text keeps its characters and its table of runs in step, and how both travel
 * through JSON. Each character refers to a run by index, so merging or dropping runs has to
 * renumber the characters as well. One full JSON text serves as the base for the round trip, the
 * failure cases and the equality checks; the latter two alter copies of what it yields. Changing
 * that text therefore affects several tests at once, including the expected error paths.
 */
#include "model/TextContent.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// The two runs differ in their font alone, so telling them apart depends on comparing the font
// reference and not just the colour.
const TextRun runA {FontRef {"A", "aa"}, PixelColor {1, 2, 3, 255}};
const TextRun runB {FontRef {"B", "bb"}, PixelColor {1, 2, 3, 255}};

// Makes one "x" per id and does not check the ids against the runs, which lets the cases below
// build text with broken references.
TextContent withRuns(std::vector<TextRun> runs, std::vector<int> ids)
{
    TextContent t;
    t.runs = std::move(runs);
    for (int id : ids) t.content.push_back({"x", id});
    return t;
}

// Pulls out the run ids in text order, so that renumbering can be compared separately from the run
// table.
std::vector<int> runIds(const TextContent& t)
{
    std::vector<int> out;
    for (const auto& c : t.content) out.push_back(c.runId);
    return out;
}

TEST(TextContent, NormalizeRunsMergesDropsAndFallsBack)
{
    struct Case {
        const char* what;
        TextContent text;
        std::vector<TextRun> runs;
        std::vector<int> ids;
    };
    // In the first case the third run equals the first, so id 2 becomes 0 and the table shrinks to
    // two. An id that points at no run stays as it is while some other character uses a valid run;
    // when none does, the table becomes the fallback run alone and the id turns into 0.
    const Case cases[] = {
        {"equal runs merge, first kept", withRuns({runA, runB, runA}, {0, 1, 2}), {runA, runB}, {0, 1, 0}},
        {"unused run dropped", withRuns({runA, runB}, {0, 0}), {runA}, {0, 0}},
        {"renumbered after a drop", withRuns({runA, runB}, {1, 1}), {runB}, {0, 0}},
        {"out-of-range id kept", withRuns({runA}, {0, 5, -1}), {runA}, {0, 5, -1}},
        {"only a broken id: fallback run", withRuns({runA}, {5}), {TextContent::fallbackRun()}, {0}},
        {"empty text keeps no runs", withRuns({runA, runB}, {}), {}, {}},
    };
    for (const Case& c : cases) {
        // Normalizing works in place, so it runs on a copy and the case table stays const.
        TextContent t = c.text;
        t.normalizeRuns();
        EXPECT_EQ(t.runs, c.runs) << c.what;
        EXPECT_EQ(runIds(t), c.ids) << c.what;
    }
    EXPECT_EQ(TextContent::fallbackRun(), (TextRun {FontRef {"fallback", ""}, PixelColor {0, 0, 0, 255}}));
}

TEST(TextContent, RunIndexFindsOrAppends)
{
    // Differs from runA only in alpha, 254 against 255, so a lookup that skipped alpha would
    // return 0 instead of 2.
    const TextRun runC {FontRef {"A", "aa"}, PixelColor {1, 2, 3, 254}};
    TextContent t = withRuns({runA, runB, runC}, {});
    EXPECT_EQ(t.runIndex(runC), 2);
    EXPECT_EQ(t.runs.size(), 3u);
    // Only the checksum differs from runA: the same font name with another checksum is a new run,
    // appended at index 3.
    const TextRun other {FontRef {"A", "ab"}, PixelColor {1, 2, 3, 255}};
    EXPECT_EQ(t.runIndex(other), 3);
    EXPECT_EQ(t.runs.size(), 4u);
}

const std::string kFullText
    = R"({"runs":[{"fontRef":{"name":"Ferno5x7","checksum":"builtin"},"color":{"r":0,"g":0,"b":0,"a":255}},)"
      R"({"fontRef":{"name":"Pixel","checksum":"1a2b"},"color":{"r":9,"g":8,"b":7,"a":6}}],)"
      R"("content":[{"char":"H","runId":0},{"char":"é","runId":1},{"char":"\n","runId":0},)"
      R"({"char":"👍🏽","runId":1},{"char":"e\u0301","runId":0}],)"
      R"("fontSize":3,"letterSpacing":-1,"lineSpacing":2,"hAlign":"center","vAlign":"bottom",)"
      R"("boxMode":{"kind":"box","origin":{"x":-4,"y":5},"width":30,"height":12},"rotation":270,"tabWidthPx":8,)"
      R"("cachedRasterSnapshot":"iVBORw0KGgo="})";

TEST(TextContent, KeyedFormRoundTripsByteForByte)
{
    const TextContent t = readJson<TextContent>(parseJson(kFullText));
    ASSERT_EQ(t.content.size(), 5u);
    EXPECT_EQ(t.content[3].character, "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD") << "emoji with a skin tone is one character";
    EXPECT_EQ(t.content[4].character, "e\xCC\x81") << "letter with a combining accent is one character";
    // The literal is split before the "e" because e is a hex digit: joined up, it would be read as
    // part of the \xBD escape.
    EXPECT_EQ(t.plainText(), "H\xC3\xA9\n\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "e\xCC\x81");
    EXPECT_EQ(t.boxMode, BoxMode::box({-4, 5}, 30, 12));
    EXPECT_EQ(t.rotation, Rotation90::r270);
    EXPECT_EQ(t.hAlign, HAlign::center);
    EXPECT_EQ(t.vAlign, VAlign::bottom);
    EXPECT_EQ(t.cachedRasterSnapshot, (std::vector<std::uint8_t> {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    // The combining accent was escaped in the input; the writer puts it as UTF-8.
    std::string expected = kFullText;
    // The 6 is the length of the escape as typed, a backslash and u0301; two UTF-8 bytes take its
    // place.
    expected.replace(expected.find("\\u0301"), 6, "\xCC\x81");
    const std::string written = dumpJson(writeJson(t));
    EXPECT_EQ(written, expected);
    // The first output holds no escape any more, so from here on reading and writing must
    // reproduce the text exactly.
    EXPECT_EQ(dumpJson(writeJson(readJson<TextContent>(parseJson(written)))), written);
}

TEST(TextContent, PointFramesAndAbsentSnapshotsLeaveTheirKeysOut)
{
    TextContent t = withRuns({runA}, {0});
    t.boxMode = BoxMode::point({3, 4});
    t.boxMode.width = 99; // not part of a point frame
    const Json j = writeJson(t);
    EXPECT_FALSE(j.contains("cachedRasterSnapshot"));
    EXPECT_EQ(dumpJson(j["boxMode"]), R"({"kind":"point","origin":{"x":3,"y":4}})");
    // The width of 99 was never written, yet the value read back is equal, so comparing point
    // frames must leave the size out.
    EXPECT_EQ(readJson<TextContent>(j), t);

    Json withNull = j;
    withNull["cachedRasterSnapshot"] = nullptr;
    // A point frame ignores a stray size.
    withNull["boxMode"]["width"] = "ignored";
    // A null snapshot reads the same as an absent key, and the text in width raises no error
    // although it is not a number.
    EXPECT_EQ(readJson<TextContent>(withNull), t);
}

TEST(TextContent, ReadingFailsOnBadOrMissingValues)
{
    // Parsed once; each case damages its own copy, so no change leaks into the next case.
    const Json good = parseJson(kFullText);
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        // Begins with the path to the bad value, such as runs[1].color.r, so the cases also pin
        // down where the error is reported.
        const char* message;
    };
    const Case cases[] = {
        {"two letters", [](Json& j) { j["content"][0]["char"] = "ab"; },
            "content[0].char: Expected single-character string, got 2"},
        {"empty char", [](Json& j) { j["content"][0]["char"] = ""; },
            "content[0].char: Expected single-character string, got 0"},
        {"rotation 45", [](Json& j) { j["rotation"] = 45; }, "rotation: unknown rotation 45"},
        {"hAlign Left", [](Json& j) { j["hAlign"] = "Left"; }, "hAlign: unknown value \"Left\""},
        {"missing key", [](Json& j) { j.erase("tabWidthPx"); }, "tabWidthPx: required key is missing"},
        {"box without width", [](Json& j) { j["boxMode"].erase("width"); }, "boxMode.width: required key is missing"},
        {"font without checksum", [](Json& j) { j["runs"][0]["fontRef"].erase("checksum"); },
            "runs[0].fontRef.checksum: required key is missing"},
        {"channel out of range", [](Json& j) { j["runs"][1]["color"]["r"] = 256; }, "runs[1].color.r: integer 256"},
        {"bad snapshot", [](Json& j) { j["cachedRasterSnapshot"] = "!!"; }, "cachedRasterSnapshot: invalid Base64"},
    };
    for (const Case& c : cases) {
        Json j = good;
        c.change(j);
        try {
            (void)readJson<TextContent>(j);
            // Reached only when reading did not throw. Only JsonError is caught, so another
            // exception type escapes the loop and fails the test.
            ADD_FAILURE() << c.what << " read";
        } catch (const JsonError& e) {
            // Looks for the message as a part of the error text, so wording around it may change
            // without failing the case.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(TextContent, EqualityComparesEveryField)
{
    const TextContent base = readJson<TextContent>(parseJson(kFullText));
    EXPECT_EQ(base, readJson<TextContent>(parseJson(kFullText)));
    TextContent noSnapshot = base;
    // Absent and present snapshots count as different, even though the text itself is the same.
    noSnapshot.cachedRasterSnapshot.reset();
    EXPECT_NE(base, noSnapshot);
    TextContent otherChar = base;
    otherChar.content[0].character = "h";
    EXPECT_NE(base, otherChar);
    TextContent otherBox = base;
    // For a box frame the size does count: 13 against 12 is enough to make the two unequal.
    otherBox.boxMode.height = 13;
    EXPECT_NE(base, otherBox);
}

} // namespace
} // namespace ferno
