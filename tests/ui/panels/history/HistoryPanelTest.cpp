/*
 * Runs the history panel against an editor session and checks its rows, footer, buttons and
 * scrolling. HistoryHarness records three steps, focuses the session and shows a panel on it; a
 * test then acts on the panel and reads the session's history, or records steps and reads the
 * panel. Row 0 is the origin, the state before the first kept step, so row n stands for entry n −
 * 1 and a history of n entries has n + 1 rows. Tests that send events or measure geometry rely on
 * the panel having been shown and sized first.
 */
#include "ui/panels/history/HistoryPanel.h"

#include "../../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"
#include "ui/kit/KitWidgetTestSupport.h"

#include "editor/FocusHolder.h"
#include "editor/SessionReceivers.h"
#include "export/TimelapseRecorder.h"
#include "docking/DockingSideGeometry.h"
#include "history/HistoryManager.h"
#include "ui/panels/PanelIconButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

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
        // Undo and redo of these steps do nothing, so a jump through the history changes its index
        // and leaves the document alone.
        for (const char* name : {"One", "Two", "Three"})
            session->history().record(
                name, "pencil", HistoryActionCategory::general, std::nullopt, std::nullopt, [] {}, [] {});
        focus = std::make_unique<FocusHolder>(*env.documents.settings, env.documents.scheduler, env.center());
        focus->setState(session);
        panel = std::make_unique<HistoryPanel>(*focus);
        // Takes the place of a real question: it notes the text and returns answer, which starts
        // as false, so clearing is refused until a test sets it.
        panel->confirmClear = [this](const QString& q) {
            asked.push_back(q);
            return answer;
        };
        panel->resize(240, 300);
        panel->show();
    }
    ~HistoryHarness()
    {
        // The panel goes first because it was built on focus. Left to member order, asked and
        // answer would be destroyed before the panel whose confirmClear refers to them.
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
    // A release without a press of its own also jumps, so the release is what moves the history.
    // Half a row height down is the middle of row 0.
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
    // The refused question must leave all three steps in place.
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

// Past the limit the footer says how many steps are gone; at the narrowest
// width a side panel takes, the text still shows whole, wrapped.
TEST(HistoryPanel, ANarrowFooterWrapsThePositionWhole)
{
    HistoryHarness h;
    h.env.documents.settings->setMaxHistoryActions(50);
    for (int i = 0; i < 160; ++i)
        h.session->history().record(
            "Step", "pencil", HistoryActionCategory::general, std::nullopt, std::nullopt, [] {}, [] {});
    QApplication::processEvents();
    QLabel* label = h.panel->positionLabel();
    // The harness's 3 steps and these 160 make 163; with 50 kept, 163 − 50 = 113 are gone.
    const QString whole = QStringLiteral("50 / 50 \u00B7 113 dropped");
    for (int width : {240, int(minSidebarWidth)}) {
        SCOPED_TRACE(width);
        h.panel->resize(width, 300);
        QApplication::processEvents();
        EXPECT_EQ(label->text().toStdString(), whole.toStdString());
        EXPECT_TRUE(label->isVisible());
        // Measures the wrapped text at the label's own width, with 1000 as ample height; the label
        // must be at least as large as the result, or part of the text would be cut off.
        const QRect needed = label->fontMetrics().boundingRect(
            QRect(0, 0, label->width(), 1000), Qt::TextWordWrap | Qt::AlignLeft, label->text());
        EXPECT_LE(needed.width(), label->width());
        EXPECT_LE(needed.height(), label->height());
        EXPECT_LE(label->geometry().right(), h.panel->recordButton()->geometry().left());
    }
}

// A folded step's name is longer than the narrowest panel leaves a row: the
// row shows it shortened and its tooltip shows it whole; a name that fits
// has no tooltip.
TEST(HistoryPanel, ANameTooLongForItsRowIsWholeInTheTooltip)
{
    HistoryHarness h;
    AppSettings& settings = *h.env.documents.settings;
    settings.setMaxHistoryActions(2);
    settings.setHistoryPruningEnabled(true);
    HistoryManager& history = h.session->history();
    // Drops the harness's three steps, which would otherwise be folded into the names checked
    // below.
    history.clear();
    for (auto [name, category] : {std::pair {"Pencil Stroke", HistoryActionCategory::pixelChange},
             {"Add Frame", HistoryActionCategory::layerOperation}, {"Add Layer", HistoryActionCategory::layerOperation},
             {"Pencil Stroke", HistoryActionCategory::pixelChange}})
        history.record(
            name, "pencil", category, std::nullopt, std::nullopt, [] {}, [] {});
    // Four steps against a limit of 2: the first three fold into entry 0, which names two and
    // counts the third as "1 more", and the last stroke stays as entry 1.
    ASSERT_EQ(history.entries()[0].actionName, "Pencil Stroke + Add Frame + 1 more");
    h.panel->resize(int(minSidebarWidth), 300);
    QApplication::processEvents();
    QWidget* list = h.panel->list();
    const auto tooltipAt = [&](int row) {
        const QPoint at(30, int(HistoryPanel::rowHeight * (row + 0.5)));
        QHelpEvent help(QEvent::ToolTip, at, list->mapToGlobal(at));
        QApplication::sendEvent(list, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Guards the premise: the name must be wider than the list's width less 28 + 8 + 16 = 52, or
    // the row would show it whole and there would be no tooltip to check.
    const int room = list->width() - 28 - 8 - 16;
    ASSERT_GT(list->fontMetrics().horizontalAdvance(QStringLiteral("Pencil Stroke + Add Frame + 1 more")), room)
        << "the panel is wide enough for the whole name";
    // The short name in row 2 is asked for first: the tooltip is shared by the whole application,
    // so one raised for row 1 could still be showing.
    EXPECT_EQ(tooltipAt(2).toStdString(), "");
    EXPECT_EQ(tooltipAt(1).toStdString(), "Pencil Stroke + Add Frame + 1 more");
}

void recordStep(EditorSession& session, const char* name)
{
    session.history().record(
        name, "pencil", HistoryActionCategory::general, std::nullopt, std::nullopt, [] {}, [] {});
}

// The row's rectangle as the scroll viewport shows it.
QRect shownRow(HistoryPanel& panel, int row)
{
    // mapTo takes in the scroll offset, so a row scrolled above the viewport gets a negative top.
    const QPoint top = panel.list()->mapTo(panel.scrollArea()->viewport(), QPoint(0, row * HistoryPanel::rowHeight));
    return {top, QSize(panel.list()->width(), HistoryPanel::rowHeight)};
}

TEST(HistoryPanel, ListStartsAtTheTopAndFollowsEachNewStep)
{
    HistoryHarness h;
    h.panel->resize(240, 160);
    QApplication::processEvents();
    // The origin row is whole at the top of the list's viewport.
    EXPECT_EQ(shownRow(*h.panel, 0).top(), 0);
    EXPECT_EQ(h.panel->scrollArea()->verticalScrollBar()->value(), 0);
    const QRect viewport = h.panel->scrollArea()->viewport()->rect();
    // The loop processes no events itself, so the list must have grown and scrolled by the time
    // the row is measured.
    for (int i = 0; i < 20; ++i) {
        recordStep(*h.session, "Pencil");
        // Row 0 is the origin: the newest step is the last row.
        const int newest = int(h.session->history().entryCount());
        // A list one point taller than its viewport does not scroll.
        const QRect row = shownRow(*h.panel, newest);
        EXPECT_TRUE(row.top() >= 0 && row.bottom() <= viewport.bottom() + 1) << "after step " << i + 4;
    }
}

TEST(HistoryPanel, WheelOverTheListNeverScrollsTheSidebar)
{
    HistoryHarness h;
    QScrollArea sidebar;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    auto* above = new QWidget;
    above->setFixedHeight(400);
    layout->addWidget(above);
    h.panel->setFixedHeight(160);
    layout->addWidget(h.panel.get());
    h.panel->show();
    sidebar.setWidget(column);
    sidebar.setWidgetResizable(true);
    sidebar.resize(260, 300);
    sidebar.show();
    QApplication::processEvents();
    // Halfway down, the sidebar has room to move both ways, so a wheel event that leaked through
    // in either direction would change the value.
    const int kept = sidebar.verticalScrollBar()->maximum() / 2;
    ASSERT_GT(kept, 0);
    sidebar.verticalScrollBar()->setValue(kept);
    const auto wheel = [&](int delta) {
        QWidget* viewport = h.panel->scrollArea()->viewport();
        const QPointF at(20, 20);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    // Four rows fit: the list cannot scroll, yet the sidebar stays.
    wheel(-120);
    wheel(120);
    EXPECT_EQ(sidebar.verticalScrollBar()->value(), kept);
    // A long list scrolls itself, and at its ends the sidebar still stays.
    for (int i = 0; i < 20; ++i) recordStep(*h.session, "Pencil");
    QScrollBar* list = h.panel->scrollArea()->verticalScrollBar();
    ASSERT_GT(list->maximum(), 0);
    list->setValue(0);
    wheel(-120);
    EXPECT_GT(list->value(), 0);
    // At the bottom a turn down, and at the top a turn up, cannot move the list; an event it left
    // unaccepted would pass on to the sidebar.
    list->setValue(list->maximum());
    wheel(-120);
    list->setValue(0);
    wheel(120);
    EXPECT_EQ(sidebar.verticalScrollBar()->value(), kept);
    // Adding the panel to the layout made it a child of column, which the sidebar deletes. The
    // sidebar is destroyed before the harness, so without this the panel would be deleted there
    // and again by its unique_ptr. removeWidget alone does not change the parent.
    layout->removeWidget(h.panel.get());
    h.panel->setParent(nullptr);
}

} // namespace
} // namespace ferno
