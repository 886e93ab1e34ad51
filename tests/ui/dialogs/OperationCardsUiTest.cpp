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
#include "ui/dialogs/OperationCards.h"
#include "ui/dialogs/TimelapseExportDialog.h"
#include "ui/dialogs/bodies/BodyControls.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/kit/LabelFitSupport.h"
#include "ui/kit/ModalCard.h"
#include "ui/kit/PixelSlider.h"
#include "ui/panels/color/InlineColorSwatch.h"
#include "ui/window/CardHost.h"

#include "export/ExportDialogModel.h"
#include "export/TimelapseDialogModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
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

#include <unistd.h>

using namespace ferno;
using namespace ferno::editortest;

namespace {

struct Host {
    QApplication& app = test::qtApp(); // before any widget
    EditorTestEnvironment env;
    ferno::testing::ScriptedFilePanel panel;
    std::shared_ptr<EditorSession> session;
    QWidget window;
    std::unique_ptr<CardHost> host;

    Host()
    {
        registerSessionReceivers(env.routes);
        registerOperationCardCommands(env.routes);
        EditorServices services = env.services();
        services.filePanel = &panel;
        session = EditorSession::make(env.documents.makeDocument(8, 6), services);
        Artwork a = art();
        a.activeCel(a.layers[0].id); // the commands need a cel
        CommandFrame(*session).write(std::move(a));
        window.resize(900, 700);
        window.show();
        host = std::make_unique<CardHost>(session->dialogs(), env.documents.scheduler, &window);
        host->setGeometry(window.rect());
        installOperationCards(*host, *session);
        QApplication::processEvents();
    }
    ~Host()
    {
        host.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const Artwork& art() const { return session->document().document().artwork; }
    DialogState& dialogs() { return session->dialogs(); }
    QString title() const
    {
        FernoDialog* dialog = host->dialog();
        if (!dialog) return {};
        auto* label = dialog->header()->findChild<QLabel*>(QStringLiteral("title"));
        return label ? label->text() : QString();
    }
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
    h.dialogs().showQuantizeDialog.set(true);
    h.dialogs().showCanvasSizeDialog.set(true);
    EXPECT_EQ(h.host->shownCard(), DialogCard::canvasSize);
    EXPECT_EQ(h.title(), QStringLiteral("Canvas Size"));
    EXPECT_EQ(h.host->dialog()->confirmButton()->text(), QStringLiteral("Apply"));
    h.press(h.host->dialog()->cancelButton());
    EXPECT_EQ(h.host->shownCard(), DialogCard::quantize);
    EXPECT_EQ(h.title(), QStringLiteral("Quantize"));
    EXPECT_EQ(h.art().width, 8);
}

TEST(OperationCardsUi, EscapeBackdropAndCloseButtonNeverApply)
{
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        Host h;
        h.session->run(command::showCanvasSizeDialog);
        h.dialogs().canvasSizeNewWidth.set(20);
        FernoDialog* dialog = h.host->dialog();
        ASSERT_TRUE(dialog);
        switch (way) {
        case 0:
            test::sendKey(&h.window, Qt::Key_Escape);
            break;
        case 1:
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

TEST(OperationCardsUi, ConfirmAppliesOnce)
{
    Host h;
    h.session->run(command::showCanvasSizeDialog);
    h.dialogs().canvasSizeNewWidth.set(20);
    FernoDialog* dialog = h.host->dialog();
    ASSERT_TRUE(dialog);
    dialog->confirmButton()->click();
    test::sendKey(&h.window, Qt::Key_Return);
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
    h.dialogs().strokeEnabledEdges.set({});
    EXPECT_FALSE(h.host->dialog()->isConfirmEnabled());
    // Clicking an edge cell of the card's grid turns it back on.
    auto* grid = h.host->dialog()->findChild<CellGridView*>();
    ASSERT_TRUE(grid);
    test::sendMouse(grid, QEvent::MouseButtonPress, grid->cellRect(7).center());
    test::sendMouse(grid, QEvent::MouseButtonRelease, grid->cellRect(7).center());
    EXPECT_EQ(h.dialogs().strokeEnabledEdges(), (std::set<std::int64_t> {7}));
    EXPECT_TRUE(h.host->dialog()->isConfirmEnabled());
}

TEST(OperationCardsUi, FillAndStrokeCustomColourSwatchesOpenThePicker)
{
    for (const auto show : {command::showFillSelectionDialog, command::showStrokeSelectionDialog}) {
        Host h;
        h.session->run(show);
        ASSERT_TRUE(h.host->dialog());
        auto* swatch = h.host->dialog()->findChild<InlineColorSwatch*>(QStringLiteral("Custom color"));
        ASSERT_TRUE(swatch);
        test::sendMouse(swatch, QEvent::MouseButtonPress, QPointF(4, 4));
        ASSERT_TRUE(swatch->pickerDialog());
        EXPECT_EQ(swatch->pickerDialog()->windowModality(), Qt::WindowModal);
        EXPECT_EQ(&swatch->paletteManager(), &h.session->palettes().manager());
        QLineEdit* red = swatch->picker()->field(ColorField::red);
        red->setFocus();
        red->selectAll();
        QTest::keyClicks(red, "12");
        QTest::keyClick(red, Qt::Key_Return);
        h.env.documents.scheduler.runPending();
        swatch->applyButton()->click();
        EXPECT_FALSE(swatch->pickerDialog());
        const PixelColor custom = show == command::showFillSelectionDialog ? h.dialogs().fillCustomColor()
                                                                           : h.dialogs().strokeCustomColor();
        EXPECT_EQ(custom.r, 12);
        EXPECT_EQ(swatch->color(), custom);
        EXPECT_EQ(h.session->history().entryCount(), 0u);
    }
}

TEST(OperationCardsUi, NewPaletteCreateFollowsTheName)
{
    Host h;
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
    test::sendKey(&h.window, Qt::Key_Escape);
    EXPECT_FALSE(h.dialogs().showTabletDetectedNotice());
    EXPECT_TRUE(h.env.documents.settings->hasShownTabletNotice());
}

TEST(OperationCardsUi, TextLayerNoticeNoOnlyCloses)
{
    Host h;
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
    h.env.focused = h.session->id();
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
    raster->click();
    EXPECT_TRUE(h.dialogs().menuEffectApplyAsRaster());
    h.press(dialog->confirmButton());
    EXPECT_FALSE(h.dialogs().showMenuEffectDialog());
    EXPECT_TRUE(h.art().layers[0].effects.empty());
    EXPECT_EQ(h.session->history().entryCount(), 1u);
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
    const std::size_t steps = h.session->history().entryCount();
    editortest::Posts posts(h.env.center(), documentMutatedNotification);
    const QPoint left(hue->trackArea().left() - 10, hue->trackArea().center().y());
    QTest::mousePress(hue, Qt::LeftButton, {}, hue->trackArea().center());
    QTest::mouseMove(hue, left);
    QTest::mouseRelease(hue, Qt::LeftButton, {}, left);
    EXPECT_EQ(h.dialogs().menuEffectDraft().hueShift, -180);
    EXPECT_TRUE(posts.seen.empty()) << "the draft only";
    EXPECT_EQ(h.session->history().entryCount(), steps);
    EXPECT_TRUE(h.art().layers[0].effects.empty());
    h.press(dialog->confirmButton());
    ASSERT_EQ(h.art().layers[0].effects.size(), 1u);
    EXPECT_EQ(h.art().layers[0].effects[0].hueShift, -180);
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
    dialog->resize(dialog->sizeHint());
    QApplication::processEvents();
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        EXPECT_FALSE(label->text().contains(QStringLiteral("hueShift"))) << label->text().toStdString();
        EXPECT_FALSE(label->text().contains(QStringLiteral("saturationScale"))) << label->text().toStdString();
    }
    for (const char* name : {"Hue", "Saturation", "Brightness"}) {
        auto* slider = dialog->findChild<PixelSlider*>(QString::fromLatin1(name));
        ASSERT_TRUE(slider) << name;
        EXPECT_EQ(slider->shownLabel(), QString::fromLatin1(name));
    }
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
    QPointer<FernoDialog> first = h.host->dialog();
    ASSERT_TRUE(first && first->isConfirmEnabled());
    h.press(first->confirmButton());
    EXPECT_EQ(h.panel.requests.size(), 1u);
    EXPECT_TRUE(h.dialogs().showExportPaletteDialog());
    EXPECT_EQ(h.host->shownCard(), DialogCard::exportPalette);
    ASSERT_TRUE(h.host->dialog());
    h.press(h.host->dialog()->cancelButton());
    EXPECT_FALSE(h.dialogs().showExportPaletteDialog());

    const auto file
        = std::filesystem::temp_directory_path() / ("ferno-palette-export-" + std::to_string(::getpid()) + ".gpl");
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
    EXPECT_EQ(heading->text(), QStringLiteral("Retro Night"));
    EXPECT_EQ(field->text(), QStringLiteral("Retro Night"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Filename"));
    EXPECT_EQ(h.dialogs().exportPaletteFormat(), PaletteExportFormat::gpl);
    h.dialogs().exportPaletteFormat.set(PaletteExportFormat::json);
    h.press(dialog->cancelButton());
    EXPECT_EQ(h.dialogs().exportPaletteFormat(), PaletteExportFormat::json) << "kept after Cancel";
    h.session->run(command::showExportPaletteDialog);
    EXPECT_EQ(h.dialogs().exportPaletteFormat(), PaletteExportFormat::gpl) << "reset when reopened";
}

namespace {

// The parts of a widget painted since it was last cleared.
struct PaintWatch : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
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
    auto exportMode = [](ExportMode mode) -> Step {
        return [mode](Host& h) { h.host->dialog()->findChild<AdvancedExportDialog*>()->model().setMode(mode); };
    };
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
                        TimelapseDialogModel& m = h.host->dialog()->findChild<TimelapseExportDialog*>()->model();
                        m.format = TimelapseFormat::video;
                        m.overlayEnabled = true;
                        m.changed();
                    }}}},
    };
    auto settle = [] {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    };
    for (const QSize area : {QSize(1280, 800), QSize(1600, 950), QSize(900, 560)}) {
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
                const QRect before = dialog->cardRect();
                PaintWatch watch;
                dialog->installEventFilter(&watch);
                step(h);
                settle();
                dialog->removeEventFilter(&watch);
                ASSERT_EQ(dialog, h.host->dialog());
                QScrollArea* scroll = dialog->scrollArea();
                ASSERT_TRUE(scroll);
                const int content = scroll->widget()->sizeHint().height();
                if (roomy) {
                    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "content " << content;
                    EXPECT_GE(scroll->viewport()->height(), content);
                }
                const QRect card = dialog->cardRect();
                // A card that changed size has its shadow drawn anew.
                if (card != before) EXPECT_TRUE(watch.painted.contains(card.bottomRight() + QPoint(6, 6)));
                EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(card)) << card.y() << " height " << card.height();
                for (QWidget* part :
                    {static_cast<QWidget*>(dialog->header()), static_cast<QWidget*>(dialog->confirmButton()),
                        static_cast<QWidget*>(dialog->cancelButton())}) {
                    const QRect at(part->mapTo(dialog->card(), QPoint(0, 0)), part->size());
                    EXPECT_TRUE(QRect(QPoint(0, 0), card.size()).contains(at))
                        << part->metaObject()->className() << " at " << at.y() << " height " << at.height();
                    EXPECT_GE(part->height(), part->sizeHint().height()) << part->metaObject()->className();
                }
                // No button of the body runs past the card's sides.
                for (QAbstractButton* button : scroll->widget()->findChildren<QAbstractButton*>()) {
                    if (!button->isVisibleTo(dialog)) continue;
                    const QRect at(button->mapTo(dialog->card(), QPoint(0, 0)), button->size());
                    EXPECT_LE(at.right(), card.width()) << button->text().toStdString();
                    EXPECT_GE(at.left(), 0) << button->text().toStdString();
                }
            }
        }
    }
}
