/*
 * Drives the replace dialog over an artwork holding a single colour and reads the results from
 * both the widgets and the DialogState. The artwork is loaded and the source colour set before the
 * dialog is built, so the first count is for a colour the picture lacks. From there changes run
 * both ways: clicks on the grid write the state, and writes to the state update the count label.
 */
#include "ui/dialogs/ReplaceColorDialog.h"

#include "../../commands/LayerCommandsTestSupport.h"
#include "support/QtTestApp.h"
#include "ui/kit/KitWidgetTestSupport.h"

#include "documents/DialogState.h"
#include "ui/kit/PixelSlider.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace layertest;

constexpr PixelColor red {200, 0, 0, 255}, blue {0, 0, 200, 255};

TEST(ReplaceColorDialog, GridPicksColoursAndTheCountFollows)
{
    test::qtApp();
    LayerSession s;
    Artwork art = artworkWith({"A"});
    paint(art, 0, 0, red);
    s.load(std::move(art));
    DialogState& d = s.session->dialogs();
    d.replaceFromColor.set(PixelColor {1, 1, 1, 255});
    ReplaceColorDialogContent dialog(*s.session, d);
    dialog.resize(640, 560);
    dialog.show();
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("0 pixels affected"));
    EXPECT_TRUE(dialog.hintLabel()->text().startsWith(QStringLiteral("1 color  ")))
        << dialog.hintLabel()->text().toStdString();
    // Stops here unless red is the grid's one colour, since the clicks below count on the first
    // cell being red.
    ASSERT_EQ(dialog.artworkColors(), std::vector {red});
    const QPoint cell(4 + 8, 4 + 8);
    test::sendMouse(dialog.colorGrid(), QEvent::MouseButtonPress, cell);
    test::sendMouse(dialog.colorGrid(), QEvent::MouseButtonRelease, cell);
    EXPECT_EQ(d.replaceFromColor(), red);
    EXPECT_FALSE(dialog.isEditingReplacement());
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("16 pixels affected"));
    EXPECT_GE(dialog.previewsShown(), 2);
    EXPECT_FALSE(dialog.previewImage().isNull());
    // A right-click takes the replacement.
    test::sendMouse(dialog.colorGrid(), QEvent::MouseButtonPress, cell, Qt::RightButton);
    test::sendMouse(dialog.colorGrid(), QEvent::MouseButtonRelease, cell, Qt::RightButton);
    EXPECT_EQ(d.replaceToColor(), red);
    EXPECT_TRUE(dialog.isEditingReplacement());
    // The slider's right end is tolerance 128.
    emit dialog.toleranceSlider()->valueChanged(1.0);
    EXPECT_EQ(d.replaceTolerance(), 128);
    // Red {200, 0, 0} is 100 away in the red channel and 100 in the blue, both within 128.
    d.replaceFromColor.set(PixelColor {100, 0, 100, 255});
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("16 pixels affected")) << "every channel within 128";
    // Now red and blue channels are each 200 away, past 128, so nothing matches.
    d.replaceFromColor.set(blue);
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("0 pixels affected"));
}

} // namespace
} // namespace ferno
