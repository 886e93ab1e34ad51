#pragma once

#include "base/Signal.h"
#include "shell/SymmetryMenuModel.h"

#include <QWidget>

class QToolButton;

namespace ferno {

class Scheduler;
class StyledDropdown;
class ToolManager;

// The symmetry control of the pencil and brush rows: the dropdown of
// SymmetryMenuModel's options, then, while symmetry is active, the centre
// button and, for the diagonal modes, the flip button. A right-click on the
// dropdown offers the same actions. It follows the symmetry state however
// it changes.
class SymmetryMenuView : public QWidget {
    Q_OBJECT
public:
    SymmetryMenuView(ToolManager& tools, Scheduler& scheduler, QWidget* parent = nullptr);

    StyledDropdown* dropdown() const { return dropdown_; }
    QToolButton* centerButton() const { return center_; }
    QToolButton* flipButton() const { return flip_; }
    SymmetryMenuModel& model() { return model_; }

private:
    void refresh();

    SymmetryMenuModel model_;
    StyledDropdown* dropdown_;
    QToolButton* center_;
    QToolButton* flip_;
    ScopedConnection watch_;
};

} // namespace ferno
