/*
 * Pins down how a brush preset is written to and read from JSON, and what is derived from its
 * fields. The read tests mostly start from one eleven-key object, change a key and read it back;
 * the outcome comes out as text, where an empty string means the preset was accepted. An in-memory
 * twin of that object lets whole presets be compared with ==. The later tests leave JSON aside and
 * check the built-in list, the capabilities worked out from a preset, and the alignment chosen
 * from a mask's density.
 */
#include "libraries/BrushPreset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ferno {
namespace {

// Sets the id and the name and leaves all other fields at their defaults, so a comparison with
// this preset also checks the defaults.
BrushPreset minimal()
{
    BrushPreset p;
    p.id = *Uuid::parse("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");
    p.name = "Tip";
    return p;
}

// The id is in lower case here and in upper case in minimal(). The two compare equal once read, so
// the case of the hex digits carries no meaning.
Json required11()
{
    return parseJson(R"({"id":"0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9","name":"Tip","shape":"Circle","width":1,
        "height":1,"flow":1.0,"jitter":0,"rotationMin":0,"rotationMax":0,"rotationAlgorithm":"Nearest Neighbor",
        "isLocked":false})");
}

// Turns a refusal into its message and success into an empty string. Just JsonError is caught: any
// other exception escapes and fails the calling test.
std::string readError(const Json& j)
{
    try {
        readJson<BrushPreset>(j);
    } catch (const JsonError& e) {
        return e.what();
    }
    return "";
}

TEST(BrushPresetJsonTest, MinimalPresetWritesTheFourteenKeysCompactly)
{
    const Json j = writeJson(minimal());
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    // Comparing vectors checks the order of the keys as well as their presence. The fourteen are
    // the eleven required ones plus pressureEnabled, pressureSensitivity and dynamicSource;
    // optional fields that are unset, such as tipAlignment, leave no key behind.
    EXPECT_EQ(keys,
        (std::vector<std::string> {"id", "name", "shape", "width", "height", "flow", "jitter", "rotationMin",
            "rotationMax", "rotationAlgorithm", "pressureEnabled", "pressureSensitivity", "isLocked",
            "dynamicSource"}));
    EXPECT_EQ(j["id"], "0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");
    // The preset's own strings contain neither sequence, so a match could come only from spacing
    // between elements.
    EXPECT_EQ(dumpJson(j).find(", "), std::string::npos);
    EXPECT_EQ(dumpJson(j).find(": "), std::string::npos);
}

TEST(BrushPresetJsonTest, TheElevenRequiredKeysReadWithDefaults)
{
    const BrushPreset p = readJson<BrushPreset>(required11());
    EXPECT_EQ(p, minimal());
    EXPECT_TRUE(p.pressureEnabled);
    EXPECT_DOUBLE_EQ(p.pressureSensitivity, 0.1);
    EXPECT_FALSE(p.dynamicSource);

    // For an optional key, null reads the same as a missing key, and an unknown key is ignored.
    // Required keys differ: the next test shows that null fails there.
    Json nulls = required11();
    nulls["pressureEnabled"] = nullptr;
    nulls["pressureSensitivity"] = nullptr;
    nulls["tipAlignment"] = nullptr;
    nulls["somethingElse"] = 7;
    EXPECT_EQ(readJson<BrushPreset>(nulls), minimal());
}

TEST(BrushPresetJsonTest, EveryRequiredKeyIsRequired)
{
    for (const char* key : {"id", "name", "shape", "width", "height", "flow", "jitter", "rotationMin", "rotationMax",
             "rotationAlgorithm", "isLocked"}) {
        // Each key starts from a fresh object, so one removal cannot hide the effect of another.
        // Missing and null are tried separately because a reader could treat them differently.
        Json j = required11();
        j.erase(key);
        EXPECT_NE(readError(j), "") << key;
        j = required11();
        j[key] = nullptr;
        EXPECT_NE(readError(j), "") << key << " null";
    }
}

TEST(BrushPresetJsonTest, WrongValuesFailTheWholePreset)
{
    struct Case {
        const char* key;
        Json value;
    };
    // Each value is put alone into an otherwise valid object. Enum names must match exactly, so
    // "rotsprite" fails where "RotSprite" reads; 256 does not fit a byte; the artwork lacks its
    // height and the file its path.
    const Case cases[] = {
        {"rotationAlgorithm", "rotsprite"},
        {"tipAlignment", "Canvas"},
        {"tipAlignment", "center"},
        {"customPixels", Json::array({0, 256})},
        {"customPixels", "AAEC"}, // byte arrays are integer arrays, not Base64
        {"width", 1.5},
        {"capabilities", parseJson(R"({"supportsDynamicSize":true,"supportsPressure":true,"isStamp":false,
            "hasColorData":false,"scaling":"smooth"})")},
        {"capabilities", parseJson(R"({"supportsDynamicSize":true,"supportsPressure":true,"isStamp":false,
            "hasColorData":false,"scaling":"Smooth","defaultAlignment":"cursor"})")},
        {"source", parseJson(R"({"artwork":{"layerID":"0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9","originX":0,
            "originY":0,"width":4}})")},
        {"source", parseJson(R"({"file":{}})")},
        {"source", parseJson(R"({"embedded":true})")},
    };
    for (const Case& c : cases) {
        Json j = required11();
        j[c.key] = c.value;
        EXPECT_NE(readError(j), "") << c.key << " = " << c.value.dump();
    }
    // The counterpart to the table: the same two enum keys are accepted with the right spelling,
    // which shows that the values were refused and not the keys.
    Json good = required11();
    good["rotationAlgorithm"] = "RotSprite";
    good["tipAlignment"] = "sourceAnchor";
    const BrushPreset p = readJson<BrushPreset>(good);
    EXPECT_EQ(p.rotationAlgorithm, RotationAlgorithm::rotSprite);
    EXPECT_EQ(p.tipAlignment, BrushTipAlignment::sourceAnchor);
}

// A custom tip needs width * height mask bytes and, if colours are present, four times as many
// colour bytes. For 2x2 that is 4 and 16, so 15 colour bytes fail. A 0x4 grid is refused although
// its empty mask has the matching length of 0.
TEST(BrushPresetJsonTest, AStampsGridMustMatchItsBytes)
{
    struct Case {
        std::int64_t width, height;
        Json mask;
        Json colours;
        bool reads;
    };
    const Json four = Json::array({1, 0, 1, 1});
    const Case cases[] = {
        {2, 2, four, nullptr, true},
        {2, 2, four, Json(std::vector<int>(16, 255)), true},
        {2, 2, Json::array({1, 0, 1}), nullptr, false}, // short mask
        {1, 4, Json::array({1, 0, 1, 1, 1}), nullptr, false}, // long mask
        {2, 2, four, Json(std::vector<int>(15, 255)), false}, // short colours
        {100000, 100000, four, nullptr, false}, // a claimed grid no tool should walk
        {0, 4, Json::array(), nullptr, false},
    };
    for (const Case& c : cases) {
        Json j = required11();
        j["shape"] = "Custom";
        j["width"] = c.width;
        j["height"] = c.height;
        j["customPixels"] = c.mask;
        // A null in the table stands for no colours, and the key is then left out of the object
        // altogether.
        if (!c.colours.is_null()) j["customColorPixels"] = c.colours;
        EXPECT_EQ(readError(j).empty(), c.reads) << c.width << "x" << c.height << " " << c.mask.dump();
    }
}

// Every stored number is checked in full against what a tip can be, so a
// stored slot or file cannot ask a click for gigabytes.
TEST(BrushPresetJsonTest, FieldsOutsideTheirRangesAreRefusedNotNarrowed)
{
    // Pairs of neighbouring values mark the limits: width 128 reads and 129 does not. The extreme
    // integers catch careless arithmetic: the smallest 64-bit value has no positive counterpart,
    // so a check by absolute value would overflow, and originX + width would overflow in the
    // artwork case. The jitter of 1e300 is finite but still refused, so there is an upper bound
    // too.
    const struct {
        const char* key;
        Json value;
        bool reads;
    } cases[] = {
        {"width", 128, true},
        {"width", 129, false},
        {"width", 30000, false},
        {"width", 4294967297, false}, // 1 once narrowed to 32 bits
        {"height", 0, false},
        {"height", -1, false},
        {"jitter", 0.5, true},
        {"jitter", -0.5, false},
        {"jitter", 1e300, false},
        {"rotationMin", -360, true},
        {"rotationMax", 361, false},
        {"rotationMin", std::numeric_limits<std::int64_t>::min(), false},
        {"source", parseJson(R"({"artwork":{"layerID":"0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9","originX":9223372036854775807,
            "originY":0,"width":4,"height":4}})"), false},
    };
    for (const auto& c : cases) {
        Json j = required11();
        j[c.key] = c.value;
        EXPECT_EQ(readError(j).empty(), c.reads) << c.key << " " << c.value.dump() << ": " << readError(j);
    }
}

TEST(BrushPresetJsonTest, SourceNamesExactlyOneCase)
{
    const auto read = [](const char* source) {
        Json j = required11();
        j["source"] = parseJson(source);
        return j;
    };
    // An empty "embedded" object gives the default-constructed source.
    EXPECT_EQ(readJson<BrushPreset>(read(R"({"embedded":{}})")).source, BrushTipSource {});
    // Unknown names do not count as cases, so "other" beside "file" does no harm. Below, "other"
    // alone leaves zero cases and fails just as two known cases do.
    EXPECT_EQ(readJson<BrushPreset>(read(R"({"file":{"path":"/a/b.png"},"other":1})")).source,
        BrushTipSource::file("/a/b.png"));
    for (const char* bad : {R"({"file":{"path":"/a.png"},"embedded":{}})", R"({"other":{}})", R"({})"}) {
        const std::string error = readError(read(bad));
        // Just the end of the message is compared, so the text in front of it may change without
        // breaking the test.
        EXPECT_TRUE(error.ends_with("Invalid number of keys found, expected one.")) << bad << ": " << error;
    }
}

TEST(BrushPresetJsonTest, RoundTripsEveryBuiltInAndAFullPreset)
{
    for (const BrushPreset& p : BrushPreset::builtIns()) EXPECT_EQ(readJson<BrushPreset>(writeJson(p)), p) << p.name;

    // Moves most fields off their defaults so that a value lost in either direction shows up.
    // Jitter and pressureSensitivity stay at their defaults here; the built-ins above cover those
    // with 0.5 and 1.0.
    BrushPreset full = minimal();
    full.shape = "Custom";
    // The lengths must fit the 2x2 grid set below, 4 mask bytes and 16 colour bytes, or reading
    // back would be refused.
    full.customPixels = std::vector<std::uint8_t> {0, 255, 7, 1};
    full.customColorPixels = std::vector<std::uint8_t>(16, 200);
    full.width = 2;
    full.height = 2;
    full.flow = 0.25;
    full.rotationMin = -45;
    full.rotationMax = 90;
    full.rotationAlgorithm = RotationAlgorithm::rotSprite;
    full.ditherPattern = "noise";
    full.algorithmicDitherPatterns = std::vector<std::string> {"a", "b"};
    full.pressureEnabled = false;
    full.isLocked = true;
    full.capabilities = BrushTipCapabilities {false, true, true, false, BrushTipScaling::fixed,
        BrushTipAlignment::sourceAnchor};
    BrushTipSource art;
    art.kind = BrushTipSource::Kind::artwork;
    art.layerID = Uuid::random();
    art.originX = -3;
    art.originY = 5;
    art.width = 2;
    art.height = 2;
    full.source = art;
    full.dynamicSource = true;
    full.tipAlignment = BrushTipAlignment::canvas;
    const Json j = writeJson(full);
    EXPECT_TRUE(j["customPixels"].is_array());
    // The one key names the case, and the artwork's fields sit inside it. A second key at this
    // level could be taken for a second case.
    EXPECT_EQ(j["source"].size(), 1u);
    EXPECT_EQ(readJson<BrushPreset>(j), full);
}

TEST(BrushPresetJsonTest, NonFiniteNumbersCannotBeWritten)
{
    // JSON has no notation for NaN or infinity. Were null written instead, flow and jitter would
    // fail on reading, and pressureSensitivity would quietly come back as 0.1. A pointer to member
    // lets one loop cover the three fields.
    for (double BrushPreset::*field : {&BrushPreset::flow, &BrushPreset::jitter, &BrushPreset::pressureSensitivity}) {
        BrushPreset p = minimal();
        p.*field = std::numeric_limits<double>::quiet_NaN();
        EXPECT_THROW(writeJson(p), JsonError);
        p.*field = std::numeric_limits<double>::infinity();
        EXPECT_THROW(writeJson(p), JsonError);
    }
}

TEST(BrushPresetTest, BuiltInsAreTheNineLockedTipsWithStableIds)
{
    const auto& list = BrushPreset::builtIns();
    std::vector<std::string> names;
    for (const auto& p : list) {
        names.push_back(p.name);
        EXPECT_TRUE(p.isLocked);
        EXPECT_DOUBLE_EQ(p.flow, 1.0);
    }
    // The order counts too: the checks below and other tests pick built-ins by index, such as 0
    // for the circle and 5 for the checkerboard.
    EXPECT_EQ(names,
        (std::vector<std::string> {"Basic Circle", "Basic Square", "Basic Diamond", "Scattered Circle",
            "Random Rotation Diamond", "Dither Checkerboard", "Dither Bayer 4\u00D74", "Dither Bayer 8\u00D78",
            "Dither Noise"}));
    EXPECT_EQ(list[3].jitter, 0.5);
    EXPECT_EQ(list[4].rotationMin, -180);
    EXPECT_EQ(list[4].rotationMax, 180);
    EXPECT_EQ(list[5].customPixels, (std::vector<std::uint8_t> {1, 0, 0, 1}));
    EXPECT_EQ(list[5].ditherPattern, "bayer4x4");
    EXPECT_DOUBLE_EQ(list[8].pressureSensitivity, 1.0);
    // Name-based (version 5) ids: fixed values, so a stored reference
    // survives a restart. Computed with an independent implementation.
    EXPECT_EQ(list[0].id.toString().substr(14, 1), "5");
    // Compares the whole id; the version digit checked above sits at offset 14, after 8 + 1 + 4 +
    // 1 characters.
    EXPECT_EQ(list[0].id, *Uuid::parse("C09CD9F8-853C-5A07-A0EE-32939784A829"));
}

TEST(BrushPresetTest, EffectiveCapabilities)
{
    BrushPreset circle = BrushPreset::builtIns()[0];
    EXPECT_EQ(circle.effectiveCapabilities(), BrushTipCapabilities {});
    circle.pressureEnabled = false;
    EXPECT_FALSE(circle.effectiveCapabilities().supportsPressure);

    // A mask makes the tip a stamp, which gives up dynamic size and pressure and scales by pow2NN.
    // Two of the four cells are set, 50 %, which puts the alignment on the canvas.
    const BrushPreset& checker = BrushPreset::builtIns()[5];
    EXPECT_EQ(checker.effectiveCapabilities(),
        (BrushTipCapabilities {false, false, true, false, BrushTipScaling::pow2NN, BrushTipAlignment::canvas}));

    // Colours alone also make a stamp: 4 * 4 * 4 = 64 bytes. With no mask there is no density to
    // measure, so the alignment is the cursor.
    BrushPreset colourOnly = minimal();
    colourOnly.shape = "Custom";
    colourOnly.width = 4;
    colourOnly.height = 4;
    colourOnly.customColorPixels = std::vector<std::uint8_t>(64, 9);
    EXPECT_EQ(colourOnly.effectiveCapabilities(),
        (BrushTipCapabilities {false, false, true, true, BrushTipScaling::pow2NN, BrushTipAlignment::cursor}));
    colourOnly.width = 0;
    EXPECT_FALSE(colourOnly.effectiveCapabilities().isStamp);

    // The shape name is case-sensitive: "custom" does not make a stamp even with the
    // checkerboard's mask still in place.
    BrushPreset lower = checker;
    lower.shape = "custom";
    EXPECT_FALSE(lower.effectiveCapabilities().isStamp);

    // An empty pattern list counts as no list. With one entry the alignment moves to the canvas,
    // and pressure stays supported although pressureEnabled is false, unlike the circle above.
    BrushPreset procedural = minimal();
    procedural.algorithmicDitherPatterns = std::vector<std::string> {};
    EXPECT_EQ(procedural.effectiveCapabilities().defaultAlignment, BrushTipAlignment::cursor);
    procedural.algorithmicDitherPatterns = std::vector<std::string> {"x"};
    procedural.pressureEnabled = false;
    EXPECT_EQ(procedural.effectiveCapabilities(),
        (BrushTipCapabilities {true, true, false, false, BrushTipScaling::smooth, BrushTipAlignment::canvas}));

    // Stored capabilities are returned as they are, even where the mask would give a stamp. An
    // explicit tipAlignment in turn decides the alignment in force.
    BrushPreset stored = checker;
    stored.capabilities = BrushTipCapabilities {};
    EXPECT_EQ(stored.effectiveCapabilities(), BrushTipCapabilities {});
    stored.tipAlignment = BrushTipAlignment::sourceAnchor;
    EXPECT_EQ(stored.alignmentInForce(), BrushTipAlignment::sourceAnchor);
}

TEST(BrushPresetTest, MaskAlignmentFollowsTheDensityOfSmallMasks)
{
    struct Case {
        std::int64_t width, height;
        std::size_t maskBytes, nonZero;
        BrushTipAlignment expected;
    };
    // The share of non-zero bytes is taken over width * height, and below 60 % the tip sits on the
    // canvas. 38 / 64 is below, 39 / 64 above, and exactly 6 / 10 already goes to the cursor. The
    // 9x4 mask goes to the cursor at under 3 % because of its width. A grid with no cells gives
    // the cursor and must not be divided by.
    const Case cases[] = {
        {8, 8, 64, 38, BrushTipAlignment::canvas}, // 59.4 %
        {8, 8, 64, 39, BrushTipAlignment::cursor}, // 60.9 %
        {9, 4, 36, 1, BrushTipAlignment::cursor}, // wider than 8
        {4, 4, 2, 1, BrushTipAlignment::canvas}, // short mask: still divided by 16
        {5, 2, 10, 6, BrushTipAlignment::cursor}, // exactly 60 %
        {1, 1, 1, 0, BrushTipAlignment::canvas},
        {0, 4, 4, 0, BrushTipAlignment::cursor},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> mask(c.maskBytes, 0);
        for (std::size_t i = 0; i < c.nonZero; ++i) mask[i] = 255;
        EXPECT_EQ(BrushPreset::maskAlignment(mask, c.width, c.height), c.expected)
            << c.width << "x" << c.height << " with " << c.nonZero;
        // Built in memory, because reading JSON would refuse the 4x4 case with its two-byte mask.
        BrushPreset custom = minimal();
        custom.shape = "Custom";
        custom.width = c.width;
        custom.height = c.height;
        custom.customPixels = mask;
        // A tip of zero width is not a stamp, as EffectiveCapabilities shows, so its alignment is
        // not expected to follow the mask.
        if (c.width > 0) {
            EXPECT_EQ(custom.alignmentInForce(), c.expected);
        }
    }
    EXPECT_EQ(BrushPreset::maskAlignment(std::nullopt, 2, 2), BrushTipAlignment::cursor);
}

} // namespace
} // namespace ferno
