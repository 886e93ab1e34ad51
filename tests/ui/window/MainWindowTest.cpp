// The editor window's composition: where the tool strip and the panel areas
// sit and when they show, the canvas slot, the card host over the content
// and the progress card of a document's long operation.

#include "ui/window/MainWindow.h"
#include "platform/ImageFixtures.h"
#include "documents/DialogState.h"
#include "documents/DocumentTestSupport.h"
#include "settings/AppSettings.h"
#include "shell/PaneVisibilityState.h"
#include "support/QtTestApp.h"
#include "ui/kit/FernoProgressOverlay.h"
#include "ui/window/CardHost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ferno;

namespace {

// The shared settings and pane flags the window follows, put back after
// each test.
class MainWindowTest : public ::testing::Test {
protected:
    // The settings and pane flags are process-wide, so their values are recorded before a test
    // body can change them.
    void SetUp() override
    {
        test::qtApp();
        side_ = AppSettings::shared().toolbarSide();
        for (std::size_t i = 0; i < paneCount; ++i) shown_[i] = PaneVisibilityState::shared().isShown(Pane(i));
    }
    // Runs after a failed ASSERT too, so a test that stops halfway does not leave its toolbar side
    // or hidden panes to the next one. Windows local to the test body are already destroyed here.
    void TearDown() override
    {
        AppSettings::shared().setToolbarSide(side_);
        for (std::size_t i = 0; i < paneCount; ++i) PaneVisibilityState::shared().setShown(Pane(i), shown_[i]);
    }

    // Events are processed after showing so that the layout has settled before a test reads
    // positions.
    static void showWindow(MainWindow& window)
    {
        window.resize(1200, 800);
        window.show();
        QApplication::processEvents();
    }
    // Left edge in window coordinates.
    static int leftOf(const QWidget* widget) { return widget->mapTo(widget->window(), QPoint(0, 0)).x(); }
    // Mapped to the window, so widgets with different parents can be compared in one coordinate
    // system.
    static QRect frameOf(const QWidget* widget)
    {
        return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    }

private:
    ToolbarSide side_ = ToolbarSide::left;
    // Indexed by the numeric value of Pane, as the loops in SetUp and TearDown cast it.
    std::array<bool, paneCount> shown_ {};
};

// Children of the window later in the list are drawn above earlier ones.
int stackIndex(QWidget* window, QWidget* child)
{
    // Gives -1 for a widget that is not a direct child, so a comparison means something only when
    // both widgets are children of the window.
    return int(window->children().indexOf(child));
}

} // namespace

TEST_F(MainWindowTest, ToolStripSitsAtTheSideTheSettingsName)
{
    MainWindow window;
    showWindow(window);
    EXPECT_EQ(window.minimumSize(), QSize(960, 660));
    ASSERT_TRUE(window.toolStrip()->isVisible());
    EXPECT_EQ(window.toolStrip()->width(), 68);
    EXPECT_EQ(leftOf(window.toolStrip()), 0);
    EXPECT_LT(leftOf(window.toolStrip()), leftOf(window.leftPanels()));

    // Followed live, with no rebuild of the window.
    AppSettings::shared().setToolbarSide(ToolbarSide::right);
    // A layout change is applied through posted events, so positions are read after these have
    // run.
    QApplication::processEvents();
    EXPECT_GT(leftOf(window.toolStrip()), leftOf(window.rightPanels()) + window.rightPanels()->width());
    // The strip's left edge plus its width of 68 equals the window's width, so it touches the
    // right edge with no gap.
    EXPECT_EQ(leftOf(window.toolStrip()) + 68, window.width());

    // A window opened with the setting already on the right starts there.
    MainWindow second;
    showWindow(second);
    EXPECT_GT(leftOf(second.toolStrip()), leftOf(second.rightPanels()));

    // Hiding and showing is tried on both sides, because the strip must also come back after it
    // has been moved.
    for (ToolbarSide side : {ToolbarSide::left, ToolbarSide::right}) {
        AppSettings::shared().setToolbarSide(side);
        PaneVisibilityState::shared().setShown(Pane::tools, false);
        QApplication::processEvents();
        EXPECT_FALSE(window.toolStrip()->isVisible());
        PaneVisibilityState::shared().setShown(Pane::tools, true);
        QApplication::processEvents();
        EXPECT_TRUE(window.toolStrip()->isVisible());
    }
}

TEST_F(MainWindowTest, PanelAreasShowWhileTheirSidesPanelsAreWanted)
{
    PaneVisibilityState& panes = PaneVisibilityState::shared();
    MainWindow window;
    showWindow(window);
    // Defaults: palette and colour on the left, layers and more on the right,
    // the timeline at the bottom.
    EXPECT_TRUE(window.leftPanels()->isVisible());
    EXPECT_TRUE(window.rightPanels()->isVisible());
    EXPECT_TRUE(window.bottomPanels()->isVisible());
    EXPECT_TRUE(window.topBar()->layout() && window.bottomBar()->layout());

    panes.setShown(Pane::timeline, false);
    // These are the left area's panes, and the area hides only once none of them is wanted. The
    // right area's flags are untouched, so it must stay.
    for (Pane pane : {Pane::palette, Pane::colorPanel, Pane::ramps}) panes.setShown(pane, false);
    QApplication::processEvents();
    EXPECT_FALSE(window.leftPanels()->isVisible());
    EXPECT_FALSE(window.bottomPanels()->isVisible());
    EXPECT_TRUE(window.rightPanels()->isVisible());

    // A single wanted pane is enough to bring the whole area back.
    panes.setShown(Pane::ramps, true);
    QApplication::processEvents();
    EXPECT_TRUE(window.leftPanels()->isVisible());
}

TEST_F(MainWindowTest, CanvasFillsTheCentreAndIsHandedBackWhenReplaced)
{
    MainWindow window;
    showWindow(window);
    EXPECT_EQ(window.canvas(), nullptr);

    auto* canvas = new QWidget;
    window.setCanvas(canvas);
    QApplication::processEvents();
    EXPECT_EQ(window.canvas(), canvas);
    EXPECT_EQ(canvas->window(), &window);
    EXPECT_TRUE(canvas->isVisible());
    const QRect frame = frameOf(canvas);
    EXPECT_GE(frame.left(), leftOf(window.leftPanels()) + window.leftPanels()->width());
    EXPECT_LE(frame.right(), leftOf(window.rightPanels()));
    EXPECT_LE(frame.bottom(), frameOf(window.bottomPanels()).top());
    EXPECT_GT(frame.width(), 300);
    EXPECT_GT(frame.height(), 300);

    // At the smallest size the panel areas give way; the canvas keeps room.
    window.resize(window.minimumSize());
    QApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(960, 660));
    EXPECT_EQ(window.toolStrip()->width(), 68);
    EXPECT_GT(canvas->width(), 100);

    // Tells whether the window deleted the canvas when it was taken out; the ASSERT on it guards
    // the reads through the raw pointer below.
    QPointer<QWidget> watch(canvas);
    window.setCanvas(nullptr);
    EXPECT_EQ(window.canvas(), nullptr);
    ASSERT_TRUE(watch);
    EXPECT_EQ(canvas->parentWidget(), nullptr);
    EXPECT_FALSE(canvas->isVisible());
    // The canvas was handed back without a parent, so no widget will delete it and the test has
    // to.
    delete canvas;
}

TEST_F(MainWindowTest, CardHostCoversTheContentAndGoesWithItsDialogs)
{
    // The scheduler and dialogs are declared before the window and so outlive it, as the window
    // holds pointers to both.
    ManualScheduler scheduler;
    DialogState dialogs;
    MainWindow window;
    showWindow(window);
    EXPECT_EQ(window.cardHost(), nullptr);

    window.setDialogs(&dialogs, &scheduler);
    CardHost* host = window.cardHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->geometry(), window.centralWidget()->rect());
    // The width asked for is below the minimum of 960, so Qt bounds the window to 960 x 700. The
    // host has to follow the content's resulting size, not the requested one.
    window.resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(host->geometry(), window.centralWidget()->rect());

    dialogs.showCanvasSizeDialog.set(true);
    QPointer<FernoDialog> card = host->dialog();
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisible());
    // The card spans the whole window, bars included, while the host itself spans just the central
    // widget.
    EXPECT_EQ(card->geometry(), window.rect());

    window.setDialogs(nullptr, nullptr);
    EXPECT_EQ(window.cardHost(), nullptr);
    // No events run between the detach and this check, so the card must be deleted immediately and
    // not through deleteLater(). The connection count below shows that no listener stays behind on
    // dialogs, which lives on.
    EXPECT_FALSE(card);
    EXPECT_EQ(dialogs.showCanvasSizeDialog.changed.connectionCount(), 0u);
}

// The opening card offers Cancel from the moment it shows, and Escape does
// what Cancel does; a job's card offers neither before its delay.
TEST_F(MainWindowTest, TheOpeningCardCancelsAtOnceAndOnEscape)
{
    doctest::DocumentTestEnvironment env;
    auto state = env.makeDocument();
    ManualScheduler& scheduler = env.scheduler;
    MainWindow window;
    showWindow(window);
    // Sent straight to the target, so the outcome does not depend on which widget has the keyboard
    // focus. The tests pass the overlay's parent, the widget that handles the key.
    const auto escape = [](QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    };
    const Date now = Date::now();

    // Without the third argument Cancel waits for its delay. The scheduler has not advanced yet,
    // so the button is hidden and Escape must leave the token alone.
    window.setOperationSource(state.get(), &scheduler);
    auto quantizing = std::make_shared<ProgressOperation>("Quantizing…", true, now);
    state->setCurrentOperation(quantizing);
    auto* progress = window.findChild<FernoProgressOverlay*>();
    ASSERT_TRUE(progress && progress->isVisible());
    EXPECT_FALSE(progress->cancelButton()->isVisible());
    escape(progress->parentWidget());
    EXPECT_FALSE(quantizing->token().isCancelled());
    state->setCurrentOperation(nullptr);

    window.setOperationSource(state.get(), &scheduler, MainWindow::OperationCancel::atOnce);
    // The first round clicks Cancel and the second presses Escape. Each needs a new operation,
    // because the previous one's token is already cancelled.
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape);
        auto opening = std::make_shared<ProgressOperation>("Opening “big.tif”", true, now);
        state->setCurrentOperation(opening);
        // Looked up again because the source has been set anew since the pointer was last taken.
        progress = window.findChild<FernoProgressOverlay*>();
        ASSERT_TRUE(progress && progress->isVisible());
        ASSERT_TRUE(progress->cancelButton()->isVisible());
        EXPECT_TRUE(progress->cancelButton()->isEnabled());
        if (byEscape)
            escape(progress->parentWidget());
        else
            progress->cancelButton()->click();
        EXPECT_TRUE(opening->token().isCancelled());
        // The token is cancelled at once, but the card's text and button are checked after a tick
        // of the scheduler, which refreshes them.
        scheduler.advance(1.0);
        EXPECT_EQ(progress->detailLeftLabel()->text(), QStringLiteral("Cancelling…"));
        EXPECT_FALSE(progress->cancelButton()->isEnabled());
        state->setCurrentOperation(nullptr);
    }
    // An operation that cannot be stopped offers no Cancel even so.
    auto fixed = std::make_shared<ProgressOperation>("Opening “a.frn”", false, now);
    state->setCurrentOperation(fixed);
    EXPECT_FALSE(progress->cancelButton()->isVisible());
    escape(progress->parentWidget());
    EXPECT_FALSE(fixed->token().isCancelled());
    state->setCurrentOperation(nullptr);
    window.setOperationSource(nullptr, nullptr);
}

// A large still WebP being opened: Escape on the opening card while its
// pixels decode stops the decoding at the decoder's next look (not once the
// last row is in), and nothing opens.
TEST_F(MainWindowTest, EscapeOnTheOpeningCardStopsAStillWebpWhileItDecodes)
{
    doctest::DocumentTestEnvironment env;
    auto state = env.makeDocument();
    MainWindow window;
    showWindow(window);
    window.setOperationSource(state.get(), &env.scheduler, MainWindow::OperationCancel::atOnce);

    RgbaImage picture(1024, 768);
    // A fixed seed gives the same noise on each run, and noise compresses poorly, so the decoder
    // has real work to do. The unsigned product wraps at 32 bits by definition, and the top byte
    // is taken because the low bits of such a generator repeat quickly. The first step gives 7 *
    // 1664525 + 1013904223 = 1025555898, whose top byte is 61.
    std::uint32_t seed = 7;
    for (std::uint8_t& byte : picture.pixels) {
        seed = seed * 1664525u + 1013904223u;
        byte = std::uint8_t(seed >> 24);
    }
    const std::filesystem::path path = env.file("big.webp");
    doctest::writeBytes(path, test::makeWebpLossy(picture, 80));

    // Counts the looks made after the file is read: 0 sends Escape at the first of them, 2 at the
    // third, when decoding has already been allowed to go on twice.
    for (const int escapeAt : {0, 2}) {
        SCOPED_TRACE(escapeAt);
        auto opening = std::make_shared<ProgressOperation>("Opening “big.webp”", true, Date::now());
        state->setCurrentOperation(opening);
        auto* card = window.findChild<FernoProgressOverlay*>();
        ASSERT_TRUE(card && card->isVisible());
        // The opener's own check, as the application hands it to the reader.
        const std::function<bool()> cancelled = opening->isCancelledCheck();
        bool read = false;
        int looks = 0; // the reader's looks once the file's bytes are in
        // Stays -1 until Escape is sent, so the final check for 0 also fails if the reader never
        // reached the chosen look.
        int looksAfterEscape = -1;
        OpeningProgress progress;
        // A fraction of one half or more is taken as the end of reading the bytes. The flag
        // latches, so a later smaller value could not clear it.
        progress.fraction = [&](double f) { read = read || f >= 0.5; };
        progress.cancelled = [&] {
            // Counted before the key is sent, so the look that sends Escape leaves the counter at
            // 0 and any further look would make it 1.
            if (looksAfterEscape >= 0) ++looksAfterEscape;
            // The test of read comes first and short-circuits, so looks made during reading do not
            // advance the count. With escapeAt 2 the values compared are 0, 1 and 2, and the third
            // sends the key. The count keeps rising, so Escape goes out once.
            if (read && looks++ == escapeAt) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(card->parentWidget(), &press);
                looksAfterEscape = 0;
            }
            // Asked after the key was delivered, so the same look that sends Escape already
            // reports the cancellation.
            return cancelled();
        };
        EXPECT_THROW(readFileForOpening(path, {}, progress), OpeningCancelled);
        EXPECT_TRUE(opening->token().isCancelled());
        EXPECT_EQ(looksAfterEscape, 0) << "stopped at the look the Escape came before";
        state->setCurrentOperation(nullptr);
    }
    window.setOperationSource(nullptr, nullptr);
}

TEST_F(MainWindowTest, ProgressCardCoversTheWindowWhileAnOperationRuns)
{
    doctest::DocumentTestEnvironment env;
    auto state = env.makeDocument();
    ManualScheduler& scheduler = env.scheduler;
    MainWindow window;
    showWindow(window);
    window.setOperationSource(state.get(), &scheduler);
    // The overlay exists, hidden, as soon as a source is set. The same pointer serves for the rest
    // of the test until the source is removed.
    auto* progress = window.findChild<FernoProgressOverlay*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());

    // Started long ago, but measured against `now`, which the ticker moves.
    auto operation = std::make_shared<ProgressOperation>("Quantizing…", true, Date {0});
    state->setCurrentOperation(operation);
    ASSERT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->parentWidget()->geometry(), window.rect());
    EXPECT_EQ(progress->titleLabel()->text(), QStringLiteral("Quantizing…"));
    // The operation can be cancelled, yet the button stays hidden, as no time has passed on the
    // operation's own clock.
    EXPECT_FALSE(progress->cancelButton()->isVisible());
    EXPECT_EQ(progress->detailLeftLabel()->text(), QStringLiteral(" "));

    operation->setProgress(0.5);
    // Half done reads 500, so the bar counts in thousandths.
    EXPECT_EQ(progress->progressBar()->value(), 500);

    scheduler.advance(1.0);
    // Confirms that one simulated second is longer than the delay, which the button's appearance
    // below relies on.
    EXPECT_GT(operation->elapsed(), ProgressOperation::cancelButtonDelay);
    ASSERT_TRUE(progress->cancelButton()->isVisible());
    // Compares just the start of the text, leaving the estimated time itself open.
    EXPECT_TRUE(progress->detailLeftLabel()->text().startsWith(QStringLiteral("About ")));
    progress->cancelButton()->click();
    EXPECT_TRUE(operation->token().isCancelled());
    scheduler.advance(1.0);
    EXPECT_EQ(progress->detailLeftLabel()->text(), QStringLiteral("Cancelling…"));
    EXPECT_FALSE(progress->cancelButton()->isEnabled());

    // The card stays above a dialog card opened meanwhile.
    DialogState dialogs;
    window.setDialogs(&dialogs, &scheduler);
    dialogs.showQuantizeDialog.set(true);
    ASSERT_TRUE(window.cardHost()->dialog());
    // The dialog card is created later, and Qt appends a new child at the end of the list, on top.
    // The progress card can only come after it if the window raises it again.
    EXPECT_GT(stackIndex(&window, progress->parentWidget()), stackIndex(&window, window.cardHost()->dialog()));

    state->setCurrentOperation(nullptr);
    EXPECT_FALSE(progress->isVisible());
    // Ticks move the operation's clock, so a value unchanged after three more seconds shows that
    // the ticker has let go of it.
    const Date lastTick = operation->now();
    scheduler.advance(3.0);
    EXPECT_EQ(operation->now(), lastTick); // the ticker stopped

    // No source: nothing shows for the state's next operation.
    window.setOperationSource(nullptr, nullptr);
    state->setCurrentOperation(std::make_shared<ProgressOperation>("Converting to RGBA…", true));
    // Removing the source removes the overlay itself, not just its visibility, so the search finds
    // nothing even though the state has a running operation.
    EXPECT_EQ(window.findChild<FernoProgressOverlay*>(), nullptr);
    // Here dialogs is declared after the window and is destroyed before it, so the window must let
    // go of it first.
    window.setDialogs(nullptr, nullptr);
}
