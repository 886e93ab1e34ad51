#pragma once

// The text of the tool and panel instruction popups: fixed English tables,
// keyed by a tool's display name or a panel's title and built afresh (new
// row ids) on every call. Key glyphs stay in the tables as written; views
// show them through keyLabel.

#include "base/Uuid.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

// One symbol of a row: a key label or property name, a symbol image, or an
// image of the editor's own set.
struct ToolInstructionToken {
    enum class Kind { text, sfSymbol, asset };
    Kind kind = Kind::text;
    std::string value;

    static ToolInstructionToken text(std::string value) { return {Kind::text, std::move(value)}; }
    static ToolInstructionToken sfSymbol(std::string value) { return {Kind::sfSymbol, std::move(value)}; }
    static ToolInstructionToken asset(std::string value) { return {Kind::asset, std::move(value)}; }

    friend bool operator==(const ToolInstructionToken&, const ToolInstructionToken&) = default;
};

// The kind's index (0, 1, 2) combined with the string.
std::size_t hashValue(const ToolInstructionToken& token);

struct ToolInstructionRow {
    Uuid id; // new for every row built; rows are never compared by content
    std::vector<ToolInstructionToken> tokens;
    std::string action;
};

// rows: tokens beside the text; properties: the tokens as a heading above it.
enum class InstructionLayout { rows, properties };

struct ToolInstructionContent {
    std::string toolName; // the popup title
    std::string shortcut; // the badge beside the title
    std::vector<ToolInstructionRow> rows;
    InstructionLayout layout = InstructionLayout::rows;
};

// The four shared rows of the drawing tools, the first reading primaryAction.
std::vector<ToolInstructionRow> drawingToolRows(std::string primaryAction);
// The five shared rows of the selection tools.
std::vector<ToolInstructionRow> selectionToolRows(std::string primaryAction);
// The rows of a tool by exact name; a name without an entry gets the three
// general rows.
std::vector<ToolInstructionRow> toolInstructionRows(std::string_view toolName);
// The popup of a tool: its name + " Tool", its shortcut text ("-" when it
// has none) and its rows.
ToolInstructionContent toolInstructionContent(std::string_view toolName, std::string_view shortcutText);
// The popup of a panel, bar or effect editor by exact title (badge "?");
// none for a title without an entry.
std::optional<ToolInstructionContent> panelInstructionContent(std::string_view title);

} // namespace ferno
