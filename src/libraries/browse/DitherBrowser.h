#pragma once

// The dither browser's content: the sections of its two tabs, the clicks on
// the level strip, the values its rows show and the saving of the current
// level set as a preset. Computed from the dither library on every call.

#include "base/Uuid.h"
#include "model/CustomDitherPattern.h"
#include "model/DitherPreset.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class DitherManager;
class NamePrompt;

struct DitherBrowserSection {
    enum class Kind { active, recents, customPatterns, bayerPresets, favorites, customSaved };
    Kind kind;
    std::string title;
    std::vector<DitherPreset> presets;
    std::vector<CustomDitherPattern> patterns;
};

// The modifier keys of a click on the level strip (Ctrl is command, Alt
// option).
struct LevelClickModifiers {
    bool shift = false;
    bool command = false;
    bool option = false;
};

class DitherBrowser {
public:
    static constexpr int levelCount = 17;
    static constexpr std::size_t recentsShown = 2;

    explicit DitherBrowser(DitherManager& manager) : manager_(manager) {}
    DitherManager& manager() const { return manager_; }

    std::vector<DitherBrowserSection> sections(std::string_view search, std::int64_t tab) const;

    // The level set after a click on level i; moves the anchor to i.
    std::set<int> selectLevel(const std::set<int>& current, int level, LevelClickModifiers modifiers);
    std::optional<int> lastSelectedIndex;

    // A preset row's click: its levels become the set (returned), and it
    // goes to the front of the recents.
    std::set<int> applyPreset(const DitherPreset& preset);
    void choosePattern(const CustomDitherPattern& pattern);

    // "Save Current": asks for a name; false when cancelled.
    bool savePatternPreset(NamePrompt& prompt, const std::set<int>& selected);

private:
    DitherManager& manager_;
};

// Which edges of strip cell i are drawn in the accent colour, so that a run
// of chosen levels is framed as one box (none for an unchosen level).
struct LevelCellEdges {
    bool chosen = false;
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;
};
LevelCellEdges levelCellEdges(const std::set<int>& chosen, int level);

// "<n> patterns", also for one level.
std::string ditherLevelCountText(const DitherPreset& preset);
// "<cells> cells (<size>×<size>)".
std::string patternSizeText(const CustomDitherPattern& pattern);

// The rectangles a pattern preview fills for a drawing area of w × h: a
// white one per cell, then black ones for its inked flags (each half a point
// larger so neighbours overlap). Only the cells and flags the pattern really
// holds are drawn.
struct PreviewRect {
    double x, y, width, height;
    friend bool operator==(const PreviewRect&, const PreviewRect&) = default;
};
struct PatternPreviewRects {
    std::vector<PreviewRect> white;
    std::vector<PreviewRect> black;
};
PatternPreviewRects patternPreviewRects(const CustomDitherPattern& pattern, double width, double height);
// The preview's frame: cellDisplaySize × cells wide, cellDisplaySize high.
double patternPreviewWidth(const CustomDitherPattern& pattern, double cellDisplaySize);

} // namespace ferno
