#pragma once

// A system clipboard for tests: another program's image offered on it, and
// what the editor writes kept as PNG and TIFF bytes.

#include "documents/SelectionClipboard.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ferno::test {

struct FakePasteboard final : SystemPasteboard {
    std::int64_t count = 0;
    std::optional<RgbaImage> image;
    std::vector<std::uint8_t> png, tiff;
    mutable int reads = 0;
    std::int64_t changeCount() const override { return count; }
    std::optional<RgbaImage> readImage() const override
    {
        ++reads;
        if (image) return image;
        return imageFromPasteboardBytes(png, tiff);
    }
    std::optional<RgbaImagePart> readImagePart(const std::function<PixelRect(int, int)>& part) const override
    {
        if (image) return SystemPasteboard::readImagePart(part);
        return imagePartFromPasteboardBytes(png, tiff, part);
    }
    bool writeImage(std::vector<std::uint8_t> p, std::vector<std::uint8_t> t) override
    {
        png = std::move(p);
        tiff = std::move(t);
        image.reset();
        ++count;
        return true;
    }
    // Another program copies.
    void offer(RgbaImage i)
    {
        image = std::move(i);
        ++count;
    }
};

} // namespace ferno::test
