/*
 * Drives the kit's dialog widgets with synthetic clicks, keys, drags and wheel events and checks
 * what they answer, draw and emit. Time comes from a scheduler advanced by hand, so a footer
 * button's delayed action runs only when a test moves the clock. Most tests build a shown window
 * first, open a dialog on it, send input, then read the answer or the callback counters. The
 * blocking prompt is driven from a zero timer queued beforehand, because the call does not return
 * until something answers it.
 */
#include "base/ManualScheduler.h"
#include "support/QtTestApp.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/DialogSection.h"
#include "ui/kit/FernoDialog.h"
#include "ui/kit/SaveCheckDialog.h"
#include "ui/kit/ScrollEater.h"
#include "ui/kit/KitWidgetTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace ferno;

namespace {

// A shown 800 by 600 window with its own manual clock. Members are destroyed in reverse order, so
// the window and any dialog still parented to it go before the scheduler they were given. Dialogs
// a test declares after its Host go earlier still.
struct Host {
    Host()
    {
        window.resize(800, 600);
        window.show();
        // Delivers the pending show and resize events, so geometry is settled before a dialog is
        // placed on the window.
        QApplication::processEvents();
    }
    QApplication& app = test::qtApp(); // before any widget
    ManualScheduler scheduler;
    QWidget window;
};

// Clicks a dialog button and lets its press flash run out.
void press(ManualScheduler& scheduler, DialogButton* button)
{
    button->click();
    // A button acts somewhere between 0.06 and 0.08 after its click, as the first test below pins
    // down, so 0.1 is enough.
    scheduler.advance(0.1);
}

} // namespace

// Traces one click through time. At 0 the button dims to 0.55; a second click at 0.02 is dropped;
// at 0.06 the opacity is back to 1 but nothing has fired; at 0.08 the action has run once. The end
// of the dim and the action are thus separate steps.
TEST(DialogButtonWidget, ActsOnceAfterItsFlash)
{
    Host host;
    DialogButton button(QStringLiteral("Save"), DialogButtonStyle::primary, host.scheduler, &host.window);
    int activations = 0;
    QObject::connect(&button, &DialogButton::activated, [&] { ++activations; });
    button.click();
    EXPECT_EQ(button.drawOpacity(), 0.55);
    host.scheduler.advance(0.02);
    button.click(); // inside the dim: ignored
    host.scheduler.advance(0.04);
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(button.drawOpacity(), 1);
    host.scheduler.advance(0.02);
    EXPECT_EQ(activations, 1);
    // A long advance shows that the ignored click left no second action waiting.
    host.scheduler.advance(1);
    EXPECT_EQ(activations, 1);

    button.setEnabled(false);
    EXPECT_EQ(button.drawOpacity(), 0.4);
    button.click();
    host.scheduler.advance(1);
    EXPECT_EQ(activations, 1);
}

TEST(DialogButtonWidget, ADestroyedButtonNeverActs)
{
    Host host;
    int activations = 0;
    // No parent is passed, so the unique_ptr is the sole owner and can destroy the button while
    // its action is still pending.
    auto button = std::make_unique<DialogButton>(QStringLiteral("Save"), DialogButtonStyle::primary, host.scheduler);
    QObject::connect(button.get(), &DialogButton::activated, [&] { ++activations; });
    button->click();
    button.reset();
    host.scheduler.advance(1);
    EXPECT_EQ(activations, 0);
}

TEST(DialogSectionWidget, CaptionIsUpperCase)
{
    test::qtApp();
    EXPECT_EQ(DialogSection(QStringLiteral("Canvas Size")).shownText(), QStringLiteral("CANVAS SIZE"));
    // A null and an empty QString compare equal, so either result passes.
    EXPECT_EQ(DialogSection().shownText(), QString());
}

TEST(SaveCheckPrompt, EachButtonGivesItsAnswerAndTheQuestionNamesTheDocument)
{
    // The spaces around the name survive: it is quoted as given, not trimmed.
    EXPECT_EQ(SaveCheckDialog::questionText(QStringLiteral(" Hero ")),
        QStringLiteral("Do you want to save \u201C Hero \u201D?"));
    const struct {
        // A pointer to the getter lets one loop body press a different button for each row.
        DialogButton* (SaveCheckDialog::*button)() const;
        SaveCheckResponse expected;
    } cases[] = {{&SaveCheckDialog::saveButton, SaveCheckResponse::save},
        {&SaveCheckDialog::discardButton, SaveCheckResponse::discard},
        {&SaveCheckDialog::cancelButton, SaveCheckResponse::cancel}};
    for (const auto& c : cases) {
        // A prompt keeps its first answer, so each row needs a fresh one.
        Host host;
        SaveCheckDialog prompt(&host.window, QStringLiteral("Hero"), host.scheduler);
        prompt.present();
        EXPECT_EQ(prompt.findChild<QLabel*>(QStringLiteral("question"))->text(),
            QStringLiteral("Do you want to save \u201CHero\u201D?"));
        press(host.scheduler, (prompt.*c.button)());
        EXPECT_EQ(prompt.answer(), c.expected);
    }
}

TEST(SaveCheckPrompt, EscapeCloseButtonAndBackdropCancelAndTheFirstAnswerWins)
{
    {
        Host host;
        // This label has no parent and is not the prompt's child, so an Escape sent to it reaches
        // the prompt only if keys are watched across the application.
        QLabel other(QStringLiteral("another window"));
        SaveCheckDialog prompt(&host.window, QStringLiteral("Hero"), host.scheduler);
        prompt.present();
        test::sendKey(&other, Qt::Key_Escape); // any window: swallowed
        EXPECT_EQ(prompt.answer(), SaveCheckResponse::cancel);
        press(host.scheduler, prompt.saveButton());
        EXPECT_EQ(prompt.answer(), SaveCheckResponse::cancel);
    }
    {
        Host host;
        SaveCheckDialog prompt(&host.window, QStringLiteral("Hero"), host.scheduler);
        prompt.present();
        // A bare click leaves the save action pending; the press helper would have run it before
        // Escape arrived.
        prompt.saveButton()->click();
        test::sendKey(&prompt, Qt::Key_Escape); // during the flash: Escape answers first, the click's late action is ignored
        host.scheduler.advance(0.1);
        EXPECT_EQ(prompt.answer(), SaveCheckResponse::cancel);
    }
    {
        Host host;
        SaveCheckDialog prompt(&host.window, QStringLiteral("Hero"), host.scheduler);
        prompt.present();
        test::sendMouse(&prompt, QEvent::MouseButtonPress, prompt.cardRect().center());
        EXPECT_FALSE(prompt.answer()); // on the card: nothing
        // The prompt also receives presses outside its card; this corner point lies on the
        // backdrop.
        test::sendMouse(&prompt, QEvent::MouseButtonPress, QPointF(5, 5));
        EXPECT_EQ(prompt.answer(), SaveCheckResponse::cancel);
    }
    {
        Host host;
        SaveCheckDialog prompt(&host.window, QStringLiteral("Hero"), host.scheduler);
        prompt.present();
        // The close button answers at once, with no clock advance, unlike the footer buttons.
        prompt.header()->closeButton()->click();
        EXPECT_EQ(prompt.answer(), SaveCheckResponse::cancel);
    }
}

TEST(SaveCheckPrompt, HeaderDragMovesTheCardAndAccumulates)
{
    Host host;
    SaveCheckDialog prompt(&host.window, QStringLiteral("Hero"), host.scheduler);
    prompt.present();
    const QRect start = prompt.cardRect();
    auto* header = prompt.header();
    // A move of one pixel is too small to start a drag.
    test::drag(header, {40, 10}, {{41, 10}});
    EXPECT_EQ(prompt.cardRect(), start);
    // The offset is measured from the press, not summed over moves: 55 then 70 gives 30, where
    // adding both offsets would give 45. The next drag adds another 30, hence 60.
    test::drag(header, {40, 10}, {{55, 10}, {70, 10}});
    test::drag(header, {40, 10}, {{70, 10}});
    EXPECT_EQ(prompt.cardRect().topLeft(), start.topLeft() + QPoint(60, 0));
}

TEST(SaveCheckPrompt, PresentingBlocksUntilAnsweredAndOnlyOneAtATime)
{
    Host host;
    std::optional<SaveCheckResponse> nested;
    // Queued before the blocking call below, so it runs inside that call's event loop. It must
    // answer the prompt, or the call would never return.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(isSaveCheckDialogShowing());
        // Returns cancel immediately while the first prompt stays open and unanswered.
        nested = presentSaveCheckDialog(QStringLiteral("Other"), host.scheduler, &host.window);
        auto* prompt = host.window.findChild<SaveCheckDialog*>();
        ASSERT_NE(prompt, nullptr);
        prompt->discardButton()->click();
        host.scheduler.advance(0.1);
    });
    const SaveCheckResponse response = presentSaveCheckDialog(QStringLiteral("Hero"), host.scheduler, &host.window);
    EXPECT_EQ(response, SaveCheckResponse::discard);
    EXPECT_EQ(nested, SaveCheckResponse::cancel);
    EXPECT_FALSE(isSaveCheckDialogShowing());
    EXPECT_EQ(host.window.findChild<SaveCheckDialog*>(), nullptr);
}

TEST(SaveCheckPrompt, AWindowThatClosesDuringThePromptAnswersCancel)
{
    test::qtApp();
    ManualScheduler scheduler;
    auto window = std::make_unique<QWidget>();
    window->show();
    // Destroys the parent while the call below is still waiting, so the wait has to end without an
    // answer from the user.
    QTimer::singleShot(0, [&] { window.reset(); });
    EXPECT_EQ(presentSaveCheckDialog(QStringLiteral("Hero"), scheduler, window.get()), SaveCheckResponse::cancel);
}

TEST(FernoDialogFrame, ReturnConfirmsOnceAndLaterAnswersAreIgnored)
{
    Host host;
    int confirms = 0, cancels = 0;
    FernoDialogOptions options;
    options.title = QStringLiteral("New Artwork");
    options.confirmLabel = QStringLiteral("Create");
    options.onConfirm = [&] { ++confirms; };
    options.onCancel = [&] { ++cancels; };
    // The dialog deletes itself once answered, so a QPointer is held: it turns null where a plain
    // pointer would dangle.
    QPointer<FernoDialog> dialog = FernoDialog::open(&host.window, options, new QLabel(QStringLiteral("body")), host.scheduler);
    dialog->confirmButton()->click();
    test::sendKey(&host.window, Qt::Key_Return); // at once, before the click acts
    test::sendKey(&host.window, Qt::Key_Escape);
    host.scheduler.advance(0.2);
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(cancels, 0);
    // No event loop is running here, so the deferred deletion has to be delivered by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST(FernoDialogFrame, DisabledConfirmIgnoresReturnButEverythingElseCancels)
{
    for (int way = 0; way < 4; ++way) {
        SCOPED_TRACE(way);
        Host host;
        int confirms = 0, cancels = 0;
        FernoDialogOptions options;
        options.confirmEnabled = false;
        options.onConfirm = [&] { ++confirms; };
        options.onCancel = [&] { ++cancels; };
        auto* dialog = FernoDialog::open(&host.window, options, nullptr, host.scheduler);
        // Neither Return nor a click on the disabled button may answer; the single cancel counted
        // at the end also shows that the dialog was still open.
        test::sendKey(&host.window, Qt::Key_Return);
        dialog->confirmButton()->click();
        host.scheduler.advance(0.2);
        EXPECT_EQ(confirms, 0);
        switch (way) {
        case 0: test::sendKey(&host.window, Qt::Key_Escape); break;
        case 1: press(host.scheduler, dialog->cancelButton()); break;
        case 2: dialog->header()->closeButton()->click(); break;
        case 3: test::sendMouse(dialog, QEvent::MouseButtonPress, QPointF(2, 2)); break;
        }
        EXPECT_EQ(cancels, 1);
    }
}

TEST(FernoDialogFrame, FooterButtonsFollowTheOptions)
{
    Host host;
    FernoDialogOptions options;
    options.secondaryLabel = QStringLiteral("Reset");
    // The unique_ptr owns a dialog that also has a parent. It is declared after the host, so it
    // deletes the dialog before the window could.
    std::unique_ptr<FernoDialog> lone(new FernoDialog(&host.window, options, nullptr, host.scheduler));
    EXPECT_EQ(lone->secondaryButton(), nullptr); // a label without an action
    EXPECT_EQ(lone->helpButton(), nullptr);

    int secondary = 0;
    options.onSecondary = [&] { ++secondary; };
    // A topic with panel instructions; one without gets a button that draws nothing.
    options.helpTopic = QStringLiteral("Layers");
    options.destructive = true;
    std::unique_ptr<FernoDialog> full(new FernoDialog(&host.window, options, nullptr, host.scheduler));
    ASSERT_NE(full->secondaryButton(), nullptr);
    EXPECT_EQ(full->confirmButton()->buttonStyle(), DialogButtonStyle::destructive);
    EXPECT_EQ(full->helpButton()->toolTip(), QStringLiteral("Layers instructions"));
    press(host.scheduler, full->secondaryButton());
    EXPECT_EQ(secondary, 1);
    // The secondary action runs its callback without answering, so the dialog stays open.
    EXPECT_FALSE(full->isAnswered());
}

TEST(FernoDialogFrame, CardTakesItsWidthAndScrollingBodyItsLimit)
{
    Host host;
    host.window.resize(300, 200);
    FernoDialogOptions options;
    options.scrollableBody = true;
    auto* body = new QWidget;
    // Far taller than the limit, so the height checks below fail if the body is not confined to
    // the scroll area.
    body->setMinimumHeight(2000);
    std::unique_ptr<FernoDialog> dialog(new FernoDialog(&host.window, options, body, host.scheduler));
    dialog->present();
    QApplication::processEvents();
    EXPECT_EQ(dialog->cardRect().width(), 280); // wider than the area allows
    ASSERT_NE(dialog->scrollArea(), nullptr);
    EXPECT_EQ(dialog->scrollArea()->maximumHeight(), 172);
    EXPECT_LE(dialog->cardRect().height(), 260);
}

// Wheel events are sent straight to a target widget, so the eater must intercept events addressed
// to others. Its rectangle covers 100 to 149 on both axes of the host window.
TEST(ScrollEaterWidget, SwallowsWheelEventsOnlyOverItsRectangle)
{
    Host host;
    struct Counter : QWidget {
        using QWidget::QWidget;
        int wheels = 0;
        void wheelEvent(QWheelEvent* event) override
        {
            ++wheels;
            event->accept();
        }
    };
    auto* under = new Counter(&host.window);
    under->setGeometry(0, 0, 400, 400);
    auto* eater = new ScrollEater(&host.window);
    eater->setGeometry(100, 100, 50, 50);
    auto* inFront = new Counter(&host.window); // lies over the eater's rectangle
    inFront->setGeometry(110, 110, 20, 20);
    // Children added to a window already visible stay hidden until shown. The casts give the list
    // a single element type.
    for (QWidget* child : {static_cast<QWidget*>(under), static_cast<QWidget*>(eater), static_cast<QWidget*>(inFront)})
        child->show();
    QApplication::processEvents();
    ASSERT_TRUE(eater->isWatching());
    const auto wheel = [](QWidget* target, QPointF at) {
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    wheel(under, {120, 120});
    // Point (5, 5) here is (115, 115) in the window, inside the rectangle, so it is swallowed even
    // though this widget is stacked above the eater.
    wheel(inFront, {5, 5});
    EXPECT_EQ(under->wheels, 0);
    EXPECT_EQ(inFront->wheels, 0);
    wheel(under, {150, 150}); // the far edges are outside
    wheel(under, {99, 120});
    EXPECT_EQ(under->wheels, 2);
    Counter otherWindow;
    otherWindow.resize(400, 400);
    // The same local point in another window is counted: the rectangle applies only to the eater's
    // own window.
    wheel(&otherWindow, {120, 120});
    EXPECT_EQ(otherWindow.wheels, 1);
    eater->hide();
    EXPECT_FALSE(eater->isWatching());
    // This point was swallowed earlier; with the eater hidden it gets through and makes the count
    // 3.
    wheel(under, {120, 120});
    EXPECT_EQ(under->wheels, 3);
}
