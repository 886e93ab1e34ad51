#pragma once

// The one interface through which the canvas drives every tool. A tool is a
// long-lived object (one per open document, owned by the tool manager); each
// handler receives a fresh context built for that event.
//
// Calling order a tool may rely on: a stroke is one pointerDown, any number
// of pointerDragged and one pointerUp on the current tool. A locked layer and
// a reference layer are refused by the canvas before pointerDown, but
// painting tools check the lock again. Pixel edits go into the tool's own
// working artwork, handed back with updateArtwork before the handler returns;
// the tool records its own undo step, as a rule in pointerUp. When another
// tool becomes current, the outgoing one gets deactivate (with a context,
// when one can be built) and then reset, which ends any gesture without
// touching the document.

#include "tools/ModifierFlags.h"
#include "tools/ToolCommand.h"
#include "tools/ToolContext.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ferno {

// The display text of the key combination bound to a command, or nothing
// when the command has no binding. The shortcut manager provides it.
using ShortcutLookup = std::function<std::optional<std::string>(ToolCommand)>;

class Tool {
public:
    virtual ~Tool() = default;

    virtual std::string name() const = 0;
    virtual std::string iconName() const = 0;
    // An image asset that replaces the symbol icon.
    virtual std::optional<std::string> customIconAsset() const { return std::nullopt; }
    virtual ToolCommand command() const = 0;
    // The bound key combination of the tool's command, or "" without one.
    virtual std::string shortcutText(const ShortcutLookup& lookup) const
    {
        if (!lookup) return {};
        return lookup(command()).value_or(std::string());
    }
    // The icon shown for the tool and named on its undo steps.
    std::string effectiveIconName() const { return customIconAsset().value_or(iconName()); }

    // x and y are view coordinates (see ToolContext::pixelPoint).
    virtual void pointerDown(ToolContext context, double x, double y) = 0;
    virtual void pointerDragged(ToolContext context, double x, double y) = 0;
    virtual void pointerUp(ToolContext context, double x, double y) = 0;
    // Back to idle with no gesture in progress; the document is not touched.
    virtual void reset() = 0;
    // True when the tool consumed the key.
    virtual bool handleKeyDown(std::uint16_t keyCode, ModifierFlags modifiers, ToolContext context)
    {
        (void)keyCode;
        (void)modifiers;
        (void)context;
        return false;
    }
    virtual void deactivate(ToolContext context) { (void)context; }
};

} // namespace ferno
