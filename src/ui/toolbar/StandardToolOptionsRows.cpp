#include "ui/toolbar/ToolOptionsRowRegistry.h"

#include "shell/PaletteLibrary.h"
#include "ui/toolbar/InkSettingsView.h"
#include "ui/toolbar/PaintSettingsRows.h"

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
    rows.registerInkRow([](const ToolOptionsRowContext& c) {
        return new InkSettingsView(c.toolManager, c.paletteManager.manager(), c.scheduler);
    });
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
