/*
 * Builds a scrolling column of effect groups and sends a command for the clicked entry. The
 * constructor walks effectGroups() once, makes a title and one button per kind, and wires each
 * button to the session that has the focus at the time of the click. The button class paints
 * itself and shortens its name to the width it gets.
 */
#include "ui/panels/effects/AdjustmentsPanel.h"

#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "editor/EditorSession.h"
#include "editor/FocusHolder.h"
#include "panels/effects/EffectGroups.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ThemeService.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ferno {

namespace {

// One entry: icon, name, a faint "plus.circle", on a rounded fill.
class EffectEntry : public QAbstractButton {
public:
    EffectEntry(LayerEffectType type, QWidget* parent)
        : QAbstractButton(parent)
        , type_(type)
    {
        setObjectName(QStringLiteral("effectEntry"));
        setText(QString::fromUtf8(displayName(type).data(), qsizetype(displayName(type).size())));
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setPointSizeF(11);
        setFont(f);
    }
    QSize sizeHint() const override { return {160, fontMetrics().height() + 8}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = kitTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(shape, kitColor(this, theme.controlFill, 0.5));
        const EffectEntryIcon icon = effectEntryIcon(type_);
        // The icon is centred in a column 14 wide that starts 6 from the left, so icons of
        // different sizes share one axis: a size of 10 starts at x 8.
        const QRectF iconBox(6 + (14 - icon.size) / 2, (height() - icon.size) / 2, icon.size, icon.size);
        paintTintedIcon(p, std::string(icon.name), iconBox, kitColor(this, theme.secondaryText));
        p.setPen(kitColor(this, theme.primaryText));
        p.drawText(textArea(), Qt::AlignVCenter | Qt::AlignLeft, shownText());
        paintTintedIcon(p, "plus.circle", QRectF(width() - 6 - 10, (height() - 10) / 2.0, 10, 10),
            kitColor(this, theme.secondaryText, 0.6));
    }

    // A name too long for a narrow sidebar ends in "…" and shows whole as the tooltip.
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        // Whether the name is cut depends on the width, so the tooltip is set again with every
        // resize; an empty string removes it.
        setToolTip(shownText() == text() ? QString() : text());
    }

private:
    // Between the icon and the trailing "plus.circle".
    QRectF textArea() const { return QRectF(6 + 14 + 6, 0, std::max(0, width() - 6 - 14 - 6 - 22), height()); }
    // The name gets the button's width less 26 on the left and 22 on the right, so 112 of 160. In
    // a button narrower than 48 that is 0, not negative.
    QString shownText() const { return fontMetrics().elidedText(text(), Qt::ElideRight, int(textArea().width())); }

    LayerEffectType type_;
};

} // namespace

AdjustmentsPanel::AdjustmentsPanel(FocusHolder& focus, QWidget* parent)
    : QWidget(parent)
    , focus_(focus)
{
    setObjectName(QStringLiteral("adjustmentsPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the width of the viewport, so with the horizontal bar off a narrow sidebar
    // shortens the names instead of pushing their ends out of view.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    for (const EffectGroup& group : effectGroups()) {
        auto* block = new QVBoxLayout;
        block->setSpacing(4);
        auto* title = new QLabel(QString::fromUtf8(group.title.data(), qsizetype(group.title.size())), list);
        QFont f = title->font();
        f.setPointSizeF(9);
        f.setWeight(QFont::DemiBold);
        title->setFont(f);
        title->setContentsMargins(2, 0, 0, 0);
        followTextColor(title, &AppTheme::secondaryText);
        block->addWidget(title);
        for (LayerEffectType type : group.kinds) {
            auto* entry = new EffectEntry(type, list);
            // The kind is captured by value, since the loop variable is gone by the time of a
            // click. The session is looked up at the click too, so the panel follows focus
            // changes; with no session the click does nothing.
            connect(entry, &QAbstractButton::clicked, this, [this, type] {
                // The focused document's receiver adds the effect.
                if (const auto& session = focus_.state())
                    session->run(command::addLayerEffect, {{std::string(infoKey::object), std::any(type)}});
            });
            entries_.emplace_back(entry, type);
            block->addWidget(entry);
        }
        column->addLayout(block);
    }
    // Takes the spare height, so the groups stay together at the top.
    column->addStretch(1);
    scroll->setWidget(list);
    outer->addWidget(scroll);
}

AdjustmentsPanel::~AdjustmentsPanel() = default;

} // namespace ferno
