#include "editor/EditorReactions.h"

#include "canvas/CanvasViewModel.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/ToolWarnings.h"
#include "history/HistoryManager.h"
#include "settings/AppSettings.h"
#include "shell/PaletteLibrary.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <utility>

namespace ferno {

EditorReactions::EditorReactions(DocumentState& document, ToolManager& tools, CanvasViewModel& canvas,
    PaletteLibrary& palettes, AppSettings& settings, NotificationCenter& notifications)
    : document_(document)
    , tools_(tools)
    , canvas_(canvas)
    , palettes_(palettes)
    , settings_(settings)
    , notifications_(notifications)
    , paletteSync_(document, tools, palettes)
    , seen_(look())
{
    if (const auto chosen = palettes_.activePalette()) chosenPaletteID_ = chosen->id;
    auto& documentChanged = document_.changed;
    connections_.emplace_back(documentChanged, documentChanged.connect([this](DocumentState::Property property) {
        if (property == DocumentState::Property::document) artworkMayHaveChanged();
    }));
    // A canvas commit shows its artwork before it reaches `document`.
    auto& canvasCommits = document_.canvas().changed;
    connections_.emplace_back(canvasCommits, canvasCommits.connect([this] { artworkMayHaveChanged(); }));

    auto& foreground = tools_.foregroundColorChanged();
    connections_.emplace_back(
        foreground, foreground.connect([this] { paletteSync_.foregroundColorDidChange(tools_.foregroundColor()); }));
    auto& choice = palettes_.activeIndexChanged;
    connections_.emplace_back(choice, choice.connect([this] { paletteChoiceMayHaveChanged(); }));
    // Edits in the panel change the library's copy of the palette the
    // artwork holds.
    auto& edits = palettes_.manager().palettes.changed;
    connections_.emplace_back(edits, edits.connect([this] { paletteSync_.libraryPalettesChanged(); }));
    // The symmetry the window draws with is the document's: a change of
    // it is saved with the file.
    auto& symmetry = tools_.symmetryState.changed;
    connections_.emplace_back(symmetry, symmetry.connect([this] {
        if (!adoptingSymmetry_) writeSymmetry(true);
    }));
    auto& stampMode = tools_.tilemapStampMode.changed;
    connections_.emplace_back(stampMode, stampMode.connect([this] {
        if (tools_.tilemapStampMode() && revealPanel) revealPanel(tilemapPanelTitle);
    }));

    using P = AppSettings::Property;
    auto& preferences = settings_.changed;
    connections_.emplace_back(preferences, preferences.connect([this](P property) {
        switch (property) {
        case P::useThemeCheckerboard:
        case P::checkerboardLightColorHex:
        case P::checkerboardDarkColorHex:
            applyCanvasColors();
            return;
        case P::canvasBorderPreset:
        case P::canvasBorderCustomColorHex:
            postSettingsNotice();
            return;
        case P::gridVisible:
        case P::gridWidth:
        case P::gridHeight:
            applyGridSettings();
            return;
        default:
            return;
        }
    }));
    // The grid shown and its size are the settings' (the settings window,
    // View > Show Grid and the utilities bar's grid menu are one state).
    auto& view = canvas_.changed;
    connections_.emplace_back(view, view.connect([this](CanvasViewModel::Property property) {
        if (applyingGrid_) return;
        using C = CanvasViewModel::Property;
        if (property == C::showGrid && settings_.gridVisible() != canvas_.showGrid())
            settings_.setGridVisible(canvas_.showGrid());
        // A size chosen on the canvas (the grid menu) is a square grid.
        if (property == C::gridSize) {
            const int size = canvas_.gridSize();
            if (settings_.gridWidth() != size) settings_.setGridWidth(size);
            if (settings_.gridHeight() != size) settings_.setGridHeight(size);
        }
    }));
    // The theme in force follows the preset, the forcing switch and the
    // desktop's appearance.
    connections_.push_back(AppTheme::observe(settings_, [this] { applyCanvasColors(); }));
}

void EditorReactions::paletteChoiceMayHaveChanged()
{
    const auto chosen = palettes_.activePalette();
    const auto id = chosen ? std::optional(chosen->id) : std::nullopt;
    if (std::exchange(chosenPaletteID_, id) == id) return;
    paletteSync_.paletteChoiceDidChange();
}

void EditorReactions::runSetup()
{
    adoptSymmetry();
    paletteSync_.syncDocumentPalette();
    applyCanvasColors();
    applyGridSettings();
    syncActiveLayerIndex();
    installToolWarnings(tools_, notifications_);
}

void EditorReactions::applyCanvasColors()
{
    const AppTheme theme = currentTheme ? currentTheme() : AppTheme::current(settings_, false);
    ferno::applyCanvasColors(settings_, theme, resolveThemeColor, canvas_, notifications_, document_.id());
}

void EditorReactions::applyGridSettings()
{
    // A stored size below one is the one-pixel grid, as the overlay draws it;
    // the width is the size the tools snap to.
    const auto step = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, 1, 4096)); };
    const int columns = step(settings_.gridWidth()), rows = step(settings_.gridHeight());
    applyingGrid_ = true;
    canvas_.setShowGrid(settings_.gridVisible());
    canvas_.setGridSize(columns);
    canvas_.setGridRowSize(rows == columns ? 0 : rows);
    applyingGrid_ = false;
}

void EditorReactions::postSettingsNotice()
{
    postDocumentMutated(notifications_, aspect::settings, document_.id());
}

void EditorReactions::artworkDidChange()
{
    // Closing another artwork's effect editor, rebuilding the composite and
    // resetting the timelapse belong to their owners' own reactions.
    adoptSymmetry();
    syncActiveLayerIndex();
    paletteSync_.syncDocumentPalette();
}

void EditorReactions::adoptSymmetry()
{
    const SymmetryState& saved = document_.shownArtwork().symmetry;
    if (tools_.symmetryState() == saved) return;
    adoptingSymmetry_ = true;
    tools_.symmetryState.set(saved);
    adoptingSymmetry_ = false;
}

void EditorReactions::writeSymmetry(bool edit)
{
    const SymmetryState& shown = tools_.symmetryState();
    if (document_.shownArtwork().symmetry == shown) return;
    // A stroke waiting for its fold is part of the document first, so the
    // fold cannot bring the old symmetry back.
    document_.takeInLiveEdit();
    FernoFileDocument document = document_.document();
    document.artwork.symmetry = shown;
    const bool suppressed = document_.suppressDirty();
    if (!edit) document_.setSuppressDirty(true);
    document_.setDocument(std::move(document));
    document_.setSuppressDirty(suppressed);
}

void EditorReactions::syncActiveLayerIndex()
{
    const int index = document_.shownArtwork().activeLayerIndex.value_or(0);
    if (tools_.activeLayerIndex() != index) tools_.activeLayerIndex.set(index);
}

void EditorReactions::activeLayerDidChange()
{
    const Artwork& artwork = document_.shownArtwork();
    const auto index = artwork.activeLayerIndex;
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= artwork.layers.size()) return;
    const ArtworkLayer& layer = artwork.layers[static_cast<std::size_t>(*index)];
    if (!layer.isTilemap) return;
    if (tools_.activeTilemapLayerID() != layer.id) tools_.activeTilemapLayerID.set(layer.id);
    if (revealPanel) revealPanel(tilemapPanelTitle);
}

void EditorReactions::dropStaleTilemapLayer()
{
    const auto& id = tools_.activeTilemapLayerID();
    if (!id) return;
    const auto& layers = document_.shownArtwork().layers;
    if (std::ranges::find(layers, *id, &ArtworkLayer::id) == layers.end())
        tools_.activeTilemapLayerID.set(std::nullopt);
}

EditorReactions::Seen EditorReactions::look() const
{
    const Artwork& artwork = document_.shownArtwork();
    return {
        artwork.id, activeArtworkPalette(artwork), artwork.colorMode, artwork.activeLayerIndex, artwork.layers.size()};
}

void EditorReactions::artworkMayHaveChanged()
{
    // Remember first: a reaction that writes the document comes back here
    // and must compare with what is shown now.
    Seen now = look();
    const Seen before = std::exchange(seen_, now);

    const bool otherArtwork = now.artworkID != before.artworkID;
    if (otherArtwork) artworkDidChange();
    // The same artwork with another symmetry (a whole-artwork step undone or
    // redone): the symmetry is no step of the history, so the window's stays
    // and the document takes it back.
    else if (!adoptingSymmetry_)
        writeSymmetry(false);
    // Showing another artwork synchronised the palettes already.
    // An undo or redo gives the cels back as its step holds them: none is
    // repainted, whatever the synchronisation saw before.
    if (!otherArtwork && now.activePalette != before.activePalette)
        paletteSync_.syncDocumentPalette(document_.historyManager().isMoving());
    if (now.colorMode != before.colorMode) paletteSync_.colorModeDidChange(now.colorMode);
    if (now.activeLayerIndex != before.activeLayerIndex) activeLayerDidChange();
    if (now.layerCount != before.layerCount) dropStaleTilemapLayer();
}

} // namespace ferno
