// The palette and colour steps: a locked palette's edits, quantizing and
// the Indexed mode's commands.

#include "sequence/DriverPlayer.h"

namespace ferno::editsequence::detail {

std::optional<Palette> colourTwiceOrNone(std::uint8_t b)
{
    if (b % 3 != 2) return std::nullopt;
    return Palette("Twice", {colours[2], colours[0], colours[1], colours[2]});
}

// A swatch edit of the palette panel on a locked built-in palette (made
// the active one first where another shows): the edit works on an
// editable copy, which the document then holds. The copy and the edit
// are one step, whose undo gives the document back as it was (its
// palette the built-in) and whose redo gives the edited copy; in an
// indexed document the pixels are renumbered in the same step.
void Player::editLockedPalette(const Step& s, const Reading& r)
{
    Editor& e = editor_;
    // Indexed among them: the copy's pixels are repainted or renumbered.
    const std::vector<const char*> met = conditionsMet(s, r);
    PaletteManager& m = e.session->palettes().manager();
    const std::string name = lockedBuiltInName(s.p[0]);
    const auto& list = m.palettes();
    const auto at = std::ranges::find(list, name, &Palette::name);
    if (at == list.end() || !at->isLocked) return;
    const int chosen = int(at - list.begin());
    // At the undo limit a step recorded leaves the position where it
    // was: the steps appended tell.
    if (m.activePaletteIndex() != chosen) {
        const Mark chose = mark();
        if (!guarded([&] {
                m.selectPalette(chosen);
                e.settle();
            }))
            return;
        followedIfAppended(chose);
    }
    const auto shown = m.activePalette();
    if (!shown || !shown->isLocked || shown->colors.empty()) return;
    const int n = int(shown->colors.size());
    const int k = s.p[2] % n;
    const Snapshot before = snapshotOf(art());
    const Artwork& was = art();
    const auto palettesBefore = std::make_pair(was.palettes, was.activePaletteIndex);
    const bool pendingBefore = e.tools().transformTool.isActive() || e.tools().moveTool.isFloating();
    const Mark marked = mark();
    if (!guarded([&] {
            m.selectedColorIndex.set(k);
            switch (s.p[1] % paletteEditNames.size()) {
            case 0:
                m.removeSelectedSwatch();
                break;
            case 1:
                m.addSwatch(colours[s.p[3] % colours.size()]);
                break;
            case 2:
                m.moveSwatch(k, s.p[3] % n);
                break;
            case 3: {
                // As the swatch's edit popover sets the colour and records on closing.
                const PixelColor previous = shown->colors[std::size_t(k)];
                m.setSwatchColor(colours[s.p[3] % colours.size()], k);
                m.recordSwatchEdit(k, previous);
                break;
            }
            case 4:
                m.renameSwatch(k, "Swatch " + std::to_string(s.p[3]));
                break;
            default:
                m.sortActivePalette(PaletteSortOrder(1 + s.p[3] % 6), &art()); // red to value
                break;
            }
            e.settle();
        }))
        return;
    std::int64_t appended = appendedSince(marked);
    // A pending Transform or Move lands first, as a step of its own
    // holding none of the edit: the copy of the palette is the edit's.
    // The steps appended are the last ones before the position (at the
    // undo limit the oldest went, and with them the old positions).
    const std::int64_t firstAppended = index() - appended;
    const bool landedFirst
        = pendingBefore && appended > 0 && firstAppended >= 0 && landedAt(firstAppended, index()) == firstAppended + 1;
    // With no landing step the piece was put back unmoved: the edit's
    // undo gives the document before the lift.
    std::optional<Snapshot> undoneTo = before;
    if (pendingBefore && !landedFirst)
        undoneTo = stateAt(marked.index) ? std::optional<Snapshot>(**stateAt(marked.index)) : std::nullopt;
    if (landedFirst) --appended;
    const bool recordedNothing = appended == 0 || allTakenBack(marked);
    tallied(s, met, !recordedNothing, false, !recordedNothing);
    if (recordedNothing) {
        if (landedFirst) return followed(marked);
        // A pending piece put down where it was lifted records nothing:
        // the document is the one before the lift.
        const auto* lifted = pendingBefore ? stateAt(index()) : nullptr;
        if (pendingBefore && !lifted) return;
        if (const std::string d = differs(snapshotOf(art()), lifted ? **lifted : before); !d.empty())
            fail(6, "the palette edit changed the document without recording a step: " + d);
        return;
    }
    // At the limit pruning may fold the edit's step into the landing
    // just before it: one new entry, the landing's, whose undo takes
    // both back, as the walk at the end holds.
    if (pendingBefore && !landedFirst && appended == 2 && newEntries(marked) == 1 && index() > 0
        && landedAt(index() - 1, index()) == index())
        return followed(marked);
    if (appended != 1)
        return fail(1,
            "the edit of the locked palette made " + std::to_string(appended)
                + " steps: its copy and its renumbering go with it");
    followed(marked);
    if (foldedIntoAnEarlierStep(marked)) return;
    const Snapshot after = snapshotOf(art());
    counted();
    if (!guarded([&] {
            e.session->shell().undo();
            e.settle();
        }))
        return;
    if (landedFirst) {
        // The landed state, before the edit's own step: the palettes as
        // they were; the rest is held by the walk at the end.
        const Artwork& landed = art();
        if (std::make_pair(landed.palettes, landed.activePaletteIndex) != palettesBefore)
            return fail(8, "the landing before the palette edit took the edit's palettes in");
        if (std::int64_t(states_.size()) > index() && !states_[std::size_t(index())])
            states_[std::size_t(index())] = heldState();
    } else if (undoneTo) {
        if (const std::string d = differs(snapshotOf(art()), *undoneTo, Held::acrossUndo); !d.empty())
            return fail(1, "undoing the edit of the locked palette's copy: " + d);
    }
    if (!guarded([&] {
            e.session->shell().redo();
            e.settle();
        }))
        return;
    if (const std::string d = differs(snapshotOf(art()), after, Held::acrossUndo); !d.empty())
        return fail(1, "redoing the edit of the locked palette's copy: " + d);
}

// The colour commands: the Artwork menu's colour cards and colour modes,
// Replace Color, and the colours picked.
void Player::performColourStep(const Step& s, const Reading& r)
{
    Editor& e = editor_;
    EditorSession& session = *e.session;
    ToolManager& t = e.tools();
    const auto& p = s.p;
    switch (s.kind) {
    case Kind::quantize: {
        session.run(command::applyQuantize);
        DialogState& d = session.dialogs();
        d.quantizeMaxColors.set(2 + p[0] % 15);
        d.quantizeAlgorithm.set(quantizeAlgorithms[p[1] % 4]);
        d.quantizeDither.set(quantizeDithers[p[2] % 4]);
        confirmQuantize(session);
        return;
    }
    case Kind::colorModeDithered:
        convertColorMode(session, ColorMode::indexed, colourTwiceOrNone(p[1]), colorModeDithers[p[0] % 3]);
        return;
    case Kind::indexShift: {
        session.run(command::applyIndexShift);
        DialogState& d = session.dialogs();
        LayerEffect effect = d.menuEffectDraft();
        effect.indexShiftAmount = p[0] % 5 - 2;
        d.menuEffectDraft.set(effect);
        d.menuEffectApplyAsRaster.set((p[1] & 1) != 0);
        applyMenuEffect(session);
        return;
    }
    case Kind::colorMode:
        convertColorMode(session, colorModes[p[0] % colorModes.size()], std::nullopt, DitherOption::none);
        return;
    case Kind::replaceColor: {
        ReplaceColorLayerTarget target;
        if (p[3] % 3 == 1) target.kind = ReplaceColorLayerTarget::Kind::allVisible;
        if (p[3] % 3 == 2) target = ReplaceColorLayerTarget::specific(r.layer(p[3] / 3));
        replaceColor(
            session, colours[p[0] % colours.size()], colours[p[1] % colours.size()], tolerances[p[2] % 3], target);
        return;
    }
    case Kind::paletteManagement: {
        PaletteManager& m = session.palettes().manager();
        switch (paletteCommandOf(s)) {
        case 0:
            generatedPalette_ = true;
            session.run(command::generatePaletteFromCanvas);
            return;
        case 1: {
            // The panel's New Palette asks for a name on its card, then
            // Create makes a copy of the active palette's colours.
            session.run(command::requestNewPaletteDialog);
            DialogState& d = session.dialogs();
            if (!d.showNewPaletteDialog()) return;
            d.newPaletteName.set((p[1] & 1) ? std::string("  ") : "Palette " + std::to_string(p[1]));
            if (cardConfirmEnabled(DialogCard::newPalette, d))
                createNewPalette(session);
            else
                dismissCard(DialogCard::newPalette, d);
            return;
        }
        default: {
            // An editable palette clicked in the list first, where the
            // active one is locked and the library holds one.
            const auto& list = m.palettes();
            if (const auto shown = m.activePalette(); shown && shown->isLocked) {
                std::vector<int> editable;
                for (std::size_t i = 0; i < list.size(); ++i)
                    if (!list[i].isLocked) editable.push_back(int(i));
                if (!editable.empty()) m.selectPalette(editable[p[1] % editable.size()]);
                e.settle();
            }
            m.sortActivePalette(allPaletteSortOrders[p[2] % allPaletteSortOrders.size()], &art());
            return;
        }
        }
    }
    case Kind::colourPick:
        switch (p[0] % 4) {
        case 0:
            return e.drag(t.eyedropperTool, r.x(p[1]), r.y(p[2]), r.x(p[1]), r.y(p[2]));
        case 1:
        case 2:
            // As the colour panel's drag sets it: one step at its end.
            t.beginColorDrag();
            if (p[0] % 4 == 1)
                t.setForegroundColor(colours[p[1] % colours.size()]);
            else
                t.setBackgroundColor(colours[p[1] % colours.size()]);
            t.endColorDrag();
            return;
        default:
            return t.swapForegroundBackground();
        }
    default:
        return;
    }
}

} // namespace ferno::editsequence::detail
