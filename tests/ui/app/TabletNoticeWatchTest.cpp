// The first pen input of a run asks for the "Tablet Detected" notice once,
// unless it was dismissed before; mouse input never does.

#include "support/QtTestApp.h"

#include "app/TabletNoticeWatch.h"
#include "base/NotificationCenter.h"
#include "documents/CommandNames.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace ferno {
namespace {

struct PenRig {
    QApplication& app = test::qtApp();
    NotificationCenter center;
    int posts = 0;
    int reads = 0;
    ScopedConnection watch
        = center.observe(std::string(command::tabletDetected), [this](const Notification&) { ++posts; });
    QWidget target;
    const QPointingDevice stylus {"test pen", 4712, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3};

    PenRig() { target.resize(100, 100); }
    void pen(QEvent::Type type, double pressure = 0.5)
    {
        const QPointF p(10, 10);
        QTabletEvent e(type, &stylus, p, target.mapToGlobal(p), pressure, 0, 0, 0, 0, 0, Qt::NoModifier,
            type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
            type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        QApplication::sendEvent(&target, &e);
    }
    void mouse()
    {
        const QPointF p(20, 20);
        QMouseEvent e(QEvent::MouseMove, p, target.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &e);
    }
};

TEST(TabletNoticeWatch, TheFirstPenInputPostsOnce)
{
    PenRig rig;
    TabletNoticeWatch watch(rig.center, [&] {
        ++rig.reads;
        return false;
    });
    rig.mouse();
    EXPECT_EQ(rig.posts, 0) << "a mouse is no pen";
    EXPECT_FALSE(watch.considered());
    rig.pen(QEvent::TabletPress);
    EXPECT_EQ(rig.posts, 1);
    EXPECT_TRUE(watch.considered());
    // The rest of the stroke, and later strokes of the run, post nothing
    // even though the notice was not dismissed.
    rig.pen(QEvent::TabletMove);
    rig.pen(QEvent::TabletRelease, 0);
    rig.pen(QEvent::TabletPress);
    EXPECT_EQ(rig.posts, 1);
    EXPECT_EQ(rig.reads, 1);
}

TEST(TabletNoticeWatch, ADismissedNoticeIsNotAskedForAgain)
{
    PenRig rig;
    TabletNoticeWatch watch(rig.center, [] { return true; });
    rig.pen(QEvent::TabletMove, 0);
    rig.pen(QEvent::TabletPress);
    EXPECT_EQ(rig.posts, 0);
    EXPECT_TRUE(watch.considered());
}

} // namespace
} // namespace ferno
