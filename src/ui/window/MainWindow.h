#pragma once

#include <QMainWindow>

namespace ferno {

// The program's window. For now an empty shell that later views fill.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace ferno
