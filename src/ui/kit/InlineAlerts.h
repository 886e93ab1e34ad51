#pragma once

#include "base/Signal.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace ferno {

class InlineModalManager;

// The message card ("OK") or the confirmation card ("Yes", "No") of an
// editor window's InlineModalManager; each shows only while its text is set.
class InlineAlertCard : public QWidget {
    Q_OBJECT
public:
    enum class Kind { message, confirmation };
    InlineAlertCard(InlineModalManager& manager, Kind kind, QWidget* parent = nullptr);

    QLabel* textLabel() const { return text_; }
    QPushButton* acceptButton() const { return accept_; }
    QPushButton* declineButton() const { return decline_; }
    // Follows the manager's text.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void elide();

    InlineModalManager& manager_;
    Kind kind_;
    QString fullText_;
    QLabel* text_;
    QPushButton* accept_;
    QPushButton* decline_ = nullptr;
    ScopedConnection connection_;
};

class NotificationCenter;
class Scheduler;

// A drawing laid over the whole of its parent, following its size; clicks
// pass through it.
class ParentOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ParentOverlay(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Lays an orange outline over a panel for 0.8 s when a "panelWarning" names
// its title (exactly).
class PanelWarningHighlight : public ParentOverlay {
    Q_OBJECT
public:
    PanelWarningHighlight(const QString& panelTitle, QWidget* panel, NotificationCenter& center, Scheduler& scheduler);
    ~PanelWarningHighlight() override;
    bool isHighlighted() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The orange band with a warning's text along the bottom of an area, shown
// 1.5 s after any "panelWarning".
class BottomWarningPulse : public ParentOverlay {
    Q_OBJECT
public:
    BottomWarningPulse(QWidget* area, NotificationCenter& center, Scheduler& scheduler);
    ~BottomWarningPulse() override;
    bool isShowing() const;
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The standard warning orange (not a theme colour).
QColor warningOrange();

// Sets a widget's tooltip only when the text changed, so a tooltip on screen
// is not reset while the owner rebuilds.
void setTooltipIfChanged(QWidget* widget, const QString& text);
// A tool tip that shows `text` exactly as written, even when it holds markup.
QString plainToolTip(const QString& text);

} // namespace ferno
