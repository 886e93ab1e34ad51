// The operation cards' bodies in their card host over a real session: a
// few clicks and typed values per body, checked in the dialog state, and
// the labels and cycles card editing the document.

#include "../../editor/EditorTestSupport.h"

#include "commands/OperationCards.h"
#include "documents/CommandNames.h"
#include "editor/CommandFrame.h"
#include "editor/SessionReceivers.h"
#include "history/HistoryManager.h"
#include "support/QtTestApp.h"
#include "ui/dialogs/EditCyclesDialogView.h"
#include "ui/dialogs/OperationCards.h"
#include "ui/dialogs/bodies/BodyControls.h"
#include "ui/dialogs/bodies/OperationBodyViews.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/ScrubNumberField.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/window/CardHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::editortest;

namespace {

// Runs the operation cards over a real editor session inside a window. A test opens a card by a
// command or by setting its flag in the dialog state, finds the card's body by type, and clicks or
// types in it. The result is then read from the dialog state, from the body's readouts, or from
// the session's document and history. Closing a card leaves widgets to deferred deletion, which
// the tests deliver by hand because no event loop runs between their steps.
struct Host {
    QApplication& app = test::qtApp();
    EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    QWidget window;
    std::unique_ptr<CardHost> host;

    Host(int width = 64, int height = 32)
    {
        // The routes must have their receivers before a test runs a command, or the command would
        // find nothing to open its card.
        registerSessionReceivers(env.routes);
        registerOperationCardCommands(env.routes);
        session = env.makeSession(width, height);
        window.resize(900, 760);
        window.show();
        host = std::make_unique<CardHost>(session->dialogs(), env.documents.scheduler, &window);
        // The card host is not in a layout, so it is given the window's full area by hand.
        host->setGeometry(window.rect());
        // The card bodies are installed before any card is asked for, so that every test finds
        // them ready.
        installOperationCards(*host, *session);
        QApplication::processEvents();
    }
    ~Host()
    {
        // The card host goes first, while the session and the window it was built on still exist.
        host.reset();
        // Objects given to deleteLater are destroyed only when this event is delivered. Sending it
        // here ends them before the members they may refer to are gone.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    DialogState& d() { return session->dialogs(); }
    // Gives nullptr when no card is up or the card has no child of this type, so each test asserts
    // the result before using it. The pointer is good only while that card lives.
    template <class T> T* body() { return host->dialog() ? host->dialog()->findChild<T*>() : nullptr; }
    // Typed, then committed by the focus leaving (Return would confirm
    // the card).
    void typeInto(QLineEdit* edit, const QString& text, bool returnKey = false)
    {
        edit->setFocus();
        edit->selectAll();
        edit->del();
        for (QChar c : text) test::sendKey(edit, 0, QString(c));
        if (returnKey)
            test::sendKey(edit, Qt::Key_Return);
        else
            edit->clearFocus();
    }
    // Cells count from 0, row by row, in the 3 x 3 grids used here: 0 is the top left, 4 the
    // centre and 8 the bottom right.
    void clickCell(CellGridView* grid, int cell)
    {
        test::sendMouse(grid, QEvent::MouseButtonPress, grid->cellRect(cell).center());
        test::sendMouse(grid, QEvent::MouseButtonRelease, grid->cellRect(cell).center());
    }
};

TEST(OperationBodiesUi, CanvasSizeAnchorTypedWidthAndReadouts)
{
    Host h;
    h.session->run(command::showCanvasSizeDialog);
    auto* body = h.body<CanvasSizeBody>();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->anchorName()->text(), QStringLiteral("Center"));
    h.clickCell(body->anchorGrid(), 0);
    EXPECT_EQ(h.d().canvasSizeAnchor(), AnchorPoint::topLeft);
    EXPECT_EQ(body->anchorName()->text(), QStringLiteral("Top Left"));
    h.typeInto(body->widthField()->lineEdit(), QStringLiteral("100"));
    EXPECT_EQ(h.d().canvasSizeNewWidth(), 100);
    // (The lock follows at the commit.)
    EXPECT_EQ(h.d().canvasSizeNewHeight(), 50);
    EXPECT_EQ(body->heightField()->value(), 50);
    // The differences are taken from the session's 64 x 32: 100 - 64 is 36 and 50 - 32 is 18.
    EXPECT_EQ(body->widthDifference()->text(), QStringLiteral("+36"));
    EXPECT_EQ(body->heightDifference()->text(), QStringLiteral("+18"));
    // The percent fields show the sides as percentages.
    static_cast<QAbstractButton*>(body->percentButton())->click();
    EXPECT_TRUE(body->widthPercentField()->isVisible());
    // 100 is 156.25% of 64, and the field keeps the fraction instead of rounding it to 156.
    EXPECT_DOUBLE_EQ(body->widthPercentField()->value(), 156.25);
}

TEST(OperationBodiesUi, CanvasScalePresetsAndScale2x)
{
    Host h;
    h.session->run(command::showCanvasScaleDialog);
    auto* body = h.body<CanvasScaleBody>();
    ASSERT_TRUE(body);
    // The card opens at double size, 64 x 32 becoming 128 x 64, which is the scale at which
    // Scale2x can be chosen.
    EXPECT_EQ(body->result()->text(), QStringLiteral("128 \u00D7 64"));
    PillButton* scale2x = body->algorithmButton(ScalingAlgorithm::scale2x);
    ASSERT_TRUE(scale2x->isEnabled());
    scale2x->click();
    EXPECT_EQ(h.d().scaleSizeAlgorithm(), ScalingAlgorithm::scale2x);
    // The preset's number is a percentage: 300 makes 64 x 32 into 192 x 96.
    body->presetButton(300)->click();
    EXPECT_EQ(body->result()->text(), QStringLiteral("192 \u00D7 96"));
    EXPECT_TRUE(body->presetButton(300)->isSelected());
    EXPECT_FALSE(scale2x->isEnabled());
    // Leaving double size not only disables the Scale2x button but also takes back the choice, so
    // the state never keeps an algorithm that this scale does not offer.
    EXPECT_EQ(h.d().scaleSizeAlgorithm(), ScalingAlgorithm::nearestNeighbor);
}

TEST(OperationBodiesUi, SelectionBodiesWriteTheirFields)
{
    Host h;
    h.session->run(command::showModifySelectionDialog);
    auto* modify = h.body<ModifySelectionBody>();
    ASSERT_TRUE(modify);
    // The bounds toggle belongs to contracting, so it stays hidden in the mode the card opens
    // with.
    EXPECT_FALSE(modify->boundsToggle()->isVisible());
    modify->modeButton(SelectionModifyMode::contract)->click();
    EXPECT_TRUE(modify->boundsToggle()->isVisible());
    EXPECT_EQ(modify->description()->text(), QStringLiteral("Shrinks selection inward"));
    h.typeInto(modify->radiusField()->lineEdit(), QStringLiteral("100"));
    // The committed radius is held between 1 and 64: 100 comes down to 64, and the 0 typed next
    // goes up to 1.
    EXPECT_EQ(h.d().modifySelectionRadius(), 64);
    h.typeInto(modify->radiusField()->lineEdit(), QStringLiteral("0"));
    EXPECT_EQ(h.d().modifySelectionRadius(), 1);
    h.host->dialog()->cancel();
    // The cancelled card has to be really gone before the next one opens, since bodies are found
    // by searching the shown dialog's children.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    h.session->run(command::showStrokeSelectionDialog);
    auto* stroke = h.body<StrokeSelectionBody>();
    ASSERT_TRUE(stroke);
    // The grid has nine cells, and the centre is no edge, which leaves eight.
    EXPECT_EQ(stroke->countReadout()->text(), QStringLiteral("8/8"));
    // Two edges that are not corners are set first, to show that a quick set replaces the choice.
    // If it added to it, the set below would hold six cells.
    h.d().strokeEnabledEdges.set({1, 3});
    stroke->quickSetButton(QStringLiteral("Corners"))->click();
    EXPECT_EQ(h.d().strokeEnabledEdges(), (std::set<std::int64_t> {0, 2, 6, 8}));
    EXPECT_EQ(stroke->countReadout()->text(), QStringLiteral("4/8"));
    h.clickCell(stroke->edgeGrid(), 4); // the centre is inert
    EXPECT_EQ(h.d().strokeEnabledEdges().size(), 4u);
    stroke->quickSetButton(QStringLiteral("None"))->click();
    EXPECT_EQ(stroke->countReadout()->text(), QStringLiteral("0/8"));
    // With no edge enabled there is nothing to stroke, so the card cannot be confirmed.
    EXPECT_FALSE(h.host->dialog()->isConfirmEnabled());
    h.d().strokeCustomColor.set(PixelColor {255, 128, 0, 10});
    stroke->sources()->sourceButton(FillSource::custom)->click();
    EXPECT_TRUE(stroke->sources()->customRow()->isVisible());
    // The stroke readout leaves the alpha out: the 10 set above does not appear, and 255, 128, 0
    // reads FF 80 00.
    EXPECT_EQ(stroke->sources()->hexReadout()->text(), QStringLiteral("#FF8000"));
    h.host->dialog()->cancel();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    h.session->run(command::showFillSelectionDialog);
    auto* fill = h.body<FillSelectionBody>();
    ASSERT_TRUE(fill);
    EXPECT_TRUE(fill->sources()->sourceButton(FillSource::foreground)->isSelected());
    EXPECT_FALSE(fill->sources()->customRow()->isVisible());
    fill->sources()->sourceButton(FillSource::custom)->click();
    EXPECT_EQ(h.d().fillSource(), FillSource::custom);
    EXPECT_TRUE(fill->sources()->customRow()->isVisible());
    h.d().fillCustomColor.set(PixelColor {255, 255, 255, 255});
    EXPECT_EQ(fill->sources()->hexReadout()->text(), QStringLiteral("#FFFFFFFF"));
    // This colour fixes the order of the digits, which opaque white cannot do. The fill readout
    // writes red, green, blue and then alpha: FF, 00, 80, 00.
    h.d().fillCustomColor.set(PixelColor {255, 0, 128, 0});
    EXPECT_EQ(fill->sources()->hexReadout()->text(), QStringLiteral("#FF008000"));
}

TEST(OperationBodiesUi, ColourBodiesMapTheirControls)
{
    Host h;
    // Setting the flag alone is enough to bring up the card, because the card host follows the
    // dialog state; the command is only one way to set it.
    h.d().showQuantizeDialog.set(true);
    auto* quantize = h.body<QuantizeBody>();
    ASSERT_TRUE(quantize);
    EXPECT_EQ(quantize->comingSoon()->text(),
        QStringLiteral("Coming soon: Floyd\u2013Steinberg, Atkinson, Jarvis\u2013Judice\u2013Ninke"));
    quantize->slider()->setValue(0);
    // The signal is what the body listens to. The slider runs from 0 to 1, and its ends stand for
    // 2 and 256 colours.
    emit quantize->slider()->valueChanged(0);
    EXPECT_EQ(h.d().quantizeMaxColors(), 2);
    emit quantize->slider()->valueChanged(1);
    EXPECT_EQ(h.d().quantizeMaxColors(), 256);
    EXPECT_EQ(quantize->countField()->text(), QStringLiteral("256"));
    emit quantize->algorithmDropdown()->selectionChosen(1);
    EXPECT_EQ(quantize->algorithmDescription()->text(),
        QStringLiteral("Recursively splits the color cube along its longest axis. Classic GIF-style result."));
    // Reset writes the defaults into the dialog state, so both the count and the algorithm chosen
    // above are undone.
    quantize->reset();
    EXPECT_EQ(h.d().quantizeMaxColors(), 16);
    EXPECT_EQ(h.d().quantizeAlgorithm(), QuantizeAlgorithm::octree);

    // A 300-colour palette previews its first 256 colours.
    Palette big;
    big.colors.assign(300, PixelColor {1, 2, 3, 255});
    BodyContext context;
    context.scheduler = &h.env.documents.scheduler;
    context.activePalette = big;
    // This body stands alone, without a card around it, and gets its palette and scheduler through
    // the context. The context holds the scheduler's address, so the host must outlive the body.
    QuantizeBody preview(h.d(), context);
    EXPECT_EQ(preview.swatchCount(), 256);

    AdjustmentBody hue(AdjustmentBody::Kind::hueSaturation, h.d());
    EXPECT_EQ(hue.firstReadout()->text(), QStringLiteral("0\u00B0"));
    EXPECT_EQ(hue.secondReadout()->text(), QStringLiteral("100%"));
    // The slider's lower end is a turn of -180 degrees, and the neutral hue is 0.
    emit hue.firstSlider()->valueChanged(0);
    EXPECT_EQ(h.d().hueSatHue(), -180);
    EXPECT_EQ(hue.firstReadout()->text(), QStringLiteral("-180\u00B0"));
    hue.reset();
    EXPECT_EQ(h.d().hueSatHue(), 0);
    // Saturation is kept as a factor, so its neutral value is 1, shown as 100%, while the neutral
    // hue is 0.
    EXPECT_EQ(h.d().hueSatSaturation(), 1);

    AdjustmentBody light(AdjustmentBody::Kind::lightnessContrast, h.d());
    EXPECT_EQ(light.firstReadout()->text(), QStringLiteral("+0%"));
    // Lightness is neutral at 0, which puts the slider in the middle of its 0 to 1 travel.
    EXPECT_DOUBLE_EQ(light.firstSlider()->value(), 0.5);
    emit light.secondSlider()->valueChanged(0);
    // Contrast is kept as a fraction: the slider's lower end gives -1, which the readout shows as
    // -100%.
    EXPECT_EQ(h.d().lcContrast(), -1);
    EXPECT_EQ(light.secondReadout()->text(), QStringLiteral("-100%"));
    EXPECT_EQ(light.width(), 240);
}

TEST(OperationBodiesUi, TheLabelsAndCyclesCardEditsTheDocument)
{
    Host h;
    EXPECT_TRUE(h.env.routes.isReceived("showEditCyclesDialog"));
    h.session->run(command::showEditCyclesDialog);
    ASSERT_EQ(h.host->shownCard(), DialogCard::editCycles);
    auto* view = h.body<EditCyclesDialogView>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->placeholder()->isVisible());
    EXPECT_FALSE(view->deleteButton()->isEnabled());
    // Positions are compared with this starting value, so the test does not depend on how many
    // steps the session already has.
    const std::int64_t before = h.session->history().currentIndex();
    view->addButton()->click();
    view->addButton()->click();
    const auto& cycles = CommandFrame(*h.session).artwork().cycles;
    ASSERT_EQ(cycles.size(), 2u);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(view->rows().size(), 2u);
    EXPECT_TRUE(view->editor()->isVisible());
    // Each added label is its own step in the history, so two clicks move the position by two.
    EXPECT_EQ(h.session->history().currentIndex(), before + 2);
    // Selecting another label records nothing; a typed name applies on Return.
    view->rows()[0]->click();
    EXPECT_EQ(view->nameField()->text(), QStringLiteral("Label 1"));
    EXPECT_EQ(h.session->history().currentIndex(), before + 2);
    h.typeInto(view->nameField(), QStringLiteral("Run"), true);
    EXPECT_EQ(CommandFrame(*h.session).artwork().cycles[0].name, "Run");
    EXPECT_EQ(h.session->history().currentIndex(), before + 3);
    // Return in the name field commits the name and goes no further; it must not confirm the card.
    ASSERT_TRUE(h.host->dialog());
    h.session->history().undo();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The undo happens in the session's history while the card is up. The document takes the old
    // name back and the card stays open.
    EXPECT_EQ(CommandFrame(*h.session).artwork().cycles[0].name, "Label 1");
    ASSERT_TRUE(h.host->dialog());
    h.host->dialog()->confirm();
    EXPECT_FALSE(h.d().showEditCyclesDialog());
}

// With the history at its step limit a new step leaves the position where
// it was; Cancel still takes back what the dialog added and renamed.
TEST(OperationBodiesUi, TheLabelsAndCyclesCardCancelsAtTheStepLimit)
{
    Host h;
    // The model works on the session without any card, so the history can be filled before the
    // card opens.
    EditCyclesModel earlier {h.session};
    const std::int64_t limit = h.session->history().stepLimit();
    for (std::int64_t i = 0; i < limit + 3; ++i) earlier.addLabel();
    // Three more labels than the limit were added, yet the position stands at the limit, because
    // the oldest steps were dropped.
    ASSERT_EQ(h.session->history().currentIndex(), limit);
    // A copy, not a reference: the edits below change the document's own list.
    const std::vector<Cycle> before = CommandFrame(*h.session).artwork().cycles;

    h.session->run(command::showEditCyclesDialog);
    auto* view = h.body<EditCyclesDialogView>();
    ASSERT_TRUE(view);
    view->addButton()->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A newly added label is the selected one, so the name field edits it without a click on its
    // row.
    h.typeInto(view->nameField(), QStringLiteral("Run"), true);
    view->rows()[0]->click();
    h.typeInto(view->nameField(), QStringLiteral("Walk"), true);
    // Makes sure that the edits reached the document; otherwise the comparison after Cancel would
    // pass without proving anything.
    ASSERT_EQ(CommandFrame(*h.session).artwork().cycles.size(), before.size() + 1);
    ASSERT_TRUE(h.host->dialog());
    h.host->dialog()->cancel();
    EXPECT_FALSE(h.d().showEditCyclesDialog());
    const std::vector<Cycle>& after = CommandFrame(*h.session).artwork().cycles;
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].name, before[i].name);
    // The card made three steps: one label added and two names changed. Cancel undoes exactly
    // those, so with a limit of 100 the position ends at 97. The difference in position before and
    // after the edits would have been 0 and could not have told how many to undo.
    EXPECT_EQ(h.session->history().currentIndex(), limit - 3);
}

// What a person types is kept however the field is left: Tab from the name
// to To, then Done with the focus still in To.
TEST(OperationBodiesUi, TheLabelsAndCyclesCardKeepsTypedFieldsOnTabAndDone)
{
    Host h;
    Artwork art = CommandFrame(*h.session).artwork();
    while (art.frames.size() < 6) art.frames.push_back(Frame {});
    // The document gets its six frames before the card opens, so that frame 2 exists when it is
    // typed into To.
    CommandFrame(*h.session).write(std::move(art));
    h.session->run(command::showEditCyclesDialog);
    auto* view = h.body<EditCyclesDialogView>();
    ASSERT_TRUE(view);
    view->addButton()->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(CommandFrame(*h.session).artwork().cycles.size(), 1u);

    view->nameField()->setFocus();
    view->nameField()->selectAll();
    view->nameField()->del();
    // The keys are sent one by one here because typeInto would end with a commit, and this test is
    // about leaving the field by Tab.
    for (QChar c : QStringLiteral("walk")) test::sendKey(view->nameField(), 0, QString(c));
    test::sendKey(view->nameField(), Qt::Key_Tab);
    view->toField()->setFocus();
    view->toField()->selectAll();
    view->toField()->del();
    // No Return follows and the focus stays in To, so only confirming the card can commit this
    // value.
    test::sendKey(view->toField(), 0, QStringLiteral("2"));
    ASSERT_TRUE(h.host->dialog());
    h.host->dialog()->confirm();
    EXPECT_FALSE(h.d().showEditCyclesDialog());
    const Cycle& label = CommandFrame(*h.session).artwork().cycles.at(0);
    EXPECT_EQ(label.name, "walk");
    EXPECT_EQ(label.frameRange.upper, 1); // frame 2 as the timeline numbers it
}

// The list and the fields number frames as the timeline does: a cycle over
// the fifth to eighth frames reads "5-8", From 5, To 8, and typing the frames
// a person sees gives the band those frames.
TEST(OperationBodiesUi, TheLabelsAndCyclesCardNumbersFramesFromOne)
{
    Host h;
    Artwork art = CommandFrame(*h.session).artwork();
    while (art.frames.size() < 10) art.frames.push_back(Frame {});
    Cycle cycle;
    cycle.name = "walk";
    cycle.kind = CycleKind::cycle;
    // The range counts from 0 and includes both ends: 4 to 7 are four frames, which a person sees
    // as 5 to 8.
    cycle.frameRange = FrameRange {4, 7};
    art.cycles.push_back(cycle);
    CommandFrame(*h.session).write(std::move(art));
    h.session->run(command::showEditCyclesDialog);
    auto* view = h.body<EditCyclesDialogView>();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->rows().size(), 1u);
    EXPECT_EQ(cycleRangeText(CommandFrame(*h.session).artwork().cycles[0]), "5-8");
    view->rows()[0]->click();
    EXPECT_EQ(view->fromField()->text(), QStringLiteral("5"));
    EXPECT_EQ(view->toField()->text(), QStringLiteral("8"));
    // From is changed before To, so the range in between, 2 to 8, still runs forwards. The other
    // way round it would pass through 5 to 3.
    for (auto [field, text] : {std::pair {view->fromField(), QStringLiteral("2")}, {view->toField(), QStringLiteral("3")}}) {
        field->setFocus();
        field->selectAll();
        field->del();
        for (QChar c : text) test::sendKey(field, 0, QString(c));
        // Return commits each field on its own and must leave the card open, since the view is
        // used again for the next field.
        test::sendKey(field, Qt::Key_Return);
    }
    const Cycle& edited = CommandFrame(*h.session).artwork().cycles.at(0);
    // The typed 2 and 3 are stored one lower, as 1 and 2, and the fields below add the one again
    // when they show the range.
    EXPECT_EQ(edited.frameRange.lower, 1);
    EXPECT_EQ(edited.frameRange.upper, 2);
    EXPECT_EQ(view->fromField()->text(), QStringLiteral("2"));
    EXPECT_EQ(view->toField()->text(), QStringLiteral("3"));
}

} // namespace
