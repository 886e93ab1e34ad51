#pragma once

#include <QWidget>

#include <vector>

namespace ferno {

// A strip 24 high of equal segments (shared by label width when too narrow
// for equal ones), one selected (accent), the others on
// controlFill, with bevel lines along the edges and 1-point separators. A
// click selects a segment and reports its index, also when it was selected
// already. A binary toggle is the two-segment case.
class SegmentedToggle : public QWidget {
    Q_OBJECT
public:
    SegmentedToggle(std::vector<QString> labels, int selected, QWidget* parent = nullptr);
    static SegmentedToggle* binary(const QString& leading, const QString& trailing, bool trailingSelected,
        QWidget* parent = nullptr);

    int selected() const { return selected_; }
    void setSelected(int index);
    QRect segmentRect(int index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void selectedChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<QString> labels_;
    int selected_;
};

} // namespace ferno
