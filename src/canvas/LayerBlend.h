#pragma once

// The compositor's inner loops: runs of layer pixels laid over the picture
// of the layers below, with the blend formulas of the effects engine
// (effects/BlendFormulas.h), so a blend mode, an opacity and a mask mean
// the same on the canvas, in the preview and in every export.
//
// The mode is chosen once per run, never per pixel. The normal mode at full
// opacity copies opaque stretches whole, and at any opacity remembers the
// last pair it blended (pictures repeat colours); both give exactly the
// bytes of the shared per-pixel formula (a test holds them to it).

#include "effects/BlendFormulas.h"
#include "model/BlendMode.h"

#include <cstdint>
#include <cstring>

namespace ferno::layerblend {

template <BlendMode Mode> inline void blendRun(const std::uint8_t* s, std::uint8_t* d, int n, double opacity)
{
    if constexpr (Mode == BlendMode::normal) {
        if (opacity >= 1.0) {
            int i = 0;
            while (i < n) {
                int j = i;
                while (j < n && s[std::size_t(j) * 4 + 3] == 255) ++j;
                if (j > i) {
                    std::memcpy(d + std::size_t(i) * 4, s + std::size_t(i) * 4, std::size_t(j - i) * 4);
                    i = j;
                    continue;
                }
                if (s[std::size_t(i) * 4 + 3] != 0)
                    blend_detail::compositePixel<Mode>(s + std::size_t(i) * 4, d + std::size_t(i) * 4, opacity);
                ++i;
            }
            return;
        }
        std::uint32_t lastS = 0, lastD = 0, lastOut = 0;
        bool haveLast = false;
        for (int i = 0; i < n; ++i, s += 4, d += 4) {
            if (s[3] == 0) continue;
            std::uint32_t sb, db;
            std::memcpy(&sb, s, 4);
            std::memcpy(&db, d, 4);
            if (haveLast && sb == lastS && db == lastD) {
                std::memcpy(d, &lastOut, 4);
                continue;
            }
            blend_detail::compositePixel<Mode>(s, d, opacity);
            haveLast = true, lastS = sb, lastD = db;
            std::memcpy(&lastOut, d, 4);
        }
    } else {
        for (int i = 0; i < n; ++i, s += 4, d += 4)
            if (s[3] != 0) blend_detail::compositePixel<Mode>(s, d, opacity);
    }
}

// A run with a coverage byte per pixel (a mask's alpha) on top of the opacity.
template <BlendMode Mode>
inline void blendCoveredRun(const std::uint8_t* s, const std::uint8_t* coverage, std::uint8_t* d, int n, double opacity)
{
    for (int i = 0; i < n; ++i, s += 4, d += 4) {
        const std::uint8_t m = coverage[i];
        if (m == 0 || s[3] == 0) continue;
        blend_detail::compositePixel<Mode>(s, d, m == 255 ? opacity : opacity * (double(m) / 255.0));
    }
}

// Opacity in (0, 1] (callers clamp); coverage may be null (fully covered).
void blendRun(BlendMode mode, const std::uint8_t* s, const std::uint8_t* coverage, std::uint8_t* d, int n,
    double opacity);

} // namespace ferno::layerblend
