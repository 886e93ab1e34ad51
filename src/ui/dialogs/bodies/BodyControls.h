#pragma once

// The small painted controls the operation card bodies share: the pill
// buttons of a choice, the aspect lock, the 3 x 3 anchor and edge grids and
// the stroke-location buttons.

#include "model/PixelColor.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>

class QLabel;

namespace ferno {

// A section heading of a card body.
QWidget* bodySection(const QString& label);
// A text in the secondary text colour at a system font size.
QLabel* bodySecondaryText(const QString& text, double pointSize, bool monospaced = false);
// Gives `label` that look: the size, the face and the theme's secondary text colour.
void styleSecondaryText(QLabel* label, double pointSize, bool monospaced = false);

// One choice of a row of pills: accent while selected, a faint fill
// otherwise; an optional colour swatch before the title.
class PillButton : public QAbstractButton {
    Q_OBJECT
public:
    PillButton(const QString& title, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setSwatch(std::optional<PixelColor> color);
    void setPadding(int horizontal, int vertical);
    void setFontSize(double size);
    void setCornerRadius(double radius) { radius_ = radius; }
    // A fixed box instead of the title's size, the title wrapping in it.
    void setFixedBox(QSize box);
    QSize sizeHint() const override;
    // A layout never squeezes the title.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool selected_ = false;
    std::optional<PixelColor> swatch_;
    int padX_ = 9, padY_ = 5;
    double fontSize_ = 10;
    double radius_ = 5;
    std::optional<QSize> box_;
};

// The aspect lock: a link glyph turned 45 degrees on a square, accent while on.
class LinkLockButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LinkLockButton(QWidget* parent = nullptr);
    void setLocked(bool locked);
    bool isLocked() const { return locked_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool locked_ = false;
};

// A 3 x 3 grid of 18-point cells 3 points apart, cell n = 3 x row + column,
// each with a dot towards its own side. The anchor grid has one selected
// cell; the edge grid any set, with an inert centre.
class CellGridView : public QWidget {
    Q_OBJECT
public:
    enum class Kind { anchor, edges };
    explicit CellGridView(Kind kind, QWidget* parent = nullptr);
    void setOn(std::set<int> cells);
    const std::set<int>& on() const { return on_; }
    QRect cellRect(int cell) const;
    QSize sizeHint() const override { return {60, 60}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void cellClicked(int cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Kind kind_;
    std::set<int> on_;
};

// A stroke-location choice: a small drawing of the selection with the
// stroke outside or inside it.
class StrokeLocationButton : public QAbstractButton {
    Q_OBJECT
public:
    StrokeLocationButton(bool outside, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override { return {52, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool outside_;
    bool selected_ = false;
};

} // namespace ferno
