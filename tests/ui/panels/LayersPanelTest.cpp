/*
 * Drives a real layers panel over an in-memory document and checks both what the widgets show and
 * what the artwork and undo history hold. Each test builds its own fixture, in which a session is
 * handed to the panel through the focus holder. Input goes in as Qt events, emitted signals or
 * direct calls, and the effect is read back from the session's artwork, the tool manager or the
 * history entries. Row models catch up with the document later, through a scheduler that the tests
 * move by hand, so a test settles the fixture before it reads rows that a change should have
 * altered. Undo steps are counted throughout, because one user action must leave one step, and an
 * action with nothing to write must leave none.
 */
#include "ui/panels/layers/LayersPanel.h"

#include "../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"

#include "commands/LayerRowCommands.h"
#include "documents/CommandNames.h"
#include "editor/CommandFrame.h"
#include "editor/FocusHolder.h"
#include "history/HistoryManager.h"
#include "panels/layers/LayersController.h"
#include "tools/ToolManager.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/panels/layers/LayerPropertiesBar.h"
#include "ui/panels/layers/LayersToolbar.h"
#include "ui/timeline/HintButton.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Three layers ("L0" at the bottom); layer 1 holds one opaque pixel.
struct PanelFixture {
    // Members are destroyed in reverse order, so the panel goes first, then the focus holder it
    // was built on, then the session, and the environment with its settings and scheduler last.
    // Keep this order when adding a member.
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<FocusHolder> focus;
    std::unique_ptr<LayersPanel> panel;

    // The panel is built before the focus holder has a session, so its list comes from the focus
    // change at the end and not from the constructor.
    PanelFixture()
    {
        // Qt allows no widget before the application object exists, so this has to come ahead of
        // the panel.
        test::qtApp();
        session = env.makeSession(8, 8);
        Artwork artwork = Artwork::make(8, 8);
        artwork.addLayer();
        artwork.addLayer();
        // The names are set here so that the tests can rely on them whatever default names new
        // layers get.
        for (int l = 0; l < 3; ++l) artwork.layers[std::size_t(l)].name = "L" + std::to_string(l);
        Trace cel;
        cel.image = PixelBuffer(8, 8);
        cel.image.writePixel(2, 3, PixelColor {200, 0, 0, 255});
        // Pixels are stored per frame under the layer's id, not its index, so the id is looked up
        // before the artwork is moved into the document.
        artwork.frames[0].traces.insert_or_assign(artwork.layers[1].id, std::move(cel));
        artwork.activeLayerIndex = 0;
        session->document().loadNewArtwork(std::move(artwork), std::nullopt);
        // The clock is moved by hand past the load's grace period, so no test has to wait in real
        // time.
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        // The active layer is held in two places, the artwork and the tool manager. Both start at
        // 0, the bottom layer, which several tests take as their starting point.
        session->toolManager().activeLayerIndex.set(0);
        focus = std::make_unique<FocusHolder>(*env.documents.settings, env.documents.scheduler, env.center());
        panel = std::make_unique<LayersPanel>(*focus);
        focus->setState(session);
        // The tests aim their clicks at row rectangles, so the panel needs a definite size and has
        // to be shown before any event is sent.
        panel->resize(260, 300);
        panel->show();
    }
    // Dereferences the panel's list, which is null while no session has the focus. Call it only
    // while a session is set.
    LayerRowList& list() { return *panel->list(); }
    // Refers to the session's current artwork, so each call sees the latest state. A test that
    // wants to edit takes a copy and writes it back through a command frame.
    const Artwork& art() const { return session->document().document().artwork; }
    // Lets deferred work run: the clock moves on a little and whatever is still pending is then
    // flushed. Without it, rows read right after a command can still describe the old document.
    void settle()
    {
        env.documents.scheduler.advance(0.01);
        env.documents.scheduler.runPending();
    }
    // Sends the events straight to the list's viewport, so handling is finished when this returns
    // and neither the real mouse nor window activation matters. The point is in viewport
    // coordinates, as the list's rectangle methods give them.
    void click(QPointF p, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool twice = false)
    {
        QWidget* target = list().viewport();
        QMouseEvent press(QEvent::MouseButtonPress, p, target->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &press);
        // In Qt a release event names the button that went up but no longer counts it among the
        // held buttons, hence the two different button arguments.
        QMouseEvent release(QEvent::MouseButtonRelease, p, target->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(target, &release);
        if (twice) {
            // A double click arrives after a full press and release, so the row first takes an
            // ordinary click. No second release follows.
            QMouseEvent again(QEvent::MouseButtonDblClick, p, target->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, modifiers);
            QApplication::sendEvent(target, &again);
        }
    }
    // The row position of a layer index.
    int rowOf(int layerIndex)
    {
        // Rows run from the top layer down while indices run from the bottom up, so with three
        // plain layers index 2 is at position 0 and index 0 at position 2.
        const auto& rows = list().rows();
        for (std::size_t p = 0; p < rows.size(); ++p)
            if (rows[p].layerIndex == layerIndex) return int(p);
        // Callers pass the result on as a row or cast it to an unsigned index without checking, so
        // ask only for layers that have a row.
        return -1;
    }
};

TEST(LayersPanel, FollowsTheFocusWithRowsTopLayerFirst)
{
    PanelFixture f;
    // The assertion ends the test on a null list, before the helper below would dereference it.
    ASSERT_TRUE(f.panel->list());
    ASSERT_EQ(f.list().rows().size(), 3u);
    EXPECT_EQ(f.list().rows()[0].name, "L2");
    EXPECT_EQ(f.list().rowHeight(), 32);
    f.list().setThumbnailSize(40);
    EXPECT_EQ(f.list().rowHeight(), 48);
    // The thumbnail size is still 40 here, so a height of 22 shows that compact mode overrides the
    // thumbnail size.
    f.list().setCompact(true);
    EXPECT_EQ(f.list().rowHeight(), 22);
    // Taking the session away must drop the list altogether, not leave an empty one behind.
    f.focus->setState(nullptr);
    EXPECT_EQ(f.panel->list(), nullptr);
}

// A thumbnail drawn smaller than its layer keeps every line: a 1-pixel
// outline on rows and columns 4 and 20 of a 32 x 32 layer (and the same
// moved 3 to the right) shows each of its four sides in the row.
TEST(LayersPanel, ThumbnailsDrawnSmallerKeepOnePixelLines)
{
    // Shrinking can lose a thin line depending on where it falls between the sampled pixels, so
    // the outline is tried at two horizontal offsets.
    for (const int shift : {0, 3}) {
        PanelFixture f;
        // Loads a two-layer document with or without the outline on its upper layer and returns
        // the drawn thumbnail with its rectangle. Comparing the two pictures cancels out the
        // backdrop, so the test needs no knowledge of the row's colours.
        const auto grabThumbnail = [&](bool outlined) {
            Artwork artwork = Artwork::make(32, 32);
            artwork.addLayer();
            Trace cel;
            cel.image = PixelBuffer(32, 32);
            if (outlined)
                for (int i = 4; i <= 20; ++i) {
                    for (const int edge : {4, 20}) {
                        cel.image.writePixel(i + shift, edge, PixelColor {20, 20, 200, 255});
                        cel.image.writePixel(edge + shift, i, PixelColor {20, 20, 200, 255});
                    }
                }
            artwork.frames[0].traces.insert_or_assign(artwork.layers[1].id, std::move(cel));
            f.session->document().loadNewArtwork(std::move(artwork), std::nullopt);
            f.env.documents.scheduler.advance(DocumentState::loadGracePeriod);
            // The rows must describe the newly loaded document before the rectangle is looked up
            // and the viewport is grabbed.
            f.settle();
            const QRect rect = f.list().thumbnailRect(f.rowOf(1)).toAlignedRect();
            return std::pair {f.list().viewport()->grab(rect).toImage(), rect};
        };
        const auto [empty, rect] = grabThumbnail(false);
        const auto [outlined, sameRect] = grabThumbnail(true);
        // The pictures are compared pixel by pixel, which means something only if both were taken
        // from the same place at the same size.
        ASSERT_EQ(rect, sameRect);
        ASSERT_LT(rect.width(), 32) << "the row draws the thumbnail smaller than the layer";
        const auto differsNear = [&](bool horizontal, int layerPixel) {
            const double k = double(rect.width()) / 32;
            const int centre = int((layerPixel + 0.5) * k);
            // One line on either side is accepted too, as rounding may put the edge next to the
            // computed position. The limits keep the search inside the picture.
            for (int a = std::max(centre - 1, 0); a <= std::min(centre + 1, rect.width() - 1); ++a)
                for (int b = 0; b < rect.height(); ++b) {
                    const int x = horizontal ? b : a;
                    const int y = horizontal ? a : b;
                    if (x < empty.width() && y < empty.height() && empty.pixel(x, y) != outlined.pixel(x, y))
                        return true;
                }
            return false;
        };
        // The shift moves the outline sideways, so it is added for the left and right sides and
        // left out for the top and bottom.
        EXPECT_TRUE(differsNear(true, 4)) << "top side, shift " << shift;
        EXPECT_TRUE(differsNear(true, 20)) << "bottom side, shift " << shift;
        EXPECT_TRUE(differsNear(false, 4 + shift)) << "left side, shift " << shift;
        EXPECT_TRUE(differsNear(false, 20 + shift)) << "right side, shift " << shift;
    }
}

TEST(LayersPanel, ClicksSelectAndACtrlClickOnTheThumbnailLoadsTheSelectionInstead)
{
    PanelFixture f;
    f.click(f.list().nameRect(f.rowOf(2)).center());
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 2);
    EXPECT_EQ(f.art().activeLayerIndex, 2);

    f.click(f.list().thumbnailRect(f.rowOf(1)).center(), Qt::ControlModifier);
    ASSERT_TRUE(f.art().selection);
    // The selection is the single opaque pixel the fixture wrote at column 2, row 3, so it came
    // from the clicked layer's content and not from its full 8 x 8 area.
    EXPECT_EQ(f.art().selection->bounds, (Rect {{2, 3}, {1, 1}}));
    // Layer 2 stays active and the set of selected layers stays empty: this click changes the
    // pixel selection, not which layers are chosen.
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 2);
    EXPECT_TRUE(f.session->toolManager().selectedLayerIndices().empty());

    // On the name, the same modifier extends the layer selection. The set was empty before, yet
    // the result holds 2 as well as 0, because the active layer is taken in along with the clicked
    // one.
    f.click(f.list().nameRect(f.rowOf(0)).center(), Qt::ControlModifier);
    EXPECT_EQ(f.session->toolManager().selectedLayerIndices(), (std::set<int> {0, 2}));
    f.settle();
    EXPECT_TRUE(f.list().rows()[std::size_t(f.rowOf(0))].isMultiSelected);
}

TEST(LayersPanel, RenamingInlineCommitsOnReturnAndEscapeRenamesNothing)
{
    PanelFixture f;
    f.click(f.list().nameRect(f.rowOf(1)).center(), Qt::NoModifier, true);
    QLineEdit* field = f.list().renameField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("L1"));
    field->setText(QStringLiteral("  Outline "));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    // The spaces around the typed name are trimmed before it is stored.
    EXPECT_EQ(f.art().layers[1].name, "Outline");
    EXPECT_EQ(f.session->history().entries().size(), 1u);

    f.settle();
    f.list().beginRename(f.rowOf(0));
    ASSERT_TRUE(f.list().renameField());
    // Different text is put in first, so that Escape has something to discard.
    f.list().renameField()->setText(QStringLiteral("Nope"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f.list().renameField(), &escape);
    // Settling before the checks gives a late commit the chance to show itself.
    f.settle();
    EXPECT_EQ(f.art().layers[0].name, "L0");
    EXPECT_EQ(f.session->history().entries().size(), 1u);
}

TEST(LayersPanel, DocumentChangesRebuildTheRowsOnceAndTheStatusLineShows)
{
    PanelFixture f;
    // Flushes any rebuild left over from the setup, so that the count taken next is a steady
    // baseline.
    f.settle();
    const int before = f.list().rebuildCount();
    // Two separate document changes before the scheduler runs must be folded into a single
    // rebuild.
    toggleLayerLock(*f.session, 0);
    setLayerColor(*f.session, 0, std::array<double, 3> {1, 0, 0});
    f.settle();
    EXPECT_EQ(f.list().rebuildCount(), before + 1);
    // The reference is taken after settling, since a rebuild may replace the row models.
    const LayerRowModel& bottom = f.list().rows()[std::size_t(f.rowOf(0))];
    EXPECT_TRUE(bottom.isLocked);
    EXPECT_TRUE(bottom.tagColor.has_value());

    f.panel->controller()->showStatusMessage("No layer below to merge into");
    EXPECT_FALSE(f.panel->statusLine()->isHidden());
    EXPECT_EQ(f.panel->statusLine()->text(), QStringLiteral("No layer below to merge into"));
    // The message disappears by a timer on the same scheduler, so moving the clock by its full
    // duration stands in for the wait.
    f.env.documents.scheduler.advance(LayersController::statusSeconds);
    f.env.documents.scheduler.runPending();
    EXPECT_TRUE(f.panel->statusLine()->isHidden());
}

TEST(LayersPanel, AltClickOnAnEyeSolosAndAPlainClickHides)
{
    PanelFixture f;
    f.settle();
    // The position can be reused for all three clicks, as changing visibility does not reorder the
    // rows.
    const int p = f.rowOf(1);
    f.click(f.list().eyeRect(p).center(), Qt::AltModifier);
    EXPECT_TRUE(!f.art().layers[0].isVisible && f.art().layers[1].isVisible && !f.art().layers[2].isVisible);
    // A second Alt click on the soloed layer brings the others back, so the plain click that
    // follows starts with all three visible and hides just this one.
    f.click(f.list().eyeRect(p).center(), Qt::AltModifier);
    f.click(f.list().eyeRect(p).center());
    std::vector<std::string> names;
    for (const auto& e : f.session->history().entries()) names.push_back(e.actionName);
    EXPECT_EQ(names, (std::vector<std::string> {"Solo Layer", "Unsolo Layer", "Hide Layer"}));
    EXPECT_TRUE(f.art().layers[0].isVisible && !f.art().layers[1].isVisible && f.art().layers[2].isVisible);
}

TEST(LayersPanel, TheBarShowsTheActiveLayerAndABlendChoiceWritesTheSelectionInOneStep)
{
    PanelFixture f;
    LayerPropertiesBar* bar = f.panel->propertiesBar();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isHidden());
    // The active layer is deliberately outside the selection. That separates the two roles: writes
    // go to the selected layers 0 and 2, while the bar displays layer 1.
    f.session->toolManager().selectedLayerIndices.set({0, 2});
    f.session->toolManager().activeLayerIndex.set(1);
    // Emitting the signal takes the place of opening the dropdown and picking an entry.
    emit bar->blendDropdown()->selectionChosen(1); // "Multiply", second in the list
    EXPECT_EQ(f.art().layers[0].blendMode, BlendMode::multiply);
    EXPECT_EQ(f.art().layers[2].blendMode, BlendMode::multiply);
    EXPECT_EQ(f.art().layers[1].blendMode, BlendMode::normal);
    EXPECT_EQ(f.session->history().entries().size(), 1u);
    EXPECT_EQ(bar->blendDropdown()->selection(), 0); // the active layer's mode
    // Layer 2 was among those written, so making it active must move the dropdown to entry 1 with
    // no further edit.
    f.session->toolManager().activeLayerIndex.set(2);
    EXPECT_EQ(bar->blendDropdown()->selection(), 1);

    // The lock buttons follow the active layer.
    bar->lockButton()->click();
    EXPECT_TRUE(bar->lockButton()->isLocked());
    EXPECT_EQ(bar->lockButton()->toolTip(), QStringLiteral("Unlock Layer"));
    EXPECT_EQ(f.session->history().entries().back().actionName, "Lock Layers");
    bar->transparencyLockButton()->click();
    // The selection is still {0, 2}, so one click locks transparency on both layers.
    EXPECT_TRUE(f.art().layers[0].isTransparencyLocked && f.art().layers[2].isTransparencyLocked);
    EXPECT_EQ(bar->transparencyLockButton()->toolTip(), QStringLiteral("Unlock Transparency"));

    // An active index past the list hides the bar.
    f.session->toolManager().activeLayerIndex.set(9);
    EXPECT_TRUE(bar->isHidden());
}

TEST(LayersPanel, TheOpacityFieldTakesDigitsAndShowsTheValueOnReturn)
{
    PanelFixture f;
    OpacityScrubber* scrubber = f.panel->propertiesBar()->opacity();
    QLineEdit* field = scrubber->field();
    // Opacity is stored from 0 to 1 and shown from 0 to 255, rounded: 0.5 * 255 = 127.5 is shown
    // as 128.
    EXPECT_EQ(OpacityScrubber::displayValue(0.5), 128);
    struct Case {
        const char* typed;
        const char* shown;
        int value;
        const char* afterReturn;
    };
    // The cases share one fixture and run in order. The last one expects 255 because the case
    // before it left the layer there.
    const Case cases[] = {
        {"12a3", "123", 123, "123"},
        {"999", "999", 255, "255"},
        {"x", "", 255, "255"}, // no digits: the value stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
        // This is checked before Return is pressed, so typing alone already writes the layer. With
        // "999" the layer is at the limit of 255 while the field still shows what was typed, and
        // Return then brings the two together.
        EXPECT_EQ(OpacityScrubber::displayValue(f.art().layers[0].opacity), c.value);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.afterReturn));
    }
    // Escape commits the same way: the typed value stays.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("64"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), QStringLiteral("64"));
    EXPECT_EQ(OpacityScrubber::displayValue(f.art().layers[0].opacity), 64);
}

TEST(LayersPanel, AnOpacityDragStepsEveryTwoPointsAndRecordsOneStep)
{
    PanelFixture f;
    setLayersOpacity(*f.session, {0}, 0.5);
    // Counted after the setup edit, which records a step of its own.
    const std::size_t steps = f.session->history().entries().size();
    OpacityScrubber* scrubber = f.panel->propertiesBar()->opacity();
    EXPECT_EQ(scrubber->field()->text(), QStringLiteral("128"));
    QWidget* caption = scrubber->caption();
    const QPointF start(5, 5);
    // Positions are local to the caption, and the last argument gives the buttons held at that
    // moment, which is none on release.
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, caption->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(caption, &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Ten moves of one point each take the pointer from 5 to 15. At two points a step that makes
    // five steps, so 128 becomes 133.
    for (double x = 6; x <= 15; x += 1) send(QEvent::MouseMove, QPointF(x, 5), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(15, 5), Qt::NoButton);
    EXPECT_EQ(OpacityScrubber::displayValue(f.art().layers[0].opacity), 133);
    EXPECT_EQ(scrubber->field()->text(), QStringLiteral("133"));
    EXPECT_EQ(f.session->history().entries().size(), steps + 1);
    // One undo reverts the whole drag, not just its last move.
    f.session->history().undo();
    EXPECT_EQ(OpacityScrubber::displayValue(f.art().layers[0].opacity), 128);
    // Far left stops at 0.
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // This is 905 points to the left, far more than the 128 steps down to zero, so the value has
    // to be held at the lower end.
    send(QEvent::MouseMove, QPointF(-900, 5), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(-900, 5), Qt::NoButton);
    EXPECT_EQ(f.art().layers[0].opacity, 0.0);
}

// The compositor never applies a group's own opacity or blend mode, so the
// bar offers neither for a group and the stored values stay as read.
TEST(LayersPanel, AGroupsOpacityAndBlendModeAreShownDisabledAndNeverWritten)
{
    PanelFixture f;
    {
        // The group is written through a command frame in its own block, so the frame is gone
        // before the panel is used.
        CommandFrame frame(*f.session);
        Artwork art = frame.artwork();
        const int group = *art.groupLayers("G", {0, 1});
        art.layers[std::size_t(group)].opacity = 0.39;
        art.layers[std::size_t(group)].blendMode = BlendMode::screen;
        frame.write(std::move(art));
    }
    // Layers 0 and 1 keep their indices, the group takes 2 and the former layer 2 moves up to 3.
    const int group = 2; // inserted above L1
    ASSERT_TRUE(f.art().layers[std::size_t(group)].isGroup);
    f.session->toolManager().activeLayerIndex.set(group);
    f.settle();
    LayerPropertiesBar* bar = f.panel->propertiesBar();
    OpacityScrubber* scrubber = bar->opacity();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FALSE(scrubber->isEnabled());
    EXPECT_FALSE(bar->blendDropdown()->isEnabled());
    EXPECT_FALSE(scrubber->toolTip().isEmpty());
    EXPECT_EQ(bar->blendDropdown()->toolTip(), scrubber->toolTip());
    EXPECT_TRUE(bar->lockButton()->isEnabled()) << "a group's lock still applies";
    // 0.39 * 255 = 99.45, which rounds to 99.
    EXPECT_EQ(scrubber->field()->text(), QStringLiteral("99")) << "the stored value is shown as read";
    const QPalette field = scrubber->field()->palette();
    EXPECT_NE(field.color(QPalette::Disabled, QPalette::Text), field.color(QPalette::Active, QPalette::Text))
        << "the value reads as one that takes nothing";

    // The typing and the dropdown signal that follow must add nothing to this count. The later
    // check for two more steps allows just the two controller calls made on the mixed selection.
    const std::size_t steps = f.session->history().entries().size();
    scrubber->field()->setFocus();
    QTest::keyClicks(scrubber->field(), QStringLiteral("255"));
    QTest::keyClick(scrubber->field(), Qt::Key_Return);
    // Disabling a widget does not stop a signal emitted from code, so this reaches whatever
    // handles the choice and tests that the write itself is refused for a group.
    emit bar->blendDropdown()->selectionChosen(0);
    // A selection that holds the group and a plain layer changes the plain one only.
    f.session->toolManager().selectedLayerIndices.set({0, group});
    f.session->toolManager().activeLayerIndex.set(0);
    f.settle();
    EXPECT_TRUE(scrubber->isEnabled());
    EXPECT_TRUE(bar->blendDropdown()->isEnabled());
    EXPECT_TRUE(scrubber->toolTip().isEmpty());
    // The result tells whether anything was written. It is true here because plain layer 0 is
    // among the targets, and false further down where the group is the sole target.
    EXPECT_TRUE(f.panel->controller()->setOpacityOfTargets(0.5));
    EXPECT_TRUE(f.panel->controller()->setBlendModeOfTargets(BlendMode::multiply));
    EXPECT_EQ(f.art().layers[std::size_t(group)].opacity, 0.39);
    EXPECT_EQ(f.art().layers[std::size_t(group)].blendMode, BlendMode::screen);
    EXPECT_EQ(f.art().layers[0].opacity, 0.5);
    EXPECT_EQ(f.art().layers[0].blendMode, BlendMode::multiply);
    EXPECT_EQ(f.session->history().entries().size(), steps + 2);
    // The group alone: nothing to write, no step.
    f.session->toolManager().selectedLayerIndices.set({});
    f.session->toolManager().activeLayerIndex.set(group);
    EXPECT_FALSE(f.panel->controller()->setOpacityOfTargets(1));
    EXPECT_FALSE(f.panel->controller()->setBlendModeOfTargets(BlendMode::normal));
    EXPECT_EQ(f.session->history().entries().size(), steps + 2);
    EXPECT_EQ(f.art().layers[std::size_t(group)].opacity, 0.39);
}

TEST(LayersPanel, ToolbarEnablingFollowsTheActiveLayerAndTheLayerCount)
{
    PanelFixture f;
    LayersToolbar* bar = f.panel->toolbar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->buttons().size(), 6u);
    EXPECT_TRUE(bar->mergeDownButton()->isHintDisabled()); // the bottom layer is active
    EXPECT_FALSE(bar->deleteButton()->isHintDisabled());
    f.session->toolManager().activeLayerIndex.set(2);
    EXPECT_FALSE(bar->mergeDownButton()->isHintDisabled());

    // A click on the add button adds above the active layer; delete then
    // takes it away again, down to one layer, where delete disables.
    bar->addButton()->click();
    EXPECT_EQ(f.art().layers.size(), 4u);
    EXPECT_EQ(f.art().layers[3].name, "Layer 4");
    // Four layers less three leaves one. The fourth click below must then have no effect, as the
    // last layer cannot be deleted.
    for (int i = 0; i < 3; ++i) bar->deleteButton()->click();
    EXPECT_EQ(f.art().layers.size(), 1u);
    EXPECT_TRUE(bar->deleteButton()->isHintDisabled());
    bar->deleteButton()->click();
    EXPECT_EQ(f.art().layers.size(), 1u);

    // The button's hint follows the drag state, and it has to return to the usual text when the
    // drag leaves.
    bar->setDragOverAddButton(true);
    EXPECT_EQ(bar->addButton()->hint(), QStringLiteral("Drop to Duplicate"));
    bar->setDragOverAddButton(false);
    EXPECT_EQ(bar->addButton()->hint(), QStringLiteral("Add Layer"));
}

TEST(LayersPanel, TheAddButtonsRightClickOpensTheAddLayerMenu)
{
    PanelFixture f;
    LayersToolbar* bar = f.panel->toolbar();
    HintButton* add = bar->addButton();
    const QPointF at(add->width() / 2.0, add->height() / 2.0);
    // The press alone opens the menu; no release is sent.
    QMouseEvent press(QEvent::MouseButtonPress, at, add->mapToGlobal(at), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(add, &press);
    ASSERT_TRUE(bar->menuPresenter()->isOpen());
    EXPECT_EQ(f.art().layers.size(), 3u); // a right click adds nothing
    QWidget* pane = bar->menuPresenter()->pane();
    ASSERT_TRUE(pane);
    // Menu entries are found by object name, which matches their title. The titles are read as
    // UTF-8 because some contain a real ellipsis character and others three dots.
    for (const char* title : {"New Layer", "Layer from Image...", "New Reference from File\u2026",
             "New Layer from Clipboard", "New Tilemap from File\u2026", "New Layer at Top"})
        EXPECT_TRUE(pane->findChild<StyledMenuItem*>(QString::fromUtf8(title))) << title;
    // "New Layer at Top" adds on top and closes the menu.
    auto* top = pane->findChild<StyledMenuItem*>(QStringLiteral("New Layer at Top"));
    const QPointF inside(5, 5);
    // An entry acts on the release, so no press is needed to choose it.
    QMouseEvent up(
        QEvent::MouseButtonRelease, inside, top->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(top, &up);
    EXPECT_EQ(f.art().layers.size(), 4u);
    // The new layer lands at index 3, above the original three, and becomes the active one.
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 3);
}

// The add-effect button's menu lists every kind; where the active layer is
// a group with no layer inside that can take an effect, every entry is
// disabled and says why, and choosing one does nothing. A group with
// drawable layers inside and a plain layer keep them enabled.
TEST(LayersPanel, TheEffectMenuDisablesEffectsNoLayerCanTake)
{
    // The expected step name also tells how many layers took the effect: a group passes it to its
    // two drawable layers, while a plain layer takes it alone.
    struct Case {
        const char* what;
        bool referencesInside;
        bool activeIsGroup;
        bool enabled;
        const char* step;
    };
    const Case cases[] = {
        {"a group of references", true, true, false, ""},
        {"a group of drawable layers", false, true, true, "Add Effect (2 layers)"},
        {"a plain layer", false, false, true, "Add Effect"},
    };
    const QString reason = QStringLiteral("No eligible layers in selection for this effect");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new fixture, so effects and history from one case cannot reach the
        // next.
        PanelFixture f;
        {
            CommandFrame frame(*f.session);
            Artwork art = frame.artwork();
            if (c.referencesInside)
                for (int l : {0, 1}) art.layers[std::size_t(l)].isReference = true;
            ASSERT_TRUE(art.groupLayers("G", {0, 1}));
            frame.write(std::move(art));
        }
        ASSERT_TRUE(f.art().layers[2].isGroup);
        // Grouping layers 0 and 1 puts the group at 2 and moves the plain layer to 3.
        f.session->toolManager().activeLayerIndex.set(c.activeIsGroup ? 2 : 3);
        f.settle();
        LayersToolbar* bar = f.panel->toolbar();
        // The button stays usable even when every entry is disabled, so that the user can open the
        // menu and read the reason in the tooltips.
        ASSERT_FALSE(bar->effectButton()->isHintDisabled());
        const std::size_t steps = f.session->history().entries().size();
        bar->effectButton()->click();
        ASSERT_TRUE(bar->menuPresenter()->isOpen());
        QWidget* pane = bar->menuPresenter()->pane();
        ASSERT_TRUE(pane);
        const QList<StyledMenuItem*> items = pane->findChildren<StyledMenuItem*>();
        EXPECT_EQ(items.size(), 10); // an RGBA document: no Index Shift
        for (StyledMenuItem* item : items) {
            SCOPED_TRACE(item->objectName().toStdString());
            EXPECT_EQ(item->isDisabled(), !c.enabled);
            EXPECT_EQ(item->toolTip(), c.enabled ? QString() : reason);
        }
        auto* outline = pane->findChild<StyledMenuItem*>(QStringLiteral("Outline"));
        ASSERT_TRUE(outline);
        const QPointF inside(5, 5);
        QMouseEvent up(QEvent::MouseButtonRelease, inside, outline->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
            Qt::NoModifier);
        QApplication::sendEvent(outline, &up);
        // The chosen entry may act only once control is back in the event loop, so queued events
        // are delivered before the history is checked.
        QCoreApplication::processEvents();
        if (c.enabled) {
            ASSERT_EQ(f.session->history().entries().size(), steps + 1);
            EXPECT_EQ(f.session->history().entries().back().actionName, c.step);
        } else {
            EXPECT_EQ(f.session->history().entries().size(), steps);
            EXPECT_FALSE(f.panel->controller()->statusMessage()) << "told only after choosing";
            EXPECT_TRUE(bar->menuPresenter()->isOpen()) << "a disabled entry leaves the menu open";
        }
        // The disabled case leaves its menu open, so it is closed here before the fixture is
        // destroyed.
        bar->menuPresenter()->dismiss();
        f.settle();
    }
}

// Opens the row's right-click menu of the layer and chooses the titled row.
bool chooseFromRowMenu(PanelFixture& f, int layerIndex, const QString& title)
{
    // The event carries the point in viewport coordinates and again in global ones, and it is sent
    // straight to the viewport like the clicks.
    const QPoint at = f.list().nameRect(f.rowOf(layerIndex)).center().toPoint();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, f.list().viewport()->mapToGlobal(at));
    QApplication::sendEvent(f.list().viewport(), &event);
    DropdownPresenter* menus = f.list().rowMenuPresenter();
    if (!menus || !menus->isOpen() || !menus->pane()) return false;
    auto* item = menus->pane()->findChild<StyledMenuItem*>(title);
    // When the title is missing this returns with the menu still open, so a caller can go on to
    // examine the entries that are there.
    if (!item) return false;
    const QPointF inside(5, 5);
    QMouseEvent up(
        QEvent::MouseButtonRelease, inside, item->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(item, &up);
    QCoreApplication::processEvents(); // the row runs once the menu has closed
    return true;
}

TEST(LayersPanel, TheRowMenuOfATilemapRowSetsTheActiveTilemapAndAsksForItsPanelOnce)
{
    PanelFixture f;
    Artwork art = f.art();
    art.layers[1].isTilemap = true;
    // The temporary frame lasts for this one statement, so the edit is finished before the rows
    // are settled.
    CommandFrame(*f.session).write(art);
    f.settle();
    // The recorder has to exist before the entry is chosen, or the post would go unseen.
    editortest::Posts focusPosts(f.env.center(), command::focusTilemapPanel);
    const auto steps = f.session->history().entryCount();
    ASSERT_TRUE(chooseFromRowMenu(f, 1, QStringLiteral("Set as Active Tilemap")));
    EXPECT_EQ(focusPosts.seen.size(), 1u);
    EXPECT_EQ(f.session->toolManager().activeTilemapLayerID(), f.art().layers[1].id);
    // Choosing the active tilemap is tool state and not a document edit, so it adds no undo step.
    EXPECT_EQ(f.session->history().entryCount(), steps);
    EXPECT_FALSE(f.list().rowMenuPresenter()->isOpen());
    // A plain row offers the conversion instead.
    EXPECT_FALSE(chooseFromRowMenu(f, 0, QStringLiteral("Set as Active Tilemap")));
    // The failed lookup above left the plain row's menu open, which is why its pane can be
    // searched here.
    EXPECT_TRUE(
        f.list().rowMenuPresenter()->pane()->findChild<StyledMenuItem*>(QStringLiteral("Convert to Tilemap Layer")));
}

TEST(LayersPanel, TheRowMenusSoloRowSolosAndThenReadsUnsolo)
{
    PanelFixture f;
    ASSERT_TRUE(chooseFromRowMenu(f, 1, QStringLiteral("Solo Layer")));
    EXPECT_FALSE(f.art().layers[0].isVisible);
    EXPECT_TRUE(f.art().layers[1].isVisible);
    EXPECT_FALSE(f.art().layers[2].isVisible);
    // The row has to learn of the new visibility before its menu is opened again, because the
    // entry's title depends on it.
    f.settle();
    ASSERT_TRUE(chooseFromRowMenu(f, 1, QStringLiteral("Unsolo Layer")));
    for (const ArtworkLayer& l : f.art().layers) EXPECT_TRUE(l.isVisible) << l.name;
}

} // namespace
} // namespace ferno
