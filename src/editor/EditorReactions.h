#pragma once

// The set-up an editor runs each time it shows a document, and the change
// reactions it keeps while alive: the document palette and colour-mode
// synchronisation, the canvas colours, the tool manager's active layer and
// tilemap layer, the drawing symmetry (the document's, shown by the tools),
// and the tools' refusal warnings.
//
// Every reaction runs only on a change, never for the value present when
// the reactions were made. The artwork is watched as shown (a live edit
// included) through the document state's changes and canvas commits.
// Main thread only; everything given must outlive the object.

#include "base/NotificationCenter.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "editor/CanvasColors.h"
#include "editor/PaletteSync.h"
#include "model/ColorMode.h"
#include "model/Palette.h"
#include "settings/AppTheme.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace ferno {

class AppSettings;
class CanvasViewModel;
class DocumentState;
class PaletteLibrary;
class ToolManager;

class EditorReactions {
public:
    static constexpr std::string_view tilemapPanelTitle = "Tilemap";

    EditorReactions(DocumentState& document, ToolManager& tools, CanvasViewModel& canvas, PaletteLibrary& palettes,
        AppSettings& settings, NotificationCenter& notifications);
    EditorReactions(const EditorReactions&) = delete;
    EditorReactions& operator=(const EditorReactions&) = delete;

    // Shows a docked panel by its title (the docking layout's); none: nothing.
    std::function<void(std::string_view title)> revealPanel;
    // The theme in force; without one, the forced theme or the light one.
    std::function<AppTheme()> currentTheme;
    // Without one, fixedDisplayColor.
    ThemeColorResolver resolveThemeColor;

    // The set-up: palette synchronisation, canvas colours, the tool
    // manager's active layer, the tool warnings.
    void runSetup();

    // ---- The operations the reactions run ---------------------------------------
    PaletteSync& paletteSync() { return paletteSync_; }
    void applyCanvasColors();
    // The canvas takes the stored grid: shown or not, its columns and rows.
    void applyGridSettings();
    // Another artwork is shown: the active layer and the palettes follow it.
    void artworkDidChange();
    // The tool manager takes the artwork's active layer (0 without one).
    void syncActiveLayerIndex();
    // An active tilemap layer becomes the tools' tilemap layer and shows the
    // Tilemap panel.
    void activeLayerDidChange();
    // Forgets the tools' tilemap layer once no layer has its id.
    void dropStaleTilemapLayer();
    // The tools take the shown artwork's symmetry (nothing is written back).
    void adoptSymmetry();
    // The tools' symmetry goes into the document when it differs: as an edit
    // (the document is marked), or as a correction that leaves it as clean
    // or dirty as it was.
    void writeSymmetry(bool edit);

private:
    // What the reactions compare between two looks at the artwork.
    struct Seen {
        Uuid artworkID;
        std::optional<Palette> activePalette;
        ColorMode colorMode = ColorMode::rgba;
        std::optional<int> activeLayerIndex;
        std::size_t layerCount = 0;
    };
    Seen look() const;
    void artworkMayHaveChanged();
    void postSettingsNotice();
    void paletteChoiceMayHaveChanged();

    DocumentState& document_;
    ToolManager& tools_;
    CanvasViewModel& canvas_;
    PaletteLibrary& palettes_;
    AppSettings& settings_;
    NotificationCenter& notifications_;
    PaletteSync paletteSync_;
    Seen seen_;
    // The library's chosen palette: moving it within the list is no choice.
    std::optional<Uuid> chosenPaletteID_;
    // While the stored grid is put on the canvas, the canvas's changes are
    // not written back.
    bool applyingGrid_ = false;
    // While the tools take a document's symmetry, nothing is written back.
    bool adoptingSymmetry_ = false;
    std::vector<ScopedConnection> connections_;
};

} // namespace ferno
