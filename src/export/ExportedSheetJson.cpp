/*
 * Reads the JSON that accompanies a sprite sheet and checks it against the picture's real size.
 * There are two readings: layoutOf accepts only a regular grid filled in reading order, while
 * describedFrames accepts frames placed freely, trimmed or rotated. readSheetDescription relies on
 * the second and then asks sheetJsonLayout, which wraps the first, for a grid to show.
 * sheetDescriptionBeside finds the file on disk and passes its text on. Problems inside travel as
 * exceptions and come out as a refusal text or as no layout.
 */
#include "export/ExportedSheetJson.h"

#include "base/AtomicFile.h"
#include "export/SpriteSheetImportModel.h"
#include "export/SpriteSheetImporter.h"
#include "export/SpriteSheetMetadata.h"
#include "model/DocumentLimits.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <set>
#include <utility>
#include <vector>

namespace ferno {

namespace {

using Rect = SpriteSheetMetadata::Rect;

// The frames come either as a map by name or as a list. Map order is by characters, "f 10" before
// "f 2", which does no harm because layoutOf judges frames by their places and not by their order.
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
    // The first gap sets the step that all the others must repeat. With a length of 16, starts 0,
    // 18 and 36 give 18, while 0, 18 and 40 give none.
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
    // The whole text must be one number from 1 to 64. "2" gives 2, while "2x", "1.5", "0" and an
    // empty text all fall back to 1 rather than rejecting the sheet.
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 64) return 1;
    return value;
}

std::optional<SpriteSheetImportGuess> layoutOf(
    const SpriteSheetMetadata& metadata, std::int64_t width, std::int64_t height)
{
    if (metadata.meta.size.w != width || metadata.meta.size.h != height) return std::nullopt;
    const auto frames = framesOf(metadata);
    if (frames.empty() || frames.size() > std::size_t(spriteSheetCellLimit)) return std::nullopt;
    // The first frame sets the cell size; the loop below rejects the layout if another differs.
    const std::int64_t w = frames.front().frame.w, h = frames.front().frame.h;
    if (w < 1 || h < 1 || w > width || h > height) return std::nullopt;
    std::set<std::int64_t> xs, ys;
    std::set<std::pair<std::int64_t, std::int64_t>> places;
    for (const auto& f : frames) {
        // A trimmed or turned frame is no cell of a grid.
        if (f.rotated || f.trimmed || f.frame.w != w || f.frame.h != h) return std::nullopt;
        // Written as a subtraction because x + w could overflow for a huge x from the file. The
        // limits cannot go negative, as w and h were held to the sheet above.
        if (f.frame.x < 0 || f.frame.y < 0 || f.frame.x > width - w || f.frame.y > height - h) return std::nullopt;
        xs.insert(f.frame.x);
        ys.insert(f.frame.y);
        // The row comes first in the pair, so walking the sorted set goes through the cells in
        // reading order.
        places.emplace(f.frame.y, f.frame.x);
    }
    const auto stepX = evenStep(xs, w), stepY = evenStep(ys, h);
    if (!stepX || !stepY) return std::nullopt;
    SpriteSheetImportGuess guess;
    guess.frameWidth = w;
    guess.frameHeight = h;
    guess.offsetX = *xs.begin();
    guess.offsetY = *ys.begin();
    // A step of 18 with frames 16 wide leaves a padding of 2. A single column has step 0 and
    // therefore no padding.
    guess.paddingX = *stepX > 0 ? *stepX - w : 0;
    guess.paddingY = *stepY > 0 ? *stepY - h : 0;
    guess.sourceScale = scaleOf(metadata.meta.scale);
    const SpriteSheetGrid grid {width, height, w, h, guess.paddingX, guess.paddingY, guess.offsetX, guess.offsetY};
    const std::int64_t columns = grid.columnCount();
    // The import cuts exactly these cells: the frames' columns and rows,
    // the frames filling the first cells in reading order.
    if (columns != std::int64_t(xs.size()) || grid.rowCount() != std::int64_t(ys.size())) return std::nullopt;
    // The set drops repeated places, so a smaller count means that two frames share one.
    if (places.size() != frames.size()) return std::nullopt;
    const std::int64_t pitchX = w + guess.paddingX, pitchY = h + guess.paddingY;
    std::int64_t cell = 0;
    for (const auto& [y, x] : places) {
        const std::int64_t column = (x - guess.offsetX) / pitchX, row = (y - guess.offsetY) / pitchY;
        // The cells must run 0, 1, 2 and so on without a hole. Five frames in three columns fill
        // cells 0 to 4, so only the end of the last row may stay empty. The pitches are at least
        // the frame size, so the divisions above never meet zero.
        if (row * columns + column != cell) return std::nullopt;
        ++cell;
    }
    return guess;
}

// Names compared with their runs of digits taken as numbers, so that
// "f 2" comes before "f 10" and "sprite_999" before "sprite_1000"; equal
// in that order, by their characters (a strict weak order).
bool namedBefore(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i])),
                   db = std::isdigit(static_cast<unsigned char>(b[j]));
        if (da && db) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
            // Leading zeros are skipped but one digit is kept, so "000" counts as "0".
            std::size_t is = i, js = j;
            while (is + 1 < ie && a[is] == '0') ++is;
            while (js + 1 < je && b[js] == '0') ++js;
            // Without leading zeros the longer run is the larger number, and equal lengths compare
            // digit by digit. Nothing is converted, so a run of digits of any length cannot
            // overflow.
            if (ie - is != je - js) return ie - is < je - js;
            if (const int c = a.compare(is, ie - is, b, js, je - js); c != 0) return c < 0;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    // A name that is the beginning of the other comes first, "f" before "f1".
    if (i < a.size() || j < b.size()) return j < b.size() && i == a.size();
    // Reached by names equal as numbers, such as "f01" and "f1"; comparing characters puts "f01"
    // first and keeps distinct names from counting as equal.
    return a < b;
}

// Thrown by describedFrames with the reason to show and caught in readSheetDescription. It does
// not derive from std::exception, so it needs a handler of its own.
struct Refused {
    std::string why;
};

std::int64_t wholeNumber(const JsonObjectReader& object, std::string_view key)
{
    return object.required<std::int64_t>(key);
}

std::string sizeText(std::int64_t w, std::int64_t h)
{
    return std::to_string(w) + " \u00d7 " + std::to_string(h);
}

SpriteSheetDescription describedFrames(const Json& root, std::int64_t width, std::int64_t height)
{
    const JsonObjectReader top(root);
    // A missing "meta" or "meta.size" is accepted; a size that is present must match the picture
    // exactly.
    if (const Json* meta = top.find("meta")) {
        const JsonObjectReader m(*meta, "meta");
        if (const Json* size = m.find("size")) {
            const JsonObjectReader sz(*size, "meta.size");
            const std::int64_t w = wholeNumber(sz, "w"), h = wholeNumber(sz, "h");
            if (w != width || h != height)
                throw Refused {"it describes a sheet of " + sizeText(w, h) + " px, not this one of "
                    + sizeText(width, height) + " px"};
        }
    }
    const Json& frames = top.requiredValue("frames");
    // The entries in frame order, each with its path for the messages.
    std::vector<std::pair<const Json*, std::string>> entries;
    if (frames.is_array()) {
        if (frames.size() > std::size_t(spriteSheetCellLimit)) throw Refused {"it lists more than 8192 frames"};
        for (std::size_t i = 0; i < frames.size(); ++i)
            entries.emplace_back(&frames[i], "frames[" + std::to_string(i) + "]");
    } else if (frames.is_object()) {
        if (frames.size() > std::size_t(spriteSheetCellLimit)) throw Refused {"it lists more than 8192 frames"};
        std::vector<std::string> names;
        for (const auto& [name, value] : frames.items()) names.push_back(name);
        // An object's keys carry no frame order, so it is recovered from the names, with the
        // numbers in them compared as numbers.
        std::stable_sort(names.begin(), names.end(), namedBefore);
        for (const std::string& name : names) entries.emplace_back(&frames.at(name), "frames." + name);
    } else {
        throwJsonType("frames", "an array or an object", frames);
    }
    if (entries.empty()) throw Refused {"it lists no frames"};

    SpriteSheetDescription d;
    d.scale = 1;
    for (const auto& [value, path] : entries) {
        const JsonObjectReader entry(*value, path);
        const JsonObjectReader rect(entry.requiredValue("frame"), entry.pathFor("frame"));
        SpriteSheetDescribedFrame f;
        f.x = wholeNumber(rect, "x");
        f.y = wholeNumber(rect, "y");
        f.width = wholeNumber(rect, "w");
        f.height = wholeNumber(rect, "h");
        f.rotated = entry.value<bool>("rotated", false);
        // As sheet readers take it: the trim counts unless "trimmed" is false.
        const bool trimmed = entry.value<bool>("trimmed", true);
        // Without trim data the full frame is the same size as its rectangle on the sheet.
        std::int64_t frameWidth = f.width, frameHeight = f.height;
        if (trimmed) {
            if (const Json* sss = entry.find("spriteSourceSize")) {
                const JsonObjectReader at(*sss, entry.pathFor("spriteSourceSize"));
                f.left = wholeNumber(at, "x");
                f.top = wholeNumber(at, "y");
            }
            if (const Json* source = entry.find("sourceSize")) {
                const JsonObjectReader size(*source, entry.pathFor("sourceSize"));
                frameWidth = wholeNumber(size, "w");
                frameHeight = wholeNumber(size, "h");
            }
        }
        // Every number is checked against the sheet before it is used.
        if (f.width < 1 || f.height < 1 || f.x < 0 || f.y < 0 || f.width > width + height || f.height > width + height
            || f.x > width - f.sheetWidth() || f.y > height - f.sheetHeight())
            throw Refused {path + ".frame lies outside the " + sizeText(width, height) + " px sheet"};
        // Bounding both sides here also keeps the product for the memory check below small.
        if (frameWidth < 1 || frameHeight < 1 || frameWidth > maxDocumentSide || frameHeight > maxDocumentSide)
            throw Refused {path + ".sourceSize " + sizeText(frameWidth, frameHeight) + " is not a frame size"};
        // The cut-out must fit inside the full frame: a piece 20 wide in a frame of 32 may have
        // left from 0 to 12. When "sourceSize" is missing there is no room to spare, so any offset
        // other than 0 is refused.
        if (f.left < 0 || f.top < 0 || f.left > frameWidth - f.width || f.top > frameHeight - f.height)
            throw Refused {
                path + ".spriteSourceSize lies outside its " + sizeText(frameWidth, frameHeight) + " px frame"};
        // The common frame takes the largest width and the largest height separately: frames of 16
        // by 24 and 32 by 16 give 32 by 24.
        d.frameWidth = std::max(d.frameWidth, frameWidth);
        d.frameHeight = std::max(d.frameHeight, frameHeight);
        d.frames.push_back(f);
    }
    // The frames the import would make, at their full size.
    const std::int64_t frameBytes = d.frameWidth * d.frameHeight * 4;
    // Dividing the limit avoids multiplying by the frame count, which could overflow. The count is
    // not zero, since an empty list was refused earlier.
    if (frameBytes > maxImportedSheetBytes / std::int64_t(d.frames.size()))
        throw Refused {std::to_string(d.frames.size()) + " frames of " + sizeText(d.frameWidth, d.frameHeight)
            + " px would take more memory than an import may"};
    if (const Json* meta = top.find("meta"))
        if (const Json* scale = JsonObjectReader(*meta, "meta").find("scale")) {
            // The scale may be a text or a whole number. Other types and numbers outside 1 to 64
            // leave it at 1 and do not refuse the sheet.
            if (scale->is_string())
                d.scale = scaleOf(scale->get<std::string>());
            else if (scale->is_number_integer() && scale->get<std::int64_t>() >= 1 && scale->get<std::int64_t>() <= 64)
                d.scale = scale->get<std::int64_t>();
        }
    return d;
}

} // namespace

SheetDescriptionRead readSheetDescription(std::string_view text, std::int64_t width, std::int64_t height)
{
    SheetDescriptionRead read;
    if (width < 1 || height < 1) {
        read.refusal = "the sheet has no pixels";
        return read;
    }
    if (text.size() > maxSheetJsonBytes) {
        read.refusal = "it is larger than 16 MB";
        return read;
    }
    try {
        JsonLimits limits;
        limits.maxValues = std::size_t(1) << 20;
        limits.maxBytes = std::size_t(64) << 20;
        // The parsed JSON is a temporary that lives until describedFrames returns. The description
        // holds no pointers into it, only copied numbers.
        SpriteSheetDescription d = describedFrames(parseJson(text, limits), width, height);
        // A description that is also a grid shows as that grid in the card;
        // any other as its frame size.
        const SpriteSheetImportGuess grid
            = sheetJsonLayout(text, width, height)
                  .value_or(SpriteSheetImportGuess {d.frameWidth, d.frameHeight, 0, 0, 0, 0, d.scale});
        d.gridFrameWidth = grid.frameWidth;
        d.gridFrameHeight = grid.frameHeight;
        d.gridPaddingX = grid.paddingX;
        d.gridPaddingY = grid.paddingY;
        d.gridOffsetX = grid.offsetX;
        d.gridOffsetY = grid.offsetY;
        // Set only once everything has succeeded, so a result never holds both a description and a
        // refusal.
        read.description = std::move(d);
    } catch (const Refused& r) {
        read.refusal = r.why;
    } catch (const JsonError& e) {
        read.refusal = e.what();
    } catch (const std::exception&) {
        // Covers whatever else may be thrown, such as running out of memory, with a general
        // reason.
        read.refusal = "it could not be read";
    }
    return read;
}

SheetDescriptionRead sheetDescriptionBeside(const std::filesystem::path& sheet, std::int64_t width, std::int64_t height)
{
    std::filesystem::path file = sheet;
    file.replace_extension("json");
    std::error_code error;
    // No file beside the sheet is no error: the result has neither description nor refusal. A
    // sheet path that already ends in ".json" would name itself and is treated the same way.
    if (file == sheet || !std::filesystem::exists(file, error)) return {};
    SheetDescriptionRead read;
    if (!std::filesystem::is_regular_file(file, error)) {
        read.refusal = "it is not a file";
        return read;
    }
    // The size is asked before reading, so an oversized file is turned away without being loaded.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > maxSheetJsonBytes) {
        read.refusal = error ? "it could not be read" : "it is larger than 16 MB";
        return read;
    }
    try {
        read = readSheetDescription(readFile(file), width, height);
    } catch (const std::exception&) {
        read.refusal = "it could not be read";
    }
    if (read.description) read.description->fileName = file.filename().string();
    return read;
}

// The quiet counterpart of readSheetDescription: text that is too large, malformed or not a plain
// grid gives none, with no reason attached. readSheetDescription depends on this, as a failure
// here must not spoil a description already read.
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

} // namespace ferno
