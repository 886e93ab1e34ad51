#include "ui/window/PanelContentRegistry.h"

#include "docking/DockingLayoutEngine.h"

#include <QLabel>

#include <any>

namespace ferno {

PanelContentRegistry::PanelContentRegistry(DockingLayoutEngine& engine)
    : engine_(engine)
    , detached_(engine.panelDetached, engine.panelDetached.connect([this](Uuid id) { drop(id); }))
{
}

PanelContentRegistry::~PanelContentRegistry()
{
    // The built views are the registry's wherever they are shown.
    for (auto& [id, widget] : cache_) delete widget.data();
}

QWidget* PanelContentRegistry::content(const Uuid& panelId)
{
    if (const auto it = cache_.find(panelId); it != cache_.end() && it->second) return it->second;
    QWidget* built = nullptr;
    if (const PanelViewBuilder* builder = engine_.contentBuilder(panelId)) {
        const std::any view = (*builder)();
        if (const auto* widget = std::any_cast<QWidget*>(&view)) built = *widget;
    }
    if (!built) {
        auto* label = new QLabel(QStringLiteral("No content"));
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    cache_[panelId] = built;
    return built;
}

bool PanelContentRegistry::isCached(const Uuid& panelId) const
{
    const auto it = cache_.find(panelId);
    return it != cache_.end() && it->second;
}

void PanelContentRegistry::drop(const Uuid& panelId)
{
    const auto it = cache_.find(panelId);
    if (it == cache_.end()) return;
    // The registry owns the views: a docking view only shows one and never
    // deletes it, so a stale one goes here, placed or not.
    if (it->second) it->second->deleteLater();
    cache_.erase(it);
}

} // namespace ferno
