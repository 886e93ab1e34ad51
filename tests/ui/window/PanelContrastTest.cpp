// Every panel of the editor window, its bars and its menus keep their text
// readable under each theme, also after a switch while they are open.

#include "../../editor/EditorTestSupport.h"
#include "PanelWalk.h"

#include "app/DocumentWindow.h"
#include "app/MenuBarController.h"
#include "docking/DockingLayoutEngine.h"
#include "documents/DocumentState.h"
#include "documents/DocumentStateRegistry.h"
#include "editor/EditorSession.h"
#include "platform/qt/SystemAppearance.h"
#include "support/FakeShell.h"
#include "support/QtTestApp.h"
#include "ui/kit/ContrastSupport.h"
#include "ui/kit/ThemeService.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <functional>

namespace ferno {
namespace {

using test::lowContrast;
using test::lowContrastItems;
using test::AllPanesShown;
using test::panelFaults;
using test::ThemeScope;

// Under the theme the window is built with, then after a switch to the
// other while it is open (a view that reads its colours only when it is
// built fails there).
class PanelContrast : public ::testing::TestWithParam<AppThemePreset> { };

TEST_P(PanelContrast, EveryPanelKeepsItsTextReadable)
{
    test::qtApp();
    ThemeScope scope(GetParam());
    AllPanesShown shown;
    editortest::EditorTestEnvironment env;
    DocumentStateRegistry registry;
    DocumentWindow document(1, env.documents.makeDocument(16, 16),
        [&](std::shared_ptr<DocumentState> state) { return EditorSession::make(std::move(state), env.services()); },
        registry);
    document.window().resize(1600, 1400);
    document.window().show();
    EXPECT_EQ(panelFaults(document, lowContrast).join(QStringLiteral("\n")).toStdString(), "");
    AppSettings::shared().setAppThemePreset(test::otherTheme(GetParam()));
    EXPECT_EQ(panelFaults(document, lowContrast).join(QStringLiteral("\n")).toStdString(), "");
}

// The application object, with the theme entry the application makes at
// start: it alone gives the plain widgets a forced theme's palette.
struct WithQtApp {
    WithQtApp()
    {
        test::qtApp();
        ThemeService::instance();
    }
};

struct MenuFixture : WithQtApp, test::ShellFixture {
    MenuBarController menus {env};
};

// A bar or menu painted on the theme's side (dark under Ferno Dark), not
// left in the desktop's colours.
void addSurfaceFault(QWidget& surface, const QString& name, AppThemePreset theme, QStringList& faults)
{
    const QImage picture = surface.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor under = test::paintedBackground(picture, picture.rect());
    if ((test::luminance(under) < 0.2) != (theme == AppThemePreset::dark))
        faults << QStringLiteral("%1 painted %2").arg(name, under.name());
}

// The items of a menu, opened, and of its submenus.
void addMenuFaults(QMenu& menu, const QPoint& at, AppThemePreset theme, QStringList& faults)
{
    menu.popup(at);
    QApplication::processEvents();
    addSurfaceFault(menu, menu.title(), theme, faults);
    faults << lowContrastItems(menu);
    for (QAction* item : menu.actions())
        if (item->menu() && item->isEnabled()) addMenuFaults(*item->menu(), at, theme, faults);
    menu.hide();
}

QStringList menuFaults(QMenuBar& bar, AppThemePreset theme)
{
    QStringList faults = lowContrastItems(bar);
    addSurfaceFault(bar, QStringLiteral("menu bar"), theme, faults);
    for (QAction* top : bar.actions())
        if (top->menu()) addMenuFaults(*top->menu(), bar.mapToGlobal(QPoint(0, bar.height())), theme, faults);
    return faults;
}

TEST_P(PanelContrast, TheMenuBarAndItsMenusKeepTheirTextReadable)
{
    MenuFixture f;
    ThemeScope scope(GetParam());
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    window.resize(900, 300);
    test::FakeDocument doc;
    f.menus.attach(window, 1);
    f.focus.setFocusedDocument(1, &doc);
    window.show();
    f.menus.refresh();
    ASSERT_EQ(window.menuBar()->actions().size(), 10);
    EXPECT_EQ(menuFaults(*window.menuBar(), GetParam()).join(QStringLiteral("\n")).toStdString(), "");
    const AppThemePreset other = test::otherTheme(GetParam());
    AppSettings::shared().setAppThemePreset(other);
    EXPECT_EQ(menuFaults(*window.menuBar(), other).join(QStringLiteral("\n")).toStdString(), "");
    // Back to the desktop's own theme.
    AppSettings::shared().setForceTheme(false);
    const AppThemePreset desktop = isSystemAppearanceDark() ? AppThemePreset::dark : AppThemePreset::light;
    EXPECT_EQ(menuFaults(*window.menuBar(), desktop).join(QStringLiteral("\n")).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(BothThemes, PanelContrast, ::testing::Values(AppThemePreset::light, AppThemePreset::dark));

} // namespace
} // namespace ferno
