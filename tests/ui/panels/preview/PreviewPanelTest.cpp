/*
 * Opens preview panels on a small or a large document and checks their demand for canvas pictures,
 * their toolbar, linked panning and their behaviour when memory runs out. PreviewHarness owns the
 * session and the focus that open() builds panels on. Small documents are live: the panel asks the
 * canvas view model for readbacks, and a published composite is taken up once the scheduler has
 * been advanced. At 1000 × 1000 the panel asks for none and waits for its refresh button.
 */
#include "ui/panels/preview/PreviewPanel.h"

#include "../../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"
#include "ui/kit/KitWidgetTestSupport.h"

#include "base/AllocationFaults.h"
#include "canvas/CanvasViewModel.h"
#include "editor/FocusHolder.h"
#include "settings/AppSettings.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// A panel opened here is built on focus, so tests declare the harness before their panels; the
// panels are then destroyed first.
struct PreviewHarness {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<FocusHolder> focus;

    explicit PreviewHarness(int w = 64, int h = 64)
    {
        test::qtApp();
        session = env.makeSession(w, h);
        focus = std::make_unique<FocusHolder>(*env.documents.settings, env.documents.scheduler, env.center());
        focus->setState(session);
    }
    std::unique_ptr<PreviewPanel> open()
    {
        auto panel = std::make_unique<PreviewPanel>(*focus);
        panel->resize(300, 224);
        panel->show();
        return panel;
    }
    CanvasViewModel& canvas() { return session->canvasViewModel(); }
};

TEST(PreviewPanel, LivePreviewsHoldTheirOwnDemand)
{
    PreviewHarness h;
    auto first = h.open();
    auto second = h.open();
    // Demand is counted per visible panel, so the request flag checked below drops once the last
    // one is hidden and returns when it is shown again.
    EXPECT_EQ(h.canvas().previewReadbackDemandCount(), 2);
    EXPECT_FALSE(first->refreshButton()->isVisibleTo(first.get()));
    EXPECT_EQ(first->sizeLabel()->text(), QStringLiteral("64\u00D764"));
    // Closing one keeps the other live.
    first.reset();
    EXPECT_TRUE(h.canvas().previewReadbackRequested);
    second->hide();
    EXPECT_FALSE(h.canvas().previewReadbackRequested);
    second->show();
    EXPECT_TRUE(h.canvas().previewReadbackRequested);
    // A published composite shows after the throttle, not before.
    h.canvas().updateCompositeImage(h.session->document().shownArtwork());
    second->picture();
    h.env.documents.scheduler.advance(0.04);
    EXPECT_EQ(second->picture().size(), QSize(64, 64));
}

TEST(PreviewPanel, ToolbarZoomAndSpeed)
{
    PreviewHarness h;
    auto panel = h.open();
    // Fitted on appearing: 300 x 199 for 64 x 64 gives 2 (3 would crop).
    EXPECT_EQ(panel->model()->zoom(), 2);
    EXPECT_EQ(panel->zoomLabel()->text(), "200%");
    // The steps double and halve: 200% goes to 400%, then two steps out give 200% and 100%.
    panel->zoomInButton()->click();
    EXPECT_EQ(panel->zoomLabel()->text(), "400%");
    panel->zoomOutButton()->click();
    panel->zoomOutButton()->click();
    EXPECT_EQ(panel->zoomLabel()->text(), "100%");
    panel->fitButton()->click();
    EXPECT_EQ(panel->zoomLabel()->text(), "200%");

    QMenu* menu = panel->speedButton()->menu();
    ASSERT_TRUE(menu);
    // Stands in for opening the menu. It is emitted again after the choice below, so that the
    // check marks are read after a refresh and show the new speed.
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 6);
    EXPECT_EQ(menu->actions()[3]->text(), QStringLiteral("1.5\u00D7"));
    EXPECT_TRUE(menu->actions()[2]->isChecked());
    menu->actions()[3]->trigger();
    EXPECT_EQ(h.canvas().playbackSpeed(), 1.5);
    EXPECT_EQ(panel->speedButton()->text(), QStringLiteral("1.5\u00D7"));
    emit menu->aboutToShow();
    EXPECT_TRUE(menu->actions()[3]->isChecked());
    EXPECT_FALSE(menu->actions()[2]->isChecked());
}

TEST(PreviewPanel, LargeCanvasesRefreshByHand)
{
    PreviewHarness h(1000, 1000);
    auto panel = h.open();
    EXPECT_TRUE(panel->refreshButton()->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->refreshButton()->toolTip(), "Refresh preview (canvas too large for live updates)");
    EXPECT_FALSE(h.canvas().previewReadbackRequested);
    // The picture is the one taken on appearing.
    EXPECT_EQ(panel->picture().size(), QSize(1000, 1000));
}

TEST(PreviewPanel, LinkedDragPansTheCanvas)
{
    PreviewHarness h(256, 256);
    auto panel = h.open();
    h.canvas().zoomLevel = 4;
    panel->model()->setZoom(1);
    panel->linkButton()->click();
    EXPECT_TRUE(panel->model()->panLink);
    test::drag(panel->imageArea(), {100, 100}, {{105, 100}, {110, 100}});
    // The drag covers 10 points at preview zoom 1, which is 10 document pixels; at canvas zoom 4
    // that is 40 points. The sign is negative because the canvas moves against the drag.
    EXPECT_EQ(h.canvas().panOffset.width, -40);
}

// A preview whose picture's memory is not there (a limit on address space,
// one document too many) shows no picture and says why; the program and the
// document stay, and the picture comes back once memory is.
TEST(PreviewPanelMemory, APictureWithoutMemoryIsToldAndComesBackWithMemory)
{
    struct Case {
        const char* name;
        int side;
        bool ownComposite; // the floating window's panel, without a view model
        bool failOnOpen; // else a later published composite fails
    };
    for (const Case c : {Case {"docked, live, on opening", 64, false, true},
             Case {"docked, live, a later composite", 64, false, false},
             Case {"docked, refreshed by hand", 1000, false, true},
             Case {"own composite", 64, true, true}}) {
        SCOPED_TRACE(c.name);
        PreviewHarness h(c.side, c.side);
        const auto openPanel = [&] {
            if (!c.ownComposite) return h.open();
            auto panel = std::make_unique<PreviewPanel>(h.session->documentState(), nullptr);
            panel->resize(300, 224);
            panel->show();
            return panel;
        };
        std::unique_ptr<PreviewPanel> panel;
        // Gives the panel a good picture first, so the failure below has to take it away and not
        // merely leave an empty panel empty.
        if (!c.failOnOpen) {
            panel = openPanel();
            h.canvas().updateCompositeImage(h.session->document().shownArtwork());
            h.env.documents.scheduler.advance(0.1);
            ASSERT_FALSE(panel->picture().isNull());
        }
        {
            // The fault lasts for this block. The panel is declared outside it, so the same panel
            // is asked again once memory is back.
            const allocationFaults::Scope noMemory(1024);
            // Reading the picture and grabbing the image area run both the conversion and the
            // painting while allocations fail; neither may let an exception out.
            EXPECT_NO_THROW({
                if (c.failOnOpen)
                    panel = openPanel();
                else
                    h.canvas().updateCompositeImage(h.session->document().shownArtwork());
                h.env.documents.scheduler.advance(0.1);
                panel->picture();
                panel->imageArea()->grab();
            });
            // EXPECT_NO_THROW does not stop the test, so this guards the uses of panel below in
            // case opening threw.
            ASSERT_TRUE(panel);
            EXPECT_TRUE(panel->picture().isNull());
            ASSERT_TRUE(panel->pictureWarning());
            const std::string size = std::to_string(c.side) + " × " + std::to_string(c.side);
            EXPECT_NE(panel->pictureWarning()->find("too large to show"), std::string::npos) << *panel->pictureWarning();
            EXPECT_NE(panel->pictureWarning()->find(size), std::string::npos) << *panel->pictureWarning();
        }
        EXPECT_TRUE(h.session->documentState()->hasDocument());
        EXPECT_EQ(h.session->document().shownArtwork().width, c.side);

        // Three ways back to a picture: a panel with its own composite is told to refresh, the
        // 1000-pixel one needs its button, and a live one takes the next published composite after
        // the scheduler advances. The warning must go along with the failure.
        if (c.ownComposite)
            panel->refreshComposite();
        else if (c.side > 64)
            panel->refreshButton()->click();
        else
            h.canvas().updateCompositeImage(h.session->document().shownArtwork());
        h.env.documents.scheduler.advance(0.1);
        EXPECT_EQ(panel->picture().size(), QSize(c.side, c.side));
        EXPECT_FALSE(panel->pictureWarning());
    }
}

} // namespace
} // namespace ferno
