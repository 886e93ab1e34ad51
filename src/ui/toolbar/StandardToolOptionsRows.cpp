#include "ui/toolbar/ToolOptionsRowRegistry.h"

namespace ferno {

namespace {

// One line per settings view, in the bar's table order:
//     rows.registerRow("Pencil", [](const ToolOptionsRowContext& c) { return new PixelSettingsView(c); });
// The text tool's options register with the text tool.
void registerStandardRows(ToolOptionsRowRegistry& rows)
{
    (void)rows;
}

} // namespace

const ToolOptionsRowRegistry& standardToolOptionsRows()
{
    static const ToolOptionsRowRegistry registry = [] {
        ToolOptionsRowRegistry rows;
        registerStandardRows(rows);
        return rows;
    }();
    return registry;
}

} // namespace ferno
