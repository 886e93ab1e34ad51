#pragma once

// One tab of a window: the open document it shows and the tab shown beside
// it in a split pane.

#include "base/Uuid.h"

#include <memory>
#include <optional>

namespace ferno {

class DocumentState;

struct DocumentTab {
    Uuid id = Uuid::random();
    // The tab keeps its document alive.
    std::shared_ptr<DocumentState> state;
    // Another tab of the same window shown beside this one.
    std::optional<Uuid> splitTabID;
    // The share of the width given to the first pane.
    double splitDividerPosition = 0.5;
};

} // namespace ferno
