// The drawing colours: their undo steps (merged by stop key, one per colour
// drag, none for swap and reset), the gradient stops that follow them, and
// the panel colour pick that borrows the eyedropper.
#include "history/HistoryManager.h"
#include "tools/ToolManager.h"

#include <string>

namespace ferno {

namespace {

constexpr const char* colorIcon = "paintpalette";

std::optional<std::size_t> selectedStop(const GradientTool& gradient)
{
    const auto index = gradient.selectedColorIndex();
    if (!index || *index < 0 || std::size_t(*index) >= gradient.gradientColors().size()) return std::nullopt;
    return std::size_t(*index);
}

} // namespace

void ToolManager::recordColorStep(const std::string& name, int index, PixelColor before, PixelColor after, bool background)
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
        });
}

void ToolManager::applyStopFromHistory(int index, PixelColor color, bool background)
{
    setGradientColor(index, color);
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

void ToolManager::setForegroundColor(PixelColor c)
{
    const auto stops = gradientTool.gradientColors();
    const auto selected = selectedStop(gradientTool);
    if (!suppressGradientHistory_ && !suppressFgBgHistory_) {
        if (selected) {
            if (stops[*selected] != c) recordColorStep("Set Gradient Color", int(*selected), stops[*selected], c, false);
        } else if (!userModifiedGradient() && !stops.empty() && stops[0] != c) {
            recordColorStep("Set Foreground Color", 0, stops[0], c, false);
        }
    }
    foregroundColor_.set(c);
    if (suppressGradientSync_) return;
    auto newStops = gradientTool.gradientColors();
    if (selected)
        newStops[*selected] = c;
    else if (!userModifiedGradient() && !newStops.empty())
        newStops[0] = c;
    gradientTool.gradientColors.set(std::move(newStops));
    if (temporaryToolReturn() && &currentTool() == &eyedropperTool && !eyedropperColorOverride) endPanelColorPick();
}

void ToolManager::setBackgroundColor(PixelColor c)
{
    const auto stops = gradientTool.gradientColors();
    if (!suppressGradientHistory_ && !suppressFgBgHistory_ && !userModifiedGradient() && stops.size() >= 2
        && stops[1] != c)
        recordColorStep("Set Background Color", 1, stops[1], c, true);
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
    if (index >= 0 && std::size_t(index) < stops.size()) {
        stops[std::size_t(index)] = color;
        gradientTool.gradientColors.set(std::move(stops));
    }
    suppressGradientSync_ = false;
}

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
        std::nullopt, std::nullopt, [assign, before] { assign(before); }, [assign, color] { assign(color); });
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
        if (stops.selection || stops.writesSelection) m->gradientTool.selectedColorIndex.set(stops.selection);
        if (stops.marksUserModified) m->userModifiedGradient.set(true);
    };
    historyManager->record(
        name, icon, HistoryActionCategory::swatch, std::nullopt, std::nullopt,
        [write, before = std::move(before)] { write(before); }, [write, after = std::move(after)] { write(after); });
}

void ToolManager::applyGradientPreset(std::vector<PixelColor> colors)
{
    GradientStops before {gradientTool.gradientColors(), gradientTool.selectedColorIndex(), true, false};
    GradientStops after {std::move(colors), std::nullopt, true, true};
    gradientTool.gradientColors.set(after.colors);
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

void ToolManager::endColorDrag()
{
    suppressFgBgHistory_ = false;
    const PixelColor fgBefore = fgBeforeDrag_.value_or(foregroundColor());
    const PixelColor bgBefore = bgBeforeDrag_.value_or(backgroundColor());
    fgBeforeDrag_.reset();
    bgBeforeDrag_.reset();
    if (!historyManager) return;
    const bool foreground = foregroundColor() != fgBefore;
    if (!foreground && backgroundColor() == bgBefore) return;
    const bool background = !foreground;
    const PixelColor before = foreground ? fgBefore : bgBefore;
    const PixelColor after = foreground ? foregroundColor() : backgroundColor();
    const Weak weak = self_;
    const auto assign = [weak, background](PixelColor c) {
        return [weak, background, c] {
            ToolManager* m = lock(weak);
            if (!m) return;
            m->suppressGradientHistory_ = true;
            m->assignColor(background, c);
            m->suppressGradientHistory_ = false;
        };
    };
    historyManager->record(foreground ? "Set Foreground Color" : "Set Background Color", colorIcon,
        HistoryActionCategory::swatch, std::nullopt, std::nullopt, assign(before), assign(after));
}

void ToolManager::swapForegroundBackground()
{
    const PixelColor fg = foregroundColor();
    const PixelColor bg = backgroundColor();
    suppressGradientHistory_ = true;
    setForegroundColor(bg);
    setBackgroundColor(fg);
    suppressGradientHistory_ = false;
}

void ToolManager::resetColors() { resetColors(defaultColor(true), defaultColor(false)); }

void ToolManager::resetColors(PixelColor foreground, PixelColor background)
{
    suppressGradientHistory_ = true;
    setForegroundColor(foreground);
    setBackgroundColor(background);
    suppressGradientHistory_ = false;
}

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
        temporaryToolReturn.set(nullptr);
        setCurrentTool(*back);
    }
}

} // namespace ferno
