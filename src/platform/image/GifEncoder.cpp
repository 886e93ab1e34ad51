/*
 * Turns palette indices into LZW codes and assembles coded frames into the bytes of a GIF89a file.
 * compressGifIndices runs first and yields the codes that a caller puts into a GifFrame; addFrame
 * checks the frame and appends its blocks to body_; finish then puts the header, global table and
 * loop block before body_ and the trailer after it. The global table is known last but stands
 * first in the file, so frames without a local palette leave behind their largest index, which
 * finish compares with the table it is given.
 */
#include "platform/image/GifEncoder.h"

#include "platform/image/ImageCodingError.h"
#include "platform/image/ImageLimits.h"

#include <algorithm>
#include <bit>
#include <string>

namespace ferno {

namespace {

[[noreturn]] void fail(const std::string& message)
{
    throw ImageCodingError(ImageCodingError::Kind::invalidInput, message);
}

// GIF stores 16-bit numbers low byte first: 300 (0x012c) goes out as 2c 01. Higher bits are
// dropped, so callers pass values already checked or clamped to 0 to 65535.
void put16(std::vector<std::uint8_t>& out, int v)
{
    out.push_back(std::uint8_t(v & 0xff));
    out.push_back(std::uint8_t((v >> 8) & 0xff));
}

// Colour tables come in powers of two from 2 to 256 entries; the packed
// field stores log2(size) - 1.
int tableSizeField(std::size_t colours)
{
    // Five colours pass over 2 and 4 and stop at 8, giving field 2; 256 colours give 7. Zero, one
    // and two colours all give 0.
    int field = 0;
    while ((std::size_t(2) << field) < colours) ++field;
    return field;
}

void putTable(std::vector<std::uint8_t>& out, std::span<const GifColor> colours, int field)
{
    const std::size_t size = std::size_t(2) << field;
    for (std::size_t i = 0; i < size; ++i) {
        // The table must be as long as its field says, or a reader would take the bytes after it
        // for colours; black fills the gap.
        const GifColor c = i < colours.size() ? colours[i] : GifColor {0, 0, 0};
        out.insert(out.end(), c.begin(), c.end());
    }
}

// Variable-width LZW as GIF stores it: codes packed from the low bit up.
class LzwCoder {
public:
    explicit LzwCoder(int minCodeSize)
        : minCodeSize_(minCodeSize)
        , clear_(1 << minCodeSize)
    {
        reset();
    }

    // Greedy matching: prefix is the code of the longest known run so far, and each index either
    // extends it or ends it. With minCodeSize 2, the indices 1 1 1 1 give clear (4), 1, 6 (the new
    // code for 1 1), 1 and end (5). The output is moved out, so a coder serves one picture.
    std::vector<std::uint8_t> code(std::span<const std::uint8_t> indices)
    {
        emit(clear_);
        if (!indices.empty()) {
            int prefix = indices[0];
            for (std::size_t i = 1; i < indices.size(); ++i) {
                const std::uint8_t k = indices[i];
                // A prefix is below 4095 and fits 12 bits, so the key takes 20 bits at most and
                // can't equal the empty marker.
                const std::uint32_t key = (std::uint32_t(prefix) << 8) | k;
                std::uint32_t slot = hash(key);
                while (keys_[slot] != empty && keys_[slot] != key) slot = (slot + 1) & (tableSlots - 1);
                if (keys_[slot] == key) {
                    prefix = codes_[slot];
                    continue;
                }
                emitCode(prefix);
                // The table stops one short of 4096 codes: some readers
                // mishandle the last one, and a clear costs little there.
                if (next_ < 4095) {
                    keys_[slot] = key;
                    codes_[slot] = std::uint16_t(next_++);
                } else {
                    // The clear code still has the old 12-bit width, so it must go out before
                    // reset narrows the codes.
                    emit(clear_);
                    reset();
                }
                // The index that broke the run is not written yet; it starts the next run, after a
                // clear too.
                prefix = k;
            }
            emitCode(prefix);
        }
        emit(clear_ + 1);
        if (bitCount_ > 0) out_.push_back(std::uint8_t(bits_));
        return std::move(out_);
    }

private:
    // A power of two, so the mask in the probe wraps around. Fewer than 4096 entries are made
    // between clears, so a probe always reaches an empty slot.
    static constexpr std::uint32_t tableSlots = 8192;
    static constexpr std::uint32_t empty = 0xffffffffu;

    // Keeps the top 13 bits of the 32-bit product, a slot from 0 to 8191; the shift must change
    // together with tableSlots.
    static std::uint32_t hash(std::uint32_t key) { return (key * 2654435761u) >> 19; }

    void reset()
    {
        keys_.assign(tableSlots, empty);
        codes_.resize(tableSlots);
        // Clear and end take the two codes after the plain indices: with minCodeSize 2 they are 4
        // and 5, and the first run gets 6.
        next_ = clear_ + 2;
        width_ = minCodeSize_ + 1;
    }

    void emit(int code)
    {
        // At most 7 bits are left over from earlier codes, so with a 12-bit code 19 bits are in
        // use.
        bits_ |= std::uint32_t(code) << bitCount_;
        bitCount_ += width_;
        while (bitCount_ >= 8) {
            out_.push_back(std::uint8_t(bits_));
            bits_ >>= 8;
            bitCount_ -= 8;
        }
    }

    // A reader adds a table entry after every code but the first after a
    // clear, and widens its codes once the next entry no longer fits: the
    // writer, one entry ahead, widens when the entry it is about to make
    // needs the larger width.
    void emitCode(int code)
    {
        emit(code);
        // With minCodeSize 2, next_ is 6, 7 and 8 at the first three codes after a clear, so the
        // third still has 3 bits and the fourth has 4.
        if (next_ == (1 << width_) && width_ < 12) ++width_;
    }

    int minCodeSize_;
    int clear_;
    int next_ = 0;
    int width_ = 0;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint16_t> codes_;
    std::vector<std::uint8_t> out_;
};

} // namespace

GifImageCodes compressGifIndices(std::span<const std::uint8_t> indices)
{
    GifImageCodes out;
    out.largestIndex = indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
    // A largest index of 5 needs 3 bits; 0 to 3 all give the minimum of 2.
    out.minCodeSize = std::max(2, int(std::bit_width(unsigned(out.largestIndex))));
    out.bytes = LzwCoder(out.minCodeSize).code(indices);
    return out;
}

GifAnimationWriter::GifAnimationWriter(int width, int height, std::optional<int> loopCount)
    : width_(width)
    , height_(height)
    , loopCount_(loopCount)
{
    if (width < 1 || height < 1 || width > maxGifDimension || height > maxGifDimension) {
        fail("Cannot write a GIF image of size " + decimalText(width) + "x" + decimalText(height) + " (at most "
            + decimalText(maxGifDimension) + " pixels a side)");
    }
}

void GifAnimationWriter::addFrame(const GifFrame& frame)
{
    // The checks all come before the first change to the writer, so a refused frame leaves it as
    // it was.
    if (finished_) fail("The GIF animation is already finished");
    if (frame.width < 1 || frame.height < 1 || frame.x < 0 || frame.y < 0 || frame.x > width_ - frame.width
        || frame.y > height_ - frame.height)
        fail("A GIF frame lies outside the screen");
    if (frame.localPalette.size() > 256) fail("A GIF frame has more than 256 colours");
    if (frame.codes.minCodeSize < 2 || frame.codes.minCodeSize > 8) fail("A GIF frame has a bad code size");
    const bool local = !frame.localPalette.empty();
    if (local && frame.codes.largestIndex >= frame.localPalette.size())
        fail("A GIF frame uses a colour index outside its colours");
    if (frame.transparentIndex
        && (*frame.transparentIndex < 0 || *frame.transparentIndex > 255
            || (local && std::size_t(*frame.transparentIndex) >= frame.localPalette.size())))
        fail("The transparent index of a GIF frame lies outside its colours");
    if (!local) {
        // The transparent index counts as well, since it too must lie inside the global table.
        largestGlobalIndex_ = std::max(largestGlobalIndex_, int(frame.codes.largestIndex));
        if (frame.transparentIndex) largestGlobalIndex_ = std::max(largestGlobalIndex_, *frame.transparentIndex);
    }

    std::vector<std::uint8_t>& out = body_;
    // Graphic control: disposal, transparency, delay.
    out.insert(out.end(), {0x21, 0xf9, 0x04});
    // Disposal sits above bit 1 and the transparency flag in bit 0: leave with a transparent index
    // gives 5, background without one gives 8.
    out.push_back(std::uint8_t((int(frame.disposal) << 2) | (frame.transparentIndex ? 1 : 0)));
    put16(out, std::clamp(frame.delayCentiseconds, 0, 65535));
    out.push_back(std::uint8_t(frame.transparentIndex.value_or(0)));
    out.push_back(0);
    // Image descriptor and the local table.
    out.push_back(0x2c);
    put16(out, frame.x);
    put16(out, frame.y);
    put16(out, frame.width);
    put16(out, frame.height);
    if (local) {
        const int field = tableSizeField(frame.localPalette.size());
        out.push_back(std::uint8_t(0x80 | field));
        putTable(out, frame.localPalette, field);
    } else {
        out.push_back(0);
    }
    out.push_back(std::uint8_t(frame.codes.minCodeSize));
    const std::vector<std::uint8_t>& codes = frame.codes.bytes;
    // The codes go out in blocks of at most 255 bytes, each after its length: 600 bytes become
    // 255, 255 and 90. The zero length after the loop ends the frame's data.
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
        out.push_back(std::uint8_t(n));
        out.insert(out.end(), codes.begin() + std::ptrdiff_t(at), codes.begin() + std::ptrdiff_t(at + n));
    }
    out.push_back(0);
    ++frames_;
}

std::vector<std::uint8_t> GifAnimationWriter::finish(std::span<const GifColor> globalPalette)
{
    if (finished_ || frames_ == 0) fail("The GIF animation has no frames");
    if (globalPalette.size() > 256) fail("A GIF colour table has more than 256 colours");
    // Still -1 when every frame had its own palette; an empty global table is then accepted.
    if (largestGlobalIndex_ >= 0 && std::size_t(largestGlobalIndex_) >= globalPalette.size())
        fail("A GIF frame uses a colour index outside the global colours");
    // Set only after the checks, so a call refused for its palette can be repeated with another.
    finished_ = true;
    std::vector<std::uint8_t> out;
    out.reserve(body_.size() + 800);
    const char signature[] = "GIF89a";
    out.insert(out.end(), signature, signature + 6);
    put16(out, width_);
    put16(out, height_);
    const int field = tableSizeField(globalPalette.size());
    // Global table flag, 8 bits of colour resolution, the table's size.
    out.push_back(std::uint8_t((globalPalette.empty() ? 0 : 0x80) | 0x70 | (globalPalette.empty() ? 0 : field)));
    out.push_back(0); // background index
    out.push_back(0); // no aspect ratio
    if (!globalPalette.empty()) putTable(out, globalPalette, field);
    if (loopCount_) {
        const int count = std::clamp(*loopCount_, 0, 65535);
        out.insert(out.end(), {0x21, 0xff, 0x0b});
        const char app[] = "NETSCAPE2.0";
        out.insert(out.end(), app, app + 11);
        out.insert(out.end(), {0x03, 0x01});
        put16(out, count);
        out.push_back(0);
    }
    out.insert(out.end(), body_.begin(), body_.end());
    out.push_back(0x3b);
    body_.clear();
    body_.shrink_to_fit();
    return out;
}

} // namespace ferno
