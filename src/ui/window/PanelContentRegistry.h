#pragma once

// The built views of one layout's panels: each panel's view is built once
// from the builder the window registered with the engine and reused until
// the engine detaches the panel (every move or float does) or registers it
// again, when the view is let go and built anew on the next ask.

#include "base/Signal.h"
#include "base/Uuid.h"

#include <QPointer>
#include <QWidget>

#include <map>

namespace ferno {

class DockingLayoutEngine;

class PanelContentRegistry {
public:
    explicit PanelContentRegistry(DockingLayoutEngine& engine);
    ~PanelContentRegistry();
    PanelContentRegistry(const PanelContentRegistry&) = delete;
    PanelContentRegistry& operator=(const PanelContentRegistry&) = delete;

    // The panel's view, built on first ask; a panel without a builder (or
    // whose builder made nothing) shows "No content", which is not kept.
    // A kept view stays the registry's: the docking view that shows it
    // parents it but hands it back (unparented) rather than deleting it.
    QWidget* content(const Uuid& panelId);
    bool isCached(const Uuid& panelId) const;

private:
    void drop(const Uuid& panelId);

    DockingLayoutEngine& engine_;
    std::map<Uuid, QPointer<QWidget>> cache_;
    ScopedConnection detached_;
};

} // namespace ferno
