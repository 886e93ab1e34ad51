#pragma once

// The colour curves editor's logic: four tone curves (master, red, green,
// blue) of control points joined by straight lines, edited by pressing into
// a 220-point square (a press near a point picks it, elsewhere adds one),
// dragging, double-clicking an interior point away and resetting a channel.

#include "base/Geometry.h"
#include "model/LayerEffect.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace ferno {

enum class CurveChannel { master, red, green, blue };
inline constexpr std::array<CurveChannel, 4> curveChannels {
    CurveChannel::master, CurveChannel::red, CurveChannel::green, CurveChannel::blue};
std::string_view curveChannelLabel(CurveChannel channel); // "M", "R", "G", "B"

inline constexpr double curveGridSize = 220;
inline constexpr double curvePickDistance = 0.08;
inline constexpr double curveNeighbourGap = 0.001;

// Stable by x; points of equal x keep their order.
void sortCurvePointsByX(std::vector<CurvePoint>& points);

class CurveEditorModel {
public:
    CurveChannel channel = CurveChannel::master;
    std::optional<std::size_t> dragIndex;
    std::optional<Point> hoverPoint; // view coordinates, while a drag runs
    std::optional<CurvePoint> lastEditedPoint;

    // The selected channel's list as the editor edits it: the identity when
    // absent; a list from a file sorted (stably) and clamped into 0...1.
    std::vector<CurvePoint> currentPoints(const LayerEffect& effect) const;
    // The list drawn: the stored one sorted, fewer than two points the identity.
    std::array<std::uint8_t, 256> curveTable(const LayerEffect& effect) const;

    // A press or a drag step at the view point; true when the effect changed.
    bool dragChanged(LayerEffect& effect, Point at);
    void dragEnded();
    // An interior point only; endpoints and two-point lists stay.
    bool removePoint(LayerEffect& effect, std::size_t index) const;
    void resetCurve(LayerEffect& effect) const;
    // What the readout shows: the pointer during a drag, else the last edit.
    std::optional<CurvePoint> displayPoint() const;

private:
    bool handleDrag(LayerEffect& effect, double nx, double ny);
    void store(LayerEffect& effect, std::vector<CurvePoint> points) const;
};

} // namespace ferno
