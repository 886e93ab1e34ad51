#pragma once

#include "base/Scheduler.h"
#include "kit/SpinnerGeometry.h"
#include "settings/AppTheme.h"

#include <QWidget>

#include <optional>

namespace ferno {

// Eight squares on a ring, the bright one stepping clockwise every 0.1 s
// while the spinner is shown.
class FernoSpinner : public QWidget {
    Q_OBJECT
public:
    FernoSpinner(double size, Scheduler& scheduler, std::optional<ThemeColor> color = std::nullopt,
        QWidget* parent = nullptr);
    ~FernoSpinner() override;

    int phase() const { return phase_; }
    const SpinnerGeometry& geometry() const { return geometry_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void stopTimer();

    SpinnerGeometry geometry_;
    Scheduler& scheduler_;
    std::optional<ThemeColor> color_;
    int phase_ = 0;
    std::optional<Scheduler::TaskId> timer_;
};

} // namespace ferno
