/*
 * Drops files on a bare window with the filter installed and checks which drops are taken and when
 * the font is imported. The drop itself only queues the work; the manual scheduler then runs it,
 * which lets the test look at the font list before and after. The toast centre shares that
 * scheduler and reports the result.
 */
#include "app/FontDropFilter.h"

#include "base/AtomicFile.h"
#include "base/ManualScheduler.h"
#include "kit/ToastCenter.h"
#include "support/QtTestApp.h"
#include "text/FontManager.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

namespace ferno {
namespace {

namespace fs = std::filesystem;

// Plays a drag as Qt delivers it: a window that refuses the enter event never gets the drop. The
// mime data lives on this stack frame, so work done after the drop can't read it any more.
bool sendDrop(QWidget& window, const std::vector<fs::path>& files)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const auto& f : files) urls << QUrl::fromLocalFile(QString::fromStdString(f.string()));
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

TEST(FontDropFilter, DroppedFontFilesAreImportedAfterTheDrop)
{
    test::qtApp();
    const fs::path root = fs::temp_directory_path() / ("ferno-font-drop-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    FontManager fonts({root / "Fonts", {}, {}});
    ManualScheduler scheduler;
    ToastCenter toasts(&scheduler);
    QWidget window;
    FontDropFilter::install(window, fonts, toasts, scheduler);
    EXPECT_TRUE(window.acceptDrops());

    // The font has one glyph, code 97 ("a"), and no name of its own, so the expected name "Drop"
    // comes from the file name.
    writeFileAtomically(root / "Drop.bdf", std::string_view("STARTFONT\nSTARTCHAR a\nENCODING 97\nBBX 1 1 0 0\nENDCHAR\n"));
    writeFileAtomically(root / "Picture.gif", std::string_view("GIF89a"));
    EXPECT_FALSE(sendDrop(window, {root / "Picture.gif"})) << "not a font: left to others";
    // One font among the files is enough for the drop to be taken; the picture is passed over.
    ASSERT_TRUE(sendDrop(window, {root / "Picture.gif", root / "Drop.bdf"}));
    EXPECT_TRUE(fonts.availableFonts().empty()) << "imported only after the drop returned";
    scheduler.runPending();
    ASSERT_EQ(fonts.availableFonts().size(), 1u);
    EXPECT_EQ(fonts.availableFonts()[0].name, "Drop");
    EXPECT_EQ(toasts.message(), "Imported 'Drop'");
    fs::remove_all(root);
}

} // namespace
} // namespace ferno
