#include "app/WindowPlacement.h"

#include "shell/Launch.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ferno {

namespace {

// Room for the window manager's title bar and borders before the window has
// a frame to measure.
constexpr int titleBarAllowance = 32;
constexpr int borderAllowance = 2;

} // namespace

void placeNewWindow(QWidget& window, bool maximize, std::optional<QPoint> pointer)
{
    QScreen* screen = pointer ? QGuiApplication::screenAt(*pointer) : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize size = window.size();
    const double frameWidth = size.width() + 2 * borderAllowance;
    const double frameHeight = size.height() + titleBarAllowance + borderAllowance;
    // The tab strip comes under the pointer; a new window is centred.
    const QPoint corner = pointer ? *pointer - QPoint(100, 20 + titleBarAllowance)
                                  : area.center() - QPoint(int(frameWidth) / 2, int(frameHeight) / 2);
    const WindowFrame frame = fitWindowFrame({double(corner.x()), double(corner.y()), frameWidth, frameHeight},
        {double(area.x()), double(area.y()), double(area.width()), double(area.height())});
    window.resize(int(frame.width) - 2 * borderAllowance, int(frame.height) - titleBarAllowance - borderAllowance);
    // move() places the frame's corner, title bar included.
    window.move(int(frame.x), int(frame.y));
    if (maximize) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

} // namespace ferno
