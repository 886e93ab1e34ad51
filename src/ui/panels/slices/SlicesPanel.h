#pragma once

#ifndef Q_MOC_RUN
#include "base/Signal.h"
#include "ui/panels/DeferredRefresh.h"
#include "base/Uuid.h"
#endif

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ferno {

class EditorSession;
class FilePanel;
class FocusHolder;
struct Slice;
struct StyledMenuRow;

// The Slices panel: the artwork's slices with their colour, name and size;
// "Add Slice" (or "From Selection"), "Auto" to find the sprites, and per
// row a colour cycle, an inline rename, a delete and "Export as PNG…".
class SlicesPanel : public QWidget {
    Q_OBJECT
public:
    explicit SlicesPanel(FocusHolder& focus, QWidget* parent = nullptr);
    ~SlicesPanel() override;

    QAbstractButton* createButton() const { return create_; }
    QAbstractButton* autoButton() const { return auto_; }
    QLabel* countLabel() const { return count_; }
    QWidget* emptyState() const { return empty_; }
    QLabel* emptyHint() const { return hint_; }
    int rowCount() const;
    QLineEdit* renameField() const { return renameField_; }
    // The row's menu, as the right button opens it.
    std::vector<StyledMenuRow> rowMenu(const Uuid& slice);
    void beginRename(const Uuid& slice);
    // The save panel of the export (the session's, unless replaced in tests).
    std::function<FilePanel*()> filePanel;
    void refreshNow();

private:
    void follow(const std::shared_ptr<EditorSession>& session);
    void scheduleRefresh();
    void exportSlice(const Uuid& slice);

    FocusHolder& focus_;
    std::shared_ptr<EditorSession> session_;
    DeferredRefresh refresh_ {[this] { refreshNow(); }};
    std::optional<Uuid> renamingID_;
    QAbstractButton* create_ = nullptr;
    QAbstractButton* auto_ = nullptr;
    QLabel* count_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QWidget* scroll_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* hint_ = nullptr;
    QLineEdit* renameField_ = nullptr;
    std::vector<ScopedConnection> watches_;
    ScopedConnection focusWatch_;
};

} // namespace ferno
