#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsWindow.h"

namespace ferno {

QWidget* buildSettingsPage(const QString& tab, SettingsPageContext&)
{
    bool known = false;
    for (const QString& title : SettingsWindow::tabs()) known = known || title == tab;
    if (!known) return nullptr;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("settingsPage"));
    settingsPageColumn(page, tab, {});
    return page;
}

} // namespace ferno
