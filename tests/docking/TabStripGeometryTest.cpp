#include "docking/TabStripGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ferno;

namespace {

std::vector<TabWidthInput> naturalsOf(std::size_t count, double natural)
{
    // A title measure that makes the asked natural width of a clean tab.
    return std::vector<TabWidthInput>(count, TabWidthInput {natural - tabStrip::chromeExtra, false});
}

// Every byte counts as 10 wide; one character per byte unless split otherwise.
double tenPerByte(std::string_view text) { return 10.0 * double(text.size()); }

} // namespace

TEST(TabStripGeometryTest, WidthsShareTheRowByTheRule)
{
    struct Case {
        const char* what;
        std::vector<TabWidthInput> tabs;
        double reader;
        std::vector<double> expected;
    };
    const std::vector<Case> cases {
        {"naturals that fit keep their size", naturalsOf(2, 150), 1000, {150, 150}},
        {"three of 200 at 504 shrink towards 92 in proportion", naturalsOf(3, 200), 504, {166, 166, 166}},
        {"ten at 518 fall below 92, an equal share", naturalsOf(10, 100), 518, {49, 49, 49, 49, 49, 49, 49, 49, 49, 49}},
        {"a short title still takes 92", {{5, false}}, 1000, {92}},
        {"uneven titles shrink by what they have above 92", {{300 - 42, false}, {196 - 42, false}, {10, false}}, 382,
            {158, 125, 92}},
        {"no tabs, no widths", {}, 500, {}},
    };
    for (const Case& c : cases) {
        const double available = availableTabRowWidth(c.reader, c.tabs.size());
        EXPECT_EQ(tabWidths(c.tabs, available), c.expected) << c.what;
    }
}

TEST(TabStripGeometryTest, NaturalWidthCapsDirtyDotAndAvailableRoom)
{
    // Up to four tabs a long title stops at 480, from five on at 220.
    EXPECT_EQ(naturalTabWidth({1000, false}, 4), 480);
    EXPECT_EQ(naturalTabWidth({1000, false}, 5), 220);
    // Partial points round up; the dirty dot adds 14 while below the cap.
    EXPECT_EQ(naturalTabWidth({100.2, false}, 1), 143);
    EXPECT_EQ(naturalTabWidth({100.2, true}, 1) - naturalTabWidth({100.2, false}, 1), 14);
    EXPECT_EQ(tabWidths({{100, true}, {100, false}}, 1000), (std::vector<double> {156, 142}));
    // A measure that makes no sense counts as an empty title.
    EXPECT_EQ(naturalTabWidth({std::nan(""), false}, 1), 92);
    EXPECT_EQ(naturalTabWidth({-50, false}, 1), 92);
    // Gaps of 3 between tabs; never less than 100, also for a reader narrower than the gaps.
    EXPECT_EQ(availableTabRowWidth(504, 3), 498);
    EXPECT_EQ(availableTabRowWidth(504, 0), 504);
    EXPECT_EQ(availableTabRowWidth(10, 8), 100);
    // A width so small that a share rounds to nothing still leaves every tab 1.
    EXPECT_EQ(tabWidths(naturalsOf(200, 100), 100), std::vector<double>(200, 1));
}

TEST(TabStripGeometryTest, TitleFittingKeepsWholeCharacters)
{
    // "…" is three UTF-8 bytes: 30 wide with the byte measure.
    EXPECT_EQ(fitTitleToWidth("Sprite", 60, tenPerByte), "Sprite");
    EXPECT_EQ(fitTitleToWidth("Sprite", 59, tenPerByte), "Sp\u2026");
    EXPECT_EQ(fitTitleToWidth("Sprite", 40, tenPerByte), "S\u2026");
    EXPECT_EQ(fitTitleToWidth("Sprite", 5, tenPerByte), "\u2026");
    EXPECT_EQ(fitTitleToWidth("", 0, tenPerByte), "");

    // A waving hand with a skin-tone modifier is one character of 8 bytes:
    // the fitting drops it whole or keeps it whole, never half of it.
    const std::string hand = "\U0001F44B\U0001F3FD";
    const std::string title = "Hi" + hand + "there";
    for (double width = 0; width < tenPerByte(title); width += 10) {
        const std::string fitted = fitTitleToWidth(title, width, tenPerByte);
        const bool keepsHand = fitted.find(hand) != std::string::npos;
        const bool keepsPart = fitted.find("\U0001F44B") != std::string::npos;
        EXPECT_EQ(keepsHand, keepsPart) << "width " << width << ": " << fitted;
        EXPECT_LE(tenPerByte(fitted), std::max(width, 30.0)) << width;
    }
    EXPECT_EQ(fitTitleToWidth(title, 140, tenPerByte), "Hi" + hand + "t\u2026");
    EXPECT_EQ(fitTitleToWidth(title, 130, tenPerByte), "Hi" + hand + "\u2026");
    EXPECT_EQ(fitTitleToWidth(title, 129, tenPerByte), "Hi\u2026");

    // The splitter is a port: its pieces are what is dropped.
    const GraphemeSplitter pairs = [](std::string_view t) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < t.size(); i += 2) out.emplace_back(t.substr(i, 2));
        return out;
    };
    EXPECT_EQ(fitTitleToWidth("abcdef", 59, tenPerByte, pairs), "ab\u2026");
}

TEST(TabStripGeometryTest, TheOutlineRoundsOnlyTheTopCorners)
{
    using K = TabPathElement::Kind;
    const double k = 2.6862915012, c = 3.3137084988;
    const std::vector<TabPathElement> expected {
        {K::move, {0, 30}, {}, {}},
        {K::line, {0, 6}, {}, {}},
        {K::cubic, {6, 0}, {0, k}, {k, 0}},
        {K::line, {94, 0}, {}, {}},
        {K::cubic, {100, 6}, {94 + c, 0}, {100, k}},
        {K::line, {100, 30}, {}, {}},
        {K::close, {}, {}, {}},
    };
    const auto path = topRoundedTabPath(100, 30);
    ASSERT_EQ(path.size(), expected.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        EXPECT_EQ(path[i].kind, expected[i].kind) << i;
        for (auto [a, b] : {std::pair {path[i].to, expected[i].to}, std::pair {path[i].control1, expected[i].control1},
                 std::pair {path[i].control2, expected[i].control2}}) {
            EXPECT_NEAR(a.x, b.x, 1e-9) << i;
            EXPECT_NEAR(a.y, b.y, 1e-9) << i;
        }
    }
}
