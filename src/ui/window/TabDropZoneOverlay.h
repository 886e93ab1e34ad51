#pragma once

// Lies over a window's canvas area while a document tab is dragged and shows
// what a release would do: in the window the tab comes from, the left or
// right half with "Split — Left" or "Split — Right"; in any other document
// window, the whole area with "Add "…" to this window". It reports its
// frame in screen coordinates to the tab drag, so a split follows the middle
// of the canvas area rather than of the window. It takes no mouse input.

#include "base/Signal.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

namespace ferno {

class NotificationCenter;
class TabManager;
struct TabDropHighlight;
enum class TabDropZone;

class TabDropZoneOverlay : public QWidget {
    Q_OBJECT
public:
    TabDropZoneOverlay(TabManager& tabs, NotificationCenter& center, QWidget* parent);
    ~TabDropZoneOverlay() override;

    // What the overlay shows now (none between drags).
    std::optional<TabDropHighlight> highlight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reportFrame();
    void watchWindow();

    TabManager& tabs_;
    std::optional<std::string> zone_;
    const void* srcWindow_ = nullptr;
    std::string title_;
    QPointer<QWidget> watchedWindow_;
    std::vector<ScopedConnection> notices_;
};

} // namespace ferno
