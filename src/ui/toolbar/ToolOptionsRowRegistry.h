#pragma once

#include "tools/ToolOptionsLayout.h"

#include <array>
#include <functional>
#include <optional>
#include <string_view>

class QWidget;

namespace ferno {

class AppSettings;
class EditorSession;
class HistoryManager;
class PaletteLibrary;
class Scheduler;
class ToolManager;
class ToolOptionsBar;

// What a settings row is built with: the document shown in the bar and the
// objects its controls read and write. The row keeps no copy of a setting:
// it reads and writes the tool manager's properties and follows their
// changes itself. Everything here outlives the row (the bar drops its rows
// before the session goes).
struct ToolOptionsRowContext {
    EditorSession& session; // the document: read it and write it back through the session's document state
    ToolManager& toolManager;
    PaletteLibrary& paletteManager;
    HistoryManager& historyManager;
    AppSettings& settings;
    Scheduler& scheduler;
    // The bar: isActiveLayerTilemap() and its activeLayerKindChanged signal.
    ToolOptionsBar& bar;
};

// Builds one row's view, parented by the bar afterwards. A row is built once
// per document and tool row, and kept while the document is shown.
using ToolOptionsRowFactory = std::function<QWidget*(const ToolOptionsRowContext&)>;

// The views the tool options bar can show, by tool name. The bar adds the
// name, the dividers, the ink row, the stamp switch and the lasso's mode
// switch itself; a row registers only its own settings view.
class ToolOptionsRowRegistry {
public:
    // The settings view of the row that `toolName` chooses (either name of
    // the shared "Rectangle Select" / "Ellipse Select" row registers it for
    // both). False, and nothing registered, for a name without a row.
    bool registerRow(std::string_view toolName, ToolOptionsRowFactory factory);
    // The ink settings shown after the pencil and brush rows.
    void registerInkRow(ToolOptionsRowFactory factory);

    // nullptr while nothing is registered.
    const ToolOptionsRowFactory* row(ToolOptionsRow row) const;
    const ToolOptionsRowFactory* inkRow() const;

private:
    std::array<ToolOptionsRowFactory, toolOptionsRowCount> rows_;
    ToolOptionsRowFactory ink_;
};

// The program's rows (StandardToolOptionsRows.cpp lists them), built once.
const ToolOptionsRowRegistry& standardToolOptionsRows();

} // namespace ferno
