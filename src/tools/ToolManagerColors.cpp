// The drawing colours: their undo steps (merged by key while values are
// typed or scrubbed; one of its own per colour drag, chosen colour, swap or
// reset), the gradient stops that follow them, and the panel colour pick
// that borrows the eyedropper. Colour steps change no saved content.
#include "history/HistoryManager.h"
#include "tools/ToolColorSteps.h"
#include "tools/ToolManager.h"

#include <functional>
#include <optional>
#include <string>

namespace ferno {

namespace {

// Stores the two drawing colours through setters that record a history step first, then write the
// value, then copy it into a gradient stop. Two flags on the manager hold back the steps and a
// third holds back the copy; undo and redo of a colour run the same setters with a flag raised. A
// larger change is treated as a drag: beginColorDrag notes the colours, endColorDrag compares them
// with the result. The flags are plain booleans without a depth count, so drags do not nest.
constexpr const char* colorIcon = "paintpalette";

std::optional<std::size_t> selectedStop(const GradientTool& gradient)
{
    // Callers index the stops with the result unchecked. With three stops, 2 is returned, while 3,
    // -1 or no selection give none.
    const auto index = gradient.selectedColorIndex();
    if (!index || *index < 0 || std::size_t(*index) >= gradient.gradientColors().size()) return std::nullopt;
    return std::size_t(*index);
}

using MaybeColor = std::optional<PixelColor>;

// Writes the colours given (none: that one stays) without a step of their
// own: inside a colour drag whose end finds nothing changed. The gradient
// stops follow as they do for every write.
void writeWithoutStep(ToolManager& tools, MaybeColor foreground, MaybeColor background)
{
    tools.beginColorDrag();
    if (foreground) tools.setForegroundColor(*foreground);
    if (background) tools.setBackgroundColor(*background);
    // Takes the new colours as the starting point, so endColorDrag compares them with themselves,
    // records nothing and lowers the flag.
    tools.beginColorDrag();
    tools.endColorDrag();
}

// Undo and redo come from one factory. Each closure holds its colours by value and looks the
// manager up when it runs, so a step that outlives the manager does nothing. A colour given as
// none is left alone on replay, which keeps a foreground step from touching the background.
void recordPair(ToolManager& tools, const std::string& name, std::optional<std::string> key, MaybeColor fgBefore,
    MaybeColor bgBefore, MaybeColor fgAfter, MaybeColor bgAfter)
{
    if (!tools.historyManager) return;
    const auto write = [weak = tools.weak()](MaybeColor fg, MaybeColor bg) {
        return [weak, fg, bg] {
            if (ToolManager* m = ToolManager::lock(weak)) writeWithoutStep(*m, fg, bg);
        };
    };
    tools.historyManager->record(name, colorIcon, HistoryActionCategory::swatch, std::move(key), std::nullopt,
        write(fgBefore, bgBefore), write(fgAfter, bgAfter), StepKeeping::passedOver);
}

// One step for what changed since the colours were `fgBefore` and
// `bgBefore`: both under `bothName` (when given), else the foreground, else
// the background; nothing when neither changed.
void recordColorChange(ToolManager& tools, PixelColor fgBefore, PixelColor bgBefore, const char* bothName)
{
    // The present colours are read here, so this has to run after the writes.
    const PixelColor fg = tools.foregroundColor();
    const PixelColor bg = tools.backgroundColor();
    const bool foreground = fg != fgBefore;
    const bool background = bg != bgBefore;
    if (foreground && background && bothName)
        recordPair(tools, bothName, std::nullopt, fgBefore, bgBefore, fg, bg);
    else if (foreground)
        recordPair(tools, "Set Foreground Color", std::nullopt, fgBefore, std::nullopt, fg, std::nullopt);
    else if (background)
        recordPair(tools, "Set Background Color", std::nullopt, std::nullopt, bgBefore, std::nullopt, bg);
}

// Runs the change with the steps of its single writes held back (as in a
// drag), then records it as one step.
void changeInOneStep(ToolManager& tools, const char* bothName, const std::function<void()>& change)
{
    // Kept in locals because the second beginColorDrag below overwrites the manager's own starting
    // colours.
    const PixelColor fgBefore = tools.foregroundColor();
    const PixelColor bgBefore = tools.backgroundColor();
    tools.beginColorDrag();
    change();
    // Ends the held writes without their own step.
    tools.beginColorDrag();
    tools.endColorDrag();
    // Judged by the result: swapping red and blue is one step, swapping two equal colours is none,
    // and a reset that alters only the foreground is named "Set Foreground Color".
    recordColorChange(tools, fgBefore, bgBefore, bothName);
}

// A colour whose gradient stop does not follow it (the gradient edited by
// hand, or too few stops): its own step, merged while values are typed.
void recordUnfollowedColor(ToolManager& tools, bool background, PixelColor before, PixelColor after)
{
    // The keys differ so that a typed foreground value does not merge into a background step.
    if (background)
        recordPair(tools, "Set Background Color", "ToolColor_1", std::nullopt, before, std::nullopt, after);
    else
        recordPair(tools, "Set Foreground Color", "ToolColor_0", before, std::nullopt, after, std::nullopt);
}

} // namespace

// The step recorded this way has no merge key, so two colours chosen in a row stay two steps.
void chooseToolColor(ToolManager& tools, bool background, PixelColor color)
{
    changeInOneStep(tools, nullptr, [&] {
        if (background)
            tools.setBackgroundColor(color);
        else
            tools.setForegroundColor(color);
    });
}

// The step restores a stop and a tool colour together. The setters pass the stop's old colour as
// `before`, not the tool colour's. The key is per stop: index 1 gives "GradientSwatch_1", which
// does not merge with steps of stop 0.
void ToolManager::recordColorStep(
    const std::string& name, int index, PixelColor before, PixelColor after, bool background)
{
    if (!historyManager) return;
    const Weak weak = self_;
    historyManager->record(
        name, colorIcon, HistoryActionCategory::swatch, "GradientSwatch_" + std::to_string(index), std::nullopt,
        [weak, index, before, background] {
            if (ToolManager* m = lock(weak)) m->applyStopFromHistory(index, before, background);
        },
        [weak, index, after, background] {
            if (ToolManager* m = lock(weak)) m->applyStopFromHistory(index, after, background);
        },
        StepKeeping::passedOver);
}

void ToolManager::applyStopFromHistory(int index, PixelColor color, bool background)
{
    // The stop goes first: when the setter called below compares the colour with this same stop,
    // it finds them equal and records no new step.
    setGradientColor(index, color);
    // Raised again because setGradientColor lowers it on its way out. Without it the setter would
    // copy the colour into the stop followed now, which may not be `index`.
    suppressGradientSync_ = true;
    assignColor(background, color);
    suppressGradientSync_ = false;
}

void ToolManager::assignColor(bool background, PixelColor color)
{
    if (background)
        setBackgroundColor(color);
    else
        setForegroundColor(color);
}

// The selected stop comes first, then stop 0 while the gradient is not user modified, else no
// stop. That choice is made once for the step and once for the write; the two must agree, or undo
// would restore a stop that was not changed.
void ToolManager::setForegroundColor(PixelColor c)
{
    const auto stops = gradientTool.gradientColors();
    const auto selected = selectedStop(gradientTool);
    if (!suppressGradientHistory_ && !suppressFgBgHistory_) {
        if (selected) {
            // Compared with the stop, not the foreground: with a red foreground and a blue
            // selected stop, setting red still records a step from blue to red.
            if (stops[*selected] != c)
                recordColorStep("Set Gradient Color", int(*selected), stops[*selected], c, false);
        } else if (!userModifiedGradient() && !stops.empty()) {
            if (stops[0] != c) recordColorStep("Set Foreground Color", 0, stops[0], c, false);
        } else if (foregroundColor() != c) {
            recordUnfollowedColor(*this, false, foregroundColor(), c);
        }
    }
    foregroundColor_.set(c);
    // This also skips the check at the end, so a colour restored by applyStopFromHistory does not
    // finish a panel pick.
    if (suppressGradientSync_) return;
    auto newStops = gradientTool.gradientColors();
    if (selected)
        newStops[*selected] = c;
    else if (!userModifiedGradient() && !newStops.empty())
        newStops[0] = c;
    gradientTool.gradientColors.set(std::move(newStops));
    if (temporaryToolReturn() && &currentTool() == &eyedropperTool && !eyedropperColorOverride) endPanelColorPick();
}

// Follows stop 1 and, unlike the foreground, ignores the selected stop. With fewer than two stops,
// or a user-modified gradient, the stops stay and the step goes by the old background.
void ToolManager::setBackgroundColor(PixelColor c)
{
    const auto stops = gradientTool.gradientColors();
    if (!suppressGradientHistory_ && !suppressFgBgHistory_) {
        if (!userModifiedGradient() && stops.size() >= 2) {
            if (stops[1] != c) recordColorStep("Set Background Color", 1, stops[1], c, true);
        } else if (backgroundColor() != c) {
            recordUnfollowedColor(*this, true, backgroundColor(), c);
        }
    }
    backgroundColor_.set(c);
    if (suppressGradientSync_) return;
    if (!userModifiedGradient() && stops.size() >= 2) {
        auto newStops = stops;
        newStops[1] = c;
        gradientTool.gradientColors.set(std::move(newStops));
    }
    if (temporaryToolReturn() && &currentTool() == &eyedropperTool && !eyedropperColorOverride) endPanelColorPick();
}

void ToolManager::setGradientColor(int index, PixelColor color)
{
    suppressGradientSync_ = true;
    auto stops = gradientTool.gradientColors();
    // An index outside the stops changes nothing, which matters when a step is replayed after the
    // gradient got shorter.
    if (index >= 0 && std::size_t(index) < stops.size()) {
        stops[std::size_t(index)] = color;
        gradientTool.gradientColors.set(std::move(stops));
    }
    suppressGradientSync_ = false;
}

// Both flags are raised around the setter, so the stop keeps its colour and the setter records
// nothing. The step is recorded by hand instead, and its undo and redo use the same closure, so
// they spare the stops too.
void ToolManager::setToolColorKeepingStops(bool background, PixelColor color)
{
    const PixelColor before = background ? backgroundColor() : foregroundColor();
    const Weak weak = self_;
    const auto assign = [weak, background](PixelColor c) {
        ToolManager* m = lock(weak);
        if (!m) return;
        m->suppressGradientHistory_ = true;
        m->suppressGradientSync_ = true;
        m->assignColor(background, c);
        m->suppressGradientSync_ = false;
        m->suppressGradientHistory_ = false;
    };
    assign(color);
    if (!historyManager || before == color) return;
    historyManager->record(
        background ? "Set Background Color" : "Set Foreground Color", colorIcon, HistoryActionCategory::swatch,
        std::nullopt, std::nullopt, [assign, before] { assign(before); }, [assign, color] { assign(color); },
        StepKeeping::passedOver);
}

void ToolManager::recordGradientStops(
    const std::string& name, const std::string& icon, GradientStops before, GradientStops after)
{
    if (!historyManager) return;
    const Weak weak = self_;
    const auto write = [weak](const GradientStops& stops) {
        ToolManager* m = lock(weak);
        if (!m) return;
        m->gradientTool.gradientColors.set(stops.colors);
        // A selection of none could mean "clear it" or "leave it"; writesSelection tells the two
        // apart.
        if (stops.selection || stops.writesSelection) m->gradientTool.selectedColorIndex.set(stops.selection);
        if (stops.marksUserModified) m->userModifiedGradient.set(true);
    };
    historyManager->record(
        name, icon, HistoryActionCategory::swatch, std::nullopt, std::nullopt,
        [write, before = std::move(before)] { write(before); }, [write, after = std::move(after)] { write(after); },
        StepKeeping::passedOver);
}

void ToolManager::applyGradientPreset(std::vector<PixelColor> colors)
{
    GradientStops before {gradientTool.gradientColors(), gradientTool.selectedColorIndex(), true, false};
    GradientStops after {std::move(colors), std::nullopt, true, true};
    gradientTool.gradientColors.set(after.colors);
    // With no stop selected and the gradient marked as user modified, later foreground and
    // background writes leave the preset's stops alone until a stop is selected.
    gradientTool.selectedColorIndex.set(std::nullopt);
    userModifiedGradient.set(true);
    recordGradientStops("Set Gradient", "rectangle.righthalf.inset.filled", std::move(before), std::move(after));
}

void ToolManager::beginColorDrag()
{
    suppressFgBgHistory_ = true;
    fgBeforeDrag_ = foregroundColor();
    bgBeforeDrag_ = backgroundColor();
}

// Only start and end count: a drag from red over green to blue is one step from red to blue, and
// one that returns to red is none. Without a beginColorDrag before it, the present colours stand
// in and nothing is recorded.
void ToolManager::endColorDrag()
{
    suppressFgBgHistory_ = false;
    const PixelColor fgBefore = fgBeforeDrag_.value_or(foregroundColor());
    const PixelColor bgBefore = bgBeforeDrag_.value_or(backgroundColor());
    fgBeforeDrag_.reset();
    bgBeforeDrag_.reset();
    recordColorChange(*this, fgBefore, bgBefore, nullptr);
}

void ToolManager::swapForegroundBackground()
{
    // Both are read before either is written, since the first setter overwrites a value the second
    // needs.
    const PixelColor fg = foregroundColor();
    const PixelColor bg = backgroundColor();
    changeInOneStep(*this, "Swap Colors", [&] {
        setForegroundColor(bg);
        setBackgroundColor(fg);
    });
}

void ToolManager::resetColors()
{
    resetColors(defaultColor(true), defaultColor(false));
}

void ToolManager::resetColors(PixelColor foreground, PixelColor background)
{
    changeInOneStep(*this, "Reset Colors", [&] {
        setForegroundColor(foreground);
        setBackgroundColor(background);
    });
}

// With an override set, the colour setters no longer end the pick and leave that to a call of
// endPanelColorPick. An empty override leaves one already set in place.
void ToolManager::beginPanelColorPick(std::function<void(PixelColor)> override)
{
    isPickingColorFromPanel.set(true);
    if (override) eyedropperColorOverride = std::move(override);
    activateTemporaryTool(eyedropperTool);
}

void ToolManager::endPanelColorPick()
{
    eyedropperColorOverride = nullptr;
    isPickingColorFromPanel.set(false);
    if (Tool* back = temporaryToolReturn()) {
        // Cleared before the switch, so code run by setCurrentTool finds no temporary tool
        // pending.
        temporaryToolReturn.set(nullptr);
        setCurrentTool(*back);
    }
}

} // namespace ferno
