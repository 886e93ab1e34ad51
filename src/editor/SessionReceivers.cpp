/*
 * Binds command names to functions that act on the session handed to them. The dialog openers fill
 * the shared dialog state and raise a show flag last, so whoever reacts to the flag finds the
 * parameters already set. Tool and panel receivers check their preconditions and otherwise do
 * nothing, while the frame steps change a copy of the artwork and write it back as working state.
 * The registration function at the end joins all of them to the routes.
 */
#include "editor/SessionReceivers.h"

#include "docking/PanelLayoutEngine.h"
#include "documents/CommandNames.h"
#include "documents/DialogState.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "export/TimelapseRecorder.h"
#include "history/HistoryManager.h"
#include "settings/AppSettings.h"
#include "shell/PaletteLibrary.h"
#include "tools/SelectionOperation.h"
#include "tools/ToolManager.h"

#include <string>

namespace ferno {

namespace {

const std::string objectKey(infoKey::object);

// ---- Tools ----

void activateTransformTool(EditorSession& session)
{
    ToolManager& tools = session.toolManager();
    // The switch itself begins the transform when it can.
    tools.setCurrentTool(tools.transformTool);
    // Beginning is skipped when the switch has already started a transform, so it is not begun
    // twice. Without a context factory, or when the factory yields no context, the tool stays
    // selected with no transform begun from here.
    if (tools.transformTool.isActive() || !tools.makeToolContext) return;
    if (const auto context = tools.makeToolContext()) tools.transformTool.beginTransform(*context);
}

void cancelTransformIfActive(EditorSession& session)
{
    ToolManager& tools = session.toolManager();
    // Cancelling needs a tool context as well. If none can be made, the transform stays active.
    if (!tools.transformTool.isActive() || !tools.makeToolContext) return;
    if (const auto context = tools.makeToolContext()) tools.transformTool.cancelTransform(*context);
}

void setSelectionMode(EditorSession& session, const Notification& n)
{
    const auto operation = n.info<SelectionOperation>(objectKey);
    // A post that carries no operation leaves the current mode as it is.
    if (!operation) return;
    ToolManager& tools = session.toolManager();
    if (tools.selectionMode() != *operation) tools.selectionMode.set(*operation);
}

// ---- Dialog openers: parameters first, the show flag last ----

void openCanvasSize(EditorSession& session)
{
    const Artwork& artwork = CommandFrame::read(session);
    DialogState& d = session.dialogs();
    d.canvasSizeNewWidth.set(artwork.width);
    d.canvasSizeNewHeight.set(artwork.height);
    d.canvasSizeAnchor.set(AnchorPoint::center);
    d.canvasSizeLockAspect.set(true);
    d.showCanvasSizeDialog.set(true);
}

void openCanvasScale(EditorSession& session)
{
    const Artwork& artwork = CommandFrame::read(session);
    DialogState& d = session.dialogs();
    d.scaleSizeAlgorithm.set(ScalingAlgorithm::nearestNeighbor);
    d.scaleSizeInputMode.set(ScaleInputMode::pixels);
    d.scaleSizePercentage.set(200.0);
    // Twice the size agrees with the 200 percent set above: a width of 64 gives 128. The value is
    // widened to 64 bits before it is multiplied, so the doubling is not done in a narrower type.
    d.scaleSizeTargetWidth.set(std::int64_t(artwork.width) * 2);
    d.scaleSizeTargetHeight.set(std::int64_t(artwork.height) * 2);
    d.scaleSizeLockAspect.set(true);
    d.showCanvasScaleDialog.set(true);
}

void openModifySelection(EditorSession& session)
{
    DialogState& d = session.dialogs();
    d.modifySelectionMode.set(SelectionModifyMode::expand);
    d.modifySelectionRadius.set(1);
    d.showModifySelectionDialog.set(true);
}

void openQuantize(EditorSession& session)
{
    DialogState& d = session.dialogs();
    d.quantizeMaxColors.set(16);
    d.showQuantizeDialog.set(true);
}

void openFillSelection(EditorSession& session)
{
    DialogState& d = session.dialogs();
    d.fillSource.set(FillSource::foreground);
    // Seeded even though the source starts as the foreground, so a change to a custom colour
    // begins from the colour in use rather than one left from an earlier opening.
    d.fillCustomColor.set(session.toolManager().foregroundColor());
    d.showFillSelectionDialog.set(true);
}

void openStrokeSelection(EditorSession& session)
{
    // The stroke location keeps its last choice.
    DialogState& d = session.dialogs();
    d.strokeRadius.set(1);
    d.strokeEnabledEdges.set(std::set<std::int64_t> {0, 1, 2, 3, 5, 6, 7, 8});
    d.strokePixelStyle.set(StrokePixelStyle::pixelPerfect);
    d.strokeSource.set(FillSource::foreground);
    d.strokeCustomColor.set(session.toolManager().foregroundColor());
    d.showStrokeSelectionDialog.set(true);
}

void openReplaceColor(EditorSession& session)
{
    DialogState& d = session.dialogs();
    // The tool colours are copied at opening time: foreground is the colour to look for,
    // background the one to put in its place.
    d.replaceFromColor.set(session.toolManager().foregroundColor());
    d.replaceToColor.set(session.toolManager().backgroundColor());
    d.replaceTolerance.set(0);
    d.replaceAllLayers.set(false);
    d.replaceLayerTarget.set(ReplaceColorLayerTarget {});
    d.showReplaceColorDialog.set(true);
}

void openExportPalette(EditorSession& session)
{
    const std::optional<Palette> palette = session.palettes().activePalette();
    // With no active palette there is nothing to export, so the dialog stays closed and its
    // parameters keep their old values.
    if (!palette) return;
    DialogState& d = session.dialogs();
    d.exportPaletteName.set(palette->name);
    d.exportPaletteFormat.set(PaletteExportFormat::gpl);
    d.showExportPaletteDialog.set(true);
}

void requestNewPalette(EditorSession& session, const Notification& n)
{
    DialogState& d = session.dialogs();
    // The post may suggest a name. Without one the dialog starts with the fixed default, not with
    // the name typed last time.
    d.newPaletteName.set(n.info<std::string>(objectKey).value_or("New Palette"));
    d.showNewPaletteDialog.set(true);
}

void requestTextLayerConvert(EditorSession& session, const Notification& n)
{
    DialogState& d = session.dialogs();
    // Set even when the post names no tool, so the name from an earlier post does not linger in
    // the dialog.
    d.textLayerBlockedToolName.set(n.info<std::string>(objectKey).value_or(""));
    d.showTextLayerToolBlocked.set(true);
}

void tabletDetected(EditorSession& session)
{
    // The notice card marks itself shown.
    if (session.services().settings->hasShownTabletNotice()) return;
    session.dialogs().showTabletDetectedNotice.set(true);
}

// ---- Panel focus: the docking engine keeps the rules ----

void unfocusPanels(EditorSession& session)
{
    // A session may have no docking engine, in which case there is no focus to clear.
    PanelLayoutEngine* engine = session.panelEngine;
    if (!engine) return;
    // Focus and highlight are tested apart, since either can be set without the other, and an id
    // that is already empty is not set again.
    if (engine->focusedPanelId()) engine->setFocusedPanelId(std::nullopt);
    if (engine->highlightedPanelId()) engine->setHighlightedPanelId(std::nullopt);
}

} // namespace

void frameForward(EditorSession& session)
{
    CommandFrame frame(session);
    Artwork artwork = frame.artwork();
    // Stops at the last frame instead of wrapping: with 3 frames, index 1 moves to 2 and index 2
    // stays. The size is cast to int before the subtraction, so an empty list gives -1 and returns
    // here, where unsigned arithmetic would wrap to a huge number.
    if (artwork.activeFrameIndex >= int(artwork.frames.size()) - 1) return;
    ++artwork.activeFrameIndex;
    // Which frame is shown is no edit: the document stays as saved.
    frame.writeWorkingState(std::move(artwork));
}

void frameBackward(EditorSession& session)
{
    CommandFrame frame(session);
    Artwork artwork = frame.artwork();
    // The first frame is the lower end. Returning here drops the copy, so nothing is written.
    if (artwork.activeFrameIndex < 1) return;
    --artwork.activeFrameIndex;
    frame.writeWorkingState(std::move(artwork));
}

void toggleTimelapse(EditorSession& session)
{
    TimelapseRecorder& recorder = session.timelapse();
    recorder.isEnabled.set(!recorder.isEnabled());
    // Read again after the change: switching on captures a frame at once, with the current history
    // index and the artwork as shown, so the recording does not have to wait for the next edit.
    // Switching off captures nothing.
    if (recorder.isEnabled())
        recorder.captureFrame(session.history().currentIndex(), session.document().shownArtwork(), "Original", "doc");
}

void registerSessionReceivers(CommandRoutes& routes)
{
    // Adapts receivers that need nothing from the post. The stored lambda copies the function
    // pointer and so does not depend on this local helper. Since the parameter is a plain function
    // pointer, a lambda passed in below must capture nothing.
    const auto plain = [&routes](std::string_view name, void (*receiver)(EditorSession&)) {
        routes.receive(name, [receiver](EditorSession& s, const Notification&) { receiver(s); });
    };
    const auto withPost = [&routes](std::string_view name, void (*receiver)(EditorSession&, const Notification&)) {
        routes.receive(name, receiver);
    };
    plain(command::activateTransformTool, activateTransformTool);
    plain(command::cancelTransformIfActive, cancelTransformIfActive);
    withPost(command::setSelectionMode, setSelectionMode);
    plain(command::frameForward, frameForward);
    plain(command::frameBackward, frameBackward);

    plain(command::showCanvasSizeDialog, openCanvasSize);
    plain(command::showCanvasScaleDialog, openCanvasScale);
    plain(command::showModifySelectionDialog, openModifySelection);
    // Despite its name, this command only opens the quantize dialog, with 16 as the colour limit.
    // The artwork is not touched here.
    plain(command::applyQuantize, openQuantize);
    plain(command::changeColorMode, [](EditorSession& s) { s.dialogs().showColorModeSheet.set(true); });
    plain(command::showFillSelectionDialog, openFillSelection);
    plain(command::showStrokeSelectionDialog, openStrokeSelection);
    plain(command::showReplaceColorDialog, openReplaceColor);
    plain(command::showEditCyclesDialog, [](EditorSession& s) { s.dialogs().showEditCyclesDialog.set(true); });
    plain(command::showExportPaletteDialog, openExportPalette);
    withPost(command::requestNewPaletteDialog, requestNewPalette);
    plain(
        command::requestUnlockPaletteConfirm, [](EditorSession& s) { s.dialogs().showUnlockPaletteConfirm.set(true); });
    withPost(command::requestTextLayerConvert, requestTextLayerConvert);
    plain(command::tabletDetected, tabletDetected);

    // The engine pointer is tested on every call, not at registration, because the routes are set
    // up without a session.
    plain(command::focusNextPanel, [](EditorSession& s) {
        if (s.panelEngine) s.panelEngine->focusNextPanel();
    });
    plain(command::focusPreviousPanel, [](EditorSession& s) {
        if (s.panelEngine) s.panelEngine->focusPreviousPanel();
    });
    plain(command::unfocusPanels, unfocusPanels);

    plain(command::toggleTimelapse, toggleTimelapse);
}

} // namespace ferno
