/*
 * Drives the hint buttons and the timeline toolbar with synthetic mouse clicks and checks what
 * changes in the document, the playback, the canvas settings and the popups. The first two tests
 * use a HintButton by itself; the others build a ToolbarView, whose playback, actions and toolbar
 * share one session from the timeline fixture. Toolbar buttons are mostly found by their hint
 * text, so a lookup that gives null means the button is not there now, and the tests use that to
 * check buttons that come and go.
 */
#include "ui/timeline/HintButton.h"
#include "ui/timeline/TimelineToolbar.h"

#include "../../timeline/TimelineTestSupport.h"

#include "canvas/CanvasViewModel.h"
#include "support/QtTestApp.h"
#include "timeline/TimelinePlayback.h"
#include "timeline/TimelineToolbarActions.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/StyledContextMenu.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace ferno {
namespace {

TEST(HintButtonView, LeftAndRightClicksAndTheirTint)
{
    test::qtApp();
    struct Case {
        bool disabled;
        bool hasRightClick;
        int leftClicks; // actions after one left click
        int rightClicks; // right-click actions after one right click
    };
    const Case cases[] = {
        {false, false, 1, 0},
        {false, true, 1, 1},
        {true, true, 0, 1}, // the right click works while disabled
        {true, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The counters are declared before the button whose actions capture them by reference, so
        // they outlive it, and each case starts from zero.
        int left = 0;
        int right = 0;
        HintButton button("trash", "Delete frame", 12, [&] { ++left; });
        button.setHintDisabled(c.disabled);
        if (c.hasRightClick) button.setRightClickAction([&] { ++right; });
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(left, c.leftClicks) << c.disabled << c.hasRightClick;
        // Checked before the right button is tried, so a left click that also ran the right-click
        // action would show here.
        EXPECT_EQ(right, 0);
        QTest::mouseClick(&button, Qt::RightButton);
        // The left count is compared again because a right click must not run the ordinary action
        // as well.
        EXPECT_EQ(left, c.leftClicks);
        EXPECT_EQ(right, c.rightClicks) << c.disabled << c.hasRightClick;
        EXPECT_TRUE(button.isEnabled()); // the tooltip and right click still reach it
        EXPECT_EQ(button.toolTip(), "Delete frame");
    }

    HintButton button("trash", "Delete frame", 12, {});
    const AppTheme theme = kitTheme();
    QPalette palette = button.palette();
    // An arbitrary colour, so a match shows that a plain, enabled icon follows the palette's
    // WindowText and not a fixed theme colour.
    palette.setColor(QPalette::WindowText, QColor(10, 200, 30));
    button.setPalette(palette);
    EXPECT_EQ(button.iconColor(), QColor(10, 200, 30)); // the surroundings' colour
    button.setAccentWhen(true);
    EXPECT_EQ(button.iconColor(), kitColor(&button, theme.accent));
    // The accent is still switched on here, which makes this a check of precedence and not just of
    // the disabled colour.
    button.setHintDisabled(true); // greyed wins over the accent
    EXPECT_EQ(button.iconColor(), kitColor(&button, theme.secondaryText, 0.3));
}

TEST(HintButtonView, CustomNamesDrawAsTheEditorsOwnIcons)
{
    test::qtApp();
    HintButton link("link.frames", "Link", 18, {});
    EXPECT_TRUE(link.drawsAsAssetIcon());
    // 18 * 1.15 is 20.7, compared with a tolerance because the product is not exact in floating
    // point. The trash icon below has no such scale and keeps its 12.
    EXPECT_NEAR(link.iconSide(), 18 * 1.15, 1e-9); // the table's scale
    HintButton trash("trash", "Delete", 12, {});
    EXPECT_FALSE(trash.drawsAsAssetIcon());
    EXPECT_DOUBLE_EQ(trash.iconSide(), 12);
    trash.setAssetIcon(true);
    EXPECT_TRUE(trash.drawsAsAssetIcon());
    // Something is drawn, in the icon's colour.
    QImage image(link.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels. Without this fill, leftover bytes could pass for a
    // red icon.
    image.fill(Qt::transparent);
    link.setBaseColor(QColor(255, 0, 0));
    link.render(&image);
    // One mostly opaque, clearly red pixel is enough; the loose thresholds leave room for blended
    // edges, and both loops stop at the first hit.
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x)
            red = qAlpha(image.pixel(x, y)) > 128 && qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 40;
    EXPECT_TRUE(red);
}

// A toolbar over the timeline fixture's document.
struct ToolbarView : timelinetest::TimelineFixture {
    // The order of these members matters: actions refers to playback, and the toolbar is built on
    // actions. They are destroyed in reverse, so the toolbar goes before what it uses.
    TimelinePlayback playback {env.documents.scheduler, env.center()};
    TimelineToolbarActions actions {*session, playback, *timeline};
    std::unique_ptr<TimelineToolbar> toolbar;

    explicit ToolbarView(int frames, int active = 0) : TimelineFixture(frames, 1, active)
    {
        test::qtApp();
        // The frames are read when playback asks for them, so frames a test adds later are
        // counted. The callback captures this and is valid only while the fixture lives.
        playback.setLiveStepData([this] {
            PlaybackStepData data {int(art().frames.size()), {}};
            for (const Frame& f : art().frames) data.durations.push_back(f.duration);
            return data;
        });
        toolbar = std::make_unique<TimelineToolbar>(
            actions, session->canvasViewModel(), env.documents.scheduler);
        toolbar->resize(700, toolbar->height());
    }
    HintButton* button(const char* hint) const { return toolbar->button(QString::fromUtf8(hint)); }
    void click(const char* hint)
    {
        HintButton* b = button(hint);
        // A failed ASSERT returns from this helper only. The calling test records the failure and
        // carries on with its next line.
        ASSERT_TRUE(b) << hint;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

TEST(TimelineToolbarView, OneFrameDisablesStepsAndDelete)
{
    ToolbarView v(1);
    for (const char* hint : {"Previous frame", "Next frame", "Delete frame"}) {
        ASSERT_TRUE(v.button(hint)) << hint;
        EXPECT_TRUE(v.button(hint)->isHintDisabled()) << hint;
    }
    // First frame and Last frame stay enabled even with a single frame, unlike the two step
    // buttons.
    for (const char* hint : {"First frame", "Play", "Last frame", "Duplicate frame", "Add Label"})
        EXPECT_FALSE(v.button(hint)->isHintDisabled()) << hint;
    // A second frame enables them as the document changes.
    v.click("Add frame \u00b7 right-click for options");
    EXPECT_EQ(v.art().frames.size(), 2u);
    EXPECT_FALSE(v.button("Delete frame")->isHintDisabled());
    EXPECT_FALSE(v.button("Previous frame")->isHintDisabled());
    // The added frame has become the active one, index 1 of 2, so there is a frame before it and
    // none after it.
    EXPECT_TRUE(v.button("Next frame")->isHintDisabled());
}

TEST(TimelineToolbarView, DockedLeftOrRightUsesTwoRows)
{
    ToolbarView v(3);
    struct Case {
        bool sideways;
        int rows;
        int height;
        double labelSize;
    };
    // The two-row case comes again at the end, so the switch is checked in both directions and a
    // repeat must not lose or double any button.
    const Case cases[] = {
        {true, 2, 48, 11},
        {false, 1, 28, 12},
        {true, 2, 48, 11},
    };
    for (const Case& c : cases) {
        v.toolbar->setDockedLeftOrRight(c.sideways);
        EXPECT_EQ(v.toolbar->rowCount(), c.rows);
        EXPECT_EQ(v.toolbar->height(), c.height);
        EXPECT_DOUBLE_EQ(v.button("Add Label")->iconPointSize(), c.labelSize);
        EXPECT_DOUBLE_EQ(v.button("Add Audio Track")->iconPointSize(), c.labelSize);
        // Every button is still there and still works.
        EXPECT_EQ(v.toolbar->buttons().size(), 15u);
        // One widget stands between each button and the toolbar, so the grandparent is compared.
        for (HintButton* b : v.toolbar->buttons()) EXPECT_EQ(b->parentWidget()->parentWidget(), v.toolbar.get());
    }
    // In two rows, the transport sits above the label button.
    v.toolbar->setDockedLeftOrRight(true);
    v.toolbar->show();
    // Qt may put off layout until a widget is shown and its events have run, so the positions are
    // read after both.
    QApplication::processEvents();
    EXPECT_LT(v.button("Play")->mapTo(v.toolbar.get(), QPoint()).y(),
        v.button("Add Label")->mapTo(v.toolbar.get(), QPoint()).y());
    v.toolbar->hide();
}

TEST(TimelineToolbarView, LinkGroupOnlyWithSelectedCels)
{
    ToolbarView v(4);
    const char* link = "Link selected traces (share buffer)";
    const char* unlink = "Unlink selected traces (make independent)";
    EXPECT_FALSE(v.button(link));
    EXPECT_FALSE(v.button(unlink));
    // A coordinate is the layer, then the frame: this is the cel of layer 0 in frame 1.
    v.timeline->selectCels({{0, 1}});
    ASSERT_TRUE(v.button(link));
    ASSERT_TRUE(v.button(unlink));
    v.toolbar->setDockedLeftOrRight(true);
    EXPECT_TRUE(v.button(link));
    v.timeline->selectCels({{0, 1}, {0, 3}});
    v.click(link);
    EXPECT_TRUE(v.cel(0, 3)->traceContentID.has_value());
    EXPECT_EQ(v.lastStep(), "Link Traces");
    v.timeline->selectCels({});
    EXPECT_FALSE(v.button(link));
}

TEST(TimelineToolbarView, AddFrameMenuKeepsTheFrameItOpenedOn)
{
    ToolbarView v(5, 2);
    HintButton* add = v.button("Add frame \u00b7 right-click for options");
    ASSERT_TRUE(add);
    QTest::mouseClick(add, Qt::RightButton);
    DropdownPresenter& menu = v.toolbar->addFrameMenuPresenter();
    ASSERT_TRUE(menu.isOpen());
    ASSERT_TRUE(menu.pane());
    EXPECT_EQ(v.art().frames.size(), 5u); // the right click itself adds nothing
    const auto rows = menu.pane()->content()->findChildren<StyledMenuItem*>();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_GE(menu.pane()->content()->minimumWidth(), 220);

    // The active frame moves from C (index 2) to E (index 4) while the menu is open. The new
    // frame, shown as "?", must still follow C, giving "ABC?DE" with index 3 active; following the
    // active frame at click time would give "ABCDE?".
    v.edit([](Artwork& a) { a.activeFrameIndex = 4; });
    QTest::mouseClick(rows[0], Qt::LeftButton); // "Add Frame After"
    EXPECT_EQ(v.order(), "ABC?DE");
    EXPECT_EQ(v.art().activeFrameIndex, 3);
    EXPECT_FALSE(menu.isOpen());
}

TEST(TimelineToolbarView, PlayPausesAndTheStepsStopPlayback)
{
    ToolbarView v(5, 1);
    v.click("Play");
    EXPECT_TRUE(v.playback.isPlaying());
    // The button's hint changes with the playback state, so it is found as either "Play" or
    // "Pause", never both.
    ASSERT_TRUE(v.button("Pause"));
    EXPECT_EQ(v.button("Pause")->iconName(), "pause.fill");
    EXPECT_FALSE(v.button("Play"));
    v.click("Next frame");
    EXPECT_FALSE(v.playback.isPlaying());
    // Nothing here advances the scheduler, so the move from frame 1 to 2 comes from the step
    // alone.
    EXPECT_EQ(v.art().activeFrameIndex, 2);
    ASSERT_TRUE(v.button("Play"));
    EXPECT_EQ(v.button("Play")->iconName(), "play.fill");
}

TEST(TimelineToolbarView, OnionSwitchShowsTheGearAndTheSettingsOpenAsPopups)
{
    ToolbarView v(3);
    CanvasViewModel& canvas = v.session->canvasViewModel();
    ASSERT_FALSE(canvas.onionSkinning());
    EXPECT_FALSE(v.button("Onion Skinning Settings"));
    EXPECT_FALSE(v.toolbar->onionSwitch()->accentWhen());
    QTest::mouseClick(v.toolbar->onionSwitch(), Qt::LeftButton);
    EXPECT_TRUE(canvas.onionSkinning());
    EXPECT_TRUE(v.button("Onion Skinning Settings"));
    EXPECT_TRUE(v.toolbar->onionSwitch()->accentWhen());

    AnchoredPopupHost host(v.env.documents.scheduler);
    v.toolbar->setPopupHost(&host);
    // Plain labels stand in for the real settings, since the checks below look at whether a popup
    // is open and at its size, not at its content.
    v.toolbar->onionSettingsContent = [] { return new QLabel("onion"); };
    v.toolbar->timelineSettingsContent = [] { return new QLabel("settings"); };
    v.toolbar->show();
    v.click("Onion Skinning Settings");
    ASSERT_TRUE(host.isPopupOpen(TimelineToolbar::onionSettingsId));
    EXPECT_EQ(host.popup(TimelineToolbar::onionSettingsId)->size(), QSize(292, 365));
    v.click("Onion Skinning Settings"); // the same button closes it
    EXPECT_FALSE(host.isPopupOpen(TimelineToolbar::onionSettingsId));
    v.click("Timeline Settings");
    ASSERT_TRUE(host.isPopupOpen(TimelineToolbar::timelineSettingsId));
    EXPECT_EQ(host.popup(TimelineToolbar::timelineSettingsId)->size(), QSize(260, 395));
    // Closed through the host, so the last part starts with no popup open.
    host.closePopup(TimelineToolbar::timelineSettingsId);
    // Onion skinning off takes the gear and its popup away.
    v.click("Onion Skinning Settings");
    QTest::mouseClick(v.toolbar->onionSwitch(), Qt::LeftButton);
    EXPECT_FALSE(v.button("Onion Skinning Settings"));
    EXPECT_FALSE(host.isPopupOpen(TimelineToolbar::onionSettingsId));
    v.toolbar->hide();
}

} // namespace
} // namespace ferno
