#pragma once

// Font files dropped on an editor window: each .bdf, .fnt or .png file is
// imported into the font library after the drop has returned, and the
// outcome shown as a toast. Drags that carry no such file are left alone.

#include <QObject>

class QWidget;

namespace ferno {

class FontManager;
class Scheduler;
class ToastCenter;

class FontDropFilter : public QObject {
    Q_OBJECT
public:
    // Installs itself on `window` (owned by it) and lets it take drops.
    static void install(QWidget& window, FontManager& fonts, ToastCenter& toasts, Scheduler& scheduler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FontDropFilter(QWidget& window, FontManager& fonts, ToastCenter& toasts, Scheduler& scheduler);

    FontManager& fonts_;
    ToastCenter& toasts_;
    Scheduler& scheduler_;
};

} // namespace ferno
