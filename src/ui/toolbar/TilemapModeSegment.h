#pragma once

#include "base/Signal.h"
#include "tools/ToolSetting.h"

#include <QWidget>

namespace ferno {

class SettingsBarButton;

// The "Pixel" / "Tile" switch of the painting tools on a tilemap layer,
// bound to a stamp-mode setting: false paints single pixels, true stamps
// whole tiles. Exactly one button is on; a click writes its value, also
// when it is on already.
class TilemapModeSegment : public QWidget {
    Q_OBJECT
public:
    explicit TilemapModeSegment(ToolSetting<bool>& stampMode, QWidget* parent = nullptr);
    ~TilemapModeSegment() override;

    SettingsBarButton* pixelButton() const { return pixel_; }
    SettingsBarButton* tileButton() const { return tile_; }

private:
    void sync();

    ToolSetting<bool>& stampMode_;
    SettingsBarButton* pixel_ = nullptr;
    SettingsBarButton* tile_ = nullptr;
    ScopedConnection watch_;
};

} // namespace ferno
