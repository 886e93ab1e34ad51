#include "history/ArtworkDiff.h"

#include "base/JsonTextWalk.h"
#include "platform/Digest.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace ferno::artworkdiff {

namespace {

// ---- The artwork's own fields ------------------------------------------------

template <class T> Json optionalJson(const std::optional<T>& value)
{
    return value ? JsonCodec<T>::write(*value) : Json(nullptr);
}

template <class T> std::optional<T> optionalFrom(const Json& j, const std::string& path)
{
    if (j.is_null()) return std::nullopt;
    return JsonCodec<T>::read(j, path);
}

struct Field {
    const char* key;
    std::function<Json(const Artwork&)> write;
    std::function<void(Artwork&, const Json&)> read;
    bool workingState = false;
    // Working state the file keeps all the same: a change of it alone is a
    // step the saved history keeps.
    bool saved = false;
};

template <class T> Field plain(const char* key, T Artwork::*member)
{
    return {key, [member](const Artwork& a) { return JsonCodec<T>::write(a.*member); },
        [member, key](Artwork& a, const Json& j) { a.*member = JsonCodec<T>::read(j, key); }};
}

template <class T> Field optional(const char* key, std::optional<T> Artwork::*member)
{
    return {key, [member](const Artwork& a) { return optionalJson(a.*member); },
        [member, key](Artwork& a, const Json& j) { a.*member = optionalFrom<T>(j, key); }};
}

Field working(Field field)
{
    field.workingState = true;
    return field;
}

Field workingAndSaved(Field field)
{
    field = working(std::move(field));
    field.saved = true;
    return field;
}

// The document's own id is no edit: each opening may give it anew; nor is
// the drawing symmetry, a setting no step records and undo leaves. The
// selection and the slices go with a step as what is shown does: set, not
// checked, since the file keeps no selection and a reopened document has
// none. The file keeps the slices: a step that changed only them is kept.
const std::vector<Field>& fields()
{
    static const std::vector<Field> all = {
        plain("width", &Artwork::width),
        plain("height", &Artwork::height),
        plain("backgroundColor", &Artwork::backgroundColor),
        {"colorMode", [](const Artwork& a) { return JsonCodec<ColorMode>::write(a.colorMode); },
            [](Artwork& a, const Json& j) { a.colorMode = JsonCodec<ColorMode>::read(j, "colorMode"); }},
        plain("palettes", &Artwork::palettes),
        working(optional("activePaletteIndex", &Artwork::activePaletteIndex)),
        working(plain("activeFrameIndex", &Artwork::activeFrameIndex)),
        plain("cycles", &Artwork::cycles),
        working(optional("activeLayerIndex", &Artwork::activeLayerIndex)),
        plain("audioTracks", &Artwork::audioTracks),
        plain("tilesets", &Artwork::tilesets),
        plain("cutouts", &Artwork::cutouts),
        workingAndSaved(plain("slices", &Artwork::slices)),
        working(optional("selection", &Artwork::selection)),
        working(plain("selectedFrameIndices", &Artwork::selectedFrameIndices)),
        working(plain("selectedTraceCoordinates", &Artwork::selectedTraceCoordinates)),
        plain("nextLayerNumber", &Artwork::nextLayerNumber),
        plain("nextGroupNumber", &Artwork::nextGroupNumber),
    };
    return all;
}

// ---- Records and their sides ---------------------------------------------------

// One side of a record: null when the record is not there, else the record
// whole or, against the other side, the fields that differ.
Json sideOf(const std::optional<Json>& mine, const std::optional<Json>& other, Form form)
{
    if (!mine) return nullptr;
    JsonObjectWriter w;
    if (form == Form::wholeRecords || !other || !mine->is_object() || !other->is_object()) {
        w.setJson("whole", *mine);
        return w.take();
    }
    Json set = Json::object();
    Json unset = Json::array();
    for (const auto& [key, value] : mine->items())
        if (const auto it = other->find(key); it == other->end() || *it != value) set[key] = value;
    for (const auto& [key, value] : other->items())
        if (!mine->contains(key)) unset.push_back(key);
    w.setJson("set", std::move(set)).setJson("unset", std::move(unset));
    return w.take();
}

// The record one side names, built on the record as it now is (the other
// side's) where the side holds only what changed. None: not there.
std::optional<Json> recordOf(const Json& side, const Json* now)
{
    if (side.is_null()) return std::nullopt;
    if (const auto whole = side.find("whole"); whole != side.end()) return *whole;
    if (!now || !now->is_object()) throw JsonError("", "a changed record that is not there");
    Json out = *now;
    for (const auto& [key, value] : side.at("set").items()) out[key] = value;
    for (const auto& key : side.at("unset")) out.erase(key.get<std::string>());
    return out;
}

// ---- Orders of ids -------------------------------------------------------------

std::vector<std::string> idsWithout(const std::vector<std::string>& ids, const std::set<std::string>& gone)
{
    std::vector<std::string> out;
    for (const auto& id : ids)
        if (!gone.count(id)) out.push_back(id);
    return out;
}

Json placed(const std::vector<std::string>& ids, const std::set<std::string>& which)
{
    Json out = Json::array();
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (which.count(ids[i])) out.push_back(Json::array({ids[i], i}));
    return out;
}

// A short digest of an order of ids, for telling that the order a side is
// applied onto is exactly the other side's.
std::string orderDigest(const std::vector<std::string>& ids)
{
    std::size_t length = 0;
    for (const auto& id : ids) length += id.size() + 1;
    std::string joined;
    joined.reserve(length);
    for (const auto& id : ids) {
        joined += id;
        joined += ',';
    }
    return digest::sha256Hex(digest::bytesOf(joined)).substr(0, 16);
}

// The ids of `before` (all held by `after` too) that keep their order: the
// longest run of them in the same order on both sides.
std::set<std::string> inOrder(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    std::map<std::string, std::size_t> placeAfter;
    for (std::size_t i = 0; i < after.size(); ++i) placeAfter.emplace(after[i], i);
    // Longest increasing run of places, with each element's predecessor.
    std::vector<std::size_t> tails; // index into before of the last element of each length
    std::vector<std::ptrdiff_t> previous(before.size(), -1);
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::size_t place = placeAfter.at(before[i]);
        const auto at = std::lower_bound(tails.begin(), tails.end(), place,
            [&](std::size_t t, std::size_t p) { return placeAfter.at(before[t]) < p; });
        if (at != tails.begin()) previous[i] = std::ptrdiff_t(*(at - 1));
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::set<std::string> kept;
    for (std::ptrdiff_t i = tails.empty() ? -1 : std::ptrdiff_t(tails.back()); i >= 0; i = previous[std::size_t(i)])
        kept.insert(before[std::size_t(i)]);
    return kept;
}

// The change of order: absent when none; else the ids taken out (with
// their places before) and put in (with their places after), the fewest
// that give the order after, or both lists whole; with a digest of each
// side's order either way.
std::optional<Json> orderChange(
    const std::vector<std::string>& before, const std::vector<std::string>& after, Form form)
{
    if (before == after) return std::nullopt;
    JsonObjectWriter w;
    w.set("digests", std::vector<std::string> {orderDigest(before), orderDigest(after)});
    if (form == Form::changedFields) {
        const std::set<std::string> inBefore(before.begin(), before.end());
        const std::set<std::string> inAfter(after.begin(), after.end());
        std::set<std::string> out, in;
        for (const auto& id : before)
            if (!inAfter.count(id)) out.insert(id);
        for (const auto& id : after)
            if (!inBefore.count(id)) in.insert(id);
        const auto keptBefore = idsWithout(before, out);
        const std::set<std::string> stay = inOrder(keptBefore, idsWithout(after, in));
        // Each id moved once, with its places before and after.
        Json moves = Json::array();
        std::map<std::string, std::size_t> placeAfter;
        for (std::size_t i = 0; i < after.size(); ++i) placeAfter.emplace(after[i], i);
        for (std::size_t i = 0; i < before.size(); ++i)
            if (!out.count(before[i]) && !stay.count(before[i]))
                moves.push_back(Json::array({before[i], i, placeAfter.at(before[i])}));
        // Moving most of the list costs more than naming it whole.
        if (out.size() + in.size() + moves.size() <= before.size() + after.size()) {
            w.setJson("out", placed(before, out)).setJson("in", placed(after, in));
            if (!moves.empty()) w.setJson("moves", std::move(moves));
            return w.take();
        }
    }
    w.set("b", before).set("a", after);
    return w.take();
}

// The order of the side wanted from the order now (the other side's);
// none when the order now is not the other side's.
std::optional<std::vector<std::string>> orderFor(const Json& change, bool undo, std::vector<std::string> now)
{
    const Json& digests = change.at("digests");
    if (!digests.is_array() || digests.size() != 2) return std::nullopt;
    const auto digestAt = [&](std::size_t i) -> const std::string& { return digests[i].get_ref<const std::string&>(); };
    if (orderDigest(now) != digestAt(undo ? 1 : 0)) return std::nullopt;
    if (change.contains("b")) {
        // The other side's list, read in place: most steps meet it.
        const Json& other = change.at(undo ? "a" : "b");
        if (!other.is_array() || other.size() != now.size()) return std::nullopt;
        for (std::size_t i = 0; i < now.size(); ++i)
            if (other[i].get_ref<const std::string&>() != now[i]) return std::nullopt;
        auto wanted = change.at(undo ? "b" : "a").get<std::vector<std::string>>();
        // An order names each layer or frame once: one that repeats an id is
        // none a step made, and would make two of it.
        if (std::set<std::string>(wanted.begin(), wanted.end()).size() != wanted.size()) return std::nullopt;
        return wanted;
    }
    const Json& takeOut = change.at(undo ? "in" : "out");
    const Json& putIn = change.at(undo ? "out" : "in");
    static const Json none = Json::array();
    const Json& moves = change.contains("moves") ? change.at("moves") : none;
    const auto remove = [&](const Json& id) {
        const auto it = std::find(now.begin(), now.end(), id.get<std::string>());
        if (it == now.end()) return false;
        now.erase(it);
        return true;
    };
    for (const auto& entry : takeOut)
        if (!remove(entry.at(0))) return std::nullopt;
    for (const auto& entry : moves)
        if (!remove(entry.at(0))) return std::nullopt;
    std::vector<std::pair<std::size_t, std::string>> places;
    for (const auto& entry : putIn) places.emplace_back(entry.at(1).get<std::size_t>(), entry.at(0).get<std::string>());
    for (const auto& entry : moves)
        places.emplace_back(entry.at(undo ? 1 : 2).get<std::size_t>(), entry.at(0).get<std::string>());
    std::sort(places.begin(), places.end());
    for (const auto& [at, id] : places) {
        if (at > now.size() || std::find(now.begin(), now.end(), id) != now.end()) return std::nullopt;
        now.insert(now.begin() + static_cast<std::ptrdiff_t>(at), id);
    }
    if (orderDigest(now) != digestAt(undo ? 0 : 1)) return std::nullopt;
    return now;
}

// ---- Layers, frames and cels as records -----------------------------------------

std::string text(const Uuid& id)
{
    return id.toString();
}

Json layerRecord(const ArtworkLayer& layer)
{
    return JsonCodec<ArtworkLayer>::write(layer);
}

Json frameRecord(const Frame& frame)
{
    Frame head = frame;
    head.traces.clear();
    Json j = JsonCodec<Frame>::write(head);
    j.erase("traces");
    return j;
}

// A cel without its picture (which goes by digest beside it).
Json celRecord(const Trace& cel)
{
    Trace bare = cel;
    bare.image = PixelBuffer();
    Json j = JsonCodec<Trace>::write(bare);
    j.erase("image");
    return j;
}

bool hasIndexList(const PixelBuffer& picture)
{
    return picture.pixelIndices() || picture.pixelIndicesWide();
}

// Over what the picture holds, not how it is held: a picture given back by
// another step may be tiled where the one it stands for was flat.
void hashPixels(digest::Sha256& sha, const PixelBuffer& picture)
{
    const std::string size = std::to_string(picture.width()) + "x" + std::to_string(picture.height()) + ";";
    sha.update(digest::bytesOf(size));
    sha.update(picture.pixels());
}

// The digest of the size and pixels without the index list: the picture's
// whole digest when it has none.
std::string pixelsDigest(const PixelBuffer& picture)
{
    digest::Sha256 sha;
    hashPixels(sha, picture);
    return sha.hex();
}

bool samePicture(const PixelBuffer& a, const PixelBuffer& b)
{
    // The index lists first: a colour-mode step keeps the pixels, shared,
    // and gives or takes away only the list.
    const auto sameList = [](const auto* x, const auto* y) { return (!x && !y) || (x && y && *x == *y); };
    if (!sameList(a.pixelIndices(), b.pixelIndices()) || !sameList(a.pixelIndicesWide(), b.pixelIndicesWide()))
        return false;
    if (a.sharesPixelsWith(b) && a.sharesTileListWith(b)) return true;
    if (a.width() != b.width() || a.height() != b.height()) return false;
    const auto pa = a.pixels();
    const auto pb = b.pixels();
    return std::equal(pa.begin(), pa.end(), pb.begin(), pb.end());
}

bool sameCel(const Trace& a, const Trace& b)
{
    return samePicture(a.image, b.image) && celRecord(a) == celRecord(b);
}

struct CelKey {
    std::string frame;
    std::string layer;
    auto operator<=>(const CelKey&) const = default;
};

std::map<CelKey, const Trace*> celsOf(const Artwork& a)
{
    std::map<CelKey, const Trace*> cels;
    for (const Frame& f : a.frames)
        for (const auto& [layer, cel] : f.traces) cels.emplace(CelKey {text(f.id), text(layer)}, &cel);
    return cels;
}

// Where the pictures of one side are found: by sharing with a cel of the
// other side (named by its place there), else carried in the table.
struct PictureWriter {
    const std::map<CelKey, const Trace*>& otherCels;
    Json& table;

    Json ref(const PixelBuffer& picture) const
    {
        const std::string digest = pictureDigest(picture);
        JsonObjectWriter w;
        w.set("digest", digest);
        for (const auto& [key, cel] : otherCels)
            // Sharing the pixels is not enough: a colour-mode step gives
            // the same pixels another index list.
            if (cel->image.sharesPixelsWith(picture) && cel->image.sharesTileListWith(picture)
                && pictureDigest(cel->image) == digest) {
                w.setJson("at", Json::array({key.frame, key.layer}));
                // The pixels alone too, for finding the picture in a cel
                // whose index list was brought into step with them since.
                if (hasIndexList(picture)) w.set("pixels", pixelsDigest(picture));
                return w.take();
            }
        if (!table.contains(digest)) table[digest] = JsonCodec<PixelBuffer>::write(picture);
        return w.take();
    }
};

Json celSide(const Trace* mine, const Trace* other, Form form, const PictureWriter& pictures)
{
    if (!mine) return nullptr;
    const std::optional<Json> otherRecord = other ? std::optional(celRecord(*other)) : std::nullopt;
    Json side = sideOf(celRecord(*mine), otherRecord, form);
    const bool pictureChanged = !other || !samePicture(mine->image, other->image);
    if (const auto whole = side.find("whole"); whole != side.end())
        (*whole)["image"] = pictures.ref(mine->image);
    else if (pictureChanged)
        side["set"]["image"] = pictures.ref(mine->image);
    return side;
}

std::vector<std::string> layerIds(const Artwork& a)
{
    std::vector<std::string> ids;
    for (const auto& l : a.layers) ids.push_back(text(l.id));
    return ids;
}

std::vector<std::string> frameIds(const Artwork& a)
{
    std::vector<std::string> ids;
    for (const auto& f : a.frames) ids.push_back(text(f.id));
    return ids;
}

// The records of a list by id, either side, whose values differ.
template <class Item>
Json recordsPart(const std::vector<Item>& before, const std::vector<Item>& after,
    const std::function<Json(const Item&)>& record, Form form)
{
    std::map<std::string, std::pair<std::optional<Json>, std::optional<Json>>> byId;
    for (const Item& item : before) byId[text(item.id)].first = record(item);
    for (const Item& item : after) byId[text(item.id)].second = record(item);
    Json records = Json::array();
    for (const auto& [id, sides] : byId) {
        if (sides.first == sides.second) continue;
        JsonObjectWriter w;
        w.set("id", id)
            .setJson("b", sideOf(sides.first, sides.second, form))
            .setJson("a", sideOf(sides.second, sides.first, form));
        records.push_back(w.take());
    }
    return records;
}

Json listPart(Json records, std::optional<Json> order)
{
    if (records.empty() && !order) return nullptr;
    JsonObjectWriter w;
    w.setJson("records", std::move(records));
    if (order) w.setJson("order", std::move(*order));
    return w.take();
}

// ---- Applying -------------------------------------------------------------------

const Json* find(const Json& j, const char* key)
{
    const auto it = j.find(key);
    return it == j.end() || it->is_null() ? nullptr : &*it;
}

struct PictureReader {
    const Artwork& now;
    const Json& table;

    // The picture a ref names; none when the cel it names holds another.
    std::optional<PixelBuffer> operator()(const Json& ref) const
    {
        const auto digest = ref.at("digest").get<std::string>();
        if (const Json* at = find(ref, "at")) {
            const auto frame = Uuid::parse(at->at(0).get<std::string>());
            const auto layer = Uuid::parse(at->at(1).get<std::string>());
            if (!frame || !layer) return std::nullopt;
            // An index list lags its pixels while a stroke is folded in, and
            // the file brings it into step; a step replayed after reopening
            // may leave the list as the file had it. The pixels are what was
            // drawn: the cel holding them is the picture named, with its list.
            const Json* pixels = find(ref, "pixels");
            const std::string wantedPixels = pixels ? pixels->get<std::string>() : digest;
            for (const Frame& f : now.frames)
                if (f.id == *frame)
                    if (const Trace* cel = f.trace(*layer);
                        cel && (pictureDigest(cel->image) == digest || pixelsDigest(cel->image) == wantedPixels))
                        return cel->image;
            return std::nullopt;
        }
        PixelBuffer picture = JsonCodec<PixelBuffer>::read(table.at(digest), "picture");
        if (pictureDigest(picture) != digest) return std::nullopt;
        return picture;
    }
};

// The items of a list in the wanted side's order, each as it now is or as
// the side records it; none when the list now is not the other side's.
template <class Item>
std::optional<std::vector<Item>> listFor(const Json* part, bool undo, const std::vector<Item>& now,
    const std::function<Json(const Item&)>& record, const std::function<Item(const Json&, const Item*)>& build)
{
    if (!part) return now;
    std::map<std::string, const Item*> current;
    std::vector<std::string> order;
    for (const Item& item : now) {
        current.emplace(text(item.id), &item);
        order.push_back(text(item.id));
    }
    std::map<std::string, std::optional<Json>> wanted;
    for (const Json& entry : part->at("records")) {
        const auto id = entry.at("id").get<std::string>();
        const Json& mine = entry.at(undo ? "b" : "a");
        const Json& other = entry.at(undo ? "a" : "b");
        const auto it = current.find(id);
        if (other.is_null() != (it == current.end())) return std::nullopt;
        const std::optional<Json> nowRecord = it == current.end() ? std::nullopt : std::optional(record(*it->second));
        wanted[id] = recordOf(mine, nowRecord ? &*nowRecord : nullptr);
    }
    if (const Json* change = find(*part, "order")) {
        auto next = orderFor(*change, undo, order);
        if (!next) return std::nullopt;
        order = std::move(*next);
    }
    std::vector<Item> out;
    for (const auto& id : order) {
        const auto w = wanted.find(id);
        const auto it = current.find(id);
        const Item* was = it == current.end() ? nullptr : it->second;
        if (w == wanted.end()) {
            if (!was) return std::nullopt;
            out.push_back(*was);
        } else {
            if (!w->second) return std::nullopt;
            out.push_back(build(*w->second, was));
        }
    }
    return out;
}

bool applyCels(const Json& cels, bool undo, const Artwork& now, Artwork& out, const PictureReader& pictures)
{
    const auto nowCels = celsOf(now);
    const Json placeholder = JsonCodec<PixelBuffer>::write(PixelBuffer(1, 1));
    for (const Json& entry : cels) {
        const CelKey key {entry.at("frame").get<std::string>(), entry.at("layer").get<std::string>()};
        const Json& mine = entry.at(undo ? "b" : "a");
        const Json& other = entry.at(undo ? "a" : "b");
        const auto it = nowCels.find(key);
        if (other.is_null() != (it == nowCels.end())) return false;
        const auto frameId = Uuid::parse(key.frame);
        const auto layerId = Uuid::parse(key.layer);
        if (!frameId || !layerId) return false;
        Frame* frame = nullptr;
        for (Frame& f : out.frames)
            if (f.id == *frameId) frame = &f;
        const Trace* was = it == nowCels.end() ? nullptr : it->second;
        const std::optional<Json> nowRecord = was ? std::optional(celRecord(*was)) : std::nullopt;
        if (mine.is_null()) {
            if (frame) frame->traces.erase(*layerId);
            continue;
        }
        if (!frame) return false;
        Json record = *recordOf(mine, nowRecord ? &*nowRecord : nullptr);
        std::optional<PixelBuffer> picture;
        if (const auto ref = record.find("image"); ref != record.end()) {
            picture = pictures(*ref);
            if (!picture) return false;
        } else if (was) {
            picture = was->image;
        } else {
            return false;
        }
        record["image"] = placeholder;
        Trace cel = JsonCodec<Trace>::read(record, "cel");
        cel.image = std::move(*picture);
        frame->traces.insert_or_assign(*layerId, std::move(cel));
    }
    return true;
}

Json parsed(const std::vector<std::uint8_t>& bytes)
{
    return parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace

std::string pictureDigest(const PixelBuffer& picture)
{
    digest::Sha256 sha;
    hashPixels(sha, picture);
    if (const auto* narrow = picture.pixelIndices()) {
        sha.update(digest::bytesOf(";indices;"));
        sha.update(*narrow);
    } else if (const auto* wide = picture.pixelIndicesWide()) {
        sha.update(digest::bytesOf(";wide;"));
        std::vector<std::uint8_t> bytes;
        bytes.reserve(wide->size() * 2);
        for (const std::uint16_t index : *wide) {
            bytes.push_back(std::uint8_t(index & 0xff));
            bytes.push_back(std::uint8_t(index >> 8));
        }
        sha.update(bytes);
    }
    return sha.hex();
}

std::string recordsDigest(const Artwork& artwork)
{
    digest::Sha256 sha;
    const auto part = [&](std::string_view what, const Json& value) {
        sha.update(digest::bytesOf(what));
        sha.update(digest::bytesOf("="));
        sha.update(digest::bytesOf(dumpJson(value)));
        sha.update(digest::bytesOf(";"));
    };
    for (const Field& field : fields()) {
        if (field.workingState && !field.saved) continue;
        const std::string_view key = field.key;
        if (key == "nextLayerNumber" || key == "nextGroupNumber" || key == "tilesets") continue;
        part(key, field.write(artwork));
    }
    // A tileset as it shows: its own fields and the tiles its layers' cells
    // name. An undo leaves the tiles a stroke added, unnamed, in the list.
    for (const Tileset& tileset : artwork.tilesets) {
        Tileset kind = tileset;
        kind.tiles.clear();
        kind.hashToIndex.clear();
        kind.freeList.clear();
        part("tileset", JsonCodec<Tileset>::write(kind));
        std::set<std::uint32_t> named;
        for (const ArtworkLayer& layer : artwork.layers) {
            if (!layer.isTilemap || layer.tilesetID != tileset.id) continue;
            for (const Frame& frame : artwork.frames)
                if (const Trace* cel = frame.trace(layer.id); cel && cel->tilemapGrid)
                    for (const std::uint32_t cell : *cel->tilemapGrid) named.insert(tilemapCell::tileIndex(cell));
        }
        for (const std::uint32_t index : named)
            part("tile " + std::to_string(index),
                index < tileset.tiles.size() ? Json(pixelsDigest(tileset.tiles[index])) : Json(nullptr));
    }
    std::map<Uuid, const ArtworkLayer*> layers;
    for (const ArtworkLayer& layer : artwork.layers) {
        layers.emplace(layer.id, &layer);
        Json record = layerRecord(layer);
        // Folded open and shut from the panels without a step.
        record.erase("isExpanded");
        record.erase("isEffectsExpanded");
        // A text's picture as the last save drew it, redrawn at every save.
        if (const auto t = record.find("text"); t != record.end() && t->is_object()) t->erase("cachedRasterSnapshot");
        part("layer", record);
    }
    for (const Frame& frame : artwork.frames) {
        part("frame", frameRecord(frame));
        for (const auto& [layer, cel] : frame.traces) {
            Json record = celRecord(cel);
            record.erase("position");
            // The effects the cel is drawn with: a cel that follows its
            // layer's list is given a list of its own when read from a file.
            if (!cel.effects)
                if (const auto it = layers.find(layer); it != layers.end() && !it->second->effects.empty())
                    record["effects"] = JsonCodec<std::vector<LayerEffect>>::write(it->second->effects);
            part("cel " + text(layer), record);
        }
    }
    return sha.hex();
}

std::optional<std::vector<std::uint8_t>> make(const Artwork& before, const Artwork& after, Form form)
{
    JsonObjectWriter w;
    w.set("form", std::string(form == Form::wholeRecords ? "records" : "fields"));
    bool differs = false;

    // What is shown and picked goes with every step, as a live step's
    // undo gives it back whole; it alone makes no step, but for what of it
    // the file keeps.
    Json changed = Json::object();
    Json shownBefore = Json::array();
    Json shownAfter = Json::array();
    for (const Field& field : fields()) {
        Json b = field.write(before);
        Json a = field.write(after);
        if (field.workingState) {
            if (field.saved && b != a) differs = true;
            shownBefore.push_back(std::move(b));
            shownAfter.push_back(std::move(a));
        } else if (b != a) {
            changed[field.key] = Json::array({std::move(b), std::move(a)});
            differs = true;
        }
    }
    if (!changed.empty()) w.setJson("fields", std::move(changed));
    // Once when the step leaves it as it was.
    w.setJson("shown",
        shownBefore == shownAfter ? Json::array({std::move(shownBefore)})
                                  : Json::array({std::move(shownBefore), std::move(shownAfter)}));

    const std::function<Json(const ArtworkLayer&)> layerJson = layerRecord;
    Json layers = listPart(recordsPart(before.layers, after.layers, layerJson, form),
        orderChange(layerIds(before), layerIds(after), form));
    if (!layers.is_null()) {
        w.setJson("layers", std::move(layers));
        differs = true;
    }
    const std::function<Json(const Frame&)> frameJson = frameRecord;
    Json frames = listPart(recordsPart(before.frames, after.frames, frameJson, form),
        orderChange(frameIds(before), frameIds(after), form));
    if (!frames.is_null()) {
        w.setJson("frames", std::move(frames));
        differs = true;
    }

    const auto beforeCels = celsOf(before);
    const auto afterCels = celsOf(after);
    std::set<CelKey> keys;
    for (const auto& [key, cel] : beforeCels) keys.insert(key);
    for (const auto& [key, cel] : afterCels) keys.insert(key);
    Json table = Json::object();
    const PictureWriter beforePictures {afterCels, table};
    const PictureWriter afterPictures {beforeCels, table};
    Json cels = Json::array();
    for (const CelKey& key : keys) {
        const auto b = beforeCels.find(key);
        const auto a = afterCels.find(key);
        const Trace* celBefore = b == beforeCels.end() ? nullptr : b->second;
        const Trace* celAfter = a == afterCels.end() ? nullptr : a->second;
        if (celBefore && celAfter && sameCel(*celBefore, *celAfter)) continue;
        JsonObjectWriter c;
        c.set("frame", key.frame)
            .set("layer", key.layer)
            .setJson("b", celSide(celBefore, celAfter, form, beforePictures))
            .setJson("a", celSide(celAfter, celBefore, form, afterPictures));
        cels.push_back(c.take());
    }
    if (!cels.empty()) {
        w.setJson("cels", std::move(cels));
        differs = true;
    }
    if (!table.empty()) w.setJson("pictures", std::move(table));
    if (!differs) return std::nullopt;
    const std::string out = dumpJson(w.take());
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

std::optional<HistoryPayload> payloadOf(const Artwork& before, const Artwork& after, Form form)
{
    auto json = make(before, after, form);
    if (!json) return std::nullopt;
    return HistoryPayload(HistoryPayload::ArtworkChange {std::move(*json)});
}

bool apply(const std::vector<std::uint8_t>& bytes, bool undo, Artwork& artwork)
{
    try {
        const Json diff = parsed(bytes);
        const Artwork& now = artwork;
        Artwork out = artwork;
        if (const Json* changed = find(diff, "fields"))
            for (const Field& field : fields())
                if (const Json* sides = find(*changed, field.key); sides && !field.workingState)
                    field.read(out, sides->at(undo ? 0 : 1));
        // What is shown and picked moves without a step: not checked, set.
        if (const Json* shown = find(diff, "shown")) {
            const Json& side = shown->size() == 1 ? shown->at(0) : shown->at(undo ? 0 : 1);
            std::size_t i = 0;
            for (const Field& field : fields())
                if (field.workingState) field.read(out, side.at(i++));
        }

        const std::function<Json(const ArtworkLayer&)> layerJson = layerRecord;
        const std::function<ArtworkLayer(const Json&, const ArtworkLayer*)> layerFrom
            = [](const Json& j, const ArtworkLayer*) { return JsonCodec<ArtworkLayer>::read(j, "layer"); };
        auto layers = listFor(find(diff, "layers"), undo, now.layers, layerJson, layerFrom);
        if (!layers) return false;
        out.layers = std::move(*layers);

        const std::function<Json(const Frame&)> frameJson = frameRecord;
        const std::function<Frame(const Json&, const Frame*)> frameFrom = [](const Json& j, const Frame* was) {
            Json head = j;
            head["traces"] = Json::array();
            Frame f = JsonCodec<Frame>::read(head, "frame");
            if (was) f.traces = was->traces;
            return f;
        };
        auto frames = listFor(find(diff, "frames"), undo, now.frames, frameJson, frameFrom);
        if (!frames) return false;
        out.frames = std::move(*frames);

        static const Json noPictures = Json::object();
        const Json* table = find(diff, "pictures");
        const PictureReader pictures {now, table ? *table : noPictures};
        if (const Json* cels = find(diff, "cels"))
            if (!applyCels(*cels, undo, now, out, pictures)) return false;
        // A layer taken away takes its cels along, as the live step does,
        // those too that came after the step without one (a text's picture).
        std::set<Uuid> layerIds;
        for (const ArtworkLayer& layer : out.layers) layerIds.insert(layer.id);
        for (Frame& frame : out.frames)
            std::erase_if(frame.traces, [&](const auto& cel) { return !layerIds.count(cel.first); });
        artwork = std::move(out);
        return true;
    } catch (const std::exception&) {
        // A text that does not read as what make writes changes nothing.
        return false;
    }
}

namespace {

// The items of a list in the order a side names, those it brings in made
// from its records (else bare, with only their id).
template <class Item> void followOrder(const Json* part, bool undo, std::vector<Item>& items)
{
    if (!part) return;
    const Json* change = find(*part, "order");
    if (!change) return;
    std::vector<std::string> ids;
    ids.reserve(items.size());
    for (const Item& item : items) ids.push_back(text(item.id));
    // Everything read before an item moves: a text that does not read
    // leaves the items as they are.
    const auto next = orderFor(*change, undo, ids);
    if (!next) return;
    std::map<std::string, const Json*> records;
    for (const Json& entry : part->at("records")) {
        const Json& mine = entry.at(undo ? "b" : "a");
        if (const auto whole = mine.find("whole"); whole != mine.end())
            records.emplace(entry.at("id").get<std::string>(), &*whole);
    }
    // Each id's item where it first stands.
    std::unordered_map<std::string_view, std::size_t> byId;
    byId.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) byId.emplace(ids[i], i);
    std::vector<Item> was = std::move(items);
    items.clear();
    for (const auto& id : *next) {
        if (auto it = byId.find(id); it != byId.end()) {
            items.push_back(std::move(was[it->second]));
            continue;
        }
        Item made;
        try {
            if (const auto r = records.find(id); r != records.end()) {
                Json j = *r->second;
                if constexpr (std::is_same_v<Item, Frame>) j["traces"] = Json::array();
                made = JsonCodec<Item>::read(j, "record");
            }
        } catch (const std::exception&) {
        }
        if (const auto parsedId = Uuid::parse(id)) made.id = *parsedId;
        items.push_back(std::move(made));
    }
}

} // namespace

namespace {

void checkShapeOf(const Json& diff)
{
    if (!diff.is_object()) throw JsonError("", "a structural step is not an object");
    const auto form = diff.find("form");
    if (form == diff.end() || !form->is_string() || (*form != "records" && *form != "fields"))
        throw JsonError("form", "unknown form");
    for (const char* key : {"fields", "layers", "frames", "pictures"})
        if (const auto it = diff.find(key); it != diff.end() && !it->is_object()) throw JsonError(key, "not an object");
    for (const char* key : {"cels", "shown"})
        if (const auto it = diff.find(key); it != diff.end() && !it->is_array()) throw JsonError(key, "not a list");
    for (const char* key : {"layers", "frames"})
        if (const auto it = diff.find(key); it != diff.end()) {
            const auto records = it->find("records");
            if (records == it->end() || !records->is_array()) throw JsonError(key, "records not a list");
            if (const auto order = it->find("order"); order != it->end() && order->is_object())
                for (const char* side : {"b", "a"})
                    if (const auto ids = order->find(side); ids != order->end()) {
                        if (!ids->is_array()) throw JsonError(key, "an order is not a list");
                        std::set<std::string> seen;
                        for (const Json& id : *ids)
                            if (!id.is_string() || !seen.insert(id.get<std::string>()).second)
                                throw JsonError(key, "an order names an id twice");
                    }
        }
}

// A value of the same kind as the one whose text starts with `first`.
Json standIn(char first)
{
    switch (first) {
    case '{':
        return Json::object();
    case '[':
        return Json::array();
    case '"':
        return Json("");
    case 't':
    case 'f':
        return Json(true);
    case 'n':
        return Json(nullptr);
    default:
        return Json(0);
    }
}

// The members of a step's text that its outline takes (the form and the
// layer and frame records) built, and the others (the cels and the picture
// table, most of a step's bytes) walked past and stood for by an empty
// value of their kind, which is all the shape check asks of them. None when
// the text is not laid out as make writes it: the parser then reads it
// whole and says what is wrong.
std::optional<Json> outlineMembers(const std::vector<std::uint8_t>& bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t at = 0;
    const auto space = [&] {
        while (at < text.size() && jsonText::isSpace(text[at])) ++at;
    };
    const auto is = [&](char c) { return at < text.size() && text[at] == c; };
    space();
    if (!is('{')) return std::nullopt;
    ++at;
    space();
    Json members = Json::object();
    if (is('}')) {
        ++at;
    } else {
        for (;;) {
            space();
            if (!is('"')) return std::nullopt;
            const std::size_t keyAt = ++at;
            // Plain keys only: escapes and other characters are the parser's to read.
            while (at < text.size() && text[at] != '"' && text[at] != '\\' && text[at] >= 0x20 && text[at] < 0x7F) ++at;
            if (!is('"')) return std::nullopt;
            const std::string key(text.substr(keyAt, at - keyAt));
            ++at;
            space();
            if (!is(':')) return std::nullopt;
            ++at;
            space();
            const std::size_t valueAt = at;
            if (!jsonText::skipValue(text, at, maxJsonDepth - 1)) return std::nullopt;
            // A repeated key keeps its first place and its last value, as the parser does.
            if (key == "form" || key == "layers" || key == "frames") {
                // Our own writing is plain JSON, built straight from its text.
                const std::string_view part = text.substr(valueAt, at - valueAt);
                auto plain = jsonText::readPlainValue(part);
                members[key] = plain ? std::move(*plain) : parseJson(part);
            } else
                members[key] = standIn(text[valueAt]);
            space();
            if (is('}')) {
                ++at;
                break;
            }
            if (!is(',')) return std::nullopt;
            ++at;
        }
    }
    space();
    if (at != text.size()) return std::nullopt;
    return members;
}

// The parts of a step's text an outline takes.
Json outlineOf(const std::vector<std::uint8_t>& bytes)
{
    auto members = outlineMembers(bytes);
    return members ? std::move(*members) : parsed(bytes);
}

// A part of the text taken out whole; null when it has none.
Json partOf(Json& diff, const char* key)
{
    if (!diff.is_object()) return nullptr;
    const auto it = diff.find(key);
    return it == diff.end() ? Json(nullptr) : std::move(*it);
}

const Json* partOrNone(const Json& part)
{
    return part.is_null() ? nullptr : &part;
}

} // namespace

Outline::Outline(Json diff)
    : layers_(partOf(diff, "layers"))
    , frames_(partOf(diff, "frames"))
{
}

Outline Outline::read(const std::vector<std::uint8_t>& text)
{
    Json diff = outlineOf(text);
    checkShapeOf(diff);
    return Outline(std::move(diff));
}

Counts Outline::counts() const
{
    try {
        const auto change = [](const Json& part) {
            std::int64_t n = 0;
            if (!part.is_null())
                for (const Json& entry : part.at("records"))
                    n += std::int64_t(entry.at("b").is_null()) - std::int64_t(entry.at("a").is_null());
            return n;
        };
        return {change(layers_), change(frames_)};
    } catch (const std::exception&) {
        return {};
    }
}

void Outline::followStructure(bool undo, Artwork& artwork) const
{
    try {
        followOrder(partOrNone(layers_), undo, artwork.layers);
        followOrder(partOrNone(frames_), undo, artwork.frames);
    } catch (const std::exception&) {
        // A text that does not read leaves the structure as it is.
    }
}

void Outlines::add(const HistoryPayload& payload, Outline outline)
{
    if (const auto* change = payload.get<HistoryPayload::ArtworkChange>())
        byData_.insert_or_assign(change, std::pair(payload, std::move(outline)));
}

const Outline* Outlines::find(const HistoryPayload& payload) const
{
    const auto* change = payload.get<HistoryPayload::ArtworkChange>();
    if (!change) return nullptr;
    const auto it = byData_.find(change);
    return it == byData_.end() ? nullptr : &it->second.second;
}

void followStructure(const std::vector<std::uint8_t>& bytes, bool undo, Artwork& artwork)
{
    try {
        Outline(outlineOf(bytes)).followStructure(undo, artwork);
    } catch (const std::exception&) {
        // A text that does not read leaves the structure as it is.
    }
}

Counts countChange(const std::vector<std::uint8_t>& bytes)
{
    try {
        return Outline(outlineOf(bytes)).counts();
    } catch (const std::exception&) {
        return {};
    }
}

void checkShape(const std::vector<std::uint8_t>& bytes)
{
    Outline::read(bytes);
}

} // namespace ferno::artworkdiff
