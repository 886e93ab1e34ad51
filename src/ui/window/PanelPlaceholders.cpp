/*
 * Fills an area's layout with titled placeholder panels, each of which paints its own header and
 * may host one content widget. No separate list of what is shown is kept: the object name finds
 * the existing placeholders and their accessible names give the titles to compare. The area must
 * have its layout before the first call, because new placeholders are added through it.
 */
#include "ui/window/PanelPlaceholders.h"

#include "ui/kit/KitStyle.h"

#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ferno {

namespace {

constexpr int headerHeight = 24;

// A panel's header and an empty body in the panel colours.
class PanelPlaceholder : public QWidget {
public:
    PanelPlaceholder(const QString& title, QWidget* content, QWidget* parent)
        : QWidget(parent)
        , title_(title)
    {
        setObjectName(QStringLiteral("panelPlaceholder"));
        setAccessibleName(title);
        setMinimumHeight(headerHeight);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        if (!content) return;
        auto* column = new QVBoxLayout(this);
        // The child starts below the painted header, and the bottom margin of 1 leaves the lower
        // separator row uncovered.
        column->setContentsMargins(0, headerHeight, 0, 1);
        column->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = kitTheme();
        QPainter painter(this);
        painter.fillRect(rect(), kitColor(this, theme.panelBackground));
        painter.fillRect(QRect(0, headerHeight - 1, width(), 1), kitColor(this, theme.separator));
        painter.fillRect(QRect(0, height() - 1, width(), 1), kitColor(this, theme.separator));
        painter.setPen(kitColor(this, theme.secondaryText));
        painter.setFont(kitSystemFont(11, QFont::DemiBold));
        painter.drawText(QRect(8, 0, width() - 16, headerHeight - 1), Qt::AlignVCenter | Qt::AlignLeft,
            painter.fontMetrics().elidedText(title_, Qt::ElideRight, width() - 16));
    }

private:
    QString title_;
};

} // namespace

bool showPanelPlaceholders(
    QWidget* area, const std::vector<std::string_view>& titles, const PanelContentSource& content, bool rebuild)
{
    QStringList wanted;
    for (std::string_view title : titles) wanted << QString::fromUtf8(title.data(), qsizetype(title.size()));

    // Direct children only, so a widget of the same name deeper inside some panel's content is not
    // counted.
    const QList<QWidget*> current
        = area->findChildren<QWidget*>(QStringLiteral("panelPlaceholder"), Qt::FindDirectChildrenOnly);
    QStringList shown;
    for (const QWidget* placeholder : current) shown << placeholder->accessibleName();
    // The comparison covers order too, so the same titles rearranged are rebuilt. When nothing
    // differs, `content` is not called at all.
    if (shown != wanted || rebuild) {
        // Deleting a placeholder takes it out of the layout and destroys the content widget inside
        // it, so `content` has to supply widgets that did not belong to the old placeholders.
        qDeleteAll(current);
        for (std::size_t i = 0; i < titles.size(); ++i)
            area->layout()->addWidget(
                new PanelPlaceholder(wanted[qsizetype(i)], content ? content(titles[i]) : nullptr, area));
    }
    return !wanted.isEmpty();
}

} // namespace ferno
