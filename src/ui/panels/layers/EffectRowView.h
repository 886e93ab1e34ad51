#pragma once

#include "base/Geometry.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "kit/MenuModels.h"
#include "model/LayerEffect.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ferno {

class EffectPanelManager;
class LayersController;

// One effect row under an open layer row: a chevron, the effect's eye, its
// kind's icon, its name and the summary of its settings, and a delete
// button while the pointer is over the row or while the effect is open in
// the effect panel. A click opens the panel for the effect, or closes it
// when it shows this effect already; the right click offers "Copy Effect"
// and "Delete Effect". Pressing and moving it by 5 points starts the
// effect's drag; while an effect drag is over it, an accent bar along its
// top shows where the effect would land.
class EffectRowView : public QWidget {
public:
    static constexpr int height = 28;

    EffectRowView(LayersController& controller, const Uuid& documentID, int layerIndex, int effectIndex,
        LayerEffect effect, int indent, QWidget* parent = nullptr);
    ~EffectRowView() override;

    const Uuid& documentID() const { return documentID_; }
    int layerIndex() const { return layerIndex_; }
    int effectIndex() const { return effectIndex_; }
    const LayerEffect& effect() const { return effect_; }
    int indent() const { return indent_; }
    QRectF chevronRect() const;
    QRectF eyeRect() const;
    QRectF deleteRect() const;
    // The summary the row shows, empty when it shows none.
    QString summary() const;
    bool isHovered() const { return hovered_; }
    bool isPresenting() const;
    bool showsDeleteButton() const { return hovered_ || isPresenting(); }
    // The insert line of a layer drag under this, the last sub-row of its layer.
    void setBottomInsertLine(bool shown);
    // Measures the row's frame in its window's root again (the list moved).
    void updateRowFrame();

    // The eye; without it the eye flips the effect's visibility directly.
    std::function<void()> onToggleVisibility;
    // The drag: the view may be gone when it returns.
    std::function<void()> onStartDrag;
    // The right-click menu at the pointer (global coordinates).
    std::function<void(std::vector<StyledMenuRow> rows, QPoint globalPointer)> onContextMenu;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void openEffectSettings();
    void toggleEffectVisibility();
    void presentationChanged();

    LayersController& controller_;
    EffectPanelManager& manager_;
    Uuid documentID_;
    int layerIndex_;
    int effectIndex_;
    LayerEffect effect_;
    int indent_;
    bool bottomInsertLine_ = false;
    bool hovered_ = false;
    bool wasPresenting_ = false;
    Rect rowFrame_ {};
    std::optional<QPointF> pressedAt_;
    std::vector<ScopedConnection> connections_;
};

} // namespace ferno
