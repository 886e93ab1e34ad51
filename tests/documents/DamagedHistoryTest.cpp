// A saved history goes back only onto the content it was recorded on, and
// only as it was written: one of another document is refused, a damaged
// one is refused, cut before the damage or rebuilt, each with its note, and
// what does come back replays exactly. Older files, which carry neither the
// content digest nor the checks, are read as they always were.

#include "RestoredHistorySupport.h"

#include "history/ArtworkDiff.h"
#include "history/HistoryByteIO.h"
#include "history/HistoryRestore.h"
#include "platform/compression/Lzfse.h"
#include "support/HostileHistory.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using namespace ferno;
using namespace ferno::doctest;

namespace {

// An earlier version's file: no content digest and no checks.
Bytes asEarlierVersion(const Bytes& file)
{
    return test::withHeaderJson(file, [](Json& header) {
        header.erase("check");
        header.erase("contentDigest");
    });
}

// A structural step as the commands record it: the change is made, then
// the step records both sides.
void structural(DocumentState& state, const std::string& name, const std::function<void(Artwork&)>& change)
{
    const Artwork before = state.shownArtwork();
    Artwork after = before;
    change(after);
    const auto payload = artworkdiff::payloadOf(before, after);
    ASSERT_TRUE(payload);
    FernoFileDocument document = state.artwork();
    document.artwork = after;
    state.clearSilentArtwork(std::move(document));
    DocumentState* s = &state;
    const auto replay = [s, json = payload->get<HistoryPayload::ArtworkChange>()->json](bool undo) {
        Artwork artwork = s->shownArtwork();
        if (!artworkdiff::apply(json, undo, artwork)) return;
        FernoFileDocument d = s->artwork();
        d.artwork = std::move(artwork);
        s->clearSilentArtwork(std::move(d));
    };
    state.historyManager().record(
        name, "plus", HistoryActionCategory::layerOperation, std::nullopt, *payload, [=] { replay(true); },
        [=] { replay(false); });
}

// The first row of the drawn layer, the frame count and the layer count:
// what each step of these histories changes.
std::string stateOf(const Artwork& artwork)
{
    std::string out
        = std::to_string(artwork.frames.size()) + " frames, " + std::to_string(artwork.layers.size()) + " layers:";
    for (int x = 0; x < 12; ++x) out += pixelAt(artwork, x) == dotColour ? " x" : " .";
    return out;
}

struct DamagedHistory : RestoredHistory {
    // The document at every position of the saved history, oldest first.
    std::vector<std::string> live;
    std::int64_t savedAt = 0;

    // Twelve dots, the last one undone; or a frame added after the first
    // dot and a layer after the second, ten dots in all.
    void saveHistory(bool withStructure = false)
    {
        // From the document as first written, with no history.
        writeBytes(path, ArtworkFileCodec::standard().encode(paintedArtwork()));
        fs::remove(historyFile());
        live.clear();
        auto first = env.makeState(false);
        first->load(path);
        env.scheduler.advance(DocumentState::loadGracePeriod);
        live.push_back(stateOf(first->shownArtwork()));
        for (int x = 0; x < (withStructure ? 10 : 12); ++x) {
            dot(*first, x);
            live.push_back(stateOf(first->shownArtwork()));
            if (withStructure && x == 0) {
                structural(*first, "New Frame", [](Artwork& a) { a.insertFrame(1, 100); });
                live.push_back(stateOf(first->shownArtwork()));
            }
            if (withStructure && x == 1) {
                structural(*first, "New Layer", [](Artwork& a) { a.addLayer("Layer 3"); });
                live.push_back(stateOf(first->shownArtwork()));
            }
        }
        first->historyManager().undo();
        savedAt = first->historyManager().currentIndex();
        first->write();
        ASSERT_FALSE(first->isDirty());
        ASSERT_EQ(first->historyManager().leftOutSteps(), std::vector<std::string> {});
        ASSERT_EQ(spilltest::decodeHistoryFile(historyFile()).entries.size(), live.size() - 1);
    }

    // What a reopening of the saved history gave: "" when it replays
    // exactly, else what went wrong. A history with a note may come back
    // cut: its steps are then a run of the saved ones, and replay as those.
    std::string replayOfReopened(bool& noted)
    {
        auto state = reopen();
        HistoryManager& history = state->historyManager();
        noted = !history.leftOutSteps().empty();
        const auto count = static_cast<std::int64_t>(live.size()) - 1;
        if (!noted && (history.entryCount() != count || history.currentIndex() != savedAt))
            return std::to_string(history.currentIndex()) + " of " + std::to_string(history.entryCount())
                + " steps came back without a note";
        // The restored position stands where the saved one did.
        const std::int64_t offset = savedAt - history.currentIndex();
        const std::int64_t top = history.entryCount();
        if (offset < 0 || top + offset > count) return "more steps came back than were saved";
        const auto at = [&](std::int64_t position) -> std::string {
            const std::string shown = stateOf(state->shownArtwork());
            const std::string want = live[std::size_t(position + offset)];
            return shown == want ? "" : "at " + std::to_string(position) + ": " + shown + ", not " + want;
        };
        if (std::string d = at(history.currentIndex()); !d.empty()) return "as opened " + d;
        while (history.canUndo()) {
            history.undo();
            if (std::string d = at(history.currentIndex()); !d.empty()) return "undone " + d;
        }
        while (history.canRedo()) {
            history.redo();
            if (std::string d = at(history.currentIndex()); !d.empty()) return "redone " + d;
        }
        if (state->historyManager().currentIndex() != top) return "redo stopped short";
        return "";
    }
};

// A copy of the document, its layers and frames the same and one pixel
// other, given the first one's saved history: by File > Import > History,
// refused with the reader's message, and nothing foreign is left at the
// quit; and as its own saved history, refused on opening with a note.
TEST_F(DamagedHistory, AnotherDocumentsHistoryIsRefusedWhicheverWayItComes)
{
    saveHistory();
    Artwork copy = ArtworkFileCodec::standard().decode(fileBytes(path));
    copy.setPixel(0, 20, 0, PixelColor::fromPacked(0x00FF00FFu));
    const fs::path copyPath = env.file("copy.frn");
    writeBytes(copyPath, ArtworkFileCodec::standard().encode(copy));
    const fs::path copyHistory = HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(copyPath));

    {
        auto state = std::make_shared<DocumentState>(env.environment(false));
        state->load(copyPath);
        env.scheduler.advance(DocumentState::loadGracePeriod);
        try {
            state->importHistory(historyFile());
            ADD_FAILURE() << "another document's history was imported";
        } catch (const HistoryFileError& error) {
            EXPECT_EQ(std::string(error.what()),
                "This history file was recorded on another document: its steps do not match what this document "
                "holds, so none were imported");
        }
        EXPECT_EQ(state->historyManager().entryCount(), 0);
        EXPECT_FALSE(state->isDirty());
        state->keepOrDropSavedHistory();
    }
    {
        auto state = std::make_shared<DocumentState>(env.environment(false));
        state->load(copyPath);
        EXPECT_EQ(state->historyManager().entryCount(), 0) << "the foreign steps outlived the quit";
    }

    // Saved for the copy's path without the file's digest (as a history
    // kept by a store that never read the file): the content tells.
    const auto saved = spilltest::decodeHistoryFile(historyFile());
    auto header = saved.header;
    header.documentDigest.reset();
    writeBytes(copyHistory, HistoryFileFormat::encode(header, saved.entries));
    auto state = std::make_shared<DocumentState>(env.environment(false));
    state->load(copyPath);
    EXPECT_EQ(state->historyManager().entryCount(), 0);
    EXPECT_EQ(state->historyManager().leftOutSteps(),
        std::vector<std::string> {"the saved steps, recorded on another document"});
    EXPECT_FALSE(state->isDirty());
    EXPECT_EQ(state->shownArtwork().pixel(state->shownArtwork().layers[0].id, 20, 0).packed(), 0x00FF00FFu);
}

// Single bits flipped all over a real saved history: each one replays
// exactly or says it was damaged, and what comes back replays exactly.
TEST_F(DamagedHistory, EverySingleBitFlipReplaysExactlyOrIsNoted)
{
    saveHistory();
    const Bytes whole = fileBytes(historyFile());
    const std::size_t bits = whole.size() * 8;
    int noted = 0;
    std::vector<std::string> wrong;
    for (std::size_t i = 0; i < 300; ++i) {
        const std::size_t bit = (i * 7919 + 13) % bits;
        Bytes damaged = whole;
        damaged[bit / 8] ^= std::uint8_t(1u << (bit % 8));
        writeBytes(historyFile(), damaged);
        bool withNote = false;
        if (std::string d = replayOfReopened(withNote); !d.empty())
            wrong.push_back("bit " + std::to_string(bit) + ": " + d);
        noted += withNote;
    }
    EXPECT_EQ(wrong, std::vector<std::string> {});
    EXPECT_GT(noted, 200);
}

// Damage of the header and of what a step names, by case: each is refused
// or cut with its note, never replayed into a picture that never was.
TEST_F(DamagedHistory, DamageOfThePositionOrOfWhatAStepNamesIsNoted)
{
    struct Case {
        const char* what;
        bool withStructure;
        std::function<Bytes(const Bytes&)> damage;
        std::vector<std::string> note;
    };
    const auto recoded = [](const Bytes& file, const std::function<void(SerializableHistoryEntry&)>& edit) {
        auto decoded = HistoryFileFormat::decode(file);
        for (auto& entry : decoded.entries) edit(entry);
        return HistoryFileFormat::encode(decoded.header, decoded.entries);
    };
    const auto orderRepeated = [](const char* part) {
        return [part](SerializableHistoryEntry& entry) {
            const auto* change = entry.payload.get<HistoryPayload::ArtworkChange>();
            if (!change) return;
            Json diff = parseJson(std::string(change->json.begin(), change->json.end()));
            if (!diff.contains(part) || !diff[part].contains("order")) return;
            Json& before = diff[part]["order"]["b"];
            before.push_back(before[0]);
            const std::string text = dumpJson(diff);
            entry.payload = HistoryPayload::ArtworkChange {std::vector<std::uint8_t>(text.begin(), text.end())};
        };
    };
    const auto naming = [](bool layer) {
        return [layer](SerializableHistoryEntry& entry) {
            const auto* box = entry.payload.get<HistoryPayload::BoundingBox>();
            if (!box || box->redo.boundsX != 4) return;
            auto named = *box;
            for (BoundingBoxDelta* d : {&named.undo, &named.redo}) (layer ? d->layerIndex : d->frameIndex) = 9999;
            entry.payload = named;
        };
    };
    const std::vector<std::string> unread {"the saved steps, which could not be read"};
    const std::vector<std::string> damaged {"a saved step that was damaged"};
    const std::vector<Case> cases = {
        {"the saved position 11 made 5", false,
            [](const Bytes& file) {
                return test::withHeaderJson(file, [](Json& header) {
                    EXPECT_EQ(header["currentIndex"], 11);
                    header["currentIndex"] = 5;
                });
            },
            unread},
        {"a frame order naming a frame twice", true,
            [&](const Bytes& f) { return recoded(f, orderRepeated("frames")); }, damaged},
        {"a layer order naming a layer twice", true,
            [&](const Bytes& f) { return recoded(f, orderRepeated("layers")); }, damaged},
        {"a step naming layer 9999", false, [&](const Bytes& f) { return recoded(f, naming(true)); }, damaged},
        {"a step naming frame 9999", false, [&](const Bytes& f) { return recoded(f, naming(false)); }, damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        saveHistory(c.withStructure);
        const Bytes saved = fileBytes(historyFile());
        writeBytes(historyFile(), c.damage(saved));
        bool noted = false;
        EXPECT_EQ(replayOfReopened(noted), "");
        auto state = reopen();
        EXPECT_EQ(state->historyManager().leftOutSteps(), c.note);
        EXPECT_LT(state->historyManager().entryCount(), std::int64_t(live.size()) - 1);
        EXPECT_FALSE(state->isDirty());
    }
}

// The model fixture of every record kind: layers of every sort (a group,
// effects and a mask, a reference, a tilemap, a mask, a text, a linked
// layer), a tileset, a palette, a label and a cycle, a slice, a cutout and
// an audio track.
Artwork everyRecordKind()
{
    std::ifstream in(std::string(FERNO_TEST_DATA_DIR) + "/model/every-record-kind.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return readJson<Artwork>(parseJson(text.str()));
}

std::string recordsOf(Artwork artwork)
{
    artwork.id = Uuid();
    return dumpJson(writeJson(artwork));
}

// Document A of every record kind, its first layer's opacity typed as 100
// and a frame's duration changed, saved with its history and exported;
// document B the same file with one difference. A's history, by File >
// Import > History and as B's saved history without the file's digest (a
// history kept by a store that never read the file), goes back into B only
// when the difference is view state: another document's undo would write
// A's settings into B. Refused, B is as it was, with the message or note.
struct ForeignRecords : RestoredHistory {
    double opacityBefore = 0;
    fs::path exported = env.file("a.fernohist");
    std::int64_t steps = 0;

    void recordA()
    {
        const Artwork start = everyRecordKind();
        opacityBefore = start.layers[0].opacity;
        writeBytes(path, ArtworkFileCodec::standard().encode(start));
        fs::remove(historyFile());
        auto a = env.makeState(false);
        a->load(path);
        env.scheduler.advance(DocumentState::loadGracePeriod);
        structural(*a, "Change Opacity", [](Artwork& art) { art.layers[0].opacity = 100.0 / 255; });
        structural(*a, "Frame Duration", [](Artwork& art) { art.frames[1].duration = 300; });
        a->write();
        ASSERT_FALSE(a->isDirty());
        SavedHistory::exportHistory(a->historyManager(), a->document().artwork, exported);
        steps = a->historyManager().entryCount();
        ASSERT_EQ(steps, 2);
    }
    // B: A's file with the difference, written beside it.
    fs::path writeB(const std::function<void(Artwork&)>& difference, const std::string& name)
    {
        Artwork b = ArtworkFileCodec::standard().decode(fileBytes(path));
        difference(b);
        const fs::path bPath = env.file(name + ".frn");
        writeBytes(bPath, ArtworkFileCodec::standard().encode(b));
        fs::remove(HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(bPath)));
        return bPath;
    }
    std::shared_ptr<DocumentState> open(const fs::path& file)
    {
        auto state = std::make_shared<DocumentState>(env.environment(false));
        state->load(file);
        env.scheduler.advance(DocumentState::loadGracePeriod);
        return state;
    }
    // Undone to the start, A's first layer is as A was; redone, as A left it.
    void undoesAsA(DocumentState& state)
    {
        HistoryManager& history = state.historyManager();
        ASSERT_EQ(history.entryCount(), steps);
        while (history.canUndo()) history.undo();
        EXPECT_EQ(state.shownArtwork().layers[0].opacity, opacityBefore);
        EXPECT_EQ(state.shownArtwork().frames[1].duration, everyRecordKind().frames[1].duration);
        while (history.canRedo()) history.redo();
        EXPECT_EQ(state.shownArtwork().layers[0].opacity, 100.0 / 255);
        EXPECT_EQ(state.shownArtwork().frames[1].duration, 300);
    }
};

TEST_F(ForeignRecords, AnotherDocumentsHistoryIsRefusedWhenOnlyARecordDiffers)
{
    recordA();
    const auto saved = spilltest::decodeHistoryFile(historyFile());
    struct Case {
        const char* what;
        std::function<void(Artwork&)> difference;
        bool refused = true;
    };
    const auto cel
        = [](Artwork& art, std::size_t layer) -> Trace& { return *art.frames[0].trace(art.layers[layer].id); };
    const std::vector<Case> cases = {
        {"a layer's opacity", [](Artwork& a) { a.layers[0].opacity = 102.0 / 255; }},
        {"a layer's blend mode", [](Artwork& a) { a.layers[0].blendMode = BlendMode::multiply; }},
        {"a layer's visibility", [](Artwork& a) { a.layers[0].isVisible = !a.layers[0].isVisible; }},
        {"a layer's name", [](Artwork& a) { a.layers[0].name = "Sky"; }},
        {"a layer's lock", [](Artwork& a) { a.layers[0].isLocked = !a.layers[0].isLocked; }},
        {"a layer's effect", [](Artwork& a) { a.layers[2].effects[0].isVisible = !a.layers[2].effects[0].isVisible; }},
        {"a cel's own effect",
            [](Artwork& a) {
                for (auto& [layer, c] : a.frames[0].traces)
                    if (c.effects && !c.effects->list().empty()) {
                        c.effects->mutableList()[0].isVisible = !c.effects->list()[0].isVisible;
                        return;
                    }
                ADD_FAILURE() << "no cel of its own effects";
            }},
        {"a layer's mask", [](Artwork& a) { a.layers[2].maskLayerID.reset(); }},
        {"a text", [](Artwork& a) { a.layers[6].text->letterSpacing += 1; }},
        {"a tile of the tileset",
            [](Artwork& a) {
                a.tilesets[0].tiles[1].writePixel(0, 0, PixelColor {18, 52, 86, 255});
            }},
        {"a tile cell", [&](Artwork& a) { (*cel(a, 4).tilemapGrid)[0] = (*cel(a, 4).tilemapGrid)[0] == 1 ? 3 : 1; }},
        {"a palette colour", [](Artwork& a) { a.palettes[0].colors[0].r ^= 0x10; }},
        {"a slice", [](Artwork& a) { a.slices.mutableItems()[0].name = "Knob"; }},
        {"a label", [](Artwork& a) { a.cycles[0].name = "Jump"; }},
        {"a cycle", [](Artwork& a) { a.cycles[1].repeatCount += 2; }},
        {"a frame's duration", [](Artwork& a) { a.frames[0].duration += 10; }},
        {"a cel's opacity", [&](Artwork& a) { cel(a, 0).opacity = 0.5; }},
        {"the background colour",
            [](Artwork& a) {
                a.backgroundColor = {9, 9, 9, 255};
            }},
        {"a cutout", [](Artwork& a) { a.cutouts[0].name = "Face"; }},
        {"an audio track", [](Artwork& a) { a.audioTracks[0].volume = 0.25f; }},
        // What is shown and picked, and what only names the next layer.
        {"nothing", [](Artwork&) {}, false},
        {"the active frame and layer",
            [](Artwork& a) {
                a.activeFrameIndex = 1;
                a.activeLayerIndex = 3;
            },
            false},
        {"a group folded", [](Artwork& a) { a.layers[1].isExpanded = !a.layers[1].isExpanded; }, false},
        {"an effect list folded", [](Artwork& a) { a.layers[2].isEffectsExpanded = !a.layers[2].isEffectsExpanded; },
            false},
        {"the drawing symmetry", [](Artwork& a) { a.symmetry.axisX += 3; }, false},
        {"the name counters", [](Artwork& a) { a.nextLayerNumber += 5; }, false},
        // A tile no cell names, as an undone stroke leaves it.
        {"a tile no cell shows",
            [](Artwork& a) {
                a.tilesets[0].tiles[2].writePixel(0, 0, PixelColor {1, 2, 3, 255});
            },
            false},
    };
    const std::string message = "This history file was recorded on another document: its steps do not match what "
                                "this document holds, so none were imported";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path b = writeB(c.difference, "b" + std::to_string(n++));
        {
            auto state = open(b);
            const std::string before = recordsOf(state->shownArtwork());
            if (c.refused) {
                try {
                    state->importHistory(exported);
                    ADD_FAILURE() << "imported";
                } catch (const HistoryFileError& error) {
                    EXPECT_EQ(std::string(error.what()), message);
                }
                EXPECT_EQ(state->historyManager().entryCount(), 0);
                EXPECT_EQ(recordsOf(state->shownArtwork()), before);
                EXPECT_FALSE(state->isDirty());
            } else {
                EXPECT_NO_THROW(state->importHistory(exported));
                undoesAsA(*state);
            }
        }
        {
            auto header = saved.header;
            header.documentDigest.reset();
            writeBytes(HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(b)),
                HistoryFileFormat::encode(header, saved.entries));
            const std::string asWritten = recordsOf(ArtworkFileCodec::standard().decode(fileBytes(b)));
            auto state = open(b);
            if (c.refused) {
                EXPECT_EQ(state->historyManager().entryCount(), 0);
                EXPECT_EQ(state->historyManager().leftOutSteps(),
                    std::vector<std::string> {"the saved steps, recorded on another document"});
                EXPECT_EQ(recordsOf(state->shownArtwork()), asWritten);
                EXPECT_FALSE(state->isDirty());
            } else {
                EXPECT_EQ(state->historyManager().leftOutSteps(), std::vector<std::string> {});
                undoesAsA(*state);
            }
        }
    }
}

// What a save draws anew (a text's picture) and what a read fills in (a
// cel that follows its layer's effects given a list of its own) leave the
// records as they were.
TEST(RecordsDigest, WhatASaveRedrawsOrAReadFillsInIsTheSameDocument)
{
    const Artwork art = everyRecordKind();
    const std::string digest = SavedHistory::recordsDigest(art);
    Artwork redrawn = art;
    ASSERT_TRUE(redrawn.layers[6].text);
    redrawn.layers[6].text->cachedRasterSnapshot = std::vector<std::uint8_t> {1, 2, 3};
    EXPECT_EQ(SavedHistory::recordsDigest(redrawn), digest);

    Artwork following = art;
    following.layers[0].effects = {LayerEffect::make(LayerEffectType::outline)};
    Artwork filledIn = following;
    filledIn.makeAllCelEffectsOverrides(0);
    ASSERT_TRUE(filledIn.frames[0].trace(filledIn.layers[0].id)->effects);
    EXPECT_EQ(SavedHistory::recordsDigest(filledIn), SavedHistory::recordsDigest(following));
    EXPECT_NE(SavedHistory::recordsDigest(following), digest);
}

// A history the version before this one wrote carries the pictures' digest
// alone: it still goes back into its own unchanged document, reopened and
// imported.
TEST_F(ForeignRecords, AHistoryWithThePicturesDigestAloneGoesBackIntoItsOwnDocument)
{
    recordA();
    const auto earlier = [](const Bytes& file) {
        auto decoded = HistoryFileFormat::decode(file);
        EXPECT_TRUE(decoded.header.contentDigest);
        decoded.header.recordsDigest.reset();
        return HistoryFileFormat::encode(decoded.header, decoded.entries);
    };
    writeBytes(historyFile(), earlier(fileBytes(historyFile())));
    writeBytes(exported, earlier(fileBytes(exported)));
    {
        auto state = open(path);
        EXPECT_EQ(state->historyManager().leftOutSteps(), std::vector<std::string> {});
        undoesAsA(*state);
    }
    fs::remove(historyFile());
    auto state = open(path);
    ASSERT_EQ(state->historyManager().entryCount(), 0);
    state->importHistory(exported);
    undoesAsA(*state);
}

// A history an earlier version wrote (no content digest, no checks) comes
// back as it always did.
TEST_F(DamagedHistory, AnEarlierVersionsHistoryComesBackAsBefore)
{
    saveHistory(true);
    writeBytes(historyFile(), asEarlierVersion(fileBytes(historyFile())));
    EXPECT_FALSE(spilltest::decodeHistoryFile(historyFile()).header.contentDigest);
    bool noted = true;
    EXPECT_EQ(replayOfReopened(noted), "");
    EXPECT_FALSE(noted);
}

} // namespace
