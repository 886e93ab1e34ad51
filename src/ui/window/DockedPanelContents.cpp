/*
 * Maps panel titles to view builders and hands the docking engine callbacks that look the title up
 * at each call, so a builder registered later is used from the next build on.
 */
#include "ui/window/DockedPanelContents.h"

#include "editor/DockedPanelActions.h"
#include "editor/FocusHolder.h"
#include "ui/kit/KitStyle.h"

#include <QLabel>

namespace ferno {

DockedPanelContents::DockedPanelContents(FocusHolder& focus)
    : focus_(focus)
{
}

void DockedPanelContents::setContent(std::string_view title, ContentBuilder builder)
{
    builders_.insert_or_assign(std::string(title), std::move(builder));
}

bool DockedPanelContents::hasContent(std::string_view title) const
{
    const auto it = builders_.find(title);
    // A title registered with an empty function counts as having no content, the same test
    // buildContent makes.
    return it != builders_.end() && it->second;
}

QWidget* DockedPanelContents::buildContent(std::string_view title) const
{
    if (const auto it = builders_.find(title); it != builders_.end() && it->second)
        if (QWidget* view = it->second(focus_)) return view;
    auto* label = new QLabel(notAvailableText());
    label->setObjectName(QStringLiteral("panelNotAvailable"));
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    const AppTheme theme = kitTheme();
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, kitColor(label, theme.secondaryText));
    label->setPalette(colors);
    label->setFont(kitSystemFont(11));
    return label;
}

std::vector<MenuItem> DockedPanelContents::menuItems(std::string_view title) const
{
    if (!defaultPanelHasMenu(title)) return {};
    MenuItem create;
    create.id = "panel.createPaletteFromDocument";
    create.title = "Create Palette from Document";
    // The action holds the focus holder itself, not this object, and looks at the focus when the
    // item is chosen.
    FocusHolder* focus = &focus_;
    create.action = [focus] { createPaletteFromDocument(*focus); };
    return {create};
}

PanelViews DockedPanelContents::views(const DockablePanel& panel) const
{
    PanelViews views;
    const std::string title = panel.title;
    // The callbacks keep this object's address, so it must outlive them; the title is copied
    // because the panel may not. The any holds exactly a QWidget*, which is the type to cast back
    // to.
    views.content = [this, title]() -> std::any { return buildContent(title); };
    if (defaultPanelHasMenu(title)) views.menu = [this, title]() -> std::any { return menuItems(title); };
    return views;
}

} // namespace ferno
