#pragma once

// What the rules compare: a document's snapshot, and the differences
// between two, between pictures and between the cels a step wrote; each
// comparison counted into the tally of the sequence being played.

#include "sequence/DriverSteps.h"

namespace ferno::editsequence::detail {

std::string pictureHash(const PixelBuffer& image);

// A picture's palette-index planes, compared by value: Indexed colour
// paints and saves them beside the pixels.
std::string indexPlanesOf(const PixelBuffer& image);

// The document as a step must give it back: every layer and cel (picture,
// place, size, grid), everything else the file keeps, the selection; not
// which frame or layer is active.
struct Snapshot {
    std::vector<std::string> layers;
    std::map<std::string, std::string> cels; // "layer id / frame index"
    std::string rest;
    SliceList slices;
    std::string selection;
    // The drawing symmetry: a setting the document keeps and the file holds,
    // which no step records and undo leaves.
    std::string symmetry;
    // The default-name counters only ever advance: undo leaves them.
    std::string counters;
    // What the kept steps of a saved history replay onto beside the cels:
    // the layers (by id, with their sizes) and the frames, in order.
    std::string order;
    // Each tileset as the file keeps it (whole), and tile by tile.
    struct Tiles {
        std::string id;
        std::string whole;
        std::string kind; // name, tile size, categories
        std::vector<std::string> tiles;
        std::set<std::int64_t> free;
        // Whether a layer draws from it, and the tiles its layers' cells name.
        bool drawn = false;
        std::set<std::int64_t> named;
        friend bool operator==(const Tiles&, const Tiles&) = default;
    };
    std::vector<Tiles> tilesets;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// A cel's place, compared by value: a place of -0 is the place 0.
std::string placeOf(const Point& at);

std::string celKey(const Uuid& layer, int frame);

Snapshot snapshotOf(const Artwork& artwork);

std::string firstDifference(const std::string& what, const std::string& got, const std::string& want);

// The tally of the sequence being played, if any.
extern Tally* tallying;

void counted();

void talliedTotal(std::uint64_t Tally::*field, std::uint64_t n = 1);

// How a state reached is held to one remembered: exactly, or as undo and
// redo give it back.
enum class Held { exactly, acrossUndo };

// The tilesets of two states. Undo of a step that made a tileset or added
// tiles to one (a new tilemap layer, a conversion to one) leaves them, kept
// for its redo, whose cells name them; a step undone and then left for
// another leaves them for good, until an undo puts back a tileset whole.
// So across undo and redo a state is held to the tilesets its layers draw
// from and the tiles their cells name, each as it was; tilesets and tiles
// nothing shows may come and go.
std::string tilesetsDiffer(const Snapshot& got, const Snapshot& want, Held held);

// The selection of a state of a document read back from its file, which
// holds none: the selection there is the reopened history's, not held.
inline const std::string unknownSelection = "not held";

// Empty when equal, else where they first differ.
std::string differs(const Snapshot& got, const Snapshot& want, Held held = Held::exactly);

// What changed of a state where no step was recorded: all it holds but the
// drawing symmetry, a setting no step records (it may have changed since
// the step that left `was`).
// Held across undo against a state the history recorded (the one at its
// position, which an undo may have reached).
std::string changedWithoutStep(Snapshot now, const Snapshot& was, Held held = Held::exactly);

// The first pair of cels of one layer that show one picture (one content
// identity, or shared copies of a layer that links them) and hold different
// ones: a stroke on either would copy its picture over the other.
std::string linkedCelsDiffer(const Artwork& art);
// A cell of a tilemap layer names no tile its tileset has freed.
std::string freedTilesNamed(const Artwork& art);

// The first cel a step changed or made beyond those it may write: of the
// cels before, any changed or gone; of the cels after, any new one of a
// layer that was there before (a new layer's cels are the layer's own).
std::string celsWrittenBeyond(
    const Snapshot& before, const Snapshot& after, const std::set<std::string>& mayWrite, bool mayMakeThem);

// Every cel by its layer's and frame's places, without the ids and names a
// command gives anew each time it runs.
std::string celsByPlace(const Artwork& art);

// A snapshot as the artwork file keeps it: without the selection, which it
// does not store.
Snapshot filed(Snapshot s, const KnownFaults&);

// A step rebuilt from a base snapshot walks forward through steps that made
// cels, and a cel made by a replay has an id of its own, not the one the live
// step gave it: there cels are compared by which of them share an id (a
// link), not by the ids.
Snapshot celIdsInOrder(Snapshot s);

using Pictures = std::vector<std::vector<std::uint8_t>>;

Pictures picturesOf(const Artwork& art);

// The active cel (of the layer the tools and the panel show active; for a
// group, which a tool never paints, those of the layers inside it, as a
// tool works on its topmost drawable one) and the frames whose cels are
// linked to it.
std::set<std::string> activeCels(const Artwork& art, int activeLayer);

// Empty when every frame's picture is the same, channels `slack` apart at
// most; else where they first differ.
std::string picturesDiffer(
    const Pictures& after, const Pictures& before, int slack, int width, const std::function<bool(int)>& held = {});

} // namespace ferno::editsequence::detail
