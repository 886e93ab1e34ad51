// A step recorded on a document read from its file, whose pictures stay
// tiles until something reads them flat: the history reads them when it
// records (judging the step, taking the base snapshot its count calls for),
// and that memory may not be there. Recording is all or nothing: the step is
// refused with the document and the history as they were, or recorded whole
// (its counters, its snapshot, the oldest step pruned), and a save and reopen
// undoes it as the live history does. Each allocation of the recording
// fails in turn (of a lasso or a stroke, those of its release).

#include "DocumentCanvasHost.h"
#include "EditorTestSupport.h"
#include "ReopenedDocumentTestSupport.h"

#include "base/AllocationFaults.h"
#include "canvas/input/CanvasInputEvents.h"
#include "commands/LayerEffectCommand.h"
#include "commands/LayerRowCommands.h"
#include "commands/TimelineToolbarCommands.h"
#include "documents/EditWithinMemory.h"
#include "editor/EffectPanelManager.h"
#include "formats/ArtworkFileCodec.h"
#include "history/HistoryManager.h"
#include "panels/effects/EffectEditSession.h"
#include "tools/KeyCode.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ferno {
namespace {

using namespace editortest;
namespace fs = std::filesystem;

constexpr std::int64_t limit = 3;
constexpr std::int64_t snapshotsEvery = 3;

// What the history holds, to tell a step refused from one recorded whole.
struct Held {
    std::vector<Uuid> ids;
    std::int64_t index = 0;
    std::int64_t recorded = 0;
    std::int64_t counter = 0;
    std::int64_t pruned = 0;
    std::vector<std::int64_t> snapshots;
    friend bool operator==(const Held&, const Held&) = default;
};

Held heldBy(const HistoryManager& history)
{
    Held held;
    for (const HistoryEntry& entry : history.entries()) held.ids.push_back(entry.id);
    held.index = history.currentIndex();
    held.recorded = history.actionsRecordedTotal();
    held.counter = history.baseSnapshotCounter();
    held.pruned = history.totalPrunedCount();
    for (const auto& snapshot : history.baseSnapshots()) held.snapshots.push_back(snapshot.index);
    return held;
}

// The document as stored, without the selection, which the file does not
// keep.
std::string filed(const Artwork& artwork)
{
    Artwork kept = artwork;
    kept.selection.reset();
    return stored(kept);
}

// A painted document with an Outline on its upper layer, saved with a full
// history (the limit's worth of steps); opened again, as a person opens it,
// for the step under test. With its lower layer hidden, the canvas, which
// reads flat only what it shows, leaves that layer's picture as tiles for
// the step's snapshot to read.
struct Reopened {
    EditorTestEnvironment env;
    fs::path path = env.documents.file("full.frn");
    std::shared_ptr<DocumentState> state;
    std::shared_ptr<EditorSession> session;
    EffectPanelManager effects;

    explicit Reopened(bool lowerLayerHidden = false)
    {
        AppSettings& settings = *env.documents.settings;
        settings.setPersistSessionHistory(true);
        settings.setMaxHistoryActions(limit);
        settings.setBaseSnapshotFrequency(snapshotsEvery);
        doctest::writeBytes(path, ArtworkFileCodec::standard().encode(paintedArtwork()));
        {
            auto first = open();
            auto s = EditorSession::make(first, env.services());
            EXPECT_TRUE(addLayerEffect(*s, LayerEffectType::outline, 1).added);
            for (int i = 0; i < (lowerLayerHidden ? 5 : 4); ++i) toggleLayerVisibility(*s, 0);
            first->write();
        }
        state = open();
        session = EditorSession::make(state, env.services());
        env.focused = session->id();
        // Two steps more, so that the one under test is the third since
        // the opening: its count calls for a base snapshot. They go to the
        // upper layer when the lower is hidden: a step on a layer reads its
        // pictures flat.
        for (int i = 0; i < 2; ++i) toggleLayerVisibility(*session, lowerLayerHidden ? 1 : 0);
    }
    ~Reopened() { effects.close(); }
    std::shared_ptr<DocumentState> open()
    {
        auto opened = env.documents.makeState(false);
        opened->load(path);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        return opened;
    }
    HistoryManager& history() const { return state->historyManager(); }
    void settle()
    {
        env.documents.scheduler.advance(1);
        history().flushPendingStrokes();
    }
    // The Outline's settings panel opened from its row and its width
    // dragged from 1 to 3.
    void dragOutlineWidth()
    {
        EffectRowPlace place;
        place.layerIndex = 1;
        place.effectIndex = 0;
        place.rowFrame = Rect {{10, 20}, {200, 28}};
        place.side = DockingSide::right;
        toggleEffectPresentation(*session, effects, place);
        const auto& shown = effects.presentation.get();
        const auto edit = shown ? std::dynamic_pointer_cast<EffectEditSession>(shown->edit) : nullptr;
        ASSERT_TRUE(edit);
        edit->beginGesture();
        for (std::int64_t width : {2, 3}) {
            LayerEffect outline = edit->effect();
            outline.outlineThickness = width;
            edit->write(outline);
        }
        edit->endGesture();
        effects.close();
    }
    // The lasso pressed and dragged round; its release records the step.
    std::optional<DocumentCanvas> canvas;
    void lassoDragged()
    {
        session->toolManager().setCurrentTool(session->toolManager().lassoSelectTool);
        canvas.emplace(env, *session);
        canvas->input.mouseDown(pointerAt(2.5, 2.5));
        for (const auto& [x, y] : {std::pair {9.5, 2.5}, {9.5, 8.5}, {2.5, 8.5}})
            canvas->input.mouseDragged(pointerAt(x, y));
    }
    void lassoReleased()
    {
        canvas->input.mouseUp(pointerAt(2.5, 8.5));
        settle();
    }
    // A stroke of the tool on the upper layer, pressed and dragged across
    // its dot; its release records the step.
    void strokeDragged(Tool& tool)
    {
        session->toolManager().setCurrentTool(tool);
        session->toolManager().activeLayerIndex.set(1);
        canvas.emplace(env, *session);
        canvas->input.mouseDown(pointerAt(1.5, 5.5));
        canvas->input.mouseDragged(pointerAt(8.5, 5.5));
    }
    void strokeReleased() { canvas->input.mouseUp(pointerAt(8.5, 5.5)); }
};

struct Case {
    const char* name;
    std::function<void(Reopened&)> edit;
    // What comes before the recording, with memory.
    std::function<void(Reopened&)> before = [](Reopened&) {};
    bool lowerLayerHidden = false;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all {
        {"an Outline width dragged", [](Reopened& r) { r.dragOutlineWidth(); }},
        {"Add Effect", [](Reopened& r) { addLayerEffect(*r.session, LayerEffectType::dropShadow, 1); }},
        {"a lasso", [](Reopened& r) { r.lassoReleased(); }, [](Reopened& r) { r.lassoDragged(); }},
        {"Add Label", [](Reopened& r) { addLabel(*r.session); }},
        {"a pencil stroke", [](Reopened& r) { r.strokeReleased(); },
            [](Reopened& r) { r.strokeDragged(r.session->toolManager().pencilTool); }, true},
        {"a brush stroke", [](Reopened& r) { r.strokeReleased(); },
            [](Reopened& r) { r.strokeDragged(r.session->toolManager().brushTool); }, true},
        {"an eraser stroke", [](Reopened& r) { r.strokeReleased(); },
            [](Reopened& r) { r.strokeDragged(r.session->toolManager().eraserTool); }, true},
    };
    return all;
}

TEST(RecordWithoutMemory, AStepOnADocumentReadFromItsFileIsRecordedWholeOrNotAtAll)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        std::size_t allocations = 0;
        {
            Reopened r(c.lowerLayerHidden);
            ASSERT_EQ(r.history().entryCount(), limit);
            c.before(r);
            const Held before = heldBy(r.history());
            const std::size_t from = allocationFaults::checkedCount();
            c.edit(r);
            allocations = allocationFaults::checkedCount() - from;
            // With memory, the step is recorded at the full limit.
            const Held after = heldBy(r.history());
            ASSERT_EQ(after.recorded, before.recorded + 1);
            EXPECT_EQ(after.ids.size(), std::size_t(limit));
        }
        ASSERT_GT(allocations, 0u);
        for (std::size_t k = 1; k <= allocations; ++k) {
            SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(allocations) + " failing");
            Reopened r(c.lowerLayerHidden);
            c.before(r);
            const Held before = heldBy(r.history());
            // Read from another opening: reading the pictures here would
            // build them flat before the step does.
            const std::string document = stored(r.open()->document().artwork);
            {
                const allocationFaults::NthScope fails(k);
                try {
                    c.edit(r);
                } catch (...) {
                    ASSERT_TRUE(refuseEditWithoutMemory(std::current_exception())) << "only the memory error comes out";
                }
            }
            // Refused now or recorded now: a stroke left waiting for its
            // step would stay shown without one, and land (or throw) at
            // whatever flushes the history next.
            EXPECT_EQ(r.history().pendingStrokeCount(), 0u);
            const bool recordedNow = r.history().actionsRecordedTotal() != before.recorded;
            r.settle();
            const Held after = heldBy(r.history());
            EXPECT_EQ(after.recorded != before.recorded, recordedNow) << "nothing lands after the edit";
            const std::string edited = stored(r.state->document().artwork);
            std::string names;
            for (const HistoryEntry& entry : r.history().entries()) names += entry.actionName + "; ";
            SCOPED_TRACE("history: " + names);
            if (after.recorded == before.recorded) {
                // Refused: the document and its history as they were, and
                // the canvas of a gesture says why.
                EXPECT_EQ(edited, document);
                EXPECT_EQ(after, before);
                if (r.canvas) {
                    EXPECT_EQ(
                        r.canvas->host.warnings, std::vector<std::string> {std::string(editWithoutMemoryMessage)});
                }
            } else {
                // Recorded whole: counted, the oldest step pruned, the
                // snapshot the count calls for taken where the step ends.
                EXPECT_EQ(after.recorded, before.recorded + 1);
                EXPECT_EQ(after.counter, before.counter + 1);
                EXPECT_EQ(after.pruned, before.pruned + 1);
                ASSERT_EQ(after.ids.size(), std::size_t(limit));
                EXPECT_EQ(after.index, limit);
                EXPECT_EQ(std::vector<Uuid>(after.ids.begin(), after.ids.end() - 1),
                    std::vector<Uuid>(before.ids.begin() + 1, before.ids.end()));
                if (after.counter % snapshotsEvery == 0) {
                    EXPECT_NE(
                        std::find(after.snapshots.begin(), after.snapshots.end(), after.index), after.snapshots.end());
                }
            }
            // Saved and opened again, the history undoes the last step as
            // the live one does.
            r.state->write();
            auto reopened = r.open();
            EXPECT_EQ(stored(reopened->document().artwork), filed(r.state->document().artwork));
            ASSERT_EQ(reopened->historyManager().currentIndex(), r.history().currentIndex());
            r.history().undo();
            r.settle();
            reopened->historyManager().undo();
            if (after.recorded != before.recorded) {
                EXPECT_EQ(stored(r.state->document().artwork), document);
            }
            EXPECT_EQ(stored(reopened->document().artwork), filed(r.state->document().artwork));
        }
    }
}

// A switch of tool whose text commit finds no memory for the typing's step
// (its base snapshot reads a picture the file left as tiles) is refused
// whole: the text stays as typed and still being edited, its layer not yet
// named after it, and the next switch records the typing. Without this the
// commit's name and text stayed with no step to undo them: a saved "Add
// Text Layer", redone after reopening, gave back another layer than the
// live one.
struct Typing {
    std::shared_ptr<DocumentState> state;
    std::shared_ptr<EditorSession> session;
    std::optional<DocumentCanvas> canvas;
    ~Typing()
    {
        if (session) session->toolContextSource = nullptr;
    }
    HistoryManager& history() const { return state->historyManager(); }
    // As the tools see it: a text being edited lies in the canvas's working
    // copy until it is committed.
    ArtworkLayer layer(const Uuid& id)
    {
        const Artwork art = canvas->input.makeToolContext({}, false, nullptr, false)->artwork;
        const auto found
            = std::find_if(art.layers.begin(), art.layers.end(), [&](const ArtworkLayer& l) { return l.id == id; });
        static const ArtworkLayer none = [] {
            ArtworkLayer l;
            l.name = "no such layer";
            l.text = TextContent {};
            return l;
        }();
        return found == art.layers.end() ? none : *found;
    }
    std::vector<std::string> lastTwoSteps() const
    {
        std::vector<std::string> names;
        for (const HistoryEntry& entry : history().entries()) names.push_back(entry.actionName);
        return std::vector<std::string>(names.end() - std::min<std::ptrdiff_t>(2, std::ssize(names)), names.end());
    }
    void switchTool() { session->toolManager().setCurrentTool(session->toolManager().pencilTool); }
};

// Opened afresh (its pictures tiles), `steps` steps, the Text tool chosen
// and the canvas clicked where the text goes.
void clickForText(Reopened& r, Typing& t, int steps)
{
    t.state = r.open();
    t.session = EditorSession::make(t.state, r.env.services());
    r.env.focused = t.session->id();
    for (int i = 0; i < steps; ++i) toggleLayerVisibility(*t.session, 0);
    ToolManager& tools = t.session->toolManager();
    tools.setCurrentTool(tools.textTool);
    t.canvas.emplace(r.env, *t.session);
    // As the window's canvas wires itself: a tool switch reaches the text
    // tool's commit through it.
    t.session->toolContextSource
        = [&t] { return std::optional<ToolContext>(t.canvas->input.makeToolContext({}, false, nullptr, false)); };
    t.canvas->input.mouseDown(pointerAt(1.5, 1.5));
    t.canvas->input.mouseUp(pointerAt(1.5, 1.5));
}

void typeKey(Typing& t, const char* c)
{
    CanvasKeyEvent key;
    key.characters = key.charactersIgnoringModifiers = c;
    t.canvas->input.keyDown(key);
}

// A step, then "Hi" typed in a new text: the typing's step is the third
// since the opening, whose count calls for a base snapshot.
void typeHi(Reopened& r, Typing& t)
{
    clickForText(r, t, 1);
    for (const char* c : {"H", "i"}) typeKey(t, c);
}

// The allocations `act` makes, the k-th of them failing (none for k = 0).
std::size_t allocationsOf(std::size_t k, const std::function<void()>& act)
{
    const std::size_t from = allocationFaults::checkedCount();
    if (k == 0) {
        act();
    } else {
        const allocationFaults::NthScope fails(k);
        act();
    }
    return allocationFaults::checkedCount() - from;
}

// Plays `run(0)`, with no allocation failing, then `run(k)` with each
// allocation that play's action made failing in turn. Each play builds its
// own fixture and returns what `allocationsOf` gave for its action.
void eachAllocationFailing(const std::function<std::size_t(std::size_t)>& run)
{
    const std::size_t allocations = run(0);
    ASSERT_GT(allocations, 0u);
    for (std::size_t k = 1; k <= allocations; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(allocations) + " failing");
        run(k);
    }
}

TEST(RecordWithoutMemory, ATextCommitWithoutMemoryForItsStepKeepsTheTextBeingEdited)
{
    int refused = 0;
    eachAllocationFailing([&](std::size_t k) {
        Reopened r;
        Typing t;
        typeHi(r, t);
        const Uuid id = *t.session->toolManager().textTool.editingLayerId();
        const std::int64_t recorded = t.history().actionsRecordedTotal();
        bool threw = false;
        const std::size_t made = allocationsOf(k, [&] {
            try {
                t.switchTool();
            } catch (...) {
                EXPECT_TRUE(refuseEditWithoutMemory(std::current_exception()));
                threw = true;
            }
        });
        if (threw && t.history().actionsRecordedTotal() == recorded) {
            ++refused;
            EXPECT_TRUE(t.session->toolManager().textTool.isEditing());
            EXPECT_EQ(t.layer(id).name, "Text") << "named by a commit that did not happen";
            EXPECT_EQ(t.layer(id).text->plainText(), "Hi");
            t.switchTool();
        }
        EXPECT_FALSE(t.session->toolManager().textTool.isEditing());
        EXPECT_EQ(t.layer(id).name, "Hi");
        EXPECT_EQ(t.lastTwoSteps(), (std::vector<std::string> {"Add Text Layer", "Type text"}));
        t.history().undo();
        EXPECT_EQ(t.layer(id).name, "Text");
        EXPECT_EQ(t.layer(id).text->plainText(), "");
        return made;
    });
    EXPECT_GT(refused, 0) << "no allocation of the commit refused it";
}

// The first key typed in a new text makes its layer and records "Add Text
// Layer" (here the third step since the opening, whose count calls for a
// base snapshot). A layer whose step finds no memory is taken back: the key
// is refused with a warning, the document and its history as they were, and
// the next key makes the layer where the click placed it. Without this the
// layer stayed with no step to undo it.
TEST(RecordWithoutMemory, ANewTextLayerWithoutMemoryForItsStepIsTakenBack)
{
    int refused = 0;
    eachAllocationFailing([&](std::size_t k) {
        Reopened r;
        Typing t;
        clickForText(r, t, 2);
        const Held before = heldBy(t.history());
        const auto shown = [&t] { return t.canvas->input.makeToolContext({}, false, nullptr, false)->artwork; };
        const std::size_t layers = shown().layers.size();
        // Read from another opening: reading the pictures here would build
        // them flat before the step does.
        const std::string document = stored(r.open()->document().artwork);
        const int activeLayer = t.session->toolManager().activeLayerIndex.get();
        const std::size_t made = allocationsOf(k, [&] { typeKey(t, "H"); });
        if (k == 0) {
            EXPECT_TRUE(t.session->toolManager().textTool.isEditing());
            EXPECT_EQ(t.history().entries().back().actionName, "Add Text Layer");
        }
        if (heldBy(t.history()).recorded == before.recorded) {
            ++refused;
            EXPECT_FALSE(t.session->toolManager().textTool.isEditing());
            EXPECT_EQ(shown().layers.size(), layers) << "a layer left with no step";
            EXPECT_EQ(stored(shown()), document);
            EXPECT_EQ(t.session->toolManager().activeLayerIndex.get(), activeLayer);
            EXPECT_EQ(heldBy(t.history()), before);
            EXPECT_EQ(t.canvas->host.warnings, std::vector<std::string> {std::string(editWithoutMemoryMessage)});
            typeKey(t, "i");
        }
        t.switchTool();
        EXPECT_EQ(shown().layers.size(), layers + 1);
        EXPECT_EQ(t.lastTwoSteps(), (std::vector<std::string> {"Add Text Layer", "Type text"}));
        t.history().undo();
        t.history().undo();
        EXPECT_EQ(shown().layers.size(), layers);
        return made;
    });
    EXPECT_GT(refused, 0) << "no allocation of the key refused the layer";
}

// A key that ends the typing's batch records it: a punctuation mark its own
// batch with it, a Backspace or an arrow the typing before it (here the
// third step since the opening, whose count calls for a base snapshot). A key whose
// step finds no memory is taken back whole: the text, the caret and the
// typing still to be recorded are as the key found them, the key is refused
// with a warning, and the next key types on; a commit then records all of
// the typing. Without this the typing went with no step: undone, the text
// kept it.
TEST(RecordWithoutMemory, AKeyWhoseTypingStepFindsNoMemoryIsTakenBack)
{
    struct Case {
        const char* name;
        std::uint16_t code;
        const char* character;
    };
    for (const Case c : {Case {"a full stop", 0, "."}, Case {"a Backspace", keyCode::deleteBackward, ""},
             Case {"a Left arrow", keyCode::leftArrow, ""}}) {
        SCOPED_TRACE(c.name);
        const auto press = [&c](Typing& t) {
            CanvasKeyEvent key;
            key.keyCode = c.code;
            key.characters = key.charactersIgnoringModifiers = c.character;
            t.canvas->input.keyDown(key);
        };
        int refused = 0;
        eachAllocationFailing([&](std::size_t k) {
            Reopened r;
            Typing t;
            typeHi(r, t);
            TextTool& tool = t.session->toolManager().textTool;
            const Uuid id = *tool.editingLayerId();
            const Held before = heldBy(t.history());
            const std::size_t made = allocationsOf(k, [&] { press(t); });
            if (k == 0) EXPECT_EQ(heldBy(t.history()).recorded, before.recorded + 1) << "the key recorded no step";
            if (heldBy(t.history()).recorded == before.recorded) {
                ++refused;
                EXPECT_TRUE(tool.isEditing());
                EXPECT_EQ(t.layer(id).text->plainText(), "Hi");
                EXPECT_EQ(tool.caretIndex, 2);
                EXPECT_EQ(heldBy(t.history()), before);
                EXPECT_EQ(t.canvas->host.warnings, std::vector<std::string> {std::string(editWithoutMemoryMessage)});
                EXPECT_EQ(tool.pendingBatch() ? tool.pendingBatch()->after.plainText() : "no typing", "Hi")
                    << "the typing no longer to be recorded";
                typeKey(t, "s");
                EXPECT_EQ(t.layer(id).text->plainText(), "His");
            }
            t.switchTool();
            EXPECT_FALSE(tool.isEditing());
            // Each step of the typing undone (a Backspace that went
            // through is a step of its own), the text is as the layer's own
            // step made it.
            const auto last
                = [&t] { return t.history().entries()[std::size_t(t.history().currentIndex() - 1)].actionName; };
            while (last() == "Type text" || last() == "Delete text") t.history().undo();
            EXPECT_EQ(last(), "Add Text Layer");
            EXPECT_EQ(t.layer(id).text->plainText(), "") << "typing left with no step";
            return made;
        });
        EXPECT_GT(refused, 0) << "no allocation of the key refused it";
    }
}

} // namespace
} // namespace ferno
