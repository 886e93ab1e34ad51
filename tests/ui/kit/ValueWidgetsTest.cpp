/*
 * Sends synthetic mouse and key events to small value widgets and checks three things after each
 * gesture: the value held, the text shown and the signals sent. Widgets that change with time run
 * on a ManualScheduler, so a test moves the clock itself with advance and does not wait. Each test
 * calls test::qtApp() before it builds a widget or an image. Lambdas connected to the signals
 * count into locals of the test, so a signal sent too often fails it just as a missing one does.
 * The checkerboard tests read pixels back from an image and compare them with the parity rule.
 */
#include "base/ManualScheduler.h"
#include "kit/ToastCenter.h"
#include "model/PixelColor.h"
#include "settings/AppSettings.h"
#include "support/QtTestApp.h"
#include "ui/kit/FernoProgressOverlay.h"
#include "ui/kit/FernoSpinner.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/kit/PaintedTextSupport.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/SharedCheckerboardView.h"
#include "ui/kit/ToastView.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ferno;

namespace {

// One key event goes out per character, so the field evaluates every half-typed state on the way:
// "12" is first seen as "1" and then as "12". Several expectations below depend on these
// intermediate values.
void type(QLineEdit* edit, const QString& text)
{
    for (const QChar c : text) test::sendKey(edit, 0, QString(c));
}

} // namespace

TEST(ScrubFieldWidget, CaptionDragStepsTheValue)
{
    test::qtApp();
    // The value starts at 10 in a range of 1 to 100, and 4 points of drag make one unit.
    ScrubField field(QStringLiteral("W"), 10, 1, 100, 4);
    field.resize(120, 22);
    std::vector<int> values;
    int commits = 0;
    QObject::connect(&field, &ScrubField::valueChanged, [&](int v) { values.push_back(v); });
    QObject::connect(&field, &ScrubFieldBase::committed, [&] { ++commits; });
    auto* caption = field.caption();
    test::drag(caption, {5, 5}, {{5.5, 5}}); // under a point: no drag at all
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(commits, 0);
    // From x 5 to x 16 is 11 points, and 11 / 4 = 2.75 is cut to 2, so 10 becomes 12. The 35
    // points moved downwards count for nothing.
    test::drag(caption, {5, 5}, {{15, 5}, {16, 40}});
    EXPECT_EQ(field.value(), 12);
    EXPECT_EQ(field.lineEdit()->text(), QStringLiteral("12"));
    // Two moves were made, but a drag commits once, when it ends.
    EXPECT_EQ(commits, 1);
    test::drag(caption, {5, 5}, {{-5, 5}});
    EXPECT_EQ(field.value(), 10); // -2.5 units from 12 (not from 10), toward zero
    // 1000 points are 250 units; 10 + 250 passes the top of the range, so the value stops at 100.
    test::drag(caption, {5, 5}, {{1005, 5}});
    EXPECT_EQ(field.value(), 100);
}

// A character no expression holds is kept and beeps: "1e9" is not read
// as 19. The commit shows the value used and the note says why.
TEST(ScrubFieldWidget, TypingEvaluatesRefusesAndCommits)
{
    test::qtApp();
    ScrubField field(QString(), 5, 0, 10, 4);
    // An empty caption text creates no caption widget, so callers must expect null here.
    EXPECT_EQ(field.caption(), nullptr);
    int rejected = 0, commits = 0;
    QStringList notes;
    QObject::connect(&field, &ScrubFieldBase::inputRejected, [&] { ++rejected; });
    QObject::connect(&field, &ScrubFieldBase::committed, [&] { ++commits; });
    QObject::connect(&field, &ScrubFieldBase::noteChanged, [&](const QString& note) { notes << note; });
    FieldNote beside({&field});
    auto* edit = field.lineEdit();
    edit->clear();
    type(edit, QStringLiteral("1e9"));
    EXPECT_EQ(edit->text(), QStringLiteral("1e9"));
    // Only the "e" is rejected. "1" and "9" are characters an expression can hold, even though the
    // whole text is no number.
    EXPECT_EQ(rejected, 1);
    EXPECT_EQ(field.value(), 1); // taken at "1"; "1e" is no number
    EXPECT_EQ(field.note(), QStringLiteral("Not a number"));
    EXPECT_EQ(beside.text(), QStringLiteral("Not a number"));
    EXPECT_EQ(field.lineEdit()->toolTip(), QStringLiteral("Not a number"));
    test::sendKey(edit, Qt::Key_Return);
    // Refused: the value from before the typing.
    EXPECT_EQ(field.value(), 5);
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    // The note outlives the commit: the text is a valid 5 again, and the note still tells why the
    // typing was dropped.
    EXPECT_EQ(field.note(), QStringLiteral("Not a number"));
    commits = 0;

    edit->clear();
    // The first key gives 1; the second makes 12, which is above the maximum, so the value is held
    // at 10 while the note names the limit. Return then writes the value used into the text.
    type(edit, QStringLiteral("12"));
    EXPECT_EQ(field.value(), 10);
    EXPECT_EQ(beside.text(), QStringLiteral("At most 10"));
    test::sendKey(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("10"));
    EXPECT_EQ(beside.text(), QStringLiteral("At most 10"));
    // Counting restarts here, so the one commit expected below is the one made by Return after
    // "2.6".
    commits = 0;

    edit->clear();
    // Typing rounds to the nearest integer, 2.6 to 3, unlike a caption drag, which cuts toward
    // zero. The text stays as typed until Return, or the user could not finish a decimal.
    type(edit, QStringLiteral("2.6"));
    EXPECT_EQ(field.value(), 3);
    EXPECT_EQ(edit->text(), QStringLiteral("2.6"));
    test::sendKey(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("3"));
    EXPECT_EQ(commits, 1);

    edit->clear();
    type(edit, QStringLiteral("8/0"));
    EXPECT_EQ(field.value(), 8); // taken at "8"; "8/0" is no integer, so no value
    test::sendKey(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), QStringLiteral("3"));
    // Still 1 from the "e" above: "/" and "0" are accepted characters, so "8/0" fails as a value
    // and not as input.
    EXPECT_EQ(rejected, 1);
    EXPECT_EQ(beside.text(), QStringLiteral("Not a number"));
    EXPECT_EQ(notes.first(), QStringLiteral("Not a number"));
}

TEST(ScrubFieldWidget, OwnerValueRewritesTextButAnEchoLeavesTypingAlone)
{
    test::qtApp();
    ScrubField field(QString(), 5, 0, 100, 4);
    // The owner writes back each value it is told of, as a two-way binding does. If such an echo
    // rewrote the text, the point of "4." would vanish as it was typed.
    QObject::connect(&field, &ScrubField::valueChanged, &field, [&](int v) { field.setValue(v); });
    field.lineEdit()->clear();
    type(field.lineEdit(), QStringLiteral("4."));
    EXPECT_EQ(field.lineEdit()->text(), QStringLiteral("4."));
    // 42 differs from the 4 the field holds, so this is a real change by the owner and replaces
    // even unfinished typing.
    field.setValue(42);
    EXPECT_EQ(field.lineEdit()->text(), QStringLiteral("42"));
}

TEST(ScrubFieldWidget, DecimalFieldClampsInfinities)
{
    test::qtApp();
    // Here the fifth argument is the value per point and the last the number of decimals. In the
    // integer field above it is the other way round, points per unit. 25 points at 0.01 add 0.25,
    // so 1.00 becomes 1.25.
    ScrubFieldDouble field(QStringLiteral("Opacity"), 1, 0, 5, 0.01, 2);
    EXPECT_EQ(field.lineEdit()->text(), QStringLiteral("1.00"));
    test::drag(field.caption(), {5, 5}, {{30, 5}});
    EXPECT_EQ(field.lineEdit()->text(), QStringLiteral("1.25"));
    field.lineEdit()->clear();
    // Division by zero gives negative infinity in the decimal field, and that is clamped to the
    // minimum 0. The integer field takes no value from "8/0".
    type(field.lineEdit(), QStringLiteral("-1/0"));
    EXPECT_EQ(field.value(), 0);
    field.lineEdit()->clear();
    // Committing 2 first gives the next case something to fall back on: "0/0" passes through a
    // valid "0" on the way, and the commit must return to 2 and not stay there.
    type(field.lineEdit(), QStringLiteral("2"));
    test::sendKey(field.lineEdit(), Qt::Key_Return);
    field.lineEdit()->clear();
    // NaN is no number: the commit gives back the value from before.
    type(field.lineEdit(), QStringLiteral("0/0"));
    test::sendKey(field.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(field.value(), 2);
    EXPECT_EQ(field.note(), QStringLiteral("Not a number"));
}

TEST(ScrubFieldWidget, AFieldDestroyedWithTheFocusCommitsNothing)
{
    test::qtApp();
    QWidget window;
    auto* field = new ScrubField(QStringLiteral("W"), 5, 0, 10, 1, &window);
    int commits = 0;
    QObject::connect(field, &ScrubFieldBase::committed, [&] { ++commits; });
    window.show();
    window.activateWindow();
    // The line edit must hold the focus, because a focused widget loses it while being destroyed,
    // and that loss could pass for the end of an edit.
    field->lineEdit()->setFocus();
    QApplication::processEvents();
    // The window is the parent, but deleting a child by hand takes it off the parent's list, so it
    // is not deleted twice.
    delete field;
    EXPECT_EQ(commits, 0);
}

TEST(ScrubLabelWidget, DragsAnIntegerAndRefusesZeroSensitivity)
{
    test::qtApp();
    ScrubLabel label(QStringLiteral("Size"), 10, 1, 100, 4);
    // -10 points / 4 = -2.5, cut toward zero to -2, so 10 becomes 8.
    test::drag(label.caption(), {2, 2}, {{-8, 2}});
    EXPECT_EQ(label.value(), 8);
    // The sensitivity divides the distance dragged, so zero has no meaning and the constructor
    // throws.
    EXPECT_THROW(ScrubLabel(QStringLiteral("Size"), 10, 1, 100, 0), std::invalid_argument);
}

TEST(PixelSliderWidget, PressSetsTheValueWithOverhang)
{
    test::qtApp();
    PixelSlider slider(0.5, ThemeColor::rgb(0.5, 0.5, 0.5));
    // The width is worked out backwards: the value box and 10 more points are added so that 100
    // remain for the track. The check below stops the test if that sum no longer holds.
    slider.resize(100 + 4 + slider.valueWidth() + 6, 14); // a track area 100 wide
    ASSERT_EQ(slider.trackArea().width(), 100);
    std::vector<bool> editing;
    QObject::connect(&slider, &PixelSlider::editingChanged, [&](bool on) { editing.push_back(on); });
    const double left = slider.trackArea().left();
    test::drag(&slider, {left, 7}, {{left + 100, 7}});
    // The value range reaches 8 points past the track on both sides, so it spans 100 + 2 * 8 =
    // 116. The right edge gives (100 + 8) / 116, not 1.
    EXPECT_DOUBLE_EQ(slider.value(), 108.0 / 116);
    EXPECT_EQ(editing, (std::vector<bool> {true, false}));
    // A press alone sets the value, without a move: (0 + 8) / 116 is about 0.069, shown as 7%.
    test::sendMouse(&slider, QEvent::MouseButtonPress, {left, 7});
    EXPECT_DOUBLE_EQ(slider.value(), 8.0 / 116);
    EXPECT_EQ(slider.valueText(), QStringLiteral("7%"));
    test::sendMouse(&slider, QEvent::MouseButtonRelease, {left, 7});
}

// A signed value keeps its minus: the value box is as wide as the texts
// the slider shows, in the face it paints with.
TEST(PixelSliderWidget, ASignedValueShowsWhole)
{
    test::qtApp();
    PixelSlider slider(0.5, ThemeColor::rgb(0.5, 0.5, 0.5), QStringLiteral("Hue"));
    // Maps 0..1 to -180..180 degrees. The hyphen is replaced by the wider minus sign U+2212, and
    // U+00B0 is the degree sign. Rounding is needed because 57 / 360.0 * 360 may land just beside
    // 57.
    slider.setValueFormatter([](double v) {
        return QString::number(std::lround(v * 360 - 180)).replace(QLatin1Char('-'), QChar(0x2212)) + QChar(0xB0);
    });
    for (int hue : {-123, -180, 0, 180}) {
        slider.setValue((hue + 180) / 360.0);
        // At exactly its hinted size the slider has no spare width that could hide a value box too
        // narrow for the text.
        slider.resize(slider.sizeHint());
        QStringList shown;
        // The texts come from what was really painted, so a shortened value would differ from
        // valueText() and be caught.
        for (const auto& t : test::paintedTexts(slider)) shown << t.text;
        EXPECT_TRUE(shown.contains(slider.valueText())) << shown.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(test::paintedTextFaults(slider, test::MeasureContrast::no).join(QLatin1Char(' ')).toStdString(), "");
    }
    slider.setValue(57 / 360.0);
    EXPECT_EQ(slider.valueText(), QString(QChar(0x2212)) + QStringLiteral("123") + QChar(0xB0));
}

TEST(ScrubbableValueWidget, DragScalesByRangeAndReportsOnce)
{
    test::qtApp();
    ScrubbableValue value(2, 0, 10, 0.01, QStringLiteral("Volume"), [](double v) { return QString::number(v); });
    std::vector<bool> editing;
    QObject::connect(&value, &ScrubbableValue::editingChanged, [&](bool on) { editing.push_back(on); });
    // 50 points * 0.01 * a range of 10 = 5, and 2 + 5 = 7; the vertical movement is ignored.
    test::drag(&value, {5, 5}, {{30, 30}, {55, 90}});
    EXPECT_DOUBLE_EQ(value.value(), 7);
    test::drag(&value, {5, 5}, {{5.2, 5}});
    // The 0.2-point movement is below the drag threshold, so it adds no second pair of editing
    // signals.
    EXPECT_EQ(editing, (std::vector<bool> {true, false}));
    test::drag(&value, {5, 5}, {{-195, 5}});
    EXPECT_EQ(value.value(), 0);
}

TEST(ToastViewWidget, ShowsTheMessageAndLetsClicksThrough)
{
    test::qtApp();
    ManualScheduler scheduler;
    ToastCenter center(&scheduler);
    QWidget host;
    host.resize(600, 400);
    ToastView toast(center, scheduler, &host);
    host.show();
    EXPECT_TRUE(toast.testAttribute(Qt::WA_TransparentForMouseEvents));
    center.showMessage("Imported 3 fonts");
    EXPECT_TRUE(toast.isVisible());
    EXPECT_EQ(toast.shownText(), QStringLiteral("Imported 3 fonts"));
    scheduler.advance(0.3);
    EXPECT_EQ(toast.presence(), 1);
    // QRect::bottom() is the last row inside, hence the + 1. The widget ends at 384; without the
    // 8-point shadow margin the capsule ends at 376, which is 24 above the host's bottom.
    EXPECT_EQ(toast.geometry().bottom() + 1 - 8, 400 - 24); // the capsule, inside its shadow margin
    scheduler.advance(3.5);
    EXPECT_FALSE(toast.isVisible());
}

TEST(SpinnerWidget, StepsEveryTenthOfASecondWhileShown)
{
    test::qtApp();
    ManualScheduler scheduler;
    FernoSpinner spinner(18, scheduler);
    EXPECT_EQ(spinner.size(), QSize(18, 18));
    spinner.show();
    // The tiny extra takes the clock past the first tick, so that rounding cannot leave it just
    // short of 0.1.
    scheduler.advance(0.1 + 1e-9);
    EXPECT_EQ(spinner.phase(), 1);
    // Seven more ticks after phase 1 make eight, and the phase wraps from 7 to 0.
    scheduler.advance(0.7);
    EXPECT_EQ(spinner.phase(), 0);
    spinner.hide();
    // Hiding must cancel the pending tick, or an unseen spinner would keep waking the scheduler.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    spinner.show();
    EXPECT_EQ(spinner.phase(), 0);
}

TEST(ProgressOverlayWidget, ShowsBarOrSpinnerDetailsAndCancel)
{
    test::qtApp();
    ManualScheduler scheduler;
    FernoProgressOverlay overlay(scheduler);
    overlay.show();
    int cancels = 0;
    // With a progress the bar shows, in thousandths: 0.5 becomes 500. The second state below
    // leaves the progress out and gets the spinner instead.
    overlay.setState({.title = QStringLiteral("Exporting"), .progress = 0.5});
    EXPECT_TRUE(overlay.progressBar()->isVisible());
    EXPECT_EQ(overlay.progressBar()->value(), 500);
    EXPECT_FALSE(overlay.spinner()->isVisible());
    EXPECT_FALSE(overlay.cancelButton()->isVisible());
    EXPECT_FALSE(overlay.detailLeftLabel()->isVisible());

    overlay.setState({.title = QStringLiteral("Exporting"),
        .detailRight = QStringLiteral("3 / 10"),
        .cancelDisabled = true,
        .onCancel = [&] { ++cancels; }});
    EXPECT_TRUE(overlay.spinner()->isVisible());
    EXPECT_TRUE(overlay.detailRightLabel()->isVisible());
    EXPECT_FALSE(overlay.detailLeftLabel()->isVisible());
    // The button is there because onCancel is set, but it is disabled, and click() on a disabled
    // button does nothing.
    overlay.cancelButton()->click();
    EXPECT_EQ(cancels, 0);
    auto state = overlay.state();
    state.cancelDisabled = false;
    overlay.setState(state);
    overlay.cancelButton()->click();
    EXPECT_EQ(cancels, 1);
}

TEST(SharedCheckerboard, DrawsDarkSquaresWhereColumnPlusRowIsOdd)
{
    test::qtApp();
    QImage image(10, 10, QImage::Format_RGB32);
    // Magenta is neither board colour, so a pixel left unpainted fails the comparison.
    image.fill(Qt::magenta);
    {
        QPainter painter(&image);
        paintCheckerboard(painter, QRectF(0, 0, 10, 10), 4, Qt::white, Qt::black);
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Integer division gives the square: pixel (4, 0) is column 1, row 0, an odd sum and
            // dark; (4, 4) is 1 + 1 and light.
            const bool dark = (x / 4 + y / 4) % 2 == 1;
            ASSERT_EQ(image.pixel(x, y), dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
        }

    auto& settings = AppSettings::shared();
    // The settings object is shared by the whole process, so the old choice is kept and put back
    // at the end.
    const bool useTheme = settings.useThemeCheckerboard();
    settings.setUseThemeCheckerboard(false);
    // The light colour is given and the dark one left out; with the theme board off, the dark
    // squares take their colour from the settings.
    SharedCheckerboardView view(4, ThemeColor::rgb(1, 0, 0), std::nullopt);
    view.resize(8, 8);
    const QImage drawn = view.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(0, 0), QColor(255, 0, 0));
    const QColor dark = QColor::fromRgba(drawn.pixel(4, 0));
    const auto expected = PixelColor::fromHex(settings.checkerboardDarkColorHex());
    ASSERT_TRUE(expected);
    EXPECT_EQ(dark, QColor(expected->r, expected->g, expected->b));
    settings.setUseThemeCheckerboard(useTheme);
}

namespace {

// Records what a checkerboard painted in its paint event could change.
class ExposedProbe : public QWidget {
public:
    using QWidget::QWidget;
    QRectF painted;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The whole widget rectangle is passed in, so any smaller result comes from the painter's
        // own limits and not from the caller.
        painted = paintedPart(painter, QRectF(rect()));
        paintCheckerboard(painter, QRectF(rect()), 1, Qt::white, Qt::black);
        ++paints;
    }
};

} // namespace

TEST(SharedCheckerboard, BuildsOnlyTheSquaresOfTheExposedAreaAndTheDevice)
{
    test::qtApp();
    // A board far larger than anything on screen: its squares outside the
    // image are never built, so this paints at once.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    {
        QPainter painter(&image);
        // The board would have 250000 squares a side. The negative odd origin also puts square
        // borders off the image's corner.
        const QRectF huge(-1001, -1001, 1e6, 1e6);
        EXPECT_EQ(paintedPart(painter, huge), QRectF(0, 0, 64, 64));
        paintCheckerboard(painter, huge, 4, Qt::white, Qt::black);
    }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Squares count from the board's origin, not from the visible corner: x 0 falls in
            // column 1001 / 4 = 250, and x 3 already in 1004 / 4 = 251.
            const bool dark = ((x + 1001) / 4 + (y + 1001) / 4) % 2 == 1;
            ASSERT_EQ(image.pixel(x, y), dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
        }

    // In a paint event the painter has no clip of its own; the exposed
    // area still bounds the squares, wherever the widget sits.
    QWidget window;
    window.resize(300, 300);
    auto* probe = new ExposedProbe(&window);
    probe->setGeometry(30, 40, 100000, 100000);
    window.show();
    QApplication::processEvents();
    // repaint() paints before it returns, so the probe's record can be read on the next line.
    probe->repaint(QRect(5, 6, 10, 12));
    EXPECT_EQ(probe->painted, QRectF(5, 6, 10, 12));
    probe->repaint();
    // The window is 300 by 300 and the probe sits at (30, 40), so 270 by 260 of it can be seen, in
    // its own coordinates.
    EXPECT_EQ(probe->painted, QRectF(0, 0, 270, 260));
}
