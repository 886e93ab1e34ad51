#pragma once

// Small RGBA pictures painted in the test: solid boxes and boxes of opaque
// noise (no two neighbouring pixels alike, so they never read as enlarged art).

#include <cstdint>
#include <random>
#include <vector>

namespace ferno::test {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct SheetPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    SheetPicture(int w, int h, Rgba fill = {0, 0, 0, 0})
        : width(w)
        , height(h)
        , bytes(std::size_t(w) * std::size_t(h) * 4)
    {
        box(0, 0, w, h, fill);
    }

    void set(int x, int y, Rgba c)
    {
        std::uint8_t* p = bytes.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }

    Rgba at(int x, int y) const
    {
        const std::uint8_t* p = bytes.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    void box(int x, int y, int w, int h, Rgba c)
    {
        for (int v = y; v < y + h; ++v)
            for (int u = x; u < x + w; ++u) set(u, v, c);
    }

    void noise(int x, int y, int w, int h, unsigned seed)
    {
        std::mt19937 random(seed);
        for (int v = y; v < y + h; ++v)
            for (int u = x; u < x + w; ++u)
                set(u, v, {std::uint8_t(random() % 200 + 20), std::uint8_t(random() % 200 + 20),
                              std::uint8_t(random() % 200 + 20), 255});
    }
};

} // namespace ferno::test
