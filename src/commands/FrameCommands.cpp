#include "commands/FrameCommands.h"

#include "commands/FrameNumbering.h"
#include "documents/CommandNames.h"
#include "editor/CommandFrame.h"
#include "editor/FileBound.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "model/CelLinks.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferno {

namespace {

int indexOfFrame(const Artwork& artwork, const Uuid& id)
{
    for (std::size_t i = 0; i < artwork.frames.size(); ++i)
        if (artwork.frames[i].id == id) return int(i);
    return -1;
}

bool namesFrame(const Artwork& artwork, int index)
{
    return index >= 0 && std::size_t(index) < artwork.frames.size();
}

// The tie of a shared copy that stays while the cels it was made from go:
// found again by frame, layer and cel id, so undo and redo write it alone.
struct CopyTie {
    Uuid frameId;
    Uuid layerId;
    Uuid celId;
    bool sharedBefore = false;
    std::optional<Uuid> sourceBefore;
    bool sharedAfter = false;
    std::optional<Uuid> sourceAfter;
};

// Ties the copies of the leaving frames' cels that stay to a cel that
// stays (see releaseSharedCopies), returning each tie it changed.
std::vector<CopyTie> releaseCopiesOfFrames(Artwork& artwork, const std::set<int>& frameIndices)
{
    const std::set<std::size_t> leaving(frameIndices.begin(), frameIndices.end());
    std::vector<CopyTie> ties;
    for (const ArtworkLayer& layer : artwork.layers) {
        if (layer.isGroup) continue;
        // Each frame's tie before the release, by frame index.
        std::vector<std::pair<bool, std::optional<Uuid>>> before(artwork.frames.size());
        for (std::size_t f = 0; f < artwork.frames.size(); ++f)
            if (const Trace* cel = artwork.frames[f].trace(layer.id)) before[f] = {cel->isShared, cel->sharedSourceID};
        for (const std::size_t f : releaseSharedCopies(artwork, layer.id, leaving)) {
            const Trace* cel = artwork.frames[f].trace(layer.id);
            if (!cel) continue;
            ties.push_back({artwork.frames[f].id, layer.id, cel->id, before[f].first, before[f].second, cel->isShared,
                cel->sharedSourceID});
        }
    }
    return ties;
}

void applyCopyTies(Artwork& artwork, const std::vector<CopyTie>& ties, bool after)
{
    for (const CopyTie& tie : ties) {
        const int index = indexOfFrame(artwork, tie.frameId);
        if (index < 0) continue;
        Trace* cel = artwork.frames[std::size_t(index)].trace(tie.layerId);
        if (!cel || cel->id != tie.celId) continue;
        cel->isShared = after ? tie.sharedAfter : tie.sharedBefore;
        cel->sharedSourceID = after ? tie.sourceAfter : tie.sourceBefore;
    }
}

// The numbers that follow the frames, as a step puts them back: label and
// cycle ranges, audio start frames, and the effect lists that hold
// keyframes (by layer id, and by frame and layer id for cels' own lists).
struct FrameNumbers {
    std::vector<Cycle> cycles;
    std::vector<std::pair<Uuid, std::int64_t>> audioStarts;
    std::vector<std::pair<Uuid, std::vector<LayerEffect>>> layerEffects;
    std::vector<std::pair<std::pair<Uuid, Uuid>, LayerEffectList>> celEffects;

    // The numbers of the artwork; with `like`, the effect lists of the
    // same layers and cels (a change only moves or drops keyframes, so the
    // lists that had them before are the ones to put back).
    static FrameNumbers of(const Artwork& artwork, const FrameNumbers* like = nullptr)
    {
        FrameNumbers numbers {artwork.cycles, {}, {}, {}};
        for (const AudioTrack& track : artwork.audioTracks)
            numbers.audioStarts.emplace_back(track.id, track.startFrame);
        const auto wanted = [&](const auto& list, const auto& key, bool keyed) {
            if (!like) return keyed;
            return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.first == key; });
        };
        for (const ArtworkLayer& layer : artwork.layers)
            if (wanted(like ? like->layerEffects : numbers.layerEffects, layer.id, hasEffectKeyframes(layer.effects)))
                numbers.layerEffects.emplace_back(layer.id, layer.effects);
        for (const Frame& frame : artwork.frames)
            for (const auto& [layerId, cel] : frame.traces) {
                const bool keyed = cel.effects && hasEffectKeyframes(cel.effects->list());
                const std::pair<Uuid, Uuid> key {frame.id, layerId};
                if (cel.effects && wanted(like ? like->celEffects : numbers.celEffects, key, keyed))
                    numbers.celEffects.emplace_back(key, *cel.effects);
            }
        return numbers;
    }
    void applyTo(Artwork& artwork) const
    {
        artwork.cycles = cycles;
        for (AudioTrack& track : artwork.audioTracks) {
            const auto it = std::find_if(
                audioStarts.begin(), audioStarts.end(), [&](const auto& start) { return start.first == track.id; });
            if (it != audioStarts.end()) track.startFrame = it->second;
        }
        for (const auto& [layerId, effects] : layerEffects)
            if (const auto index = artwork.layerIndex(layerId)) artwork.layers[*index].effects = effects;
        for (const auto& [key, effects] : celEffects) {
            const int frame = indexOfFrame(artwork, key.first);
            if (frame < 0) continue;
            if (Trace* cel = artwork.frames[std::size_t(frame)].trace(key.second)) cel->effects = effects;
        }
    }
};

// Makes the frame with this id active; when it has gone, keeps the active
// index inside the list.
void activate(Artwork& artwork, const std::optional<Uuid>& id)
{
    const int index = id ? indexOfFrame(artwork, *id) : -1;
    if (index >= 0)
        artwork.activeFrameIndex = index;
    else
        artwork.activeFrameIndex = std::clamp(artwork.activeFrameIndex, 0, std::max(0, int(artwork.frames.size()) - 1));
}

std::optional<Uuid> activeFrameID(const Artwork& artwork)
{
    if (!namesFrame(artwork, artwork.activeFrameIndex)) return std::nullopt;
    return artwork.frames[std::size_t(artwork.activeFrameIndex)].id;
}

// Reads the session's artwork, lets the change edit a copy and writes it
// back when the change says it applied.
template <class Change> bool change(EditorSession& session, Change edit)
{
    CommandFrame frame(session);
    Artwork artwork = frame.artwork();
    if (!edit(artwork)) return false;
    frame.write(std::move(artwork));
    return true;
}

CommandStep styled(const FrameStepStyle& style, CommandStep step)
{
    if (style.actionName) step.actionName = *style.actionName;
    return step;
}

// Runs the style's hook after an undo or redo that changed the document.
template <class Change> void changeStyled(EditorSession& session, const FrameStepStyle& style, Change edit)
{
    if (change(session, edit) && style.after) style.after(session);
}

// The step of a frame put into the list (added or duplicated): undo takes
// that frame out again wherever it now stands; redo puts the same frame
// (same id, so later steps still find it) back after the frame it followed.
struct InsertedFrame {
    Frame frame;
    std::optional<Uuid> follows; // none: it was the first frame
    std::optional<Uuid> activeBefore;
    FrameNumbers numbersBefore;
    FrameNumbers numbersAfter;
};

bool insertFrameStep(EditorSession& session, Artwork artwork, int position, const CommandStep& step,
    const FrameStepStyle& style, const std::function<void(Artwork&)>& afterRenumbering = {})
{
    CommandFrame frame(session);
    auto kept = std::make_shared<InsertedFrame>();
    kept->activeBefore = activeFrameID(frame.artwork());
    kept->numbersBefore = FrameNumbers::of(frame.artwork());
    if (position > 0) kept->follows = artwork.frames[std::size_t(position - 1)].id;
    renumberForInsert(artwork, position, 1);
    if (afterRenumbering) afterRenumbering(artwork);
    // The new frame is the active one and stands alone for the frame
    // selection: a selection left from before (the frames a Move Frame just
    // moved) would name other frames than the one shown active, and the
    // timeline's frame commands (Delete Frame) would take those instead.
    artwork.activeFrameIndex = position;
    artwork.selectedFrameIndices.clear();
    if (!admitsInFile(frame, artwork)) return false;
    kept->frame = artwork.frames[std::size_t(position)];
    kept->numbersAfter = FrameNumbers::of(artwork, &kept->numbersBefore);
    frame.write(std::move(artwork));
    frame.record(
        styled(style, step),
        [kept, style](EditorSession& s) {
            changeStyled(s, style, [&](Artwork& art) {
                const int index = indexOfFrame(art, kept->frame.id);
                if (index < 0 || art.frames.size() < 2) return false;
                art.deleteFrame(index);
                kept->numbersBefore.applyTo(art);
                activate(art, kept->activeBefore);
                return true;
            });
        },
        [kept, style](EditorSession& s) {
            changeStyled(s, style, [&](Artwork& art) {
                if (indexOfFrame(art, kept->frame.id) >= 0) return false;
                int at = 0;
                if (kept->follows) {
                    const int before = indexOfFrame(art, *kept->follows);
                    if (before < 0) return false;
                    at = before + 1;
                }
                art.frames.insert(art.frames.begin() + at, kept->frame);
                kept->numbersAfter.applyTo(art);
                art.activeFrameIndex = at;
                art.selectedFrameIndices.clear();
                return true;
            });
        });
    if (style.after) style.after(session);
    return true;
}

} // namespace

bool addFrame(EditorSession& session, int position, std::int64_t duration, const FrameStepStyle& style)
{
    CommandFrame frame(session);
    Artwork artwork = frame.artwork();
    if (position < 0 || std::size_t(position) > artwork.frames.size() || duration < 1) return false;
    artwork.insertFrame(position, duration);
    return insertFrameStep(session, std::move(artwork), position, {"Add Frame", "plus.rectangle"}, style);
}

bool duplicateFrame(EditorSession& session, int frameIndex, const FrameStepStyle& style)
{
    CommandFrame frame(session);
    Artwork artwork = frame.artwork();
    if (!namesFrame(artwork, frameIndex)) return false;
    // A copy never shares an identity with its source: the frame and each
    // cel get fresh ids (the pixels stay shared until one side draws).
    Frame copy = artwork.frames[std::size_t(frameIndex)];
    copy.id = Uuid::random();
    for (auto& [layerId, cel] : copy.traces) cel.id = Uuid::random();
    artwork.frames.insert(artwork.frames.begin() + frameIndex + 1, std::move(copy));
    // The copy looks like its source: the effect keyframes of the source's
    // frame number are given to the copy's number too.
    const auto keyframesToCopy = [frameIndex](Artwork& art) {
        const auto copyKey = [](std::vector<LayerEffect>& effects, std::int64_t from, std::int64_t to, bool move) {
            for (LayerEffect& effect : effects) {
                if (!effect.keyframes) continue;
                const auto key = effect.keyframes->find(from);
                if (key == effect.keyframes->end()) continue;
                LayerEffectKeyframe keyframe = key->second;
                if (move) effect.keyframes->erase(key);
                effect.keyframes->insert_or_assign(to, std::move(keyframe));
            }
        };
        for (ArtworkLayer& layer : art.layers)
            if (hasEffectKeyframes(layer.effects)) copyKey(layer.effects, frameIndex, frameIndex + 1, false);
        for (auto& [layerId, cel] : art.frames[std::size_t(frameIndex + 1)].traces)
            if (cel.effects && hasEffectKeyframes(cel.effects->list()))
                copyKey(cel.effects->mutableList(), frameIndex, frameIndex + 1, true);
    };
    return insertFrameStep(
        session, std::move(artwork), frameIndex + 1, {"Duplicate Frame", "duplicate.layer"}, style, keyframesToCopy);
}

bool deleteFrames(EditorSession& session, const std::set<int>& frameIndices, const FrameStepStyle& style)
{
    CommandFrame frame(session);
    Artwork artwork = frame.artwork();
    if (frameIndices.empty() || frameIndices.size() >= artwork.frames.size()) return false;
    if (!namesFrame(artwork, *frameIndices.begin()) || !namesFrame(artwork, *frameIndices.rbegin())) return false;

    struct Deleted {
        std::vector<std::pair<int, Frame>> frames; // by ascending former index
        std::optional<Uuid> activeBefore;
        std::optional<Uuid> activeAfter;
        FrameNumbers numbersBefore;
        FrameNumbers numbersAfter;
        std::vector<CopyTie> ties;
    };
    auto kept = std::make_shared<Deleted>();
    kept->activeBefore = activeFrameID(artwork);
    kept->numbersBefore = FrameNumbers::of(artwork);
    for (const int index : frameIndices) kept->frames.emplace_back(index, artwork.frames[std::size_t(index)]);

    // The active frame stays on its frame; a deleted active frame hands over
    // to the first frame after the deleted ones (the last one at the end).
    const int active = artwork.activeFrameIndex;
    int nextActive = active;
    while (frameIndices.count(nextActive)) ++nextActive;
    const auto below = std::distance(frameIndices.begin(), frameIndices.lower_bound(nextActive));
    nextActive = std::clamp(int(nextActive - below), 0, int(artwork.frames.size() - frameIndices.size()) - 1);

    kept->ties = releaseCopiesOfFrames(artwork, frameIndices);
    for (auto it = frameIndices.rbegin(); it != frameIndices.rend(); ++it) artwork.deleteFrame(*it);
    renumberForDelete(artwork, frameIndices);
    artwork.activeFrameIndex = nextActive;
    kept->activeAfter = activeFrameID(artwork);
    kept->numbersAfter = FrameNumbers::of(artwork, &kept->numbersBefore);
    frame.write(std::move(artwork));
    frame.record(
        styled(style, {"Delete Frame", "trash"}),
        [kept, style](EditorSession& s) {
            changeStyled(s, style, [&](Artwork& art) {
                for (const auto& [index, deleted] : kept->frames)
                    if (indexOfFrame(art, deleted.id) >= 0) return false;
                std::size_t count = art.frames.size();
                for (const auto& [index, deleted] : kept->frames) {
                    if (std::size_t(index) > count++) return false;
                }
                for (const auto& [index, deleted] : kept->frames)
                    art.frames.insert(art.frames.begin() + index, deleted);
                applyCopyTies(art, kept->ties, false);
                kept->numbersBefore.applyTo(art);
                activate(art, kept->activeBefore);
                return true;
            });
        },
        [kept, style](EditorSession& s) {
            changeStyled(s, style, [&](Artwork& art) {
                std::set<int> indices;
                for (const auto& [index, deleted] : kept->frames) {
                    const int now = indexOfFrame(art, deleted.id);
                    if (now < 0) return false;
                    indices.insert(now);
                }
                if (indices.size() >= art.frames.size()) return false;
                applyCopyTies(art, kept->ties, true);
                for (auto it = indices.rbegin(); it != indices.rend(); ++it) art.deleteFrame(*it);
                kept->numbersAfter.applyTo(art);
                activate(art, kept->activeAfter);
                return true;
            });
        });
    if (style.after) style.after(session);
    return true;
}

bool reverseFrames(EditorSession& session, const std::set<int>& frameIndices, const FrameStepStyle& style)
{
    CommandFrame frame(session);
    Artwork artwork = frame.artwork();
    if (frameIndices.size() < 2) return false;
    if (!namesFrame(artwork, *frameIndices.begin()) || !namesFrame(artwork, *frameIndices.rbegin())) return false;

    struct Reversed {
        std::vector<int> indices;
        std::vector<Uuid> idsBefore; // the ids at those indices before the reverse
        FrameNumbers numbersBefore;
        FrameNumbers numbersAfter;
    };
    auto kept = std::make_shared<Reversed>();
    kept->indices.assign(frameIndices.begin(), frameIndices.end());
    for (const int index : kept->indices) kept->idsBefore.push_back(artwork.frames[std::size_t(index)].id);
    kept->numbersBefore = FrameNumbers::of(artwork);

    // Reversing is its own inverse: undo and redo reverse again once the
    // frames stand where the step left them.
    const auto reverse = [](Artwork& art, const std::vector<int>& indices) {
        const std::optional<Uuid> active = activeFrameID(art);
        for (std::size_t a = 0, b = indices.size() - 1; a < b; ++a, --b)
            std::swap(art.frames[std::size_t(indices[a])], art.frames[std::size_t(indices[b])]);
        activate(art, active);
    };
    const auto standsAs
        = [](const Artwork& art, const std::vector<int>& indices, const std::vector<Uuid>& ids, bool reversed) {
              for (std::size_t k = 0; k < indices.size(); ++k) {
                  if (!namesFrame(art, indices[k])) return false;
                  const Uuid& expected = reversed ? ids[ids.size() - 1 - k] : ids[k];
                  if (art.frames[std::size_t(indices[k])].id != expected) return false;
              }
              return true;
          };

    reverse(artwork, kept->indices);
    renumberForReverse(artwork, frameIndices);
    kept->numbersAfter = FrameNumbers::of(artwork, &kept->numbersBefore);
    frame.write(std::move(artwork));
    frame.record(
        styled(style, {"Reverse Frames", "arrow.left.arrow.right"}),
        [kept, reverse, standsAs, style](EditorSession& s) {
            changeStyled(s, style, [&](Artwork& art) {
                if (!standsAs(art, kept->indices, kept->idsBefore, true)) return false;
                reverse(art, kept->indices);
                kept->numbersBefore.applyTo(art);
                return true;
            });
        },
        [kept, reverse, standsAs, style](EditorSession& s) {
            changeStyled(s, style, [&](Artwork& art) {
                if (!standsAs(art, kept->indices, kept->idsBefore, false)) return false;
                reverse(art, kept->indices);
                kept->numbersAfter.applyTo(art);
                return true;
            });
        });
    if (style.after) style.after(session);
    return true;
}

bool moveFrames(EditorSession& session, const std::set<int>& frameIndices, int target, const FrameStepStyle& style)
{
    CommandFrame frame(session);
    Artwork artwork = frame.artwork();
    if (frameIndices.empty() || frameIndices.count(target)) return false;
    if (!namesFrame(artwork, *frameIndices.begin()) || !namesFrame(artwork, *frameIndices.rbegin())) return false;

    const int count = int(artwork.frames.size());
    const int moving = int(frameIndices.size());
    const int below = int(std::distance(frameIndices.begin(), frameIndices.lower_bound(target)));
    const int place = std::clamp(target - below, 0, count - moving);
    // The new order as old indices: the others in order, the block at `place`.
    std::vector<int> order;
    order.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        if (!frameIndices.count(i)) order.push_back(i);
    order.insert(order.begin() + place, frameIndices.begin(), frameIndices.end());
    if (std::is_sorted(order.begin(), order.end())) return false; // lands where it stood

    struct Moved {
        std::vector<Uuid> idsBefore;
        std::vector<Uuid> idsAfter;
        std::set<int> selectionBefore;
        std::set<int> selectionAfter;
        int activeBefore = 0;
        int activeAfter = 0;
        FrameNumbers numbersBefore;
        FrameNumbers numbersAfter;
    };
    auto kept = std::make_shared<Moved>();
    for (const Frame& f : artwork.frames) kept->idsBefore.push_back(f.id);
    kept->selectionBefore = artwork.selectedFrameIndices;
    kept->activeBefore = artwork.activeFrameIndex;
    kept->numbersBefore = FrameNumbers::of(artwork);

    std::vector<int> newIndexOf(std::size_t(count), 0);
    for (int to = 0; to < count; ++to) newIndexOf[std::size_t(order[std::size_t(to)])] = to;
    std::vector<Frame> frames;
    frames.reserve(std::size_t(count));
    for (const int from : order) frames.push_back(std::move(artwork.frames[std::size_t(from)]));
    artwork.frames = std::move(frames);
    renumberForMove(artwork, newIndexOf, frameIndices);
    artwork.selectedFrameIndices.clear();
    for (int k = 0; k < moving; ++k) artwork.selectedFrameIndices.insert(place + k);
    artwork.activeFrameIndex = place;
    for (const Frame& f : artwork.frames) kept->idsAfter.push_back(f.id);
    kept->selectionAfter = artwork.selectedFrameIndices;
    kept->activeAfter = place;
    kept->numbersAfter = FrameNumbers::of(artwork, &kept->numbersBefore);
    frame.write(std::move(artwork));

    // Undo and redo reorder the frames that stand there now, once their ids
    // are in the order the step left them.
    const auto reorder = [](Artwork& art, const std::vector<Uuid>& from, const std::vector<Uuid>& to) {
        if (art.frames.size() != from.size()) return false;
        for (std::size_t i = 0; i < from.size(); ++i)
            if (art.frames[i].id != from[i]) return false;
        std::vector<std::size_t> sources;
        sources.reserve(to.size());
        for (const Uuid& id : to)
            sources.push_back(std::size_t(std::distance(from.begin(), std::find(from.begin(), from.end(), id))));
        std::vector<Frame> frames;
        frames.reserve(to.size());
        for (const std::size_t source : sources) frames.push_back(std::move(art.frames[source]));
        art.frames = std::move(frames);
        return true;
    };
    const std::string name = moving == 1 ? "Move Frame" : "Move " + std::to_string(moving) + " Frames";
    frame.record(
        styled(style, {name, "plus.rectangle"}),
        [kept, reorder, style](EditorSession& s) {
            changeStyled(s, style, [&](Artwork& art) {
                if (!reorder(art, kept->idsAfter, kept->idsBefore)) return false;
                kept->numbersBefore.applyTo(art);
                art.selectedFrameIndices = kept->selectionBefore;
                art.activeFrameIndex = kept->activeBefore;
                return true;
            });
        },
        [kept, reorder, style](EditorSession& s) {
            changeStyled(s, style, [&](Artwork& art) {
                if (!reorder(art, kept->idsBefore, kept->idsAfter)) return false;
                kept->numbersAfter.applyTo(art);
                art.selectedFrameIndices = kept->selectionAfter;
                art.activeFrameIndex = kept->activeAfter;
                return true;
            });
        });
    if (style.after) style.after(session);
    return true;
}

void registerFrameCommands(CommandRoutes& routes, FrameCommandPorts ports)
{
    const auto active = [](EditorSession& s) { return CommandFrame(s).artwork().activeFrameIndex; };
    routes.receive(command::addFrame, [active](EditorSession& s, const Notification&) {
        const Artwork& artwork = CommandFrame(s).artwork();
        const int i = active(s);
        if (!namesFrame(artwork, i)) return;
        addFrame(s, i + 1, artwork.frames[std::size_t(i)].duration);
    });
    routes.receive(
        command::duplicateFrame, [active](EditorSession& s, const Notification&) { duplicateFrame(s, active(s)); });
    routes.receive(
        command::deleteFrame, [active](EditorSession& s, const Notification&) { deleteFrames(s, {active(s)}); });
    routes.receive(command::reverseFrames, [](EditorSession& s, const Notification&) {
        std::set<int> all;
        for (int i = 0; i < int(CommandFrame(s).artwork().frames.size()); ++i) all.insert(i);
        reverseFrames(s, all);
    });
    routes.receive(command::exportTimelapse, [ports](EditorSession& s, const Notification&) {
        exportTimelapse(s, ports.timelapse ? ports.timelapse(s) : nullptr, ports.inform, ports.presentTimelapseExport);
    });
}

} // namespace ferno
