#pragma once

#include "base/Scheduler.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ferno {

class FernoSpinner;

struct ProgressOverlayState {
    QString icon;
    QString title;
    // Fraction done; nothing while the amount of work is unknown (spinner).
    std::optional<double> progress;
    std::optional<QString> detailLeft;
    std::optional<QString> detailRight;
    QString cancelLabel = QStringLiteral("Cancel");
    bool cancelDisabled = false;
    // No cancel button without it.
    std::function<void()> onCancel;
};

// The card a long operation shows over its dialog: icon and title, a bar (or
// the spinner), up to two detail texts and a cancel button. The caller sets
// a new state as the work goes on.
class FernoProgressOverlay : public QWidget {
    Q_OBJECT
public:
    FernoProgressOverlay(Scheduler& scheduler, QWidget* parent = nullptr);

    void setState(ProgressOverlayState state);
    const ProgressOverlayState& state() const { return state_; }

    QProgressBar* progressBar() const { return bar_; }
    FernoSpinner* spinner() const { return spinner_; }
    QLabel* detailLeftLabel() const { return detailLeft_; }
    QLabel* detailRightLabel() const { return detailRight_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* titleLabel() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProgressOverlayState state_;
    QLabel* icon_;
    QLabel* title_;
    QProgressBar* bar_;
    FernoSpinner* spinner_;
    QWidget* details_;
    QLabel* detailLeft_;
    QLabel* detailRight_;
    QPushButton* cancel_;
};

} // namespace ferno
