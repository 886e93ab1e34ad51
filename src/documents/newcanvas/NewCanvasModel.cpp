/*
 * Keeps the state of the new-canvas form and turns it into an artwork. Typed text goes through
 * typeText and commitText, which write the side, apply the aspect link and drop a preset that no
 * longer fits; presets, clipboard sizes and initial sizes write both sides directly. Each side has
 * a value, a text, a note and a start value to fall back on, and setValue decides whether the last
 * three are refreshed with the first. createArtwork reads only the state passed to it, clamps the
 * sides again, and builds layers, one frame and shared pixel tiles.
 */
#include "documents/newcanvas/NewCanvasModel.h"

#include "kit/ArithmeticExpression.h"
#include "kit/NumberEntry.h"
#include "model/ColorModeConverter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <tuple>

namespace ferno {

namespace {

// Clamping happens in 64 bits, before the narrowing to int, so a large count cannot wrap into the
// valid range.
int clampSide(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, minCanvasSide, maxCanvasSide));
}

// A real result clamped before it becomes an integer, so huge, infinite and
// NaN values never reach a conversion.
int clampSideReal(double v)
{
    if (std::isnan(v)) return minCanvasSide;
    return int(std::clamp(std::trunc(v), double(minCanvasSide), double(maxCanvasSide)));
}

std::string decimal(std::int64_t v)
{
    // The longest 64-bit value takes 20 characters with its sign, so the buffer always suffices.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

// The result is a view into the caller's text and is valid only until that text is changed or
// destroyed.
std::string_view trimSpacesAndTabs(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Tiles of a buffer, each built by `fill` from its origin and the part of
// it inside the buffer; `key` names tiles of equal content, which share one.
template <class Key, class KeyOf, class Fill> PixelBuffer tiledBuffer(int width, int height, KeyOf keyOf, Fill fill)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const int across = PixelBuffer::tilesAcross(width), down = PixelBuffer::tilesDown(height);
    // Tiles are stored row by row, left to right, which the index ty * across + tx below relies
    // on.
    std::vector<PixelTile> tiles(std::size_t(across) * std::size_t(down));
    std::map<Key, PixelTile> made;
    constexpr int side = PixelTile::size;
    for (int ty = 0; ty < down; ++ty)
        for (int tx = 0; tx < across; ++tx) {
            const int x0 = tx * side, y0 = ty * side;
            // Tiles in the last column or row may reach past the buffer, so only the part inside
            // is filled: a width of two and a half tiles leaves half a tile of columns in the
            // third.
            const int cols = std::min(side, width - x0), rows = std::min(side, height - y0);
            // The key must cover everything `fill` lets influence the pixels. If it left something
            // out, a tile would be reused where different content belongs.
            const Key key = keyOf(x0, y0, cols, rows);
            auto it = made.find(key);
            if (it == made.end()) {
                PixelTile tile = PixelTile::zeroed(rows, cols);
                // A tile left all clear stays empty, as pixel writes leave it.
                if (!fill(tile.mutableData(), tile.stride(), x0, y0, cols, rows)) tile = PixelTile();
                it = made.emplace(key, std::move(tile)).first;
            }
            tiles[std::size_t(ty) * std::size_t(across) + std::size_t(tx)] = it->second;
        }
    return PixelBuffer::fromTiles(width, height, std::move(tiles));
}

ArtworkLayer newLayer(std::string name, int w, int h, bool locked, bool background)
{
    ArtworkLayer layer = ArtworkLayer::make(std::move(name), w, h);
    layer.isLocked = locked;
    layer.isBackground = background;
    return layer;
}

} // namespace

PixelBuffer solidBuffer(int width, int height, PixelColor color)
{
    if (color.packed() == 0) return PixelBuffer(width, height);
    const std::uint8_t rgba[4] = {color.r, color.g, color.b, color.a};
    // In one colour, tiles differ only by how much of them is inside, so at most four are built: a
    // full one, the right edge, the bottom edge and the corner.
    return tiledBuffer<std::pair<int, int>>(
        width, height, [](int, int, int cols, int rows) { return std::pair(cols, rows); },
        [&](std::uint8_t* bytes, std::size_t stride, int, int, int cols, int rows) {
            for (int r = 0; r < rows; ++r) {
                std::uint8_t* row = bytes + std::size_t(r) * stride;
                for (int c = 0; c < cols; ++c) std::memcpy(row + std::size_t(c) * 4, rgba, 4);
            }
            return true;
        });
}

PixelBuffer tileCheckBuffer(int width, int height, int cell, PixelColor check)
{
    // Keeps the divisions and the remainder below from dividing by zero.
    cell = std::max(cell, 1);
    const std::uint8_t rgba[4] = {check.r, check.g, check.b, check.a};
    // With a cell that divides the tile side, a tile's pattern depends only
    // on the parity of its first cell and on how much of it is inside.
    const bool aligned = PixelTile::size % cell == 0;
    using Key = std::tuple<int, int, int, int, int>;
    return tiledBuffer<Key>(
        width, height,
        [&](int x0, int y0, int cols, int rows) {
            // The parity is that of the tile's top-left cell; neighbouring tiles with the same
            // parity and extent look the same and share one.
            if (aligned) return Key(cols, rows, (x0 / cell + y0 / cell) & 1, 0, 0);
            // A cell that does not divide the tile side starts at a different offset from tile to
            // tile, so the origin goes into the key and each tile is built by itself.
            return Key(cols, rows, x0, y0, 1);
        },
        [&](std::uint8_t* bytes, std::size_t stride, int x0, int y0, int cols, int rows) {
            bool any = false;
            for (int r = 0; r < rows; ++r) {
                std::uint8_t* row = bytes + std::size_t(r) * stride;
                const int cy = (y0 + r) / cell;
                // The cell at the origin stays clear. With a cell of 16, pixel (16, 0) has the sum
                // 1 and is coloured, while (16, 16) has the sum 2 and is clear.
                for (int c = 0; c < cols; ++c)
                    if (((x0 + c) / cell + cy) & 1) {
                        std::memcpy(row + std::size_t(c) * 4, rgba, 4);
                        any = true;
                    }
            }
            // False when no coloured cell fell inside, as in an 8 by 8 buffer with a cell of 16,
            // or when the check colour is itself all zero.
            return any && check.packed() != 0;
        });
}

bool presetFillsTiles(const std::optional<Uuid>& presetID)
{
    // No selection and an id that is not in the table both count as not filling tiles.
    const CanvasPreset* preset = presetID ? CanvasPreset::find(*presetID) : nullptr;
    return preset && preset->category == PresetCategory::filledTiles;
}

PixelColor backgroundBytes(BackgroundContent content, PixelColor custom)
{
    switch (content) {
    case BackgroundContent::transparent:
        return PixelColor {0, 0, 0, 0};
    case BackgroundContent::white:
        return PixelColor {255, 255, 255, 255};
    case BackgroundContent::black:
        return PixelColor {0, 0, 0, 255};
    case BackgroundContent::custom:
        return custom;
    }
    return PixelColor {0, 0, 0, 0};
}

// Returns nothing for indexed mode without a palette, the same condition canCreate tests.
// Otherwise it produces one frame whose traces are keyed by layer id; a layer without a trace has
// no pixels yet.
std::optional<NewArtwork> createArtwork(const NewCanvasState& state)
{
    const bool indexed = state.colorMode == ColorMode::indexed;
    if (indexed && !state.selectedPalette) return std::nullopt;
    // The state may hold sides outside the range, for example from useClipboardSize, so they are
    // clamped before a layer or buffer is sized.
    const int w = clampSide(state.width), h = clampSide(state.height);
    const Palette* palette = indexed ? &*state.selectedPalette : nullptr;
    // Converted before use, so the recorded background colour and the filled pixels agree with the
    // colour mode.
    const PixelColor bg = ColorModeConverter::convertColor(
        backgroundBytes(state.backgroundContent, state.customBackgroundColor), state.colorMode, palette);

    Artwork a;
    a.width = w;
    a.height = h;
    a.backgroundColor = {bg.r, bg.g, bg.b, bg.a};
    a.colorMode = state.colorMode;
    if (palette) {
        a.palettes.push_back(*palette);
        a.activePaletteIndex = 0;
    }
    Frame frame;
    frame.duration = 100;
    a.activeFrameIndex = 0;

    // The converted alpha decides, not the chosen content: a custom colour with alpha 0 also
    // starts with a plain empty layer.
    if (bg.a == 0) {
        a.layers.push_back(newLayer("Layer 1", w, h, false, false));
    } else {
        ArtworkLayer background = newLayer("Background", w, h, true, true);
        Trace cel;
        cel.image = solidBuffer(w, h, bg);
        // The id has to be read before the layer is moved into the list.
        frame.traces.emplace(background.id, std::move(cel));
        a.layers.push_back(std::move(background));
    }
    a.activeLayerIndex = 0;
    // Counted before the tile layers join, when there is one layer in either case, so the next
    // number is 2. Counting afterwards would give 3 or 4 although the last numbered layer is
    // "Layer 1".
    a.nextLayerNumber = std::int64_t(a.layers.size()) + 1;
    a.nextGroupNumber = 1;

    if (presetFillsTiles(state.selectedPreset)) {
        ArtworkLayer tiles = newLayer("Tiles", w, h, true, false);
        Trace cel;
        cel.image = tileCheckBuffer(w, h, 16, PixelColor {127, 127, 127, 255});
        frame.traces.emplace(tiles.id, std::move(cel));
        // "Tiles" goes directly after the background, or first when there is none, and the active
        // index points at the unlocked "Layer 1": index 2 of Background, Tiles, Layer 1, or index
        // 1 of Tiles, Layer 1.
        if (a.layers.front().isBackground) {
            a.layers.push_back(std::move(tiles));
            a.layers.push_back(newLayer("Layer 1", w, h, false, false));
            a.activeLayerIndex = 2;
        } else {
            a.layers.insert(a.layers.begin(), std::move(tiles));
            a.activeLayerIndex = 1;
        }
    }
    // Added last because the tile step still puts a trace into the frame, and the move empties the
    // local one.
    a.frames.push_back(std::move(frame));

    NewArtwork made {std::move(a), std::nullopt};
    if (!state.artworkName.empty()) made.name = state.artworkName;
    return made;
}

std::string pixelCountText(int width, int height)
{
    // Widened before multiplying, since the product of two ints may not fit an int.
    return decimal(std::int64_t(width) * std::int64_t(height)) + " pixels";
}

std::string aspectRatioText(int width, int height)
{
    if (width == height) return "Square";
    std::int64_t a = std::abs(std::int64_t(width)), b = std::abs(std::int64_t(height));
    // 160 by 144 has the divisor 16 and reads "10:9 ratio". Signs survive, because the original
    // sides are divided by a positive divisor.
    const std::int64_t divisor = std::gcd(a, b);
    if (divisor == 0) return "0:0 ratio";
    return decimal(std::int64_t(width) / divisor) + ":" + decimal(std::int64_t(height) / divisor) + " ratio";
}

// Accepts one optional sign followed by digits and nothing else, so "+5" gives 5 while "5 " and
// "2*3" give nothing. A number outside 64 bits is refused, not clamped.
std::optional<std::int64_t> parsePlainInteger(std::string_view text)
{
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Parsed unsigned, because the magnitude of INT64_MIN is one more than INT64_MAX can hold.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    constexpr std::uint64_t limit = std::uint64_t(INT64_MAX);
    if (!negative && magnitude > limit) return std::nullopt;
    if (negative && magnitude > limit + 1) return std::nullopt;
    // That one magnitude is returned as a constant, since negating it as a signed value would
    // overflow.
    if (negative) return magnitude == limit + 1 ? INT64_MIN : -std::int64_t(magnitude);
    return std::int64_t(magnitude);
}

std::optional<int> committedSide(double result)
{
    // A division by zero or an overflow is no size: the value stays.
    if (!std::isfinite(result)) return std::nullopt;
    // std::round rounds halves away from zero; the bounds hold huge values.
    return clampSideReal(std::round(result));
}

// Both texts are made from the default sides, so state_ has to be initialised before them.
NewCanvasModel::NewCanvasModel()
    : widthText_(decimal(state_.width))
    , heightText_(decimal(state_.height))
{
}

bool NewCanvasModel::canCreate() const
{
    return state_.colorMode != ColorMode::indexed || state_.selectedPalette.has_value();
}

bool NewCanvasModel::selectedPresetFillsTiles() const
{
    return presetFillsTiles(state_.selectedPreset);
}

void NewCanvasModel::setArtworkName(std::string name)
{
    if (name == state_.artworkName) return;
    state_.artworkName = std::move(name);
    changed();
}

void NewCanvasModel::selectCategory(PresetCategory category)
{
    if (category == state_.selectedCategory) return;
    state_.selectedCategory = category;
    changed();
}

void NewCanvasModel::selectPreset(const CanvasPreset& preset)
{
    // The sides are written without the link, so an aspect lock cannot alter the preset's own
    // size.
    state_.selectedPreset = preset.id;
    setValue(Dimension::width, preset.width, true);
    setValue(Dimension::height, preset.height, true);
    changed();
}

void NewCanvasModel::setClipboardImageSize(std::optional<std::pair<double, double>> size)
{
    state_.clipboardImageSize = size;
    changed();
}

void NewCanvasModel::useClipboardSize()
{
    if (!state_.clipboardImageSize) return;
    // Truncated, and held inside int; Create clamps to the side range.
    auto side = [](double v) {
        if (std::isnan(v)) return 0;
        return int(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
    };
    setValue(Dimension::width, side(state_.clipboardImageSize->first), true);
    setValue(Dimension::height, side(state_.clipboardImageSize->second), true);
    // Dropped even when the clipboard happens to have the preset's size.
    state_.selectedPreset.reset();
    changed();
}

void NewCanvasModel::applyInitialDimensions(std::optional<int> width, std::optional<int> height)
{
    if (state_.appliedInitialDimensions) return;
    // Set before the sides are looked at: a call with a side missing also uses up the one chance,
    // and later calls do nothing.
    state_.appliedInitialDimensions = true;
    if (width && height) {
        setValue(Dimension::width, clampSide(*width), true);
        setValue(Dimension::height, clampSide(*height), true);
        state_.selectedPreset.reset();
    }
    changed();
}

void NewCanvasModel::setColorMode(ColorMode mode)
{
    if (mode == state_.colorMode) return;
    state_.colorMode = mode;
    // Leaving indexed mode forgets the palette, so after a return canCreate stays false until one
    // is set again.
    if (mode != ColorMode::indexed) state_.selectedPalette.reset();
    changed();
}

void NewCanvasModel::setSelectedPalette(std::optional<Palette> palette)
{
    state_.selectedPalette = std::move(palette);
    // The callback is optional, is not called when the palette is cleared, and runs after the
    // state holds the new palette but before changed().
    if (state_.selectedPalette && syncPaletteSelection) syncPaletteSelection(*state_.selectedPalette);
    changed();
}

void NewCanvasModel::setBackgroundContent(BackgroundContent content)
{
    if (content == state_.backgroundContent) return;
    state_.backgroundContent = content;
    changed();
}

void NewCanvasModel::setCustomBackgroundColor(PixelColor color)
{
    if (color == state_.customBackgroundColor) return;
    state_.customBackgroundColor = color;
    changed();
}

void NewCanvasModel::toggleAspectLock()
{
    state_.constrainProportions = !state_.constrainProportions;
    // The ratio is recorded only on locking, so 64 by 32 locks at 2. The lower bound on the height
    // avoids a division by zero.
    if (state_.constrainProportions) state_.lastAspectRatio = double(state_.width) / double(std::max(state_.height, 1));
    changed();
}

// Follows the typing without rewriting the field. In "100*2", the text "100" already sets the
// side, "100*" leaves it alone, and commitText later evaluates the whole expression.
void NewCanvasModel::typeText(Dimension d, std::string text)
{
    (d == Dimension::width ? widthText_ : heightText_) = std::move(text);
    const std::string_view trimmed = trimSpacesAndTabs(editText(d));
    std::optional<int>& start = d == Dimension::width ? widthStart_ : heightStart_;
    // Remembers the side from before the first keystroke; later keystrokes must not replace it, or
    // a refused text would fall back to a half-typed number.
    if (!start) start = value(d);
    const auto typed = parsePlainInteger(trimmed);
    std::string& note = d == Dimension::width ? widthNote_ : heightNote_;
    // A text that is no integer yet may be an expression still being typed.
    note = typed                               ? entryNote(double(*typed), minCanvasSide, maxCanvasSide)
        : holdsNonExpressionCharacter(trimmed) ? std::string(notANumberNote)
                                               : std::string();
    if (typed) {
        // Held to the range, so the read-out and Create use what the note
        // says; the text stays as typed.
        const int side = int(std::clamp<std::int64_t>(*typed, minCanvasSide, maxCanvasSide));
        if (side != value(d)) {
            // Not synced, because rewriting the text here would disturb the typing. The link below
            // may still rewrite this field when it has to derive the side back.
            setValue(d, side, false);
            dimensionDidChange(d, side);
        }
    }
    changed();
}

// Ends the typing: evaluates the text, settles the side and its note, then shows the side as plain
// digits. Typing 12 and then "12abc" over a side of 64 brings back 64.
void NewCanvasModel::commitText(Dimension d)
{
    const std::string_view trimmed = trimSpacesAndTabs(editText(d));
    std::optional<int>& start = d == Dimension::width ? widthStart_ : heightStart_;
    // A second commit of the text the value shows keeps the note.
    if (trimmed != decimal(value(d))) {
        const auto result = evaluateArithmeticExpression(trimmed);
        const auto side = result ? committedSide(*result) : std::nullopt;
        // A refused text gives back the size from before the typing.
        const std::optional<int> used = side ? side : start;
        // `used` is a copy, which matters because the link can reset `start` during these calls.
        // With neither a result nor a start value, the side stays.
        if (used && *used != value(d)) {
            setValue(d, *used, false);
            dimensionDidChange(d, *used);
        }
        (d == Dimension::width ? widthNote_ : heightNote_) = trimmed.empty() ? std::string()
            : side ? entryNote(std::round(*result), minCanvasSide, maxCanvasSide)
                   : std::string(notANumberNote);
    }
    start.reset();
    // Needed even when the side did not change, so that an expression or an out-of-range number is
    // replaced by the size in use.
    syncText(d);
    changed();
}

void NewCanvasModel::beginScrub(Dimension d)
{
    state_.scrubStartValue = value(d);
}

void NewCanvasModel::scrub(Dimension d, double translationX, double translationY)
{
    // While the drag is within 2 of its origin on both axes, the start follows the current side,
    // so a new drag does not continue from an old start.
    if (std::abs(translationX) < 2 && std::abs(translationY) < 2) state_.scrubStartValue = value(d);
    // Half a pixel of size per unit dragged, measured from the start and not from the last call:
    // 25 gives 12, so 64 becomes 76. Vertical movement adds nothing.
    const double step = std::isfinite(translationX) ? std::trunc(translationX * 0.5) : 0;
    const int next = clampSideReal(double(state_.scrubStartValue) + std::clamp(step, -1e9, 1e9));
    if (next == value(d)) return;
    setValue(d, next, true);
    applyLink(d, next);
    changed();
}

void NewCanvasModel::setValue(Dimension d, int v, bool sync)
{
    (d == Dimension::width ? state_.width : state_.height) = v;
    // A value from elsewhere (a drag, a preset, the link) ends the note.
    if (sync) {
        syncText(d);
        (d == Dimension::width ? widthNote_ : heightNote_).clear();
        (d == Dimension::width ? widthStart_ : heightStart_).reset();
    }
}

void NewCanvasModel::syncText(Dimension d)
{
    (d == Dimension::width ? widthText_ : heightText_) = decimal(value(d));
}

void NewCanvasModel::applyLink(Dimension d, int v)
{
    const double ratio = state_.lastAspectRatio;
    // Writing the test as !(ratio > 0) also rejects NaN, which compares false with everything.
    if (!state_.constrainProportions || !(ratio > 0) || !std::isfinite(ratio)) return;
    const Dimension other = d == Dimension::width ? Dimension::height : Dimension::width;
    // The linked side, held to the side range; where the range cut it, the
    // changed side is derived back from it, so the pair shown keeps the
    // ratio and is the pair Create makes.
    const double linked = d == Dimension::width ? double(v) / ratio : ratio * double(v);
    const int linkedSide = clampSideReal(linked);
    setValue(other, linkedSide, true);
    // Compared with the maximum plus one because truncation alone can bring a fraction above the
    // maximum down to it. With a maximum of 4096 and a ratio of 2, a height of 3000 asks for a
    // width of 6000, gets 4096, and becomes 2048 itself.
    if (linked >= double(maxCanvasSide + 1)) {
        const double back = d == Dimension::width ? ratio * double(linkedSide) : double(linkedSide) / ratio;
        setValue(d, clampSideReal(back), true);
    }
}

void NewCanvasModel::dimensionDidChange(Dimension d, int v)
{
    // The link runs first so that the preset is compared with the final pair; checking earlier
    // would miss a change to the other side.
    applyLink(d, v);
    if (!state_.selectedPreset) return;
    const CanvasPreset* preset = CanvasPreset::find(*state_.selectedPreset);
    if (!preset || preset->width != state_.width || preset->height != state_.height) state_.selectedPreset.reset();
}

} // namespace ferno
