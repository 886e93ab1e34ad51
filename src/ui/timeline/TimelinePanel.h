#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "base/Signal.h"

class QScrollArea;
class QVBoxLayout;

namespace ferno {

class AudioLanesView;
class AudioPlayerFactory;
class EditorSession;
class FocusHolder;
class QtAudioOutput;
class TimelineDeck;
class TimelineWidget;

// The docked timeline of an editor window: a slot for the toolbar on top,
// then the timeline of the window's focused document, which it follows as
// the focus moves between tabs and split panes.
class TimelinePanel : public QWidget {
    Q_OBJECT
public:
    explicit TimelinePanel(FocusHolder& focus, QWidget* parent = nullptr);
    ~TimelinePanel() override;

    // Places the toolbar above the grid (null removes it); the panel owns it.
    void setToolbar(QWidget* toolbar);
    QWidget* toolbar() const { return toolbar_; }
    // The focused document's timeline; null without a focused document.
    TimelineWidget* timeline() const;
    // The shown document's clock, audio and lane gestures; null without one.
    TimelineDeck* deck() const;
    AudioLanesView* audioLanes() const;

    // Docked on the window's left or right side the toolbar takes two rows
    // and the timeline scrolls sideways, never narrower than 400 points;
    // at the top or bottom, or floating, neither.
    static constexpr int sideDockMinimumWidth = 400;
    bool isDockedLeftOrRight() const { return sideways_; }
    QScrollArea* sideScroll() const { return sideScroll_; }

protected:
    bool event(QEvent* event) override;

private:
    void followDockingSide();
    void follow(const std::shared_ptr<EditorSession>& session);
    void showPlayState();
    AudioPlayerFactory& audioPlayers();

    // The shown document's clock and the toolbar's actions over it.
    struct Deck;
    std::unique_ptr<Deck> deck_;

    FocusHolder& focus_;
    QVBoxLayout* outer_;
    // The timeline area under the toolbar, in a sideways scroll that only
    // scrolls when the panel is docked at a side.
    QScrollArea* sideScroll_;
    QWidget* area_;
    QVBoxLayout* column_;
    bool sideways_ = false;
    QPointer<QWidget> toolbar_;
    QPointer<TimelineWidget> timeline_;
    QPointer<QWidget> lanes_;
    QPointer<QWidget> bands_;
    EditorSession* shown_ = nullptr;
    ScopedConnection focusWatch_;
    // The player factory goes before the output it feeds.
    std::unique_ptr<QtAudioOutput> audioOutput_;
    std::unique_ptr<AudioPlayerFactory> audioPlayers_;
};

} // namespace ferno
