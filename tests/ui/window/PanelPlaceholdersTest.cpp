// The editor window's panel areas until the docking views come: one titled
// placeholder per shown panel; and the canvas frame the effect panel keeps
// clear of the sidebars.

#include "../../editor/EditorTestSupport.h"

#include "editor/EffectPanelManager.h"
#include "editor/FocusHolder.h"
#include "shell/PaneVisibilityState.h"
#include "support/QtTestApp.h"
#include "ui/window/DockedPanelContents.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

using namespace ferno;

namespace {

// The pane flags live in one object shared by the whole process, so each test here starts by
// recording them, setting them to what a newly built PaneVisibilityState holds, and ends by
// putting the recorded values back. In between, a test changes flags through panes(), lets the
// event loop run, and reads the window's panel areas back by the accessible names of their
// placeholders. The title lists the tests expect therefore rest on the default flags, not on what
// ran before.
class PanelPlaceholdersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::qtApp();
        for (std::size_t i = 0; i < paneCount; ++i) shown_[i] = PaneVisibilityState::shared().isShown(Pane(i));
        PaneVisibilityState fresh;
        for (std::size_t i = 0; i < paneCount; ++i) panes().setShown(Pane(i), fresh.isShown(Pane(i)));
    }
    void TearDown() override
    {
        for (std::size_t i = 0; i < paneCount; ++i) panes().setShown(Pane(i), shown_[i]);
    }
    static PaneVisibilityState& panes() { return PaneVisibilityState::shared(); }

    // Only direct children count. The names come in the order of the area's child list, so
    // comparing with a list checks the order as well as the titles.
    static QStringList titles(const QWidget* area)
    {
        QStringList result;
        for (const QWidget* placeholder :
            area->findChildren<QWidget*>(QStringLiteral("panelPlaceholder"), Qt::FindDirectChildrenOnly))
            result << placeholder->accessibleName();
        return result;
    }

private:
    std::array<bool, paneCount> shown_ {};
};

} // namespace

TEST_F(PanelPlaceholdersTest, OnePlaceholderPerShownPanelOnItsSide)
{
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();

    EXPECT_EQ(titles(window.leftPanels()), (QStringList {"Palette", "Color", "Ramps"}));
    EXPECT_EQ(titles(window.rightPanels()), (QStringList {"Layers", "History", "Preview", "Effects"}));
    EXPECT_EQ(titles(window.bottomPanels()), (QStringList {"Timeline"}));

    // Three flags change before one pass of the event loop: the left side goes from three titles
    // to two, the right from four to five with Slices last, and the flag without a docked place
    // adds no title to either.
    panes().setShown(Pane::colorPanel, false);
    panes().setShown(Pane::slices, true);
    panes().setShown(Pane::dither, true); // no docked place of its own
    QApplication::processEvents();
    EXPECT_EQ(titles(window.leftPanels()), (QStringList {"Palette", "Ramps"}));
    EXPECT_EQ(titles(window.rightPanels()), (QStringList {"Layers", "History", "Preview", "Effects", "Slices"}));

    // A flag of another side leaves this side's placeholders as they are.
    const QWidget* firstRight = window.rightPanels()->findChild<QWidget*>(QStringLiteral("panelPlaceholder"));
    panes().setShown(Pane::timeline, false);
    // Equal titles could not tell a kept placeholder from a rebuilt one, so the widget's address
    // is compared.
    EXPECT_EQ(window.rightPanels()->findChild<QWidget*>(QStringLiteral("panelPlaceholder")), firstRight);
    // Read before the event loop runs again: the placeholder goes with the flag change itself,
    // while the hiding of the emptied area is checked only after the events.
    EXPECT_TRUE(titles(window.bottomPanels()).isEmpty());
    QApplication::processEvents();
    EXPECT_FALSE(window.bottomPanels()->isVisible());
}

TEST_F(PanelPlaceholdersTest, TheCanvasFrameIsReportedAsTheSidebarsChange)
{
    EffectPanelManager& manager = EffectPanelManager::shared();
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();
    // A reference, so the read after the flags change sees the frame of that moment; `shown` below
    // is a copy to compare it with.
    const auto& safe = manager.frames(&window).safeContentFrame;
    ASSERT_TRUE(safe.get());
    const Rect shown = *safe.get();
    EXPECT_GT(shown.origin.x, 0) << "right of the tool strip and the left panels";
    EXPECT_GT(shown.size.width, 0);

    // These are the three panels the left side shows by default, so hiding them empties it: the
    // frame starts further left and gains width.
    for (Pane pane : {Pane::palette, Pane::colorPanel, Pane::ramps}) panes().setShown(pane, false);
    QApplication::processEvents();
    const Rect wider = *safe.get();
    EXPECT_LT(wider.origin.x, shown.origin.x);
    EXPECT_GT(wider.size.width, shown.size.width);
}

TEST_F(PanelPlaceholdersTest, PanelsShowTheirViewOrNotAvailableYet)
{
    editortest::EditorTestEnvironment env;
    FocusHolder focus(*env.documents.settings, env.documents.scheduler, env.center());
    DockedPanelContents contents(focus);
    // Only History is given a builder, so Layers below stands for a panel without one.
    contents.setContent("History", [](FocusHolder&) {
        auto* view = new QLabel(QStringLiteral("steps"));
        view->setObjectName(QStringLiteral("historyView"));
        return view;
    });
    // Declared after `contents`, which its callback captures by reference, so the window is
    // destroyed first.
    MainWindow window;
    window.setPanelContent([&](std::string_view title) { return contents.buildContent(title); });
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();

    const auto placeholder = [&](const QString& title) -> QWidget* {
        for (QWidget* p : window.rightPanels()->findChildren<QWidget*>(QStringLiteral("panelPlaceholder")))
            if (p->accessibleName() == title) return p;
        return nullptr;
    };
    ASSERT_TRUE(placeholder("Layers"));
    const auto* missing = placeholder("Layers")->findChild<QLabel*>(QStringLiteral("panelNotAvailable"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->text(), "Not available yet");
    EXPECT_TRUE(missing->isVisible());
    ASSERT_TRUE(placeholder("History"));
    EXPECT_TRUE(placeholder("History")->findChild<QLabel*>(QStringLiteral("historyView")));
    EXPECT_FALSE(placeholder("History")->findChild<QLabel*>(QStringLiteral("panelNotAvailable")));

    // The engine's builders: a widget for every panel, a menu for Palette and Color only.
    for (const DockablePanel& panel : makeDefaultPanels()) {
        const PanelViews views = contents.views(panel);
        // The std::any must hold exactly a QWidget*: a QLabel* stored in it would make the cast
        // throw, not convert. No window takes this widget, so the test deletes it.
        std::unique_ptr<QWidget> built(std::any_cast<QWidget*>(views.content()));
        EXPECT_TRUE(built) << panel.title;
        const bool hasMenu = panel.title == "Palette" || panel.title == "Color";
        ASSERT_EQ(bool(views.menu), hasMenu) << panel.title;
        if (!hasMenu) continue;
        const auto items = std::any_cast<std::vector<MenuItem>>(views.menu());
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].title, "Create Palette from Document");
        EXPECT_TRUE(items[0].action);
    }
}
