#pragma once

#include "base/Signal.h"
#include "kit/ScrubField.h"

#include <QAbstractButton>
#include <QWidget>

#include <memory>
#include <vector>

class QLineEdit;

namespace ferno {

class EditorSession;
class LayersController;
class ScrubCaption;
class StyledDropdown;

// The layer opacity on a 0...255 scale: a caption dragged sideways (one
// step per 2 points, right to increase) and a small box that takes digits
// only. Typed values apply at once, above 255 as 255; Return or Escape
// shows the value again and gives up the focus.
class OpacityScrubber : public QWidget {
    Q_OBJECT
public:
    explicit OpacityScrubber(double opacity, QWidget* parent = nullptr);

    // Opacity 0...1 rounded half away from zero onto 0...255.
    static int displayValue(double opacity);
    int value() const { return model_.value(); }
    // The owner's value; the box follows unless it is being typed in or
    // the caption dragged.
    void setOpacity(double opacity);
    bool isDragging() const { return model_.isDragging(); }

    ScrubCaption* caption() const { return caption_; }
    QLineEdit* field() const { return field_; }

signals:
    void opacityChanged(double opacity);
    // A drag or a spell of typing begins or ends: its writes make one step.
    void gestureStarted();
    void gestureEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edited(const QString& text);
    void commit();
    void showValue();

    IntegerScrubField model_;
    ScrubCaption* caption_;
    QLineEdit* field_;
    bool typing_ = false;
};

// A borderless 14 x 14 point button drawing a padlock; the transparency
// lock's padlock stands on a small checkerboard.
class LockGlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    LockGlyphButton(bool transparency, QWidget* parent = nullptr);
    void setLocked(bool locked);
    bool isLocked() const { return locked_; }
    QSize sizeHint() const override { return {16, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool transparency_;
    bool locked_ = false;
};

// The strip above the layer rows: blend mode, opacity and the two locks of
// the active layer; each change goes to every target layer. Hidden while
// the active index names no layer.
class LayerPropertiesBar : public QWidget {
    Q_OBJECT
public:
    LayerPropertiesBar(std::shared_ptr<EditorSession> session, LayersController& controller, QWidget* parent = nullptr);
    ~LayerPropertiesBar() override;

    StyledDropdown* blendDropdown() const { return blend_; }
    OpacityScrubber* opacity() const { return opacity_; }
    LockGlyphButton* lockButton() const { return lock_; }
    LockGlyphButton* transparencyLockButton() const { return alphaLock_; }

    // Shows the active layer's values now.
    void refresh();
    // Whether the opacity stands on a line of its own, under the mode: the
    // panel is narrower than the one line needs.
    bool opacityOnItsOwnLine() const { return opacityLine_ != nullptr && opacity_->parentWidget() == opacityLine_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeOpacity();

    std::shared_ptr<EditorSession> session_;
    LayersController& controller_;
    StyledDropdown* blend_;
    OpacityScrubber* opacity_;
    LockGlyphButton* lock_;
    LockGlyphButton* alphaLock_;
    QWidget* firstLine_ = nullptr;
    QWidget* opacityLine_ = nullptr;
    QWidget* separator_ = nullptr;
    std::vector<ScopedConnection> connections_;
};

} // namespace ferno
