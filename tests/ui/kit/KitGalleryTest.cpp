// Not a check: shows the kit's controls in one window for a person to look
// at (run under a display with --gtest_also_run_disabled_tests and
// --gtest_filter='KitGallery.*'; FERNO_GALLERY_SECONDS keeps it up).
#include "kit/ToastCenter.h"
#include "platform/qt/QtScheduler.h"
#include "support/QtTestApp.h"
#include "ui/kit/DialogSection.h"
#include "ui/kit/FernoDialog.h"
#include "ui/kit/FernoProgressOverlay.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/SaveCheckDialog.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/SharedCheckerboardView.h"
#include "ui/kit/ToastView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ferno;

namespace {

void keepUp()
{
    const char* seconds = std::getenv("FERNO_GALLERY_SECONDS");
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = seconds ? std::atoi(seconds) * 1000 : 500;
    while (clock.elapsed() < limit) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(KitGallery, DISABLED_DialogWithControls)
{
    test::qtApp();
    QtScheduler scheduler;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kit gallery"));
    window.resize(900, 640);
    auto* backdrop = new QGridLayout(&window);
    auto* checker = new SharedCheckerboardView(8);
    backdrop->addWidget(checker, 0, 0);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(new DialogSection(QStringLiteral("Canvas size")));
    column->addWidget(new ScrubField(QStringLiteral("W"), 64, 1, 4096, 4));
    column->addWidget(new ScrubField(QStringLiteral("H"), 48, 1, 4096, 4));
    column->addWidget(new ScrubFieldDouble(QStringLiteral("Scale"), 1.5, 0.1, 8, 0.01, 2));
    column->addWidget(new DialogSection(QStringLiteral("Opacity")));
    column->addWidget(new PixelSlider(0.62, ThemeColor::rgb(0.6, 0.6, 0.6), QStringLiteral("Alpha")));
    auto* progress = new FernoProgressOverlay(scheduler);
    progress->setState({.title = QStringLiteral("Exporting GIF"),
        .progress = 0.4,
        .detailLeft = QStringLiteral("Frame 12 / 30"),
        .detailRight = QStringLiteral("0:03"),
        .onCancel = [] {}});
    column->addWidget(progress);

    FernoDialogOptions options;
    options.title = QStringLiteral("Canvas Size");
    options.confirmLabel = QStringLiteral("Resize");
    options.helpTopic = QStringLiteral("Canvas Size");
    window.show();
    FernoDialog::open(&window, options, body, scheduler);
    ToastCenter center(&scheduler);
    ToastView toast(center, scheduler, &window);
    center.showMessage("Imported 3 fonts");
    keepUp();
}

TEST(KitGallery, DISABLED_SaveCheckPrompt)
{
    test::qtApp();
    QtScheduler scheduler;
    QWidget window;
    window.resize(900, 640);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new SharedCheckerboardView(16));
    window.show();
    auto* prompt = new SaveCheckDialog(&window, QStringLiteral("Hero"), scheduler);
    prompt->present();
    keepUp();
}
