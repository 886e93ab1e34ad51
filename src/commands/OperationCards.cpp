/*
 * Turns the values a dialog card holds into calls on the canvas, selection, quantize and text
 * commands, narrowing and clamping numbers and resolving colour sources on the way. The confirm
 * functions share the session's dialog state and read it before they dismiss their card. A menu
 * effect takes a longer path: a registered menu command builds a draft effect from the canvas and
 * the tools and stores it in that state, and the apply step reads the draft back to bake or add
 * it. The preview renders a pending effect from the artwork alone, without the session.
 */
#include "commands/OperationCards.h"

#include "commands/CanvasCommands.h"
#include "commands/QuantizeCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/TextFlattenCommand.h"
#include "documents/CommandNames.h"
#include "documents/DialogState.h"
#include "editor/CommandFrame.h"
#include "editor/CommandRoutes.h"
#include "editor/DialogCards.h"
#include "editor/EditorSession.h"
#include "effects/DynamicLight.h"
#include "effects/EffectsPipeline.h"
#include "settings/AppSettings.h"
#include "shell/PaletteLibrary.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <limits>

namespace ferno {

namespace {

int toInt(std::int64_t value)
{
    // Saturates instead of wrapping: 3,000,000,000 becomes 2,147,483,647, where a plain cast would
    // turn it negative.
    return int(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

PixelColor sourceColor(EditorSession& session, FillSource source, PixelColor custom)
{
    // Read when the card is confirmed, not when it opened.
    const ToolManager& tools = session.toolManager();
    switch (source) {
    case FillSource::foreground:
        return tools.foregroundColor();
    case FillSource::background:
        return tools.backgroundColor();
    case FillSource::custom:
        // Leaves the switch for the return below, which also answers for a value outside the
        // enumerators.
        break;
    }
    return custom;
}

void closeCard(EditorSession& session, DialogCard card)
{
    dismissCard(card, session.dialogs());
}

} // namespace

std::int64_t clampedScaleSide(std::int64_t side)
{
    return std::clamp<std::int64_t>(side, 1, 4096);
}

void confirmCanvasSize(EditorSession& session)
{
    const DialogState& d = session.dialogs();
    resizeCanvas(session, d.canvasSizeNewWidth(), d.canvasSizeNewHeight(), d.canvasSizeAnchor());
    closeCard(session, DialogCard::canvasSize);
}

void confirmCanvasScale(EditorSession& session)
{
    const DialogState& d = session.dialogs();
    // The sides are clamped separately, so a request for 8192 x 2048 becomes 4096 x 2048 and
    // changes its proportions; 0 or a negative side becomes 1.
    scaleCanvas(session, clampedScaleSide(d.scaleSizeTargetWidth()), clampedScaleSide(d.scaleSizeTargetHeight()),
        d.scaleSizeAlgorithm());
    closeCard(session, DialogCard::canvasScale);
}

void confirmModifySelection(EditorSession& session)
{
    const DialogState& d = session.dialogs();
    // A mode other than expand contracts.
    const auto mode = d.modifySelectionMode() == SelectionModifyMode::expand ? selection::Modify::expand
                                                                             : selection::Modify::contract;
    selection::modify(session, mode, toInt(d.modifySelectionRadius()), d.modifySelectionApplyAtBounds());
    closeCard(session, DialogCard::modifySelection);
}

void confirmFillSelection(EditorSession& session)
{
    const DialogState& d = session.dialogs();
    selection::fill(session, sourceColor(session, d.fillSource(), d.fillCustomColor()));
    closeCard(session, DialogCard::fillSelection);
}

void confirmQuantize(EditorSession& session)
{
    const DialogState& d = session.dialogs();
    // For a large cel this may only start a background job, so the card can close before the
    // pixels change.
    quantizeActiveLayer(session, toInt(d.quantizeMaxColors()), d.quantizeAlgorithm(), d.quantizeDither());
    closeCard(session, DialogCard::quantize);
}

void confirmHueSaturation(EditorSession& session)
{
    const DialogState& d = session.dialogs();
    // The two dialog values are bound into a filter first; applyPixelFilter then runs it, on the
    // same path the selection stroke takes below.
    selection::applyPixelFilter(session, "Hue/Saturation", "slider.horizontal.3",
        selection::hueSaturationFilter(d.hueSatHue(), d.hueSatSaturation()));
    closeCard(session, DialogCard::hueSaturation);
}

void confirmLightnessContrast(EditorSession& session)
{
    const DialogState& d = session.dialogs();
    selection::applyPixelFilter(
        session, "Lightness/Contrast", "sun.max", selection::lightnessContrastFilter(d.lcLightness(), d.lcContrast()));
    closeCard(session, DialogCard::lightnessContrast);
}

bool strokeSelectionCommand(EditorSession& session, std::int64_t radius, const std::set<int>& edges, PixelColor color,
    StrokePixelStyle pixelStyle, StrokeLocation location)
{
    // Checked ahead of the pixel-filter command, so without a selection the radius and edges are
    // not even looked at.
    if (!CommandFrame(session).artwork().selection) return false;
    // The pixel-filter command picks the cel, refuses locks and records the
    // step by the layer's and frame's ids; the stroker moves the selection
    // by the cel's position.
    return selection::applyPixelFilter(session, "Stroke Selection", "selection.pin.in.out",
        [&](const PixelBuffer& image, const KernelSelection& selection) {
            // Radius, edges and colour are captured by reference, so the lambda is valid only
            // while this call runs; keeping it for later would need copies.
            return strokeSelection(image, selection, radius, edges, color, pixelStyle, location);
        });
}

void confirmStrokeSelection(EditorSession& session)
{
    const DialogState& d = session.dialogs();
    std::set<int> edges;
    // Codes outside 0...8 and the code 4 are dropped, and the set merges repeats: 0, 4, 9, 0, 7
    // leaves {0, 7}. The range test runs on the 64-bit value, so the cast to int cannot change it.
    // An empty set is still passed on.
    for (std::int64_t code : d.strokeEnabledEdges())
        if (code >= 0 && code <= 8 && code != 4) edges.insert(int(code));
    strokeSelectionCommand(session, d.strokeRadius(), edges,
        sourceColor(session, d.strokeSource(), d.strokeCustomColor()), d.strokePixelStyle(), d.strokeLocation());
    closeCard(session, DialogCard::strokeSelection);
}

std::pair<std::string, std::string> pasteWarningMessage(const DialogState& dialogs)
{
    // A stored reason replaces the size sentence, while the second line depends on the unreadable
    // flag alone, so the two are chosen independently.
    std::string first = dialogs.pasteWarningReason();
    if (first.empty())
        first = "The image you're trying to paste is " + std::to_string(dialogs.pasteWarningWidth()) + " \u00d7 "
            + std::to_string(dialogs.pasteWarningHeight())
            + " px, which exceeds the maximum canvas size of 4096 \u00d7 4096 px.";
    if (dialogs.pasteWarningUnreadable())
        return {first, "Copy the image again in the program it came from, or save it as a file and open that."};
    return {first, "Resize the image before pasting, or use a smaller source."};
}

// ---- Menu effects ----

LayerEffect pendingMenuEffect(LayerEffectType type, const MenuEffectContext& c)
{
    // Types without a case below, such as blur or drop shadow, keep the defaults that make gives
    // them.
    LayerEffect effect = LayerEffect::make(type);
    // Widened to 64 bits so that 3 * w below is not computed in int.
    const std::int64_t w = c.width, h = c.height;
    switch (type) {
    case LayerEffectType::outline:
        effect.outlineColor = c.foreground;
        break;
    case LayerEffectType::fill:
        // The fill takes the foreground's red, green and blue but is opaque, whereas the outline
        // above keeps the foreground's alpha.
        effect.fillColor = PixelColor {c.foreground.r, c.foreground.g, c.foreground.b, 255};
        break;
    case LayerEffectType::gradient:
        // A horizontal line across the middle half of the canvas: 100 x 60 gives (25, 30) to (75,
        // 30). Division truncates, so at width 1 both ends fall on x = 0.
        effect.gradientStartX = w / 4;
        effect.gradientStartY = h / 2;
        effect.gradientEndX = (3 * w) / 4;
        effect.gradientEndY = h / 2;
        effect.gradientColors
            = c.gradientColors.empty() ? std::vector<PixelColor> {c.foreground, c.background} : c.gradientColors;
        break;
    case LayerEffectType::dynamicLight:
        // Anchor and origin start on the same point, the canvas centre rounded down: 5 x 3 gives
        // (2, 1).
        effect.dlAnchorX = effect.dlOriginX = w / 2;
        effect.dlAnchorY = effect.dlOriginY = h / 2;
        // The palette goes in as a pointer into the context, null when there is none, so it is
        // valid only as long as the context lives.
        effect.dlBands = DynamicLight::makeBandRamp(c.foreground, c.activePalette ? &*c.activePalette : nullptr, 5);
        break;
    default:
        break;
    }
    return effect;
}

void openMenuEffect(EditorSession& session, LayerEffectType type)
{
    const Artwork& art = CommandFrame(session).artwork();
    ToolManager& tools = session.toolManager();
    MenuEffectContext context;
    context.width = art.width;
    context.height = art.height;
    context.foreground = tools.foregroundColor();
    context.background = tools.backgroundColor();
    context.gradientColors = tools.gradientTool.gradientColors();
    context.activePalette = session.palettes().activePalette();
    DialogState& d = session.dialogs();
    // The draft is stored before the flag is raised, so whatever reacts to the flag finds the new
    // effect and not the previous one.
    d.menuEffectDraft.set(pendingMenuEffect(type, context));
    d.showMenuEffectDialog.set(true);
}

bool menuEffectApplies(EditorSession& session)
{
    // For a type other than Index Shift the test ends at the first operand, without looking at the
    // artwork.
    return session.dialogs().menuEffectDraft().type != LayerEffectType::indexShift
        || CommandFrame(session).artwork().colorMode == ColorMode::indexed;
}

void applyMenuEffect(EditorSession& session)
{
    // Returns with the card still open, unlike the confirm functions above, which close it even
    // when their command refused.
    if (!menuEffectApplies(session)) return;
    const DialogState& d = session.dialogs();
    // A copy, so the command works on an effect that does not change with the dialog state.
    const LayerEffect effect = d.menuEffectDraft();
    if (d.menuEffectApplyAsRaster())
        selection::bakeEffect(session, effect);
    else
        selection::addEffectToActiveLayer(session, effect);
    closeCard(session, DialogCard::menuEffect);
}

std::optional<PixelBuffer> menuEffectPreview(
    const Artwork& art, int layerIndex, const LayerEffect& pending, bool asRaster)
{
    if (layerIndex < 0 || std::size_t(layerIndex) >= art.layers.size()) return std::nullopt;
    const std::optional<PixelBuffer> image = art.activeCelImage(layerIndex);
    if (!image || image->width() < 1 || image->height() < 1) return std::nullopt;
    const std::vector<PixelColor>* palette = effectPaletteColors(art);
    const Point at = art.activeCelPosition(layerIndex);
    // A copy of the layer's effects, so appending the pending one leaves the artwork as it was.
    std::vector<LayerEffect> own = art.resolvedEffects(layerIndex, art.activeFrameIndex);
    // The order decides the picture. With a blur on the layer and an outline pending, the raster
    // path outlines the pixels and then blurs the outline too; the other path blurs first and
    // outlines the blurred result.
    if (asRaster) {
        const PixelBuffer baked = applyLayerEffects({pending}, *image, palette, at.x, at.y);
        return applyLayerEffects(own, baked, palette, at.x, at.y);
    }
    own.push_back(pending);
    return applyLayerEffects(own, *image, palette, at.x, at.y);
}

// ---- Notices ----

void dismissTabletNotice(EditorSession& session)
{
    // Without settings the notice still closes, but nothing records that it was shown.
    if (AppSettings* settings = session.services().settings) settings->setHasShownTabletNotice(true);
    closeCard(session, DialogCard::tabletDetected);
}

void convertBlockedTextLayer(EditorSession& session)
{
    flattenTextFromEditor(session);
    closeCard(session, DialogCard::textLayerToolBlocked);
}

void registerOperationCardCommands(CommandRoutes& routes)
{
    // Pairs a menu command with the effect type its card starts from; a further effect item needs
    // a row here to open its card this way.
    const std::pair<std::string_view, LayerEffectType> items[] {
        {command::applyOutline, LayerEffectType::outline},
        {command::applyFill, LayerEffectType::fill},
        {command::applyDropShadow, LayerEffectType::dropShadow},
        {command::applyBlur, LayerEffectType::blur},
        {command::applyHueSaturation, LayerEffectType::hueSaturation},
        {command::applyLightnessContrast, LayerEffectType::lightnessContrast},
        {command::applyColorCurves, LayerEffectType::colorCurves},
        {command::applyIndexShift, LayerEffectType::indexShift},
        {command::applyDynamicLight, LayerEffectType::dynamicLight},
    };
    // The type copied out: older compilers cannot capture a structured binding.
    for (const auto& item : items) {
        const LayerEffectType type = item.second;
        // The type is captured by value because the handler outlives this function and its local
        // table.
        routes.receive(item.first, [type](EditorSession& s, const Notification&) { openMenuEffect(s, type); });
    }
}

} // namespace ferno
