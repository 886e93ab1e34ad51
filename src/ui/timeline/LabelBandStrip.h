#pragma once

// The strip of label and cycle bands above the timeline's frame columns,
// with the filler corner at its left end above the layer column. It draws
// from the document and hands every press, drag, click and menu choice to
// its LabelBandsController; it scrolls sideways with the grid.

#include "base/Signal.h"
#include "timeline/LabelBands.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

#include <QBoxLayout>
#include <QLineEdit>

namespace ferno {

class AnchoredPopupHost;
class TimelineWidget;
class DropdownPresenter;
class EditorSession;
class LabelEditPopover;
class TimelinePlayback;

class LabelBandStrip : public QWidget {
    Q_OBJECT
public:
    // The strip's bands start at x = gridLeft (after the layer column and
    // its divider).
    LabelBandStrip(EditorSession& session, TimelinePlayback* playback, double gridLeft, QWidget* parent = nullptr);
    ~LabelBandStrip() override;

    LabelBandsController& controller() { return *controller_; }
    // The grid's horizontal scroll and column width.
    void setScrollOffset(double x);
    void setTraceWidth(double width);
    // Where the bands start as the layer column beside the grid widens or
    // narrows; the corner over the column follows.
    void setGridLeft(double gridLeft);

    // A band's rectangle in the strip's own points (after scrolling).
    QRectF bandRectAt(std::size_t index) const;
    // The band's name as drawn: whole, or its first letters and "…" where
    // the band is too short for it.
    QString shownNameAt(std::size_t index) const;
    // The open inline rename field and edit popover, if any.
    QLineEdit* renameField() const { return renameField_.data(); }
    LabelEditPopover* editPopover() const;
    AnchoredPopupHost& popups() const { return *popups_; }
    // "Play cycle" / "Stop cycle" over a play button; empty elsewhere.
    QString toolTipAt(QPointF point) const;
    // Opens the menu of the band under the point (none: nothing).
    void openMenuAt(QPointF point, QPoint global);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class Part { none, body, leftEdge, rightEdge, play };
    struct Hit {
        std::size_t index = 0;
        Uuid id;
        Part part = Part::none;
    };
    Hit hitAt(QPointF p) const;
    void rebuild();
    void syncRenameField();
    void syncPopover();
    void startInlineRename(const Uuid& id);

    EditorSession& session_;
    TimelinePlayback* playback_;
    std::unique_ptr<LabelBandsController> controller_;
    double gridLeft_;
    double scroll_ = 0;
    std::vector<int> rows_;
    DropdownPresenter* menus_;
    AnchoredPopupHost* popups_;
    QPointer<QLineEdit> renameField_;
    Uuid renameFieldId_;
    QPointer<QWidget> popoverAnchor_;
    std::optional<Uuid> shownPopover_;
    Uuid shownArtwork_;
    std::vector<ScopedConnection> connections_;

    // The press in progress.
    Hit press_;
    QPointF pressAt_;
    bool pressed_ = false;
    bool dragging_ = false;
};

// Puts a strip above the grid in the column (scrolled with it) and the
// retiming readout and grip into the grid's header corner; the caller
// deletes the strip before the clock.
LabelBandStrip* attachLabelBandsAndCorner(
    QBoxLayout& column, TimelineWidget& grid, EditorSession& session, TimelinePlayback& playback, QWidget* parent);

} // namespace ferno
