#pragma once

#include "tools/Tool.h"
#include "ui/kit/InstructionsPopup.h"

namespace ferno {

// The "?" at the right end of the tool options bar: explains the current
// tool. A tool with another name closes the open popup, so it never shows
// the previous tool's text.
class ToolInstructionsButton : public InstructionsButton {
    Q_OBJECT
public:
    ToolInstructionsButton(Scheduler& scheduler, ShortcutLookup shortcuts, QWidget* parent = nullptr);

    void setTool(const Tool* tool);
    const Tool* tool() const { return tool_; }

protected:
    std::optional<ToolInstructionContent> instructionContent() const override;

private:
    const Tool* tool_ = nullptr;
    std::string toolName_;
    ShortcutLookup shortcuts_;
};

} // namespace ferno
