#pragma once

// Every docked panel of the editor window and the bars around its canvas,
// for the checks that walk them all: a panel added here is walked by each.

#include "app/DocumentWindow.h"
#include "docking/DockingLayoutEngine.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "shell/PaneVisibilityState.h"
#include "ui/panels/color/ColorPickerPanel.h"
#include "ui/panels/effects/AdjustmentsPanel.h"
#include "ui/panels/history/HistoryPanel.h"
#include "ui/panels/layers/LayersPanel.h"
#include "ui/panels/palette/PalettePanel.h"
#include "ui/panels/preview/PreviewPanel.h"
#include "ui/panels/ramps/RampsPanel.h"
#include "ui/panels/slices/SlicesPanel.h"
#include "ui/panels/tileset/TilesetPanel.h"
#include "ui/timeline/TimelinePanel.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QStringList>

#include <array>
#include <functional>

namespace ferno::test {

template <class Panel> QWidget* findPanel(QWidget& window)
{
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (dynamic_cast<Panel*>(widget)) return widget;
    return nullptr;
}

struct PanelCase {
    const char* title;
    std::function<QWidget*(MainWindow&)> view;
};

// Each docked panel by its title, and the window's bars around the canvas.
inline const PanelCase panelCases[] = {
    {"Layers", findPanel<LayersPanel>},
    {"Timeline", findPanel<TimelinePanel>},
    {"Palette", findPanel<PalettePanel>},
    {"Color", findPanel<ColorPickerPanel>},
    {"Ramps", findPanel<RampsPanel>},
    {"History", findPanel<HistoryPanel>},
    {"Preview", findPanel<PreviewPanel>},
    {"Effects", findPanel<AdjustmentsPanel>},
    {"Tilemap", findPanel<TilesetPanel>},
    {"Slices", findPanel<SlicesPanel>},
    {"tool options bar", [](MainWindow& w) { return w.topBar(); }},
    {"tool strip", [](MainWindow& w) { return w.toolStrip(); }},
    {"utilities and status bar", [](MainWindow& w) { return w.bottomBar(); }},
    {"tab strip", [](MainWindow& w) { return w.tabStrip(); }},
};

// Shows every panel for the test's length and puts the flags back after.
struct AllPanesShown {
    PaneVisibilityState& panes = PaneVisibilityState::shared();
    std::array<bool, paneCount> was {};
    AllPanesShown()
    {
        for (std::size_t i = 0; i < paneCount; ++i) {
            was[i] = panes.isShown(Pane(i));
            panes.setShown(Pane(i), true);
        }
    }
    ~AllPanesShown()
    {
        for (std::size_t i = 0; i < paneCount; ++i) panes.setShown(Pane(i), was[i]);
    }
};

// Each panel shown in turn, `check` run over it; its faults carry the
// panel's title.
inline QStringList panelFaults(DocumentWindow& document, const std::function<QStringList(QWidget&)>& check)
{
    MainWindow& window = document.window();
    DockingLayoutEngine& engine = document.session().document().dockingEngine();
    QStringList faults;
    for (const PanelCase& panel : panelCases) {
        engine.revealPanel(panel.title);
        QApplication::processEvents();
        QWidget* view = panel.view(window);
        if (!view || !view->isVisible()) {
            faults << QStringLiteral("%1: not shown").arg(QLatin1String(panel.title));
            continue;
        }
        for (const QString& fault : check(*view))
            faults << QStringLiteral("%1: %2").arg(QLatin1String(panel.title), fault);
    }
    return faults;
}

} // namespace ferno::test
