#pragma once

#include "base/Signal.h"
#include "timeline/TimelineSearch.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;

namespace ferno {

class BrowserSearchField;
class EditorSession;
class PixelSlider;
class Scheduler;
class SegmentedToggle;
class StyledDropdown;
class TimelinePlayback;

// The frame of the timeline's popups: a title bar with a close button, a
// divider, then the content inset by 12 points; a fixed width, the panel
// background, a 1-point border, corners of radius 4 and a soft shadow.
class TimelineFloatingSettingsPanel : public QWidget {
    Q_OBJECT
public:
    TimelineFloatingSettingsPanel(const QString& title, int width, std::function<void()> onClose, QWidget* content,
        QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    QWidget* closeButton() const { return close_; }
    QString title() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void acceptKeyboard();

    QString title_;
    QWidget* content_;
    QWidget* close_;
};

// The timeline's view settings: find a label, frame or layer (on Return),
// the loop mode of playback, compact rows, the layer thumbnail size, the
// frame duration display and continuous or discrete playback. Every
// control writes the document's view model or the clock at once; nothing
// is an undo step. The session and the clock must outlive it.
class TimelineSettingsPopover : public QWidget {
    Q_OBJECT
public:
    TimelineSettingsPopover(EditorSession& session, TimelinePlayback& playback, QWidget* parent = nullptr);
    ~TimelineSettingsPopover() override;

    TimelineSearchMode searchMode() const { return searchMode_; }
    void setSearchMode(TimelineSearchMode mode);
    // Runs the search of the submitted text.
    void performSearch(const QString& text);

    SegmentedToggle* searchModes() const { return modes_; }
    BrowserSearchField* searchField() const { return search_; }
    StyledDropdown* loopMode() const { return loop_; }
    QCheckBox* compactRows() const { return compact_; }
    PixelSlider* thumbnailSlider() const { return thumbnail_; }
    QLabel* thumbnailText() const { return thumbnailText_; }
    QWidget* thumbnailRow() const { return thumbnailRow_; }
    SegmentedToggle* durationDisplay() const { return duration_; }
    SegmentedToggle* playbackVisualization() const { return visualization_; }

private:
    void refresh();

    EditorSession& session_;
    TimelinePlayback& playback_;
    TimelineSearchMode searchMode_ = TimelineSearchMode::label;
    SegmentedToggle* modes_;
    BrowserSearchField* search_;
    StyledDropdown* loop_;
    QCheckBox* compact_;
    QWidget* thumbnailRow_;
    PixelSlider* thumbnail_;
    QLabel* thumbnailText_;
    SegmentedToggle* duration_;
    SegmentedToggle* visualization_;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
