#pragma once

#include "docking/DockingSideGeometry.h"
#include "ui/docking/DockedGroupView.h"

#include <QWidget>

#include <vector>

namespace ferno {

class DockedGroupColumn;
class LiveResizeState;

// The strip on a bar's canvas-facing edge: one drag resizes every resizable
// panel of the bar together.
class BarResizeStrip : public QWidget {
public:
    static constexpr int stripHeight = 5;
    BarResizeStrip(DockingLayoutEngine& engine, DockingSide side, QWidget* parent = nullptr);

    bool isDragging() const { return drag_.isDragging(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    BarStripDrag drag_;
    bool pressed_ = false;
    double pressY_ = 0;
};

// A top or bottom bar: the side's groups in a row, the height strip on the
// canvas-facing edge, the whole bar a drop target whose slot under the
// pointer picks the group. During a live window resize a bar of several
// groups shows one plain block instead, so nothing heavy recomposites per
// resize event.
class DockableBar : public QWidget {
public:
    DockableBar(const DockingViewContext& context, DockingSide side, LiveResizeState* liveResize = nullptr,
        QWidget* parent = nullptr);
    ~DockableBar() override;

    DockingSide side() const { return side_; }
    DockedGroupColumn* column() const { return column_; }
    BarResizeStrip* strip() const { return strip_; }
    QWidget* placeholder() const { return placeholder_; }
    double lastBarHeight() const { return lastBarHeight_; }
    bool showsPlaceholder() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncPlaceholder();
    void reportFrame();

    DockingViewContext context_;
    DockingSide side_;
    LiveResizeState* liveResize_ = nullptr;
    DockedGroupColumn* column_ = nullptr;
    QWidget* placeholder_ = nullptr;
    BarResizeStrip* strip_ = nullptr;
    double lastBarHeight_ = 0;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
