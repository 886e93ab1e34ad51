#pragma once

// With View ▸ Mirror on, the canvas marks that take presses (effect handles,
// slices, the text tool's frame and buttons) are drawn mirrored with the
// picture, so each stands where canvas input takes its press. Their words
// must still read left to right: each is flipped back in its own place.

#include <functional>

class QPainter;
class QPointF;

namespace ferno {

// Runs body so that what it draws about anchor keeps its offsets from the
// anchor unmirrored, while the anchor itself lands where the painter puts
// it: text centred on the anchor reads left to right where a mirrored
// painter places it. Without mirroring body just runs.
void paintReadableAt(QPainter& painter, const QPointF& anchor, const std::function<void()>& body);

} // namespace ferno
