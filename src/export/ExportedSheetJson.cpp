#include "export/ExportedSheetJson.h"

#include "base/AtomicFile.h"
#include "export/SpriteSheetImportModel.h"
#include "export/SpriteSheetMetadata.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <set>
#include <utility>
#include <vector>

namespace ferno {

namespace {

using Rect = SpriteSheetMetadata::Rect;

std::vector<SpriteSheetMetadata::FrameData> framesOf(const SpriteSheetMetadata& metadata)
{
    std::vector<SpriteSheetMetadata::FrameData> frames;
    if (const auto* hash = std::get_if<std::map<std::string, SpriteSheetMetadata::FrameData>>(&metadata.frames))
        for (const auto& [name, data] : *hash) frames.push_back(data);
    else
        for (const auto& entry : std::get<std::vector<SpriteSheetMetadata::FrameEntry>>(metadata.frames))
            frames.push_back(entry.data);
    return frames;
}

// The step between the sorted distinct starts of the frames along an axis:
// 0 for one start, none when they are not evenly spaced or closer than a frame.
std::optional<std::int64_t> evenStep(const std::set<std::int64_t>& starts, std::int64_t length)
{
    if (starts.size() < 2) return 0;
    const std::int64_t step = *std::next(starts.begin()) - *starts.begin();
    if (step < length) return std::nullopt;
    std::int64_t expected = *starts.begin();
    for (const std::int64_t s : starts) {
        if (s != expected) return std::nullopt;
        expected += step;
    }
    return step;
}

std::int64_t scaleOf(const std::string& text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 64) return 1;
    return value;
}

std::optional<SpriteSheetImportGuess> layoutOf(
    const SpriteSheetMetadata& metadata, std::int64_t width, std::int64_t height)
{
    if (metadata.meta.size.w != width || metadata.meta.size.h != height) return std::nullopt;
    const auto frames = framesOf(metadata);
    if (frames.empty() || frames.size() > std::size_t(spriteSheetCellLimit)) return std::nullopt;
    const std::int64_t w = frames.front().frame.w, h = frames.front().frame.h;
    if (w < 1 || h < 1 || w > width || h > height) return std::nullopt;
    std::set<std::int64_t> xs, ys;
    std::set<std::pair<std::int64_t, std::int64_t>> places;
    for (const auto& f : frames) {
        // A trimmed or turned frame is no cell of a grid.
        if (f.rotated || f.trimmed || f.frame.w != w || f.frame.h != h) return std::nullopt;
        if (f.frame.x < 0 || f.frame.y < 0 || f.frame.x > width - w || f.frame.y > height - h) return std::nullopt;
        xs.insert(f.frame.x);
        ys.insert(f.frame.y);
        places.emplace(f.frame.y, f.frame.x);
    }
    const auto stepX = evenStep(xs, w), stepY = evenStep(ys, h);
    if (!stepX || !stepY) return std::nullopt;
    SpriteSheetImportGuess guess;
    guess.frameWidth = w;
    guess.frameHeight = h;
    guess.offsetX = *xs.begin();
    guess.offsetY = *ys.begin();
    guess.paddingX = *stepX > 0 ? *stepX - w : 0;
    guess.paddingY = *stepY > 0 ? *stepY - h : 0;
    guess.sourceScale = scaleOf(metadata.meta.scale);
    const SpriteSheetGrid grid {width, height, w, h, guess.paddingX, guess.paddingY, guess.offsetX, guess.offsetY};
    const std::int64_t columns = grid.columnCount();
    // The import cuts exactly these cells: the frames' columns and rows,
    // the frames filling the first cells in reading order.
    if (columns != std::int64_t(xs.size()) || grid.rowCount() != std::int64_t(ys.size())) return std::nullopt;
    if (places.size() != frames.size()) return std::nullopt;
    const std::int64_t pitchX = w + guess.paddingX, pitchY = h + guess.paddingY;
    std::int64_t cell = 0;
    for (const auto& [y, x] : places) {
        const std::int64_t column = (x - guess.offsetX) / pitchX, row = (y - guess.offsetY) / pitchY;
        if (row * columns + column != cell) return std::nullopt;
        ++cell;
    }
    return guess;
}

} // namespace

std::optional<SpriteSheetImportGuess> sheetJsonLayout(std::string_view text, std::int64_t width, std::int64_t height)
{
    if (text.size() > maxSheetJsonBytes || width < 1 || height < 1) return std::nullopt;
    try {
        JsonLimits limits;
        limits.maxValues = std::size_t(1) << 20;
        limits.maxBytes = std::size_t(64) << 20;
        return layoutOf(readJson<SpriteSheetMetadata>(parseJson(text, limits)), width, height);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<SpriteSheetImportGuess> sheetJsonLayoutBeside(
    const std::filesystem::path& sheet, std::int64_t width, std::int64_t height)
{
    std::filesystem::path description = sheet;
    description.replace_extension("json");
    std::error_code error;
    if (description == sheet || !std::filesystem::is_regular_file(description, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(description, error);
    if (error || size > maxSheetJsonBytes) return std::nullopt;
    try {
        const std::string text = readFile(description);
        return sheetJsonLayout(text, width, height);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace ferno
