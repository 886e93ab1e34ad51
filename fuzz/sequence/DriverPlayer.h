#pragma once

// The player: one sequence's steps played through the editor, the
// document and its history held to the rules after each. Declared once
// here; its methods are defined by family in the files named below.

#include "sequence/DriverEditor.h"

#include "canvas/CanvasUpdateTracker.h"

namespace ferno::editsequence::detail {

class Player {
public:
    Player(const Bytes& input, const Options& options);
    const std::vector<std::string>& lines() const { return lines_; }
    std::optional<Fault> run();
    void canvasFollows();

private:
    const Artwork& art() const { return editor_.art(); }
    std::int64_t index() { return editor_.history().currentIndex(); }
    // The history before a step, to follow what the step made of it.
    struct Mark {
        std::vector<Uuid> ids;
        std::vector<std::int64_t> held; // the steps each holds, those folded into it included
        std::int64_t index = 0;
        std::int64_t recorded = 0;
        std::int64_t pruned = 0;
    };
    static std::int64_t stepsHeld(const HistoryEntry& entry) { return entry.folded ? entry.folded->steps : 1; }
    std::int64_t appendedSince(const Mark& m) { return editor_.history().actionsRecordedTotal() - m.recorded; }
    std::int64_t limit() const { return std::max<std::int64_t>(1, editor_.settings->maxHistoryActions()); }
    template <class F> bool guarded(F&& f)
    {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            fail(6, std::string("threw past the command: ") + e.what());
        } catch (...) {
            fail(6, "threw past the command");
        }
        return false;
    }
    // A reopened history walked through the live states: the live position
    // of each restored step.
    struct Walked {
        std::vector<std::int64_t> livePositions;
    };

    // Player.cpp: the sequence played, the history followed and the tally.
    void fail(int rule, std::string message);
    Snapshot heldState() const;
    void remember();
    void recorded(std::int64_t from);
    static const std::string& firstStepName(const HistoryEntry& entry);
    Mark mark();
    std::int64_t newEntries(const Mark& m);
    void followedIfAppended(const Mark& m);
    bool foldedIntoAnEarlierStep(const Mark& m);
    bool allTakenBack(const Mark& m);
    const std::optional<Snapshot>* stateAt(std::int64_t i) const;
    std::int64_t landedAt(std::int64_t from, std::int64_t to);
    std::vector<const char*> conditionsMet(const Step& s, const Reading& r) const;
    void tallied(const Step& s, const std::vector<const char*>& met, bool did, bool refused, bool recorded);
    void play(const Step& s);
    void tallied(const Step& s, bool recordedAStep);

    // Rules.cpp: the rules held after a step and at the end.
    bool prunedCountHolds(std::int64_t steps, const HistoryManager* of = nullptr, const char* where = "");
    void followed(const Mark& m);
    void heldOverTheLandedEdit(const Step& s, const Reading& r, std::int64_t from, const RouteState& routeState);
    std::string linkedBeyond(const Step& s, const Reading& r) const;
    void walkBackAndForth();

    // CanvasSteps.cpp: every kind dispatched; the tools on the canvas and the Artwork menu.
    void pickStamp(const Step& s);
    void performSettled(const Step& s, const Reading& r);
    void perform(const Step& s, const Reading& r);

    // LayerSteps.cpp: layers: the Layers panel, the Layer menu, merges and flattens.
    int flattenedGroup(std::uint8_t v) const;
    bool flattensAsShown(std::uint8_t v) const;
    void setFlattenedModes(const Step& s);
    bool membersInSeveralModes(std::uint8_t v) const;
    bool flattensTextAsShown(std::uint8_t v) const;
    void mergeDownOverMode(const Step& s, const Reading& r);
    void mergeRefusalNamesItsCause(const Artwork& before, int upper, const std::string& message);
    void hideAGroupFirst(const Step& s);
    void rightStrokeOnTextLayer(const Step& s, const Reading& r);
    void panelCommandOverPending(const Step& s, const Reading& r);
    void performLayerStep(const Step& s, const Reading& r);

    // FrameSteps.cpp: frames and links: the timeline.
    bool heldFrame(Kind kind, int frame) const;
    void performTimelineStep(const Step& s, const Reading& r);

    // SelectionSteps.cpp: selection and transform.
    std::pair<double, double> pressInsideTransform(int x, int y) const;
    void performSelectionStep(const Step& s, const Reading& r);
    std::map<std::tuple<std::string, std::int64_t, std::int64_t>, std::uint32_t> framePixels() const;
    void dragTransformEdge(const Step& s);
    void turnTransform(const Step& s);
    bool finishTransform(const TransformTool& tool, const Step& s, bool cancel);

    // ColourSteps.cpp: palettes and colour.
    void editLockedPalette(const Step& s, const Reading& r);
    void performColourStep(const Step& s, const Reading& r);

    // EffectSteps.cpp: effects.
    bool effectDrawsFromPixelsPastTheCanvas() const;
    void performEffectStep(const Step& s, const Reading& r);

    // HistorySteps.cpp: history and files: undo, redo, save and reopen.
    void importHistory(const Step& s, const Reading& r);
    void undoOrRedo(const Step& s, const Reading& r);
    void undoOrRedoOverPending(const Step& s, const Reading& r);
    void saveAndReopen(const std::array<std::uint8_t, 4>* damage = nullptr, bool goesOn = false);
    void goOnInTheFile(const fs::path& file, const Walked& walked, bool asSaved);
    void savedUnchangedLeavesHistory();
    std::shared_ptr<DocumentState> reopen(const fs::path& file, const std::string& what);
    bool undoesThroughLiveStates(DocumentState& reopened, std::int64_t live, bool damaged, const std::string& what,
        bool fromDamagedFile = false, Walked* walked = nullptr);
    static void countReopened(const HistoryManager& history, std::int64_t walked);
    // ImportSteps.cpp: File > Import of files the editor wrote.
    void performImportStep(const Step& s, const Reading& r);

    void reopenDamaged(const fs::path& file, const Snapshot& now, std::int64_t live, std::int64_t keptLive,
        std::int64_t restoredCount, bool stepsSaved, const std::array<std::uint8_t, 4>& p);

    // ClipboardSteps.cpp: the clipboard's new documents and layers, cutouts and audio tracks.
    void copyForPaste(const Step& s, const Reading& r);
    void performClipboardStep(const Step& s, const Reading& r);
    void holdNewDocument(const RgbaImage& block, bool exact);
    void performCutoutStep(const Step& s, const Reading& r);
    void performAudioStep(const Step& s, const Reading& r);

    const Bytes& input_;
    Options options_;
    Header header_;
    std::optional<std::uint64_t> lowered_;
    Editor editor_;
    std::vector<std::optional<Snapshot>> states_;
    bool foldedWithoutMemory_ = false;
    // The sequence went on in a document read back from its file.
    bool reopenedInFile_ = false;
    // The step opened a new document of its own (New from Clipboard).
    bool openedADocument_ = false;
    // A Generate Palette from Canvas ran: later palette edits are
    // tallied as such.
    bool generatedPalette_ = false;
    // An import step's outcome, which leaves the document as it was: it
    // brought something in, or was refused with a message.
    bool importDid_ = false;
    bool importRefused_ = false;
    // The font library of the sequence's own, in its home folder.
    std::shared_ptr<FontManager> fonts_;
    std::optional<Fault> fault_;
    int step_ = -1;
    std::vector<std::string> lines_;
    // What the canvas was last brought up to, as the window's canvas
    // tracks it, and the slices it then showed.
    CanvasUpdateTracker canvas_;
    SliceList canvasSlices_;
};

} // namespace ferno::editsequence::detail
