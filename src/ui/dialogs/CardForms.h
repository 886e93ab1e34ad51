#pragma once

// Small pieces the card bodies are built from: labels in the kit's caption
// style, fields bound to dialog-state values, and watches that live as
// long as the widget that holds them.

#include "base/Signal.h"
#include "model/PixelColor.h"

#include <QString>

#include <functional>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace ferno {

QLabel* captionLabel(const QString& text, bool secondary = true, QWidget* parent = nullptr);
// A column of the given spacing with no margins on a new widget.
QWidget* formColumn(int spacing, QVBoxLayout** layout);
// A thin horizontal rule.
QWidget* formDivider();
// Runs the function whenever the signal fires, until the widget goes.
void watchWhileAlive(QWidget* owner, Signal<>& signal, std::function<void()> function);
// A colour typed as six or eight hex digits; reports each valid colour.
QWidget* hexColorField(const QString& label, PixelColor color, std::function<void(PixelColor)> changed);
QString hexText(PixelColor color);

} // namespace ferno
