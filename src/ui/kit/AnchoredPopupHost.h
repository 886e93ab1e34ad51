#pragma once

#include "kit/Tween.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ferno {

// Small panes of controls beside the control that opens them, several at
// once under text ids. A popup stays open while the user works in it or in
// any other open popup, and closes on Escape (swallowed), on a press
// anywhere else but its anchor, or when closed by id. Opening an id that is
// open closes the old one first. When the anchor is destroyed its popup
// closes without calling back into the gone owner.
class AnchoredPopupHost : public QObject {
    Q_OBJECT
public:
    static constexpr double fadeInSeconds = 0.1;
    static constexpr double fadeOutSeconds = 0.15;

    explicit AnchoredPopupHost(Scheduler& scheduler, QObject* parent = nullptr);
    ~AnchoredPopupHost() override;

    bool isPopupOpen(const std::string& id) const;
    // Where a popup stands: below or above its anchor, or beside it (the
    // flyouts of a strip of buttons).
    enum class Placement { belowOrAbove, beside };

    // Shows `content` at exactly width x height beside the anchor. onClose
    // runs once when the popup closes (not when its anchor is destroyed).
    void showPopup(const std::string& id, QWidget* anchor, QWidget* content, std::function<void()> onClose, int width,
        int height, Placement placement = Placement::belowOrAbove);
    void closePopup(const std::string& id);
    QWidget* popup(const std::string& id) const;
    // Lets the open popup's window take the keyboard (a popup with a text
    // field); popups show without it otherwise. Until it closes, keys typed
    // into it run no document command; closing gives the keyboard back to
    // the widget that had it (unless a press elsewhere closed it).
    void takeKeyboard(const std::string& id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> panel;
        QRect anchorRect;
        std::function<void()> onClose;
        QMetaObject::Connection anchorGone;
    };
    void close(const std::string& id, bool callBack, bool giveKeyboardBack = true);
    void updateWatching();

    Scheduler& scheduler_;
    std::map<std::string, Entry> entries_;
    bool watching_ = false;
};

} // namespace ferno
