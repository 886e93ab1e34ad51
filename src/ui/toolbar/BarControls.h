#pragma once

// The small pieces of the bars under the canvas: a one-line readout that
// sets its text without a new layout, an icon switch tinted by its state,
// and the 1-point separator.

#include "settings/AppTheme.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

namespace ferno {

// One line of text between left and right padding. A new text only
// repaints: the width grows when a text needs more room and never shrinks
// while the pointer moves (the position and colour readouts keep their
// width). An eliding readout takes the room it is given and cuts the text.
class ReadoutText : public QWidget {
    Q_OBJECT
public:
    ReadoutText(QFont font, ThemeColor AppTheme::*color, int padLeft, int padRight, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setOpacity(double opacity);
    void setAlignment(Qt::Alignment alignment);
    // Cut to the width it is given instead of growing.
    void setEliding(bool eliding);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int neededWidth(const QString& text) const;

    QString text_;
    QFont font_;
    ThemeColor AppTheme::*color_;
    double opacity_ = 1;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    int padLeft_;
    int padRight_;
    bool eliding_ = false;
};

// A borderless button showing one icon, tinted accent while on and primary
// text while off; the help text is its tooltip. Without an action it is a
// plain symbol that takes no clicks.
class BarIconButton : public QWidget {
    Q_OBJECT
public:
    BarIconButton(std::string icon, double side, QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return on_; }
    // Overrides the on / off tint (the mirror symbol is always orange).
    void setFixedTint(QColor color);
    void setHelp(const QString& help);
    std::function<void()> onClick;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::string icon_;
    double side_;
    bool on_ = false;
    QColor fixedTint_;
};

// A vertical line 1 point wide in the separator colour, as tall as its row
// or, with a height, that tall.
QWidget* barSeparator(QWidget* parent, int height = 0);

// The caption font of the bars in the monospaced design.
QFont barMonospacedFont();
QFont barCaptionFont();

} // namespace ferno
