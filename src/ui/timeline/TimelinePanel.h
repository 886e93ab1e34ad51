#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "base/Signal.h"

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

private:
    void follow(const std::shared_ptr<EditorSession>& session);
    void showPlayState();
    AudioPlayerFactory& audioPlayers();

    // The shown document's clock and the toolbar's actions over it.
    struct Deck;
    std::unique_ptr<Deck> deck_;

    FocusHolder& focus_;
    QVBoxLayout* column_;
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
