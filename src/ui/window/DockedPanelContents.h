#pragma once

#include "docking/DefaultPanelLayout.h"
#include "shell/MenuModel.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class FocusHolder;

// What each docked panel of a window shows, by panel title. Every build
// reads the window's focused document afresh from its FocusHolder, so a
// panel follows the focus the next time it is built. A panel whose view is
// not registered shows "Not available yet".
class DockedPanelContents {
public:
    using ContentBuilder = std::function<QWidget*(FocusHolder& focus)>;

    explicit DockedPanelContents(FocusHolder& focus);

    // The panel's view; replaces an earlier one of that title.
    void setContent(std::string_view title, ContentBuilder builder);
    bool hasContent(std::string_view title) const;
    // A new view of the panel, owned by the caller.
    QWidget* buildContent(std::string_view title) const;
    // The items of the panel's header menu (Palette and Color); empty for
    // the others.
    std::vector<MenuItem> menuItems(std::string_view title) const;
    // The builders the docking engine keeps for a panel: the content as a
    // QWidget*, the menu as a std::vector<MenuItem>.
    PanelViews views(const DockablePanel& panel) const;

    static QString notAvailableText() { return QStringLiteral("Not available yet"); }

private:
    FocusHolder& focus_;
    std::map<std::string, ContentBuilder, std::less<>> builders_;
};

} // namespace ferno
