#pragma once

// Bytes read as a starting document and a sequence of editing steps, played
// headless through the editor's own tools and commands (an editor session
// with its canvas input, timeline and command table, as a window wires
// them), with the document and its history held after every step to the
// rules every edit keeps:
//   1. undo back to the start gives the starting document exactly, redo
//      gives each later one exactly; after every step the canvas plans
//      to show what changed (a change of the slices alone redraws them);
//   2. a pixel step writes only the cels it was made on, and undo and redo
//      restore the document whatever frame and layer are active; after
//      every step, cels that show one picture (linked, or shared copies of
//      a layer that links them) hold one;
//   3. the document saves and reopens equal through the real save path;
//      what it exports reads back as it was written: a sprite sheet with
//      its JSON imports as the frames exported, a palette as its colours,
//      a frame as a reference layer showing it;
//   4. a history saved with the document and reopened undoes through the
//      same states as the live one; damaged, or given to another document,
//      it comes back whole, or is refused or cut with a note, and what
//      comes back undoes through those states too; live and reopened, the
//      history counts as pruned every step it no longer lists (cut from its
//      start or folded into a neighbour), and a folded step is named so;
//      a save with no step since the history was read leaves its file
//      byte for byte where the artwork file's bytes stay the same;
//   5. the commands that keep the picture keep every frame's composite, or
//      refuse and change nothing (a Merge Down refused for a layer's mode
//      naming a cause that holds);
//   6. nothing throws past a command; a step that records nothing changes
//      nothing;
//   7. with large allocations failing inside a step, the step is refused
//      and changes nothing, and later steps still work;
//   8. a layer or frame command run from the Layers panel or the timeline
//      over a pending Transform or Move of selected pixels lands the edit
//      first, loses no lifted pixel (undo back to before the lift gives the
//      document as it was) and gives the document the same command gives
//      over the edit once landed;
//   9. what a command takes from the clipboard or a file is what was put
//      there: a document New from Clipboard or Paste as New Artwork opens is
//      the clipboard's picture and saves and reopens equal; a layer pasted
//      or a cutout loaded holds the picture copied or saved; a damaged file
//      is refused with its message and changes nothing.
// Qt-free and without a test framework, so the fuzz target, the seeded run
// of the tests and the shrinker share it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Every step kind, in the order of their kind bytes: a new kind goes last
// and none is renumbered, so rows written as bytes keep their meaning.
#define EDIT_STEP_KINDS(X)                                                                                             \
    X(pencil)                                                                                                          \
    X(eraser)                                                                                                          \
    X(fillTool)                                                                                                        \
    X(line)                                                                                                            \
    X(selectRectangle)                                                                                                 \
    X(deleteSelection)                                                                                                 \
    X(fillSelection)                                                                                                   \
    X(cut)                                                                                                             \
    X(copy)                                                                                                            \
    X(paste)                                                                                                           \
    X(pasteInPlace)                                                                                                    \
    X(selectAll)                                                                                                       \
    X(deselect)                                                                                                        \
    X(moveSelectedPixels)                                                                                              \
    X(transformApplied)                                                                                                \
    X(transformCancelled)                                                                                              \
    X(transformLeftPending)                                                                                            \
    X(addLayerAbove)                                                                                                   \
    X(addLayerBelow)                                                                                                   \
    X(duplicateLayer)                                                                                                  \
    X(deleteLayer)                                                                                                     \
    X(moveLayer)                                                                                                       \
    X(group)                                                                                                           \
    X(removeFromGroup)                                                                                                 \
    X(hideLayer)                                                                                                       \
    X(mergeDown)                                                                                                       \
    X(flatten)                                                                                                         \
    X(addFrame)                                                                                                        \
    X(duplicateFrame)                                                                                                  \
    X(deleteFrame)                                                                                                     \
    X(moveFrame)                                                                                                       \
    X(linkCels)                                                                                                        \
    X(unlinkCel)                                                                                                       \
    X(canvasSize)                                                                                                      \
    X(canvasGrownAndShrunkBack)                                                                                        \
    X(crop)                                                                                                            \
    X(turn)                                                                                                            \
    X(fourQuarterTurns)                                                                                                \
    X(mirror)                                                                                                          \
    X(twoMirrors)                                                                                                      \
    X(activeCel)                                                                                                       \
    X(undo)                                                                                                            \
    X(redo)                                                                                                            \
    X(saveAndReopen)                                                                                                   \
    X(addLabel)                                                                                                        \
    X(frameDuration)                                                                                                   \
    X(panelCommandOverPending)                                                                                         \
    X(layerOpacity)                                                                                                    \
    X(transformEdgeDragged)                                                                                            \
    X(addEffect)                                                                                                       \
    X(deleteEffect)                                                                                                    \
    X(colorMode)                                                                                                       \
    X(align)                                                                                                           \
    X(symmetry)                                                                                                        \
    X(replaceColor)                                                                                                    \
    X(typeText)                                                                                                        \
    X(convertToReference)                                                                                              \
    X(rasterizeEffects)                                                                                                \
    X(addTilemapLayer)                                                                                                 \
    X(convertToTilemap)                                                                                                \
    X(colourPick)                                                                                                      \
    X(canvasScale)                                                                                                     \
    X(brush)                                                                                                           \
    X(gradient)                                                                                                        \
    X(rectangleShape)                                                                                                  \
    X(ellipseShape)                                                                                                    \
    X(selectEllipse)                                                                                                   \
    X(selectLasso)                                                                                                     \
    X(magicWand)                                                                                                       \
    X(tileStamp)                                                                                                       \
    X(opacityDragged)                                                                                                  \
    X(blendMode)                                                                                                       \
    X(effectEdited)                                                                                                    \
    X(editSlice)                                                                                                       \
    X(historySettings)                                                                                                 \
    X(lockedPaletteEdit)                                                                                               \
    X(rightStrokeOnTextLayer)                                                                                          \
    X(lockLayer)                                                                                                       \
    X(soloLayer)                                                                                                       \
    X(isolateLayer)                                                                                                    \
    X(layerMask)                                                                                                       \
    X(mergeVisible)                                                                                                    \
    X(mergeSelectedRange)                                                                                              \
    X(flattenTextLayer)                                                                                                \
    X(flattenGroup)                                                                                                    \
    X(convertToNormal)                                                                                                 \
    X(autoLink)                                                                                                        \
    X(effectRow)                                                                                                       \
    X(reverseFrames)                                                                                                   \
    X(editCycle)                                                                                                       \
    X(celBlock)                                                                                                        \
    X(inverseSelection)                                                                                                \
    X(selectWithMode)                                                                                                  \
    X(polygonSelect)                                                                                                   \
    X(pencilSelect)                                                                                                    \
    X(modifySelection)                                                                                                 \
    X(strokeSelection)                                                                                                 \
    X(invertColors)                                                                                                    \
    X(trim)                                                                                                            \
    X(copyMergedPasted)                                                                                                \
    X(quantize)                                                                                                        \
    X(colorModeDithered)                                                                                               \
    X(indexShift)                                                                                                      \
    X(normalMap)                                                                                                       \
    X(canvasScaleWhole)                                                                                                \
    X(mergeDownOverMode)                                                                                               \
    X(groupSelectedRows)                                                                                               \
    X(menuEffectCard)                                                                                                  \
    X(strokeWithSettings)                                                                                              \
    X(sliceTool)                                                                                                       \
    X(swatchTool)                                                                                                      \
    X(alignLinkedCel)                                                                                                  \
    X(importHistory)                                                                                                   \
    X(paletteManagement)                                                                                               \
    X(transformTurned)                                                                                                 \
    X(newDocumentFromClipboard)                                                                                        \
    X(pasteAsNewLayerAfterCopy)                                                                                        \
    X(cutout)                                                                                                          \
    X(audioTrack)                                                                                                      \
    X(importSpriteSheet)                                                                                               \
    X(importPalette)                                                                                                   \
    X(importReferenceImage)                                                                                            \
    X(importFont)

namespace ferno::editsequence {

using Bytes = std::vector<std::uint8_t>;

// Bytes read before the first step: the starting document.
inline constexpr std::size_t headerSize = 8;
// Bytes of one step: its kind and four parameters.
inline constexpr std::size_t stepSize = 5;

// Combinations a known, still open fault breaks; the driver does not make
// them while the switch is off, so the seeded run stays green. Each one
// turned on shows its fault.
struct KnownFaults {
    // None open: each mended fault's switch went with its mend, its row
    // kept among the mended ones.
};

// What a run played and checked, added up over the sequences given it.
struct Tally {
    std::uint64_t sequences = 0;
    std::uint64_t steps = 0;
    // Documents and pictures held to a rule: each comparison once.
    std::uint64_t checks = 0;
    // By step kind: how often it was played through to its checks, and how
    // often it recorded a step.
    struct Kind {
        std::uint64_t played = 0;
        std::uint64_t recorded = 0;
        // Changed the document or recorded a step.
        std::uint64_t did = 0;
        // Refused with a warning on the canvas.
        std::uint64_t refused = 0;
        // By the condition the document and the tools were in when it ran
        // (a pending Transform, a group, an Indexed document...): how often,
        // and how often it then did something.
        struct Met {
            std::uint64_t played = 0;
            std::uint64_t did = 0;
        };
        std::map<std::string, Met> met;
    };
    std::map<std::string, Kind> kinds;
    // Rule 4: steps of reopened histories undone and redone through the live
    // states that grow (or make) a cel, that put back a whole cel of the
    // frame they name (a Move of a whole layer, a Transform), and that move
    // a cel of the frame they name.
    std::uint64_t reopenedGrownCels = 0;
    std::uint64_t reopenedWholeCels = 0;
    std::uint64_t reopenedOffsets = 0;
    // Saves and reopens held to rule 3 with slices in the document.
    std::uint64_t reopenedWithSlices = 0;
    // Saved histories damaged and reopened: those that came back whole, and
    // those refused or cut with a note; and those given to another
    // document, refused with theirs.
    std::uint64_t damagedReopensWhole = 0;
    std::uint64_t damagedReopensNoted = 0;
    std::uint64_t foreignReopensRefused = 0;
    // The history held to its limit: settings steps played, steps pruned
    // from its start and folded into the step before them, and saves
    // reopened with base snapshots among the steps or with more steps
    // kept than the limit holds.
    std::uint64_t settingsSteps = 0;
    std::uint64_t prunedSteps = 0;
    std::uint64_t foldedSteps = 0;
    std::uint64_t reopenedWithSnapshots = 0;
    std::uint64_t reopenedPastTheLimit = 0;
    // Sequences that went on editing the document read back from its file.
    std::uint64_t reopenedAndEdited = 0;
    // The pruned count held to the steps no longer listed while a listed
    // step held others folded into it, live and reopened.
    std::uint64_t prunedCountsWithFolds = 0;
    // Saves with no step recorded since the history file was read, held to
    // leaving that file as it was; and Merge Down refusals held to the cause
    // they name; and changes of the slices the canvas was told of.
    std::uint64_t cleanSavesHeld = 0;
    std::uint64_t mergeCausesHeld = 0;
    std::uint64_t sliceChangesShown = 0;
};

// Every step kind, by name, in the order of their kind bytes.
std::vector<std::string> stepKindNames();
// The kinds played that never did anything, and those never played.
std::vector<std::string> idleKinds(const Tally& tally);
// The tally as a person reads it, one kind a line, the idle kinds last.
std::string describeTally(const Tally& tally);
// The tally as text and back, for runs in several processes; and added up.
std::string writeTally(const Tally& tally);
Tally readTally(const std::string& text);
void addTally(Tally& into, const Tally& from);

struct Options {
    KnownFaults known;
    // Counted into when given.
    Tally* tally = nullptr;
    // Rule 7: a step whose kind byte has its high bit set runs with large
    // allocations failing, or its k-th picture allocation failing.
    bool allocationFaults = true;
    // Rules 3 and 4 at the end of a sequence (and where a step asks).
    bool saveAndReopen = true;
};

struct Fault {
    int rule = 0;
    // The step it showed at (0-based), or -1 for the end-of-sequence checks.
    int step = -1;
    std::string message;
};

// Plays the bytes; the first broken rule, or none.
std::optional<Fault> play(const Bytes& input, const Options& options = {});

// The starting document and every step, one line each, as a person would
// read them ("pencil from (3, 4) to (7, 2)").
std::vector<std::string> describe(const Bytes& input, const Options& options = {});
std::string describeFault(const Bytes& input, const Fault& fault, const Options& options = {});

// The kind byte of the step kind of this name ("flattenGroup"), for rows
// written by hand that must keep their meaning as kinds are added; -1 for
// no kind.
int kindByte(const std::string& name);

// A seeded random sequence of `steps` steps.
Bytes randomSequence(std::uint64_t seed, int steps);
// The same seed's sequence in another shape, for sweeps beyond the seeded
// run: undo or redo on one step in three, allocations failing on one in
// four, every kind as likely as any other on one in four, and bursts of one
// kind.
Bytes otherShapedSequence(std::uint64_t seed, int steps);

// The shortest input found that still breaks the same rule: whole steps
// dropped, then parameters made small, while the fault stays.
Bytes shrink(const Bytes& input, const Options& options = {});

} // namespace ferno::editsequence
