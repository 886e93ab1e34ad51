#pragma once

// A gradient effect's stops as its stop strip and its section edit them:
// each add, remove and duplicate, and each whole drag, is one "swatch" step
// of the effect's edit session (so Cancel drops them with the rest);
// removing needs 3 stops, a click on the selected stop keeps it selected.

#include "base/Signal.h"
#include "tools/GradientStopList.h"
#include "tools/GradientStopSource.h"

#include <functional>
#include <memory>
#include <optional>

namespace ferno {

class EffectEditSession;
class ToolManager;
struct LayerEffect;

class EffectGradientStops final : public GradientStopSource {
public:
    // Without a tool manager a new stop is opaque white and the copy to the
    // drawing colours does nothing.
    EffectGradientStops(std::shared_ptr<EffectEditSession> edit, ToolManager* tools);
    ~EffectGradientStops() override;

    const std::vector<PixelColor>& stops() const override;
    std::optional<int> selectedIndex() const override;
    bool canDuplicate(int cell) const override;
    bool canRemove(int cell) const override;
    std::string cellTooltip(int cell) const override;
    void tapCell(int cell, bool optionHeld) override;
    void removeStop(int index) override;
    void duplicateStop(int index) override;
    void copyStopToToolColor(int index, bool background) override;
    bool beginStopDrag(int cell) override;
    void dragEntered(int cell, bool spread) override;
    void finishStopDrag() override;
    std::optional<int> draggedIndex() const override { return drag_ ? std::optional(drag_->dragged) : std::nullopt; }

    // ---- The section's buttons and colour editor ----
    // "Add stop": after the selected stop, the foreground colour (a copy of
    // the selected stop without a tool manager, white on an empty list).
    void insertStopAfterSelection();
    void reverseStops();
    // The selected stop's colour; none while there is no stop.
    std::optional<PixelColor> selectedStopColor() const;
    // Runs of changes to one stop merge into one step.
    void setSelectedStopColor(PixelColor color);
    // A preset's colours: one "Edit Effect Gradient" step.
    void applyColors(std::vector<PixelColor> colors);

    // Told after each change of the stops or the selection.
    Signal<> changed;

private:
    void change(std::vector<PixelColor> next, const char* name, const char* icon, std::optional<int> selectionBefore,
        std::optional<int> selectionAfter, std::optional<std::string> coalescingKey = std::nullopt);
    void select(int index);

    std::shared_ptr<EffectEditSession> edit_;
    ToolManager* tools_;
    mutable std::vector<PixelColor> shown_;
    std::optional<GradientStopDrag> drag_;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
