#pragma once

// Which of an editor window's dialogs, cards, sheets and notices is open,
// and the parameters each edits. One per editor content, main thread only.
// A handler opens a dialog by writing its parameters and setting its flag;
// the dialog edits the parameters in place; apply or cancel clears the
// flag. Parameters keep their last values while the dialog is closed.
//
// Every field is an ObservableValue: watchers are told only of real
// changes, except updateAvailableHistory, whose every write tells them.

#include "base/ObservableValue.h"
#include "base/Uuid.h"
#include "documents/SpriteSheetDescription.h"
#include "effects/Quantize.h" // QuantizeAlgorithm, QuantizeDither
#include "effects/SelectionStroke.h" // StrokePixelStyle, StrokeLocation
#include "model/LayerEffect.h"
#include "model/PixelColor.h"
#include "model/ScalingAlgorithm.h"
#include "settings/WebServiceHost.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

enum class AnchorPoint { topLeft, top, topRight, left, center, right, bottomLeft, bottom, bottomRight };
enum class ScaleInputMode { pixels, percentage };
enum class FillSource { foreground, background, custom };
enum class SelectionModifyMode { expand, contract };
enum class ExportMode { currentFrame, animation, frameSequence, spriteSheet };
enum class ExportFormat { png, jpeg, bmp, apng, gif, webp, mp4 };
enum class PaletteExportFormat { gpl, json };
enum class SpriteSheetReadOrder { leftToRight, topToBottom };
enum class SpriteSheetImportMode { animation, tileset, layers };

// The stored and shown names of the enumerations that have them.
std::string_view rawValue(ScalingAlgorithm value); // "Nearest Neighbor", "Scale2x"
std::string_view rawValue(ScaleInputMode value); // "Pixels", "Percentage"
std::string_view rawValue(FillSource value); // "Foreground", "Background", "Custom"
std::string_view rawValue(SelectionModifyMode value); // "Expand", "Contract"
std::string_view rawValue(StrokePixelStyle value); // "Staircase", "Pixel Perfect"
std::string_view rawValue(StrokeLocation value); // "Outside", "Inside"
std::string_view rawValue(PaletteExportFormat value); // "GPL", "JSON"
std::string_view rawValue(SpriteSheetReadOrder value); // "Left → Right", "Top → Bottom"
std::string_view rawValue(SpriteSheetImportMode value); // "Animation", "Tileset", "Layers"

// Which layers the replace-colour card searches: one layer by index, the
// active layer, or every visible layer.
struct ReplaceColorLayerTarget {
    enum class Kind { specific, activeLayer, allVisible };
    Kind kind = Kind::activeLayer;
    int layerIndex = 0; // for `specific` only

    static ReplaceColorLayerTarget specific(int index) { return {Kind::specific, index}; }
    friend bool operator==(const ReplaceColorLayerTarget& a, const ReplaceColorLayerTarget& b)
    {
        return a.kind == b.kind && (a.kind != Kind::specific || a.layerIndex == b.layerIndex);
    }
};

struct UpdateVersionEntry {
    Uuid id = Uuid::random();
    std::string version;
    std::string notes;
    friend bool operator==(const UpdateVersionEntry&, const UpdateVersionEntry&) = default;
};

// The download page the update notice opens: an HTTPS page "/download.php"
// on the update host (the setting updateHost).
inline constexpr std::string_view defaultUpdateHost = defaultWebServiceHost;
std::string downloadPageURL(std::string_view host);

class DialogState {
public:
    template <class T> using Field = ObservableValue<T>;

    explicit DialogState(std::string_view updateHost = defaultUpdateHost);
    DialogState(const DialogState&) = delete;
    DialogState& operator=(const DialogState&) = delete;

    // Canvas size card.
    Field<bool> showCanvasSizeDialog {false};
    Field<std::int64_t> canvasSizeNewWidth {64};
    Field<std::int64_t> canvasSizeNewHeight {64};
    Field<AnchorPoint> canvasSizeAnchor {AnchorPoint::center};
    Field<bool> canvasSizeLockAspect {true};
    // Canvas scale card.
    Field<bool> showCanvasScaleDialog {false};
    Field<ScalingAlgorithm> scaleSizeAlgorithm {ScalingAlgorithm::nearestNeighbor};
    Field<ScaleInputMode> scaleSizeInputMode {ScaleInputMode::pixels};
    Field<std::int64_t> scaleSizeTargetWidth {128};
    Field<std::int64_t> scaleSizeTargetHeight {128};
    Field<double> scaleSizePercentage {200.0};
    Field<bool> scaleSizeLockAspect {true};
    // Fill selection card.
    Field<bool> showFillSelectionDialog {false};
    Field<FillSource> fillSource {FillSource::foreground};
    Field<PixelColor> fillCustomColor {PixelColor {255, 255, 255, 255}};
    // Modify selection card.
    Field<bool> showModifySelectionDialog {false};
    Field<SelectionModifyMode> modifySelectionMode {SelectionModifyMode::expand};
    Field<std::int64_t> modifySelectionRadius {1};
    Field<bool> modifySelectionApplyAtBounds {false};
    // Hue and saturation card.
    Field<bool> showHueSatDialog {false};
    Field<double> hueSatHue {0.0};
    Field<double> hueSatSaturation {1.0};
    // Lightness and contrast card.
    Field<bool> showLightnessContrastDialog {false};
    Field<double> lcLightness {0.0};
    Field<double> lcContrast {0.0};
    // Stroke selection card. The edges are the neighbour directions 0...8
    // row by row over a 3 x 3 grid; 4, the centre, is never one.
    Field<bool> showStrokeSelectionDialog {false};
    Field<std::int64_t> strokeRadius {1};
    Field<std::set<std::int64_t>> strokeEnabledEdges {std::set<std::int64_t> {0, 1, 2, 3, 5, 6, 7, 8}};
    Field<StrokePixelStyle> strokePixelStyle {StrokePixelStyle::pixelPerfect};
    Field<StrokeLocation> strokeLocation {StrokeLocation::outside};
    Field<FillSource> strokeSource {FillSource::foreground};
    Field<PixelColor> strokeCustomColor {PixelColor {255, 255, 255, 255}};
    // Colour mode sheet.
    Field<bool> showColorModeSheet {false};
    // Replace colour card.
    Field<bool> showReplaceColorDialog {false};
    Field<PixelColor> replaceFromColor {PixelColor {0, 0, 0, 255}};
    Field<PixelColor> replaceToColor {PixelColor {255, 255, 255, 255}};
    Field<std::int64_t> replaceTolerance {0};
    Field<bool> replaceAllLayers {false};
    Field<ReplaceColorLayerTarget> replaceLayerTarget {ReplaceColorLayerTarget {}};
    // New tilemap layer card.
    Field<bool> showNewTilemapDialog {false};
    Field<std::string> tilemapLayerName {std::string("Tilemap 1")};
    Field<std::int64_t> tilemapTileWidth {16};
    Field<std::int64_t> tilemapTileHeight {16};
    Field<bool> tilemapUseExistingTileset {false};
    Field<std::optional<Uuid>> tilemapSelectedTilesetID;
    // Tilemap layer from file card.
    Field<bool> showNewTilemapFromFileDialog {false};
    Field<std::vector<std::uint8_t>> tilemapFromFilePixels;
    Field<std::int64_t> tilemapFromFileWidth {0};
    Field<std::int64_t> tilemapFromFileHeight {0};
    Field<std::string> tilemapFromFileName;
    // Convert to tilemap card: shown while it holds a layer index.
    Field<std::optional<std::int64_t>> tilemapConvertSourceIndex;
    // Quantize card.
    Field<bool> showQuantizeDialog {false};
    Field<std::int64_t> quantizeMaxColors {16};
    Field<QuantizeAlgorithm> quantizeAlgorithm {QuantizeAlgorithm::octree};
    Field<QuantizeDither> quantizeDither {QuantizeDither::none};
    // Export dialogs.
    Field<bool> showExportDialog {false};
    Field<ExportMode> exportInitialMode {ExportMode::currentFrame};
    // Where the Export dialog's last file or folder went, for the run: its
    // next panel opens there. Empty until the first export.
    Field<std::filesystem::path> exportFolder;
    // What the Export dialog last wrote in each mode, for the run: entering
    // the mode again brings it back.
    struct ExportChoice {
        std::string name;
        int scale = 1;
        ExportFormat format = ExportFormat::png;
        friend bool operator==(const ExportChoice&, const ExportChoice&) = default;
    };
    Field<std::map<ExportMode, ExportChoice>> exportChoices;
    // The mode of the Export dialog's last export: the plain Export...
    // opens on it, with that mode's choice. None until the first export.
    Field<std::optional<ExportMode>> lastExportMode;
    Field<bool> showTimelapseExportDialog {false};
    Field<bool> showExportPaletteDialog {false};
    Field<std::string> exportPaletteName;
    Field<PaletteExportFormat> exportPaletteFormat {PaletteExportFormat::gpl};
    // Labels and cycles dialog.
    Field<bool> showEditCyclesDialog {false};
    // Sprite-sheet import card.
    Field<bool> showImportSpriteSheet {false};
    Field<std::vector<std::uint8_t>> spriteSheetPixels;
    Field<std::int64_t> spriteSheetWidth {0};
    Field<std::int64_t> spriteSheetHeight {0};
    Field<std::string> spriteSheetName;
    Field<std::int64_t> spriteFrameWidth {32};
    Field<std::int64_t> spriteFrameHeight {32};
    Field<std::int64_t> spritePaddingX {0};
    Field<std::int64_t> spritePaddingY {0};
    Field<std::int64_t> spriteOffsetX {0};
    Field<std::int64_t> spriteOffsetY {0};
    Field<std::int64_t> spriteDetectedSourceScale {1};
    Field<std::int64_t> spriteImportSourceScale {1};
    Field<SpriteSheetReadOrder> spriteReadOrder {SpriteSheetReadOrder::leftToRight};
    Field<bool> spriteSkipEmpty {false};
    Field<SpriteSheetImportMode> spriteImportMode {SpriteSheetImportMode::animation};
    Field<bool> spriteRemoveBackground {false};
    Field<std::int64_t> spriteBackgroundTolerance {16};
    // The grid was read from the description the export wrote beside the
    // sheet: the card keeps it rather than guessing from the pixels.
    Field<bool> spriteGridDescribed {false};
    // The frames that description lists: they cut the sheet (animation and
    // layers) while the grid is the one the card opened with.
    Field<std::optional<SpriteSheetDescription>> spriteSheetDescription;
    // Why a description found beside the sheet was not used; empty otherwise.
    Field<std::string> spriteSheetDescriptionNote;
    // Image too large notice (a paste above 4096 x 4096), or why a
    // clipboard image was not pasted as a new layer.
    Field<bool> showPasteWarning {false};
    Field<std::int64_t> pasteWarningWidth {0};
    Field<std::int64_t> pasteWarningHeight {0};
    // The card's first line in place of the 4096 x 4096 one, when set.
    Field<std::string> pasteWarningReason;
    // The image could not be read at all (rather than being too large).
    Field<bool> pasteWarningUnreadable {false};
    // Palette cards.
    Field<bool> showNewPaletteDialog {false};
    Field<std::string> newPaletteName;
    Field<bool> showUnlockPaletteConfirm {false};
    // Notices.
    Field<bool> showTabletDetectedNotice {false};
    Field<bool> showTextLayerToolBlocked {false};
    Field<std::string> textLayerBlockedToolName;
    // Effect from menu card.
    Field<bool> showMenuEffectDialog {false};
    Field<LayerEffect> menuEffectDraft {LayerEffect::make(LayerEffectType::blur)};
    Field<bool> menuEffectApplyAsRaster {false};
    // Update notice.
    Field<bool> showUpdateAvailableNotice {false};
    Field<std::string> updateAvailableVersion;
    Field<std::string> updateAvailableNotes;
    Field<std::string> updateAvailableURL;
    ObservableValue<std::vector<UpdateVersionEntry>, NotifyOn::everyWrite> updateAvailableHistory;

    // True while one of the modal dialogs and cards is open. The colour-mode
    // sheet, the palette export, the labels dialog, the notices of tablet
    // and update, and the tilemap conversion card do not count.
    bool isAnyDialogPresented() const;
    // The flags isAnyDialogPresented tests, in its order: a view that shows
    // it watches these.
    std::vector<const Field<bool>*> presentedDialogFlags() const;
};

} // namespace ferno
