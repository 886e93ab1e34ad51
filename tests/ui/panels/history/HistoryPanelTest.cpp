#include "ui/panels/history/HistoryPanel.h"

#include "../../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"
#include "ui/kit/KitWidgetTestSupport.h"

#include "editor/FocusHolder.h"
#include "editor/SessionReceivers.h"
#include "export/TimelapseRecorder.h"
#include "history/HistoryManager.h"
#include "ui/panels/PanelIconButton.h"

#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

namespace ferno {
namespace {

struct HistoryHarness {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<FocusHolder> focus;
    std::unique_ptr<HistoryPanel> panel;
    std::vector<QString> asked;
    bool answer = false;

    HistoryHarness()
    {
        test::qtApp();
        registerSessionReceivers(env.routes); // the timelapse buttons' commands
        session = env.makeSession(8, 8);
        for (const char* name : {"One", "Two", "Three"})
            session->history().record(name, "pencil", HistoryActionCategory::general, std::nullopt, std::nullopt,
                [] {}, [] {});
        focus = std::make_unique<FocusHolder>(*env.documents.settings, env.documents.scheduler, env.center());
        focus->setState(session);
        panel = std::make_unique<HistoryPanel>(*focus);
        panel->confirmClear = [this](const QString& q) {
            asked.push_back(q);
            return answer;
        };
        panel->resize(240, 300);
        panel->show();
    }
    ~HistoryHarness()
    {
        panel.reset();
        focus.reset();
    }
};

TEST(HistoryPanel, ClickingARowJumpsThere)
{
    HistoryHarness h;
    EXPECT_EQ(h.panel->positionLabel()->text(), "3 / 50");
    // Row 0 is the origin, row 1 the first step.
    test::sendMouse(h.panel->list(), QEvent::MouseButtonPress, {20, HistoryPanel::rowHeight * 1.5});
    test::sendMouse(h.panel->list(), QEvent::MouseButtonRelease, {20, HistoryPanel::rowHeight * 1.5});
    EXPECT_EQ(h.session->history().currentIndex(), 1);
    EXPECT_EQ(h.panel->positionLabel()->text(), "1 / 50");
    test::sendMouse(h.panel->list(), QEvent::MouseButtonRelease, {20, HistoryPanel::rowHeight * 0.5});
    EXPECT_EQ(h.session->history().currentIndex(), 0);
}

TEST(HistoryPanel, ClearAsksFirst)
{
    HistoryHarness h;
    EXPECT_TRUE(h.panel->clearButton()->isEnabled());
    h.panel->clearButton()->click();
    ASSERT_EQ(h.asked.size(), 1u);
    EXPECT_TRUE(h.asked[0].startsWith(QStringLiteral("Clear the whole undo history of \u201C")));
    EXPECT_EQ(h.session->history().entryCount(), 3);
    h.answer = true;
    h.panel->clearButton()->click();
    EXPECT_EQ(h.session->history().entryCount(), 0);
    EXPECT_FALSE(h.panel->clearButton()->isEnabled());
    EXPECT_EQ(h.panel->positionLabel()->text(), "0 / 50");
}

TEST(HistoryPanel, TimelapseButtonsReachTheirDocument)
{
    HistoryHarness h;
    EXPECT_TRUE(h.panel->recordButton()->isVisibleTo(h.panel.get()));
    EXPECT_FALSE(h.panel->exportButton()->isVisibleTo(h.panel.get()));
    EXPECT_EQ(h.panel->recordButton()->toolTip(), "Start Timelapse Recording");
    h.panel->recordButton()->click();
    EXPECT_TRUE(h.session->timelapse().isEnabled());
    EXPECT_EQ(h.panel->recordButton()->toolTip(), "Stop Timelapse Recording");
    EXPECT_EQ(static_cast<PanelIconButton*>(h.panel->recordButton())->iconName(), "stop.circle.fill");
    // Recording on captured the first picture: the export button shows.
    EXPECT_TRUE(h.panel->exportButton()->isVisibleTo(h.panel.get()));
}

} // namespace
} // namespace ferno
