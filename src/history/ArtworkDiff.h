#pragma once

// The undo data of a step that changes the artwork's structure (layers,
// frames, cels, palettes, labels, audio, the canvas): the records that
// differ between the artwork before and after, as JSON, keyed by the ids of
// layers and frames. A cel picture that the other side holds too is named by
// its content digest and the cel that holds it there; only pictures the step
// makes or takes away are carried. Applying one side onto an artwork in the
// other side's state gives that side back exactly.

#include "base/Json.h"
#include "history/HistoryPayload.h"
#include "model/Artwork.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace ferno::artworkdiff {

// Layers and frames: a document's, or how many a step adds (less those it
// takes away).
struct Counts {
    std::int64_t layers = 0;
    std::int64_t frames = 0;
};

enum class Form {
    // Each differing record whole, and the id orders of both sides.
    wholeRecords,
    // Only the changed fields of each record, and the order as the ids
    // taken out and put in.
    changedFields,
};

// The JSON text from `before` to `after`; none when they do not differ in
// anything stored.
std::optional<std::vector<std::uint8_t>> make(const Artwork& before, const Artwork& after, Form form);

// The same as a step's payload.
std::optional<HistoryPayload> payloadOf(const Artwork& before, const Artwork& after, Form form = Form::wholeRecords);

// Writes the side before (undo) or after the step into `artwork`, which must
// hold the other side's structure: the layers, frames and cels it names,
// in that side's order, and every picture it names by digest. What those
// records hold now may have moved on (a text's picture drawn after its
// step); the side is written as the step left it. Otherwise, or when the
// text does not read, nothing changes and the answer is false.
bool apply(const std::vector<std::uint8_t>& text, bool undo, Artwork& artwork);

// Throws JsonError unless the text has the shape make writes.
void checkShape(const std::vector<std::uint8_t>& text);

// Puts the layers and frames of `artwork` in the order of the side before
// (undo) or after the step, whatever their content: for telling which
// layer and frame each position holds along a run of steps whose pixel
// steps are not replayed. Those the side brings in are made from its
// records.
void followStructure(const std::vector<std::uint8_t>& text, bool undo, Artwork& artwork);

// What a step's text says of its layers and frames, read once when a
// history is read: the text checked to have the shape make writes, and the
// parts that counting and following the structure take (not the cels or
// their pictures).
class Outline {
public:
    Outline() = default;
    explicit Outline(Json diff);
    // Throws JsonError unless the text has the shape make writes.
    static Outline read(const std::vector<std::uint8_t>& text);
    // As countChange and followStructure below.
    Counts counts() const;
    void followStructure(bool undo, Artwork& artwork) const;

private:
    Json layers_;
    Json frames_;
};

// The outlines of the steps of a history read, found by their payload:
// copies of a payload share its data, so every copy the restore makes of a
// step read finds the outline read with it.
class Outlines {
public:
    void add(const HistoryPayload& payload, Outline outline);
    const Outline* find(const HistoryPayload& payload) const;

private:
    // The payload is held so that its data stays where the key says.
    std::map<const void*, std::pair<HistoryPayload, Outline>> byData_;
};

// How many layers and frames the side after has more than the side before;
// none for a text that does not read.
Counts countChange(const std::vector<std::uint8_t>& text);

// SHA-256 of a picture's stored form, as hex.
std::string pictureDigest(const PixelBuffer& picture);

// SHA-256 (hex) of the records the steps write beside the pictures: the
// artwork's own fields, each layer, frame and cel (its place and picture
// left to the pictures' digest), the slices among them, and each tileset
// with the tiles its layers' cells name. What moves without a step is left
// out: what is shown and picked (the active frame, layer and palette, the
// selection, the frames and cels picked in the timeline, a group or an
// effect list folded open), the drawing symmetry, the document's own id;
// and what undo leaves: the default-name counters, the tiles no cell names.
std::string recordsDigest(const Artwork& artwork);

} // namespace ferno::artworkdiff
