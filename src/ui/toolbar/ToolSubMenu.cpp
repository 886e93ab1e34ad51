/*
 * Builds a column of fixed-size buttons, one per row that toolFlyoutRows() returns for the group,
 * and paints each one by hand from its row data. A click sets the tool on the tool manager and
 * then calls the dismiss callback. The rows are read once, in the constructor, so the flyout shows
 * names and shortcuts as they were when it was made.
 */
#include "ui/toolbar/ToolSubMenu.h"

#include "tools/ToolManager.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ThemeService.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace ferno {

namespace {

// One tool of the flyout: a 20-point icon column, the name, and the
// shortcut at the right end, 140 wide plus 4 each side; the whole row takes
// the click.
class ToolRowButton : public QAbstractButton {
public:
    ToolRowButton(const ToolFlyoutRow& row, QWidget* parent)
        : QAbstractButton(parent)
        , row_(row)
    {
        setText(toQString(row.name));
        // 140 wide inside, more only when a name and its key need it.
        const int needed = 4 + 26 + QFontMetrics(nameFont()).horizontalAdvance(text()) + 8
            + QFontMetrics(kitFont(kitTheme().captionFont)).horizontalAdvance(toQString(row.shortcut)) + 4;
        // The sum is margin, icon column, name, gap, shortcut, margin. A name of 60 with a key of
        // 10 needs 112 and gets 148; a name of 110 with the same key gets 162.
        setFixedSize(std::max(148, needed), 22);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(toQString(row.name));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = ThemeService::instance().theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF inner = QRectF(rect()).adjusted(4, 2, -4, -2);
        const double iconSide = row_.customIcon ? 16 : 14;
        // Centred in the 20-wide column: a 16-point icon starts 2 in, a 14-point one 3 in, and the
        // names start at 26 either way.
        const QRectF icon(inner.left() + (20 - iconSide) / 2, inner.center().y() - iconSide / 2, iconSide, iconSide);
        paintTintedIcon(painter, row_.icon, icon, kitColor(this, theme.primaryText));
        painter.setFont(nameFont());
        painter.setPen(kitColor(this, theme.primaryText));
        const QRectF nameBox(inner.left() + 26, inner.top(), inner.width() - 26, inner.height());
        painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, text());
        if (!row_.shortcut.empty()) {
            painter.setFont(kitFont(theme.captionFont));
            painter.setPen(kitColor(this, theme.secondaryText));
            painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, toQString(row_.shortcut));
        }
    }

private:
    static QFont nameFont() { return QApplication::font(); }

    ToolFlyoutRow row_;
};

} // namespace

ToolSubMenu::ToolSubMenu(std::string rootToolName, ToolManager& toolManager, ShortcutLookup shortcuts,
    std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , tools_(toolManager)
    , rows_(toolFlyoutRows(toolManager, rootToolName, shortcuts))
    , dismiss_(std::move(dismiss))
{
    setObjectName(QStringLiteral("toolSubMenu"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    for (const ToolFlyoutRow& row : rows_) {
        auto* button = new ToolRowButton(row, this);
        Tool* tool = row.tool;
        connect(button, &QAbstractButton::clicked, this, [this, tool] {
            // The tool is switched before the dismissal, which may take this menu away.
            tools_.setCurrentTool(*tool);
            if (dismiss_) dismiss_();
        });
        column->addWidget(button, 0, Qt::AlignLeft);
        buttons_.push_back(button);
    }
    // Without rows the margins go too, so the empty menu asks for no space.
    if (rows_.empty()) column->setContentsMargins(0, 0, 0, 0);
}

} // namespace ferno
