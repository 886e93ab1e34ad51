/*
 * Stacks a separator, the utilities bar, a second separator and the status bar without gaps in one
 * container, then appends it to the bottom area. That area must already have a layout, since the
 * container is added through it.
 */
#include "ui/toolbar/BottomBars.h"

#include "ui/kit/KitStyle.h"
#include "ui/toolbar/StatusBar.h"
#include "ui/toolbar/UtilitiesBar.h"

#include <QLayout>
#include <QVBoxLayout>

namespace ferno {

void installBottomBars(
    QWidget& bottomArea, CursorState& cursor, FocusHolder& focus, AppSettings& settings, Scheduler& scheduler)
{
    auto* bars = new QWidget(&bottomArea);
    auto* column = new QVBoxLayout(bars);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(kitSeparatorLine(bars));
    column->addWidget(new UtilitiesBar(focus, settings, scheduler, bars));
    column->addWidget(kitSeparatorLine(bars));
    column->addWidget(new StatusBar(cursor, focus, bars));
    bottomArea.layout()->addWidget(bars);
}

} // namespace ferno
