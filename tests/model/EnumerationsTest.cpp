/*
 * Checks that the stored strings of the enumerations survive a round trip through parsing and
 * JSON, that display names stay separate from blend mode strings, and that list positions and the
 * audio trim arithmetic hold.
 */
#include "model/AudioTrack.h"
#include "model/BlendMode.h"
#include "model/ColorMode.h"
#include "model/Cycle.h"

#include <gtest/gtest.h>

using namespace ferno;

TEST(BlendMode, StoredStringsNamesAndOrder)
{
    EXPECT_EQ(allBlendModes[4], BlendMode::darken);
    EXPECT_EQ(allBlendModes[8], BlendMode::add);
    for (const auto& e : blendModeTable) {
        EXPECT_EQ(rawValue(e.value), e.text);
        EXPECT_EQ(blendModeFromRawValue(e.text), e.value);
        EXPECT_EQ(readJson<BlendMode>(writeJson(e.value)), e.value);
    }
    EXPECT_EQ(displayName(BlendMode::colorDodge), "Color Dodge");
    // Parsing takes the stored text alone, so a display name gives no value here and makes
    // readJson throw below.
    EXPECT_FALSE(blendModeFromRawValue("Color Dodge"));
    EXPECT_FALSE(blendModeFromRawValue("Normal"));
    EXPECT_THROW(readJson<BlendMode>(Json("Color Dodge")), JsonError);
    EXPECT_EQ(cgBlendMode(BlendMode::add), 27);
    EXPECT_EQ(cgBlendMode(BlendMode::subtract), 0);
    EXPECT_EQ(cgBlendMode(BlendMode::exclusion), 11);
}

TEST(ColorMode, StoredStringsAreDisplayTexts)
{
    EXPECT_EQ(writeJson(ColorMode::indexed), Json("Indexed"));
    EXPECT_EQ(writeJson(ColorMode::rgba), Json("RGBA Color"));
    EXPECT_EQ(readJson<ColorMode>(Json("Grayscale")), ColorMode::grayscale);
    EXPECT_THROW(readJson<ColorMode>(Json("indexed")), JsonError);
    EXPECT_THROW(readJson<ColorMode>(Json("rgba")), JsonError);
    EXPECT_EQ(allColorModes[0], ColorMode::rgba);
}

TEST(LoopMode, NamesAndAudioPlayableSpan)
{
    EXPECT_EQ(displayName(LoopMode::pingPong), "Ping-Pong");
    AudioTrack t;
    t.durationInSeconds = 5;
    t.trimStart = 2;
    EXPECT_EQ(t.playableDuration(), 3.0);
    t.trimEnd = 1.5;
    // The end at 1.5 lies before the start at 2, so the span is held at 0 instead of becoming
    // -0.5.
    EXPECT_EQ(t.playableDuration(), 0.0);
}
