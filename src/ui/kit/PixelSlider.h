#pragma once

#include "kit/DragTracker.h"
#include "kit/ValueControls.h"
#include "settings/AppTheme.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace ferno {

// A horizontal slider for a fraction 0...1: an optional caption, a thin
// track with its filled part and a small thumb, and an optional value text
// ("50%" by default). A press already sets the value.
class PixelSlider : public QWidget {
    Q_OBJECT
public:
    PixelSlider(double value, ThemeColor trackColor, std::optional<QString> label = std::nullopt, bool showValue = true,
        QWidget* parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);
    void setValueFormatter(std::function<QString(double)> formatter);
    QString valueText() const;
    bool isEditing() const { return phase_.isEditing(); }
    // The track area in widget coordinates.
    QRect trackArea() const;

    QSize sizeHint() const override;

    // The caption's column: as wide as the caption, at least 64 points and at
    // least `width` (so the tracks of a column of sliders line up).
    int fullLabelWidth() const;
    void setLabelColumn(int width);
    // What the caption gets at the current width, and its text there.
    int labelWidth() const;
    QString shownLabel() const;
    // The value text's box: as wide as the widest value text in the value font.
    int valueWidth() const;

signals:
    // Written on every change of a drag, also when it did not move.
    void valueChanged(double value);
    void editingChanged(bool editing);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void dragTo(double x);

    double value_;
    ThemeColor trackColor_;
    std::optional<QString> label_;
    bool showValue_;
    std::function<QString(double)> formatter_;
    EditingPhase phase_;
    bool pressed_ = false;
    int labelColumn_ = 0;
};

// A caption and a value text that change a value when dragged sideways
// across them, within a range, at a fraction of the range per point.
class ScrubbableValue : public QWidget {
    Q_OBJECT
public:
    ScrubbableValue(double value, double lower, double upper, double sensitivity, const QString& label,
        std::function<QString(double)> formatter, QWidget* parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);
    bool isDragging() const { return phase_.isEditing(); }
    QSize sizeHint() const override;

signals:
    void valueChanged(double value);
    void editingChanged(bool editing);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double value_;
    double lower_, upper_, sensitivity_;
    QString label_;
    std::function<QString(double)> formatter_;
    EditingPhase phase_;
    DragTracker drag_ {1};
    double startValue_ = 0;
};

} // namespace ferno
