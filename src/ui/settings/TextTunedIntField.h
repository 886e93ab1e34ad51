#pragma once

#include "kit/TunedIntModel.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace ferno {

class AppSettings;

// The compact integer box of the settings pages: a right-aligned number,
// an optional unit, typed (committed at each keystroke while focused,
// Return confirms) or dragged sideways anywhere on the box (one step per
// 4 points). The value behind the binding follows changes made elsewhere
// while the box is not being typed in.
class TextTunedIntField : public QWidget {
    Q_OBJECT
public:
    TextTunedIntField(std::int64_t lower, std::int64_t upper, QString suffix, std::int64_t step,
        TunedIntModel::Binding value, QWidget* parent = nullptr);

    TunedIntModel& model() { return model_; }
    QLineEdit* lineEdit() const { return edit_; }
    QString text() const;
    // The value changed elsewhere (the owner calls this, or follows the
    // settings with followSettings).
    void valueChangedOutside();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showModelText();
    void pressed(const QPointF& global);
    void moved(const QPointF& global);
    void released();

    TunedIntModel model_;
    QLineEdit* edit_;
    QLabel* suffix_ = nullptr;
    std::optional<QPointF> pressAt_;
    bool dragging_ = false;
    bool syncing_ = false;
};

} // namespace ferno
