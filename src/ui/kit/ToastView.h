#pragma once

#include "base/Signal.h"
#include "kit/Tween.h"

#include <QPointer>
#include <QWidget>

namespace ferno {

class ToastCenter;

// The toast of a ToastCenter, laid over the bottom of a host: a capsule 24
// points above the host's bottom edge that slides up and fades in when a
// message comes, and back down when it goes. Clicks pass through it.
class ToastView : public QWidget {
    Q_OBJECT
public:
    ToastView(ToastCenter& center, Scheduler& scheduler, QWidget* host);

    QString shownText() const { return text_; }
    // 0 hidden ... 1 fully in place.
    double presence() const { return presence_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void messageChanged();
    void place();

    ToastCenter& center_;
    QPointer<QWidget> host_;
    QString text_;
    double presence_ = 0;
    Tween tween_;
    ScopedConnection connection_;
};

} // namespace ferno
