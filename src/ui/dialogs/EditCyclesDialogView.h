#pragma once

#include "base/NotificationCenter.h"
#include "commands/EditCyclesModel.h"
#include "ui/window/CardHost.h"

#include <QWidget>

#include <memory>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ferno {

class EditorSession;
class SegmentedToggle;
class StyledDropdown;

// The "Edit Labels & Cycles" card: the document's labels and cycles on the
// left, the selected one's name, type, frames, loop and colour on the
// right. Every change goes into the document at once as one undo step.
class EditCyclesDialogView : public QWidget {
    Q_OBJECT
public:
    explicit EditCyclesDialogView(EditorSession& session, QWidget* parent = nullptr);
    ~EditCyclesDialogView() override;

    EditCyclesModel& model() { return model_; }
    QAbstractButton* addButton() const { return add_; }
    QAbstractButton* deleteButton() const { return delete_; }
    // The list's rows, in document order.
    std::vector<QAbstractButton*> rows() const;
    QWidget* editor() const { return editor_; }
    QLabel* placeholder() const { return placeholder_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* fromField() const { return from_; }
    QLineEdit* toField() const { return to_; }
    SegmentedToggle* typeToggle() const { return type_; }
    StyledDropdown* loopDropdown() const { return loop_; }
    // What the colour well does once a colour is picked.
    void pickColor(double red, double green, double blue);
    // The name, From and To as the fields show them (unreadable numbers
    // keep the value), clamped, then applied to the selected label: on
    // Return, Tab, a click elsewhere and Done.
    void commitFields();

private:
    void rebuildList();
    void refreshEditor();

    EditCyclesModel model_;
    QVBoxLayout* list_ = nullptr;
    QAbstractButton* add_ = nullptr;
    QAbstractButton* delete_ = nullptr;
    QWidget* editor_ = nullptr;
    QLabel* placeholder_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    SegmentedToggle* type_ = nullptr;
    QWidget* loopRow_ = nullptr;
    StyledDropdown* loop_ = nullptr;
    QAbstractButton* color_ = nullptr;
    ScopedConnection mutated_;
};

// The card's builder: the view in its frame; Done applies what the fields
// show and closes it, cancel only closes it.
CardBuilder editCyclesCard(std::weak_ptr<EditorSession> session);

} // namespace ferno
