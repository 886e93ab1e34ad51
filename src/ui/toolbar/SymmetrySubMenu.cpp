/*
 * Builds a column of four rows, one for each symmetry mode, and paints them itself. A click passes
 * the row's label to ToolManager::setSymmetryMode and then calls the dismiss callback; the widget
 * keeps no mode of its own. The tool manager is held by reference in the click handlers and must
 * outlive them.
 */
#include "ui/toolbar/SymmetrySubMenu.h"

#include "model/SymmetryState.h"
#include "tools/ToolManager.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ThemeService.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

namespace ferno {

namespace {

// One mode: its icon centred in a 20-point slot, then its name; 120 wide
// plus 4 each side, 2 above and below.
class SymmetryRow : public QAbstractButton {
public:
    SymmetryRow(const QString& label, std::string icon, QWidget* parent)
        : QAbstractButton(parent)
        , icon_(std::move(icon))
    {
        setText(label);
        setObjectName(label);
        setFixedSize(128, 22);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = ThemeService::instance().theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // In the 128 by 22 row this is 120 by 18 at (4, 2). The icon lands at x 6 and y 3, 16
        // square, and the text starts at x 32.
        const QRectF inner = QRectF(rect()).adjusted(4, 2, -4, -2);
        paintTintedIcon(p, icon_, QRectF(inner.left() + 2, inner.center().y() - 8, 16, 16),
            kitColor(this, theme.primaryText));
        p.setPen(kitColor(this, theme.primaryText));
        p.setFont(QApplication::font());
        p.drawText(inner.adjusted(28, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    std::string icon_;
};

} // namespace

SymmetrySubMenu::SymmetrySubMenu(ToolManager& tools, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("symmetrySubMenu"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    // The label is what selects the mode; the number only picks the icon, so both must mean the
    // same mode.
    const std::pair<const char*, std::uint8_t> choices[] = {
        {"Vertical", 1}, {"Horizontal", 2}, {"Dual Axis", 3}, {"Diagonal", 4}};
    for (const auto& [label, raw] : choices) {
        auto* row = new SymmetryRow(QString::fromLatin1(label), std::string(SymmetryMode {raw}.iconName()), this);
        const std::string name = label;
        connect(row, &QAbstractButton::clicked, this, [&tools, name, dismiss] {
            // The mode is set before dismiss runs; without a callback the click only sets the
            // mode.
            tools.setSymmetryMode(name);
            if (dismiss) dismiss();
        });
        column->addWidget(row, 0, Qt::AlignLeft);
        buttons_.push_back(row);
    }
}

} // namespace ferno
