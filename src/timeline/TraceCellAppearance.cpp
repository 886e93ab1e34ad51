/*
 * Maps a cell's flags and state to drawing values by fixed precedence, and picks the frame number
 * out of flash posts. Both functions depend on their arguments alone, so equal inputs give an
 * equal look.
 */
#include "timeline/TraceCellAppearance.h"

#include "base/NotificationCenter.h"
#include "documents/DocumentNotifications.h"

#include <algorithm>

namespace ferno {

TraceCellAppearance traceCellAppearance(const TraceCellInputs& cell, double minorIconSize)
{
    const TraceCellState& s = cell.state;
    const bool highlighted = cell.isActiveLayer || cell.isMultiSelected;
    TraceCellAppearance a;
    a.isActiveCell = cell.isActiveFrame && highlighted;

    // The first match wins, so a selected trace gets 0.12 even on the active frame. The active
    // frame on a layer that is not highlighted gets 0.06, and a cell with none of the flags keeps
    // no background.
    if (cell.isTraceSelected)
        a.backgroundOpacity = 0.12;
    else if (cell.isActiveFrame)
        a.backgroundOpacity = highlighted ? 0.18 : 0.06;
    else if (highlighted)
        a.backgroundOpacity = 0.08;

    // A cel inside a linked run is marked by the run's band instead; any
    // other cel (one of a linked layer too) keeps its own mark.
    if (!s.isLinkedToPrevious && !s.isLinkedToNext) {
        if (a.isActiveCell) {
            // Back to front: a filled halo, a ring and a centre dot. Only the dot tells content
            // from an empty cel, by 0.9 against 0.4.
            a.mark = {
                {18, true, 0, TraceCellTint::accent, 0.15},
                {14, false, 1.5, TraceCellTint::accent, 0.4},
                {8, true, 0, TraceCellTint::accent, s.hasContent ? 0.9 : 0.4},
            };
        } else if (!s.hasContent) {
            a.mark = {{6, false, 1, TraceCellTint::primaryText, 0.15}};
        } else {
            a.mark = {{cell.isTraceSelected ? 10.0 : 8.0, true, 0,
                cell.isActiveFrame ? TraceCellTint::accent : TraceCellTint::primaryText,
                cell.isActiveFrame ? 0.8 : 0.4}};
        }
    }
    // Covers linked cels whose partners are not next to them, which no band would show.
    if (s.isLinkedTrace && !s.isLinkedToPrevious && !s.isLinkedToNext)
        a.linkGlyph = TraceCellGlyph {"link", minorIconSize, TraceCellTint::secondaryText, 0.6};
    // Two points smaller than the minor icons but never below 6: a size of 7 gives 6, not 5.
    if (s.hasEffects)
        a.effectsGlyph = TraceCellGlyph {"f.cursive", std::max(6.0, minorIconSize - 2),
            cell.isActiveFrame ? TraceCellTint::primaryText : TraceCellTint::secondaryText, 0.4};
    if (a.isActiveCell) {
        a.borderWidth = 1.5;
        a.borderTint = TraceCellTint::accent;
        a.borderOpacity = 1;
    }
    return a;
}

std::optional<int> flashedFrame(const Notification& notification)
{
    // The name is tested first because other posts may also carry an integer object.
    if (notification.name != timelineFlashStepNotification) return std::nullopt;
    return notification.info<int>(std::string(infoKey::object));
}

} // namespace ferno
