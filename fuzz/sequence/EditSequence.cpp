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
#include "commands/PaletteReindexCommand.h"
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
#include "editor/CommandFrame.h"
#include "editor/CommandRoutes.h"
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
#include "shell/PaletteLibrary.h"
#include "shell/ShellDocument.h"
#include "shell/ShortcutManager.h"
#include "support/tools/EffectRowOpening.h"
#include "text/PixelFont.h"
#include "timeline/TimelineController.h"
#include "timeline/TimelinePlayback.h"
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

namespace ferno::editsequence {

namespace {

namespace fs = std::filesystem;

// ---- The steps ---------------------------------------------------------------

#define EDIT_STEP_KINDS(X)                                                                                             \
    X(pencil)                                                                                                          \
    X(eraser)                                                                                                          \
    X(fillTool)                                                                                                        \
    X(line)                                                                                                            \
    X(selectRectangle)                                                                                                 \
    X(deleteSelection)                                                                                                 \
    X(fillSelection)                                                                                                   \
    X(cut)                                                                                                             \
    X(copy)                                                                                                            \
    X(paste)                                                                                                           \
    X(pasteInPlace)                                                                                                    \
    X(selectAll)                                                                                                       \
    X(deselect)                                                                                                        \
    X(moveSelectedPixels)                                                                                              \
    X(transformApplied)                                                                                                \
    X(transformCancelled)                                                                                              \
    X(transformLeftPending)                                                                                            \
    X(addLayerAbove)                                                                                                   \
    X(addLayerBelow)                                                                                                   \
    X(duplicateLayer)                                                                                                  \
    X(deleteLayer)                                                                                                     \
    X(moveLayer)                                                                                                       \
    X(group)                                                                                                           \
    X(removeFromGroup)                                                                                                 \
    X(hideLayer)                                                                                                       \
    X(mergeDown)                                                                                                       \
    X(flatten)                                                                                                         \
    X(addFrame)                                                                                                        \
    X(duplicateFrame)                                                                                                  \
    X(deleteFrame)                                                                                                     \
    X(moveFrame)                                                                                                       \
    X(linkCels)                                                                                                        \
    X(unlinkCel)                                                                                                       \
    X(canvasSize)                                                                                                      \
    X(canvasGrownAndShrunkBack)                                                                                        \
    X(crop)                                                                                                            \
    X(turn)                                                                                                            \
    X(fourQuarterTurns)                                                                                                \
    X(mirror)                                                                                                          \
    X(twoMirrors)                                                                                                      \
    X(activeCel)                                                                                                       \
    X(undo)                                                                                                            \
    X(redo)                                                                                                            \
    X(saveAndReopen)                                                                                                   \
    X(addLabel)                                                                                                        \
    X(frameDuration)                                                                                                   \
    X(panelCommandOverPending)                                                                                         \
    X(layerOpacity)                                                                                                    \
    X(transformEdgeDragged)                                                                                            \
    X(addEffect)                                                                                                       \
    X(deleteEffect)                                                                                                    \
    X(colorMode)                                                                                                       \
    X(align)                                                                                                           \
    X(symmetry)                                                                                                        \
    X(replaceColor)                                                                                                    \
    X(typeText)                                                                                                        \
    X(convertToReference)                                                                                              \
    X(rasterizeEffects)                                                                                                \
    X(addTilemapLayer)                                                                                                 \
    X(convertToTilemap)                                                                                                \
    X(colourPick)                                                                                                      \
    X(canvasScale)                                                                                                     \
    X(brush)                                                                                                           \
    X(gradient)                                                                                                        \
    X(rectangleShape)                                                                                                  \
    X(ellipseShape)                                                                                                    \
    X(selectEllipse)                                                                                                   \
    X(selectLasso)                                                                                                     \
    X(magicWand)                                                                                                       \
    X(tileStamp)                                                                                                       \
    X(opacityDragged)                                                                                                  \
    X(blendMode)                                                                                                       \
    X(effectEdited)                                                                                                    \
    X(editSlice)                                                                                                       \
    X(historySettings)                                                                                                 \
    X(lockedPaletteEdit)                                                                                               \
    X(rightStrokeOnTextLayer)                                                                                          \
    X(lockLayer)                                                                                                       \
    X(soloLayer)                                                                                                       \
    X(isolateLayer)                                                                                                    \
    X(layerMask)                                                                                                       \
    X(mergeVisible)                                                                                                    \
    X(mergeSelectedRange)                                                                                              \
    X(flattenTextLayer)                                                                                                \
    X(flattenGroup)                                                                                                    \
    X(convertToNormal)                                                                                                 \
    X(autoLink)                                                                                                        \
    X(effectRow)                                                                                                       \
    X(reverseFrames)                                                                                                   \
    X(editCycle)                                                                                                       \
    X(celBlock)                                                                                                        \
    X(inverseSelection)                                                                                                \
    X(selectWithMode)                                                                                                  \
    X(polygonSelect)                                                                                                   \
    X(pencilSelect)                                                                                                    \
    X(modifySelection)                                                                                                 \
    X(strokeSelection)                                                                                                 \
    X(invertColors)                                                                                                    \
    X(trim)                                                                                                            \
    X(copyMergedPasted)                                                                                                \
    X(quantize)                                                                                                        \
    X(colorModeDithered)                                                                                               \
    X(indexShift)                                                                                                      \
    X(normalMap)                                                                                                       \
    X(canvasScaleWhole)                                                                                                \
    X(mergeDownOverMode)                                                                                               \
    X(groupSelectedRows)                                                                                               \
    X(menuEffectCard)                                                                                                  \
    X(strokeWithSettings)                                                                                              \
    X(sliceTool)                                                                                                       \
    X(swatchTool)                                                                                                      \
    X(alignLinkedCel)                                                                                                  \
    X(importHistory)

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

Step stepAt(const Bytes& input, std::size_t index)
{
    const std::size_t at = headerSize + index * stepSize;
    Step s;
    s.kind = Kind((input[at] & 0x7f) % std::uint8_t(Kind::count));
    s.allocationFault = (input[at] & 0x80) != 0;
    for (int i = 0; i < 4; ++i) s.p[i] = input[at + 1 + i];
    return s;
}

std::size_t stepCount(const Bytes& input)
{
    return input.size() < headerSize ? 0 : (input.size() - headerSize) / stepSize;
}

// The painting tools: a stroke where the frame has no cel makes one.
bool paintsOnTheCanvas(Kind k)
{
    return k == Kind::pencil || k == Kind::eraser || k == Kind::fillTool || k == Kind::line || k == Kind::brush
        || k == Kind::gradient || k == Kind::rectangleShape || k == Kind::ellipseShape || k == Kind::tileStamp
        || k == Kind::strokeWithSettings;
}

// The selection tools: a selection needs no cel.
bool selectsOnTheCanvas(Kind k)
{
    return k == Kind::selectRectangle || k == Kind::selectEllipse || k == Kind::selectLasso || k == Kind::magicWand;
}

// Steps that write pixels of the active cel only.
bool writesActiveCel(Kind k)
{
    switch (k) {
    case Kind::deleteSelection:
    case Kind::fillSelection:
    case Kind::cut:
    case Kind::moveSelectedPixels:
    case Kind::transformApplied:
    case Kind::transformEdgeDragged:
        return true;
    default:
        return paintsOnTheCanvas(k);
    }
}

// Steps whose route refuses them when memory runs out: the canvas's tools
// and the commands played by their menu route.
bool refusesWithoutMemory(Kind k)
{
    switch (k) {
    case Kind::turn:
    case Kind::fourQuarterTurns:
    case Kind::mirror:
    case Kind::twoMirrors:
        return true;
    default:
        return paintsOnTheCanvas(k) || selectsOnTheCanvas(k);
    }
}

// Steps that name no cel: a selection, a setting, the properties of a
// layer or a frame, a new layer (its cels are new).
bool writesNoCel(Kind k)
{
    switch (k) {
    case Kind::selectAll:
    case Kind::deselect:
    case Kind::copy:
    case Kind::addLayerAbove:
    case Kind::addLayerBelow:
    case Kind::hideLayer:
    case Kind::addLabel:
    case Kind::frameDuration:
    case Kind::layerOpacity:
    case Kind::opacityDragged:
    case Kind::blendMode:
    case Kind::addEffect:
    case Kind::deleteEffect:
    case Kind::effectEdited:
    case Kind::symmetry:
    case Kind::colourPick:
    case Kind::activeCel:
    case Kind::editSlice:
    case Kind::sliceTool:
    case Kind::swatchTool:
        return true;
    default:
        return selectsOnTheCanvas(k);
    }
}

// Four quarter turns come round only when all four ran: a canvas whole
// tiles tall but not wide turns once, and the turned one is then refused,
// rightly. Likewise two mirrors, and a canvas grown and shrunk back, only
// when both halves ran (with allocations failing the second may be
// refused). `appended` counts the steps the step itself recorded.
bool cameRound(Kind k, std::int64_t appended)
{
    return (k != Kind::fourQuarterTurns || appended == 4) && (k != Kind::twoMirrors || appended == 2)
        && (k != Kind::canvasGrownAndShrunkBack || appended == 2);
}

bool changesCanvas(Kind k)
{
    return k == Kind::canvasSize || k == Kind::canvasGrownAndShrunkBack || k == Kind::crop;
}

// The levels a merge's picture may round apart: the merged layer is
// composited on its own, then over the layers below.
int mergeSlack(Kind k)
{
    return k == Kind::mergeDown || k == Kind::mergeVisible || k == Kind::mergeSelectedRange || k == Kind::flattenGroup
        ? 1
        : 0;
}

// Steps that must keep every frame's composite picture.
bool keepsPicture(Kind k)
{
    switch (k) {
    case Kind::mergeDown:
    case Kind::flatten:
    case Kind::group:
    case Kind::groupSelectedRows:
    case Kind::removeFromGroup:
    case Kind::canvasGrownAndShrunkBack:
    case Kind::fourQuarterTurns:
    case Kind::twoMirrors:
    case Kind::addLabel:
    case Kind::frameDuration:
    case Kind::convertToTilemap:
    case Kind::rasterizeEffects:
    case Kind::mergeVisible:
    case Kind::mergeSelectedRange:
        return true;
    default:
        return false;
    }
}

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
std::size_t failingAllocation(std::uint8_t p)
{
    return 1 + (p & 0x3f);
}

constexpr std::array<LayerEffectType, 6> effectTypes {LayerEffectType::outline, LayerEffectType::dropShadow,
    LayerEffectType::fill, LayerEffectType::hueSaturation, LayerEffectType::blur, LayerEffectType::mirror};
constexpr std::array<const char*, 6> effectTypeNames {
    "Outline", "Drop Shadow", "Fill", "Hue/Saturation", "Blur", "Mirror"};
// Back to RGBA most often, so the round trips are held to the picture.
// The Effects menu's operation cards.
constexpr std::array<std::string_view, 8> menuEffectCards {command::applyColorCurves, command::applyHueSaturation,
    command::applyLightnessContrast, command::applyBlur, command::applyOutline, command::applyFill,
    command::applyDropShadow, command::applyDynamicLight};
constexpr std::array<const char*, 8> menuEffectCardNames {"Color Curves", "Hue / Saturation",
    "Lightness / Contrast", "Blur", "Outline", "Fill", "Drop Shadow", "Dynamic Light"};
// The inks a stroke with settings of its own paints in.
constexpr std::array<InkType, 4> strokeInks {InkType::normal, InkType::rampShading, InkType::lockAlpha, InkType::multiply};
constexpr std::array<const char*, 4> strokeInkNames {"normal", "ramp shading", "lock alpha", "multiply"};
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

HistorySettings historySettingsOf(const Step& s)
{
    HistorySettings h;
    h.limit = s.p[0] >= 240 ? 500 : 5 + s.p[0] % 40;
    h.snapshotsEvery = 3 + s.p[1] % 98;
    h.pruning = (s.p[2] & 1) != 0;
    return h;
}

// ---- The starting document ----------------------------------------------------

struct Header {
    int width, height, frames, layers;
    std::uint8_t flags, a, b, c;
};

Header headerOf(const Bytes& input)
{
    std::array<std::uint8_t, headerSize> h {};
    for (std::size_t i = 0; i < headerSize && i < input.size(); ++i) h[i] = input[i];
    return {8 + h[0] % 33, 8 + h[1] % 17, 1 + h[2] % 4, 1 + h[3] % 5, h[4], h[5], h[6], h[7]};
}

// The last byte's high bits add a text layer and a tilemap layer on top;
// its low bits place the pictures.
bool startsWithText(const Header& h)
{
    return (h.c & 0x40) != 0;
}
bool startsWithTilemap(const Header& h)
{
    return (h.c & 0x80) != 0;
}

Artwork startArtwork(const Header& h);

// A quarter of the sequences play their steps under a file bound lowered
// to a little more than the starting document takes, so the steps that grow
// a document reach it from every route (a command, a tool, a panel), and
// each is refused whole or leaves a document a save writes. Saves, reopens
// and the walks at the end read and write under the machine's own bound.
std::optional<std::uint64_t> lowerFileBound(const Header& h)
{
    if (!(h.flags & 1) || !(h.b & 0x80)) return std::nullopt;
    const Artwork start = startArtwork(h);
    std::uint64_t bytes = std::uint64_t(4) << 10;
    for (; bytes < (std::uint64_t(1) << 32); bytes *= 2) {
        const fileLimits::LoweredPixelMemoryBudget trying(bytes);
        if (!artworkFileFormat::fileBoundBreak(start)) break;
    }
    return bytes + bytes / 2;
}

constexpr std::array<PixelColor, 6> colours {PixelColor {220, 20, 20, 255}, PixelColor {20, 20, 220, 255},
    PixelColor {20, 200, 40, 255}, PixelColor {90, 90, 90, 255}, PixelColor {250, 200, 0, 255},
    PixelColor {120, 0, 160, 128}};

Artwork startArtwork(const Header& h)
{
    Artwork art = Artwork::make(h.width, h.height);
    for (int l = 1; l < h.layers; ++l) art.addLayer();
    for (int f = 1; f < h.frames; ++f) art.insertFrame(f, 100);
    for (int l = 0; l < h.layers; ++l)
        for (int f = 0; f < h.frames; ++f) {
            Trace cel;
            cel.image = PixelBuffer(h.width, h.height);
            // Cels of the flagged layers sit off the canvas's corner.
            if (l > 0 && (h.flags & (1 << l))) cel.position = {double(h.a % 5) - 2, double(h.b % 5) - 2};
            const int side = 2 + (l + f) % 4;
            const int c = h.c & 0x3f;
            const int x0 = (c + 3 * l + 5 * f) % h.width;
            const int y0 = (c / 2 + 2 * l + 3 * f) % h.height;
            for (int y = y0; y < y0 + side; ++y)
                for (int x = x0; x < x0 + side; ++x)
                    cel.image.writePixel(
                        x - int(cel.position.x), y - int(cel.position.y), colours[(3 * l + f) % colours.size()]);
            art.frames[f].traces[art.layers[l].id] = cel;
        }
    // The lowest layer's first two frames linked.
    if ((h.flags & 0x80) && h.frames > 1) art.linkCels(art.layers[0].id, {0, 1});
    if (startsWithTilemap(h)) {
        // Tiles of 3 x 5 pixels: few canvases are whole tiles of them; its
        // cells empty, for the strokes to draw tiles in.
        const int active = art.activeFrameIndex;
        art.activeFrameIndex = 0;
        art.addTilemapLayer("Map", 3, 5);
        art.activeFrameIndex = active;
    }
    if (startsWithText(h)) {
        ArtworkLayer layer = ArtworkLayer::make("Words", h.width, h.height);
        layer.isText = true;
        TextContent text;
        text.runs = {{PixelFont::builtinRef(), colours[1]}};
        for (const char c : std::string("HI")) text.content.push_back({std::string(1, c), 0});
        text.boxMode = BoxMode::point({1, 1});
        layer.text = text;
        art.layers.push_back(std::move(layer));
    }
    art.activeFrameIndex = h.a % h.frames;
    art.activeLayerIndex = h.b % h.layers;
    return art;
}

// ---- What is compared ----------------------------------------------------------

std::string pictureHash(const PixelBuffer& image)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            hash ^= image.pixel(x, y);
            hash *= 1099511628211ull;
        }
    return std::to_string(hash);
}

// A picture's palette-index planes, compared by value: Indexed colour
// paints and saves them beside the pixels.
std::string indexPlanesOf(const PixelBuffer& image)
{
    const auto hashOf = [](const auto& plane) {
        std::uint64_t hash = 1469598103934665603ull;
        for (const auto v : plane) {
            hash ^= std::uint64_t(v);
            hash *= 1099511628211ull;
        }
        return std::to_string(hash);
    };
    std::string out;
    if (const auto* plane = image.pixelIndices()) out += " indices " + hashOf(*plane);
    if (const auto* plane = image.pixelIndicesWide()) out += " wide indices " + hashOf(*plane);
    return out;
}

// The document as a step must give it back: every layer and cel (picture,
// place, size, grid), everything else the file keeps, the selection; not
// which frame or layer is active.
struct Snapshot {
    std::vector<std::string> layers;
    std::map<std::string, std::string> cels; // "layer id / frame index"
    std::string rest;
    SliceList slices;
    std::string selection;
    // The drawing symmetry: a setting the document keeps and the file holds,
    // which no step records and undo leaves.
    std::string symmetry;
    // The default-name counters only ever advance: undo leaves them.
    std::string counters;
    // What the kept steps of a saved history replay onto beside the cels:
    // the layers (by id, with their sizes) and the frames, in order.
    std::string order;
    // Each tileset as the file keeps it (whole), and tile by tile.
    struct Tiles {
        std::string id;
        std::string whole;
        std::string kind; // name, tile size, categories
        std::vector<std::string> tiles;
        std::set<std::int64_t> free;
        // Whether a layer draws from it, and the tiles its layers' cells name.
        bool drawn = false;
        std::set<std::int64_t> named;
        friend bool operator==(const Tiles&, const Tiles&) = default;
    };
    std::vector<Tiles> tilesets;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// A cel's place, compared by value: a place of -0 is the place 0.
std::string placeOf(const Point& at)
{
    const auto value = [](double v) { return std::to_string(v == 0 ? 0.0 : v); };
    return "at (" + value(at.x) + ", " + value(at.y) + ")";
}

std::string celKey(const Uuid& layer, int frame)
{
    return layer.toString() + " / frame " + std::to_string(frame);
}

Snapshot snapshotOf(const Artwork& artwork)
{
    Snapshot s;
    Artwork art = artwork;
    // Pixel writes leave a plane to be brought into step when it is read:
    // the planes are compared as the file holds them.
    ColorModeConverter::syncStoredIndexPlanes(art);
    for (const ArtworkLayer& layer : art.layers) s.layers.push_back(JsonCodec<ArtworkLayer>::write(layer).dump());
    for (const ArtworkLayer& layer : art.layers)
        s.order += "layer " + layer.id.toString() + " " + std::to_string(layer.width) + " x "
            + std::to_string(layer.height) + "\n";
    for (const Frame& frame : art.frames) s.order += "frame " + frame.id.toString() + "\n";
    for (std::size_t f = 0; f < art.frames.size(); ++f)
        for (auto& [layer, cel] : art.frames[f].traces) {
            s.cels[celKey(layer, int(f))] = placeOf(cel.position) + " " + std::to_string(cel.image.width()) + " x "
                + std::to_string(cel.image.height()) + " picture " + pictureHash(cel.image) + indexPlanesOf(cel.image);
            // A tilemap cel's picture is its grid: a stroke writes cells.
            if (cel.tilemapGrid) {
                std::uint64_t hash = 1469598103934665603ull;
                for (const std::uint32_t cell : *cel.tilemapGrid) {
                    hash ^= cell;
                    hash *= 1099511628211ull;
                }
                s.cels[celKey(layer, int(f))] += " grid " + std::to_string(cel.tilemapGridWidth.value_or(0)) + " x "
                    + std::to_string(cel.tilemapGridHeight.value_or(0)) + " cells " + std::to_string(hash);
            }
            cel.image = PixelBuffer(cel.image.width(), cel.image.height());
            // The rest of the document holds the place too: by value there.
            if (cel.position.x == 0) cel.position.x = 0;
            if (cel.position.y == 0) cel.position.y = 0;
        }
    // The artwork's id names the open document, not its content: each
    // opening gives a new one.
    art.id = Uuid();
    art.activeFrameIndex = 0;
    art.activeLayerIndex = 0;
    art.selectedFrameIndices.clear();
    art.selectedTraceCoordinates.clear();
    s.counters = std::to_string(art.nextLayerNumber) + " " + std::to_string(art.nextGroupNumber);
    art.nextLayerNumber = 0;
    art.nextGroupNumber = 0;
    s.slices = art.slices;
    art.slices = {};
    s.selection = "none";
    if (art.selection) {
        const Selection& sel = *art.selection;
        s.selection = std::to_string(sel.left()) + "," + std::to_string(sel.top()) + " "
            + std::to_string(sel.integerWidth()) + " x " + std::to_string(sel.integerHeight()) + " ";
        for (std::int64_t y = sel.top(); y < sel.top() + sel.integerHeight(); ++y)
            for (std::int64_t x = sel.left(); x < sel.left() + sel.integerWidth(); ++x)
                s.selection += sel.contains(x, y) ? '#' : '.';
    }
    art.selection.reset();
    s.symmetry = JsonCodec<SymmetryState>::write(art.symmetry).dump();
    art.symmetry = {};
    for (const Tileset& tileset : art.tilesets) {
        Snapshot::Tiles t;
        t.id = tileset.id.toString();
        t.whole = JsonCodec<Tileset>::write(tileset).dump();
        Tileset kind = tileset;
        kind.tiles.clear();
        kind.hashToIndex.clear();
        kind.freeList.clear();
        t.kind = JsonCodec<Tileset>::write(kind).dump();
        for (const PixelBuffer& tile : tileset.tiles)
            t.tiles.push_back(
                std::to_string(tile.width()) + " x " + std::to_string(tile.height()) + " picture " + pictureHash(tile));
        t.free.insert(tileset.freeList.begin(), tileset.freeList.end());
        for (const ArtworkLayer& layer : art.layers) {
            if (!layer.isTilemap || layer.tilesetID != tileset.id) continue;
            t.drawn = true;
            for (const Frame& frame : art.frames)
                if (const Trace* cel = frame.trace(layer.id); cel && cel->tilemapGrid)
                    for (const std::uint32_t cell : *cel->tilemapGrid) t.named.insert(cell & 0x1FFFFFFF);
        }
        s.tilesets.push_back(std::move(t));
    }
    art.tilesets.clear();
    s.rest = JsonCodec<Artwork>::write(art).dump();
    return s;
}

std::string firstDifference(const std::string& what, const std::string& got, const std::string& want)
{
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    const std::size_t from = at > 40 ? at - 40 : 0;
    return what + ": got ..." + got.substr(from, 100) + "... want ..." + want.substr(from, 100) + "...";
}

// The tally of the sequence being played, if any.
Tally* tallying = nullptr;
void counted()
{
    if (tallying) ++tallying->checks;
}
void talliedTotal(std::uint64_t Tally::*field, std::uint64_t n = 1)
{
    if (tallying) tallying->*field += n;
}

// How a state reached is held to one remembered: exactly, or as undo and
// redo give it back.
enum class Held { exactly, acrossUndo };

// The tilesets of two states. Undo of a step that made a tileset or added
// tiles to one (a new tilemap layer, a conversion to one) leaves them, kept
// for its redo, whose cells name them; a step undone and then left for
// another leaves them for good, until an undo puts back a tileset whole.
// So across undo and redo a state is held to the tilesets its layers draw
// from and the tiles their cells name, each as it was; tilesets and tiles
// nothing shows may come and go.
std::string tilesetsDiffer(const Snapshot& got, const Snapshot& want, Held held)
{
    if (held == Held::exactly) {
        if (got.tilesets.size() != want.tilesets.size())
            return std::to_string(got.tilesets.size()) + " tilesets, want " + std::to_string(want.tilesets.size());
        for (std::size_t i = 0; i < got.tilesets.size(); ++i)
            if (got.tilesets[i].whole != want.tilesets[i].whole)
                return firstDifference("tileset " + std::to_string(i), got.tilesets[i].whole, want.tilesets[i].whole);
        return {};
    }
    for (const Snapshot::Tiles& w : want.tilesets) {
        if (!w.drawn) continue;
        const auto g = std::find_if(
            got.tilesets.begin(), got.tilesets.end(), [&](const Snapshot::Tiles& t) { return t.id == w.id; });
        if (g == got.tilesets.end()) return "tileset " + w.id + " missing";
        if (g->kind != w.kind) return firstDifference("tileset " + w.id, g->kind, w.kind);
        for (const std::int64_t i : w.named) {
            if (i < 0 || std::size_t(i) >= w.tiles.size()) continue; // a cell past the tiles shows none either way
            if (std::size_t(i) >= g->tiles.size() || g->free.count(i)
                || g->tiles[std::size_t(i)] != w.tiles[std::size_t(i)])
                return "tileset " + w.id + " tile " + std::to_string(i) + ": got "
                    + (std::size_t(i) < g->tiles.size() ? g->tiles[std::size_t(i)] : std::string("none")) + ", want "
                    + w.tiles[std::size_t(i)];
        }
    }
    return {};
}

// The selection of a state of a document read back from its file, which
// holds none: the selection there is the reopened history's, not held.
const std::string unknownSelection = "not held";

// Empty when equal, else where they first differ.
std::string differs(const Snapshot& got, const Snapshot& want, Held held = Held::exactly)
{
    counted();
    if (const std::string d = tilesetsDiffer(got, want, held); !d.empty()) return d;
    if (got.layers.size() != want.layers.size())
        return std::to_string(got.layers.size()) + " layers, want " + std::to_string(want.layers.size());
    for (std::size_t l = 0; l < got.layers.size(); ++l)
        if (got.layers[l] != want.layers[l])
            return firstDifference("layer " + std::to_string(l), got.layers[l], want.layers[l]);
    for (const auto& [key, cel] : want.cels) {
        const auto it = got.cels.find(key);
        if (it == got.cels.end()) return "cel " + key + " missing";
        if (it->second != cel) return "cel " + key + ": got " + it->second + ", want " + cel;
    }
    for (const auto& [key, cel] : got.cels)
        if (!want.cels.count(key)) return "cel " + key + " not wanted";
    if (got.rest != want.rest) return firstDifference("document", got.rest, want.rest);
    if (!(got.slices == want.slices))
        return firstDifference(
            "slices", JsonCodec<SliceList>::write(got.slices).dump(), JsonCodec<SliceList>::write(want.slices).dump());
    if (got.selection != want.selection && want.selection != unknownSelection)
        return "selection: got " + got.selection + ", want " + want.selection;
    if (held == Held::exactly && got.symmetry != want.symmetry)
        return "symmetry: got " + got.symmetry + ", want " + want.symmetry;
    if (got.order != want.order) return firstDifference("layers and frames", got.order, want.order);
    return {};
}

// What changed of a state where no step was recorded: all it holds but the
// drawing symmetry, a setting no step records (it may have changed since
// the step that left `was`).
std::string changedWithoutStep(Snapshot now, const Snapshot& was)
{
    now.symmetry = was.symmetry;
    return differs(now, was);
}

// The first pair of cels of one layer that show one picture (one content
// identity, or shared copies of a layer that links them) and hold different
// ones: a stroke on either would copy its picture over the other.
std::string linkedCelsDiffer(const Artwork& art)
{
    counted();
    for (const ArtworkLayer& layer : art.layers) {
        const auto groups = celGroups(art.frames, layer.id);
        for (std::size_t a = 0; a < art.frames.size(); ++a) {
            if (!groups[a] || (!groups[a]->byContent && !layer.isLinked && !layer.isAutoLink)) continue;
            for (std::size_t b = a + 1; b < art.frames.size(); ++b) {
                if (groups[b] != groups[a]) continue;
                const Trace& x = *art.frames[a].trace(layer.id);
                const Trace& y = *art.frames[b].trace(layer.id);
                // The picture of a tilemap cel is its grid.
                const bool same = x.tilemapGrid || y.tilemapGrid
                    ? x.tilemapGrid == y.tilemapGrid
                    : x.image.width() == y.image.width() && x.image.height() == y.image.height()
                        && std::ranges::equal(x.image.pixels(), y.image.pixels());
                if (!same)
                    return "layer " + layer.name + ": the cels of frames " + std::to_string(a) + " and "
                        + std::to_string(b) + " show one picture and hold different ones";
                break; // the next of the group is checked against b
            }
        }
    }
    return {};
}

// The first cel a step changed or made beyond those it may write: of the
// cels before, any changed or gone; of the cels after, any new one of a
// layer that was there before (a new layer's cels are the layer's own).
std::string celsWrittenBeyond(
    const Snapshot& before, const Snapshot& after, const std::set<std::string>& mayWrite, bool mayMakeThem)
{
    counted();
    for (const auto& [key, cel] : before.cels) {
        if (mayWrite.count(key)) continue;
        const auto it = after.cels.find(key);
        if (it == after.cels.end() || it->second != cel)
            return "wrote cel " + key + ": " + (it == after.cels.end() ? "gone" : it->second) + ", was " + cel;
    }
    std::set<std::string> layersBefore;
    for (const auto& [key, cel] : before.cels) layersBefore.insert(key.substr(0, key.find(" / ")));
    for (const auto& [key, cel] : after.cels) {
        if (before.cels.count(key) || (mayMakeThem && mayWrite.count(key))) continue;
        if (layersBefore.count(key.substr(0, key.find(" / "))))
            return "made cel " + key + ": " + cel;
    }
    return {};
}

// Every cel by its layer's and frame's places, without the ids and names a
// command gives anew each time it runs.
std::string celsByPlace(const Artwork& art)
{
    std::string out = std::to_string(art.layers.size()) + " layers, " + std::to_string(art.frames.size()) + " frames";
    for (std::size_t f = 0; f < art.frames.size(); ++f)
        for (std::size_t l = 0; l < art.layers.size(); ++l) {
            out += "\nframe " + std::to_string(f) + " layer " + std::to_string(l) + ": ";
            const Trace* cel = art.frames[f].trace(art.layers[l].id);
            out += cel ? placeOf(cel->position) + " " + std::to_string(cel->image.width()) + " x "
                    + std::to_string(cel->image.height()) + " picture " + pictureHash(cel->image)
                       : "none";
        }
    return out;
}

// A snapshot as the artwork file keeps it: without the selection, which it
// does not store.
Snapshot filed(Snapshot s, const KnownFaults&)
{
    s.selection = "none";
    return s;
}

// A step rebuilt from a base snapshot walks forward through steps that made
// cels, and a cel made by a replay has an id of its own, not the one the live
// step gave it: there cels are compared by which of them share an id (a
// link), not by the ids.
Snapshot celIdsInOrder(Snapshot s)
{
    Artwork art;
    try {
        art = JsonCodec<Artwork>::read(parseJson(s.rest), "artwork");
    } catch (const std::exception&) {
        return s;
    }
    std::map<Uuid, Uuid> renamed;
    for (Frame& frame : art.frames)
        for (auto& [layer, cel] : frame.traces) {
            Uuid::Bytes bytes {};
            const std::size_t n = renamed.size() + 1;
            for (std::size_t i = 0; i < 8; ++i) bytes[15 - i] = std::uint8_t(n >> (8 * i));
            cel.id = renamed.try_emplace(cel.id, Uuid(bytes)).first->second;
        }
    // A shared copy names its source by the source's id: renamed with it. A
    // copy naming no cel of the document keeps the id it names.
    for (Frame& frame : art.frames)
        for (auto& [layer, cel] : frame.traces)
            if (cel.sharedSourceID)
                if (const auto to = renamed.find(*cel.sharedSourceID); to != renamed.end()) cel.sharedSourceID = to->second;
    s.rest = JsonCodec<Artwork>::write(art).dump();
    return s;
}

using Pictures = std::vector<std::vector<std::uint8_t>>;

Pictures picturesOf(const Artwork& art)
{
    Pictures p;
    for (std::size_t f = 0; f < art.frames.size(); ++f) p.push_back(flattenFrame(int(f), art));
    return p;
}

// ---- The editor around the document ---------------------------------------------

// A private caches and application-support folder for one sequence.
class Home {
public:
    Home()
    {
        static int serial = 0;
        root = fs::temp_directory_path()
            / ("ferno-edit-sequence-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::error_code ignored;
        fs::remove_all(root, ignored);
        fs::create_directories(root);
        set("FERNO_CACHE_HOME", root / "cache");
        set("FERNO_DATA_HOME", root / "data");
    }
    ~Home()
    {
        for (const auto& [name, value] : saved_)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;
    fs::path root;

private:
    void set(const std::string& name, const fs::path& value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::shared_ptr<AppSettings> makeSettings()
{
    auto settings = std::make_shared<AppSettings>(std::make_shared<InMemoryDefaultsStore>());
    // Room for every step of a sequence and its saved history.
    settings->setMaxHistoryActions(500);
    settings->setPersistSessionHistory(true);
    return settings;
}

// An effect's value changed as its card or settings panel would, read from
// one value of the step.
void tweakEffect(LayerEffect& effect, std::uint8_t v)
{
    switch (effect.type) {
    case LayerEffectType::outline:
        effect.outlineThickness = 1 + v % 3;
        break;
    case LayerEffectType::dropShadow:
        effect.shadowOffsetX = v % 5 - 2;
        break;
    case LayerEffectType::fill:
        effect.fillColor = PixelColor {std::uint8_t(v * 37), std::uint8_t(v * 11), 90, 255};
        break;
    case LayerEffectType::hueSaturation:
        effect.hueShift = (v % 7) * 30.0 - 90;
        break;
    case LayerEffectType::blur:
        effect.blurRadius = 1 + v % 3;
        break;
    case LayerEffectType::mirror:
        effect.mirrorOpacity = 0.25 + (v % 4) / 4.0;
        break;
    default:
        effect.isVisible = (v & 1) != 0;
        break;
    }
}

struct Editor {
    Home home;
    ManualScheduler scheduler;
    NotificationCenter center;
    std::shared_ptr<AppSettings> settings = makeSettings();
    CommandRoutes routes;
    ShortcutManager shortcuts {settings->store(), center};
    SelectionClipboard selectionClipboard;
    TraceClipboard traceClipboard;
    // The Layers panel's own: the shared one would carry effects from one
    // sequence to the next.
    EffectClipboard effectClipboard;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<TimelineController> timeline;
    std::unique_ptr<TimelinePlayback> playback;
    std::unique_ptr<TimelineToolbarActions> toolbar;
    std::unique_ptr<LayersController> layers;
    EffectPanelManager effectPanel;
    std::unique_ptr<SessionCanvasHost> host;
    std::unique_ptr<ToolManagerToolSource> source;
    std::unique_ptr<CanvasInput> input;
    // The refusals shown on the canvas, counted.
    std::uint64_t warningsPosted = 0;
    ScopedConnection warningsWatched = center.observe(
        std::string(canvasWarningNotification), [this](const Notification&) { ++warningsPosted; });

    DocumentEnvironment documentEnvironment()
    {
        DocumentEnvironment env;
        env.scheduler = &scheduler;
        env.settings = settings.get();
        env.notifications = &center;
        return env;
    }

    explicit Editor(Artwork start)
    {
        registerSessionReceivers(routes);
        registerPaletteReindexCommand(routes);
        registerLayerCommands(routes, LayerCommandPorts {});
        registerSelectionCommands(routes);
        registerTimelineToolbarCommands(routes);
        registerArtworkCommands(routes);
        registerFrameCommands(routes);
        registerTextFlattenCommand(routes);
        registerOperationCardCommands(routes);
        selection::setClipboardForTesting(&selectionClipboard);
        auto state = std::make_shared<DocumentState>(documentEnvironment());
        state->loadNewArtwork(Artwork::make(start.width, start.height), std::nullopt);
        session = EditorSession::make(std::move(state), services());
        // Loaded into the session as a tab loads an opened file.
        session->document().loadNewArtwork(std::move(start), std::nullopt);
        scheduler.advance(DocumentState::loadGracePeriod);
        attach();
    }
    ~Editor()
    {
        detach();
        selection::setClipboardForTesting(nullptr);
    }

    EditorServices services()
    {
        EditorServices services;
        services.scheduler = &scheduler;
        services.notifications = &center;
        services.settings = settings.get();
        services.routes = &routes;
        services.shortcuts = &shortcuts;
        services.focusedDocumentID = [this]() -> std::optional<Uuid> {
            if (!session) return std::nullopt;
            return session->id();
        };
        services.openArtwork = [](Artwork, std::optional<std::string>) {};
        return services;
    }
    // The panels, the timeline and the canvas of the session, as a window
    // wires them.
    void attach()
    {
        timeline = std::make_unique<TimelineController>(*session, &traceClipboard);
        playback = std::make_unique<TimelinePlayback>(scheduler, center);
        toolbar = std::make_unique<TimelineToolbarActions>(*session, *playback, *timeline);
        layers = std::make_unique<LayersController>(*session, scheduler, &effectClipboard);
        host = std::make_unique<SessionCanvasHost>(session->document());
        source = std::make_unique<ToolManagerToolSource>(session->toolManager());
        session->canvasViewModel().zoomLevel = 1;
        input = std::make_unique<CanvasInput>(*host, session->canvasViewModel(), *source,
            CanvasInput::Environment {&scheduler, &center, settings.get()}, session->id());
        // As the window's canvas wires itself: tool switches and commands
        // reach the tools through it.
        session->strokeAwaitingCommit = [this] { return input->holdsUncommittedStroke(); };
        session->toolContextSource
            = [this] { return std::optional<ToolContext>(input->makeToolContext({}, false, nullptr, false)); };
    }
    void detach()
    {
        session->strokeAwaitingCommit = nullptr;
        session->toolContextSource = nullptr;
        input.reset();
        effectPanel.close();
        source.reset();
        host.reset();
        layers.reset();
        toolbar.reset();
        playback.reset();
        timeline.reset();
    }
    // The document closed and its file opened again in a new tab, as a
    // person does: its pixels read lazily, as tiles, its history from its
    // saved history. Throws what opening throws, the document left as it was.
    void reopen(const fs::path& file)
    {
        auto state = std::make_shared<DocumentState>(documentEnvironment());
        state->load(file);
        detach();
        session = EditorSession::make(std::move(state), services());
        scheduler.advance(DocumentState::loadGracePeriod);
        attach();
    }

    ToolManager& tools() { return session->toolManager(); }
    // Read as a view reads it: a pending Transform stays pending.
    const Artwork& art() const { return CommandFrame::read(*session); }
    HistoryManager& history() { return session->history(); }
    // As the window's event loop settles between inputs: strokes waiting
    // for their step record it; a pending Transform or Move stays pending
    // (settling every held step would land it).
    void settle()
    {
        scheduler.advance(0);
        if (history().pendingStrokeCount() > 0) history().flushPendingStrokes();
    }
    void drag(Tool& tool, int x0, int y0, int x1, int y1)
    {
        tools().setCurrentTool(tool);
        stroke(false, x0, y0, x1, y1);
    }
    // A drag with the right button.
    void rightDrag(int x0, int y0, int x1, int y1) { stroke(true, x0, y0, x1, y1); }
    // The press of one button, the drag pixel by pixel and the release.
    void stroke(bool right, int x0, int y0, int x1, int y1)
    {
        const auto at = [](double x, double y) {
            PointerEvent e;
            e.location = {x + 0.5, y + 0.5};
            e.pressure = 1;
            return e;
        };
        if (right)
            input->rightMouseDown(at(x0, y0));
        else
            input->mouseDown(at(x0, y0));
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 1; i <= steps; ++i) {
            const PointerEvent e = at(x0 + (x1 - x0) * i / double(steps), y0 + (y1 - y0) * i / double(steps));
            if (right)
                input->rightMouseDragged(e);
            else
                input->mouseDragged(e);
        }
        if (right)
            input->rightMouseUp(at(x1, y1));
        else
            input->mouseUp(at(x1, y1));
        settle();
    }
    // A press, a drag and a release at a zoom, in canvas coordinates, with
    // the tool as it is: choosing the Transform tool again, or settling the
    // history, would land a pending piece before the drag. Zoomed in, as a
    // person takes the inside or the handles of a small piece: at 1:1 the
    // pivot's mark and the handles cover it.
    void dragZoomed(Tool& tool, double x0, double y0, double x1, double y1, double zoom)
    {
        if (&tools().currentTool() != &tool) tools().setCurrentTool(tool);
        CanvasViewModel& view = session->canvasViewModel();
        view.zoomLevel = zoom;
        host->zoom = zoom;
        const auto at = [&](double px, double py) {
            PointerEvent event;
            event.location = {px * zoom, py * zoom};
            event.pressure = 1;
            return event;
        };
        input->mouseDown(at(x0, y0));
        const int steps = std::max({int(std::ceil(std::abs(x1 - x0))), int(std::ceil(std::abs(y1 - y0))), 1});
        for (int i = 1; i <= steps; ++i)
            input->mouseDragged(at(x0 + (x1 - x0) * i / double(steps), y0 + (y1 - y0) * i / double(steps)));
        input->mouseUp(at(x1, y1));
        view.zoomLevel = 1;
        host->zoom = 1;
        scheduler.advance(0);
    }
    // The effect row's settings panel opened, one of its values dragged or
    // typed, and closed with Done or Cancel.
    void editEffect(int layer, int effectIndex, int ending, std::uint8_t value)
    {
        clickEffectRow(*session, effectPanel, layer, effectIndex);
        const auto edit = shownEffectEdit(effectPanel);
        if (!edit) return effectPanel.close();
        const auto write = [&](std::uint8_t v) {
            LayerEffect effect = edit->effect();
            tweakEffect(effect, v);
            edit->write(effect);
        };
        if (ending != 1) {
            edit->beginGesture();
            write(value);
            write(std::uint8_t(value + 1));
            edit->endGesture();
        }
        if (ending == 1 || ending == 3) write(std::uint8_t(value + 2));
        if (ending == 2) edit->cancel();
        effectPanel.close();
    }

    // A switch to the pencil, as a person ends a move or a transform.
    void switchTool()
    {
        tools().setCurrentTool(tools().pencilTool);
        settle();
    }
    // A click with the Text tool (on a text, it edits it), the text typed
    // key by key, and a tool switch that commits it.
    void typeText(int x, int y, const std::string& text)
    {
        drag(tools().textTool, x, y, x, y);
        for (const char c : text) {
            CanvasKeyEvent key;
            key.characters = key.charactersIgnoringModifiers = std::string(1, c);
            input->keyDown(key);
        }
        switchTool();
    }
};

// ---- Describing and playing a step ------------------------------------------------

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
int edgeDragX(const std::array<std::uint8_t, 4>& p)
{
    return p[1] % 25 - 12;
}
int edgeDragY(const std::array<std::uint8_t, 4>& p)
{
    return (p[2] >> 2) % 25 - 12;
}

std::string pt(int x, int y)
{
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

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

// The layer and frame commands as the Layers panel and the timeline run
// them, with a layer, a frame and a target place read from the step.
struct PanelRoute {
    const char* name;
    void (*run)(Editor& e, int layer, int frame, int target);
};

constexpr std::array<PanelRoute, 11> panelRoutes {{
    {"the Layers panel's add-layer button Ctrl-clicked (below)",
        [](Editor& e, int, int, int) { e.layers->addLayer(ModifierFlags {ModifierFlags::command}); }},
    {"the Layers panel's add-layer button", [](Editor& e, int, int, int) { e.layers->addLayer(ModifierFlags {}); }},
    {"the Layers panel's delete of the layer", [](Editor& e, int layer, int, int) { e.layers->deleteLayer(layer); }},
    {"the Layers panel's Merge Down", [](Editor& e, int, int, int) { e.layers->mergeDown(); }},
    {"the Layers panel's duplicate of the layer",
        [](Editor& e, int layer, int, int) { e.layers->duplicateLayer(layer); }},
    {"the layer Ctrl-clicked in the Layers panel and Merge Selected",
        [](Editor& e, int layer, int, int) {
            e.tools().selectedLayerIndices.set({});
            e.layers->selectLayer(layer, ModifierFlags {ModifierFlags::command});
            e.layers->mergeSelected();
        }},
    {"the timeline's Add Frame at Start", [](Editor& e, int, int, int) { e.toolbar->addFrame(-1); }},
    {"the timeline toolbar's delete frame", [](Editor& e, int, int, int) { e.toolbar->deleteFrames(); }},
    {"the frame dragged in the timeline",
        [](Editor& e, int, int frame, int target) { e.timeline->moveFrames({frame}, target); }},
    {"the timeline's delete of the frame", [](Editor& e, int, int frame, int) { e.timeline->deleteFrames({frame}); }},
    {"the timeline's Insert Frame After", [](Editor& e, int, int frame, int) { e.timeline->addFrame(frame); }},
}};

constexpr std::array<int, 3> tolerances {0, 16, 64};

// A Slices panel edit: Add Slice (always, while there is none), then on the
// slice the second value picks a rename, a recolour, bounds moved or grown
// through the slice list's update, or a delete.
enum class SliceEdit { add, rename, recolour, reshape, remove };
constexpr std::array<const char*, 5> sliceEditNames {"Add Slice", "rename", "recolour", "reshape", "delete"};
SliceEdit sliceEditOf(const Step& s, const Reading& r)
{
    return r.slices == 0 ? SliceEdit::add : SliceEdit(s.p[0] % 5);
}
int sliceOf(const Step& s, const Reading& r)
{
    return s.p[1] % std::max(1, r.slices);
}
std::string sliceName(const Step& s)
{
    return "S" + std::to_string(s.p[2] % 4);
}
// The bounds moved by (dx, dy) and grown by as much, or turned inside out
// when the growth passes the size: the record stores any rectangle.
Rect reshaped(const Rect& bounds, const Step& s)
{
    const int dx = s.p[2] % 7 - 3, dy = s.p[3] % 7 - 3;
    return Rect {{bounds.origin.x + dx, bounds.origin.y + dy}, {bounds.size.width + dy, bounds.size.height + dx}};
}

// The palette panel's edits that make an editable copy of a locked palette.
constexpr std::array<const char*, 6> paletteEditNames {"remove", "add", "move", "recolour", "rename", "sort"};

// A built-in palette, locked as every built-in is.
std::string lockedBuiltInName(std::uint8_t p)
{
    const auto& builtIns = Palette::builtInPalettes();
    return builtIns.empty() ? std::string() : builtIns[p % builtIns.size()].name;
}

// Text typed key by key: one to four capitals.
std::string typedText(const std::array<std::uint8_t, 4>& p)
{
    std::string text;
    for (int i = 0; i <= p[2] % 4; ++i) text += char('A' + (p[3] + 7 * i) % 26);
    return text;
}

// Tiles of 2 to 5 pixels a side: few canvases are whole tiles of them.
int tileSide(std::uint8_t v)
{
    return 2 + v % 4;
}
std::string tileSize(std::uint8_t w, std::uint8_t h)
{
    return std::to_string(tileSide(w)) + " x " + std::to_string(tileSide(h));
}

// Canvas Scale: sides of 2 pixels up, any ratio, by each resampling the
// dialog offers.
int scaledSide(std::uint8_t v, int range)
{
    return 2 + v % range;
}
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
StampChoice stampChoice(const Step& s)
{
    const std::uint8_t q = s.p[3];
    return {q & 3, (q >> 2) & 7, (q & 0x20) != 0, (q & 0x40) != 0, (q & 0x80) != 0};
}
constexpr std::array<const char*, 4> stampToolNames {"pencil", "brush", "eraser", "fill"};
int stampEndY(const Step& s, const Reading& r)
{
    return r.y(std::uint8_t(s.p[1] + s.p[2] / 8));
}

// ---- The layer, timeline, selection and colour commands -------------------------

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
std::pair<int, int> gridCel(std::uint8_t v, const Reading& r)
{
    return {r.layer(v), r.frame(std::uint8_t(v >> 3))};
}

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

// Rows of the new kinds' descriptions, apart from the old switch.
std::string describeLaterStep(const Step& s, const Reading& r)
{
    const auto& p = s.p;
    const auto cel = [&](std::uint8_t v) {
        const auto [l, f] = gridCel(v, r);
        return "layer " + std::to_string(l) + ", frame " + std::to_string(f);
    };
    switch (s.kind) {
    case Kind::lockLayer:
        return (p[1] & 1) ? " of the active layer by the menu" : " of layer " + std::to_string(r.layer(p[0]));
    case Kind::soloLayer:
    case Kind::isolateLayer:
        return " of layer " + std::to_string(r.layer(p[0]));
    case Kind::layerMask:
        return std::string((p[1] & 1) ? ": Remove Mask" : ": Add Mask") + " of layer " + std::to_string(r.layer(p[0]));
    case Kind::mergeSelectedRange:
        return " of layers " + std::to_string(r.layer(p[0])) + " to " + std::to_string(r.layer(p[1]));
    case Kind::groupSelectedRows:
        return std::string(" of row ") + ((p[2] & 4) ? "of the " + std::to_string(p[0]) + "th member of a hidden group, if any, else " : "")
            + std::to_string(r.layer(p[0])) + ((p[2] & 1) ? ", Shift-clicked to " : ", Ctrl-clicked with ")
            + std::to_string(r.layer(p[1])) + ((p[2] & 2) ? ", Ctrl-clicked with " + std::to_string(r.layer(p[3])) : "");
    case Kind::autoLink:
        return " of layer " + std::to_string(r.layer(p[0]))
            + ((p[1] & 1) ? " from the cel of frame " + std::to_string(r.frame(p[2])) : "");
    case Kind::flattenTextLayer:
    case Kind::convertToNormal:
        return " of the " + std::to_string(p[0]) + "th layer it takes";
    case Kind::flattenGroup:
        return " of the " + std::to_string(p[0]) + "th layer it takes"
            + ((p[1] & 8) ? ", two layers grouped first where there is no group" : "")
            + ((p[1] & 3)
                    ? std::string(", its layers") + ((p[1] & 4) ? " and the group" : "") + " set first to modes from "
                        + blendModeNames[p[2] % blendModes.size()] + " by " + std::to_string(1 + p[3] % 5)
                    : std::string());
    case Kind::effectRow:
        return std::string(": ") + effectRowNames[p[1] % 5] + " of layer " + std::to_string(r.layer(p[0]))
            + (p[1] % 5 == 2 ? ", effect " + std::to_string(p[2] % 3) : "");
    case Kind::reverseFrames:
        return " " + std::to_string(r.frame(p[0])) + " to " + std::to_string(r.frame(p[1]));
    case Kind::editCycle:
        return std::string(": ") + cycleEditNames[p[0] % 5] + " of band " + std::to_string(p[1]) + " (\"L"
            + std::to_string(p[2] % 4) + "\", frames " + std::to_string(r.frame(p[2])) + " to "
            + std::to_string(r.frame(p[3])) + ")";
    case Kind::celBlock:
        return " " + cel(p[0]) + " to " + cel(p[1]) + " " + celBlockNames[p[3] % 5]
            + (p[3] % 5 < 2 ? " at " + cel(p[2]) : "");
    case Kind::selectWithMode:
        return std::string(" ") + selectionModeNames[p[3] % 3] + ((p[3] & 4) ? " ellipse" : " rectangle") + " from "
            + pt(r.x(p[0]), r.y(p[1])) + " to " + pt(r.x(p[2]), r.y(p[3] >> 3));
    case Kind::polygonSelect:
        return " " + pt(r.x(p[0]), r.y(p[1])) + ", " + pt(r.x(p[2]), r.y(p[1])) + ", " + pt(r.x(p[2]), r.y(p[3]))
            + ((p[3] & 1) ? ", closed by Return" : ", closed on its first point");
    case Kind::pencilSelect:
        return " from " + pt(r.x(p[0]), r.y(p[1])) + " to " + pt(r.x(p[2]), r.y(p[3]));
    case Kind::modifySelection:
        return std::string((p[0] & 1) ? " contract" : " expand") + " by " + std::to_string(1 + p[1] % 3)
            + ((p[2] & 1) ? ", at the bounds" : "");
    case Kind::strokeSelection:
        return " of " + std::to_string(1 + p[0] % 3) + ((p[1] & 1) ? " inside" : " outside");
    case Kind::copyMergedPasted:
        return (p[0] % 3 == 0) ? ", pasted" : (p[0] % 3 == 1) ? ", pasted in place" : ", pasted as a new layer";
    case Kind::quantize:
        return " to " + std::to_string(2 + p[0] % 15) + " colours, " + quantizeAlgorithmNames[p[1] % 4] + ", dither "
            + quantizeDitherNames[p[2] % 4];
    case Kind::colorModeDithered:
        return std::string(" to indexed, ") + colorModeDitherNames[p[0] % 3];
    case Kind::indexShift:
        return " by " + std::to_string(p[0] % 5 - 2) + ((p[1] & 1) ? ", as raster" : ", as an effect");
    case Kind::strokeWithSettings:
        return std::string(" with the ") + ((p[3] & 1) ? "brush" : "pencil") + " of size "
            + std::to_string(1 + (p[3] >> 2) % 3) + ((p[3] & 2) ? ", pixel-perfect" : "") + ", ink "
            + strokeInkNames[(p[3] >> 4) % 4] + " from " + pt(r.x(p[0]), r.y(p[1])) + " to " + pt(r.x(p[2]), r.y(p[1] / 2));
    case Kind::sliceTool:
        return " dragged from " + pt(r.x(p[0]), r.y(p[1])) + " to " + pt(r.x(p[2]), r.y(p[3]));
    case Kind::alignLinkedCel:
        return std::string(" of the ") + std::to_string(p[1]) + "th linked cel of layer " + std::to_string(r.layer(p[0]))
            + ", " + alignNames[p[2] % 6];
    case Kind::swatchTool:
        return std::string(" ") + ((p[3] & 1) ? "dragged" : "clicked") + " from " + pt(r.x(p[0]), r.y(p[1])) + " to "
            + pt(r.x(p[2]), r.y(p[1]));
    case Kind::menuEffectCard:
        return std::string(": ") + menuEffectCardNames[p[0] % 8] + ((p[1] & 1) ? ", as raster" : ", as an effect")
            + ((p[1] & 2) ? ", cancelled" : ", applied");
    case Kind::canvasScaleWhole:
        return std::string((p[0] & 1) || r.w * (2 + (p[0] >> 1) % 2) > 64 || r.h * (2 + (p[0] >> 1) % 2) > 64
                       ? " down by "
                       : " up by ")
            + std::to_string(2 + (p[0] >> 1) % 2) + ", " + scalingNames[p[1] % scalings.size()];
    default:
        return {};
    }
}

std::string describeStep(const Step& s, const Reading& r)
{
    const auto& p = s.p;
    std::string d = kindNames[std::size_t(s.kind)];
    switch (s.kind) {
    case Kind::pencil:
    case Kind::eraser:
    case Kind::line:
    case Kind::selectRectangle:
    case Kind::brush:
    case Kind::gradient:
    case Kind::rectangleShape:
    case Kind::ellipseShape:
    case Kind::selectEllipse:
    case Kind::selectLasso:
        d += " from " + pt(r.x(p[0]), r.y(p[1])) + " to " + pt(r.x(p[2]), r.y(p[3]));
        break;
    case Kind::fillTool:
    case Kind::magicWand:
        d += " at " + pt(r.x(p[0]), r.y(p[1]));
        break;
    case Kind::tileStamp: {
        const StampChoice c = stampChoice(s);
        d += " of listed tile " + std::to_string(c.listed) + (c.flipX ? ", flipped across" : "")
            + (c.flipY ? ", flipped down" : "") + (c.turn ? ", turned" : "") + ", with the " + stampToolNames[c.tool];
        d += c.tool == 3 ? " at " + pt(r.x(p[0]), r.y(p[1]))
                         : " from " + pt(r.x(p[0]), r.y(p[1])) + " to " + pt(r.x(p[2]), stampEndY(s, r));
        break;
    }
    case Kind::pasteInPlace:
        if (p[0] % 2) d = "pasteIntoLayer";
        break;
    case Kind::historySettings: {
        const HistorySettings h = historySettingsOf(s);
        d += ": undo limit " + std::to_string(h.limit) + ", base snapshots every " + std::to_string(h.snapshotsEvery)
            + ", pruning " + (h.pruning ? "on" : "off");
        break;
    }
    case Kind::moveSelectedPixels:
    case Kind::transformApplied:
    case Kind::transformCancelled:
    case Kind::transformLeftPending:
        d += " by " + pt(p[0] % 7 - 3, p[1] % 7 - 3);
        break;
    case Kind::transformEdgeDragged:
        d += " " + std::string(edgeHandleNames[p[0] % 8]) + " by " + pt(edgeDragX(p), edgeDragY(p))
            + ((p[2] & 1) ? ", locked" : ", unlocked") + ((p[2] & 2) ? ", cancelled" : ", applied");
        break;
    case Kind::duplicateLayer:
    case Kind::deleteLayer:
    case Kind::removeFromGroup:
    case Kind::hideLayer:
    case Kind::mergeDown:
        d += " of layer " + std::to_string(r.layer(p[0]));
        break;
    case Kind::moveLayer:
        d += " " + std::to_string(r.layer(p[0])) + " to " + std::to_string(r.layer(p[1]));
        break;
    case Kind::addFrame:
        d += " at " + std::to_string(p[0] % (r.frames + 1));
        break;
    case Kind::duplicateFrame:
    case Kind::deleteFrame:
        d += " " + std::to_string(r.frame(p[0]));
        break;
    case Kind::moveFrame:
        d += " " + std::to_string(r.frame(p[0])) + " to " + std::to_string(p[1] % (r.frames + 1));
        break;
    case Kind::linkCels:
        d += " of layer " + std::to_string(r.layer(p[0])) + ", frames " + std::to_string(r.frame(p[1])) + " and "
            + std::to_string(r.frame(p[2]));
        break;
    case Kind::unlinkCel:
    case Kind::activeCel:
    case Kind::undo:
    case Kind::redo:
        d += (s.kind == Kind::unlinkCel || s.kind == Kind::activeCel ? " " : " with cel active ")
            + std::string("layer ") + std::to_string(r.layer(p[0])) + ", frame " + std::to_string(r.frame(p[1]));
        break;
    case Kind::canvasSize:
        d += " " + std::to_string(8 + p[0] % 33) + " x " + std::to_string(8 + p[1] % 17) + " from "
            + anchorNames[p[2] % 9];
        break;
    case Kind::canvasGrownAndShrunkBack:
        d += " by " + std::to_string(1 + p[0] % 5) + " x " + std::to_string(1 + p[1] % 5) + " from "
            + anchorNames[p[2] % 9];
        break;
    case Kind::turn:
        d += " " + std::to_string(angles[p[0] % 3]);
        break;
    case Kind::mirror:
    case Kind::twoMirrors:
        d += (p[0] & 1) ? " horizontally" : " vertically";
        break;
    case Kind::frameDuration:
        d += " of frame " + std::to_string(r.frame(p[0])) + " to " + std::to_string(20 + 10 * (p[1] % 50)) + " ms";
        break;
    case Kind::layerOpacity:
        d += " of layer " + std::to_string(r.layer(p[0])) + " to " + std::to_string(int(layerOpacities[p[1] % 4] * 100))
            + " %";
        break;
    case Kind::opacityDragged:
        d += " of the active layer through " + std::to_string(int(layerOpacities[p[0] % 4] * 100)) + " % to "
            + std::to_string(int(layerOpacities[p[1] % 4] * 100)) + " %";
        break;
    case Kind::blendMode:
        d += std::string(" of the active layer to ") + blendModeNames[p[0] % blendModes.size()];
        break;
    case Kind::effectEdited:
        d += " " + std::to_string(p[1] % 3) + " of layer " + std::to_string(r.layer(p[0])) + ", "
            + effectEditEndings[p[2] % 4];
        break;
    case Kind::addEffect:
        d += std::string(" ") + effectTypeNames[p[1] % effectTypes.size()] + " to layer "
            + std::to_string(r.layer(p[0]));
        break;
    case Kind::deleteEffect:
        d += " " + std::to_string(p[1] % 3) + " of layer " + std::to_string(r.layer(p[0]));
        break;
    case Kind::colorMode:
        d += std::string(" to ") + colorModeNames[p[0] % colorModes.size()];
        break;
    case Kind::align:
        d += std::string(" ") + alignNames[p[0] % 6] + ((p[1] & 1) ? ", weighted" : "");
        break;
    case Kind::symmetry:
        d += std::string(" ") + symmetryNames[p[0] % 4] + " about " + pt(r.x(p[1]), r.y(p[2]));
        break;
    case Kind::replaceColor:
        d += " " + std::to_string(p[0] % colours.size()) + " by " + std::to_string(p[1] % colours.size()) + " within "
            + std::to_string(tolerances[p[2] % 3]) + " on "
            + (p[3] % 3 == 0        ? std::string("the active layer")
                    : p[3] % 3 == 1 ? std::string("every visible layer")
                                    : "layer " + std::to_string(r.layer(p[3] / 3)));
        break;
    case Kind::typeText:
        d += " \"" + typedText(p) + "\" at " + pt(r.x(p[0]), r.y(p[1]));
        break;
    case Kind::convertToReference:
        d += (p[1] & 1) ? " of the active layer by the menu" : " of layer " + std::to_string(r.layer(p[0]));
        break;
    case Kind::rasterizeEffects:
    case Kind::convertToTilemap:
        d += " of layer " + std::to_string(r.layer(p[0]));
        if (s.kind == Kind::convertToTilemap) d += ", tiles " + ((p[3] & 1) ? std::string("4 x 4") : tileSize(p[1], p[2]));
        break;
    case Kind::addTilemapLayer:
        d += ", tiles " + tileSize(p[1], p[2]);
        break;
    case Kind::colourPick:
        switch (p[0] % 4) {
        case 0:
            d += " with the eyedropper at " + pt(r.x(p[1]), r.y(p[2]));
            break;
        case 1:
        case 2:
            d += std::string(p[0] % 4 == 1 ? " of the foreground" : " of the background") + " from the panel, colour "
                + std::to_string(p[1] % colours.size());
            break;
        default:
            d += ": foreground and background swapped";
        }
        break;
    case Kind::editSlice: {
        const SliceEdit edit = sliceEditOf(s, r);
        d += std::string(": ") + sliceEditNames[std::size_t(edit)];
        if (edit != SliceEdit::add) d += " of slice " + std::to_string(sliceOf(s, r));
        if (edit == SliceEdit::rename) d += " to \"" + sliceName(s) + "\"";
        if (edit == SliceEdit::reshape)
            d += " by " + pt(p[2] % 7 - 3, p[3] % 7 - 3) + ", grown by " + pt(p[3] % 7 - 3, p[2] % 7 - 3);
        break;
    }
    case Kind::lockedPaletteEdit:
        d += std::string(": ") + paletteEditNames[p[1] % paletteEditNames.size()] + " of swatch " + std::to_string(p[2])
            + " of the built-in " + lockedBuiltInName(p[0]);
        break;
    case Kind::mergeDownOverMode:
        d += " of layer " + std::to_string(r.layer(p[0])) + " (or the next above a pixel layer) into a base in "
            + blendModeNames[baseModeOf(p[1])];
        break;
    case Kind::importHistory:
        d += std::string(" exported, into ")
            + (p[0] % 4 < 2
                    ? "this document"
                    : std::string("another with ") + foreignRecordNames[p[1] % foreignRecordNames.size()] + " other")
            + (p[0] % 2 == 0 ? " by File > Import > History" : ", as its saved history without the file's digest");
        break;
    case Kind::rightStrokeOnTextLayer:
        d += std::string(" with the ") + ((p[1] & 2) ? "brush" : "pencil") + ((p[1] & 1) ? " erasing" : "")
            + ", symmetry " + symmetryNames[1 + p[0] % 3] + ", from " + pt(r.x(p[2]), r.y(p[3])) + " to "
            + pt(r.x(p[3]), r.y(p[2]));
        break;
    case Kind::lockLayer:
    case Kind::soloLayer:
    case Kind::isolateLayer:
    case Kind::layerMask:
    case Kind::mergeSelectedRange:
    case Kind::flattenTextLayer:
    case Kind::flattenGroup:
    case Kind::convertToNormal:
    case Kind::autoLink:
    case Kind::groupSelectedRows:
    case Kind::effectRow:
    case Kind::reverseFrames:
    case Kind::editCycle:
    case Kind::celBlock:
    case Kind::selectWithMode:
    case Kind::polygonSelect:
    case Kind::pencilSelect:
    case Kind::modifySelection:
    case Kind::strokeSelection:
    case Kind::copyMergedPasted:
    case Kind::quantize:
    case Kind::colorModeDithered:
    case Kind::indexShift:
    case Kind::menuEffectCard:
    case Kind::strokeWithSettings:
    case Kind::sliceTool:
    case Kind::swatchTool:
    case Kind::alignLinkedCel:
    case Kind::canvasScaleWhole:
        d += describeLaterStep(s, r);
        break;
    case Kind::canvasScale:
        d += " to " + std::to_string(scaledSide(p[0], 47)) + " x " + std::to_string(scaledSide(p[1], 31)) + ", "
            + scalingNames[p[2] % scalings.size()];
        break;
    default:
        break;
    }
    if (s.kind == Kind::panelCommandOverPending) {
        const std::uint8_t q = p[1];
        d = std::string((p[0] & 1) ? "a Move of selected pixels" : "a Transform") + " by "
            + pt(q % 7 - 3, q / 7 % 7 - 3) + " left pending, then "
            + panelRoutes[std::size_t(p[0] >> 1) % panelRoutes.size()].name;
        d += " (layer " + std::to_string(r.layer(p[2])) + ", frame " + std::to_string(r.frame(p[2])) + ", to "
            + std::to_string(p[3] % (r.frames + 1)) + ")";
        return d;
    }
    if (s.allocationFault && (p[3] & 0x80))
        d += ", allocation " + std::to_string(failingAllocation(p[3])) + " of the step failing";
    else if (s.allocationFault)
        d += ", large allocations failing from " + std::to_string(64 << (p[3] % 8)) + " bytes";
    return d;
}

// The active cel (of the layer the tools and the panel show active; for a
// group, which a tool never paints, those of the layers inside it, as a
// tool works on its topmost drawable one) and the frames whose cels are
// linked to it.
std::set<std::string> activeCels(const Artwork& art, int activeLayer)
{
    std::set<std::string> keys;
    if (activeLayer < 0 || activeLayer >= int(art.layers.size())) return keys;
    std::vector<int> layers {activeLayer};
    if (art.layers[std::size_t(activeLayer)].isGroup)
        for (const int d : art.descendantIndices(art.layers[std::size_t(activeLayer)].id)) layers.push_back(d);
    const int active = int(art.activeFrameIndex);
    for (const int l : layers) {
        const Uuid layer = art.layers[std::size_t(l)].id;
        keys.insert(celKey(layer, active));
        if (active < 0 || active >= int(art.frames.size())) continue;
        const Trace* cel = art.frames[std::size_t(active)].trace(layer);
        if (!cel) continue;
        // An auto-linked cel's shared copies in the later frames take its
        // strokes, and a shared copy's stroke goes to its source and the
        // source's other copies.
        // A copy made of a copy (a frame added after one) goes back to the
        // first source through the copies between.
        std::map<Uuid, Uuid> sourceOf;
        for (const Frame& frame : art.frames)
            if (const Trace* c = frame.trace(layer); c && c->isShared && c->sharedSourceID)
                sourceOf[c->id] = *c->sharedSourceID;
        const auto rootOf = [&](Uuid id) {
            for (std::size_t hops = 0; hops <= sourceOf.size() && sourceOf.count(id); ++hops) id = sourceOf.at(id);
            return id;
        };
        const Uuid source = rootOf(cel->id);
        for (std::size_t f = 0; f < art.frames.size(); ++f)
            if (const Trace* other = art.frames[f].trace(layer); other
                && ((cel->traceContentID && other->traceContentID == cel->traceContentID)
                    || rootOf(other->id) == source))
                keys.insert(celKey(layer, int(f)));
    }
    return keys;
}

// The steps that take a piece up themselves: a Transform or a Move over one
// pending lands it and takes up another, as the tool does.
bool takesPieceUp(Kind k)
{
    switch (k) {
    case Kind::moveSelectedPixels:
    case Kind::transformApplied:
    case Kind::transformCancelled:
    case Kind::transformLeftPending:
    case Kind::transformEdgeDragged:
    case Kind::panelCommandOverPending:
        return true;
    default:
        return false;
    }
}

// What the Layers panel and the timeline hold that their commands read: the
// active and selected layers, the selected frames and cels. Run again, a
// command is given them as they were.
struct RouteState {
    int activeLayer = 0;
    std::set<int> selectedLayers;
    std::set<int> selectedFrames;
    std::set<TraceCoordinate> selectedCels;
    static RouteState of(Editor& e)
    {
        const Artwork& a = e.art();
        return {e.tools().activeLayerIndex(), e.tools().selectedLayerIndices(), a.selectedFrameIndices,
            a.selectedTraceCoordinates};
    }
    void restore(Editor& e) const
    {
        e.tools().activeLayerIndex.set(activeLayer);
        e.tools().selectedLayerIndices.set(selectedLayers);
        e.timeline->selectFrames(selectedFrames);
        e.timeline->selectCels(selectedCels);
        e.settle();
    }
};

// Empty when every frame's picture is the same, channels `slack` apart at
// most; else where they first differ.
std::string picturesDiffer(const Pictures& after, const Pictures& before, int slack, int width,
    const std::function<bool(int)>& held = {})
{
    const int w = width > 0 ? width : 1;
    counted();
    if (after.size() != before.size()) return "the frame count changed from " + std::to_string(before.size());
    for (std::size_t f = 0; f < after.size(); ++f) {
        const auto& a = after[f];
        const auto& b = before[f];
        if (held && !held(int(f))) continue;
        // Channels `slack` levels apart at most; a pixel clear on both sides is
        // the same whatever colour it holds.
        const auto near = [&](std::size_t i) {
            const std::size_t p = i - i % 4;
            if (p + 3 < a.size() && p + 3 < b.size() && a[p + 3] == 0 && b[p + 3] == 0) return true;
            return std::abs(int(a[i]) - int(b[i])) <= slack;
        };
        std::size_t at = 0;
        while (at < a.size() && at < b.size() && near(at)) ++at;
        if (a.size() == b.size() && at == a.size()) continue;
        const auto bytesAt = [at](const std::vector<std::uint8_t>& v) {
            std::string t;
            for (std::size_t i = at - at % 4; i < at - at % 4 + 4 && i < v.size(); ++i)
                t += (t.empty() ? "" : " ") + std::to_string(v[i]);
            return t;
        };
        return "frame " + std::to_string(f) + "'s picture changed: at (" + std::to_string(at / 4 % std::size_t(w)) + ", "
            + std::to_string(at / 4 / std::size_t(w)) + ") " + bytesAt(a) + ", was " + bytesAt(b);
    }
    return {};
}

class Player {
public:
    Player(const Bytes& input, const Options& options)
        : input_(input)
        , options_(options)
        , header_(headerOf(input))
        , lowered_(lowerFileBound(header_))
        , editor_(startArtwork(header_))
    {
        editor_.tools().setForegroundColor(colours[4]);
        editor_.tools().setBackgroundColor(colours[2]);
        editor_.settle();
        remember();
    }

    const std::vector<std::string>& lines() const { return lines_; }

    std::optional<Fault> run()
    {
        const std::size_t n = stepCount(input_);
        for (std::size_t i = 0; i < n && !fault_; ++i) {
            step_ = int(i);
            play(stepAt(input_, i));
        }
        if (fault_) return fault_;
        step_ = -1;
        const Mark last = mark();
        guarded([&] { editor_.switchTool(); });
        if (!fault_ && appendedSince(last) > 0) followed(last);
        if (!fault_ && options_.saveAndReopen) saveAndReopen();
        if (!fault_) walkBackAndForth();
        return fault_;
    }

private:
    const Artwork& art() const { return editor_.art(); }
    std::int64_t index() { return editor_.history().currentIndex(); }
    void fail(int rule, std::string message)
    {
        if (fault_) return;
        // The steps the history holds, for the reader of the fault.
        const HistoryManager& history = editor_.history();
        message += "\n  history:";
        for (std::int64_t i = 0; i < std::int64_t(history.entries().size()); ++i)
            message += (i == history.currentIndex() ? " | "
                               : i                  ? ", "
                                                    : " ")
                + history.entries()[std::size_t(i)].actionName;
        fault_ = Fault {rule, step_, std::move(message)};
    }
    // The document now as a state of the history. In a document read back
    // from its file, which holds no selection, a position is reached with
    // the selection the file gave (none) or the one a step gives back: the
    // selection is not held there.
    Snapshot heldState() const
    {
        Snapshot state = snapshotOf(art());
        if (reopenedInFile_) state.selection = unknownSelection;
        return state;
    }
    // The state the history shows at its current index.
    void remember()
    {
        const std::int64_t i = index();
        if (std::int64_t(states_.size()) <= i) states_.resize(std::size_t(i) + 1);
        states_[std::size_t(i)] = heldState();
    }
    // Whether an effect draws from pixels past the canvas: a canvas made
    // smaller cuts them, as Canvas Size and Crop do, and what the effect
    // drew from them inside the canvas goes with them. A blur averages
    // transparent pixels too (and extends the picture's edge past them), a
    // mirror reflects about the picture's extent: for those every pixel past
    // the canvas counts, for the others its opaque ones.
    bool effectDrawsFromPixelsPastTheCanvas() const
    {
        const Artwork& a = art();
        const auto readsEveryPixel = [](const std::vector<LayerEffect>& effects) {
            return std::any_of(effects.begin(), effects.end(), [](const LayerEffect& e) {
                return e.type == LayerEffectType::blur || e.type == LayerEffectType::mirror
                    || (e.type == LayerEffectType::dropShadow && e.shadowBlur.value_or(0) != 0);
            });
        };
        for (const ArtworkLayer& layer : a.layers)
            for (const Frame& frame : a.frames) {
                const Trace* cel = frame.trace(layer.id);
                if (!cel || (layer.effects.empty() && (!cel->effects || cel->effects->empty()))) continue;
                const bool everyPixel = readsEveryPixel(cel->effects ? cel->effects->list() : layer.effects);
                // A tilemap's effects draw from its grid's picture, whole
                // tiles that may reach past the canvas.
                const std::optional<PixelBuffer> tiles = tilemapPicture(a, layer, *cel);
                const PixelBuffer& drawn = tiles ? *tiles : cel->image;
                const auto pixels = drawn.pixels();
                const int w = drawn.width(), h = drawn.height();
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const int cx = cel->position.x + x, cy = cel->position.y + y;
                        if (cx >= 0 && cy >= 0 && cx < a.width && cy < a.height) continue;
                        if (everyPixel || pixels[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + 3] != 0)
                            return true;
                    }
            }
        return false;
    }
    // A new step: the states it can no longer be redone to go.
    void recorded(std::int64_t from)
    {
        // At the limit a step moves the positions of those before it: only
        // the document now is known.
        if (index() >= limit() || from > index()) {
            states_.assign(std::size_t(index()) + 1, std::nullopt);
            states_.back() = heldState();
            return;
        }
        states_.resize(std::size_t(from) + 1);
        states_.resize(std::size_t(index()) + 1);
        states_.back() = heldState();
    }
    // The history before a step, to follow what the step made of it.
    struct Mark {
        std::vector<Uuid> ids;
        std::vector<std::int64_t> held; // the steps each holds, those folded into it included
        std::int64_t index = 0;
        std::int64_t recorded = 0;
        std::int64_t pruned = 0;
    };
    static std::int64_t stepsHeld(const HistoryEntry& entry) { return entry.folded ? entry.folded->steps : 1; }
    // The name of the first step an entry takes back (pruning may have
    // folded later ones into it).
    static const std::string& firstStepName(const HistoryEntry& entry)
    {
        return entry.folded && !entry.folded->names.empty() ? entry.folded->names.front() : entry.actionName;
    }
    Mark mark()
    {
        Mark m;
        for (const HistoryEntry& entry : editor_.history().entries()) {
            m.ids.push_back(entry.id);
            m.held.push_back(stepsHeld(entry));
        }
        m.index = index();
        m.recorded = editor_.history().actionsRecordedTotal();
        m.pruned = editor_.history().totalPrunedCount();
        return m;
    }
    std::int64_t appendedSince(const Mark& m) { return editor_.history().actionsRecordedTotal() - m.recorded; }
    // The entries the history holds now that it did not at the mark.
    std::int64_t newEntries(const Mark& m)
    {
        std::int64_t n = 0;
        for (const HistoryEntry& entry : editor_.history().entries())
            n += std::ranges::find(m.ids, entry.id) == m.ids.end() ? 1 : 0;
        return n;
    }
    // A step made on the way to the one held (a palette chosen, a text
    // typed, a pending edit landed): the states it leaves, if it recorded.
    void followedIfAppended(const Mark& m)
    {
        if (appendedSince(m) > 0) followed(m);
    }
    // Pruning folded the step just recorded into the one before it: its
    // undo takes both back, which the walk at the end holds, not the
    // step's own undo.
    bool foldedIntoAnEarlierStep(const Mark& m)
    {
        const auto& entries = editor_.history().entries();
        const std::int64_t i = editor_.history().currentIndex();
        return i < 1 || std::ranges::find(m.ids, entries[std::size_t(i - 1)].id) != m.ids.end();
    }
    // The steps appended since the mark went again (discarded, as a
    // cancelled text's), leaving the history as it was, with no pruning.
    bool allTakenBack(const Mark& m)
    {
        const auto& entries = editor_.history().entries();
        if (std::int64_t(entries.size()) != m.index || m.index + appendedSince(m) > limit()) return false;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].id != m.ids[i]) return false;
        return true;
    }
    std::int64_t limit() const { return std::max<std::int64_t>(1, editor_.settings->maxHistoryActions()); }
    // The history that has had `steps` steps (those listed and those pruned)
    // counts every one it no longer lists as pruned, and names each step
    // that holds others by them ("Pencil Stroke + Add Frame").
    bool prunedCountHolds(std::int64_t steps, const HistoryManager* of = nullptr, const char* where = "")
    {
        const HistoryManager& history = of ? *of : editor_.history();
        const auto listed = std::int64_t(history.entries().size());
        counted();
        if (history.totalPrunedCount() != steps - listed) {
            fail(4,
                std::string(where) + "the history lists " + std::to_string(listed) + " of " + std::to_string(steps)
                    + " steps and counts " + std::to_string(history.totalPrunedCount()) + " pruned");
            return false;
        }
        bool folds = false;
        for (const HistoryEntry& entry : history.entries()) {
            if (!entry.folded) continue;
            folds = true;
            if (entry.folded->steps < 2 || entry.actionName != entry.folded->displayName()) {
                fail(4,
                    std::string(where) + "a step holding " + std::to_string(entry.folded->steps) + " steps is named \""
                        + entry.actionName + "\"");
                return false;
            }
        }
        if (folds) talliedTotal(&Tally::prunedCountsWithFolds);
        return true;
    }
    // Steps were appended since the mark: the states undo and redo reach
    // now. The redo tail went; the limit pruned the oldest steps or folded
    // a step into the one before it, and with each the state before it
    // (HistoryManager::recordStep); the state after the last is the
    // document now. A state the step passed through is not known.
    void followed(const Mark& m)
    {
        const auto& entries = editor_.history().entries();
        const std::int64_t k = appendedSince(m);
        std::set<Uuid> now;
        for (const HistoryEntry& entry : entries) now.insert(entry.id);
        std::vector<std::optional<Snapshot>> next;
        std::int64_t removedOld = 0;
        for (std::int64_t q = 0; q < m.index; ++q) {
            if (now.count(m.ids[std::size_t(q)]))
                next.push_back(q < std::int64_t(states_.size()) ? states_[std::size_t(q)] : std::nullopt);
            else
                ++removedOld;
        }
        const std::set<Uuid> old(m.ids.begin(), m.ids.begin() + m.index);
        std::int64_t survived = 0;
        for (const HistoryEntry& entry : entries) survived += old.count(entry.id) ? 0 : 1;
        const std::int64_t pruned = std::max<std::int64_t>(0, m.index + k - limit());
        const std::int64_t removedNew = pruned - removedOld;
        // The positions before each surviving new step; the first is the
        // state before the step, known when no new step went.
        for (std::int64_t j = 0; j < survived; ++j)
            next.push_back(j == 0 && survived == k && m.index < std::int64_t(states_.size())
                    ? states_[std::size_t(m.index)]
                    : std::nullopt);
        next.push_back(heldState());
        // The steps that took others in since the mark: one fold each at least.
        std::int64_t folds = 0;
        for (const HistoryEntry& entry : entries) {
            const auto at = std::ranges::find(m.ids, entry.id) - m.ids.begin();
            folds += stepsHeld(entry) > (at < std::ssize(m.ids) ? m.held[std::size_t(at)] : 1) ? 1 : 0;
        }
        talliedTotal(&Tally::prunedSteps, std::uint64_t(std::max<std::int64_t>(0, pruned - folds)));
        talliedTotal(&Tally::foldedSteps, std::uint64_t(folds));
        const bool appendedOnly = k > 0 && removedNew >= 0 && survived + removedNew == k;
        // Rule 4: every step recorded and no longer listed, folded or cut, is
        // counted as pruned.
        if (appendedOnly && !prunedCountHolds(m.pruned + m.index + k)) return;
        if (removedNew < 0 || survived + removedNew != k || std::int64_t(next.size()) != index() + 1) {
            // Steps taken back as well as pruned: only the document now is known.
            next.assign(std::size_t(index()) + 1, std::nullopt);
            next.back() = heldState();
        }
        states_ = std::move(next);
    }
    const std::optional<Snapshot>* stateAt(std::int64_t i) const
    {
        if (i < 0 || i >= std::int64_t(states_.size()) || !states_[std::size_t(i)]) return nullptr;
        return &states_[std::size_t(i)];
    }
    template <class F> bool guarded(F&& f)
    {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            fail(6, std::string("threw past the command: ") + e.what());
        } catch (...) {
            fail(6, "threw past the command");
        }
        return false;
    }

    // Rule 8 for every route: a step run over a pending Transform or Move
    // lands the edit first, as a step of its own, and gives the document
    // the same step gives over the edit once landed (undone back to the
    // landing and run again, the panels and the timeline as they were).
    void heldOverTheLandedEdit(const Step& s, const Reading& r, std::int64_t from, const RouteState& routeState)
    {
        Editor& e = editor_;
        const std::int64_t to = index();
        const std::int64_t landed = landedAt(from, to);
        const std::string afterByPlace = celsByPlace(art());
        const bool picture = keepsPicture(s.kind) && !changesCanvas(s.kind) && cameRound(s.kind, to - landed);
        const Pictures picturesAfter = picture ? picturesOf(art()) : Pictures {};
        for (std::int64_t i = to; i > landed; --i) {
            if (!guarded([&] {
                    e.session->shell().undo();
                    e.settle();
                }))
                return;
            if (index() != i - 1)
                return fail(8, "undo stopped at " + std::to_string(index()) + ", not " + std::to_string(i - 1));
        }
        // At the limit the landing may have moved the states: keep the one
        // undo reached, within the list.
        if (landed >= 0 && !stateAt(landed)) {
            if (std::int64_t(states_.size()) <= landed) states_.resize(std::size_t(landed) + 1);
            states_[std::size_t(landed)] = heldState();
        }
        if (picture)
            if (const std::string d = picturesDiffer(picturesAfter, picturesOf(art()), mergeSlack(s.kind), art().width);
                !d.empty())
                return fail(5, "over the pending edit, " + d);
        if (!guarded([&] { routeState.restore(e); })) return;
        if (!guarded([&] { performSettled(s, r); })) return;
        if (const std::string now = celsByPlace(art()); now != afterByPlace)
            return fail(8,
                "over the pending edit the step gave other cels than over the landed one: "
                    + firstDifference("cels", afterByPlace, now));
        recorded(landed);
    }
    // The step after `from` that landed a pending edit, if the first one
    // recorded is its.
    std::int64_t landedAt(std::int64_t from, std::int64_t to)
    {
        if (to <= from) return from;
        const std::string& first = firstStepName(editor_.history().entries()[std::size_t(from)]);
        return first == "Transform" || first == "Move" ? from + 1 : from;
    }

    // The conditions a step meets as it starts, for the tally: those that
    // make the commands do what they rarely do.
    std::vector<const char*> conditionsMet(const Step& s, const Reading& r) const
    {
        std::vector<const char*> met;
        const Artwork& a = art();
        const ToolManager& t = editor_.session->toolManager();
        if (t.transformTool.isActive()) met.push_back("pending Transform");
        if (t.moveTool.isFloating()) met.push_back("pending Move");
        if (a.selection) met.push_back("selection");
        if (s.allocationFault && options_.allocationFaults) met.push_back("allocations failing");
        const auto any = [&](auto&& f) { return std::any_of(a.layers.begin(), a.layers.end(), f); };
        if (any([](const ArtworkLayer& l) { return l.isGroup; })) met.push_back("group");
        if (any([](const ArtworkLayer& l) { return l.isTilemap; })) met.push_back("tilemap");
        if (any([](const ArtworkLayer& l) { return l.isText; })) met.push_back("text");
        if (any([](const ArtworkLayer& l) { return l.isReference; })) met.push_back("reference");
        if (any([](const ArtworkLayer& l) { return !l.effects.empty(); })) met.push_back("effect");
        if (any([](const ArtworkLayer& l) { return l.isMask; })) met.push_back("mask");
        if (a.colorMode == ColorMode::indexed) met.push_back("Indexed");
        if (!a.slices.empty()) met.push_back("slice");
        // The layer the step names (a merge's upper layer), else the active one.
        const bool named = s.kind == Kind::mergeDown || s.kind == Kind::deleteLayer || s.kind == Kind::duplicateLayer
            || s.kind == Kind::removeFromGroup || s.kind == Kind::rasterizeEffects;
        const int layer = named ? r.layer(s.p[0]) : t.activeLayerIndex();
        const auto nonNormal = [&](int l) {
            return l >= 0 && l < int(a.layers.size()) && a.layers[std::size_t(l)].blendMode != BlendMode::normal;
        };
        if (nonNormal(layer) || nonNormal(layer - 1)) met.push_back("non-Normal mode on it or the layer below");
        if (s.kind == Kind::flattenGroup && membersInSeveralModes(s.p[0]))
            met.push_back("group's shown layers in several blend modes");
        bool linked = false, pastTheCanvas = false, ownEffects = false;
        for (const Frame& frame : a.frames)
            for (const auto& [id, cel] : frame.traces) {
                ownEffects = ownEffects || cel.effects.has_value();
                if (cel.position.x < 0 || cel.position.y < 0 || cel.position.x + cel.image.width() > a.width
                    || cel.position.y + cel.image.height() > a.height)
                    pastTheCanvas = true;
                if (cel.traceContentID)
                    for (const Frame& other : a.frames)
                        if (const Trace* o = other.trace(id);
                            &other != &frame && o && o->traceContentID == cel.traceContentID)
                            linked = true;
            }
        if (linked) met.push_back("link");
        bool apart = false, hiddenMember = false;
        for (int i = 0; i < int(a.layers.size()); ++i) {
            const ArtworkLayer& l = a.layers[std::size_t(i)];
            apart = apart || !linkedCelsApart(a.frames, l).empty();
            hiddenMember = hiddenMember || (l.parentGroupId && l.isVisible && !a.isLayerEffectivelyVisible(i));
        }
        if (apart) met.push_back("linked cels at places of their own");
        if (hiddenMember) met.push_back("a member of a hidden group");
        if (any([](const ArtworkLayer& l) { return l.isAutoLink; })) met.push_back("auto-link");
        if (pastTheCanvas) met.push_back("cel past the canvas");
        if (ownEffects) met.push_back("a cel's own effect list");
        return met;
    }
    void tallied(const Step& s, const std::vector<const char*>& met, bool did, bool refused, bool recorded)
    {
        if (!tallying) return;
        Tally::Kind& kind = tallying->kinds[kindNames[std::size_t(s.kind)]];
        ++kind.played;
        kind.did += did;
        kind.refused += refused;
        kind.recorded += recorded;
        for (const char* condition : met) {
            Tally::Kind::Met& m = kind.met[condition];
            ++m.played;
            m.did += did;
        }
    }

    void play(const Step& s)
    {
        std::optional<fileLimits::LoweredPixelMemoryBudget> bound;
        // Files are read and written under the machine's own bound.
        const bool knownAtTheBound = !options_.known.refusalsAtTheBound
            && (s.kind == Kind::panelCommandOverPending || s.kind == Kind::lockedPaletteEdit
                || editor_.tools().transformTool.isActive() || editor_.tools().moveTool.isFloating());
        if (lowered_ && s.kind != Kind::saveAndReopen && s.kind != Kind::importHistory && !knownAtTheBound)
            bound.emplace(*lowered_);
        const Reading r(art());
        lines_.push_back(std::to_string(step_ + 1) + ". " + describeStep(s, r));
        if (s.kind == Kind::undo || s.kind == Kind::redo) return undoOrRedo(s, r);
        if (s.kind == Kind::panelCommandOverPending) return panelCommandOverPending(s, r);
        if (s.kind == Kind::lockedPaletteEdit) return editLockedPalette(s, r);
        if (s.kind == Kind::rightStrokeOnTextLayer) return rightStrokeOnTextLayer(s, r);
        if (s.kind == Kind::mergeDownOverMode) return mergeDownOverMode(s, r);
        if (s.kind == Kind::importHistory) return importHistory(s, r);
        if (s.kind == Kind::saveAndReopen) {
            // Done when saved, reopened and held to rules 3 and 4.
            const std::vector<const char*> met = conditionsMet(s, r);
            // Save lands a pending Transform first, a step of its own, as
            // the document's save does before it writes.
            if (options_.saveAndReopen && editor_.tools().transformTool.isActive()) {
                const Mark landing = mark();
                if (!guarded([&] {
                        if (const auto& land = editor_.session->document().commitPendingEdits) land();
                        editor_.settle();
                    }))
                    return;
                // Landed without a step (put down where it was lifted), the
                // document is the one before the lift.
                if (appendedSince(landing) == 0 && !editor_.tools().transformTool.isActive())
                    if (const auto* lifted = stateAt(index()))
                        if (const std::string d = changedWithoutStep(snapshotOf(art()), **lifted); !d.empty())
                            return fail(6, "the Transform landed for the save without a step: " + d);
                followedIfAppended(landing);
                if (fault_) return;
            }
            const bool saves = options_.saveAndReopen && !editor_.tools().transformTool.isActive();
            if (saves) saveAndReopen(&s.p, true);
            tallied(s, met, saves, false, false);
            return;
        }
        if (s.kind == Kind::historySettings) {
            const HistorySettings h = historySettingsOf(s);
            editor_.settings->setMaxHistoryActions(h.limit);
            editor_.settings->setBaseSnapshotFrequency(h.snapshotsEvery);
            editor_.settings->setHistoryPruningEnabled(h.pruning);
            talliedTotal(&Tally::settingsSteps);
            tallied(s, conditionsMet(s, r), true, false, false);
            return;
        }
        // A tile stamp's tile is picked and its mode turned on before the
        // stroke, outside the step; the mode goes off after it.
        struct StampModeOff {
            ToolManager* tools = nullptr;
            ~StampModeOff()
            {
                if (tools) tools->tilemapStampMode.set(false);
            }
        } stampModeOff;
        if (s.kind == Kind::tileStamp) {
            if (!guarded([&] { pickStamp(s); })) return;
            stampModeOff.tools = &editor_.tools();
        }
        if (s.kind == Kind::flattenGroup) {
            setFlattenedModes(s);
            if (fault_) return;
        }
        const Snapshot before = snapshotOf(art());
        const std::vector<const char*> met = conditionsMet(s, r);
        const std::uint64_t warningsBefore = editor_.warningsPosted;
        std::set<std::string> mayWrite = activeCels(art(), editor_.tools().activeLayerIndex());
        // A Move or Transform takes the cels of the frames selected in the
        // timeline along, and the layer's cels selected there (with a group
        // active, the tools work on a layer inside it).
        if (s.kind == Kind::moveSelectedPixels || s.kind == Kind::transformApplied
            || s.kind == Kind::transformEdgeDragged) {
            Artwork along = art();
            std::set<int> frames = art().selectedFrameIndices;
            const int tool = editor_.tools().activeLayerIndex();
            std::vector<int> layers {tool};
            if (tool >= 0 && tool < int(art().layers.size()) && art().layers[std::size_t(tool)].isGroup)
                for (const int d : art().descendantIndices(art().layers[std::size_t(tool)].id)) layers.push_back(d);
            for (const TraceCoordinate& c : art().selectedTraceCoordinates)
                if (std::ranges::find(layers, c.layerIndex) != layers.end()) frames.insert(c.frameIndex);
            for (const int f : frames) {
                along.activeFrameIndex = f;
                const std::set<std::string> more = activeCels(along, editor_.tools().activeLayerIndex());
                mayWrite.insert(more.begin(), more.end());
            }
        }
        const int activeLayer = editor_.tools().activeLayerIndex();
        const std::optional<int> artworkActiveLayer = art().activeLayerIndex;
        // Back to RGBA from another mode the picture stays as it was. A
        // canvas change, and Convert to Tilemap (its grid is the canvas's),
        // cut the pixels past the canvas: what an effect drew from them goes.
        const bool holdsPicture
            = (keepsPicture(s.kind)
                  && ((!changesCanvas(s.kind) && s.kind != Kind::convertToTilemap)
                      || !effectDrawsFromPixelsPastTheCanvas()))
            || (s.kind == Kind::flattenGroup && flattensAsShown(s.p[0]))
            || (s.kind == Kind::flattenTextLayer && flattensTextAsShown(s.p[0]))
            || (s.kind == Kind::colorMode && colorModes[s.p[0] % colorModes.size()] == ColorMode::rgba);
        const Pictures picturesBefore = holdsPicture ? picturesOf(art()) : Pictures {};
        const std::int64_t from = index();
        const std::int64_t recordedTotal = editor_.history().actionsRecordedTotal();
        const Mark marked = mark();
        const bool pendingBefore = editor_.tools().transformTool.isActive();
        // A step over a Transform or Move left pending, but for those that
        // take the piece up themselves.
        const bool overPending = (pendingBefore || editor_.tools().moveTool.isFloating()) && !takesPieceUp(s.kind);
        const RouteState routeState = RouteState::of(editor_);
        const bool faulted = s.allocationFault && options_.allocationFaults;
        // The tools and the menu commands refuse a step without memory
        // themselves; a panel's own call ends at the program's last stop,
        // played here as the window plays it. Either way the document and
        // its history are left as they were.
        const bool refusesItself = refusesWithoutMemory(s.kind);
        bool ran;
        bool refusedAtTheLastStop = false;
        {
            // Large allocations failing, or (with the parameter's high bit)
            // the k-th allocation of the step, whatever its size.
            std::optional<allocationFaults::Scope> failing;
            std::optional<allocationFaults::NthScope> failingNth;
            if (faulted && (s.p[3] & 0x80))
                failingNth.emplace(failingAllocation(s.p[3]));
            else if (faulted)
                failing.emplace(std::size_t(64) << (s.p[3] % 8));
            // Over a pending edit the tool is chosen from the toolbar first,
            // which lands the edit outside the canvas: that switch ends at the
            // program's last stop too.
            if (faulted && (!refusesItself || overPending)) {
                try {
                    performSettled(s, r);
                    ran = true;
                } catch (...) {
                    refusedAtTheLastStop = refuseEditWithoutMemory(std::current_exception());
                    ran = refusedAtTheLastStop || guarded([] { throw; });
                }
            } else {
                ran = guarded([&] { performSettled(s, r); });
            }
        }
        if (refusedAtTheLastStop && !guarded([&] { editor_.settle(); })) return;
        if (!ran) return;
        const std::int64_t to = index();
        const bool pending = editor_.tools().transformTool.isActive();
        const Snapshot after = snapshotOf(art());
        const bool stepRecorded = editor_.history().actionsRecordedTotal() != recordedTotal;
        tallied(s, met, stepRecorded || !(after == before), editor_.warningsPosted != warningsBefore, stepRecorded);
        // Held to its limit, a step recorded may leave the position where it
        // was, or lower it.
        const std::int64_t appended = appendedSince(marked);
        const bool recordedNothing = appended == 0 || allTakenBack(marked);
        if (to < from && recordedNothing)
            return fail(6, "the step took the history back from " + std::to_string(from) + " to " + std::to_string(to));
        if (overPending && !recordedNothing && (pending || editor_.tools().moveTool.isFloating()))
            return fail(8, "the step recorded with the edit still pending");
        if (!pending && !editor_.tools().moveTool.isFloating())
            if (const std::string d = linkedCelsDiffer(art()); !d.empty()) return fail(2, d);
        if (recordedNothing) {
            // A lifted Transform shows its pixels before it records.
            if (pending || pendingBefore) return;
            if (const std::string d = changedWithoutStep(after, before); !d.empty()) {
                return fail(faulted ? 7 : 6, "changed the document without recording a step: " + d);
            }
            return;
        }
        followed(marked);
        // Every document a step makes, a save writes.
        if (bound)
            if (const std::optional<std::string> reason = artworkFileFormat::fileBoundBreak(art()))
                return fail(3, "the step made a document no save writes: " + *reason);
        // A lifted Transform shows its pixels before it records.
        if (pending) states_.back().reset();
        // Folded while memory ran out, a pair of steps may have found no
        // payload to replay both: the saved history then stops at it.
        if (faulted && editor_.history().entryCount() < marked.index + appended) foldedWithoutMemory_ = true;
        if (overPending && !faulted) {
            // At the undo limit the steps before moved down: the step's own
            // start is the position before the steps it appended, all new.
            const auto& entries = editor_.history().entries();
            const std::int64_t start = index() - appended;
            const std::set<Uuid> old(marked.ids.begin(), marked.ids.end());
            bool allNew = start >= 0 && index() <= std::int64_t(entries.size());
            for (std::int64_t i = std::max<std::int64_t>(start, 0); allNew && i < index(); ++i)
                allNew = !old.count(entries[std::size_t(i)].id);
            if (allNew) return heldOverTheLandedEdit(s, r, start, routeState);
            return;
        }
        // A step recorded with allocations failing is held to the rules as
        // any other (rule 1 by the walk at the end).
        // Without a selection the Move tool moves the whole layer: its cels
        // of every frame.
        const bool movesLayer = s.kind == Kind::moveSelectedPixels && before.selection == "none";
        if (movesLayer) {
            Artwork along = art();
            for (int f = 0; f < int(along.frames.size()); ++f) {
                along.activeFrameIndex = f;
                const std::set<std::string> more = activeCels(along, activeLayer);
                mayWrite.insert(more.begin(), more.end());
            }
        }
        // Rule 2 over every cel, those the step made too: a pixel step writes
        // the cels it was made on; a step that names no cel (a selection, a
        // setting, a layer's or a frame's properties) writes none, and makes
        // cels only of the layers it makes.
        const bool writesNone = writesNoCel(s.kind);
        if ((writesActiveCel(s.kind) || writesNone) && !pendingBefore && before.layers == after.layers) {
            if (writesNone) mayWrite.clear();
            if (const std::string d = celsWrittenBeyond(before, after, mayWrite, !writesNone); !d.empty())
                return fail(2,
                    d + ", not " + (writesNone ? std::string("a cel the step names") : "the active one") + " (layer "
                        + std::to_string(activeLayer) + ", the artwork's "
                        + (artworkActiveLayer ? std::to_string(*artworkActiveLayer) : "none") + ", frame "
                        + std::to_string(art().activeFrameIndex) + ")");
        } else if (writesNone && !pendingBefore) {
            if (const std::string d = celsWrittenBeyond(before, after, {}, false); !d.empty())
                return fail(2, d + ", not a cel the step names");
        }
        // Link Traces and Auto-Link part the cels they link from the others:
        // a stroke on a cel of the link reaches its link and its copies, and
        // no cel outside it (a copy tied to a cel that joined a link, or a
        // frame before an auto-link's start, would take it).
        if (const std::string d = linkedBeyond(s, r); !d.empty()) return fail(2, d);
        // A frame made by Add or Duplicate Frame is the active one, and the
        // timeline selects no other: its frame commands (the toolbar's
        // Delete Frame) take the selected frames, else the active one.
        if (s.kind == Kind::addFrame || s.kind == Kind::duplicateFrame) {
            counted();
            const std::set<int>& selected = art().selectedFrameIndices;
            if (!selected.empty() && selected != std::set<int> {art().activeFrameIndex})
                return fail(2,
                    "the timeline still selects frame " + std::to_string(*selected.begin())
                        + " beside the frame the step made active, " + std::to_string(art().activeFrameIndex)
                        + ": the toolbar's Delete Frame would delete it instead");
        }
        // The other way: a canvas change or Convert to Tilemap whose grid of
        // whole tiles overhangs the canvas leaves pixels past it, transparent,
        // for an effect to draw from where it had drawn from the canvas's edge.
        const bool effectReadsPastTheCanvasNow
            = (changesCanvas(s.kind) || s.kind == Kind::convertToTilemap) && effectDrawsFromPixelsPastTheCanvas();
        if (holdsPicture && !effectReadsPastTheCanvasNow && cameRound(s.kind, appended) && !pendingBefore && !pending) {
            // A merged layer is composited on its own and then over the
            // layers below: 8-bit compositing is not associative, so where
            // translucent pixels of the merged layers lie over translucent
            // pixels below, a channel may round one level apart.
            if (const std::string d = picturesDiffer(picturesOf(art()), picturesBefore, mergeSlack(s.kind), art().width,
                    [&](int f) { return heldFrame(s.kind, f); });
                !d.empty())
                return fail(5, d);
        }
    }

    std::string linkedBeyond(const Step& s, const Reading& r) const
    {
        const Artwork& a = art();
        const int layer = r.layer(s.p[0]);
        if (layer < 0 || layer >= int(a.layers.size()) || r.layers != int(a.layers.size())) return {};
        std::set<int> inside, outside;
        if (s.kind == Kind::linkCels && r.frame(s.p[1]) != r.frame(s.p[2])) {
            inside = {r.frame(s.p[1]), r.frame(s.p[2])};
            for (int f = 0; f < int(a.frames.size()); ++f)
                if (!inside.contains(f)) outside.insert(f);
        } else if (s.kind == Kind::autoLink && a.layers[std::size_t(layer)].isAutoLink) {
            inside = {a.activeFrameIndex};
            for (int f = 0; f < a.activeFrameIndex; ++f) outside.insert(f);
        } else {
            return {};
        }
        const auto groups = celGroups(a.frames, a.layers[std::size_t(layer)].id);
        // Only where the link was made (Link Traces from a frame without a
        // cel links nothing).
        for (const int in : inside)
            if (in < 0 || std::size_t(in) >= groups.size() || !groups[std::size_t(in)]
                || groups[std::size_t(in)] != groups[std::size_t(*inside.begin())])
                return {};
        counted();
        const Uuid layerId = a.layers[std::size_t(layer)].id;
        // A shared copy tied, through copies of copies, to a cel of the
        // link takes what is drawn there, whatever group it shows.
        std::map<Uuid, const Trace*> byId;
        for (const Frame& f : a.frames)
            if (const Trace* cel = f.trace(layerId)) byId[cel->id] = cel;
        const auto rootOf = [&](const Trace* cel) {
            for (std::size_t hops = 0; cel && cel->isShared && cel->sharedSourceID && hops < byId.size(); ++hops) {
                const auto source = byId.find(*cel->sharedSourceID);
                if (source == byId.end()) break;
                cel = source->second;
            }
            return cel;
        };
        for (const int in : inside)
            for (const int out : outside) {
                const Trace* inCel = a.frames[std::size_t(in)].trace(layerId);
                const Trace* outCel = a.frames[std::size_t(out)].trace(layerId);
                const bool tied = inCel && outCel && outCel->isShared && rootOf(outCel) == inCel;
                if (tied
                    || (std::size_t(std::max(in, out)) < groups.size() && groups[std::size_t(in)]
                        && groups[std::size_t(in)] == groups[std::size_t(out)]))
                    return "after " + std::string(kindNames[std::size_t(s.kind)]) + ", the cel of layer "
                        + std::to_string(layer) + " in frame " + std::to_string(out)
                        + (tied ? " is still a copy of the one in frame " : " still shows one picture with the one in frame ")
                        + std::to_string(in) + ": a stroke there would reach it";
            }
        return {};
    }

    // The group a Flatten Group step takes, else -1.
    int flattenedGroup(std::uint8_t v) const
    {
        return nthLayer(art(), v, [](const ArtworkLayer& l) { return l.isGroup; });
    }

    // Flatten Group keeps the picture or is refused, but for a group with
    // a layer outside it lying between its members (one taken out of it):
    // the merged layer takes the lowest member's place, under that layer.
    bool flattensAsShown(std::uint8_t v) const
    {
        const Artwork& a = art();
        const int g = flattenedGroup(v);
        if (g < 0) return false;
        const std::vector<int> members = a.descendantIndices(a.layers[std::size_t(g)].id);
        if (members.empty()) return false;
        const auto [low, high] = std::ranges::minmax(members);
        for (int k = low + 1; k < high; ++k)
            if (!a.layers[std::size_t(k)].isGroup && std::ranges::find(members, k) == members.end()) return false;
        return true;
    }

    // Before a Flatten Group, in the Layers panel, each a step of its own:
    // with bit 3 of its second value and no group yet, two layers grouped;
    // with its low bits, the group's layers set to blend modes of their own
    // (and, with bit 2, the group too).
    void setFlattenedModes(const Step& s)
    {
        if ((s.p[1] & 8) && flattenedGroup(s.p[0]) < 0 && art().layers.size() >= 2) {
            const int a = int(s.p[0] % (art().layers.size() - 1));
            const Mark grouped = mark();
            if (!guarded([&] {
                    editor_.layers->selectLayer(a, ModifierFlags {});
                    editor_.settle();
                    editor_.layers->selectLayer(a + 1, ModifierFlags {ModifierFlags::shift});
                    editor_.settle();
                    editor_.layers->newGroup();
                    editor_.settle();
                }))
                return;
            followedIfAppended(grouped);
            if (fault_) return;
        }
        if (!(s.p[1] & 3)) return;
        const int g = flattenedGroup(s.p[0]);
        if (g < 0) return;
        std::vector<Uuid> targets;
        for (const int i : art().descendantIndices(art().layers[std::size_t(g)].id))
            if (!art().layers[std::size_t(i)].isGroup) targets.push_back(art().layers[std::size_t(i)].id);
        if (s.p[1] & 4) targets.push_back(art().layers[std::size_t(g)].id);
        for (std::size_t k = 0; k < targets.size() && !fault_; ++k) {
            const std::optional<std::size_t> at = art().layerIndex(targets[k]);
            if (!at) continue;
            const BlendMode mode = blendModes[(s.p[2] + k * (1 + s.p[3] % 5)) % blendModes.size()];
            const Mark chose = mark();
            if (!guarded([&] {
                    editor_.layers->selectLayer(int(*at), ModifierFlags {});
                    editor_.settle();
                    editor_.layers->setBlendModeOfTargets(mode);
                    editor_.settle();
                }))
                return;
            followedIfAppended(chose);
        }
    }

    // Whether the group a Flatten Group takes has shown layers in two
    // blend modes or more.
    bool membersInSeveralModes(std::uint8_t v) const
    {
        const Artwork& a = art();
        const int g = flattenedGroup(v);
        if (g < 0) return false;
        std::set<BlendMode> modes;
        for (const int i : a.descendantIndices(a.layers[std::size_t(g)].id))
            if (!a.layers[std::size_t(i)].isGroup && !a.layers[std::size_t(i)].isMask && a.isLayerEffectivelyVisible(i))
                modes.insert(a.layers[std::size_t(i)].blendMode);
        return modes.size() >= 2;
    }

    // Flatten Text cuts the text's pixels past the canvas: what an effect
    // drew from them inside it goes with them. A text draws without its
    // mask; flattened, the layer keeps the link and the mask then applies.
    bool flattensTextAsShown(std::uint8_t v) const
    {
        const Artwork& a = art();
        const int text = nthLayer(a, v, [](const ArtworkLayer& l) { return l.isText; });
        return text >= 0 && a.layers[std::size_t(text)].effects.empty() && !a.layers[std::size_t(text)].maskLayerID;
    }

    // Flatten Text gives the active frame a cel of the text and leaves the
    // other frames as they were: the text shows there no more.
    bool heldFrame(Kind kind, int frame) const
    {
        return kind != Kind::flattenTextLayer || frame == art().activeFrameIndex;
    }

    // The tile clicked in the tileset panel (which shows the active
    // tilemap layer's tileset, or the one its layer list was last set to),
    // the sidebar's Tilemap Mode turned on, and the flips by their commands.
    void pickStamp(const Step& s)
    {
        ToolManager& t = editor_.tools();
        const StampChoice c = stampChoice(s);
        const Artwork& a = art();
        if (!tilesetPanel::activeTilemapLayer(a, t))
            for (const ArtworkLayer& layer : a.layers)
                if (layer.isTilemap) {
                    t.activeTilemapLayerID.set(layer.id);
                    break;
                }
        if (const Tileset* shown = tilesetPanel::activeTileset(a, t)) {
            const std::vector<std::int64_t> listed = tilesetPanel::visibleTileIndices(*shown, std::nullopt);
            tilesetPanel::GridState grid;
            if (!listed.empty())
                tilesetPanel::click(grid, t, shown, listed[std::size_t(c.listed) % listed.size()], false, false);
        }
        t.tilemapStampMode.set(true);
        if (c.flipX) editor_.session->perform(AppCommand::stampFlipX);
        if (c.flipY) editor_.session->perform(AppCommand::stampFlipY);
        if (c.turn) editor_.session->perform(AppCommand::stampFlipD);
        editor_.settle();
    }

    void tallied(const Step& s, bool recordedAStep)
    {
        if (!tallying) return;
        Tally::Kind& kind = tallying->kinds[kindNames[std::size_t(s.kind)]];
        ++kind.played;
        if (recordedAStep) ++kind.recorded, ++kind.did;
    }

    // A swatch edit of the palette panel on a locked built-in palette (made
    // the active one first where another shows): the edit works on an
    // editable copy, which the document then holds. The copy and the edit
    // are one step, whose undo gives the document back as it was (its
    // palette the built-in) and whose redo gives the edited copy; in an
    // indexed document the pixels are renumbered in the same step.
    void editLockedPalette(const Step& s, const Reading& r)
    {
        Editor& e = editor_;
        // Indexed among them: the copy's pixels are repainted or renumbered.
        const std::vector<const char*> met = conditionsMet(s, r);
        PaletteManager& m = e.session->palettes().manager();
        if (reopenedInFile_ && !options_.known.lockedPaletteAfterReopen) return;
        const std::string name = lockedBuiltInName(s.p[0]);
        const auto& list = m.palettes();
        const auto at = std::ranges::find(list, name, &Palette::name);
        if (at == list.end() || !at->isLocked) return;
        const int chosen = int(at - list.begin());
        // At the undo limit a step recorded leaves the position where it
        // was: the steps appended tell.
        if (m.activePaletteIndex() != chosen) {
            const Mark chose = mark();
            if (!guarded([&] {
                    m.selectPalette(chosen);
                    e.settle();
                }))
                return;
            followedIfAppended(chose);
        }
        const auto shown = m.activePalette();
        if (!shown || !shown->isLocked || shown->colors.empty()) return;
        const int n = int(shown->colors.size());
        const int k = s.p[2] % n;
        const Snapshot before = snapshotOf(art());
        const Artwork& was = art();
        const auto palettesBefore = std::make_pair(was.palettes, was.activePaletteIndex);
        const bool pendingBefore = e.tools().transformTool.isActive() || e.tools().moveTool.isFloating();
        const Mark marked = mark();
        if (!guarded([&] {
                m.selectedColorIndex.set(k);
                switch (s.p[1] % paletteEditNames.size()) {
                case 0:
                    m.removeSelectedSwatch();
                    break;
                case 1:
                    m.addSwatch(colours[s.p[3] % colours.size()]);
                    break;
                case 2:
                    m.moveSwatch(k, s.p[3] % n);
                    break;
                case 3: {
                    // As the swatch's edit popover sets the colour and records on closing.
                    const PixelColor previous = shown->colors[std::size_t(k)];
                    m.setSwatchColor(colours[s.p[3] % colours.size()], k);
                    m.recordSwatchEdit(k, previous);
                    break;
                }
                case 4:
                    m.renameSwatch(k, "Swatch " + std::to_string(s.p[3]));
                    break;
                default:
                    m.sortActivePalette(PaletteSortOrder(1 + s.p[3] % 6), &art()); // red to value
                    break;
                }
                e.settle();
            }))
            return;
        std::int64_t appended = appendedSince(marked);
        // A pending Transform or Move lands first, as a step of its own
        // holding none of the edit: the copy of the palette is the edit's.
        // The steps appended are the last ones before the position (at the
        // undo limit the oldest went, and with them the old positions).
        const std::int64_t firstAppended = index() - appended;
        const bool landedFirst = pendingBefore && appended > 0 && firstAppended >= 0
            && landedAt(firstAppended, index()) == firstAppended + 1;
        // With no landing step the piece was put back unmoved: the edit's
        // undo gives the document before the lift.
        std::optional<Snapshot> undoneTo = before;
        if (pendingBefore && !landedFirst)
            undoneTo = stateAt(marked.index) ? std::optional<Snapshot>(**stateAt(marked.index)) : std::nullopt;
        if (landedFirst) --appended;
        const bool recordedNothing = appended == 0 || allTakenBack(marked);
        tallied(s, met, !recordedNothing, false, !recordedNothing);
        if (recordedNothing) {
            if (landedFirst) return followed(marked);
            // A pending piece put down where it was lifted records nothing:
            // the document is the one before the lift.
            const auto* lifted = pendingBefore ? stateAt(index()) : nullptr;
            if (pendingBefore && !lifted) return;
            if (const std::string d = differs(snapshotOf(art()), lifted ? **lifted : before); !d.empty())
                fail(6, "the palette edit changed the document without recording a step: " + d);
            return;
        }
        // At the limit pruning may fold the edit's step into the landing
        // just before it: one new entry, the landing's, whose undo takes
        // both back, as the walk at the end holds.
        if (pendingBefore && !landedFirst && appended == 2 && newEntries(marked) == 1 && index() > 0
            && landedAt(index() - 1, index()) == index())
            return followed(marked);
        if (appended != 1)
            return fail(1, "the edit of the locked palette made " + std::to_string(appended)
                    + " steps: its copy and its renumbering go with it");
        followed(marked);
        if (foldedIntoAnEarlierStep(marked)) return;
        const Snapshot after = snapshotOf(art());
        counted();
        if (!guarded([&] {
                e.session->shell().undo();
                e.settle();
            }))
            return;
        if (landedFirst) {
            // The landed state, before the edit's own step: the palettes as
            // they were; the rest is held by the walk at the end.
            const Artwork& landed = art();
            if (std::make_pair(landed.palettes, landed.activePaletteIndex) != palettesBefore)
                return fail(8, "the landing before the palette edit took the edit's palettes in");
            if (std::int64_t(states_.size()) > index() && !states_[std::size_t(index())])
                states_[std::size_t(index())] = heldState();
        } else if (undoneTo) {
            if (const std::string d = differs(snapshotOf(art()), *undoneTo, Held::acrossUndo); !d.empty())
                return fail(1, "undoing the edit of the locked palette's copy: " + d);
        }
        if (!guarded([&] {
                e.session->shell().redo();
                e.settle();
            }))
            return;
        if (const std::string d = differs(snapshotOf(art()), after, Held::acrossUndo); !d.empty())
            return fail(1, "redoing the edit of the locked palette's copy: " + d);
    }

    // Merge Down into a base in a mode other than Normal, set first in the
    // Layers panel (a step of its own): the merge keeps the picture, or it
    // is refused and changes nothing. A base that paints over pixels below
    // cannot be merged into without changing them.
    void mergeDownOverMode(const Step& s, const Reading& r)
    {
        Editor& e = editor_;
        const auto plain = [](const ArtworkLayer& l) {
            return !l.isGroup && !l.isText && !l.isTilemap && !l.isReference && !l.isMask;
        };
        int upper = -1;
        const int n = int(art().layers.size());
        for (int k = 0; k < n && upper < 0; ++k) {
            const int a = (r.layer(s.p[0]) + k) % n;
            if (a < 1) continue;
            const ArtworkLayer& top = art().layers[std::size_t(a)];
            const ArtworkLayer& below = art().layers[std::size_t(a - 1)];
            if (plain(top) && plain(below) && top.parentGroupId == below.parentGroupId
                && !art().isLayerEffectivelyLocked(a) && !art().isLayerEffectivelyLocked(a - 1))
                upper = a;
        }
        if (upper < 0) return;
        const int base = upper - 1;
        const BlendMode mode = blendModes[baseModeOf(s.p[1])];
        if (art().layers[std::size_t(base)].blendMode != mode) {
            const Mark chose = mark();
            if (!guarded([&] {
                    e.layers->selectLayer(base, ModifierFlags {});
                    e.settle();
                    e.layers->setBlendModeOfTargets(mode);
                    e.settle();
                }))
                return;
            followedIfAppended(chose);
        }
        if (art().layers[std::size_t(base)].blendMode != mode) return;
        // A pending Transform or Move lands first, as a step of its own (rule
        // 8 holds Merge Down over it): the picture is the landed one's.
        const std::vector<const char*> met = conditionsMet(s, r);
        if (e.tools().transformTool.isActive() || e.tools().moveTool.isFloating()) {
            const Mark landing = mark();
            if (!guarded([&] {
                    CommandFrame::landPendingEdits(e.session->document(), e.tools());
                    e.settle();
                }))
                return;
            // A piece put down where it was lifted records nothing: the
            // document is the one before the lift.
            if (appendedSince(landing) == 0)
                if (const auto* lifted = stateAt(index()))
                    if (const std::string d = changedWithoutStep(snapshotOf(art()), **lifted); !d.empty())
                        return fail(6, "the landing before Merge Down changed the document without a step: " + d);
            followedIfAppended(landing);
        }
        const Pictures before = picturesOf(art());
        const Snapshot was = snapshotOf(art());
        const Mark marked = mark();
        const auto warningsBefore = e.warningsPosted;
        if (!guarded([&] {
                mergeDownAt(*e.session, upper);
                e.settle();
            }))
            return;
        const bool recordedNothing = appendedSince(marked) == 0 || allTakenBack(marked);
        tallied(s, met, !recordedNothing, e.warningsPosted != warningsBefore, !recordedNothing);
        if (recordedNothing) {
            if (const std::string d = differs(snapshotOf(art()), was); !d.empty())
                fail(6, "a refused merge into a base in " + std::string(blendModeNames[baseModeOf(s.p[1])])
                        + " changed the document: " + d);
            return;
        }
        followed(marked);
        if (const std::string d = picturesDiffer(picturesOf(art()), before, 1, art().width); !d.empty())
            fail(5, "merged into a base in " + std::string(blendModeNames[baseModeOf(s.p[1])]) + ", " + d);
    }

    // File > Export > History, then the history taken into this document
    // as saved (its pixels read back lazily) and into another with one
    // record other (the same canvas, layers and frames): by File > Import >
    // History, or as that document's saved history without the file's
    // digest. This document's undoes through the live states; the other's
    // is refused, with the import's message or the reopening's note, and
    // changes nothing.
    void importHistory(const Step& s, const Reading& r)
    {
        Editor& e = editor_;
        if (!options_.saveAndReopen || e.tools().transformTool.isActive() || e.tools().moveTool.isFloating()) return;
        std::vector<const char*> met = conditionsMet(s, r);
        std::erase_if(met, [](const char* c) { return std::string(c) == "allocations failing"; });
        const bool own = s.p[0] % 4 < 2;
        const bool imported = s.p[0] % 2 == 0;
        const std::size_t record = s.p[1] % foreignRecordNames.size();
        met.push_back(imported ? "imported" : "reopened without the file's digest");
        met.push_back(own ? "this document" : foreignRecordNames[record]);
        const fs::path exported = e.home.root / "exported.fernohist";
        const Artwork document = e.session->document().artwork().artwork;
        // The export records a stroke still waiting for its step first.
        const Mark exporting = mark();
        if (!guarded([&] { SavedHistory::exportHistory(e.history(), document, exported); })) return;
        followedIfAppended(exporting);
        if (fault_) return;
        const HistoryRestore::KeptSteps keptRun = HistoryRestore::keptSteps(e.history());
        const bool steps = !keptRun.entries.empty();
        if (steps) met.push_back("steps exported");

        Artwork target = document;
        if (!own) {
            ArtworkLayer& layer = target.layers[std::size_t(r.layer(s.p[2]))];
            switch (record) {
            case 0:
                layer.opacity = layer.opacity == 0.4 ? 0.6 : 0.4;
                break;
            case 1:
                layer.name += " 2";
                break;
            case 2:
                layer.blendMode = layer.blendMode == BlendMode::screen ? BlendMode::multiply : BlendMode::screen;
                break;
            case 3:
                layer.isVisible = !layer.isVisible;
                break;
            case 4:
                target.frames[std::size_t(r.frame(s.p[2]))].duration += 10;
                break;
            case 5: {
                Cycle label;
                label.name = "Other";
                label.frameRange = {0, 0};
                target.cycles.push_back(label);
                break;
            }
            case 6: {
                Slice slice;
                slice.name = "Other";
                slice.bounds = Rect {{0, 0}, {1, 1}};
                target.slices.mutableItems().push_back(slice);
                break;
            }
            default:
                if (target.palettes.empty() || target.palettes[0].colors.empty())
                    target.backgroundColor = target.backgroundColor == std::vector<std::uint8_t> {1, 2, 3, 255}
                        ? std::vector<std::uint8_t> {3, 2, 1, 255}
                        : std::vector<std::uint8_t> {1, 2, 3, 255};
                else
                    target.palettes[0].colors[0].r ^= 0x10;
                break;
            }
        }
        const fs::path file = e.home.root / (own ? "own.frn" : "other.frn");
        const fs::path saved = HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(file));
        std::error_code ignored;
        fs::remove(saved, ignored);
        if (!guarded([&] {
                writeFileAtomically(file, ArtworkFileCodec::standard().encode(target));
                if (imported) return;
                fs::create_directories(saved.parent_path());
                writeFileAtomically(saved, readFileBytes(exported));
            }))
            return;
        const std::string how = imported ? "imported" : "reopened as its saved history without the file's digest";
        const auto opened = reopen(file, own ? ", for Import History" : ", another document for Import History");
        if (!opened) return;
        HistoryManager& history = opened->historyManager();
        const Snapshot asOpened = snapshotOf(opened->shownArtwork());
        bool refused = false;
        if (imported) {
            if (history.entryCount() != 0) return fail(4, "opened for Import History with a saved history");
            try {
                opened->importHistory(exported);
            } catch (const HistoryFileError& error) {
                refused = true;
                if (own)
                    return fail(
                        4, std::string("this document's own history refused by Import History: ") + error.what());
                if (std::string(error.what()) != HistoryFileError::recordedOnOtherContent().what())
                    return fail(4, std::string("another document's history refused with \"") + error.what() + "\"");
            } catch (const std::exception& error) {
                return fail(4, std::string("Import History threw ") + error.what());
            }
        } else {
            refused
                = history.leftOutSteps() == std::vector<std::string> {"the saved steps, recorded on another document"};
            if (own && refused)
                return fail(4, "this document's own history refused on reopening without the file's digest");
        }
        if (!own) {
            if (history.entryCount() != 0)
                return fail(4,
                    "another document, with " + std::string(foreignRecordNames[record])
                        + " other, took this one's history (" + how + "): " + std::to_string(history.entryCount())
                        + " steps");
            if (steps && !refused) return fail(4, std::string("another document's history ") + how + " with no note");
            if (const std::string d = differs(snapshotOf(opened->shownArtwork()), asOpened); !d.empty())
                return fail(4, "another document's history refused (" + how + ") changed it: " + d);
            if (opened->isDirty())
                return fail(4, "another document's history refused (" + how + "), it has changes to save");
            tallied(s, met, steps, steps, false);
            return;
        }
        std::int64_t keptLive = keptRun.currentIndex;
        if (const auto count = std::int64_t(keptRun.entries.size()); count > limit())
            keptLive -= std::min(count - limit(), keptLive);
        if (history.currentIndex() != keptLive)
            return fail(4,
                "this document's history " + how + " holds " + std::to_string(history.currentIndex()) + " steps of the "
                    + std::to_string(keptLive) + " kept");
        if (!undoesThroughLiveStates(*opened, index(), false, "this document's history " + how)) return;
        tallied(s, met, steps, false, false);
    }

    // A right-button stroke with symmetry on, on a text layer (one typed
    // first where the document has none): refused as the left button is,
    // with the card that offers the conversion; nothing is written into
    // the text layer's picture and nothing is recorded.
    void rightStrokeOnTextLayer(const Step& s, const Reading& r)
    {
        Editor& e = editor_;
        ToolManager& t = e.tools();
        const auto textLayer = [&]() -> std::optional<int> {
            for (std::size_t i = 0; i < art().layers.size(); ++i)
                if (art().layers[i].isText && !art().isLayerEffectivelyLocked(int(i))) return int(i);
            return std::nullopt;
        };
        if (!textLayer()) {
            const Mark typed = mark();
            if (!guarded([&] { e.typeText(r.x(s.p[2]), r.y(s.p[3]), "T"); })) return;
            followedIfAppended(typed);
        }
        const std::optional<int> layer = textLayer();
        if (!layer) return;
        // The click on the cell lands a pending Transform or Move, a step of
        // its own (which at the undo limit moves the positions).
        const Mark chose = mark();
        if (!guarded([&] {
                e.timeline->selectTraceCell(*layer, art().activeFrameIndex, ModifierFlags {});
                e.settle();
            }))
            return;
        followedIfAppended(chose);
        if (t.activeLayerIndex() != *layer) return;
        SymmetryState symmetry = t.symmetryState();
        symmetry.mode = SymmetryMode {symmetryModes[1 + s.p[0] % 3]};
        symmetry.enabled = true;
        t.symmetryState.set(symmetry);
        e.settings->setPencilRightClickBehavior(
            (s.p[1] & 1) ? PencilRightClickBehavior::erase : PencilRightClickBehavior::paintBackground);
        t.setCurrentTool((s.p[1] & 2) ? static_cast<Tool&>(t.brushTool) : static_cast<Tool&>(t.pencilTool));
        // "No" on a card a press left open (a tool refused on the text
        // layer before); any other card keeps the canvas from the press.
        e.session->dialogs().showTextLayerToolBlocked.set(false);
        e.settle();
        if (e.session->canvasViewModel().isModalBlocking()) return;
        const Snapshot before = snapshotOf(art());
        const Mark marked = mark();
        int asked = 0;
        const auto watch = e.center.observe(
            std::string(command::requestTextLayerConvert), [&asked](const Notification&) { ++asked; });
        if (!guarded([&] { e.rightDrag(r.x(s.p[2]), r.y(s.p[3]), r.x(s.p[3]), r.y(s.p[2])); })) return;
        // "No" on the card: the layer stays a text layer.
        e.session->dialogs().showTextLayerToolBlocked.set(false);
        e.settle();
        const bool recordedAStep = appendedSince(marked) > 0 && !allTakenBack(marked);
        tallied(s, recordedAStep);
        counted();
        if (recordedAStep) {
            followed(marked);
            return fail(6, "a right-button stroke on text layer " + std::to_string(*layer) + " recorded \""
                    + e.history().entries().back().actionName + "\"");
        }
        if (const std::string d = differs(snapshotOf(art()), before); !d.empty())
            return fail(6, "a right-button stroke on text layer " + std::to_string(*layer) + " changed it: " + d);
        if (asked != 1) return fail(6, "a right-button stroke on a text layer asked " + std::to_string(asked) + " times to convert it");
        if (tallying) ++tallying->kinds[kindNames[std::size_t(s.kind)]].refused;
    }

    void undoOrRedo(const Step& s, const Reading& r)
    {
        if (editor_.tools().transformTool.isActive() || editor_.tools().moveTool.isFloating())
            return undoOrRedoOverPending(s, r);
        if (!guarded([&] { editor_.timeline->selectTraceCell(r.layer(s.p[0]), r.frame(s.p[1]), ModifierFlags {}); }))
            return;
        editor_.settle();
        if (editor_.tools().transformTool.isActive()) return;
        const std::vector<const char*> met = conditionsMet(s, r);
        const Snapshot before = snapshotOf(art());
        const std::int64_t from = index();
        const bool undo = s.kind == Kind::undo;
        if (!guarded([&] {
                if (undo)
                    editor_.session->shell().undo();
                else
                    editor_.session->shell().redo();
                editor_.settle();
            }))
            return;
        const std::int64_t to = index();
        tallied(s, met, to != from, false, false);
        if (to == from) {
            if (const std::string d = differs(snapshotOf(art()), before); !d.empty())
                fail(1, std::string(undo ? "undo" : "redo") + " went nowhere and changed the document: " + d);
            return;
        }
        if (const auto* want = stateAt(to)) {
            if (const std::string d = differs(snapshotOf(art()), **want, Held::acrossUndo); !d.empty())
                fail(1, std::string(undo ? "undo" : "redo") + " to step " + std::to_string(to) + ": " + d);
        } else {
            remember();
        }
    }

    // Undo or redo pressed over a pending Transform or Move: the history
    // lands the edit as a step of its own first; undo then takes it back
    // to the document before the lift, redo finds nothing to redo.
    void undoOrRedoOverPending(const Step& s, const Reading& r)
    {
        Editor& e = editor_;
        const std::vector<const char*> met = conditionsMet(s, r);
        const std::int64_t from = index();
        const std::int64_t recordedTotal = e.history().actionsRecordedTotal();
        const Mark marked = mark();
        const bool undo = s.kind == Kind::undo;
        if (!guarded([&] {
                if (undo)
                    e.session->shell().undo();
                else
                    e.session->shell().redo();
                e.settle();
            }))
            return;
        const bool landing = e.history().actionsRecordedTotal() != recordedTotal;
        tallied(s, met, landing || index() != from, false, landing);
        if (e.tools().transformTool.isActive() || e.tools().moveTool.isFloating())
            return fail(8, std::string(undo ? "undo" : "redo") + " left the edit pending");
        if (!landing) {
            // Nothing to land (a piece not moved): an undo or redo as any.
            if (const auto* want = stateAt(index()); want && index() != from)
                if (const std::string d = differs(snapshotOf(art()), **want, Held::acrossUndo); !d.empty())
                    fail(1, std::string(undo ? "undo" : "redo") + " over the pending edit: " + d);
            if (!stateAt(index())) remember();
            return;
        }
        // At the undo limit the landed step pushed the oldest one out (or
        // folded one into the step before it): every position moved down.
        const std::int64_t shift = std::max<std::int64_t>(0, from + 1 - limit());
        const std::int64_t want = (undo ? from : from + 1) - shift;
        if (index() != want)
            return fail(8,
                std::string(undo ? "undo" : "redo") + " over the pending edit went to step " + std::to_string(index())
                    + ", not " + std::to_string(want));
        if (shift > 0) {
            // Pruning folded the landed step into the one before it: the undo
            // took both back, which the walk at the end holds.
            const auto& entries = e.history().entries();
            const bool folded = undo && std::size_t(index()) < entries.size()
                && std::ranges::find(marked.ids, entries[std::size_t(index())].id) != marked.ids.end();
            if (const auto* before = stateAt(from); undo && before && !folded)
                if (const std::string d = differs(snapshotOf(art()), **before, Held::acrossUndo); !d.empty())
                    return fail(8, "undo over the pending edit: " + d);
            states_.assign(std::size_t(index()) + 1, std::nullopt);
            remember();
            return;
        }
        // The landed step is new; the steps it cut from the redo go.
        states_.resize(std::size_t(from) + 1);
        states_.resize(std::size_t(from) + 2);
        if (undo) {
            if (const auto* before = stateAt(from))
                if (const std::string d = differs(snapshotOf(art()), **before, Held::acrossUndo); !d.empty())
                    fail(8, "undo over the pending edit: " + d);
        } else {
            remember();
        }
    }

    // Rule 8: a pending Transform or Move of selected pixels under a layer
    // or frame command of the Layers panel or the timeline.
    void panelCommandOverPending(const Step& s, const Reading& r)
    {
        Editor& e = editor_;
        ToolManager& t = e.tools();
        const bool move = (s.p[0] & 1) != 0;
        const PanelRoute& route = panelRoutes[std::size_t(s.p[0] >> 1) % panelRoutes.size()];
        const int layer = r.layer(s.p[2]), frame = r.frame(s.p[2]), target = s.p[3] % (r.frames + 1);
        const int dx = s.p[1] % 7 - 3, dy = s.p[1] / 7 % 7 - 3;
        // An edit already pending lands first, by the tool switch a person
        // makes, so the lift below starts from a landed state.
        if (t.transformTool.isActive() || t.moveTool.isFloating()) {
            const Mark landing = mark();
            if (!guarded([&] { e.switchTool(); })) return;
            followedIfAppended(landing);
        }
        const Snapshot start = snapshotOf(art());
        const std::int64_t from = index();
        // Held here by position from the lift on: the limit makes room for
        // the steps on the way, and prunes at the next step after.
        struct Room {
            AppSettings& settings;
            std::int64_t limit;
            ~Room() { settings.setMaxHistoryActions(limit); }
        } room {*e.settings, e.settings->maxHistoryActions()};
        e.settings->setMaxHistoryActions(std::max<std::int64_t>(room.limit, e.history().entryCount() + 16));
        // The lift: every step made on the way (a selection, a Move's drag)
        // is remembered as it is recorded.
        const auto stepped = [&](std::int64_t before) {
            if (index() != before) recorded(before);
        };
        if (move) {
            std::int64_t before = index();
            if (!guarded([&] { selection::selectAll(*e.session); })) return;
            e.settle();
            stepped(before);
            before = index();
            if (!guarded([&] { e.drag(t.moveTool, r.w / 2, r.h / 2, r.w / 2 + dx, r.h / 2 + dy); })) return;
            stepped(before);
        } else {
            const std::int64_t before = index();
            if (!guarded([&] {
                    e.center.post(std::string(command::activateTransformTool));
                    e.settle();
                    if (!t.transformTool.isActive()) return;
                    // From inside the piece's box, off its middle (the pivot).
                    const Rect box = t.transformTool.canvasBox().rect;
                    const auto [x, y] = pressInsideTransform(int(std::floor(box.minX() + box.size.width / 4)),
                        int(std::floor(box.minY() + box.size.height * 3 / 4)));
                    e.dragZoomed(t.transformTool, x, y, x + dx, y + dy, transformZoom);
                }))
                return;
            // A press that missed the piece applied it: a step of its own.
            stepped(before);
        }
        const std::int64_t lifted = index();
        const bool transformPending = t.transformTool.isActive();
        // Whether the drag took pixels anywhere (a press off the canvas
        // takes nothing; a piece of transparent pixels has none to take).
        const auto holdsPixels = [&] {
            const auto piece = t.transformTool.previewPiece();
            if (!piece) return false;
            for (int py = 0; py < piece->image.height; ++py)
                for (int px = 0; px < piece->image.width; ++px)
                    if (piece->image.pixel(px, py)[3]) return true;
            return false;
        };
        const bool moved = transformPending
            && (t.transformTool.translateOffset.x != 0 || t.transformTool.translateOffset.y != 0) && holdsPixels();
        // The panel's and the timeline's own state the route reads, for
        // running it again.
        const RouteState routeState = RouteState::of(e);
        const std::vector<const char*> met = conditionsMet(s, r);
        const Snapshot beforeCommand = snapshotOf(art());
        const std::int64_t recordedTotal = e.history().actionsRecordedTotal();
        const std::uint64_t warningsBefore = e.warningsPosted;
        const std::size_t toolWarningsBefore = e.host->warnings.size();
        if (!guarded([&] {
                route.run(e, layer, frame, target);
                e.settle();
            }))
            return;
        const std::int64_t to = index();
        const bool commandRecorded = e.history().actionsRecordedTotal() != recordedTotal;
        tallied(s, met, commandRecorded || !(snapshotOf(art()) == beforeCommand), e.warningsPosted != warningsBefore,
            commandRecorded);
        if (t.transformTool.isActive() || t.moveTool.isFloating()) {
            // A command refused before it began leaves the edit as it was.
            if (to != lifted) return fail(8, "the command recorded its step with the edit still pending");
            if (!guarded([&] { e.switchTool(); })) return;
            stepped(lifted);
            return;
        }
        if (to < lifted) return fail(6, "the step took the history back");
        const Snapshot after = snapshotOf(art());
        const std::string afterByPlace = celsByPlace(art());
        states_.resize(std::size_t(lifted) + 1);
        states_.resize(std::size_t(to) + 1);
        states_.back() = after;
        // The landed Transform is a step of its own, before the command's.
        const auto& entries = e.history().entries();
        const std::int64_t landed
            = transformPending && to > lifted && firstStepName(entries[std::size_t(lifted)]) == "Transform"
            ? lifted + 1
            : lifted;
        // A piece of which no pixel lands (a handle's drag scaled it too
        // thin) is put back as it was, with its warning: nothing to record.
        const bool putBack = std::find(e.host->warnings.begin() + std::ptrdiff_t(toolWarningsBefore),
                                 e.host->warnings.end(), transformLandsNothingWarning)
            != e.host->warnings.end();
        if (transformPending && landed == lifted && moved && !putBack)
            return fail(8, "the moved Transform recorded no step of its own before the command");
        // Undo back to before the lift: every lifted pixel is where it was.
        for (std::int64_t i = to - 1; i >= from; --i) {
            if (!guarded([&] {
                    e.session->shell().undo();
                    e.settle();
                }))
                return;
            if (index() != i)
                return fail(8, "undo stopped at " + std::to_string(index()) + ", not " + std::to_string(i));
            if (i == landed && !stateAt(i))
                states_[std::size_t(i)] = heldState();
            else if (const auto* want = stateAt(i))
                if (const std::string d = differs(snapshotOf(art()), **want, Held::acrossUndo); !d.empty())
                    return fail(8, "undone to step " + std::to_string(i) + ": " + d);
        }
        if (const std::string d = differs(snapshotOf(art()), start, Held::acrossUndo); !d.empty())
            return fail(8, "undone to before the lift: " + d);
        // The same command over the edit once landed gives the same document.
        while (index() < landed) {
            const std::int64_t i = index();
            if (!guarded([&] {
                    e.session->shell().redo();
                    e.settle();
                }))
                return;
            if (index() != i + 1) return fail(8, "redo stopped at " + std::to_string(index()));
        }
        if (!guarded([&] { routeState.restore(e); })) return;
        if (!guarded([&] {
                route.run(e, layer, frame, target);
                e.settle();
            }))
            return;
        if (const std::string now = celsByPlace(art()); now != afterByPlace)
            return fail(8,
                "over the pending edit the command gave other cels than over the landed one: "
                    + firstDifference("cels", afterByPlace, now));
        recorded(landed);
    }

    // Where a person presses to move a pending Transform's piece, zoomed
    // in: inside it, off its pivot and handles, nearest the point given (a
    // press on the pivot would only move the pivot). A piece too small for
    // that takes the press at the point.
    std::pair<double, double> pressInsideTransform(int x, int y) const
    {
        const TransformTool& tool = editor_.session->toolManager().transformTool;
        const auto inside = [&](double px, double py) {
            return tool.handleUnderPointer(px, py, transformZoom) == BoundingHandle::interior;
        };
        if (inside(x + 0.5, y + 0.5)) return {x + 0.5, y + 0.5};
        const Rect box = tool.shownBox();
        const int left = int(std::floor(box.minX() + tool.tracePosition.x)),
                  top = int(std::floor(box.minY() + tool.tracePosition.y));
        const int right = int(std::ceil(box.maxX() + tool.tracePosition.x)),
                  bottom = int(std::ceil(box.maxY() + tool.tracePosition.y));
        std::optional<std::pair<int, int>> best;
        for (int py = top; py < bottom; ++py)
            for (int px = left; px < right; ++px) {
                if (!inside(px + 0.5, py + 0.5)) continue;
                const int d = std::abs(px - x) + std::abs(py - y);
                if (!best || d < std::abs(best->first - x) + std::abs(best->second - y)) best = {px, py};
            }
        if (best) return {best->first + 0.5, best->second + 0.5};
        return {x + 0.5, y + 0.5};
    }

    // The window's event loop runs what a command posted (the timeline's
    // selection following the active cel) before the next input arrives.
    void performSettled(const Step& s, const Reading& r)
    {
        perform(s, r);
        editor_.settle();
    }

    void perform(const Step& s, const Reading& r)
    {
        Editor& e = editor_;
        EditorSession& session = *e.session;
        ToolManager& t = e.tools();
        const auto& p = s.p;
        const auto by = [&](std::uint8_t v) { return v % 7 - 3; };
        const auto selectionCentre = [&]() -> std::pair<int, int> {
            if (const auto& sel = art().selection)
                return {int(sel->left() + sel->integerWidth() / 2), int(sel->top() + sel->integerHeight() / 2)};
            return {r.w / 2, r.h / 2};
        };
        const auto transform = [&] {
            e.center.post(std::string(command::activateTransformTool));
            const auto [x, y] = selectionCentre();
            if (!t.transformTool.isActive()) return e.drag(t.transformTool, x, y, x + by(p[0]), y + by(p[1]));
            const auto [px, py] = pressInsideTransform(x, y);
            e.dragZoomed(t.transformTool, px, py, px + by(p[0]), py + by(p[1]), transformZoom);
        };
        switch (s.kind) {
        case Kind::pencil:
            return e.drag(t.pencilTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
        case Kind::eraser:
            return e.drag(t.eraserTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
        case Kind::fillTool:
            return e.drag(t.fillTool, r.x(p[0]), r.y(p[1]), r.x(p[0]), r.y(p[1]));
        case Kind::line:
            return e.drag(t.lineTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
        case Kind::selectRectangle:
            return e.drag(t.rectangleSelectTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
        case Kind::brush:
            return e.drag(t.brushTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
        case Kind::gradient:
            return e.drag(t.gradientTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
        case Kind::strokeWithSettings: {
            // The pencil's or the brush's settings row set for one stroke:
            // a size, pixel-perfect, an ink (ramp shading over the first
            // swatches), then back as they were.
            const int size = t.brushSize(), pencilSize = t.pixelSize();
            const bool perfect = t.pixelPerfectMode();
            const InkType ink = t.inkType(), logic = t.paintLogic();
            const std::vector<int> ramp = t.rampIndices();
            t.brushSize.set(1 + (p[3] >> 2) % 3);
            t.pixelSize.set(1 + (p[3] >> 2) % 3);
            t.pixelPerfectMode.set((p[3] & 2) != 0);
            t.inkType.set(strokeInks[(p[3] >> 4) % 4]);
            t.paintLogic.set(strokeInks[(p[3] >> 4) % 4]);
            if (strokeInks[(p[3] >> 4) % 4] == InkType::rampShading) t.rampIndices.set({0, 1, 2, 3});
            struct Restore {
                ToolManager& t;
                int size, pencilSize;
                bool perfect;
                InkType ink, logic;
                std::vector<int> ramp;
                ~Restore()
                {
                    t.brushSize.set(size);
                    t.pixelSize.set(pencilSize);
                    t.pixelPerfectMode.set(perfect);
                    t.inkType.set(ink);
                    t.paintLogic.set(logic);
                    t.rampIndices.set(ramp);
                }
            } restore {t, size, pencilSize, perfect, ink, logic, ramp};
            Tool& tool = (p[3] & 1) ? static_cast<Tool&>(t.brushTool) : static_cast<Tool&>(t.pencilTool);
            return e.drag(tool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[1] / 2));
        }
        case Kind::sliceTool:
            return e.drag(t.sliceTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
        case Kind::swatchTool:
            if (p[3] & 1) return e.drag(t.swatchTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[1]));
            return e.drag(t.swatchTool, r.x(p[0]), r.y(p[1]), r.x(p[0]), r.y(p[1]));
        case Kind::rectangleShape:
            return e.drag(t.rectangleTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
        case Kind::ellipseShape:
            return e.drag(t.ellipseTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
        case Kind::selectEllipse:
            return e.drag(t.ellipticalSelectTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
        case Kind::selectLasso:
            return e.drag(t.lassoSelectTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
        case Kind::magicWand:
            return e.drag(t.magicWandTool, r.x(p[0]), r.y(p[1]), r.x(p[0]), r.y(p[1]));
        case Kind::tileStamp:
            switch (stampChoice(s).tool) {
            case 0:
                return e.drag(t.pencilTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), stampEndY(s, r));
            case 1:
                return e.drag(t.brushTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), stampEndY(s, r));
            case 2:
                return e.drag(t.eraserTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), stampEndY(s, r));
            default:
                return e.drag(t.fillTool, r.x(p[0]), r.y(p[1]), r.x(p[0]), r.y(p[1]));
            }
        case Kind::deleteSelection:
            return selection::deleteSelected(session);
        case Kind::fillSelection:
            return selection::fill(session, colours[p[0] % colours.size()]);
        case Kind::cut:
            return selection::cut(session);
        case Kind::copy:
            return selection::copy(session);
        case Kind::paste:
            return selection::paste(session);
        case Kind::pasteInPlace:
            // An odd first value pastes into the active layer instead, the
            // pasted pixels selected.
            if (p[0] % 2) return selection::pasteIntoLayer(session);
            return selection::pasteInPlace(session);
        case Kind::selectAll:
            return selection::selectAll(session);
        case Kind::deselect:
            return selection::deselect(session);
        case Kind::moveSelectedPixels: {
            const auto [x, y] = selectionCentre();
            e.drag(t.moveTool, x, y, x + by(p[0]), y + by(p[1]));
            return e.switchTool();
        }
        case Kind::transformApplied:
            transform();
            return e.switchTool();
        case Kind::transformCancelled:
            transform();
            e.center.post(std::string(command::cancelTransformIfActive));
            return e.switchTool();
        case Kind::transformLeftPending:
            return transform();
        case Kind::transformEdgeDragged:
            return dragTransformEdge(s);
        case Kind::addLayerAbove:
            addLayerBesideActive(session, false);
            return;
        case Kind::addLayerBelow:
            addLayerBesideActive(session, true);
            return;
        case Kind::duplicateLayer:
            duplicateLayerAt(session, r.layer(p[0]));
            return;
        case Kind::deleteLayer:
            deleteLayerAt(session, r.layer(p[0]));
            return;
        case Kind::moveLayer:
            moveLayer(session, r.layer(p[0]), r.layer(p[1]));
            return;
        case Kind::group:
            createLayerGroup(session);
            return;
        case Kind::removeFromGroup:
            ferno::removeFromGroup(session, r.layer(p[0]));
            return;
        case Kind::hideLayer:
            toggleLayerVisibility(session, r.layer(p[0]));
            return;
        case Kind::addLabel:
            ferno::addLabel(session);
            return;
        case Kind::frameDuration:
            setFrameDuration(session, {r.frame(p[0])}, 20 + 10 * (p[1] % 50));
            return;
        case Kind::layerOpacity:
            // Half and quarter opacity: the merges and flattens after it
            // bake it into the pixels.
            setLayersOpacity(session, {r.layer(p[0])}, layerOpacities[p[1] % 4]);
            return;
        case Kind::mergeDown:
            mergeDownAt(session, r.layer(p[0]));
            return;
        case Kind::flatten:
            flattenArtwork(session);
            return;
        case Kind::addFrame:
            ferno::addFrame(session, p[0] % (r.frames + 1), 100);
            return;
        case Kind::duplicateFrame:
            ferno::duplicateFrame(session, r.frame(p[0]));
            return;
        case Kind::deleteFrame:
            deleteFrames(session, {r.frame(p[0])});
            return;
        case Kind::moveFrame:
            moveFrames(session, {r.frame(p[0])}, p[1] % (r.frames + 1));
            return;
        case Kind::linkCels:
            if (r.frame(p[1]) != r.frame(p[2])) linkTraces(session, {{r.layer(p[0]), {r.frame(p[1]), r.frame(p[2])}}});
            return;
        case Kind::unlinkCel:
            unlinkTrace(session, r.layer(p[0]), r.frame(p[1]));
            return;
        case Kind::canvasSize:
            resizeCanvas(session, 8 + p[0] % 33, 8 + p[1] % 17, anchors[p[2] % 9]);
            return;
        case Kind::canvasGrownAndShrunkBack:
            if (resizeCanvas(session, r.w + 1 + p[0] % 5, r.h + 1 + p[1] % 5, anchors[p[2] % 9]))
                resizeCanvas(session, r.w, r.h, anchors[p[2] % 9]);
            return;
        case Kind::crop:
            return selection::cropToSelection(session);
        // The turns and mirrors by their menu commands' route, which refuses
        // a step without memory for it.
        case Kind::turn:
            session.run(command::rotateArtwork, {{"angle", angles[p[0] % 3]}});
            return;
        case Kind::fourQuarterTurns:
            for (int i = 0; i < 4; ++i) session.run(command::rotateArtwork, {{"angle", 90}});
            return;
        case Kind::mirror:
            session.run(command::flipArtwork, {{"axis", std::string((p[0] & 1) ? "horizontal" : "vertical")}});
            return;
        case Kind::twoMirrors:
            for (int i = 0; i < 2; ++i)
                session.run(command::flipArtwork, {{"axis", std::string((p[0] & 1) ? "horizontal" : "vertical")}});
            return;
        case Kind::activeCel:
            e.timeline->selectTraceCell(r.layer(p[0]), r.frame(p[1]), ModifierFlags {});
            return;
        case Kind::opacityDragged:
            // The Layers panel's slider, press to release: one step.
            e.layers->beginOpacityGesture();
            e.layers->setOpacityOfTargets(layerOpacities[p[0] % 4]);
            e.layers->setOpacityOfTargets(layerOpacities[p[1] % 4]);
            e.layers->endOpacityGesture();
            return;
        case Kind::blendMode:
            e.layers->setBlendModeOfTargets(blendModes[p[0] % blendModes.size()]);
            return;
        case Kind::effectEdited:
            return e.editEffect(r.layer(p[0]), p[1] % 3, p[2] % 4, p[3]);
        case Kind::addEffect:
            addLayerEffect(session, effectTypes[p[1] % effectTypes.size()], r.layer(p[0]));
            return;
        case Kind::deleteEffect:
            ferno::deleteEffect(session, r.layer(p[0]), p[1] % 3);
            return;
        case Kind::colorMode:
            convertColorMode(session, colorModes[p[0] % colorModes.size()], std::nullopt, DitherOption::none);
            return;
        case Kind::align:
            t.moveWeightedCenter.set((p[1] & 1) != 0);
            alignActiveLayer(session, AlignDirection(p[0] % 6));
            return;
        case Kind::alignLinkedCel: {
            // A cel of a link chosen in the timeline and aligned: linked
            // cels then sit at places of their own, sharing one picture.
            const int layer = r.layer(p[0]);
            if (layer >= int(art().layers.size())) return;
            const Uuid id = art().layers[std::size_t(layer)].id;
            std::vector<int> linked;
            for (int f = 0; f < int(art().frames.size()); ++f)
                if (const Trace* cel = art().frames[std::size_t(f)].trace(id); cel && cel->traceContentID)
                    linked.push_back(f);
            if (linked.empty()) return;
            e.timeline->selectTraceCell(layer, linked[p[1] % linked.size()], ModifierFlags {});
            t.moveWeightedCenter.set(false);
            alignActiveLayer(session, AlignDirection(p[2] % 6));
            return;
        }
        case Kind::symmetry: {
            SymmetryState state = t.symmetryState();
            state.mode = SymmetryMode {symmetryModes[p[0] % 4]};
            state.enabled = p[0] % 4 != 0;
            state.axisX = r.x(p[1]) + 0.5 * (p[3] & 1);
            state.axisY = r.y(p[2]) + 0.5 * ((p[3] >> 1) & 1);
            t.symmetryState.set(state);
            return;
        }
        case Kind::replaceColor: {
            ReplaceColorLayerTarget target;
            if (p[3] % 3 == 1) target.kind = ReplaceColorLayerTarget::Kind::allVisible;
            if (p[3] % 3 == 2) target = ReplaceColorLayerTarget::specific(r.layer(p[3] / 3));
            replaceColor(
                session, colours[p[0] % colours.size()], colours[p[1] % colours.size()], tolerances[p[2] % 3], target);
            return;
        }
        case Kind::typeText:
            return e.typeText(r.x(p[0]), r.y(p[1]), typedText(p));
        case Kind::convertToReference:
            // The menu's command on the active layer, or the Layers panel's
            // row menu on one.
            if (p[1] & 1)
                session.run(command::convertToReference);
            else
                convertToReferenceLayer(session, r.layer(p[0]));
            return;
        case Kind::rasterizeEffects:
            ferno::rasterizeEffects(session, r.layer(p[0]));
            return;
        case Kind::addTilemapLayer:
            openNewTilemapLayerDialog(session);
            session.dialogs().tilemapTileWidth.set(tileSide(p[1]));
            session.dialogs().tilemapTileHeight.set(tileSide(p[2]));
            confirmNewTilemapLayer(session);
            return;
        case Kind::convertToTilemap: {
            // Often a layer whose linked cels sit at places of their own,
            // from one of its linked cels.
            int layer = r.layer(p[0]);
            if (p[3] & 2) {
                const Artwork& a = art();
                const int apart
                    = nthLayer(a, p[0], [&](const ArtworkLayer& l) { return !linkedCelsApart(a.frames, l).empty(); });
                if (apart >= 0) {
                    layer = apart;
                    const std::set<std::size_t> frames = linkedCelsApart(a.frames, a.layers[std::size_t(apart)]);
                    e.timeline->selectTraceCell(
                        layer, int(*std::next(frames.begin(), std::ptrdiff_t(p[2] % frames.size()))), ModifierFlags {});
                }
            }
            if (!openConvertToTilemap(session, layer)) return;
            // Tiles of 4 x 4 fit the canvases the driver makes most often.
            session.dialogs().tilemapTileWidth.set((p[3] & 1) ? 4 : tileSide(p[1]));
            session.dialogs().tilemapTileHeight.set((p[3] & 1) ? 4 : tileSide(p[2]));
            if (!applyTilemapFromImage(session)) cancelTilemapFromImage(session.dialogs());
            return;
        }
        case Kind::colourPick:
            switch (p[0] % 4) {
            case 0:
                return e.drag(t.eyedropperTool, r.x(p[1]), r.y(p[2]), r.x(p[1]), r.y(p[2]));
            case 1:
            case 2:
                // As the colour panel's drag sets it: one step at its end.
                t.beginColorDrag();
                if (p[0] % 4 == 1)
                    t.setForegroundColor(colours[p[1] % colours.size()]);
                else
                    t.setBackgroundColor(colours[p[1] % colours.size()]);
                t.endColorDrag();
                return;
            default:
                return t.swapForegroundBackground();
            }
        case Kind::canvasScale: {
            // The Artwork menu's Canvas Scale card, its sizes typed, confirmed.
            session.run(command::showCanvasScaleDialog);
            DialogState& d = session.dialogs();
            d.scaleSizeLockAspect.set(false);
            d.scaleSizeTargetWidth.set(scaledSide(p[0], 47));
            d.scaleSizeTargetHeight.set(scaledSide(p[1], 31));
            d.scaleSizeAlgorithm.set(scalings[p[2] % scalings.size()]);
            confirmCanvasScale(session);
            return;
        }
        case Kind::editSlice: {
            const SliceEdit edit = sliceEditOf(s, r);
            if (edit == SliceEdit::add) {
                sliceEdit::addSlice(session);
                return;
            }
            const Slice slice = art().slices[std::size_t(sliceOf(s, r))];
            switch (edit) {
            case SliceEdit::rename:
                sliceEdit::renameSlice(session, slice.id, sliceName(s));
                return;
            case SliceEdit::recolour:
                sliceEdit::cycleColor(session, slice.id);
                return;
            case SliceEdit::reshape: {
                SliceList slices = art().slices;
                slices.mutableItems()[std::size_t(sliceOf(s, r))].bounds = reshaped(slice.bounds, s);
                updateSlices(session, std::move(slices), "Edit Slice");
                return;
            }
            default:
                sliceEdit::deleteSlice(session, slice.id);
                return;
            }
        }
        case Kind::lockLayer:
        case Kind::soloLayer:
        case Kind::isolateLayer:
        case Kind::layerMask:
        case Kind::mergeVisible:
        case Kind::mergeSelectedRange:
        case Kind::flattenTextLayer:
        case Kind::flattenGroup:
        case Kind::convertToNormal:
        case Kind::autoLink:
        case Kind::groupSelectedRows:
        case Kind::effectRow:
            return performLayerStep(s, r);
        case Kind::reverseFrames:
        case Kind::editCycle:
        case Kind::celBlock:
            return performTimelineStep(s, r);
        case Kind::inverseSelection:
        case Kind::selectWithMode:
        case Kind::polygonSelect:
        case Kind::pencilSelect:
        case Kind::modifySelection:
        case Kind::strokeSelection:
        case Kind::invertColors:
        case Kind::trim:
        case Kind::copyMergedPasted:
            return performSelectionStep(s, r);
        case Kind::quantize:
        case Kind::colorModeDithered:
        case Kind::indexShift:
        case Kind::normalMap:
        case Kind::menuEffectCard:
            return performColourStep(s, r);
        case Kind::canvasScaleWhole: {
            // The card with its sizes locked together, a whole factor typed
            // in its width: what a text or a tilemap scales by.
            session.run(command::showCanvasScaleDialog);
            DialogState& d = session.dialogs();
            const int factor = 2 + (p[0] >> 1) % 2;
            d.scaleSizeLockAspect.set(true);
            // Up while the canvas stays small, for the sequence to stay quick.
            const bool down = (p[0] & 1) || r.w * factor > 64 || r.h * factor > 64;
            d.scaleSizeTargetWidth.set(down ? r.w / factor : r.w * factor);
            d.scaleSizeTargetHeight.set(down ? r.h / factor : r.h * factor);
            d.scaleSizeAlgorithm.set(scalings[p[1] % scalings.size()]);
            confirmCanvasScale(session);
            return;
        }
        case Kind::undo:
        case Kind::redo:
        case Kind::saveAndReopen:
        case Kind::panelCommandOverPending:
        case Kind::historySettings:
        case Kind::lockedPaletteEdit:
        case Kind::rightStrokeOnTextLayer:
        case Kind::mergeDownOverMode:
        case Kind::importHistory:
        case Kind::count:
            return;
        }
    }

    // The Layers panel's row buttons and row menu, and the Layer menu.
    void performLayerStep(const Step& s, const Reading& r)
    {
        Editor& e = editor_;
        EditorSession& session = *e.session;
        const auto& p = s.p;
        const int layer = r.layer(p[0]);
        switch (s.kind) {
        case Kind::lockLayer:
            if (p[1] & 1)
                session.run(command::toggleLayerLock);
            else
                e.layers->toggleLock(layer);
            return;
        case Kind::soloLayer:
            // The eye Alt-clicked.
            e.layers->toggleVisibilityOrSolo(layer, ModifierFlags {ModifierFlags::option});
            return;
        case Kind::isolateLayer:
            e.layers->selectLayer(layer, ModifierFlags {});
            session.run(command::isolateLayer);
            return;
        case Kind::layerMask:
            if (p[1] & 1)
                e.layers->removeMask(layer);
            else
                e.layers->addMask(layer);
            return;
        case Kind::mergeVisible:
            session.run(command::mergeVisible);
            return;
        case Kind::mergeSelectedRange:
            // A row clicked, another Shift-clicked, and the row menu's Merge Selected.
            e.layers->selectLayer(layer, ModifierFlags {});
            e.layers->selectLayer(r.layer(p[1]), ModifierFlags {ModifierFlags::shift});
            e.layers->mergeSelected();
            return;
        case Kind::flattenTextLayer: {
            const int text = nthLayer(art(), p[0], [](const ArtworkLayer& l) { return l.isText; });
            if (text < 0) return;
            e.layers->selectLayer(text, ModifierFlags {});
            session.run(command::flattenTextLayer);
            return;
        }
        case Kind::flattenGroup: {
            const int group = nthLayer(art(), p[0], [](const ArtworkLayer& l) { return l.isGroup; });
            if (group >= 0) e.layers->flattenGroup(group);
            return;
        }
        case Kind::convertToNormal: {
            const int reference = nthLayer(art(), p[0], [](const ArtworkLayer& l) { return l.isReference; });
            if (reference >= 0) e.layers->convertToNormalLayer(reference);
            return;
        }
        case Kind::autoLink:
            // From a cel of another frame, chosen in the timeline first.
            if (p[1] & 1) e.timeline->selectTraceCell(layer, r.frame(p[2]), ModifierFlags {});
            e.timeline->toggleAutoLink(layer);
            return;
        case Kind::groupSelectedRows: {
            // Rows clicked in the Layers panel, a range Shift-clicked or rows
            // apart Ctrl-clicked, then Group Layers; the first row may be a
            // member of a hidden group, whose picture the group must keep.
            int first = layer;
            if (p[2] & 4) {
                std::vector<int> hidden;
                const Artwork& a = art();
                for (int i = 0; i < int(a.layers.size()); ++i)
                    if (a.layers[std::size_t(i)].parentGroupId && a.layers[std::size_t(i)].isVisible
                        && !a.isLayerEffectivelyVisible(i))
                        hidden.push_back(i);
                if (!hidden.empty()) first = hidden[p[0] % hidden.size()];
            }
            e.layers->selectLayer(first, ModifierFlags {});
            e.layers->selectLayer(
                r.layer(p[1]), ModifierFlags {(p[2] & 1) ? ModifierFlags::shift : ModifierFlags::command});
            if (p[2] & 2) e.layers->selectLayer(r.layer(p[3]), ModifierFlags {ModifierFlags::command});
            e.layers->newGroup();
            return;
        }
        case Kind::effectRow:
            switch (p[1] % 5) {
            case 0:
                e.layers->copyEffects(layer);
                return;
            case 1:
                e.layers->pasteEffects(layer);
                return;
            case 2:
                e.layers->toggleEffectVisibility(layer, p[2] % 3);
                return;
            case 3:
                e.layers->toggleAllEffectsVisibility(layer);
                return;
            default:
                e.layers->deleteAllEffects(layer);
                return;
            }
        default:
            return;
        }
    }

    // The timeline's frame menu, its label and cycle bands, and its cel grid.
    void performTimelineStep(const Step& s, const Reading& r)
    {
        Editor& e = editor_;
        EditorSession& session = *e.session;
        const auto& p = s.p;
        switch (s.kind) {
        case Kind::reverseFrames: {
            std::vector<int> frames;
            for (int f = std::min(r.frame(p[0]), r.frame(p[1])); f <= std::max(r.frame(p[0]), r.frame(p[1])); ++f)
                frames.push_back(f);
            e.timeline->reverseFrames(frames);
            return;
        }
        case Kind::editCycle: {
            const std::vector<Cycle>& cycles = art().cycles;
            const int edit = cycles.empty() ? p[0] % 2 : p[0] % 5;
            if (edit < 2) {
                ferno::addLabel(session, edit == 0 ? CycleKind::tag : CycleKind::cycle);
                return;
            }
            const Cycle band = cycles[p[1] % cycles.size()];
            if (edit == 2) {
                renameCycle(session, band.id, "L" + std::to_string(p[2] % 4));
            } else if (edit == 3) {
                deleteCycle(session, band.id, band.kind == CycleKind::tag);
            } else {
                CycleEditFields fields;
                fields.name = band.name;
                fields.from = 1 + r.frame(p[2]);
                fields.to = 1 + r.frame(p[3]);
                fields.loopMode = band.loopMode;
                applyCycleEditFields(session, band.id, fields);
            }
            return;
        }
        case Kind::celBlock: {
            // A cel clicked and another Shift-clicked in the grid, then the
            // cel menu's command.
            const auto [l0, f0] = gridCel(p[0], r);
            const auto [l1, f1] = gridCel(p[1], r);
            e.timeline->selectTraceCell(l0, f0, ModifierFlags {});
            e.timeline->selectTraceCell(l1, f1, ModifierFlags {ModifierFlags::shift});
            e.settle();
            const auto [lt, ft] = gridCel(p[2], r);
            switch (p[3] % 5) {
            case 0:
                e.timeline->copyCells();
                e.timeline->pasteCells(lt, ft);
                return;
            case 1:
                e.timeline->cutCells();
                e.timeline->pasteCells(lt, ft);
                return;
            case 2:
                e.timeline->clearSelectedCells();
                return;
            default:
                e.timeline->shiftSelectedCells(p[3] % 5 == 3 ? 1 : -1);
                return;
            }
        }
        default:
            return;
        }
    }

    // The Select and Edit menus' commands, the selection tools' modes and
    // the polygon and pencil selections.
    void performSelectionStep(const Step& s, const Reading& r)
    {
        Editor& e = editor_;
        EditorSession& session = *e.session;
        ToolManager& t = e.tools();
        const auto& p = s.p;
        switch (s.kind) {
        case Kind::inverseSelection:
            session.run(command::inverseSelection);
            return;
        case Kind::selectWithMode: {
            // The tool options' mode chosen for one selection, then back.
            const auto mode = [&](SelectionOperation op) {
                session.run(command::setSelectionMode, {{std::string(infoKey::object), op}});
            };
            mode(selectionModes[p[3] % 3]);
            struct Back {
                std::function<void()> back;
                ~Back() { back(); }
            } back {[&] { mode(SelectionOperation::replace); }};
            Tool& tool = (p[3] & 4) ? static_cast<Tool&>(t.ellipticalSelectTool) : t.rectangleSelectTool;
            e.drag(tool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(std::uint8_t(p[3] >> 3)));
            return;
        }
        case Kind::polygonSelect: {
            const int x0 = r.x(p[0]), y0 = r.y(p[1]), x1 = r.x(p[2]), y1 = r.y(p[3]);
            e.drag(t.polygonalSelectTool, x0, y0, x0, y0);
            e.drag(t.polygonalSelectTool, x1, y0, x1, y0);
            e.drag(t.polygonalSelectTool, x1, y1, x1, y1);
            const auto press = [&](std::uint16_t code) {
                CanvasKeyEvent key;
                key.keyCode = code;
                e.input->keyDown(key);
                e.settle();
            };
            if (p[3] & 1)
                press(keyCode::returnKey);
            else
                e.drag(t.polygonalSelectTool, x0, y0, x0, y0);
            // Too few corners to close: given up with Escape, as a person
            // leaves it before going on.
            if (t.polygonalSelectTool.isActive) press(keyCode::escape);
            return e.switchTool();
        }
        case Kind::pencilSelect:
            return e.drag(t.pencilSelectTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
        case Kind::modifySelection: {
            session.run(command::showModifySelectionDialog);
            DialogState& d = session.dialogs();
            d.modifySelectionMode.set((p[0] & 1) ? SelectionModifyMode::contract : SelectionModifyMode::expand);
            d.modifySelectionRadius.set(1 + p[1] % 3);
            d.modifySelectionApplyAtBounds.set((p[2] & 1) != 0);
            confirmModifySelection(session);
            return;
        }
        case Kind::strokeSelection: {
            session.run(command::showStrokeSelectionDialog);
            DialogState& d = session.dialogs();
            d.strokeRadius.set(1 + p[0] % 3);
            d.strokeLocation.set((p[1] & 1) ? StrokeLocation::inside : StrokeLocation::outside);
            confirmStrokeSelection(session);
            return;
        }
        case Kind::invertColors:
            session.run(command::invertColors);
            return;
        case Kind::trim:
            session.run(command::trimContent);
            return;
        case Kind::copyMergedPasted:
            session.run(command::copyMerged);
            e.settle();
            if (p[0] % 3 == 0)
                selection::paste(session);
            else if (p[0] % 3 == 1)
                session.run(command::pasteInPlace);
            else
                e.layers->pasteAsNewLayer();
            return;
        default:
            return;
        }
    }

    // The Artwork menu's colour commands, by their cards.
    void performColourStep(const Step& s, const Reading&)
    {
        EditorSession& session = *editor_.session;
        const auto& p = s.p;
        switch (s.kind) {
        case Kind::quantize: {
            session.run(command::applyQuantize);
            DialogState& d = session.dialogs();
            d.quantizeMaxColors.set(2 + p[0] % 15);
            d.quantizeAlgorithm.set(quantizeAlgorithms[p[1] % 4]);
            d.quantizeDither.set(quantizeDithers[p[2] % 4]);
            confirmQuantize(session);
            return;
        }
        case Kind::colorModeDithered:
            convertColorMode(session, ColorMode::indexed, std::nullopt, colorModeDithers[p[0] % 3]);
            return;
        case Kind::indexShift: {
            session.run(command::applyIndexShift);
            DialogState& d = session.dialogs();
            LayerEffect effect = d.menuEffectDraft();
            effect.indexShiftAmount = p[0] % 5 - 2;
            d.menuEffectDraft.set(effect);
            d.menuEffectApplyAsRaster.set((p[1] & 1) != 0);
            applyMenuEffect(session);
            return;
        }
        case Kind::normalMap:
            session.run(command::applyNormalMap);
            return;
        case Kind::menuEffectCard: {
            // The menu item opens the card; a value set, then Apply (as
            // an effect or baked as raster) or Cancel.
            session.run(menuEffectCards[p[0] % 8]);
            DialogState& d = session.dialogs();
            if (!d.showMenuEffectDialog()) return;
            LayerEffect effect = d.menuEffectDraft();
            tweakEffect(effect, p[2]);
            d.menuEffectDraft.set(effect);
            d.menuEffectApplyAsRaster.set((p[1] & 1) != 0);
            if (p[1] & 2) {
                d.showMenuEffectDialog.set(false);
                return;
            }
            applyMenuEffect(session);
            return;
        }
        default:
            return;
        }
    }

    // Every opaque pixel of the active frame's cels, on the canvas, by layer.
    std::map<std::tuple<std::string, std::int64_t, std::int64_t>, std::uint32_t> framePixels() const
    {
        std::map<std::tuple<std::string, std::int64_t, std::int64_t>, std::uint32_t> out;
        const Artwork& a = editor_.session->document().shownArtwork();
        if (a.activeFrameIndex < 0 || a.activeFrameIndex >= int(a.frames.size())) return out;
        for (const auto& [layer, cel] : a.frames[std::size_t(a.activeFrameIndex)].traces)
            for (int y = 0; y < cel.image.height(); ++y)
                for (int x = 0; x < cel.image.width(); ++x)
                    if (const std::uint32_t v = cel.image.pixel(x, y); v >> 24)
                        out[{layer.toString(), std::int64_t(cel.position.x) + x, std::int64_t(cel.position.y) + y}] = v;
        return out;
    }

    // A scale handle of the Transform box taken by an amount (past the
    // opposite edge as often as not), with the lock on or off, then Apply
    // (Return) or Cancel. Applied, the piece lands on the canvas (some of
    // its pixels are there) or the picture is the one before the transform;
    // undo gives back the picture before the transform exactly, redo the
    // applied one.
    void dragTransformEdge(const Step& s)
    {
        Editor& e = editor_;
        ToolManager& t = e.tools();
        // A transform left pending lands first, as a tool switch lands it.
        if (t.transformTool.isActive()) e.switchTool();
        const Mark from = mark();
        const Snapshot before = snapshotOf(art());
        const bool locked = t.transformProportionalScale();
        t.transformProportionalScale.set((s.p[2] & 1) != 0);
        struct Restore {
            ToolManager& tools;
            bool locked;
            ~Restore() { tools.transformProportionalScale.set(locked); }
        } restore {t, locked};
        // Its own key: choosing the tool again, or settling the history,
        // would land the piece before the drag.
        e.center.post(std::string(command::activateTransformTool));
        TransformTool& tool = t.transformTool;
        if (!tool.isActive()) return;
        const auto lifted = framePixels();
        const Rect box = tool.shownBox();
        const BoundingHandle handle = edgeHandles[s.p[0] % 8];
        const double x = handle == BoundingHandle::topLeft || handle == BoundingHandle::left
                || handle == BoundingHandle::bottomLeft
            ? box.minX()
            : handle == BoundingHandle::top || handle == BoundingHandle::bottom ? box.origin.x + box.size.width / 2
                                                                                : box.maxX();
        const double y
            = handle == BoundingHandle::topLeft || handle == BoundingHandle::top || handle == BoundingHandle::topRight
            ? box.minY()
            : handle == BoundingHandle::left || handle == BoundingHandle::right ? box.origin.y + box.size.height / 2
                                                                                : box.maxY();
        const double x0 = x + tool.tracePosition.x, y0 = y + tool.tracePosition.y;
        e.dragZoomed(tool, x0, y0, x0 + edgeDragX(s.p), y0 + edgeDragY(s.p), transformZoom);
        // Only Apply or Cancel ends it: nothing the drag let run (the
        // timeline following the cel the tool took) lands it.
        if (!tool.isActive()) return fail(6, "the transform landed during the drag, before Apply or Cancel");
        // The piece as the canvas shows it, on the canvas. A reference
        // layer's picture is resampled into a new one at a place between
        // pixels, as the canvas draws it: its pixels are not where a pixel
        // layer's land, and only its undo and redo are held below.
        const int transformed = t.activeLayerIndex();
        const bool reference = transformed >= 0 && std::size_t(transformed) < art().layers.size()
            && art().layers[std::size_t(transformed)].isReference;
        std::set<std::tuple<std::int64_t, std::int64_t, std::uint32_t>> shown;
        if (const auto piece = reference ? std::nullopt : tool.previewPiece())
            for (int py = 0; py < piece->image.height; ++py)
                for (int px = 0; px < piece->image.width; ++px)
                    if (const auto c = piece->image.pixel(px, py); c[3])
                        shown.insert({std::int64_t(tool.tracePosition.x) + piece->left + px,
                            std::int64_t(tool.tracePosition.y) + piece->top + py,
                            PixelColor {c[0], c[1], c[2], c[3]}.packed()});
        // The piece's box on the canvas, where Apply lands it.
        const Rect pieceBox = tool.shownBox();
        const std::int64_t boxLeft = std::int64_t(std::floor(pieceBox.minX() + tool.tracePosition.x));
        const std::int64_t boxTop = std::int64_t(std::floor(pieceBox.minY() + tool.tracePosition.y));
        const std::int64_t boxRight = std::int64_t(std::ceil(pieceBox.maxX() + tool.tracePosition.x));
        const std::int64_t boxBottom = std::int64_t(std::ceil(pieceBox.maxY() + tool.tracePosition.y));
        const std::string transformedLayer = transformed >= 0 && std::size_t(transformed) < art().layers.size()
            ? art().layers[std::size_t(transformed)].id.toString()
            : std::string();
        if (s.p[2] & 2) {
            e.center.post(std::string(command::cancelTransformIfActive));
        } else {
            CanvasKeyEvent key;
            key.keyCode = keyCode::returnKey;
            e.input->keyDown(key);
        }
        e.settle();
        // Return refused (memory running out, or a card on the canvas that
        // takes the key): the piece stays pending for the steps after, or a
        // person lands it by choosing another tool.
        if (tool.isActive() && s.allocationFault && options_.allocationFaults) return;
        if (tool.isActive()) e.switchTool();
        if (tool.isActive()) return fail(6, "the transform is still pending after " + lines_.back());
        // Nothing recorded: held to the picture before by the step's own check.
        if (appendedSince(from) == 0 || allTakenBack(from)) return;
        // Applied, the piece is where the canvas showed it (or, shown
        // nowhere on the canvas, somewhere off it): some of it is left.
        const auto applied = framePixels();
        std::set<std::tuple<std::int64_t, std::int64_t, std::uint32_t>> landed;
        for (const auto& [at, v] : applied) landed.insert({std::get<1>(at), std::get<2>(at), v});
        for (const auto& pixel : shown)
            if (!landed.count(pixel))
                return fail(6,
                    "Apply left out a pixel of the piece the canvas showed, at "
                        + pt(int(std::get<0>(pixel)), int(std::get<1>(pixel))));
        const Snapshot after = snapshotOf(art());
        // Landed off the canvas over pixels of its own colours (a cel grown
        // to hold it, or one that already reached there), the piece leaves
        // the frame's pixels as they were lifted: what the layer holds in
        // its box off the canvas tells it landed.
        const auto heldOffTheCanvas = [&] {
            for (const auto& [at, v] : applied) {
                const auto& [layer, x, y] = at;
                if (layer != transformedLayer || (x >= 0 && y >= 0 && x < art().width && y < art().height)) continue;
                if (x >= boxLeft && x < boxRight && y >= boxTop && y < boxBottom) return true;
            }
            return false;
        };
        if (!reference && shown.empty() && applied == lifted && !heldOffTheCanvas())
            return fail(6, "Apply recorded a step that left nothing of the piece: the lifted pixels are gone");
        // The step's undo and redo are held with memory back, as every
        // step's are: a failing allocation of the step's own is spent, and
        // one left would only refuse the undo (the document kept as it is).
        allocationFaults::failFrom(0);
        allocationFaults::failNth(0);
        if (foldedIntoAnEarlierStep(from)) return;
        e.session->shell().undo();
        e.settle();
        if (const std::string d = differs(snapshotOf(art()), before, Held::acrossUndo); !d.empty())
            return fail(1, "undo of the transform: " + d);
        e.session->shell().redo();
        e.settle();
        if (const std::string d = differs(snapshotOf(art()), after, Held::acrossUndo); !d.empty())
            return fail(1, "redo of the transform: " + d);
    }

    // A reopened history walked through the live states: the live position
    // of each restored step.
    struct Walked {
        std::vector<std::int64_t> livePositions;
    };

    // Rules 3 and 4: saved with its history and opened again, the document
    // is the live one, and its history undoes through the live states. A
    // step's parameters may then damage the saved history (a bit flipped or
    // a byte changed where they say) or give it to another document (the
    // same layers and frames, one pixel other): reopened, the history comes
    // back exactly, or is refused or cut where it is damaged, with its note,
    // and what comes back still undoes through the live states.
    void saveAndReopen(const std::array<std::uint8_t, 4>* damage = nullptr, bool goesOn = false)
    {
        const fs::path file = editor_.home.root / "sequence.frn";
        const std::int64_t live = index();
        const Snapshot now = snapshotOf(art());
        // Every step the editor records is kept with the file, or passed
        // over when it changes nothing a kept step replays onto: none stops
        // the saved history.
        std::string notKept;
        for (const std::string& name : HistoryRestore::stepsNotKept(editor_.history()))
            notKept += (notKept.empty() ? "\"" : ", \"") + name + "\"";
        if (!notKept.empty() && !foldedWithoutMemory_) return fail(4, "not kept with the file: " + notKept);
        const HistoryRestore::KeptSteps keptRun = HistoryRestore::keptSteps(editor_.history());
        // The note names those and what a history read back from its file
        // left out before.
        std::string names;
        for (const std::string& name : keptRun.notKept) names += (names.empty() ? "\"" : ", \"") + name + "\"";
        std::int64_t keptLive = keptRun.currentIndex;
        std::int64_t cut = 0;
        // A limit lowered since the last step: the reopened history holds the
        // newest kept steps it holds that reach the position.
        if (const auto count = std::int64_t(keptRun.entries.size()); count > limit()) {
            cut = std::min(count - limit(), keptLive);
            keptLive -= cut;
            talliedTotal(&Tally::reopenedPastTheLimit);
        }
        if (!editor_.history().baseSnapshots().empty()) talliedTotal(&Tally::reopenedWithSnapshots);
        try {
            editor_.session->document().writeAs(file);
        } catch (const std::exception& e) {
            return fail(3, std::string("the save failed: ") + e.what());
        }
        const auto reopened = reopen(file, "");
        if (!reopened) return;
        const Snapshot opened = snapshotOf(reopened->shownArtwork());
        if (const std::string d = differs(filed(opened, options_.known), filed(now, options_.known)); !d.empty()) return fail(3, "reopened: " + d);
        if (tallying && !now.slices.empty()) ++tallying->reopenedWithSlices;
        if (opened.counters != now.counters)
            return fail(3, "reopened with the name counters " + opened.counters + ", saved " + now.counters);
        HistoryManager& history = reopened->historyManager();
        const std::int64_t kept = history.currentIndex();
        if (kept != keptLive)
            return fail(4,
                "the reopened history holds " + std::to_string(kept) + " steps of the " + std::to_string(keptLive)
                    + " kept of " + std::to_string(live));
        // Pruned as live, and the steps before those that came back; each
        // folded step as it was saved.
        const std::int64_t reopenedSteps
            = editor_.history().totalPrunedCount() + keptRun.from + cut + std::int64_t(history.entries().size());
        if (!prunedCountHolds(reopenedSteps, &history, "reopened: ")) return;
        for (std::size_t i = 0; i < history.entries().size() && cut + std::int64_t(i) < std::ssize(keptRun.entries);
             ++i) {
            const SerializableHistoryEntry& saved = keptRun.entries[std::size_t(cut) + i];
            if (history.entries()[i].folded != saved.folded || history.entries()[i].actionName != saved.actionName)
                return fail(4,
                    "reopened, step " + std::to_string(i) + " is \"" + history.entries()[i].actionName + "\", saved \""
                        + saved.actionName + "\"");
        }
        // The note names what the live history could not keep, and only that.
        std::string noted;
        for (const std::string& name : history.leftOutSteps())
            noted += (noted.empty() ? "\"" : ", \"") + name + "\"";
        if (noted != names) return fail(4, "the reopened history has a note: " + (noted.empty() ? "none" : noted));
        Walked walked;
        if (!undoesThroughLiveStates(*reopened, live, false, "reopened", false, &walked)) return;
        if (damage && (*damage)[0] % 4 != 0)
            reopenDamaged(file, now, live, keptLive, history.entryCount(), !keptRun.entries.empty(), *damage);
        if (!fault_ && goesOn) goOnInTheFile(file, walked);
    }

    // The sequence goes on in the document read back from its file, as a
    // person goes on after opening it again (its pixels lazy, as tiles; its
    // history the saved one). Its states are the live ones at the positions
    // its restored steps had (but for the selection, which the file does
    // not hold): held to those, not to what the reopened document shows.
    // Not with an edit pending, which the file does not hold.
    void goOnInTheFile(const fs::path& file, const Walked& walked)
    {
        if (editor_.tools().transformTool.isActive() || editor_.tools().moveTool.isFloating()) return;
        try {
            editor_.reopen(file);
        } catch (const std::exception& e) {
            return fail(3, std::string("the saved file did not open to go on: ") + e.what());
        }
        // The new tab's tools have their own colours: set here, they would
        // be steps of their own.
        editor_.settle();
        HistoryManager& history = editor_.history();
        const std::int64_t count = history.entryCount();
        if (std::int64_t(walked.livePositions.size()) != count)
            return fail(4, "the reopened file's history is not the one walked");
        std::vector<std::optional<Snapshot>> next(std::size_t(count) + 1);
        for (std::int64_t i = 0; i <= count; ++i) {
            // The state at i: after restored step i - 1, or before the first.
            const std::int64_t p = i == 0 ? walked.livePositions.empty() ? -1 : walked.livePositions[0]
                                          : walked.livePositions[std::size_t(i - 1)] + 1;
            const auto* want = p >= 0 ? stateAt(p) : nullptr;
            if (!want) continue;
            Snapshot state = **want;
            state.selection = unknownSelection;
            next[std::size_t(i)] = std::move(state);
        }
        // Where it stands, the document is the one saved (held to rule 3).
        const std::int64_t at = index();
        if (at < 0 || at > count) return fail(4, "the reopened file stands at step " + std::to_string(at));
        next[std::size_t(at)] = snapshotOf(art());
        next[std::size_t(at)]->selection = unknownSelection;
        if (!options_.known.redoTailCelIds)
            for (std::int64_t i = at + 1; i <= count; ++i) next[std::size_t(i)].reset();
        states_ = std::move(next);
        reopenedInFile_ = true;
        talliedTotal(&Tally::reopenedAndEdited);
    }

    std::shared_ptr<DocumentState> reopen(const fs::path& file, const std::string& what)
    {
        auto reopened = std::make_shared<DocumentState>(editor_.documentEnvironment());
        try {
            reopened->load(file);
        } catch (const std::exception& e) {
            fail(3, "the saved file did not open" + what + ": " + e.what());
            return nullptr;
        }
        editor_.scheduler.advance(0);
        return reopened;
    }

    // Each restored step is a step of the live history (its saved twin
    // keeps the live step's id; steps passed over are not restored):
    // undoing it gives what the live history had before that step, redoing
    // it what it had after, structure, names and settings too. Of a damaged
    // history a step may come back rebuilt under a damaged id: it is no
    // live step to hold it to, and the steps beyond it are held all the same.
    bool undoesThroughLiveStates(DocumentState& reopened, std::int64_t live, bool damaged, const std::string& what,
        bool fromDamagedFile = false, Walked* walked = nullptr)
    {
        HistoryManager& history = reopened.historyManager();
        const std::int64_t kept = history.currentIndex();
        const std::int64_t restored = history.entryCount();
        // A step by the id its saved twin keeps: a restored step has an
        // entry id of its own (the document read back from its file).
        std::vector<Uuid> liveIds;
        const auto& liveTwins = editor_.history().serializablePayloads();
        for (std::size_t i = 0; i < editor_.history().entries().size(); ++i)
            liveIds.push_back(i < liveTwins.size() && liveTwins[i] ? liveTwins[i]->id
                                                                  : editor_.history().entries()[i].id);
        const auto idPosition = [&](std::int64_t restoredIndex) -> std::int64_t {
            const auto& twins = history.serializablePayloads();
            if (restoredIndex < 0 || std::size_t(restoredIndex) >= twins.size() || !twins[std::size_t(restoredIndex)])
                return -1;
            const auto found = std::find(liveIds.begin(), liveIds.end(), twins[std::size_t(restoredIndex)]->id);
            return found == liveIds.end() || found - liveIds.begin() >= live ? -1 : found - liveIds.begin();
        };
        // A damaged record rebuilt keeps the id its damaged bytes give: it is
        // the live step between its neighbours, beside the steps passed over
        // there (changing nothing the file holds, they are not restored).
        // The first restored step has no neighbour before it: the restored
        // steps end the live history, so it is the last live step before its
        // neighbour after it.
        const auto livePosition = [&](std::int64_t restoredIndex) -> std::int64_t {
            const std::int64_t p = idPosition(restoredIndex);
            if (p >= 0 || !fromDamagedFile) return p;
            const std::int64_t before = restoredIndex == 0 ? -1 : idPosition(restoredIndex - 1);
            const std::int64_t after = restoredIndex + 1 >= kept ? live : idPosition(restoredIndex + 1);
            if ((restoredIndex > 0 && before < 0) || after < 0) return -1;
            const auto& entries = editor_.history().entries();
            const auto& twins = editor_.history().serializablePayloads();
            std::int64_t between = -1;
            for (std::int64_t q = before + 1; q < after; ++q) {
                const std::size_t at = std::size_t(q);
                const auto* twin = at < twins.size() && twins[at] ? &*twins[at] : nullptr;
                if (HistoryRestore::keepingOf(&entries[at], twin) == HistoryRestore::Keeping::passedOver) continue;
                if (between >= 0 && restoredIndex > 0) return -1;
                between = q;
            }
            return between;
        };
        // The file holds no selection: the reopened history is held to the
        // live selections from where it first has the live one, walked back
        // to its start, on (each kept step then gives back the selection of
        // the live step).
        bool selectionFollows = false;
        bool idsInOrder = fromDamagedFile;
        const auto check = [&](std::int64_t livePos, const std::string& step) {
            if (const auto* want = stateAt(livePos)) {
                const Snapshot got = snapshotOf(reopened.shownArtwork());
                if (const std::string d = idsInOrder
                        ? differs(celIdsInOrder(filed(got, options_.known)), celIdsInOrder(filed(**want, options_.known)),
                            Held::acrossUndo)
                        : differs(filed(got, options_.known), filed(**want, options_.known), Held::acrossUndo);
                    !d.empty())
                    return fail(4, what + ", " + step + ": " + d), false;
                if (selectionFollows && got.selection != (*want)->selection)
                    return fail(4,
                               what + ", " + step + ": selection: got " + got.selection + ", want "
                                   + (*want)->selection),
                           false;
            }
            return true;
        };
        const auto name = [&](std::int64_t p) {
            return p < 0 ? std::string("?") : editor_.history().entries()[std::size_t(p)].actionName;
        };
        for (std::int64_t k = kept - 1; k >= 0; --k) {
            const std::int64_t p = livePosition(k);
            if (p < 0 && !damaged)
                return fail(4, what + ": restored step " + std::to_string(k) + " is no step of the live history"),
                       false;
            if (!guarded([&] { history.undo(); })) return false;
            if (p >= 0
                && !check(p,
                    "undone " + std::to_string(kept - k) + " of " + std::to_string(kept) + " kept steps (\"" + name(p)
                        + "\")"))
                return false;
        }
        // A record rebuilt from a damaged file replays from a base snapshot,
        // which holds no selection, under the id its bytes give and with no
        // note (nothing is left out): the selection is held in undamaged
        // files only.
        if (kept > 0 && !fromDamagedFile)
            if (const std::int64_t p = livePosition(0); p >= 0)
                if (const auto* start = stateAt(p))
                    selectionFollows = snapshotOf(reopened.shownArtwork()).selection == (*start)->selection;
        for (std::int64_t k = 0; k < kept; ++k) {
            const std::int64_t p = livePosition(k);
            if (!guarded([&] { history.redo(); })) return false;
            if (p >= 0
                && !check(p + 1,
                    "redone to " + std::to_string(k + 1) + " of " + std::to_string(kept) + " kept steps (\"" + name(p)
                        + "\")"))
                return false;
        }
        if (tallying) countReopened(history, kept);
        if (!walked) return true;
        // The saved redo tail: each step redone gives the live state after
        // it, and undone back, the state before.
        const auto tailPosition = [&](std::int64_t restoredIndex) -> std::int64_t {
            const auto& twins = history.serializablePayloads();
            if (std::size_t(restoredIndex) >= twins.size() || !twins[std::size_t(restoredIndex)]) return -1;
            const auto found = std::find(liveIds.begin(), liveIds.end(), twins[std::size_t(restoredIndex)]->id);
            return found == liveIds.end() || found - liveIds.begin() < live ? -1 : found - liveIds.begin();
        };
        walked->livePositions.clear();
        for (std::int64_t k = 0; k < restored; ++k) {
            const std::int64_t p = k < kept ? livePosition(k) : tailPosition(k);
            if (p < 0) return fail(4, what + ": restored step " + std::to_string(k) + " is no step of the live history"), false;
            walked->livePositions.push_back(p);
        }
        idsInOrder = !options_.known.redoTailCelIds;
        for (std::int64_t k = kept; k < restored; ++k) {
            const std::int64_t p = walked->livePositions[std::size_t(k)];
            if (!guarded([&] { history.redo(); })) return false;
            if (!check(p + 1, "redone to " + std::to_string(k + 1) + " of the saved redo tail (\"" + name(p) + "\")"))
                return false;
        }
        for (std::int64_t k = restored - 1; k >= kept; --k) {
            const std::int64_t p = walked->livePositions[std::size_t(k)];
            if (!guarded([&] { history.undo(); })) return false;
            if (!check(p, "undone to " + std::to_string(k) + " of the saved redo tail (\"" + name(p) + "\")")) return false;
        }
        return true;
    }

    static void countReopened(const HistoryManager& history, std::int64_t walked)
    {
        const auto& twins = history.serializablePayloads();
        for (std::size_t k = 0; k < twins.size() && std::int64_t(k) < walked; ++k) {
            if (!twins[k]) continue;
            const HistoryPayload& payload = twins[k]->payload;
            if (payload.celGrowth()) ++tallying->reopenedGrownCels;
            if (const auto* c = payload.get<HistoryPayload::FullBuffer>(); c && c->frameIndex)
                ++tallying->reopenedWholeCels;
            if (const auto* c = payload.get<HistoryPayload::Offset>(); c && c->frameIndex) ++tallying->reopenedOffsets;
        }
    }

    void reopenDamaged(const fs::path& file, const Snapshot& now, std::int64_t live, std::int64_t keptLive,
        std::int64_t restoredCount, bool stepsSaved, const std::array<std::uint8_t, 4>& p)
    {
        const fs::path saved = HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(file));
        std::error_code error;
        if (!fs::is_regular_file(saved, error)) return;
        const Bytes whole = readFileBytes(saved);
        if (whole.empty()) return;
        const int mode = p[0] % 4;
        fs::path opened = file;
        if (mode == 3) {
            // Another document with this one's layers and frames, its first
            // picture one pixel other, given this one's saved history.
            Artwork other = editor_.session->document().document().artwork;
            PixelBuffer* picture = nullptr;
            for (Frame& frame : other.frames)
                for (auto& [id, cel] : frame.traces)
                    if (!picture && cel.image.width() > 0 && cel.image.height() > 0) picture = &cel.image;
            if (!picture) return;
            picture->writePixel(0, 0, PixelColor::fromPacked(picture->pixel(0, 0) ^ 0x01000000u));
            picture->advanceGeneration();
            opened = editor_.home.root / "other.frn";
            writeFileAtomically(opened, ArtworkFileCodec::standard().encode(other));
            writeFileAtomically(HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(opened)), whole);
        } else {
            Bytes damaged = whole;
            const std::size_t at = ((std::size_t(p[1]) << 8 | p[2]) * damaged.size()) >> 16;
            if (mode == 1)
                damaged[at] ^= std::uint8_t(1u << (p[3] % 8));
            else
                damaged[at] = damaged[at] == p[3] ? std::uint8_t(p[3] + 1) : p[3];
            writeFileAtomically(saved, damaged);
        }
        const std::string what = mode == 3 ? ", given to another document" : ", its saved history damaged";
        const auto reopened = reopen(opened, what);
        // The history file as saved again, for what follows.
        if (mode != 3) writeFileAtomically(saved, whole);
        if (!reopened) return;
        if (mode != 3)
            if (const std::string d = differs(filed(snapshotOf(reopened->shownArtwork()), options_.known), filed(now, options_.known)); !d.empty())
                return fail(3, "reopened" + what + ": " + d);
        HistoryManager& history = reopened->historyManager();
        if (reopened->isDirty()) return fail(4, "reopened" + what + ", the document has changes to save");
        const bool noted = !history.leftOutSteps().empty();
        if (mode == 3) {
            // A saved history of no steps (only what it could not keep) has
            // nothing to refuse, and nothing to say of this other document.
            if ((stepsSaved && !noted) || history.entryCount() != 0)
                return fail(4,
                    "reopened" + what + ", " + std::to_string(history.entryCount()) + " steps came back"
                        + (noted ? "" : " and no note says why"));
            if (tallying) ++tallying->foreignReopensRefused;
            return;
        }
        if (tallying) ++(noted ? tallying->damagedReopensNoted : tallying->damagedReopensWhole);
        if (!noted && (history.entryCount() != restoredCount || history.currentIndex() != keptLive))
            return fail(4,
                "reopened" + what + ", " + std::to_string(history.currentIndex()) + " of "
                    + std::to_string(history.entryCount()) + " steps came back and no note says why");
        undoesThroughLiveStates(*reopened, live, noted, "reopened" + what, true);
    }
    // Rule 1: undo of every step gives each earlier state, back to the
    // start; redo gives each later one.
    void walkBackAndForth()
    {
        const std::int64_t top = index();
        for (std::int64_t i = top - 1; i >= 0; --i) {
            if (!guarded([&] {
                    editor_.session->shell().undo();
                    editor_.settle();
                }))
                return;
            if (index() != i)
                return fail(1, "undo stopped at " + std::to_string(index()) + ", not " + std::to_string(i));
            if (const auto* want = stateAt(i))
                if (const std::string d = differs(snapshotOf(art()), **want, Held::acrossUndo); !d.empty())
                    return fail(1, "undone to step " + std::to_string(i) + ": " + d);
        }
        for (std::int64_t i = 1; i <= top; ++i) {
            if (!guarded([&] {
                    editor_.session->shell().redo();
                    editor_.settle();
                }))
                return;
            if (index() != i)
                return fail(1, "redo stopped at " + std::to_string(index()) + ", not " + std::to_string(i));
            if (const auto* want = stateAt(i))
                if (const std::string d = differs(snapshotOf(art()), **want, Held::acrossUndo); !d.empty())
                    return fail(1, "redone to step " + std::to_string(i) + ": " + d);
        }
    }

    const Bytes& input_;
    Options options_;
    Header header_;
    std::optional<std::uint64_t> lowered_;
    Editor editor_;
    std::vector<std::optional<Snapshot>> states_;
    bool foldedWithoutMemory_ = false;
    // The sequence went on in a document read back from its file.
    bool reopenedInFile_ = false;
    std::optional<Fault> fault_;
    int step_ = -1;
    std::vector<std::string> lines_;
};

} // namespace

std::optional<Fault> play(const Bytes& input, const Options& options)
{
    tallying = options.tally;
    if (tallying) {
        ++tallying->sequences;
        tallying->steps += stepCount(input);
    }
    Player player(input, options);
    std::optional<Fault> fault = player.run();
    tallying = nullptr;
    return fault;
}

std::vector<std::string> stepKindNames()
{
    return {kindNames.begin(), kindNames.end()};
}

std::vector<std::string> idleKinds(const Tally& tally)
{
    std::vector<std::string> idle;
    for (const std::string& name : stepKindNames()) {
        const auto it = tally.kinds.find(name);
        // A kind whose steps are refused, as they should be, does its part.
        if (it == tally.kinds.end() || (it->second.did == 0 && it->second.refused == 0)) idle.push_back(name);
    }
    return idle;
}

std::string describeTally(const Tally& tally)
{
    const auto n = [](std::uint64_t v) { return std::to_string(v); };
    std::string text = "tally: " + n(tally.sequences) + " sequences, " + n(tally.steps) + " steps, " + n(tally.checks)
        + " checks; reopened and walked: " + n(tally.reopenedGrownCels) + " grown cels, "
        + n(tally.reopenedWholeCels) + " whole cels, " + n(tally.reopenedOffsets) + " offsets; "
        + n(tally.reopenedWithSlices) + " reopened with slices; damaged histories reopened: "
        + n(tally.damagedReopensWhole) + " whole, " + n(tally.damagedReopensNoted) + " with a note; "
        + n(tally.foreignReopensRefused) + " given to another document, refused\n";
    text += "  history settings " + n(tally.settingsSteps) + ", pruned " + n(tally.prunedSteps) + ", folded "
        + n(tally.foldedSteps) + ", reopened with snapshots " + n(tally.reopenedWithSnapshots) + ", past the limit "
        + n(tally.reopenedPastTheLimit) + ", pruned counts held with folds " + n(tally.prunedCountsWithFolds)
        + "; edited after reopening " + n(tally.reopenedAndEdited) + "\n";
    for (const auto& [name, kind] : tally.kinds) {
        text += "  " + name + ": played " + n(kind.played) + ", did something " + n(kind.did) + ", recorded "
            + n(kind.recorded) + ", refused " + n(kind.refused);
        std::string met;
        for (const auto& [condition, m] : kind.met)
            met += (met.empty() ? "" : ", ") + condition + " " + n(m.played) + " (did " + n(m.did) + ")";
        if (!met.empty()) text += "; with " + met;
        text += "\n";
    }
    std::string idle;
    for (const std::string& name : idleKinds(tally)) {
        const auto it = tally.kinds.find(name);
        idle += (idle.empty() ? "" : ", ") + name + (it == tally.kinds.end() ? " (never played)" : "");
    }
    text += "kinds that never did anything: " + (idle.empty() ? std::string("none") : idle) + "\n";
    return text;
}

// One count a line: "total NAME N", "kind NAME PLAYED DID RECORDED REFUSED",
// "met KIND PLAYED DID CONDITION" (the condition last: it holds spaces).
std::string writeTally(const Tally& tally)
{
    const auto n = [](std::uint64_t v) { return std::to_string(v); };
    std::string text;
    const std::vector<std::pair<const char*, std::uint64_t>> totals {{"sequences", tally.sequences},
        {"steps", tally.steps}, {"checks", tally.checks}, {"reopenedGrownCels", tally.reopenedGrownCels},
        {"reopenedWholeCels", tally.reopenedWholeCels}, {"reopenedOffsets", tally.reopenedOffsets},
        {"reopenedWithSlices", tally.reopenedWithSlices}, {"damagedReopensWhole", tally.damagedReopensWhole},
        {"damagedReopensNoted", tally.damagedReopensNoted}, {"foreignReopensRefused", tally.foreignReopensRefused},
        {"settingsSteps", tally.settingsSteps}, {"prunedSteps", tally.prunedSteps}, {"foldedSteps", tally.foldedSteps},
        {"reopenedWithSnapshots", tally.reopenedWithSnapshots}, {"reopenedPastTheLimit", tally.reopenedPastTheLimit},
        {"reopenedAndEdited", tally.reopenedAndEdited}, {"prunedCountsWithFolds", tally.prunedCountsWithFolds}};
    for (const auto& [name, value] : totals) text += std::string("total ") + name + " " + n(value) + "\n";
    for (const auto& [name, kind] : tally.kinds) {
        text += "kind " + name + " " + n(kind.played) + " " + n(kind.did) + " " + n(kind.recorded) + " "
            + n(kind.refused) + "\n";
        for (const auto& [condition, m] : kind.met)
            text += "met " + name + " " + n(m.played) + " " + n(m.did) + " " + condition + "\n";
    }
    return text;
}

Tally readTally(const std::string& text)
{
    Tally tally;
    std::map<std::string, std::uint64_t*> totals {{"sequences", &tally.sequences}, {"steps", &tally.steps},
        {"checks", &tally.checks}, {"reopenedGrownCels", &tally.reopenedGrownCels},
        {"reopenedWholeCels", &tally.reopenedWholeCels}, {"reopenedOffsets", &tally.reopenedOffsets},
        {"reopenedWithSlices", &tally.reopenedWithSlices}, {"damagedReopensWhole", &tally.damagedReopensWhole},
        {"damagedReopensNoted", &tally.damagedReopensNoted}, {"foreignReopensRefused", &tally.foreignReopensRefused},
        {"settingsSteps", &tally.settingsSteps}, {"prunedSteps", &tally.prunedSteps},
        {"foldedSteps", &tally.foldedSteps}, {"reopenedWithSnapshots", &tally.reopenedWithSnapshots},
        {"reopenedPastTheLimit", &tally.reopenedPastTheLimit}, {"reopenedAndEdited", &tally.reopenedAndEdited},
        {"prunedCountsWithFolds", &tally.prunedCountsWithFolds}};
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string what, name;
        in >> what >> name;
        if (what == "total" && totals.count(name)) {
            in >> *totals[name];
        } else if (what == "kind") {
            Tally::Kind& kind = tally.kinds[name];
            in >> kind.played >> kind.did >> kind.recorded >> kind.refused;
        } else if (what == "met") {
            Tally::Kind::Met m;
            std::string condition;
            in >> m.played >> m.did;
            std::getline(in >> std::ws, condition);
            tally.kinds[name].met[condition] = m;
        }
    }
    return tally;
}

void addTally(Tally& into, const Tally& from)
{
    into.sequences += from.sequences;
    into.steps += from.steps;
    into.checks += from.checks;
    into.reopenedGrownCels += from.reopenedGrownCels;
    into.reopenedWholeCels += from.reopenedWholeCels;
    into.reopenedOffsets += from.reopenedOffsets;
    into.reopenedWithSlices += from.reopenedWithSlices;
    into.damagedReopensWhole += from.damagedReopensWhole;
    into.damagedReopensNoted += from.damagedReopensNoted;
    into.foreignReopensRefused += from.foreignReopensRefused;
    into.settingsSteps += from.settingsSteps;
    into.prunedSteps += from.prunedSteps;
    into.foldedSteps += from.foldedSteps;
    into.reopenedWithSnapshots += from.reopenedWithSnapshots;
    into.reopenedPastTheLimit += from.reopenedPastTheLimit;
    into.reopenedAndEdited += from.reopenedAndEdited;
    into.prunedCountsWithFolds += from.prunedCountsWithFolds;
    for (const auto& [name, kind] : from.kinds) {
        Tally::Kind& k = into.kinds[name];
        k.played += kind.played;
        k.did += kind.did;
        k.recorded += kind.recorded;
        k.refused += kind.refused;
        for (const auto& [condition, m] : kind.met) {
            k.met[condition].played += m.played;
            k.met[condition].did += m.did;
        }
    }
}

std::vector<std::string> describe(const Bytes& input, const Options& options)
{
    const Header h = headerOf(input);
    std::vector<std::string> lines;
    lines.push_back("start: " + std::to_string(h.width) + " x " + std::to_string(h.height) + ", "
        + std::to_string(h.frames) + " frames, " + std::to_string(h.layers) + " layers"
        + ((h.flags & 0x3e) ? ", cels off the corner" : "")
        + ((h.flags & 1) && (h.b & 0x80) ? ", the file bound lowered" : "") + ((h.flags & 0x80) && h.frames > 1 ? ", linked cels" : "")
        + (startsWithTilemap(h) ? ", a tilemap layer" : "") + (startsWithText(h) ? ", a text layer" : ""));
    // The parameters are read against the document as the steps leave it,
    // so the steps are played to describe them (up to a fault).
    Player player(input, options);
    player.run();
    lines.insert(lines.end(), player.lines().begin(), player.lines().end());
    return lines;
}

std::string describeFault(const Bytes& input, const Fault& fault, const Options& options)
{
    std::string text = "rule " + std::to_string(fault.rule) + " broken "
        + (fault.step < 0 ? std::string("at the end") : "at step " + std::to_string(fault.step + 1)) + ": "
        + fault.message + "\n";
    for (const std::string& line : describe(input, options)) text += "  " + line + "\n";
    text += "  bytes:";
    for (const std::uint8_t b : input) text += " " + std::to_string(b);
    return text;
}

int kindByte(const std::string& name)
{
    for (std::size_t k = 0; k < kindNames.size(); ++k)
        if (name == kindNames[k]) return int(k);
    return -1;
}

Bytes randomSequence(std::uint64_t seed, int steps)
{
    std::mt19937_64 random(seed);
    Bytes bytes(headerSize + std::size_t(steps) * stepSize);
    for (std::uint8_t& b : bytes) b = std::uint8_t(random());
    for (int i = 0; i < steps; ++i) {
        std::uint8_t& kind = bytes[headerSize + std::size_t(i) * stepSize];
        // Undo and redo come often, so steps are undone and redone between others.
        const std::uint8_t roll = std::uint8_t(random() % 100);
        if (roll < 10) {
            kind = std::uint8_t(Kind::undo);
        } else if (roll < 16) {
            kind = std::uint8_t(Kind::redo);
        } else {
            // The kinds before the edge drag as they always were drawn, so
            // the seeds keep their sequences; the edge drag takes some rolls.
            const std::uint64_t drawnRoll = random();
            const auto drawn = std::uint8_t(drawnRoll % std::uint8_t(Kind::transformEdgeDragged));
            // The kinds after the slice edits, from the same roll: no roll
            // more, so the other steps of a seed stay as they were.
            constexpr auto newer = std::uint8_t(Kind::mergeDownOverMode) - std::uint8_t(Kind::lockLayer);
            auto drawnNewer = std::uint8_t(std::uint8_t(Kind::lockLayer) + drawnRoll / 64 % newer);
            // The kinds after it take rolls of their own likewise.
            constexpr auto later = std::uint8_t(Kind::editSlice) - std::uint8_t(Kind::addEffect);
            const auto drawnLater = std::uint8_t(std::uint8_t(Kind::addEffect) + random() % later);
            // The slice edits take two rolls of the kinds drawn before the
            // edge drag: every other step of a seed stays as it was.
            // An edit of a locked palette and a right-button stroke on a
            // text layer take one roll each of those likewise.
            // The newest kinds, from the same roll.
            constexpr auto newest = std::uint8_t(Kind::count) - std::uint8_t(Kind::groupSelectedRows);
            const auto drawnNewest = std::uint8_t(std::uint8_t(Kind::groupSelectedRows) + drawnRoll / 4096 % newest);
            kind = roll < 19 ? std::uint8_t(Kind::transformEdgeDragged)
                : roll < 27  ? drawnLater
                : roll < 29  ? std::uint8_t(Kind::editSlice)
                : roll == 29 ? std::uint8_t(Kind::lockedPaletteEdit)
                : roll == 30 ? std::uint8_t(Kind::rightStrokeOnTextLayer)
                : roll == 31 ? std::uint8_t(Kind::mergeDownOverMode)
                : roll == 32 ? std::uint8_t(Kind::importHistory)
                : roll < 45  ? drawnNewer
                : roll < 48  ? drawnNewest
                             : drawn;
        }
        // One step in twenty with large allocations failing.
        if (random() % 20 == 0) kind |= 0x80;
    }
    // The link commands and the commands that must keep a link's cels one
    // picture mostly take the layer the last link went on, so linked and
    // auto-linked cels meet Auto-Link, Link Traces, effects, an Align that
    // puts one apart, Rasterize Effects and Convert to Tilemap.
    std::optional<std::uint8_t> linkedLayer;
    int sinceLink = 0;
    for (int i = 0; i < steps; ++i) {
        std::uint8_t* step = &bytes[headerSize + std::size_t(i) * stepSize];
        const Kind kind = Kind((step[0] & 0x7f) % std::uint8_t(Kind::count));
        const bool links = kind == Kind::linkCels || kind == Kind::autoLink;
        const bool keeps = kind == Kind::rasterizeEffects || kind == Kind::convertToTilemap || kind == Kind::addEffect
            || kind == Kind::alignLinkedCel;
        if (linkedLayer && (links || keeps) && step[4] % 4 != 0) step[1] = *linkedLayer;
        if (links) linkedLayer = step[1];
        sinceLink = links ? 0 : sinceLink + 1;
        // Soon after a link, now and then one of its cels is put apart.
        if (linkedLayer && sinceLink <= 4 && !keeps && step[4] % 8 == 1 && kind != Kind::undo && kind != Kind::redo) {
            step[0] = std::uint8_t(Kind::alignLinkedCel) | (step[0] & 0x80);
            step[1] = *linkedLayer;
        }
    }
    // The effect commands mostly take the layer the last effect went on, so
    // they find an effect there to work on.
    std::optional<std::uint8_t> effected;
    for (int i = 0; i < steps; ++i) {
        std::uint8_t* step = &bytes[headerSize + std::size_t(i) * stepSize];
        const Kind kind = Kind((step[0] & 0x7f) % std::uint8_t(Kind::count));
        if (kind == Kind::addEffect)
            effected = step[1];
        else if (effected && step[4] % 4 != 0
            && (kind == Kind::rasterizeEffects || kind == Kind::deleteEffect || kind == Kind::effectEdited
                || kind == Kind::effectRow))
            step[1] = *effected;
    }
    // Most sequences start with History settings of their own (an undo
    // limit, base snapshots, pruning), and some change them on the way.
    for (int i = 0; i < steps; ++i) {
        std::uint8_t& kind = bytes[headerSize + std::size_t(i) * stepSize];
        if (i == 0 ? random() % 3 != 0 : random() % 50 == 0) kind = std::uint8_t(Kind::historySettings);
    }
    return bytes;
}

Bytes shrink(const Bytes& input, const Options& options)
{
    const std::optional<Fault> first = play(input, options);
    if (!first) return input;
    const auto stillFails = [&](const Bytes& candidate) {
        const std::optional<Fault> f = play(candidate, options);
        return f && f->rule == first->rule;
    };
    Bytes best = input;
    best.resize(headerSize + stepCount(best) * stepSize);
    // Steps after the failing one play no part.
    if (first->step >= 0) best.resize(headerSize + std::size_t(first->step + 1) * stepSize);
    bool shorter = true;
    while (shorter) {
        shorter = false;
        for (std::size_t i = stepCount(best); i-- > 0;) {
            Bytes candidate = best;
            const auto at = candidate.begin() + std::ptrdiff_t(headerSize + i * stepSize);
            candidate.erase(at, at + std::ptrdiff_t(stepSize));
            if (stillFails(candidate)) {
                best = std::move(candidate);
                shorter = true;
            }
        }
    }
    // Smaller parameters and a smaller starting document read more easily.
    for (std::size_t i = 0; i < best.size(); ++i) {
        const bool isKindByte = i >= headerSize && (i - headerSize) % stepSize == 0;
        for (const std::uint8_t smaller : {std::uint8_t(0), std::uint8_t(1), std::uint8_t(best[i] / 2)}) {
            if (smaller >= best[i]) continue;
            Bytes candidate = best;
            // A kind keeps its kind and may only lose its failing allocations.
            candidate[i] = isKindByte ? std::uint8_t(best[i] & 0x7f) : smaller;
            if (candidate == best) continue;
            if (stillFails(candidate)) {
                best = std::move(candidate);
                break;
            }
        }
    }
    return best;
}

} // namespace ferno::editsequence
