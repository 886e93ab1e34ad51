#pragma once

// Where views without a document at hand reach a text tool: the text tool
// of the tool manager created last, with a context built for the call. Every
// tool manager registers itself here when it is made; the bridge holds it
// weakly and serves nothing once it is gone, without falling back to an
// older one. A view that shows one document asks its own tool manager
// through targetOf instead, so its edits never reach another document.
// Main thread only.

#include "tools/ToolContext.h"
#include "tools/ToolManager.h"

#include <optional>

namespace ferno {

class TextTool;

class TextToolBridge {
public:
    struct Target {
        TextTool* tool;
        ToolContext context;
    };

    static TextToolBridge& shared();

    ToolManager::Weak toolManager;

    // The text tool of the registered tool manager and a fresh context;
    // nothing while none is registered or it cannot build a context.
    std::optional<Target> currentTarget() const;
    // The same for a given tool manager (nothing for none).
    static std::optional<Target> targetOf(ToolManager* tools);
};

} // namespace ferno
