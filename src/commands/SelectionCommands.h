#pragma once

// The Select and Edit menu commands over the focused document: selection
// changes, delete and fill, crop and trim, the clipboard and the paste
// family, and the pixel filters. Each runs in the command frame of the
// session it is given and records at most one step.

#include "base/Uuid.h"
#include "effects/EffectSupport.h"
#include "model/LayerEffect.h"
#include "model/PixelBuffer.h"
#include "model/PixelColor.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ferno {

class CommandRoutes;
class EditorSession;
class SystemPasteboard;
class SelectionClipboard;

// Gives every name of this family its receiver.
void registerSelectionCommands(CommandRoutes& routes);

namespace selection {

enum class Modify { expand, contract };

void selectAll(EditorSession& session);
void deselect(EditorSession& session);
void inverse(EditorSession& session);
void loadFromLayer(EditorSession& session, int layerIndex);
void selectByColor(EditorSession& session, PixelColor color);
// "Select All Instances": the cells of the tilemap layer (by id) in the
// active frame that show one of the tiles.
void selectTileInstances(EditorSession& session, const Uuid& layerId, const std::set<std::int64_t>& tiles);
void modify(EditorSession& session, Modify mode, int radius, bool applyAtBounds);

void deleteSelected(EditorSession& session);
void fill(EditorSession& session, PixelColor color);
void cropToSelection(EditorSession& session);
void trimContent(EditorSession& session);

// The clipboard the commands use: the shared one unless a test sets its own.
SelectionClipboard& clipboard();
void setClipboardForTesting(SelectionClipboard* clipboard);

void copy(EditorSession& session);
void cut(EditorSession& session);
void copyMerged(EditorSession& session);
void paste(EditorSession& session);
void pasteInPlace(EditorSession& session);
void pasteIntoLayer(EditorSession& session);
void pasteAsNewLayer(EditorSession& session);

// The one way a destructive per-pixel filter reaches the active layer's
// cel: refused with "Layer is locked." for a locked layer or ancestor,
// nothing without a cel, else one step under the title and icon.
using PixelFilter = std::function<PixelBuffer(const PixelBuffer& image, const KernelSelection& selection)>;
bool applyPixelFilter(EditorSession& session, const std::string& title, const std::string& icon, const PixelFilter& filter);
// Complements the colour of the selected pixels that are not transparent.
PixelBuffer invertedColors(const PixelBuffer& image, const KernelSelection& selection);

// The filters of the operation cards, and an effect baked into the pixels.
PixelFilter hueSaturationFilter(double hue, double saturation);
PixelFilter lightnessContrastFilter(double lightness, double contrast);
PixelFilter bakeEffectFilter(LayerEffect effect, std::optional<std::vector<PixelColor>> palette);
bool bakeEffect(EditorSession& session, const LayerEffect& effect);
// Appends a copy of the effect (a new id) to the active layer as one step;
// undo removes it by the layer's and the effect's ids.
bool addEffectToActiveLayer(EditorSession& session, const LayerEffect& effect);

void invertColors(EditorSession& session);
void applyNormalMap(EditorSession& session);
void applySelectiveAA(EditorSession& session);

// Cutouts: the selected pixels of the active layer (the composed frame
// without a selection) as a PNG file, and an image file as a new centred
// layer. Failures are told in a toast.
void saveCutout(EditorSession& session);
void loadCutout(EditorSession& session);
// Both after their panel: false when the file was not written or placed.
bool saveCutoutTo(EditorSession& session, const std::filesystem::path& file);
bool loadCutoutFrom(EditorSession& session, const std::filesystem::path& file);

// The Layers panel's "Layer from Image...": the image at the canvas origin
// on a new canvas-sized layer above the active one, in every frame; false
// when none was made (the file unread, the layer refused).
void layerFromImage(EditorSession& session);
bool layerFromImageFile(EditorSession& session, const std::filesystem::path& file);

} // namespace selection

} // namespace ferno
