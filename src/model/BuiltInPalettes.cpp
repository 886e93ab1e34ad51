// The locked palettes every palette library starts with.

#include "model/BuiltInPresetId.h"
#include "model/Palette.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace ferno {

namespace {

// Needs at least two characters, since the end is taken from the pointer and not from the view's
// size. "8F" gives 143.
std::uint8_t hexByte(std::string_view two)
{
    // Starts at 0 because from_chars leaves the value alone when the text does not begin with a
    // hex digit.
    unsigned v = 0;
    std::from_chars(two.data(), two.data() + 2, v, 16);
    return static_cast<std::uint8_t>(v);
}

// Six-digit colours separated by spaces.
std::vector<PixelColor> colorsFromTable(std::string_view table)
{
    std::vector<PixelColor> out;
    // The bound admits a colour that ends exactly at the table's end: in "000000 222034", 13
    // characters long, the second starts at 7 and 7 + 6 = 13. A remainder shorter than six
    // characters is dropped.
    for (std::size_t pos = 0; pos + 6 <= table.size();) {
        if (table[pos] == ' ') {
            ++pos;
            continue;
        }
        out.push_back(PixelColor {
            hexByte(table.substr(pos, 2)), hexByte(table.substr(pos + 2, 2)), hexByte(table.substr(pos + 4, 2)), 255});
        pos += 6;
    }
    return out;
}

// The count is text for the metadata, taken as given and not worked out from the table.
Palette fixedPalette(std::string name, std::string_view table, std::string author, std::string count)
{
    Palette p(std::move(name), colorsFromTable(table), true);
    p.metadata["author"] = std::move(author);
    p.metadata["colors"] = std::move(count);
    return p;
}

// The order of a table matters here and below: a colour's place in the text becomes its place in
// the palette, and index planes refer to swatches by that place.
constexpr std::string_view kiln32 = "000000 222034 45283C 663931 8F563B DF7126 D9A066 EEC39A "
                                    "FBF236 99E550 6ABE30 37946E 4B692F 524B24 323C39 3F3F74 "
                                    "306082 5B6EE1 639BFF 5FCDE4 CBDBFC FFFFFF 9BADB7 847E87 "
                                    "696A6A 595652 76428A AC3232 D95763 D77BBA 8F974A 8A6F30";

constexpr std::string_view sweetie16 = "1A1C2C 5D275D B13E53 EF7D57 FFCD75 A7F070 38B764 257179 "
                                       "29366F 3B5DC9 41A6F6 73EFF7 F4F4F4 94B0C2 566C86 333C57";

constexpr std::string_view pico8 = "000000 1D2B53 7E2553 008751 AB5236 5F574F C2C3C7 FFF1E8 "
                                   "FF004D FFA300 FFEC27 00E436 29ADFF 83769C FF77A8 FFCCAA";

constexpr std::string_view pear36 = "05050A 15151E 2A2A3A 414158 5C5C78 7A7A9A 9C9CC0 C2C2EA "
                                    "EAEAFF 592622 8A3731 B25337 D47A42 E8A85C F5D584 77AD52 "
                                    "538C45 336349 1E3D42 1A2432 2D4560 436B8A 6297B0 8DC5CE "
                                    "BBE7E5 3C2141 663460 94466D BE5F73 E58C8C F6BEAF FCEBD6 "
                                    "422D26 664834 8D6C4B B99B6F";

constexpr std::string_view quarry64 = "060608 141013 3B1725 73172D B4202A DF3E23 FA6A0A F9A31B "
                                      "FFD541 FFFC40 D6F264 9CDB43 59C135 14A02E 1A7A3E 24523B "
                                      "113336 0C1C27 0C3344 0A4F65 157595 27A2C2 55D1E5 A3E8FE "
                                      "FFFFFF BDD5DF 82A3B5 51778B 304E64 1E2E3D 151924 1E2132 "
                                      "30344B 494D67 666A86 8789A3 A8A8BD C9C7D6 2E1A20 4F232F "
                                      "75303D A3414F D15A61 F68076 FCB29D FFDBC0 FFEDDB F5C8A4 "
                                      "E19E77 C47555 A2523D 7A362C 4F2421 311A1B 1A1214 442C23 "
                                      "6B462F 95663D BF8E52 DEB775 EFDAA3 3B2B40 5F3861 88437F "
                                      "B55097";

// Builds the list in a fixed order and gives out the ids last, in one loop over all entries. An id
// depends on the name, so renaming an entry changes its id, and two entries of one name would
// share an id.
std::vector<Palette> makeBuiltIns()
{
    const std::string credit = "Ferno built-in";
    std::vector<Palette> list;
    list.push_back(fixedPalette("Kiln32", kiln32, credit, "32"));
    list.push_back(fixedPalette("Sweetie 16", sweetie16, credit, "16"));
    list.push_back(fixedPalette("Pico-8", pico8, credit, "16"));
    list.push_back(fixedPalette("Pear36", pear36, credit, "36"));
    // The library lists this one as 64 colours; it holds 65.
    list.push_back(fixedPalette("Quarry-64", quarry64, credit, "64"));
    // Goes into the list before the id loop, so it gets its id from the name "Grayscale 16" like
    // the others.
    list.push_back(Palette::grayscalePalette(16));
    // Name-based ids: a favourite or a remembered choice naming a built-in
    // palette still finds it after a restart.
    for (Palette& p : list) p.id = builtInPresetId("palette", p.name);
    return list;
}

} // namespace

const std::vector<Palette>& Palette::builtInPalettes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and each call sees the same palettes.
    static const std::vector<Palette> list = makeBuiltIns();
    return list;
}

Palette Palette::grayscalePalette(int steps)
{
    // At least 2, because n - 1 is a divisor below; at most 256, the number of distinct 8-bit
    // greys.
    const int n = std::clamp(steps, 2, 256);
    std::vector<PixelColor> colors;
    colors.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The first grey is 0 and the last 255; values between are cut, not rounded. Three steps
        // give 0, 127 (from 127.5) and 255.
        const auto v = static_cast<std::uint8_t>(static_cast<double>(i) / static_cast<double>(n - 1) * 255.0);
        colors.push_back(PixelColor {v, v, v, 255});
    }
    std::array<char, 8> digits {};
    // to_chars writes no terminating zero, so the string is bounded by the returned pointer. Eight
    // characters are ample for "256".
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
    return Palette("Grayscale " + std::string(digits.data(), end), std::move(colors), true);
}

} // namespace ferno
