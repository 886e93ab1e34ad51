#pragma once

#include "platform/image/RgbaImage.h"

#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <span>
#include <vector>

namespace ferno {

// One frame of an imported animation: canvas-sized straight-alpha RGBA bytes
// and the display time in whole milliseconds (at least 10).
struct ImportedFrame {
    std::vector<std::uint8_t> pixels;
    int durationMilliseconds = 100;
};

struct ImportedAnimation {
    std::vector<ImportedFrame> frames;
    int width = 0;
    int height = 0;
};

// Image decoding for opening and importing files. Both operations report a
// failure by returning nothing; the caller shows its own message.
class ImageImporter {
public:
    // The upright picture of a PNG, JPEG, GIF (first frame), WebP or BMP file,
    // at most 8192 pixels wide and high. Each failure prints one line to log:
    //   "ImageIO: Failed to create image source from data"   (not an image)
    //   "ImageIO: Failed to create CGImage from source"      (damaged or unsupported)
    //   "ImageIO: Image too large (WxH). Maximum dimension is 8192"
    //   "ImageIO: Failed to extract pixel data"              (out of memory)
    static std::optional<RgbaImage> decodeImage(std::span<const std::uint8_t> bytes, std::ostream& log = std::cout);
    // The same, with the failure thrown after its line is printed:
    // FileReadTooLargeError naming the size for a picture beyond the limits,
    // FileReadCorruptFileError for any other. `cancelled` is asked as the
    // picture decodes; when it says so, ReadingCancelled ends it (nothing
    // is printed).
    static RgbaImage decodeImageForOpening(std::span<const std::uint8_t> bytes, std::ostream& log = std::cout,
        const std::function<bool()>& cancelled = {});

    // Every frame of an animated GIF, PNG or WebP with its duration; nothing for a
    // file of fewer than two frames or one that cannot be decoded. Throws
    // FileReadTooLargeError naming the reason for one beyond the frame count
    // or the memory budget. Prints nothing. Animations are held to the same 8192-pixel size limit and to
    // the decoders' memory budget, so a hostile file cannot exhaust memory.
    // `cancelled` is asked before each frame and as the data is read; when
    // it says so, ReadingCancelled ends the decoding.
    static std::optional<ImportedAnimation> decodeAnimatedFrames(
        std::span<const std::uint8_t> bytes, const std::function<bool()>& cancelled = {});
    // Throws FileReadTooLargeError when `frames` cels of width x height take
    // more than `budget` bytes as a document holds them: each picture whole
    // beside its 64 x 64 tiles, so that a thin picture costs many times its
    // pixels.
    static void checkCelMemory(int width, int height, std::uint64_t frames, std::uint64_t budget);
};

} // namespace ferno
