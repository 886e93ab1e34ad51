/*
 * Binds Boolean settings to toggles, lays out the General page and turns a tab title into its
 * page. A toggle reads and writes AppSettings through its binding and is repainted after each
 * settings change, so it holds no value that could go stale. buildSettingsPage is the way in: it
 * picks the builder by title, then fits the caption columns of the finished page.
 */
#include "ui/kit/KitStyle.h"
#include "ui/kit/ThemeService.h"
#include "ui/settings/SettingsPageKit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ferno {

SettingsBool boolSetting(AppSettings& settings, BoolGetter get, BoolSetter set)
{
    // Both lambdas hold the settings by reference, so the settings must outlive every copy of the
    // binding. The getter's reference is returned as a plain bool.
    return {[&settings, get] { return (settings.*get)(); }, [&settings, set](bool on) { (settings.*set)(on); }};
}

SettingsCheckBox* boundToggle(
    SettingsPageContext& context, const QString& label, BoolGetter get, BoolSetter set, SettingsCheckBox::Form form)
{
    auto* toggle = new SettingsCheckBox(label, boolSetting(context.settings, get, set), form);
    // A repaint is enough to follow a change, since isOn() asks the binding again. It runs for
    // every property, not just the bound one.
    followSettings(toggle, context.settings, [toggle](AppSettings::Property) { toggle->update(); });
    return toggle;
}

QLabel* smallNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // Font and colour are set inside the callback, so a change of theme reads both afresh.
    ThemeService::follow(label, [label] {
        label->setFont(kitSystemFont(10));
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, kitColor(label, kitTheme().secondaryText));
        label->setPalette(pal);
    });
    return label;
}

QWidget* controlRow(std::initializer_list<QWidget*> parts, int spacing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* part : parts) layout->addWidget(part, 0, Qt::AlignVCenter);
    return row;
}

QWidget* buildGeneralPage(SettingsPageContext& context)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("generalSettingsPage"));
    QVBoxLayout* column
        = settingsPageColumn(page, QStringLiteral("General Settings"), QStringLiteral("Startup and document behaviors."));
    column->addWidget(new SettingsSectionHeader(QStringLiteral("Zoom")));
    column->addWidget(settingsSpaced(boundToggle(context, QStringLiteral("Zoom Animation"),
        &AppSettings::zoomAnimationEnabled, &AppSettings::setZoomAnimationEnabled)));
    column->addWidget(new SettingsSectionHeader(QStringLiteral("Documents")));
    auto* open = enumDropdown(context, &AppSettings::documentOpenBehavior, &AppSettings::setDocumentOpenBehavior);
    open->setObjectName(QStringLiteral("documentOpenBehavior"));
    column->addWidget(new SettingsRow(QStringLiteral("Open documents in:"), open));
    column->addWidget(settingsSpaced(boundToggle(context, QStringLiteral("Confirm before closing unsaved documents"),
        &AppSettings::confirmBeforeClosingDirtyDocument, &AppSettings::setConfirmBeforeClosingDirtyDocument)));
    column->addWidget(settingsSpaced(boundToggle(context, QStringLiteral("Maximize windows on open"),
        &AppSettings::maximizeWindowsOnOpen, &AppSettings::setMaximizeWindowsOnOpen)));
    return page;
}

namespace {

QWidget* buildPage(const QString& tab, SettingsPageContext& context)
{
    if (tab == QStringLiteral("General")) return buildGeneralPage(context);
    if (tab == QStringLiteral("Appearance")) return buildAppearancePage(context);
    if (tab == QStringLiteral("Canvas & Editor")) return buildCanvasEditorPage(context);
    if (tab == QStringLiteral("Tools")) return buildToolsPage(context);
    if (tab == QStringLiteral("Panels")) return buildPanelsPage(context);
    if (tab == QStringLiteral("History")) return buildHistoryPage(context);
    // Without a shortcut manager this test fails, and the tab gets the title-only page below,
    // because its title is still among the known tabs.
    if (tab == QStringLiteral("Shortcuts") && context.services.shortcuts) return buildShortcutsPage(context);
    bool known = false;
    for (const QString& title : SettingsWindow::tabs()) known = known || title == tab;
    // An unknown title gives null, which SettingsWindow::buildPage takes as no page to add.
    if (!known) return nullptr;
    // A tab whose page comes later shows its title.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("settingsPage"));
    settingsPageColumn(page, tab, {});
    return page;
}

} // namespace

QWidget* buildSettingsPage(const QString& tab, SettingsPageContext& context)
{
    QWidget* page = buildPage(tab, context);
    // Runs after the builder, since the column width comes from the widest caption among the rows
    // already on the page.
    fitRowCaptions(page);
    return page;
}

} // namespace ferno
