// Every step kind dispatched to its family; the tools on the canvas and
// the Artwork menu's commands played here.

#include "sequence/DriverPlayer.h"

namespace ferno::editsequence::detail {

// The tile clicked in the tileset panel (which shows the active
// tilemap layer's tileset, or the one its layer list was last set to),
// the sidebar's Tilemap Mode turned on, and the flips by their commands.
void Player::pickStamp(const Step& s)
{
    ToolManager& t = editor_.tools();
    // The step's bytes are decoded once here, and tileStamp in perform decodes the same step
    // again, so the tile picked and the tool that draws it come from one choice.
    const StampChoice c = stampChoice(s);
    const Artwork& a = art();
    // The panel needs a tilemap layer to show. When the tools give it none, the first tilemap
    // layer in the list is taken. A document without one leaves the setting alone, and the tile
    // click below is then skipped if no tileset is shown.
    if (!tilesetPanel::activeTilemapLayer(a, t))
        for (const ArtworkLayer& layer : a.layers)
            if (layer.isTilemap) {
                t.activeTilemapLayerID.set(layer.id);
                break;
            }
    // One pick in eight is made from another tilemap layer's tileset, chosen
    // in the panel's layer list while the active layer stays as it was.
    if (c.listed == 7) {
        const int active = t.activeLayerIndex();
        // The first tilemap layer that is neither the active layer nor the one the panel already
        // shows is taken. With no such layer the panel stays where it was and the pick is an
        // ordinary one.
        for (std::size_t i = 0; i < a.layers.size(); ++i)
            if (a.layers[i].isTilemap && int(i) != active && a.layers[i].id != t.activeTilemapLayerID()) {
                t.activeTilemapLayerID.set(a.layers[i].id);
                break;
            }
    }
    if (const Tileset* shown = tilesetPanel::activeTileset(a, t)) {
        // The click takes a tile from the list of visible ones, counted round it: with listed at 7
        // and three visible tiles, 7 % 3 picks the second. An empty list has to be caught first,
        // because the remainder by its size would divide by zero.
        const std::vector<std::int64_t> listed = tilesetPanel::visibleTileIndices(*shown, std::nullopt);
        tilesetPanel::GridState grid;
        if (!listed.empty())
            tilesetPanel::click(grid, t, shown, listed[std::size_t(c.listed) % listed.size()], false, false);
    }
    // The mode and the flips are applied even when no tile was clicked, so a step can also stamp
    // with whatever tile was chosen earlier.
    t.tilemapStampMode.set(true);
    if (c.flipX) editor_.session->perform(AppCommand::stampFlipX);
    if (c.flipY) editor_.session->perform(AppCommand::stampFlipY);
    if (c.turn) editor_.session->perform(AppCommand::stampFlipD);
    editor_.settle();
}

// The window's event loop runs what a command posted (the timeline's
// selection following the active cel) before the next input arrives.
void Player::performSettled(const Step& s, const Reading& r)
{
    // The canvas cases in perform return without settling, so a caller that reads the document or
    // sends more input afterwards should come through here.
    perform(s, r);
    editor_.settle();
}

// A step played: the tools on the canvas, the Transform and Move over a
// selection and the Artwork menu's canvas commands here, every other kind
// by its family.
void Player::perform(const Step& s, const Reading& r)
{
    Editor& e = editor_;
    EditorSession& session = *e.session;
    ToolManager& t = e.tools();
    const auto& p = s.p;
    // Turns a byte into a small signed offset from -3 to 3: 0 gives -3, 3 gives 0 and 255 gives 0
    // again. A drag built from it may therefore end where it began.
    const auto by = [&](std::uint8_t v) { return v % 7 - 3; };
    // The point where a drag over the selection starts: a selection at left 2, 5 wide, gives x =
    // 4. With no selection it is the middle of the canvas, so the callers always have a point to
    // press.
    const auto selectionCentre = [&]() -> std::pair<int, int> {
        if (const auto& sel = art().selection)
            return {int(sel->left() + sel->integerWidth() / 2), int(sel->top() + sel->integerHeight() / 2)};
        return {r.w / 2, r.h / 2};
    };
    const auto transform = [&] {
        // The command goes first and the centre is read after it, so the press point follows the
        // document as the command left it. If the tool did not become active, the drag is still
        // sent from the centre at plain zoom. Otherwise the press point comes from
        // pressInsideTransform and the drag is made at transformZoom.
        e.center.post(std::string(command::activateTransformTool));
        const auto [x, y] = selectionCentre();
        if (!t.transformTool.isActive()) return e.drag(t.transformTool, x, y, x + by(p[0]), y + by(p[1]));
        const auto [px, py] = pressInsideTransform(x, y);
        e.dragZoomed(t.transformTool, px, py, px + by(p[0]), py + by(p[1]), transformZoom);
    };
    // There is no default label, so a compiler's switch warning can point out a kind added to the
    // enum but not handled here.
    switch (s.kind) {
    // In most of the drag cases the first two bytes give the point pressed and the last two the
    // point released.
    case Kind::pencil:
        return e.drag(t.pencilTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
    case Kind::eraser:
        return e.drag(t.eraserTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
    case Kind::fillTool:
        // Pressed and released on the same point, which makes the drag a click; the magic wand
        // does the same.
        return e.drag(t.fillTool, r.x(p[0]), r.y(p[1]), r.x(p[0]), r.y(p[1]));
    case Kind::line:
        return e.drag(t.lineTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
    case Kind::selectRectangle:
        return e.drag(t.rectangleSelectTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
    case Kind::brush:
        return e.drag(t.brushTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
    case Kind::gradient:
        return e.drag(t.gradientTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
    case Kind::strokeWithSettings: {
        // The pencil's or the brush's settings row set for one stroke:
        // a size, pixel-perfect, an ink (ramp shading over the first
        // swatches), then back as they were.
        const int size = t.brushSize(), pencilSize = t.pixelSize();
        const bool perfect = t.pixelPerfectMode();
        const InkType ink = t.inkType(), logic = t.paintLogic();
        const std::vector<int> ramp = t.rampIndices();
        // One byte carries all the settings: bit 0 the tool, bit 1 pixel-perfect, the bits from 2
        // up the size from 1 to 3, and bits 4 and 5 the ink. For 27 that is the brush,
        // pixel-perfect on, size 1 + 6 % 3 = 1 and strokeInks[1]. Size and ink share bits, so they
        // do not vary independently.
        t.brushSize.set(1 + (p[3] >> 2) % 3);
        t.pixelSize.set(1 + (p[3] >> 2) % 3);
        t.pixelPerfectMode.set((p[3] & 2) != 0);
        t.inkType.set(strokeInks[(p[3] >> 4) % 4]);
        t.paintLogic.set(strokeInks[(p[3] >> 4) % 4]);
        if (strokeInks[(p[3] >> 4) % 4] == InkType::rampShading) t.rampIndices.set({0, 1, 2, 3});
        // Puts the settings back from its destructor, so they return however the case is left,
        // including by an exception from the drag. Later steps then start from the settings they
        // would have had without this one.
        struct Restore {
            ToolManager& t;
            int size, pencilSize;
            bool perfect;
            InkType ink, logic;
            std::vector<int> ramp;
            ~Restore()
            {
                t.brushSize.set(size);
                t.pixelSize.set(pencilSize);
                t.pixelPerfectMode.set(perfect);
                t.inkType.set(ink);
                t.paintLogic.set(logic);
                t.rampIndices.set(ramp);
            }
        } restore {t, size, pencilSize, perfect, ink, logic, ramp};
        // The casts give both branches the type Tool&; the conditional operator does not find a
        // shared base class by itself.
        Tool& tool = (p[3] & 1) ? static_cast<Tool&>(t.brushTool) : static_cast<Tool&>(t.pencilTool);
        // The last byte is spent on the settings, so the end row is taken from half the start
        // row's byte. The drag finishes before restore is destroyed, so the whole stroke sees the
        // changed settings.
        return e.drag(tool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[1] / 2));
    }
    case Kind::sliceTool:
        return e.drag(t.sliceTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
    case Kind::swatchTool:
        // An odd last byte drags along one row from the first column to the second; an even one is
        // a click.
        if (p[3] & 1) return e.drag(t.swatchTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[1]));
        return e.drag(t.swatchTool, r.x(p[0]), r.y(p[1]), r.x(p[0]), r.y(p[1]));
    case Kind::rectangleShape:
        return e.drag(t.rectangleTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
    case Kind::ellipseShape:
        return e.drag(t.ellipseTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
    case Kind::selectEllipse:
        return e.drag(t.ellipticalSelectTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
    case Kind::selectLasso:
        return e.drag(t.lassoSelectTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
    case Kind::magicWand:
        return e.drag(t.magicWandTool, r.x(p[0]), r.y(p[1]), r.x(p[0]), r.y(p[1]));
    case Kind::tileStamp:
        // This case only makes the stroke; the tile, Tilemap Mode and the flips are set by
        // pickStamp, which has to run before it.
        switch (stampChoice(s).tool) {
        case 0:
            return e.drag(t.pencilTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), stampEndY(s, r));
        case 1:
            return e.drag(t.brushTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), stampEndY(s, r));
        case 2:
            return e.drag(t.eraserTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), stampEndY(s, r));
        default:
            return e.drag(t.fillTool, r.x(p[0]), r.y(p[1]), r.x(p[0]), r.y(p[1]));
        }
    case Kind::moveSelectedPixels: {
        const auto [x, y] = selectionCentre();
        e.drag(t.moveTool, x, y, x + by(p[0]), y + by(p[1]));
        return e.switchTool();
    }
    case Kind::transformApplied:
        transform();
        return e.switchTool();
    case Kind::transformCancelled:
        transform();
        // The cancel must come before the tool switch, because taking up another tool lands a
        // pending Transform. transformLeftPending makes no switch at all, so the next step meets
        // the Transform still open.
        e.center.post(std::string(command::cancelTransformIfActive));
        return e.switchTool();
    case Kind::transformLeftPending:
        return transform();
    case Kind::transformEdgeDragged:
        return dragTransformEdge(s);
    case Kind::transformTurned:
        return turnTransform(s);
    case Kind::canvasSize:
        // Widths run from 8 to 40 and heights from 8 to 24; a first byte of 40 gives 8 + 40 % 33 =
        // 15.
        resizeCanvas(session, 8 + p[0] % 33, 8 + p[1] % 17, anchors[p[2] % 9]);
        return;
    case Kind::canvasGrownAndShrunkBack:
        // Each side grows by 1 to 5 pixels. The way back uses the same anchor and relies on r
        // still holding the size from before the growth. It is tried only if the growth was made.
        if (resizeCanvas(session, r.w + 1 + p[0] % 5, r.h + 1 + p[1] % 5, anchors[p[2] % 9]))
            resizeCanvas(session, r.w, r.h, anchors[p[2] % 9]);
        return;
    case Kind::crop:
        return selection::cropToSelection(session);
    // The turns and mirrors by their menu commands' route, which refuses
    // a step without memory for it.
    case Kind::turn:
        session.run(command::rotateArtwork, {{"angle", angles[p[0] % 3]}});
        return;
    case Kind::fourQuarterTurns:
        for (int i = 0; i < 4; ++i) session.run(command::rotateArtwork, {{"angle", 90}});
        return;
    case Kind::mirror:
        session.run(command::flipArtwork, {{"axis", std::string((p[0] & 1) ? "horizontal" : "vertical")}});
        return;
    case Kind::twoMirrors:
        // The byte does not change between the two runs, so both mirror along the same axis and
        // the second undoes the first.
        for (int i = 0; i < 2; ++i)
            session.run(command::flipArtwork, {{"axis", std::string((p[0] & 1) ? "horizontal" : "vertical")}});
        return;
    case Kind::align:
        // Unlike the stroke settings, this one is not put back and stays for later steps.
        t.moveWeightedCenter.set((p[1] & 1) != 0);
        alignActiveLayer(session, AlignDirection(p[0] % 6));
        return;
    case Kind::alignLinkedCel: {
        // A cel of a link chosen in the timeline and aligned: linked
        // cels then sit at places of their own, sharing one picture.
        const int layer = r.layer(p[0]);
        // The index from r is checked against the list before it is used to read a layer.
        if (layer >= int(art().layers.size())) return;
        const Uuid id = art().layers[std::size_t(layer)].id;
        std::vector<int> linked;
        for (int f = 0; f < int(art().frames.size()); ++f)
            if (const Trace* cel = art().frames[std::size_t(f)].trace(id); cel && cel->traceContentID)
                linked.push_back(f);
        // No linked cel means nothing to align, and the remainder by the list's size below needs
        // at least one entry. With frames 1, 4 and 6 linked, a byte of 5 picks 5 % 3 = 2, frame 6.
        if (linked.empty()) return;
        e.timeline->selectTraceCell(layer, linked[p[1] % linked.size()], ModifierFlags {});
        t.moveWeightedCenter.set(false);
        alignActiveLayer(session, AlignDirection(p[2] % 6));
        return;
    }
    case Kind::symmetry: {
        // Starts from the present state so that fields not set here keep their values.
        SymmetryState state = t.symmetryState();
        state.mode = SymmetryMode {symmetryModes[p[0] % 4]};
        state.enabled = p[0] % 4 != 0;
        // Two bits of the last byte move each axis by half a pixel on its own: 2 leaves x whole
        // and adds 0.5 to y.
        state.axisX = r.x(p[1]) + 0.5 * (p[3] & 1);
        state.axisY = r.y(p[2]) + 0.5 * ((p[3] >> 1) & 1);
        t.symmetryState.set(state);
        return;
    }
    case Kind::typeText:
        return e.typeText(r.x(p[0]), r.y(p[1]), typedText(p));
    case Kind::canvasScale: {
        // The Artwork menu's Canvas Scale card, its sizes typed, confirmed.
        session.run(command::showCanvasScaleDialog);
        DialogState& d = session.dialogs();
        // The lock is released before the sizes are typed, as the two sides come from separate
        // bytes and need not keep the canvas's proportions.
        d.scaleSizeLockAspect.set(false);
        d.scaleSizeTargetWidth.set(scaledSide(p[0], 47));
        d.scaleSizeTargetHeight.set(scaledSide(p[1], 31));
        d.scaleSizeAlgorithm.set(scalings[p[2] % scalings.size()]);
        confirmCanvasScale(session);
        return;
    }
    case Kind::editSlice: {
        const SliceEdit edit = sliceEditOf(s, r);
        // Adding is settled first because the other edits need an existing slice to index.
        if (edit == SliceEdit::add) {
            sliceEdit::addSlice(session);
            return;
        }
        // A copy, not a reference, so its id and bounds stay usable while the edit changes the
        // document's list.
        const Slice slice = art().slices[std::size_t(sliceOf(s, r))];
        switch (edit) {
        case SliceEdit::rename:
            sliceEdit::renameSlice(session, slice.id, sliceName(s));
            return;
        case SliceEdit::recolour:
            sliceEdit::cycleColor(session, slice.id);
            return;
        case SliceEdit::reshape: {
            // The whole list is copied, one entry's bounds are changed, and the list is handed
            // back as a single named edit.
            SliceList slices = art().slices;
            slices.mutableItems()[std::size_t(sliceOf(s, r))].bounds = reshaped(slice.bounds, s);
            updateSlices(session, std::move(slices), "Edit Slice");
            return;
        }
        default:
            sliceEdit::deleteSlice(session, slice.id);
            return;
        }
    }
    case Kind::lockLayer:
    case Kind::soloLayer:
    case Kind::isolateLayer:
    case Kind::layerMask:
    case Kind::mergeVisible:
    case Kind::mergeSelectedRange:
    case Kind::flattenTextLayer:
    case Kind::flattenGroup:
    case Kind::convertToNormal:
    case Kind::autoLink:
    case Kind::groupSelectedRows:
    case Kind::addLayerAbove:
    case Kind::addLayerBelow:
    case Kind::duplicateLayer:
    case Kind::deleteLayer:
    case Kind::moveLayer:
    case Kind::group:
    case Kind::removeFromGroup:
    case Kind::hideLayer:
    case Kind::layerOpacity:
    case Kind::mergeDown:
    case Kind::flatten:
    case Kind::opacityDragged:
    case Kind::blendMode:
    case Kind::convertToReference:
    case Kind::addTilemapLayer:
    case Kind::convertToTilemap:
        return performLayerStep(s, r);
    case Kind::reverseFrames:
    case Kind::editCycle:
    case Kind::celBlock:
    case Kind::addLabel:
    case Kind::frameDuration:
    case Kind::addFrame:
    case Kind::duplicateFrame:
    case Kind::deleteFrame:
    case Kind::moveFrame:
    case Kind::linkCels:
    case Kind::unlinkCel:
    case Kind::activeCel:
        return performTimelineStep(s, r);
    case Kind::inverseSelection:
    case Kind::selectWithMode:
    case Kind::polygonSelect:
    case Kind::pencilSelect:
    case Kind::modifySelection:
    case Kind::strokeSelection:
    case Kind::invertColors:
    case Kind::trim:
    case Kind::copyMergedPasted:
    case Kind::deleteSelection:
    case Kind::fillSelection:
    case Kind::cut:
    case Kind::copy:
    case Kind::paste:
    case Kind::pasteInPlace:
    case Kind::selectAll:
    case Kind::deselect:
        return performSelectionStep(s, r);
    case Kind::quantize:
    case Kind::colorModeDithered:
    case Kind::indexShift:
    case Kind::colorMode:
    case Kind::replaceColor:
    case Kind::colourPick:
    case Kind::paletteManagement:
        return performColourStep(s, r);
    case Kind::effectEdited:
    case Kind::addEffect:
    case Kind::deleteEffect:
    case Kind::rasterizeEffects:
    case Kind::effectRow:
    case Kind::normalMap:
    case Kind::menuEffectCard:
        return performEffectStep(s, r);
    case Kind::importSpriteSheet:
    case Kind::importPalette:
    case Kind::importReferenceImage:
    case Kind::importFont:
        return performImportStep(s, r);
    case Kind::canvasScaleWhole: {
        // The card with its sizes locked together, a whole factor typed
        // in its width: what a text or a tilemap scales by.
        session.run(command::showCanvasScaleDialog);
        DialogState& d = session.dialogs();
        // Bit 1 chooses a factor of 2 or 3, and bit 0 asks for scaling down. A byte of 2 on a
        // canvas 30 wide asks for 3 times up, but 90 is over 64, so it goes down to 10 instead.
        const int factor = 2 + (p[0] >> 1) % 2;
        d.scaleSizeLockAspect.set(true);
        // Up while the canvas stays small, for the sequence to stay quick.
        const bool down = (p[0] & 1) || r.w * factor > 64 || r.h * factor > 64;
        d.scaleSizeTargetWidth.set(down ? r.w / factor : r.w * factor);
        d.scaleSizeTargetHeight.set(down ? r.h / factor : r.h * factor);
        d.scaleSizeAlgorithm.set(scalings[p[1] % scalings.size()]);
        confirmCanvasScale(session);
        return;
    }
    case Kind::newDocumentFromClipboard:
    case Kind::pasteAsNewLayerAfterCopy:
        return performClipboardStep(s, r);
    case Kind::cutout:
        return performCutoutStep(s, r);
    case Kind::audioTrack:
        return performAudioStep(s, r);
    case Kind::undo:
    case Kind::redo:
    case Kind::saveAndReopen:
    case Kind::panelCommandOverPending:
    case Kind::historySettings:
    case Kind::lockedPaletteEdit:
    case Kind::rightStrokeOnTextLayer:
    case Kind::mergeDownOverMode:
    case Kind::importHistory:
    case Kind::count:
        // These kinds change nothing when they reach perform.
        return;
    }
}

} // namespace ferno::editsequence::detail
