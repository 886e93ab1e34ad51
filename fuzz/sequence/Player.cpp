// The player: the sequence played step by step, the history followed
// through each step, and the tally of what each kind did.

#include "sequence/DriverPlayer.h"

#include <set>

namespace ferno::editsequence::detail {

Player::Player(const Bytes& input, const Options& options)
    : input_(input)
    , options_(options)
    , header_(headerOf(input))
    , lowered_(lowerFileBound(header_))
    , editor_(startArtwork(header_))
{
    editor_.tools().setForegroundColor(colours[4]);
    editor_.tools().setBackgroundColor(colours[2]);
    editor_.settle();
    remember();
}

std::optional<Fault> Player::run()
{
    const std::size_t n = stepCount(input_);
    for (std::size_t i = 0; i < n && !fault_; ++i) {
        step_ = int(i);
        play(stepAt(input_, i));
        if (!fault_) canvasFollows();
    }
    if (fault_) return fault_;
    step_ = -1;
    const Mark last = mark();
    guarded([&] { editor_.switchTool(); });
    if (!fault_ && appendedSince(last) > 0) followed(last);
    if (!fault_ && options_.saveAndReopen) saveAndReopen();
    if (!fault_) walkBackAndForth();
    return fault_;
}

// Rule 1 on the canvas: after every step, undo and redo among them, the
// canvas follows the document as the window's canvas plans its updates:
// a change of the slices alone redraws their outlines.
void Player::canvasFollows()
{
    const Artwork& shown = editor_.session->document().shownArtwork();
    const bool slicesChanged = !(shown.slices == canvasSlices_);
    const CanvasUpdateTracker::Result update = canvas_.update(shown, editor_.session->canvasViewModel());
    canvasSlices_ = shown.slices;
    if (!slicesChanged) return;
    talliedTotal(&Tally::sliceChangesShown);
    if (update.action == CanvasUpdateAction::nothing)
        fail(1, "the slices changed (" + std::to_string(shown.slices.size()) + " now) and the canvas would not redraw");
}

void Player::fail(int rule, std::string message)
{
    if (fault_) return;
    // The steps the history holds, for the reader of the fault.
    const HistoryManager& history = editor_.history();
    message += "\n  history:";
    for (std::int64_t i = 0; i < std::int64_t(history.entries().size()); ++i)
        message += (i == history.currentIndex() ? " | "
                           : i                  ? ", "
                                                : " ")
            + history.entries()[std::size_t(i)].actionName;
    fault_ = Fault {rule, step_, std::move(message)};
}

// The document now as a state of the history. In a document read back
// from its file, which holds no selection, a position is reached with
// the selection the file gave (none) or the one a step gives back: the
// selection is not held there.
Snapshot Player::heldState() const
{
    Snapshot state = snapshotOf(art());
    if (reopenedInFile_) state.selection = unknownSelection;
    return state;
}

// The state the history shows at its current index.
void Player::remember()
{
    const std::int64_t i = index();
    if (std::int64_t(states_.size()) <= i) states_.resize(std::size_t(i) + 1);
    states_[std::size_t(i)] = heldState();
}

// A new step: the states it can no longer be redone to go.
void Player::recorded(std::int64_t from)
{
    // At the limit a step moves the positions of those before it: only
    // the document now is known.
    if (index() >= limit() || from > index()) {
        states_.assign(std::size_t(index()) + 1, std::nullopt);
        states_.back() = heldState();
        return;
    }
    states_.resize(std::size_t(from) + 1);
    states_.resize(std::size_t(index()) + 1);
    states_.back() = heldState();
}

// The name of the first step an entry takes back (pruning may have
// folded later ones into it).
const std::string& Player::firstStepName(const HistoryEntry& entry)
{
    return entry.folded && !entry.folded->names.empty() ? entry.folded->names.front() : entry.actionName;
}

Player::Mark Player::mark()
{
    Mark m;
    for (const HistoryEntry& entry : editor_.history().entries()) {
        m.ids.push_back(entry.id);
        m.held.push_back(stepsHeld(entry));
    }
    m.index = index();
    m.recorded = editor_.history().actionsRecordedTotal();
    m.pruned = editor_.history().totalPrunedCount();
    return m;
}

// The entries the history holds now that it did not at the mark.
std::int64_t Player::newEntries(const Mark& m)
{
    std::int64_t n = 0;
    for (const HistoryEntry& entry : editor_.history().entries())
        n += std::ranges::find(m.ids, entry.id) == m.ids.end() ? 1 : 0;
    return n;
}

// A step made on the way to the one held (a palette chosen, a text
// typed, a pending edit landed): the states it leaves, if it recorded.
void Player::followedIfAppended(const Mark& m)
{
    if (appendedSince(m) > 0) followed(m);
}

// Pruning folded the step just recorded into the one before it: its
// undo takes both back, which the walk at the end holds, not the
// step's own undo.
bool Player::foldedIntoAnEarlierStep(const Mark& m)
{
    const auto& entries = editor_.history().entries();
    const std::int64_t i = editor_.history().currentIndex();
    return i < 1 || std::ranges::find(m.ids, entries[std::size_t(i - 1)].id) != m.ids.end();
}

// The steps appended since the mark went again (discarded, as a
// cancelled text's), leaving the history as it was, with no pruning.
// Not known from the limit: a step recorded at it while memory ran out
// waits a step over it, its pruning left to the next step, and then goes.
bool Player::allTakenBack(const Mark& m)
{
    const HistoryManager& history = editor_.history();
    const auto& entries = history.entries();
    if (std::int64_t(entries.size()) != m.index || history.totalPrunedCount() != m.pruned) return false;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].id != m.ids[i] || stepsHeld(entries[i]) != m.held[i]) return false;
    return true;
}

const std::optional<Snapshot>* Player::stateAt(std::int64_t i) const
{
    if (i < 0 || i >= std::int64_t(states_.size()) || !states_[std::size_t(i)]) return nullptr;
    return &states_[std::size_t(i)];
}

// The step after `from` that landed a pending edit, if the first one
// recorded is its.
std::int64_t Player::landedAt(std::int64_t from, std::int64_t to)
{
    if (to <= from) return from;
    const std::string& first = firstStepName(editor_.history().entries()[std::size_t(from)]);
    return first == "Transform" || first == "Move" ? from + 1 : from;
}

// The conditions a step meets as it starts, for the tally: those that
// make the commands do what they rarely do.
std::vector<const char*> Player::conditionsMet(const Step& s, const Reading& r) const
{
    std::vector<const char*> met;
    const Artwork& a = art();
    const ToolManager& t = editor_.session->toolManager();
    if (t.transformTool.isActive()) met.push_back("pending Transform");
    if (t.moveTool.isFloating()) met.push_back("pending Move");
    if (a.selection) met.push_back("selection");
    if (s.allocationFault && options_.allocationFaults) met.push_back("allocations failing");
    for (const char* file : importConditions(s)) met.push_back(file);
    if (lowered_) met.push_back("the file bound lowered");
    const auto any = [&](auto&& f) { return std::any_of(a.layers.begin(), a.layers.end(), f); };
    if (any([](const ArtworkLayer& l) { return l.isGroup; })) met.push_back("group");
    if (any([](const ArtworkLayer& l) { return l.isTilemap; })) met.push_back("tilemap");
    if (any([](const ArtworkLayer& l) { return l.isText; })) met.push_back("text");
    if (any([](const ArtworkLayer& l) { return l.isReference; })) met.push_back("reference");
    if (any([](const ArtworkLayer& l) { return !l.effects.empty(); })) met.push_back("effect");
    if (any([](const ArtworkLayer& l) { return l.isMask; })) met.push_back("mask");
    if (a.colorMode == ColorMode::indexed) met.push_back("Indexed");
    if (const auto at = a.activePaletteIndex;
        a.colorMode == ColorMode::indexed && at && *at >= 0 && std::size_t(*at) < a.palettes.size()) {
        std::set<std::uint32_t> seen;
        for (const PixelColor c : a.palettes[std::size_t(*at)].colors)
            if (!seen.insert(c.packed()).second) {
                met.push_back("Indexed over a palette holding a colour twice");
                break;
            }
    }
    if (!a.slices.empty()) met.push_back("slice");
    // The layer the step names (a merge's upper layer), else the active one.
    const bool named = s.kind == Kind::mergeDown || s.kind == Kind::deleteLayer || s.kind == Kind::duplicateLayer
        || s.kind == Kind::removeFromGroup || s.kind == Kind::rasterizeEffects;
    const int layer = named ? r.layer(s.p[0]) : t.activeLayerIndex();
    const auto nonNormal = [&](int l) {
        return l >= 0 && l < int(a.layers.size()) && a.layers[std::size_t(l)].blendMode != BlendMode::normal;
    };
    if (nonNormal(layer) || nonNormal(layer - 1)) met.push_back("non-Normal mode on it or the layer below");
    if (s.kind == Kind::flattenGroup && membersInSeveralModes(s.p[0]))
        met.push_back("group's shown layers in several blend modes");
    if (const char* route = clipboardRouteOf(s, a)) met.push_back(route);
    bool linked = false, pastTheCanvas = false, ownEffects = false;
    for (const Frame& frame : a.frames)
        for (const auto& [id, cel] : frame.traces) {
            ownEffects = ownEffects || cel.effects.has_value();
            if (cel.position.x < 0 || cel.position.y < 0 || cel.position.x + cel.image.width() > a.width
                || cel.position.y + cel.image.height() > a.height)
                pastTheCanvas = true;
            if (cel.traceContentID)
                for (const Frame& other : a.frames)
                    if (const Trace* o = other.trace(id);
                        &other != &frame && o && o->traceContentID == cel.traceContentID)
                        linked = true;
        }
    if (linked) met.push_back("link");
    bool apart = false, hiddenMember = false;
    for (int i = 0; i < int(a.layers.size()); ++i) {
        const ArtworkLayer& l = a.layers[std::size_t(i)];
        apart = apart || !linkedCelsApart(a.frames, l).empty();
        hiddenMember = hiddenMember || (l.parentGroupId && l.isVisible && !a.isLayerEffectivelyVisible(i));
    }
    if (apart) met.push_back("linked cels at places of their own");
    if (hiddenMember) met.push_back("a member of a hidden group");
    if (any([](const ArtworkLayer& l) { return l.isAutoLink; })) met.push_back("auto-link");
    if (pastTheCanvas) met.push_back("cel past the canvas");
    if (ownEffects) met.push_back("a cel's own effect list");
    if (reopenedInFile_) met.push_back("a document read back from its file");
    if (generatedPalette_) met.push_back("after Generate Palette");
    return met;
}

void Player::tallied(const Step& s, const std::vector<const char*>& met, bool did, bool refused, bool recorded)
{
    if (!tallying) return;
    Tally::Kind& kind = tallying->kinds[kindNames[std::size_t(s.kind)]];
    ++kind.played;
    kind.did += did;
    kind.refused += refused;
    kind.recorded += recorded;
    for (const char* condition : met) {
        Tally::Kind::Met& m = kind.met[condition];
        ++m.played;
        m.did += did;
    }
}

void Player::play(const Step& s)
{
    std::optional<fileLimits::LoweredPixelMemoryBudget> bound;
    // Files are read and written under the machine's own bound.
    if (lowered_ && s.kind != Kind::saveAndReopen && s.kind != Kind::importHistory
        && s.kind != Kind::newDocumentFromClipboard)
        bound.emplace(*lowered_);
    const Reading r(art());
    lines_.push_back(std::to_string(step_ + 1) + ". " + describeStep(s, r));
    if (s.kind == Kind::undo || s.kind == Kind::redo) return undoOrRedo(s, r);
    if (s.kind == Kind::panelCommandOverPending) return panelCommandOverPending(s, r);
    if (s.kind == Kind::lockedPaletteEdit) return editLockedPalette(s, r);
    if (s.kind == Kind::rightStrokeOnTextLayer) return rightStrokeOnTextLayer(s, r);
    if (s.kind == Kind::mergeDownOverMode) return mergeDownOverMode(s, r);
    if (s.kind == Kind::importHistory) return importHistory(s, r);
    if (s.kind == Kind::saveAndReopen) {
        // Done when saved, reopened and held to rules 3 and 4.
        const std::vector<const char*> met = conditionsMet(s, r);
        // Save lands a pending Transform first, a step of its own, as
        // the document's save does before it writes.
        if (options_.saveAndReopen && editor_.tools().transformTool.isActive()) {
            const Mark landing = mark();
            if (!guarded([&] {
                    if (const auto& land = editor_.session->document().commitPendingEdits) land();
                    editor_.settle();
                }))
                return;
            // Landed without a step (put down where it was lifted), the
            // document is the one before the lift: the state at the
            // history's position, which an undo may have reached (leaving
            // a tileset no layer draws).
            if (appendedSince(landing) == 0 && !editor_.tools().transformTool.isActive())
                if (const auto* lifted = stateAt(index()))
                    if (const std::string d = changedWithoutStep(snapshotOf(art()), **lifted, Held::acrossUndo);
                        !d.empty())
                        return fail(6, "the Transform landed for the save without a step: " + d);
            followedIfAppended(landing);
            if (fault_) return;
        }
        const bool saves = options_.saveAndReopen && !editor_.tools().transformTool.isActive();
        if (saves) saveAndReopen(&s.p, true);
        tallied(s, met, saves, false, false);
        return;
    }
    if (s.kind == Kind::historySettings) {
        const HistorySettings h = historySettingsOf(s);
        editor_.settings->setMaxHistoryActions(h.limit);
        editor_.settings->setBaseSnapshotFrequency(h.snapshotsEvery);
        editor_.settings->setHistoryPruningEnabled(h.pruning);
        talliedTotal(&Tally::settingsSteps);
        tallied(s, conditionsMet(s, r), true, false, false);
        return;
    }
    // A tile stamp's tile is picked and its mode turned on before the
    // stroke, outside the step; the mode goes off after it.
    struct StampModeOff {
        ToolManager* tools = nullptr;
        ~StampModeOff()
        {
            if (tools) tools->tilemapStampMode.set(false);
        }
    } stampModeOff;
    if (s.kind == Kind::tileStamp) {
        if (!guarded([&] { pickStamp(s); })) return;
        stampModeOff.tools = &editor_.tools();
    }
    if (s.kind == Kind::flattenGroup) {
        setFlattenedModes(s);
        if (fault_) return;
    }
    if (s.kind == Kind::groupSelectedRows) {
        hideAGroupFirst(s);
        if (fault_) return;
    }
    const Snapshot before = snapshotOf(art());
    const std::vector<const char*> met = conditionsMet(s, r);
    const std::uint64_t warningsBefore = editor_.warningsPosted;
    std::set<std::string> mayWrite = activeCels(art(), editor_.tools().activeLayerIndex());
    // A Move or Transform takes the cels of the frames selected in the
    // timeline along, and the layer's cels selected there (with a group
    // active, the tools work on a layer inside it).
    if (s.kind == Kind::moveSelectedPixels || s.kind == Kind::transformApplied || s.kind == Kind::transformEdgeDragged
        || s.kind == Kind::transformTurned) {
        Artwork along = art();
        std::set<int> frames = art().selectedFrameIndices;
        const int tool = editor_.tools().activeLayerIndex();
        std::vector<int> layers {tool};
        if (tool >= 0 && tool < int(art().layers.size()) && art().layers[std::size_t(tool)].isGroup)
            for (const int d : art().descendantIndices(art().layers[std::size_t(tool)].id)) layers.push_back(d);
        for (const TraceCoordinate& c : art().selectedTraceCoordinates)
            if (std::ranges::find(layers, c.layerIndex) != layers.end()) frames.insert(c.frameIndex);
        for (const int f : frames) {
            along.activeFrameIndex = f;
            const std::set<std::string> more = activeCels(along, editor_.tools().activeLayerIndex());
            mayWrite.insert(more.begin(), more.end());
        }
    }
    const int activeLayer = editor_.tools().activeLayerIndex();
    const std::optional<int> artworkActiveLayer = art().activeLayerIndex;
    // Back to RGBA from another mode the picture stays as it was. A
    // canvas change, and Convert to Tilemap (its grid is the canvas's),
    // cut the pixels past the canvas: what an effect drew from them goes.
    const bool holdsPicture = (keepsPicture(s.kind)
                                  && ((!changesCanvas(s.kind) && s.kind != Kind::convertToTilemap)
                                      || !effectDrawsFromPixelsPastTheCanvas()))
        || (s.kind == Kind::flattenGroup && flattensAsShown(s.p[0]))
        || (s.kind == Kind::flattenTextLayer && flattensTextAsShown(s.p[0]))
        || (s.kind == Kind::colorMode && colorModes[s.p[0] % colorModes.size()] == ColorMode::rgba);
    const Pictures picturesBefore = holdsPicture ? picturesOf(art()) : Pictures {};
    const std::int64_t from = index();
    const std::int64_t recordedTotal = editor_.history().actionsRecordedTotal();
    const Mark marked = mark();
    const bool pendingBefore = editor_.tools().transformTool.isActive();
    // A step over a Transform or Move left pending, but for those that
    // take the piece up themselves.
    const bool overPending = (pendingBefore || editor_.tools().moveTool.isFloating()) && !takesPieceUp(s.kind);
    const RouteState routeState = RouteState::of(editor_);
    const bool faulted = s.allocationFault && options_.allocationFaults;
    // The tools and the menu commands refuse a step without memory
    // themselves; a panel's own call ends at the program's last stop,
    // played here as the window plays it. Either way the document and
    // its history are left as they were.
    const bool refusesItself = refusesWithoutMemory(s.kind);
    importDid_ = importRefused_ = false;
    bool ran;
    bool refusedAtTheLastStop = false;
    openedADocument_ = false;
    {
        // Large allocations failing, or (with the parameter's high bit)
        // the k-th allocation of the step, whatever its size.
        std::optional<allocationFaults::Scope> failing;
        std::optional<allocationFaults::NthScope> failingNth;
        if (faulted && (s.p[3] & 0x80))
            failingNth.emplace(failingAllocation(s.p[3]));
        else if (faulted)
            failing.emplace(std::size_t(64) << (s.p[3] % 8));
        // Over a pending edit the tool is chosen from the toolbar first,
        // which lands the edit outside the canvas: that switch ends at the
        // program's last stop too.
        if (faulted && (!refusesItself || overPending)) {
            try {
                performSettled(s, r);
                ran = true;
            } catch (...) {
                refusedAtTheLastStop = refuseEditWithoutMemory(std::current_exception());
                ran = refusedAtTheLastStop || guarded([] { throw; });
            }
        } else {
            ran = guarded([&] { performSettled(s, r); });
        }
    }
    if (refusedAtTheLastStop && !guarded([&] { editor_.settle(); })) return;
    if (!ran) return;
    const std::int64_t to = index();
    const bool pending = editor_.tools().transformTool.isActive();
    const Snapshot after = snapshotOf(art());
    const bool stepRecorded = editor_.history().actionsRecordedTotal() != recordedTotal;
    tallied(s, met, stepRecorded || !(after == before) || openedADocument_ || importDid_,
        editor_.warningsPosted != warningsBefore || importRefused_, stepRecorded);
    // Held to its limit, a step recorded may leave the position where it
    // was, or lower it.
    const std::int64_t appended = appendedSince(marked);
    const bool recordedNothing = appended == 0 || allTakenBack(marked);
    if (to < from && recordedNothing)
        return fail(6, "the step took the history back from " + std::to_string(from) + " to " + std::to_string(to));
    if (overPending && !recordedNothing && (pending || editor_.tools().moveTool.isFloating()))
        return fail(8, "the step recorded with the edit still pending");
    if (!pending && !editor_.tools().moveTool.isFloating())
        if (const std::string d = linkedCelsDiffer(art()); !d.empty()) return fail(2, d);
    if (const std::string d = freedTilesNamed(art()); !d.empty()) return fail(1, d);
    if (recordedNothing) {
        // A lifted Transform shows its pixels before it records.
        if (pending || pendingBefore) return;
        // So does a text whose commit was refused, typed in a layer the
        // document had: the typing is still being edited, its step still to
        // be recorded. The switch a person makes again records it, whose
        // undo gives the document the step found; landed without a step,
        // the document must be as the step found it.
        if (faulted && editor_.tools().textTool.isEditing()) {
            const Mark landing = mark();
            if (!guarded([&] { editor_.switchTool(); })) return;
            if (appendedSince(landing) > 0 && !allTakenBack(landing)) return followed(landing);
            if (const std::string d = changedWithoutStep(snapshotOf(art()), before); !d.empty())
                return fail(7, "a refused text commit, landed, changed the document without a step: " + d);
            return;
        }
        if (const std::string d = changedWithoutStep(after, before); !d.empty()) {
            return fail(faulted ? 7 : 6, "changed the document without recording a step: " + d);
        }
        return;
    }
    followed(marked);
    // Every document a step makes, a save writes.
    if (bound)
        if (const std::optional<std::string> reason = artworkFileFormat::fileBoundBreak(art()))
            return fail(3, "the step made a document no save writes: " + *reason);
    // A lifted Transform shows its pixels before it records.
    if (pending) states_.back().reset();
    // A text whose commit was refused is still being edited, its typing in
    // the canvas's working copy: a person switches tool again, which
    // records the typing; landed without a step, the document now is the
    // state the step left.
    if (!pending && editor_.tools().textTool.isEditing()) {
        states_.back().reset();
        const Mark landing = mark();
        if (!guarded([&] { editor_.switchTool(); })) return;
        if (appendedSince(landing) > 0)
            followed(landing);
        else
            states_.back() = heldState();
        if (fault_) return;
    }
    // Folded while memory ran out, a pair of steps may have found no
    // payload to replay both: the saved history then stops at it.
    if (faulted && editor_.history().entryCount() < marked.index + appended) foldedWithoutMemory_ = true;
    if (overPending && !faulted) {
        // At the undo limit the steps before moved down: the step's own
        // start is the position before the steps it appended, all new.
        const auto& entries = editor_.history().entries();
        const std::int64_t start = index() - appended;
        const std::set<Uuid> old(marked.ids.begin(), marked.ids.end());
        bool allNew = start >= 0 && index() <= std::int64_t(entries.size());
        for (std::int64_t i = std::max<std::int64_t>(start, 0); allNew && i < index(); ++i)
            allNew = !old.count(entries[std::size_t(i)].id);
        if (allNew) return heldOverTheLandedEdit(s, r, start, routeState);
        return;
    }
    // A step recorded with allocations failing is held to the rules as
    // any other (rule 1 by the walk at the end).
    // Without a selection the Move tool moves the whole layer: its cels
    // of every frame.
    const bool movesLayer = s.kind == Kind::moveSelectedPixels && before.selection == "none";
    if (movesLayer) {
        Artwork along = art();
        for (int f = 0; f < int(along.frames.size()); ++f) {
            along.activeFrameIndex = f;
            const std::set<std::string> more = activeCels(along, activeLayer);
            mayWrite.insert(more.begin(), more.end());
        }
    }
    // Rule 2 over every cel, those the step made too: a pixel step writes
    // the cels it was made on; a step that names no cel (a selection, a
    // setting, a layer's or a frame's properties) writes none, and makes
    // cels only of the layers it makes.
    const bool writesNone = writesNoCel(s.kind);
    if ((writesActiveCel(s.kind) || writesNone) && !pendingBefore && before.layers == after.layers) {
        if (writesNone) mayWrite.clear();
        if (const std::string d = celsWrittenBeyond(before, after, mayWrite, !writesNone); !d.empty())
            return fail(2,
                d + ", not " + (writesNone ? std::string("a cel the step names") : "the active one") + " (layer "
                    + std::to_string(activeLayer) + ", the artwork's "
                    + (artworkActiveLayer ? std::to_string(*artworkActiveLayer) : "none") + ", frame "
                    + std::to_string(art().activeFrameIndex) + ")");
    } else if (writesNone && !pendingBefore) {
        if (const std::string d = celsWrittenBeyond(before, after, {}, false); !d.empty())
            return fail(2, d + ", not a cel the step names");
    }
    // Link Traces and Auto-Link part the cels they link from the others:
    // a stroke on a cel of the link reaches its link and its copies, and
    // no cel outside it (a copy tied to a cel that joined a link, or a
    // frame before an auto-link's start, would take it).
    if (const std::string d = linkedBeyond(s, r); !d.empty()) return fail(2, d);
    // A frame made by Add or Duplicate Frame is the active one, and the
    // timeline selects no other: its frame commands (the toolbar's
    // Delete Frame) take the selected frames, else the active one.
    if (s.kind == Kind::addFrame || s.kind == Kind::duplicateFrame) {
        counted();
        const std::set<int>& selected = art().selectedFrameIndices;
        if (!selected.empty() && selected != std::set<int> {art().activeFrameIndex})
            return fail(2,
                "the timeline still selects frame " + std::to_string(*selected.begin())
                    + " beside the frame the step made active, " + std::to_string(art().activeFrameIndex)
                    + ": the toolbar's Delete Frame would delete it instead");
    }
    // The other way: a canvas change or Convert to Tilemap whose grid of
    // whole tiles overhangs the canvas leaves pixels past it, transparent,
    // for an effect to draw from where it had drawn from the canvas's edge.
    const bool effectReadsPastTheCanvasNow
        = (changesCanvas(s.kind) || s.kind == Kind::convertToTilemap) && effectDrawsFromPixelsPastTheCanvas();
    if (holdsPicture && !effectReadsPastTheCanvasNow && cameRound(s.kind, appended) && !pendingBefore && !pending) {
        // A merged layer is composited on its own and then over the
        // layers below: 8-bit compositing is not associative, so where
        // translucent pixels of the merged layers lie over translucent
        // pixels below, a channel may round one level apart.
        if (const std::string d = picturesDiffer(picturesOf(art()), picturesBefore, mergeSlack(s.kind), art().width,
                [&](int f) { return heldFrame(s.kind, f); });
            !d.empty())
            return fail(5, d);
    }
}

void Player::tallied(const Step& s, bool recordedAStep)
{
    if (!tallying) return;
    Tally::Kind& kind = tallying->kinds[kindNames[std::size_t(s.kind)]];
    ++kind.played;
    if (recordedAStep) ++kind.recorded, ++kind.did;
}

} // namespace ferno::editsequence::detail
