#pragma once

#include "base/Uuid.h"
#include "model/LayerEffect.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferno {

class LayersController;

// One effect sub-row under an open layer row: the effect's eye, its kind's
// icon and its name, indented one step deeper than its layer. Pressing and
// moving it by 5 points starts the effect's drag; while an effect drag is
// over it, an accent bar along its top shows where the effect would land.
class EffectRowView : public QWidget {
public:
    static constexpr int height = 28;

    EffectRowView(LayersController& controller, const Uuid& documentID, int layerIndex, int effectIndex,
        LayerEffect effect, int indent, QWidget* parent = nullptr);

    const Uuid& documentID() const { return documentID_; }
    int layerIndex() const { return layerIndex_; }
    int effectIndex() const { return effectIndex_; }
    const LayerEffect& effect() const { return effect_; }
    int indent() const { return indent_; }
    QRectF eyeRect() const;
    // The insert line of a layer drag under this, the last sub-row of its layer.
    void setBottomInsertLine(bool shown);

    // The eye; without it the eye only shows the effect's visibility.
    std::function<void()> onToggleVisibility;
    // The drag: the view may be gone when it returns.
    std::function<void()> onStartDrag;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    LayersController& controller_;
    Uuid documentID_;
    int layerIndex_;
    int effectIndex_;
    LayerEffect effect_;
    int indent_;
    bool bottomInsertLine_ = false;
    std::optional<QPointF> pressedAt_;
};

} // namespace ferno
