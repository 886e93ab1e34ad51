/*
 * Records one undo step whose two directions come from a single generator, so that undo and redo
 * cannot drift apart.
 */
#include "commands/StructureStep.h"

#include "commands/LayerCommandSupport.h"

namespace ferno {

void recordStructureStep(const CommandFrame& frame, const CommandStep& step, StructureSnapshot before, int activeBefore,
    StructureSnapshot after, int activeAfter, std::function<void(EditorSession&, Artwork&, bool redo)> settle)
{
    // Undo expects `after` in the document and applies `before`; redo does the reverse. On a
    // mismatch it returns before settling, writing or announcing anything.
    const auto swap = [before, after, settle](bool redo, int active) {
        return [before, after, settle, redo, active](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            if (!(redo ? before : after).matches(a)) return;
            (redo ? after : before).applyTo(a);
            if (settle) settle(s, a, redo);
            f.write(a);
            f.setActiveLayerIndex(active);
            announceLayers(f);
        };
    };
    frame.record(step, swap(false, activeBefore), swap(true, activeAfter));
}

} // namespace ferno
