// The operation cards' applies over a session: canvas scale clamping,
// stroke selection, the hue/saturation and lightness/contrast maths, the
// menu effect card, the notices and the card frames table.

#include "../editor/EditorTestSupport.h"

#include "commands/OperationCards.h"
#include "commands/SelectionCommands.h"
#include "documents/CommandNames.h"
#include "documents/DialogState.h"
#include "editor/CardFrames.h"
#include "editor/CommandFrame.h"
#include "editor/SessionReceivers.h"
#include "history/HistoryManager.h"
#include "kit/DialogCardSize.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::editortest;

namespace {

struct Cards {
    EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::vector<std::string> warnings;
    ScopedConnection watch;

    explicit Cards(int w = 8, int h = 8)
    {
        registerSessionReceivers(env.routes);
        registerOperationCardCommands(env.routes);
        session = env.makeSession(w, h);
        // A new document has no cel yet: the commands need one to work on.
        edit([](Artwork& a) { a.activeCel(a.layers[0].id); });
        watch = env.center().observe(std::string(canvasWarningNotification), [this](const Notification& n) {
            warnings.push_back(n.info<std::string>(std::string(infoKey::message)).value_or("?"));
        });
    }
    const Artwork& art() const { return session->document().document().artwork; }
    DialogState& dialogs() { return session->dialogs(); }
    void edit(const std::function<void(Artwork&)>& change)
    {
        Artwork a = art();
        change(a);
        CommandFrame(*session).write(std::move(a));
    }
    int steps() { return int(session->history().entryCount()); }
    std::string lastStep()
    {
        const auto index = session->history().currentIndex();
        return index > 0 ? session->history().entries()[std::size_t(index - 1)].actionName : "";
    }
    PixelColor pixel(int x, int y) const
    {
        const auto image = art().activeCelImage(0);
        return image ? image->pixelColor(x, y) : PixelColor {1, 1, 1, 1};
    }
    void paint(int x, int y, PixelColor c)
    {
        edit([&](Artwork& a) { a.setPixel(0, x, y, c); });
    }
    int countPixels(PixelColor c) const
    {
        const std::optional<PixelBuffer> cel = art().activeCelImage(0);
        if (!cel) return -1;
        const PixelBuffer& image = *cel;
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == c;
        return n;
    }
};

Selection rect(double x, double y, double w, double h)
{
    Selection s;
    s.bounds = Rect {{x, y}, {w, h}};
    return s;
}

constexpr PixelColor red {255, 0, 0, 255};

} // namespace

// ---- Frames ----

TEST(CardFrames, EveryOperationCardHasItsFrame)
{
    DialogState d;
    struct Row {
        DialogCard card;
        const char* icon;
        const char* confirm;
        double maxWidth;
        std::optional<double> idealWidth, maxHeight;
        bool scrolls;
        const char* secondary;
    };
    const Row rows[] {
        {DialogCard::canvasSize, "crop", "Apply", 360, {}, DialogCardSize::contentHeight, true, ""},
        {DialogCard::canvasScale, "arrow.up.left.and.down.right.and.arrow.up.right.and.down.left", "Apply", 360, {},
            DialogCardSize::contentHeight, true, ""},
        {DialogCard::modifySelection, "rectangle.dashed", "Apply", 480, {}, DialogCardSize::contentHeight, true, ""},
        {DialogCard::fillSelection, "paintbucket.fill", "Fill", 480, {}, DialogCardSize::contentHeight, true, ""},
        {DialogCard::strokeSelection, "selection.pin.in.out", "Apply", 480, {}, {}, true, ""},
        {DialogCard::hueSaturation, "slider.horizontal.3", "Apply", 480, {}, {}, true, ""},
        {DialogCard::lightnessContrast, "sun.max", "Apply", 480, {}, {}, true, ""},
        {DialogCard::pasteWarning, "exclamationmark.triangle", "Dismiss", 480, {}, {}, true, ""},
        {DialogCard::replaceColor, "arrow.left.arrow.right", "Replace", 600, 600, 720, false, ""},
        {DialogCard::importSpriteSheet, "square.grid.3x3", "Import", 1040, 1040, 880, false, ""},
        {DialogCard::quantize, "square.grid.3x3", "Apply", 480, {}, DialogCardSize::contentHeight, true, ""},
        {DialogCard::newPalette, "paintpalette", "Create", 480, {}, {}, true, ""},
        {DialogCard::unlockPalette, "lock.open", "Unlock & Copy", 480, {}, {}, true, ""},
        {DialogCard::tabletDetected, "applepencil", "Got It", 480, {}, {}, true, ""},
        {DialogCard::textLayerToolBlocked, "textformat", "Yes", 480, {}, {}, true, "No"},
        {DialogCard::updateAvailable, "arrow.down.circle", "Download", 480, {}, {}, true, "Skip This Version"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(cardTitle(row.card, d)));
        const CardFrame f = cardFrame(row.card, d);
        EXPECT_EQ(f.icon, row.icon);
        EXPECT_EQ(f.confirmLabel, row.confirm);
        EXPECT_EQ(f.maxWidth, row.maxWidth);
        EXPECT_EQ(f.idealWidth, row.idealWidth);
        EXPECT_EQ(f.maxHeight, row.maxHeight);
        EXPECT_EQ(f.scrollableBody, row.scrolls);
        EXPECT_EQ(f.secondaryLabel, row.secondary);
        EXPECT_TRUE(f.helpTopic.empty());
    }
    // The menu effect card follows its effect's kind.
    d.menuEffectDraft.set(LayerEffect::make(LayerEffectType::hueSaturation));
    const CardFrame effect = cardFrame(DialogCard::menuEffect, d);
    EXPECT_EQ(effect.icon, iconName(LayerEffectType::hueSaturation));
    EXPECT_EQ(effect.helpTopic, displayName(LayerEffectType::hueSaturation));
    EXPECT_EQ(effect.maxWidth, 460);
    EXPECT_EQ(effect.idealWidth, 460);
    EXPECT_EQ(effect.maxHeight, 760);
    // Its body scrolls: an editor taller than the room (a colour picker,
    // the light's fields and ramp) is never squeezed.
    EXPECT_TRUE(effect.scrollableBody);
}

TEST(CardFrames, ConfirmRulesFollowTheFields)
{
    DialogState d;
    EXPECT_TRUE(cardConfirmEnabled(DialogCard::strokeSelection, d));
    d.strokeEnabledEdges.set({});
    EXPECT_FALSE(cardConfirmEnabled(DialogCard::strokeSelection, d));
    d.strokeEnabledEdges.set({7});
    EXPECT_TRUE(cardConfirmEnabled(DialogCard::strokeSelection, d));

    const std::pair<const char*, bool> names[] {{"", false}, {" \t ", false}, {"  Warm  ", true}, {"x", true}};
    for (const auto& [name, enabled] : names) {
        d.newPaletteName.set(name);
        EXPECT_EQ(cardConfirmEnabled(DialogCard::newPalette, d), enabled) << '"' << name << '"';
    }
    d.spriteFrameWidth.set(0);
    EXPECT_FALSE(cardConfirmEnabled(DialogCard::importSpriteSheet, d));
    for (DialogCard card : {DialogCard::canvasSize, DialogCard::canvasScale, DialogCard::quantize,
             DialogCard::menuEffect, DialogCard::replaceColor, DialogCard::pasteWarning})
        EXPECT_TRUE(cardConfirmEnabled(card, d));
}

// ---- Canvas ----

TEST(OperationCards, CanvasScaleOpensAtTwiceTheSizeAndClampsItsTarget)
{
    Cards c(32, 24);
    c.session->run(command::showCanvasScaleDialog);
    EXPECT_EQ(c.dialogs().scaleSizeTargetWidth(), 64);
    EXPECT_EQ(c.dialogs().scaleSizeTargetHeight(), 48);
    EXPECT_EQ(c.dialogs().scaleSizePercentage(), 200.0);

    EXPECT_EQ(clampedScaleSide(0), 1);
    EXPECT_EQ(clampedScaleSide(-7), 1);
    EXPECT_EQ(clampedScaleSide(5000), 4096);
    EXPECT_EQ(clampedScaleSide(4096), 4096);

    c.dialogs().scaleSizeTargetWidth.set(0);
    c.dialogs().scaleSizeTargetHeight.set(5000);
    confirmCanvasScale(*c.session);
    EXPECT_EQ(c.art().width, 1);
    EXPECT_EQ(c.art().height, 4096);
    EXPECT_FALSE(c.dialogs().showCanvasScaleDialog());
    EXPECT_EQ(c.lastStep(), "Canvas Scale");
    // The parameters stay for the next opening.
    EXPECT_EQ(c.dialogs().scaleSizeTargetWidth(), 0);
}

TEST(OperationCards, CanvasSizeAppliesTheCardsValuesAndCloses)
{
    Cards c(8, 8);
    c.session->run(command::showCanvasSizeDialog);
    c.dialogs().canvasSizeNewWidth.set(12);
    c.dialogs().canvasSizeNewHeight.set(5);
    c.dialogs().canvasSizeAnchor.set(AnchorPoint::topLeft);
    confirmCanvasSize(*c.session);
    EXPECT_EQ(c.art().width, 12);
    EXPECT_EQ(c.art().height, 5);
    EXPECT_FALSE(c.dialogs().showCanvasSizeDialog());
    EXPECT_EQ(c.steps(), 1);
    c.session->history().undo();
    EXPECT_EQ(c.art().width, 8);
}

TEST(OperationCards, FillTakesTheBackgroundColourAtApplyTime)
{
    Cards c(4, 4);
    c.session->run(command::showFillSelectionDialog);
    c.dialogs().fillSource.set(FillSource::background);
    c.session->toolManager().setBackgroundColor(PixelColor {1, 2, 3, 255});
    confirmFillSelection(*c.session);
    EXPECT_EQ(c.pixel(3, 3), (PixelColor {1, 2, 3, 255}));
    EXPECT_FALSE(c.dialogs().showFillSelectionDialog());
}

TEST(OperationCards, PasteWarningNamesTheSizeWithoutSeparators)
{
    DialogState dialogs;
    dialogs.pasteWarningWidth.set(5000);
    dialogs.pasteWarningHeight.set(300);
    const auto [first, second] = pasteWarningMessage(dialogs);
    EXPECT_EQ(first,
        "The image you're trying to paste is 5000 \u00d7 300 px, which exceeds the maximum canvas size of 4096 \u00d7 "
        "4096 px.");
    EXPECT_EQ(second, "Resize the image before pasting, or use a smaller source.");
}

// ---- Stroke selection ----

TEST(StrokeSelection, OnePixelAtRadiusOnePaintsFourOrEightNeighbours)
{
    for (const auto& [style, painted] :
        {std::pair {StrokePixelStyle::staircase, 4}, std::pair {StrokePixelStyle::pixelPerfect, 8}}) {
        Cards c(5, 5);
        c.edit([](Artwork& a) { a.selection = rect(2, 2, 1, 1); });
        EXPECT_TRUE(
            strokeSelectionCommand(*c.session, 1, {0, 1, 2, 3, 5, 6, 7, 8}, red, style, StrokeLocation::outside));
        EXPECT_EQ(c.countPixels(red), painted);
        EXPECT_EQ(c.pixel(2, 2), PixelColor {});
        EXPECT_EQ(c.lastStep(), "Stroke Selection");
    }
}

TEST(StrokeSelection, MovesTheSelectionByTheCelsPositionAndUndoesByIds)
{
    Cards c(8, 8);
    c.edit([](Artwork& a) {
        Trace cel;
        cel.image = PixelBuffer(4, 4);
        cel.position = Point {2, 2};
        a.frames[0].traces[a.layers[0].id] = cel;
        a.selection = rect(3, 3, 1, 1); // cel pixel (1, 1)
    });
    strokeSelectionCommand(*c.session, 1, {7}, red, StrokePixelStyle::pixelPerfect, StrokeLocation::outside);
    EXPECT_EQ(c.pixel(1, 2), red); // straight below, in the cel's own pixels
    EXPECT_EQ(c.countPixels(red), 1);
    c.session->history().undo();
    EXPECT_EQ(c.countPixels(red), 0);
}

TEST(StrokeSelection, RefusalsAndEmptyStrokes)
{
    Cards c(4, 4);
    // No selection: nothing, no step.
    EXPECT_FALSE(strokeSelectionCommand(*c.session, 1, {1}, red, StrokePixelStyle::staircase, StrokeLocation::outside));
    EXPECT_EQ(c.steps(), 0);
    // Radius 0 records the step with the pixels unchanged.
    c.edit([](Artwork& a) { a.selection = rect(1, 1, 2, 2); });
    const int before = c.steps();
    EXPECT_TRUE(strokeSelectionCommand(*c.session, 0, {1}, red, StrokePixelStyle::staircase, StrokeLocation::outside));
    EXPECT_EQ(c.steps(), before + 1);
    EXPECT_EQ(c.countPixels(red), 0);
    // A locked layer warns.
    c.edit([](Artwork& a) { a.layers[0].isLocked = true; });
    const int locked = c.steps();
    EXPECT_FALSE(strokeSelectionCommand(*c.session, 1, {1}, red, StrokePixelStyle::staircase, StrokeLocation::outside));
    EXPECT_EQ(c.warnings, std::vector<std::string> {"Layer is locked."});
    EXPECT_EQ(c.steps(), locked);
}

TEST(StrokeSelection, CardUsesItsParametersAndCloses)
{
    Cards c(5, 5);
    c.edit([](Artwork& a) { a.selection = rect(2, 2, 1, 1); });
    c.session->run(command::showStrokeSelectionDialog);
    c.dialogs().strokeSource.set(FillSource::custom);
    c.dialogs().strokeCustomColor.set(PixelColor {10, 20, 30, 128});
    c.dialogs().strokePixelStyle.set(StrokePixelStyle::staircase);
    confirmStrokeSelection(*c.session);
    EXPECT_EQ(c.countPixels(PixelColor {10, 20, 30, 128}), 4);
    EXPECT_FALSE(c.dialogs().showStrokeSelectionDialog());
}

// ---- Hue / saturation and lightness / contrast ----

TEST(ColorAdjustCards, HueSaturationMaths)
{
    struct Case {
        PixelColor in;
        double hue, saturation;
        PixelColor out;
    };
    const Case cases[] {
        {{200, 100, 50, 255}, 0, 1, {200, 99, 49, 255}}, // truncation: no exact identity
        {{255, 0, 0, 255}, 0, 1, {255, 0, 0, 255}}, {{128, 128, 128, 255}, 0, 1, {128, 128, 128, 255}},
        {{255, 0, 0, 255}, -30, 1, {255, 0, 127, 255}},
        {{200, 100, 50, 77}, 0, 0, {200, 200, 200, 77}}, // grey at the largest channel, alpha kept
        {{200, 150, 100, 255}, 0, 3, {200, 100, 0, 255}}, // saturation 1.5 capped at 1
    };
    for (const Case& k : cases) {
        Cards c(2, 1);
        c.paint(0, 0, k.in);
        c.dialogs().hueSatHue.set(k.hue);
        c.dialogs().hueSatSaturation.set(k.saturation);
        c.dialogs().showHueSatDialog.set(true);
        confirmHueSaturation(*c.session);
        EXPECT_EQ(c.pixel(0, 0), k.out) << int(k.in.r) << "," << int(k.in.g) << "," << int(k.in.b) << " hue " << k.hue;
        EXPECT_EQ(c.pixel(1, 0), PixelColor {}); // transparent stays
        EXPECT_EQ(c.lastStep(), "Hue/Saturation");
        EXPECT_FALSE(c.dialogs().showHueSatDialog());
    }
}

TEST(ColorAdjustCards, LightnessContrastMaths)
{
    // Every channel value once, on the red channel of 256 pixels.
    const auto run = [&](double lightness, double contrast) {
        Cards k(16, 16);
        k.edit([](Artwork& a) {
            for (int v = 0; v < 256; ++v) a.setPixel(0, v % 16, v / 16, PixelColor {std::uint8_t(v), 9, 0, 255});
        });
        k.dialogs().lcLightness.set(lightness);
        k.dialogs().lcContrast.set(contrast);
        confirmLightnessContrast(*k.session);
        EXPECT_EQ(k.lastStep(), "Lightness/Contrast");
        std::vector<int> out;
        for (int v = 0; v < 256; ++v) out.push_back(k.pixel(v % 16, v / 16).r);
        return out;
    };
    const std::vector<int> same = run(0, 0);
    int lowered = 0;
    for (int v = 0; v < 256; ++v) {
        EXPECT_TRUE(same[std::size_t(v)] == v || same[std::size_t(v)] == v - 1) << v;
        lowered += same[std::size_t(v)] == v - 1;
    }
    EXPECT_EQ(lowered, 20);
    for (int v : {0, 128, 255}) EXPECT_EQ(same[std::size_t(v)], v);
    for (int v : {1, 2, 5, 9}) EXPECT_EQ(same[std::size_t(v)], v - 1);
    for (int out : run(0, -1)) EXPECT_EQ(out, 127);
    for (int out : run(1, 0)) EXPECT_EQ(out, 255);
    for (int out : run(-1, 0)) EXPECT_EQ(out, 0);
}

// ---- Menu effects ----

TEST(MenuEffectCard, PendingEffectsTakeTheCanvasAndColours)
{
    MenuEffectContext context;
    context.width = 64;
    context.height = 32;
    context.foreground = PixelColor {10, 20, 30, 40};
    context.background = PixelColor {1, 1, 1, 255};
    const LayerEffect gradient = pendingMenuEffect(LayerEffectType::gradient, context);
    EXPECT_EQ(gradient.gradientStartX, 16);
    EXPECT_EQ(gradient.gradientStartY, 16);
    EXPECT_EQ(gradient.gradientEndX, 48);
    EXPECT_EQ(gradient.gradientEndY, 16);
    EXPECT_EQ(gradient.gradientColors, (std::vector<PixelColor> {context.foreground, context.background}));
    context.gradientColors = {red};
    EXPECT_EQ(pendingMenuEffect(LayerEffectType::gradient, context).gradientColors, std::vector<PixelColor> {red});

    EXPECT_EQ(pendingMenuEffect(LayerEffectType::fill, context).fillColor, (PixelColor {10, 20, 30, 255}));
    EXPECT_EQ(pendingMenuEffect(LayerEffectType::outline, context).outlineColor, context.foreground);
    const LayerEffect light = pendingMenuEffect(LayerEffectType::dynamicLight, context);
    EXPECT_EQ(light.dlAnchorX, 32);
    EXPECT_EQ(light.dlOriginY, 16);
    ASSERT_TRUE(light.dlBands);
    EXPECT_EQ(light.dlBands->size(), 5u);
    const LayerEffect blur = pendingMenuEffect(LayerEffectType::blur, context);
    LayerEffect defaults = LayerEffect::make(LayerEffectType::blur);
    defaults.id = blur.id;
    EXPECT_EQ(blur, defaults);
}

TEST(MenuEffectCard, MenuItemsOpenTheCardAndApplyAddsOrBakes)
{
    Cards c(4, 4);
    c.paint(1, 1, PixelColor {200, 100, 50, 255});
    // Posts reach the focused document only.
    c.env.center().post(std::string(command::applyHueSaturation));
    EXPECT_FALSE(c.dialogs().showMenuEffectDialog());
    c.env.focused = c.session->id();
    c.env.center().post(std::string(command::applyHueSaturation));
    ASSERT_TRUE(c.dialogs().showMenuEffectDialog());
    EXPECT_EQ(c.dialogs().menuEffectDraft().type, LayerEffectType::hueSaturation);

    applyMenuEffect(*c.session);
    EXPECT_FALSE(c.dialogs().showMenuEffectDialog());
    ASSERT_EQ(c.art().layers[0].effects.size(), 1u);
    EXPECT_NE(c.art().layers[0].effects[0].id, c.dialogs().menuEffectDraft().id);
    EXPECT_EQ(c.lastStep(), "Add " + std::string(displayName(LayerEffectType::hueSaturation)) + " Effect");

    // As raster: the pixels change, no effect is added; the choice stays.
    c.session->toolManager().setForegroundColor(PixelColor {9, 8, 7, 100});
    c.session->run(command::applyFill);
    c.dialogs().menuEffectApplyAsRaster.set(true);
    const int effects = int(c.art().layers[0].effects.size());
    applyMenuEffect(*c.session);
    EXPECT_EQ(int(c.art().layers[0].effects.size()), effects);
    EXPECT_EQ(c.lastStep(), displayName(LayerEffectType::fill));
    EXPECT_EQ(c.pixel(1, 1), (PixelColor {9, 8, 7, 255}));
    EXPECT_EQ(c.pixel(0, 0), PixelColor {});
    c.session->run(command::applyBlur);
    EXPECT_TRUE(c.dialogs().menuEffectApplyAsRaster());
}

// ---- Notices ----

TEST(NoticeCards, TabletNoticeIsShownOnceAndTextNoticeClosesWithoutContext)
{
    Cards c;
    c.session->run(command::tabletDetected);
    ASSERT_TRUE(c.dialogs().showTabletDetectedNotice());
    dismissTabletNotice(*c.session);
    EXPECT_FALSE(c.dialogs().showTabletDetectedNotice());
    EXPECT_TRUE(c.env.documents.settings->hasShownTabletNotice());
    c.session->run(command::tabletDetected);
    EXPECT_FALSE(c.dialogs().showTabletDetectedNotice());

    c.dialogs().showTextLayerToolBlocked.set(true);
    convertBlockedTextLayer(*c.session); // no canvas: no tool context
    EXPECT_FALSE(c.dialogs().showTextLayerToolBlocked());
    EXPECT_EQ(c.steps(), 0);
}
