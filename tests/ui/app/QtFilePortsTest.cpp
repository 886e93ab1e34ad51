/*
 * Checks the Qt side of the clipboard, the closing question and the file panels against the live
 * application clipboard and real windows. Clipboard tests put data in on one side and read it back
 * on the other, comparing sizes and single pixels. Panel tests check the filter list by itself,
 * then run a save panel whose input is queued before it opens. The clipboard belongs to the whole
 * process, so each step sets its own content before reading.
 */
#include "app/QtFilePorts.h"
#include "formats/ImageExporter.h"
#include "platform/ImageFixtures.h"
#include "platform/image/ImageCodingError.h"
#include "support/QtTestApp.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <filesystem>

using namespace ferno;

TEST(QtFilePortsTest, ClipboardOffersPngOnlyAndReadsPremultipliedPixels)
{
    test::qtApp();
    QtImageClipboard clipboard;
    int changes = 0;
    clipboard.onChange = [&] { ++changes; };
    QGuiApplication::clipboard()->setText(QStringLiteral("text only"));
    EXPECT_FALSE(clipboard.hasImage());
    EXPECT_FALSE(clipboard.readImage());

    // A half-transparent red pixel goes out as PNG and comes back drawn
    // premultiplied, as the File menu's reader expects.
    const std::vector<std::uint8_t> pixel {255, 0, 0, 128};
    // The text set above is one change and this is the second. At least two are expected rather
    // than exactly two, since a platform may signal one change more than once.
    clipboard.writePng(*ImageExporter::pngData(pixel, 1, 1));
    EXPECT_GE(changes, 2);
    EXPECT_TRUE(clipboard.hasImage());
    // An exact list: a second format beside the PNG would fail the test.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList {QStringLiteral("image/png")});
    const auto bitmap = clipboard.readImage();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, 1);
    ASSERT_EQ(bitmap->premultiplied.size(), 4u);
    // Red 255 at alpha 128 premultiplies to 255 * 128 / 255 = 128, so red and alpha come back
    // equal.
    EXPECT_EQ(bitmap->premultiplied[0], 128);
    EXPECT_EQ(bitmap->premultiplied[3], 128);

    // Too large an image comes without its pixels.
    QGuiApplication::clipboard()->setImage(QImage(8200, 1, QImage::Format_ARGB32));
    const auto large = clipboard.readImage();
    ASSERT_TRUE(large);
    // The width is still reported, so a caller can tell an image that is too large from no image,
    // which gives an empty result.
    EXPECT_EQ(large->width, 8200);
    EXPECT_TRUE(large->premultiplied.empty());
}

TEST(QtFilePortsTest, AClipboardPngTheDecoderRefusesIsNotReadWholeByQtInstead)
{
    // 5000 x 40, wider than a paste takes whole: its part is decoded row by
    // row. Cut short in its image data, it fails with the reason, rather
    // than going to Qt's reader, which would read it whole.
    test::qtApp();
    QtSystemPasteboard pasteboard;
    const auto offer = [](const test::Bytes& png) {
        // The clipboard takes ownership in setMimeData(), so this is not deleted here. Only the
        // raw PNG bytes are offered, not a decoded image.
        auto* data = new QMimeData;
        data->setData(
            QStringLiteral("image/png"), QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())));
        QGuiApplication::clipboard()->setMimeData(data);
    };
    // Both edges of the rectangle count: 2063 - 2000 + 1 = 64 columns and 29 - 10 + 1 = 20 rows.
    const auto centre = [](int, int) { return PixelRect {2000, 10, 2063, 29}; };
    test::Bytes png = test::gradientPng(5000, 40);
    offer(png);
    const auto part = pasteboard.readImagePart(centre);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->imageWidth, 5000);
    EXPECT_EQ(part->image.width, 64);
    // Pixel (5, 7) of the part is pixel (2005, 17) of the whole image.
    const auto want = test::gradientPixel(2000 + 5, 10 + 7);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), part->image.pixel(5, 7)));

    // Half the file keeps the PNG header with the image size, so the read gets past it and fails
    // in the pixel data.
    png.resize(png.size() / 2);
    offer(png);
    try {
        pasteboard.readImagePart(centre);
        // Reached only if the read returned without throwing, which counts as a failure.
        ADD_FAILURE() << "read";
    } catch (const ImageCodingError& e) {
        EXPECT_EQ(e.kind(), ImageCodingError::Kind::corrupt) << e.what();
    }
}

TEST(QtFilePortsTest, AWindowAsksBeforeItCloses)
{
    test::qtApp();
    MainWindow window;
    bool allow = false;
    int asked = 0;
    window.shouldClose = [&] {
        ++asked;
        return allow;
    };
    window.show();
    // A refused close() returns false and leaves the window on screen; the final count shows one
    // question for each attempt.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    allow = true;
    EXPECT_TRUE(window.close());
    EXPECT_EQ(asked, 2);
}

TEST(QtFilePortsTest, AnOpenPanelListsItsFilesThenEveryFile)
{
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::open;
    request.extensions = {"png", "tif"};
    request.filterName = "All pictures";
    // Each extension is listed in lower and upper case, because name patterns can be
    // case-sensitive. The entry for every file comes last, so the panel's own kinds are offered
    // first.
    EXPECT_EQ(
        QtFilePanel::nameFilters(request), (QStringList {"All pictures (*.png *.PNG *.tif *.TIF)", "All files (*)"}));
    request.kind = FilePanelRequest::Kind::save;
    EXPECT_EQ(QtFilePanel::nameFilters(request).size(), 1) << "a save panel keeps to its kind";
    request.kind = FilePanelRequest::Kind::open;
    // Without extensions there is no kind to name, so the filter name is dropped and one entry
    // remains.
    request.extensions.clear();
    EXPECT_EQ(QtFilePanel::nameFilters(request), QStringList {"All files (*)"});
}

TEST(QtFilePortsTest, TheSavePanelWritesTheNameUnderTheFormatsExtension)
{
    test::qtApp();
    // The process id keeps runs that overlap out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("ferno-save-panel-" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(folder);
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::save;
    request.folder = folder;
    request.proposedName = "export.gif";
    request.extensions = {"gif"};
    // Types "b.mp4" into the panel's name field and presses its Save.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        // "fileNameEdit" is the name Qt's own file dialog gives its field, so this needs that
        // dialog rather than the desktop's.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(QStringLiteral("b.mp4"));
        // Queued, so the dialog is accepted after this callback has returned.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    QtFilePanel panel;
    const auto chosen = panel.run(request);
    ASSERT_TRUE(chosen);
    // The typed extension is replaced, not added to: "b.mp4" becomes "b.gif" and not "b.mp4.gif".
    EXPECT_EQ(chosen->filename(), "b.gif");
    EXPECT_EQ(chosen->parent_path(), folder);
    std::filesystem::remove_all(folder);
}
