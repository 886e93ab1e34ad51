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
    for (auto& [id, widget] : cache_)
        if (widget && !widget->parent()) delete widget.data();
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
    // A view still placed goes with the docking view that holds it; one that
    // nothing holds goes now.
    if (it->second && !it->second->parent()) it->second->deleteLater();
    cache_.erase(it);
}

} // namespace ferno
