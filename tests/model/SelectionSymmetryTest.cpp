/*
 * Exercises selection queries, symmetry reflection and trace coordinates on small hand-computed
 * cases. Selections are built from bounds plus an optional mask and then asked about single
 * pixels, counts and emptiness, and one is carried through JSON and back. Symmetry states come
 * from a helper that switches them on, so a test wanting a disabled state must clear the flag
 * itself. Mirrored points are compared as ordered lists, so a change in the order of the
 * candidates fails as surely as a wrong position.
 */
#include "model/Selection.h"
#include "model/SymmetryState.h"
#include "model/TraceCoordinate.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace ferno;

namespace {

// Leaves the type at its default, so a test that checks the type has to set it on the result.
Selection selection(Rect bounds, std::optional<std::vector<std::uint8_t>> map = std::nullopt)
{
    Selection s;
    s.bounds = bounds;
    s.alphaMap = std::move(map);
    return s;
}

std::vector<IntPoint> mirrored(SymmetryState s, int x, int y, int w, int h)
{
    return s.mirroredPoints(x, y, w, h);
}

// The default axes of -1 reflect about the middle of the canvas: in the tests below, x = 0 on a
// width of 10 lands on 9.
SymmetryState symmetry(std::uint8_t mode, double ax = -1, double ay = -1, bool flipped = false)
{
    SymmetryState s;
    s.enabled = true;
    s.mode = SymmetryMode {mode};
    s.axisX = ax;
    s.axisY = ay;
    s.diagonalFlipped = flipped;
    return s;
}

} // namespace

TEST(Selection, RectangleWithoutMap)
{
    const auto s = selection({{2, 3}, {4, 2}});
    EXPECT_TRUE(s.contains(2, 3));
    EXPECT_TRUE(s.contains(5, 4));
    // The right edge is exclusive: x starts at 2 and the width is 4, so 5 is the last column
    // inside.
    EXPECT_FALSE(s.contains(6, 4));
    EXPECT_FALSE(s.contains(1, 3));
    EXPECT_EQ(s.pixelCount(), 8);
    EXPECT_EQ(s.alphaAt(5, 4), 255);
    EXPECT_FALSE(s.isEmpty());
}

TEST(Selection, AlphaMapStrengths)
{
    auto s = selection({{2, 3}, {4, 2}}, std::vector<std::uint8_t> {0, 9, 0, 0, 0, 0, 0, 255});
    // The mask is row by row from the top left of the bounds: (3, 3) is byte (3 - 2) + (3 - 3) * 4
    // = 1, and (5, 4) is byte 3 + 1 * 4 = 7.
    EXPECT_EQ(s.alphaAt(3, 3), 9);
    EXPECT_EQ(s.alphaAt(5, 4), 255);
    EXPECT_FALSE(s.contains(2, 3));
    // Counts the nonzero bytes, so the weak 9 weighs as much as the 255.
    EXPECT_EQ(s.pixelCount(), 2);
    EXPECT_FALSE(s.isEmpty());
    s.alphaMap = std::vector<std::uint8_t>(8, 0);
    EXPECT_TRUE(s.isEmpty());

    // A half-pixel-wide selection is empty whatever its map says.
    EXPECT_TRUE(selection({{0, 0}, {0.5, 4}}, std::vector<std::uint8_t> {1, 1}).isEmpty());
}

TEST(Selection, ShortMapOrHugeBoundsStayInside)
{
    // A map from a file that is shorter than the bounds reads as unselected
    // where it has no byte, never past its end.
    const auto s = selection({{0, 0}, {4, 4}}, std::vector<std::uint8_t> {1, 2});
    EXPECT_EQ(s.alphaAt(1, 0), 2);
    // Pixel (3, 3) would be byte 15 of a two-byte map.
    EXPECT_EQ(s.alphaAt(3, 3), 0);
    const auto huge = selection({{-1e300, 0}, {1e300, 1e300}});
    EXPECT_FALSE(huge.contains(0, 0)); // clamped geometry, no overflow
    EXPECT_GT(huge.pixelCount(), 0);
}

TEST(Selection, KeyedFormRoundTrip)
{
    auto s = selection({{2, 3}, {4, 2}}, std::vector<std::uint8_t> {0, 9, 0, 0, 0, 0, 0, 255});
    s.type = SelectionType::magicWand;
    const auto text = dumpJson(writeJson(s));
    EXPECT_EQ(text, R"({"bounds":[[2.0,3.0],[4.0,2.0]],"type":"magicWand","alphaMap":[0,9,0,0,0,0,0,255]})");
    EXPECT_EQ(dumpJson(writeJson(readJson<Selection>(parseJson(text)))), text);
    // Without a mask the key is left out altogether, not written as null.
    s.alphaMap.reset();
    EXPECT_EQ(dumpJson(writeJson(s)), R"({"bounds":[[2.0,3.0],[4.0,2.0]],"type":"magicWand"})");
}

TEST(SymmetryState, MirroredPointsOrderAndExclusions)
{
    using P = std::vector<IntPoint>;
    EXPECT_EQ(mirrored(symmetry(1), 0, 0, 10, 10), (P {{9, 0}}));
    // The order is fixed: x reflected, then y, then both.
    EXPECT_EQ(mirrored(symmetry(3), 0, 0, 10, 10), (P {{9, 0}, {0, 9}, {9, 9}}));
    EXPECT_EQ(mirrored(symmetry(1), 4, 2, 9, 9), P {}); // on the axis itself
    // The point is (1, -2) from the axes. Swapping the offsets gives (-2, 1), hence (0, 6); the
    // flipped diagonal also negates them, giving (2, -1), hence (4, 4).
    EXPECT_EQ(mirrored(symmetry(4, 2.0, 5.0), 3, 3, 10, 10), (P {{0, 6}}));
    EXPECT_EQ(mirrored(symmetry(4, 2.0, 5.0, true), 3, 3, 10, 10), (P {{4, 4}}));
    EXPECT_EQ(mirrored(symmetry(4, 2.0, 5.0), 3, 6, 10, 10), P {}); // on the diagonal
    EXPECT_EQ(mirrored(symmetry(8, 2.0, 5.0), 3, 3, 10, 10), (P {{4, 4}}));
    auto off = symmetry(15);
    off.enabled = false;
    EXPECT_EQ(mirrored(off, 1, 1, 10, 10), P {});
    EXPECT_EQ(mirrored(symmetry(0, 3, 3), 1, 1, 10, 10), P {});
    // Axes far outside the integer range leave those candidates out.
    EXPECT_EQ(mirrored(symmetry(1, 1e300, 1), 1, 1, 10, 10), P {});
}

TEST(SymmetryState, NamesAndDefaults)
{
    const SymmetryState s;
    EXPECT_EQ(s.axisX, -1.0);
    EXPECT_EQ(s.lastUsedMode.rawValue, 2);
    EXPECT_EQ(s.lastUsedMode.displayName(), "Horizontal");
    EXPECT_EQ(SymmetryMode {15}.displayName(), "All Axes");
    EXPECT_EQ(SymmetryMode {15}.iconName(), "xy.symmetry");
    // 5 combines bits 1 and 4, a mix without a name of its own.
    EXPECT_EQ(SymmetryMode {5}.displayName(), "Custom");
    EXPECT_EQ(SymmetryMode {0}.displayName(), "Custom");
    EXPECT_EQ(SymmetryMode {0}.optionName(), "Off");
    EXPECT_EQ(SymmetryMode {12}.iconName(), "diagonal.symmetry");
    EXPECT_EQ(SymmetryMode {1}.iconName(), "y.symmetry");

    // The two zeros compare equal but differ in their bits, so a hash taken from the raw bits
    // would break the rule that equal keys hash alike.
    auto a = symmetry(3, 0.0);
    auto b = symmetry(3, -0.0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<SymmetryState> {}(a), std::hash<SymmetryState> {}(b));
}

TEST(TraceCoordinate, SetsAndKeyedForm)
{
    // The repeated {1, 2} collapses, while {2, 1} stays apart because the two indices are not
    // interchangeable.
    std::unordered_set<TraceCoordinate> set {{1, 2}, {2, 1}, {1, 2}};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(dumpJson(writeJson(TraceCoordinate {3, 4})), R"({"layerIndex":3,"frameIndex":4})");
}
