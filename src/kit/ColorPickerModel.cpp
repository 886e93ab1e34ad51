/*
 * Keeps HSB numbers, RGB numbers and field texts in step with one bound colour reached through
 * hooks. A surface edit enters by setChannels, converts the other side immediately and posts
 * finishEdit, which commits and rewrites the texts; submitted RGB or HSB fields commit within the
 * call. suppressSync_ marks writes that must not trigger another conversion or commit, and
 * updateSource_ names the side that leads until the posted commit. The free functions at the end
 * handle layout sizes, hex entry and menus without touching the model.
 */
#include "kit/ColorPickerModel.h"

#include "effects/IndexedZones.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace ferno {

namespace {

std::string decimal(long long v)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    return std::string(digits, end);
}

// Cuts toward zero, so 78.9 gives 78. NaN becomes 0 and huge values stop at 9e18, because casting
// a double that does not fit 64 bits is undefined.
long long truncated(double v)
{
    if (!(v == v)) return 0;
    if (v >= 9.0e18) return 9'000'000'000'000'000'000LL;
    if (v <= -9.0e18) return -9'000'000'000'000'000'000LL;
    return static_cast<long long>(v);
}

// A decimal number of the whole text, locale-free; none for empty text,
// leading blanks or anything else.
std::optional<double> parseNumber(std::string_view text)
{
    if (text.empty()) return std::nullopt;
    double v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// An optional sign and decimal digits within 64 bits.
std::optional<long long> parseInteger(std::string_view text)
{
    // from_chars accepts a minus but no plus, so one plus is removed here; the next check then
    // refuses "+", "++5" and "+-5".
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return std::nullopt;
    long long v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

double clampTo(double v, double lo, double hi)
{
    if (!(v > lo)) return lo;
    return v > hi ? hi : v;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

std::string hexDigits(PixelColor color)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t v : {color.r, color.g, color.b}) {
        out += digits[v >> 4];
        out += digits[v & 15];
    }
    return out;
}

// selectedColor and setSelectedColor are called without a check and must be set; the other hooks
// may be empty. The texts stay empty until a first sync such as appear.
ColorPickerModel::ColorPickerModel(Scheduler& scheduler, ColorPickerHooks hooks, ColorMode colorMode)
    : scheduler_(scheduler)
    , hooks_(std::move(hooks))
    , colorMode_(colorMode)
    , self_(std::make_shared<ColorPickerModel*>(this))
{
}

ColorPickerModel::~ColorPickerModel() = default;

// Delayed tasks stay out of posted_, so a pending warning timeout does not hold back
// whenCommitted.
void ColorPickerModel::later(std::function<void()> task, double seconds)
{
    std::weak_ptr<ColorPickerModel*> alive = self_;
    if (seconds > 0) {
        scheduler_.after(seconds, [alive, task = std::move(task)] {
            if (alive.lock()) task();
        });
        return;
    }
    ++posted_;
    scheduler_.post([alive, task = std::move(task)] {
        if (!alive.lock()) return;
        task();
        // The task may have taken the model with it.
        const auto self = alive.lock();
        if (!self) return;
        ColorPickerModel& model = **self;
        // A task that posts another raises the count before this lowers it. finishEdit takes it
        // from 1 to 2 through commitColor, this leaves 1, and the waiting tasks run once the
        // second task brings it to 0.
        if (--model.posted_ == 0) model.runWaitingNow();
    });
}

void ColorPickerModel::whenCommitted(std::function<void()> task)
{
    if (posted_ == 0)
        task();
    else
        waiting_.push_back(std::move(task));
}

void ColorPickerModel::runWaitingNow()
{
    // The list is moved out first, so a task may register a new one or destroy the model without
    // disturbing this loop.
    for (const std::function<void()>& task : std::exchange(waiting_, {})) task();
}

void ColorPickerModel::notify()
{
    if (hooks_.changed) hooks_.changed();
}

const std::string& ColorPickerModel::text(ColorField field) const
{
    return texts_[static_cast<int>(field)];
}

int ColorPickerModel::maximum(ColorField field)
{
    switch (field) {
    case ColorField::hue:
        return 360;
    case ColorField::saturation:
    case ColorField::brightness:
        return 100;
    default:
        return 255;
    }
}

void ColorPickerModel::appear()
{
    syncFromSelectedColor();
    syncTextFields();
}

// Takes hue and saturation from the bound colour even for greys, where updateHSBFromRGB would keep
// the old hue. The texts are untouched, so callers follow with syncTextFields.
void ColorPickerModel::syncFromSelectedColor()
{
    const PixelColor c = hooks_.selectedColor();
    suppressSync_ = true;
    channels_.red = c.r;
    channels_.green = c.g;
    channels_.blue = c.b;
    alpha_ = c.a;
    const HSB hsb = rgbToHSB(c.r, c.g, c.b);
    channels_.hue = hsb.hue / 360.0;
    channels_.saturation = hsb.saturation;
    channels_.brightness = hsb.brightness;
    suppressSync_ = false;
    notify();
}

void ColorPickerModel::syncTextFields()
{
    const PixelColor c = hooks_.selectedColor();
    hexText_ = "#" + hexDigits(c);
    auto& t = texts_;
    if (colorMode_ == ColorMode::indexed) {
        t[0] = decimal(c.r), t[1] = decimal(c.g), t[2] = decimal(c.b);
    } else {
        t[0] = decimal(truncated(channels_.red));
        t[1] = decimal(truncated(channels_.green));
        t[2] = decimal(truncated(channels_.blue));
    }
    t[3] = decimal(truncated(channels_.hue * 360.0));
    t[4] = decimal(truncated(channels_.saturation * 100.0));
    t[5] = decimal(truncated(channels_.brightness * 100.0));
    t[6] = decimal(truncated(alpha_));
    notify();
}

// With no edit pending, hsbChanged marks HSB as leading, so when both sides differ rgbChanged
// returns and the RGB numbers come from the HSB ones. Under suppressSync_ the numbers are stored
// without conversion, commit or notification.
void ColorPickerModel::setChannels(const ColorChannels& next)
{
    const ColorChannels old = channels_;
    channels_ = next;
    const bool hsb = old.hue != next.hue || old.saturation != next.saturation || old.brightness != next.brightness;
    const bool rgb = old.red != next.red || old.green != next.green || old.blue != next.blue;
    if (suppressSync_) return;
    if (hsb) hsbChanged();
    if (rgb) rgbChanged();
    notify();
}

// Alpha has no counterpart to convert, so it bypasses updateSource_ and posts its own commit.
void ColorPickerModel::setAlpha(double alpha)
{
    if (alpha == alpha_) return;
    alpha_ = alpha;
    notify();
    if (suppressSync_) return;
    later([this] {
        commitColor();
        syncTextFields();
    });
}

// Ignored while an RGB edit awaits its commit, since converting would overwrite the numbers being
// edited. Repeated HSB edits in a turn each post a finishEdit, and the first to run already
// commits the latest numbers.
void ColorPickerModel::hsbChanged()
{
    if (suppressSync_ || updateSource_ == ColorUpdateSource::rgb) return;
    updateSource_ = ColorUpdateSource::hsb;
    updateRGBFromHSB();
    later([this] { finishEdit(); });
}

void ColorPickerModel::rgbChanged()
{
    if (suppressSync_ || updateSource_ == ColorUpdateSource::hsb) return;
    updateSource_ = ColorUpdateSource::rgb;
    updateHSBFromRGB();
    later([this] { finishEdit(); });
}

// The commit must precede the texts: it can snap the channels to a palette colour, and it sets the
// colour the hex text is read from.
void ColorPickerModel::finishEdit()
{
    commitColor();
    syncTextFields();
    updateSource_ = ColorUpdateSource::none;
}

void ColorPickerModel::updateRGBFromHSB()
{
    const RGBBytes rgb = hsbToRGB(channels_.hue * 360.0, channels_.saturation, channels_.brightness);
    suppressSync_ = true;
    channels_.red = rgb.r;
    channels_.green = rgb.g;
    channels_.blue = rgb.b;
    suppressSync_ = false;
}

void ColorPickerModel::updateHSBFromRGB()
{
    const std::uint8_t r = saturatingByte(channels_.red), g = saturatingByte(channels_.green),
                       b = saturatingByte(channels_.blue);
    const HSB hsb = rgbToHSB(r, g, b);
    suppressSync_ = true;
    const double newHue = hsb.hue / 360.0;
    // Greys have no hue and black has no saturation, so the old values stay and the controls do
    // not jump. For 128, 128, 128 saturation is 0 and hue is kept; the 0.004 limit covers
    // brightness 0 and 1/255, about 0.0039.
    const bool keepHue = std::max({channels_.red, channels_.green, channels_.blue}) < 1.0 || hsb.saturation < 0.001;
    const bool keepSaturation = hsb.brightness < 0.004;
    ColorChannels& c = channels_;
    // The number that pickerMode_ names is not rewritten, so an RGB edit in hue mode can move
    // saturation and brightness while hue stays.
    switch (pickerMode_) {
    case ColorPickerMode::hue:
        if (!keepSaturation) c.saturation = hsb.saturation;
        c.brightness = hsb.brightness;
        break;
    case ColorPickerMode::saturation:
        if (!keepHue) c.hue = newHue;
        c.brightness = hsb.brightness;
        break;
    case ColorPickerMode::brightness:
        if (!keepHue) c.hue = newHue;
        if (!keepSaturation) c.saturation = hsb.saturation;
        break;
    default:
        if (!keepHue) c.hue = newHue;
        if (!keepSaturation) c.saturation = hsb.saturation;
        c.brightness = hsb.brightness;
        break;
    }
    suppressSync_ = false;
}

// Writes the bound colour in the caller's turn. suppressSync_ covers the hooks, so a nested change
// notice or commit returns at once; isInternalCommit_ lasts until a posted task clears it, so a
// notice arriving after this call but before that task is ignored too.
void ColorPickerModel::commitColor()
{
    if (suppressSync_) return;
    isInternalCommit_ = true;
    suppressSync_ = true;
    const bool grey = colorMode_ == ColorMode::grayscale;
    const std::uint8_t r = saturatingByte(grey ? channels_.brightness * 255.0 : channels_.red);
    const std::uint8_t g = saturatingByte(grey ? channels_.brightness * 255.0 : channels_.green);
    const std::uint8_t b = saturatingByte(grey ? channels_.brightness * 255.0 : channels_.blue);
    const std::uint8_t a = saturatingByte(alpha_);
    if (hooks_.setContinuousPickerColor) hooks_.setContinuousPickerColor({r, g, b, a});
    PixelColor out {r, g, b, a};
    // The unsnapped colour has already gone out above. The RGB channels take the nearest entry's
    // bytes while HSB and alpha keep the edited values; without a palette or an entry the colour
    // is stored unsnapped.
    if (colorMode_ == ColorMode::indexed && hooks_.activePalette) {
        if (const auto palette = hooks_.activePalette()) {
            if (const auto k = nearestPickerPaletteIndex(r, g, b, palette->colors)) {
                const PixelColor n = palette->colors[std::size_t(*k)];
                out = {n.r, n.g, n.b, a};
                channels_.red = n.r;
                channels_.green = n.g;
                channels_.blue = n.b;
            }
        }
    }
    hooks_.setSelectedColor(out);
    suppressSync_ = false;
    later([this] { isInternalCommit_ = false; });
    notify();
}

void ColorPickerModel::selectedColorChanged(PixelColor old, PixelColor now)
{
    if (suppressSync_ || isInternalCommit_ || old == now) return;
    syncFromSelectedColor();
    syncTextFields();
}

void ColorPickerModel::setColorMode(ColorMode mode)
{
    if (mode == colorMode_) return;
    colorMode_ = mode;
    resetPicker();
}

void ColorPickerModel::resetPicker()
{
    ++pickerToken_;
    syncFromSelectedColor();
    syncTextFields();
}

void ColorPickerModel::setPickerMode(ColorPickerMode mode)
{
    pickerMode_ = mode;
    notify();
}

// Lengths are compared in bytes, so a single dropped sign, blank or multi-byte character refuses
// the whole entry and the field keeps its old text. Empty text is accepted, but submitting it
// commits nothing because it does not parse.
void ColorPickerModel::editText(ColorField field, std::string_view newText)
{
    std::string digits;
    for (char ch : newText)
        if (ch >= '0' && ch <= '9') digits += ch;
    if (digits.size() < newText.size()) {
        numericWarning_ = true;
        later([this] { clearNumericWarning(); }, warningSeconds);
        if (hooks_.warnNumbersOnly) hooks_.warnNumbersOnly();
        notify();
        return;
    }
    // Cutting comes before the cap: 2999 becomes 299, which stays for hue but turns into 255 for
    // red.
    digits.resize(std::min<std::size_t>(digits.size(), 3));
    std::string& text = texts_[static_cast<int>(field)];
    if (!digits.empty() && parseInteger(digits).value_or(0) > maximum(field)) text = decimal(maximum(field));
    else text = digits;
    notify();
}

void ColorPickerModel::submit(ColorField field)
{
    switch (field) {
    case ColorField::red:
    case ColorField::green:
    case ColorField::blue:
        commitRGBText();
        return;
    case ColorField::hue:
    case ColorField::saturation:
    case ColorField::brightness:
        commitHSBText();
        return;
    case ColorField::alpha:
        commitAlphaText();
        return;
    }
}

// All three texts must parse or nothing changes, whichever field was submitted. The channels are
// written directly instead of through setChannels, so the conversion and commit are called here.
void ColorPickerModel::commitRGBText()
{
    const auto r = parseNumber(texts_[0]), g = parseNumber(texts_[1]), b = parseNumber(texts_[2]);
    if (!r || !g || !b) return;
    suppressSync_ = true;
    channels_.red = clampTo(*r, 0, 255);
    channels_.green = clampTo(*g, 0, 255);
    channels_.blue = clampTo(*b, 0, 255);
    suppressSync_ = false;
    updateHSBFromRGB();
    commitColor();
    syncTextFields();
}

void ColorPickerModel::commitHSBText()
{
    const auto h = parseNumber(texts_[3]), s = parseNumber(texts_[4]), v = parseNumber(texts_[5]);
    if (!h || !s || !v) return;
    suppressSync_ = true;
    channels_.hue = clampTo(*h / 360.0, 0, 1);
    channels_.saturation = clampTo(*s / 100.0, 0, 1);
    channels_.brightness = clampTo(*v / 100.0, 0, 1);
    suppressSync_ = false;
    updateRGBFromHSB();
    commitColor();
    syncTextFields();
}

void ColorPickerModel::commitAlphaText()
{
    if (const auto a = parseNumber(texts_[6])) setAlpha(clampTo(*a, 0, 255));
}

// The value is clamped here since it bypasses editText. The posted submit reads what the texts
// hold by then, so several scrubs of a field in one turn end with the last value.
void ColorPickerModel::scrub(ColorField field, int value)
{
    texts_[static_cast<int>(field)] = decimal(std::clamp(value, 0, maximum(field)));
    notify();
    later([this, field] { submit(field); });
}

long long ColorPickerModel::integerValue(std::string_view text)
{
    return parseInteger(text).value_or(0);
}

// Rounding makes this the inverse of setGrayLevel: level 128 is stored as 128/255, and a product
// just short of 128 still reads 128.
int ColorPickerModel::grayLevel() const
{
    return saturatingInt(std::round(channels_.brightness * 255.0));
}

// The bound colour follows two turns later when no RGB edit is pending, since the posted
// hsbChanged posts finishEdit in turn. whenCommitted waits for both.
void ColorPickerModel::setGrayLevel(int level)
{
    channels_.brightness = double(std::clamp(level, 0, 255)) / 255.0;
    notify();
    later([this] { hsbChanged(); });
}

void ColorPickerModel::applyGrayLevelText(std::string_view text)
{
    if (text.empty()) return;
    const auto v = parseInteger(text);
    if (!v) {
        notify(); // the field shows the level again
        return;
    }
    setGrayLevel(int(std::clamp<long long>(*v, 0, 255)));
}

// Drops one leading # and skips characters that are not hex digits, stopping at # plus six:
// "ff-00aa80" gives #FF00AA.
std::string ColorPickerModel::sanitizeHexText(std::string_view text)
{
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    std::string out = "#";
    for (char ch : text) {
        if (out.size() == 7) break;
        if (isHexDigit(ch)) out += char(ch >= 'a' ? ch - 'a' + 'A' : ch);
    }
    return out;
}

std::string ColorPickerModel::displayedHexText(bool showHash) const
{
    if (showHash || hexText_.empty() || hexText_.front() != '#') return hexText_;
    return hexText_.substr(1);
}

// Writes the bound colour directly, so there is no palette snap and setContinuousPickerColor is
// not called. suppressSync_ hides the change notice during the hook, and the two syncs then
// rebuild channels, alpha and texts.
void ColorPickerModel::applyHexText(std::string_view text)
{
    const auto color = PixelColor::fromHex(text);
    if (!color) return;
    suppressSync_ = true;
    hooks_.setSelectedColor(*color);
    suppressSync_ = false;
    syncFromSelectedColor();
    syncTextFields();
}

void ColorPickerModel::revertHexText()
{
    hexText_ = "#" + hexDigits(hooks_.selectedColor());
    notify();
}

void ColorPickerModel::clearNumericWarning()
{
    numericWarning_ = false;
    notify();
}

std::string swatchHexFilter(std::string_view text)
{
    std::string out;
    for (char ch : text) {
        if (out.size() == 6) break;
        if (isHexDigit(ch)) out += char(ch >= 'a' ? ch - 'a' + 'A' : ch);
    }
    return out;
}

// The length test keeps out eight-digit text, which would bring in an alpha.
PixelColor swatchHexCommit(std::string_view text, PixelColor current)
{
    if (text.size() != 6) return current;
    return PixelColor::fromHex(text).value_or(current);
}

// 38 is the 20, 14 and 4 that pickerSquareSide takes off with the usual bar. A sidebar of 258
// gives 220 + 166 = 386, and 566 equals 400 + 166, so the height does not jump at the limit.
double colorPanelMinimumHeight(double sidebarWidth)
{
    const double d = sidebarWidth - 38.0;
    if (d > 400) return 566;
    return std::max(d, 120.0) + 166.0;
}

double pickerSquareSide(double sidebarWidth, double barWidth, double gap)
{
    return clampTo(sidebarWidth - 20.0 - barWidth - gap, 120, 400);
}

double pickerWidth(double sidebarWidth, double barWidth, double gap)
{
    return pickerSquareSide(sidebarWidth, barWidth, gap) + barWidth + gap;
}

// Order matters: indexed with a palette and grayscale outrank the stored style. Indexed without a
// palette falls through to the style, and a style that names no wheel gives the square.
PickerAreaChoice pickerAreaChoice(
    ColorMode mode, bool hasActivePalette, std::string_view areaStyle, std::string_view harmony)
{
    if (mode == ColorMode::indexed && hasActivePalette) return {PickerArrangement::indexed, std::nullopt};
    if (mode == ColorMode::grayscale) return {PickerArrangement::grayscale, std::nullopt};
    if (const auto kind = colorWheelKindFromStoredValue(areaStyle))
        return {PickerArrangement::wheel, kind, colorHarmonyFromStoredValue(harmony)};
    return {PickerArrangement::square, std::nullopt};
}

// The callbacks and values are captured by copy because the rows outlive this call, while the
// texts behind areaStyle and harmony may not. A checkmark replaces the usual icon on the current
// choice.
std::vector<StyledMenuRow> pickerTypeMenuRows(ColorMode mode, std::string_view areaStyle, std::string_view harmony,
    std::function<void(std::string)> chooseStyle, std::function<void(std::string)> chooseHarmony)
{
    std::vector<StyledMenuRow> rows;
    if (mode != ColorMode::rgba) return rows;
    auto item = [](std::string title, std::string icon, std::function<void()> action) {
        StyledMenuRow row;
        row.title = std::move(title);
        row.icon = std::move(icon);
        row.iconSize = 11;
        row.action = std::move(action);
        return row;
    };
    rows.push_back(styledMenuCaption("Picker Type"));
    rows.push_back(item("Tint/Shade/Tone Square", areaStyle == "square" ? "checkmark" : "square",
        [chooseStyle] { chooseStyle("square"); }));
    for (ColorWheelKind kind : allColorWheelKinds) {
        const std::string value(storedValue(kind));
        rows.push_back(item(std::string(menuLabel(kind)), areaStyle == value ? "checkmark" : "circle",
            [chooseStyle, value] { chooseStyle(value); }));
    }
    if (areaStyle == "rgbWheel" || areaStyle == "rybWheel") {
        rows.push_back(styledMenuDivider());
        rows.push_back(styledMenuCaption("Harmony Guides"));
        for (ColorHarmony h : allColorHarmonies) {
            const std::string value(storedValue(h));
            rows.push_back(item(std::string(menuLabel(h)), harmony == value ? "checkmark" : "circle.dotted",
                [chooseHarmony, value] { chooseHarmony(value); }));
        }
    }
    return rows;
}

} // namespace ferno
