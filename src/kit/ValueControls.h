#pragma once

#include <string>

namespace ferno {

// The pixel slider's value for a press or drag at x (in the track area's own
// coordinates) on an area `width` wide. The mapping reaches 0 eight points
// before the track and 1 eight points after it, so the thumb can be pushed
// to either end: x = 0 on 100 gives 8/116.
double pixelSliderValue(double x, double width);

// The slider's default value text: the fraction as a whole percentage
// ("50%"), rounded as C's "%.0f" rounds.
std::string percentText(double fraction);

// A scrubbable value dragged by `translationWidth` points: the start plus the
// translation times the sensitivity (a fraction of the range per point)
// times the range's width, limited to the range. Not rounded.
double scrubbableValue(double start, double translationWidth, double sensitivity, double lower, double upper);

// Whether a drag control reports its start or end: true once on the first
// change of a drag, false once when a drag that changed something ends.
class EditingPhase {
public:
    // Returns true when this change starts the editing.
    bool change() { return !editing_ && (editing_ = true); }
    // Returns true when this end closes an editing that had started.
    bool end() { return editing_ && !(editing_ = false); }
    bool isEditing() const { return editing_; }

private:
    bool editing_ = false;
};

} // namespace ferno
