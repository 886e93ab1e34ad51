/*
 * Drives a shown label strip with synthesized Qt mouse and key events and reads the outcome back
 * from the artwork, the history index and the strip's own accessors. A fixture loads ten frames
 * plus the test's bands into a session and builds a playback and a strip on it. Events are
 * delivered synchronously, but work put on the environment's scheduler, such as opening a rename
 * field for a new band, happens when a test advances that clock. Later tests cover frame number
 * parsing, the duration drags of the header corner, and the way the panel places strip and corner
 * around the grid.
 */
#include "ui/timeline/LabelBandStrip.h"
#include "ui/timeline/FrameHeaderCorner.h"
#include "ui/timeline/LabelEditPopover.h"
#include "ui/timeline/TimelinePanel.h"
#include "ui/timeline/TimelineWidget.h"

#include "../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"
#include "ui/kit/PaintedTextSupport.h"

#include "commands/CycleCommands.h"
#include "commands/TimelineToolbarCommands.h"
#include "editor/CommandFrame.h"
#include "editor/FocusHolder.h"
#include "history/HistoryManager.h"
#include "timeline/TimelineGridGeometry.h"
#include "timeline/TimelinePlayback.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/StyledContextMenu.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Both ends are zero-based and inclusive, so band(0, 3) covers four columns, 128 points at a
// column width of 32.
Cycle band(std::int64_t lo, std::int64_t hi, std::string name, CycleKind kind = CycleKind::tag)
{
    Cycle c;
    c.name = std::move(name);
    c.frameRange = {lo, hi};
    c.kind = kind;
    c.color = {0.85, 0.3, 0.3, 1};
    return c;
}

// A strip over ten frames of 100 ms with the given bands, 32-point columns
// starting at x = 221, shown.
struct StripFixture {
    // Members are destroyed in reverse order: the strip goes before the playback and session it
    // was built from, and the environment goes last. Keep that order when adding fields.
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<TimelinePlayback> playback;
    std::unique_ptr<LabelBandStrip> strip;

    explicit StripFixture(std::vector<Cycle> cycles, int frames = 10)
    {
        test::qtApp();
        session = env.makeSession(8, 8);
        Artwork artwork = Artwork::make(8, 8);
        // Cut to exactly one frame first, so the loop below, which starts at 1, ends with `frames`
        // frames in total.
        artwork.frames.resize(1);
        artwork.frames[0].duration = 100;
        for (int i = 1; i < frames; ++i) artwork.insertFrame(i, 100);
        artwork.cycles = std::move(cycles);
        session->document().loadNewArtwork(std::move(artwork), std::nullopt);
        // Runs the clock through the load grace period, so a test body starts once it has elapsed.
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        playback = std::make_unique<TimelinePlayback>(env.documents.scheduler, env.center());
        playback->followDocument(session->document());
        strip = std::make_unique<LabelBandStrip>(*session, playback.get(), 221);
        strip->setTraceWidth(32);
        // 541 points wide, enough for all ten columns without scrolling. The height is passed back
        // unchanged because the strip sets it from its number of rows.
        strip->resize(221 + 10 * 32, strip->height());
        strip->show();
    }
    const Artwork& art() const { return CommandFrame(*session).artwork(); }
    // An index into the history rather than a running total: it falls again on undo. Tests
    // therefore compare it with a value taken just before the action.
    std::int64_t steps() const { return session->history().currentIndex(); }
    QPointF middleOf(std::size_t index) const { return strip->bandRectAt(index).center(); }
    // Sends straight to the strip, without hit testing by the window, and returns after the event
    // is handled, so a result can be checked on the next line.
    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) const
    {
        // Qt's convention: `button` is the one that caused the event and `buttons` those held
        // afterwards. A move therefore passes NoButton with the held button, and a release the
        // reverse.
        QMouseEvent event(type, p, strip->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(strip.get(), &event);
    }
    void click(QPointF p) const
    {
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    // Two moves, the first at the halfway point. A 64-point drag is thus past the three-point
    // click threshold at its first move, while a 2-point drag stays under it at both.
    void drag(QPointF from, QPointF to) const
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
};

TEST(LabelBandStrip, LaysBandsOutInRowsUnderTheScroll)
{
    // "b" shares frame 3 with "a" and drops to a second row. "c" overlaps "b" but not "a", so it
    // goes back up into the first row.
    StripFixture f({band(0, 3, "a"), band(3, 5, "b"), band(4, 4, "c")});
    // Two rows of 18 points. A band is 16 points high and starts one point into its row, hence the
    // tops of 1 and 19 below.
    EXPECT_EQ(f.strip->height(), 36);
    EXPECT_EQ(f.strip->bandRectAt(0), QRectF(221, 1, 128, 16));
    EXPECT_EQ(f.strip->bandRectAt(1), QRectF(221 + 96, 19, 96, 16));
    EXPECT_EQ(f.strip->bandRectAt(2), QRectF(221 + 128, 1, 32, 16));
    f.strip->setScrollOffset(40);
    // 221 - 40: a scrolled band moves past the left edge of the frame columns and is not cut off
    // there.
    EXPECT_EQ(f.strip->bandRectAt(0).left(), 181);

    StripFixture none({});
    // With no bands the strip still keeps the height of one row.
    EXPECT_EQ(none.strip->height(), 18);
}

// A band too short for its name shows its first letters and "…", the whole
// name in its tooltip; a name that fits is shown whole, with no tooltip.
TEST(LabelBandStrip, ANameTooLongForItsBandEndsInAnEllipsisAndIsToldWhole)
{
    // At 32 points a column the first two bands are 64 points wide and the third is 192. The first
    // is a cycle, so its play button takes some of that room as well.
    StripFixture f({band(0, 1, "Cycle 1", CycleKind::cycle), band(2, 3, "Walking loop"), band(4, 9, "Idle")});
    const std::vector<test::PaintedText> texts = test::paintedTexts(*f.strip);
    // Finds the text whose box centre lies inside the band. If nothing was painted there it
    // returns an empty text, which then fails the ellipsis check instead of passing unnoticed.
    const auto shown = [&](std::size_t index) {
        const QRectF r = f.strip->bandRectAt(index);
        for (const test::PaintedText& t : texts)
            if (r.contains(t.box.center())) return t;
        return test::PaintedText {};
    };
    for (std::size_t i : {0u, 1u}) {
        const std::string name = f.art().cycles[i].name;
        SCOPED_TRACE(name);
        const test::PaintedText t = shown(i);
        ASSERT_TRUE(t.text.endsWith(QChar(0x2026))) << t.text.toStdString();
        // The ellipsis counts as one character, so at least two letters of the name must remain in
        // front of it.
        EXPECT_GE(t.text.size(), 3);
        // Dropping the last character, the ellipsis, must leave an exact beginning of the name.
        EXPECT_TRUE(QString::fromStdString(name).startsWith(t.text.chopped(1)));
        EXPECT_LE(t.box.right(), f.strip->bandRectAt(i).right());
        EXPECT_EQ(f.strip->toolTipAt(f.middleOf(i) + QPointF(8, 0)), QString::fromStdString(name));
    }
    EXPECT_EQ(shown(2).text, QStringLiteral("Idle"));
    EXPECT_TRUE(f.strip->toolTipAt(f.middleOf(2)).isEmpty());
}

TEST(LabelBandStrip, ClickStopsPlaybackAndPlayButtonToggles)
{
    Cycle c = band(3, 6, "loop", CycleKind::cycle);
    c.loopMode = LoopMode::pingPong;
    StripFixture f({band(0, 1, "label"), c});
    // Playback runs over the whole timeline here, not over a band. Clicking a plain label is
    // enough to stop it.
    f.playback->start(0);
    f.click(f.middleOf(0));
    EXPECT_FALSE(f.playback->isPlaying());

    // The play button sits right after the left edge handle.
    const QRectF r = f.strip->bandRectAt(1);
    // 8 points for the handle and 6 more into the button. The band starts at 221 + 3 * 32 = 317,
    // so the click lands at x = 331.
    const QPointF play(r.left() + 8 + 6, r.center().y());
    // Started again without a range, to show that the button reads "Play cycle" while something
    // other than this cycle is playing.
    f.playback->start(0);
    EXPECT_EQ(f.strip->toolTipAt(play), QStringLiteral("Play cycle"));
    EXPECT_TRUE(f.strip->toolTipAt(f.middleOf(0)).isEmpty()) << "a label has no play button";
    f.click(play);
    EXPECT_EQ(f.strip->toolTipAt(play), QStringLiteral("Stop cycle"));
    EXPECT_TRUE(f.playback->isPlaying());
    // The button replaces the running playback with one limited to the band's inclusive range,
    // using the loop mode stored in the cycle.
    EXPECT_EQ(f.playback->playbackRange(), (FrameRange {3, 6}));
    EXPECT_EQ(f.playback->loopMode(), LoopMode::pingPong);
    f.click(play);
    EXPECT_FALSE(f.playback->isPlaying());
    // Stopping also drops the range, so the next start is not confined to the cycle.
    EXPECT_FALSE(f.playback->playbackRange());
}

TEST(LabelBandStrip, DragsMoveAndResizeAsOneStepEach)
{
    StripFixture f({band(2, 4, "a")});
    const std::int64_t at = f.steps();
    const QPointF mid = f.middleOf(0);
    // 64 points are two columns: both ends move by two, from 2-4 to 4-6. The drag sends two moves,
    // yet the history gains a single step.
    f.drag(mid, mid + QPointF(64, 0));
    EXPECT_EQ(f.art().cycles[0].frameRange, (FrameRange {4, 6}));
    EXPECT_EQ(f.steps(), at + 1);
    EXPECT_EQ(f.session->history().entries().back().actionName, "Move Label");

    // Read again because the band has moved; it now spans x = 349 to 445.
    const QRectF r = f.strip->bandRectAt(0);
    // Grabs 2 points inside the right edge, where the resize handle is, and travels 64 points.
    // Only the end changes, from 6 to 8.
    f.drag(QPointF(r.right() - 2, r.center().y()), QPointF(r.right() + 62, r.center().y()));
    EXPECT_EQ(f.art().cycles[0].frameRange, (FrameRange {4, 8}));
    EXPECT_EQ(f.session->history().entries().back().actionName, "Resize Label");
    // Under three points a press stays a click: nothing moves, nothing is recorded.
    f.drag(f.middleOf(0), f.middleOf(0) + QPointF(2, 0));
    EXPECT_EQ(f.steps(), at + 2);
}

TEST(LabelBandStrip, DoubleClickRenamesInPlace)
{
    StripFixture f({band(0, 3, "walk")});
    const std::int64_t at = f.steps();
    f.send(QEvent::MouseButtonDblClick, f.middleOf(0), Qt::LeftButton, Qt::LeftButton);
    QLineEdit* field = f.strip->renameField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("walk"));
    field->setText(QStringLiteral("stride"));
    // QLineEdit::setText does not emit textEdited, which stands for typing by the user, so the
    // test emits it by hand.
    emit field->textEdited(field->text());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    EXPECT_EQ(f.art().cycles[0].name, "stride");
    EXPECT_EQ(f.steps(), at + 1);
    // Return both records the rename and clears the controller's editing id; the field and that id
    // belong together.
    EXPECT_FALSE(f.strip->controller().inlineEditingCycleId);

    // The same text again records nothing.
    f.send(QEvent::MouseButtonDblClick, f.middleOf(0), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(f.strip->renameField());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape closes an untouched field, and the step count stays where the first rename left it.
    QApplication::sendEvent(f.strip->renameField(), &escape);
    EXPECT_EQ(f.steps(), at + 1);
}

TEST(LabelBandStrip, RenamingAnotherBandLandsTheFirstRename)
{
    StripFixture f({band(0, 3, "walk"), band(5, 6, "run")});
    f.send(QEvent::MouseButtonDblClick, f.middleOf(0), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(f.strip->renameField());
    f.strip->renameField()->setText(QStringLiteral("stride"));
    emit f.strip->renameField()->textEdited(QStringLiteral("stride"));
    // No Return is sent and no focus change is made: opening the second field is itself what
    // commits "stride" to the first band.
    f.send(QEvent::MouseButtonDblClick, f.middleOf(1), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(f.art().cycles[0].name, "stride");
    ASSERT_TRUE(f.strip->renameField());
    EXPECT_EQ(f.strip->renameField()->text(), QStringLiteral("run"));
    // The controller holds one editing id at a time, and it must now name the second band.
    EXPECT_EQ(f.strip->controller().inlineEditingCycleId, f.art().cycles[1].id);
    // The band going away mid-rename takes the field with it.
    deleteCycle(*f.session, f.art().cycles[1].id, true);
    // Checked without advancing the clock: the field goes as part of the deletion, not in a later
    // turn.
    EXPECT_FALSE(f.strip->renameField());
}

TEST(LabelBandStrip, ANewBandGetsTheRenameFieldAfterTheUpdate)
{
    StripFixture f({band(0, 3, "walk")});
    Artwork art = f.art();
    art.cycles.push_back(band(5, 6, "Label 2"));
    // Adds the band by a plain artwork write instead of a command, so the strip has to notice the
    // new band by itself.
    CommandFrame(*f.session).write(std::move(art));
    EXPECT_FALSE(f.strip->renameField());
    // Advancing by zero runs what is already due. The field is opened from there, which is why it
    // was still missing one line earlier.
    f.env.documents.scheduler.advance(0);
    ASSERT_TRUE(f.strip->renameField());
    EXPECT_EQ(f.strip->controller().inlineEditingCycleId, f.art().cycles[1].id);

    // Opening a file with more bands into the tab starts no rename.
    Artwork opened = Artwork::make(8, 8);
    // Three bands against the two before, so the number of bands alone would look like an
    // addition. The field left open above has to go as well.
    opened.cycles = {band(0, 0, "x"), band(0, 0, "y"), band(0, 0, "z")};
    f.session->document().loadNewArtwork(std::move(opened), std::nullopt);
    f.env.documents.scheduler.advance(1);
    EXPECT_FALSE(f.strip->renameField());
}

// A band brought back by Redo gets the rename field; until something is
// typed there, the window's Undo and Redo keys still reach the document.
TEST(LabelBandStrip, TheRenameFieldOfARedoneBandLetsUndoAndRedoThrough)
{
    StripFixture f({band(0, 3, "walk")});
    QWidget window;
    // Puts the strip inside the window, so that the window's shortcuts apply while the rename
    // field has the focus.
    f.strip->setParent(&window);
    // The fixture owns the strip, but a QWidget deletes its children. This guard is declared after
    // the window, so it runs first and takes the strip out, even when an ASSERT returns early;
    // otherwise the strip would be deleted twice.
    struct Unparent {
        QWidget* strip;
        ~Unparent() { strip->setParent(nullptr); }
    } unparent {f.strip.get()};
    auto* undo = new QAction(&window);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QObject::connect(undo, &QAction::triggered, [&] { f.session->history().undo(); });
    auto* redo = new QAction(&window);
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QObject::connect(redo, &QAction::triggered, [&] { f.session->history().redo(); });
    window.addAction(undo);
    window.addAction(redo);
    window.resize(600, 80);
    window.show();
    window.activateWindow();
    // Shortcuts and keyboard focus depend on an active window, so nothing after this line means
    // anything without one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    ASSERT_TRUE(addLabel(*f.session, CycleKind::cycle));
    // The index with the new band in place: `at - 1` below means the addition is undone, `at` that
    // it is back.
    const std::int64_t at = f.steps();
    f.session->history().undo();
    f.session->history().redo();
    f.env.documents.scheduler.advance(0);
    ASSERT_EQ(f.art().cycles.size(), 2u);
    QLineEdit* field = f.strip->renameField();
    ASSERT_TRUE(field);
    ASSERT_TRUE(field->hasFocus());

    // A QLineEdit normally claims the undo keys for its own text. While untouched this one must
    // let them pass, so the press undoes the band's addition and the field disappears with the
    // band.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.steps(), at - 1);
    EXPECT_EQ(f.art().cycles.size(), 1u);
    EXPECT_FALSE(f.strip->renameField());
    // A delete requested with deleteLater waits for the event loop. Running it here gets the old
    // field out of the way before the focus widget is looked up.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After the field closes nothing may hold the focus; the keys then go to the window itself.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Z,
        Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.steps(), at);
    f.env.documents.scheduler.advance(0);
    ASSERT_TRUE(f.strip->renameField());
    QTest::keyClick(f.strip->renameField(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.steps(), at - 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Once a name is typed, the keys undo the typing first.
    f.env.documents.scheduler.advance(0);
    f.session->history().redo();
    f.env.documents.scheduler.advance(0);
    // Fetched again, since the earlier field belonged to a band that has been undone in the
    // meantime.
    field = f.strip->renameField();
    ASSERT_TRUE(field);
    QTest::keyClicks(field, QStringLiteral("run"));
    // Now the field keeps the key: one press brings back the full "Cycle 1", and the history index
    // does not move.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.steps(), at);
    EXPECT_EQ(field->text(), QStringLiteral("Cycle 1"));
}

TEST(LabelBandStrip, MenuAndEditPopover)
{
    StripFixture f({band(2, 5, "run", CycleKind::cycle)});
    // Opens the menu at the band's middle and picks an item by its object name, which is its
    // title. The lambda returns nothing because gtest's ASSERT macros need a void function.
    const auto choose = [&](const QString& title) {
        f.strip->openMenuAt(f.middleOf(0), f.strip->mapToGlobal(f.middleOf(0).toPoint()));
        auto* menu = f.strip->findChild<DropdownPresenter*>();
        ASSERT_TRUE(menu && menu->isOpen());
        auto* item = menu->pane()->findChild<StyledMenuItem*>(title);
        ASSERT_TRUE(item);
        // The item acts on the release; no press has to come first.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), item->mapToGlobal(QPoint(5, 5)), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(item, &release);
    };
    choose(QStringLiteral("Edit Cycle..."));

    LabelEditPopover* form = f.strip->editPopover();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), QStringLiteral("Edit Cycle"));
    // The form counts frames from 1, so the stored range 2-5 reads 3 to 6.
    EXPECT_EQ(form->fromField()->text(), QStringLiteral("3"));
    EXPECT_EQ(form->toField()->text(), QStringLiteral("6"));
    const std::int64_t at = f.steps();
    form->apply();
    EXPECT_EQ(f.steps(), at) << "nothing changed";
    EXPECT_FALSE(f.strip->controller().editingCycleId);
    // The popup's key contains the cycle's id, so a form is tied to one band.
    EXPECT_FALSE(f.strip->popups().isPopupOpen("timeline.label-edit." + f.art().cycles[0].id.toString()));

    f.env.documents.scheduler.advance(1); // the menu's fade
    choose(QStringLiteral("Edit Cycle..."));
    form = f.strip->editPopover();
    ASSERT_TRUE(form);
    // "20" lies past the tenth frame and ends up as index 9. "x" is no number and gives no end of
    // its own, and as the end may not lie before the start, the range becomes 9-9.
    form->fromField()->setText(QStringLiteral("20"));
    emit form->fromField()->textEdited(form->fromField()->text());
    form->toField()->setText(QStringLiteral("x"));
    emit form->toField()->textEdited(form->toField()->text());
    form->apply();
    EXPECT_EQ(f.steps(), at + 1);
    EXPECT_EQ(f.art().cycles[0].frameRange, (FrameRange {9, 9}));
}

TEST(LabelBandStrip, FrameNumbersParseWithoutTheLocale)
{
    EXPECT_EQ(parseFrameNumber(QStringLiteral("12")), 12);
    // Surrounding spaces and a sign are accepted. A negative number passes here, so fitting it to
    // the timeline is left to the caller.
    EXPECT_EQ(parseFrameNumber(QStringLiteral(" -3 ")), -3);
    EXPECT_EQ(parseFrameNumber(QStringLiteral("+4")), 4);
    // A grouping comma makes the whole text invalid; it is not read as 1 or as 1000.
    EXPECT_FALSE(parseFrameNumber(QStringLiteral("1,000")));
    EXPECT_FALSE(parseFrameNumber(QStringLiteral("")));
    // Twenty digits do not fit into 64 bits. The result is empty, not the largest possible number.
    EXPECT_FALSE(parseFrameNumber(QStringLiteral("99999999999999999999")));
}

TEST(FrameHeaderCorner, ReadoutsAndDrags)
{
    StripFixture f({});
    // Collects what the callback receives, so the test can count the commits and look at their
    // contents.
    std::vector<FrameDurationMap> commits;
    FrameHeaderInfoCorner info(*f.session, [&](const FrameDurationMap& m) { commits.push_back(m); });
    info.resize(214, 25);
    info.show();
    EXPECT_EQ(info.frameText(), QStringLiteral("F1/10"));
    // 1000 / 100 ms gives 10 frames per second, and the frame readout counts from 1.
    EXPECT_EQ(info.rateText(), QStringLiteral("10fps"));
    EXPECT_EQ(info.durationText(), QStringLiteral("100ms"));
    Artwork art = f.art();
    art.selectedFrameIndices = {1, 2, 3};
    CommandFrame(*f.session).write(std::move(art));
    EXPECT_EQ(info.durationText(), QStringLiteral("100ms \u00d7 3"));

    const auto drag = [](QWidget& w, QPointF from, QPointF to) {
        for (auto [type, p, button, buttons] :
            {std::tuple {QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::MouseButtons(Qt::LeftButton)},
                std::tuple {QEvent::MouseMove, to, Qt::NoButton, Qt::MouseButtons(Qt::LeftButton)},
                std::tuple {QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::MouseButtons(Qt::NoButton)}}) {
            QMouseEvent e(type, p, w.mapToGlobal(p), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(&w, &e);
        }
    };
    const QPointF duration = info.durationRect().center();
    // One point is one millisecond: 25 points turn 100 into 125. The drag applies to the selected
    // frames 1 to 3, and the active frame 0 keeps its 100.
    drag(info, duration, duration + QPointF(25, 0));
    EXPECT_EQ(f.art().frames[1].duration, 125);
    EXPECT_EQ(f.art().frames[0].duration, 100);
    ASSERT_EQ(commits.size(), 1u);
    // The map carries the durations from before the drag, not the new 125. It arrives once, at the
    // end.
    EXPECT_EQ(commits[0], (FrameDurationMap {{1, 100}, {2, 100}, {3, 100}}));

    AllFramesDurationHandle grip(*f.session, [&](const FrameDurationMap& m) { commits.push_back(m); });
    grip.resize(6, 25);
    grip.show();
    // 50 points to the left, ending outside the handle. Each frame loses 50 ms from its own value,
    // 100 to 50 and 125 to 75, so differences between frames survive.
    drag(grip, QPointF(3, 10), QPointF(-47, 10));
    EXPECT_EQ(f.art().frames[0].duration, 50);
    EXPECT_EQ(f.art().frames[1].duration, 75);
    EXPECT_EQ(commits.size(), 2u);
}

TEST(LabelBandStrip, ThePanelPlacesTheBandsAboveTheGridAndTheCornerInIt)
{
    StripFixture f({band(0, 3, "a"), band(3, 5, "b")});
    FocusHolder focus(*f.env.documents.settings, f.env.documents.scheduler, f.env.center());
    TimelinePanel panel(focus);
    // The panel is built before there is a session; the timeline and strip checked below exist
    // once the focus has one.
    focus.setState(f.session);
    panel.resize(700, 300);
    panel.show();
    auto* strip = panel.findChild<LabelBandStrip*>();
    ASSERT_TRUE(strip);
    ASSERT_TRUE(panel.timeline());
    EXPECT_EQ(strip->height(), 36);
    EXPECT_LE(strip->geometry().bottom(), panel.timeline()->geometry().top());
    EXPECT_TRUE(panel.timeline()->viewport()->findChild<FrameHeaderInfoCorner*>());
    // Two all-frames handles: one in the corner, one after the last frame
    // column, which scrolls with the frames and follows their count.
    TimelineWidget* grid = panel.timeline();
    const auto handles = grid->viewport()->findChildren<AllFramesDurationHandle*>();
    ASSERT_EQ(handles.size(), 2);
    // findChildren does not order by position, so the trailing handle is picked as the one further
    // right.
    AllFramesDurationHandle* trailing = handles[0]->x() > handles[1]->x() ? handles[0] : handles[1];
    const auto expectedX = [&] {
        // Worked out anew on each call from the present frame count, cell size and scroll
        // position, so the same check holds after each change below.
        return int(defaultTimelineGridLeft + f.art().frames.size() * grid->cellSize()) - grid->horizontalScrollBar()->value();
    };
    // Lets pending layout work finish before positions are compared.
    QApplication::processEvents();
    EXPECT_EQ(trailing->x(), expectedX());
    EXPECT_EQ(trailing->isVisible(), expectedX() < grid->viewport()->width());
    // Scrolled to the end, the trailing handle is in sight at the right.
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(trailing->x(), expectedX());
    EXPECT_TRUE(trailing->isVisible());
    EXPECT_LE(trailing->geometry().right(), grid->viewport()->width());
    // A frame fewer moves it a column to the left.
    grid->horizontalScrollBar()->setValue(0);
    Artwork fewer = f.art();
    fewer.frames.resize(3);
    // The active index is set along with the cut, so that it stays inside the three remaining
    // frames.
    fewer.activeFrameIndex = 0;
    f.session->document().loadNewArtwork(std::move(fewer), std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(trailing->x(), int(defaultTimelineGridLeft + 3 * grid->cellSize()));
    EXPECT_TRUE(trailing->isVisible());
    // Taking the session away removes the strip from the panel, and it happens while panel and
    // focus holder are both still alive.
    focus.setState(nullptr);
    EXPECT_FALSE(panel.findChild<LabelBandStrip*>());
}

} // namespace
} // namespace ferno
