/*
 * Turns dragged swatches into JSON text and back. Encoding writes whatever it is given, while
 * decoding treats the text as foreign and checks its length, its parse limits, its shape and each
 * channel in turn, giving up on the whole payload at the first failure.
 */
#include "model/PaletteSwatchDrag.h"

namespace ferno {

namespace {

// Every entry of four channels is five values; room for entries of other
// lengths besides.
constexpr JsonLimits payloadLimits {paletteSwatchDrag::maxEntries * 8 + 1, std::size_t(4) << 20, 0};

} // namespace

std::string encodePaletteSwatches(const std::vector<PixelColor>& colors)
{
    Json out = Json::array();
    for (const PixelColor& c : colors) out.push_back(Json::array({c.r, c.g, c.b, c.a}));
    return dumpJson(out);
}

std::optional<std::vector<PixelColor>> decodePaletteSwatches(std::string_view payload)
{
    // Comes before parsing, so an overlong text costs no parse.
    if (payload.size() > paletteSwatchDrag::maxPayloadBytes) return std::nullopt;
    Json root;
    try {
        root = parseJson(payload, payloadLimits);
    } catch (const JsonError&) {
        return std::nullopt;
    }
    if (!root.is_array() || root.size() > paletteSwatchDrag::maxEntries) return std::nullopt;
    std::vector<PixelColor> colors;
    for (const Json& entry : root) {
        if (!entry.is_array()) return std::nullopt;
        std::uint8_t bytes[4] {};
        try {
            // Checked reads: a plain conversion would wrap 300 to 44.
            for (std::size_t i = 0; i < entry.size(); ++i) {
                const auto byte = readJson<std::uint8_t>(entry[i]);
                // Channels past the fourth are still read and checked: [1,2,3,4,5] is merely
                // skipped below, but [1,2,3,4,300] refuses the whole payload.
                if (i < 4) bytes[i] = byte;
            }
        } catch (const JsonError&) {
            return std::nullopt;
        }
        if (entry.size() == 4) colors.push_back({bytes[0], bytes[1], bytes[2], bytes[3]});
    }
    return colors;
}

} // namespace ferno
