#pragma once

#include <QColor>
#include <QToolButton>

#include <functional>
#include <optional>

namespace ferno {

// The timeline toolbar's icon button: an icon from the icon table, a tooltip,
// an accent or greyed tint, a left-click action and an optional right-click
// action. A disabled button ignores left clicks but still takes its right
// click and shows its tooltip, so it stays enabled as a widget and keeps the
// disabled state itself.
class HintButton : public QToolButton {
    Q_OBJECT
public:
    HintButton(QString icon, QString hint, double size, std::function<void()> action, QWidget* parent = nullptr);

    const QString& iconName() const { return icon_; }
    void setIconName(QString icon);
    // Shown verbatim as the tooltip.
    QString hint() const { return toolTip(); }
    void setHint(const QString& hint) { setToolTip(hint); }
    double iconPointSize() const { return size_; }
    void setIconPointSize(double size);

    bool accentWhen() const { return accent_; }
    void setAccentWhen(bool accent);
    bool isHintDisabled() const { return disabled_; }
    void setHintDisabled(bool disabled);
    // Draw the name as one of the editor's own icons even when it is not.
    void setAssetIcon(bool asset);
    bool drawsAsAssetIcon() const;
    // The colour the icon takes when neither disabled nor accented (none:
    // the surrounding text colour).
    void setBaseColor(std::optional<QColor> color);

    void setAction(std::function<void()> action) { action_ = std::move(action); }
    void setRightClickAction(std::function<void()> action) { rightClick_ = std::move(action); }
    bool hasRightClickAction() const { return static_cast<bool>(rightClick_); }

    // The icon's colour as drawn now.
    QColor iconColor() const;
    // The drawn icon's side in points.
    double iconSide() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString icon_;
    double size_;
    std::function<void()> action_;
    std::function<void()> rightClick_;
    bool accent_ = false;
    bool disabled_ = false;
    bool asset_ = false;
    std::optional<QColor> baseColor_;
};

} // namespace ferno
