/*
 * Creates, changes, deletes and exports the slices of a document. Each edit copies the slice list
 * from the session's artwork, changes the copy and hands it to updateSlices with a label, so the
 * artwork's own list is never changed in place here. Automatic slicing searches the flattened
 * active frame, either at once or, for large canvases, in a document job whose result is dropped
 * if the document has moved on. Export crops the same kind of flattened frame, encodes it as PNG
 * and only then asks for a path.
 */
#include "commands/SliceCommands.h"

#include "base/AtomicFile.h"
#include "commands/SliceUpdateCommand.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "commands/DocumentJob.h"
#include "export/AutoSlice.h"
#include "model/Artwork.h"
#include "platform/image/PngCodec.h"
#include "render/FlattenFrame.h"
#include "shell/FilePorts.h"
#include "tools/SliceTool.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace ferno::sliceEdit {

namespace {

const SliceList& slicesOf(EditorSession& session)
{
    return CommandFrame(session).artwork().slices;
}

std::string truncated(double v)
{
    // The value must be finite and fit a long long, or the cast is undefined; the callers test for
    // that first.
    return std::to_string(static_cast<long long>(std::trunc(v)));
}

} // namespace

Rect centredBounds(int width, int height)
{
    // Half the canvas on each side but at least one pixel, placed by integer division: a 101 x 60
    // canvas gives 50 x 30 at (25, 15).
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    return Rect {{double((width - w) / 2), double((height - h) / 2)}, {double(w), double(h)}};
}

Slice newSlice(std::size_t existing, Rect bounds)
{
    Slice s;
    // The number comes from the count, not from the names in use. With three slices, deleting the
    // first and adding another gives a second "Slice 3"; the edits here find slices by id, so
    // equal names do not confuse them.
    s.name = "Slice " + std::to_string(existing + 1);
    // The colours repeat after five slices, so sliceColors must hold at least five entries.
    s.color = SliceTool::sliceColors[existing % 5];
    s.bounds = bounds;
    return s;
}

PixelColor nextColor(PixelColor color)
{
    const auto& cycle = SliceTool::sliceColors;
    const auto it = std::find(cycle.begin(), cycle.end(), color);
    // A colour outside the cycle counts as the first one, so it moves on to the second.
    const std::size_t i = it == cycle.end() ? 0 : std::size_t(it - cycle.begin());
    return cycle[(i + 1) % cycle.size()];
}

std::string sizeText(const Rect& bounds)
{
    // Bounds read from a file may be anything: only finite values in range print.
    const auto part = [](double v) {
        return std::isfinite(v) && std::abs(v) < 1e15 ? truncated(v) : std::string("?");
    };
    return part(bounds.size.width) + "\u00D7" + part(bounds.size.height);
}

std::string boundsKey(const Rect& bounds)
{
    // Whole numbers only, so bounds that differ just in their fractions, such as 10.2 and 10.9,
    // share a key and count as the same slice.
    const auto part = [](double v) { return std::isfinite(v) && std::abs(v) < 1e15 ? truncated(v) : std::string("?"); };
    return part(bounds.minX()) + "," + part(bounds.minY()) + "," + part(bounds.size.width) + ","
        + part(bounds.size.height);
}

bool addSlice(EditorSession& session)
{
    const Artwork& art = CommandFrame(session).artwork();
    const Rect bounds = art.selection ? art.selection->bounds : centredBounds(art.width, art.height);
    SliceList slices = art.slices;
    slices.mutableItems().push_back(newSlice(slices.size(), bounds));
    updateSlices(session, std::move(slices), "Add Slice");
    return true;
}

std::vector<Slice> autoSlicesFor(const Artwork& artwork)
{
    const auto rgba = flattenFrame(artwork.activeFrameIndex, artwork);
    // A flattened frame too short for the canvas gives no slices instead of being searched.
    if (rgba.size() < std::size_t(std::max(artwork.width, 0)) * std::size_t(std::max(artwork.height, 0)) * 4) return {};
    const std::vector<Rect> rects = autoSliceRects(rgba, artwork.width, artwork.height, 2, 0.05);
    std::set<std::string> keys;
    for (const Slice& s : artwork.slices) keys.insert(boundsKey(s.bounds));
    std::vector<Slice> added;
    std::size_t count = artwork.slices.size();
    for (const Rect& r : rects) {
        // Rectangles that already have a slice are skipped without using up a number. With three
        // slices and four rectangles, one of them known, the new ones are Slice 4, 5 and 6.
        if (keys.contains(boundsKey(r))) continue;
        added.push_back(newSlice(count++, r));
    }
    return added;
}

namespace {

void addAutoSlices(EditorSession& session, std::vector<Slice> added)
{
    SliceList slices = CommandFrame(session).artwork().slices;
    const std::size_t n = added.size();
    std::vector<Slice>& all = slices.mutableItems();
    all.insert(all.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    // The whole batch goes through a single update, labelled with how many slices were added.
    updateSlices(session, std::move(slices), "Auto-Slice (" + std::to_string(n) + ")");
}

} // namespace

bool autoSlice(EditorSession& session)
{
    const Artwork& art = CommandFrame(session).artwork();
    const EditorServices& services = session.services();
    // The product is taken in 64 bits so that large sides cannot overflow int. Without both a task
    // runner and a scheduler, the search runs here whatever the size.
    if (services.tasks && services.scheduler && std::int64_t(art.width) * art.height >= autoSliceJobPixels) {
        // A large frame is searched on the worker over a copy, under the
        // document's cancellable progress cover; what it finds lands only
        // on the document it was searched in.
        auto copy = std::make_shared<const Artwork>(art);
        // Shared by the worker, which fills it, and the landing step, which empties it; shared
        // ownership keeps it and the copy alive after this function has returned.
        auto found = std::make_shared<std::vector<Slice>>();
        startDocumentJob(
            session, "Detecting Sprites",
            [copy, found](const std::function<bool()>& isCancelled, const std::function<void(double)>&) {
                *found = autoSlicesFor(*copy);
                // Cancelling is looked at only once the search is done, so it discards the result
                // and does not shorten the search.
                return !isCancelled();
            },
            [copy, found](EditorSession& landed, bool completed) {
                if (!completed || found->empty()) return;
                const Artwork& now = CommandFrame(landed).artwork();
                // The new slices were numbered and checked for duplicates against the copied list,
                // so they fit only if the content and the slices are still the same.
                if (!sameDocumentContent(now, *copy) || now.slices != copy->slices) return;
                addAutoSlices(landed, std::move(*found));
            });
        // True here means that the job was handed over, even if it later finds nothing; the direct
        // path below returns false in that case.
        return true;
    }
    std::vector<Slice> added = autoSlicesFor(art);
    if (added.empty()) return false;
    addAutoSlices(session, std::move(added));
    return true;
}

bool cycleColor(EditorSession& session, const Uuid& id)
{
    SliceList slices = slicesOf(session);
    const auto it = std::ranges::find(slices, id, &Slice::id);
    if (it == slices.end()) return false;
    // The place first: making the list its own moves the slices.
    const auto index = std::size_t(it - slices.begin());
    // This refers into the copied list, so it must not be used once the list is moved into
    // updateSlices.
    Slice& slice = slices.mutableItems()[index];
    slice.color = nextColor(slice.color);
    updateSlices(session, std::move(slices), "Recolor Slice");
    return true;
}

bool renameSlice(EditorSession& session, const Uuid& id, const std::string& name)
{
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto first = std::find_if_not(name.begin(), name.end(), space);
    // The reverse search's base() is one past the last non-space character. For a blank name,
    // first is the end and last the beginning, so the range test yields an empty string instead of
    // building a string from a reversed range.
    const auto last = std::find_if_not(name.rbegin(), name.rend(), space).base();
    const std::string trimmed = first < last ? std::string(first, last) : std::string();
    SliceList slices = slicesOf(session);
    const auto it = std::ranges::find(slices, id, &Slice::id);
    // Blank names, unknown ids and unchanged names are refused before an update is made. The end
    // test must come before it->name is read.
    if (trimmed.empty() || it == slices.end() || it->name == trimmed) return false;
    const auto index = std::size_t(it - slices.begin());
    slices.mutableItems()[index].name = trimmed;
    updateSlices(session, std::move(slices), "Rename Slice");
    return true;
}

void deleteSlice(EditorSession& session, const Uuid& id)
{
    // Comparing iterators from two calls works only because slicesOf returns a reference to one
    // list; returned by value, they would belong to different lists.
    if (std::ranges::find(slicesOf(session), id, &Slice::id) == slicesOf(session).end()) return;
    SliceList slices = slicesOf(session);
    std::erase_if(slices.mutableItems(), [&](const Slice& s) { return s.id == id; });
    // A slice that is gone leaves the list equal, which records nothing.
    updateSlices(session, std::move(slices), "Delete Slice");
}

std::optional<SliceCrop> sliceCrop(const Artwork& artwork, const Rect& bounds)
{
    const double W = artwork.width, H = artwork.height;
    // The bounds are clipped to the canvas as doubles, and only then truncated. A slice from x =
    // 10.6 to 20.4 starts at 10 and is 9 wide, as 9.8 loses its fraction; one that is 0.8 wide is
    // refused.
    const double x0 = std::max(bounds.minX(), 0.0), y0 = std::max(bounds.minY(), 0.0);
    const double x1 = std::min(bounds.maxX(), W), y1 = std::min(bounds.maxY(), H);
    // Checked as doubles first: NaN and huge values fail here.
    if (!(x1 > x0) || !(y1 > y0) || !std::isfinite(x0) || !std::isfinite(y0)) return std::nullopt;
    SliceCrop crop;
    crop.x = int(std::trunc(x0));
    crop.y = int(std::trunc(y0));
    crop.width = int(std::trunc(x1 - x0));
    crop.height = int(std::trunc(y1 - y0));
    if (crop.width < 1 || crop.height < 1) return std::nullopt;
    crop.width = std::min(crop.width, artwork.width - crop.x);
    crop.height = std::min(crop.height, artwork.height - crop.y);
    if (crop.width < 1 || crop.height < 1) return std::nullopt;
    // The frame is flattened only after the rectangle has passed, so refused bounds cost no
    // rendering.
    const auto frame = flattenFrame(artwork.activeFrameIndex, artwork);
    if (frame.size() < std::size_t(artwork.width) * std::size_t(artwork.height) * 4) return std::nullopt;
    crop.rgba.assign(std::size_t(crop.width) * std::size_t(crop.height) * 4, 0);
    for (int j = 0; j < crop.height; ++j) {
        // Rows are copied one at a time because the frame's rows are longer than the crop's. In a
        // frame 100 wide, a crop at (10, 5) starts at byte (5 * 100 + 10) * 4 = 2040.
        const std::size_t from = (std::size_t(crop.y + j) * std::size_t(artwork.width) + std::size_t(crop.x)) * 4;
        std::copy_n(frame.begin() + std::ptrdiff_t(from), std::size_t(crop.width) * 4,
            crop.rgba.begin() + std::ptrdiff_t(std::size_t(j) * std::size_t(crop.width) * 4));
    }
    return crop;
}

std::string exportFileName(const std::string& sliceName)
{
    std::string name;
    for (char c : sliceName)
        if (c != '/' && c != '\\' && c != '\0') name += c;
    // Runs after the separators are gone, since dropping them can bring dots together: "./."
    // becomes "..". The search repeats until no pair is left, so "a/../b" ends as "ab".
    for (std::size_t at; (at = name.find("..")) != std::string::npos;) name.erase(at, 2);
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!name.empty() && space(static_cast<unsigned char>(name.front()))) name.erase(name.begin());
    while (!name.empty() && space(static_cast<unsigned char>(name.back()))) name.pop_back();
    // A name made up only of removed characters falls back to "Slice", so the file is never called
    // just ".png".
    if (name.empty()) name = "Slice";
    return name + ".png";
}

std::optional<std::string> exportSliceAsPng(EditorSession& session, FilePanel& panel, const Uuid& id)
{
    // The returned string is a message to show. No value covers a finished export, but also an
    // unknown id and a cancelled panel.
    const Artwork& art = CommandFrame(session).artwork();
    const auto it = std::ranges::find(art.slices, id, &Slice::id);
    if (it == art.slices.end()) return std::nullopt;
    // Cropping and encoding come before the panel, so a slice that cannot be exported is reported
    // without asking for a path.
    const auto crop = sliceCrop(art, it->bounds);
    if (!crop) return std::string("The slice lies outside the canvas; nothing was exported.");
    const std::vector<std::uint8_t> png = encodePng(crop->rgba, crop->width, crop->height);
    if (png.empty()) return std::string("The slice could not be encoded as PNG.");
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::save;
    request.title = "Export Slice";
    request.proposedName = exportFileName(it->name);
    request.extensions = {"png"};
    const auto path = panel.run(request);
    if (!path) return std::nullopt;
    try {
        writeFileAtomically(*path, png);
    } catch (const std::exception& e) {
        return std::string("The slice could not be saved: ") + e.what();
    }
    return std::nullopt;
}

} // namespace ferno::sliceEdit
