/*
 * Renders the waveform canvas and the trim handle into images to read alpha values back, and
 * drives the track options popover through its own controls. No timeline or session is needed: the
 * canvas takes a plain input struct, and the popover edits a local track through a getter and
 * setter pair. Each test calls test::qtApp() first, because Qt widgets need an existing
 * QApplication.
 */
#include "ui/timeline/AudioTrackOptionsPopover.h"
#include "ui/timeline/AudioWaveformCanvas.h"

#include "support/QtTestApp.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/SegmentedToggle.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace ferno {
namespace {

QImage grab(QWidget& w)
{
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialized pixels, which could make two equal grabs differ.
    img.fill(Qt::transparent);
    // Without DrawWindowBackground, pixels the widget does not paint stay transparent, so an alpha
    // of 0 means nothing was drawn there.
    w.render(&img, {}, {}, QWidget::DrawChildren);
    return img;
}

TEST(AudioWaveformCanvasView, PaintsTheSameBarsEveryTimeAndNothingPastTheEnd)
{
    test::qtApp();
    AudioWaveformInput in;
    in.track.durationInSeconds = 1;
    in.frameCount = 6;
    in.cellWidth = 12;
    in.visibleSteps = 4;
    in.activeFrame = 1;
    AudioWaveformCanvas canvas;
    canvas.setInput(in, std::nullopt); // the placeholder
    // Six columns of 12 points give 72; the four visible steps cover x 0 to 47.
    EXPECT_EQ(canvas.size(), QSize(72, 40));
    const QImage first = grab(canvas);
    canvas.setInput(in, std::nullopt);
    EXPECT_EQ(grab(canvas), first);
    // Columns 4 and 5 lie past the region: left clear.
    for (int y = 0; y < 40; ++y)
        EXPECT_EQ(qAlpha(first.pixel(60, y)), 0) << y;
    EXPECT_GT(qAlpha(first.pixel(1, 20)), 0);

    in.track.isMuted = true;
    canvas.setInput(in, std::vector<float>{1, 1, 1, 1});
    for (const auto& bar : canvas.drawing().bars)
        EXPECT_DOUBLE_EQ(bar.opacity, 0.15);
}

TEST(AudioTrimHandleView, WideHitAreaAndResizeCursor)
{
    test::qtApp();
    AudioTrimHandle handle(AudioTrimHandle::Edge::trailing);
    EXPECT_EQ(handle.size(), QSize(14, 48));
    EXPECT_EQ(handle.cursor().shape(), Qt::SizeHorCursor);
    const QImage img = grab(handle);
    EXPECT_GT(qAlpha(img.pixel(7, 10)), 0); // the grip bar
    EXPECT_EQ(qAlpha(img.pixel(1, 10)), 0); // the catch margin is not drawn
}

TEST(AudioTrackOptionsPopoverView, EditsThroughTheBindingAndReportsOnceOnClose)
{
    test::qtApp();
    AudioTrack track;
    track.durationInSeconds = 3;
    int reports = 0;
    AudioTrackOptionsPopover popover({[&] { return track; }, [&](const AudioTrack& t) { track = t; }});
    QObject::connect(&popover, &AudioTrackOptionsPopover::finished,
        [&](const AudioTrack& before, const AudioTrack& after) {
            // These checks run only if the signal fires; the count at the end proves that it did.
            ++reports;
            EXPECT_EQ(before.loopMode, AudioLoopMode::once);
            EXPECT_EQ(after.loopMode, AudioLoopMode::pingPong);
        });
    EXPECT_EQ(popover.pitchSlider()->valueText(), "+0.0");
    EXPECT_EQ(popover.trimEndSlider()->valueText(), "3.00s");
    // The slider holds a fraction of the length: 1.0 shows as 3.00s for this three-second track.
    EXPECT_DOUBLE_EQ(popover.trimEndSlider()->value(), 1.0);

    emit popover.loopMode()->selectedChanged(2);
    EXPECT_EQ(track.loopMode, AudioLoopMode::pingPong);
    emit popover.trimEndSlider()->valueChanged(0.0);
    EXPECT_DOUBLE_EQ(track.trimEnd, 0.01); // never 0, which would mean the whole file
    // The popover is hidden and then finished explicitly, yet the total must stay at one report.
    popover.show();
    popover.hide();
    popover.finish();
    EXPECT_EQ(reports, 1);
}

TEST(AudioTrackOptionsPopoverView, UnchangedTrackReportsNothing)
{
    test::qtApp();
    AudioTrack track;
    int reports = 0;
    AudioTrackOptionsPopover popover({[&] { return track; }, [&](const AudioTrack& t) { track = t; }});
    QObject::connect(&popover, &AudioTrackOptionsPopover::finished, [&] { ++reports; });
    popover.finish();
    EXPECT_EQ(reports, 0);
}

} // namespace
} // namespace ferno
