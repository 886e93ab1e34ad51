/*
 * Converts, blends, orders and parses 8-bit RGBA colours. Channels become fractions of 1 through
 * unit, are worked on as doubles and return to bytes through saturatingByte, which truncates;
 * grayscale stays in whole numbers instead. Hex text enters at fromHex, which asks the shared
 * cache first and, on a miss, runs parseHex and stores the outcome, a failure included. That cache
 * is the state the colours share, and its own mutex guards each access to the map. The sort
 * predicates compare raw channels, luminance, hue or coarse integer buckets derived from them.
 */
#include "model/PixelColor.h"

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

double unit(std::uint8_t v)
{
    return static_cast<double>(v) / 255.0;
}

// Whitespace and line breaks as the platform's text trimming knows them:
// U+0009...U+000D, U+0085 and the Unicode separators (Zs, Zl, Zp).
bool isTrimmable(char32_t c)
{
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680) return true;
    if (c >= 0x2000 && c <= 0x200A) return true;
    return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes the UTF-8 scalar starting at `pos`; `length` receives its byte
// count. Malformed bytes decode as U+FFFD of length 1 (never whitespace).
char32_t decodeUtf8(std::string_view s, std::size_t pos, std::size_t& length)
{
    // Reads s[pos] unchecked, so pos must be below s.size().
    const auto b0 = static_cast<unsigned char>(s[pos]);
    // The length stays 1 until the whole sequence has proved well formed, so an early return still
    // lets the caller move forward by a byte.
    length = 1;
    if (b0 < 0x80) return b0;
    std::size_t n = 0;
    char32_t c = 0;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        c = b0 & 0x07;
    } else {
        return 0xFFFD;
    }
    if (pos + n > s.size()) return 0xFFFD;
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) return 0xFFFD;
        // Each continuation byte adds six bits: E3 80 80 starts as 3, becomes 0xC0 and ends as
        // 0x3000, the ideographic space.
        c = (c << 6) | (b & 0x3F);
    }
    length = n;
    return c;
}

// Returns a view into the caller's bytes, so it lives no longer than they do. Text made up of
// whitespace alone gives an empty view.
std::string_view trimWhitespace(std::string_view s)
{
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t len = 0;
        if (!isTrimmable(decodeUtf8(s, start, len))) break;
        start += len;
    }
    std::size_t end = s.size();
    while (end > start) {
        // Step back to the first byte of the last scalar.
        std::size_t lead = end - 1;
        while (lead > start && end - lead < 4 && (static_cast<unsigned char>(s[lead]) & 0xC0) == 0x80) --lead;
        std::size_t len = 0;
        const char32_t c = decodeUtf8(s, lead, len);
        // The scalar found by stepping back must end exactly at `end`. A stray continuation byte
        // after a complete character fails this test and stops the trimming, so malformed text is
        // kept for the digit test to reject.
        if (lead + len != end || !isTrimmable(c)) break;
        end = lead;
    }
    return s.substr(start, end - start);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<PixelColor> parseHex(std::string_view text)
{
    std::string_view trimmed = trimWhitespace(text);
    // Full Unicode upper-casing turns exactly one non-ASCII scalar into hex
    // digits: the ligature U+FB00 becomes "FF". Every other letter stays
    // outside ASCII or is already a digit in some case, so the digit test
    // below accepts either case instead of upper-casing.
    std::string folded;
    // The three UTF-8 bytes of U+FB00, which is why the loop below advances by 3 on a match.
    static constexpr std::string_view ligatureFF = "\xEF\xAC\x80";
    if (trimmed.find(ligatureFF) != std::string_view::npos) {
        for (std::size_t i = 0; i < trimmed.size();) {
            if (trimmed.substr(i, 3) == ligatureFF) {
                folded += "FF";
                i += 3;
            } else {
                folded += trimmed[i++];
            }
        }
        // From here the view points into folded, which therefore has to be declared outside the
        // block and live until parsing ends.
        trimmed = folded;
    }
    std::string_view s = trimmed;
    if (!s.empty() && s.front() == '#') s.remove_prefix(1);
    // Any byte outside ASCII makes the text invalid, so counting bytes here
    // decides the same as counting scalars.
    if (s.size() != 6 && s.size() != 8) return std::nullopt;
    // Alpha starts opaque because six digits fill only the first three channels. "#80FF00" gives 8
    // * 16 + 0 = 128, then 255 and 0, with alpha left at 255; eight digits overwrite alpha as
    // well.
    std::array<std::uint8_t, 4> channels {0, 0, 0, 255};
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        const int hi = hexValue(s[2 * i]);
        const int lo = hexValue(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return PixelColor {channels[0], channels[1], channels[2], channels[3]};
}

struct MaxMin {
    double max;
    double min;
};

MaxMin maxMinUnit(const PixelColor& c)
{
    const double r = unit(c.r), g = unit(c.g), b = unit(c.b);
    return {std::max({r, g, b}), std::min({r, g, b})};
}

// Hue in degrees from unit channels, 0 for greys.
double hueOf(double r, double g, double b)
{
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double d = max - min;
    // Greys leave here, before the divisions by d below.
    if (!(d > 0)) return 0;
    double h;
    if (max == r)
        h = std::fmod((g - b) / d, 6.0);
    else if (max == g)
        h = (b - r) / d + 2.0;
    else
        h = (r - g) / d + 4.0;
    // The sector value is in units of 60 degrees and is negative only when red is largest and blue
    // exceeds green. Channels 1, 0, 0.5 give -0.5, so -30 degrees, which wraps to 330.
    h *= 60.0;
    if (h < 0) h += 360.0;
    return h;
}

// Saturation as max-relative spread cut into eighths: channels 200, 150, 150 give 50 / 200 * 8 =
// 2. Bucket 8 is reached only when the smallest channel is 0, and black is put in bucket 0 to
// avoid dividing by zero.
int saturationBucket(const PixelColor& c)
{
    const int max = std::max({c.r, c.g, c.b});
    const int min = std::min({c.r, c.g, c.b});
    if (max == 0) return 0;
    return saturatingInt((static_cast<double>(max - min) / static_cast<double>(max)) * 8.0);
}

// Grey means a spread under 5 percent of the largest channel: 200 with 191 gives 0.045 and is
// grey, 200 with 190 gives 0.05 and is not. Black counts as grey.
bool isGreyForHueStep(const PixelColor& c)
{
    const int max = std::max({c.r, c.g, c.b});
    const int min = std::min({c.r, c.g, c.b});
    if (max == 0) return true;
    return static_cast<double>(max - min) / static_cast<double>(max) < 0.05;
}

} // namespace

PixelColor::HexCache& PixelColor::HexCache::shared()
{
    // Never destroyed: parsing may run during static destruction elsewhere.
    static HexCache* cache = new HexCache();
    // The static pointer is initialised once even if several threads make the first call together.
    return *cache;
}

std::optional<std::optional<PixelColor>> PixelColor::HexCache::lookup(const std::string& text) const
{
    std::lock_guard guard(lock_);
    auto it = map_.find(text);
    if (it == map_.end()) return std::nullopt;
    // The entry is copied out while the lock is held, so a later clear by another thread cannot
    // pull it from under the caller.
    return it->second;
}

void PixelColor::HexCache::store(const std::string& text, std::optional<PixelColor> value)
{
    std::lock_guard guard(lock_);
    // Bounded by emptying, not by evicting single entries.
    if (map_.size() >= capacity) map_.clear();
    // The size test above does not ask whether the text is already present, so storing a known
    // text into a full map empties it too.
    map_.insert_or_assign(text, value);
}

std::size_t PixelColor::HexCache::count() const
{
    std::lock_guard guard(lock_);
    return map_.size();
}

void PixelColor::HexCache::removeAll()
{
    std::lock_guard guard(lock_);
    map_.clear();
}

std::optional<PixelColor> PixelColor::fromHex(std::string_view text)
{
    auto& cache = HexCache::shared();
    const std::string key(text);
    // The outer optional says whether the text was seen before; *hit is the stored answer, which
    // may itself be absent. Bad text is thus parsed once while its entry lasts.
    if (auto hit = cache.lookup(key)) return *hit;
    // Parsed outside the lock; two threads racing on one new text both store the same result.
    const auto result = parseHex(text);
    cache.store(key, result);
    return result;
}

PixelColor PixelColor::grayscale() const
{
    // The weights in thousandths, in whole numbers: rounding in floating
    // point made white 254 and turned every grey one level darker.
    const auto grey = std::uint8_t((299 * int(r) + 587 * int(g) + 114 * int(b)) / 1000);
    // The weights add up to 1000, so a grey of level n comes back as n and the sum divided by 1000
    // cannot exceed 255. Alpha passes through unchanged.
    return {grey, grey, grey, a};
}

PixelColor PixelColor::composited(const PixelColor& s, const PixelColor& d)
{
    // An opaque source hides the destination and a clear one leaves it untouched, so both return
    // exact bytes without a trip through floating point.
    if (s.a == 255) return s;
    if (s.a == 0) return d;
    const double as = unit(s.a);
    const double ad = unit(d.a);
    const double k = 1.0 - as;
    const double out = as + ad * k;
    if (out <= 0) return {0, 0, 0, 0};
    auto channel = [&](std::uint8_t sc, std::uint8_t dc) {
        // The colour sum is weighted by alpha, so dividing by the resulting alpha makes it
        // straight again. Source 201 at alpha 51 over an opaque 100 gives 0.2 * 201 + 0.8 * 100 =
        // 120.2, stored as 120.
        return saturatingByte((as * static_cast<double>(sc) + k * (ad * static_cast<double>(dc))) / out);
    };
    return {channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b), saturatingByte(std::min(out * 255.0, 255.0))};
}

double PixelColor::relativeLuminance() const
{
    return 0.2126 * unit(r) + 0.7152 * unit(g) + 0.0722 * unit(b);
}

double PixelColor::hue() const
{
    return hueOf(unit(r), unit(g), unit(b));
}

double PixelColor::hslSaturation() const
{
    const auto [max, min] = maxMinUnit(*this);
    // Black and white would divide zero by zero below. Once the channels differ, lightness lies
    // strictly between 0 and 1 and the divisor is positive.
    if (max == min) return 0;
    const double l = (max + min) * 0.5;
    return (max - min) / (1.0 - std::fabs(2.0 * l - 1.0));
}

double PixelColor::hslLightness() const
{
    const auto [max, min] = maxMinUnit(*this);
    return (max + min) * 0.5;
}

PixelColor PixelColor::mixedHSL(const PixelColor& from, const PixelColor& to, double fraction)
{
    const double p = std::clamp(fraction, 0.0, 1.0);
    // Alpha is rounded to the nearest whole number, unlike the colour channels, which truncate:
    // halfway from 0 to 255 is 127.5 and gives 128.
    const double alpha = std::clamp(
        std::round(p * (static_cast<double>(to.a) - static_cast<double>(from.a)) + static_cast<double>(from.a)), 0.0,
        255.0);

    const double sf = from.hslSaturation();
    const double st = to.hslSaturation();
    const double ownFrom = from.hue();
    const double ownTo = to.hue();
    // A grey has no hue of its own and reports 0, which is red. It borrows the other end's hue, so
    // a blend from grey to blue passes through dull blues only.
    const double hueFrom = sf < 0.001 ? ownTo : ownFrom;
    const double hueTo = st < 0.001 ? ownFrom : ownTo;

    // Takes the shorter way round the circle. From 350 to 10 the difference of -340 becomes 20, so
    // halfway is 360, which the wrap below turns into 0. The wrap matters because hslToRGB picks
    // its sector by comparing h with multiples of 60.
    double dh = hueTo - hueFrom;
    if (dh > 180.0)
        dh -= 360.0;
    else if (dh < -180.0)
        dh += 360.0;
    double h = hueFrom + p * dh;
    if (h < 0)
        h += 360.0;
    else if (h >= 360.0)
        h -= 360.0;

    const double s = sf + p * (st - sf);
    const double lf = from.hslLightness();
    const double l = lf + p * (to.hslLightness() - lf);
    return hslToRGB(saturatingByte(alpha), h, s, l);
}

std::array<int, 3> PixelColor::hueStepKey(double steps) const
{
    const int hueBucket = saturatingInt(hue() / 360.0 * steps);
    const int lumBucket = saturatingInt(relativeLuminance() * steps);
    const int v = saturatingInt(static_cast<double>(std::max({r, g, b})) / 255.0 * steps);
    // Odd hue buckets count brightness downwards, so the third element alternates direction from
    // one bucket to the next. With 8 steps, a hue of 60 falls in bucket 1, and a full channel
    // gives v = 8 and a third element of 0.
    const int third = hueBucket % 2 != 0 ? saturatingInt(steps - static_cast<double>(v)) : v;
    return {hueBucket, lumBucket, third};
}

bool PixelColor::sortsBeforeByRed(const PixelColor& a, const PixelColor& b)
{
    // Green and then blue break ties; colours that differ only in alpha sort as equivalent.
    return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b);
}

bool PixelColor::sortsBeforeByGreen(const PixelColor& a, const PixelColor& b)
{
    return std::tie(a.g, a.r, a.b) < std::tie(b.g, b.r, b.b);
}

bool PixelColor::sortsBeforeByBlue(const PixelColor& a, const PixelColor& b)
{
    return std::tie(a.b, a.r, a.g) < std::tie(b.b, b.r, b.g);
}

bool PixelColor::sortsBeforeByLuminance(const PixelColor& a, const PixelColor& b)
{
    return a.relativeLuminance() < b.relativeLuminance();
}

bool PixelColor::sortsBeforeBySaturationAndHue(const PixelColor& a, const PixelColor& b)
{
    const int ba = saturationBucket(a);
    const int bb = saturationBucket(b);
    if (ba != bb) return ba < bb;
    // Both colours are in the lowest saturation bucket here, so luminance alone orders them and
    // hue is not consulted.
    if (ba == 0) return a.relativeLuminance() < b.relativeLuminance();
    const double ha = a.hue();
    const double hb = b.hue();
    if (std::fabs(ha - hb) > 3.0) return ha < hb;
    return a.relativeLuminance() < b.relativeLuminance();
}

bool PixelColor::sortsBeforeByHueStep(const PixelColor& a, const PixelColor& b)
{
    const bool greyA = isGreyForHueStep(a);
    const bool greyB = isGreyForHueStep(b);
    // Colours come before greys. Keeping the groups apart lets each use its own measure without
    // the two orders contradicting each other.
    if (greyA != greyB) return !greyA;
    if (greyA) return a.relativeLuminance() < b.relativeLuminance();
    // The arrays compare element by element: hue bucket, luminance bucket, then folded brightness.
    // Different colours with one key are equivalent.
    return a.hueStepKey(8) < b.hueStepKey(8);
}

// Splits the circle into six sectors. c is the spread between largest and smallest channel, x the
// middle channel's share and m the amount added to all three. Hue 90 at full saturation and
// brightness gives hp 1.5, c 1, x 0.5 and m 0, hence 127, 255, 0.
RGBBytes hsbToRGB(double hue, double saturation, double brightness)
{
    const double hp = hue / 60.0;
    const double c = saturation * brightness;
    const double x = c * (1.0 - std::fabs(std::fmod(hp, 2.0) - 1.0));
    const double m = brightness - saturation * brightness;
    double r1, g1, b1;
    if (hp < 1) {
        r1 = c, g1 = x, b1 = 0;
    } else if (hp < 2) {
        r1 = x, g1 = c, b1 = 0;
    } else if (hp < 3) {
        r1 = 0, g1 = c, b1 = x;
    } else if (hp < 4) {
        r1 = 0, g1 = x, b1 = c;
    } else if (hp < 5) {
        r1 = x, g1 = 0, b1 = c;
    } else {
        r1 = c, g1 = 0, b1 = x;
    }
    return {saturatingByte((m + r1) * 255.0), saturatingByte((m + g1) * 255.0), saturatingByte((m + b1) * 255.0)};
}

HSB rgbToHSB(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8)
{
    const double r = unit(r8), g = unit(g8), b = unit(b8);
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double d = max - min;
    const double h = d == 0 ? 0.0 : hueOf(r, g, b);
    // Black has no largest channel to divide by, so its saturation is set to 0.
    const double s = max == 0 ? 0.0 : d / max;
    return {h, s, max};
}

PixelColor hslToRGB(std::uint8_t alpha, double h, double s, double l)
{
    // Without saturation the hue is irrelevant and the channels are equal: lightness 0.5 gives
    // 127.5, stored as 127.
    if (s <= 0) {
        const std::uint8_t v = saturatingByte(l * 255.0);
        return {v, v, v, alpha};
    }
    const double c = (1.0 - std::fabs(2.0 * l - 1.0)) * s;
    const double x = c * (1.0 - std::fabs(std::fmod(h / 60.0, 2.0) - 1.0));
    // Centres the channels on the lightness, the largest at l + c / 2 and the smallest at l - c /
    // 2. Hue 240 with s 1 and l 0.5 gives c 1, x 0 and m 0, which is pure blue.
    const double m = l - c / 2.0;
    double r1, g1, b1;
    if (h < 60) {
        r1 = c, g1 = x, b1 = 0;
    } else if (h < 120) {
        r1 = x, g1 = c, b1 = 0;
    } else if (h < 180) {
        r1 = 0, g1 = c, b1 = x;
    } else if (h < 240) {
        r1 = 0, g1 = x, b1 = c;
    } else if (h < 300) {
        r1 = x, g1 = 0, b1 = c;
    } else {
        r1 = c, g1 = 0, b1 = x;
    }
    return {
        saturatingByte((m + r1) * 255.0), saturatingByte((m + g1) * 255.0), saturatingByte((m + b1) * 255.0), alpha};
}

// Undoes the sRGB transfer curve, converts to XYZ and divides X and Z by the D65 white. The Y row
// already adds up to about 1, so white reaches an l of about 100 with a and b near 0.
LabColor srgbToLab(const PixelColor& color)
{
    auto linear = [](std::uint8_t v) {
        const double c = unit(v);
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(color.r), g = linear(color.g), b = linear(color.b);
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.072175 * b;
    const double z = (0.0193339 * r + 0.119192 * g + 0.9503041 * b) / 1.08883;
    // Small values use a straight line instead of the cube root. Black gives 16 / 116 on all three
    // axes, so l, a and b come out as 0.
    auto f = [](double t) { return t > 0.008856 ? std::pow(t, 1.0 / 3.0) : 7.787 * t + 16.0 / 116.0; };
    const double fx = f(x), fy = f(y), fz = f(z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

PixelColor JsonCodec<PixelColor>::read(const Json& j, const std::string& path)
{
    JsonObjectReader reader(j, path);
    PixelColor c;
    c.r = reader.required<std::uint8_t>("r");
    c.g = reader.required<std::uint8_t>("g");
    c.b = reader.required<std::uint8_t>("b");
    c.a = reader.required<std::uint8_t>("a");
    return c;
}

Json JsonCodec<PixelColor>::write(const PixelColor& c)
{
    JsonObjectWriter w;
    // These keys are the ones read requires, so a change to either side has to be made in both.
    w.set("r", c.r).set("g", c.g).set("b", c.b).set("a", c.a);
    return w.take();
}

} // namespace ferno
