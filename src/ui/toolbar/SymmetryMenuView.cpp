/*
 * Shows the symmetry mode in a dropdown with two small buttons beside it and passes the user's
 * choices to SymmetryMenuModel. The handlers here do not touch the widgets themselves: the model
 * acts, symmetryState.changed fires, and refresh() reads label, icon, tooltip and button
 * visibility back from the model. A change made elsewhere therefore arrives by the same path.
 * Dropdown indexes are positions in SymmetryMenuModel::options, and the label and icon lists must
 * keep that order.
 */
#include "ui/toolbar/SymmetryMenuView.h"

#include "tools/ToolManager.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/toolbar/SettingsRowParts.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QToolButton>
#include <QTransform>

namespace ferno {

namespace {

constexpr int buttonIconSide = 12;

// Takes no focus, so a click leaves the keyboard with the widget that had it.
QToolButton* plainButton(const QString& toolTip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    button->setIconSize(QSize(buttonIconSide, buttonIconSide));
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 1px; background: transparent; }"));
    return button;
}

// Makes one text per option, in order. It takes a plain function pointer, so only lambdas without
// captures fit.
std::vector<QString> optionTexts(QString (*make)(std::string_view))
{
    std::vector<QString> texts;
    for (std::string_view option : SymmetryMenuModel::options) texts.push_back(make(option));
    return texts;
}

} // namespace

SymmetryMenuView::SymmetryMenuView(ToolManager& tools, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , model_(tools)
    , dropdown_(new StyledDropdown(
          optionTexts([](std::string_view o) { return QString::fromStdString(SymmetryMenuModel::optionLabel(o)); }), 0,
          scheduler, {}, this))
    , center_(plainButton(QStringLiteral("Center symmetry axis"), this))
    , flip_(plainButton(QStringLiteral("Flip diagonal (Alt+\\)"), this))
{
    setObjectName(QStringLiteral("symmetryMenu"));
    // An option without an icon still adds an empty path; leaving it out would shift the icons
    // after it onto the wrong labels.
    dropdown_->setIcons(optionTexts([](std::string_view o) {
        const std::string icon = SymmetryMenuModel::optionIcon(o);
        return icon.empty() ? QString() : panelIconResourcePath(icon);
    }));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(dropdown_);
    row->addWidget(center_);
    row->addWidget(flip_);
    connect(dropdown_, &StyledDropdown::selectionChosen, this, [this](int option) {
        // The index is checked before it reaches the options array, so -1, which refresh() uses
        // for no listed choice, selects no mode.
        if (option >= 0 && option < int(SymmetryMenuModel::options.size()))
            model_.choose(SymmetryMenuModel::options[std::size_t(option)]);
    });
    connect(center_, &QToolButton::clicked, this, [this] { model_.centerAxis(); });
    connect(flip_, &QToolButton::clicked, this, [this] { model_.flipDiagonal(); });
    installStyledContextMenu(dropdown_, scheduler, [this](StyledMenuFrame& frame) {
        for (MenuItem& item : model_.contextMenuItems()) {
            StyledMenuItem::Options options;
            options.icon = QString::fromStdString(item.icon);
            options.iconSize = SymmetryMenuModel::contextIconSize;
            frame.addRow(new StyledMenuItem(QString::fromStdString(item.title), std::move(item.action), options));
        }
    });
    watch_ = ScopedConnection(tools.symmetryState.changed, tools.symmetryState.changed.connect([this] { refresh(); }));
    // Fills in the state that was current before the connection was made.
    refresh();
}

void SymmetryMenuView::refresh()
{
    const std::string label = model_.currentLabel();
    // Stays -1 when the current label is none of the options; the dropdown then has only the
    // unlisted choice set below to show.
    int selection = -1;
    for (std::size_t i = 0; i < SymmetryMenuModel::options.size(); ++i)
        if (SymmetryMenuModel::options[i] == label) selection = int(i);
    const std::string icon = SymmetryMenuModel::optionIcon(label);
    dropdown_->setUnlistedChoice(QString::fromStdString(SymmetryMenuModel::optionLabel(label)),
        icon.empty() ? QString() : panelIconResourcePath(icon));
    dropdown_->setSelection(selection);
    dropdown_->setToolTip(QString::fromStdString(model_.toolTip()));
    const AppTheme theme = kitTheme();
    center_->setVisible(model_.showsCenterButton());
    center_->setIcon(tintedIcon("scope", kitColor(this, theme.secondaryText), buttonIconSide));
    flip_->setVisible(model_.showsFlipButton());
    // A flipped diagonal is marked by the accent colour, and the flag also goes to tintedIcon.
    const bool flipped = model_.isDiagonalFlipped();
    flip_->setIcon(tintedIcon(
        "line.diagonal", kitColor(this, flipped ? theme.accent : theme.secondaryText), buttonIconSide, flipped));
}

} // namespace ferno
