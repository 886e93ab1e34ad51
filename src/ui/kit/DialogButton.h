#pragma once

#include "kit/PressFlash.h"

#include <QAbstractButton>

namespace ferno {

enum class DialogButtonStyle { primary, secondary, destructive };

// The push button of dialog footers. A click dims it to 0.55 for 0.04 s and
// emits `activated` 0.03 s later; a click while dimmed is ignored, and a
// disabled (or destroyed) button never activates.
class DialogButton : public QAbstractButton {
    Q_OBJECT
public:
    DialogButton(const QString& label, DialogButtonStyle style, Scheduler& scheduler, QWidget* parent = nullptr);

    DialogButtonStyle buttonStyle() const { return style_; }
    bool isFlashing() const { return flash_.isFlashing(); }
    // The opacity the button is drawn with: 0.4 disabled, 0.55 flashing, else 1.
    double drawOpacity() const;
    bool isHovered() const { return hovered_; }

    QSize sizeHint() const override;

signals:
    void activated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    DialogButtonStyle style_;
    PressFlash flash_;
    bool hovered_ = false;
};

} // namespace ferno
