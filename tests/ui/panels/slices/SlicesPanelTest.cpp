#include "ui/panels/slices/SlicesPanel.h"

#include "../../../commands/LayerCommandsTestSupport.h"
#include "libraries/LibraryTestSupport.h"
#include "support/QtTestApp.h"

#include "editor/FocusHolder.h"
#include "kit/MenuModels.h"
#include "platform/image/PngCodec.h"
#include "../../../commands/ScriptedFilePanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <fstream>

namespace ferno {
namespace {

using namespace layertest;


TEST(SlicesPanel, AddRenameAndExportFromTheRowMenu)
{
    test::qtApp();
    LayerSession s;
    Artwork art = artworkWith({"A"}, 1, 16, 16);
    paint(art, 0, 0, PixelColor {9, 8, 7, 255});
    s.load(std::move(art));
    FocusHolder focus(*s.env.documents.settings, s.env.documents.scheduler, s.env.center());
    focus.setState(s.session);
    SlicesPanel panel(focus);
    test::ScriptedFilePanel files;
    panel.filePanel = [&files] { return &files; };
    panel.show();
    EXPECT_EQ(panel.countLabel()->text(), QStringLiteral("0"));
    EXPECT_TRUE(panel.emptyState()->isVisibleTo(&panel));
    panel.createButton()->click();
    s.env.documents.scheduler.runPending();
    EXPECT_EQ(panel.countLabel()->text(), QStringLiteral("1"));
    ASSERT_EQ(panel.rowCount(), 1);
    const Uuid id = s.art().slices[0].id;
    panel.beginRename(id);
    ASSERT_TRUE(panel.renameField());
    panel.renameField()->setText(QStringLiteral("  Hero "));
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(panel.renameField(), &ret);
    s.env.documents.scheduler.runPending();
    EXPECT_EQ(s.art().slices[0].name, "Hero");
    librarytest::TempFolder temp;
    files.answer = temp.path / "hero.png";
    const auto menu = panel.rowMenu(id);
    const auto exporting = std::find_if(menu.begin(), menu.end(), [](const StyledMenuRow& r) {
        return r.title == "Export as PNG\u2026";
    });
    ASSERT_NE(exporting, menu.end());
    exporting->action();
    EXPECT_TRUE(files.asked.proposedName.empty()) << "the panel opens once the menu has closed";
    s.env.documents.scheduler.runPending();
    EXPECT_EQ(files.asked.proposedName, "Hero.png");
    std::ifstream in(*files.answer, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const RgbaImage image = decodePng(bytes);
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.height, 8);
    EXPECT_EQ(image.pixels[0], 9);
}

} // namespace
} // namespace ferno
