#pragma once

#include "ui/kit/SourceViewReader.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace ferno {

class DropdownPresenter;
class Scheduler;

// The closed dropdown control: the current choice and an up-down chevron in
// a small bordered box. A click opens a value menu under it, or closes the
// open one; the click that closed it (its press lies outside the menu)
// does not reopen it within 0.2 s.
class StyledDropdown : public QWidget {
    Q_OBJECT
public:
    StyledDropdown(std::vector<QString> options, int selection, Scheduler& scheduler, QString minWidthAnchor = {},
        QWidget* parent = nullptr);

    int selection() const { return displayed_; }
    int optionCount() const { return int(options_.size()); }
    // A new value from the owner; an open menu keeps its checkmark.
    void setSelection(int selection);
    // Icon resources of the options (empty for none), shown in the menu and
    // before the displayed choice.
    void setIcons(std::vector<QString> icons);
    // What the control shows while the selection is none of the options
    // (-1): a value set elsewhere that the menu does not offer.
    void setUnlistedChoice(QString text, QString icon = {});
    // Shows the options under group titles: (title, number of options) in
    // option order.
    void setGroups(std::vector<std::pair<QString, int>> groups);
    DropdownPresenter& presenter() const { return *presenter_; }
    // Sizes the box for its widest choice, so that a fixed list shows each
    // choice whole and the box keeps its width whichever is chosen.
    void fitWidestChoice();

    QSize sizeHint() const override;
    // The box with the choice's first letters and "…": how narrow an owner
    // that lets it shrink (a row wider than its bar) may make it. A box of
    // fixed size policy (the default) keeps its whole choice.
    QSize minimumSizeHint() const override;

signals:
    void selectionChosen(int selection);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void toggle();
    QString displayedText() const;
    QString displayedIcon() const;

    std::vector<QString> options_;
    std::vector<QString> icons_;
    std::vector<std::pair<QString, int>> groups_;
    QString unlistedText_;
    QString unlistedIcon_;
    int displayed_;
    QString minWidthAnchor_;
    Scheduler& scheduler_;
    DropdownPresenter* presenter_;
    SourceViewReader* reader_ = nullptr;
    SourceViewAnchor anchor_;
    bool pressed_ = false;
    // The tooltip the box set itself for an elided choice.
    QString elidedTip_;
};

} // namespace ferno
