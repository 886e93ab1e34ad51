// The frame and link steps: the timeline's frame menu, its label and
// cycle bands, and its cel grid.

#include "sequence/DriverPlayer.h"

namespace ferno::editsequence::detail {

// Flatten Text gives the active frame a cel of the text and leaves the
// other frames as they were: the text shows there no more.
bool Player::heldFrame(Kind kind, int frame) const
{
    return kind != Kind::flattenTextLayer || frame == art().activeFrameIndex;
}

// The frame and link commands, and the timeline's frame menu, its label
// and cycle bands, and its cel grid.
void Player::performTimelineStep(const Step& s, const Reading& r)
{
    Editor& e = editor_;
    EditorSession& session = *e.session;
    const auto& p = s.p;
    switch (s.kind) {
    case Kind::reverseFrames: {
        std::vector<int> frames;
        for (int f = std::min(r.frame(p[0]), r.frame(p[1])); f <= std::max(r.frame(p[0]), r.frame(p[1])); ++f)
            frames.push_back(f);
        e.timeline->reverseFrames(frames);
        return;
    }
    case Kind::editCycle: {
        const std::vector<Cycle>& cycles = art().cycles;
        const int edit = cycles.empty() ? p[0] % 2 : p[0] % 5;
        if (edit < 2) {
            ferno::addLabel(session, edit == 0 ? CycleKind::tag : CycleKind::cycle);
            return;
        }
        const Cycle band = cycles[p[1] % cycles.size()];
        if (edit == 2) {
            renameCycle(session, band.id, "L" + std::to_string(p[2] % 4));
        } else if (edit == 3) {
            deleteCycle(session, band.id, band.kind == CycleKind::tag);
        } else {
            CycleEditFields fields;
            fields.name = band.name;
            fields.from = 1 + r.frame(p[2]);
            fields.to = 1 + r.frame(p[3]);
            fields.loopMode = band.loopMode;
            applyCycleEditFields(session, band.id, fields);
        }
        return;
    }
    case Kind::celBlock: {
        // A cel clicked and another Shift-clicked in the grid, then the
        // cel menu's command.
        const auto [l0, f0] = gridCel(p[0], r);
        const auto [l1, f1] = gridCel(p[1], r);
        e.timeline->selectTraceCell(l0, f0, ModifierFlags {});
        e.timeline->selectTraceCell(l1, f1, ModifierFlags {ModifierFlags::shift});
        e.settle();
        const auto [lt, ft] = gridCel(p[2], r);
        switch (p[3] % 5) {
        case 0:
            e.timeline->copyCells();
            e.timeline->pasteCells(lt, ft);
            return;
        case 1:
            e.timeline->cutCells();
            e.timeline->pasteCells(lt, ft);
            return;
        case 2:
            e.timeline->clearSelectedCells();
            return;
        default:
            e.timeline->shiftSelectedCells(p[3] % 5 == 3 ? 1 : -1);
            return;
        }
    }
    case Kind::addLabel:
        ferno::addLabel(session);
        return;
    case Kind::frameDuration:
        setFrameDuration(session, {r.frame(p[0])}, 20 + 10 * (p[1] % 50));
        return;
    case Kind::addFrame:
        ferno::addFrame(session, p[0] % (r.frames + 1), 100);
        return;
    case Kind::duplicateFrame:
        ferno::duplicateFrame(session, r.frame(p[0]));
        return;
    case Kind::deleteFrame:
        deleteFrames(session, {r.frame(p[0])});
        return;
    case Kind::moveFrame:
        moveFrames(session, {r.frame(p[0])}, p[1] % (r.frames + 1));
        return;
    case Kind::linkCels:
        if (r.frame(p[1]) != r.frame(p[2])) linkTraces(session, {{r.layer(p[0]), {r.frame(p[1]), r.frame(p[2])}}});
        return;
    case Kind::unlinkCel:
        unlinkTrace(session, r.layer(p[0]), r.frame(p[1]));
        return;
    case Kind::activeCel:
        e.timeline->selectTraceCell(r.layer(p[0]), r.frame(p[1]), ModifierFlags {});
        return;
    default:
        return;
    }
}

} // namespace ferno::editsequence::detail
