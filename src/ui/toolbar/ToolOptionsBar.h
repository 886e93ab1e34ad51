#pragma once

#include "base/Signal.h"
#include "tools/ToolOptionsLayout.h"

#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QStackedWidget;

namespace ferno {

class AppSettings;
class EditorSession;
class FocusHolder;
class ToolInstructionsButton;
class ToolOptionsRowRegistry;

// The bar across the top of the editor area (33 high with its bottom line):
// the current tool's name, a divider, that tool's settings row and, while
// the "showToolInstructions" preference is on, the tool instructions button
// at the right end. It follows the focused document of its window and the
// current tool of that document's tool manager.
//
// Rows are built from the registry once per document and row and kept in a
// stack: a tool switch shows the kept row again, a setting change never
// rebuilds one (each row follows its own settings). Another document drops
// them. The stamp switch of the painting rows shows while the active layer
// is a tilemap layer.
class ToolOptionsBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 32;
    static constexpr int nameWidth = 73;

    ToolOptionsBar(
        FocusHolder& focus, const ToolOptionsRowRegistry& rows, AppSettings& settings, QWidget* parent = nullptr);
    ~ToolOptionsBar() override;

    EditorSession* session() const { return session_.get(); }
    // The active layer of the shown document is a tilemap layer.
    bool isActiveLayerTilemap() const { return tilemap_; }

    QLabel* nameLabel() const { return name_; }
    QStackedWidget* content() const { return stack_; }
    // The row widget shown now (an empty one for a tool without a row).
    QWidget* currentRow() const;
    // The row scrolls sideways in a bar narrower than it; the arrows at its
    // cut ends show only while the row goes on past that end.
    QScrollArea* contentScroll() const { return scroller_; }
    QAbstractButton* scrollBackArrow() const { return scrollBack_; }
    QAbstractButton* scrollForwardArrow() const { return scrollForward_; }
    // Nullptr while the preference is off.
    ToolInstructionsButton* instructionsButton() const { return instructions_; }

signals:
    void activeLayerKindChanged(bool tilemap);

private:
    struct Page;

    void follow(const std::shared_ptr<EditorSession>& session);
    void dropPages();
    void showCurrentTool();
    Page& page(std::optional<ToolOptionsRow> row);
    std::unique_ptr<Page> buildPage(std::optional<ToolOptionsRow> row);
    void refreshLayerKind();
    void syncTilemapPieces();
    void syncInstructionsButton();
    void fitName(const QString& text);

    FocusHolder& focus_;
    const ToolOptionsRowRegistry& rows_;
    AppSettings& settings_;
    std::shared_ptr<EditorSession> session_;
    QWidget* row_ = nullptr;
    QLabel* name_ = nullptr;
    QScrollArea* scroller_ = nullptr;
    QAbstractButton* scrollBack_ = nullptr;
    QAbstractButton* scrollForward_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* trailing_ = nullptr;
    ToolInstructionsButton* instructions_ = nullptr;
    std::map<int, std::unique_ptr<Page>> pages_; // by row; -1 is the empty row
    bool tilemap_ = false;
    ScopedConnection focusWatch_;
    ScopedConnection settingsWatch_;
    std::vector<ScopedConnection> sessionWatches_;
};

} // namespace ferno
