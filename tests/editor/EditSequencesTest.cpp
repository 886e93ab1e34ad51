// Seeded random sequences of editing steps, played through the editor's own
// tools and commands and held to the rules every edit keeps (see
// fuzz/sequence/EditSequence.h); a failing sequence is shrunk and printed
// as its list of steps. Below, the sequences of the faults found so far.

#include "sequence/DriverEditor.h"
#include "sequence/EditSequence.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

namespace ferno {
namespace {

namespace es = editsequence;

// The seeded run, in shards that CTest runs side by side.
constexpr int kShards = 16;
constexpr int kSequencesPerShard = 125;

class EditSequences : public ::testing::TestWithParam<int> { };

TEST_P(EditSequences, KeepEveryRule)
{
    const int shard = GetParam();
    // FERNO_EDIT_SEQUENCES_TALLY prints what the shard played and checked.
    es::Tally tally;
    es::Options options;
    options.tally = &tally;
    struct Printed {
        const es::Tally& tally;
        bool on;
        ~Printed()
        {
            if (on) std::printf("%s", es::describeTally(tally).c_str());
        }
    } printed {tally, std::getenv("FERNO_EDIT_SEQUENCES_TALLY") != nullptr};
    for (int i = 0; i < kSequencesPerShard; ++i) {
        const std::uint64_t seed = std::uint64_t(shard) * kSequencesPerShard + std::uint64_t(i);
        const es::Bytes input = es::randomSequence(seed, 30 + int(seed % 31));
        const auto found = es::play(input, options);
        if (!found) continue;
        // A survey of every failing seed, unshrunk, to sort faults by kind.
        if (std::getenv("FERNO_EDIT_SEQUENCES_SURVEY")) {
            ADD_FAILURE() << "seed " << seed << ": rule " << found->rule << ": " << found->message.substr(0, 160);
            continue;
        }
        const es::Bytes shortest = es::shrink(input, options);
        const auto fault = es::play(shortest, options);
        ADD_FAILURE() << "seed " << seed << ": "
                      << (fault ? es::describeFault(shortest, *fault, options)
                                : es::describeFault(input, *found, options));
        return;
    }
    // The slices panel's edits ran and changed the document, and the saves
    // and reopens held documents with slices to their rule.
    EXPECT_GT(tally.kinds["editSlice"].recorded, 0u);
    EXPECT_GT(tally.reopenedWithSlices, 0u);
    // Rule 8 held commands over a pending Transform and a pending Move, and
    // the other steps ran over a pending Transform too.
    EXPECT_GT(tally.kinds["panelCommandOverPending"].met["pending Transform"].played, 0u);
    EXPECT_GT(tally.kinds["panelCommandOverPending"].met["pending Move"].played, 0u);
    std::uint64_t overPending = 0;
    for (auto& [name, kind] : tally.kinds)
        if (name != "panelCommandOverPending") overPending += kind.met["pending Transform"].did;
    EXPECT_GT(overPending, 0u);
}

INSTANTIATE_TEST_SUITE_P(Seeded, EditSequences, ::testing::Range(0, kShards));

// One seed of the run, shrunk and printed, named by FERNO_EDIT_SEQUENCE_SEED
// (for a person reading a fault of the run).
TEST(EditSequences, OneSeedShrunk)
{
    const char* named = std::getenv("FERNO_EDIT_SEQUENCE_SEED");
    if (!named) GTEST_SKIP() << "FERNO_EDIT_SEQUENCE_SEED names no seed";
    const std::uint64_t seed = std::strtoull(named, nullptr, 10);
    es::Options options;
    const es::Bytes input = es::randomSequence(seed, 30 + int(seed % 31));
    if (!es::play(input, options)) return;
    const es::Bytes shortest = es::shrink(input, options);
    const auto fault = es::play(shortest, options);
    ADD_FAILURE() << "seed " << seed << ": " << (fault ? es::describeFault(shortest, *fault, options) : "not shrunk");
}

// The driver's tabs are set up as the window sets up a tab: a document
// without palettes, opened or read back from its file, shows the palette of
// its colours in front of the library, chosen (a tab left without it had a
// later step put it there, a palette the step never added).
TEST(EditSequences, TabsShowTheColoursOfADocumentWithoutPalettes)
{
    Artwork start = Artwork::make(4, 4);
    Trace cel;
    cel.image = PixelBuffer::filled(4, 4, PixelColor {200, 10, 10, 255}.packed());
    start.frames[0].traces.insert_or_assign(start.layers[0].id, std::move(cel));
    es::detail::Editor e(std::move(start));
    const auto showsItsColours = [&] {
        const PaletteManager& library = e.session->palettes().manager();
        return !library.palettes().empty() && library.palettes().front().id == PaletteManager::documentPaletteID
            && library.activePalette() && library.activePalette()->id == PaletteManager::documentPaletteID;
    };
    EXPECT_TRUE(showsItsColours());
    const std::filesystem::path file = e.home.root / "colours.frn";
    e.session->document().writeAs(file);
    e.reopen(file);
    e.settle();
    EXPECT_TRUE(showsItsColours());
}

// The shortest sequences of the faults the driver found, as it printed them.
struct FaultRow {
    std::string name;
    es::Bytes input;
    // The rule the sequence broke.
    int rule;
    // The switches of known faults it is played with: the steps of a kind
    // that still has open faults.
    es::KnownFaults known {};
};

es::Bytes bytes(std::vector<int> values)
{
    return es::Bytes(values.begin(), values.end());
}

// A step kind's byte by its name: the rows of kinds added later keep their
// meaning as more kinds are added.
int kind(const std::string& name)
{
    const int k = es::kindByte(name);
    EXPECT_GE(k, 0) << name;
    return k;
}

// Mended: each plays clean now.
std::vector<FaultRow> mendedRows()
{
    return {
        // Color Mode to Grayscale; the colour panel's foreground set to red;
        // Color Mode to RGBA; at the end, the undo of the RGBA step gave the
        // document its grey mode back, which turned the tool colours grey
        // with a step of their own: it cut away the steps to redo and undo
        // stood still. Nothing records while an undo or redo runs.
        {"undo of a colour mode after a colour pick in grey",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 51, 0, 0, 0, 0, 60, 1, 0, 0, 0, 51, 1, 0, 0, 0}), 1},
        // "A" typed at (0, 0) (Add Text Layer, Type text); undo: the typing
        // undone left the layer named "A", which the redo of Add Text Layer
        // did not give. The name the text gave now follows it back.
        {"undo of a typed text keeps the name the text gave its layer",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 55, 0, 0, 0, 0, 41, 0, 0, 0, 0}), 1},
        // "A" typed at (0, 0); a fill at (0, 0) on the text layer, refused
        // with the card that offers to convert it: the card took the
        // release, the press never ended, and every later write (the undo
        // of Add Text Layer at the end) went to a working copy the document
        // never got. The release under a card now ends the press.
        {"undo of a new text layer after a tool refused on it",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 55, 0, 0, 0, 0, 2, 0, 0, 0, 0}), 1},
        // group; hide layer 1 (the group); duplicate layer 0; show layer 1;
        // group: the second group took the duplicate out of the hidden
        // group's place to the top level, and the picture changed.
        {"a layer inside a group is wrapped in a group inside that group",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 22, 0, 0, 0, 0, 24, 1, 0, 0, 0, 19, 0, 0, 0, 0, 24, 1, 0, 0, 0, 22, 0, 0, 0,
                0}),
            5},
        // transform left pending by (-3, -3); turn 90: the turn did not
        // land the Transform first, whose later step undid to a picture
        // that never was. Every command frame now lands it.
        {"a turn over a pending transform", bytes({0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 36, 0, 0, 0, 0}), 1},
        // line from (0, 0) to (0, 0) with large allocations failing: the
        // memory error left the tool instead of a refusal. The canvas now
        // refuses the gesture whole.
        {"a stroke without memory for its picture", bytes({0, 0, 0, 0, 0, 0, 0, 0, 131, 0, 0, 0, 0}), 6},
        // select all; hide layer 0; saved and reopened: the kept Select
        // All undid to a document with the layer still hidden. Hiding is
        // passed over by the saved history, as every step that changes no
        // cel: each restored step is held to its live twin in what kept
        // steps replay (cels, layers and frames in order), visibility not.
        {"a saved history keeps a step past a hidden layer",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 11, 0, 0, 0, 0, 24, 0, 0, 0, 0}), 4},
        // move selected pixels by (-3, -3) on the first of two linked cels;
        // four quarter turns; undo; saved and reopened: a restored turn
        // gave the other linked cel the first one's place. A turn moves
        // each linked cel: no payload of one cel replays it.
        {"a turn of linked cels of their own places, saved and reopened",
            bytes({0, 0, 1, 0, 250, 0, 0, 0, 13, 0, 0, 0, 0, 37, 0, 0, 0, 0, 41, 0, 0, 0, 0}), 4},
        // the 2 x 2 square's left edge taken onto its right edge, unlocked
        // and locked, then applied: the piece was too thin to hold a pixel
        // and Apply recorded a step that deleted the lifted pixels.
        {"a transform edge taken onto the opposite edge",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 48, 3, 14, 0, 0, 48, 3, 14, 1, 0}), 6},
        // linked cels off the corner; undo; duplicate frame 0; Move Frames
        // by (-3, -3), saved and reopened: the kept step placed one linked
        // cel back and left the other where the move took it.
        // undo; rectangle selection (0, 0) to (0, 1); duplicate frame 0;
        // move selected pixels by (-3, -3): frame 1 is active, frame 0's
        // cel moved too. The driver ran the Move before the timeline's
        // selection followed the new active frame, which the window's
        // event loop does first; the driver now lets it.
        {"a move after a frame duplicate moves another frame's cel",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 41, 0, 0, 0, 0, 4, 0, 0, 0, 1, 28, 0, 0, 0, 0, 13, 0, 0, 0, 0}), 2},
        // select all; cut; move selected pixels by (-3, -3): the press
        // over no pixel dropped the selection and recorded nothing. It now
        // warns and keeps the selection.
        {"a move of an empty selection drops it without a step",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 11, 0, 0, 0, 0, 7, 0, 0, 0, 0, 13, 0, 0, 0, 0}), 6},
        // two vertical mirrors with large allocations failing: the driver
        // called the command itself, past the menu route's refusal of a
        // step without memory; it now goes by the route.
        {"a mirror without memory for its picture", bytes({124, 0, 0, 0, 0, 0, 0, 0, 167, 0, 0, 0, 0}), 6},
        // add frame at 0; pencil at (0, 0); undo: the stroke made the
        // frame's missing cel outside its step, and undo left it. The
        // stroke's step now says it made the cel, and its undo takes it
        // away (saved with the history too).
        {"a stroke's undo leaves the cel it made",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 27, 0, 0, 0, 0, 0, 0, 0, 0, 0, 41, 0, 0, 0, 0}), 1},
        // add frame at 0; eraser at (0, 0): an empty cel and no step.
        {"an eraser stroke makes a cel and records nothing",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 27, 0, 0, 0, 0, 1, 0, 0, 0, 0}), 6},
        // add frame at 0; move by (-3, -3) with no selection, on the new
        // frame where the layer has no cel; undo: the Move made the cel and
        // its step, whose undo left the cel. A layer with nothing on the
        // frame now has nothing to move: no cel, no step.
        {"a move of a layer on a frame where it has no cel, undone",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 27, 0, 0, 0, 0, 13, 0, 0, 0, 0, 41, 0, 0, 0, 0}), 1},
        // add frame at 0; the same move; saved and reopened: the kept Move
        // undid to a document with a cel on the new frame.
        {"a move of a layer on a frame where it has no cel, saved and reopened",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 27, 0, 0, 0, 0, 13, 0, 0, 0, 0}), 4},
        // two groups, the outer hidden, layers moved and deleted, then
        // Remove from Group: the layer left the hidden group and showed. It
        // now stays hidden.
        {"remove from a hidden group shows the layer",
            bytes({0, 0, 0, 168, 0, 0, 0, 0, 22, 0, 0, 0, 0, 22, 0, 0, 0, 0, 24, 110, 0, 0, 0, 20, 0, 0, 0, 0, 41, 0, 0,
                0, 0, 17, 0, 0, 0, 0, 41, 0, 0, 0, 0, 21, 232, 2, 0, 0, 20, 1, 0, 0, 0, 23, 0, 0, 0, 0}),
            5},
        // align centre across; grayscale; saved and reopened: the kept Align
        // undid onto the grey picture, where the live history gave the
        // picture before the conversion. The conversion is kept with the
        // saved history now, and its undo gives the pictures back.
        {"a colour-mode change in a saved history", bytes({0, 0, 0, 0, 0, 0, 0, 0, 52, 1, 0, 0, 0, 51, 0, 0, 0, 0}), 4},
        // select all; cut; indexed; paste into layer (colours off the
        // palette); RGBA; undo back: the undo into Indexed repainted the
        // pasted pixels from the palette, a change with no step.
        {"a paste into a layer in indexed mode",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 11, 0, 0, 0, 0, 7, 0, 0, 0, 0, 51, 158, 0, 0, 0, 10, 1, 0, 0, 0, 51, 1, 0, 0,
                0}),
            1},
        // flatten; group; delete layer 0; a rectangle selection; canvas
        // size 8 x 9, saved and reopened: the kept Canvas Size, with no cel
        // to resize, replayed the selection alone and undid to 8 x 9.
        {"a canvas size of no cels with a selection, saved and reopened",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 0, 22, 0, 0, 0, 0, 20, 0, 0, 0, 0, 4, 0, 0, 0, 1, 33, 0, 1, 0,
                0}),
            4},
        // select all; cut; indexed; RGBA; saved and reopened: undo of the
        // change to Indexed left the document Indexed. The steps around it
        // now find the cels they name by what the pictures hold.
        {"a change to and from indexed mode in a saved history",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 11, 0, 0, 0, 0, 7, 0, 0, 0, 0, 51, 158, 0, 0, 0, 10, 1, 0, 0, 0, 51, 1, 0, 0,
                0}),
            4},
        // pencil (the linked cels' picture grows in one frame, at another
        // place than the other's); link layer 1's frames 0 and 1; add layer
        // below; undo; canvas size 8 x 9; line; undo: the canvas change had
        // placed each linked cel on the canvas at its own place, two pictures
        // under one link, and the line's undo gave the other frame the
        // first one's. Linked cels apart now keep one picture and move.
        {"a stroke on linked cels after a canvas size undoes on one of them",
            bytes({0, 0, 1, 1, 111, 54, 1, 0, 0, 0, 0, 0, 0, 31, 1, 0, 1, 0, 18, 0, 0, 0, 0, 41, 0, 0, 0, 0, 33, 0, 1,
                0, 0, 3, 0, 0, 0, 1, 41, 0, 0, 0, 0}),
            1},
        // a transform edge taken far past the top-left corner (the piece
        // spreads off the canvas); select all; crop; undo; the bottom-left
        // corner taken past the top edge, applied: the piece landed above
        // the canvas over pixels of its own colour, and the driver took the
        // unchanged frame for a piece lost. It now reads the grown cel.
        {"a transform applied off the canvas over pixels of its own colour",
            bytes({1, 0, 0, 1, 170, 0, 1, 0, 48, 0, 0, 0, 0, 11, 0, 0, 0, 0, 35, 0, 0, 0, 0, 41, 0, 0, 0, 0, 48, 213,
                30, 0, 0}),
            6},
        // "AH" typed at (0, 0), then "A" typed into it at (0, 0) (the text
        // "AAH", the layer still named "AH"); at the end, the redo of the
        // second typing named the layer "AAH": a name the text gave was
        // taken to follow every later text. The steps now give back the
        // name the layer had with each text.
        {"a redo of an edit of a named text renames the layer",
            bytes({95, 0, 0, 0, 0, 0, 0, 0, 37, 0, 0, 0, 0, 41, 0, 0, 0, 0, 55, 0, 0, 1, 0, 55, 0, 0, 0, 0}), 1},
        // pencil (the linked cels' picture grows in one frame, at another
        // place than the other's); link layer 1's frames 0 and 1; add layer
        // below; undo; Canvas Scale to 16 x 16; line: the scale placed each
        // linked cel on the canvas before resampling it, two pictures under
        // one link, and the line, writing one of them, changed the other
        // with no step. A scale now resamples such a picture by itself.
        {"a canvas scale of linked cels at places of their own",
            bytes({0, 0, 1, 1, 111, 54, 1, 0, 0, 0, 0, 0, 0, 31, 1, 0, 1, 0, 18, 0, 0, 0, 0, 41, 0, 0, 0, 0, 61, 14, 14,
                0, 0, 3, 0, 0, 0, 1, 41, 0, 0, 0, 0}),
            6},
        // undo; a layer above; Convert to Tilemap of layer 0 with 4 x 5
        // tiles; at the end its undo left the tileset the conversion made.
        // No fault: undo of a conversion or a new tilemap layer keeps the
        // tileset and the tiles it added, which its redo's cells name; the
        // comparison of states across undo knows that one rule.
        {"undo of Convert to Tilemap keeps its tileset for the redo",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 41, 0, 0, 0, 0, 17, 0, 0, 0, 0, 59, 0, 138, 31, 0}), 1},
        // two mirrors; merge down; add layer below; Convert to Tilemap of
        // layer 0; undo; group: the tileset the undone conversion left is
        // in the state the group made, and no redo brings it back after an
        // undo past it. No fault: a tileset no layer draws from, as a tile
        // no cell names, may come and go across undo.
        {"a tileset left by an undone conversion, past a later step",
            bytes({0, 0, 0, 3, 0, 0, 0, 0, 39, 0, 0, 0, 0, 25, 0, 0, 0, 0, 18, 0, 0, 0, 0, 59, 0, 218, 23, 0, 41, 0, 0,
                0, 0, 22, 0, 0, 0, 0}),
            1},
        // Convert to Tilemap of layer 0 of an 8 x 9 canvas with 4 x 5
        // tiles: the rows below the last whole tile were dropped from the
        // picture. The conversion now refuses such a drawing, with a reason.
        {"Convert to Tilemap of a drawing past the last whole tiles",
            bytes({0, 1, 1, 0, 0, 0, 0, 137, 59, 0, 50, 99, 0}), 5},
        // an Outline on layer 0; layers deleted, duplicated, added, merged
        // down and grouped; Convert to Tilemap of layer 0 with 5 x 4 tiles:
        // the outline was gone, a tilemap being drawn from its cells with
        // no effect. Its effects now work on what its cells show.
        {"Convert to Tilemap of a layer with an effect",
            bytes({0, 0, 0, 67, 0, 0, 0, 83, 49, 0, 0, 0, 0, 20, 1, 0, 0, 0, 19, 98, 0, 0, 0, 19, 1, 0, 0, 0, 17, 0, 0,
                0, 0, 25, 0, 0, 0, 0, 22, 0, 0, 0, 0, 59, 0, 63, 74, 0}),
            5},
        {"a saved move of linked cels puts back only one of them",
            bytes({0, 0, 1, 0, 206, 0, 0, 0, 41, 0, 0, 0, 0, 28, 0, 0, 0, 0, 13, 0, 0, 0, 0}), 4},
        // five layers, cels off the corner; layers deleted, added and merged
        // down; an Outline on the bottom layer, whose cel stops short of the
        // canvas's right edge; the canvas grown by 1 x 1 and shrunk back: the
        // outline right of the cel's edge, cut before, showed once the cel
        // covered the canvas. Effects now draw past a cel's edge as far as
        // they reach inside the canvas.
        {"an effect cut at the edge of a cel short of the canvas",
            bytes({0, 0, 0, 69, 127, 0, 93, 0, 20, 0, 0, 0, 0, 17, 0, 0, 0, 0, 25, 2, 0, 0, 0, 25, 11, 0, 0, 0, 46, 0,
                0, 0, 0, 20, 1, 0, 0, 0, 49, 0, 0, 0, 0, 34, 0, 0, 0, 0}),
            5},
        // indexed; RGBA; duplicate frame 0; saved and reopened: the redo of
        // the duplicate left its cel out, the picture it names by the cel it
        // copied holding there the index list the change to RGBA had taken
        // away: the saved change to RGBA, which keeps the pixels, had been
        // taken for one that changes no picture. A picture given another
        // index list now counts as changed.
        {"a frame duplicated after a change to and from indexed mode in a saved history",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 51, 2, 0, 0, 0, 51, 1, 0, 0, 0, 28, 0, 0, 0, 0}), 4},
        // indexed; a fill of the selection; duplicate frame 0; saved and
        // reopened: the redo of the duplicate left its cel out. The fill's
        // cel had no index list live; the reopened one had the list the
        // file gave it, and the picture the duplicate names by the cel it
        // copied was not found there. A cel holding the same pixels now
        // holds the picture named, under whatever index list.
        {"a frame duplicated after a fill in indexed mode in a saved history",
            bytes({0, 0, 0, 1, 0, 0, 0, 0, 51, 34, 0, 0, 0, 40, 0, 0, 0, 0, 6, 0, 0, 0, 0, 28, 0, 0, 0, 0}), 4},
        // indexed; canvas size 34 x 14; a pencil line; a transform applied;
        // duplicate frame 0; saved and reopened: the redo of the duplicate
        // left its cel out (the reopened cel without the index list the
        // live one had).
        {"a frame duplicated after a stroke and a transform in indexed mode in a saved history",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 51, 58, 0, 0, 0, 33, 59, 23, 69, 0, 0, 0, 66, 200, 48, 14, 62, 0, 0, 0, 28,
                0, 0, 0, 0}),
            4},
        // flatten; indexed; mirror vertically; a pending transform, then the
        // Layers panel's duplicate of the layer; saved and reopened: the
        // redo of the duplicate left the layer out (the reopened cel under
        // another index list than the live one).
        {"a layer duplicated after a mirror in indexed mode in a saved history",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 0, 51, 158, 0, 0, 0, 38, 0, 0, 0, 0, 46, 8, 0, 0, 0}), 4},
        // a layer above, grouped; a pencil line, a Transform moved and
        // cancelled (the cel reaches past the canvas's corner); an Outline;
        // the canvas grown by 1 x 1 and shrunk back. No fault: the shrink
        // cuts the pixels past the canvas, as Canvas Size does, and the
        // outline drawn from them goes with them; the picture is held only
        // where no effect draws from pixels a shrink cuts.
        {"an effect across a canvas grown and shrunk back",
            bytes({148, 0, 0, 1, 0, 0, 0, 0, 17, 0, 0, 0, 0, 22, 0, 0, 0, 0, 40, 1, 0, 0, 0, 0, 0, 0, 92, 110, 15, 0, 0,
                0, 0, 49, 1, 0, 0, 0, 34, 0, 0, 0, 0}),
            5},
        // indexed, with large allocations failing, in a document without a
        // palette: the conversion gave the document its palette before it
        // made the pictures, and the memory error left the palette there, a
        // change with no step. The palette now goes in with the pictures.
        {"a change to indexed mode without memory", bytes({153, 149, 0, 0, 0, 0, 0, 0, 179, 170, 0, 0, 0}), 7},
        // an Outline on the text layer; Rasterize Effects of it: a text
        // layer draws its text and holds no cel, so the list was emptied and
        // the outline baked nowhere. The command now refuses a text layer.
        {"Rasterize Effects of a text layer", bytes({0, 0, 0, 0, 0, 0, 0, 79, 49, 1, 0, 0, 0, 57, 1, 0, 0, 0}), 5},
        // No fault: a pencil dot on the tilemap layer of an 8 x 15 canvas
        // (3 x 5 tiles); four quarter turns: the first turns the canvas, whole
        // tiles tall, and the next three are refused, as the turned canvas
        // is not whole tiles tall. The driver holds the picture only when all
        // four ran.
        // group; duplicate the group; a pencil dot on the tilemap layer's
        // copy. The copy of a group gave its tilemap layer cels without a
        // grid (a copy that showed none of the cells), and the stroke's undo
        // left the grid it made. A group's copy now keeps its tilemap cells,
        // as a single layer's copy does.
        {"a stroke on the tilemap layer of a copied group, undone",
            bytes({1, 0, 0, 0, 0, 0, 0, 178, 40, 1, 0, 0, 0, 22, 0, 0, 0, 0, 19, 26, 0, 0, 0, 0, 0, 0, 0, 0}), 1},
        {"four quarter turns of which only the first can run",
            bytes({0, 245, 0, 0, 0, 0, 0, 219, 42, 1, 0, 0, 0, 3, 0, 0, 0, 0, 37, 0, 0, 0, 0}), 5},
        // delete frame 0; Add Slice; Select All; saved and reopened: the
        // Add Slice step was not kept with the file, and the undo and redo
        // of the kept Select All gave back the slices it had seen: none.
        // A step that changes the slices, which the file keeps, is kept.
        {"a slice added before a kept step, saved, reopened, undone and redone",
            bytes({0, 0, 1, 0, 0, 0, 0, 0, 29, 0, 0, 0, 0, 73, 0, 0, 0, 0, 11, 0, 0, 0, 0}), 4},
        // No fault: a turn, a cut, a line and a mirror; the bottom edge
        // dragged down and the top-right corner up (the cel reaches 12 rows
        // above the canvas, a column of the line's colour there); select
        // all; the top edge dragged up by 12: the two selected pixels land
        // in the rows above the canvas, over pixels of their own colour.
        // The driver took the unchanged frame for a piece lost; it now looks
        // for the layer's pixels in the piece's box off the canvas.
        {"a transform applied above the canvas onto a cel that reaches there",
            bytes({79, 0, 0, 0, 0, 0, 0, 0, 36, 0, 0, 0, 0, 7, 0, 0, 0, 0, 3, 0, 0, 74, 41, 38, 0, 0, 0, 0, 48, 174, 0,
                92, 0, 11, 0, 0, 0, 0, 48, 226, 31, 0, 0, 11, 0, 0, 0, 0, 48, 1, 0, 0, 0}),
            6},
        // linked cels, one moved off the corner by a Transform; Convert to
        // Tilemap; Clear of the other cel, then undo: the conversion cut
        // each linked cel where it showed, two grids under one link, and the
        // Clear's undo gave the other frame the first one's cells. Linked
        // cels of another place than the first now leave the link.
        {"a clear of a linked tilemap cel converted at another place than its partner, undone",
            bytes({56, 80, 1, 24, 0, 0, 0, 31, 25, 1, 0, 0, 0, 28, 0, 0, 0, 0, 41, 0, 0, 0, 0, 21, 0, 0, 0, 0, 20, 0, 0,
                0, 0, 42, 0, 0, 0, 0, 22, 0, 0, 0, 0, 22, 0, 0, 0, 0, 21, 0, 1, 0, 0, 40, 1, 0, 0, 0, 3, 91, 0, 0, 0,
                21, 1, 127, 0, 0, 36, 200, 0, 0, 0, 16, 0, 0, 0, 0, 31, 152, 1, 0, 0, 21, 0, 202, 0, 0, 3, 0, 0, 0, 0,
                41, 1, 0, 0, 0, 22, 0, 0, 0, 0, 59, 1, 19, 3, 0, 46, 0, 0, 0, 0, 18, 0, 0, 0, 0, 41, 0, 0, 0, 0, 41, 0,
                0, 0, 0, 5, 0, 0, 0, 0}),
            1},
        // flatten; a reference layer; crops, Canvas Scales to 32 x 2 and
        // 40 x 2 and a turn; the reference layer deleted; saved and
        // reopened: none of the 16 kept steps came back. The reader held
        // each step to what the document as saved could hold, and the
        // steps held the larger pictures of the states before.
        // a Transform left pending; a rectangle selection with large
        // allocations failing: choosing the tool landed the Transform outside
        // the canvas's own refusal, and the memory error went past the
        // command. The driver chooses the tool as the toolbar does, whose
        // call ends at the program's last stop; the document is left as it was.
        {"a tool chosen over a pending Transform with memory running out",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 132, 0, 0, 0, 0}), 6},
        {"a saved history of steps larger than the document they end on",
            bytes({0, 0, 1, 1, 0, 0, 0, 0, 26, 0, 0, 0, 0, 3, 0, 0, 0, 0, 56, 0, 0, 0, 0, 4, 0, 0, 0, 1, 35, 0, 0, 0, 0,
                61, 30, 0, 0, 0, 18, 0, 0, 0, 0, 4, 56, 0, 57, 0, 35, 0, 0, 0, 0, 21, 0, 1, 0, 0, 17, 0, 0, 0, 0, 61,
                85, 0, 0, 0, 36, 0, 0, 0, 0, 17, 0, 0, 0, 0, 17, 0, 0, 0, 0, 20, 0, 0, 0, 0}),
            4},
        // An undo limit of 5 with pruning; Duplicate Layer at the limit with
        // allocations failing: the fold of two steps ran out of memory after
        // it had moved their actions, and the layer stayed with no step. The
        // fold now allocates first; short of memory the history stays a step
        // over its limit.
        {"a step at the undo limit whose pruning runs out of memory",
            bytes({0, 0, 95, 0, 0, 0, 0, 86, 74, 0, 0, 1, 0, 2, 0, 0, 0, 0, 33, 0, 0, 0, 0, 26, 0, 0, 0, 0, 13, 0, 0, 0,
                0, 33, 0, 0, 0, 0, 29, 0, 0, 0, 0, 44, 0, 0, 0, 0, 14, 0, 0, 0, 0, 66, 0, 0, 0, 0, 18, 0, 0, 0, 0, 36,
                0, 0, 0, 0, 29, 0, 0, 0, 0, 49, 0, 0, 0, 0, 2, 0, 0, 0, 0, 46, 0, 0, 0, 0, 13, 0, 0, 0, 0, 147, 0, 0, 0,
                0}),
            7},
        // The same limit; a fold that found no payload while memory ran out
        // leaves its pair out of the saved history: reopened, the note names
        // it, as the live history does.
        {"a fold short of memory, saved and reopened with its note",
            bytes({0, 0, 0, 72, 0, 0, 0, 0, 2, 0, 0, 0, 0, 18, 0, 0, 0, 0, 36, 0, 0, 0, 0, 47, 0, 0, 0, 0, 74, 0, 0, 1,
                0, 17, 0, 0, 0, 0, 34, 0, 0, 0, 0, 173, 0, 0, 0, 0}),
            4},
        // Base snapshots every 5 steps; the Delete Layer record damaged:
        // rebuilt from the snapshot through a Fill that made a cel, which a
        // replay makes with an id of its own.
        {"a damaged step rebuilt from a base snapshot through a step that made a cel",
            bytes({0, 0, 0, 143, 0, 0, 0, 76, 6, 0, 0, 0, 0, 18, 0, 0, 0, 0, 13, 0, 0, 0, 0, 18, 0, 0, 0, 0, 49, 0, 0,
                0, 0, 74, 0, 100, 0, 0, 28, 0, 0, 0, 0, 46, 30, 0, 20, 0, 2, 0, 0, 0, 0, 20, 0, 0, 0, 0, 43, 1, 237, 0,
                0}),
            4},
        // a pencil dot on the tilemap layer; the layer moved by (-3, -3);
        // the canvas grown by 2 x 2 and shrunk back: the tilemap jumped back
        // to the canvas's corner and the move was lost. A change of the
        // canvas now keeps a tilemap cel's place, as it keeps any cel's.
        {"a moved tilemap across a canvas grown and shrunk back",
            bytes({0, 0, 0, 0, 0, 0, 0, 128, 40, 1, 0, 0, 0, 0, 0, 0, 0, 0, 13, 0, 0, 0, 0, 34, 1, 1, 0, 0}), 5},
        // a line on the tilemap layer; an Outline on it; Rasterize Effects
        // of it: the list was emptied and the outline baked into a picture
        // the tilemap does not draw. The command now refuses a tilemap.
        {"Rasterize Effects of a tilemap layer",
            bytes({0, 0, 0, 0, 0, 0, 0, 128, 40, 1, 0, 0, 0, 3, 0, 0, 0, 0, 49, 1, 0, 0, 0, 57, 1, 0, 0, 0}), 5},
        // a layer added below; a pencil line; the top row copied and pasted
        // in place; the canvas cropped to 3 x 1; Convert to Tilemap of layer
        // 1 with 5 x 5 tiles: the canvas holds no whole tile, the grid has
        // one, and the drawing was dropped. It is now cut from that tile.
        {"Convert to Tilemap on a canvas smaller than one tile",
            bytes({1, 0, 0, 0, 0, 0, 0, 1, 46, 0, 0, 0, 0, 0, 170, 0, 20, 0, 4, 0, 0, 110, 0, 8, 0, 0, 0, 0, 10, 0, 0,
                0, 0, 35, 0, 0, 0, 0, 59, 1, 111, 115, 0}),
            5},
        // No fault: layers whose cels hang past the canvas's edge (transparent
        // there); a Blur on one; the canvas grown by 1 x 1 and shrunk back: the
        // shrink cuts the transparent pixels past the canvas, and the blur,
        // which averages them and extends the picture's edge past the last
        // one, draws its edge otherwise. The picture is held only where no
        // blur or mirror reaches a pixel past the canvas, opaque or not.
        {"a blur over transparent pixels past the canvas, grown and shrunk back",
            bytes({0, 0, 1, 29, 7, 0, 89, 24, 20, 0, 0, 0, 0, 49, 1, 76, 0, 0, 34, 0, 0, 0, 0}), 5},
        // Replace Color with large allocations failing: the colour was
        // replaced, then the step's record ran out of memory, and the panel's
        // call ended at the program's last stop with the picture recoloured
        // and no step. A command's frame left by a failure now gives the
        // document back as it found it, whichever route ran it.
        {"Replace Color without memory for its step", bytes({0, 0, 0, 1, 0, 0, 0, 0, 182, 0, 1, 0, 0}), 7},
        // No fault: a transform's top-left corner dragged past the canvas and
        // applied with the third allocation of the step failing: the apply
        // took two, and the third failed in the driver's own undo of the
        // step, which was refused with the document kept, as it should be.
        // The driver now holds the step's undo and redo with memory back.
        {"a transform edge applied past the canvas with a later allocation failing",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 176, 0, 0, 0, 130}), 1},
        // two frames; Move Frame 0 to the end (it is then selected and
        // active); Add Frame at 0: the new frame was active, the moved one
        // still selected, and the toolbar's Delete Frame deleted the moved
        // frame. A frame added or duplicated now stands alone for the
        // timeline's frame selection.
        {"a frame added after a frame move leaves the moved one selected",
            bytes({0, 0, 1, 0, 0, 0, 0, 0, 30, 0, 2, 0, 0, 27, 0, 0, 0, 0}), 2},
        // A new tilemap layer of 4 x 4 tiles; a fill on it; a move of the
        // layer by (-3, -3); the canvas grown by 1 x 4 and shrunk back: the
        // tilemap jumped back to its place and the move was lost.
        {"a canvas change of a moved tilemap layer",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 58, 0, 142, 78, 0, 2, 0, 0, 0, 0, 13, 0, 0, 0, 0, 34, 0, 123, 0, 0}), 5},
        // group; the Layers panel's Flatten Group; at the end, the redo of
        // the flatten gave its cel another id than the flatten had: the redo
        // merged again into new cels. It now gives back the cels it made.
        {"a redo of Flatten Group gives its cels the ids they had",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 22, 0, 0, 0, 0, kind("flattenGroup"), 0, 0, 0, 0}), 1},
        // Paste of the merged picture; duplicate frame 0; a layer below,
        // undone; group; Flatten Group; at the end, the redo of the flatten
        // (another frame active) merged again and gave the active frame a
        // cel where the step had made none, and the step's frame none.
        {"a redo of Flatten Group with another frame active",
            bytes({0, 0, 0, 0, 0, 0, 0, 214, kind("copyMergedPasted"), 0, 0, 0, 0, 42, 62, 0, 0, 0, 28, 0, 0, 0, 0, 18,
                0, 0, 0, 0, 41, 0, 0, 0, 0, 22, 0, 0, 0, 0, kind("flattenGroup"), 0, 0, 0, 0}),
            1},
        // "HI" on a text layer, the layer moved onto itself and hidden;
        // Flatten Text Layer; at the end, its redo gave the cel another id.
        {"a redo of Flatten Text gives its cel the id it had",
            bytes({0, 0, 0, 0, 0, 0, 0, 95, 21, 0, 0, 0, 0, 24, 0, 0, 0, 0, kind("flattenTextLayer"), 0, 0, 0, 0}), 1},
        // Add Mask of layer 0; delete of the mask layer; at the end, its undo
        // gave the mask back without the owner's link to it.
        {"undo of a delete of a mask layer links its owner again",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("layerMask"), 0, 0, 0, 0, 20, 1, 0, 0, 0}), 1},
        // No fault: Auto-Link of layer 0 of two frames; a line on frame 0:
        // the later frame's shared copy took the stroke. The driver now
        // counts an auto-linked cel's copies with the active cel.
        {"a stroke on an auto-linked cel reaches its copies",
            bytes({0, 0, 1, 0, 0, 0, 0, 0, kind("autoLink"), 0, 0, 0, 0, 3, 0, 0, 0, 0}), 2},
        // No fault: Auto-Link of layer 0 of two frames; Add Frame at 1 (a
        // copy of the copy in frame 1); a fill on it: the source in frame 0
        // took it. The driver follows copies of copies to their source.
        {"a fill on a copy of an auto-linked copy reaches the source",
            bytes({0, 0, 1, 0, 0, 0, 0, 0, kind("autoLink"), 0, 0, 0, 0, 27, 1, 0, 0, 0, 2, 0, 0, 0, 0}), 2},
        // Canvas Size 10 x 17; a polygon of three corners closed by Return;
        // Canvas Size 8 x 8; two undos: the undo of the closed polygon gave
        // the selection before its first corner, while the history stood
        // after the corners' steps, whose redo gave their outline. The close
        // now undoes to the outline the corners left.
        {"undo of a closed polygon selection goes back to its corners",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 33, 2, 179, 0, 0, kind("polygonSelect"), 209, 0, 0, 31, 33, 0, 0, 0, 0, 41,
                0, 0, 0, 0, 41, 0, 0, 0, 0}),
            1},
        // A mask, layers added and deleted, "A" typed on a new text layer, an
        // Outline on it, Flatten Text: the flattened cel had no effect list
        // of its own beside the layer's, which the reader gives every cel,
        // and the document reopened other than it was saved. The flattened
        // cel now holds the layer's effects.
        {"Flatten Text of a text with an effect, saved and reopened",
            bytes({0, 0, 0, 1, 0, 0, 0, 95, 17, 0, 0, 0, 0, kind("layerMask"), 0, 0, 0, 0, 17, 0, 0, 0, 0, 17, 0, 0, 0,
                0, 20, 244, 0, 0, 0, 42, 236, 0, 0, 0, 55, 0, 0, 0, 0, kind("copyMergedPasted"), 0, 0, 0, 0, 49, 83, 0,
                0, 0, kind("flattenTextLayer"), 0, 0, 0, 0}),
            3},
        // New Group over the only layer; the Transform box's right edge
        // taken 8 pixels left, past the left one: the Transform works on the
        // layer inside the group, and the timeline, following the cel it
        // went to on the next turn, landed the piece half way through the
        // drag. The timeline's follow now lands nothing.
        {"a Transform begun on a group stays pending through its drag",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("group"), 0, 0, 0, 0, kind("transformEdgeDragged"), 188, 104, 0, 0}),
            6},
        // Frames 1 and 2 of layer 0 linked; Delete Frame 4; Auto-Link of
        // layer 0 from frame 2; Merge Down; Cut of the whole cel: the source
        // of the auto-link kept its link to frame 1, the merge took it out
        // of that link into its copy's group with another picture, and the
        // Clear reached the copy; undone after reopening, one cel's old
        // picture overwrote the other's. Auto-Link now takes its source out
        // of the link, and the merge splits the groups it joins.
        {"a merge into an auto-linked layer whose source was linked, then a cut, reopened",
            bytes({0, 0, 243, 1, 199, 1, 0, 0, 29, 171, 0, 0, 0, kind("autoLink"), 0, 0, 0, 0, 25, 1, 0, 0, 0, 7, 0, 0,
                0, 0}),
            4},
        // Frames 1 and 2 of layer 0 linked; an undo of nothing; Auto-Link
        // from frame 1; a line; Add Frame; a pencil stroke: the line on the linked source missed
        // its copy in frame 2, and the reopened history gave frame 3 another
        // picture when undone.
        {"a line on the source of an auto-link that was linked, reopened",
            bytes({0, 0, 1, 1, 191, 0, 0, 0, 41, 0, 0, 0, 0, kind("autoLink"), 0, 0, 0, 0, 3, 0, 0, 0, 0, 27, 0, 0, 0,
                0, 0, 0, 0, 0, 1}),
            4},
        // Symmetry off about (0, 0); Delete Layer; Solo; Select All; Flip
        // Horizontal; a fill: the flip dropped the selection and moved the
        // symmetry axis, was taken to change nothing the file keeps and was
        // passed over, and the reopened history's redo gave Select All's
        // selection back. The axis, which no step replays, no longer hides
        // the selection the step changed.
        {"a flip that drops the selection and moves the symmetry axis, reopened",
            bytes({1, 0, 0, 1, 0, 0, 0, 0, kind("symmetry"), 0, 0, 0, 0, 20, 0, 0, 0, 0, kind("soloLayer"), 0, 0, 0, 0,
                11, 0, 0, 0, 0, 26, 0, 0, 0, 0, 38, 1, 0, 0, 0, 2, 0, 0, 0, 0}),
            4},
        // A layer below and above, undone; Merge Selected; "A" typed on a
        // new text layer; Color Mode to Indexed with Bayer 2 dithering, the
        // 12th allocation of the step failing: the converted document was
        // written, its step failed to record and the warning left it so,
        // the text's colour snapped to the palette with no step. Clean since
        // the dithered conversion repaints its pictures before it writes
        // them; colour-mode steps play without memory in every run.
        {"a dithered change to indexed mode whose step finds no memory",
            bytes(
                {57, 0, 2, 2, 0, 0, 20, 201, 18, 0, 0, 0, 0, 17, 0, 0, 0, 0, 41, 0, 0, 0, 0, kind("mergeSelectedRange"),
                    1, 0, 0, 0, 55, 0, 0, 0, 0, 0x80 | kind("colorModeDithered"), 0, 0, 0, 203}),
            7},
        // A swatch moved onto itself in the built-in Sweetie 16; a Transform
        // left pending; a swatch of it removed: the palette edit did not land
        // the Transform first, and the landing made inside the edit took the
        // palette's copy into the Transform's step, which the reopened
        // history then gave back. Every swatch edit now lands it first.
        {"a swatch removed from a built-in palette over a pending Transform, reopened",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("lockedPaletteEdit"), 1, 206, 0, 0, kind("transformLeftPending"), 0, 0,
                0, 0, kind("lockedPaletteEdit"), 1, 0, 0, 0}),
            4},
        // Fifteen steps ending in a Transform left pending, the undo limit
        // set to 5 and a right-button stroke on the text layer: the click on
        // its timeline cell landed the Transform, which at the limit moved
        // every position, and the driver went on with the old ones (its own
        // fault: it follows the click's steps now).
        {"a cell click that lands a Transform at the undo limit before a stroke on a text layer",
            bytes({0, 0, 1, 1, 0, 0, 0, 131, 28, 0, 0, 0, 0, 27, 1, 0, 0, 0, 25, 1, 0, 0, 0, 30, 0, 27, 0, 0, 38, 0, 0,
                0, 0, 34, 0, 0, 0, 0, 46, 1, 0, 0, 0, 55, 0, 0, 0, 0, 34, 0, 0, 0, 0, 99, 0, 0, 0, 0, 10, 0, 0, 0, 0,
                kind("transformLeftPending"), 0, 0, 0, 0, kind("historySettings"), 0, 0, 0, 0,
                kind("rightStrokeOnTextLayer"), 0, 0, 0, 0, kind("undo"), 0, 0, 0, 0}),
            1},
        // An Outline on layer 0; its cel copied and pasted onto itself in
        // the timeline's grid: the pasted cel held no effect list of its own,
        // which every cel of a layer with effects holds once reopened. A
        // cleared cel lost its own settings the same way.
        {"a cel pasted in the grid of a layer with an effect, reopened",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("addEffect"), 0, 0, 0, 0, kind("celBlock"), 0, 0, 0, 0}), 3},
        // Layer 1 set to Add, a Transform left pending on it, Merge Down into
        // the base in Add, and once more past a group and a flattened text in
        // Difference: the driver held the merge to the pending picture, not
        // to the one the landing gives (its own fault).
        {"Merge Down into a base in a blend mode over a pending Transform",
            bytes({0, 0, 0, 1, 0, 0, 0, 0, 0x15, 1, 1, 0, 0, 0x47, 0xc4, 0, 0, 0, kind("transformLeftPending"), 0, 0, 0,
                0, kind("mergeDownOverMode"), 0, 0x7b, 0, 0}),
            5},
        {"a refused Merge Down into a base in Difference over a Transform put back where it was",
            bytes({0x00, 0xad, 0x00, 0x72, 0x00, 0x00, 0xdf, 0x4f, 0x16, 0x00, 0x00, 0x00, 0x00, 0x53, 0x00, 0x00, 0x00,
                0x00, 0x4c, 0x00, 0x00, 0x00, 0x00, kind("mergeDownOverMode"), 0x83, 0x8e, 0x00, 0x00,
                kind("transformLeftPending"), 0x00, 0x81, 0x00, 0x00, kind("mergeDownOverMode"), 0x46, 0x4d, 0x00,
                0x00}),
            6},
        // The built-in Grayscale 16 sorted in place; a Transform left pending
        // that moved nothing; a swatch moved onto itself: the driver held the
        // document to the pending picture, not to the one before the lift
        // (its own fault).
        {"a swatch moved onto itself over a Transform that moved nothing",
            bytes({0x00, 0x74, 0x0f, 0x00, 0x00, 0x6b, 0x00, 0x16, kind("lockedPaletteEdit"), 0x65, 0x1d, 0x00, 0x00,
                kind("transformLeftPending"), 0x00, 0x00, 0x00, 0x00, kind("lockedPaletteEdit"), 0x29, 0x38, 0x00,
                0x00}),
            6},
        // Undo limit 5 with pruning by priority; strokes, fills and a cut; a
        // Transform left pending, then Undo: the landed Transform, of the
        // lowest priority, was pruned at once and the undo took back the Fill
        // before it, where the driver expected the state before the lift (its
        // own fault).
        {"an undo over a pending Transform whose landing pruning removes at once",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("historySettings"), 0, 0, 1, 0, 62, 0, 0, 0, 0, 2, 1, 0, 0, 0, 6, 0, 0,
                0, 0, 7, 0, 0, 0, 0, 6, 0, 0, 0, 0, kind("transformLeftPending"), 0, 0, 0, 0, kind("undo"), 0, 0, 0,
                0}),
            8},
        {"a swatch removed over a Transform that moved nothing, undone",
            bytes({0x8a, 0, 0, 0, 0, 0, 0, 0, kind("lockedPaletteEdit"), 0x34, 0x53, 0, 0, kind("transformLeftPending"),
                0, 0, 0, 0, kind("lockedPaletteEdit"), 0xdc, 0, 0, 0}),
            1},
        // Auto-Link of a layer, then Link Traces of its source with the frame
        // before: the source took the other frame's picture and joined the
        // link, while its shared copies kept the old picture and their tie to
        // it. A cel pasted, a frame added and a Clear (or a Transform, a frame
        // added and a Cancel) then wrote one picture over the other, and
        // undo gave a copy another picture. Linking now lets those copies go
        // with the pictures they show.
        {"Link Traces of an auto-link source, then a Clear undone",
            bytes({0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1b, 0x77, 0x00, 0x00, 0x00, 0x1a, 0x00, 0x00, 0x00,
                0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x29, 0x00, 0x01, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x2e,
                0x00, 0x00, 0x00, 0x00, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
                0x00, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x29, 0x00, 0x01, 0x00, 0x00, 0x56, 0x01, 0x00, 0x00, 0x00,
                0x1f, 0x01, 0x00, 0x01, 0x00, 0x5a, 0x01, 0x00, 0x00, 0x00, 0x1b, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00,
                0x00, 0x00, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00}),
            1},
        {"Link Traces of an auto-link source, then a Transform cancelled",
            bytes({0x00, 0x00, 0x53, 0x01, 0x00, 0x00, 0x00, 0x00, 0x1a, 0x00, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00,
                0x00, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x1b, 0x00, 0x00, 0x00, 0x00, 0x1b,
                0x04, 0x00, 0x00, 0x00, 0x3e, 0x00, 0x00, 0x00, 0x00, 0x29, 0x00, 0x01, 0x00, 0x00, 0x56, 0x00, 0x00,
                0x00, 0x00, 0x1f, 0x00, 0x01, 0xb7, 0x00, 0x2e, 0x6a, 0x00, 0x9a, 0x00, 0x1b, 0x01, 0x00, 0x00, 0x00,
                0x0f, 0x00, 0x00, 0x00, 0x00}),
            6},
        // Indexed, dithered; Pear36 chosen and sorted by red, in place; a
        // swatch of it removed (its copy), undone: the sort had left the
        // document's palette unsorted, and the undo's switch back gave it the
        // library's sorted one. A sort now takes the document's palette and
        // indices along, in its step, as a move does.
        {"a swatch removed after a sort of a built-in in an Indexed document, undone",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("colorModeDithered"), 0, 0, 0, 0, kind("lockedPaletteEdit"), 0xb7, 0x4d,
                0, 0, kind("lockedPaletteEdit"), 0x63, 0, 0, 0}),
            1},
        // A semi-transparent fill; a swatch removed from the built-in Kiln32
        // (its copy); Color Mode to Indexed with Bayer 2: the dither kept the
        // pixels' own alpha, the palette's repaint then gave them the
        // swatches' own, and the redo of the conversion gave its own step's
        // pixels, other than those shown. The step holds the repainted ones.
        {"a dithered change to Indexed after a copy of a built-in palette, undone and redone",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("fillSelection"), 185, 0, 0, 0, kind("lockedPaletteEdit"), 0, 0, 0, 0,
                kind("colorModeDithered"), 0, 0, 0, 0}),
            1},
        // New Group; Isolate Layer of the layer inside it (which hides the
        // group too); both rows selected; Group Layers: the layer, taken out
        // of the hidden group into the new, shown one, came to show. A
        // member out of a hidden group now stays hidden.
        {"group layers with a member of a hidden group",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("group"), 0, 0, 0, 0, kind("isolateLayer"), 0, 0, 0, 0,
                kind("mergeSelectedRange"), 0, 1, 0, 0, kind("group"), 0, 0, 0, 0}),
            5},
        // Canvas Size to 24 x 8; a fill; Convert to Reference; a corner of
        // its Transform dragged by (-11, 7) and applied, which left the cel
        // at x = -10.999999999999998 (drawn at -10); Convert to Normal; four
        // quarter turns: they came back with the cel at -11, a pixel off
        // what it showed. A turn or mirror of a pixel cel now starts from
        // the whole pixel it is drawn at.
        {"four quarter turns of a cel at a place a hair off whole",
            bytes({0, 0, 0, 0, 0, 0, 0, 118, kind("canvasSize"), 148, 0, 1, 0, kind("fillTool"), 0, 0, 0, 0,
                kind("convertToReference"), 0, 0, 0, 0, kind("transformEdgeDragged"), 0, 1, 76, 0,
                kind("convertToNormal"), 0, 0, 0, 0, kind("fourQuarterTurns"), 0, 0, 0, 0}),
            5},
        // Add Mask of the text layer; the mask cleared; Flatten Text: a text
        // draws without its mask, the flattened layer keeps the link and its
        // mask then applies, as it does on any pixel layer. The driver held
        // Flatten Text to the picture there; it no longer does for a text
        // with a mask.
        {"flatten text of a text layer with a mask",
            bytes({0, 0, 0, 1, 0, 0, 0, 205, kind("layerMask"), 219, 0, 0, 0, kind("deleteSelection"), 0, 0, 0, 0,
                kind("flattenTextLayer"), 0, 0, 0, 0}),
            5},
        // A fill on a tilemap layer of a 9 x 8 canvas; a turn back; a
        // Transform left pending; four quarter turns: the first turn ran and
        // the second was refused, rightly (the canvas is whole tiles one way
        // only). Over the pending edit the driver held the turns to the
        // picture as if all four had come round; it now holds them only then.
        {"four quarter turns over a pending transform where only one turn runs",
            bytes({1, 0, 0, 0, 0, 0, 0, 165, kind("undo"), 1, 0, 0, 0, kind("fillTool"), 0, 0, 0, 0, kind("redo"), 0, 0,
                0, 0, kind("turn"), 1, 0, 0, 0, kind("transformLeftPending"), 0, 0, 0, 0, kind("fourQuarterTurns"), 0,
                0, 0, 0}),
            5},
        // Clear; a layer added; Select All and a Move left pending, landed by
        // the Layers panel's duplicate; Convert to Tilemap of the text layer
        // (which the clear had given a cel); Flatten Text: the conversion
        // made a tilemap that still drew its text, and its flattening left a
        // tilemap without a grid, showing nothing. A text layer is no longer
        // converted.
        {"flatten text of a text layer converted to a tilemap",
            bytes({0, 0, 0, 0, 0, 0, 0, 250, kind("undo"), 113, 0, 0, 0, kind("deleteSelection"), 0, 0, 0, 0,
                kind("addLayerAbove"), 0, 0, 0, 0, kind("panelCommandOverPending"), 163, 0, 0, 0,
                kind("convertToTilemap"), 73, 211, 127, 0, kind("flattenTextLayer"), 0, 0, 0, 0}),
            5},
        // A pencil selection; a tile stamp pressed on a cel off the corner,
        // which grew the cel to the canvas and recorded nothing: the
        // hand-over after the release cut the cel back with a new picture,
        // and with no memory for it threw out of the scheduled task. The
        // cel gets its own picture back, kept from before it grew.
        {"a stamp that records nothing hands over its grown cel without memory",
            bytes({0, 0, 0, 1, 39, 0, 1, 0, kind("pencilSelect"), 0, 0, 0, 0, 0x80 | kind("tileStamp"), 0, 1, 0, 193}),
            6},
        // A Transform left pending; Rotate 90 with its 7th allocation
        // failing: the command's refusal took back the landed Transform too
        // (its checkpoint came before the landing), though the tool no
        // longer held the piece, and the redo gave a picture no step made.
        {"a turn over a pending Transform that finds no memory",
            bytes(
                {0, 0, 1, 48, 0, 0, 0, 0, kind("transformLeftPending"), 0, 0, 0, 0, 0x80 | kind("turn"), 0, 0, 0, 134}),
            1},
        // The driver's: a reference layer's Transform whose drag caught a
        // handle and scaled it to half, flipped, left pending, then the
        // Layers panel's Ctrl-click add layer: the landing put the piece
        // back, as none of it covers a pixel's middle, with its warning;
        // rule 8 wanted a step of it all the same.
        {"a pending Transform that lands nothing, under a panel command",
            bytes({12, 0, 0, 0, 0, 0, 0, 0, kind("rightStrokeOnTextLayer"), 0, 0, 14, 196, kind("flatten"), 0, 0, 0, 0,
                kind("panelCommandOverPending"), 34, 13, 0, 0, kind("canvasSize"), 1, 0, 230, 0,
                kind("canvasGrownAndShrunkBack"), 203, 0, 0, 0, kind("undo"), 0, 0, 0, 0, kind("layerMask"), 0, 0, 0, 0,
                kind("redo"), 1, 1, 0, 0, kind("brush"), 0, 0, 178, 182, kind("flatten"), 0, 0, 0, 0,
                kind("convertToReference"), 0, 0, 0, 0, kind("turn"), 0, 0, 0, 0, kind("panelCommandOverPending"), 0, 0,
                0, 0}),
            8},
        // Color Mode to Indexed against Kiln32 (32 colours), dithered;
        // Sweetie 16 chosen and swatch 0 of it moved: the pixels whose
        // index lay past 16 kept their Kiln32 colours, the move renumbered
        // them, and its undo repainted them against the colours the last
        // repaint had seen. The choice now repaints in its own step, and
        // what a palette edit does to the cels goes into the edit's step.
        {"a swatch of a chosen built-in moved in an Indexed document",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("colorModeDithered"), 0, 0, 0, 0, kind("lockedPaletteEdit"), 1, 212, 0,
                7}),
            1},
        // As above, swatch 0 of Sweetie 16 recoloured through its copy.
        {"a swatch of a chosen built-in's copy recoloured in an Indexed document",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("colorModeDithered"), 0, 0, 0, 0, kind("lockedPaletteEdit"), 1, 87, 0,
                0}),
            1},
        // Indexed against Kiln32, dithered; a line; Sweetie 16 chosen and
        // swatch 0 removed from its copy: undone to before the choice, the
        // picture was another (the choice's repaint came after its step,
        // and the undo's went by the colours last seen).
        {"a swatch removed from a chosen built-in's copy after a line, undone past the choice",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("colorModeDithered"), 0, 0, 0, 0, kind("line"), 0, 0, 0, 0,
                kind("lockedPaletteEdit"), 1, 0, 0, 0}),
            1},
        // Indexed (plain); a pencil stamp of a tile; as above.
        {"a swatch removed from a chosen built-in's copy after a stroke, undone past the choice",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("colorMode"), 150, 0, 0, 0, kind("tileStamp"), 0, 0, 0, 0,
                kind("lockedPaletteEdit"), 1, 0, 0, 0}),
            1},
        // Indexed against Kiln32, dithered; Invert Colors (pixels outside
        // the palette); swatch 0 of Kiln32 removed or renamed through its
        // copy: the switch to the copy repainted the inverted cel with no
        // step, and the edit's undo kept that repaint.
        {"a swatch removed from the copy of an Indexed document's built-in after Invert Colors",
            bytes({0, 0, 1, 1, 0, 1, 1, 0, kind("colorModeDithered"), 0, 0, 0, 0, kind("invertColors"), 0, 0, 0, 0,
                kind("lockedPaletteEdit"), 0, 0, 0, 0}),
            1},
        {"a swatch renamed in the copy of an Indexed document's built-in after Invert Colors",
            bytes({0, 0, 1, 1, 0, 1, 1, 0, kind("colorModeDithered"), 0, 0, 0, 0, kind("invertColors"), 0, 0, 0, 0,
                kind("lockedPaletteEdit"), 0, 190, 0, 0}),
            1},
        // A redo of nothing; Indexed, dithered; a pending Move landed by
        // Merge Down; a fill; swatch 0 of Kiln32 removed through its copy.
        {"a swatch removed from the copy of an Indexed document's built-in after a merge and a fill",
            bytes({0, 0, 0, 44, 0, 0, 0, 248, kind("redo"), 0, 0, 0, 0, kind("colorModeDithered"), 0, 0, 0, 0,
                kind("panelCommandOverPending"), 183, 0, 0, 0, kind("fillSelection"), 0, 0, 0, 0,
                kind("lockedPaletteEdit"), 0, 0, 0, 0}),
            1},
        // Undo limit 5; a selection, a frame's duration, Duplicate Frame; a
        // Transform left pending; a right-button stroke on the text layer:
        // choosing the layer in the timeline landed the Transform, whose
        // step the limit made room for by pruning the oldest, and the
        // driver, not following it, held the reopened history to states one
        // step off. The driver follows the steps made on the way.
        {"a right-button stroke on a text layer over a pending Transform at the undo limit, reopened",
            bytes({0, 0, 0, 0, 0, 0, 0, 112, kind("historySettings"), 0, 0, 0, 0, kind("selectWithMode"), 0, 1, 0, 0,
                kind("frameDuration"), 0, 0, 0, 0, kind("duplicateFrame"), 0, 0, 0, 0, kind("transformLeftPending"), 0,
                0, 0, 0, kind("rightStrokeOnTextLayer"), 0, 0, 0, 0}),
            4},
        // A dot; a Transform left pending; Flip Vertical with its third
        // allocation failing: the flip's frame landed the Transform as its
        // own step, the flip failed, and the menu's checkpoint, taken before
        // the landing, took that step back and gave back the lifted
        // document, the piece gone with the tool. A landing is kept.
        {"a flip over a pending Transform that finds no memory after the landing",
            bytes({0, 0, 0, 0, 0, 0, 0, 237, kind("pencil"), 0, 0, 0, 0, kind("transformLeftPending"), 0, 0, 0, 0,
                0x80 | kind("mirror"), 0, 0, 0, 130}),
            4},
        // A swatch removed from the built-in Kiln32 (Choose Palette, Remove
        // Swatch); steps up to an undo limit of 13 with pruning on; Color
        // Mode to Grayscale: the tool colour it greys is a step recorded
        // inside the conversion, and the pruning it made folded the palette
        // pair walking back from the converted document, which no step had
        // made yet: the pair found no twin and stopped the saved history.
        // The steps recorded inside an edit fold and snapshot from the
        // document as the steps leave it.
        {"a palette copy folded by pruning inside a colour mode change, reopened",
            bytes({0, 0, 0, 0, 0, 0, 0, 250, kind("lockedPaletteEdit"), 0, 0, 0, 0, kind("layerMask"), 0, 0, 0, 0,
                kind("canvasGrownAndShrunkBack"), 0, 0, 0, 0, kind("duplicateFrame"), 0, 0, 0, 0,
                kind("canvasGrownAndShrunkBack"), 0, 0, 0, 0, kind("historySettings"), 88, 0, 1, 0,
                kind("panelCommandOverPending"), 1, 0, 0, 0, kind("deleteFrame"), 0, 0, 0, 0, kind("colorMode"), 0, 0,
                0, 0}),
            4},
        // Auto-Link, two of its copies linked, a line, Add Frame before
        // one of the linked cels, two flips; reopened and undone: the new
        // frame's copy of the linked cel was tied through it to the
        // auto-link's source, so the replayed flip wrote its picture over
        // the source's frames. A copy of a linked cel joins the link.
        {"a new frame copied from a linked cel of an auto-linked layer, flipped and reopened",
            bytes({0, 0, 11, 0, 0, 0, 0, 0, kind("redo"), 0, 0, 0, 0, kind("autoLink"), 0, 0, 0, 0, kind("linkCels"), 0,
                154, 1, 0, kind("line"), 0, 0, 0, 0, kind("addFrame"), 1, 0, 0, 0, kind("twoMirrors"), 0, 0, 0, 0}),
            4},
        // Steps up to an undo limit of 5 with base snapshots every 3, a
        // layer hidden with allocations failing, saved: the history file
        // holds no step, only what it could not keep. Given to another
        // document it has nothing to refuse and says nothing (the driver
        // wanted a note).
        {"a saved history of no steps given to another document",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("line"), 0, 0, 0, 0, kind("copyMergedPasted"), 0, 0, 0, 0,
                kind("fillSelection"), 0, 0, 0, 0, kind("pencil"), 0, 0, 0, 0, kind("line"), 0, 0, 0, 1,
                kind("deleteSelection"), 0, 0, 0, 0, kind("canvasSize"), 0, 1, 0, 0, kind("historySettings"), 0, 0, 1,
                0, 0x80 | kind("hideLayer"), 0, 0, 0, 0, kind("saveAndReopen"), 43, 0, 0, 0}),
            4},
        // Group; duplicate of the group; Add Slice, undone with the group
        // active; Edit > Fill; Flatten Group: the fill went into the group's
        // own cel, which the canvas shows and no flatten keeps. A cel edit
        // refuses a group, as the canvas tools and filters do.
        {"Flatten Group after a fill of the group's own cel",
            bytes({0, 0, 0, 0, 0, 0, 0, 123, kind("group"), 0, 0, 0, 0, kind("duplicateLayer"), 1, 0, 0, 0,
                kind("editSlice"), 0, 0, 0, 0, kind("undo"), 1, 0, 0, 0, kind("fillSelection"), 0, 0, 0, 0,
                kind("flattenGroup"), 0, 0, 0, 0}),
            5},
        // Group; a Merge Selected; the group's row moved to the bottom, its
        // member left above two layers; Flatten Group: the merged layer went
        // over those layers. It takes the lowest member's place.
        {"Flatten Group of a group whose row was moved below its member",
            bytes({0, 1, 0, 44, 0, 0, 237, 192, kind("group"), 0, 0, 0, 0, 46, 76, 0, 132, 0, kind("moveLayer"), 52, 0,
                0, 0, kind("flattenGroup"), 0, 0, 0, 0}),
            5},
        // Group; Convert to Reference of the group (at half opacity);
        // Flatten Group: the merged layer took the group's opacity, which
        // the stack draws no member with. It is Normal at full opacity.
        {"Flatten Group of a group at half opacity",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("group"), 0, 0, 0, 0, kind("convertToReference"), 0, 1, 0, 0,
                kind("flattenGroup"), 0, 0, 0, 0}),
            5},
        // A canvas widened to 40 x 9, a pasted layer (40 x 9), the canvas
        // turned, another paste, Select All and Crop to Selection (the cel
        // 9 x 40 on its 40 x 9 layer), Paste into Layer; reopened and
        // undone: the cel's pixels, fitting the layer's size too, came back
        // as a 40 x 9 picture. They go into the cel as it is.
        {"a whole-cel step on a cel turned across its layer, reopened",
            bytes({14, 0, 0, 0, 0, 0, 0, 0, kind("canvasSize"), 32, 1, 122, 0, kind("copyMergedPasted"), 0, 0, 0, 0,
                kind("turn"), 0, 0, 0, 0, kind("paste"), 0, 0, 0, 0, kind("selectAll"), 0, 0, 0, 0, kind("crop"), 0, 0,
                0, 0, kind("trim"), 0, 0, 0, 0, kind("undo"), 0, 0, 0, 0, kind("pasteInPlace"), 1, 0, 0, 0}),
            4},
        // The tilemap layer made a reference layer in the Layers panel; a
        // crop to 2 x 3 (less than a tile); Add Frame before; a flatten, a
        // paste: the new frame's cel of the layer took the layer's old grid
        // of 8 cells, more than the canvas has pixels, and the save failed.
        // A reference layer's grid follows the canvas as its cels' do.
        {"a reference tilemap layer cropped below a tile, then a new frame's cel, saved",
            bytes({0, 116, 0, 0, 0, 0, 0, 137, kind("convertToReference"), 1, 0, 0, 0, kind("selectRectangle"), 1, 71,
                0, 91, kind("turn"), 0, 0, 0, 0, kind("undo"), 0, 0, 0, 0, kind("crop"), 0, 0, 0, 0,
                kind("copyMergedPasted"), 0, 0, 0, 0, kind("addFrame"), 0, 0, 0, 0, kind("flatten"), 0, 0, 0, 0,
                kind("rightStrokeOnTextLayer"), 0, 0, 0, 0, kind("undo"), 20, 0, 0, 0, kind("pasteInPlace"), 1, 0, 0,
                0}),
            3},
        // A tilemap rectangle, Trim, Canvas Scale down by 3 (the tiles with
        // it), an undo limit of 5: the reopened history held none of its
        // steps, its tile bound taken from the tiles of now while the steps
        // before the scale hold the larger ones. The bound admits what one
        // payload can hold.
        {"a tilemap step before a canvas scaled down, reopened",
            bytes({0, 0, 0, 0, 0, 0, 0, 149, kind("moveLayer"), 0, 1, 0, 0, kind("deleteLayer"), 1, 0, 0, 0,
                kind("rectangleShape"), 45, 0, 75, 0, kind("trim"), 0, 0, 0, 0, kind("canvasScaleWhole"), 131, 0, 0, 0,
                kind("historySettings"), 0, 0, 0, 0}),
            4},
        // An undo limit of 5 with pruning on; a Transform left pending; a
        // swatch of the built-in Pico-8 removed: the landing and the edit's
        // copy were two steps, and pruning folded the edit into the landing
        // at once (the newest pair of the lowest priority). The driver held
        // it to one step; the folded pair's undo takes both back.
        {"a palette edit over a pending Transform folded into the landing at the undo limit",
            bytes({150, 184, 226, 0, 0, 110, 0, 0, 47, 0, 0, 0, 0, 14, 0, 0, 0, 0, 103, 0, 0, 0, 0, 45, 0, 0, 0, 0, 5,
                0, 0, 0, 0, 17, 0, 0, 0, 0, 46, 1, 0, 0, 0, 21, 0, 1, 0, 0, 34, 0, 0, 0, 0, 27, 0, 0, 0, 0, 20, 0, 0, 0,
                0, 45, 0, 0, 0, 0, 2, 0, 0, 0, 0, 103, 0, 0, 0, 0, 11, 0, 0, 0, 0, 36, 0, 0, 0, 0, 93, 0, 115, 96, 1, 8,
                0, 0, 0, 0, 36, 0, 0, 0, 0, 64, 0, 0, 0, 0, 13, 0, 0, 0, 0, 79, 0, 0, 0, 0, 34, 0, 0, 0, 0, 9, 0, 0, 0,
                0, 18, 0, 0, 0, 0, 19, 0, 0, 0, 0, 75, 32, 119, 0, 0, 74, 0, 0, 1, 0, 44, 0, 0, 0, 0, 62, 0, 0, 0, 0,
                16, 0, 0, 0, 0, 75, 206, 0, 0, 0}),
            1},
        // A layer taken out of the middle of a group, then Flatten Group:
        // the merged layer takes the lowest member's place, as it should,
        // under the layer taken out. The driver holds the picture only of a
        // group whose members lie together.
        {"Flatten Group of a group with a layer taken out from between its members",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 11, 0, 0, 0, 0, 8, 0, 0, 0, 0, 26, 0, 0, 0, 0, 9, 0, 0, 0, 0, 9, 0, 0, 0, 0,
                66, 0, 0, 1, 0, 41, 98, 0, 0, 0, 22, 0, 0, 0, 0, 20, 0, 0, 0, 0, 17, 0, 0, 0, 0, 19, 1, 0, 0, 0, 42, 54,
                0, 0, 0, 46, 144, 0, 0, 0, 6, 0, 0, 0, 0, 18, 0, 0, 0, 0, 20, 0, 0, 0, 0, 9, 0, 0, 0, 0, 42, 50, 0, 0,
                0, 23, 122, 0, 0, 0, 55, 0, 0, 0, 0, 84, 0, 0, 0, 0}),
            5},
        // Blur on layers merged by Merge Selected over a pending Transform:
        // the picture rounds a level apart, as every merge may; the driver
        // held the step over the pending edit to no slack.
        {"Merge Selected of blurred layers over a pending Transform",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 81, 0, 0, 0, 0, 19, 0, 0, 0, 0, 49, 1, 4, 0, 0, 19, 1, 0, 0, 0, 19, 1, 0, 0,
                0, 17, 0, 0, 0, 0, 22, 0, 0, 0, 0, 20, 21, 0, 0, 0, 19, 1, 0, 0, 0, 20, 65, 0, 0, 0, 16, 0, 0, 0, 0, 82,
                92, 228, 0, 0}),
            5},
        // Pixels moved past the canvas's top, a flip, a Drop Shadow, Convert
        // to Tilemap: the tilemap's grid is the canvas's, so the pixels past
        // it go, and the shadow they cast into it with them. The driver held
        // the conversion to the picture as if they stayed.
        {"Convert to Tilemap of a layer whose effect draws from pixels past the canvas",
            bytes({0, 70, 243, 1, 0, 0, 0, 19, 41, 1, 242, 0, 0, 13, 0, 0, 0, 0, 38, 0, 0, 0, 0, 49, 1, 1, 0, 0, 59, 1,
                54, 87, 0}),
            5},
        // A duplicated frame, a group, a block of two cels copied and
        // pasted in the timeline (both selected), the group's row moved to
        // the bottom, a Move drag: with the group active the Move works on
        // the layer inside it and takes its selected cels along, as the
        // Move tool does. The driver allowed the group's own selected cels.
        {"a Move with a group active takes the selected cels of the layer inside it",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("duplicateFrame"), 0, 0, 0, 0, kind("mergeVisible"), 0, 0, 0, 0,
                kind("group"), 0, 0, 0, 0, kind("selectRectangle"), 0, 0, 1, 0, kind("panelCommandOverPending"), 54, 0,
                0, 0, kind("undo"), 0, 0, 0, 0, kind("celBlock"), 107, 1, 0, 0, kind("moveLayer"), 1, 0, 0, 0,
                kind("moveSelectedPixels"), 0, 0, 0, 0}),
            2},
        // Auto-Link over two frames, a pencil line, a Transform applied by
        // (-3, -3) (the copy in frame 2 took the grown picture at the
        // origin), Convert to Tilemap, a tilemap line; reopened and undone:
        // frame 2's cel kept its 38 x 18 picture under a 35 x 15 grid, and
        // the copy, cut at another place than its source, still shared its
        // grid. A tilemap cel is cut to its grid, and a copy at a place of
        // its own goes on as a cel of its own.
        {"Convert to Tilemap of an auto-linked copy larger than the canvas, reopened",
            bytes({126, 245, 1, 0, 0, 0, 0, 0, kind("autoLink"), 0, 0, 0, 0, kind("pencil"), 0, 0, 3, 3,
                kind("transformApplied"), 0, 0, 0, 0, kind("convertToTilemap"), 0, 67, 59, 0, kind("line"), 0, 0, 0,
                0}),
            4},
        // Blur at 25 % opacity, a canvas scaled up, Flatten Artwork: a pixel
        // clear on both sides came out (0, 0, 0, 0) where it was (1, 0, 0,
        // 0). The driver holds a clear pixel to being clear.
        {"a clear pixel of another colour after Flatten Artwork",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 49, 0, 142, 0, 0, 17, 0, 0, 0, 0, 41, 0, 0, 0, 0, 3, 0, 0, 0, 0, 33, 0, 0, 0,
                0, 47, 0, 1, 0, 0, 18, 0, 0, 0, 0, 49, 1, 16, 0, 0, 104, 0, 0, 0, 0, 26, 0, 0, 0, 0}),
            5},
        // Select All, a Transform left pending, another Transform with the
        // 2nd allocation of the step failing: taking the tool up again
        // landed the pending one, and lifting the next piece ran out of
        // memory; the refusal took the landed step back, though the tool no
        // longer held the piece, and the reopened undo gave an empty cel.
        // What a tool switch lands is kept when the command after it fails.
        {"a Transform taken up again over a pending one without memory to lift",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("selectAll"), 0, 0, 0, 0, kind("transformLeftPending"), 0, 0, 0, 0,
                0x80 | kind("transformApplied"), 0, 0, 0, 129}),
            4},
        // An undo limit of 5 with base snapshots every 32; Flatten, Add Frame
        // before, an ellipse (which makes the cel), Auto-Link (the other
        // frame's cel a shared copy of it), Align, Add Layer; saved with
        // the Add Layer record damaged, reopened and undone: the step was
        // rebuilt from the snapshot, whose replay gave the ellipse's cel an
        // id of its own, so its undo brought the cel back under that id and
        // left the shared copy without its source (read again, the cel
        // went back to the copy's place). A rebuilt step keeps the
        // document's cel ids.
        {"a damaged step rebuilt across a shared copy's source, undone",
            bytes({0, 0, 0, 0, 0, 0, 0, 80, kind("historySettings"), 0, 0, 0, 0, kind("flatten"), 0, 0, 0, 0,
                kind("historySettings"), 0, 29, 0, 0, kind("addFrame"), 0, 0, 0, 0, kind("ellipseShape"), 0, 0, 1, 1,
                kind("autoLink"), 0, 0, 0, 0, kind("align"), 1, 0, 0, 0, kind("addLayerAbove"), 0, 0, 0, 0,
                kind("saveAndReopen"), 1, 248, 0, 0}),
            4},
        // The palette-index planes of an Indexed document, each route a
        // cel's picture is made anew by: the plane was dropped, and the
        // cel stopped following its palette. A picture written back whole
        // keeps its plane, and one placed elsewhere carries it along.
        // A turn, Indexed, a Transform applied; reopened and undone.
        {"the index plane of a transformed cel, reopened and undone",
            bytes({0, 0, 0, 0, 0, 0, 0, 22, kind("turn"), 0, 0, 0, 0, kind("colorModeDithered"), 0, 0, 0, 0,
                kind("transformApplied"), 0, 0, 0, 0}),
            4},
        // Indexed, a Move of selected pixels past the canvas (the cel grows).
        {"the index plane of a cel grown by a Move, reopened and undone",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("colorModeDithered"), 0, 0, 0, 0, kind("moveSelectedPixels"), 0, 0, 0,
                0}),
            4},
        // Indexed, a pencil dot on a cel off the canvas's corner (the
        // stroke grows the cel).
        {"the index plane of a cel grown by a stroke, reopened and undone",
            bytes({0, 0, 0, 1, 27, 0, 1, 0, kind("colorModeDithered"), 0, 0, 0, 0, kind("pencil"), 0, 0, 0, 0}), 4},
        {"the index plane of a cel grown by a line, undone",
            bytes({0, 0, 0, 4, 149, 0, 127, 0, kind("colorModeDithered"), 0, 0, 0, 0, kind("line"), 0, 0, 0, 0,
                kind("undo"), 0, 0, 0, 0}),
            1},
        // Fill Selection undone, then the fill tool on a cel off the corner.
        {"the index plane of a cel filled whole, reopened and undone",
            bytes({0, 0, 0, 37, 14, 0, 0, 0, kind("colorModeDithered"), 0, 0, 0, 0, kind("fillSelection"), 0, 0, 0, 0,
                kind("undo"), 1, 0, 0, 0, kind("fillTool"), 0, 0, 0, 0}),
            4},
        {"the index plane of a cel under Normal Map, reopened and undone",
            bytes({0xac, 0x3b, 0x28, 0x20, 0x90, 0x8b, 0x1a, 0x48, kind("colorModeDithered"), 0xe3, 0xdb, 0xd7, 0x1e,
                kind("normalMap"), 0xf2, 0x92, 0xed, 0x34}),
            4},
        // A tilemap layer, Indexed, Select All, Crop to Selection.
        {"the index plane of a tilemap cel cropped, reopened and undone",
            bytes({0, 0, 0, 0, 0, 0, 0, 0xbe, kind("colorModeDithered"), 0, 0, 0, 0, kind("selectAll"), 0, 0, 0, 0,
                kind("crop"), 0, 0, 0, 0}),
            4},
        // Indexed; Select All and a Move of the pixels by (-3, -3), landed
        // by the Layers panel's add-layer button; saved and reopened: the
        // plane stayed where it was while its pixels moved.
        {"the index plane of a moved cel in an Indexed document, reopened",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 51, 158, 0, 0, 0, 46, 1, 0, 0, 0}), 3},
        // Add Mask; an Outline on the mask (which the picture draws without
        // it); the mask moved; Rasterize Effects of it: the outline was
        // baked into the mask and widened what it shows. The command now
        // refuses a mask, as it refuses a reference layer.
        {"Rasterize Effects of a moved mask",
            bytes({0x6e, 0x1e, 0, 0, 0, 0, 0, 0x12, kind("layerMask"), 0, 0, 0, 0, kind("addEffect"), 1, 0, 0, 0,
                kind("transformApplied"), 0x6b, 0, 0, 0, kind("rasterizeEffects"), 1, 0, 0, 0}),
            5},
        // A tilemap layer; Canvas Size, Cut, Auto-Link; a line whose
        // release named no cell of the cel's grid: its drag preview, written
        // into the cel's pixels, had reached the linked frame's cel and
        // stayed there with no step. A shape on a tilemap no longer
        // previews into the cel's pixels.
        {"a line dragged on an auto-linked tilemap, drawing no tile",
            bytes({0x00, 0x00, 0x0e, 0x00, 0x00, 0x00, 0x00, 0xbe, 0x24, 0x00, 0x00, 0x00, 0x00, 0x4e, 0x00, 0x00, 0x00,
                0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x19, 0x00, 0x00, 0x00, 0x00, 0x19, 0x00, 0x00, 0x00, 0x00, 0x29,
                0x00, 0x00, 0x00, 0x00, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x2a, 0x01, 0x00, 0x00, 0x00, 0x21, 0x01, 0x00,
                0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x56, 0x01, 0x00, 0x00, 0x00, 0x03, 0x47, 0x00, 0x84, 0x00}),
            6},
        // An undo limit of 6, base snapshots every 8; a pencil stroke
        // making a cel, Auto-Link, Flatten; the Flatten record damaged and
        // rebuilt from the snapshot before the stroke. The stroke's replay
        // made the cel under an id of its own while Auto-Link's records name
        // the one it had: the rebuilt step's undo left the copies naming no
        // cel. The walk now gives a copy naming a lost id the cel it made on
        // its layer.
        {"a damaged Flatten over an auto-linked cel made by a stroke, rebuilt",
            bytes({0xf1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5d, 0x99, 0x00, 0x00, 0x00, 0x63, 0x00, 0x00, 0x00,
                0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x68, 0x00, 0x00, 0x00, 0x00, 0x1b,
                0x00, 0x00, 0x00, 0x00, 0x4a, 0x01, 0x67, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00,
                0x00, 0x00, 0x3e, 0x00, 0x00, 0x00, 0x00, 0x4f, 0x00, 0x00, 0x00, 0x00, 0x24, 0x00, 0x00, 0x00, 0x00,
                0x00, 0x00, 0x00, 0x00, 0x00, 0x56, 0x00, 0x00, 0x00, 0x00, 0x1a, 0x00, 0x00, 0x00, 0x00, 0x2b, 0x01,
                0xf2, 0x00, 0x00}),
            4},
        // The same with a Move of the stroked cel between: the copies, naming
        // no cel, did not follow the moved picture in the rebuilt state.
        {"a damaged Flatten over an auto-linked cel stroked and moved, rebuilt",
            bytes({0xf1, 0x68, 0xdc, 0x3c, 0xb6, 0x46, 0xbf, 0xe8, 0x5d, 0x99, 0x7b, 0xeb, 0xce, 0x24, 0xd5, 0x15, 0x55,
                0x00, 0xcb, 0x92, 0xa0, 0xae, 0x85, 0x5c, 0x02, 0x6b, 0x55, 0xa7, 0x19, 0x85, 0x18, 0x3c, 0x12, 0x63,
                0x71, 0x0d, 0xa2, 0x2a, 0x18, 0x32, 0xc4, 0x7a, 0x19, 0x23, 0x49, 0x20, 0x54, 0x0f, 0x05, 0xbf, 0xdd,
                0x83, 0xcb, 0x19, 0x5e, 0x69, 0xb2, 0x7e, 0x25, 0x4e, 0x68, 0x44, 0x09, 0x09, 0x90, 0x6b, 0x8c, 0xb3,
                0x1b, 0x3a, 0xb9, 0xf4, 0xd5, 0x4a, 0x86, 0xce, 0x79, 0xe0, 0x0b, 0x64, 0x77, 0x83, 0xb6, 0x4b, 0x43,
                0x2d, 0xab, 0x0f, 0x1c, 0x80, 0x6e, 0xcf, 0x74, 0x18, 0xa0, 0xfe, 0xde, 0xb7, 0x50, 0xa6, 0xe4, 0x62,
                0x3a, 0x4f, 0xb9, 0xf3, 0xc4, 0x05, 0x1b, 0x99, 0x5b, 0x78, 0x70, 0x1c, 0x9d, 0x21, 0xbf, 0x0c, 0x06,
                0x5d, 0xd1, 0x98, 0xf2, 0xa2, 0xf4, 0x11, 0x14, 0xf8, 0x9b, 0x6c, 0xab, 0x25, 0x2c, 0x0b, 0xcb, 0xdc,
                0xd6, 0xb1, 0x3e, 0x53, 0x06, 0x06, 0x88, 0x4f, 0x5b, 0x3f, 0xf3, 0xe1, 0x58, 0x85, 0x38, 0xa2, 0xd1,
                0x2a, 0x14, 0x13, 0xda, 0x68, 0x49, 0x6a, 0x30, 0x2c, 0x30, 0x00, 0x08, 0x64, 0xb5, 0x9e, 0x56, 0x4c,
                0xeb, 0xa7, 0x13, 0x2e, 0x79, 0x2d, 0xb8, 0x27, 0x1a, 0x40, 0x0f, 0x4e, 0xf9, 0x2b, 0x8e, 0xf2, 0xf0,
                0x93}),
            4},
        // Linked cels; an Outline edited on one cel's own list; Rasterize
        // Effects baked the linked cels into different pictures under one
        // link; a line outside the selection then copied one cel's picture
        // to its partner with no step. Each baked picture now makes a link
        // of its own.
        {"linked cels baked into different pictures, then a line drawing nothing",
            bytes({0x00, 0x00, 0x01, 0xbc, 0x96, 0x00, 0x00, 0x40, 0x31, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00,
                0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x01, 0x00, 0x39, 0x00, 0x00, 0x00, 0x00, 0x04,
                0x00, 0x00, 0x00, 0x01, 0x03, 0x01, 0x00, 0x00, 0x2f}),
            6},
        // An undo limit of 5 with base snapshots every 3; Fill, Cut, Indexed,
        // the fill tool, Add Mask, Merge Selected, Cut, Grayscale: at the
        // limit the fill and the merge fold into one step, judged a pixel
        // step, whose reopened undo gave the cleared cel without its (all
        // clear) plane. A cel that gains or loses a plane is now kept by a
        // payload of its record.
        {"the index plane of a cleared cel folded with Indexed at the undo limit, reopened",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("historySettings"), 0, 0, 1, 0, kind("fillSelection"), 0, 0, 0, 0,
                kind("cut"), 0, 0, 0, 0, kind("colorMode"), 0xea, 0, 0, 0, kind("fillTool"), 0, 0, 0, 0,
                kind("layerMask"), 0, 0, 0, 0, kind("mergeSelectedRange"), 1, 0, 0, 0, kind("cut"), 0, 0, 0, 0,
                kind("colorMode"), 0, 0, 0, 0}),
            4},
        // An undo limit of 33 with base snapshots every 8; a group, Fill,
        // Flatten, layers and frames, Merge Down into a base in Multiply,
        // Merge Visible (which makes the merged layer's cels anew), Auto-Link
        // (a shared copy of one of them); saved with the Merge Visible
        // record damaged, reopened, undone and redone: the rebuilt merge gave
        // the cels before it the ids they had after it, so its redo kept the
        // old ids and Auto-Link's copy named a cel of no frame. A rebuilt
        // step renames only the cels its walk made.
        {"a damaged merge that made its cels anew, rebuilt, then a copy of one of them",
            bytes({0, 0, 1, 0, 0, 0, 0, 0x59, kind("group"), 0, 0, 0, 0, kind("redo"), 0x3b, 0, 0, 0,
                kind("fillSelection"), 0, 0, 0, 0, kind("frameDuration"), 0, 0, 0, 0, kind("layerOpacity"), 0, 0, 0, 0,
                kind("flatten"), 0, 0, 0, 0, kind("addEffect"), 0, 0, 0, 0, kind("historySettings"), 0x44, 0x67, 0, 0,
                kind("panelCommandOverPending"), 0xe8, 0, 0, 0, kind("addLayerBelow"), 0, 0, 0, 0,
                kind("duplicateFrame"), 0x23, 0, 0, 0, kind("addLayerBelow"), 0, 0, 0, 0, kind("undo"), 0, 2, 0, 0,
                kind("mergeDownOverMode"), 0, 0, 0, 0, kind("group"), 0, 0, 0, 0, kind("mergeVisible"), 0, 0, 0, 0,
                kind("blendMode"), 0, 0, 0, 0, kind("undo"), 0, 0, 0, 0, kind("autoLink"), 0, 0, 0, 0,
                kind("saveAndReopen"), 1, 0xee, 0, 0}),
            4},
        // Merge Visible, Canvas Size, a Blur, Canvas Scale down to 11 x 3,
        // Convert to Tilemap in tiles of 5 x 5: the grid of whole tiles
        // overhangs the canvas, so the Blur draws the bottom row from the
        // transparent pixels past it, where it had drawn from the cel's edge
        // (the driver's: it held the picture to the pixels past the canvas
        // before the step only, and to a tilemap's own pixels, not its tiles).
        {"Convert to Tilemap of a blurred layer, its grid overhanging the canvas",
            bytes({0, 0, 0, 1, 0, 0, 0, 7, kind("mergeVisible"), 0, 0, 0, 0, kind("canvasSize"), 0x5b, 1, 0, 0,
                kind("addEffect"), 0, 0xbe, 0, 0, kind("canvasScaleWhole"), 3, 0, 0, 0, kind("convertToTilemap"), 1,
                0x1b, 0x4b, 0}),
            5},
        // Merge Down into a base in Darken, a blend mode, a tilemap layer,
        // symmetry turned on, a Transform left pending, Merge Down into a
        // base in Screen: the Transform's landing recorded no step, and the
        // driver held the document to the state of the last step, whose
        // symmetry (a setting no step records) was the one from before it
        // was turned on (the driver's).
        {"a Transform landed unmoved before Merge Down, symmetry turned on since the last step",
            bytes({0x2c, 0x30, 0x1e, 0xed, 0xd6, 0x4a, 0x61, 0xe7, kind("mergeDownOverMode"), 0xff, 0xe5, 0x7a, 0xe5,
                kind("blendMode"), 0x55, 0x38, 0x0f, 0xbd, kind("addTilemapLayer"), 0xbb, 0x08, 0x39, 0xf6,
                kind("symmetry"), 0x15, 0x0f, 0xc5, 0xd3, kind("transformLeftPending"), 0x15, 0xc5, 0x84, 0x14,
                kind("mergeDownOverMode"), 0x7d, 0xb5, 0xf3, 0xe0}),
            6},
        // An undo limit of 5 with base snapshots every 3; Add Effect and
        // five Hide Layer, saved and reopened; in the document read back
        // from its file (its pictures tiles until read flat) the Outline's
        // width dragged with large allocations failing: the step was
        // appended and the oldest pruned, then the base snapshot its count
        // called for ran out of memory, and the refusal could not see the
        // step at the full limit and kept it. Recording is all or nothing.
        {"a step recorded halfway when memory runs out, in a document read from its file",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("historySettings"), 0, 0, 0, 0, kind("addEffect"), 0, 0, 0, 0,
                kind("hideLayer"), 0, 0, 0, 0, kind("hideLayer"), 0, 0, 0, 0, kind("hideLayer"), 0, 0, 0, 0,
                kind("hideLayer"), 0, 0, 0, 0, kind("hideLayer"), 0, 0, 0, 0, kind("saveAndReopen"), 0, 0, 0, 1,
                kind("effectEdited") | 0x80, 0, 0, 0, 0}),
            7},
        // At an undo limit of 5 with pruning on, a frame duration and then
        // an eyedropper pick: the pick, of the lowest priority, was folded
        // into the duration's step, and the history counted the steps cut
        // from its start alone as pruned, not the one folded.
        {"a step folded into its neighbour counted as pruned",
            bytes({0, 1, 1, 1, 0, 1, 1, 0, 13, 0, 0, 0, 0, 46, 0, 0, 0, 0, 64, 0, 0, 0, 0, 73, 0, 0, 0, 0, 6, 0, 0, 0,
                0, 36, 0, 0, 0, 0, 74, 0, 0, 1, 0, 45, 0, 0, 0, 0, 60, 0, 0, 0, 0}),
            4},
        // Under a file bound lowered to a little more than the starting
        // document takes: a layer added, the canvas grown to 31 x 19, the
        // whole of the new, empty cel filled. The fill made no cel and no
        // picture area, so the bound was not asked, though the filled
        // picture takes more memory to open again than the file may hold:
        // a document no save writes. What the pictures take when read is
        // asked too.
        {"a fill of an empty cel past the file bound",
            bytes({0, 0, 0, 0, 1, 0, 183, 0, kind("addLayerAbove"), 0, 0, 0, 0, kind("canvasSize"), 23, 96, 0, 0,
                kind("fillSelection"), 0, 0, 0, 0}),
            3},
        // The same bound; a Clear, the canvas grown, two steps undone, a
        // brush dab at (0, 0) off the corner of its cel, then Select All,
        // which landed the stroke: the stroke's cel had grown before the
        // history last settled, so the bound, asked against that document,
        // saw no growth, and the step went past it. Every step is asked of
        // the document it leaves, where the history records it.
        {"a tool's stroke recorded past the file bound",
            bytes({0, 0, 1, 0, 155, 0, 152, 0, kind("deleteSelection"), 0, 0, 0, 0, kind("canvasSize"), 10, 67, 0, 0,
                kind("duplicateLayer"), 0, 0, 0, 0, kind("undo"), 0, 0, 0, 0, kind("addLayerBelow"), 0, 0, 0, 0,
                kind("undo"), 0, 0, 0, 0, kind("brush"), 0, 0, 0, 0, kind("selectAll"), 0, 0, 0, 0}),
            3},
        // Generate Palette from Canvas in a document holding no palette:
        // its undo took the active choice back but left the generated
        // palette in the document's list.
        {"Generate Palette from Canvas undone in a document without a palette",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("paletteManagement"), 0, 0, 0, 0}), 1},
        // Color Mode to Indexed (the built-in palette the document's),
        // then Sort by Index: the sort dropped the palette's reference
        // order, which a file read back gives it from its colours.
        {"Sort by Index of the document's built-in palette, saved and reopened",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("colorModeDithered"), 0, 0, 0, 0, kind("paletteManagement"), 3, 0, 0,
                0}),
            3},
        // Two tilemap layers on tilesets of their own; a reopened document,
        // the tileset panel showing one layer's tileset while another
        // tilemap layer is active: the Stamp Fill wrote the picked index
        // into the active layer, where it named a freed slot, which the
        // next new tile takes over. A stamp names a live tile of the
        // layer's own tileset or writes nothing.
        {"a tile stamp picked from another tileset",
            bytes({0x9f, 0x61, 0, 0x53, 0, 0, 0, 0xe4, kind("groupSelectedRows"), 0, 0, 0x63, 0x4c,
                kind("panelCommandOverPending"), 0, 0, 0, 0, kind("undo"), 0, 0, 0, 0, kind("convertToTilemap"), 0x1e,
                0, 0, 1, kind("ellipseShape"), 0, 0, 0x22, 1, kind("addLayerBelow"), 0, 0, 0, 0, kind("duplicateLayer"),
                0x7f, 0, 0, 0, kind("saveAndReopen"), 0, 0, 0, 0, kind("undo"), 0xf0, 0, 0, 0, kind("tileStamp"), 0, 0,
                0, 0x0b}),
            1},
        // Base snapshots every 11 steps, two flips, a layer turned into a
        // reference, two flips, a polygon selection, a paste, the paste
        // undone; saved and reopened: the reopened history placed a base
        // snapshot where the saved file had none, so its position counted
        // in records differed from the file's, and a save with no step
        // wrote the history file again. The position is told among steps.
        {"a save with no step after reopening a history with base snapshots",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 0x4a, 0x07, 0xcc, 0x00, 0x00, 0x27, 0, 0, 0, 0, 0x38, 0, 0, 0, 0, 0x27, 0, 0,
                0, 0, 0x5d, 0x5e, 0x01, 0x6f, 0x00, 0x63, 0, 0, 0, 0, 0x3c, 0, 0, 0, 0, 0x29, 0, 0, 0, 0, 0x2b, 0, 0, 0,
                0}),
            4},
        // Under a file bound lowered to a little more than the starting
        // document takes: a layer added, a brush stroke, a Transform moved
        // by (-3, -3) past the cel and left pending, then the Layers panel's
        // add-layer button: the landing, past the bound, was refused (the
        // piece put back), and the command ran with no step of the landing
        // before it. The piece now stays pending and the command is refused.
        {"a pending Transform landed past the file bound by a layer command",
            bytes({130, 226, 0, 1, 1, 0, 211, 0, kind("addLayerAbove"), 0, 0, 0, 0, kind("brush"), 0, 0, 18, 0,
                kind("panelCommandOverPending"), 0, 0, 0, 0}),
            8},
        // Saved and reopened (the pictures lazy, as tiles), then Color Mode
        // Grayscale with its 14th picture allocation failing, in judging
        // its step: the write's observer turned the tool colours grey, a
        // step whose landing took the edit's checkpoint again, before the
        // checkpoint had counted the write, so the failure rolled back to
        // the converted document: cels changed without a step.
        {"Color Mode Grayscale failing in a reopened document",
            bytes({0, 0, 1, 64, 0, 0, 0, 0, kind("saveAndReopen"), 0, 0, 0, 0, 128 | kind("colorMode"), 0, 0, 0, 205}),
            7},
        // Under a lowered file bound: a layer added, a Transform left pending
        // and the layer duplicated, a dot, then Convert to Tilemap, which the
        // history refused at the bound: the step's undo gave the layer back
        // but kept the tileset the conversion had added.
        {"Convert to Tilemap refused at the file bound by the history",
            bytes({28, 243, 0, 0, 1, 0, 164, 0, kind("addLayerAbove"), 0, 0, 0, 0, kind("panelCommandOverPending"), 118,
                0, 1, 0, kind("rectangleShape"), 0, 0, 0, 0, kind("convertToTilemap"), 1, 0, 0, 1}),
            6},
        // Add Frame, a pencil stroke in it (which makes its cel), undo; saved
        // and reopened: the stroke of the saved redo tail, redone, gave the
        // cel an id of its own, not the live one (the saved step did not
        // carry the id of the cel it made).
        {"a stroke of the saved redo tail that made its cel, redone after reopening",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("addFrame"), 0, 0, 0, 0, kind("pencil"), 0, 0, 0, 0, kind("undo"), 0,
                0, 0, 0}),
            4},
        // Saved and reopened, the sequence goes on in the document read back
        // from its file: a swatch removed from the built-in Kiln32 (a locked
        // palette, so the document takes a copy), undone, left the copy:
        // the library's switch back to Kiln32 chose it for the document,
        // which had no palette. The copy's step keeps the document's own.
        {"an edit of a locked palette undone in a document read back from its file",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("saveAndReopen"), 0, 0, 0, 0, kind("lockedPaletteEdit"), 0, 0, 0, 0}),
            1},
        // Fill, Color Mode to Indexed, Generate Palette from Canvas: undone,
        // the cels' pictures were not the ones before it (the window
        // repainted them to the new palette with no step); the step repaints
        // and holds them.
        {"Generate Palette from Canvas in an Indexed document, undone",
            bytes({0, 0, 0, 88, 27, 1, 1, 196, kind("fillSelection"), 74, 0, 0, 0, kind("colorModeDithered"), 0, 0, 0,
                0, kind("paletteManagement"), 0, 0, 0, 0}),
            1},
        // Generate Palette from Canvas, then a swatch removed from the
        // locked built-in Kiln32 (an editable copy made for it): walked
        // back and redone, the removal's redo gave Kiln32, not the copy:
        // Generate Palette put back the whole library as it stood, without
        // the copy. It puts in or takes out its own palette alone.
        {"a locked palette's edit after Generate Palette from Canvas, redone",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("paletteManagement"), 0, 0, 0, 0, kind("lockedPaletteEdit"), 0, 0, 0,
                0}),
            1},
        // A swatch removed from the built-in Sweetie 16 (the document takes
        // an editable copy), saved and reopened, Generate Palette from
        // Canvas in the document read back: undone, the document's palette
        // was Kiln32, not the copy: the library's choice put back chose it
        // for the document. A choice an undo makes is no edit.
        {"Generate Palette from Canvas undone in a document read back from its file",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("lockedPaletteEdit"), 1, 0, 0, 0, kind("saveAndReopen"), 0, 0, 0, 0,
                kind("paletteManagement"), 0, 0, 0, 0}),
            1},
        // A name given to a swatch of the locked built-in Kiln32, saved and
        // reopened, Sort by Red: the library read the palette afresh, without
        // the document's name for the swatch, and the sort's undo gave the
        // document the library's palette, not its own. An edit starts from
        // the palette the document holds.
        {"a palette of the document read back from its file sorted, undone",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("lockedPaletteEdit"), 0, 64, 0, 0, kind("saveAndReopen"), 0, 0, 0, 0,
                kind("paletteManagement"), 163, 0, 1, 0}),
            1},
        // Under a file bound lowered to a little more than the starting
        // document takes: a frame duplicated, a layer added below, a pencil
        // dot, then a swatch removed from the built-in Kiln32 (the document
        // takes a copy of the locked palette): refused at the bound, the
        // copy stayed in the document with no step. The refused step's undo
        // gives the document back its own palettes.
        {"an edit of a locked palette refused at the file bound",
            bytes({153, 0, 0, 82, 1, 0, 165, 0, kind("duplicateFrame"), 0, 0, 0, 0, kind("addLayerBelow"), 0, 0, 0, 0,
                kind("strokeWithSettings"), 0, 0, 0, 0, kind("lockedPaletteEdit"), 0, 0, 0, 0}),
            6},
        // A name given to a swatch of the locked built-in Kiln32, saved and
        // reopened, Generate Palette from Canvas: undone, the document's
        // Kiln32 lost the name. The step put back the whole library as it
        // stood, and the library's older Kiln32 went into the document.
        {"Generate Palette from Canvas undone after a palette of the document was read back from its file",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("lockedPaletteEdit"), 0, 124, 0, 0, kind("saveAndReopen"), 0, 0, 0, 0,
                kind("paletteManagement"), 0, 0, 0, 0}),
            1},
        // An ellipse selection, Crop to Selection, a swatch removed from the
        // built-in Kiln32 (the document takes a copy), both undone: the
        // active palette, the document's own, holds no colours, and its
        // export wrote a file Import Palette refuses. A palette without
        // colours is not exported.
        {"a palette without colours exported, then imported",
            bytes({0xbd, 6, 0, 0, 0, 0, 0, 0, kind("selectEllipse"), 0x66, 0, 0x6d, 0, kind("crop"), 0, 0, 0, 0,
                kind("lockedPaletteEdit"), 0, 0, 0, 0, kind("undo"), 0, 0, 0, 0, kind("undo"), 0, 0, 0, 0,
                kind("importPalette"), 0, 0, 0, 0}),
            6},
        // Flattened, frames duplicated, Auto-Link, frames 0 and 2 linked (the
        // cel of frame 2 a copy of frame 1's), Fill of the copies, frame 1
        // deleted, Unlink Trace of the linked cel, now frame 1: the delete
        // had made the linked cel the root of the copies it left, and the
        // Unlink joined its picture to theirs. A linked cel is no heir.
        {"an Unlink of a linked cel made the root of shared copies whose root was deleted",
            bytes({0, 0, 0, 0, 0, 0, 0, 79, kind("addFrame"), 0, 0, 0, 0, kind("duplicateFrame"), 0, 0, 0, 0,
                kind("flatten"), 0, 0, 0, 0, kind("deleteFrame"), 0, 0, 0, 0, kind("undo"), 0, 0, 0, 0,
                kind("duplicateFrame"), 0, 0, 0, 0, kind("duplicateFrame"), 0, 0, 0, 0, kind("duplicateFrame"), 0, 0,
                0, 0, kind("autoLink"), 0, 0, 0, 0, kind("linkCels"), 0, 0, 128, 0, kind("fillSelection"), 0, 0, 0, 0,
                kind("deleteFrame"), 1, 0, 0, 0, kind("unlinkCel"), 0, 1, 0, 0}),
            2},
        // Auto-Link, frames duplicated and added, Merge Down into the
        // auto-linked layer twice (its pictures apart, the layer-wide link
        // gave way to links by content, each cel keeping its tie as a shared
        // copy), then Auto-Link from frame 3: frame 2's cel, linked by
        // content and a copy of frame 3's, stayed tied to the cel that now
        // starts a group of its own. A linked cel's tie to a leaving cel goes.
        {"Auto-Link from a cel a linked cel before it was still a copy of",
            bytes({0xa0, 0x75, 0x01, 0x85, 0, 0, 0, 0xc7, kind("canvasSize"), 0, 0, 1, 0, kind("duplicateFrame"), 0, 0,
                0, 0, kind("duplicateFrame"), 0, 0, 0, 0, kind("autoLink"), 0, 0, 0, 0, kind("duplicateFrame"), 0, 0, 0,
                0, kind("mergeDownOverMode"), 0, 0, 0, 0, kind("selectWithMode"), 0, 0, 0, 0x53, kind("undo"), 0x0c, 0,
                0, 0, kind("addFrame"), 1, 0, 0, 0, kind("panelCommandOverPending"), 0, 0, 0, 0, kind("addLayerAbove"),
                0, 0, 0, 0, kind("addLayerBelow"), 0, 0, 0, 0, kind("deleteFrame"), 0x88, 0, 0, 0, kind("addFrame"), 1,
                0, 0, 0, kind("mergeDownOverMode"), 0, 0, 0, 0, kind("duplicateFrame"), 0, 0, 0, 0, kind("autoLink"), 0,
                1, 0x81, 0}),
            2},
        // Under a lowered file bound: saved and reopened, Flip Vertical, a
        // layer duplicated, Convert to Tilemap undone, then a palette the
        // editor wrote imported: its choice refused at the bound, the
        // document (without palettes) had its colours' palette put in
        // front of the library, a second palette. The driver's reopened tab
        // was never set up as the window sets up a tab, so it had shown no
        // palette of the document's colours.
        {"a palette imported at the file bound in a reopened document without palettes",
            bytes({0x39, 0xa6, 0xba, 1, 1, 0, 0xb1, 0, kind("saveAndReopen"), 0, 0, 0, 0, kind("mirror"), 0, 0, 0, 0,
                kind("duplicateLayer"), 1, 0, 0, 0, kind("convertToTilemap"), 1, 0, 0, 1, kind("undo"), 0, 0, 0, 0,
                kind("importPalette"), 0, 0, 0, 0}),
            6},
        // Indexed against Kiln32, dithered; saved and reopened in a new tab
        // (the library's choice of Kiln32 kept); swatch 0 of Kiln32 named:
        // the document's Kiln32 went without the name until an undo and a
        // redo gave it. The new tab's palette sync had seen no library yet,
        // so the name was no edit it followed.
        // All selected, a Transform by (-3, -3) left pending, then a Copy
        // and Paste as New Layer: the driver saw the Transform's selection
        // and copied without one, where Copy's landing takes it away.
        {"a selection copied and pasted as a new layer over a pending Transform",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("selectAll"), 0, 0, 0, 0, kind("transformLeftPending"), 0, 0, 0, 0,
                kind("pasteAsNewLayerAfterCopy"), 0, 0, 0, 0}),
            8},
        // The canvas trimmed to 1 x 2, all of it selected and filled, a
        // Transform by (-3, 0) left pending, then a Copy and Paste as New
        // Layer: the piece, moved off the canvas, lands nothing and keeps
        // the selection, where the driver had taken its landing to take it
        // away and drawn one of its own.
        {"a selection copied and pasted as a new layer over a Transform that lands nothing",
            bytes({0, 1, 0, 1, 0, 0, 0, 0, kind("trim"), 0, 0, 0, 0, kind("selectRectangle"), 0, 1, 0, 0,
                kind("selectWithMode"), 0, 0, 0, 0x5e, kind("undo"), 0, 0, 0, 0, kind("fillSelection"), 0, 0, 0, 0,
                kind("transformLeftPending"), 0, 0x3b, 0, 0, kind("pasteAsNewLayerAfterCopy"), 0, 0, 0, 0}),
            8},
        // A tone imported, then (after 31 other steps, an undo limit of 5, a
        // save and reopen among them) the track's start trimmed with large
        // allocations failing: the drag had written the trim as it went,
        // and the step's record found no memory, which left the trim with
        // no step. A gesture whose step cannot be stored is taken back.
        {"an audio track's start trimmed with its step short of memory",
            bytes({0x00, 0x00, 0x01, 0x2c, 0x00, 0x00, 0x00, 0x85, 0x3a, 0x00, 0x17, 0xab, 0x00, 0x1c, 0x00, 0x00, 0x00,
                0x00, 0x63, 0x00, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x29,
                0x00, 0x00, 0x00, 0x00, 0x76, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x46, 0x00, 0x00,
                0x00, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00,
                0x41, 0x00, 0x00, 0x01, 0x01, 0x29, 0x3a, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x11, 0x00,
                0x00, 0x00, 0x00, 0x68, 0x5e, 0x00, 0x00, 0x00, 0x3f, 0x00, 0x00, 0x00, 0x01, 0x14, 0x4f, 0x00, 0x00,
                0x00, 0x2f, 0x00, 0x00, 0x00, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x4a, 0x00, 0x06, 0x00, 0x00, 0x29,
                0x00, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00, 0x00, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x2a, 0x00, 0x00,
                0x00, 0x00, 0x61, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x71, 0x00, 0x00, 0x00, 0x00,
                0x0a, 0x01, 0x00, 0x00, 0x00, 0x2e, 0x00, 0x00, 0x00, 0x00, 0x19, 0x01, 0x00, 0x00, 0x00, 0xf6, 0x01,
                0x00, 0x00, 0x00}),
            7},
        // Under a lowered file bound, after 16 other steps: Select All, a
        // Transform by (-3, 3) left pending, then Color Mode Grayscale. The
        // landing was refused at the bound, and the conversion went on: its
        // write greyed the tool colours with two steps, whose record let the
        // Transform go, and then its own step was refused. Color Mode is
        // now refused with its landing, before its pictures are made.
        {"Color Mode over a pending Transform whose landing the file bound refuses",
            bytes({0x00, 0x00, 0x00, 0x72, 0x1d, 0x4f, 0x86, 0x38, 0x1c, 0x00, 0x00, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00,
                0x00, 0x26, 0x00, 0x00, 0x00, 0x00, 0x75, 0x00, 0x00, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00, 0x00, 0x4c,
                0x00, 0x00, 0x00, 0x00, 0x56, 0x00, 0x00, 0x00, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x29, 0x00, 0x00,
                0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x00, 0x27, 0x01, 0x00, 0x00, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00,
                0x24, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x65, 0x00, 0x00, 0x00, 0x00, 0x0b, 0x00,
                0x00, 0x00, 0x00, 0x2a, 0x57, 0x00, 0x00, 0x00, 0x10, 0x00, 0x45, 0x00, 0x00, 0x33, 0x00, 0x00, 0x00,
                0x00}),
            8},
        // History settings, saved and reopened, a right-button stroke on
        // the new text layer, then the Artwork Colors exported as a GIMP
        // palette and imported with large allocations failing: the import
        // chose the palette for the document, whose step found no memory,
        // and the document kept the palette with no step.
        {"a palette imported with its choice step short of memory",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("historySettings"), 0, 0, 0, 0, kind("saveAndReopen"), 0, 0, 0, 0,
                kind("rightStrokeOnTextLayer"), 0, 0, 0, 0, kind("importPalette") | 0x80, 0, 0, 0, 0}),
            7},
        // A frame exported at 2x made a reference layer, then a normal one
        // at 50 % opacity, duplicated, then Merge Selected of the two over a
        // painted layer: the merged picture, stored in 8-bit and drawn
        // again, came back two levels apart in a channel, past the one
        // level the driver allowed a merge.
        {"two half-opaque layers merged over a painted one",
            bytes({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x19, 0x00, 0x00, 0x00,
                0x00, 0x1c, 0x00, 0x00, 0x00, 0x00, 0x66, 0x00, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x06,
                0x00, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00, 0x00, 0x19, 0x01, 0x00, 0x00, 0x00, 0x13, 0x00, 0x00,
                0x00, 0x00, 0x2e, 0x00, 0x00, 0x00, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x21, 0x00, 0x00, 0x00, 0x00,
                0x29, 0x00, 0x00, 0x00, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x31, 0x00, 0xd6, 0x00, 0x00, 0x59, 0x00,
                0x00, 0x00, 0x00, 0x29, 0x00, 0x0e, 0x00, 0x00, 0x79, 0x01, 0x01, 0x01, 0x00, 0x2a, 0x00, 0x00, 0x00,
                0x00, 0x67, 0x00, 0x00, 0x00, 0x00, 0x55, 0x00, 0x00, 0x00, 0x00, 0x13, 0x01, 0x00, 0x00, 0x00, 0x06,
                0x00, 0x00, 0x00, 0x00, 0x2a, 0x00, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x2e, 0x9f, 0x00,
                0x00, 0x00, 0x1f, 0x00, 0x00, 0x01, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x52, 0x01, 0x41, 0x00, 0x00}),
            5},
        // Saved and reopened, a slice added, a polygon selection closed on
        // its first point with large allocations failing (left open), then
        // a Transform's corner dragged and cancelled: taking the Transform
        // up cancelled the polygon with a step, which the driver took for
        // the Transform's Apply.
        {"a Transform's edge dragged and cancelled over a polygon left open",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("historySettings"), 0, 0, 0, 0, kind("saveAndReopen"), 0, 0, 0, 0,
                kind("editSlice"), 0, 0, 0, 0, kind("polygonSelect") | 0x80, 0, 0, 0, 0, kind("transformEdgeDragged"),
                0, 0x60, 0xca, 0}),
            6},
        // Twenty steps under undo limits of 14 and then 5 with pruning on,
        // every step left out of the saved history by name, then a save and
        // reopen: the history file of no steps was written again by the
        // unchanged save after reopening, a new creation time in it.
        {"a history of steps left out, saved unchanged after reopening",
            bytes({0x00, 0x00, 0x63, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x1c, 0x01, 0x00, 0x00,
                0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00, 0x00, 0x2a,
                0x00, 0x00, 0x00, 0x00, 0x6c, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00,
                0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x4a, 0xd1, 0x00, 0x01, 0x00,
                0x24, 0x00, 0x00, 0x00, 0x00, 0x0b, 0x00, 0x00, 0x00, 0x00, 0x6a, 0x00, 0x00, 0x00, 0x00, 0x51, 0x00,
                0x00, 0x00, 0x00, 0x2d, 0x00, 0x00, 0x00, 0x00, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x9d, 0x00, 0x00, 0x00,
                0x00, 0x4a, 0x00, 0x00, 0x01, 0x00, 0x16, 0x00, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00, 0x00, 0x00}),
            4},
        // An Outline added, saved and reopened, the Outline edited with
        // large allocations failing (the panel left open), a Canvas Scale
        // by 2 (the outline twice as thick), then an edit in the open
        // panel and Cancel: its step was dropped and the thickness from
        // the panel's opening put back, with no step for the change.
        {"an effect panel left open, a Canvas Scale, then its Cancel",
            bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x73, 0x38, 0x01, 0x00, 0x00, 0x00, 0x15, 0x01, 0x00, 0x00,
                0x00, 0x51, 0x00, 0x00, 0x00, 0x00, 0x31, 0x01, 0x00, 0x00, 0x00, 0x18, 0x01, 0x00, 0x00, 0x00, 0x18,
                0x01, 0x00, 0x00, 0x00, 0x18, 0x01, 0x00, 0x00, 0x00, 0x18, 0x01, 0x00, 0x00, 0x00, 0x18, 0x01, 0x00,
                0x00, 0x00, 0x2b, 0x00, 0x00, 0x00, 0x00, 0xc8, 0x01, 0x00, 0x00, 0x00, 0x68, 0x00, 0x00, 0x00, 0x00,
                0x48, 0x00, 0x00, 0xda, 0x00}),
            6},
        // The same with layers duplicated after the reopen: the saved
        // history, redone to the Canvas Scale, gave the thickness the
        // scale made, where the live document had the one put back.
        {"an effect panel left open, a layer duplicated, a Canvas Scale, then its Cancel",
            bytes({0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x52, 0x01, 0x01, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00,
                0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x4a,
                0x00, 0x00, 0x00, 0x00, 0x31, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00,
                0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00,
                0x2b, 0x00, 0x00, 0x00, 0x00, 0xc8, 0x00, 0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00, 0x00, 0x68, 0x00,
                0x00, 0x00, 0x00, 0x48, 0x5c, 0x00, 0xd6, 0x00}),
            4},
        // A palette file carrying a built-in's name, imported and sorted by
        // Index: it took the built-in's 32 colours for its own 12, and its
        // undo left them in the document.
        {"a palette named like a built-in, imported into an Indexed artwork and sorted by Index",
            bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x65, 0x00, 0x00, 0x00, 0x00, 0x78, 0x57, 0x00, 0xc5,
                0x00, 0x71, 0x1b, 0x00, 0x00, 0x00}),
            1},
        // A palette holding a colour twice, Indexed and dithered, then a flip
        // undone in the reopened document: the flip was kept as pixels, and
        // the plane brought into step with them named the other swatch.
        {"a flip of dithered indices over a palette holding a colour twice, undone after reopening",
            bytes({0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4e, 0x00, 0x00, 0x00, 0x00, 0x1a, 0x00, 0x00,
                0x00, 0x00, 0x2f, 0x00, 0x00, 0x00, 0x00, 0x1b, 0x00, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00,
                0x06, 0x9e, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00, 0x00, 0x1a, 0x00,
                0x00, 0x00, 0x00, 0x31, 0x00, 0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00,
                0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x2a, 0x6b, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x2a,
                0x00, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x39, 0x01, 0x00,
                0x00, 0x00, 0x65, 0x00, 0x00, 0x00, 0x00, 0x27, 0x00, 0x00, 0x00, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00}),
            4},
        // Dithered to a palette holding a colour twice: the dither named
        // both swatches of one colour, and a Move's undo (live) and an
        // Invert Colors' (reopened) gave the plane back by colour.
        {"dithered to a palette holding a colour twice, a Move undone",
            bytes({0x00, 0x00, 0x00, 0x68, 0x00, 0x00, 0x00, 0x6c, 0x65, 0x00, 0x2c, 0x00, 0x00, 0x0b, 0x00, 0x00,
                0x00, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x13, 0x01, 0x00, 0x00, 0x00, 0x0d, 0x00, 0x00, 0x00, 0x00,
                0x29, 0x00, 0x00, 0x00, 0x00}),
            1},
        {"dithered to a palette holding a colour twice, Invert Colors undone after reopening",
            bytes({0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x58, 0x00, 0x00, 0x00, 0x00, 0x1d, 0x00, 0x00,
                0x00, 0x00, 0x28, 0x01, 0x00, 0x00, 0x00, 0x65, 0x00, 0x74, 0x00, 0x00, 0x61, 0x00, 0x00, 0x00, 0x00}),
            4},
        // New from Clipboard, an undo limit of 5, saved and reopened, Paste
        // in Place and a fill, then "A" typed with large allocations failing:
        // the base snapshot of "Add Text Layer" found no memory, and the new
        // text layer stayed with no step to undo it.
        {"a new text layer without memory for its step",
            bytes({0, 0, 1, 184, 0, 0, 0, 0, kind("newDocumentFromClipboard"), 0, 0, 0, 0, kind("historySettings"), 0,
                0, 0, 0, kind("saveAndReopen"), 0, 0, 0, 0, kind("pasteInPlace"), 0, 0, 0, 0, kind("fillSelection"), 0,
                0, 0, 0, 128 | kind("typeText"), 0, 0, 0, 0}),
            7},
        // A Blur, a Transform left pending whose landing grows the cel a
        // transparent column past the canvas, then Convert to Tilemap: the
        // grid cuts the column and the blur's edge moves in with it. The
        // driver held the picture over the pending edit to the landed one,
        // as it does not over a landed edit.
        {"Convert to Tilemap over a pending Transform of a blurred layer",
            bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x27, 0x1a, 0x00, 0x00, 0x00, 0x00, 0x31, 0x00, 0x40, 0x00,
                0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x3b, 0x00, 0x00, 0x00, 0x01}),
            5},
        // Dithered to a palette holding a colour twice, a cel grown by a
        // Transform (its plane left behind its pixels), then Generate
        // Palette: the file read the plane against the generated palette,
        // the live document against the old one, and undone after reopening
        // the plane named the colour's other swatch.
        {"Generate Palette over a grown Indexed cel, undone after reopening",
            bytes({0x00, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x67, 0x1c, 0x00, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00,
                0x00, 0x00, 0x1a, 0x00, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00, 0x00, 0x65, 0x00, 0x4a, 0x00, 0x00,
                0x31, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00,
                0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x5a, 0x00, 0x00, 0x00,
                0x00, 0x71, 0x00, 0x00, 0x00, 0x00}),
            4},
        // Cels copied while Indexed, the colour mode undone, the cels pasted:
        // an RGBA document held a cel with a plane of another palette's
        // swatches, read by the file and by the live document against
        // different palettes once a locked palette's edit chose one.
        {"cels copied while Indexed, pasted after the colour mode was undone",
            bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1a, 0x00, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00,
                0x00, 0x00, 0x42, 0x00, 0x00, 0x00, 0x01, 0x13, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00,
                0x75, 0x00, 0x00, 0x00, 0x00, 0x2a, 0x01, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x00, 0x15, 0x00,
                0xd4, 0x00, 0x00, 0x65, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x29, 0x00, 0x00, 0x00,
                0x00, 0x5a, 0x00, 0x00, 0x01, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x5a,
                0xf9, 0xa5, 0x00, 0x00, 0x4b, 0x01, 0x00, 0x00, 0x00}),
            4},
        // Saved and reopened (its pictures tiles), a layer isolated, a
        // paste, an Outline and a fill, then a brush stroke with large
        // allocations failing: its step found no memory for the base
        // snapshot and stayed queued, the stroke shown without a step, and
        // the next flush threw past the command.
        {"a brush stroke whose step finds no memory",
            bytes({0x34, 0x75, 0x00, 0x76, 0x00, 0x00, 0x00, 0x00, 0x0b, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,
                0x00, 0x4a, 0x01, 0xc6, 0x00, 0x00, 0x68, 0x00, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00, 0x00, 0x00, 0x4f,
                0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x31, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00,
                0x00, 0x00, 0xbe, 0x00, 0x00, 0x30, 0x3f}),
            6},
        // Canvas Size, an undo limit of 5, saved and reopened, a text typed
        // (by the right-button stroke on a text layer), then "A" typed into
        // it with large allocations failing: the switch's commit found no
        // memory for the typing's step and left the text being edited, its
        // typing still to be recorded, which the driver took for a change
        // with no step. It now lands the text by the switch a person makes
        // again, as it does when the step recorded something.
        {"a text typed in a layer the document had, its commit without memory",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("canvasSize"), 0x14, 0xdc, 0, 0, kind("historySettings"), 0, 0, 0, 0,
                kind("saveAndReopen"), 0, 0, 0, 0, kind("rightStrokeOnTextLayer"), 0, 0, 0, 0,
                128 | kind("typeText"), 0, 0, 0, 0}),
            7},
        // A tilemap layer added and undone (its tileset stays, for the
        // redo), then a Transform left pending whose save lands nothing: the
        // driver held the document to the state before the layer exactly,
        // not as across undo.
        {"a Transform that lands nothing for the save, after a tilemap layer undone",
            bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1d, 0x0d, 0x5a, 0x01, 0x00, 0x00, 0x3a, 0x00, 0x12, 0x32,
                0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00, 0x00, 0x00}),
            6},
        // A mask converted to a tilemap, then the canvas grown and shrunk
        // back: the change left the cel's own pixels blank, and the mask,
        // read by those, hid the layer it masks.
        {"a mask converted to a tilemap, the canvas grown and shrunk back",
            bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1a, 0x00, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00,
                0x00, 0x16, 0x00, 0x00, 0x00, 0x00, 0x3b, 0x01, 0x00, 0x00, 0x01, 0x22, 0x00, 0x00, 0x00, 0x00}),
            5},
        // Indexed, dithered, then a Transform's edge dragged past the
        // piece, which reshapes the cel, applied; its undo gave the pixels
        // back without their index plane, and so did the same undo
        // replayed from the saved history.
        {"a Transform that reshaped a cel of an Indexed document, undone",
            bytes({0x00, 0x5b, 0x00, 0x01, 0x00, 0x00, 0x00, 0x69, 0x29, 0x01, 0x00, 0x00, 0x00, 0x6b, 0x23, 0x00, 0x50,
                0x00, 0x24, 0x00, 0x00, 0x00, 0x00, 0x1a, 0x00, 0x00, 0x00, 0x00, 0x67, 0x00, 0x00, 0x00, 0x00, 0x67,
                0x00, 0x00, 0x00, 0x00, 0x0e, 0x00, 0x00, 0x00, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x71, 0x00, 0x00,
                0x00, 0x00, 0x65, 0x00, 0x00, 0x00, 0x00, 0x30, 0x1e, 0x00, 0x00, 0x00}),
            1},
        // Under a lowered file bound: a Move of all pixels by (-3, -3) left
        // pending, then the Layers panel's duplicate of the layer: refused
        // at the bound, where over the Move landed the duplicate is made.
        // The Move's pixels had left a tile of zeros held, which the bound
        // measured (and the writer stored) as a painted one.
        {"a layer duplicated over a pending Move at the file bound",
            bytes({181, 81, 0, 0, 1, 0, 210, 0, kind("panelCommandOverPending"), 119, 0, 0, 0}), 8},
        // A Transform's corner dragged and applied with an allocation of its
        // landing failing, then Link Traces over it: the tool had given its
        // lifted cel to the step that failed and kept the piece, and the
        // landing the command asked for read no pixels.
        {"a Transform whose landing found no memory, landed again by a command",
            bytes({0xfd, 0x01, 0x01, 0x01, 0xb5, 0x00, 0xc8, 0x00, 0x21, 0x00, 0x00, 0x00, 0x00, 0x29, 0x00, 0x00, 0x00,
                0x00, 0x1c, 0x00, 0x00, 0x00, 0x00, 0x73, 0x01, 0x00, 0x00, 0x00, 0x37, 0x00, 0x00, 0x00, 0x00, 0x29,
                0x00, 0x00, 0x00, 0x00, 0x4a, 0x00, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00,
                0x00, 0x00, 0xb0, 0x00, 0x00, 0x00, 0x82, 0x6c, 0x00, 0x00, 0x00, 0x00, 0x57, 0x00, 0x01, 0x00, 0x00,
                0x2a, 0x00, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x01, 0x01, 0x0c, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
                0x00, 0x00, 0x01, 0x4f, 0x00, 0x00, 0x00, 0x00}),
            1},
        // Saved and reopened (the tab set up as the window sets it up), a
        // group made and undone, a layer hidden, then Generate Palette from
        // Canvas: its undo put the library's choice back while the undo ran,
        // and the choice was taken for an edit of the document, which kept
        // Kiln32 among its palettes after the undo.
        {"Generate Palette from Canvas undone in a reopened tab",
            bytes({0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, kind("deleteSelection"), 0x00, 0x00, 0x00, 0x00,
                kind("soloLayer"), 0x00, 0x00, 0x00, 0x00, kind("hideLayer"), 0x01, 0x00, 0x00, 0x00, kind("hideLayer"),
                0x01, 0x00, 0x00, 0x00, kind("saveAndReopen"), 0x00, 0x00, 0x00, 0x00, kind("group"), 0x00, 0x00, 0x00,
                0x00, kind("undo"), 0x00, 0x00, 0x00, 0x00, kind("hideLayer"), 0x01, 0x00, 0x00, 0x00,
                kind("paletteManagement"), 0x00, 0x00, 0x00, 0x00}),
            1},
        {"a swatch of an Indexed document's built-in named in the tab its file reopened in",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 0x65, 0, 0, 0, 0, 0x2b, 0, 0, 0, 0, 0x4b, 0, 0x76, 0, 0}),
            1},
        // Indexed against Kiln32, dithered; saved and reopened (the pixels
        // read back lazy); an editable palette chosen and Sort by Red with
        // large allocations failing: the cels were renumbered, then the
        // step's judgement found no memory to read the pictures, and the
        // cels kept their new numbers with no step. A swatch edit the
        // history cannot store is taken back whole.
        {"a palette sort of an Indexed document read back from its file, short of memory",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("colorModeDithered"), 0, 0, 0, 0, kind("saveAndReopen"), 0, 0, 0, 0,
                kind("paletteManagement") | 0x80, 0x2b, 0, 1, 0}),
            7},
        // At an undo limit of 6 with pruning on, an Outline effect's value
        // dragged and Cancelled with large allocations failing: the drag's
        // step waited a step over the limit (its pruning found no memory),
        // and Cancel discarded it, leaving the history as it was; the driver
        // took a step recorded at the limit to have pruned one.
        {"an effect drag recorded at the undo limit short of memory, then Cancelled",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("line"), 0, 0, 0, 0, kind("cut"), 0, 0, 0, 0, kind("addTilemapLayer"),
                0, 0x47, 0x5b, 0, kind("historySettings"), 1, 0, 1, 0, kind("lockLayer"), 0, 0, 0, 0,
                kind("flatten"), 0, 0, 0, 0, kind("duplicateFrame"), 0, 0, 0, 0, kind("isolateLayer"), 0, 0, 0, 0,
                kind("addEffect"), 0, 0, 0, 0, kind("moveSelectedPixels"), 0, 0, 0, 0,
                kind("effectEdited") | 0x80, 0, 0, 0x62, 0}),
            4},
        // Auto-Link of a single frame, a frame added before it (a shared
        // copy of the source, now frame 1), the copy aligned to the centre
        // (a place of its own), Convert to Tilemap: the source, later in
        // frame order than its copy, was the one taken out of its group,
        // which changed nothing, and the two cels cut at their own places
        // held two grids in one group. The copies left go on tied among
        // themselves.
        {"Convert to Tilemap of an auto-linked source at another place than its copy before it",
            bytes({0, 73, 0, 0, 0, 0, 0, 0, kind("pencilSelect"), 0, 0, 0, 0, kind("autoLink"), 0, 0, 0, 0,
                kind("redo"), 0, 0, 0, 0, kind("addFrame"), 0, 0, 0, 0, kind("align"), 1, 0, 0, 0,
                kind("convertToTilemap"), 0, 0, 0, 1}),
            2},
        // An effect added, saved and reopened, the effect edited, then text
        // typed in a new text layer with large allocations failing: the
        // commit named the layer after its text and then found no memory for
        // the typing's step, leaving the name and the text with no step; the
        // saved "Add Text Layer", redone after reopening, gave a layer named
        // "Text" where the live one was named "A".
        {"a text commit without memory for its step",
            bytes({0, 253, 0, 0, 0, 0, 0, 149, kind("mergeDownOverMode"), 0, 0, 0, 0, kind("moveLayer"), 1, 1, 0, 0,
                kind("historySettings"), 0, 0, 0, 0, kind("addEffect"), 1, 0, 0, 0, kind("saveAndReopen"), 0, 0, 0, 0,
                kind("effectEdited"), 1, 0, 0, 0, 128 | kind("typeText"), 0, 0, 0, 0}),
            4},
        // Saved and reopened, Color Mode Grayscale with its 12th allocation
        // failing after its step was recorded, then Move Layer: the history
        // had settled on the converted document as it discarded the step,
        // and the rollback left it there, so the saved "Move Layer" carried
        // the conversion and its undo after reopening turned cels grey.
        {"Color Mode failing after its step, then Move Layer, reopened",
            bytes({0, 0, 1, 112, 0, 0, 0, 0, kind("saveAndReopen"), 0, 0, 0, 0, 128 | kind("colorMode"), 0, 0, 0, 203,
                kind("moveLayer"), 0, 1, 0, 0}),
            4},
        // Undo limit 5, then a paste, a trim and eight quarter turns of the
        // trimmed canvas: seven steps pruned and the five listed changing
        // nothing a saved step replays onto. The save wrote no history, so
        // the reopened one counted no step pruned and stood at "Original".
        {"a history of pruned steps and steps passed over, reopened",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, kind("historySettings"), 0, 0, 0, 0, kind("deleteLayer"), 0, 0, 0, 0,
                kind("celBlock"), 0, 0, 0, 0, kind("trim"), 0, 0, 0, 0, kind("fourQuarterTurns"), 0, 0, 0, 0,
                kind("fourQuarterTurns"), 0, 0, 0, 0}),
            4},
    };
}

TEST(EditSequenceFaults, MendedSequencesKeepEveryRule)
{
    for (const FaultRow& row : mendedRows()) {
        SCOPED_TRACE(row.name);
        es::Options options;
        options.known = row.known;
        const auto fault = es::play(row.input, options);
        EXPECT_FALSE(fault) << "rule " << row.rule << " again: " << es::describeFault(row.input, *fault, options);
    }
}

// Still open, each in another piece of work: with its switch on the driver
// plays the sequence and sees the fault. When one stops failing, its mend
// has landed: move the row to the mended ones and retire the switch.
struct KnownRow {
    FaultRow row;
    es::KnownFaults known;
};

std::vector<KnownRow> knownRows()
{
    return {};
}

TEST(EditSequenceFaults, KnownFaultsStillShowWithTheirSwitchOn)
{
    for (const KnownRow& known : knownRows()) {
        SCOPED_TRACE(known.row.name);
        es::Options options;
        options.known = known.known;
        const auto fault = es::play(known.row.input, options);
        ASSERT_TRUE(fault) << "no longer fails: its mend has landed";
        EXPECT_EQ(fault->rule, known.row.rule) << es::describeFault(known.row.input, *fault, options);
        // For a person mending it: the steps and the fault.
        if (std::getenv("FERNO_EDIT_SEQUENCES_SHOW"))
            std::printf("%s\n", es::describeFault(known.row.input, *fault, options).c_str());
        // With the switch off the driver steers clear of it.
        const auto off = es::play(known.row.input);
        EXPECT_FALSE(off) << "the switch does not keep the seeded run clear of it: "
                          << es::describeFault(known.row.input, *off);
    }
}

} // namespace
} // namespace ferno
