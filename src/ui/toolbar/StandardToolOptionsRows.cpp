#include "ui/toolbar/ToolOptionsRowRegistry.h"

#include "ui/toolbar/PaintSettingsRows.h"
#include "ui/toolbar/TransformSliceRows.h"

namespace ferno {

namespace {

// One line per settings view, in the bar's table order:
//     rows.registerRow("Pencil", [](const ToolOptionsRowContext& c) { return new PixelSettingsView(c); });
// The text tool's options register with the text tool.
void registerStandardRows(ToolOptionsRowRegistry& rows)
{
    rows.registerRow(
        "Pencil", [](const ToolOptionsRowContext& c) { return new PixelSettingsView(c.toolManager, c.scheduler); });
    rows.registerRow(
        "Brush", [](const ToolOptionsRowContext& c) { return new BrushSettingsView(c.toolManager, c.scheduler); });
    rows.registerRow("Eraser", [](const ToolOptionsRowContext& c) { return new EraserSettingsView(c.toolManager); });
    rows.registerRow(
        "Fill", [](const ToolOptionsRowContext& c) { return new FillSettingsView(c.toolManager, c.scheduler); });
    rows.registerRow(
        "Transform", [](const ToolOptionsRowContext& c) { return new TransformSettingsView(c.toolManager); });
    rows.registerRow("Slice",
        [](const ToolOptionsRowContext& c) { return new SliceSettingsView(c.session, c.toolManager, c.scheduler); });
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
