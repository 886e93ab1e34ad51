#pragma once

#include <QAbstractButton>

namespace ferno {

// The small text button the tool settings rows show for an on/off choice: a
// caption on a rounded fill, accent while on. Its click runs the owner's
// action, which changes the setting; the button only draws the state the
// owner gives it with setOn.
class SettingsBarButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsBarButton(const QString& text, QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on);

    QSize sizeHint() const override;
    // Room for the label's first letters and "…": how narrow an owner that
    // lets the button shrink may make it (at its fixed size policy, the
    // default, it keeps its whole label).
    QSize minimumSizeHint() const override;
    // The label as drawn at the current width: whole, or elided when a row
    // wider than its bar narrowed the button.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = false;
};

} // namespace ferno
