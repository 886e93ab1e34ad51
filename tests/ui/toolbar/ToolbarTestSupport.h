/*
 * Gives a test a shown ToolOptionsBar over an 8 by 8 session and the means to click in it. The bar
 * learns of the session through the focus holder, and the holder runs on the environment's
 * settings and scheduler, so deferred work waits until the test advances that scheduler. settle()
 * does this, and choose() ends with it so that a menu pick has taken effect when it returns.
 */
#pragma once

// A tool options bar over one open document of a test editor, following
// the test's focus holder.

#include "../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/kit/MenuViews.h"
#include "ui/kit/StyledDropdown.h"

#include "editor/FocusHolder.h"
#include "tools/ToolManager.h"
#include "ui/toolbar/ToolOptionsBar.h"
#include "ui/toolbar/ToolOptionsRowRegistry.h"

#include <gtest/gtest.h>

#include <memory>

namespace ferno::toolbartest {

struct BarHarness {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<FocusHolder> focus;
    std::unique_ptr<ToolOptionsBar> bar;

    explicit BarHarness(const ToolOptionsRowRegistry& rows)
    {
        test::qtApp();
        session = env.makeSession(8, 8);
        focus = std::make_unique<FocusHolder>(*env.documents.settings, env.documents.scheduler, env.center());
        // Set before the bar is built, so the bar starts with a session in focus.
        focus->setState(session);
        bar = std::make_unique<ToolOptionsBar>(*focus, rows, *env.documents.settings);
        bar->resize(900, bar->height());
        bar->show();
    }
    ~BarHarness()
    {
        // The bar holds a reference to the focus holder, so it must go first; env, declared above
        // both, outlives them.
        bar.reset();
        focus.reset();
    }
    ToolManager& tools() { return session->toolManager(); }
    // Runs the posted work (popovers open and close on the next turn).
    void settle()
    {
        // Work run in one round may post more, so one pass could leave some waiting; three rounds
        // move the clock 1.5 s in all.
        for (int i = 0; i < 3; ++i) {
            env.documents.scheduler.advance(0.5);
            env.documents.scheduler.runPending();
        }
    }
    // Opens the dropdown's menu and clicks its row.
    void choose(StyledDropdown* dropdown, int row)
    {
        test::sendMouse(dropdown, QEvent::MouseButtonPress, {5, 5});
        test::sendMouse(dropdown, QEvent::MouseButtonRelease, {5, 5});
        ASSERT_TRUE(dropdown->presenter().isOpen());
        auto* menu = static_cast<MenuView*>(dropdown->presenter().pane()->content());
        // At least 120 wide, so that the row's rectangle has an inside to click.
        menu->resize(menu->sizeHint().expandedTo(QSize(120, 0)));
        const QPointF at = menu->rowRect(row).center();
        test::sendMouse(menu, QEvent::MouseButtonPress, at);
        test::sendMouse(menu, QEvent::MouseButtonRelease, at);
        settle();
    }
};

} // namespace ferno::toolbartest
