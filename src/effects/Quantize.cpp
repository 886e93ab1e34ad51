/*
 * Reduces a picture to a limited set of colours. quantizePixels gathers the distinct selected
 * colours, asks one of four builders for a palette, then walks the visible pixels again and
 * replaces each selected one with the nearest entry, or with one of the nearest two when an
 * ordered matrix is in use. Three builders start from a list of colour counts sorted by key, while
 * the Wu builder fills a coarse histogram. Ties go to the candidate met first, so the order of
 * these lists is part of the result.
 */
#include "effects/Quantize.h"

#include "effects/OrderedDither.h"
#include "model/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace ferno {

std::string_view rawValue(QuantizeAlgorithm a) { return enumText(a, quantizeAlgorithmTable); }
std::optional<QuantizeAlgorithm> quantizeAlgorithmFromRawValue(std::string_view text)
{
    return enumFromText(text, quantizeAlgorithmTable);
}
std::string_view displayName(QuantizeAlgorithm a)
{
    switch (a) {
    case QuantizeAlgorithm::octree: return "Octree (frequency-weighted)";
    case QuantizeAlgorithm::medianCut: return "Median Cut";
    case QuantizeAlgorithm::wu: return "Wu's Method";
    case QuantizeAlgorithm::popularity: return "Popularity";
    }
    return "";
}

std::string_view rawValue(QuantizeDither d) { return enumText(d, quantizeDitherTable); }
std::optional<QuantizeDither> quantizeDitherFromRawValue(std::string_view text)
{
    return enumFromText(text, quantizeDitherTable);
}
std::string_view displayName(QuantizeDither d)
{
    switch (d) {
    case QuantizeDither::none: return "None (nearest color)";
    case QuantizeDither::bayer2: return "Bayer 2\u00d72";
    case QuantizeDither::bayer4: return "Bayer 4\u00d74";
    case QuantizeDither::bayer8: return "Bayer 8\u00d78";
    case QuantizeDither::floydSteinberg: return "Floyd\u2013Steinberg (coming soon)";
    case QuantizeDither::atkinson: return "Atkinson (coming soon)";
    case QuantizeDither::jarvis: return "Jarvis\u2013Judice\u2013Ninke (coming soon)";
    }
    return "";
}
// Both isAvailable and quantizePixels rely on this to tell ordered dithering from the rest. A size
// other than 2, 4 or 8 would be read as 4 by orderedThreshold.
std::optional<int> matrixSize(QuantizeDither d)
{
    switch (d) {
    case QuantizeDither::bayer2: return 2;
    case QuantizeDither::bayer4: return 4;
    case QuantizeDither::bayer8: return 8;
    default: return std::nullopt;
    }
}
bool isAvailable(QuantizeDither d) { return d == QuantizeDither::none || matrixSize(d).has_value(); }

namespace {

using CountList = std::vector<std::pair<std::uint32_t, std::int64_t>>; // key R<<16|G<<8|B, pixels

// Colour counts in ascending key order: a fixed order wherever the walk
// over a table would otherwise depend on hashing.
CountList sortedCounts(const PixelBuffer& pixels, const KernelSelection* selection)
{
    PixelBuffer::ColorCounts counts;
    if (selection) pixels.accumulateColorCounts(counts, [&](int x, int y) { return selection->passes(x, y); });
    else pixels.accumulateOpaqueColorCounts(counts);
    CountList list(counts.begin(), counts.end());
    // Keys are unique in the table, so the key alone settles the order and the count is never
    // compared.
    std::sort(list.begin(), list.end());
    return list;
}

// The narrowing casts drop the higher channels: key 0xFF8000 gives red 255, green 128, blue 0.
PixelColor colorOfKey(std::uint32_t key)
{
    return {std::uint8_t(key >> 16), std::uint8_t(key >> 8), std::uint8_t(key), 255};
}

} // namespace

// Grows a tree that splits colours by one bit per channel at each depth and folds the deepest
// nodes together whenever there are too many leaves. It takes no selection, so colours from the
// whole picture shape the palette.
std::vector<PixelColor> buildOctreePalette(const PixelBuffer& pixels, int maxColors)
{
    if (maxColors < 2) return {};
    const CountList counts = sortedCounts(pixels, nullptr);
    if (counts.empty()) return {};
    std::vector<PixelColor> out;
    // When the colours already fit, they are returned exactly, in key order, with no averaging.
    if (counts.size() <= std::size_t(maxColors)) {
        for (const auto& [key, n] : counts) out.push_back(colorOfKey(key));
        return out;
    }
    // Sums are weighted by pixel count, so a leaf's average is that of its pixels and not of its
    // distinct colours. Children are indices into nodes, -1 for none, and stay valid when the
    // vector grows.
    struct Node {
        std::int64_t pixelCount = 0, rSum = 0, gSum = 0, bSum = 0;
        std::array<std::int32_t, 8> children {-1, -1, -1, -1, -1, -1, -1, -1};
        bool isLeaf = false;
        int depth = 0;
    };
    // Node 0 is the root. It is not entered in levels, so it is never folded into a leaf.
    std::vector<Node> nodes(1);
    // Reducible nodes by depth. Only leaves ever hold pixels, so every node
    // waiting in a list has pixelCount 0 and the least-count-first order is
    // the list's own order: each list is consumed from its front.
    std::array<std::vector<std::int32_t>, 8> levels;
    // Position of the first node in each level's list that has not been folded yet.
    std::array<std::size_t, 8> levelHead {};
    std::int64_t leafCount = 0;
    for (const auto& [key, c] : counts) {
        const int r = int(key >> 16 & 0xFF), g = int(key >> 8 & 0xFF), b = int(key & 0xFF);
        std::int32_t current = 0;
        int level = 0;
        while (true) {
            // A leaf may lie above depth 8 after folding; later colours that reach it are added to
            // its sums and go no deeper.
            if (nodes[std::size_t(current)].isLeaf) {
                Node& n = nodes[std::size_t(current)];
                n.pixelCount += c, n.rSum += r * c, n.gSum += g * c, n.bSum += b * c;
                break;
            }
            const int shift = 7 - level;
            // One bit of each channel picks the child, highest bit first. For (200, 100, 50) level
            // 0 reads bits 1, 0, 0 and gives slot 4; level 1 reads 1, 1, 0 and gives slot 6.
            const int slot = 4 * (r >> shift & 1) + 2 * (g >> shift & 1) + (b >> shift & 1);
            std::int32_t child = nodes[std::size_t(current)].children[std::size_t(slot)];
            if (child < 0) {
                Node fresh;
                fresh.depth = level + 1;
                child = std::int32_t(nodes.size());
                // Nodes at depths 1 to 7 wait for folding. Depth 8 has used all eight bits, so a
                // node there stands for one exact colour.
                if (fresh.depth < 8) {
                    levels[std::size_t(fresh.depth)].push_back(child);
                } else {
                    fresh.isLeaf = true;
                    ++leafCount;
                }
                nodes.push_back(fresh);
                // The link is set through the index after push_back, because growing the vector
                // may move the nodes and would leave an earlier reference dangling.
                nodes[std::size_t(current)].children[std::size_t(slot)] = child;
            }
            current = child;
            ++level;
        }
        // Folding a node with k children changes the leaf count by 1 - k. A single child therefore
        // gains nothing, and the loop may need several folds for one new colour.
        while (leafCount > maxColors) {
            // The search restarts at the deepest level each time. All deeper lists are used up
            // when a node is taken, so its children are sure to be leaves.
            int depth = 7;
            while (depth >= 1 && levelHead[std::size_t(depth)] >= levels[std::size_t(depth)].size()) --depth;
            // Only the root's own children remain. With maxColors below 8 they can still exceed
            // the limit, and the collection below stops at maxColors.
            if (depth < 1) break;
            const std::int32_t id = levels[std::size_t(depth)][levelHead[std::size_t(depth)]++];
            Node& n = nodes[std::size_t(id)];
            for (std::int32_t& ci : n.children) {
                if (ci < 0) continue;
                const Node& child = nodes[std::size_t(ci)];
                n.pixelCount += child.pixelCount, n.rSum += child.rSum, n.gSum += child.gSum, n.bSum += child.bSum;
                --leafCount;
                // The child's sums now belong to the parent. Cutting the link keeps the child out
                // of the final walk, though its slot in nodes remains.
                ci = -1;
            }
            n.isLeaf = true;
            ++leafCount;
        }
    }
    // Leaves depth first, children in slot order.
    std::vector<std::int32_t> stack {0};
    while (!stack.empty() && out.size() < std::size_t(maxColors)) {
        const Node& n = nodes[std::size_t(stack.back())];
        stack.pop_back();
        if (n.isLeaf) {
            if (n.pixelCount < 1) out.push_back({0, 0, 0, 255});
            else out.push_back({std::uint8_t(n.rSum / n.pixelCount), std::uint8_t(n.gSum / n.pixelCount),
                std::uint8_t(n.bSum / n.pixelCount), 255});
            continue;
        }
        // Pushed in reverse so that slot 0 is popped first.
        for (int s = 7; s >= 0; --s)
            if (n.children[std::size_t(s)] >= 0) stack.push_back(n.children[std::size_t(s)]);
    }
    return out;
}

// Starts with one box holding every selected colour and keeps cutting a box near its median pixel
// until there are maxColors boxes; each box then gives its average colour.
std::vector<PixelColor> buildMedianCutPalette(const PixelBuffer& pixels, int maxColors, const KernelSelection& selection)
{
    if (maxColors < 2) return {};
    const CountList counts = sortedCounts(pixels, &selection);
    if (counts.empty()) return {};
    struct Entry {
        int r, g, b;
        std::int64_t count;
    };
    std::vector<Entry> entries;
    for (const auto& [key, n] : counts) entries.push_back({int(key >> 16 & 0xFF), int(key >> 8 & 0xFF), int(key & 0xFF), n});
    std::vector<PixelColor> out;
    if (entries.size() <= std::size_t(maxColors)) {
        for (const Entry& e : entries) out.push_back({std::uint8_t(e.r), std::uint8_t(e.g), std::uint8_t(e.b), 255});
        return out;
    }
    struct Box {
        std::vector<Entry> entries;
        int rRange = 0, gRange = 0, bRange = 0;
        std::int64_t total = 0;
    };
    // Measures the channel ranges and the pixel total once, when a box is made, so the search for
    // the next box to cut need not visit the entries again.
    auto makeBox = [](std::vector<Entry> list) {
        Box box;
        int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
        for (const Entry& e : list) {
            const int v[3] = {e.r, e.g, e.b};
            for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], v[c]), hi[c] = std::max(hi[c], v[c]);
            box.total += e.count;
        }
        // An empty list would otherwise give ranges of 0 - 255.
        if (!list.empty()) box.rRange = hi[0] - lo[0], box.gRange = hi[1] - lo[1], box.bRange = hi[2] - lo[2];
        box.entries = std::move(list);
        return box;
    };
    std::vector<Box> boxes;
    boxes.push_back(makeBox(std::move(entries)));
    while (boxes.size() < std::size_t(maxColors)) {
        std::optional<std::size_t> best;
        double bestScore = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            if (b.entries.size() < 2) continue;
            // Spread is weighted by pixels: a range of 10 over 500 pixels scores 5000 and is cut
            // before a range of 200 over 20 pixels, which scores 4000.
            const double score = double(std::max({b.rRange, b.gRange, b.bRange})) * double(b.total);
            if (!best || score > bestScore) best = i, bestScore = score;
        }
        // Two distinct colours differ by at least 1 on some channel and cover at least 2 pixels,
        // so a box that can be cut scores 2 or more.
        if (!best || bestScore < 1) break;
        // The box is moved out before erase shifts the later ones down; its two halves join the
        // end of the list.
        Box box = std::move(boxes[*best]);
        boxes.erase(boxes.begin() + std::ptrdiff_t(*best));
        const int largest = std::max({box.rRange, box.gRange, box.bRange});
        // On equal ranges red wins over green, and green over blue.
        int axis = 2;
        if (box.rRange >= box.gRange && box.rRange >= box.bRange) axis = 0;
        else if (largest == box.gRange) axis = 1;
        auto channel = [axis](const Entry& e) { return axis == 0 ? e.r : axis == 1 ? e.g : e.b; };
        // A stable sort keeps colours with the same channel value in their former order, so the
        // cut does not vary between runs.
        std::stable_sort(box.entries.begin(), box.entries.end(),
            [&](const Entry& a, const Entry& b) { return channel(a) < channel(b); });
        // The cut follows the entry that brings the running count to half. Counts 5, 1, 1, 1 have
        // half 4, which the first entry reaches, so k is 1.
        const std::int64_t half = box.total / 2;
        std::size_t k = 1;
        std::int64_t running = 0;
        for (std::size_t i = 0; i < box.entries.size(); ++i) {
            running += box.entries[i].count;
            if (running >= half) {
                k = i + 1;
                break;
            }
        }
        // Keeps both halves filled. Counts 1, 1, 1, 5 reach half 4 only at the last entry, giving
        // k = 4, which is brought back to 3.
        k = std::clamp<std::size_t>(k, 1, box.entries.size() - 1);
        std::vector<Entry> lower(box.entries.begin(), box.entries.begin() + std::ptrdiff_t(k));
        std::vector<Entry> upper(box.entries.begin() + std::ptrdiff_t(k), box.entries.end());
        boxes.push_back(makeBox(std::move(lower)));
        boxes.push_back(makeBox(std::move(upper)));
    }
    for (const Box& b : boxes) {
        std::int64_t r = 0, g = 0, bl = 0, n = 0;
        // Weighted by pixel count; the division below drops the fraction.
        for (const Entry& e : b.entries) r += e.r * e.count, g += e.g * e.count, bl += e.b * e.count, n += e.count;
        n = std::max<std::int64_t>(n, 1);
        out.push_back({std::uint8_t(r / n), std::uint8_t(g / n), std::uint8_t(bl / n), 255});
    }
    return out;
}

// Cuts boxes of a 32 × 32 × 32 histogram where the cut best lowers the squared distance to the box
// averages. Boxes are bounded in bins, yet colours come from full 8-bit sums, so the averages are
// not tied to the bin grid.
std::vector<PixelColor> buildWuPalette(const PixelBuffer& pixels, int maxColors, const KernelSelection& selection)
{
    if (maxColors < 2) return {};
    constexpr int side = 32;
    // Pixel count, channel sums and the sum of squared channel values. These are additive, so the
    // figures for a box are the sums over its bins.
    struct Bin {
        std::int64_t w = 0, r = 0, g = 0, b = 0;
        double sq = 0;
    };
    std::vector<Bin> hist(side * side * side);
    bool any = false;
    pixels.forEachOpaquePixel([&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t) {
        if (!selection.passes(x, y)) return true;
        // Each bin spans 8 values per channel. For (200, 100, 50) the steps are 25, 12 and 6, so
        // the index is 25600 + 384 + 6 = 25990.
        Bin& bin = hist[std::size_t((r >> 3) * 1024 + (g >> 3) * 32 + (b >> 3))];
        bin.w += 1, bin.r += r, bin.g += g, bin.b += b;
        bin.sq += double(r) * r + double(g) * g + double(b) * b;
        any = true;
        return true;
    });
    if (!any) return {};
    // Bounds are in bins, lo inclusive and hi exclusive; m must always match them. canSplit turns
    // false once no usable cut is found.
    struct Box {
        int lo[3], hi[3];
        Bin m;
        bool canSplit = true;
    };
    auto moments = [&](const int lo[3], const int hi[3]) {
        Bin s;
        for (int r = lo[0]; r < hi[0]; ++r)
            for (int g = lo[1]; g < hi[1]; ++g)
                for (int b = lo[2]; b < hi[2]; ++b) {
                    const Bin& bin = hist[std::size_t(r * 1024 + g * 32 + b)];
                    s.w += bin.w, s.r += bin.r, s.g += bin.g, s.b += bin.b, s.sq += bin.sq;
                }
        return s;
    };
    std::vector<Box> boxes;
    {
        Box all {{0, 0, 0}, {side, side, side}, {}, true};
        all.m = moments(all.lo, all.hi);
        boxes.push_back(all);
    }
    while (boxes.size() < std::size_t(maxColors)) {
        std::optional<std::size_t> pick;
        double bestVariance = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            if (!b.canSplit || b.m.w < 1) continue;
            // Total squared distance from the average, not divided by the pixel count, so populous
            // boxes weigh more. Two pixels with red 0 and 16, other channels 0, give 256 - 256 / 2
            // = 128, which is 8² + 8².
            const double v = b.m.sq - (double(b.m.r) * b.m.r + double(b.m.g) * b.m.g + double(b.m.b) * b.m.b) / double(b.m.w);
            if (v > bestVariance) bestVariance = v, pick = i;
        }
        if (!pick) break;
        Box& box = boxes[*pick];
        int bestAxis = -1, bestCut = 0;
        double bestScore = 0;
        for (int axis = 0; axis < 3; ++axis) {
            if (box.hi[axis] - box.lo[axis] < 2) continue;
            Bin lower;
            for (int c = box.lo[axis] + 1; c <= box.hi[axis] - 1; ++c) {
                int plo[3] = {box.lo[0], box.lo[1], box.lo[2]}, phi[3] = {box.hi[0], box.hi[1], box.hi[2]};
                // Only the slice just passed is summed and added to lower, which spares summing
                // the whole lower part again for each cut.
                plo[axis] = c - 1, phi[axis] = c;
                const Bin plane = moments(plo, phi);
                lower.w += plane.w, lower.r += plane.r, lower.g += plane.g, lower.b += plane.b;
                const std::int64_t uw = box.m.w - lower.w;
                // Cuts that leave a side without pixels are skipped, but the slice has already
                // been added, so later cuts still see the right sums.
                if (lower.w < 1 || uw < 1) continue;
                const double ur = double(box.m.r - lower.r), ug = double(box.m.g - lower.g), ub = double(box.m.b - lower.b);
                // The squared sum of the box is the same for every cut, so the largest score here
                // is the smallest remaining distance within the two parts.
                const double score = (double(lower.r) * lower.r + double(lower.g) * lower.g + double(lower.b) * lower.b) / double(lower.w)
                    + (ur * ur + ug * ug + ub * ub) / double(uw);
                if (bestAxis < 0 || score > bestScore) bestAxis = axis, bestCut = c, bestScore = score;
            }
        }
        // A box one bin wide can still have variance from the colours inside that bin. Marking it
        // makes the next pass choose another box instead of this one forever.
        if (bestAxis < 0) {
            box.canSplit = false;
            continue;
        }
        // Copied before the erase below, which makes the reference box invalid.
        Box lowerBox = box, upperBox = box;
        lowerBox.hi[bestAxis] = bestCut;
        upperBox.lo[bestAxis] = bestCut;
        lowerBox.m = moments(lowerBox.lo, lowerBox.hi);
        upperBox.m = moments(upperBox.lo, upperBox.hi);
        if (lowerBox.m.w < 1 || upperBox.m.w < 1) {
            box.canSplit = false;
            continue;
        }
        lowerBox.canSplit = upperBox.canSplit = true;
        boxes.erase(boxes.begin() + std::ptrdiff_t(*pick));
        boxes.push_back(lowerBox);
        boxes.push_back(upperBox);
    }
    std::vector<PixelColor> out;
    for (const Box& b : boxes) {
        if (b.m.w < 1) continue;
        auto ch = [&](std::int64_t s) { return std::uint8_t(std::clamp<std::int64_t>(s / b.m.w, 0, 255)); };
        out.push_back({ch(b.m.r), ch(b.m.g), ch(b.m.b), 255});
    }
    return out;
}

// Keeps the most frequent exact colours without merging near shades. The stable sort leaves equal
// counts in ascending key order.
std::vector<PixelColor> buildPopularityPalette(const PixelBuffer& pixels, int maxColors, const KernelSelection& selection)
{
    if (maxColors < 2) return {};
    CountList counts = sortedCounts(pixels, &selection);
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<PixelColor> out;
    for (std::size_t i = 0; i < counts.size() && i < std::size_t(maxColors); ++i) out.push_back(colorOfKey(counts[i].first));
    return out;
}

PixelBuffer quantizePixels(const PixelBuffer& pixels, int maxColors, const KernelSelection& selection,
    QuantizeAlgorithm algorithm, QuantizeDither dither, const std::function<void(double)>& progress,
    const std::function<bool()>& isCancelled)
{
    // This and the other early returns hand back the picture unchanged and do not call progress.
    if (maxColors < 2) return pixels;
    // Error diffusion is not built: those kinds remap to the nearest colour.
    const std::optional<int> matrix = matrixSize(dither);

    std::unordered_set<std::uint32_t> distinct;
    pixels.forEachOpaquePixel([&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t) {
        if (selection.passes(x, y)) distinct.insert(std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b);
        // The walk ends once the limit is clearly passed: for 16 colours it stops at the 18th. The
        // set's size is thus only a lower bound beyond that point.
        return distinct.size() <= std::size_t(maxColors) + 1;
    });
    // With a matrix the pass goes on even when the colours fit.
    if (!matrix && distinct.size() <= std::size_t(maxColors)) return pixels;

    std::vector<PixelColor> colors;
    switch (algorithm) {
    case QuantizeAlgorithm::octree: colors = buildOctreePalette(pixels, maxColors); break;
    case QuantizeAlgorithm::medianCut: colors = buildMedianCutPalette(pixels, maxColors, selection); break;
    case QuantizeAlgorithm::wu: colors = buildWuPalette(pixels, maxColors, selection); break;
    case QuantizeAlgorithm::popularity: colors = buildPopularityPalette(pixels, maxColors, selection); break;
    }
    if (colors.empty()) return pixels;
    const Palette palette("_quantize_tmp", std::move(colors));
    const auto& pc = palette.colors;
    // Nearest by L*a*b* as the palette measures it, with the palette's Lab values made once.
    std::vector<LabColor> labs;
    for (const PixelColor& c : pc) labs.push_back(srgbToLab(c));
    // Compares squared distances, which rank the same as real ones. The first of equal entries
    // wins, and a colour is returned as it is when all slots are empty.
    auto nearestLab = [&](PixelColor c) -> PixelColor {
        const LabColor lab = srgbToLab(c);
        std::optional<std::size_t> best;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < pc.size(); ++i) {
            if (Palette::isEmptySlot(pc[i])) continue;
            const double dl = lab.l - labs[i].l, da = lab.a - labs[i].a, db = lab.b - labs[i].b;
            const double d = dl * dl + da * da + db * db;
            if (!best || d < bestDistance) best = i, bestDistance = d;
        }
        return best ? pc[*best] : c;
    };
    // The two palette entries nearest in RGB, not Lab, and the share of matrix cells that should
    // take the second.
    struct DitherMatch {
        std::size_t best1 = 0, best2 = 0;
        double ratio = 0;
    };
    // A match depends only on the colour, not on the position, so the palette is searched once per
    // distinct colour.
    std::unordered_map<std::uint32_t, PixelColor> nearestCache;
    std::unordered_map<std::uint32_t, DitherMatch> ditherCache;
    (matrix ? ditherCache.reserve(distinct.size()) : nearestCache.reserve(distinct.size()));

    PixelBuffer out = pixels;
    const int w = pixels.width(), h = pixels.height();
    std::uint8_t* dst = out.mutablePixels().data();
    PixelRect written;
    int lastRow = -1;
    pixels.forEachOpaquePixel([&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t) {
        // Rows without a visible pixel do not come up in the walk, so they bring neither a
        // progress call nor a cancel check. Rows outside the selection do count.
        if (y != lastRow) {
            lastRow = y;
            if (progress && y % 8 == 0) progress(double(y) / double(std::max(h, 1)));
            if (isCancelled && isCancelled()) return false;
        }
        if (!selection.passes(x, y)) return true;
        const std::uint32_t key = std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
        PixelColor next;
        if (!matrix) {
            auto it = nearestCache.find(key);
            if (it == nearestCache.end()) it = nearestCache.emplace(key, nearestLab({r, g, b, 255})).first;
            next = it->second;
        } else {
            auto it = ditherCache.find(key);
            if (it == ditherCache.end()) {
                DitherMatch m;
                double d1 = std::numeric_limits<double>::infinity(), d2 = d1;
                for (std::size_t i = 0; i < pc.size(); ++i) {
                    const double dr = double(r) - pc[i].r, dg = double(g) - pc[i].g, db = double(b) - pc[i].b;
                    const double d = dr * dr + dg * dg + db * db;
                    // The former nearest entry moves down to second place; otherwise a closer
                    // entry found later would lose it.
                    if (d < d1) {
                        m.best2 = m.best1, d2 = d1;
                        m.best1 = i, d1 = d;
                    } else if (d < d2) {
                        m.best2 = i, d2 = d;
                    }
                }
                // The ratio runs from 0 to 0.5, as d1 is not above d2. An exact match gives 0, and
                // so does a palette of one colour, where d2 stays infinite. The test avoids 0 / 0
                // when both entries equal the colour.
                m.ratio = d1 + d2 > 0 ? d1 / (d1 + d2) : 0.0;
                it = ditherCache.emplace(key, m).first;
            }
            const DitherMatch& m = it->second;
            // Squared distances 100 and 300 give a ratio of 0.25; in the 4 × 4 matrix the
            // thresholds 0/16 to 3/16 lie below it, so 4 cells of 16 take the second entry. The
            // pattern is fixed to picture coordinates, not to the selection.
            next = pc[orderedThreshold(*matrix, x, y) < m.ratio ? m.best2 : m.best1];
        }
        // Unchanged pixels stay out of the dirty rectangle.
        if (next.r == r && next.g == g && next.b == b) return true;
        std::uint8_t* p = dst + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
        p[0] = next.r, p[1] = next.g, p[2] = next.b;
        written.include(x, y);
        return true;
    });
    markRectDirty(out, written);
    if (progress) progress(1.0);
    return out;
}

} // namespace ferno
