/*
 * Drives a ColorPickerPanel inside a full editor environment with mouse and key events, then
 * checks tool colours, undo entries and widget text. PanelRig builds a session, a FocusHolder and
 * the panel in that order. The panel edits the session the FocusHolder currently holds, so tests
 * switch documents through setState. Work is deferred to later turns, so settle() has to run
 * between an input and a check that depends on a rebuilt picker. A change of edited colour
 * replaces the picker, so pointers to it or its swatch pair may go stale and are fetched again
 * from the panel.
 */
#include "../../../editor/EditorTestSupport.h"

#include "editor/FocusHolder.h"
#include "support/QtTestApp.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/panels/color/ColorPickerPanel.h"
#include "ui/panels/color/ColorSquare2D.h"
#include "docking/DockablePanel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;
using test::sendMouse;

// Owns the environment, one 8 by 8 session, the focus holder and the panel. Each is built from the
// ones declared before it, and the destructor takes the panel down before the FocusHolder it was
// constructed with.
struct PanelRig {
    EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<FocusHolder> focus;
    std::unique_ptr<ColorPickerPanel> panel;

    PanelRig()
    {
        test::qtApp();
        // The settings object is shared by the whole process, so an earlier test may have left
        // another style there. It is set before the panel is built because dragSquare() needs a
        // ColorSquare2D as the main surface.
        AppSettings::shared().setColorPickerAreaStyle("square");
        session = env.makeSession(8, 8);
        focus = std::make_unique<FocusHolder>(*env.documents.settings, env.documents.scheduler, env.documents.center);
        focus->setState(session);
        panel = std::make_unique<ColorPickerPanel>(*focus);
        panel->resize(300, 600);
        panel->show();
        settle();
    }
    ~PanelRig()
    {
        panel.reset();
        focus.reset();
    }
    // Runs one full turn: posted Qt events first, then objects waiting on deleteLater, then the
    // environment's scheduler. The middle step is explicit because processEvents() called outside
    // an event loop does not carry out deferred deletes.
    void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        env.documents.scheduler.runPending();
    }
    ToolManager& tools() { return session->toolManager(); }
    // A drag across the picker's square, one turn per move.
    void dragSquare()
    {
        // The surface is looked up for each drag, since the picker may have been rebuilt since the
        // last one. A failed ASSERT here returns from this helper alone; the calling test carries
        // on.
        PickerSurface* square = panel->picker()->mainSurface();
        ASSERT_NE(dynamic_cast<ColorSquare2D*>(square), nullptr);
        sendMouse(square, QEvent::MouseButtonPress, {10, 10});
        settle();
        // Settling after each move gives deferred colour writes a chance to land one by one, so a
        // drag that recorded a step per move would show up as several history entries.
        for (double x : {30.0, 60.0, 90.0}) {
            sendMouse(square, QEvent::MouseMove, {x, 40}, Qt::NoButton);
            settle();
        }
        sendMouse(square, QEvent::MouseButtonRelease, {90, 40});
        settle();
    }
};

// Red foreground and blue background differ in their blue channel, 0 against 255, which is how the
// blue field tells which colour the new picker is bound to. The drag that follows must then change
// the background alone.
TEST(ColorPickerPanel, ClickingTheBackgroundSquareRebindsThePickerToTheBackground)
{
    PanelRig rig;
    rig.tools().setForegroundColor({255, 0, 0, 255});
    rig.tools().setBackgroundColor({0, 0, 255, 255});
    // Drops whatever the two setup writes recorded, so that the count of one further down belongs
    // to the drag.
    rig.session->history().clear();
    const PixelColor foreground = rig.tools().foregroundColor();
    // Kept for its address alone. It is compared with the new picker after the rebuild and not
    // dereferenced.
    CompactColorPicker* before = rig.panel->picker();
    CompactColorSwatches* pair = rig.panel->colorPair();
    ASSERT_TRUE(pair);
    sendMouse(pair->squares(), QEvent::MouseButtonPress, pair->backgroundSquare().bottomRight() - QPoint(2, 2));
    sendMouse(pair->squares(), QEvent::MouseButtonRelease, pair->backgroundSquare().bottomRight() - QPoint(2, 2));
    rig.settle();
    EXPECT_TRUE(rig.tools().isEditingBackground());
    ASSERT_TRUE(rig.panel->picker());
    EXPECT_NE(rig.panel->picker(), before);
    EXPECT_EQ(rig.panel->picker()->field(ColorField::blue)->text(), "255");

    rig.dragSquare();
    EXPECT_EQ(rig.tools().foregroundColor(), foreground);
    EXPECT_NE(rig.tools().backgroundColor(), (PixelColor {0, 0, 255, 255}));
    // A press, three moves and a release fold into a single entry, and undoing it returns straight
    // to the blue from before the press.
    ASSERT_EQ(rig.session->history().entries().size(), 1u);
    EXPECT_EQ(rig.session->history().entries()[0].actionName, "Set Background Color");
    rig.session->history().undo();
    EXPECT_EQ(rig.tools().backgroundColor(), (PixelColor {0, 0, 255, 255}));
}

// The first press turns isEditingBackground from false to true and notifies. The second writes
// true over true, which must stay silent, or the picker would be rebuilt for nothing.
TEST(ColorPickerPanel, TheSameEditedColourWrittenTwiceNotifiesOnce)
{
    PanelRig rig;
    int notified = 0;
    ScopedConnection watch(rig.tools().isEditingBackground.changed,
        rig.tools().isEditingBackground.changed.connect([&] { ++notified; }));
    CompactColorSwatches* pair = rig.panel->colorPair();
    ASSERT_TRUE(pair);
    // Computed once and used for both presses: the swatch pair of a rebuilt picker has the same
    // layout, so the point still falls on its background square.
    const QPoint background = pair->backgroundSquare().bottomRight() - QPoint(2, 2);
    for (int i = 0; i < 2; ++i) {
        // The pair of whichever picker is current.
        pair = rig.panel->colorPair();
        sendMouse(pair->squares(), QEvent::MouseButtonPress, background);
        rig.settle();
    }
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(rig.panel->colorPair()->editsBackground());
}

TEST(ColorPickerPanel, SwapAndResetAreOneStepEachAndLeaveTheDocumentClean)
{
    PanelRig rig;
    rig.tools().setForegroundColor({10, 20, 30, 255});
    rig.tools().setBackgroundColor({40, 50, 60, 128});
    rig.session->history().clear();
    // Swapping and resetting colours must leave this flag false, even though both add history
    // entries; it is checked at the end, after the jump as well.
    rig.session->document().setIsDirty(false);
    CompactColorSwatches* pair = rig.panel->colorPair();
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->swapButton()->toolTip(), "Swap Colors (X)");
    EXPECT_EQ(pair->resetButton()->toolTip(), "Reset Colors (Shift+X)");

    sendMouse(pair->swapButton(), QEvent::MouseButtonPress, {5, 5});
    rig.settle();
    EXPECT_EQ(rig.tools().foregroundColor(), (PixelColor {40, 50, 60, 128}));
    EXPECT_EQ(rig.tools().backgroundColor(), (PixelColor {10, 20, 30, 255}));
    // 28323C is 40, 50, 60 in hexadecimal. The alpha of 128 travels with the swap but has no
    // digits in the field.
    EXPECT_EQ(pair->foregroundField()->text(), "28323C");

    sendMouse(pair->resetButton(), QEvent::MouseButtonPress, {5, 5});
    rig.settle();
    EXPECT_EQ(rig.tools().foregroundColor(), (PixelColor {0, 0, 0, 255}));
    EXPECT_EQ(rig.tools().backgroundColor(), (PixelColor {255, 255, 255, 255}));
    const auto& steps = rig.session->history().entries();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].actionName, "Swap Colors");
    EXPECT_EQ(steps[1].actionName, "Reset Colors");
    // A jump back to the swap brings back its colours; none of it is an
    // edit of the saved document.
    rig.session->history().jump(1);
    // The entries are the swap and then the reset, so position 1 keeps the swap and takes back the
    // reset.
    rig.settle();
    EXPECT_EQ(rig.tools().foregroundColor(), (PixelColor {40, 50, 60, 128}));
    EXPECT_EQ(rig.tools().backgroundColor(), (PixelColor {10, 20, 30, 255}));
    EXPECT_FALSE(rig.session->document().isDirty());
}

// Return commits six digits and nothing shorter. The four digits of the first half leave both the
// colour and the typed text as they were; the second half feeds the filter a mix of valid and
// invalid characters.
TEST(ColorPickerPanel, HexFieldsFilterTypingAndCommitOnReturn)
{
    PanelRig rig;
    rig.tools().setForegroundColor({1, 2, 3, 128});
    CompactColorSwatches* pair = rig.panel->colorPair();
    ASSERT_TRUE(pair);
    QLineEdit* field = pair->foregroundField();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "FF00");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(rig.tools().foregroundColor(), (PixelColor {1, 2, 3, 128}));
    EXPECT_EQ(field->text(), "FF00");

    field->setFocus();
    field->selectAll();
    // The # and both Zs are dropped, the letters become capitals, and the last a is refused as a
    // seventh digit, which leaves FF0080.
    QTest::keyClicks(field, "#ff00ZZ80a");
    EXPECT_EQ(field->text(), "FF0080");
    QTest::keyClick(field, Qt::Key_Return);
    rig.settle();
    // FF0080 reads as 255, 0, 128. Alpha goes from 128 to 255, so a committed hex value makes the
    // colour opaque.
    EXPECT_EQ(rig.tools().foregroundColor(), (PixelColor {255, 0, 128, 255}));
    EXPECT_EQ(field->text(), "FF0080");
    EXPECT_FALSE(field->hasFocus());
}

TEST(ColorPickerPanel, MinimumHeightFollowsTheSidebarWidth)
{
    PanelRig rig;
    // Each height is 148 more than a picker width expected in CompactColorPickerTest: 138 + 148 =
    // 286, 280 + 148 = 428 and 418 + 148 = 566. The panel is 700 tall, above all three, so the
    // minimum does not force its size.
    for (const auto& [width, height] : {std::pair {100, 286}, {300, 428}, {600, 566}}) {
        rig.panel->resize(width, 700);
        rig.settle();
        EXPECT_EQ(rig.panel->minimumHeight(), height) << width;
        EXPECT_EQ(rig.panel->picker()->sidebarWidth(), width);
    }
    EXPECT_TRUE(rig.panel->snapToPalette());
}

TEST(ColorPickerPanel, WithTwoDocumentsOnlyTheFocusedOneIsEdited)
{
    PanelRig rig;
    std::shared_ptr<EditorSession> other = rig.env.makeSession(8, 8);
    const PixelColor first = rig.tools().foregroundColor();
    // Moves the focus without closing the first session. After the turn, the panel must show the
    // second one, and a drag must reach its tools and its history while the first session's stay
    // untouched.
    rig.focus->setState(other);
    rig.settle();
    EXPECT_EQ(rig.panel->shownSession(), other.get());
    rig.dragSquare();
    EXPECT_EQ(rig.tools().foregroundColor(), first);
    EXPECT_NE(other->toolManager().foregroundColor(), first);
    EXPECT_TRUE(rig.session->history().entries().empty());
    EXPECT_EQ(other->history().entries().size(), 1u);
    rig.focus->setState(rig.session);
    rig.settle();
    EXPECT_EQ(rig.panel->shownSession(), rig.session.get());
}

} // namespace
} // namespace ferno

namespace ferno {
namespace {

// Widths are measured in each field's own font, so the test holds whichever face is installed.
TEST(ColorPickerPanel, ValueFieldsShowTheirWholeTextAtTheDefaultSidebarWidth)
{
    PanelRig rig;
    rig.panel->resize(int(DockingEnvironment::defaultSidebarWidth), 600);
    rig.settle();
    CompactColorPicker* picker = rig.panel->picker();
    ASSERT_TRUE(picker);
    // The least width the value fields ask for has to fit in the picker, or the layout would
    // squeeze them at the default sidebar width.
    const int needed = picker->valueArea()->minimumSizeHint().width();
    EXPECT_LE(needed, picker->width());
    for (QLineEdit* field : {rig.panel->colorPair()->foregroundField(), rig.panel->colorPair()->backgroundField()})
        EXPECT_GE(field->width(), QFontMetrics(field->font()).horizontalAdvance(QStringLiteral("FF0080")) + 4);
    // 255 has three digits, the longest a red value gets, so a field with room for it shows
    // shorter values whole too.
    for (ColorField f : {ColorField::red, ColorField::saturation, ColorField::alpha}) {
        QLineEdit* field = picker->field(f);
        EXPECT_GE(field->width(), QFontMetrics(field->font()).horizontalAdvance(QStringLiteral("255")) + 4);
    }
}

} // namespace
} // namespace ferno
