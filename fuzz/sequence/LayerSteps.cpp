// The layer steps: the Layers panel's rows and row menu, the Layer menu,
// merges and flattens, and the panel's commands over a pending edit.

#include "sequence/DriverPlayer.h"

#include "render/MergedPicture.h"

namespace ferno::editsequence::detail {

// The group a Flatten Group step takes, else -1.
int Player::flattenedGroup(std::uint8_t v) const
{
    return nthLayer(art(), v, [](const ArtworkLayer& l) { return l.isGroup; });
}

// Flatten Group keeps the picture or is refused, but for a group with
// a layer outside it lying between its members (one taken out of it):
// the merged layer takes the lowest member's place, under that layer.
bool Player::flattensAsShown(std::uint8_t v) const
{
    const Artwork& a = art();
    const int g = flattenedGroup(v);
    if (g < 0) return false;
    const std::vector<int> members = a.descendantIndices(a.layers[std::size_t(g)].id);
    if (members.empty()) return false;
    const auto [low, high] = std::ranges::minmax(members);
    for (int k = low + 1; k < high; ++k)
        if (!a.layers[std::size_t(k)].isGroup && std::ranges::find(members, k) == members.end()) return false;
    return true;
}

// Before a Flatten Group, in the Layers panel, each a step of its own:
// with bit 3 of its second value and no group yet, two layers grouped;
// with its low bits, the group's layers set to blend modes of their own
// (and, with bit 2, the group too).
void Player::setFlattenedModes(const Step& s)
{
    if ((s.p[1] & 8) && flattenedGroup(s.p[0]) < 0 && art().layers.size() >= 2) {
        const int a = int(s.p[0] % (art().layers.size() - 1));
        const Mark grouped = mark();
        if (!guarded([&] {
                editor_.layers->selectLayer(a, ModifierFlags {});
                editor_.settle();
                editor_.layers->selectLayer(a + 1, ModifierFlags {ModifierFlags::shift});
                editor_.settle();
                editor_.layers->newGroup();
                editor_.settle();
            }))
            return;
        followedIfAppended(grouped);
        if (fault_) return;
    }
    if (!(s.p[1] & 3)) return;
    const int g = flattenedGroup(s.p[0]);
    if (g < 0) return;
    std::vector<Uuid> targets;
    for (const int i : art().descendantIndices(art().layers[std::size_t(g)].id))
        if (!art().layers[std::size_t(i)].isGroup) targets.push_back(art().layers[std::size_t(i)].id);
    if (s.p[1] & 4) targets.push_back(art().layers[std::size_t(g)].id);
    for (std::size_t k = 0; k < targets.size() && !fault_; ++k) {
        const std::optional<std::size_t> at = art().layerIndex(targets[k]);
        if (!at) continue;
        const BlendMode mode = blendModes[(s.p[2] + k * (1 + s.p[3] % 5)) % blendModes.size()];
        const Mark chose = mark();
        if (!guarded([&] {
                editor_.layers->selectLayer(int(*at), ModifierFlags {});
                editor_.settle();
                editor_.layers->setBlendModeOfTargets(mode);
                editor_.settle();
            }))
            return;
        followedIfAppended(chose);
    }
}

// Before Group Layers from a member of a hidden group (bit 2 of its third
// value) where no shown member of a hidden group is left, each a step of
// its own in the Layers panel: a group hidden, made of two rows first
// where there is none, so the rows grouped take a member of it.
void Player::hideAGroupFirst(const Step& s)
{
    if (!(s.p[2] & 4) || art().layers.size() < 2) return;
    const auto hiddenMember = [&] {
        const Artwork& a = art();
        for (int i = 0; i < int(a.layers.size()); ++i)
            if (a.layers[std::size_t(i)].parentGroupId && a.layers[std::size_t(i)].isVisible
                && !a.isLayerEffectivelyVisible(i))
                return true;
        return false;
    };
    if (hiddenMember()) return;
    if (flattenedGroup(s.p[3]) < 0) {
        const int a = int(s.p[3] % (art().layers.size() - 1));
        const Mark grouped = mark();
        if (!guarded([&] {
                editor_.layers->selectLayer(a, ModifierFlags {});
                editor_.settle();
                editor_.layers->selectLayer(a + 1, ModifierFlags {ModifierFlags::shift});
                editor_.settle();
                editor_.layers->newGroup();
                editor_.settle();
            }))
            return;
        followedIfAppended(grouped);
        if (fault_) return;
    }
    const int g = flattenedGroup(s.p[3]);
    if (g < 0 || !art().layers[std::size_t(g)].isVisible) return;
    const Mark hid = mark();
    if (!guarded([&] {
            toggleLayerVisibility(*editor_.session, g);
            editor_.settle();
        }))
        return;
    followedIfAppended(hid);
}

// Whether the group a Flatten Group takes has shown layers in two
// blend modes or more.
bool Player::membersInSeveralModes(std::uint8_t v) const
{
    const Artwork& a = art();
    const int g = flattenedGroup(v);
    if (g < 0) return false;
    std::set<BlendMode> modes;
    for (const int i : a.descendantIndices(a.layers[std::size_t(g)].id))
        if (!a.layers[std::size_t(i)].isGroup && !a.layers[std::size_t(i)].isMask && a.isLayerEffectivelyVisible(i))
            modes.insert(a.layers[std::size_t(i)].blendMode);
    return modes.size() >= 2;
}

// Flatten Text cuts the text's pixels past the canvas: what an effect
// drew from them inside it goes with them. A text draws without its
// mask; flattened, the layer keeps the link and the mask then applies.
bool Player::flattensTextAsShown(std::uint8_t v) const
{
    const Artwork& a = art();
    const int text = nthLayer(a, v, [](const ArtworkLayer& l) { return l.isText; });
    return text >= 0 && a.layers[std::size_t(text)].effects.empty() && !a.layers[std::size_t(text)].maskLayerID;
}

// Merge Down into a base in a mode other than Normal, set first in the
// Layers panel (a step of its own): the merge keeps the picture, or it
// is refused and changes nothing. A base that paints over pixels below
// cannot be merged into without changing them.
// Rule 5's refusal: a Merge Down refused for the upper layer's mode
// names a cause that holds in the document it was refused on: the layer
// paints where the layer it merges into paints nothing and something
// below shows; or over that layer's see-through pixels; or over a layer
// whose opacity is below 100%.
void Player::mergeRefusalNamesItsCause(const Artwork& before, int upper, const std::string& message)
{
    if (upper < 1 || upper >= int(before.layers.size())) return;
    const ArtworkLayer& layer = before.layers[std::size_t(upper)];
    const ArtworkLayer& base = before.layers[std::size_t(upper - 1)];
    if (!message.starts_with("Cannot merge \"" + layer.name + "\" in ") || base.isMask) return;
    constexpr auto none = std::string::npos;
    const bool past = message.find(" where it paints past the layers it merges into") != none;
    const bool seeThrough = message.find(" over see-through pixels of the layers it merges into") != none;
    const bool byOpacity = message.find(" opacity: set its mode to Normal or that layer's opacity") != none;
    if (!past && !seeThrough && !byOpacity) return;
    bool holds = false;
    if (byOpacity) {
        holds = message.find(" over \"" + base.name + "\" at ") != none && base.opacity < 1.0;
    } else {
        MergedPicture own(before, {layer.id});
        MergedPicture under(before, {base.id});
        for (int f = 0; f < int(before.frames.size()) && !holds; ++f) {
            if (!own.hasContent(f)) continue;
            const std::vector<bool> painted = own.painted(f);
            const std::vector<std::uint8_t> stack = under.frame(f);
            const std::vector<std::uint8_t> below = pictureBelow(before, upper - 1, f);
            for (std::size_t i = 0; i < painted.size() && i * 4 + 3 < below.size() && !holds; ++i) {
                if (!painted[i] || below[i * 4 + 3] == 0) continue;
                const std::uint8_t alpha = i * 4 + 3 < stack.size() ? stack[i * 4 + 3] : 0;
                holds = past ? alpha == 0 : alpha > 0 && alpha < 255;
            }
        }
    }
    talliedTotal(&Tally::mergeCausesHeld);
    if (!holds) fail(5, "Merge Down refused with a cause that does not hold: " + message);
}

void Player::mergeDownOverMode(const Step& s, const Reading& r)
{
    Editor& e = editor_;
    const auto plain
        = [](const ArtworkLayer& l) { return !l.isGroup && !l.isText && !l.isTilemap && !l.isReference && !l.isMask; };
    int upper = -1;
    const int n = int(art().layers.size());
    for (int k = 0; k < n && upper < 0; ++k) {
        const int a = (r.layer(s.p[0]) + k) % n;
        if (a < 1) continue;
        const ArtworkLayer& top = art().layers[std::size_t(a)];
        const ArtworkLayer& below = art().layers[std::size_t(a - 1)];
        if (plain(top) && plain(below) && top.parentGroupId == below.parentGroupId && !art().isLayerEffectivelyLocked(a)
            && !art().isLayerEffectivelyLocked(a - 1))
            upper = a;
    }
    if (upper < 0) return;
    const int base = upper - 1;
    const BlendMode mode = blendModes[baseModeOf(s.p[1])];
    // Now and then the mode goes on the upper layer instead, over a base
    // at half opacity mostly: the merge keeps the picture or is
    // refused naming the cause that holds.
    const bool upperInMode = s.p[2] % 2 == 1;
    const int moded = upperInMode ? upper : base;
    if (art().layers[std::size_t(moded)].blendMode != mode) {
        const Mark chose = mark();
        if (!guarded([&] {
                e.layers->selectLayer(moded, ModifierFlags {});
                e.settle();
                e.layers->setBlendModeOfTargets(mode);
                e.settle();
            }))
            return;
        followedIfAppended(chose);
    }
    if (art().layers[std::size_t(moded)].blendMode != mode) return;
    if (upperInMode && s.p[3] % 3 != 0 && art().layers[std::size_t(base)].opacity == 1.0) {
        const Mark halved = mark();
        if (!guarded([&] {
                setLayersOpacity(*e.session, {base}, 0.5);
                e.settle();
            }))
            return;
        followedIfAppended(halved);
    }
    // A pending Transform or Move lands first, as a step of its own (rule
    // 8 holds Merge Down over it): the picture is the landed one's.
    const std::vector<const char*> met = conditionsMet(s, r);
    if (e.tools().transformTool.isActive() || e.tools().moveTool.isFloating()) {
        const Mark landing = mark();
        if (!guarded([&] {
                CommandFrame::landPendingEdits(e.session->document(), e.tools());
                e.settle();
            }))
            return;
        // A piece put down where it was lifted records nothing: the
        // document is the one before the lift, the state at the history's
        // position (held as across undo, which may have reached it).
        if (appendedSince(landing) == 0)
            if (const auto* lifted = stateAt(index()))
                if (const std::string d = changedWithoutStep(snapshotOf(art()), **lifted, Held::acrossUndo); !d.empty())
                    return fail(6, "the landing before Merge Down changed the document without a step: " + d);
        followedIfAppended(landing);
    }
    const Pictures before = picturesOf(art());
    const Snapshot was = snapshotOf(art());
    const Mark marked = mark();
    const auto warningsBefore = e.warningsPosted;
    const Artwork merged = art();
    if (!guarded([&] {
            mergeDownAt(*e.session, upper);
            e.settle();
        }))
        return;
    if (e.warningsPosted != warningsBefore) mergeRefusalNamesItsCause(merged, upper, e.lastWarning);
    const bool recordedNothing = appendedSince(marked) == 0 || allTakenBack(marked);
    tallied(s, met, !recordedNothing, e.warningsPosted != warningsBefore, !recordedNothing);
    if (recordedNothing) {
        if (const std::string d = differs(snapshotOf(art()), was); !d.empty())
            fail(6,
                "a refused merge " + std::string(upperInMode ? "of a layer" : "into a base") + " in "
                    + std::string(blendModeNames[baseModeOf(s.p[1])]) + " changed the document: " + d);
        return;
    }
    followed(marked);
    if (const std::string d = picturesDiffer(picturesOf(art()), before, 1, art().width); !d.empty())
        fail(5,
            std::string(upperInMode ? "merged a layer" : "merged into a base") + " in "
                + std::string(blendModeNames[baseModeOf(s.p[1])]) + ", " + d);
}

// A right-button stroke with symmetry on, on a text layer (one typed
// first where the document has none): refused as the left button is,
// with the card that offers the conversion; nothing is written into
// the text layer's picture and nothing is recorded.
void Player::rightStrokeOnTextLayer(const Step& s, const Reading& r)
{
    Editor& e = editor_;
    ToolManager& t = e.tools();
    const auto textLayer = [&]() -> std::optional<int> {
        for (std::size_t i = 0; i < art().layers.size(); ++i)
            if (art().layers[i].isText && !art().isLayerEffectivelyLocked(int(i))) return int(i);
        return std::nullopt;
    };
    if (!textLayer()) {
        const Mark typed = mark();
        if (!guarded([&] { e.typeText(r.x(s.p[2]), r.y(s.p[3]), "T"); })) return;
        followedIfAppended(typed);
    }
    const std::optional<int> layer = textLayer();
    if (!layer) return;
    // The click on the cell lands a pending Transform or Move, a step of
    // its own (which at the undo limit moves the positions).
    const Mark chose = mark();
    if (!guarded([&] {
            e.timeline->selectTraceCell(*layer, art().activeFrameIndex, ModifierFlags {});
            e.settle();
        }))
        return;
    followedIfAppended(chose);
    if (t.activeLayerIndex() != *layer) return;
    SymmetryState symmetry = t.symmetryState();
    symmetry.mode = SymmetryMode {symmetryModes[1 + s.p[0] % 3]};
    symmetry.enabled = true;
    t.symmetryState.set(symmetry);
    e.settings->setPencilRightClickBehavior(
        (s.p[1] & 1) ? PencilRightClickBehavior::erase : PencilRightClickBehavior::paintBackground);
    t.setCurrentTool((s.p[1] & 2) ? static_cast<Tool&>(t.brushTool) : static_cast<Tool&>(t.pencilTool));
    // "No" on a card a press left open (a tool refused on the text
    // layer before); any other card keeps the canvas from the press.
    e.session->dialogs().showTextLayerToolBlocked.set(false);
    e.settle();
    if (e.session->canvasViewModel().isModalBlocking()) return;
    const Snapshot before = snapshotOf(art());
    const Mark marked = mark();
    int asked = 0;
    const auto watch
        = e.center.observe(std::string(command::requestTextLayerConvert), [&asked](const Notification&) { ++asked; });
    if (!guarded([&] { e.rightDrag(r.x(s.p[2]), r.y(s.p[3]), r.x(s.p[3]), r.y(s.p[2])); })) return;
    // "No" on the card: the layer stays a text layer.
    e.session->dialogs().showTextLayerToolBlocked.set(false);
    e.settle();
    const bool recordedAStep = appendedSince(marked) > 0 && !allTakenBack(marked);
    tallied(s, recordedAStep);
    counted();
    if (recordedAStep) {
        followed(marked);
        return fail(6,
            "a right-button stroke on text layer " + std::to_string(*layer) + " recorded \""
                + e.history().entries().back().actionName + "\"");
    }
    if (const std::string d = differs(snapshotOf(art()), before); !d.empty())
        return fail(6, "a right-button stroke on text layer " + std::to_string(*layer) + " changed it: " + d);
    if (asked != 1)
        return fail(6, "a right-button stroke on a text layer asked " + std::to_string(asked) + " times to convert it");
    if (tallying) ++tallying->kinds[kindNames[std::size_t(s.kind)]].refused;
}

// Rule 8: a pending Transform or Move of selected pixels under a layer
// or frame command of the Layers panel or the timeline.
void Player::panelCommandOverPending(const Step& s, const Reading& r)
{
    Editor& e = editor_;
    ToolManager& t = e.tools();
    const bool move = (s.p[0] & 1) != 0;
    const PanelRoute& route = panelRoutes[std::size_t(s.p[0] >> 1) % panelRoutes.size()];
    const int layer = r.layer(s.p[2]), frame = r.frame(s.p[2]), target = s.p[3] % (r.frames + 1);
    int dx = s.p[1] % 7 - 3, dy = s.p[1] / 7 % 7 - 3;
    // Under a lowered file bound, far: the landing grows the cel past it.
    if (lowered_ && s.p[1] >= 128) {
        dx *= std::max(1, r.w / 2);
        dy *= std::max(1, r.h / 2);
    }
    // An edit already pending lands first, by the tool switch a person
    // makes, so the lift below starts from a landed state.
    if (t.transformTool.isActive() || t.moveTool.isFloating()) {
        const Mark landing = mark();
        if (!guarded([&] { e.switchTool(); })) return;
        followedIfAppended(landing);
    }
    const Snapshot start = snapshotOf(art());
    const std::int64_t from = index();
    // Held here by position from the lift on: the limit makes room for
    // the steps on the way, and prunes at the next step after.
    struct Room {
        AppSettings& settings;
        std::int64_t limit;
        ~Room() { settings.setMaxHistoryActions(limit); }
    } room {*e.settings, e.settings->maxHistoryActions()};
    e.settings->setMaxHistoryActions(std::max<std::int64_t>(room.limit, e.history().entryCount() + 16));
    // The lift: every step made on the way (a selection, a Move's drag)
    // is remembered as it is recorded.
    const auto stepped = [&](std::int64_t before) {
        if (index() != before) recorded(before);
    };
    if (move) {
        std::int64_t before = index();
        if (!guarded([&] { selection::selectAll(*e.session); })) return;
        e.settle();
        stepped(before);
        before = index();
        if (!guarded([&] { e.drag(t.moveTool, r.w / 2, r.h / 2, r.w / 2 + dx, r.h / 2 + dy); })) return;
        stepped(before);
    } else {
        const std::int64_t before = index();
        if (!guarded([&] {
                e.center.post(std::string(command::activateTransformTool));
                e.settle();
                if (!t.transformTool.isActive()) return;
                // From inside the piece's box, off its middle (the pivot).
                const Rect box = t.transformTool.canvasBox().rect;
                const auto [x, y] = pressInsideTransform(int(std::floor(box.minX() + box.size.width / 4)),
                    int(std::floor(box.minY() + box.size.height * 3 / 4)));
                e.dragZoomed(t.transformTool, x, y, x + dx, y + dy, transformZoom);
            }))
            return;
        // A press that missed the piece applied it: a step of its own.
        stepped(before);
    }
    const std::int64_t lifted = index();
    const bool transformPending = t.transformTool.isActive();
    // Whether the drag took pixels anywhere (a press off the canvas
    // takes nothing; a piece of transparent pixels has none to take).
    const auto holdsPixels = [&] {
        const auto piece = t.transformTool.previewPiece();
        if (!piece) return false;
        for (int py = 0; py < piece->image.height; ++py)
            for (int px = 0; px < piece->image.width; ++px)
                if (piece->image.pixel(px, py)[3]) return true;
        return false;
    };
    const bool moved = transformPending
        && (t.transformTool.translateOffset.x != 0 || t.transformTool.translateOffset.y != 0) && holdsPixels();
    // The panel's and the timeline's own state the route reads, for
    // running it again.
    const RouteState routeState = RouteState::of(e);
    const std::vector<const char*> met = conditionsMet(s, r);
    const Snapshot beforeCommand = snapshotOf(art());
    const std::int64_t recordedTotal = e.history().actionsRecordedTotal();
    const std::uint64_t warningsBefore = e.warningsPosted;
    const std::size_t toolWarningsBefore = e.host->warnings.size();
    if (!guarded([&] {
            route.run(e, layer, frame, target);
            e.settle();
        }))
        return;
    const std::int64_t to = index();
    const bool commandRecorded = e.history().actionsRecordedTotal() != recordedTotal;
    tallied(s, met, commandRecorded || !(snapshotOf(art()) == beforeCommand), e.warningsPosted != warningsBefore,
        commandRecorded);
    if (t.transformTool.isActive() || t.moveTool.isFloating()) {
        // A command refused before it began leaves the edit as it was.
        if (to != lifted) return fail(8, "the command recorded its step with the edit still pending");
        if (!guarded([&] { e.switchTool(); })) return;
        stepped(lifted);
        return;
    }
    if (to < lifted) return fail(6, "the step took the history back");
    const Snapshot after = snapshotOf(art());
    const std::string afterByPlace = celsByPlace(art());
    states_.resize(std::size_t(lifted) + 1);
    states_.resize(std::size_t(to) + 1);
    states_.back() = after;
    // The landed Transform is a step of its own, before the command's.
    const auto& entries = e.history().entries();
    const std::int64_t landed
        = transformPending && to > lifted && firstStepName(entries[std::size_t(lifted)]) == "Transform" ? lifted + 1
                                                                                                        : lifted;
    // A piece of which no pixel lands (a handle's drag scaled it too
    // thin) is put back as it was, with its warning: nothing to record.
    const bool putBack = std::find(e.host->warnings.begin() + std::ptrdiff_t(toolWarningsBefore),
                             e.host->warnings.end(), transformLandsNothingWarning)
        != e.host->warnings.end();
    if (transformPending && landed == lifted && moved && !putBack)
        return fail(8, "the moved Transform recorded no step of its own before the command");
    // Undo back to before the lift: every lifted pixel is where it was.
    for (std::int64_t i = to - 1; i >= from; --i) {
        if (!guarded([&] {
                e.session->shell().undo();
                e.settle();
            }))
            return;
        if (index() != i) return fail(8, "undo stopped at " + std::to_string(index()) + ", not " + std::to_string(i));
        if (i == landed && !stateAt(i))
            states_[std::size_t(i)] = heldState();
        else if (const auto* want = stateAt(i))
            if (const std::string d = differs(snapshotOf(art()), **want, Held::acrossUndo); !d.empty())
                return fail(8, "undone to step " + std::to_string(i) + ": " + d);
    }
    if (const std::string d = differs(snapshotOf(art()), start, Held::acrossUndo); !d.empty())
        return fail(8, "undone to before the lift: " + d);
    // The same command over the edit once landed gives the same document.
    while (index() < landed) {
        const std::int64_t i = index();
        if (!guarded([&] {
                e.session->shell().redo();
                e.settle();
            }))
            return;
        if (index() != i + 1) return fail(8, "redo stopped at " + std::to_string(index()));
    }
    if (!guarded([&] { routeState.restore(e); })) return;
    if (!guarded([&] {
            route.run(e, layer, frame, target);
            e.settle();
        }))
        return;
    if (const std::string now = celsByPlace(art()); now != afterByPlace)
        return fail(8,
            "over the pending edit the command gave other cels than over the landed one: "
                + firstDifference("cels", afterByPlace, now));
    recorded(landed);
}

// The Layers panel's row buttons and row menu, and the Layer menu.
void Player::performLayerStep(const Step& s, const Reading& r)
{
    Editor& e = editor_;
    EditorSession& session = *e.session;
    const auto& p = s.p;
    const int layer = r.layer(p[0]);
    switch (s.kind) {
    case Kind::lockLayer:
        if (p[1] & 1)
            session.run(command::toggleLayerLock);
        else
            e.layers->toggleLock(layer);
        return;
    case Kind::soloLayer:
        // The eye Alt-clicked.
        e.layers->toggleVisibilityOrSolo(layer, ModifierFlags {ModifierFlags::option});
        return;
    case Kind::isolateLayer:
        e.layers->selectLayer(layer, ModifierFlags {});
        session.run(command::isolateLayer);
        return;
    case Kind::layerMask:
        if (p[1] & 1)
            e.layers->removeMask(layer);
        else
            e.layers->addMask(layer);
        return;
    case Kind::mergeVisible:
        session.run(command::mergeVisible);
        return;
    case Kind::mergeSelectedRange:
        // A row clicked, another Shift-clicked, and the row menu's Merge Selected.
        e.layers->selectLayer(layer, ModifierFlags {});
        e.layers->selectLayer(r.layer(p[1]), ModifierFlags {ModifierFlags::shift});
        e.layers->mergeSelected();
        return;
    case Kind::flattenTextLayer: {
        const int text = nthLayer(art(), p[0], [](const ArtworkLayer& l) { return l.isText; });
        if (text < 0) return;
        e.layers->selectLayer(text, ModifierFlags {});
        session.run(command::flattenTextLayer);
        return;
    }
    case Kind::flattenGroup: {
        const int group = nthLayer(art(), p[0], [](const ArtworkLayer& l) { return l.isGroup; });
        if (group >= 0) e.layers->flattenGroup(group);
        return;
    }
    case Kind::convertToNormal: {
        const int reference = nthLayer(art(), p[0], [](const ArtworkLayer& l) { return l.isReference; });
        if (reference >= 0) e.layers->convertToNormalLayer(reference);
        return;
    }
    case Kind::autoLink:
        // From a cel of another frame, chosen in the timeline first.
        if (p[1] & 1) e.timeline->selectTraceCell(layer, r.frame(p[2]), ModifierFlags {});
        e.timeline->toggleAutoLink(layer);
        return;
    case Kind::groupSelectedRows: {
        // Rows clicked in the Layers panel, a range Shift-clicked or rows
        // apart Ctrl-clicked, then Group Layers; the first row may be a
        // member of a hidden group, whose picture the group must keep.
        int first = layer;
        if (p[2] & 4) {
            std::vector<int> hidden;
            const Artwork& a = art();
            for (int i = 0; i < int(a.layers.size()); ++i)
                if (a.layers[std::size_t(i)].parentGroupId && a.layers[std::size_t(i)].isVisible
                    && !a.isLayerEffectivelyVisible(i))
                    hidden.push_back(i);
            if (!hidden.empty()) first = hidden[p[0] % hidden.size()];
        }
        e.layers->selectLayer(first, ModifierFlags {});
        e.layers->selectLayer(
            r.layer(p[1]), ModifierFlags {(p[2] & 1) ? ModifierFlags::shift : ModifierFlags::command});
        if (p[2] & 2) e.layers->selectLayer(r.layer(p[3]), ModifierFlags {ModifierFlags::command});
        e.layers->newGroup();
        return;
    }
    case Kind::addLayerAbove:
        addLayerBesideActive(session, false);
        return;
    case Kind::addLayerBelow:
        addLayerBesideActive(session, true);
        return;
    case Kind::duplicateLayer:
        duplicateLayerAt(session, r.layer(p[0]));
        return;
    case Kind::deleteLayer:
        deleteLayerAt(session, r.layer(p[0]));
        return;
    case Kind::moveLayer:
        moveLayer(session, r.layer(p[0]), r.layer(p[1]));
        return;
    case Kind::group:
        createLayerGroup(session);
        return;
    case Kind::removeFromGroup:
        ferno::removeFromGroup(session, r.layer(p[0]));
        return;
    case Kind::hideLayer:
        toggleLayerVisibility(session, r.layer(p[0]));
        return;
    case Kind::layerOpacity:
        // Half and quarter opacity: the merges and flattens after it
        // bake it into the pixels.
        setLayersOpacity(session, {r.layer(p[0])}, layerOpacities[p[1] % 4]);
        return;
    case Kind::mergeDown: {
        const Artwork before = art();
        const auto warned = e.warningsPosted;
        mergeDownAt(session, r.layer(p[0]));
        if (e.warningsPosted != warned) mergeRefusalNamesItsCause(before, r.layer(p[0]), e.lastWarning);
        return;
    }
    case Kind::flatten:
        flattenArtwork(session);
        return;
    case Kind::opacityDragged:
        // The Layers panel's slider, press to release: one step.
        e.layers->beginOpacityGesture();
        e.layers->setOpacityOfTargets(layerOpacities[p[0] % 4]);
        e.layers->setOpacityOfTargets(layerOpacities[p[1] % 4]);
        e.layers->endOpacityGesture();
        return;
    case Kind::blendMode:
        e.layers->setBlendModeOfTargets(blendModes[p[0] % blendModes.size()]);
        return;
    case Kind::convertToReference:
        // The menu's command on the active layer, or the Layers panel's
        // row menu on one.
        if (p[1] & 1)
            session.run(command::convertToReference);
        else
            convertToReferenceLayer(session, r.layer(p[0]));
        return;
    case Kind::addTilemapLayer:
        openNewTilemapLayerDialog(session);
        session.dialogs().tilemapTileWidth.set(tileSide(p[1]));
        session.dialogs().tilemapTileHeight.set(tileSide(p[2]));
        confirmNewTilemapLayer(session);
        return;
    case Kind::convertToTilemap: {
        // Often a layer whose linked cels sit at places of their own,
        // from one of its linked cels.
        int layer = r.layer(p[0]);
        if (p[3] & 2) {
            const Artwork& a = art();
            const int apart
                = nthLayer(a, p[0], [&](const ArtworkLayer& l) { return !linkedCelsApart(a.frames, l).empty(); });
            if (apart >= 0) {
                layer = apart;
                const std::set<std::size_t> frames = linkedCelsApart(a.frames, a.layers[std::size_t(apart)]);
                e.timeline->selectTraceCell(
                    layer, int(*std::next(frames.begin(), std::ptrdiff_t(p[2] % frames.size()))), ModifierFlags {});
            }
        }
        if (!openConvertToTilemap(session, layer)) return;
        // Tiles of 4 x 4 fit the canvases the driver makes most often.
        session.dialogs().tilemapTileWidth.set((p[3] & 1) ? 4 : tileSide(p[1]));
        session.dialogs().tilemapTileHeight.set((p[3] & 1) ? 4 : tileSide(p[2]));
        if (!applyTilemapFromImage(session)) cancelTilemapFromImage(session.dialogs());
        return;
    }
    default:
        return;
    }
}

} // namespace ferno::editsequence::detail
