// Every step as a person reads it, one line each.

#include "sequence/DriverEditor.h"

namespace ferno::editsequence::detail {

namespace {

// Rows of the new kinds' descriptions, apart from the old switch.
std::string describeLaterStep(const Step& s, const Reading& r)
{
    // Each text returned here opens with its own space, colon or comma, because describeStep
    // appends it straight to the kind's name.
    const auto& p = s.p;
    // One byte stands for a whole cel: gridCel splits it into a layer and a frame of the document
    // as r has it, so the same byte can name another cel once the document has grown.
    const auto cel = [&](std::uint8_t v) {
        const auto [l, f] = gridCel(v, r);
        return "layer " + std::to_string(l) + ", frame " + std::to_string(f);
    };
    switch (s.kind) {
    // An odd p[1] takes the menu's way, which works on the active layer, so p[0] is left out of
    // the text then.
    case Kind::lockLayer:
        return (p[1] & 1) ? " of the active layer by the menu" : " of layer " + std::to_string(r.layer(p[0]));
    case Kind::soloLayer:
    case Kind::isolateLayer:
        return " of layer " + std::to_string(r.layer(p[0]));
    case Kind::layerMask:
        return std::string((p[1] & 1) ? ": Remove Mask" : ": Add Mask") + " of layer " + std::to_string(r.layer(p[0]));
    case Kind::mergeSelectedRange:
        return " of layers " + std::to_string(r.layer(p[0])) + " to " + std::to_string(r.layer(p[1]));
    // p[2] holds three switches: 4 starts from a hidden group's member, 1 makes the second click a
    // Shift-click instead of a Ctrl-click, 2 adds a third row from p[3]. Whether such a group
    // exists isn't looked up here, so the row used otherwise is named as well.
    case Kind::groupSelectedRows:
        return std::string(" of row ")
            + ((p[2] & 4) ? "of the " + std::to_string(p[0]) + "th member of a hidden group, if any, else " : "")
            + std::to_string(r.layer(p[0])) + ((p[2] & 1) ? ", Shift-clicked to " : ", Ctrl-clicked with ")
            + std::to_string(r.layer(p[1]))
            + ((p[2] & 2) ? ", Ctrl-clicked with " + std::to_string(r.layer(p[3])) : "");
    case Kind::autoLink:
        return " of layer " + std::to_string(r.layer(p[0]))
            + ((p[1] & 1) ? " from the cel of frame " + std::to_string(r.frame(p[2])) : "");
    case Kind::flattenTextLayer:
    case Kind::convertToNormal:
        return " of the " + std::to_string(p[0]) + "th layer it takes";
    // The low two bits of p[1] decide whether modes are set at all; bit 4 adds the group to them
    // and gives no text without them. With p[1] = 5 and p[3] = 7, the layers and the group get
    // modes in steps of 1 + 7 % 5 = 3.
    case Kind::flattenGroup:
        return " of the " + std::to_string(p[0]) + "th layer it takes"
            + ((p[1] & 8) ? ", two layers grouped first where there is no group" : "")
            + ((p[1] & 3)
                    ? std::string(", its layers") + ((p[1] & 4) ? " and the group" : "") + " set first to modes from "
                        + blendModeNames[p[2] % blendModes.size()] + " by " + std::to_string(1 + p[3] % 5)
                    : std::string());
    // Only row 2 of the five speaks of one effect among several, so p[2] is read for that row
    // alone.
    case Kind::effectRow:
        return std::string(": ") + effectRowNames[p[1] % 5] + " of layer " + std::to_string(r.layer(p[0]))
            + (p[1] % 5 == 2 ? ", effect " + std::to_string(p[2] % 3) : "");
    case Kind::reverseFrames:
        return " " + std::to_string(r.frame(p[0])) + " to " + std::to_string(r.frame(p[1]));
    // p[2] serves twice, for the number in the name and for the first frame. The two frames are
    // given in the order of their bytes, so the first may be the later one.
    case Kind::editCycle:
        return std::string(": ") + cycleEditNames[p[0] % 5] + " of band " + std::to_string(p[1]) + " (\"L"
            + std::to_string(p[2] % 4) + "\", frames " + std::to_string(r.frame(p[2])) + " to "
            + std::to_string(r.frame(p[3])) + ")";
    // Only the first two of the five block commands have a place to go to; for the others p[2] has
    // no part in the text.
    case Kind::celBlock:
        return " " + cel(p[0]) + " to " + cel(p[1]) + " " + celBlockNames[p[3] % 5]
            + (p[3] % 5 < 2 ? " at " + cel(p[2]) : "");
    // p[3] packs the mode, the shape and the end's row just as performSelectionStep unpacks them,
    // so the two must change together. For 29: mode 29 % 3 = 2, bit 4 set for an ellipse, and 29
    // >> 3 = 3 given to r.y.
    case Kind::selectWithMode:
        return std::string(" ") + selectionModeNames[p[3] % 3] + ((p[3] & 4) ? " ellipse" : " rectangle") + " from "
            + pt(r.x(p[0]), r.y(p[1])) + " to " + pt(r.x(p[2]), r.y(p[3] >> 3));
    // Two points make three corners, the middle one taking its column from the second point and
    // its row from the first. The lowest bit of p[3] also picks the way of closing;
    // performSelectionStep gives up with Escape a polygon that this leaves open.
    case Kind::polygonSelect:
        return " " + pt(r.x(p[0]), r.y(p[1])) + ", " + pt(r.x(p[2]), r.y(p[1])) + ", " + pt(r.x(p[2]), r.y(p[3]))
            + ((p[3] & 1) ? ", closed by Return" : ", closed on its first point");
    case Kind::pencilSelect:
        return " from " + pt(r.x(p[0]), r.y(p[1])) + " to " + pt(r.x(p[2]), r.y(p[3]));
    case Kind::modifySelection:
        return std::string((p[0] & 1) ? " contract" : " expand") + " by " + std::to_string(1 + p[1] % 3)
            + ((p[2] & 1) ? ", at the bounds" : "");
    case Kind::strokeSelection:
        return " of " + std::to_string(1 + p[0] % 3) + ((p[1] & 1) ? " inside" : " outside");
    // The remainders keep the order of performSelectionStep's branches: 0 pastes, 1 pastes in
    // place, 2 makes a new layer.
    case Kind::copyMergedPasted:
        return (p[0] % 3 == 0) ? ", pasted" : (p[0] % 3 == 1) ? ", pasted in place" : ", pasted as a new layer";
    // The count runs from 2 to 16: p[0] = 14 gives 16, and 15 starts again at 2.
    case Kind::quantize:
        return " to " + std::to_string(2 + p[0] % 15) + " colours, " + quantizeAlgorithmNames[p[1] % 4] + ", dither "
            + quantizeDitherNames[p[2] % 4];
    case Kind::colorModeDithered:
        return std::string(" to indexed, ") + colorModeDitherNames[p[0] % 3]
            + (colourTwiceOrNone(p[1]) ? ", over a palette holding a colour twice" : "");
    // The shift runs from -2 to 2 and may be none at all: p[0] = 7 gives 7 % 5 - 2 = 0.
    case Kind::indexShift:
        return " by " + std::to_string(p[0] % 5 - 2) + ((p[1] & 1) ? ", as raster" : ", as an effect");
    // The settings fill p[3], so the end's row comes from half of p[1]. For p[3] = 45: the brush
    // (bit 1), not pixel-perfect (bit 2 clear), size 1 + 11 % 3 = 3, ink 2. The size is taken from
    // all the bits above the lowest two, so changing the ink can change the size too.
    case Kind::strokeWithSettings:
        return std::string(" with the ") + ((p[3] & 1) ? "brush" : "pencil") + " of size "
            + std::to_string(1 + (p[3] >> 2) % 3) + ((p[3] & 2) ? ", pixel-perfect" : "") + ", ink "
            + strokeInkNames[(p[3] >> 4) % 4] + " from " + pt(r.x(p[0]), r.y(p[1])) + " to "
            + pt(r.x(p[2]), r.y(p[1] / 2));
    case Kind::sliceTool:
        return " dragged from " + pt(r.x(p[0]), r.y(p[1])) + " to " + pt(r.x(p[2]), r.y(p[3]));
    case Kind::alignLinkedCel:
        return std::string(" of the ") + std::to_string(p[1]) + "th linked cel of layer "
            + std::to_string(r.layer(p[0])) + ", " + alignNames[p[2] % 6];
    // Both ends take their row from p[1], so a drag runs level.
    case Kind::swatchTool:
        return std::string(" ") + ((p[3] & 1) ? "dragged" : "clicked") + " from " + pt(r.x(p[0]), r.y(p[1])) + " to "
            + pt(r.x(p[2]), r.y(p[1]));
    case Kind::menuEffectCard:
        return std::string(": ") + menuEffectCardNames[p[0] % 8] + ((p[1] & 1) ? ", as raster" : ", as an effect")
            + ((p[1] & 2) ? ", cancelled" : ", applied");
    case Kind::paletteManagement:
        switch (paletteCommandOf(s)) {
        case 0:
            return std::string(": ") + paletteCommandNames[0];
        case 1:
            return std::string(": ") + paletteCommandNames[1]
                + ((p[1] & 1) ? " named blank, cancelled" : " named Palette " + std::to_string(p[1]));
        default:
            return std::string(": sort by ")
                + std::string(title(allPaletteSortOrders[p[2] % allPaletteSortOrders.size()]))
                + ", an editable palette chosen first";
        }
    // The bits are read as turnTransform reads them: in p[0] the low two choose the corner and the
    // rest the angle; in p[2] 1 drags the pivot, 4 chooses the rotation, 2 cancels. p[0] = 7 is
    // the bottom right corner with angle index 1.
    case Kind::transformTurned:
        return std::string(" by ") + std::to_string(turnAngles[(p[0] >> 2) % turnAngles.size()]) + " degrees from the "
            + ((p[0] & 2) ? "bottom " : "top ") + ((p[0] & 1) ? "right" : "left") + " corner"
            + ((p[2] & 1) ? ", its pivot dragged first" : "") + ", " + rotationAlgorithmNames[(p[2] >> 2) & 1]
            + ((p[2] & 2) ? ", cancelled" : ", applied");
    // The factor is 2 or 3. An even p[0] scales up only while both sides stay within 64. A 24 x 16
    // canvas goes up by 2 with p[0] = 0 (48 x 32), but down by 3 with p[0] = 2, since 72 is past
    // 64.
    case Kind::canvasScaleWhole:
        return std::string((p[0] & 1) || r.w * (2 + (p[0] >> 1) % 2) > 64 || r.h * (2 + (p[0] >> 1) % 2) > 64
                       ? " down by "
                       : " up by ")
            + std::to_string(2 + (p[0] >> 1) % 2) + ", " + scalingNames[p[1] % scalings.size()];
    default:
        return {};
    }
}

} // namespace

// Turns the step's raw bytes into words with the same remainders and helpers the steps use,
// against the document's sizes in r. It changes nothing, and a line is only true to its step while
// both decode the bytes alike.
std::string describeStep(const Step& s, const Reading& r)
{
    const auto& p = s.p;
    // The name is looked up by the kind's number, so kindNames must keep the order of Kind; a kind
    // put in the middle of one needs the same place in the other.
    std::string d = kindNames[std::size_t(s.kind)];
    switch (s.kind) {
    case Kind::pencil:
    case Kind::eraser:
    case Kind::line:
    case Kind::selectRectangle:
    case Kind::brush:
    case Kind::gradient:
    case Kind::rectangleShape:
    case Kind::ellipseShape:
    case Kind::selectEllipse:
    case Kind::selectLasso:
        d += " from " + pt(r.x(p[0]), r.y(p[1])) + " to " + pt(r.x(p[2]), r.y(p[3]));
        break;
    case Kind::fillTool:
    case Kind::magicWand:
        d += " at " + pt(r.x(p[0]), r.y(p[1]));
        break;
    case Kind::tileStamp: {
        const StampChoice c = stampChoice(s);
        d += " of listed tile " + std::to_string(c.listed) + (c.flipX ? ", flipped across" : "")
            + (c.flipY ? ", flipped down" : "") + (c.turn ? ", turned" : "") + ", with the " + stampToolNames[c.tool];
        // Tool 3 works at a single point. The others run to an end whose row comes from stampEndY,
        // not straight from p[3].
        d += c.tool == 3 ? " at " + pt(r.x(p[0]), r.y(p[1]))
                         : " from " + pt(r.x(p[0]), r.y(p[1])) + " to " + pt(r.x(p[2]), stampEndY(s, r));
        break;
    }
    case Kind::pasteInPlace:
        // The name is replaced, not added to, since performSelectionStep runs another command
        // under this kind when p[0] is odd.
        if (p[0] % 2) d = "pasteIntoLayer";
        break;
    case Kind::historySettings: {
        const HistorySettings h = historySettingsOf(s);
        d += ": undo limit " + std::to_string(h.limit) + ", base snapshots every " + std::to_string(h.snapshotsEvery)
            + ", pruning " + (h.pruning ? "on" : "off");
        break;
    }
    case Kind::moveSelectedPixels:
    case Kind::transformApplied:
    case Kind::transformCancelled:
    case Kind::transformLeftPending:
        // Each way runs from -3 to 3, so a move by nothing can come up: 3 and 10 both give 0.
        d += " by " + pt(p[0] % 7 - 3, p[1] % 7 - 3);
        break;
    case Kind::transformEdgeDragged:
        // edgeDragX and edgeDragY are the ones dragTransformEdge drags by, so the distance shown
        // is the distance dragged.
        d += " " + std::string(edgeHandleNames[p[0] % 8]) + " by " + pt(edgeDragX(p), edgeDragY(p))
            + ((p[2] & 1) ? ", locked" : ", unlocked") + ((p[2] & 2) ? ", cancelled" : ", applied");
        break;
    case Kind::duplicateLayer:
    case Kind::deleteLayer:
    case Kind::removeFromGroup:
    case Kind::hideLayer:
    case Kind::mergeDown:
        d += " of layer " + std::to_string(r.layer(p[0]));
        break;
    case Kind::moveLayer:
        d += " " + std::to_string(r.layer(p[0])) + " to " + std::to_string(r.layer(p[1]));
        break;
    case Kind::addFrame:
        // One more place than there are frames, since a new frame may also go after the last:
        // three frames give 0 to 3. The added one also keeps the divisor above zero with no
        // frames.
        d += " at " + std::to_string(p[0] % (r.frames + 1));
        break;
    case Kind::duplicateFrame:
    case Kind::deleteFrame:
        d += " " + std::to_string(r.frame(p[0]));
        break;
    case Kind::moveFrame:
        // The frame moved must exist, but its destination may be the place past the last one.
        d += " " + std::to_string(r.frame(p[0])) + " to " + std::to_string(p[1] % (r.frames + 1));
        break;
    case Kind::linkCels:
        d += " of layer " + std::to_string(r.layer(p[0])) + ", frames " + std::to_string(r.frame(p[1])) + " and "
            + std::to_string(r.frame(p[2]));
        break;
    case Kind::unlinkCel:
    case Kind::activeCel:
    case Kind::undo:
    case Kind::redo:
        // Undo and redo carry a cel too, the one made active with them. The std::string is needed:
        // two plain literals can't be added with +.
        d += (s.kind == Kind::unlinkCel || s.kind == Kind::activeCel ? " " : " with cel active ")
            + std::string("layer ") + std::to_string(r.layer(p[0])) + ", frame " + std::to_string(r.frame(p[1]));
        break;
    case Kind::canvasSize:
        // Widths run from 8 to 40 and heights from 8 to 24; p[0] = 40 gives 8 + 7 = 15.
        d += " " + std::to_string(8 + p[0] % 33) + " x " + std::to_string(8 + p[1] % 17) + " from "
            + anchorNames[p[2] % 9];
        break;
    case Kind::canvasGrownAndShrunkBack:
        d += " by " + std::to_string(1 + p[0] % 5) + " x " + std::to_string(1 + p[1] % 5) + " from "
            + anchorNames[p[2] % 9];
        break;
    case Kind::turn:
        d += " " + std::to_string(angles[p[0] % 3]);
        break;
    case Kind::mirror:
    case Kind::twoMirrors:
        d += (p[0] & 1) ? " horizontally" : " vertically";
        break;
    case Kind::frameDuration:
        // From 20 to 510 ms in tens: p[1] = 57 gives 20 + 10 * 7 = 90.
        d += " of frame " + std::to_string(r.frame(p[0])) + " to " + std::to_string(20 + 10 * (p[1] % 50)) + " ms";
        break;
    case Kind::layerOpacity:
        d += " of layer " + std::to_string(r.layer(p[0])) + " to " + std::to_string(int(layerOpacities[p[1] % 4] * 100))
            + " %";
        break;
    case Kind::opacityDragged:
        d += " of the active layer through " + std::to_string(int(layerOpacities[p[0] % 4] * 100)) + " % to "
            + std::to_string(int(layerOpacities[p[1] % 4] * 100)) + " %";
        break;
    case Kind::blendMode:
        d += std::string(" of the active layer to ") + blendModeNames[p[0] % blendModes.size()];
        break;
    case Kind::effectEdited:
        d += " " + std::to_string(p[1] % 3) + " of layer " + std::to_string(r.layer(p[0])) + ", "
            + effectEditEndings[p[2] % 4];
        break;
    case Kind::addEffect:
        d += std::string(" ") + effectTypeNames[p[1] % effectTypes.size()] + " to layer "
            + std::to_string(r.layer(p[0]));
        break;
    case Kind::deleteEffect:
        d += " " + std::to_string(p[1] % 3) + " of layer " + std::to_string(r.layer(p[0]));
        break;
    case Kind::colorMode:
        d += std::string(" to ") + colorModeNames[p[0] % colorModes.size()];
        break;
    case Kind::align:
        d += std::string(" ") + alignNames[p[0] % 6] + ((p[1] & 1) ? ", weighted" : "");
        break;
    case Kind::symmetry:
        d += std::string(" ") + symmetryNames[p[0] % 4] + " about " + pt(r.x(p[1]), r.y(p[2]));
        break;
    case Kind::replaceColor:
        // p[3] gives both the reach and, for a single layer, which one: 8 leaves remainder 2, a
        // named layer, and 8 / 3 = 2 goes to r.layer.
        d += " " + std::to_string(p[0] % colours.size()) + " by " + std::to_string(p[1] % colours.size()) + " within "
            + std::to_string(tolerances[p[2] % 3]) + " on "
            + (p[3] % 3 == 0        ? std::string("the active layer")
                    : p[3] % 3 == 1 ? std::string("every visible layer")
                                    : "layer " + std::to_string(r.layer(p[3] / 3)));
        break;
    case Kind::typeText:
        d += " \"" + typedText(p) + "\" at " + pt(r.x(p[0]), r.y(p[1]));
        break;
    case Kind::convertToReference:
        d += (p[1] & 1) ? " of the active layer by the menu" : " of layer " + std::to_string(r.layer(p[0]));
        break;
    case Kind::rasterizeEffects:
    case Kind::convertToTilemap:
        d += " of layer " + std::to_string(r.layer(p[0]));
        // The label is shared with rasterizeEffects, which has no tiles, hence the second look at
        // the kind. An odd p[3] overrides the size from p[1] and p[2].
        if (s.kind == Kind::convertToTilemap)
            d += ", tiles " + ((p[3] & 1) ? std::string("4 x 4") : tileSize(p[1], p[2]));
        break;
    case Kind::addTilemapLayer:
        d += ", tiles " + tileSize(p[1], p[2]);
        break;
    case Kind::colourPick:
        switch (p[0] % 4) {
        case 0:
            d += " with the eyedropper at " + pt(r.x(p[1]), r.y(p[2]));
            break;
        case 1:
        case 2:
            d += std::string(p[0] % 4 == 1 ? " of the foreground" : " of the background") + " from the panel, colour "
                + std::to_string(p[1] % colours.size());
            break;
        default:
            d += ": foreground and background swapped";
        }
        break;
    case Kind::editSlice: {
        const SliceEdit edit = sliceEditOf(s, r);
        d += std::string(": ") + sliceEditNames[std::size_t(edit)];
        // A slice being added isn't there yet to be numbered.
        if (edit != SliceEdit::add) d += " of slice " + std::to_string(sliceOf(s, r));
        if (edit == SliceEdit::rename) d += " to \"" + sliceName(s) + "\"";
        // The same two bytes move and grow the slice, swapped for the growth: p[2] = 0 and p[3] =
        // 5 move it by -3, 2 and grow it by 2, -3.
        if (edit == SliceEdit::reshape)
            d += " by " + pt(p[2] % 7 - 3, p[3] % 7 - 3) + ", grown by " + pt(p[3] % 7 - 3, p[2] % 7 - 3);
        break;
    }
    case Kind::lockedPaletteEdit:
        d += std::string(": ") + paletteEditNames[p[1] % paletteEditNames.size()] + " of swatch " + std::to_string(p[2])
            + " of the built-in " + lockedBuiltInName(p[0]);
        break;
    case Kind::mergeDownOverMode:
        // An odd p[2] puts the mode on the layer merged, an even one on the base below. The base's
        // opacity is spoken of only in the odd case, and not when p[3] divides by 3.
        d += " of layer " + std::to_string(r.layer(p[0])) + " (or the next above a pixel layer) "
            + (p[2] % 2 == 1 ? std::string("in ") : std::string("into a base in ")) + blendModeNames[baseModeOf(p[1])]
            + (p[2] % 2 == 1 && p[3] % 3 != 0 ? ", the base at 50 % opacity" : "");
        break;
    case Kind::importHistory:
        // Two choices in one byte: 0 and 1 stay in this document, 2 and 3 go to another, and the
        // even ones of each pair go by the menu.
        d += std::string(" exported, into ")
            + (p[0] % 4 < 2
                    ? "this document"
                    : std::string("another with ") + foreignRecordNames[p[1] % foreignRecordNames.size()] + " other")
            + (p[0] % 2 == 0 ? " by File > Import > History" : ", as its saved history without the file's digest");
        break;
    case Kind::rightStrokeOnTextLayer:
        // Adding 1 passes over the first symmetry name, which the symmetry step can choose. The
        // end point is the start's two bytes swapped.
        d += std::string(" with the ") + ((p[1] & 2) ? "brush" : "pencil") + ((p[1] & 1) ? " erasing" : "")
            + ", symmetry " + symmetryNames[1 + p[0] % 3] + ", from " + pt(r.x(p[2]), r.y(p[3])) + " to "
            + pt(r.x(p[3]), r.y(p[2]));
        break;
    // A kind described in describeLaterStep must be listed here as well; left out, it falls to the
    // default and shows its bare name.
    case Kind::lockLayer:
    case Kind::soloLayer:
    case Kind::isolateLayer:
    case Kind::layerMask:
    case Kind::mergeSelectedRange:
    case Kind::flattenTextLayer:
    case Kind::flattenGroup:
    case Kind::convertToNormal:
    case Kind::autoLink:
    case Kind::groupSelectedRows:
    case Kind::effectRow:
    case Kind::reverseFrames:
    case Kind::editCycle:
    case Kind::celBlock:
    case Kind::selectWithMode:
    case Kind::polygonSelect:
    case Kind::pencilSelect:
    case Kind::modifySelection:
    case Kind::strokeSelection:
    case Kind::copyMergedPasted:
    case Kind::quantize:
    case Kind::colorModeDithered:
    case Kind::indexShift:
    case Kind::menuEffectCard:
    case Kind::strokeWithSettings:
    case Kind::sliceTool:
    case Kind::swatchTool:
    case Kind::alignLinkedCel:
    case Kind::canvasScaleWhole:
    case Kind::paletteManagement:
    case Kind::transformTurned:
        d += describeLaterStep(s, r);
        break;
    case Kind::newDocumentFromClipboard:
    case Kind::pasteAsNewLayerAfterCopy:
    case Kind::cutout:
    case Kind::audioTrack:
        d += describeClipboardStep(s);
        break;
    case Kind::importSpriteSheet:
    case Kind::importPalette:
    case Kind::importReferenceImage:
    case Kind::importFont:
        d += describeImportStep(s, r);
        break;
    case Kind::canvasScale:
        d += " to " + std::to_string(scaledSide(p[0], 47)) + " x " + std::to_string(scaledSide(p[1], 31)) + ", "
            + scalingNames[p[2] % scalings.size()];
        break;
    default:
        break;
    }
    // This kind's line is built whole in place of the name, and returned before the text on
    // failing allocations is added.
    if (s.kind == Kind::panelCommandOverPending) {
        // One byte holds both distances as base 7 digits: q = 200 gives 200 % 7 - 3 = 1 across and
        // 28 % 7 - 3 = -3 down, and being 128 or more it adds the note on half the canvas.
        const std::uint8_t q = p[1];
        d = std::string((p[0] & 1) ? "a Move of selected pixels" : "a Transform") + " by "
            + pt(q % 7 - 3, q / 7 % 7 - 3) + (q >= 128 ? " (by half the canvas where the file bound is lowered)" : "")
            + " left pending, then " + panelRoutes[std::size_t(p[0] >> 1) % panelRoutes.size()].name;
        d += " (layer " + std::to_string(r.layer(p[2])) + ", frame " + std::to_string(r.frame(p[2])) + ", to "
            + std::to_string(p[3] % (r.frames + 1)) + ")";
        return d;
    }
    // The top bit of p[3] chooses between one numbered allocation failing and all large ones.
    // Without it the bound doubles from 64 to 8192 bytes: p[3] = 5 gives 64 << 5 = 2048. The same
    // byte may also be a parameter of the step itself.
    if (s.allocationFault && (p[3] & 0x80))
        d += ", allocation " + std::to_string(failingAllocation(p[3])) + " of the step failing";
    else if (s.allocationFault)
        d += ", large allocations failing from " + std::to_string(64 << (p[3] % 8)) + " bytes";
    return d;
}

} // namespace ferno::editsequence::detail
