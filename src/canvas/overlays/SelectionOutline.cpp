#include "canvas/overlays/SelectionOutline.h"

#include "model/Artwork.h"
#include "model/DocumentLimits.h"
#include "render/LayerStack.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ferno {

namespace {

// Appends a lattice point, dropping the previous one when it lies on a
// straight run.
void appendCorner(std::vector<IntPoint>& line, IntPoint p)
{
    const std::size_t n = line.size();
    if (n >= 2) {
        const IntPoint a = line[n - 2], b = line[n - 1];
        if ((a.x == b.x && b.x == p.x) || (a.y == b.y && b.y == p.y)) {
            line[n - 1] = p;
            return;
        }
    }
    line.push_back(p);
}

// The unit edges of a mask's border as two flag planes over its lattice:
// horizontal edges (x, y)-(x+1, y) and vertical edges (x, y)-(x, y+1).
class EdgeLattice {
public:
    EdgeLattice(const std::uint8_t* mask, int w, int h)
        : w_(w)
        , h_(h)
        , horizontal_(std::size_t(w) * std::size_t(h + 1), 0)
        , vertical_(std::size_t(w + 1) * std::size_t(h), 0)
    {
        auto on = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && mask[std::size_t(y) * w + x]; };
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x < w; ++x) horizontal_[std::size_t(y) * w + x] = on(x, y - 1) != on(x, y);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x <= w; ++x) vertical_[std::size_t(y) * (w + 1) + x] = on(x - 1, y) != on(x, y);
    }

    // Takes the next remaining edge from p and returns its other end.
    std::optional<IntPoint> takeFrom(IntPoint p)
    {
        const int x = p.x, y = p.y;
        if (x < w_ && take(horizontal_[std::size_t(y) * w_ + x])) return IntPoint {x + 1, y};
        if (y < h_ && take(vertical_[std::size_t(y) * (w_ + 1) + x])) return IntPoint {x, y + 1};
        if (x > 0 && take(horizontal_[std::size_t(y) * w_ + x - 1])) return IntPoint {x - 1, y};
        if (y > 0 && take(vertical_[std::size_t(y - 1) * (w_ + 1) + x])) return IntPoint {x, y - 1};
        return std::nullopt;
    }

    // The next horizontal edge still in the lattice at or after the cursor;
    // every closed border holds one, so the scan finds every loop.
    std::optional<std::pair<IntPoint, IntPoint>> takeNextStart()
    {
        for (; cursor_ < horizontal_.size(); ++cursor_)
            if (horizontal_[cursor_]) {
                horizontal_[cursor_] = 0;
                const int x = int(cursor_ % std::size_t(w_)), y = int(cursor_ / std::size_t(w_));
                return std::pair {IntPoint {x, y}, IntPoint {x + 1, y}};
            }
        return std::nullopt;
    }

private:
    static bool take(std::uint8_t& flag)
    {
        if (!flag) return false;
        flag = 0;
        return true;
    }

    int w_;
    int h_;
    std::vector<std::uint8_t> horizontal_;
    std::vector<std::uint8_t> vertical_;
    std::size_t cursor_ = 0;
};

// Which bytes are selected, hashed eight at a time: cheaper than building
// the outline, and unlike a pixel count it sees pixels that moved.
std::uint64_t maskHash(const std::vector<std::uint8_t>& mask)
{
    std::uint64_t h = 0xCBF29CE484222325ULL;
    const std::size_t words = mask.size() / 8;
    for (std::size_t i = 0; i < words; ++i) {
        std::uint64_t w;
        std::memcpy(&w, mask.data() + i * 8, 8);
        // Coverage values do not change the outline: only zero or not.
        w = (((w & 0x7F7F7F7F7F7F7F7FULL) + 0x7F7F7F7F7F7F7F7FULL) | w) & 0x8080808080808080ULL;
        h = (h ^ w) * 0x100000001B3ULL;
        h ^= h >> 29;
    }
    for (std::size_t i = words * 8; i < mask.size(); ++i) h = (h ^ (mask[i] ? 1u : 0u)) * 0x100000001B3ULL;
    return h ^ mask.size();
}

} // namespace

std::int64_t SelectionBorder::edgeCount() const
{
    std::int64_t n = 0;
    for (const auto& line : loops)
        for (std::size_t i = 1; i < line.size(); ++i)
            n += std::abs(std::int64_t(line[i].x) - line[i - 1].x) + std::abs(std::int64_t(line[i].y) - line[i - 1].y);
    return n;
}

SelectionBorder selectionBorder(const Selection& selection)
{
    SelectionBorder border;
    const std::int64_t w = selection.integerWidth(), h = selection.integerHeight();
    if (w <= 0 || h <= 0) return border;
    const std::int64_t ox = selection.left(), oy = selection.top();
    // Lattice points are ints: a selection beyond that range shows nothing.
    if (std::llabs(ox) > (std::int64_t(1) << 30) || std::llabs(oy) > (std::int64_t(1) << 30)) return border;
    if (!selection.alphaMap) {
        if (w > (std::int64_t(1) << 30) || h > (std::int64_t(1) << 30)) return border;
        const int x0 = int(ox), y0 = int(oy), x1 = int(ox + w), y1 = int(oy + h);
        border.loops.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
        return border;
    }
    if (w > maxDocumentSide * 4 || h > maxDocumentSide * 4 || std::size_t(w * h) > selection.alphaMap->size())
        return border;
    EdgeLattice lattice(selection.alphaMap->data(), int(w), int(h));
    while (const auto start = lattice.takeNextStart()) {
        std::vector<IntPoint> forward {start->first, start->second};
        while (const auto next = lattice.takeFrom(forward.back())) appendCorner(forward, *next);
        std::vector<IntPoint> backward {forward.front()};
        while (const auto next = lattice.takeFrom(backward.back())) appendCorner(backward, *next);
        std::vector<IntPoint> line;
        line.reserve(backward.size() + forward.size());
        for (auto it = backward.rbegin(); it != backward.rend(); ++it) appendCorner(line, *it);
        for (std::size_t i = 1; i < forward.size(); ++i) appendCorner(line, forward[i]);
        for (IntPoint& p : line) {
            p.x += int(ox);
            p.y += int(oy);
        }
        border.loops.push_back(std::move(line));
    }
    return border;
}

const SelectionBorder* SelectionOutlineCache::border(const Artwork& artwork)
{
    if (!artwork.selection) return nullptr;
    const std::uint64_t signature = selectionSignature(artwork);
    const std::uint64_t content = artwork.selection->alphaMap ? maskHash(*artwork.selection->alphaMap) : 0;
    if (!valid_ || signature != signature_ || content != content_) {
        border_ = selectionBorder(*artwork.selection);
        signature_ = signature;
        content_ = content;
        valid_ = true;
        ++generation_;
    }
    return &border_;
}

double marchingAntsPhase(double seconds)
{
    if (!std::isfinite(seconds)) return 0;
    const double fraction = seconds - std::floor(seconds);
    return std::clamp(fraction * 12, 0.0, std::nextafter(12.0, 0.0));
}

} // namespace ferno
