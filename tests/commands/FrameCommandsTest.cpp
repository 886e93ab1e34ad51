/*
 * Drives the frame commands (add, delete, duplicate, reverse, move) on small sessions and checks
 * what each step leaves behind: the order of the frames, the active index, and the labels, audio
 * starts and effect keyframes that refer to frames by number. A test builds a fixture, runs a
 * command through the session's routes or by a direct call, then walks the history back and forth
 * and compares ids and numbers with those noted before. Since frames are told apart by id, a frame
 * that merely landed in the right place is not mistaken for the right frame. The renumbering
 * functions are also run on a bare artwork, with ranges longer than its frame list. The last tests
 * cover the timelapse request, with a fake recorder, and the captions for moves through the
 * history.
 */
#include "../editor/EditorTestSupport.h"

#include "commands/FrameCommands.h"
#include "commands/FrameNumbering.h"
#include "commands/TimelapseRequest.h"
#include "documents/CommandNames.h"
#include "documents/DialogState.h"
#include "editor/CommandFrame.h"
#include "export/TimelapseExport.h"
#include "history/HistoryManager.h"

#include <gtest/gtest.h>

#include <numeric>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;

// A session over an artwork of `frames` frames (durations 100, 110, ...),
// each with a cel of one distinct pixel on the layer, and `active` active.
struct FrameFixture {
    // Declared before the session, so it is destroyed after it: the session is built from the
    // environment and must not outlive it.
    EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;

    explicit FrameFixture(int frames, int active = 0)
    {
        // The tests that call session->run() need the commands registered in these routes; the
        // direct calls such as deleteFrames() do not.
        registerFrameCommands(env.routes);
        session = env.makeSession();
        Artwork artwork = Artwork::make(4, 4);
        const Uuid layer = artwork.layers[0].id;
        // Drops whatever frames a new artwork comes with, so that the list ends up with exactly
        // the number asked for.
        artwork.frames.clear();
        for (int i = 0; i < frames; ++i) {
            Frame frame;
            frame.duration = 100 + 10 * i;
            Trace cel;
            cel.image = PixelBuffer(4, 4);
            // The column repeats after four frames, but the red level still differs: frames 0 and
            // 4 both paint column 0, with red 0 and 80. The level fits a byte up to frame 12
            // (240), so a fixture of 14 frames or more would wrap.
            cel.image.writePixel(i % 4, 0, PixelColor {std::uint8_t(i * 20), 0, 0, 255});
            frame.traces.emplace(layer, std::move(cel));
            artwork.frames.push_back(std::move(frame));
        }
        artwork.activeFrameIndex = active;
        session->document().loadNewArtwork(std::move(artwork), std::nullopt);
        // Moves the test's clock past the load's grace period, so that the edits of a test come
        // after it and not within it.
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    }
    const Artwork& art() const { return CommandFrame(*session).artwork(); }
    HistoryManager& history() const { return session->history(); }
    // Copies the ids, so a list taken before a step can still be compared after the step has
    // changed the artwork.
    std::vector<Uuid> ids() const
    {
        std::vector<Uuid> out;
        for (const Frame& f : art().frames) out.push_back(f.id);
        return out;
    }
    // An edit outside the history, as the timeline's frame click makes.
    template <class Edit> void edit(Edit change)
    {
        // The artwork is read-only through art(), so the change is made on a copy that is then
        // written back whole. No record() is called, which is why entry counts in the tests leave
        // these edits out.
        Artwork artwork = art();
        change(artwork);
        CommandFrame(*session).write(std::move(artwork));
    }
    // The index is not checked against the frame list; the refusal test relies on that to leave
    // the document without a valid active frame.
    void setActive(int index)
    {
        edit([&](Artwork& a) { a.activeFrameIndex = index; });
    }
    // The range includes both ends: {2, 3} covers two frames. The returned id is also that of the
    // stored label, which is a copy of this one, so a test can tell a restored label from a new
    // one.
    Uuid addLabel(FrameRange range)
    {
        Cycle cycle;
        cycle.name = "walk";
        cycle.frameRange = range;
        edit([&](Artwork& a) { a.cycles.push_back(cycle); });
        return cycle.id;
    }
    // Looks at the first label alone. Nothing returned means that no label is left, as after
    // deleting all the frames it covered.
    std::optional<FrameRange> label() const
    {
        if (art().cycles.empty()) return std::nullopt;
        return art().cycles[0].frameRange;
    }
};

// ---- The menu commands -------------------------------------------------------

TEST(FrameCommands, MenuCommandsActOnTheActiveFrameAndPostNothing)
{
    FrameFixture f(3, 1);
    // Both listeners are made after the fixture has loaded its artwork, so posts from loading are
    // not counted.
    editortest::Posts mutated(f.env.center(), documentMutatedNotification);
    editortest::Posts warnings(f.env.center(), canvasWarningNotification);
    const std::vector<Uuid> start = f.ids();

    ASSERT_TRUE(f.session->run(command::addFrame));
    ASSERT_EQ(f.art().frames.size(), 4u);
    // The new frame goes in right after active frame 1, at index 2, and becomes the active one.
    EXPECT_EQ(f.art().activeFrameIndex, 2);
    EXPECT_EQ(f.art().frames[2].duration, 110); // the active frame's
    EXPECT_TRUE(f.art().frames[2].traces.empty());
    EXPECT_EQ(f.history().entries().back().actionName, "Add Frame");
    EXPECT_EQ(f.history().entries().back().iconName, "plus.rectangle");

    ASSERT_TRUE(f.session->run(command::deleteFrame)); // the new frame
    EXPECT_EQ(f.ids(), start);
    // The deleted frame was active at 2, and the frame that followed it has moved into that index,
    // so the number stays while the frame changes.
    EXPECT_EQ(f.art().activeFrameIndex, 2);
    EXPECT_EQ(f.history().entries().back().actionName, "Delete Frame");

    ASSERT_TRUE(f.session->run(command::reverseFrames));
    EXPECT_EQ(f.ids(), (std::vector<Uuid> {start[2], start[1], start[0]}));
    EXPECT_EQ(f.art().activeFrameIndex, 0); // still the same frame
    EXPECT_EQ(f.history().entries().back().actionName, "Reverse Frames");

    ASSERT_TRUE(f.session->run(command::duplicateFrame));
    EXPECT_EQ(f.art().frames.size(), 4u);
    EXPECT_EQ(f.history().entries().back().actionName, "Duplicate Frame");
    // One entry for each of the four commands: add, delete, reverse and duplicate.
    EXPECT_EQ(f.history().entryCount(), 4);

    EXPECT_TRUE(mutated.seen.empty());
    EXPECT_TRUE(warnings.seen.empty());
    EXPECT_TRUE(f.env.routes.isReceived(command::exportTimelapse));
}

TEST(FrameCommands, RefusalsChangeAndRecordNothing)
{
    FrameFixture one(1);
    EXPECT_FALSE(deleteFrames(*one.session, {0}));
    // A reverse needs at least two frames to have anything to swap.
    EXPECT_FALSE(reverseFrames(*one.session, {0}));
    FrameFixture f(3);
    EXPECT_FALSE(deleteFrames(*f.session, {0, 1, 2})); // would leave none
    // Frame 1 exists but 3 is past the end of three frames: one bad index refuses the whole set,
    // and frame 1 is not deleted either.
    EXPECT_FALSE(deleteFrames(*f.session, {1, 3}));
    EXPECT_FALSE(deleteFrames(*f.session, {}));
    EXPECT_FALSE(reverseFrames(*f.session, {-1, 2}));
    // An insertion may go at 0 to 3 in a list of three frames, 3 being the end; 4 would leave a
    // gap. The next two calls try a negative index and a duration of zero.
    EXPECT_FALSE(addFrame(*f.session, 4, 100));
    EXPECT_FALSE(addFrame(*f.session, -1, 100));
    EXPECT_FALSE(addFrame(*f.session, 1, 0));
    EXPECT_FALSE(duplicateFrame(*f.session, 3));
    f.setActive(7);
    // The result is left unchecked here; what counts is that the totals below show no entry and no
    // fourth frame.
    f.session->run(command::addFrame); // no active frame
    EXPECT_EQ(f.history().entryCount(), 0);
    EXPECT_EQ(one.history().entryCount(), 0);
    EXPECT_EQ(f.art().frames.size(), 3u);
}

TEST(FrameCommands, DeletingTheLastOfFiveMakesIndexThreeActive)
{
    FrameFixture f(5, 4);
    const std::vector<Uuid> start = f.ids();
    ASSERT_TRUE(deleteFrames(*f.session, {4}));
    EXPECT_EQ(f.art().frames.size(), 4u);
    // No frame follows the deleted one, so the active index falls back to the new last frame.
    EXPECT_EQ(f.art().activeFrameIndex, 3);

    f.history().undo();
    EXPECT_EQ(f.ids(), start);
    EXPECT_EQ(f.art().activeFrameIndex, 4);
    EXPECT_EQ(f.art().frames[4].duration, 140);
    f.history().redo();
    EXPECT_EQ(f.art().frames.size(), 4u);
    EXPECT_EQ(f.art().activeFrameIndex, 3);
    // Undo, redo, undo: still one step.
    f.history().undo();
    // An undone step still counts as an entry, since it can be redone; a count of 2 would mean
    // that undo or redo had recorded a step of its own.
    EXPECT_EQ(f.history().entryCount(), 1);
    EXPECT_EQ(f.ids(), start);
}

TEST(FrameCommands, DeletingASetKeepsTheActiveFrameOnItsFrame)
{
    // Active frame survives: it follows its frame; deleted: the first frame after.
    FrameFixture f(6, 4);
    const std::vector<Uuid> start = f.ids();
    ASSERT_TRUE(deleteFrames(*f.session, {0, 2, 3}));
    EXPECT_EQ(f.ids(), (std::vector<Uuid> {start[1], start[4], start[5]}));
    // Three frames before old index 4 would give 4 - 3 = 1, where start[4] now stands.
    EXPECT_EQ(f.art().activeFrameIndex, 1);
    f.history().undo();
    EXPECT_EQ(f.ids(), start);
    EXPECT_EQ(f.art().activeFrameIndex, 4);

    f.setActive(2);
    ASSERT_TRUE(deleteFrames(*f.session, {2, 3}));
    // Frames 0, 1, 4 and 5 are left, so the first frame after the deleted pair is old frame 4, now
    // at index 2.
    EXPECT_EQ(f.art().frames[std::size_t(f.art().activeFrameIndex)].id, start[4]);
}

TEST(FrameCommands, ReverseMapsFrameZeroToFourAndBack)
{
    FrameFixture f(5, 0);
    const std::vector<Uuid> start = f.ids();
    ASSERT_TRUE(f.session->run(command::reverseFrames));
    EXPECT_EQ(f.art().activeFrameIndex, 4);
    EXPECT_EQ(f.art().frames[4].id, start[0]);
    // The duration travels with its frame: old frame 4 had 100 + 10 * 4 = 140.
    EXPECT_EQ(f.art().frames[0].duration, 140);
    f.history().undo();
    EXPECT_EQ(f.ids(), start);
    EXPECT_EQ(f.art().activeFrameIndex, 0);
    f.history().redo();
    EXPECT_EQ(f.art().activeFrameIndex, 4);

    // A reverse of a set moves only those frames.
    FrameFixture g(5, 2);
    const std::vector<Uuid> before = g.ids();
    // The chosen places 1, 2 and 4 receive old frames 4, 2 and 1 in turn, while 0 and 3 keep
    // theirs. Active frame 2 is the middle of the set and so stays put.
    ASSERT_TRUE(reverseFrames(*g.session, {1, 2, 4}));
    EXPECT_EQ(g.ids(), (std::vector<Uuid> {before[0], before[4], before[2], before[3], before[1]}));
    EXPECT_EQ(g.art().activeFrameIndex, 2);
}

TEST(FrameCommands, DuplicateGivesTheFrameAndItsCelsFreshIds)
{
    FrameFixture f(2, 1);
    ASSERT_TRUE(f.session->run(command::duplicateFrame));
    ASSERT_EQ(f.art().frames.size(), 3u);
    // These references point into the artwork and are read before the next step changes it. The
    // copy's id is taken by value for the checks that come after.
    const Frame& source = f.art().frames[1];
    const Frame& copy = f.art().frames[2];
    EXPECT_EQ(f.art().activeFrameIndex, 2);
    EXPECT_NE(copy.id, source.id);
    EXPECT_EQ(copy.duration, source.duration);
    ASSERT_EQ(copy.traces.size(), 1u);
    const Trace& a = source.traces.begin()->second;
    const Trace& b = copy.traces.begin()->second;
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.image.pixelColor(1, 0), b.image.pixelColor(1, 0));
    // Frame 1 paints column 1, so an opaque pixel here shows that the comparison above was between
    // painted pixels and not two clear ones.
    EXPECT_EQ(b.image.pixelColor(1, 0).a, 255);

    // Redo brings back the same copy, so later steps still find it.
    const Uuid copyID = copy.id;
    // With this delete on top, the first undo brings the copy back and the second takes the
    // duplicate away. The second redo must then find the copy by the id it was recorded with,
    // which fails if redoing a duplicate makes new ids.
    ASSERT_TRUE(deleteFrames(*f.session, {2}));
    f.history().undo();
    f.history().undo();
    EXPECT_EQ(f.art().frames.size(), 2u);
    EXPECT_EQ(f.art().activeFrameIndex, 1);
    f.history().redo();
    EXPECT_EQ(f.art().frames[2].id, copyID);
    f.history().redo();
    EXPECT_EQ(f.art().frames.size(), 2u);
}

TEST(FrameCommands, UndoAfterTheActiveFrameChangedRestoresItsOwnFrame)
{
    FrameFixture f(4, 1);
    const std::vector<Uuid> start = f.ids();
    ASSERT_TRUE(f.session->run(command::addFrame)); // at 2
    const Uuid added = f.art().frames[2].id;
    f.setActive(0);
    f.history().undo();
    EXPECT_EQ(f.ids(), start);
    // Undo returns to frame 1, active when the step was made, and not to frame 0, picked since.
    EXPECT_EQ(f.art().activeFrameIndex, 1);
    f.setActive(3);
    // Redo likewise inserts at the recorded index 2, although frame 3 is active by now.
    f.history().redo();
    EXPECT_EQ(f.art().frames[2].id, added);
    EXPECT_EQ(f.art().activeFrameIndex, 2);
    f.history().undo();

    // Delete frame 1, move to frame 0, undo: frame 1 comes back at 1.
    ASSERT_TRUE(f.session->run(command::deleteFrame));
    f.setActive(0);
    f.history().undo();
    EXPECT_EQ(f.ids(), start);
    EXPECT_EQ(f.art().activeFrameIndex, 1);

    // A step whose frame is no longer where it expects changes nothing.
    ASSERT_TRUE(addFrame(*f.session, 4, 100));
    // Removes the frame just added without telling the history, so the undo that follows finds
    // nothing at index 4 to take out and must not delete some other frame instead.
    f.edit([](Artwork& a) { a.frames.pop_back(); });
    const std::vector<Uuid> now = f.ids();
    f.history().undo();
    EXPECT_EQ(f.ids(), now);
}

// ---- Renumbering ---------------------------------------------------------------

TEST(FrameCommands, LabelsAndAudioFollowTheirFramesInTheSameStep)
{
    struct Case {
        const char* what;
        int frames;
        std::function<bool(EditorSession&)> command;
        std::optional<FrameRange> label;
    };
    // Each case starts from a label over frames 2 and 3. An insertion at or before its start
    // shifts both ends, one inside stretches it (at 3: 2 to 4), and one just past its end leaves
    // it alone. A deletion shrinks or shifts it.
    const std::vector<Case> cases {
        {"add at 1", 6, [](EditorSession& s) { return addFrame(s, 1, 100); }, FrameRange {3, 4}},
        {"add inside", 6, [](EditorSession& s) { return addFrame(s, 3, 100); }, FrameRange {2, 4}},
        {"add after", 6, [](EditorSession& s) { return addFrame(s, 4, 100); }, FrameRange {2, 3}},
        {"duplicate 0", 6, [](EditorSession& s) { return duplicateFrame(s, 0); }, FrameRange {3, 4}},
        {"delete 3", 6, [](EditorSession& s) { return deleteFrames(s, {3}); }, FrameRange {2, 2}},
        {"delete 0", 6, [](EditorSession& s) { return deleteFrames(s, {0}); }, FrameRange {1, 2}},
        {"delete both", 6,
            [](EditorSession& s) {
                // No labelled frame survives, so the label itself goes; undo has to bring it back
                // with its old id.
                return deleteFrames(s, {2, 3});
            },
            std::nullopt},
        {"reverse 5", 5,
            [](EditorSession& s) {
                // With five frames, frame i goes to 4 - i: 2 stays at 2 and 3 goes to 1, so the
                // label spans 1 to 2.
                return reverseFrames(s, {0, 1, 2, 3, 4});
            },
            FrameRange {1, 2}},
        {"reverse 1-3", 6,
            [](EditorSession& s) {
                // Frame 2 is the middle of the set and stays, 3 goes to 1, and the label again
                // spans 1 to 2.
                return reverseFrames(s, {1, 2, 3});
            },
            FrameRange {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameFixture f(c.frames);
        const Uuid id = f.addLabel({2, 3});
        ASSERT_TRUE(c.command(*f.session));
        EXPECT_EQ(f.label(), c.label);
        // The label was added outside the history, so a single entry shows that the renumbering
        // belongs to the command's own step.
        EXPECT_EQ(f.history().entryCount(), 1);
        f.history().undo();
        ASSERT_EQ(f.art().cycles.size(), 1u);
        EXPECT_EQ(f.art().cycles[0].id, id);
        EXPECT_EQ(f.label(), (FrameRange {2, 3}));
        f.history().redo();
        EXPECT_EQ(f.label(), c.label);
    }
}

TEST(FrameCommands, AudioStartShiftsByFramesInsertedOrDeletedBeforeIt)
{
    FrameFixture f(6);
    AudioTrack track;
    track.startFrame = 4;
    f.edit([&](Artwork& a) { a.audioTracks.push_back(track); });
    // Reads the artwork afresh at each call, since each step may change the track.
    const auto start = [&] { return f.art().audioTracks[0].startFrame; };

    ASSERT_TRUE(deleteFrames(*f.session, {0}));
    EXPECT_EQ(start(), 3);
    ASSERT_TRUE(addFrame(*f.session, 0, 100));
    ASSERT_TRUE(addFrame(*f.session, 5, 100)); // after it
    EXPECT_EQ(start(), 4);
    // One deleted frame lies before the start, so 4 becomes 3. The start frame is deleted too, and
    // the audio then begins at the frame that took its place.
    ASSERT_TRUE(deleteFrames(*f.session, {3, 4})); // the start frame itself and one before
    EXPECT_EQ(start(), 3);
    ASSERT_TRUE(reverseFrames(*f.session, {0, 1, 2, 3, 4}));
    EXPECT_EQ(start(), 3); // it plays in time, not with a frame
    // Five steps were recorded since the track was added: two deletes, two adds and a reverse.
    for (int i = 0; i < 5; ++i) f.history().undo();
    EXPECT_EQ(start(), 4);

    // A move takes the start with its frame, inside the same step.
    ASSERT_TRUE(moveFrames(*f.session, {4}, 1)); // frame 4 lands before frame 1
    EXPECT_EQ(start(), 1);
    // The target is a place between frames, counted before the frame is taken out: 6 is the end of
    // a list of six. Removing frame 0 moves the start from 1 to 0.
    ASSERT_TRUE(moveFrames(*f.session, {0}, 6)); // frame 0 to the end: the start's frame moves up
    EXPECT_EQ(start(), 0);
    f.history().undo();
    f.history().undo();
    EXPECT_EQ(start(), 4);
    f.history().redo();
    EXPECT_EQ(start(), 1);
}

// Lists the frame numbers keyed in the first effect, and gives an empty list when there is no
// effect or it has no keyframes.
std::vector<std::int64_t> keys(const std::vector<LayerEffect>& effects)
{
    std::vector<std::int64_t> out;
    if (!effects.empty() && effects[0].keyframes)
        for (const auto& [frame, keyframe] : *effects[0].keyframes) out.push_back(frame);
    return out;
}

TEST(FrameCommands, EffectKeyframesMoveWithTheirFrames)
{
    FrameFixture f(5);
    LayerEffect effect;
    effect.keyframes.emplace();
    (*effect.keyframes)[0] = {};
    (*effect.keyframes)[3] = {};
    // The same effect goes on the layer and on the cel of frame 3, because both lists hold frame
    // numbers and both have to be renumbered.
    f.edit([&](Artwork& a) {
        a.layers[0].effects = {effect};
        a.frames[3].traces.begin()->second.effects = LayerEffectList({effect});
    });
    const auto layerKeys = [&] { return keys(f.art().layers[0].effects); };
    // Takes the frame's present index, so after a step the caller passes where frame 3 has gone.
    // The cel must have effects of its own, since the pointer is followed without a check.
    const auto celKeys
        = [&](int frame) { return keys(f.art().frames[std::size_t(frame)].traces.begin()->second.effects->list()); };

    ASSERT_TRUE(deleteFrames(*f.session, {0}));
    // The key on deleted frame 0 is dropped and the one on 3 moves down to 2.
    EXPECT_EQ(layerKeys(), (std::vector<std::int64_t> {2}));
    EXPECT_EQ(celKeys(2), (std::vector<std::int64_t> {2}));
    f.history().undo();
    EXPECT_EQ(layerKeys(), (std::vector<std::int64_t> {0, 3}));
    EXPECT_EQ(celKeys(3), (std::vector<std::int64_t> {0, 3}));

    ASSERT_TRUE(addFrame(*f.session, 1, 100));
    EXPECT_EQ(layerKeys(), (std::vector<std::int64_t> {0, 4}));
    EXPECT_EQ(celKeys(4), (std::vector<std::int64_t> {0, 4}));
    // Of six frames, i goes to 5 - i: the keys 0 and 4 become 5 and 1, and the cel itself moves
    // from frame 4 to 1.
    ASSERT_TRUE(reverseFrames(*f.session, {0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(layerKeys(), (std::vector<std::int64_t> {1, 5}));
    EXPECT_EQ(celKeys(1), (std::vector<std::int64_t> {1, 5}));
    f.history().undo();
    f.history().undo();
    EXPECT_EQ(layerKeys(), (std::vector<std::int64_t> {0, 3}));

    // A duplicate looks like its source: the source's keyframes are the copy's too.
    ASSERT_TRUE(duplicateFrame(*f.session, 3));
    // The layer spans both frames and so gains a key for the copy at 4. Each cel keeps two keys:
    // the source's stay at 0 and 3, while in the copy the key on its own frame moves to 4.
    EXPECT_EQ(layerKeys(), (std::vector<std::int64_t> {0, 3, 4}));
    EXPECT_EQ(celKeys(3), (std::vector<std::int64_t> {0, 3}));
    EXPECT_EQ(celKeys(4), (std::vector<std::int64_t> {0, 4}));
    f.history().undo();
    EXPECT_EQ(layerKeys(), (std::vector<std::int64_t> {0, 3}));
    f.history().redo();
    EXPECT_EQ(celKeys(4), (std::vector<std::int64_t> {0, 4}));
}

TEST(FrameNumbering, RangesOutsideTheListAndPartialReverses)
{
    Artwork art = Artwork::make(4, 4);
    Cycle a;
    a.frameRange = {0, 9};
    Cycle b;
    // Far longer than the frame list, so the ends have to be worked out by arithmetic: stepping
    // through such a range frame by frame would not finish in reasonable time.
    b.frameRange = {100, 1'000'000'000'000};
    art.cycles = {a, b};
    // Two frames go from the front: 2 to 9 remain of the first range and become 0 to 7, and both
    // ends of the second drop by 2.
    renumberForDelete(art, {0, 1});
    EXPECT_EQ(art.cycles[0].frameRange, (FrameRange {0, 7}));
    EXPECT_EQ(art.cycles[1].frameRange, (FrameRange {98, 999'999'999'998}));
    renumberForInsert(art, 0, 2);
    // An insertion exactly at the start pushes the range along and does not stretch it, so 0 to 7
    // becomes 2 to 9.
    EXPECT_EQ(art.cycles[0].frameRange, (FrameRange {2, 9}));
    // Reverse of {1, 8}: frame 8 moves to 1, inside a range of 2...9 it spans 1...9.
    renumberForReverse(art, {1, 8});
    EXPECT_EQ(art.cycles[0].frameRange, (FrameRange {1, 9}));
    EXPECT_EQ(art.cycles[1].frameRange, (FrameRange {100, 1'000'000'000'000}));
}

// ---- Timelapse request and history-move caption ------------------------------------

struct FakeRecorder : TimelapseExport {
    bool frames = false;
    int rebuilds = 0;
    bool hasFrames() const override { return frames; }
    // Counts as a rebuild, because a request that finds no recorded frames clears the recorder
    // before filling it again through addFrame().
    void reset() override
    {
        frames = false;
        ++rebuilds;
    }
    void addFrame(TimelapseFrame) override { frames = true; }
};

TEST(TimelapseRequest, OpensTheCardOrSaysThereIsNoHistory)
{
    FrameFixture f(2);
    std::vector<std::pair<std::string, std::string>> alerts;
    const InformAlert inform = [&](const std::string& m, const std::string& i) { alerts.emplace_back(m, i); };
    FakeRecorder recorder;

    exportTimelapse(*f.session, &recorder, inform);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, "No History");
    EXPECT_EQ(alerts[0].second, "Do some edits first, then try again.");
    EXPECT_FALSE(f.session->dialogs().showTimelapseExportDialog());

    // One recorded step is enough history for the card to open.
    ASSERT_TRUE(addFrame(*f.session, 1, 100));
    exportTimelapse(*f.session, &recorder, inform);
    EXPECT_EQ(recorder.rebuilds, 1);
    EXPECT_TRUE(f.session->dialogs().showTimelapseExportDialog());

    // Closed by hand, so that the check after the next request sees that request open it.
    f.session->dialogs().showTimelapseExportDialog.set(false);
    exportTimelapse(*f.session, &recorder, inform); // has frames: no rebuild
    EXPECT_EQ(recorder.rebuilds, 1);
    EXPECT_TRUE(f.session->dialogs().showTimelapseExportDialog());
    EXPECT_EQ(alerts.size(), 1u);

    // Through the route, without a recorder or an alert: the canvas line.
    FrameFixture g(1);
    editortest::Posts warnings(g.env.center(), canvasWarningNotification);
    // The command counts as run even though no card opens: the lack of history is told by the
    // warning.
    ASSERT_TRUE(g.session->run(command::exportTimelapse));
    EXPECT_EQ(warnings.seen.size(), 1u);
    EXPECT_FALSE(g.session->dialogs().showTimelapseExportDialog());
}

TEST(TimelapseRequest, HistoryMoveCaptions)
{
    std::vector<HistoryEntry> entries(5);
    const char* names[] = {"Add Frame", "Brush Stroke", "Fill", "Delete Frame", "Brush Stroke"};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].actionName = names[i];
        entries[i].iconName = "icon" + std::to_string(i);
    }
    struct Case {
        std::int64_t from, to;
        HistoryMoveCaption caption;
    };
    // Positions count the steps applied, so entry i lies between i and i + 1. A move back names
    // the entry just before where it starts (3 to 0: entry 2, Fill), and a move forward the last
    // one it reapplies (1 to 4: entry 3, Delete Frame). From 9 the index would be 8, which is held
    // to the last entry, 4.
    const Case cases[] = {
        {5, 4, {"Undo Brush Stroke", "arrow.uturn.backward"}},
        {4, 5, {"Brush Stroke", "icon4"}},
        {3, 0, {"Undo Fill", "arrow.uturn.backward"}},
        {0, 1, {"Add Frame", "icon0"}},
        {1, 0, {"Undo Add Frame", "arrow.uturn.backward"}},
        {1, 4, {"Delete Frame", "icon3"}},
        {9, 8, {"Undo Brush Stroke", "arrow.uturn.backward"}}, // past the end: the last entry
        {2, 2, {"History", "doc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(historyMoveCaption(entries, c.from, c.to), c.caption) << c.from << "->" << c.to;
    // With no entries there is no step to name in either direction.
    EXPECT_EQ(historyMoveCaption({}, 1, 0), (HistoryMoveCaption {"Original", "doc"}));
    EXPECT_EQ(historyMoveCaption({}, 0, 1), (HistoryMoveCaption {"Original", "doc"}));
}

} // namespace
} // namespace ferno
