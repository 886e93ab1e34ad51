#pragma once

#ifndef Q_MOC_RUN
#include "base/Signal.h"
#include "libraries/browse/PaletteEditor.h"
#endif

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace ferno {

class DropdownPresenter;
class Scheduler;

// The colour cells of the palette editor: ten columns, 28 points tall, 2
// apart, then the add cell. Paints only the cells in view.
class PaletteEditorGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int columns = 10;
    static constexpr double cellHeight = 28;
    static constexpr double gap = 2;

    PaletteEditorGrid(PaletteEditor& editor, DropdownPresenter& menus, QWidget* parent = nullptr);

    void refresh();
    QRectF cellRect(int cell) const;
    std::optional<int> cellAt(QPointF point) const;
    int cellCount() const { return colors_ + 1; }
    bool isAddCell(int cell) const { return cell == colors_; }
    void showCellMenu(int cell, QPoint globalPointer);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool acceptsDrag(const QDropEvent& event) const;
    void startDrag(int cell);

    PaletteEditor& editor_;
    DropdownPresenter& menus_;
    int colors_ = 0;
    std::optional<int> pressCell_;
    QPointF pressAt_;
};

// Edits one palette in place: its name (applied on Return), its colours
// (add blank, sort by hue or lightness, reverse, delete, reorder by drag).
// Shows nothing to edit once the palette is gone from the library.
class PaletteEditorContent : public QWidget {
    Q_OBJECT
public:
    PaletteEditorContent(PaletteManager& manager, const Uuid& paletteId, Scheduler& scheduler, QWidget* parent = nullptr);
    ~PaletteEditorContent() override;

    PaletteEditor& editor() { return editor_; }
    QLineEdit* nameField() const { return name_; }
    PaletteEditorGrid* grid() const { return grid_; }
    QLabel* countLabel() const { return count_; }
    QPushButton* hueButton() const { return hue_; }
    QPushButton* lightnessButton() const { return lightness_; }
    QPushButton* reverseButton() const { return reverse_; }
    DropdownPresenter* menus() const { return menus_; }

    void refresh();

private:
    PaletteEditor editor_;
    DropdownPresenter* menus_;
    QLineEdit* name_;
    QScrollArea* scroll_;
    PaletteEditorGrid* grid_;
    QLabel* count_;
    QPushButton* hue_;
    QPushButton* lightness_;
    QPushButton* reverse_;
    ScopedConnection watch_;
};

} // namespace ferno
