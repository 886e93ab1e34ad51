/*
 * Checks that palette swatches survive being encoded as a JSON array of four-number arrays and
 * decoded again, and that decoding separates entries it may skip from payloads it refuses whole.
 */
#include "model/PaletteSwatchDrag.h"

#include <gtest/gtest.h>

#include <string>

namespace ferno {
namespace {

TEST(PaletteSwatchDrag, RoundTripsAndSkipsEntriesOfOtherLengths)
{
    const std::vector<PixelColor> colors {{255, 0, 0, 255}, {0, 0, 0, 0}, {1, 2, 3, 4}};
    const std::string payload = encodePaletteSwatches(colors);
    EXPECT_EQ(payload, "[[255,0,0,255],[0,0,0,0],[1,2,3,4]]");
    EXPECT_EQ(decodePaletteSwatches(payload), colors);

    EXPECT_EQ(decodePaletteSwatches("[[1,2,3],[4,5,6,7],[8,9,10,11,12],[]]"), (std::vector<PixelColor> {{4, 5, 6, 7}}));
    // An empty list is a valid result that holds a value, unlike the refused payloads below, which
    // give none.
    EXPECT_EQ(decodePaletteSwatches("[]"), std::vector<PixelColor> {});
    EXPECT_EQ(decodePaletteSwatches("[[1.0, 2, 3, 4]]"), (std::vector<PixelColor> {{1, 2, 3, 4}}));
}

TEST(PaletteSwatchDrag, HostilePayloadsDecodeToNothing)
{
    const std::string tooMany = [] {
        std::string s = "[";
        // The <= makes one entry more than the limit; even empty entries, which are skipped
        // elsewhere, count towards it.
        for (std::size_t i = 0; i <= paletteSwatchDrag::maxEntries; ++i) s += i ? ",[]" : "[]";
        return s + "]";
    }();
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    // The padding sits where JSON allows blanks, so it is the size that gets this payload refused.
    const std::string huge = "[[1,2,3,4]" + std::string(paletteSwatchDrag::maxPayloadBytes, ' ') + "]";
    for (const std::string& payload : {std::string(), std::string("[[300,0,0,255]]"), std::string("[[-1,0,0,255]]"),
             std::string("[[1.5,0,0,255]]"), std::string("[[\"1\",0,0,255]]"), std::string("[[1,2,3,4],5]"),
             std::string("{\"r\":1}"), std::string("[[1,2,3,4]"), std::string("[[1,2,3,null]]"),
             std::string("[[1,2,3,1e400]]"), tooMany, deep, huge}) {
        SCOPED_TRACE(payload.substr(0, 40));
        EXPECT_FALSE(decodePaletteSwatches(payload));
    }
}

} // namespace
} // namespace ferno
