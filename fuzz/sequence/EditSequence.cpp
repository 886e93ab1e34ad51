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
#include "commands/CelCommands.h"
#include "commands/ColorModeCommands.h"
#include "commands/EffectPanelCommands.h"
#include "commands/FlattenCommands.h"
#include "commands/FrameCommands.h"
#include "commands/FrameDurationCommands.h"
#include "commands/LayerCommandRoutes.h"
#include "commands/LayerCommands.h"
#include "commands/LayerEffectCommand.h"
#include "commands/LayerRowCommands.h"
#include "commands/LayerStateCommands.h"
#include "commands/MergeCommands.h"
#include "commands/OperationCards.h"
#include "commands/ReferenceLayerCommands.h"
#include "commands/ReplaceColor.h"
#include "commands/SelectionCommands.h"
#include "commands/SliceCommands.h"
#include "commands/SliceUpdateCommand.h"
#include "commands/TilemapCommands.h"
#include "commands/TimelineToolbarCommands.h"
#include "documents/CommandNames.h"
#include "documents/DialogState.h"
#include "documents/DocumentState.h"
#include "documents/EditWithinMemory.h"
#include "documents/SelectionClipboard.h"
#include "editor/CommandFrame.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "editor/EffectPanelManager.h"
#include "editor/SessionReceivers.h"
#include "formats/ArtworkFileCodec.h"
#include "history/HistoryDiskStore.h"
#include "history/HistoryRestore.h"
#include "model/Artwork.h"
#include "model/TraceClipboard.h"
#include "panels/effects/EffectEditSession.h"
#include "panels/layers/LayersController.h"
#include "panels/tileset/TilesetController.h"
#include "render/FlattenFrame.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "shell/ShellDocument.h"
#include "shell/ShortcutManager.h"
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
    X(historySettings)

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
        || k == Kind::gradient || k == Kind::rectangleShape || k == Kind::ellipseShape || k == Kind::tileStamp;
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

bool changesCanvas(Kind k)
{
    return k == Kind::canvasSize || k == Kind::canvasGrownAndShrunkBack || k == Kind::crop;
}

// Steps that must keep every frame's composite picture.
bool keepsPicture(Kind k)
{
    switch (k) {
    case Kind::mergeDown:
    case Kind::flatten:
    case Kind::group:
    case Kind::removeFromGroup:
    case Kind::canvasGrownAndShrunkBack:
    case Kind::fourQuarterTurns:
    case Kind::twoMirrors:
    case Kind::addLabel:
    case Kind::frameDuration:
    case Kind::convertToTilemap:
    case Kind::rasterizeEffects:
        return true;
    default:
        return false;
    }
}

constexpr std::array<double, 4> layerOpacities {0.5, 0.25, 1.0, 0.75};
constexpr std::array<BlendMode, 6> blendModes {
    BlendMode::multiply, BlendMode::screen, BlendMode::normal, BlendMode::difference, BlendMode::add, BlendMode::darken};
constexpr std::array<const char*, 6> blendModeNames {"Multiply", "Screen", "Normal", "Difference", "Add", "Darken"};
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

// The document as a step must give it back: every layer and cel (picture,
// place, size, grid), everything else the file keeps, the selection; not
// which frame or layer is active.
struct Snapshot {
    std::vector<std::string> layers;
    std::map<std::string, std::string> cels; // "layer id / frame index"
    std::string rest;
    SliceList slices;
    std::string selection;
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
    for (const ArtworkLayer& layer : art.layers) s.layers.push_back(JsonCodec<ArtworkLayer>::write(layer).dump());
    for (const ArtworkLayer& layer : art.layers)
        s.order += "layer " + layer.id.toString() + " " + std::to_string(layer.width) + " x "
            + std::to_string(layer.height) + "\n";
    for (const Frame& frame : art.frames) s.order += "frame " + frame.id.toString() + "\n";
    for (std::size_t f = 0; f < art.frames.size(); ++f)
        for (auto& [layer, cel] : art.frames[f].traces) {
            s.cels[celKey(layer, int(f))] = placeOf(cel.position) + " " + std::to_string(cel.image.width()) + " x "
                + std::to_string(cel.image.height()) + " picture " + pictureHash(cel.image);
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
    // The drawing symmetry is a setting the document keeps, not an edit:
    // no step records it and undo leaves it.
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
void tallied(std::uint64_t Tally::*field, std::uint64_t n = 1)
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
    if (got.selection != want.selection) return "selection: got " + got.selection + ", want " + want.selection;
    if (got.order != want.order) return firstDifference("layers and frames", got.order, want.order);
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
Snapshot filed(Snapshot s)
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

struct Editor {
    Home home;
    ManualScheduler scheduler;
    NotificationCenter center;
    std::shared_ptr<AppSettings> settings = makeSettings();
    CommandRoutes routes;
    ShortcutManager shortcuts {settings->store(), center};
    SelectionClipboard selectionClipboard;
    TraceClipboard traceClipboard;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<TimelineController> timeline;
    std::unique_ptr<TimelinePlayback> playback;
    std::unique_ptr<TimelineToolbarActions> toolbar;
    std::unique_ptr<LayersController> layers;
    EffectPanelManager effectPanel;
    std::unique_ptr<SessionCanvasHost> host;
    std::unique_ptr<ToolManagerToolSource> source;
    std::unique_ptr<CanvasInput> input;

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
        registerLayerCommands(routes, LayerCommandPorts {});
        registerSelectionCommands(routes);
        registerTimelineToolbarCommands(routes);
        registerArtworkCommands(routes);
        registerFrameCommands(routes);
        selection::setClipboardForTesting(&selectionClipboard);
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
        auto state = std::make_shared<DocumentState>(documentEnvironment());
        state->loadNewArtwork(Artwork::make(start.width, start.height), std::nullopt);
        session = EditorSession::make(std::move(state), services);
        // Loaded into the session as a tab loads an opened file.
        session->document().loadNewArtwork(std::move(start), std::nullopt);
        scheduler.advance(DocumentState::loadGracePeriod);
        timeline = std::make_unique<TimelineController>(*session, &traceClipboard);
        playback = std::make_unique<TimelinePlayback>(scheduler, center);
        toolbar = std::make_unique<TimelineToolbarActions>(*session, *playback, *timeline);
        layers = std::make_unique<LayersController>(*session, scheduler);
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
    ~Editor()
    {
        session->strokeAwaitingCommit = nullptr;
        session->toolContextSource = nullptr;
        input.reset();
        effectPanel.close();
        layers.reset();
        toolbar.reset();
        playback.reset();
        timeline.reset();
        selection::setClipboardForTesting(nullptr);
    }

    ToolManager& tools() { return session->toolManager(); }
    // Read as a view reads it: a pending Transform stays pending.
    const Artwork& art() const { return CommandFrame::read(*session); }
    HistoryManager& history() { return session->history(); }
    void settle()
    {
        scheduler.advance(0);
        history().flushPendingStrokes();
    }
    void drag(Tool& tool, int x0, int y0, int x1, int y1)
    {
        tools().setCurrentTool(tool);
        const auto at = [](double x, double y) {
            PointerEvent e;
            e.location = {x + 0.5, y + 0.5};
            e.pressure = 1;
            return e;
        };
        input->mouseDown(at(x0, y0));
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 1; i <= steps; ++i)
            input->mouseDragged(at(x0 + (x1 - x0) * i / double(steps), y0 + (y1 - y0) * i / double(steps)));
        input->mouseUp(at(x1, y1));
        settle();
    }
    // The effect row's settings panel opened, one of its values dragged or
    // typed, and closed with Done or Cancel.
    void editEffect(int layer, int effectIndex, int ending, std::uint8_t value)
    {
        EffectRowPlace place;
        place.layerIndex = layer;
        place.effectIndex = effectIndex;
        place.rowFrame = Rect {{10, 20}, {200, 28}};
        place.side = DockingSide::right;
        toggleEffectPresentation(*session, effectPanel, place);
        const auto& shown = effectPanel.presentation.get();
        const auto edit = shown ? std::dynamic_pointer_cast<EffectEditSession>(shown->edit) : nullptr;
        if (!edit) return effectPanel.close();
        const auto write = [&](std::uint8_t v) {
            LayerEffect effect = edit->effect();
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
};

// ---- Describing and playing a step ------------------------------------------------

constexpr std::array<AnchorPoint, 9> anchors {AnchorPoint::topLeft, AnchorPoint::top, AnchorPoint::topRight,
    AnchorPoint::left, AnchorPoint::center, AnchorPoint::right, AnchorPoint::bottomLeft, AnchorPoint::bottom,
    AnchorPoint::bottomRight};
constexpr std::array<const char*, 9> anchorNames {
    "top left", "top", "top right", "left", "center", "right", "bottom left", "bottom", "bottom right"};
constexpr std::array<int, 3> angles {90, -90, 180};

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
        if (s.kind == Kind::convertToTilemap) d += ", tiles " + tileSize(p[1], p[2]);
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
        if (!cel || !cel->traceContentID) continue;
        for (std::size_t f = 0; f < art.frames.size(); ++f)
            if (const Trace* other = art.frames[f].trace(layer); other && other->traceContentID == cel->traceContentID)
                keys.insert(celKey(layer, int(f)));
    }
    return keys;
}

class Player {
public:
    Player(const Bytes& input, const Options& options)
        : input_(input)
        , options_(options)
        , header_(headerOf(input))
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
    // The state the history shows at its current index.
    void remember()
    {
        const std::int64_t i = index();
        if (std::int64_t(states_.size()) <= i) states_.resize(std::size_t(i) + 1);
        states_[std::size_t(i)] = snapshotOf(art());
    }
    // Whether an effect draws from pixels past the canvas: a canvas made
    // smaller cuts them, as Canvas Size and Crop do, and what the effect
    // drew from them inside the canvas goes with them.
    bool effectDrawsFromPixelsPastTheCanvas() const
    {
        const Artwork& a = art();
        for (const ArtworkLayer& layer : a.layers)
            for (const Frame& frame : a.frames) {
                const Trace* cel = frame.trace(layer.id);
                if (!cel || (layer.effects.empty() && (!cel->effects || cel->effects->empty()))) continue;
                const auto pixels = cel->image.pixels();
                const int w = cel->image.width(), h = cel->image.height();
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const int cx = cel->position.x + x, cy = cel->position.y + y;
                        if (cx >= 0 && cy >= 0 && cx < a.width && cy < a.height) continue;
                        if (pixels[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + 3] != 0) return true;
                    }
            }
        return false;
    }
    // A new step: the states it can no longer be redone to go.
    void recorded(std::int64_t from)
    {
        states_.resize(std::size_t(from) + 1);
        states_.resize(std::size_t(index()) + 1);
        states_.back() = snapshotOf(art());
    }
    // The history before a step, to follow what the step made of it.
    struct Mark {
        std::vector<Uuid> ids;
        std::int64_t index = 0;
        std::int64_t recorded = 0;
        std::int64_t pruned = 0;
    };
    Mark mark()
    {
        Mark m;
        for (const HistoryEntry& entry : editor_.history().entries()) m.ids.push_back(entry.id);
        m.index = index();
        m.recorded = editor_.history().actionsRecordedTotal();
        m.pruned = editor_.history().totalPrunedCount();
        return m;
    }
    std::int64_t appendedSince(const Mark& m) { return editor_.history().actionsRecordedTotal() - m.recorded; }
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
        next.push_back(snapshotOf(art()));
        const std::int64_t front = editor_.history().totalPrunedCount() - m.pruned;
        tallied(&Tally::prunedSteps, std::uint64_t(std::max<std::int64_t>(0, front)));
        tallied(&Tally::foldedSteps, std::uint64_t(std::max<std::int64_t>(0, pruned - front)));
        if (removedNew < 0 || survived + removedNew != k || std::int64_t(next.size()) != index() + 1) {
            // Steps taken back as well as pruned: only the document now is known.
            next.assign(std::size_t(index()) + 1, std::nullopt);
            next.back() = snapshotOf(art());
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

    void play(const Step& s)
    {
        const Reading r(art());
        lines_.push_back(std::to_string(step_ + 1) + ". " + describeStep(s, r));
        if (s.kind == Kind::undo || s.kind == Kind::redo) return undoOrRedo(s, r);
        if (s.kind == Kind::panelCommandOverPending) return panelCommandOverPending(s, r);
        if (s.kind == Kind::saveAndReopen) {
            if (options_.saveAndReopen && !editor_.tools().transformTool.isActive()) saveAndReopen(&s.p);
            return;
        }
        if (s.kind == Kind::historySettings) {
            const HistorySettings h = historySettingsOf(s);
            editor_.settings->setMaxHistoryActions(h.limit);
            editor_.settings->setBaseSnapshotFrequency(h.snapshotsEvery);
            editor_.settings->setHistoryPruningEnabled(h.pruning);
            tallied(&Tally::settingsSteps);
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
        const Snapshot before = snapshotOf(art());
        std::set<std::string> mayWrite = activeCels(art(), editor_.tools().activeLayerIndex());
        // A Move or Transform takes the cels of the frames selected in the
        // timeline along, and the layer's cels selected there.
        if (s.kind == Kind::moveSelectedPixels || s.kind == Kind::transformApplied
            || s.kind == Kind::transformEdgeDragged) {
            Artwork along = art();
            std::set<int> frames = art().selectedFrameIndices;
            for (const TraceCoordinate& c : art().selectedTraceCoordinates)
                if (c.layerIndex == editor_.tools().activeLayerIndex()) frames.insert(c.frameIndex);
            for (const int f : frames) {
                along.activeFrameIndex = f;
                const std::set<std::string> more = activeCels(along, editor_.tools().activeLayerIndex());
                mayWrite.insert(more.begin(), more.end());
            }
        }
        const int activeLayer = editor_.tools().activeLayerIndex();
        const std::optional<int> artworkActiveLayer = art().activeLayerIndex;
        // Back to RGBA from another mode the picture stays as it was.
        const bool holdsPicture
            = (keepsPicture(s.kind) && (!changesCanvas(s.kind) || !effectDrawsFromPixelsPastTheCanvas()))
            || (s.kind == Kind::colorMode && colorModes[s.p[0] % colorModes.size()] == ColorMode::rgba);
        const Pictures picturesBefore = holdsPicture ? picturesOf(art()) : Pictures {};
        const std::int64_t from = index();
        const std::int64_t recordedTotal = editor_.history().actionsRecordedTotal();
        const Mark marked = mark();
        const bool pendingBefore = editor_.tools().transformTool.isActive();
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
            if (faulted && !refusesItself) {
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
        if (tallying) {
            Tally::Kind& kind = tallying->kinds[kindNames[std::size_t(s.kind)]];
            ++kind.played;
            if (editor_.history().actionsRecordedTotal() != recordedTotal) ++kind.recorded;
        }
        const bool pending = editor_.tools().transformTool.isActive();
        const Snapshot after = snapshotOf(art());
        // Held to its limit, a step recorded may leave the position where it
        // was, or lower it.
        const std::int64_t appended = appendedSince(marked);
        const bool recordedNothing = appended == 0 || allTakenBack(marked);
        if (to < from && recordedNothing)
            return fail(6, "the step took the history back from " + std::to_string(from) + " to " + std::to_string(to));
        if (recordedNothing) {
            // A lifted Transform shows its pixels before it records.
            if (pending || pendingBefore) return;
            if (const std::string d = differs(after, before); !d.empty()) {
                return fail(faulted ? 7 : 6, "changed the document without recording a step: " + d);
            }
            return;
        }
        followed(marked);
        // A lifted Transform shows its pixels before it records.
        if (pending) states_.back().reset();
        // Folded while memory ran out, a pair of steps may have found no
        // payload to replay both: the saved history then stops at it.
        if (faulted && editor_.history().entryCount() < marked.index + appended) foldedWithoutMemory_ = true;
        if (faulted) return;
        // Without a selection the Move tool moves the whole layer.
        const bool movesLayer = s.kind == Kind::moveSelectedPixels && before.selection == "none";
        if (writesActiveCel(s.kind) && !movesLayer && !pendingBefore && before.layers == after.layers) {
            counted();
            for (const auto& [key, cel] : before.cels) {
                if (mayWrite.count(key)) continue;
                const auto it = after.cels.find(key);
                if (it == after.cels.end() || it->second != cel)
                    return fail(2,
                        "wrote cel " + key + ", not the active one (layer " + std::to_string(activeLayer)
                            + ", the artwork's " + (artworkActiveLayer ? std::to_string(*artworkActiveLayer) : "none")
                            + ", frame " + std::to_string(art().activeFrameIndex)
                            + "): " + (it == after.cels.end() ? "gone" : it->second) + ", was " + cel);
            }
        }
        // Four quarter turns come round only when all four ran: a canvas
        // whole tiles tall but not wide turns once, and the turned one is
        // then refused, rightly.
        const bool cameRound = s.kind != Kind::fourQuarterTurns || appended == 4;
        if (holdsPicture && cameRound && !pendingBefore && !pending) {
            counted();
            const Pictures picturesAfter = picturesOf(art());
            if (picturesAfter.size() != picturesBefore.size())
                return fail(5, "the frame count changed from " + std::to_string(picturesBefore.size()));
            // A merged layer is composited on its own and then over the
            // layers below: 8-bit compositing is not associative, so where
            // translucent pixels of the merged layers lie over translucent
            // pixels below, a channel may round one level apart.
            const int slack = s.kind == Kind::mergeDown ? 1 : 0;
            const auto near = [slack](std::uint8_t x, std::uint8_t y) { return std::abs(int(x) - int(y)) <= slack; };
            for (std::size_t f = 0; f < picturesAfter.size(); ++f)
                if (picturesAfter[f].size() != picturesBefore[f].size()
                    || !std::equal(picturesAfter[f].begin(), picturesAfter[f].end(), picturesBefore[f].begin(), near)) {
                    const auto& a = picturesAfter[f];
                    const auto& b = picturesBefore[f];
                    std::size_t at = 0;
                    while (at < a.size() && at < b.size() && near(a[at], b[at])) ++at;
                    const auto bytesAt = [at](const std::vector<std::uint8_t>& v) {
                        std::string t;
                        for (std::size_t i = at - at % 4; i < at - at % 4 + 4 && i < v.size(); ++i)
                            t += (t.empty() ? "" : " ") + std::to_string(v[i]);
                        return t;
                    };
                    const int w = art().width > 0 ? art().width : 1;
                    return fail(5,
                        "frame " + std::to_string(f) + "'s picture changed: at (" + std::to_string(at / 4 % w) + ", "
                            + std::to_string(at / 4 / w) + ") " + bytesAt(a) + ", was " + bytesAt(b));
                }
        }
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

    void undoOrRedo(const Step& s, const Reading& r)
    {
        if (!guarded([&] { editor_.timeline->selectTraceCell(r.layer(s.p[0]), r.frame(s.p[1]), ModifierFlags {}); }))
            return;
        editor_.settle();
        if (editor_.tools().transformTool.isActive()) return;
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
                    const int x = int(std::floor(box.minX() + box.size.width / 4));
                    const int y = int(std::floor(box.minY() + box.size.height * 3 / 4));
                    e.drag(t.transformTool, x, y, x + dx, y + dy);
                }))
                return;
            // A press that missed the piece applied it: a step of its own.
            stepped(before);
        }
        const std::int64_t lifted = index();
        const bool transformPending = t.transformTool.isActive();
        // The panel's own state the route reads, for running it again.
        const int activeLayer = t.activeLayerIndex();
        const std::set<int> selectedLayers = t.selectedLayerIndices();
        // And the timeline's, which its frame commands read.
        const std::set<int> selectedFrames = art().selectedFrameIndices;
        const std::set<TraceCoordinate> selectedCels = art().selectedTraceCoordinates;
        if (!guarded([&] {
                route.run(e, layer, frame, target);
                e.settle();
            }))
            return;
        const std::int64_t to = index();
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
            = transformPending && to > lifted && entries[std::size_t(lifted)].actionName == "Transform" ? lifted + 1
                                                                                                        : lifted;
        if (transformPending && landed == lifted && !(dx == 0 && dy == 0))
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
                states_[std::size_t(i)] = snapshotOf(art());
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
        t.activeLayerIndex.set(activeLayer);
        t.selectedLayerIndices.set(selectedLayers);
        if (!guarded([&] {
                e.timeline->selectFrames(selectedFrames);
                e.timeline->selectCels(selectedCels);
                e.settle();
            }))
            return;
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
            auto [x, y] = selectionCentre();
            // Pressed inside the piece, off its pivot and handles, nearest its
            // centre: the drag moves the piece (a press on the pivot would
            // only move the pivot). A piece too small for that takes the
            // press at its centre.
            const auto inside = [&](int px, int py) {
                return t.transformTool.handleUnderPointer(px + 0.5, py + 0.5, 1) == BoundingHandle::interior;
            };
            if (t.transformTool.isActive() && !inside(x, y)) {
                std::optional<std::pair<int, int>> best;
                for (int py = 0; py < r.h; ++py)
                    for (int px = 0; px < r.w; ++px) {
                        if (!inside(px, py)) continue;
                        const int d = std::abs(px - x) + std::abs(py - y);
                        if (!best || d < std::abs(best->first - x) + std::abs(best->second - y)) best = {px, py};
                    }
                if (best) std::tie(x, y) = *best;
            }
            e.drag(t.transformTool, x, y, x + by(p[0]), y + by(p[1]));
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
        case Kind::typeText: {
            // A click with the Text tool (on a text, it edits it), the
            // text typed key by key, and a tool switch that commits it.
            e.drag(t.textTool, r.x(p[0]), r.y(p[1]), r.x(p[0]), r.y(p[1]));
            for (const char c : typedText(p)) {
                CanvasKeyEvent key;
                key.characters = key.charactersIgnoringModifiers = std::string(1, c);
                e.input->keyDown(key);
            }
            return e.switchTool();
        }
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
        case Kind::convertToTilemap:
            if (!openConvertToTilemap(session, r.layer(p[0]))) return;
            session.dialogs().tilemapTileWidth.set(tileSide(p[1]));
            session.dialogs().tilemapTileHeight.set(tileSide(p[2]));
            if (!applyTilemapFromImage(session)) cancelTilemapFromImage(session.dialogs());
            return;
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
        case Kind::undo:
        case Kind::redo:
        case Kind::saveAndReopen:
        case Kind::panelCommandOverPending:
        case Kind::historySettings:
        case Kind::count:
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
        // Zoomed in, as a person takes the handles of a small piece: at 1:1
        // the pivot's mark covers them.
        constexpr double zoom = 13;
        CanvasViewModel& view = e.session->canvasViewModel();
        view.zoomLevel = zoom;
        e.host->zoom = zoom;
        const double x0 = x + tool.tracePosition.x, y0 = y + tool.tracePosition.y;
        const int dx = edgeDragX(s.p), dy = edgeDragY(s.p);
        const auto at = [&](double px, double py) {
            PointerEvent event;
            event.location = {px * zoom, py * zoom};
            event.pressure = 1;
            return event;
        };
        e.input->mouseDown(at(x0, y0));
        const int steps = std::max({std::abs(dx), std::abs(dy), 1});
        for (int i = 1; i <= steps; ++i)
            e.input->mouseDragged(at(x0 + dx * i / double(steps), y0 + dy * i / double(steps)));
        e.input->mouseUp(at(x0 + dx, y0 + dy));
        view.zoomLevel = 1;
        e.host->zoom = 1;
        e.scheduler.advance(0);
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
        e.session->shell().undo();
        e.settle();
        if (const std::string d = differs(snapshotOf(art()), before, Held::acrossUndo); !d.empty())
            return fail(1, "undo of the transform: " + d);
        e.session->shell().redo();
        e.settle();
        if (const std::string d = differs(snapshotOf(art()), after, Held::acrossUndo); !d.empty())
            return fail(1, "redo of the transform: " + d);
    }

    // Rules 3 and 4: saved with its history and opened again, the document
    // is the live one, and its history undoes through the live states. A
    // step's parameters may then damage the saved history (a bit flipped or
    // a byte changed where they say) or give it to another document (the
    // same layers and frames, one pixel other): reopened, the history comes
    // back exactly, or is refused or cut where it is damaged, with its note,
    // and what comes back still undoes through the live states.
    void saveAndReopen(const std::array<std::uint8_t, 4>* damage = nullptr)
    {
        const fs::path file = editor_.home.root / "sequence.frn";
        const std::int64_t live = index();
        const Snapshot now = snapshotOf(art());
        // Every step the editor records is kept with the file, or passed
        // over when it changes nothing a kept step replays onto: none stops
        // the saved history.
        std::string names;
        for (const std::string& name : HistoryRestore::stepsNotKept(editor_.history()))
            names += (names.empty() ? "\"" : ", \"") + name + "\"";
        if (!names.empty() && !foldedWithoutMemory_) return fail(4, "not kept with the file: " + names);
        const HistoryRestore::KeptSteps keptRun = HistoryRestore::keptSteps(editor_.history());
        std::int64_t keptLive = keptRun.currentIndex;
        // A limit lowered since the last step: the reopened history holds the
        // newest kept steps it holds that reach the position.
        if (const auto count = std::int64_t(keptRun.entries.size()); count > limit()) {
            keptLive -= std::min(count - limit(), keptLive);
            tallied(&Tally::reopenedPastTheLimit);
        }
        if (!editor_.history().baseSnapshots().empty()) tallied(&Tally::reopenedWithSnapshots);
        try {
            editor_.session->document().writeAs(file);
        } catch (const std::exception& e) {
            return fail(3, std::string("the save failed: ") + e.what());
        }
        const auto reopened = reopen(file, "");
        if (!reopened) return;
        const Snapshot opened = snapshotOf(reopened->shownArtwork());
        if (const std::string d = differs(filed(opened), filed(now)); !d.empty()) return fail(3, "reopened: " + d);
        if (tallying && !now.slices.empty()) ++tallying->reopenedWithSlices;
        if (opened.counters != now.counters)
            return fail(3, "reopened with the name counters " + opened.counters + ", saved " + now.counters);
        HistoryManager& history = reopened->historyManager();
        const std::int64_t kept = history.currentIndex();
        if (kept != keptLive)
            return fail(4,
                "the reopened history holds " + std::to_string(kept) + " steps of the " + std::to_string(keptLive)
                    + " kept of " + std::to_string(live));
        // The note names what the live history could not keep, and only that.
        std::string noted;
        for (const std::string& name : history.leftOutSteps())
            noted += (noted.empty() ? "\"" : ", \"") + name + "\"";
        if (noted != names) return fail(4, "the reopened history has a note: " + (noted.empty() ? "none" : noted));
        if (!undoesThroughLiveStates(*reopened, live, false, "reopened")) return;
        if (damage && (*damage)[0] % 4 != 0) reopenDamaged(file, now, live, keptLive, history.entryCount(), *damage);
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
    bool undoesThroughLiveStates(
        DocumentState& reopened, std::int64_t live, bool damaged, const std::string& what, bool fromDamagedFile = false)
    {
        HistoryManager& history = reopened.historyManager();
        const std::int64_t kept = history.currentIndex();
        std::vector<Uuid> liveIds;
        for (const HistoryEntry& entry : editor_.history().entries()) liveIds.push_back(entry.id);
        const auto idPosition = [&](std::int64_t restoredIndex) -> std::int64_t {
            const auto& twins = history.serializablePayloads();
            if (restoredIndex < 0 || std::size_t(restoredIndex) >= twins.size() || !twins[std::size_t(restoredIndex)])
                return -1;
            const auto found = std::find(liveIds.begin(), liveIds.end(), twins[std::size_t(restoredIndex)]->id);
            return found == liveIds.end() || found - liveIds.begin() >= live ? -1 : found - liveIds.begin();
        };
        // A damaged record rebuilt keeps the id its damaged bytes give: it is
        // the live step between its neighbours.
        const auto livePosition = [&](std::int64_t restoredIndex) -> std::int64_t {
            const std::int64_t p = idPosition(restoredIndex);
            if (p >= 0 || !fromDamagedFile) return p;
            const std::int64_t before = restoredIndex == 0 ? -1 : idPosition(restoredIndex - 1);
            const std::int64_t after = restoredIndex + 1 >= kept ? live : idPosition(restoredIndex + 1);
            if (restoredIndex > 0 && before < 0) return -1;
            return after == before + 2 ? before + 1 : -1;
        };
        const auto check = [&](std::int64_t livePos, const std::string& step) {
            if (const auto* want = stateAt(livePos))
                if (const std::string d = fromDamagedFile
                        ? differs(celIdsInOrder(filed(snapshotOf(reopened.shownArtwork()))),
                            celIdsInOrder(filed(**want)), Held::acrossUndo)
                        : differs(filed(snapshotOf(reopened.shownArtwork())), filed(**want), Held::acrossUndo);
                    !d.empty())
                    return fail(4, what + ", " + step + ": " + d), false;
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
        std::int64_t restoredCount, const std::array<std::uint8_t, 4>& p)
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
            if (const std::string d = differs(filed(snapshotOf(reopened->shownArtwork())), filed(now)); !d.empty())
                return fail(3, "reopened" + what + ": " + d);
        HistoryManager& history = reopened->historyManager();
        if (reopened->isDirty()) return fail(4, "reopened" + what + ", the document has changes to save");
        const bool noted = !history.leftOutSteps().empty();
        if (mode == 3) {
            if (!noted || history.entryCount() != 0)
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
    Editor editor_;
    std::vector<std::optional<Snapshot>> states_;
    bool foldedWithoutMemory_ = false;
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

std::vector<std::string> describe(const Bytes& input, const Options& options)
{
    const Header h = headerOf(input);
    std::vector<std::string> lines;
    lines.push_back("start: " + std::to_string(h.width) + " x " + std::to_string(h.height) + ", "
        + std::to_string(h.frames) + " frames, " + std::to_string(h.layers) + " layers"
        + ((h.flags & 0x3e) ? ", cels off the corner" : "") + ((h.flags & 0x80) && h.frames > 1 ? ", linked cels" : "")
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
            const auto drawn = std::uint8_t(random() % std::uint8_t(Kind::transformEdgeDragged));
            // The kinds after it take rolls of their own likewise.
            constexpr auto later = std::uint8_t(Kind::editSlice) - std::uint8_t(Kind::addEffect);
            const auto drawnLater = std::uint8_t(std::uint8_t(Kind::addEffect) + random() % later);
            // The slice edits take two rolls of the kinds drawn before the
            // edge drag: every other step of a seed stays as it was.
            kind = roll < 19 ? std::uint8_t(Kind::transformEdgeDragged)
                : roll < 27  ? drawnLater
                : roll < 29  ? std::uint8_t(Kind::editSlice)
                             : drawn;
        }
        // One step in twenty with large allocations failing.
        if (random() % 20 == 0) kind |= 0x80;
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
        const bool kindByte = i >= headerSize && (i - headerSize) % stepSize == 0;
        for (const std::uint8_t smaller : {std::uint8_t(0), std::uint8_t(1), std::uint8_t(best[i] / 2)}) {
            if (smaller >= best[i]) continue;
            Bytes candidate = best;
            // A kind keeps its kind and may only lose its failing allocations.
            candidate[i] = kindByte ? std::uint8_t(best[i] & 0x7f) : smaller;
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
