#pragma once

#include "panels/effects/CurveEditorModel.h"
#include "ui/panels/effects/EffectSettingsBody.h"

#include <QWidget>

class QLabel;

namespace ferno {

// The colour curves editor: the M/R/G/B channel buttons, the 220-point
// drawing area (press to add or pick, drag to move, double-click to
// remove), the In/Out readout with the point count, and "Reset".
class CurveEditorView : public QWidget {
    Q_OBJECT
public:
    explicit CurveEditorView(EffectBodyBinding effect, QWidget* parent = nullptr);

    CurveEditorModel& model() { return model_; }
    QWidget* drawingArea() const { return area_; }
    QWidget* channelButton(CurveChannel channel) const;
    QLabel* inValue() const { return in_; }
    QLabel* outValue() const { return out_; }
    QLabel* pointCount() const { return count_; }
    void refresh();

    // The drawing area's pointer handling (view coordinates of the area).
    void pressAt(QPointF at);
    void dragTo(QPointF at);
    void release();
    void doubleClickAt(QPointF at);
    void selectChannel(CurveChannel channel);
    void reset();

private:
    void store(const std::function<bool(LayerEffect&)>& change);

    EffectBodyBinding effect_;
    CurveEditorModel model_;
    QWidget* area_ = nullptr;
    std::vector<QWidget*> buttons_;
    QLabel* in_ = nullptr;
    QLabel* out_ = nullptr;
    QLabel* count_ = nullptr;
};

} // namespace ferno
