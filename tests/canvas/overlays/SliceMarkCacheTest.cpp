#include "canvas/overlays/SliceMarkCache.h"
#include "platform/text/Graphemes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ferno::testing {
namespace {

// Slices of 8 x 8 on a grid of 8-pixel steps, `columns` to a row, named by their index.
std::vector<Slice> gridOfSlices(int count, int columns)
{
    std::vector<Slice> slices(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Slice& s = slices[std::size_t(i)];
        s.name = "Slice " + std::to_string(i + 1);
        s.color = {0, 200, 255, 255};
        s.bounds = {{double(i % columns) * 8, double(i / columns) * 8}, {8, 8}};
    }
    return slices;
}

bool meets(const Rect& a, const Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

SliceMarkView viewAt(double zoom, Point canvasOrigin, Rect visible)
{
    SliceMarkView v;
    v.canvasRect = {canvasOrigin, {316 * 8 * zoom, 317 * 8 * zoom}};
    v.zoom = zoom;
    v.visible = visible;
    return v;
}

TEST(SliceMarkCache, MakesMarksOnlyForTheSlicesThatReachIntoTheView)
{
    const std::vector<Slice> slices = gridOfSlices(100000, 316);
    // Zoom 4, the canvas scrolled so the view shows pixels (400, 800) onwards.
    const Rect visible {{0, 0}, {1200, 800}};
    const SliceMarkView view = viewAt(4, {-1600, -3200}, visible);
    SliceMarkCache cache;
    const std::vector<SliceMark>& marks = cache.marks(slices, view);

    const std::vector<SliceMark> all = sliceMarks(slices, std::nullopt, false, std::nullopt, {}, view.canvasRect, 4);
    std::vector<std::string> expected; // every slice whose outline shows, in list order
    for (const SliceMark& m : all)
        if (meets(m.outline, visible)) expected.push_back(m.name);
    std::vector<std::string> names;
    for (const SliceMark& m : marks) names.push_back(m.name);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(std::includes(names.begin(), names.end(), expected.begin(), expected.end(),
        [&](const std::string& a, const std::string& b) { return std::stoi(a.substr(6)) < std::stoi(b.substr(6)); }))
        << "a slice in view has no mark";
    EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end(), [](const SliceMark& a, const SliceMark& b) {
        return std::stoi(a.name.substr(6)) < std::stoi(b.name.substr(6));
    })) << "marks keep the list order, later ones drawn on top";
    // Beyond the outlines in view, only the row below (whose tags rise into
    // the view) and the columns to the left (whose tags run into it).
    EXPECT_LT(names.size(), expected.size() + 400);
    EXPECT_GT(expected.size(), 900u);
    for (const SliceMark& m : marks)
        EXPECT_TRUE(m.outline.maxY() > -30 && m.outline.minY() < 830 && m.outline.minX() < 1210) << m.name;
}

TEST(SliceMarkCache, TagsAndPivotsReachingIntoTheViewBringTheirSlice)
{
    Slice below, left, pivot, away;
    below.name = "below";
    below.bounds = {{10, 102}, {4, 4}}; // just under a view 100 pixels high at zoom 1: its tag rises into it
    left.name = std::string(40, 'w');
    left.bounds = {{-60, 50}, {4, 4}}; // left of the view; its long tag runs into it
    pivot.name = "pivot";
    pivot.bounds = {{500, 500}, {4, 4}};
    pivot.pivot = Point {50, 50}; // the cross is drawn in view
    away.name = "away";
    away.bounds = {{500, 10}, {4, 4}};
    SliceMarkView view;
    view.canvasRect = {{0, 0}, {1000, 1000}};
    view.visible = {{0, 0}, {100, 100}};
    SliceMarkCache cache;
    std::vector<std::string> names;
    for (const SliceMark& m : cache.marks({below, left, pivot, away}, view)) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string> {"below", left.name, "pivot"}));
}

TEST(SliceMarkCache, ALongNameShowsCutInItsTagAndReachesNoFurther)
{
    // Names read from a file may run to millions of characters; the tag
    // shows as many as the editor lets a name have, then an ellipsis.
    const std::string e = "\u00e9";
    std::string accents = "e";
    for (int i = 0; i < 200000; ++i) accents += "\u0301"; // one character of 400 KB
    std::string many;
    for (int i = 0; i < 70; ++i) many += e;
    std::string sixtyFour;
    for (int i = 0; i < 64; ++i) sixtyFour += e;
    struct Case {
        std::string name;
        std::string shown; // empty: only bounded
    };
    const Case cases[] = {
        {"Hero", "Hero"},
        {"", ""},
        {std::string(64, 'a'), std::string(64, 'a')},
        {std::string(65, 'a'), std::string(64, 'a') + "\u2026"},
        {many, sixtyFour + "\u2026"},
        {std::string(5'000'000, 'w'), std::string(64, 'w') + "\u2026"},
        {accents, ""},
    };
    SliceMarkView view;
    view.canvasRect = {{0, 0}, {1000, 1000}};
    view.visible = {{0, 0}, {400, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 8) + " of " + std::to_string(c.name.size()) + " bytes");
        Slice slice;
        slice.name = c.name;
        slice.bounds = {{10, 50}, {4, 4}};
        SliceMarkCache cache;
        const std::vector<SliceMark>& marks = cache.marks({slice}, view);
        ASSERT_EQ(marks.size(), 1u);
        if (c.name == accents) {
            EXPECT_LE(marks[0].name.size(), 4096u);
            EXPECT_TRUE(isValidUtf8(marks[0].name));
        } else {
            // Compared whole, printed short: a failure must not print megabytes.
            EXPECT_TRUE(marks[0].name == c.shown) << marks[0].name.size() << " bytes shown, " << c.shown.size()
                                                  << " expected: " << marks[0].name.substr(0, 80);
        }
    }

    // Far to the left of the view, a slice whose tag, cut, ends long before
    // it: the name's length brings it into no repaint.
    Slice far;
    far.name = std::string(5'000'000, 'w');
    far.bounds = {{-3000, 50}, {4, 4}};
    Slice near;
    near.name = "near";
    near.bounds = {{10, 50}, {4, 4}};
    SliceMarkCache cache;
    const std::vector<SliceMark>& marks = cache.marks({far, near}, view);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].name, "near");
}

TEST(SliceMarkCache, KeepsItsMarksUntilTheSlicesOrTheViewChange)
{
    std::vector<Slice> slices = gridOfSlices(2000, 40);
    const SliceMarkView view = viewAt(2, {0, 0}, {{0, 0}, {300, 200}});
    SliceMarkCache cache;
    const std::size_t count = cache.marks(slices, view).size();
    const std::uint64_t revision = cache.revision();
    EXPECT_EQ(cache.rebuildCount(), 1u);

    // The artwork copied by an edit that left its slices alone: nothing is made again.
    const std::vector<Slice> copy = slices;
    EXPECT_EQ(cache.marks(copy, view).size(), count);
    EXPECT_EQ(cache.revision(), revision);
    EXPECT_EQ(cache.rebuildCount(), 1u);

    // A scroll makes marks afresh from the same index.
    SliceMarkView scrolled = view;
    scrolled.canvasRect.origin.y -= 100;
    cache.marks(copy, scrolled);
    EXPECT_NE(cache.revision(), revision);
    EXPECT_EQ(cache.rebuildCount(), 1u);

    // A changed slice, in place, is taken in again and shows.
    slices[0].name = "Renamed";
    slices[1].bounds.origin.x += 2;
    const std::vector<SliceMark>& marks = cache.marks(slices, view);
    EXPECT_EQ(cache.rebuildCount(), 2u);
    ASSERT_GE(marks.size(), 2u);
    EXPECT_EQ(marks[0].name, "Renamed");
    EXPECT_EQ(marks[1].outline.origin.x, 20);

    // The slice tool's selection and drawn rectangle are part of the view.
    SliceMarkView selecting = view;
    selecting.sliceToolCurrent = true;
    selecting.selectedSliceID = slices[1].id;
    selecting.drawnRect = Rect {{1, 1}, {3, 3}};
    const std::vector<SliceMark>& withTool = cache.marks(slices, selecting);
    EXPECT_EQ(cache.rebuildCount(), 2u);
    EXPECT_TRUE(withTool[1].handles);
    EXPECT_FALSE(withTool[0].handles);
    EXPECT_TRUE(withTool.back().tinted);
    EXPECT_TRUE(cache.marks({}, view).empty());
}

} // namespace
} // namespace ferno::testing
