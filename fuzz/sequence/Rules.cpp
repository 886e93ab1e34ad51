// The rules: documents and pictures compared (what is compared and how it
// is held), and the checks the player makes after a step and at the end.

#include "sequence/DriverPlayer.h"

namespace ferno::editsequence::detail {

std::string pictureHash(const PixelBuffer& image)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            hash ^= image.pixel(x, y);
            hash *= 1099511628211ull;
        }
    return std::to_string(hash);
}

std::string indexPlanesOf(const PixelBuffer& image)
{
    const auto hashOf = [](const auto& plane) {
        std::uint64_t hash = 1469598103934665603ull;
        for (const auto v : plane) {
            hash ^= std::uint64_t(v);
            hash *= 1099511628211ull;
        }
        return std::to_string(hash);
    };
    std::string out;
    if (const auto* plane = image.pixelIndices()) out += " indices " + hashOf(*plane);
    if (const auto* plane = image.pixelIndicesWide()) out += " wide indices " + hashOf(*plane);
    return out;
}

std::string placeOf(const Point& at)
{
    const auto value = [](double v) { return std::to_string(v == 0 ? 0.0 : v); };
    return "at (" + value(at.x) + ", " + value(at.y) + ")";
}

std::string celKey(const Uuid& layer, int frame)
{
    return layer.toString() + " / frame " + std::to_string(frame);
}

Snapshot snapshotOf(const Artwork& artwork)
{
    Snapshot s;
    Artwork art = artwork;
    // Pixel writes leave a plane to be brought into step when it is read:
    // the planes are compared as the file holds them.
    ColorModeConverter::syncStoredIndexPlanes(art);
    for (const ArtworkLayer& layer : art.layers) s.layers.push_back(JsonCodec<ArtworkLayer>::write(layer).dump());
    for (const ArtworkLayer& layer : art.layers)
        s.order += "layer " + layer.id.toString() + " " + std::to_string(layer.width) + " x "
            + std::to_string(layer.height) + "\n";
    for (const Frame& frame : art.frames) s.order += "frame " + frame.id.toString() + "\n";
    for (std::size_t f = 0; f < art.frames.size(); ++f)
        for (auto& [layer, cel] : art.frames[f].traces) {
            s.cels[celKey(layer, int(f))] = placeOf(cel.position) + " " + std::to_string(cel.image.width()) + " x "
                + std::to_string(cel.image.height()) + " picture " + pictureHash(cel.image) + indexPlanesOf(cel.image);
            // A tilemap cel's picture is its grid: a stroke writes cells.
            if (cel.tilemapGrid) {
                std::uint64_t hash = 1469598103934665603ull;
                for (const std::uint32_t cell : *cel.tilemapGrid) {
                    hash ^= cell;
                    hash *= 1099511628211ull;
                }
                s.cels[celKey(layer, int(f))] += " grid " + std::to_string(cel.tilemapGridWidth.value_or(0)) + " x "
                    + std::to_string(cel.tilemapGridHeight.value_or(0)) + " cells " + std::to_string(hash);
            }
            cel.image = PixelBuffer(cel.image.width(), cel.image.height());
            // The rest of the document holds the place too: by value there.
            if (cel.position.x == 0) cel.position.x = 0;
            if (cel.position.y == 0) cel.position.y = 0;
        }
    // The artwork's id names the open document, not its content: each
    // opening gives a new one.
    art.id = Uuid();
    art.activeFrameIndex = 0;
    art.activeLayerIndex = 0;
    art.selectedFrameIndices.clear();
    art.selectedTraceCoordinates.clear();
    s.counters = std::to_string(art.nextLayerNumber) + " " + std::to_string(art.nextGroupNumber);
    art.nextLayerNumber = 0;
    art.nextGroupNumber = 0;
    s.slices = art.slices;
    art.slices = {};
    s.selection = "none";
    if (art.selection) {
        const Selection& sel = *art.selection;
        s.selection = std::to_string(sel.left()) + "," + std::to_string(sel.top()) + " "
            + std::to_string(sel.integerWidth()) + " x " + std::to_string(sel.integerHeight()) + " ";
        for (std::int64_t y = sel.top(); y < sel.top() + sel.integerHeight(); ++y)
            for (std::int64_t x = sel.left(); x < sel.left() + sel.integerWidth(); ++x)
                s.selection += sel.contains(x, y) ? '#' : '.';
    }
    art.selection.reset();
    s.symmetry = JsonCodec<SymmetryState>::write(art.symmetry).dump();
    art.symmetry = {};
    for (const Tileset& tileset : art.tilesets) {
        Snapshot::Tiles t;
        t.id = tileset.id.toString();
        t.whole = JsonCodec<Tileset>::write(tileset).dump();
        Tileset kind = tileset;
        kind.tiles.clear();
        kind.hashToIndex.clear();
        kind.freeList.clear();
        t.kind = JsonCodec<Tileset>::write(kind).dump();
        for (const PixelBuffer& tile : tileset.tiles)
            t.tiles.push_back(
                std::to_string(tile.width()) + " x " + std::to_string(tile.height()) + " picture " + pictureHash(tile));
        t.free.insert(tileset.freeList.begin(), tileset.freeList.end());
        for (const ArtworkLayer& layer : art.layers) {
            if (!layer.isTilemap || layer.tilesetID != tileset.id) continue;
            t.drawn = true;
            for (const Frame& frame : art.frames)
                if (const Trace* cel = frame.trace(layer.id); cel && cel->tilemapGrid)
                    for (const std::uint32_t cell : *cel->tilemapGrid) t.named.insert(cell & 0x1FFFFFFF);
        }
        s.tilesets.push_back(std::move(t));
    }
    art.tilesets.clear();
    s.rest = JsonCodec<Artwork>::write(art).dump();
    return s;
}

std::string firstDifference(const std::string& what, const std::string& got, const std::string& want)
{
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    const std::size_t from = at > 40 ? at - 40 : 0;
    return what + ": got ..." + got.substr(from, 100) + "... want ..." + want.substr(from, 100) + "...";
}

Tally* tallying = nullptr;

void counted()
{
    if (tallying) ++tallying->checks;
}

void talliedTotal(std::uint64_t Tally::*field, std::uint64_t n)
{
    if (tallying) tallying->*field += n;
}

std::string tilesetsDiffer(const Snapshot& got, const Snapshot& want, Held held)
{
    if (held == Held::exactly) {
        if (got.tilesets.size() != want.tilesets.size())
            return std::to_string(got.tilesets.size()) + " tilesets, want " + std::to_string(want.tilesets.size());
        for (std::size_t i = 0; i < got.tilesets.size(); ++i)
            if (got.tilesets[i].whole != want.tilesets[i].whole)
                return firstDifference("tileset " + std::to_string(i), got.tilesets[i].whole, want.tilesets[i].whole);
        return {};
    }
    for (const Snapshot::Tiles& w : want.tilesets) {
        if (!w.drawn) continue;
        const auto g = std::find_if(
            got.tilesets.begin(), got.tilesets.end(), [&](const Snapshot::Tiles& t) { return t.id == w.id; });
        if (g == got.tilesets.end()) return "tileset " + w.id + " missing";
        if (g->kind != w.kind) return firstDifference("tileset " + w.id, g->kind, w.kind);
        for (const std::int64_t i : w.named) {
            if (i < 0 || std::size_t(i) >= w.tiles.size()) continue; // a cell past the tiles shows none either way
            if (std::size_t(i) >= g->tiles.size() || g->free.count(i)
                || g->tiles[std::size_t(i)] != w.tiles[std::size_t(i)])
                return "tileset " + w.id + " tile " + std::to_string(i) + ": got "
                    + (std::size_t(i) < g->tiles.size() ? g->tiles[std::size_t(i)] : std::string("none"))
                    + (g->free.count(i) ? " (freed)" : "") + ", want " + w.tiles[std::size_t(i)]
                    + (w.free.count(i) ? " (freed)" : "");
        }
    }
    return {};
}

std::string differs(const Snapshot& got, const Snapshot& want, Held held)
{
    counted();
    if (const std::string d = tilesetsDiffer(got, want, held); !d.empty()) return d;
    if (got.layers.size() != want.layers.size())
        return std::to_string(got.layers.size()) + " layers, want " + std::to_string(want.layers.size());
    for (std::size_t l = 0; l < got.layers.size(); ++l)
        if (got.layers[l] != want.layers[l])
            return firstDifference("layer " + std::to_string(l), got.layers[l], want.layers[l]);
    for (const auto& [key, cel] : want.cels) {
        const auto it = got.cels.find(key);
        if (it == got.cels.end()) return "cel " + key + " missing";
        if (it->second != cel) return "cel " + key + ": got " + it->second + ", want " + cel;
    }
    for (const auto& [key, cel] : got.cels)
        if (!want.cels.count(key)) return "cel " + key + " not wanted";
    if (got.rest != want.rest) return firstDifference("document", got.rest, want.rest);
    if (!(got.slices == want.slices))
        return firstDifference(
            "slices", JsonCodec<SliceList>::write(got.slices).dump(), JsonCodec<SliceList>::write(want.slices).dump());
    if (got.selection != want.selection && want.selection != unknownSelection)
        return "selection: got " + got.selection + ", want " + want.selection;
    if (held == Held::exactly && got.symmetry != want.symmetry)
        return "symmetry: got " + got.symmetry + ", want " + want.symmetry;
    if (got.order != want.order) return firstDifference("layers and frames", got.order, want.order);
    return {};
}

std::string changedWithoutStep(Snapshot now, const Snapshot& was, Held held)
{
    now.symmetry = was.symmetry;
    return differs(now, was, held);
}

std::string linkedCelsDiffer(const Artwork& art)
{
    counted();
    for (const ArtworkLayer& layer : art.layers) {
        const auto groups = celGroups(art.frames, layer.id);
        for (std::size_t a = 0; a < art.frames.size(); ++a) {
            if (!groups[a] || (!groups[a]->byContent && !layer.isLinked && !layer.isAutoLink)) continue;
            for (std::size_t b = a + 1; b < art.frames.size(); ++b) {
                if (groups[b] != groups[a]) continue;
                const Trace& x = *art.frames[a].trace(layer.id);
                const Trace& y = *art.frames[b].trace(layer.id);
                // The picture of a tilemap cel is its grid.
                const bool same = x.tilemapGrid || y.tilemapGrid
                    ? x.tilemapGrid == y.tilemapGrid
                    : x.image.width() == y.image.width() && x.image.height() == y.image.height()
                        && std::ranges::equal(x.image.pixels(), y.image.pixels());
                if (!same)
                    return "layer " + layer.name + ": the cels of frames " + std::to_string(a) + " and "
                        + std::to_string(b) + " show one picture and hold different ones";
                break; // the next of the group is checked against b
            }
        }
    }
    return {};
}

std::string freedTilesNamed(const Artwork& art)
{
    counted();
    for (const Tileset& tileset : art.tilesets) {
        const std::set<std::int64_t> freed(tileset.freeList.begin(), tileset.freeList.end());
        if (freed.empty()) continue;
        for (const ArtworkLayer& layer : art.layers) {
            if (!layer.isTilemap || layer.tilesetID != tileset.id) continue;
            for (std::size_t f = 0; f < art.frames.size(); ++f)
                if (const Trace* cel = art.frames[f].trace(layer.id); cel && cel->tilemapGrid)
                    for (const std::uint32_t cell : *cel->tilemapGrid)
                        // A freed tile is taken by the next new one: a cell naming it would change.
                        if (const std::int64_t i = cell & 0x1FFFFFFF; i != 0 && freed.count(i))
                            return "layer " + layer.name + ", frame " + std::to_string(f) + ": a cell names tile "
                                + std::to_string(i) + ", which is on its tileset's free list";
        }
    }
    return {};
}

std::string celsWrittenBeyond(
    const Snapshot& before, const Snapshot& after, const std::set<std::string>& mayWrite, bool mayMakeThem)
{
    counted();
    for (const auto& [key, cel] : before.cels) {
        if (mayWrite.count(key)) continue;
        const auto it = after.cels.find(key);
        if (it == after.cels.end() || it->second != cel)
            return "wrote cel " + key + ": " + (it == after.cels.end() ? "gone" : it->second) + ", was " + cel;
    }
    std::set<std::string> layersBefore;
    for (const auto& [key, cel] : before.cels) layersBefore.insert(key.substr(0, key.find(" / ")));
    for (const auto& [key, cel] : after.cels) {
        if (before.cels.count(key) || (mayMakeThem && mayWrite.count(key))) continue;
        if (layersBefore.count(key.substr(0, key.find(" / ")))) return "made cel " + key + ": " + cel;
    }
    return {};
}

std::string celsByPlace(const Artwork& art)
{
    std::string out = std::to_string(art.layers.size()) + " layers, " + std::to_string(art.frames.size()) + " frames";
    for (std::size_t f = 0; f < art.frames.size(); ++f)
        for (std::size_t l = 0; l < art.layers.size(); ++l) {
            out += "\nframe " + std::to_string(f) + " layer " + std::to_string(l) + ": ";
            const Trace* cel = art.frames[f].trace(art.layers[l].id);
            out += cel ? placeOf(cel->position) + " " + std::to_string(cel->image.width()) + " x "
                    + std::to_string(cel->image.height()) + " picture " + pictureHash(cel->image)
                       : "none";
        }
    return out;
}

Snapshot filed(Snapshot s, const KnownFaults&)
{
    s.selection = "none";
    return s;
}

Snapshot celIdsInOrder(Snapshot s)
{
    Artwork art;
    try {
        art = JsonCodec<Artwork>::read(parseJson(s.rest), "artwork");
    } catch (const std::exception&) {
        return s;
    }
    std::map<Uuid, Uuid> renamed;
    for (Frame& frame : art.frames)
        for (auto& [layer, cel] : frame.traces) {
            Uuid::Bytes bytes {};
            const std::size_t n = renamed.size() + 1;
            for (std::size_t i = 0; i < 8; ++i) bytes[15 - i] = std::uint8_t(n >> (8 * i));
            cel.id = renamed.try_emplace(cel.id, Uuid(bytes)).first->second;
        }
    // A shared copy names its source by the source's id: renamed with it. A
    // copy naming no cel of the document keeps the id it names.
    for (Frame& frame : art.frames)
        for (auto& [layer, cel] : frame.traces)
            if (cel.sharedSourceID)
                if (const auto to = renamed.find(*cel.sharedSourceID); to != renamed.end())
                    cel.sharedSourceID = to->second;
    s.rest = JsonCodec<Artwork>::write(art).dump();
    return s;
}

Pictures picturesOf(const Artwork& art)
{
    Pictures p;
    for (std::size_t f = 0; f < art.frames.size(); ++f) p.push_back(flattenFrame(int(f), art));
    return p;
}

std::set<std::string> activeCels(const Artwork& art, int activeLayer)
{
    std::set<std::string> keys;
    if (activeLayer < 0 || activeLayer >= int(art.layers.size())) return keys;
    std::vector<int> layers {activeLayer};
    if (art.layers[std::size_t(activeLayer)].isGroup)
        for (const int d : art.descendantIndices(art.layers[std::size_t(activeLayer)].id)) layers.push_back(d);
    const int active = int(art.activeFrameIndex);
    for (const int l : layers) {
        const Uuid layer = art.layers[std::size_t(l)].id;
        keys.insert(celKey(layer, active));
        if (active < 0 || active >= int(art.frames.size())) continue;
        const Trace* cel = art.frames[std::size_t(active)].trace(layer);
        if (!cel) continue;
        // An auto-linked cel's shared copies in the later frames take its
        // strokes, and a shared copy's stroke goes to its source and the
        // source's other copies.
        // A copy made of a copy (a frame added after one) goes back to the
        // first source through the copies between.
        std::map<Uuid, Uuid> sourceOf;
        for (const Frame& frame : art.frames)
            if (const Trace* c = frame.trace(layer); c && c->isShared && c->sharedSourceID)
                sourceOf[c->id] = *c->sharedSourceID;
        const auto rootOf = [&](Uuid id) {
            for (std::size_t hops = 0; hops <= sourceOf.size() && sourceOf.count(id); ++hops) id = sourceOf.at(id);
            return id;
        };
        const Uuid source = rootOf(cel->id);
        for (std::size_t f = 0; f < art.frames.size(); ++f)
            if (const Trace* other = art.frames[f].trace(layer); other
                && ((cel->traceContentID && other->traceContentID == cel->traceContentID)
                    || rootOf(other->id) == source))
                keys.insert(celKey(layer, int(f)));
    }
    return keys;
}

std::string picturesDiffer(
    const Pictures& after, const Pictures& before, int slack, int width, const std::function<bool(int)>& held)
{
    const int w = width > 0 ? width : 1;
    counted();
    if (after.size() != before.size()) return "the frame count changed from " + std::to_string(before.size());
    for (std::size_t f = 0; f < after.size(); ++f) {
        const auto& a = after[f];
        const auto& b = before[f];
        if (held && !held(int(f))) continue;
        // Channels `slack` levels apart at most; a pixel clear on both sides is
        // the same whatever colour it holds.
        const auto near = [&](std::size_t i) {
            const std::size_t p = i - i % 4;
            if (p + 3 < a.size() && p + 3 < b.size() && a[p + 3] == 0 && b[p + 3] == 0) return true;
            return std::abs(int(a[i]) - int(b[i])) <= slack;
        };
        std::size_t at = 0;
        while (at < a.size() && at < b.size() && near(at)) ++at;
        if (a.size() == b.size() && at == a.size()) continue;
        const auto bytesAt = [at](const std::vector<std::uint8_t>& v) {
            std::string t;
            for (std::size_t i = at - at % 4; i < at - at % 4 + 4 && i < v.size(); ++i)
                t += (t.empty() ? "" : " ") + std::to_string(v[i]);
            return t;
        };
        return "frame " + std::to_string(f) + "'s picture changed: at (" + std::to_string(at / 4 % std::size_t(w))
            + ", " + std::to_string(at / 4 / std::size_t(w)) + ") " + bytesAt(a) + ", was " + bytesAt(b);
    }
    return {};
}

// The history that has had `steps` steps (those listed and those pruned)
// counts every one it no longer lists as pruned, and names each step
// that holds others by them ("Pencil Stroke + Add Frame").
bool Player::prunedCountHolds(std::int64_t steps, const HistoryManager* of, const char* where)
{
    const HistoryManager& history = of ? *of : editor_.history();
    const auto listed = std::int64_t(history.entries().size());
    counted();
    if (history.totalPrunedCount() != steps - listed) {
        fail(4,
            std::string(where) + "the history lists " + std::to_string(listed) + " of " + std::to_string(steps)
                + " steps and counts " + std::to_string(history.totalPrunedCount()) + " pruned");
        return false;
    }
    bool folds = false;
    for (const HistoryEntry& entry : history.entries()) {
        if (!entry.folded) continue;
        folds = true;
        if (entry.folded->steps < 2 || entry.actionName != entry.folded->displayName()) {
            fail(4,
                std::string(where) + "a step holding " + std::to_string(entry.folded->steps) + " steps is named \""
                    + entry.actionName + "\"");
            return false;
        }
    }
    if (folds) talliedTotal(&Tally::prunedCountsWithFolds);
    return true;
}

// Steps were appended since the mark: the states undo and redo reach
// now. The redo tail went; the limit pruned the oldest steps or folded
// a step into the one before it, and with each the state before it
// (HistoryManager::recordStep); the state after the last is the
// document now. A state the step passed through is not known.
void Player::followed(const Mark& m)
{
    const auto& entries = editor_.history().entries();
    const std::int64_t k = appendedSince(m);
    std::set<Uuid> now;
    for (const HistoryEntry& entry : entries) now.insert(entry.id);
    std::vector<std::optional<Snapshot>> next;
    std::int64_t removedOld = 0;
    for (std::int64_t q = 0; q < m.index; ++q) {
        if (now.count(m.ids[std::size_t(q)]))
            next.push_back(q < std::int64_t(states_.size()) ? states_[std::size_t(q)] : std::nullopt);
        else
            ++removedOld;
    }
    const std::set<Uuid> old(m.ids.begin(), m.ids.begin() + m.index);
    std::int64_t survived = 0;
    for (const HistoryEntry& entry : entries) survived += old.count(entry.id) ? 0 : 1;
    const std::int64_t pruned = std::max<std::int64_t>(0, m.index + k - limit());
    const std::int64_t removedNew = pruned - removedOld;
    // The positions before each surviving new step; the first is the
    // state before the step, known when no new step went.
    for (std::int64_t j = 0; j < survived; ++j)
        next.push_back(j == 0 && survived == k && m.index < std::int64_t(states_.size()) ? states_[std::size_t(m.index)]
                                                                                         : std::nullopt);
    next.push_back(heldState());
    // The steps that took others in since the mark: one fold each at least.
    std::int64_t folds = 0;
    for (const HistoryEntry& entry : entries) {
        const auto at = std::ranges::find(m.ids, entry.id) - m.ids.begin();
        folds += stepsHeld(entry) > (at < std::ssize(m.ids) ? m.held[std::size_t(at)] : 1) ? 1 : 0;
    }
    talliedTotal(&Tally::prunedSteps, std::uint64_t(std::max<std::int64_t>(0, pruned - folds)));
    talliedTotal(&Tally::foldedSteps, std::uint64_t(folds));
    const bool appendedOnly = k > 0 && removedNew >= 0 && survived + removedNew == k;
    // Rule 4: every step recorded and no longer listed, folded or cut, is
    // counted as pruned.
    if (appendedOnly && !prunedCountHolds(m.pruned + m.index + k)) return;
    if (removedNew < 0 || survived + removedNew != k || std::int64_t(next.size()) != index() + 1) {
        // Steps taken back as well as pruned: only the document now is known.
        next.assign(std::size_t(index()) + 1, std::nullopt);
        next.back() = heldState();
    }
    states_ = std::move(next);
}

// Rule 8 for every route: a step run over a pending Transform or Move
// lands the edit first, as a step of its own, and gives the document
// the same step gives over the edit once landed (undone back to the
// landing and run again, the panels and the timeline as they were).
void Player::heldOverTheLandedEdit(const Step& s, const Reading& r, std::int64_t from, const RouteState& routeState)
{
    Editor& e = editor_;
    const std::int64_t to = index();
    const std::int64_t landed = landedAt(from, to);
    const std::string afterByPlace = celsByPlace(art());
    // Convert to Tilemap cuts the landed cel to its grid, the canvas's, as
    // it does a cel landed before: what an effect drew from pixels past the
    // canvas (a blur's edge from a transparent column the landing grew)
    // goes with them, and so does the picture's likeness to the landed one.
    // Asked after the step (a grid overhanging the canvas) and of the
    // landed edit, as the rule asks over a landed edit.
    const auto cutsWhatAnEffectDrew
        = [&] { return s.kind == Kind::convertToTilemap && effectDrawsFromPixelsPastTheCanvas(); };
    const bool picture
        = keepsPicture(s.kind) && !changesCanvas(s.kind) && cameRound(s.kind, to - landed) && !cutsWhatAnEffectDrew();
    const Pictures picturesAfter = picture ? picturesOf(art()) : Pictures {};
    for (std::int64_t i = to; i > landed; --i) {
        if (!guarded([&] {
                e.session->shell().undo();
                e.settle();
            }))
            return;
        if (index() != i - 1)
            return fail(8, "undo stopped at " + std::to_string(index()) + ", not " + std::to_string(i - 1));
    }
    // At the limit the landing may have moved the states: keep the one
    // undo reached, within the list.
    if (landed >= 0 && !stateAt(landed)) {
        if (std::int64_t(states_.size()) <= landed) states_.resize(std::size_t(landed) + 1);
        states_[std::size_t(landed)] = heldState();
    }
    if (picture && !cutsWhatAnEffectDrew())
        if (const std::string d = picturesDiffer(picturesAfter, picturesOf(art()), mergeSlack(s.kind), art().width);
            !d.empty())
            return fail(5, "over the pending edit, " + d);
    if (!guarded([&] { routeState.restore(e); })) return;
    if (!guarded([&] { performSettled(s, r); })) return;
    if (const std::string now = celsByPlace(art()); now != afterByPlace)
        return fail(8,
            "over the pending edit the step gave other cels than over the landed one: "
                + firstDifference("cels", afterByPlace, now));
    recorded(landed);
}

std::string Player::linkedBeyond(const Step& s, const Reading& r) const
{
    const Artwork& a = art();
    const int layer = r.layer(s.p[0]);
    if (layer < 0 || layer >= int(a.layers.size()) || r.layers != int(a.layers.size())) return {};
    std::set<int> inside, outside;
    if (s.kind == Kind::linkCels && r.frame(s.p[1]) != r.frame(s.p[2])) {
        inside = {r.frame(s.p[1]), r.frame(s.p[2])};
        for (int f = 0; f < int(a.frames.size()); ++f)
            if (!inside.contains(f)) outside.insert(f);
    } else if (s.kind == Kind::autoLink && a.layers[std::size_t(layer)].isAutoLink) {
        inside = {a.activeFrameIndex};
        for (int f = 0; f < a.activeFrameIndex; ++f) outside.insert(f);
    } else {
        return {};
    }
    const auto groups = celGroups(a.frames, a.layers[std::size_t(layer)].id);
    // Only where the link was made (Link Traces from a frame without a
    // cel links nothing).
    for (const int in : inside)
        if (in < 0 || std::size_t(in) >= groups.size() || !groups[std::size_t(in)]
            || groups[std::size_t(in)] != groups[std::size_t(*inside.begin())])
            return {};
    counted();
    const Uuid layerId = a.layers[std::size_t(layer)].id;
    // A shared copy tied, through copies of copies, to a cel of the
    // link takes what is drawn there, whatever group it shows.
    std::map<Uuid, const Trace*> byId;
    for (const Frame& f : a.frames)
        if (const Trace* cel = f.trace(layerId)) byId[cel->id] = cel;
    const auto rootOf = [&](const Trace* cel) {
        for (std::size_t hops = 0; cel && cel->isShared && cel->sharedSourceID && hops < byId.size(); ++hops) {
            const auto source = byId.find(*cel->sharedSourceID);
            if (source == byId.end()) break;
            cel = source->second;
        }
        return cel;
    };
    for (const int in : inside)
        for (const int out : outside) {
            const Trace* inCel = a.frames[std::size_t(in)].trace(layerId);
            const Trace* outCel = a.frames[std::size_t(out)].trace(layerId);
            const bool tied = inCel && outCel && outCel->isShared && rootOf(outCel) == inCel;
            if (tied
                || (std::size_t(std::max(in, out)) < groups.size() && groups[std::size_t(in)]
                    && groups[std::size_t(in)] == groups[std::size_t(out)]))
                return "after " + std::string(kindNames[std::size_t(s.kind)]) + ", the cel of layer "
                    + std::to_string(layer) + " in frame " + std::to_string(out)
                    + (tied ? " is still a copy of the one in frame "
                            : " still shows one picture with the one in frame ")
                    + std::to_string(in) + ": a stroke there would reach it";
        }
    return {};
}

// Rule 1: undo of every step gives each earlier state, back to the
// start; redo gives each later one.
void Player::walkBackAndForth()
{
    const std::int64_t top = index();
    for (std::int64_t i = top - 1; i >= 0; --i) {
        if (!guarded([&] {
                editor_.session->shell().undo();
                editor_.settle();
            }))
            return;
        if (index() != i) return fail(1, "undo stopped at " + std::to_string(index()) + ", not " + std::to_string(i));
        if (const auto* want = stateAt(i))
            if (const std::string d = differs(snapshotOf(art()), **want, Held::acrossUndo); !d.empty())
                return fail(1, "undone to step " + std::to_string(i) + ": " + d);
    }
    for (std::int64_t i = 1; i <= top; ++i) {
        if (!guarded([&] {
                editor_.session->shell().redo();
                editor_.settle();
            }))
            return;
        if (index() != i) return fail(1, "redo stopped at " + std::to_string(index()) + ", not " + std::to_string(i));
        if (const auto* want = stateAt(i))
            if (const std::string d = differs(snapshotOf(art()), **want, Held::acrossUndo); !d.empty())
                return fail(1, "redone to step " + std::to_string(i) + ": " + d);
    }
}

} // namespace ferno::editsequence::detail
