#pragma once

#include "docking/DockingSideGeometry.h"
#include "ui/docking/DockedGroupView.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace ferno {

class DockedGroupColumn;

// The thin thumb beside a sidebar's column: drawn from the scroll
// coordinator's fractions, brighter while scrolling, draggable.
class SidebarScrollIndicator : public QWidget {
public:
    static constexpr int columnWidth = 8;
    explicit SidebarScrollIndicator(SidebarScrollCoordinator& scroll, QWidget* parent = nullptr);
    ~SidebarScrollIndicator() override;

    bool isDragging() const { return dragging_; }
    // The thumb in this widget's coordinates.
    QRectF thumbRect() const;
    double thumbOpacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ScrollThumb thumb() const;

    SidebarScrollCoordinator& scroll_;
    bool pressedOnThumb_ = false;
    bool dragging_ = false;
    double pressY_ = 0;
    std::vector<ScopedConnection> watches_;
};

// The strip on a sidebar's canvas-facing edge: dragging it sets the side's
// width in the engine, within 160...440, towards the canvas widening.
class SidebarResizeHandle : public QWidget {
public:
    static constexpr int stripWidth = 6;
    SidebarResizeHandle(DockingLayoutEngine& engine, DockingSide side, QWidget* parent = nullptr);

    bool isDragging() const { return dragging_; }
    bool showsGrip() const { return dragging_ || hovering_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ObservableValue<double>& width() const;

    DockingLayoutEngine& engine_;
    DockingSide side_;
    bool hovering_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
    double pressX_ = 0;
    double dragStartWidth_ = 0;
};

// A left or right sidebar: the side's column of groups (ending in its drop
// zone) in a scroll area without bounce or system scrollers, a thumb column
// beside it while the content outgrows it, separators on the canvas-facing
// edge, and the width strip over that edge.
class DockableSidebar : public QWidget {
public:
    static constexpr int indicatorColumnWidth = SidebarScrollIndicator::columnWidth + 1;

    DockableSidebar(const DockingViewContext& context, DockingSide side, QWidget* parent = nullptr);
    ~DockableSidebar() override;

    DockingSide side() const { return side_; }
    DockedGroupColumn* column() const { return column_; }
    SidebarScrollCoordinator& scroll() { return *scroll_; }
    SidebarScrollIndicator* indicator() const { return indicator_; }
    SidebarResizeHandle* resizeHandle() const { return handle_; }
    QSize sizeHint() const override;
    // The width the window draws the panels at (narrower than the set
    // width in a narrow window); none for the set width.
    void setFittedWidth(std::optional<double> width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void report(bool scrolled);
    void placeHandle();
    void syncWidth();

    DockingViewContext context_;
    DockingSide side_;
    std::unique_ptr<SidebarScrollCoordinator> scroll_;
    DockedGroupColumn* column_ = nullptr;
    QWidget* indicatorColumn_ = nullptr;
    SidebarScrollIndicator* indicator_ = nullptr;
    SidebarResizeHandle* handle_ = nullptr;
    std::optional<double> fittedWidth_;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
