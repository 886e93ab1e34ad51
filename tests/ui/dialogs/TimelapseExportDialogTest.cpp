// The Export Timelapse dialog's view: the preview follows the player, keys
// step it only while the dialog shows and no text field is typed in, and
// the options write the model.

#include "support/PeakMemory.h"
#include "support/QtTestApp.h"
#include "ui/kit/LabelFitSupport.h"

#include "base/ManualScheduler.h"
#include "export/TimelapseDialogModel.h"
#include "export/TimelapseRecorder.h"
#include "model/Artwork.h"
#include "ui/dialogs/TimelapseExportDialog.h"
#include "ui/kit/FernoProgressOverlay.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace ferno {
namespace {

struct View {
    ManualScheduler scheduler;
    TimelapseRecorder recorder;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    std::shared_ptr<TimelapseDialogModel> model;
    std::unique_ptr<QWidget> window;
    TimelapseExportDialog* dialog = nullptr;

    explicit View(int frames, int width = 16, int height = 8)
    {
        test::qtApp();
        const Artwork art = Artwork::make(width, height);
        for (int i = 0; i < frames; ++i) recorder.captureFrame(i, art, "Step", "doc");
        model = std::make_shared<TimelapseDialogModel>(recorder, alive, scheduler);
        window = std::make_unique<QWidget>();
        dialog = new TimelapseExportDialog(model, scheduler, window.get());
        window->show();
        QApplication::processEvents();
    }
    QString position() const { return dialog->positionLabel()->text(); }
};

TEST(TimelapseExportDialog, KeysStepThePreviewWhileItShowsAndNotWhileTyping)
{
    View v(5);
    EXPECT_TRUE(v.model->isPlaying());
    ASSERT_FALSE(v.dialog->previewImage().isNull());
    // The export's 4x scale: the preview renders at most 4x.
    v.model->choosePresetScale(16);
    EXPECT_EQ(v.dialog->previewImage().width(), 16 * 4);

    QTest::keyClick(v.window.get(), Qt::Key_Left);
    EXPECT_EQ(v.position(), QStringLiteral("5/5"));
    EXPECT_FALSE(v.model->isPlaying());
    QTest::keyClick(v.window.get(), Qt::Key_Right);
    EXPECT_EQ(v.position(), QStringLiteral("1/5"));
    QTest::keyClick(v.window.get(), Qt::Key_Space);
    EXPECT_TRUE(v.model->isPlaying());

    // In a text field the keys type.
    v.window->activateWindow();
    v.dialog->customScaleField()->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() == v.dialog->customScaleField()) {
        QTest::keyClicks(v.dialog->customScaleField(), QStringLiteral(" 5"));
        EXPECT_TRUE(v.model->isPlaying()) << "the space was typed";
        EXPECT_EQ(v.model->scale, 5);
        EXPECT_EQ(v.dialog->customScaleField()->text(), QStringLiteral(" 5"));
    }

    // Gone: the keys reach the rest of the program again.
    v.dialog->customScaleField()->clearFocus();
    delete v.dialog;
    v.dialog = nullptr;
    QWidget other;
    other.show();
    const int before = v.model->currentFrame();
    QTest::keyClick(&other, Qt::Key_Right);
    EXPECT_EQ(v.model->currentFrame(), before);
}

TEST(TimelapseExportDialog, CodecGroupOverlayRowsAndTheProgressCard)
{
    View v(3);
    EXPECT_FALSE(v.dialog->codecSection()->isVisibleTo(v.dialog));
    v.model->format = TimelapseFormat::video;
    v.model->changed();
    EXPECT_TRUE(v.dialog->codecSection()->isVisibleTo(v.dialog));
    EXPECT_FALSE(v.dialog->overlayRows()->isVisibleTo(v.dialog));
    v.model->overlayEnabled = true;
    v.model->optionsChanged();
    EXPECT_TRUE(v.dialog->overlayRows()->isVisibleTo(v.dialog));
    // Every option shown, no caption or placeholder is cut.
    EXPECT_EQ(test::cutTexts(v.dialog).join(QStringLiteral(" | ")).toStdString(), "");

    // The recorder exporting for this dialog shows the progress card.
    EXPECT_FALSE(v.dialog->progressCard()->isVisibleTo(v.dialog));
    v.model->isExporting = true;
    v.recorder.beginExport(3, 0);
    EXPECT_TRUE(v.dialog->progressCard()->isVisibleTo(v.dialog));
    EXPECT_EQ(v.dialog->progressCard()->state().title, QStringLiteral("Exporting MP4 Video…"));
    EXPECT_EQ(v.dialog->progressCard()->state().detailLeft, QStringLiteral("0 / 3 frames"));
    EXPECT_EQ(v.dialog->progressCard()->state().detailRight, QStringLiteral("Starting…"));
    v.recorder.exportProgressed(3);
    EXPECT_EQ(v.dialog->progressCard()->state().detailRight, QStringLiteral("Finishing…"));
    v.recorder.endExport();
    v.model->isExporting = false;
    v.model->message = "The export was cancelled; nothing was written.";
    v.model->changed();
    EXPECT_FALSE(v.dialog->progressCard()->isVisibleTo(v.dialog));
    EXPECT_EQ(v.dialog->messageLabel()->text(), QStringLiteral("The export was cancelled; nothing was written."));
}

} // namespace
} // namespace ferno

namespace ferno {
namespace {

TEST(TimelapseExportDialog, APreviewCostsWhatItShowsNotTheExportsWholePicture)
{
    // A 1024 x 1024 canvas at the export's 4x: a 4096 x 4096 picture of
    // 64 MiB, shown in a box of some 190 x 160 points.
    View v(3, 1024, 1024);
    ASSERT_EQ(v.model->scale, 4);
    const double dpr = v.dialog->devicePixelRatioF();
    const qsizetype onScreen = qsizetype(std::ceil(210 * dpr) * std::ceil(180 * dpr) * 4);
    for (const bool captions : {false, true}) {
        SCOPED_TRACE(captions ? "with captions" : "without");
        v.model->overlayEnabled = captions;
        v.model->optionsChanged();
        const QImage& shown = v.dialog->previewImage();
        ASSERT_FALSE(shown.isNull());
        EXPECT_LE(shown.sizeInBytes(), onScreen);
        // Square without the band, a little taller with it below.
        EXPECT_NEAR(double(shown.height()) / shown.width(), captions ? 1.17 : 1.0, 0.02);
        // The player's next picture takes about its own size, never the
        // export's 64 MiB picture (nor its copy).
        const std::uint64_t peak = test::peakMemoryOf([&] { v.model->stepForward(); });
        EXPECT_LT(peak, std::uint64_t(24) << 20);
        EXPECT_LE(v.dialog->previewImage().sizeInBytes(), onScreen);
    }
}

} // namespace
} // namespace ferno
