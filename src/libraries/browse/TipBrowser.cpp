/*
 * Answers the tip browser's questions straight from the brush library, keeping no copy of its own,
 * so each result reflects the library at the moment of the call. Choosing, resetting and creating
 * tips write back through the manager. The free functions format and limit values for the settings
 * editors, and turn an RGBA picture into a preset, which createBrushFromImage names, adds and then
 * selects.
 */
#include "libraries/browse/TipBrowser.h"

#include "libraries/BrushManager.h"
#include "libraries/browse/BrowserSearch.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ferno {

namespace {

std::string number(std::int64_t value)
{
    // The longest 64-bit value takes 20 characters with its sign, so the conversion always fits.
    // to_chars writes no terminator, hence the length taken from the end pointer.
    std::array<char, 24> digits {};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    return std::string(digits.data(), end);
}

} // namespace

std::vector<TipBrowserSection> TipBrowser::sections(std::string_view search, std::int64_t tab) const
{
    const BrowserSearch rule(search);
    const auto& tips = manager_.brushes();
    std::vector<TipBrowserSection> out;
    // The browse tab is one section, present even when the search matches nothing. On the other
    // tab empty Favorites and Recent sections are left out, but Custom Saved always appears so
    // that its message has a place to show.
    if (BrowserTabState {tab}.showsBrowse()) {
        out.push_back({"Global", rule.filter(tips), {}});
        return out;
    }
    auto favorites = rule.filter(favoriteEntries(tips, manager_.favoriteIds()));
    if (!favorites.empty()) out.push_back({"Favorites", std::move(favorites), {}});
    const auto& recents = manager_.recentBrushes();
    if (!recents.empty()) out.push_back({"Recent", recents, {}});
    out.push_back({"Custom Saved", customSavedEntries(tips, manager_.favoriteIds(), recents), customSavedMessage});
    return out;
}

void TipBrowser::applyPreset(const BrushPreset& preset, const std::function<void(BrushShape)>& setShape,
    const std::function<void(const BrushPreset&)>& onApply) const
{
    // Text that names no shape skips only this step; the tip is still selected and added to the
    // recents. The callback comes last, so it finds both already updated.
    if (const auto shape = brushShapeFromRawValue(preset.shape); shape && setShape) setShape(*shape);
    manager_.selectedPresetId.set(preset.id);
    manager_.addToRecents(preset);
    if (onApply) onApply(preset);
}

std::vector<TipMenuEntry> TipBrowser::rowMenu(const BrushPreset& preset)
{
    using A = TipMenuEntry::Action;
    std::vector<TipMenuEntry> out {{"Duplicate", "doc.on.doc", false, false, A::duplicate},
        {"Edit Brush", "slider.horizontal.3", false, false, A::edit}};
    if (!preset.isLocked) out.push_back({"Delete", "trash", true, true, A::remove});
    return out;
}

std::vector<TipMenuEntry> TipBrowser::slotMenu(int slot, bool filled)
{
    using A = TipMenuEntry::Action;
    const std::string n = number(slot);
    std::vector<TipMenuEntry> out {{"Save Current to Slot " + n, "square.and.arrow.down", false, false, A::saveSlot}};
    if (filled) out.push_back({"Clear Slot " + n, "trash", true, true, A::clearSlot});
    return out;
}

std::optional<std::size_t> TipBrowser::settingsIndex(bool showSettings, const std::optional<Uuid>& editing) const
{
    // The result is a position in the current list, so it holds only until that list changes; look
    // it up again rather than storing it.
    if (!showSettings || !editing) return std::nullopt;
    const auto& tips = manager_.brushes();
    for (std::size_t i = 0; i < tips.size(); ++i)
        if (tips[i].id == *editing) return i;
    return std::nullopt;
}

void TipBrowser::resetToDefaults(const Uuid& id) const
{
    // Edits the library's own entry through the pointer, so the notice waits until all fields are
    // set. Name, shape and pixels are left alone.
    BrushPreset* tip = manager_.preset(id);
    if (!tip) return;
    tip->flow = 1.0;
    tip->jitter = 0.0;
    tip->rotationMin = 0;
    tip->rotationMax = 0;
    tip->rotationAlgorithm = RotationAlgorithm::nearestNeighbor;
    tip->pressureEnabled = true;
    tip->pressureSensitivity = 0.5;
    manager_.notifyChanged();
}

bool TipBrowser::isSlotActive(const std::optional<BrushPreset>& slot) const
{
    // An empty slot is never active. Only ids are compared, so a slot's copy still counts after
    // the library entry's settings have changed.
    return slot && manager_.selectedPresetId() == slot->id;
}

std::string tipPercentText(double fraction)
{
    // The finite test must come first: clamp lets NaN through, and converting NaN to an integer is
    // undefined. Truncation makes 0.999 show "99%".
    const double shown = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    return number(std::int64_t(std::trunc(shown * 100))) + "%";
}

std::string tipDegreeText(std::int64_t degrees)
{
    return number(std::clamp<std::int64_t>(degrees, -360, 360)) + "\u00B0";
}

std::int64_t tipRotationScrub(std::int64_t start, double dragDistance)
{
    // Limiting the quotient keeps the integer conversion in range and still allows far more than
    // the 720 degrees between both ends. From 350, a drag of 100 gives 12.5, so 12 steps, and 362
    // is held at 360; a drag of -20 gives -2 steps.
    const double steps = std::isfinite(dragDistance) ? std::trunc(std::clamp(dragDistance / 8, -1e6, 1e6)) : 0;
    return std::clamp<std::int64_t>(std::clamp<std::int64_t>(start, -360, 360) + std::int64_t(steps), -360, 360);
}

std::optional<std::string> tipSourceText(const BrushPreset& preset)
{
    if (!preset.source || preset.source->kind != BrushTipSource::Kind::artwork) return std::nullopt;
    const BrushTipSource& s = *preset.source;
    return "Source: " + number(s.width) + "\u00D7" + number(s.height) + " @ (" + number(s.originX) + ", "
        + number(s.originY) + ")";
}

std::optional<BrushPreset> makeTipFromImage(int width, int height, const std::vector<std::uint8_t>& rgba, std::string name)
{
    constexpr int maxSide = 64;
    if (width < 1 || height < 1) return std::nullopt;
    // Dividing avoids a width times height product that could overflow. A 10 by 10 picture with
    // 399 bytes gives 99 whole pixels and 9 full rows, so it is refused; surplus bytes are
    // accepted.
    if (rgba.size() / 4 / std::size_t(width) < std::size_t(height)) return std::nullopt;
    const int w = std::min(width, maxSide);
    const int h = std::min(height, maxSide);
    std::vector<std::uint8_t> mask(std::size_t(w) * std::size_t(h), 0);
    std::vector<std::uint8_t> colours(std::size_t(w) * std::size_t(h) * 4, 0);
    bool coloured = false;
    // Each target pixel averages the source pixels it covers (a box filter),
    // so a larger picture is squeezed into the tip, not cropped.
    for (int y = 0; y < h; ++y) {
        // Neighbouring spans meet without gaps, so every source row is used once. For 100 rows
        // squeezed into 64, target row 0 takes source row 0 and target row 1 takes rows 1 and 2.
        // The product is 64-bit so that tall pictures do not overflow it.
        const int y0 = int(std::int64_t(y) * height / h), y1 = std::max(y0 + 1, int(std::int64_t(y + 1) * height / h));
        for (int x = 0; x < w; ++x) {
            const int x0 = int(std::int64_t(x) * width / w), x1 = std::max(x0 + 1, int(std::int64_t(x + 1) * width / w));
            double sum[4] = {0, 0, 0, 0};
            double grey = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint8_t* p = rgba.data() + (std::size_t(sy) * std::size_t(width) + std::size_t(sx)) * 4;
                    const double a = p[3];
                    // Weighting by alpha keeps hidden colour out of the average: one opaque red
                    // and one fully transparent green pixel give pure red with alpha 128, not a
                    // muddy mix.
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * a;
                    sum[3] += a;
                    // Grey over a black background: the luminance of the colour times its cover.
                    grey += (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) * a / 255;
                }
            const double n = double(x1 - x0) * double(y1 - y0);
            const std::size_t at = std::size_t(y) * std::size_t(w) + std::size_t(x);
            // Divides by the whole area, so transparent pixels darken the mask. The same red and
            // transparent pair gives 76.245 / 2, stored as 38.
            mask[at] = std::uint8_t(std::lround(std::clamp(grey / n, 0.0, 255.0)));
            const double alpha = sum[3] / n;
            colours[at * 4 + 3] = std::uint8_t(std::lround(std::clamp(alpha, 0.0, 255.0)));
            // A fully transparent block keeps its zero colour, which also avoids dividing by zero.
            if (sum[3] > 0)
                for (int c = 0; c < 3; ++c)
                    colours[at * 4 + std::size_t(c)] = std::uint8_t(std::lround(std::clamp(sum[c] / sum[3], 0.0, 255.0)));
            const std::uint8_t* px = &colours[at * 4];
            // Tests the rounded bytes, so a tint that rounds away to grey, or sits under alpha 0,
            // does not make the tip coloured.
            if (px[3] != 0 && !(px[0] == px[1] && px[1] == px[2])) coloured = true;
        }
    }
    BrushPreset tip;
    tip.id = Uuid::random();
    tip.name = std::move(name);
    tip.shape = std::string(rawValue(BrushShape::custom));
    tip.customPixels = std::move(mask);
    if (coloured) tip.customColorPixels = std::move(colours);
    tip.width = w;
    tip.height = h;
    tip.flow = 1.0;
    tip.jitter = 0.0;
    tip.rotationMin = tip.rotationMax = 0;
    tip.rotationAlgorithm = RotationAlgorithm::nearestNeighbor;
    tip.pressureEnabled = true;
    tip.pressureSensitivity = 0.1;
    tip.isLocked = false;
    return tip;
}

std::string nextTipName(const BrushManager& manager, std::string_view prefix)
{
    // Both counts become signed before subtracting, so the difference cannot wrap. Three own tips
    // give number 4; since this is a count, a number can come round again after a deletion.
    const auto own = std::int64_t(manager.brushes().size()) - std::int64_t(manager.builtInCount());
    return std::string(prefix) + number(own + 1);
}

bool createBrushFromImage(BrushManager& manager, int width, int height, const std::vector<std::uint8_t>& rgba)
{
    // The name is worked out before the tip is added, as adding raises the count it is based on.
    // Selection follows the add, so the selected id already belongs to a library entry.
    auto tip = makeTipFromImage(width, height, rgba, nextTipName(manager, "Custom "));
    if (!tip) return false;
    manager.addPreset(*tip);
    manager.selectedPresetId.set(tip->id);
    return true;
}

} // namespace ferno
