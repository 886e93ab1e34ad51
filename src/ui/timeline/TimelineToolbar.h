#pragma once

#include "base/Signal.h"
#include "ui/kit/AnchoredPopupHost.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QBoxLayout;

namespace ferno {

class CanvasViewModel;
class DropdownPresenter;
class HintButton;
class Scheduler;
class TimelinePlayback;
class TimelineToolbarActions;

// The strip of buttons with the timeline grid: transport, frame commands
// (with the add-frame menu on the add button's right click), Add Label, Add
// Audio Track, the cel link and unlink buttons while cels are selected, and
// at the far end the onion-skin switch with its settings and the timeline
// settings. One 28 pt row; two 24 pt rows when the timeline docks on the
// left or right. It follows the document, the clock and the onion-skin
// switch by itself; the actions (with their session and clock) and the view
// model must outlive it.
class TimelineToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* onionSettingsId = "timeline.onion-settings";
    static constexpr const char* timelineSettingsId = "timeline.settings";
    static constexpr int onionSettingsWidth = 292;
    static constexpr int onionSettingsHeight = 365;
    static constexpr int timelineSettingsWidth = 260;
    static constexpr int timelineSettingsHeight = 395;

    TimelineToolbar(TimelineToolbarActions& actions, CanvasViewModel& canvas, Scheduler& scheduler,
        QWidget* parent = nullptr);
    ~TimelineToolbar() override;

    // Whether the dock that shows the timeline lies on the window's left or
    // right side (two rows) rather than at the top or bottom, or not docked.
    void setDockedLeftOrRight(bool sideways);
    bool isVertical() const { return vertical_; }
    int rowCount() const { return vertical_ ? 2 : 1; }

    // Where the two settings popups open (none: the buttons open nothing),
    // and what they show.
    void setPopupHost(AnchoredPopupHost* host) { popups_ = host; }
    std::function<QWidget*()> onionSettingsContent;
    std::function<QWidget*()> timelineSettingsContent;

    // The button that shows this hint now, if it is shown.
    HintButton* button(const QString& hint) const;
    std::vector<HintButton*> buttons() const;
    HintButton* onionSwitch() const { return onionSwitch_; }
    DropdownPresenter& addFrameMenuPresenter() const { return *menuPresenter_; }
    // The add-frame menu at a screen point; its rows act on the active frame
    // and frame count of this moment.
    void showAddFrameMenu(QPoint globalPointer);

    // Re-reads the document, the clock and the onion-skin switch.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    QWidget* separator();
    void togglePopup(const char* id, QWidget* anchor, const std::function<QWidget*()>& content, int width, int height);

    TimelineToolbarActions& actions_;
    TimelinePlayback& playback_;
    CanvasViewModel& canvas_;
    Scheduler& scheduler_;
    DropdownPresenter* menuPresenter_;
    QPointer<AnchoredPopupHost> popups_;
    bool vertical_ = false;

    HintButton* first_;
    HintButton* previous_;
    HintButton* playPause_;
    HintButton* next_;
    HintButton* last_;
    HintButton* addFrame_;
    HintButton* duplicateFrame_;
    HintButton* deleteFrame_;
    HintButton* addLabel_;
    HintButton* addAudio_;
    HintButton* link_;
    HintButton* unlink_;
    HintButton* gear_;
    HintButton* onionSwitch_;
    HintButton* settings_;
    QWidget* linkSeparator_ = nullptr;
    std::vector<QWidget*> rows_;

    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
