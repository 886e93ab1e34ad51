/*
 * Runs the inks on single pixels and compares the exact bytes they return, where an empty result
 * means the destination stays as it is. A table of cases drives the inks that need just two
 * colours and an opacity, and smaller tests cover named edge cases, the transparency lock and the
 * stored names. The shade ramp ink needs a palette and a list of indices as well, so it has its
 * own fixture. Calls go through one helper that looks up the compositor for an ink type and hands
 * it source, destination and context in that order.
 */
#include "model/Ink.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Alpha defaults to 255, so a call with three numbers means an opaque pixel, and tests spell out
// the fourth only where transparency matters.
PixelColor rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
{
    return PixelColor {r, g, b, a};
}

// With no context given, the ink runs on a default InkContext: the tests below rely on that
// meaning full strength, no transparency lock and no palette. The optional is passed through
// untouched, so callers can tell "no change" from a pixel that happens to equal the destination.
std::optional<PixelColor> apply(InkType ink, PixelColor s, PixelColor d, const InkContext& context = {})
{
    return compositor(ink).composite(s, d, context);
}

// One row of the table below. Rows are brace-initialised by position, so changing the order of
// these fields would silently swap source and destination, which share a type.
struct InkCase {
    // The blend inks first mix the raw channels, then lay the result over the destination using
    // the source alpha. For multiply with red 30 (alpha 180) on red 250 (alpha 200), the mix is 30
    // * 250 / 255 = 29.4. The destination weighs in with 200 * 75 / 255 = 58.8, so red is (29.4 *
    // 180 + 250 * 58.8) / 238.8 = 83.7, stored as 83, and alpha is 238.
    InkType ink;
    // The HSL inks take some components from each pixel. With source (200, 100, 50) on grey 100,
    // saturation uses the source's 150 / 250 = 0.6 with the destination's hue 0 and lightness,
    // which gives 100 * 1.6 = 160 and 100 * 0.4 = 40. Luminosity takes only the source lightness,
    // (200 + 50) / 2 = 125, and leaves the pixel grey.
    PixelColor source, destination;
    // Opacity scales the source alpha, and that product is cut to a whole number before
    // compositing. At 0.5 an alpha of 255 becomes 127, so normal takes red 200 over 100 to 149.8,
    // stored as 149. The lockAlpha rows mix the colours directly by opacity, whatever the source
    // alpha, and give exactly 150.
    double opacity;
    // Fractions are dropped, not rounded: multiply of 50 and 100 is 19.6 and the row expects 19.
    // The value is empty for lockAlpha on a destination with alpha 0, where the ink refuses to
    // paint.
    std::optional<PixelColor> expected;
};

// Expected values worked out independently, in double precision, from the
// formulas of each ink and of source-over compositing.
const InkCase inkCases[] = {
    {InkType::multiply, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {78, 39, 19, 255}},
    {InkType::multiply, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {89, 69, 59, 255}},
    {InkType::multiply, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {83, 53, 6, 238}},
    {InkType::multiply, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {159, 56, 7, 219}},
    {InkType::multiply, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {4, 70, 77, 128}},
    {InkType::multiply, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {4, 70, 77, 64}},
    {InkType::multiply, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {64, 0, 16, 255}},
    {InkType::multiply, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {64, 50, 20, 172}},
    {InkType::screen, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {221, 160, 130, 255}},
    {InkType::screen, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {160, 129, 114, 255}},
    {InkType::screen, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {249, 186, 110, 238}},
    {InkType::screen, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {249, 128, 64, 219}},
    {InkType::screen, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {97, 219, 255, 128}},
    {InkType::screen, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {97, 219, 255, 64}},
    {InkType::screen, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {255, 192, 143, 255}},
    {InkType::screen, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {204, 192, 113, 172}},
    {InkType::overlay, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {156, 78, 39, 255}},
    {InkType::overlay, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {127, 89, 69, 255}},
    {InkType::overlay, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {246, 92, 10, 238}},
    {InkType::overlay, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {248, 77, 10, 219}},
    {InkType::overlay, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {8, 183, 154, 128}},
    {InkType::overlay, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {8, 183, 154, 64}},
    {InkType::overlay, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {128, 129, 32, 255}},
    {InkType::overlay, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {111, 145, 32, 172}},
    {InkType::darken, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {100, 100, 50, 255}},
    {InkType::darken, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {100, 100, 75, 255}},
    {InkType::darken, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {84, 60, 10, 238}},
    {InkType::darken, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {159, 60, 10, 219}},
    {InkType::darken, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {12, 90, 77, 128}},
    {InkType::darken, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {12, 90, 77, 64}},
    {InkType::darken, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {64, 0, 32, 255}},
    {InkType::darken, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {64, 50, 32, 172}},
    {InkType::lighten, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {200, 100, 100, 255}},
    {InkType::lighten, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {149, 100, 100, 255}},
    {InkType::lighten, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {249, 180, 107, 238}},
    {InkType::lighten, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {249, 125, 63, 219}},
    {InkType::lighten, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {90, 200, 255, 128}},
    {InkType::lighten, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {90, 200, 255, 64}},
    {InkType::lighten, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {255, 192, 128, 255}},
    {InkType::lighten, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {204, 192, 102, 172}},
    {InkType::colorDodge, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {255, 164, 124, 255}},
    {InkType::colorDodge, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {177, 131, 111, 255}},
    {InkType::colorDodge, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {253, 206, 19, 238}},
    {InkType::colorDodge, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {252, 139, 14, 219}},
    {InkType::colorDodge, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {18, 255, 255, 128}},
    {InkType::colorDodge, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {18, 255, 255, 64}},
    {InkType::colorDodge, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {255, 192, 64, 255}},
    {InkType::colorDodge, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {204, 192, 55, 172}},
    {InkType::colorBurn, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {57, 0, 0, 255}},
    {InkType::colorBurn, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {78, 50, 50, 255}},
    {InkType::colorBurn, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {221, 35, 2, 238}},
    {InkType::colorBurn, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {234, 46, 5, 219}},
    {InkType::colorBurn, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {0, 99, 77, 128}},
    {InkType::colorBurn, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {0, 99, 77, 64}},
    {InkType::colorBurn, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {64, 0, 0, 255}},
    {InkType::colorBurn, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {64, 50, 8, 172}},
    {InkType::hardLight, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {188, 78, 39, 255}},
    {InkType::hardLight, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {143, 89, 69, 255}},
    {InkType::hardLight, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {105, 166, 28, 238}},
    {InkType::hardLight, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {171, 117, 19, 219}},
    {InkType::hardLight, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {8, 141, 255, 128}},
    {InkType::hardLight, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {8, 141, 255, 64}},
    {InkType::hardLight, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {255, 0, 32, 255}},
    {InkType::hardLight, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {204, 50, 32, 172}},
    {InkType::softLight, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {133, 86, 63, 255}},
    {InkType::softLight, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {116, 93, 81, 255}},
    {InkType::softLight, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {246, 94, 11, 238}},
    {InkType::softLight, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {248, 78, 10, 219}},
    {InkType::softLight, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {8, 187, 140, 128}},
    {InkType::softLight, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {8, 187, 140, 64}},
    {InkType::softLight, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {127, 144, 32, 255}},
    {InkType::softLight, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {110, 156, 32, 172}},
    {InkType::difference, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {100, 0, 50, 255}},
    {InkType::difference, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {100, 50, 75, 255}},
    {InkType::difference, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {226, 135, 100, 238}},
    {InkType::difference, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {237, 101, 59, 219}},
    {InkType::difference, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {78, 109, 178, 128}},
    {InkType::difference, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {78, 109, 178, 64}},
    {InkType::difference, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {191, 192, 96, 255}},
    {InkType::difference, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {157, 192, 79, 172}},
    {InkType::exclusion, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {143, 121, 110, 255}},
    {InkType::exclusion, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {121, 110, 104, 255}},
    {InkType::exclusion, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {228, 147, 107, 238}},
    {InkType::exclusion, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {238, 107, 62, 219}},
    {InkType::exclusion, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {93, 148, 178, 128}},
    {InkType::exclusion, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {93, 148, 178, 64}},
    {InkType::exclusion, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {191, 192, 127, 255}},
    {InkType::exclusion, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {157, 192, 102, 172}},
    {InkType::hue, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {100, 100, 100, 255}},
    {InkType::hue, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {100, 100, 100, 255}},
    {InkType::hue, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {69, 202, 114, 238}},
    {InkType::hue, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {151, 137, 66, 219}},
    {InkType::hue, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {11, 11, 200, 128}},
    {InkType::hue, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {11, 11, 200, 64}},
    {InkType::hue, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {192, 31, 112, 255}},
    {InkType::hue, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {158, 73, 91, 172}},
    {InkType::saturation, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {160, 40, 40, 255}},
    {InkType::saturation, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {129, 70, 70, 255}},
    {InkType::saturation, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {231, 70, 28, 238}},
    {InkType::saturation, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {239, 65, 19, 219}},
    {InkType::saturation, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {0, 211, 73, 128}},
    {InkType::saturation, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {0, 211, 73, 64}},
    {InkType::saturation, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {44, 224, 0, 255}},
    {InkType::saturation, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {49, 215, 8, 172}},
    {InkType::color, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {160, 80, 40, 255}},
    {InkType::color, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {129, 90, 70, 255}},
    {InkType::color, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {87, 184, 111, 238}},
    {InkType::color, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {161, 127, 65, 219}},
    {InkType::color, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {0, 0, 211, 128}},
    {InkType::color, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {0, 0, 211, 64}},
    {InkType::color, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {224, 0, 112, 255}},
    {InkType::color, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {182, 50, 91, 172}},
    {InkType::luminosity, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {125, 125, 125, 255}},
    {InkType::luminosity, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {112, 112, 112, 255}},
    {InkType::luminosity, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {246, 56, 6, 238}},
    {InkType::luminosity, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {247, 57, 7, 219}},
    {InkType::luminosity, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {99, 245, 149, 128}},
    {InkType::luminosity, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {99, 245, 149, 64}},
    {InkType::luminosity, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {72, 218, 36, 255}},
    {InkType::luminosity, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {69, 211, 34, 172}},
    {InkType::normal, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {200, 100, 50, 255}},
    {InkType::alphaCompositing, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {200, 100, 50, 255}},
    {InkType::copyAlpha, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {200, 100, 50, 255}},
    {InkType::lockAlpha, {200, 100, 50, 255}, {100, 100, 100, 255}, 1.0, PixelColor {200, 100, 50, 255}},
    {InkType::normal, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {149, 100, 75, 255}},
    {InkType::alphaCompositing, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {149, 100, 75, 255}},
    {InkType::copyAlpha, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {200, 100, 50, 127}},
    {InkType::lockAlpha, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.5, PixelColor {150, 100, 75, 255}},
    {InkType::normal, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.25, PixelColor {124, 100, 87, 255}},
    {InkType::alphaCompositing, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.25, PixelColor {124, 100, 87, 255}},
    {InkType::copyAlpha, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.25, PixelColor {200, 100, 50, 63}},
    {InkType::lockAlpha, {200, 100, 50, 255}, {100, 100, 100, 255}, 0.25, PixelColor {125, 100, 87, 255}},
    {InkType::normal, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {30, 220, 140, 180}},
    {InkType::alphaCompositing, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {84, 180, 107, 238}},
    {InkType::copyAlpha, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {30, 220, 140, 180}},
    {InkType::lockAlpha, {30, 220, 140, 180}, {250, 60, 10, 200}, 1.0, PixelColor {30, 220, 140, 200}},
    {InkType::normal, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {159, 125, 63, 219}},
    {InkType::alphaCompositing, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {159, 125, 63, 219}},
    {InkType::copyAlpha, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {30, 220, 140, 90}},
    {InkType::lockAlpha, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.5, PixelColor {140, 140, 75, 200}},
    {InkType::normal, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.25, PixelColor {202, 94, 37, 209}},
    {InkType::alphaCompositing, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.25, PixelColor {202, 94, 37, 209}},
    {InkType::copyAlpha, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.25, PixelColor {30, 220, 140, 45}},
    {InkType::lockAlpha, {30, 220, 140, 180}, {250, 60, 10, 200}, 0.25, PixelColor {195, 100, 42, 200}},
    {InkType::normal, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {90, 90, 255, 128}},
    {InkType::alphaCompositing, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {90, 90, 255, 128}},
    {InkType::copyAlpha, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, PixelColor {90, 90, 255, 128}},
    {InkType::lockAlpha, {90, 90, 255, 128}, {12, 200, 77, 0}, 1.0, std::nullopt},
    {InkType::normal, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {90, 90, 255, 64}},
    {InkType::alphaCompositing, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {90, 90, 255, 64}},
    {InkType::copyAlpha, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, PixelColor {90, 90, 255, 64}},
    {InkType::lockAlpha, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.5, std::nullopt},
    {InkType::normal, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.25, PixelColor {90, 90, 255, 32}},
    {InkType::alphaCompositing, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.25, PixelColor {90, 90, 255, 32}},
    {InkType::copyAlpha, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.25, PixelColor {90, 90, 255, 32}},
    {InkType::lockAlpha, {90, 90, 255, 128}, {12, 200, 77, 0}, 0.25, std::nullopt},
    {InkType::normal, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {255, 0, 128, 255}},
    {InkType::alphaCompositing, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {255, 0, 128, 255}},
    {InkType::copyAlpha, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {255, 0, 128, 255}},
    {InkType::lockAlpha, {255, 0, 128, 255}, {64, 192, 32, 90}, 1.0, PixelColor {255, 0, 128, 90}},
    {InkType::normal, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {204, 50, 102, 172}},
    {InkType::alphaCompositing, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {204, 50, 102, 172}},
    {InkType::copyAlpha, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {255, 0, 128, 127}},
    {InkType::lockAlpha, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.5, PixelColor {159, 96, 80, 90}},
    {InkType::normal, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.25, PixelColor {156, 99, 78, 130}},
    {InkType::alphaCompositing, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.25, PixelColor {156, 99, 78, 130}},
    {InkType::copyAlpha, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.25, PixelColor {255, 0, 128, 63}},
    {InkType::lockAlpha, {255, 0, 128, 255}, {64, 192, 32, 90}, 0.25, PixelColor {111, 144, 56, 90}},
};

// Walks the table and demands byte equality with no tolerance, so a change from truncation to
// rounding inside an ink shows up here. The shade ramp ink has no rows, because its result depends
// on a palette and not on the source colour.
TEST(InkTest, EveryInkMatchesItsArithmetic)
{
    for (const auto& c : inkCases) {
        // A fresh context for each row keeps settings from leaking between rows. Only opacity is
        // set, so the empty results expected for lockAlpha come from the ink itself and not from
        // the transparency lock.
        InkContext context;
        context.opacity = c.opacity;
        const auto got = apply(c.ink, c.source, c.destination, context);
        // The channels are cast to int for the message because a std::uint8_t would be streamed as
        // a character.
        EXPECT_EQ(got, c.expected) << storedValue(c.ink) << " opacity " << c.opacity << " source (" << int(c.source.r)
                                   << "," << int(c.source.g) << "," << int(c.source.b) << "," << int(c.source.a)
                                   << ") destination (" << int(c.destination.r) << "," << int(c.destination.g) << ","
                                   << int(c.destination.b) << "," << int(c.destination.a) << ")";
    }
}

// States the behaviour that sets similar inks apart, with inputs chosen so that one rule decides
// each result.
TEST(InkTest, NamedExamples)
{
    const PixelColor half = rgb(40, 80, 120, 128), opaque = rgb(100, 150, 200);
    // At full strength normal replaces the pixel, alpha included, so painting with alpha 128 over
    // an opaque pixel leaves it half transparent. Below full strength it composites instead, as
    // the next check shows with 128 * 0.5 = 64 as the source alpha.
    EXPECT_EQ(apply(InkType::normal, half, opaque), half);
    InkContext halfStrength;
    halfStrength.opacity = 0.5;
    EXPECT_EQ(apply(InkType::normal, half, opaque, halfStrength), PixelColor::composited(rgb(40, 80, 120, 64), opaque));
    EXPECT_EQ(apply(InkType::normal, rgb(9, 9, 9, 0), opaque), rgb(9, 9, 9, 0)); // clears the pixel
    // copyAlpha ignores the destination at any strength: the colour is copied as it is, and only
    // alpha is scaled, 255 * 0.5 = 127.5, cut to 127.
    EXPECT_EQ(apply(InkType::copyAlpha, rgb(10, 20, 30), rgb(1, 2, 3, 4), halfStrength), rgb(10, 20, 30, 127));
    EXPECT_EQ(apply(InkType::lockAlpha, rgb(10, 20, 30), rgb(1, 2, 3, 0)), std::nullopt);
    // lockAlpha at full strength takes the source colour whole although its alpha is just 7, and
    // keeps the destination alpha of 40.
    EXPECT_EQ(apply(InkType::lockAlpha, rgb(10, 20, 30, 7), rgb(1, 2, 3, 40)), rgb(10, 20, 30, 40));
    // White is neutral for multiply (255 * x / 255 = x) and black is neutral for screen, so both
    // must return the destination without losing a step to truncation.
    EXPECT_EQ(apply(InkType::multiply, rgb(255, 255, 255), opaque), opaque);
    EXPECT_EQ(apply(InkType::screen, rgb(0, 0, 0), opaque), opaque);
    // These two sources are the limits where the formulas would divide by zero: dodge divides by
    // 255 - source and burn divides by source. The ink has to give 255 and 0 there. Only the red
    // channel is at the limit, hence the check on r alone.
    EXPECT_EQ(apply(InkType::colorDodge, rgb(255, 0, 0), rgb(10, 10, 10))->r, 255);
    EXPECT_EQ(apply(InkType::colorBurn, rgb(0, 255, 255), rgb(200, 200, 200))->r, 0);
    // A grey source has hue 0: the destination keeps its saturation and lightness at hue 0.
    EXPECT_EQ(apply(InkType::hue, rgb(128, 128, 128), rgb(0, 0, 255)), rgb(255, 0, 0));
    // A blend ink on a transparent pixel blends with its stored colour.
    EXPECT_NE(apply(InkType::multiply, rgb(255, 255, 255, 128), rgb(255, 0, 0, 0)),
        apply(InkType::multiply, rgb(255, 255, 255, 128), rgb(0, 0, 0, 0)));
}

// The lock decides whether an ink may touch a pixel, not what it computes: alpha 0 is refused, and
// any other alpha gives the same result as without the lock.
TEST(InkTest, TransparencyLockGatesAllButLockAlphaAndShadeRamp)
{
    InkContext locked;
    locked.isTransparencyLocked = true;
    for (InkType ink : allInkTypes()) {
        // Both are left out because they return nothing for this pixel even when unlocked, which
        // would fail the has_value check below: lockAlpha refuses alpha 0 by itself, and the shade
        // ramp has no palette in these contexts.
        if (ink == InkType::rampShading || ink == InkType::lockAlpha) continue;
        EXPECT_EQ(apply(ink, rgb(10, 200, 30), rgb(5, 5, 5, 0), locked), std::nullopt) << storedValue(ink);
        // Alpha 1 is the smallest value that passes the gate, so a threshold set any higher would
        // be caught here.
        EXPECT_EQ(apply(ink, rgb(10, 200, 30), rgb(5, 5, 5, 1), locked), apply(ink, rgb(10, 200, 30), rgb(5, 5, 5, 1)))
            << storedValue(ink);
        // The control case: the same transparent pixel is painted once the lock is off, which
        // shows that the empty result above came from the lock.
        EXPECT_TRUE(apply(ink, rgb(10, 200, 30), rgb(5, 5, 5, 0)).has_value()) << storedValue(ink);
    }
    EXPECT_EQ(apply(InkType::lockAlpha, rgb(1, 2, 3), rgb(5, 5, 5, 0), locked), std::nullopt);
}

// The stored strings are the file format of the ink types, so each must lead back to its own type.
// Two types sharing a string would fail the loop, since the lookup can return only one of them.
TEST(InkTest, TypesRoundTripThroughStoredValues)
{
    const auto all = allInkTypes();
    // The fixed count makes adding or removing an ink a deliberate change. ASSERT ends the test
    // here on a mismatch instead of going on with an unexpected list.
    ASSERT_EQ(all.size(), 20u);
    for (InkType ink : all) EXPECT_EQ(inkTypeFromStoredValue(storedValue(ink)), ink);
    // These two strings differ from their enumerator names, so they are spelled out: a round trip
    // alone would still pass if both directions changed together.
    EXPECT_EQ(inkTypeFromStoredValue("Copy Alpha+Color"), InkType::copyAlpha);
    EXPECT_EQ(inkTypeFromStoredValue("Shade Ramp"), InkType::rampShading);
    // Matching is case-sensitive, and an unknown string gives an empty result instead of falling
    // back to a default ink.
    EXPECT_EQ(inkTypeFromStoredValue("normal"), std::nullopt);
    EXPECT_EQ(inkTypeFromStoredValue(""), std::nullopt);
}

// Supplies a palette and a ramp for the shade ramp ink. GoogleTest builds a new fixture object for
// each test, so the tests may alter the context freely, but within one test the changes add up and
// their order matters.
class ShadeRampTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<PixelColor> colors;
        // Colour i is (20 * i, 20 * i, 0), so a channel divided by 20 gives the palette index: 60
        // is colour 3, 140 is colour 7 and 180 is colour 9.
        for (int i = 0; i < 10; ++i) colors.push_back(rgb(std::uint8_t(20 * i), std::uint8_t(20 * i), 0));
        context.palette = Palette("ramp", colors);
        // The ramp holds palette indices, not colours. Its steps are the colours with channels 60,
        // 140 and 180, and the palette entries between them are not on the ramp.
        context.ramp = {3, 7, 9};
    }
    // The source is magenta, which is not in the palette, so if the ink ever used the source
    // colour the result would be visibly wrong. The context is read at each call, so a test
    // changes a setting and simply calls again.
    std::optional<PixelColor> shade(PixelColor d) { return apply(InkType::rampShading, rgb(255, 0, 255), d, context); }
    InkContext context;
};

// A plain click moves to the previous ramp entry, and an option click or a right click moves to
// the next. From colour 7 that means colour 3 or colour 9, a step in the ramp list and not to
// palette neighbours 6 or 8.
TEST_F(ShadeRampTest, StepsAlongTheRamp)
{
    EXPECT_EQ(shade(rgb(140, 140, 0, 90)), rgb(60, 60, 0, 90)); // colour 7 to colour 3, alpha kept
    context.isOptionClick = true;
    EXPECT_EQ(shade(rgb(140, 140, 0)), rgb(180, 180, 0));
    EXPECT_EQ(shade(rgb(180, 180, 0)), std::nullopt); // end of the ramp
    // Option is switched off first so that the right click is shown to reverse the direction on
    // its own.
    context.isOptionClick = false;
    context.isRightClick = true;
    EXPECT_EQ(shade(rgb(140, 140, 0)), rgb(180, 180, 0));
    // The colour is on the ramp, but a pixel with alpha 0 is left alone even though no
    // transparency lock is set.
    EXPECT_EQ(shade(rgb(140, 140, 0, 0)), std::nullopt);
}

// A pixel may differ a little from its palette colour and still match. The reach is compared with
// the squared distance and equals 3 * tolerance * tolerance, that is the tolerance applied to all
// three channels at once: 3 * 2 * 2 = 12 and 3 * 3 * 3 = 27.
TEST_F(ShadeRampTest, ToleranceAndInvalidEntries)
{
    const PixelColor near = rgb(143, 137, 2); // squared distance 9 + 9 + 4 = 22 from colour 7
    EXPECT_EQ(shade(near), std::nullopt);
    context.rampTolerance = 2; // reach 12
    EXPECT_EQ(shade(near), std::nullopt);
    context.rampTolerance = 3; // reach 27
    // The result is the exact colour of the ramp entry. The pixel's small offset from colour 7 is
    // not carried over.
    EXPECT_EQ(shade(near), rgb(60, 60, 0));

    // The palette has ten colours, so -1 and 42 point outside it. Ramp data may hold such entries,
    // and the ink must neither index the palette with them nor stop matching the valid ones.
    context.ramp = {-1, 42, 7, 3};
    context.rampTolerance = 0;
    EXPECT_EQ(shade(rgb(140, 140, 0)), std::nullopt); // the entry before 7 is out of range
    context.isOptionClick = true;
    // The next entry after 7 is 3, so the step goes to a lower palette index. Direction follows
    // the order of the ramp list, not the size of the indices.
    EXPECT_EQ(shade(rgb(140, 140, 0)), rgb(60, 60, 0));

    // Ramp and click state are still valid here, so the empty result comes from the lack of a
    // palette alone. This has to be the last step, as nothing can match afterwards.
    context.palette.reset();
    EXPECT_EQ(shade(rgb(140, 140, 0)), std::nullopt);
}

// Tests the colour lookup directly, then the fallback in which an empty ramp stands for the whole
// palette in index order.
TEST_F(ShadeRampTest, WithoutRampThePaletteOrderIsTheRamp)
{
    const Palette& p = *context.palette;
    EXPECT_EQ(RampShadingInk::findPaletteIndex(60, 60, 0, p, 0), 3);
    // One channel is off by 1, a squared distance of 1. Tolerance 0 demands an exact match, while
    // tolerance 1 reaches 3 and accepts it.
    EXPECT_EQ(RampShadingInk::findPaletteIndex(61, 60, 0, p, 0), std::nullopt);
    EXPECT_EQ(RampShadingInk::findPaletteIndex(61, 60, 0, p, 1), 3);
    // The nearest entry is colour 4 at 9 * 9 + 10 * 10 = 181, far beyond a reach of 3.
    EXPECT_EQ(RampShadingInk::findPaletteIndex(71, 70, 0, p, 1), std::nullopt);
    // Colours 3 and 4 both lie at 10 * 10 + 10 * 10 = 200, and the lower index wins. The reach for
    // this tolerance is 3 * 10^18, which does not fit in 32 bits, so narrow arithmetic could
    // overflow and lose the match.
    EXPECT_EQ(RampShadingInk::findPaletteIndex(70, 70, 0, p, 1000000000), 3); // first of two at equal distance
    EXPECT_EQ(RampShadingInk::findPaletteIndex(1, 2, 3, Palette("none", {}), 5), std::nullopt);

    context.ramp.clear();
    // With the ramp cleared, colour 2 steps back to its palette neighbour, colour 1. The ends of
    // the palette act as the ends of the ramp: colour 0 has nothing before it and colour 9 nothing
    // after it, with no wrapping round.
    EXPECT_EQ(shade(rgb(40, 40, 0)), rgb(20, 20, 0));
    EXPECT_EQ(shade(rgb(0, 0, 0)), std::nullopt);
    context.isRightClick = true;
    EXPECT_EQ(shade(rgb(180, 180, 0)), std::nullopt);
    // A target of the same colour is no change.
    context.palette->colors[3] = rgb(40, 40, 0);
    // The right click is still on, so the lookup finds colour 2 first and steps to colour 3, which
    // now looks the same. With a plain click the step would go to colour 1 and return (20, 20, 0).
    EXPECT_EQ(shade(rgb(40, 40, 0)), std::nullopt);
}

} // namespace
} // namespace ferno
