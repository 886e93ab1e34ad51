/*
 * Presents a boolean setting as two buttons: clicks only write the setting, and its change signal,
 * through sync(), redraws both buttons, so a change made elsewhere shows in the same way.
 */
#include "ui/toolbar/TilemapModeSegment.h"

#include "ui/toolbar/SettingsBarButton.h"

#include <QHBoxLayout>

namespace ferno {

TilemapModeSegment::TilemapModeSegment(ToolSetting<bool>& stampMode, QWidget* parent)
    : QWidget(parent)
    , stampMode_(stampMode)
{
    setObjectName(QStringLiteral("tilemapModeSegment"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    pixel_ = new SettingsBarButton(QStringLiteral("Pixel"), this);
    tile_ = new SettingsBarButton(QStringLiteral("Tile"), this);
    row->addWidget(pixel_, 0, Qt::AlignVCenter);
    row->addWidget(tile_, 0, Qt::AlignVCenter);
    connect(pixel_, &QAbstractButton::clicked, this, [this] { stampMode_.set(false); });
    connect(tile_, &QAbstractButton::clicked, this, [this] { stampMode_.set(true); });
    watch_ = ScopedConnection(stampMode_.changed, stampMode_.changed.connect([this] { sync(); }));
    // The signal reports later changes only, so the starting value is read by hand.
    sync();
}

TilemapModeSegment::~TilemapModeSegment()
{
    // Disconnected first, because the handler uses the buttons.
    watch_.reset();
}

void TilemapModeSegment::sync()
{
    pixel_->setOn(!stampMode_.get());
    tile_->setOn(stampMode_.get());
}

} // namespace ferno
