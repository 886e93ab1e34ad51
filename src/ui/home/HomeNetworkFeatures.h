#pragma once

// The home screen's network features (release notes, What's New, feedback
// and update sign-up) as the home screen hosts them: one object per home
// screen, made when it is made and dropped with it. The home screen asks
// it for the newest release's version, its What's New block and the three
// header dialogs; without one the header buttons are disabled and the side
// column has no What's New block.

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace ferno {

class HomeNetworkFeatures {
public:
    virtual ~HomeNetworkFeatures() = default;

    // The newest published release, when one is known.
    virtual std::optional<std::string> newestReleaseVersion() const = 0;
    // Called when the newest release may have changed (after a download);
    // the home screen sets it and redraws its version line.
    std::function<void()> releasesChanged;

    // The home screen came on screen (after Recent Work started loading).
    virtual void appeared() = 0;
    // The What's New block of the side column, parented to `parent`; none
    // leaves the place empty.
    virtual QWidget* makeWhatsNewBlock(QWidget* parent) = 0;
    // The header buttons: their dialogs, over `host` (the home screen).
    virtual void showReleaseNotes(QWidget* host) = 0;
    virtual void showSignUp(QWidget* host) = 0;
    virtual void showFeedback(QWidget* host) = 0;
};

} // namespace ferno
