#include "support/FakeShell.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::test;

TEST(FocusTrackerTest, FollowsTheActiveDocumentWindowAndItsPane)
{
    FocusTracker focus;
    FakeDocument a, b, split;
    int changes = 0;
    focus.changed.connect([&] { ++changes; });
    focus.addWindow(1);
    focus.addWindow(2);
    focus.setFocusedDocument(1, &a);
    focus.setFocusedDocument(2, &b);
    EXPECT_EQ(focus.focusedDocument(), nullptr);
    EXPECT_EQ(changes, 0); // nothing active yet

    focus.activateWindow(2);
    EXPECT_EQ(focus.focusedDocumentId(), b.id());
    focus.setFocusedDocument(2, &split); // the other half of a split got the focus
    EXPECT_EQ(focus.focusedDocument(), &split);
    focus.setFocusedDocument(1, &b); // an inactive window: no change of focus
    EXPECT_EQ(changes, 2);

    focus.activateOtherWindow();
    EXPECT_EQ(focus.focusedDocument(), nullptr);
    focus.activateWindow(1);
    focus.removeWindow(1);
    EXPECT_EQ(focus.activeWindow(), std::nullopt);
    EXPECT_EQ(focus.windows(), std::vector<WindowId>{2});
    focus.activateWindow(7); // unknown windows are ignored
    EXPECT_EQ(focus.activeWindow(), std::nullopt);
}
