#pragma once

#ifndef Q_MOC_RUN
#include "base/Signal.h"
#include "base/Uuid.h"
#include "ui/panels/DeferredRefresh.h"
#endif

#include <QWidget>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;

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
    // Rows are made only for the slices in view (and the one being renamed).
    int rowCount() const;
    // The row of the slice at this index, when it is made.
    QWidget* shownRow(std::size_t index) const;
    QLineEdit* renameField() const { return renameField_; }
    // The row's menu, as the right button opens it.
    std::vector<StyledMenuRow> rowMenu(const Uuid& slice);
    // Opens the name field of the slice, scrolled into view.
    void beginRename(const Uuid& slice);
    // The save panel of the export (the session's, unless replaced in tests).
    std::function<FilePanel*()> filePanel;
    void refreshNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int listMarginSide = 6, listMarginTop = 4, listMarginBottom = 4, rowSpacing = 2;
    const std::vector<Slice>& slices() const;
    int rowPitch();
    QWidget* makeRow(const Slice& slice);
    void placeRows();
    void dropRow(std::map<std::size_t, QWidget*>::iterator it);
    void scrollToRow(const Uuid& slice);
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
    std::map<std::size_t, QWidget*> shown_; // made rows by slice index
    int rowHeight_ = 0;
    QScrollArea* scroll_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* hint_ = nullptr;
    QLineEdit* renameField_ = nullptr;
    std::vector<ScopedConnection> watches_;
    ScopedConnection focusWatch_;
};

} // namespace ferno
