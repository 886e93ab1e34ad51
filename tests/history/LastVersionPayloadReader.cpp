/*
 * Decodes the body of one history entry into a HistoryPayload, with the layout chosen by the
 * entry's type byte. The helpers share one offset, passed by reference and moved past whatever was
 * read, so the order of the calls is the byte layout and cannot be changed freely. Optional parts
 * come last and are read only if enough bytes remain. Values out of range end the decoding with a
 * HistoryFileError, and bytes left over after the last part are not examined.
 */
#include "LastVersionPayloadReader.h"

#include "history/HistoryByteIO.h"
#include "history/HistoryFileFormat.h"
#include "model/DocumentLimits.h"

#include <bit>
#include <cmath>
#include <optional>
#include <vector>

namespace ferno::lastversion {

namespace {

using namespace historyio;
using ByteView = std::span<const std::uint8_t>;

// Four 4-byte bounds and two 2-byte indices.
constexpr std::size_t deltaHeadSize = 20;
// Two 8-byte doubles for the position, then four 4-byte sides.
constexpr std::size_t geometrySize = 16 + 16;

bool isCelPosition(double v)
{
    return std::isfinite(v) && std::fabs(v) <= double(maxCelPosition);
}

std::vector<std::uint8_t> readPixelArray(ByteView bytes, std::size_t& offset)
{
    const auto n = readBig<std::uint32_t>(bytes, offset);
    // Has to precede the copy, since iterators formed past the end of the view would be undefined
    // behaviour.
    need(bytes, offset, n);
    std::vector<std::uint8_t> out(
        bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.begin() + static_cast<std::ptrdiff_t>(offset + n));
    offset += n;
    return out;
}

// Reads through a local position and moves the caller's offset only once the whole delta is in. A
// 3 x 2 delta takes 20 + 3 * 2 * 4 = 44 bytes.
BoundingBoxDelta readDelta(ByteView bytes, std::size_t& offset)
{
    std::size_t at = offset;
    need(bytes, at, deltaHeadSize);
    BoundingBoxDelta d;
    d.boundsX = readBig<std::int32_t>(bytes, at);
    d.boundsY = readBig<std::int32_t>(bytes, at);
    d.boundsWidth = readBig<std::int32_t>(bytes, at);
    d.boundsHeight = readBig<std::int32_t>(bytes, at);
    d.layerIndex = readBig<std::uint16_t>(bytes, at);
    d.frameIndex = readBig<std::uint16_t>(bytes, at);
    // Tested before multiplying, because two negative sides give a plausible count: -2 x -3 would
    // pass as 6 pixels.
    if (d.boundsWidth < 0 || d.boundsHeight < 0) throw HistoryFileError::invalidFormat();
    std::int64_t count = 0;
    // Two sides near 2^31 still multiply within 64 bits, but the factor of four bytes per pixel
    // can then overflow, so both steps are checked.
    if (__builtin_mul_overflow(d.boundsWidth, d.boundsHeight, &count)
        || __builtin_mul_overflow(count, std::int64_t(4), &count))
        throw HistoryFileError::invalidFormat();
    need(bytes, at, static_cast<std::uint64_t>(count));
    d.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
        bytes.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(count)));
    offset = at + static_cast<std::size_t>(count);
    return d;
}

std::vector<BoundingBoxDelta> readDeltaList(ByteView bytes, std::size_t& offset)
{
    const auto count = readBig<std::uint16_t>(bytes, offset);
    // A delta with no area is just its head, so this is the least the list can occupy: 3 deltas
    // need 60 bytes. It is tested before any delta is built; readDelta then checks the pixels of
    // each.
    need(bytes, offset, std::uint64_t(count) * deltaHeadSize);
    std::vector<BoundingBoxDelta> out;
    for (std::uint16_t i = 0; i < count; ++i) out.push_back(readDelta(bytes, offset));
    return out;
}

// With fewer than two bytes left the index counts as absent and the offset stays where it is.
std::optional<std::int64_t> readFrameIndex(ByteView bytes, std::size_t& offset)
{
    if (!has(bytes, offset, 2)) return std::nullopt;
    return readBig<std::uint16_t>(bytes, offset);
}

// leastSide is 1 for cel growth and 0 for whole-cel geometry, where an empty buffer may have sides
// of zero. Both ends of the side range are inclusive.
CelGeometry readGeometry(ByteView bytes, std::size_t& offset, std::int64_t leastSide)
{
    need(bytes, offset, geometrySize);
    CelGeometry g;
    g.x = std::bit_cast<double>(readBig<std::uint64_t>(bytes, offset));
    g.y = std::bit_cast<double>(readBig<std::uint64_t>(bytes, offset));
    g.width = readBig<std::uint32_t>(bytes, offset);
    g.height = readBig<std::uint32_t>(bytes, offset);
    g.layerWidth = readBig<std::uint32_t>(bytes, offset);
    g.layerHeight = readBig<std::uint32_t>(bytes, offset);
    constexpr double reach = double(std::int64_t(1) << 31);
    const auto side = [leastSide](std::int64_t v) { return v >= leastSide && v <= std::int64_t(maxDocumentSide); };
    // The isfinite tests are needed for NaN, which compares false with everything and would slip
    // past the reach comparison.
    if (!side(g.width) || !side(g.height) || !side(g.layerWidth) || !side(g.layerHeight) || !std::isfinite(g.x)
        || !std::isfinite(g.y) || std::fabs(g.x) > reach || std::fabs(g.y) > reach)
        throw HistoryFileError::invalidFormat();
    return g;
}

// A single remaining byte already means that a growth record follows, and then all 4 + 2 * 32 = 68
// bytes are required. Only an exhausted body means no growth.
std::optional<CelGrowth> readCelGrowth(ByteView bytes, std::size_t& offset)
{
    if (!has(bytes, offset, 1)) return std::nullopt;
    need(bytes, offset, 4 + 2 * geometrySize);
    CelGrowth growth;
    growth.layerIndex = readBig<std::uint16_t>(bytes, offset);
    growth.frameIndex = readBig<std::uint16_t>(bytes, offset);
    growth.before = readGeometry(bytes, offset, 1);
    growth.after = readGeometry(bytes, offset, 1);
    return growth;
}

HistoryPayload withGrowth(HistoryPayload payload, const std::optional<CelGrowth>& growth)
{
    return growth ? payload.withCelGrowth(*growth) : payload;
}

// Ties the geometry to the pixel array read earlier, at four bytes per pixel: a 10 x 5 cel must
// come with exactly 200 bytes, and an empty array needs a side of zero.
CelGeometry readWholeCelGeometry(ByteView bytes, std::size_t& offset, std::size_t pixelBytes)
{
    const CelGeometry g = readGeometry(bytes, offset, 0);
    if (std::uint64_t(g.width) * std::uint64_t(g.height) * 4 != pixelBytes) throw HistoryFileError::invalidFormat();
    return g;
}

} // namespace

HistoryPayload decodePayload(std::uint8_t entryType, ByteView bytes)
{
    std::size_t at = 0;
    switch (entryType) {
    case 0x01: {
        auto undo = readDelta(bytes, at);
        auto redo = readDelta(bytes, at);
        const auto growth = readCelGrowth(bytes, at);
        return withGrowth(HistoryPayload::BoundingBox {std::move(undo), std::move(redo)}, growth);
    }
    case 0x02: {
        auto undo = readDeltaList(bytes, at);
        auto redo = readDeltaList(bytes, at);
        const auto growth = readCelGrowth(bytes, at);
        return withGrowth(HistoryPayload::TiledDeltas {std::move(undo), std::move(redo)}, growth);
    }
    case 0x03: {
        HistoryPayload::FullBuffer c;
        c.layerIndex = readBig<std::uint16_t>(bytes, at);
        c.oldPixels = readPixelArray(bytes, at);
        c.newPixels = readPixelArray(bytes, at);
        c.frameIndex = readFrameIndex(bytes, at);
        // Both geometries are read or neither: with fewer than 64 bytes left they stay unset and
        // the rest is ignored.
        if (c.frameIndex && has(bytes, at, 2 * geometrySize)) {
            c.oldGeometry = readWholeCelGeometry(bytes, at, c.oldPixels.size());
            c.newGeometry = readWholeCelGeometry(bytes, at, c.newPixels.size());
        }
        return c;
    }
    case 0x06: {
        HistoryPayload::Offset c;
        c.layerIndex = readBig<std::uint16_t>(bytes, at);
        // Filled in stored order: old x, old y, new x, new y.
        double v[4];
        for (double& d : v) {
            d = std::bit_cast<double>(readBig<std::uint64_t>(bytes, at));
            if (!isCelPosition(d)) throw HistoryFileError::invalidFormat();
        }
        c.oldPosition = {v[0], v[1]};
        c.newPosition = {v[2], v[3]};
        c.frameIndex = readFrameIndex(bytes, at);
        return c;
    }
    // These types are accepted without looking at their bytes, whereas a type not listed in the
    // switch throws.
    case 0x00:
    case 0x04:
    case 0x05:
    case 0x07:
    case 0xFF:
        return HistoryPayload::NoOp {};
    default:
        throw HistoryFileError::unknownEntryType(entryType);
    }
}

} // namespace ferno::lastversion
