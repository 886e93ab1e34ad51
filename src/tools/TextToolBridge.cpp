#include "tools/TextToolBridge.h"

namespace ferno {

TextToolBridge& TextToolBridge::shared()
{
    static TextToolBridge bridge;
    return bridge;
}

std::optional<TextToolBridge::Target> TextToolBridge::currentTarget() const
{
    return targetOf(ToolManager::lock(toolManager));
}

std::optional<TextToolBridge::Target> TextToolBridge::targetOf(ToolManager* tools)
{
    if (!tools || !tools->makeToolContext) return std::nullopt;
    // Built anew on every call: it carries the document's current artwork.
    auto context = tools->makeToolContext();
    if (!context) return std::nullopt;
    return Target {&tools->textTool, std::move(*context)};
}

} // namespace ferno
