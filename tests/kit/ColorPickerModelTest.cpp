/*
 * Drives the colour picker's model through hooks that a test rig owns, then checks the plain
 * functions for layout, menu and swatches. A channel edit goes into the model at once, while the
 * bound colour is written when the manual scheduler runs its pending work; that write comes back
 * to the model as a change report, which must not disturb hue and saturation. Submitted fields and
 * hex text reach the colour without such a turn. Tests therefore call the rig's turn between an
 * edit and a look at the written colour where the commit is deferred.
 */
#include "base/ManualScheduler.h"
#include "kit/ColorPickerModel.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

using namespace ferno;

namespace {

// A picker over a colour held by the test, counting what reaches it.
struct Rig {
    // The model is declared last: members are built in order of declaration, so the scheduler,
    // colour and lists that its hooks reach already exist when it is built, and they outlive it on
    // destruction.
    ManualScheduler scheduler;
    PixelColor color {255, 0, 0, 255};
    std::optional<Palette> palette;
    std::vector<PixelColor> writes;
    std::vector<PixelColor> continuous;
    int warnings = 0;
    ColorPickerModel model;

    explicit Rig(PixelColor start, ColorMode mode = ColorMode::rgba)
        : color(start)
        , model(scheduler,
              ColorPickerHooks {
                  [this] { return color; },
                  [this](PixelColor c) {
                      const PixelColor old = color;
                      color = c;
                      writes.push_back(c);
                      model.selectedColorChanged(old, c); // the binding reports back, as a tool hub does
                  },
                  [this] { return palette; },
                  [this](PixelColor c) { continuous.push_back(c); },
                  [this] { ++warnings; },
                  nullptr,
              },
              mode)
    {
        model.appear();
    }
    void turn() { scheduler.runPending(); }
    // Changes the colour as some other part of the program would: the model is told, but nothing
    // is added to the writes, which keep counting the model's own commits.
    void setOutside(PixelColor c)
    {
        const PixelColor old = color;
        color = c;
        model.selectedColorChanged(old, c);
    }
};

} // namespace

TEST(ColorPickerModel, ShowsTheColourAndKeepsHueAndSaturationOnBrightnessDrags)
{
    Rig rig({128, 128, 128, 255});
    EXPECT_EQ(rig.model.text(ColorField::hue), "0");
    EXPECT_EQ(rig.model.text(ColorField::saturation), "0");
    // 128 / 255 is 0.50196, shown as the whole percentage 50.
    EXPECT_EQ(rig.model.text(ColorField::brightness), "50");
    EXPECT_EQ(rig.model.hexText(), "#808080");
    EXPECT_EQ(rig.model.displayedHexText(false), "808080");

    ColorChannels c = rig.model.channels();
    c.hue = 0.4;
    c.saturation = 0.3;
    rig.model.setChannels(c);
    rig.turn();
    c = rig.model.channels();
    c.brightness = 0.2;
    rig.model.setChannels(c);
    rig.turn();
    // Exact equality is meant here: a hue and saturation worked out again from the written bytes
    // would hardly come back as 0.4 and 0.3.
    EXPECT_EQ(rig.model.channels().hue, 0.4);
    EXPECT_EQ(rig.model.channels().saturation, 0.3);
    const RGBBytes expected = hsbToRGB(0.4 * 360, 0.3, 0.2);
    EXPECT_EQ(rig.color, (PixelColor {expected.r, expected.g, expected.b, 255}));
    EXPECT_EQ(rig.model.updateSource(), ColorUpdateSource::none);
}

TEST(ColorPickerModel, TextsTruncate)
{
    Rig rig({0, 0, 0, 255});
    ColorChannels c = rig.model.channels();
    // 0.5999 x 360 = 215.964 and 0.999 x 100 = 99.9, so rounding would show 216 and 100 instead of
    // 215 and 99.
    c.hue = 0.5999;
    c.saturation = 0.999;
    c.brightness = 1;
    rig.model.setChannels(c);
    rig.turn();
    EXPECT_EQ(rig.model.text(ColorField::hue), "215");
    EXPECT_EQ(rig.model.text(ColorField::saturation), "99");
}

TEST(ColorPickerModel, TypedRedAfterGreyKeepsTheHue)
{
    Rig rig({128, 128, 128, 255});
    ColorChannels c = rig.model.channels();
    c.hue = 0.6;
    rig.model.setChannels(c);
    rig.turn();
    rig.model.editText(ColorField::red, "255");
    rig.model.editText(ColorField::green, "0");
    rig.model.editText(ColorField::blue, "0");
    // One submit takes the texts of all three channels, whichever of them is named. The colour is
    // built from those bytes, so it is red although the kept hue of 0.6 stands for 216 degrees.
    rig.model.submit(ColorField::red);
    EXPECT_EQ(rig.model.channels().hue, 0.6); // the hue slider drives the hue mode: not written
    EXPECT_EQ(rig.model.channels().saturation, 1);
    EXPECT_EQ(rig.model.channels().brightness, 1);
    EXPECT_EQ(rig.color, (PixelColor {255, 0, 0, 255}));
}

TEST(ColorPickerModel, CommitsAreDeferredAndNotReadBack)
{
    Rig rig({10, 200, 30, 255});
    ColorChannels c = rig.model.channels();
    c.saturation = 0; // grey: reading back would lose the hue
    rig.model.setChannels(c);
    EXPECT_TRUE(rig.writes.empty()); // the bound colour waits a turn
    EXPECT_EQ(rig.model.updateSource(), ColorUpdateSource::hsb);
    rig.model.setAlpha(100); // an alpha edit during an HSB edit
    rig.turn();
    ASSERT_FALSE(rig.writes.empty());
    EXPECT_EQ(rig.color.a, 100);
    EXPECT_EQ(rig.color.r, rig.color.g);
    EXPECT_NE(rig.model.channels().hue, 0); // kept as the user set it
    rig.turn();
    EXPECT_FALSE(rig.model.isInternalCommit()); // cleared a turn after the commit
    EXPECT_EQ(rig.continuous.back(), rig.color);

    // An outside set to the same value does not resync; a different one does.
    const ColorChannels before = rig.model.channels();
    rig.setOutside(rig.color);
    EXPECT_EQ(rig.model.channels(), before);
    rig.setOutside({0, 0, 255, 255});
    EXPECT_DOUBLE_EQ(rig.model.channels().hue, 240.0 / 360);
    EXPECT_EQ(rig.model.text(ColorField::blue), "255");
}

TEST(ColorPickerModel, IndexedCommitsSnapToTheNearestColourSkippingSlots)
{
    Rig rig({0, 0, 0, 90}, ColorMode::indexed);
    rig.palette = Palette("Few", {Palette::emptySlotColor, PixelColor {20, 20, 20, 255}, PixelColor {200, 0, 0, 255}});
    ColorChannels c = rig.model.channels();
    c.red = 2;
    c.green = 1;
    c.blue = 1;
    rig.model.setChannels(c);
    const ColorChannels hsbBefore = rig.model.channels();
    rig.turn();
    // The squared distance from (2, 1, 1) is 1046 to (20, 20, 20) and 39206 to (200, 0, 0); the
    // empty slot would be nearest at 1 but is passed over.
    EXPECT_EQ(rig.color, (PixelColor {20, 20, 20, 90})); // not the (1, 1, 1) slot; the picker's alpha
    EXPECT_EQ(rig.continuous.back(), (PixelColor {2, 1, 1, 90})); // the unsnapped colour
    EXPECT_EQ(rig.model.channels().red, 20);
    EXPECT_EQ(rig.model.channels().hue, hsbBefore.hue);
    EXPECT_EQ(rig.model.text(ColorField::red), "20");

    // Without a palette the colour is written unsnapped.
    rig.palette.reset();
    rig.model.commitColor();
    EXPECT_EQ(rig.color, (PixelColor {20, 20, 20, 90}));
}

TEST(ColorPickerModel, GrayscaleCommitsTheTruncatedLevel)
{
    Rig rig({0, 0, 0, 255}, ColorMode::grayscale);
    ColorChannels c = rig.model.channels();
    c.brightness = 0.5;
    rig.model.setChannels(c);
    rig.turn();
    // 0.5 x 255 = 127.5: the commit drops the fraction while the level shown rounds it, so the two
    // differ by one.
    EXPECT_EQ(rig.color, (PixelColor {127, 127, 127, 255}));
    EXPECT_EQ(rig.model.grayLevel(), 128); // 127.5 rounds up
    rig.model.applyGrayLevelText("300");
    EXPECT_EQ(rig.model.grayLevel(), 255);
    rig.model.applyGrayLevelText("-4");
    EXPECT_EQ(rig.model.grayLevel(), 0);
    rig.model.applyGrayLevelText("ab");
    EXPECT_EQ(rig.model.grayLevel(), 0);
    EXPECT_EQ(rig.warnings, 0); // the level field never warns
    rig.model.applyGrayLevelText("51");
    rig.turn();
    rig.turn();
    EXPECT_EQ(rig.color, (PixelColor {51, 51, 51, 255}));
}

TEST(ColorPickerModel, HexTextSanitisesAndAppliesSixOrEightDigits)
{
    // The dash goes, letters become capitals and the digits stop at six, so the last two are lost.
    EXPECT_EQ(ColorPickerModel::sanitizeHexText("#12ab-cd9f"), "#12ABCD");
    EXPECT_EQ(ColorPickerModel::sanitizeHexText("##ff"), "#FF");
    Rig rig({1, 2, 3, 128});
    rig.model.applyHexText("12AB");
    // A hex commit shows without a turn, as the check of the colour below relies on, so an empty
    // list here means that four digits were refused and not merely delayed.
    EXPECT_TRUE(rig.writes.empty());
    rig.model.editHexText("12ab-cd9f");
    rig.model.applyHexText(rig.model.hexText());
    EXPECT_EQ(rig.color, (PixelColor {0x12, 0xAB, 0xCD, 255})); // six digits make it opaque
    EXPECT_EQ(rig.model.alpha(), 255);
    rig.model.editHexText("00");
    rig.model.revertHexText();
    EXPECT_EQ(rig.model.hexText(), "#12ABCD");
}

TEST(ColorPickerModel, EmptyOrBadFieldsCommitNothing)
{
    Rig rig({10, 20, 30, 255});
    rig.model.editText(ColorField::red, "");
    // The field submitted is a good one: an empty sibling is enough to hold back the whole RGB
    // commit.
    rig.model.submit(ColorField::green);
    EXPECT_TRUE(rig.writes.empty());
    EXPECT_EQ(rig.model.text(ColorField::red), ""); // kept as typed
    rig.model.editText(ColorField::alpha, "");
    rig.model.submit(ColorField::alpha);
    rig.turn();
    EXPECT_TRUE(rig.writes.empty());
}

TEST(ColorPickerModel, EntryRuleRefusesOtherCharactersAndCaps)
{
    Rig rig({0, 0, 0, 255});
    rig.model.editText(ColorField::red, "12");
    rig.model.editText(ColorField::red, "12a");
    EXPECT_EQ(rig.model.text(ColorField::red), "12");
    EXPECT_TRUE(rig.model.numericWarning());
    EXPECT_EQ(rig.warnings, 1);
    // The warning lasts 1.5 in scheduler time: still up at 1.4, gone once the further 0.1 has
    // passed.
    rig.scheduler.advance(1.4);
    EXPECT_TRUE(rig.model.numericWarning());
    rig.scheduler.advance(0.1);
    EXPECT_FALSE(rig.model.numericWarning());

    rig.model.editText(ColorField::green, "1\xd9\xa3"); // another script's digit: refused too
    EXPECT_EQ(rig.warnings, 2);
    // Still the starting text: a refused entry is dropped whole, since stripping it would have
    // left 1.
    EXPECT_EQ(rig.model.text(ColorField::green), "0");

    struct Case {
        ColorField field;
        const char* typed;
        const char* shown;
    };
    // Texts are first cut to three characters, so 2555 becomes 255 and 0999 becomes 099 with its
    // leading zero. Values above the field's maximum are then replaced by it, so hue 361 becomes
    // 360.
    const Case cases[] = {
        {ColorField::red, "2555", "255"},
        {ColorField::red, "0999", "099"},
        {ColorField::blue, "300", "255"},
        {ColorField::hue, "361", "360"},
        {ColorField::hue, "360", "360"},
        {ColorField::saturation, "101", "100"},
        {ColorField::alpha, "", ""},
    };
    for (const Case& c : cases) {
        rig.model.editText(c.field, c.typed);
        EXPECT_EQ(rig.model.text(c.field), c.shown) << c.typed;
    }
    EXPECT_EQ(rig.warnings, 2);
}

TEST(ColorPickerModel, ScrubWritesTheTextNowAndCommitsNextTurn)
{
    Rig rig({100, 0, 0, 255});
    rig.model.scrub(ColorField::red, 105);
    EXPECT_EQ(rig.model.text(ColorField::red), "105");
    EXPECT_TRUE(rig.writes.empty());
    rig.turn();
    EXPECT_EQ(rig.color, (PixelColor {105, 0, 0, 255}));
    rig.model.scrub(ColorField::saturation, 900);
    EXPECT_EQ(rig.model.text(ColorField::saturation), "100");
    EXPECT_EQ(ColorPickerModel::integerValue("+12"), 12);
    EXPECT_EQ(ColorPickerModel::integerValue("-3"), -3);
    EXPECT_EQ(ColorPickerModel::integerValue("1.5"), 0);
    EXPECT_EQ(ColorPickerModel::integerValue("+-3"), 0);
}

TEST(ColorPickerModel, ResetRenewsTheTokenAndResyncs)
{
    Rig rig({10, 20, 30, 255});
    const auto token = rig.model.pickerToken();
    rig.model.setColorMode(ColorMode::rgba); // no change, no reset
    EXPECT_EQ(rig.model.pickerToken(), token);
    // No report goes to the model here, so the red of 40 below has to come from the reset reading
    // the colour hook again.
    rig.color = {40, 50, 60, 255}; // changed behind its back
    rig.model.setColorMode(ColorMode::grayscale);
    EXPECT_NE(rig.model.pickerToken(), token);
    EXPECT_EQ(rig.model.channels().red, 40);
}

TEST(ColorPickerModel, NumbersStayLocaleFree)
{
    // Locale settings belong to the whole process, so the destructor puts them back on each way
    // out, the skip included. The name is copied into a string because a later setlocale may
    // overwrite the buffer it points to.
    struct RestoreLocale {
        std::string name = std::setlocale(LC_ALL, nullptr);
        ~RestoreLocale() { std::setlocale(LC_ALL, name.c_str()); }
    } restore;
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    // Built after the switch, so its first texts are formatted under the comma locale as well.
    Rig rig({128, 128, 128, 255});
    EXPECT_EQ(rig.model.text(ColorField::brightness), "50");
    rig.model.editText(ColorField::red, "12");
    rig.model.editText(ColorField::green, "34");
    rig.model.editText(ColorField::blue, "56");
    rig.model.submit(ColorField::blue);
    EXPECT_EQ(rig.color, (PixelColor {12, 34, 56, 255}));
    rig.model.editText(ColorField::hue, "1,5");
    EXPECT_EQ(rig.warnings, 1);
}

TEST(ColorPickerLayout, SizesFollowTheSidebar)
{
    struct Case {
        double sidebar, side, width;
    };
    // The side is the sidebar less 38, held between 120 and 400, and the width is 18 more: 300
    // gives 262 and 280, while 100 and 500 land on the two ends.
    for (const Case& c : {Case {100, 120, 138}, Case {300, 262, 280}, Case {500, 400, 418}}) {
        EXPECT_EQ(pickerSquareSide(c.sidebar), c.side);
        EXPECT_EQ(pickerWidth(c.sidebar), c.width);
    }
}

TEST(ColorPickerLayout, ArrangementByModePaletteAndStyle)
{
    EXPECT_EQ(pickerAreaChoice(ColorMode::indexed, true, "rgbWheel", "none").arrangement, PickerArrangement::indexed);
    EXPECT_EQ(pickerAreaChoice(ColorMode::indexed, false, "square", "none").arrangement, PickerArrangement::square);
    EXPECT_EQ(pickerAreaChoice(ColorMode::grayscale, true, "square", "none").arrangement, PickerArrangement::grayscale);
    const auto wheel = pickerAreaChoice(ColorMode::rgba, false, "rybWheel", "triadic");
    EXPECT_EQ(wheel.arrangement, PickerArrangement::wheel);
    EXPECT_EQ(wheel.wheel, ColorWheelKind::ryb);
    EXPECT_EQ(wheel.harmony, ColorHarmony::triadic);
    EXPECT_EQ(pickerAreaChoice(ColorMode::rgba, false, "bogus", "triadic").arrangement, PickerArrangement::square);
}

TEST(PickerTypeMenu, ChecksTheStoredStyleAndShowsHarmoniesForHueWheels)
{
    // Reduces the rows to title=icon pairs and drops other kinds, so positions in this list differ
    // from positions in the menu.
    auto icons = [](const std::vector<StyledMenuRow>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows)
            if (r.kind == StyledMenuRow::Kind::item) out.push_back(r.title + "=" + r.icon.value_or(""));
        return out;
    };
    std::string chosen;
    auto choose = [&](std::string s) { chosen = s; };
    const auto defaults = pickerTypeMenuRows(ColorMode::rgba, "square", "none", choose, choose);
    EXPECT_EQ(icons(defaults),
        (std::vector<std::string> {"Tint/Shade/Tone Square=checkmark", "Color Spectrum (HSL)=circle",
            "RGB Color Wheel=circle", "RYB Color Wheel=circle", "Normal Map Wheel=circle"}));
    EXPECT_EQ(defaults.front().title, "Picker Type");
    // Row 0 is the heading, so row 3 is the third item, the RGB wheel.
    defaults[3].action();
    EXPECT_EQ(chosen, "rgbWheel");

    const auto wheel = pickerTypeMenuRows(ColorMode::rgba, "rgbWheel", "none", choose, choose);
    const auto wheelIcons = icons(wheel);
    // Five picker types and then six harmonies, which puts None at 5 and Triadic at 8.
    ASSERT_EQ(wheelIcons.size(), 11u);
    EXPECT_EQ(wheelIcons[2], "RGB Color Wheel=checkmark");
    EXPECT_EQ(wheelIcons[5], "None=checkmark");
    EXPECT_EQ(wheelIcons[8], "Triadic=circle.dotted");

    for (const auto& row : pickerTypeMenuRows(ColorMode::rgba, "whatever", "none", choose, choose))
        EXPECT_NE(row.icon, std::optional<std::string>("checkmark"));
    // A stored harmony does not bring out its rows when the style is not a hue wheel.
    EXPECT_EQ(icons(pickerTypeMenuRows(ColorMode::rgba, "spectrum", "triadic", choose, choose)).size(), 5u);
    EXPECT_TRUE(pickerTypeMenuRows(ColorMode::indexed, "square", "none", choose, choose).empty());
    EXPECT_TRUE(pickerTypeMenuRows(ColorMode::grayscale, "square", "none", choose, choose).empty());
}

TEST(ColorSwatchPair, HexFieldsFilterAndCommitSixDigits)
{
    // Digits are picked out first and cut to six afterwards: ff0080a becomes FF0080, without a #
    // in front.
    EXPECT_EQ(swatchHexFilter("#ff00ZZ80a"), "FF0080");
    EXPECT_EQ(swatchHexFilter("12345678"), "123456");
    const PixelColor current {1, 2, 3, 128};
    EXPECT_EQ(swatchHexCommit("FF0080", current), (PixelColor {255, 0, 128, 255}));
    EXPECT_EQ(swatchHexCommit("FF00", current), current);
    EXPECT_EQ(swatchHexCommit("", current), current);
    EXPECT_EQ(swatchHexCommit("0A0B0C", current).a, 255); // a valid code makes it opaque
}

TEST(ColorSwatchPair, PanelHeightFollowsTheSidebar)
{
    // Each height is the picker square's side plus 166, so 100 gives 120 + 166 = 286. The last two
    // rows stand at the bends, 438 - 38 = 400 and 158 - 38 = 120.
    EXPECT_EQ(colorPanelMinimumHeight(100), 286);
    EXPECT_EQ(colorPanelMinimumHeight(300), 428);
    EXPECT_EQ(colorPanelMinimumHeight(600), 566);
    EXPECT_EQ(colorPanelMinimumHeight(438), 566);
    EXPECT_EQ(colorPanelMinimumHeight(158), 286);
}
