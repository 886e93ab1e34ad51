#pragma once

// The moc cannot parse the id type's headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "docking/PanelDropMenu.h"
#endif

#include <QWidget>

#include <functional>

namespace ferno {

// The dock side's panel menu: every registered panel by title, a check on
// each open one; a click toggles it at once, then calls onComplete.
class PanelDropMenuView : public QWidget {
    Q_OBJECT
public:
    PanelDropMenuView(PanelDockingHost& host, DockingSide side, std::function<void()> onComplete, QWidget* parent = nullptr);

    const std::vector<PanelDropMenu::Row>& rows() const { return rows_; }
    QRect rowRect(int row) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int rowAt(QPoint at) const;

    PanelDropMenu menu_;
    std::function<void()> onComplete_;
    std::vector<PanelDropMenu::Row> rows_;
    int hovered_ = -1;
};

} // namespace ferno
