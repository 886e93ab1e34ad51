#pragma once

#include "panels/palette/PaletteGridModel.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace ferno {

class HintButton;
class Scheduler;
class SettingsBarButton;
class StyledDropdown;

// The rows under the grid: the "Not in palette" warning (indexed mode),
// the multi-selection row with "Create Ramp", and the sort row with the
// colour count, the reset button and the "Sort by" dropdown.
class PaletteGridRows : public QWidget {
    Q_OBJECT
public:
    PaletteGridRows(PaletteGridModel& model, Scheduler& scheduler, QWidget* parent = nullptr);

    void refresh(const PaletteGridModel::Frame& frame);

    QWidget* warningRow() const { return warning_; }
    QToolButton* snapButton() const { return snap_; }
    QToolButton* addButton() const { return add_; }
    QWidget* selectionRow() const { return selection_; }
    QLabel* selectionLabel() const { return selectionLabel_; }
    SettingsBarButton* createRampButton() const { return createRamp_; }
    QWidget* sortRow() const { return sort_; }
    QLabel* countLabel() const { return count_; }
    HintButton* resetButton() const { return reset_; }
    StyledDropdown* sortDropdown() const { return dropdown_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // "Sort by" and its choice beside the count, or on a row of their own
    // below it when the panel is too narrow for the choice whole.
    void arrangeSortRow();

    PaletteGridModel& model_;
    QWidget* warning_;
    QToolButton* snap_;
    QToolButton* add_;
    QWidget* selection_;
    QLabel* selectionLabel_;
    SettingsBarButton* createRamp_;
    QWidget* sort_;
    QHBoxLayout* sortTop_;
    QHBoxLayout* sortSecond_;
    QWidget* sortChoice_;
    QLabel* count_;
    HintButton* reset_;
    StyledDropdown* dropdown_;
};

} // namespace ferno
