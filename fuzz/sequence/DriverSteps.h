#pragma once

// The driver's step kinds (in the order of their kind bytes, from
// EditSequence.h's list), a step as its bytes read, what each kind is
// (paints, selects, keeps the picture...), the tables its parameters pick
// from and the starting document's header. Shared by the driver's files
// only: the API is EditSequence.h.

#include "sequence/EditSequence.h"
#include "sequence/SessionCanvasHost.h"

#include "base/AllocationFaults.h"
#include "base/AtomicFile.h"
#include "base/Json.h"
#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "canvas/CanvasViewModel.h"
#include "canvas/input/CanvasInput.h"
#include "canvas/input/CanvasInputEvents.h"
#include "canvas/input/ToolManagerToolSource.h"
#include "commands/AlignCommand.h"
#include "commands/ArtworkCommands.h"
#include "commands/CanvasCommands.h"
#include "commands/CelBlockCommands.h"
#include "commands/CelCommands.h"
#include "commands/ColorModeCommands.h"
#include "commands/CycleCommands.h"
#include "commands/EffectPanelCommands.h"
#include "commands/FlattenCommands.h"
#include "commands/FrameCommands.h"
#include "commands/FrameDurationCommands.h"
#include "commands/LayerCommandRoutes.h"
#include "commands/LayerCommands.h"
#include "commands/LayerEffectCommand.h"
#include "commands/LayerRowCommands.h"
#include "commands/LayerStateCommands.h"
#include "commands/MaskCommands.h"
#include "commands/MergeCommands.h"
#include "commands/OperationCards.h"
#include "commands/PaletteCards.h"
#include "commands/PaletteReindexCommand.h"
#include "commands/QuantizeCommands.h"
#include "commands/ReferenceLayerCommands.h"
#include "commands/ReplaceColor.h"
#include "commands/SelectionCommands.h"
#include "commands/SliceCommands.h"
#include "commands/SliceUpdateCommand.h"
#include "commands/TextFlattenCommand.h"
#include "commands/TilemapCommands.h"
#include "commands/TimelineToolbarCommands.h"
#include "documents/CommandNames.h"
#include "documents/DialogState.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "documents/EditWithinMemory.h"
#include "documents/SelectionClipboard.h"
#include "editor/CardFrames.h"
#include "editor/CommandFrame.h"
#include "editor/CommandRoutes.h"
#include "editor/DialogCards.h"
#include "editor/EditorSession.h"
#include "editor/EffectPanelManager.h"
#include "editor/SessionReceivers.h"
#include "formats/ArtworkFileCodec.h"
#include "formats/ArtworkFileFormat.h"
#include "formats/FileLimits.h"
#include "history/HistoryDiskStore.h"
#include "history/HistoryRestore.h"
#include "history/SavedHistory.h"
#include "libraries/PaletteManager.h"
#include "libraries/PaletteSortOrder.h"
#include "model/Artwork.h"
#include "model/CelLinks.h"
#include "model/ColorModeConverter.h"
#include "model/EffectClipboard.h"
#include "model/TraceClipboard.h"
#include "panels/effects/EffectEditSession.h"
#include "panels/layers/LayersController.h"
#include "panels/tileset/TilesetController.h"
#include "render/FlattenFrame.h"
#include "render/TilemapPicture.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "shell/FilePorts.h"
#include "shell/PaletteLibrary.h"
#include "shell/ShellDocument.h"
#include "shell/ShortcutManager.h"
#include "support/tools/EffectRowOpening.h"
#include "text/PixelFont.h"

namespace ferno {
class FontManager;
}
#include "timeline/TimelineController.h"
#include "timeline/TimelinePlayback.h"
#include "timeline/TimelinePlaybackRoutes.h"
#include "timeline/TimelineToolbarActions.h"
#include "tools/BoundingHandle.h"
#include "tools/KeyCode.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace ferno::editsequence::detail {

namespace fs = std::filesystem;

enum class Kind : std::uint8_t {
#define EDIT_STEP_ENUM(name) name,
    EDIT_STEP_KINDS(EDIT_STEP_ENUM)
#undef EDIT_STEP_ENUM
        count
};

constexpr std::array<const char*, std::size_t(Kind::count)> kindNames {
#define EDIT_STEP_NAME(name) #name,
    EDIT_STEP_KINDS(EDIT_STEP_NAME)
#undef EDIT_STEP_NAME
};

struct Step {
    Kind kind = Kind::pencil;
    bool allocationFault = false;
    std::array<std::uint8_t, 4> p {};
};

Step stepAt(const Bytes& input, std::size_t index);

std::size_t stepCount(const Bytes& input);

// The painting tools: a stroke where the frame has no cel makes one.
bool paintsOnTheCanvas(Kind k);

// The selection tools: a selection needs no cel.
bool selectsOnTheCanvas(Kind k);

// Steps that write pixels of the active cel only.
bool writesActiveCel(Kind k);

// Steps whose route refuses them when memory runs out: the canvas's tools
// and the commands played by their menu route.
bool refusesWithoutMemory(Kind k);

// Steps that name no cel: a selection, a setting, the properties of a
// layer or a frame, a new layer (its cels are new).
bool writesNoCel(Kind k);

// Four quarter turns come round only when all four ran: a canvas whole
// tiles tall but not wide turns once, and the turned one is then refused,
// rightly. Likewise two mirrors, and a canvas grown and shrunk back, only
// when both halves ran (with allocations failing the second may be
// refused). `appended` counts the steps the step itself recorded.
bool cameRound(Kind k, std::int64_t appended);

bool changesCanvas(Kind k);

// The levels a merge's picture may round apart: the merged layer is
// composited on its own, then over the layers below.
int mergeSlack(Kind k);

// Steps that must keep every frame's composite picture.
bool keepsPicture(Kind k);

constexpr std::array<double, 4> layerOpacities {0.5, 0.25, 1.0, 0.75};

constexpr std::array<BlendMode, 6> blendModes {BlendMode::multiply, BlendMode::screen, BlendMode::normal,
    BlendMode::difference, BlendMode::add, BlendMode::darken};

constexpr std::array<const char*, 6> blendModeNames {"Multiply", "Screen", "Normal", "Difference", "Add", "Darken"};

// The records another document differs in, given this one's history.
constexpr std::array<const char*, 8> foreignRecordNames {"a layer's opacity", "a layer's name", "a layer's blend mode",
    "a layer's visibility", "a frame's duration", "a label", "a slice", "a palette colour"};

// A mode other than Normal, for the base of a merge.
constexpr std::size_t baseModeOf(std::uint8_t v)
{
    const std::size_t k = v % (blendModes.size() - 1);
    return k < 2 ? k : k + 1;
}

// How the effect panel's edit ends: Done after a drag, Done after a typed
// value, Cancel after a drag, or a drag, a typed value and Done.
constexpr std::array<const char*, 4> effectEditEndings {
    "dragged, Done", "typed, Done", "dragged, Cancel", "dragged and typed, Done"};

// The allocation of a step that fails, counted from 1.
std::size_t failingAllocation(std::uint8_t p);

constexpr std::array<LayerEffectType, 6> effectTypes {LayerEffectType::outline, LayerEffectType::dropShadow,
    LayerEffectType::fill, LayerEffectType::hueSaturation, LayerEffectType::blur, LayerEffectType::mirror};

constexpr std::array<const char*, 6> effectTypeNames {
    "Outline", "Drop Shadow", "Fill", "Hue/Saturation", "Blur", "Mirror"};

// Back to RGBA most often, so the round trips are held to the picture.
// The Effects menu's operation cards.
constexpr std::array<std::string_view, 8> menuEffectCards {command::applyColorCurves, command::applyHueSaturation,
    command::applyLightnessContrast, command::applyBlur, command::applyOutline, command::applyFill,
    command::applyDropShadow, command::applyDynamicLight};

constexpr std::array<const char*, 8> menuEffectCardNames {"Color Curves", "Hue / Saturation", "Lightness / Contrast",
    "Blur", "Outline", "Fill", "Drop Shadow", "Dynamic Light"};

// The inks a stroke with settings of its own paints in.
constexpr std::array<InkType, 4> strokeInks {
    InkType::normal, InkType::rampShading, InkType::lockAlpha, InkType::multiply};

constexpr std::array<const char*, 4> strokeInkNames {"normal", "ramp shading", "lock alpha", "multiply"};

// Palette Management: Generate Palette from Canvas by its Effects menu
// item, the palette panel's New Palette by its card, and the sorts of the
// active palette (an editable one chosen first where the library has one).
constexpr std::array<const char*, 3> paletteCommandNames {"Generate Palette from Canvas", "New Palette", "sort"};

int paletteCommandOf(const Step& s);

// A Transform turned on the canvas: its pivot dragged first or left at the
// centre, then a rotate zone outside a corner dragged round it by an angle,
// resampled by each of the rotations the settings row offers.
constexpr std::array<int, 6> turnAngles {30, -45, 90, 15, 180, -120};

constexpr std::array<RotationAlgorithm, 2> rotationAlgorithms {
    RotationAlgorithm::nearestNeighbor, RotationAlgorithm::rotSprite};

constexpr std::array<const char*, 2> rotationAlgorithmNames {"nearest neighbour", "RotSprite"};

constexpr std::array<ColorMode, 4> colorModes {
    ColorMode::grayscale, ColorMode::rgba, ColorMode::indexed, ColorMode::rgba};

constexpr std::array<const char*, 4> colorModeNames {"grayscale", "RGBA", "indexed", "RGBA"};

constexpr std::array<const char*, 6> alignNames {"left", "centre across", "right", "top", "centre down", "bottom"};

constexpr std::array<std::uint8_t, 4> symmetryModes {
    0, SymmetryMode::vertical, SymmetryMode::horizontal, SymmetryMode::vertical | SymmetryMode::horizontal};

constexpr std::array<const char*, 4> symmetryNames {"off", "vertical", "horizontal", "both"};

// The History settings a step gives: an undo limit from 5 up (the room a
// sequence starts with, now and then), base snapshots every 3 to 100 steps
// and pruning by priority or by age.
struct HistorySettings {
    std::int64_t limit = 500;
    std::int64_t snapshotsEvery = 100;
    bool pruning = false;
};

HistorySettings historySettingsOf(const Step& s);

struct Header {
    int width, height, frames, layers;
    std::uint8_t flags, a, b, c;
};

Header headerOf(const Bytes& input);

// The last byte's high bits add a text layer and a tilemap layer on top;
// its low bits place the pictures.
bool startsWithText(const Header& h);

bool startsWithTilemap(const Header& h);
bool startsWithTwoTilemaps(const Header& h);

// A quarter of the sequences play their steps under a file bound lowered
// to a little more than the starting document takes, so the steps that grow
// a document reach it from every route (a command, a tool, a panel), and
// each is refused whole or leaves a document a save writes. Saves, reopens
// and the walks at the end read and write under the machine's own bound.
std::optional<std::uint64_t> lowerFileBound(const Header& h);

constexpr std::array<PixelColor, 6> colours {PixelColor {220, 20, 20, 255}, PixelColor {20, 20, 220, 255},
    PixelColor {20, 200, 40, 255}, PixelColor {90, 90, 90, 255}, PixelColor {250, 200, 0, 255},
    PixelColor {120, 0, 160, 128}};

Artwork startArtwork(const Header& h);

// One dithered Indexed conversion in three goes to a palette that holds a
// colour twice, where an index plane may name a swatch the colours of its
// pixels do not find again.
std::optional<Palette> colourTwiceOrNone(std::uint8_t b);

constexpr std::array<AnchorPoint, 9> anchors {AnchorPoint::topLeft, AnchorPoint::top, AnchorPoint::topRight,
    AnchorPoint::left, AnchorPoint::center, AnchorPoint::right, AnchorPoint::bottomLeft, AnchorPoint::bottom,
    AnchorPoint::bottomRight};

constexpr std::array<const char*, 9> anchorNames {
    "top left", "top", "top right", "left", "center", "right", "bottom left", "bottom", "bottom right"};

constexpr std::array<int, 3> angles {90, -90, 180};

// The zoom a Transform's piece is taken at.
constexpr double transformZoom = 13;

// The Transform box's scale handles an edge drag takes, and how far: far
// enough, either way, to go past the opposite edge of a small piece.
constexpr std::array<BoundingHandle, 8> edgeHandles {BoundingHandle::topLeft, BoundingHandle::top,
    BoundingHandle::topRight, BoundingHandle::left, BoundingHandle::right, BoundingHandle::bottomLeft,
    BoundingHandle::bottom, BoundingHandle::bottomRight};

constexpr std::array<const char*, 8> edgeHandleNames {"top-left corner", "top edge", "top-right corner", "left edge",
    "right edge", "bottom-left corner", "bottom edge", "bottom-right corner"};

int edgeDragX(const std::array<std::uint8_t, 4>& p);

int edgeDragY(const std::array<std::uint8_t, 4>& p);

std::string pt(int x, int y);

// Parameters read against the document as it stands when the step runs.
struct Reading {
    int w, h, layers, frames, slices;
    explicit Reading(const Artwork& art)
        : w(int(art.width))
        , h(int(art.height))
        , layers(int(art.layers.size()))
        , frames(int(art.frames.size()))
        , slices(int(art.slices.size()))
    {
    }
    int x(std::uint8_t v) const { return v % std::max(1, w); }
    int y(std::uint8_t v) const { return v % std::max(1, h); }
    int layer(std::uint8_t v) const { return v % std::max(1, layers); }
    int frame(std::uint8_t v) const { return v % std::max(1, frames); }
};

constexpr std::array<int, 3> tolerances {0, 16, 64};

// A Slices panel edit: Add Slice (always, while there is none), then on the
// slice the second value picks a rename, a recolour, bounds moved or grown
// through the slice list's update, or a delete.
enum class SliceEdit { add, rename, recolour, reshape, remove };

constexpr std::array<const char*, 5> sliceEditNames {"Add Slice", "rename", "recolour", "reshape", "delete"};

SliceEdit sliceEditOf(const Step& s, const Reading& r);

int sliceOf(const Step& s, const Reading& r);

std::string sliceName(const Step& s);

// The bounds moved by (dx, dy) and grown by as much, or turned inside out
// when the growth passes the size: the record stores any rectangle.
Rect reshaped(const Rect& bounds, const Step& s);

// The palette panel's edits that make an editable copy of a locked palette.
constexpr std::array<const char*, 6> paletteEditNames {"remove", "add", "move", "recolour", "rename", "sort"};

// A built-in palette, locked as every built-in is.
std::string lockedBuiltInName(std::uint8_t p);

// Text typed key by key: one to four capitals.
std::string typedText(const std::array<std::uint8_t, 4>& p);

// Tiles of 2 to 5 pixels a side: few canvases are whole tiles of them.
int tileSide(std::uint8_t v);

std::string tileSize(std::uint8_t w, std::uint8_t h);

// Canvas Scale: sides of 2 pixels up, any ratio, by each resampling the
// dialog offers.
int scaledSide(std::uint8_t v, int range);

constexpr std::array<ScalingAlgorithm, 2> scalings {ScalingAlgorithm::nearestNeighbor, ScalingAlgorithm::scale2x};

constexpr std::array<const char*, 2> scalingNames {"nearest neighbour", "scale2x"};

// A tile stamp: the tool it is drawn with, the tile clicked in the tileset
// panel (the n-th it lists, the empty tile first) and the flips then given
// it; drawn from the first two values to the third's column, a row the
// third value moves it down.
struct StampChoice {
    int tool;
    int listed;
    bool flipX, flipY, turn;
};

StampChoice stampChoice(const Step& s);

constexpr std::array<const char*, 4> stampToolNames {"pencil", "brush", "eraser", "fill"};

int stampEndY(const Step& s, const Reading& r);

// The v-th layer of those the command takes (a text layer, a group, a
// reference layer), so the step finds one whenever there is one; none
// without.
template <class Keep> int nthLayer(const Artwork& art, std::uint8_t v, Keep keep)
{
    std::vector<int> kept;
    for (std::size_t i = 0; i < art.layers.size(); ++i)
        if (keep(art.layers[i])) kept.push_back(int(i));
    return kept.empty() ? -1 : kept[v % kept.size()];
}

// A cel of the timeline's grid read from one value: its layer, then its
// frame from the high bits.
std::pair<int, int> gridCel(std::uint8_t v, const Reading& r);

constexpr std::array<const char*, 5> effectRowNames {
    "Copy Effects", "Paste Effects", "an effect's eye", "Hide All Effects", "Delete All Effects"};

constexpr std::array<const char*, 5> cycleEditNames {"Add Label", "Add Cycle", "rename", "delete", "edit range"};

constexpr std::array<const char*, 5> celBlockNames {
    "copied and pasted", "cut and pasted", "cleared", "shifted right", "shifted left"};

constexpr std::array<SelectionOperation, 3> selectionModes {
    SelectionOperation::add, SelectionOperation::subtract, SelectionOperation::intersect};

constexpr std::array<const char*, 3> selectionModeNames {"add", "subtract", "intersect"};

constexpr std::array<QuantizeAlgorithm, 4> quantizeAlgorithms {
    QuantizeAlgorithm::octree, QuantizeAlgorithm::medianCut, QuantizeAlgorithm::wu, QuantizeAlgorithm::popularity};

constexpr std::array<const char*, 4> quantizeAlgorithmNames {"octree", "median cut", "Wu", "popularity"};

constexpr std::array<QuantizeDither, 4> quantizeDithers {
    QuantizeDither::none, QuantizeDither::bayer4, QuantizeDither::floydSteinberg, QuantizeDither::atkinson};

constexpr std::array<const char*, 4> quantizeDitherNames {"none", "Bayer 4", "Floyd-Steinberg", "Atkinson"};

constexpr std::array<DitherOption, 3> colorModeDithers {
    DitherOption::bayer2, DitherOption::bayer4, DitherOption::bayer8};

constexpr std::array<const char*, 3> colorModeDitherNames {"Bayer 2", "Bayer 4", "Bayer 8"};

std::string describeStep(const Step& s, const Reading& r);

// The parameters of the clipboard, cutout and audio steps, as read.
std::string describeClipboardStep(const Step& s);
// Their routes and copies, for the tally; none for other kinds.
const char* clipboardRouteOf(const Step& s, const Artwork& art);
// What an import step reads from its parameters.
std::string describeImportStep(const Step& s, const Reading& r);
// The file an import step reads, for the tally: its form and damage.
std::vector<const char*> importConditions(const Step& s);

// The steps that take a piece up themselves: a Transform or a Move over one
// pending lands it and takes up another, as the tool does.
bool takesPieceUp(Kind k);

} // namespace ferno::editsequence::detail
