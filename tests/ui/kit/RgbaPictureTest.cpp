// Pixel bytes become pictures in one place: the rules of makeRgbaImage
// hold for every view that draws bytes.

#include "support/QtTestApp.h"

#include "kit/GradientPicture.h"
#include "platform/image/RgbaImage.h"
#include "ui/kit/RgbaPicture.h"
#include "ui/panels/color/PickerSurface.h"

#include <QColor>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace ferno {
namespace {

TEST(RgbaPicture, TakesTheFirstBytesOfTheSizeOrNothing)
{
    std::vector<std::uint8_t> bytes(17);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(10 * i);
    EXPECT_TRUE(rgbaPicture(std::span(bytes).first(15), 2, 2).isNull()) << "too few bytes";
    EXPECT_TRUE(rgbaPicture(bytes, 0, 2).isNull());
    EXPECT_TRUE(rgbaPicture(bytes, 2, -1).isNull());
    EXPECT_TRUE(rgbaPicture(bytes, 1 << 30, 1 << 30).isNull()) << "a byte count that overflows";
    const QImage picture = rgbaPicture(bytes, 2, 2);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(2, 2));
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(120, 130, 140, 150));
    // A copy: later changes of the bytes do not reach it.
    bytes[12] = 0;
    EXPECT_EQ(picture.pixelColor(1, 1).red(), 120);
}

TEST(RgbaPicture, KeepsStraightAlpha)
{
    const std::vector<std::uint8_t> halfRed {255, 0, 0, 128};
    const QImage picture = rgbaPicture(RgbaImage(1, 1, halfRed));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(255, 0, 0, 128));
    // Over white it blends as straight alpha does.
    QImage canvas(1, 1, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter(&canvas).drawImage(0, 0, picture);
    EXPECT_NEAR(canvas.pixelColor(0, 0).green(), 127, 1);
    EXPECT_EQ(canvas.pixelColor(0, 0).red(), 255);
}

// The colour picker's strips and squares come through the same rules: a
// picture whose bytes fall short of its size draws nothing.
TEST(RgbaPicture, PickerPicturesFollowTheSameRules)
{
    PickerPicture picture;
    picture.width = 2;
    picture.height = 2;
    picture.rgba.assign(15, 200);
    EXPECT_TRUE(toQImage(picture).isNull());
    picture.rgba.assign(16, 200);
    EXPECT_EQ(toQImage(picture).pixelColor(1, 1), QColor(200, 200, 200, 200));
}

} // namespace
} // namespace ferno
