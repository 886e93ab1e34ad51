// The operation cards in a card host over a real session: the host's order,
// every way out that does not apply, a confirm that applies once, enable
// rules that follow the fields, and the notices' own ways out.

#include "../../editor/EditorTestSupport.h"

#include "commands/OperationCards.h"
#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/SessionReceivers.h"
#include "history/HistoryManager.h"
#include "shell/PaletteLibrary.h"
#include "support/QtTestApp.h"
#include "support/ScriptedFilePanel.h"
#include "ui/dialogs/AdvancedExportDialog.h"
#include "ui/dialogs/CardForms.h"
#include "ui/dialogs/OperationCards.h"
#include "ui/dialogs/TimelapseExportDialog.h"
#include "ui/dialogs/bodies/BodyControls.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/kit/LabelFitSupport.h"
#include "ui/kit/ModalCard.h"
#include "ui/kit/PaintedTextSupport.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/ScrubField.h"
#include "ui/panels/color/CompactColorPicker.h"
#include "ui/panels/color/InlineColorSwatch.h"
#include "ui/window/CardHost.h"

#include "export/ExportDialogModel.h"
#include "export/TimelapseDialogModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include <unistd.h>

using namespace ferno;
using namespace ferno::editortest;

namespace {

// A real editing session with its card host in a shown window, the base of nearly every test here.
// Members are destroyed in reverse order, so the session goes before the panel it was given a
// pointer to, and the environment with its scheduler outlives them both.
struct Host {
    QApplication& app = test::qtApp(); // before any widget
    EditorTestEnvironment env;
    ferno::testing::ScriptedFilePanel panel;
    std::shared_ptr<EditorSession> session;
    QWidget window;
    std::unique_ptr<CardHost> host;

    // The artwork is 8 by 6 unless a test asks otherwise; tests that must not apply a canvas size
    // check that the width is still 8.
    explicit Host(int width = 8, int height = 6)
    {
        registerSessionReceivers(env.routes);
        registerOperationCardCommands(env.routes);
        EditorServices services = env.services();
        services.filePanel = &panel;
        session = EditorSession::make(env.documents.makeDocument(width, height), services);
        // The artwork is copied, changed and written back whole, since `art()` hands out only a
        // const reference to the session's own.
        Artwork a = art();
        a.activeCel(a.layers[0].id); // the commands need a cel
        // This write leaves the history empty. Tests rely on that when they expect 0 entries after
        // a cancel and exactly 1 after a confirm.
        CommandFrame(*session).write(std::move(a));
        window.resize(900, 700);
        window.show();
        host = std::make_unique<CardHost>(session->dialogs(), env.documents.scheduler, &window);
        // No layout manages the host inside the window, so it keeps this rectangle until a test
        // sets another. A test that resizes the window must set the host's geometry again.
        host->setGeometry(window.rect());
        installOperationCards(*host, *session);
        QApplication::processEvents();
    }
    // The host goes first, then the deletions Qt has put off are carried out while the window,
    // session and environment still exist. Left to a later event loop, a dialog could be destroyed
    // after the things it refers to.
    ~Host()
    {
        host.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const Artwork& art() const { return session->document().document().artwork; }
    DialogState& dialogs() { return session->dialogs(); }
    // The heading on the card now shown, read from the header's label. It is empty when no card is
    // up or the header has no such label, so a comparison fails with a readable message and does
    // not crash.
    QString title() const
    {
        FernoDialog* dialog = host->dialog();
        if (!dialog) return {};
        auto* label = dialog->header()->findChild<QLabel*>(QStringLiteral("title"));
        return label ? label->text() : QString();
    }
    // Clicks, moves the test scheduler on by 0.2 so that timed closing work runs without real
    // waiting, then carries out deferred deletions. The dialog that held the button can be gone on
    // return, so callers fetch `host->dialog()` again before using a card.
    void press(DialogButton* button)
    {
        button->click();
        env.documents.scheduler.advance(0.2);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST(OperationCardsUi, OnlyTheEarlierCardShowsAndCancellingShowsTheNext)
{
    Host h;
    // Quantize is asked for first and Canvas Size second, yet Canvas Size shows: the host's own
    // order decides, not the order in which the flags were set.
    h.dialogs().showQuantizeDialog.set(true);
    h.dialogs().showCanvasSizeDialog.set(true);
    EXPECT_EQ(h.host->shownCard(), DialogCard::canvasSize);
    EXPECT_EQ(h.title(), QStringLiteral("Canvas Size"));
    EXPECT_EQ(h.host->dialog()->confirmButton()->text(), QStringLiteral("Apply"));
    // Cancelling clears only the card in front. The flag for Quantize is still set, so that card
    // comes up next without being asked for again.
    h.press(h.host->dialog()->cancelButton());
    EXPECT_EQ(h.host->shownCard(), DialogCard::quantize);
    EXPECT_EQ(h.title(), QStringLiteral("Quantize"));
    EXPECT_EQ(h.art().width, 8);
}

TEST(OperationCardsUi, EscapeBackdropAndCloseButtonNeverApply)
{
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        // A new host for each way out, so that each starts with an open card, an untouched artwork
        // and an empty history.
        Host h;
        h.session->run(command::showCanvasSizeDialog);
        // The pending width differs from the artwork's 8, so an apply by mistake would show in
        // both the width and the history.
        h.dialogs().canvasSizeNewWidth.set(20);
        FernoDialog* dialog = h.host->dialog();
        ASSERT_TRUE(dialog);
        switch (way) {
        case 0:
            test::sendKey(&h.window, Qt::Key_Escape);
            break;
        case 1:
            // The dialog takes in the backdrop as well as the card. A press at (2, 2), by its
            // corner, falls outside the card and so counts as a press on the backdrop.
            test::sendMouse(dialog, QEvent::MouseButtonPress, QPointF(2, 2));
            break;
        case 2:
            dialog->header()->closeButton()->click();
            break;
        }
        h.env.documents.scheduler.advance(0.2);
        EXPECT_FALSE(h.dialogs().showCanvasSizeDialog());
        EXPECT_EQ(h.art().width, 8);
        EXPECT_EQ(h.session->history().entryCount(), 0u);
        EXPECT_EQ(h.dialogs().canvasSizeNewWidth(), 20); // kept for the next opening
    }
}

// Confirms three times over, by the button, by Return and by a direct call, before the closing
// work has had time to run. Only the first may apply: the width becomes 20 and the history gains
// one entry, not three.
TEST(OperationCardsUi, ConfirmAppliesOnce)
{
    Host h;
    h.session->run(command::showCanvasSizeDialog);
    h.dialogs().canvasSizeNewWidth.set(20);
    FernoDialog* dialog = h.host->dialog();
    ASSERT_TRUE(dialog);
    dialog->confirmButton()->click();
    test::sendKey(&h.window, Qt::Key_Return);
    // The pointer taken before the first confirm is still used here, which works because deferred
    // deletions are not carried out until after the scheduler has moved on.
    dialog->confirm();
    h.env.documents.scheduler.advance(0.2);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(h.art().width, 20);
    EXPECT_EQ(h.session->history().entryCount(), 1u);
    EXPECT_FALSE(h.dialogs().showCanvasSizeDialog());
    EXPECT_EQ(h.host->dialog(), nullptr);
}

TEST(OperationCardsUi, StrokeApplyFollowsTheEdges)
{
    Host h;
    h.session->run(command::showStrokeSelectionDialog);
    ASSERT_EQ(h.host->shownCard(), DialogCard::strokeSelection);
    EXPECT_TRUE(h.host->dialog()->isConfirmEnabled());
    // With no edge left there is nothing to stroke, so the confirm button must go off as soon as
    // the state changes, with no reopening of the card.
    h.dialogs().strokeEnabledEdges.set({});
    EXPECT_FALSE(h.host->dialog()->isConfirmEnabled());
    // Clicking an edge cell of the card's grid turns it back on.
    auto* grid = h.host->dialog()->findChild<CellGridView*>();
    ASSERT_TRUE(grid);
    // Press and release both land in the centre of cell 7. Starting from the empty set, the result
    // must be exactly {7}, which shows that the grid writes to the same state the enable rule
    // reads.
    test::sendMouse(grid, QEvent::MouseButtonPress, grid->cellRect(7).center());
    test::sendMouse(grid, QEvent::MouseButtonRelease, grid->cellRect(7).center());
    EXPECT_EQ(h.dialogs().strokeEnabledEdges(), (std::set<std::int64_t> {7}));
    EXPECT_TRUE(h.host->dialog()->isConfirmEnabled());
}

TEST(OperationCardsUi, FillAndStrokeCustomColourSwatchesOpenThePicker)
{
    // Both cards use the same kind of swatch but write to different fields of the dialog state, so
    // the whole path is run once for each.
    for (const auto show : {command::showFillSelectionDialog, command::showStrokeSelectionDialog}) {
        Host h;
        h.session->run(show);
        ASSERT_TRUE(h.host->dialog());
        auto* swatch = h.host->dialog()->findChild<InlineColorSwatch*>(QStringLiteral("Custom color"));
        ASSERT_TRUE(swatch);
        test::sendMouse(swatch, QEvent::MouseButtonPress, QPointF(4, 4));
        ASSERT_TRUE(swatch->pickerDialog());
        EXPECT_EQ(swatch->pickerDialog()->windowModality(), Qt::WindowModal);
        // Addresses are compared, not contents: the picker must work on the session's own palette
        // manager, not on a copy that would miss later changes.
        EXPECT_EQ(&swatch->paletteManager(), &h.session->palettes().manager());
        QLineEdit* red = swatch->picker()->field(ColorField::red);
        red->setFocus();
        // Selecting the old channel value first makes the typed digits replace it. Without this,
        // "12" would be added to whatever the field held.
        red->selectAll();
        QTest::keyClicks(red, "12");
        QTest::keyClick(red, Qt::Key_Return);
        // Work the picker has queued is run before Apply is clicked, so the colour taken is the
        // one just typed.
        h.env.documents.scheduler.runPending();
        swatch->applyButton()->click();
        EXPECT_FALSE(swatch->pickerDialog());
        // Each card's colour is read from its own field, chosen by the command that opened the
        // card. A swatch tied to the wrong field would leave the red channel here unchanged.
        const PixelColor custom = show == command::showFillSelectionDialog ? h.dialogs().fillCustomColor()
                                                                           : h.dialogs().strokeCustomColor();
        EXPECT_EQ(custom.r, 12);
        EXPECT_EQ(swatch->color(), custom);
        // Choosing a colour only prepares the card. The artwork has not been touched, so there
        // must be nothing to undo.
        EXPECT_EQ(h.session->history().entryCount(), 0u);
    }
}

TEST(OperationCardsUi, NewPaletteCreateFollowsTheName)
{
    Host h;
    // Three spaces are not empty text but still count as no name, so Create stays off. " Warm "
    // has letters between its spaces and turns it on while the card is open.
    h.dialogs().newPaletteName.set("   ");
    h.dialogs().showNewPaletteDialog.set(true);
    ASSERT_TRUE(h.host->dialog());
    EXPECT_FALSE(h.host->dialog()->isConfirmEnabled());
    h.dialogs().newPaletteName.set(" Warm ");
    EXPECT_TRUE(h.host->dialog()->isConfirmEnabled());
}

TEST(OperationCardsUi, TabletNoticeMarksItselfShownOnEscape)
{
    Host h;
    h.session->run(command::tabletDetected);
    ASSERT_EQ(h.host->shownCard(), DialogCard::tabletDetected);
    EXPECT_EQ(h.host->dialog()->confirmButton()->text(), QStringLiteral("Got It"));
    // Escape has to do the work of the notice's button too: it clears the flag and records in the
    // settings that the notice was shown, so leaving by the keyboard is remembered as well.
    test::sendKey(&h.window, Qt::Key_Escape);
    EXPECT_FALSE(h.dialogs().showTabletDetectedNotice());
    EXPECT_TRUE(h.env.documents.settings->hasShownTabletNotice());
}

TEST(OperationCardsUi, TextLayerNoticeNoOnlyCloses)
{
    Host h;
    // The tool's name is set before the flag, so it is already there when the flag brings the card
    // up and its label is filled in.
    h.dialogs().textLayerBlockedToolName.set("Brush");
    h.dialogs().showTextLayerToolBlocked.set(true);
    FernoDialog* dialog = h.host->dialog();
    ASSERT_TRUE(dialog && dialog->secondaryButton());
    EXPECT_EQ(dialog->secondaryButton()->text(), QStringLiteral("No"));
    auto* tool = dialog->findChild<QLabel*>(QStringLiteral("blockedTool"));
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->text(), QStringLiteral("Tool: Brush"));
    h.press(dialog->secondaryButton());
    EXPECT_FALSE(h.dialogs().showTextLayerToolBlocked());
}

TEST(OperationCardsUi, MenuEffectCardShowsTheEffectAndAppliesAsRaster)
{
    Host h;
    // The command below is posted to the notification center and not run on the session directly.
    // Naming this session as the focused one is what leads the posted command to it.
    h.env.focused = h.session->id();
    // The lambda is called on the spot and returns a changed copy of the artwork. As in the host's
    // constructor, this write adds no history entry, so the single entry expected at the end comes
    // from the confirm.
    CommandFrame(*h.session).write([&] {
        Artwork a = h.art();
        a.setPixel(0, 1, 1, PixelColor {255, 0, 0, 255});
        return a;
    }());
    h.env.center().post(std::string(command::applyHueSaturation));
    ASSERT_EQ(h.host->shownCard(), DialogCard::menuEffect);
    EXPECT_EQ(h.title(), QString::fromUtf8(displayName(LayerEffectType::hueSaturation).data()));
    FernoDialog* dialog = h.host->dialog();
    auto* preview = dialog->findChild<QLabel*>(QStringLiteral("effectPreview"));
    ASSERT_TRUE(preview);
    EXPECT_FALSE(preview->pixmap().isNull());
    auto* raster = dialog->findChild<QCheckBox*>(QStringLiteral("applyAsRaster"));
    ASSERT_TRUE(raster);
    // A real click, so that the link from the check box to the dialog state is tested along with
    // the apply.
    raster->click();
    EXPECT_TRUE(h.dialogs().menuEffectApplyAsRaster());
    h.press(dialog->confirmButton());
    EXPECT_FALSE(h.dialogs().showMenuEffectDialog());
    // Applied as raster, the effect goes into the pixels. The layer's list of effects therefore
    // stays empty, while the change is still one step in the history.
    EXPECT_TRUE(h.art().layers[0].effects.empty());
    EXPECT_EQ(h.session->history().entryCount(), 1u);
}

// The Quantize card previews the artwork as the apply would leave it: four
// colours brought down to two, and to three once the count is raised.
TEST(OperationCardsUi, TheQuantizeCardPreviewsTheQuantizedPicture)
{
    Host h;
    const PixelColor colors[] {{250, 10, 10, 255}, {240, 30, 20, 255}, {10, 10, 250, 255}, {20, 200, 30, 255}};
    CommandFrame(*h.session).write([&] {
        Artwork a = h.art();
        // Lays the colours out in blocks 2 wide and 3 high. In the upper three rows x / 2 gives
        // colours 0, 1, 2, 3; in the lower three 2 is added, giving 2, 3, 0, 1. For example x = 5,
        // y = 4 gives 2 + 2 = 4, and 4 % 4 is colour 0. Each colour covers 12 of the 48 pixels.
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) a.setPixel(0, x, y, colors[(x / 2 + y / 3 * 2) % 4]);
        return a;
    }());
    // Gathers the distinct pixel values of the preview as it stands at the moment of the call. A
    // smoothed enlargement would add blended colours and raise the count, so the sizes checked
    // below also need the preview to keep hard pixel edges. A missing picture gives an empty set,
    // which fails those checks.
    const auto shownColors = [&] {
        std::set<QRgb> found;
        auto* preview = h.host->dialog()->findChild<QLabel*>(QStringLiteral("quantizePreview"));
        EXPECT_TRUE(preview);
        if (!preview || preview->pixmap().isNull()) return found;
        const QImage image = preview->pixmap().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) found.insert(image.pixel(x, y));
        return found;
    };
    // The limit is set before the card opens, so the first preview is already made with two
    // colours.
    h.dialogs().quantizeMaxColors.set(2);
    h.dialogs().showQuantizeDialog.set(true);
    ASSERT_EQ(h.host->shownCard(), DialogCard::quantize);
    EXPECT_EQ(shownColors().size(), 2u) << "the picture with two colours";
    // Changed while the card is up: the preview has to be made again from the original four
    // colours, since a picture already cut to two could not give three.
    h.dialogs().quantizeMaxColors.set(3);
    EXPECT_EQ(shownColors().size(), 3u);
    EXPECT_EQ(h.session->history().entryCount(), 0u) << "a preview is no step";
}

// A card's divider is the theme's separator in either theme, not a line in
// the text colour.
TEST(OperationCardsUi, AFormDividerIsDrawnInTheThemesSeparator)
{
    test::qtApp();
    for (AppThemePreset preset : {AppThemePreset::light, AppThemePreset::dark}) {
        test::ThemeScope scope(preset);
        // The divider has no parent, so the test owns it. It is made after the theme is set and
        // destroyed before the theme scope ends.
        std::unique_ptr<QWidget> divider(formDivider());
        // A widget with no height of its own can report a hint of zero or below, and then 1 is
        // used. A hint above 1 is kept, so that the check on the next line catches it.
        divider->resize(40, divider->sizeHint().height() > 0 ? divider->sizeHint().height() : 1);
        EXPECT_EQ(divider->height(), 1);
        const QImage drawn = divider->grab().toImage();
        // Sampled at column 20 of 40, in the only row, well away from both ends. `rgb()` leaves
        // transparency out, so only the red, green and blue parts are compared.
        EXPECT_EQ(drawn.pixelColor(20, 0).rgb(), kitColor(divider.get(), kitTheme().separator).rgb())
            << "theme " << int(preset);
    }
}

TEST(OperationCardsUi, TheMenuEffectCardsEditorChangesTheDraftThatApplyUses)
{
    Host h;
    h.env.focused = h.session->id();
    h.env.center().post(std::string(command::applyHueSaturation));
    ASSERT_EQ(h.host->shownCard(), DialogCard::menuEffect);
    FernoDialog* dialog = h.host->dialog();
    auto* hue = dialog->findChild<PixelSlider*>(QStringLiteral("Hue"));
    ASSERT_TRUE(hue);
    // Taken after the card has opened, so the later comparison covers the drag alone.
    const std::size_t steps = h.session->history().entryCount();
    // Records the notifications that the document has changed. It has to be in place before the
    // drag, and it is read before the confirm, which is meant to change the document.
    editortest::Posts posts(h.env.center(), documentMutatedNotification);
    // A point 10 pixels beyond the left end of the track. Dragging there must stop at the lowest
    // hue, -180, and not run past it.
    const QPoint left(hue->trackArea().left() - 10, hue->trackArea().center().y());
    QTest::mousePress(hue, Qt::LeftButton, {}, hue->trackArea().center());
    QTest::mouseMove(hue, left);
    QTest::mouseRelease(hue, Qt::LeftButton, {}, left);
    // The draft in the dialog state has the new value while the layer still has no effect. The
    // confirm then copies that value over, which shows that the slider and the apply share one
    // draft.
    EXPECT_EQ(h.dialogs().menuEffectDraft().hueShift, -180);
    EXPECT_TRUE(posts.seen.empty()) << "the draft only";
    EXPECT_EQ(h.session->history().entryCount(), steps);
    EXPECT_TRUE(h.art().layers[0].effects.empty());
    h.press(dialog->confirmButton());
    ASSERT_EQ(h.art().layers[0].effects.size(), 1u);
    EXPECT_EQ(h.art().layers[0].effects[0].hueShift, -180);
}

// The menu card's preview is what the canvas will show: the layer's own
// effects (an outline here) before the new one, and after a baked one.
TEST(OperationCardsUi, TheMenuEffectPreviewKeepsTheLayersEffects)
{
    Host h;
    h.env.focused = h.session->id();
    const PixelColor red {255, 0, 0, 255}, green {0, 255, 0, 255};
    CommandFrame(*h.session).write([&] {
        Artwork a = h.art();
        // One red pixel with clear space about it leaves room for the outline, so red can come
        // only from the layer's own pixel and green only from the outline.
        a.setPixel(0, 3, 2, red);
        LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
        outline.outlineColor = green;
        a.addEffect(0, outline);
        return a;
    }());
    // Looks for a single pixel of exactly this colour, alpha included. Blending with a neighbour
    // would hide it, so the search relies on the preview keeping pure colours.
    const auto shows = [&](PixelColor c) {
        auto* preview = h.host->dialog()->findChild<QLabel*>(QStringLiteral("effectPreview"));
        EXPECT_TRUE(preview);
        if (!preview) return false;
        const QImage image = preview->pixmap().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(c.r, c.g, c.b, c.a)) return true;
        return false;
    };
    h.env.center().post(std::string(command::applyDropShadow));
    ASSERT_EQ(h.host->shownCard(), DialogCard::menuEffect);
    EXPECT_TRUE(shows(red));
    EXPECT_TRUE(shows(green)) << "the layer's outline is in the preview";
    auto* raster = h.host->dialog()->findChild<QCheckBox*>(QStringLiteral("applyAsRaster"));
    ASSERT_TRUE(raster);
    // With this on, the shadow becomes part of the layer's pixels and the outline is worked out
    // afterwards. The order of the two changes, but green must still be found.
    raster->click();
    EXPECT_TRUE(shows(green)) << "a baked shadow still has the outline drawn over it";
}

// A value typed into a field of the card and confirmed with Return is taken
// before the card applies: the outline gets the typed colour, the blur the
// typed radius.
TEST(OperationCardsUi, ReturnInATypedFieldAppliesTheTypedValue)
{
    // One field to type into: the command that opens its card, how to find the field in that card,
    // the text, and what the applied effect must then hold. The finders give null when a control
    // is missing, and the test stops there.
    struct Case {
        std::string_view command;
        std::function<QLineEdit*(FernoDialog&)> field;
        QString typed;
        std::function<void(const LayerEffect&)> check;
    };
    // The colour is typed as hexadecimal pairs, so "3366CC" becomes 0x33, 0x66 and 0xCC with full
    // alpha. The width is typed as a sum: "1+2" must be worked out to 3, so the text has to be
    // parsed before the card applies and not merely read digit by digit.
    const Case cases[] = {
        {command::applyOutline,
            [](FernoDialog& d) {
                auto* picker = d.findChild<CompactColorPicker*>(QStringLiteral("effectColorPicker"));
                return picker ? picker->hexField() : nullptr;
            },
            QStringLiteral("3366CC"),
            [](const LayerEffect& e) {
                EXPECT_EQ(e.outlineColor, (PixelColor {0x33, 0x66, 0xcc, 255}));
            }},
        {command::applyOutline,
            [](FernoDialog& d) {
                auto* width = d.findChild<ScrubField*>(QStringLiteral("Width"));
                return width ? width->lineEdit() : nullptr;
            },
            QStringLiteral("1+2"), [](const LayerEffect& e) { EXPECT_EQ(e.outlineThickness, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Host h;
        h.env.focused = h.session->id();
        h.env.center().post(std::string(c.command));
        ASSERT_EQ(h.host->shownCard(), DialogCard::menuEffect);
        FernoDialog* dialog = h.host->dialog();
        QLineEdit* field = c.field(*dialog);
        ASSERT_TRUE(field);
        field->setFocus();
        // The old text is selected so that typing replaces it; otherwise the new characters would
        // join the value already there.
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        // A single Return has two jobs, to commit the field and to confirm the card. Done in the
        // other order, the effect would be applied with the old value.
        QTest::keyClick(field, Qt::Key_Return);
        h.env.documents.scheduler.advance(0.2);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(h.dialogs().showMenuEffectDialog()) << "Return applied the card";
        // This stops the test when no effect was added, since the next line reads the first one.
        ASSERT_EQ(h.art().layers[0].effects.size(), 1u);
        c.check(h.art().layers[0].effects[0]);
    }
}

// The hue and saturation card shows its controls, never the effect's raw
// field names, and no caption is cut.
TEST(OperationCardsUi, HueSaturationCardShowsControlsWithWholeCaptions)
{
    Host h;
    h.env.focused = h.session->id();
    h.env.center().post(std::string(command::applyHueSaturation));
    ASSERT_EQ(h.host->shownCard(), DialogCard::menuEffect);
    FernoDialog* dialog = h.host->dialog();
    // The card is brought to the size it asks for itself, so a cut caption would mean that its own
    // size hint is too small and not that the window was.
    dialog->resize(dialog->sizeHint());
    QApplication::processEvents();
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        EXPECT_FALSE(label->text().contains(QStringLiteral("hueShift"))) << label->text().toStdString();
        EXPECT_FALSE(label->text().contains(QStringLiteral("saturationScale"))) << label->text().toStdString();
    }
    for (const char* name : {"Hue", "Saturation", "Brightness"}) {
        auto* slider = dialog->findChild<PixelSlider*>(QString::fromLatin1(name));
        ASSERT_TRUE(slider) << name;
        // Compares the text the slider shows with the whole name, so a shortened caption fails
        // even though the control's object name is right.
        EXPECT_EQ(slider->shownLabel(), QString::fromLatin1(name));
    }
    // The findings are joined into one string and compared with an empty one, so a failure prints
    // every cut text at once.
    EXPECT_EQ(test::cutTexts(dialog).join(QStringLiteral(" | ")).toStdString(), "");
}

// A cancelled save panel leaves the card open to try again; a written file
// closes it.
TEST(OperationCardsUi, PaletteExportClosesOnceTheFileIsWritten)
{
    Host h;
    h.session->palettes().addPalette(Palette("Retro", {PixelColor {1, 2, 3, 255}}));
    h.session->run(command::showExportPaletteDialog);
    ASSERT_EQ(h.host->shownCard(), DialogCard::exportPalette);
    EXPECT_EQ(h.title(), QStringLiteral("Export Palette"));
    // This pointer turns null by itself if the dialog is deleted, unlike a plain one. After the
    // press the test asks the host for its dialog again and does not count on this one still being
    // there.
    QPointer<FernoDialog> first = h.host->dialog();
    ASSERT_TRUE(first && first->isConfirmEnabled());
    // No answer has been queued for the file panel yet, so this request comes back as a cancel.
    // The request is counted, but the card's flag must stay set.
    h.press(first->confirmButton());
    EXPECT_EQ(h.panel.requests.size(), 1u);
    EXPECT_TRUE(h.dialogs().showExportPaletteDialog());
    EXPECT_EQ(h.host->shownCard(), DialogCard::exportPalette);
    ASSERT_TRUE(h.host->dialog());
    h.press(h.host->dialog()->cancelButton());
    EXPECT_FALSE(h.dialogs().showExportPaletteDialog());

    // The process id in the name keeps test runs going on at the same time from writing to, or
    // removing, each other's file.
    const auto file
        = std::filesystem::temp_directory_path() / ("ferno-palette-export-" + std::to_string(::getpid()) + ".gpl");
    // The panel hands this path to the next request, so the same button that was cancelled above
    // now leads to a written file.
    h.panel.answers.push_back(file);
    h.session->run(command::showExportPaletteDialog);
    ASSERT_TRUE(h.host->dialog());
    h.press(h.host->dialog()->confirmButton());
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(h.dialogs().showExportPaletteDialog());
    EXPECT_NE(h.host->shownCard(), DialogCard::exportPalette);
    std::filesystem::remove(file);
}

TEST(OperationCardsUi, PaletteExportOpensOnThePaletteAndKeepsTheFormatUntilReopened)
{
    Host h;
    h.session->palettes().addPalette(Palette("Retro Night", {PixelColor {1, 2, 3, 255}}));
    h.session->run(command::showExportPaletteDialog);
    FernoDialog* dialog = h.host->dialog();
    ASSERT_TRUE(dialog);
    auto* heading = dialog->findChild<QLabel*>(QStringLiteral("exportPaletteHeading"));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("exportName"));
    ASSERT_TRUE(heading && field);
    // Heading and file name both start from the palette's name, and the space in "Retro Night" is
    // kept in each.
    EXPECT_EQ(heading->text(), QStringLiteral("Retro Night"));
    EXPECT_EQ(field->text(), QStringLiteral("Retro Night"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Filename"));
    EXPECT_EQ(h.dialogs().exportPaletteFormat(), PaletteExportFormat::gpl);
    h.dialogs().exportPaletteFormat.set(PaletteExportFormat::json);
    // The dialog and the labels found in it may be gone after this press, so the checks that
    // follow read only the dialog state.
    h.press(dialog->cancelButton());
    EXPECT_EQ(h.dialogs().exportPaletteFormat(), PaletteExportFormat::json) << "kept after Cancel";
    // The reset to gpl belongs to opening and not to closing: json was still in the state just
    // before this command.
    h.session->run(command::showExportPaletteDialog);
    EXPECT_EQ(h.dialogs().exportPaletteFormat(), PaletteExportFormat::gpl) << "reset when reopened";
}

namespace {

// The parts of a widget painted since it was last cleared.
struct PaintWatch : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Regions are added together because one change can lead to several paints, each covering
        // only a part.
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        // The event is only watched. Returning true would keep it from the widget, which would
        // then not paint at all.
        return false;
    }
};

} // namespace

// The cards whose options come and go, in the window Ctrl+N opens and a
// maximized one: each is as tall as its content whatever option shows, so
// its body never scrolls; in a small window it still fits and scrolls,
// title and buttons whole.
TEST(OperationCardsUi, CardsWithChangingOptionsAreAsTallAsTheirContent)
{
    using Step = std::function<void(Host&)>;
    // Makes a step that finds the export form in the open card and sets its mode. The mode is
    // captured by value because the step runs long after this call has returned.
    auto exportMode = [](ExportMode mode) -> Step {
        return [mode](Host& h) { h.host->dialog()->findChild<AdvancedExportDialog*>()->model().setMode(mode); };
    };
    // The states of a card run one after another in the same host, so each starts from the one
    // before. The first does nothing and checks the card as opened. Going back to the current
    // frame at the end checks that the card shrinks again after the other modes.
    const struct {
        DialogCard card;
        std::vector<std::pair<const char*, Step>> states;
    } cases[] = {
        {DialogCard::modifySelection,
            {{"expand", [](Host&) {}},
                {"contract", [](Host& h) { h.dialogs().modifySelectionMode.set(SelectionModifyMode::contract); }}}},
        {DialogCard::fillSelection,
            {{"foreground", [](Host&) {}},
                {"custom", [](Host& h) { h.dialogs().fillSource.set(FillSource::custom); }}}},
        {DialogCard::exportDialog,
            {{"current frame", [](Host&) {}}, {"animation", exportMode(ExportMode::animation)},
                {"frame sequence", exportMode(ExportMode::frameSequence)},
                {"sprite sheet", exportMode(ExportMode::spriteSheet)},
                {"current frame again", exportMode(ExportMode::currentFrame)}}},
        {DialogCard::canvasSize, {{"open", [](Host&) {}}}},
        {DialogCard::canvasScale, {{"open", [](Host&) {}}}},
        {DialogCard::exportPalette, {{"open", [](Host&) {}}}},
        {DialogCard::timelapseExport,
            {{"gif", [](Host&) {}},
                {"video with overlay",
                    [](Host& h) {
                        // The two fields are plain assignments that tell nobody. Calling
                        // `changed()` after both makes the card follow, once, with the format and
                        // the overlay already in place.
                        TimelapseDialogModel& m = h.host->dialog()->findChild<TimelapseExportDialog*>()->model();
                        m.format = TimelapseFormat::video;
                        m.overlayEnabled = true;
                        m.changed();
                    }}}},
    };
    // Laying out a widget can post further layout and paint events, so one pass might leave the
    // card half arranged. Several passes let those follow-up events run before anything is
    // measured.
    auto settle = [] {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    };
    for (const QSize area : {QSize(1280, 800), QSize(1600, 950), QSize(900, 560)}) {
        // True for the heights 800 and 950, false for 560. Only the first two have to show every
        // body without scrolling.
        const bool roomy = area.height() >= 800;
        for (const auto& c : cases) {
            Host h;
            h.window.resize(area);
            h.host->setGeometry(h.window.rect());
            cardFlag(c.card, h.dialogs()).set(true);
            settle();
            for (const auto& [name, step] : c.states) {
                SCOPED_TRACE(::testing::Message()
                    << area.width() << "x" << area.height() << " " << h.title().toStdString() << " " << name);
                FernoDialog* dialog = h.host->dialog();
                ASSERT_TRUE(dialog);
                // Taken before the step, so that a change of size can be told apart from a state
                // that leaves the card as it was.
                const QRect before = dialog->cardRect();
                PaintWatch watch;
                dialog->installEventFilter(&watch);
                step(h);
                settle();
                dialog->removeEventFilter(&watch);
                // The step has to rework the card in place. A new dialog would make the rectangle
                // and the paint record taken above belong to another widget.
                ASSERT_EQ(dialog, h.host->dialog());
                QScrollArea* scroll = dialog->scrollArea();
                ASSERT_TRUE(scroll);
                const int content = scroll->widget()->sizeHint().height();
                // The scroll range must be zero and the view at least as tall as the content asks.
                // The second check also catches a body squeezed to fit, which would leave nothing
                // to scroll and pass the first.
                if (roomy) {
                    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "content " << content;
                    EXPECT_GE(scroll->viewport()->height(), content);
                }
                // The point checked for new painting lies 6 pixels right of and below the card's
                // corner, in the shadow outside the card itself. Painting only the card's own area
                // would leave the old shadow standing there.
                const QRect card = dialog->cardRect();
                // A card that changed size has its shadow drawn anew.
                if (card != before) EXPECT_TRUE(watch.painted.contains(card.bottomRight() + QPoint(6, 6)));
                EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(card)) << card.y() << " height " << card.height();
                for (QWidget* part :
                    {static_cast<QWidget*>(dialog->header()), static_cast<QWidget*>(dialog->confirmButton()),
                        static_cast<QWidget*>(dialog->cancelButton())}) {
                    // Positions are turned into the card's own coordinates, so they can be held
                    // against a rectangle that starts at (0, 0) wherever the card stands in the
                    // window.
                    const QRect at(part->mapTo(dialog->card(), QPoint(0, 0)), part->size());
                    EXPECT_TRUE(QRect(QPoint(0, 0), card.size()).contains(at))
                        << part->metaObject()->className() << " at " << at.y() << " height " << at.height();
                    // Lying inside the card is not enough: a header or button pressed flat would
                    // pass that check, so its height is held against its hint too.
                    EXPECT_GE(part->height(), part->sizeHint().height()) << part->metaObject()->className();
                }
                // No button of the body runs past the card's sides.
                for (QAbstractButton* button : scroll->widget()->findChildren<QAbstractButton*>()) {
                    // Buttons of options that are not showing may have no useful position yet. For
                    // the others only the sides are checked, since in the small window the body
                    // may rightly run on below and scroll.
                    if (!button->isVisibleTo(dialog)) continue;
                    const QRect at(button->mapTo(dialog->card(), QPoint(0, 0)), button->size());
                    EXPECT_LE(at.right(), card.width()) << button->text().toStdString();
                    EXPECT_GE(at.left(), 0) << button->text().toStdString();
                }
            }
        }
    }
}

namespace {

// The views under `root` that their layout gave less than they need: a
// widget smaller than its minimum (a preview squeezed to a line), a value
// field narrower than its value, or two neighbours of one layout that
// overlap.
QStringList squeezedViews(QWidget& root)
{
    // Each fault is a line of text with the widget and its numbers. An empty list means that
    // everything fits, and callers join the lines so that a failure names them all.
    QStringList faults;
    const auto name = [](const QWidget* w) {
        return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    };
    QList<QWidget*> views = root.findChildren<QWidget*>();
    for (QWidget* view : views) {
        // Hidden views take no room and can hold old sizes. Scroll bars are sized by their scroll
        // area and not by the rules below.
        if (!view->isVisibleTo(&root) || view->inherits("QScrollBar")) continue;
        // The height a layout must give it, as the layout reads it: a set
        // minimum wins over the hint; a frameless box inside its field is
        // the field's to size.
        const int least = std::min(view->maximumHeight(),
            view->minimumHeight() > 0 ? view->minimumHeight() : view->minimumSizeHint().height());
        auto* box = qobject_cast<QLineEdit*>(view);
        // One pixel is allowed for rounding: when 24 is needed, 23 passes and 22 is a fault. A
        // view that ignores its vertical hint has given up any claim to a height, so it is left
        // out.
        if (view->sizePolicy().verticalPolicy() != QSizePolicy::Ignored && !(box && !box->hasFrame())
            && view->height() + 1 < least)
            faults << QStringLiteral("%1 is %2 px high, needs %3").arg(name(view)).arg(view->height()).arg(least);
        if (auto* field = qobject_cast<QLineEdit*>(view); field && !field->text().isEmpty()) {
            const QMargins m = field->textMargins();
            // The room for a value is its text width plus the margins at both sides and 4 pixels
            // more. Text 30 wide with margins of 2 and 2 needs 38, so a field of 37 is reported.
            // The report names the parent, the field around the bare text box.
            const int needed = field->fontMetrics().horizontalAdvance(field->text()) + m.left() + m.right() + 4;
            if (field->width() < needed)
                faults << QStringLiteral("%1 value \"%2\" needs %3 px, has %4")
                              .arg(name(field->parentWidget()), field->text())
                              .arg(needed)
                              .arg(field->width());
        }
        QLayout* layout = view->layout();
        if (!layout) continue;
        QList<QWidget*> laid;
        // Only direct children that the layout itself places are compared. Others can be laid over
        // their neighbours on purpose, and children of one parent share coordinates, so their
        // rectangles can be compared as they are.
        for (QWidget* child : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(&root) && layout->indexOf(child) >= 0) laid << child;
        // Starting the inner loop after `i` takes each pair once and never a widget with itself:
        // three children give the pairs 0-1, 0-2 and 1-2.
        for (int i = 0; i < laid.size(); ++i)
            for (int k = i + 1; k < laid.size(); ++k)
                if (laid[i]->geometry().intersects(laid[k]->geometry()))
                    faults << QStringLiteral("%1 overlaps %2").arg(name(laid[i]), name(laid[k]));
    }
    return faults;
}

} // namespace

// Index Shift moves palette indices: on an RGBA artwork its card warns and
// cannot apply; on an indexed one it applies.
TEST(OperationCardsUi, IndexShiftAppliesOnlyToAnIndexedArtwork)
{
    for (const ColorMode mode : {ColorMode::rgba, ColorMode::indexed}) {
        Host h(16, 16);
        h.env.focused = h.session->id();
        // The mode is set before the card opens, so the enable rule sees it from the start.
        // Nothing else differs between the two rounds.
        CommandFrame(*h.session).write([&] {
            Artwork a = h.art();
            a.colorMode = mode;
            return a;
        }());
        h.env.center().post(std::string(command::applyIndexShift));
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        ASSERT_EQ(h.host->shownCard(), DialogCard::menuEffect);
        ASSERT_TRUE(h.host->dialog());
        EXPECT_EQ(h.host->dialog()->isConfirmEnabled(), mode == ColorMode::indexed) << int(mode);
        // The dialog's own answer and the state of the button are checked apart, since one could
        // change without the other.
        EXPECT_EQ(h.host->dialog()->confirmButton()->isEnabled(), mode == ColorMode::indexed) << int(mode);
    }
}

// Every effect the Effects menu opens, in windows of the sizes a 1280 x 800
// and a smaller screen give: its preview keeps its height, every field its
// whole value and one caption, nothing overlaps and no text is cut; the
// card scrolls when its body is taller than the room, its buttons in sight.
TEST(OperationCardsUi, EveryMenuEffectCardFitsItsBodyWhole)
{
    const std::string_view commands[] = {command::applyOutline, command::applyFill, command::applyDropShadow,
        command::applyBlur, command::applyHueSaturation, command::applyLightnessContrast, command::applyColorCurves,
        command::applyIndexShift, command::applyDynamicLight};
    for (const QSize area : {QSize(1280, 800), QSize(1280, 775), QSize(960, 660)}) {
        for (std::string_view command : commands) {
            Host h(1024, 820); // four-digit positions, a preview as tall as the card shows
            h.env.focused = h.session->id();
            CommandFrame(*h.session).write([&] {
                Artwork a = h.art();
                a.setPixel(0, 3, 2, PixelColor {255, 0, 0, 255});
                return a;
            }());
            h.window.resize(area);
            // The host does not follow its window by itself, so it is given the new area before
            // the card opens and is laid out.
            h.host->setGeometry(h.window.rect());
            h.env.center().post(std::string(command));
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
            ASSERT_EQ(h.host->shownCard(), DialogCard::menuEffect);
            FernoDialog* dialog = h.host->dialog();
            ASSERT_TRUE(dialog);
            // Runs all the fit checks on the card as it stands, with the state's name in any
            // failure. A failed ASSERT in here leaves only this lambda, and the test goes on with
            // the next state.
            const auto check = [&](const char* state) {
                SCOPED_TRACE(::testing::Message()
                    << area.width() << "x" << area.height() << " " << h.title().toStdString() << " " << state);
                for (int i = 0; i < 4; ++i) QApplication::processEvents();
                auto* preview = dialog->findChild<QLabel*>(QStringLiteral("effectPreview"));
                ASSERT_TRUE(preview);
                ASSERT_FALSE(preview->pixmap().isNull());
                // The pixmap counts device pixels and the label logical ones. At a ratio of 2, a
                // pixmap 400 high needs a label of at least 200.
                EXPECT_GE(preview->height(), preview->pixmap().height() / preview->pixmap().devicePixelRatio());
                EXPECT_EQ(squeezedViews(*dialog->card()).join(QStringLiteral("\n")).toStdString(), "");
                EXPECT_EQ(test::paintedTextFaults(*dialog->card(), test::MeasureContrast::no)
                              .join(QStringLiteral("\n"))
                              .toStdString(),
                    "");
                // One caption a light field: the field's own, which also scrubs it.
                QWidget* lightFields = dialog->findChild<QWidget*>(QStringLiteral("dynamicLightFields"));
                for (const ScrubFieldBase* field :
                    lightFields ? lightFields->findChildren<ScrubFieldBase*>() : QList<ScrubFieldBase*>()) {
                    if (!field->isVisibleTo(dialog) || !field->caption()) continue;
                    const QString caption = field->caption()->text();
                    // The expected count is zero and not one, because the caption belonging to the
                    // field is not among the labels searched. Any label found with the same words
                    // would be a second caption beside it.
                    int shown = 0;
                    for (const QLabel* label : dialog->findChildren<QLabel*>())
                        if (label->isVisibleTo(dialog) && label->text() == caption) ++shown;
                    EXPECT_EQ(shown, 0) << caption.toStdString() << " is written twice";
                }
            };
            check("as opened");
            // Each field at the ends of its range: the widest values it shows.
            for (const bool top : {true, false}) {
                // Typed past the end, the value stops at it; then shown as
                // the field shows a value set from outside.
                const auto toEnd = [top](auto* field) {
                    field->lineEdit()->selectAll();
                    QTest::keyClicks(field->lineEdit(), top ? QStringLiteral("99999") : QStringLiteral("-99999"));
                    const auto end = field->value();
                    field->setValue(end + (top ? -1 : 1));
                    field->setValue(end);
                };
                for (ScrubField* field : dialog->card()->findChildren<ScrubField*>())
                    if (field->isVisibleTo(dialog)) toEnd(field);
                // The fractional fields are a type of their own, which the search above does not
                // return, so they need a second pass to reach their widest values.
                for (ScrubFieldDouble* field : dialog->card()->findChildren<ScrubFieldDouble*>())
                    if (field->isVisibleTo(dialog)) toEnd(field);
                check(top ? "at the top of each range" : "at the bottom of each range");
            }
            // Measured after both ends of the ranges have been tried, so it also shows that long
            // values did not push the card out of the window.
            const QRect card = dialog->cardRect();
            EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(card)) << card.y() << " height " << card.height();
            for (QWidget* part :
                {static_cast<QWidget*>(dialog->confirmButton()), static_cast<QWidget*>(dialog->cancelButton())}) {
                // The body may scroll out of sight in a low window, but the two buttons must stay
                // whole on the card, or it could not be answered.
                const QRect at(part->mapTo(dialog->card(), QPoint(0, 0)), part->size());
                EXPECT_TRUE(QRect(QPoint(0, 0), card.size()).contains(at)) << at.y();
            }
        }
    }
}
