#include "ui/window/MainWindow.h"

namespace ferno {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Ferno"));
    resize(1280, 800);
}

} // namespace ferno
