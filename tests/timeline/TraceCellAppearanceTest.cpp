/*
 * Checks how a timeline cell's flags and state become a background, a border, a mark and small
 * glyphs, and how a notification is turned into the frame to flash. The look is mostly tested with
 * tables: inputs are made with a small helper, passed to traceCellAppearance with an icon size,
 * and compared exactly, opacities included. The case name or icon size is added to a failed
 * comparison, since the loop alone would not tell which entry went wrong.
 */
#include "timeline/TraceCellAppearance.h"

#include "base/NotificationCenter.h"
#include "documents/DocumentNotifications.h"

#include <gtest/gtest.h>

#include <any>
#include <string>

namespace ferno {
namespace {

using Tint = TraceCellTint;

// The fields are filled by position, so the parameters must keep the order of TraceCellInputs;
// booleans in the wrong order would still compile.
TraceCellInputs cell(bool activeFrame, bool activeLayer, bool multi, bool selected, TraceCellState state = {})
{
    return {activeFrame, activeLayer, multi, selected, state};
}

// Selection outranks the active frame for the background alone: the first case gets 0.12 rather
// than 0.18, yet still counts as the active cell with the 1.5 accent border. A cell is active when
// its frame is active and its layer is either active or selected.
TEST(TraceCellAppearance, BackgroundFollowsSelectionThenActiveFrameThenLayer)
{
    struct Case {
        const char* name;
        TraceCellInputs in;
        std::optional<double> background;
        bool activeCell;
    };
    const Case cases[] = {
        {"selected beats everything", cell(true, true, true, true), 0.12, true},
        {"selected elsewhere", cell(false, false, false, true), 0.12, false},
        {"active cell", cell(true, true, false, false), 0.18, true},
        {"active frame on a selected layer", cell(true, false, true, false), 0.18, true},
        {"active frame, other layer", cell(true, false, false, false), 0.06, false},
        {"active layer, other frame", cell(false, true, false, false), 0.08, false},
        {"plain", cell(false, false, false, false), std::nullopt, false},
    };
    for (const Case& c : cases) {
        const TraceCellAppearance a = traceCellAppearance(c.in, 10);
        EXPECT_EQ(a.backgroundOpacity, c.background) << c.name;
        EXPECT_EQ(a.isActiveCell, c.activeCell) << c.name;
        EXPECT_EQ(a.borderWidth, c.activeCell ? 1.5 : 0.5) << c.name;
        EXPECT_EQ(a.borderTint, c.activeCell ? Tint::accent : Tint::separator) << c.name;
    }
}

TEST(TraceCellAppearance, MarksAndGlyphs)
{
    TraceCellState content;
    content.hasContent = true;
    TraceCellState linkedAlone = content;
    linkedAlone.isLinkedTrace = true;
    TraceCellState inRun = linkedAlone;
    // Being joined to neighbours drops both the dot and the link glyph, and a link to the previous
    // cel is enough, as the run-end case shows. A linked cel standing alone keeps the dot and
    // gains the glyph.
    inRun.isLinkedToPrevious = inRun.isLinkedToNext = true;
    TraceCellState runEnd = linkedAlone;
    runEnd.isLinkedToPrevious = true;
    TraceCellState layerLinked = linkedAlone;
    layerLinked.isLayerLinked = true;
    const TraceCellState empty;

    const TraceCellCircle dot8 {8, true, 0, Tint::primaryText, 0.4};
    const TraceCellCircle emptyRing {6, false, 1, Tint::primaryText, 0.15};
    struct Case {
        const char* name;
        TraceCellInputs in;
        // Order counts in this comparison: the active cell's circles are expected as 18, 14, then
        // 8.
        std::vector<TraceCellCircle> mark;
        bool linkGlyph;
    };
    const Case cases[] = {
        {"content", cell(false, false, false, false, content), {dot8}, false},
        {"selected content", cell(false, false, false, true, content), {{10, true, 0, Tint::primaryText, 0.4}}, false},
        {"content in the active frame", cell(true, false, false, false, content), {{8, true, 0, Tint::accent, 0.8}},
            false},
        {"empty place", cell(false, false, false, false, empty), {emptyRing}, false},
        {"active empty place", cell(true, true, false, false, empty),
            {{18, true, 0, Tint::accent, 0.15}, {14, false, 1.5, Tint::accent, 0.4}, {8, true, 0, Tint::accent, 0.4}},
            false},
        {"active cel with content", cell(true, false, true, false, content),
            {{18, true, 0, Tint::accent, 0.15}, {14, false, 1.5, Tint::accent, 0.4}, {8, true, 0, Tint::accent, 0.9}},
            false},
        {"linked, standing alone", cell(false, false, false, false, linkedAlone), {dot8}, true},
        {"linked both ways", cell(false, false, false, false, inRun), {}, false},
        {"end of a run", cell(false, false, false, false, runEnd), {}, false},
        {"linked layer, outside a run", cell(false, false, false, false, layerLinked), {dot8}, true},
    };
    for (const Case& c : cases) {
        const TraceCellAppearance a = traceCellAppearance(c.in, 10);
        EXPECT_EQ(a.mark, c.mark) << c.name;
        EXPECT_EQ(a.linkGlyph.has_value(), c.linkGlyph) << c.name;
        EXPECT_FALSE(a.effectsGlyph) << c.name;
    }
    const auto link = traceCellAppearance(cell(false, false, false, false, linkedAlone), 10).linkGlyph;
    ASSERT_TRUE(link);
    EXPECT_EQ(*link, (TraceCellGlyph {"link", 10, Tint::secondaryText, 0.6}));
}

// The glyph is two smaller than the icon size, with 6 as its floor: 12 gives 10, 8 gives 6, and 4
// would give 2 but is raised to 6. The active frame changes the colour and not the opacity.
TEST(TraceCellAppearance, EffectsGlyphSizeAndColour)
{
    TraceCellState fx;
    fx.hasEffects = true;
    struct Case {
        double minorIconSize;
        bool activeFrame;
        TraceCellGlyph glyph;
    };
    const Case cases[] = {
        {12, false, {"f.cursive", 10, Tint::secondaryText, 0.4}},
        {12, true, {"f.cursive", 10, Tint::primaryText, 0.4}},
        {8, false, {"f.cursive", 6, Tint::secondaryText, 0.4}},
        {4, false, {"f.cursive", 6, Tint::secondaryText, 0.4}},
    };
    for (const Case& c : cases) {
        const auto glyph = traceCellAppearance(cell(c.activeFrame, false, false, false, fx), c.minorIconSize).effectsGlyph;
        ASSERT_TRUE(glyph);
        EXPECT_EQ(*glyph, c.glyph) << c.minorIconSize;
    }
}

TEST(TraceCellAppearance, FlashNamesAnIntegerFrameOnly)
{
    // Without an object the key is left out of userInfo altogether, which is the missing-value
    // case below; the string "3" is present but is not converted to a number.
    const auto post = [](std::string name, std::optional<std::any> object) {
        Notification n;
        n.name = std::move(name);
        if (object) n.userInfo[std::string(infoKey::object)] = *object;
        return n;
    };
    EXPECT_EQ(flashedFrame(post(std::string(timelineFlashStepNotification), std::any(3))), 3);
    // Frame 0 is a real answer and must stay distinct from no answer.
    EXPECT_EQ(flashedFrame(post(std::string(timelineFlashStepNotification), std::any(0))), 0);
    EXPECT_EQ(flashedFrame(post(std::string(timelineFlashStepNotification), std::any(std::string("3")))), std::nullopt);
    EXPECT_EQ(flashedFrame(post(std::string(timelineFlashStepNotification), std::nullopt)), std::nullopt);
    EXPECT_EQ(flashedFrame(post("other", std::any(3))), std::nullopt);
}

} // namespace
} // namespace ferno
