#pragma once

#include "base/Signal.h"
#include "base/Uuid.h"
#include "model/AudioTrack.h"
#include "timeline/AudioClipGeometry.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QScrollBar;

namespace ferno {

class AnchoredPopupHost;
class AudioWaveformCanvas;
class DropdownPresenter;
class EditorSession;
class TimelineDeck;
class TimelineWidget;
struct StyledMenuRow;

// The audio lanes under the timeline's layer rows, one 40-point lane per
// track: a header as wide as the grid's layer column (reorder grip, mute,
// name, remove), a divider
// and the body, which scrolls with the grid and shows the clip's waveform,
// its trim handles and the playhead. Drags move, trim and reorder through
// the deck's gestures; a right click opens the lane's menu; "Track
// Options…" opens the options popover, one at a time. Hidden without tracks.
class AudioLanesView : public QWidget {
    Q_OBJECT
public:
    AudioLanesView(TimelineDeck& deck, TimelineWidget& grid, QWidget* parent = nullptr);
    ~AudioLanesView() override;

    // Header controls of lane i, in view points.
    struct LaneControls {
        QRectF lane, grip, mute, name, remove, body;
    };
    LaneControls laneControls(int index) const;
    // The clip's geometry in lane i, in view points (x of the body's frame 0
    // already added).
    AudioClipGeometry clipGeometry(int index) const;
    double bodyOrigin() const; // view x of frame 0
    // The headers' width (the grid's layer column) and where the bodies start.
    double headerWidth() const;
    double gridLeft() const;
    double cellWidth() const;
    // The lane's menu rows (the menu shows them afresh at every opening).
    std::vector<StyledMenuRow> laneMenu(int index);
    // The label a lane shows: the name, marked when its file is missing.
    static QString laneLabel(const AudioTrack& track);
    AudioWaveformCanvas* waveform(int index) const;
    bool isOptionsOpen() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class Drag { none, reorder, move, trimStart, trimEnd };
    const std::vector<AudioTrack>& tracks() const;
    int laneAt(QPointF p) const;
    Drag dragAt(int lane, QPointF p) const;
    void rebuild();
    void relayout();
    void updateCursor(QPointF p);
    void openOptions(const AudioTrack& track);

    TimelineDeck& deck_;
    EditorSession& session_;
    QPointer<TimelineWidget> grid_;
    QWidget* body_;
    struct LaneWidgets {
        AudioWaveformCanvas* canvas;
        QWidget* leading;
        QWidget* trailing;
    };
    std::vector<LaneWidgets> lanes_;
    QWidget* playhead_;
    DropdownPresenter* menus_;
    AnchoredPopupHost* popups_;
    std::vector<ScopedConnection> connections_;

    struct Press {
        Drag drag = Drag::none;
        int lane = -1;
        Uuid trackID;
        QPointF at;
        // The clip's width when the trim began: the drag's scale stays put
        // while the clip it trims narrows.
        double clipWidth = 0;
        bool started = false;
    };
    Press press_;
};

} // namespace ferno
