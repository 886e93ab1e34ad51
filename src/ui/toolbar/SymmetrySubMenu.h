#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <vector>

namespace ferno {

class ToolManager;

// The flyout of the sidebar's symmetry cell: Vertical, Horizontal, Dual Axis
// and Diagonal. A row turns symmetry on in its mode (remembered as the last
// used one, the axes kept) and dismisses the flyout. Turning symmetry off is
// the cell's own click.
class SymmetrySubMenu : public QWidget {
    Q_OBJECT
public:
    SymmetrySubMenu(ToolManager& tools, std::function<void()> dismiss, QWidget* parent = nullptr);

    const std::vector<QAbstractButton*>& buttons() const { return buttons_; }

private:
    std::vector<QAbstractButton*> buttons_;
};

} // namespace ferno
