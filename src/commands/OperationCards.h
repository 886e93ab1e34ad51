#pragma once

// What the operation cards of the editor window do when confirmed: each
// reads its parameters from the session's dialog state, runs its command
// (which refuses what it cannot do) and closes the card, whatever the
// command did. Also the menu effect card's opener and apply, and the two
// notices.

#include "effects/SelectionStroke.h"
#include "model/LayerEffect.h"
#include "model/Palette.h"
#include "model/PixelBuffer.h"
#include "model/PixelColor.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ferno {

struct Artwork;

class CommandRoutes;
class DialogState;
class EditorSession;

// A canvas side the scale card may ask for: 1...4096.
std::int64_t clampedScaleSide(std::int64_t side);

void confirmCanvasSize(EditorSession& session);
void confirmCanvasScale(EditorSession& session);
void confirmModifySelection(EditorSession& session);
void confirmFillSelection(EditorSession& session);
void confirmQuantize(EditorSession& session);
void confirmHueSaturation(EditorSession& session);
void confirmLightnessContrast(EditorSession& session);

// The band along the selection's edge on the active layer's cel as the step
// "Stroke Selection". Nothing without a selection, a layer or a cel; a
// locked layer (or group above it) is refused with "Layer is locked.".
// A radius under 1 or no edge still records the step, with the pixels as
// they were.
bool strokeSelectionCommand(EditorSession& session, std::int64_t radius, const std::set<int>& edges, PixelColor color,
    StrokePixelStyle pixelStyle, StrokeLocation location);
void confirmStrokeSelection(EditorSession& session);

// The two lines of the paste card: the 4096 x 4096 notice for its size, or
// the reason the dialog state holds.
std::pair<std::string, std::string> pasteWarningMessage(const DialogState& dialogs);

// ---- Menu effects ----

// What the menu effect card starts from: the kind's defaults with the
// colours and positions taken from the canvas size and current colours.
struct MenuEffectContext {
    int width = 0;
    int height = 0;
    PixelColor foreground;
    PixelColor background;
    std::vector<PixelColor> gradientColors; // the gradient tool's; empty: fg and bg
    std::optional<Palette> activePalette;
};
LayerEffect pendingMenuEffect(LayerEffectType type, const MenuEffectContext& context);
// Stores the pending effect and opens the card.
void openMenuEffect(EditorSession& session, LayerEffectType type);
// Whether the pending effect can apply to the artwork: Index Shift moves
// palette indices, so it needs an indexed artwork.
bool menuEffectApplies(EditorSession& session);
// Adds the pending effect to the active layer, or bakes it into the active
// cel when "Apply as Raster" is on; then closes the card. Does nothing while
// the effect does not apply.
void applyMenuEffect(EditorSession& session);
// The active cel of the layer as the canvas will draw it once the card
// applies: the layer's own effects, then the pending one; or, baked, the
// pending one in the pixels and the layer's effects over them. None
// without a cel to show.
std::optional<PixelBuffer> menuEffectPreview(
    const Artwork& artwork, int layerIndex, const LayerEffect& pending, bool asRaster);

// ---- Notices ----

// Marks the tablet notice as shown for good and closes it.
void dismissTabletNotice(EditorSession& session);
// Turns the active text layer into pixels (when the canvas gives a tool
// context) and closes the notice.
void convertBlockedTextLayer(EditorSession& session);

// The receivers of the effect menu items.
void registerOperationCardCommands(CommandRoutes& routes);

} // namespace ferno
