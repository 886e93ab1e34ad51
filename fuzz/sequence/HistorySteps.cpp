// The history and file steps: undo and redo (over a pending edit too),
// and save and reopen with the saved history held to the live one.

#include "sequence/DriverPlayer.h"

#include "editor/PaletteSync.h"
#include "shell/PaletteLibrary.h"

#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace ferno::editsequence::detail {

// File > Export > History, then the history taken into this document
// as saved (its pixels read back lazily) and into another with one
// record other (the same canvas, layers and frames): by File > Import >
// History, or as that document's saved history without the file's
// digest. This document's undoes through the live states; the other's
// is refused, with the import's message or the reopening's note, and
// changes nothing.
void Player::importHistory(const Step& s, const Reading& r)
{
    Editor& e = editor_;
    if (!options_.saveAndReopen || e.tools().transformTool.isActive() || e.tools().moveTool.isFloating()) return;
    std::vector<const char*> met = conditionsMet(s, r);
    std::erase_if(met, [](const char* c) { return std::string(c) == "allocations failing"; });
    const bool own = s.p[0] % 4 < 2;
    const bool imported = s.p[0] % 2 == 0;
    const std::size_t record = s.p[1] % foreignRecordNames.size();
    met.push_back(imported ? "imported" : "reopened without the file's digest");
    met.push_back(own ? "this document" : foreignRecordNames[record]);
    const fs::path exported = e.home.root / "exported.fernohist";
    const Artwork document = e.session->document().artwork().artwork;
    // The export records a stroke still waiting for its step first.
    const Mark exporting = mark();
    if (!guarded([&] { SavedHistory::exportHistory(e.history(), document, exported); })) return;
    followedIfAppended(exporting);
    if (fault_) return;
    const HistoryRestore::KeptSteps keptRun = HistoryRestore::keptSteps(e.history());
    const bool steps = !keptRun.entries.empty();
    if (steps) met.push_back("steps exported");

    Artwork target = document;
    if (!own) {
        ArtworkLayer& layer = target.layers[std::size_t(r.layer(s.p[2]))];
        switch (record) {
        case 0:
            layer.opacity = layer.opacity == 0.4 ? 0.6 : 0.4;
            break;
        case 1:
            layer.name += " 2";
            break;
        case 2:
            layer.blendMode = layer.blendMode == BlendMode::screen ? BlendMode::multiply : BlendMode::screen;
            break;
        case 3:
            layer.isVisible = !layer.isVisible;
            break;
        case 4:
            target.frames[std::size_t(r.frame(s.p[2]))].duration += 10;
            break;
        case 5: {
            Cycle label;
            label.name = "Other";
            label.frameRange = {0, 0};
            target.cycles.push_back(label);
            break;
        }
        case 6: {
            Slice slice;
            slice.name = "Other";
            slice.bounds = Rect {{0, 0}, {1, 1}};
            target.slices.mutableItems().push_back(slice);
            break;
        }
        default:
            if (target.palettes.empty() || target.palettes[0].colors.empty())
                target.backgroundColor = target.backgroundColor == std::vector<std::uint8_t> {1, 2, 3, 255}
                    ? std::vector<std::uint8_t> {3, 2, 1, 255}
                    : std::vector<std::uint8_t> {1, 2, 3, 255};
            else
                target.palettes[0].colors[0].r ^= 0x10;
            break;
        }
    }
    const fs::path file = e.home.root / (own ? "own.frn" : "other.frn");
    const fs::path saved = HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(file));
    std::error_code ignored;
    fs::remove(saved, ignored);
    if (!guarded([&] {
            writeFileAtomically(file, ArtworkFileCodec::standard().encode(target));
            if (imported) return;
            fs::create_directories(saved.parent_path());
            writeFileAtomically(saved, readFileBytes(exported));
        }))
        return;
    const std::string how = imported ? "imported" : "reopened as its saved history without the file's digest";
    const auto opened = reopen(file, own ? ", for Import History" : ", another document for Import History");
    if (!opened) return;
    HistoryManager& history = opened->historyManager();
    const Snapshot asOpened = snapshotOf(opened->shownArtwork());
    bool refused = false;
    if (imported) {
        if (history.entryCount() != 0) return fail(4, "opened for Import History with a saved history");
        try {
            opened->importHistory(exported);
        } catch (const HistoryFileError& error) {
            refused = true;
            if (own)
                return fail(4, std::string("this document's own history refused by Import History: ") + error.what());
            if (std::string(error.what()) != HistoryFileError::recordedOnOtherContent().what())
                return fail(4, std::string("another document's history refused with \"") + error.what() + "\"");
        } catch (const std::exception& error) {
            return fail(4, std::string("Import History threw ") + error.what());
        }
    } else {
        refused = history.leftOutSteps() == std::vector<std::string> {"the saved steps, recorded on another document"};
        if (own && refused)
            return fail(4, "this document's own history refused on reopening without the file's digest");
    }
    if (!own) {
        if (history.entryCount() != 0)
            return fail(4,
                "another document, with " + std::string(foreignRecordNames[record])
                    + " other, took this one's history (" + how + "): " + std::to_string(history.entryCount())
                    + " steps");
        if (steps && !refused) return fail(4, std::string("another document's history ") + how + " with no note");
        if (const std::string d = differs(snapshotOf(opened->shownArtwork()), asOpened); !d.empty())
            return fail(4, "another document's history refused (" + how + ") changed it: " + d);
        if (opened->isDirty())
            return fail(4, "another document's history refused (" + how + "), it has changes to save");
        tallied(s, met, steps, steps, false);
        return;
    }
    std::int64_t keptLive = keptRun.currentIndex;
    if (const auto count = std::int64_t(keptRun.entries.size()); count > limit())
        keptLive -= std::min(count - limit(), keptLive);
    if (history.currentIndex() != keptLive)
        return fail(4,
            "this document's history " + how + " holds " + std::to_string(history.currentIndex()) + " steps of the "
                + std::to_string(keptLive) + " kept");
    if (!undoesThroughLiveStates(*opened, index(), false, "this document's history " + how)) return;
    tallied(s, met, steps, false, false);
}

void Player::undoOrRedo(const Step& s, const Reading& r)
{
    if (editor_.tools().transformTool.isActive() || editor_.tools().moveTool.isFloating())
        return undoOrRedoOverPending(s, r);
    if (!guarded([&] { editor_.timeline->selectTraceCell(r.layer(s.p[0]), r.frame(s.p[1]), ModifierFlags {}); }))
        return;
    editor_.settle();
    if (editor_.tools().transformTool.isActive()) return;
    const std::vector<const char*> met = conditionsMet(s, r);
    const Snapshot before = snapshotOf(art());
    const std::int64_t from = index();
    const bool undo = s.kind == Kind::undo;
    if (!guarded([&] {
            if (undo)
                editor_.session->shell().undo();
            else
                editor_.session->shell().redo();
            editor_.settle();
        }))
        return;
    const std::int64_t to = index();
    tallied(s, met, to != from, false, false);
    if (to == from) {
        if (const std::string d = differs(snapshotOf(art()), before); !d.empty())
            fail(1, std::string(undo ? "undo" : "redo") + " went nowhere and changed the document: " + d);
        return;
    }
    if (const auto* want = stateAt(to)) {
        if (const std::string d = differs(snapshotOf(art()), **want, Held::acrossUndo); !d.empty())
            fail(1, std::string(undo ? "undo" : "redo") + " to step " + std::to_string(to) + ": " + d);
    } else {
        remember();
    }
}

// Undo or redo pressed over a pending Transform or Move: the history
// lands the edit as a step of its own first; undo then takes it back
// to the document before the lift, redo finds nothing to redo.
void Player::undoOrRedoOverPending(const Step& s, const Reading& r)
{
    Editor& e = editor_;
    const std::vector<const char*> met = conditionsMet(s, r);
    const std::int64_t from = index();
    const std::int64_t recordedTotal = e.history().actionsRecordedTotal();
    const Mark marked = mark();
    const bool undo = s.kind == Kind::undo;
    if (!guarded([&] {
            if (undo)
                e.session->shell().undo();
            else
                e.session->shell().redo();
            e.settle();
        }))
        return;
    const bool landing = e.history().actionsRecordedTotal() != recordedTotal;
    tallied(s, met, landing || index() != from, false, landing);
    if (e.tools().transformTool.isActive() || e.tools().moveTool.isFloating())
        return fail(8, std::string(undo ? "undo" : "redo") + " left the edit pending");
    if (!landing) {
        // Nothing to land (a piece not moved): an undo or redo as any.
        if (const auto* want = stateAt(index()); want && index() != from)
            if (const std::string d = differs(snapshotOf(art()), **want, Held::acrossUndo); !d.empty())
                fail(1, std::string(undo ? "undo" : "redo") + " over the pending edit: " + d);
        if (!stateAt(index())) remember();
        return;
    }
    // At the undo limit the landed step pushed the oldest one out (or
    // folded one into the step before it): every position moved down.
    const std::int64_t shift = std::max<std::int64_t>(0, from + 1 - limit());
    const std::int64_t want = (undo ? from : from + 1) - shift;
    if (index() != want)
        return fail(8,
            std::string(undo ? "undo" : "redo") + " over the pending edit went to step " + std::to_string(index())
                + ", not " + std::to_string(want));
    if (shift > 0) {
        // Pruning folded the landed step into the one before it: the undo
        // took both back, which the walk at the end holds.
        const auto& entries = e.history().entries();
        const bool folded = undo && std::size_t(index()) < entries.size()
            && std::ranges::find(marked.ids, entries[std::size_t(index())].id) != marked.ids.end();
        if (const auto* before = stateAt(from); undo && before && !folded)
            if (const std::string d = differs(snapshotOf(art()), **before, Held::acrossUndo); !d.empty())
                return fail(8, "undo over the pending edit: " + d);
        states_.assign(std::size_t(index()) + 1, std::nullopt);
        remember();
        return;
    }
    // The landed step is new; the steps it cut from the redo go.
    states_.resize(std::size_t(from) + 1);
    states_.resize(std::size_t(from) + 2);
    if (undo) {
        if (const auto* before = stateAt(from))
            if (const std::string d = differs(snapshotOf(art()), **before, Held::acrossUndo); !d.empty())
                fail(8, "undo over the pending edit: " + d);
    } else {
        remember();
    }
}

// Rules 3 and 4: saved with its history and opened again, the document
// is the live one, and its history undoes through the live states. A
// step's parameters may then damage the saved history (a bit flipped or
// a byte changed where they say) or give it to another document (the
// same layers and frames, one pixel other): reopened, the history comes
// back exactly, or is refused or cut where it is damaged, with its note,
// and what comes back still undoes through the live states.
void Player::saveAndReopen(const std::array<std::uint8_t, 4>* damage, bool goesOn)
{
    const fs::path file = editor_.home.root / "sequence.frn";
    const std::int64_t live = index();
    const Snapshot now = snapshotOf(art());
    // Every step the editor records is kept with the file, or passed
    // over when it changes nothing a kept step replays onto: none stops
    // the saved history.
    std::string notKept;
    for (const std::string& name : HistoryRestore::stepsNotKept(editor_.history()))
        notKept += (notKept.empty() ? "\"" : ", \"") + name + "\"";
    if (!notKept.empty() && !foldedWithoutMemory_) return fail(4, "not kept with the file: " + notKept);
    const HistoryRestore::KeptSteps keptRun = HistoryRestore::keptSteps(editor_.history());
    // The note names those and what a history read back from its file
    // left out before.
    std::string names;
    for (const std::string& name : keptRun.notKept) names += (names.empty() ? "\"" : ", \"") + name + "\"";
    std::int64_t keptLive = keptRun.currentIndex;
    std::int64_t cut = 0;
    // A limit lowered since the last step: the reopened history holds the
    // newest kept steps it holds that reach the position.
    if (const auto count = std::int64_t(keptRun.entries.size()); count > limit()) {
        cut = std::min(count - limit(), keptLive);
        keptLive -= cut;
        talliedTotal(&Tally::reopenedPastTheLimit);
    }
    if (!editor_.history().baseSnapshots().empty()) talliedTotal(&Tally::reopenedWithSnapshots);
    try {
        editor_.session->document().writeAs(file);
    } catch (const std::exception& e) {
        return fail(3, std::string("the save failed: ") + e.what());
    }
    const auto reopened = reopen(file, "");
    if (!reopened) return;
    const Snapshot opened = snapshotOf(reopened->shownArtwork());
    if (const std::string d = differs(filed(opened, options_.known), filed(now, options_.known)); !d.empty())
        return fail(3, "reopened: " + d);
    if (tallying && !now.slices.empty()) ++tallying->reopenedWithSlices;
    if (opened.counters != now.counters)
        return fail(3, "reopened with the name counters " + opened.counters + ", saved " + now.counters);
    HistoryManager& history = reopened->historyManager();
    const std::int64_t kept = history.currentIndex();
    if (kept != keptLive)
        return fail(4,
            "the reopened history holds " + std::to_string(kept) + " steps of the " + std::to_string(keptLive)
                + " kept of " + std::to_string(live));
    // Pruned as live, and the steps before those that came back; each
    // folded step as it was saved.
    const std::int64_t reopenedSteps
        = editor_.history().totalPrunedCount() + keptRun.from + cut + std::int64_t(history.entries().size());
    if (!prunedCountHolds(reopenedSteps, &history, "reopened: ")) return;
    for (std::size_t i = 0; i < history.entries().size() && cut + std::int64_t(i) < std::ssize(keptRun.entries); ++i) {
        const SerializableHistoryEntry& saved = keptRun.entries[std::size_t(cut) + i];
        if (history.entries()[i].folded != saved.folded || history.entries()[i].actionName != saved.actionName)
            return fail(4,
                "reopened, step " + std::to_string(i) + " is \"" + history.entries()[i].actionName + "\", saved \""
                    + saved.actionName + "\"");
    }
    // The note names what the live history could not keep, and only that.
    std::string noted;
    for (const std::string& name : history.leftOutSteps()) noted += (noted.empty() ? "\"" : ", \"") + name + "\"";
    if (noted != names) return fail(4, "the reopened history has a note: " + (noted.empty() ? "none" : noted));
    Walked walked;
    if (!undoesThroughLiveStates(*reopened, live, false, "reopened", false, &walked)) return;
    if (damage && (*damage)[0] % 4 != 0)
        reopenDamaged(file, now, live, keptLive, history.entryCount(), !keptRun.entries.empty(), *damage);
    // Read back as it was saved (none cut to a lowered limit, nor damaged),
    // the history is the one its file holds.
    const bool asSaved = cut == 0 && !(damage && (*damage)[0] % 4 != 0)
        && history.totalPrunedCount() == editor_.history().totalPrunedCount() + keptRun.from;
    if (!fault_ && goesOn) goOnInTheFile(file, walked, asSaved);
}

// The sequence goes on in the document read back from its file, as a
// person goes on after opening it again (its pixels lazy, as tiles; its
// history the saved one). Its states are the live ones at the positions
// its restored steps had (but for the selection, which the file does
// not hold): held to those, not to what the reopened document shows.
// Not with an edit pending, which the file does not hold.
void Player::goOnInTheFile(const fs::path& file, const Walked& walked, bool asSaved)
{
    if (editor_.tools().transformTool.isActive() || editor_.tools().moveTool.isFloating()) return;
    try {
        editor_.reopen(file);
    } catch (const std::exception& e) {
        return fail(3, std::string("the saved file did not open to go on: ") + e.what());
    }
    // The new tab's tools have their own colours: set here, they would
    // be steps of their own.
    editor_.settle();
    // The new tab shows the document's palette as a window's new tab does:
    // its own, or without one (and with colours) the palette of its colours.
    {
        const Artwork& shown = editor_.session->document().shownArtwork();
        const std::optional<Palette> chosen = editor_.session->palettes().manager().activePalette();
        const std::optional<Palette> own = activeArtworkPalette(shown);
        const bool shows = own ? chosen && chosen->id == own->id
                               : PaletteLibrary::uniqueArtworkColors(shown).empty()
                || (chosen && chosen->id == PaletteLibrary::documentPaletteID);
        if (!shows)
            return fail(6, "the reopened document's tab shows the palette " + (chosen ? chosen->name : "none")
                    + ", not " + (own ? own->name : "the palette of its colours"));
    }
    HistoryManager& history = editor_.history();
    const std::int64_t count = history.entryCount();
    if (std::int64_t(walked.livePositions.size()) != count)
        return fail(4, "the reopened file's history is not the one walked");
    std::vector<std::optional<Snapshot>> next(std::size_t(count) + 1);
    for (std::int64_t i = 0; i <= count; ++i) {
        // The state at i: after restored step i - 1, or before the first.
        const std::int64_t p = i == 0 ? walked.livePositions.empty() ? -1 : walked.livePositions[0]
                                      : walked.livePositions[std::size_t(i - 1)] + 1;
        const auto* want = p >= 0 ? stateAt(p) : nullptr;
        if (!want) continue;
        Snapshot state = **want;
        state.selection = unknownSelection;
        next[std::size_t(i)] = std::move(state);
    }
    // Where it stands, the document is the one saved (held to rule 3).
    const std::int64_t at = index();
    if (at < 0 || at > count) return fail(4, "the reopened file stands at step " + std::to_string(at));
    next[std::size_t(at)] = snapshotOf(art());
    next[std::size_t(at)]->selection = unknownSelection;
    states_ = std::move(next);
    reopenedInFile_ = true;
    talliedTotal(&Tally::reopenedAndEdited);
    if (asSaved) savedUnchangedLeavesHistory();
}

// Rule 4: saved with no step recorded since its history was read (a
// person opens the file and saves it unchanged), the document leaves the
// saved history file as it was, byte for byte and not written again,
// where the save leaves the artwork file's bytes as they were (a history
// carries the digest of the file's bytes, so other bytes, the same
// pictures written in another form, write it again): a history of an
// earlier version would be rewritten in this version's forms, which that
// version cannot read. Saved twice, for a first save that writes the
// file's pixels in the form the reopened document holds them.
void Player::savedUnchangedLeavesHistory()
{
    const auto store = std::dynamic_pointer_cast<HistoryDiskStore>(editor_.history().diskStore());
    const std::optional<fs::path> document = editor_.session->document().fileURL();
    if (!store || !document) return;
    const fs::path history = store->historyFilePath();
    const auto read = [](const fs::path& path, struct stat& st) -> std::optional<std::string> {
        if (::stat(path.c_str(), &st) != 0) return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (int save = 0; save < 2; ++save) {
        struct stat before {}, after {}, unused {};
        const std::optional<std::string> was = read(history, before);
        const std::optional<std::string> file = read(*document, unused);
        if (!was || !file) return;
        const auto steps = [&] {
            std::vector<Uuid> ids;
            for (const HistoryEntry& entry : editor_.history().entries()) ids.push_back(entry.id);
            return std::tuple(ids, index(), editor_.history().totalPrunedCount());
        };
        const auto stepsBefore = steps();
        try {
            editor_.session->document().writeAs(*document);
        } catch (const std::exception& e) {
            return fail(3, std::string("the unchanged document did not save: ") + e.what());
        }
        // The save landed an edit held outside the history: a step.
        if (steps() != stepsBefore) return;
        if (read(*document, unused) != file) continue;
        const std::optional<std::string> now = read(history, after);
        if (!now || after.st_ino != before.st_ino || *now != *was)
            return fail(4,
                std::string("saved with no step recorded since it was read, its file's bytes the same, the history "
                            "file was ")
                    + (!now ? "removed" : *now != *was ? "changed" : "written again"));
        talliedTotal(&Tally::cleanSavesHeld);
        return;
    }
}

std::shared_ptr<DocumentState> Player::reopen(const fs::path& file, const std::string& what)
{
    auto reopened = std::make_shared<DocumentState>(editor_.documentEnvironment());
    try {
        reopened->load(file);
    } catch (const std::exception& e) {
        fail(3, "the saved file did not open" + what + ": " + e.what());
        return nullptr;
    }
    editor_.scheduler.advance(0);
    return reopened;
}

// Each restored step is a step of the live history (its saved twin
// keeps the live step's id; steps passed over are not restored):
// undoing it gives what the live history had before that step, redoing
// it what it had after, structure, names and settings too. Of a damaged
// history a step may come back rebuilt under a damaged id: it is no
// live step to hold it to, and the steps beyond it are held all the same.
bool Player::undoesThroughLiveStates(DocumentState& reopened, std::int64_t live, bool damaged, const std::string& what,
    bool fromDamagedFile, Walked* walked)
{
    HistoryManager& history = reopened.historyManager();
    const std::int64_t kept = history.currentIndex();
    const std::int64_t restored = history.entryCount();
    // A step by the id its saved twin keeps: a restored step has an
    // entry id of its own (the document read back from its file).
    std::vector<Uuid> liveIds;
    const auto& liveTwins = editor_.history().serializablePayloads();
    for (std::size_t i = 0; i < editor_.history().entries().size(); ++i)
        liveIds.push_back(i < liveTwins.size() && liveTwins[i] ? liveTwins[i]->id : editor_.history().entries()[i].id);
    const auto idPosition = [&](std::int64_t restoredIndex) -> std::int64_t {
        const auto& twins = history.serializablePayloads();
        if (restoredIndex < 0 || std::size_t(restoredIndex) >= twins.size() || !twins[std::size_t(restoredIndex)])
            return -1;
        const auto found = std::find(liveIds.begin(), liveIds.end(), twins[std::size_t(restoredIndex)]->id);
        return found == liveIds.end() || found - liveIds.begin() >= live ? -1 : found - liveIds.begin();
    };
    // A damaged record rebuilt keeps the id its damaged bytes give: it is
    // the live step between its neighbours, beside the steps passed over
    // there (changing nothing the file holds, they are not restored).
    // The first restored step has no neighbour before it: the restored
    // steps end the live history, so it is the last live step before its
    // neighbour after it.
    const auto livePosition = [&](std::int64_t restoredIndex) -> std::int64_t {
        const std::int64_t p = idPosition(restoredIndex);
        if (p >= 0 || !fromDamagedFile) return p;
        const std::int64_t before = restoredIndex == 0 ? -1 : idPosition(restoredIndex - 1);
        const std::int64_t after = restoredIndex + 1 >= kept ? live : idPosition(restoredIndex + 1);
        if ((restoredIndex > 0 && before < 0) || after < 0) return -1;
        const auto& entries = editor_.history().entries();
        const auto& twins = editor_.history().serializablePayloads();
        std::int64_t between = -1;
        for (std::int64_t q = before + 1; q < after; ++q) {
            const std::size_t at = std::size_t(q);
            const auto* twin = at < twins.size() && twins[at] ? &*twins[at] : nullptr;
            if (HistoryRestore::keepingOf(&entries[at], twin) == HistoryRestore::Keeping::passedOver) continue;
            if (between >= 0 && restoredIndex > 0) return -1;
            between = q;
        }
        return between;
    };
    // The file holds no selection: the reopened history is held to the
    // live selections from where it first has the live one, walked back
    // to its start, on (each kept step then gives back the selection of
    // the live step).
    bool selectionFollows = false;
    bool idsInOrder = fromDamagedFile;
    const auto check = [&](std::int64_t livePos, const std::string& step) {
        if (const auto* want = stateAt(livePos)) {
            const Snapshot got = snapshotOf(reopened.shownArtwork());
            if (const std::string d = idsInOrder
                    ? differs(celIdsInOrder(filed(got, options_.known)), celIdsInOrder(filed(**want, options_.known)),
                        Held::acrossUndo)
                    : differs(filed(got, options_.known), filed(**want, options_.known), Held::acrossUndo);
                !d.empty())
                return fail(4, what + ", " + step + ": " + d), false;
            if (selectionFollows && got.selection != (*want)->selection)
                return fail(4,
                           what + ", " + step + ": selection: got " + got.selection + ", want " + (*want)->selection),
                       false;
        }
        return true;
    };
    const auto name = [&](std::int64_t p) {
        return p < 0 ? std::string("?") : editor_.history().entries()[std::size_t(p)].actionName;
    };
    for (std::int64_t k = kept - 1; k >= 0; --k) {
        const std::int64_t p = livePosition(k);
        if (p < 0 && !damaged)
            return fail(4, what + ": restored step " + std::to_string(k) + " is no step of the live history"), false;
        if (!guarded([&] { history.undo(); })) return false;
        if (p >= 0
            && !check(p,
                "undone " + std::to_string(kept - k) + " of " + std::to_string(kept) + " kept steps (\"" + name(p)
                    + "\")"))
            return false;
    }
    // A record rebuilt from a damaged file replays from a base snapshot,
    // which holds no selection, under the id its bytes give and with no
    // note (nothing is left out): the selection is held in undamaged
    // files only.
    if (kept > 0 && !fromDamagedFile)
        if (const std::int64_t p = livePosition(0); p >= 0)
            if (const auto* start = stateAt(p))
                selectionFollows = snapshotOf(reopened.shownArtwork()).selection == (*start)->selection;
    for (std::int64_t k = 0; k < kept; ++k) {
        const std::int64_t p = livePosition(k);
        if (!guarded([&] { history.redo(); })) return false;
        if (p >= 0
            && !check(p + 1,
                "redone to " + std::to_string(k + 1) + " of " + std::to_string(kept) + " kept steps (\"" + name(p)
                    + "\")"))
            return false;
    }
    if (tallying) countReopened(history, kept);
    if (!walked) return true;
    // The saved redo tail: each step redone gives the live state after
    // it, and undone back, the state before.
    const auto tailPosition = [&](std::int64_t restoredIndex) -> std::int64_t {
        const auto& twins = history.serializablePayloads();
        if (std::size_t(restoredIndex) >= twins.size() || !twins[std::size_t(restoredIndex)]) return -1;
        const auto found = std::find(liveIds.begin(), liveIds.end(), twins[std::size_t(restoredIndex)]->id);
        return found == liveIds.end() || found - liveIds.begin() < live ? -1 : found - liveIds.begin();
    };
    walked->livePositions.clear();
    for (std::int64_t k = 0; k < restored; ++k) {
        const std::int64_t p = k < kept ? livePosition(k) : tailPosition(k);
        if (p < 0)
            return fail(4, what + ": restored step " + std::to_string(k) + " is no step of the live history"), false;
        walked->livePositions.push_back(p);
    }
    for (std::int64_t k = kept; k < restored; ++k) {
        const std::int64_t p = walked->livePositions[std::size_t(k)];
        if (!guarded([&] { history.redo(); })) return false;
        if (!check(p + 1, "redone to " + std::to_string(k + 1) + " of the saved redo tail (\"" + name(p) + "\")"))
            return false;
    }
    for (std::int64_t k = restored - 1; k >= kept; --k) {
        const std::int64_t p = walked->livePositions[std::size_t(k)];
        if (!guarded([&] { history.undo(); })) return false;
        if (!check(p, "undone to " + std::to_string(k) + " of the saved redo tail (\"" + name(p) + "\")")) return false;
    }
    return true;
}

void Player::countReopened(const HistoryManager& history, std::int64_t walked)
{
    const auto& twins = history.serializablePayloads();
    for (std::size_t k = 0; k < twins.size() && std::int64_t(k) < walked; ++k) {
        if (!twins[k]) continue;
        const HistoryPayload& payload = twins[k]->payload;
        if (payload.celGrowth()) ++tallying->reopenedGrownCels;
        if (const auto* c = payload.get<HistoryPayload::FullBuffer>(); c && c->frameIndex)
            ++tallying->reopenedWholeCels;
        if (const auto* c = payload.get<HistoryPayload::Offset>(); c && c->frameIndex) ++tallying->reopenedOffsets;
    }
}

void Player::reopenDamaged(const fs::path& file, const Snapshot& now, std::int64_t live, std::int64_t keptLive,
    std::int64_t restoredCount, bool stepsSaved, const std::array<std::uint8_t, 4>& p)
{
    const fs::path saved = HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(file));
    std::error_code error;
    if (!fs::is_regular_file(saved, error)) return;
    const Bytes whole = readFileBytes(saved);
    if (whole.empty()) return;
    const int mode = p[0] % 4;
    fs::path opened = file;
    if (mode == 3) {
        // Another document with this one's layers and frames, its first
        // picture one pixel other, given this one's saved history.
        Artwork other = editor_.session->document().document().artwork;
        PixelBuffer* picture = nullptr;
        for (Frame& frame : other.frames)
            for (auto& [id, cel] : frame.traces)
                if (!picture && cel.image.width() > 0 && cel.image.height() > 0) picture = &cel.image;
        if (!picture) return;
        picture->writePixel(0, 0, PixelColor::fromPacked(picture->pixel(0, 0) ^ 0x01000000u));
        picture->advanceGeneration();
        opened = editor_.home.root / "other.frn";
        writeFileAtomically(opened, ArtworkFileCodec::standard().encode(other));
        writeFileAtomically(HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(opened)), whole);
    } else {
        Bytes damaged = whole;
        const std::size_t at = ((std::size_t(p[1]) << 8 | p[2]) * damaged.size()) >> 16;
        if (mode == 1)
            damaged[at] ^= std::uint8_t(1u << (p[3] % 8));
        else
            damaged[at] = damaged[at] == p[3] ? std::uint8_t(p[3] + 1) : p[3];
        writeFileAtomically(saved, damaged);
    }
    const std::string what = mode == 3 ? ", given to another document" : ", its saved history damaged";
    const auto reopened = reopen(opened, what);
    // The history file as saved again, for what follows.
    if (mode != 3) writeFileAtomically(saved, whole);
    if (!reopened) return;
    if (mode != 3)
        if (const std::string d
            = differs(filed(snapshotOf(reopened->shownArtwork()), options_.known), filed(now, options_.known));
            !d.empty())
            return fail(3, "reopened" + what + ": " + d);
    HistoryManager& history = reopened->historyManager();
    if (reopened->isDirty()) return fail(4, "reopened" + what + ", the document has changes to save");
    const bool noted = !history.leftOutSteps().empty();
    if (mode == 3) {
        // A saved history of no steps (only what it could not keep) has
        // nothing to refuse, and nothing to say of this other document.
        if ((stepsSaved && !noted) || history.entryCount() != 0)
            return fail(4,
                "reopened" + what + ", " + std::to_string(history.entryCount()) + " steps came back"
                    + (noted ? "" : " and no note says why"));
        if (tallying) ++tallying->foreignReopensRefused;
        return;
    }
    if (tallying) ++(noted ? tallying->damagedReopensNoted : tallying->damagedReopensWhole);
    if (!noted && (history.entryCount() != restoredCount || history.currentIndex() != keptLive))
        return fail(4,
            "reopened" + what + ", " + std::to_string(history.currentIndex()) + " of "
                + std::to_string(history.entryCount()) + " steps came back and no note says why");
    undoesThroughLiveStates(*reopened, live, noted, "reopened" + what, true);
}

} // namespace ferno::editsequence::detail
