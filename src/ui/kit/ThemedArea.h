#pragma once

#include "settings/AppTheme.h"

#include <QWidget>

namespace ferno {

// A flat area in one theme colour, read each time it draws.
class ThemedArea : public QWidget {
public:
    ThemedArea(ThemeColor AppTheme::*color, QWidget* parent) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor AppTheme::*color_;
};

// A 1-point line in the separator colour: vertical lines are 1 wide,
// horizontal ones 1 high.
QWidget* makeThemedDivider(Qt::Orientation along, QWidget* parent);

} // namespace ferno
