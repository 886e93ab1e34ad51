/*
 * Keeps a pointer to the current tool and builds the popup text from its name and shortcuts when
 * asked, with no content while there is no tool.
 */
#include "ui/toolbar/ToolInstructionsButton.h"

namespace ferno {

ToolInstructionsButton::ToolInstructionsButton(Scheduler& scheduler, ShortcutLookup shortcuts, QWidget* parent)
    : InstructionsButton(
        Metrics {22, 11, QSize(28, 24), Qt::AlignRight | Qt::AlignVCenter}, PopoverEdge::bottom, scheduler, parent)
    , shortcuts_(std::move(shortcuts))
{
    setObjectName(QStringLiteral("toolInstructionsButton"));
    setToolTip(QStringLiteral("Tool instructions"));
    setAccessibleName(QStringLiteral("Tool instructions"));
}

void ToolInstructionsButton::setTool(const Tool* tool)
{
    // Replaced even when the name stays the same: another tool object may carry that name, and
    // instructionContent() reads through this pointer.
    tool_ = tool;
    std::string name = tool ? tool->name() : std::string();
    if (name == toolName_) return;
    toolName_ = std::move(name);
    setPresented(false);
}

std::optional<ToolInstructionContent> ToolInstructionsButton::instructionContent() const
{
    if (!tool_) return std::nullopt;
    return toolInstructionContent(tool_->name(), tool_->shortcutText(shortcuts_));
}

} // namespace ferno
