#pragma once

#include "kit/MenuModels.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ferno {

class DropdownPresenter;
class Scheduler;

// The frame of a styled context menu: rows in a column at least 180 wide.
// Rows close the menu through dismissMenu() (which does nothing outside a
// styled menu or once its presenter is gone).
class StyledMenuFrame : public QWidget {
    Q_OBJECT
public:
    StyledMenuFrame(std::function<void()> dismiss, QWidget* parent = nullptr);
    void addRow(QWidget* row);
    void dismissMenu() const;
    // The frame a row lies in, if any.
    static const StyledMenuFrame* of(const QWidget* row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> dismiss_;
};

// A command row: optional icon, title, optional trailing check; red when
// destructive (unless hovered), dimmed when disabled. A click runs the
// action, then closes the menu.
class StyledMenuItem : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString icon;
        double iconSize = 12;
        double iconRotationDegrees = 0;
        bool isDestructive = false;
        bool disabled = false;
        bool isChecked = false;
    };
    StyledMenuItem(const QString& title, std::function<void()> action, Options options, QWidget* parent = nullptr);
    StyledMenuItem(const QString& title, std::function<void()> action, QWidget* parent = nullptr)
        : StyledMenuItem(title, std::move(action), Options(), parent)
    {
    }

    QColor foreground() const;
    bool isDisabled() const { return options_.disabled; }
    // Width reserved for the icon: max(size + 2, 16).
    int iconColumn() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString title_;
    std::function<void()> action_;
    Options options_;
    bool hovered_ = false;
};

class StyledMenuDivider : public QWidget {
    Q_OBJECT
public:
    explicit StyledMenuDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class StyledMenuLabel : public QWidget {
    Q_OBJECT
public:
    explicit StyledMenuLabel(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// A row of colour-tag swatches (an absent colour is the no-colour swatch);
// the chosen one is ringed. A click picks, then closes the menu.
class StyledMenuColorRow : public QWidget {
    Q_OBJECT
public:
    StyledMenuColorRow(std::vector<std::optional<TagColor>> presets, std::optional<TagColor> selected,
        std::function<void(std::optional<TagColor>)> onPick, QWidget* parent = nullptr);

    bool isMarked(std::size_t swatch) const;
    QRect swatchRect(std::size_t swatch) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<std::optional<TagColor>> presets_;
    std::optional<TagColor> selected_;
    std::function<void(std::optional<TagColor>)> onPick_;
};

// Adds the rows of a menu model to the frame: captions as labels, dividers,
// and items named by their titles (an icon only when the bundled set has it).
void addStyledMenuRows(StyledMenuFrame& frame, const std::vector<StyledMenuRow>& rows);

// Gives `target` a styled context menu: the right button (only) opens the
// rows `build` makes at the pointer; other presses reach the target as
// before. The returned presenter belongs to the target.
DropdownPresenter* installStyledContextMenu(
    QWidget* target, Scheduler& scheduler, std::function<void(StyledMenuFrame&)> build);

} // namespace ferno
