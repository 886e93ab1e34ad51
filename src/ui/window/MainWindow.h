#pragma once

#include <QMainWindow>

#include <functional>

namespace ferno {

// The program's window. For now an empty shell that later views fill.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Asked before the window closes (the unsaved-changes check): false
    // keeps it open.
    std::function<bool()> shouldClose;

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace ferno
