/*
 * Clicks one button of the adjustments panel twice and checks that both clicks send an
 * addLayerEffect command carrying that button's effect type. The panel finds its session through
 * the FocusHolder, and a receiver on the environment's routes collects the types.
 */
#include "ui/panels/effects/AdjustmentsPanel.h"

#include "../../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"

#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "editor/FocusHolder.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace ferno {
namespace {

TEST(AdjustmentsPanel, EachClickAsksForOneEffectOfItsKind)
{
    test::qtApp();
    editortest::EditorTestEnvironment env;
    std::vector<LayerEffectType> asked;
    env.routes.receive(command::addLayerEffect, [&](EditorSession&, const Notification& n) {
        if (const auto type = n.info<LayerEffectType>(std::string(infoKey::object))) asked.push_back(*type);
    });
    auto session = env.makeSession(8, 8);
    FocusHolder focus(*env.documents.settings, env.documents.scheduler, env.center());
    focus.setState(session);
    AdjustmentsPanel panel(focus);
    // Stops the test before entry 6 is read if the list is shorter; the index below depends on the
    // panel's order.
    ASSERT_EQ(panel.entries().size(), 8u);
    const auto& [button, type] = panel.entries()[6];
    EXPECT_EQ(type, LayerEffectType::blur);
    button->click();
    button->click();
    EXPECT_EQ(asked, (std::vector {LayerEffectType::blur, LayerEffectType::blur}));
}

} // namespace
} // namespace ferno
