/*
 * Checks the kit's smaller controls through what they expose: segment rectangles, texts, hidden
 * flags and reported signals. Input is sent straight to the widgets or made by clicking their
 * buttons, and state then flows back through a signal, a manager or a notification. Several
 * widgets here are never shown, so visibility is read with isHidden, which gives a widget's own
 * flag whether or not its window is up. The warning test runs on a manual clock and depends on the
 * order of its posts and advances.
 */
#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "kit/MenuModels.h"
#include "support/QtTestApp.h"
#include "ui/kit/BrowserChrome.h"
#include "ui/kit/InlineAlerts.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/kit/SegmentedToggle.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPushButton>
#include <QFontMetrics>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ferno;

TEST(SegmentedToggleWidget, ClickSelectsAndReportsEvenTheSelectedSegment)
{
    test::qtApp();
    SegmentedToggle toggle({QStringLiteral("PNG"), QStringLiteral("GIF"), QStringLiteral("Video")}, 0);
    toggle.resize(182, 24);
    EXPECT_EQ(toggle.height(), 24);
    std::vector<int> reported;
    QObject::connect(&toggle, &SegmentedToggle::selectedChanged, [&](int i) { reported.push_back(i); });
    // The second click on 2 changes nothing but is still reported, so three clicks give three
    // reports.
    for (int i : {2, 2, 0}) {
        const QPointF at = QRectF(toggle.segmentRect(i)).center();
        test::sendMouse(&toggle, QEvent::MouseButtonPress, at);
        test::sendMouse(&toggle, QEvent::MouseButtonRelease, at);
    }
    EXPECT_EQ(reported, (std::vector<int> {2, 2, 0}));
    // Segments share the width; the separators keep one point each.
    EXPECT_EQ(toggle.segmentRect(0).width() + toggle.segmentRect(1).width() + toggle.segmentRect(2).width() + 2, 182);
    // The flag picks the second of the two labels, so true gives index 1. The toggle comes back
    // without a parent, and the test owns it.
    std::unique_ptr<SegmentedToggle> binary(SegmentedToggle::binary(QStringLiteral("Directional"), QStringLiteral("Diffuse"), true));
    EXPECT_EQ(binary->selected(), 1);
}

TEST(SegmentedToggleWidget, TooNarrowForEqualSegmentsEachLabelStillFits)
{
    test::qtApp();
    const std::vector<QString> labels {QStringLiteral("Frame"), QStringLiteral("Animation"), QStringLiteral("Frames"),
        QStringLiteral("Sheet")};
    SegmentedToggle toggle(labels, 1);
    // Picks a width a little above the minimum yet below the preferred one, where equal shares
    // would be too narrow for the longest label.
    const int width = toggle.minimumSizeHint().width() + 20;
    ASSERT_LT(width, toggle.sizeHint().width()) << "the case needs a width below the equal-share one";
    toggle.resize(width, 24);
    // The measure holds only if this is the font the toggle draws its labels in; another size or
    // weight would test the wrong widths.
    const QFontMetrics metrics(kitSystemFont(9, QFont::DemiBold));
    int covered = 0;
    for (int i = 0; i < 4; ++i) {
        const QRect segment = toggle.segmentRect(i);
        EXPECT_GE(segment.width(), metrics.horizontalAdvance(labels[std::size_t(i)])) << i;
        // QRect::right() is left + width - 1. A segment at 0 with width 30 has right 29, the
        // separator takes 30, and the next segment starts at 31, which is right + 2.
        if (i > 0) EXPECT_EQ(segment.left(), toggle.segmentRect(i - 1).right() + 2) << "one separator point";
        covered += segment.width();
    }
    // Four segments have three separators between them, so widths plus 3 must fill the toggle with
    // no point lost to rounding.
    EXPECT_EQ(covered + 3, width);
}

TEST(BrowserChromeWidgets, TabShapeAndSearchModes)
{
    test::qtApp();
    const QPainterPath plain = browserTabShape(40, 20, 0);
    EXPECT_EQ(plain.boundingRect(), QRectF(0, 0, 40, 20));
    // A curve of 4 flares the tab by 4 on either side: it starts at -4 and is 40 + 2 * 4 = 48
    // wide. Its height does not change.
    EXPECT_EQ(browserTabShape(40, 20, 4).boundingRect(), QRectF(-4, 0, 48, 20));

    // With true the field reports each change as it is typed; the one built with false below waits
    // for Return.
    BrowserSearchField live(QStringLiteral("Search patterns..."), true);
    QStringList seen;
    QObject::connect(&live, &BrowserSearchField::searchTextChanged, [&](const QString& t) { seen << t; });
    EXPECT_TRUE(live.clearButton()->isHidden());
    live.lineEdit()->setText(QStringLiteral("b"));
    EXPECT_FALSE(live.clearButton()->isHidden());
    // Escape empties the field, and the clearing is reported like typing, as an empty string.
    test::sendKey(live.lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(seen, (QStringList {QStringLiteral("b"), QString()}));

    BrowserSearchField later(QStringLiteral("Search tips..."), false);
    later.lineEdit()->setText(QStringLiteral("round"));
    EXPECT_EQ(later.searchText(), QString());
    test::sendKey(later.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(later.searchText(), QStringLiteral("round"));
    later.clearButton()->click();
    EXPECT_EQ(later.lineEdit()->text(), QString());
    EXPECT_EQ(later.searchText(), QStringLiteral("round")); // kept until Return

    BrowserFooterButton footer(QStringLiteral("plus"), QStringLiteral("New"));
    EXPECT_EQ(footer.toolTip(), QStringLiteral("New"));
}

TEST(InlineAlertWidgets, CardsFollowTheManagerAndTheirButtonsAnswer)
{
    test::qtApp();
    InlineModalManager manager;
    InlineAlertCard message(manager, InlineAlertCard::Kind::message);
    // Both cards watch one manager, and each must react only to its own kind of request.
    InlineAlertCard question(manager, InlineAlertCard::Kind::confirmation);
    EXPECT_TRUE(message.isHidden());
    int runs = 0;
    manager.requestConfirmation("Replace the palette?", [&] { ++runs; });
    EXPECT_FALSE(question.isHidden());
    EXPECT_TRUE(message.isHidden());
    question.declineButton()->click();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(question.isHidden());
    // Declining has used up the first request, so a fresh one is needed before accepting can run
    // its action.
    manager.requestConfirmation("Replace the palette?", [&] { ++runs; });
    question.acceptButton()->click();
    EXPECT_EQ(runs, 1);
    manager.setMessage("Saved a copy");
    EXPECT_FALSE(message.isHidden());
    message.acceptButton()->click();
    EXPECT_TRUE(message.isHidden());
}

TEST(InlineAlertWidgets, TextFromDataStaysPlainAndIsShortenedToTheLabelsWidth)
{
    test::qtApp();
    InlineModalManager manager;
    InlineAlertCard message(manager, InlineAlertCard::Kind::message);
    // A name read from a file may look like markup; it must show as written.
    const QString markup = QStringLiteral("Couldn't open <b>a.frn</b> & <img src=x> because the file is damaged");
    manager.setMessage(markup.toStdString());
    // Qt guesses whether a tooltip is rich text, so a raw name with tags would be rendered as
    // markup. The tip is therefore escaped HTML, and reading it back through a document must give
    // the original characters.
    const QString tip = message.textLabel()->toolTip();
    ASSERT_TRUE(Qt::mightBeRichText(tip));
    QTextDocument shown;
    shown.setHtml(tip);
    EXPECT_EQ(shown.toPlainText(), markup);
    // The label is fixed to plain text, so its own text needs no escaping.
    EXPECT_EQ(message.textLabel()->textFormat(), Qt::PlainText);

    message.resize(150, 40);
    message.show();
    // The label's shortened text follows its width, so the layout has to run before the text is
    // read, here and after the next resize.
    QApplication::processEvents();
    const QString narrow = message.textLabel()->text();
    message.resize(340, 40);
    QApplication::processEvents();
    const QString wide = message.textLabel()->text();
    EXPECT_GT(wide.size(), narrow.size());
    // At a width of 150 the message must really have been cut; otherwise the comparison of lengths
    // would say little.
    EXPECT_NE(narrow, markup);
}

TEST(WarningWidgets, PanelOutlineAndBottomBandFollowPanelWarnings)
{
    test::qtApp();
    ManualScheduler scheduler;
    NotificationCenter center;
    QWidget window;
    auto* panel = new QWidget(&window);
    PanelWarningHighlight highlight(QStringLiteral("Color Picker"), panel, center, scheduler);
    BottomWarningPulse pulse(&window, center, scheduler);
    // The band lies over the window, so it has to let mouse events through to what is under it.
    EXPECT_TRUE(pulse.testAttribute(Qt::WA_TransparentForMouseEvents));
    // One post reaches both: the outline matches the object against its panel title, while the
    // band takes the message from any panel.
    center.post("panelWarning", nullptr, {{"object", std::string("Color Picker")}, {"message", std::string("Numbers only")}});
    EXPECT_TRUE(highlight.isHighlighted());
    EXPECT_TRUE(pulse.isShowing());
    EXPECT_EQ(pulse.message(), QStringLiteral("Numbers only"));
    // By 0.81 s the outline has gone out while the band is still up, so the two run for different
    // lengths.
    scheduler.advance(0.81);
    EXPECT_FALSE(highlight.isHighlighted());
    EXPECT_TRUE(pulse.isShowing());
    // A warning for another panel leaves this outline dark. It carries no message, so the band
    // drops the old text instead of keeping it.
    center.post("panelWarning", nullptr, {{"object", std::string("Layers")}});
    EXPECT_FALSE(highlight.isHighlighted());
    EXPECT_EQ(pulse.message(), QString());
    scheduler.advance(1.6);
    EXPECT_FALSE(pulse.isShowing());

    QLabel label;
    setTooltipIfChanged(&label, QStringLiteral("Pencil"));
    EXPECT_EQ(label.toolTip(), QStringLiteral("Pencil"));
}
