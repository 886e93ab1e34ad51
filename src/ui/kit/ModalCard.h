#pragma once

#include "kit/DragTracker.h"
#include "kit/Tween.h"
#include "settings/AppTheme.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace ferno {

// A 1-point rule in the separator colour, as wide as its row.
QWidget* makeModalRule(QWidget* parent);

// The header's close button: an "x" on controlFill with a bevel.
class ModalCloseButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ModalCloseButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Icon, title and close button; dragging it moves the card.
class ModalCardHeader : public QWidget {
    Q_OBJECT
public:
    ModalCardHeader(const QPixmap& icon, const QString& title, QWidget* parent = nullptr);
    ModalCloseButton* closeButton() const { return close_; }

signals:
    // The whole translation since the press, once it reached 2 points.
    void dragChanged(QPointF translation);
    void dragEnded(QPointF translation);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ModalCloseButton* close_;
    DragTracker drag_ {2};
};

// The widget property (a bool) by which a field of a card body keeps Return
// for itself instead of confirming the card.
inline constexpr const char* returnSubmitsFieldProperty = "fernoReturnSubmitsField";

// A value typed into the focused line edit inside `area` is taken as its
// own Return would take it (a hex colour, say, is applied only then), so a
// Return that another widget acts on acts on the typed value. False when
// no field of the area has the focus.
bool commitFocusedLineEdit(QWidget* area);

// A modal card laid over the whole window of a host: the window dims behind
// it, a click on the dimmed part or Escape (anywhere in the application,
// swallowed) cancels, the header drags the card, and the card fades in.
// Subclasses fill the card and say what cancelling means.
class ModalCardOverlay : public QWidget {
    Q_OBJECT
public:
    // `backdrop` names the theme colour drawn at 0.68 over the window.
    ModalCardOverlay(QWidget* host, Scheduler& scheduler, ThemeColor AppTheme::*backdrop);
    ~ModalCardOverlay() override;

    QWidget* card() const { return card_; }
    ModalCardHeader* header() const { return header_; }
    QPointF dragOffset() const { return dragOffset_; }
    // Card geometry in overlay coordinates.
    QRect cardRect() const { return card_->geometry(); }
    double cardOpacity() const { return cardOpacity_; }

    // Shows the overlay over the host's window and starts the entrance.
    void present();

protected:
    // Builds the header row and returns the layout the subclass adds to.
    QVBoxLayout* buildCard(const QPixmap& icon, const QString& title);
    void setCardWidth(int width) { cardWidth_ = width; relayout(); }
    void setMaxCardHeight(int height) { maxCardHeight_ = height; relayout(); }
    // Plain Escape then does nothing; only Ctrl+Escape cancels (a sheet whose
    // choices a stray Escape must not throw away).
    void setEscapeNeedsControl(bool needs) { escapeNeedsControl_ = needs; }
    // Taken instead of the content's natural height (still capped).
    void setIdealCardHeight(std::optional<int> height) { idealCardHeight_ = height; relayout(); }
    int areaWidth() const { return width(); }
    int areaHeight() const { return height(); }

    virtual void cancelRequested() = 0;
    // Return or Enter pressed in the host's window.
    virtual void returnPressed() {}
    // The area changed size.
    virtual void areaResized() {}

    Scheduler& scheduler() { return scheduler_; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void followHost();

    Scheduler& scheduler_;
    QPointer<QWidget> host_;
    ThemeColor AppTheme::*backdrop_;
    QWidget* card_;
    ModalCardHeader* header_ = nullptr;
    int cardWidth_ = 340;
    int maxCardHeight_ = 100000;
    std::optional<int> idealCardHeight_;
    QPointF dragOffset_;
    QPointF dragStartOffset_;
    bool draggingCard_ = false;
    double cardOpacity_ = 0;
    Tween entrance_;
    bool filtering_ = false;
    bool escapeNeedsControl_ = false;
};

} // namespace ferno
