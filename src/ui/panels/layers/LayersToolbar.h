#pragma once

#include "base/Signal.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace ferno {

class DropdownPresenter;
class EditorSession;
class HintButton;
class LayersController;

// The row of buttons at the foot of the layers panel: add layer (its right
// click opens the add-layer menu), group, add effect, duplicate, merge down
// and, at the right edge, delete. The buttons run the controller's
// commands and follow the document and the active layer for their enabling.
class LayersToolbar : public QWidget {
    Q_OBJECT
public:
    LayersToolbar(std::shared_ptr<EditorSession> session, LayersController& controller, QWidget* parent = nullptr);
    ~LayersToolbar() override;

    HintButton* addButton() const { return add_; }
    HintButton* groupButton() const { return group_; }
    HintButton* effectButton() const { return effect_; }
    HintButton* duplicateButton() const { return duplicate_; }
    HintButton* mergeDownButton() const { return mergeDown_; }
    HintButton* deleteButton() const { return delete_; }
    // The six buttons left to right.
    std::vector<HintButton*> buttons() const;

    // A layer row dragged over the add button: an accent outline and the
    // tooltip "Drop to Duplicate" while it is there.
    void setDragOverAddButton(bool over);
    bool isDragOverAddButton() const { return dragOverAdd_; }

    // The menus at the pointer (global coordinates).
    void showAddLayerMenu(QPoint globalPointer);
    void showEffectMenu();
    DropdownPresenter* menuPresenter() const { return menus_; }

    // Enabling from the document and the active layer as they are now.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<EditorSession> session_;
    LayersController& controller_;
    HintButton* add_;
    HintButton* group_;
    HintButton* effect_;
    HintButton* duplicate_;
    HintButton* mergeDown_;
    HintButton* delete_;
    DropdownPresenter* menus_ = nullptr; // a child of this
    bool dragOverAdd_ = false;
    std::vector<ScopedConnection> connections_;
};

} // namespace ferno
