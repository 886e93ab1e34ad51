#pragma once

#include "base/Signal.h"
#include "editor/EffectPanelManager.h"

#include <QFrame>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;

namespace ferno {

class Scheduler;

// The floating effect panel: a header with the effect's name and a close
// button (Cancel), the editor in a scroll area at most 520 high (less when
// the panel's room is less, so header and buttons stay in it), and a
// footer with the instructions button, "Cancel" and "Done". Return runs
// Done and Escape Cancel, unless a field being typed in takes the key.
class EffectSettingsPanelView : public QFrame {
    Q_OBJECT
public:
    static constexpr int maxContentHeight = 520;

    EffectSettingsPanelView(const EffectPanelManager::Presentation& presentation, QWidget* content,
        Scheduler& scheduler, std::function<void()> onCancel, std::function<void()> onDone, QWidget* parent);

    QLabel* title() const { return title_; }
    // Under the title: which frame's values the editor edits (hidden when
    // there is one frame).
    QLabel* frameCaption() const { return frameCaption_; }
    QAbstractButton* closeButton() const { return close_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* doneButton() const { return done_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* content() const { return content_; }
    // The most the whole panel may be high: the editor scrolls in what is
    // left beside header and footer. None: only its own 520 limit.
    void setHeightLimit(std::optional<int> limit);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Return or Escape: with a field of the panel being typed in, the key is
    // the field's; else the action runs.
    void keyAction(const std::function<void()>& action, bool isReturn);
    // The scroll area as high as the editor, within both limits.
    void fitContent();

    QLabel* title_ = nullptr;
    QLabel* frameCaption_ = nullptr;
    ScopedConnection frameWatch_;
    QAbstractButton* close_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* done_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* padded_ = nullptr;
    QWidget* content_ = nullptr;
    std::optional<int> heightLimit_;
};

// Shows the panel in one window, over its content (the window's root),
// while the manager presents an effect of one of this window's documents:
// placed beside the window's Layers panel and clipped to the window's safe
// content frame. It covers nothing else, so the rest of the window keeps
// taking clicks.
class EffectSettingsPanelOverlay : public QObject {
    Q_OBJECT
public:
    // The editor for a presentation, or none when it is not this window's.
    using BodyFor = std::function<QWidget*(const EffectPanelManager::Presentation&)>;

    EffectSettingsPanelOverlay(
        QWidget* root, EffectPanelManager& manager, EffectPanelWindow window, Scheduler& scheduler, BodyFor bodyFor);
    ~EffectSettingsPanelOverlay() override;

    EffectSettingsPanelView* panel() const { return panel_; }
    // Places the panel anew (done on every change of what places it).
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();

    QPointer<QWidget> root_;
    EffectPanelManager& manager_;
    EffectPanelWindow window_;
    Scheduler& scheduler_;
    BodyFor bodyFor_;
    void dropPanel();

    // Cleared as soon as the panel starts to go.
    EffectSettingsPanelView* panel_ = nullptr;
    std::optional<Uuid> shownID_;
    QSize measured_;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
