#pragma once

#ifndef Q_MOC_RUN
#include "base/Signal.h"
#include "model/LayerEffect.h"
#endif

#include <QWidget>

#include <memory>
#include <vector>

class QAbstractButton;

namespace ferno {

class EditorSession;
class FocusHolder;

// The Effects panel: the layer-effect kinds in their groups; a click asks
// the focused document to add that effect to its active layer.
class AdjustmentsPanel : public QWidget {
    Q_OBJECT
public:
    explicit AdjustmentsPanel(FocusHolder& focus, QWidget* parent = nullptr);
    ~AdjustmentsPanel() override;

    // The entry buttons in shown order, with their kinds.
    const std::vector<std::pair<QAbstractButton*, LayerEffectType>>& entries() const { return entries_; }

private:
    FocusHolder& focus_;
    std::vector<std::pair<QAbstractButton*, LayerEffectType>> entries_;
};

} // namespace ferno
