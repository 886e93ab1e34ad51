#pragma once

// The option rows of the view tools: zoom (direction, percent, actual,
// fit, fill), hand (re-center) and eyedropper (what it samples). The zoom
// and hand rows act on the document's canvas view; none records a step.

#include "base/Signal.h"

#include <QWidget>

#include <vector>

namespace ferno {

class CanvasViewModel;
class Scheduler;
class ScrubField;
class SettingsBarButton;
class StyledDropdown;
class ToolManager;

class ZoomSettingsView : public QWidget {
    Q_OBJECT
public:
    ZoomSettingsView(ToolManager& tools, CanvasViewModel* canvas, QWidget* parent = nullptr);
    ~ZoomSettingsView() override;

    SettingsBarButton* inButton() const { return in_; }
    SettingsBarButton* outButton() const { return out_; }
    ScrubField* percentField() const { return percent_; }

private:
    void refreshMode();
    void refreshPercent();

    ToolManager& tools_;
    CanvasViewModel* canvas_;
    SettingsBarButton* in_ = nullptr;
    SettingsBarButton* out_ = nullptr;
    ScrubField* percent_ = nullptr;
    bool showingZoom_ = false;
    std::vector<ScopedConnection> watches_;
};

class HandSettingsView : public QWidget {
    Q_OBJECT
public:
    HandSettingsView(CanvasViewModel* canvas, QWidget* parent = nullptr);
};

class EyedropperSettingsView : public QWidget {
    Q_OBJECT
public:
    EyedropperSettingsView(ToolManager& tools, Scheduler& scheduler, QWidget* parent = nullptr);
    ~EyedropperSettingsView() override;

    StyledDropdown* dropdown() const { return dropdown_; }

private:
    ToolManager& tools_;
    StyledDropdown* dropdown_ = nullptr;
    ScopedConnection watch_;
};

} // namespace ferno
