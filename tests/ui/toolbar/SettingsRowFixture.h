#pragma once

// A tool manager over test settings, for the tool settings row tests.

#include "support/QtTestApp.h"
#include "support/tools/ToolHarness.h"

#include "base/ManualScheduler.h"
#include "tools/ToolManager.h"

namespace ferno::testing {

struct RowFixture {
    ToolHarness h;
    ManualScheduler scheduler;
    ToolManager tools {ToolManager::Services {&h.settings()}};
    RowFixture() { test::qtApp(); }
};

} // namespace ferno::testing
