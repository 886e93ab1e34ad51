// The ten temporary brush slots (kept in user defaults for every document)
// and brush tips captured from the canvas.
#include "settings/AppSettings.h"
#include "tools/CelOrigin.h"
#include "tools/ToolManager.h"

#include <algorithm>

namespace ferno {

// ---- Temporary brush slots ------------------------------------------------------

namespace {

// One stored slot. Slots stored by earlier versions took the brush size as
// the grid of any tip that was not a "Custom" one with a mask, so a tip
// carrying stamp bytes of its own grid came back with a grid its bytes do not
// fill. Such a slot is mended where its grid can be known: from the library
// preset it was stored from (same id, same bytes), or, for a tip that paints
// by its shape, by dropping the bytes it never paints with. A "Custom" stamp
// whose grid cannot be known stays empty: laying its bytes out on a guessed
// grid would paint a scrambled tip.
std::optional<BrushPreset> readSlot(const Json& json, const std::string& path, BrushManager& library)
{
    if (json.is_null()) return std::nullopt;
    BrushPreset p = readBrushPresetFields(json, path);
    if (!p.stampGridProblem()) return p;
    if (const BrushPreset* source = library.preset(p.id);
        source && source->customPixels == p.customPixels && source->customColorPixels == p.customColorPixels
        && !source->stampGridProblem()) {
        p.width = source->width;
        p.height = source->height;
        return p;
    }
    if (p.shape != rawValue(BrushShape::custom)) {
        p.customPixels.reset();
        p.customColorPixels.reset();
        return p;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::array<std::optional<BrushPreset>, ToolManager::slotCount>> ToolManager::storedTempBrushSlots()
{
    std::array<std::optional<BrushPreset>, slotCount> slots;
    try {
        const auto stored = settings_->store().object(tempBrushSlotsKey);
        const std::string* text = stored ? std::get_if<std::string>(&*stored) : nullptr;
        if (!text) return std::nullopt;
        const Json json = parseJson(*text);
        if (!json.is_array() || json.size() != std::size_t(slotCount)) return std::nullopt;
        // Slot by slot: one that cannot be read leaves the others.
        for (std::size_t i = 0; i < slots.size(); ++i) {
            try {
                slots[i] = readSlot(json[i], "[" + std::to_string(i) + "]", brushManager);
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
        // A damaged stored list counts as none.
        return std::nullopt;
    }
    return slots;
}

void ToolManager::loadTempBrushSlots()
{
    tempBrushSlots_.set(storedTempBrushSlots().value_or(std::array<std::optional<BrushPreset>, slotCount> {}));
}

std::array<std::optional<BrushPreset>, ToolManager::slotCount> ToolManager::currentTempBrushSlots()
{
    // The slots are shared by every open document: another one may have
    // written them since, so a change goes onto what is stored now (or onto
    // this manager's own slots when nothing readable is stored).
    return storedTempBrushSlots().value_or(tempBrushSlots());
}

void ToolManager::saveTempBrushSlots()
{
    try {
        Json array = Json::array();
        for (const auto& slot : tempBrushSlots()) array.push_back(slot ? JsonCodec<BrushPreset>::write(*slot) : Json());
        settings_->store().set(tempBrushSlotsKey, dumpJson(array));
    } catch (const std::exception&) {
        // The list stored before stays.
    }
}

void ToolManager::setTempBrushSlots(std::array<std::optional<BrushPreset>, slotCount> slots)
{
    tempBrushSlots_.set(std::move(slots));
    saveTempBrushSlots();
}

void ToolManager::storeTempBrushSlot(int slot)
{
    if (slot < 0 || slot >= slotCount) return;
    auto preset = brushManager.selectedPreset();
    if (!preset) return;
    // A tip with pixels of its own keeps their grid: they are laid out by it.
    const bool ownPixels = preset->customPixels || preset->customColorPixels;
    if (!ownPixels) {
        const int size = &currentTool() == &brushTool ? brushSize() : pixelSize();
        preset->width = size;
        preset->height = size;
    }
    preset->algorithmicDitherPatterns.reset();
    preset->isLocked = false;
    auto slots = currentTempBrushSlots();
    slots[std::size_t(slot)] = std::move(preset);
    setTempBrushSlots(std::move(slots));
}

void ToolManager::applyTempBrushSlot(int slot)
{
    if (slot < 0 || slot >= slotCount || !tempBrushSlots()[std::size_t(slot)]) return;
    const BrushPreset preset = *tempBrushSlots()[std::size_t(slot)];
    applyBrushPreset(preset);
    if (brushManager.preset(preset.id)) brushManager.selectedPresetId.set(preset.id);
}

void ToolManager::clearTempBrushSlot(int slot)
{
    if (slot < 0 || slot >= slotCount) return;
    auto slots = currentTempBrushSlots();
    slots[std::size_t(slot)].reset();
    setTempBrushSlots(std::move(slots));
}

// ---- Tips from the canvas ----------------------------------------------------------

namespace {

struct CapturedTip {
    std::vector<std::uint8_t> mask;
    std::vector<std::uint8_t> colors;
    bool anyTaken = false;
    bool colored = false;
};

// The layer's pixels under a canvas region of w x h (both 1...128), read
// from its cel in the active frame at the cel's position; with a selection
// only the selected ones.
CapturedTip captureRegion(const Artwork& artwork, const Uuid& layerId, std::int64_t originX, std::int64_t originY,
    int w, int h, const Selection* selection)
{
    CapturedTip tip;
    tip.mask.assign(std::size_t(w) * std::size_t(h), 0);
    tip.colors.assign(std::size_t(w) * std::size_t(h) * 4, 0);
    if (artwork.activeFrameIndex < 0 || std::size_t(artwork.activeFrameIndex) >= artwork.frames.size()) return tip;
    const Trace* cel = artwork.frames[std::size_t(artwork.activeFrameIndex)].trace(layerId);
    if (!cel) return tip;
    const std::int64_t celX = CelOrigin::truncated(cel->position.x);
    const std::int64_t celY = CelOrigin::truncated(cel->position.y);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::int64_t cx = originX + x;
            const std::int64_t cy = originY + y;
            if (selection && !selection->contains(cx, cy)) continue;
            const std::int64_t lx = cx - celX;
            const std::int64_t ly = cy - celY;
            if (lx < 0 || ly < 0 || lx >= cel->image.width() || ly >= cel->image.height()) continue;
            const PixelColor c = cel->image.pixelColor(int(lx), int(ly));
            if (c.a == 0) continue;
            const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            tip.mask[i] = c.a;
            tip.colors[i * 4] = c.r;
            tip.colors[i * 4 + 1] = c.g;
            tip.colors[i * 4 + 2] = c.b;
            tip.colors[i * 4 + 3] = c.a;
            tip.anyTaken = true;
            tip.colored = tip.colored || !(c.r == c.g && c.g == c.b);
        }
    return tip;
}

} // namespace

std::optional<BrushPreset> ToolManager::createBrushFromSelection(bool dynamic)
{
    const auto artwork = artworkProvider ? artworkProvider() : std::nullopt;
    if (!artwork || !artwork->selection) return std::nullopt;
    const int layerIndex = activeLayerIndex();
    if (layerIndex < 0 || std::size_t(layerIndex) >= artwork->layers.size()) return std::nullopt;
    const Rect& bounds = artwork->selection->bounds;
    const std::int64_t originX = CelOrigin::truncated(bounds.origin.x);
    const std::int64_t originY = CelOrigin::truncated(bounds.origin.y);
    const std::int64_t w = CelOrigin::truncated(bounds.size.width);
    const std::int64_t h = CelOrigin::truncated(bounds.size.height);
    if (w < 1 || w > 128 || h < 1 || h > 128) return std::nullopt;
    const Uuid layerId = artwork->layers[std::size_t(layerIndex)].id;
    CapturedTip tip = captureRegion(*artwork, layerId, originX, originY, int(w), int(h), &*artwork->selection);
    if (!tip.anyTaken) return std::nullopt;

    BrushPreset preset;
    preset.name = "From Selection " + std::to_string(brushManager.brushes().size() - brushManager.builtInCount() + 1);
    preset.shape = std::string(rawValue(BrushShape::custom));
    preset.customPixels = std::move(tip.mask);
    if (tip.colored) preset.customColorPixels = std::move(tip.colors);
    preset.width = int(w);
    preset.height = int(h);
    preset.pressureEnabled = true;
    preset.pressureSensitivity = 0.1;
    preset.source = BrushTipSource {BrushTipSource::Kind::artwork, layerId, int(originX), int(originY), int(w), int(h)};
    preset.dynamicSource = dynamic;
    brushManager.addPreset(preset);
    brushManager.selectedPresetId.set(preset.id);
    applyBrushPreset(preset);
    return preset;
}

void ToolManager::refreshDynamicBrush()
{
    const auto preset = brushManager.selectedPreset();
    if (!preset || !preset->dynamicSource || !preset->source || preset->source->kind != BrushTipSource::Kind::artwork)
        return;
    const BrushTipSource source = *preset->source;
    if (source.width <= 0 || source.height <= 0) return;
    const auto artwork = artworkProvider ? artworkProvider() : std::nullopt;
    if (!artwork) return;
    const auto layerIndex = artwork->layerIndex(source.layerID);
    const ArtworkLayer* layer = layerIndex ? &artwork->layers[*layerIndex] : nullptr;
    if (!layer || source.originX < 0 || source.originY < 0
        || std::int64_t(source.originX) + source.width > layer->width
        || std::int64_t(source.originY) + source.height > layer->height) {
        detachDynamicBrush(*preset);
        return;
    }
    // A tip is at most 128 x 128 (a stored source may claim more).
    const int w = int(std::min<std::int64_t>(source.width, 128));
    const int h = int(std::min<std::int64_t>(source.height, 128));
    CapturedTip tip = captureRegion(*artwork, source.layerID, source.originX, source.originY, w, h, nullptr);
    if (!tip.anyTaken) {
        detachDynamicBrush(*preset);
        return;
    }
    std::optional<std::vector<std::uint8_t>> colors;
    if (tip.colored) colors = tip.colors;
    brushCustomPixels.set(tip.mask);
    brushCustomColorPixels.set(colors);
    brushCustomWidth.set(w);
    brushCustomHeight.set(h);
    pencilTool.customPixels = tip.mask;
    pencilTool.customColorPixels = colors;
    pencilTool.customWidth = w;
    pencilTool.customHeight = h;
    if (BrushPreset* own = brushManager.preset(preset->id)) {
        own->customPixels = std::move(tip.mask);
        own->customColorPixels = std::move(colors);
        brushManager.notifyChanged();
    }
}

void ToolManager::detachDynamicBrush(const BrushPreset& preset)
{
    BrushPreset* own = brushManager.preset(preset.id);
    if (!own) return;
    own->source = BrushTipSource {BrushTipSource::Kind::embedded};
    brushManager.notifyChanged();
    own->dynamicSource = false;
    brushManager.notifyChanged();
    brushManager.savePreset(*own);
}

} // namespace ferno
