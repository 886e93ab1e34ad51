#pragma once

// The first pen input of a run asks for the "Tablet Detected" notice:
// the first tablet event Qt delivers, to any window, posts
// "tabletDetected" once, unless the user has dismissed the notice in an
// earlier run. Later pen input of the same run posts nothing, whether or
// not the notice was dismissed; the watch then stops looking at events.

#include <QObject>

#include <functional>

namespace ferno {

class NotificationCenter;

class TabletNoticeWatch : public QObject {
    Q_OBJECT
public:
    // Watches every event of the application; `alreadyShown` is read once,
    // on the first pen input.
    TabletNoticeWatch(NotificationCenter& center, std::function<bool()> alreadyShown, QObject* parent = nullptr);
    ~TabletNoticeWatch() override;

    // Whether the first pen input has been seen.
    bool considered() const { return considered_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NotificationCenter& center_;
    std::function<bool()> alreadyShown_;
    bool considered_ = false;
};

} // namespace ferno
