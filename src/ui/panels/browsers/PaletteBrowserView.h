#pragma once

#ifndef Q_MOC_RUN
#include "base/Signal.h"
#include "libraries/browse/PaletteBrowser.h"
#include "ui/kit/FernoDialog.h"
#endif

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QMimeData;

namespace ferno {

class DefaultsStore;

class PaletteManager;
class PresetBrowserFrame;
class Scheduler;

// The data of a row drag inside one browser: a private type, so text and
// files dragged from elsewhere are never taken for a row.
inline constexpr const char* browserRowMimeType = "application/x-ferno-browser-row";

// One palette card: name, count, star, pencil and lock, and the strip of its
// first 120 colours; a click elsewhere on it chooses the palette.
class PaletteBrowserRowView : public QWidget {
    Q_OBJECT
public:
    PaletteBrowserRowView(PaletteBrowserRow row, QWidget* parent = nullptr);
    const PaletteBrowserRow& row() const { return row_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {200, sizeHint().height()}; }
    // Where the star and the pencil are (none when the row has no such button).
    std::optional<QRectF> starRect() const;
    std::optional<QRectF> pencilRect() const;
    void setDropTarget(bool on);

    std::function<void()> onChoose;
    std::function<void()> onStar;
    std::function<void()> onEdit;
    // A drag of the row started; the view runs it.
    std::function<void()> onDragStart;
    std::function<bool(const QMimeData*, QObject* source)> acceptsDrag;
    std::function<void()> onDragEnter;
    std::function<void()> onDragLeave;
    std::function<bool()> onDrop;

    // The strip's columns at the row's width: 30 where they fit, fewer (and
    // more rows) in a narrower row, so no swatch is cut off.
    int stripColumns() const;
    // The name as the row shows it: elided to its room, and then whole in
    // the row's tooltip.
    QString shownName() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QRectF headerRect() const;
    int heightFor(int columns) const;
    double nameRoom() const;
    PaletteBrowserRow row_;
    bool dropTarget_ = false;
    std::optional<QPointF> pressAt_;
};

// The palette browser of one palette library: search, "Browse" (No Palette,
// Artwork Colors, the library) and "Library" (favourites, custom saved),
// reordering by drag and drop, the "Edit Palette" dialog and the footer.
// The choice goes out through the binding; what it does beyond is the
// presenter's. Follows the library as it changes.
class PaletteBrowserView : public QWidget {
    Q_OBJECT
public:
    struct Binding {
        std::function<std::optional<Palette>()> get;
        std::function<void(const std::optional<Palette>&)> set;
    };
    struct Options {
        bool allowNone = false;
        // Shows a close button that calls it.
        std::function<void()> onDismiss;
        DefaultsStore* defaults = nullptr;
        Scheduler* scheduler = nullptr;
    };
    static constexpr int popoverWidth = 376;
    static constexpr int popoverHeight = 488;

    PaletteBrowserView(PaletteManager& manager, Binding selected, Options options, QWidget* parent = nullptr);
    ~PaletteBrowserView() override;

    PaletteBrowser& browser() { return browser_; }
    PresetBrowserFrame* frame() const { return frame_; }
    QAbstractButton* closeButton() const { return close_; }
    std::vector<PaletteBrowserRowView*> rows() const;
    QWidget* noPaletteRow() const { return noPalette_; }
    QWidget* firstFooterButton() const { return first_; }
    // The open "Edit Palette" dialog, if any.
    FernoDialog* editDialog() const { return dialog_.data(); }

    void rebuild();
    void openEditor(const Uuid& paletteId);
    // Runs the drag of a row (a test may call it with the drop already made).
    void runRowDrag(const Uuid& id, QWidget* source);

private:
    PaletteManager& manager_;
    PaletteBrowser browser_;
    Binding selected_;
    Options options_;
    PresetBrowserFrame* frame_;
    QAbstractButton* close_ = nullptr;
    QWidget* noPalette_ = nullptr;
    QWidget* first_ = nullptr;
    QPointer<FernoDialog> dialog_;
    bool dragging_ = false;
    bool rebuildPending_ = false;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
