#pragma once

#include "base/Signal.h"
#include "settings/AppTheme.h"
#include "timeline/TraceCellAppearance.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QPainter;
class QRectF;
class QVariantAnimation;
class QWidget;

namespace ferno {

class EditorSession;
class TimelineWidget;

// Draws one cel cell as its appearance says: background, mark, glyphs,
// border and, above them, the flash at `flashOpacity` of accent. Colours
// come from the theme as resolved for `widget`.
void paintTraceCell(QPainter& painter, const QRectF& rect, const TraceCellAppearance& appearance, const AppTheme& theme,
    const QWidget* widget, double flashOpacity = 0);

// The grid's cel cells: paints every cell with paintTraceCell, gives the
// cells their right-click menu, and flashes the cells of a frame column
// when "Ferno.timelineFlashStep" names it for this document (0.5 of accent
// fading out over 0.6 s; a new flash restarts the fade). Lives as a child
// of the grid.
class TraceCells : public QObject {
    Q_OBJECT
public:
    TraceCells(TimelineWidget& timeline, std::shared_ptr<EditorSession> session);
    ~TraceCells() override;

    // The column flashing now and its overlay's strength (0 when none).
    std::optional<int> flashingFrame() const { return flashFrame_; }
    double flashOpacity(int frameIndex) const;
    QVariantAnimation* flashAnimation() const { return flash_; }

private:
    void flash(int frameIndex);

    QPointer<TimelineWidget> timeline_;
    std::shared_ptr<EditorSession> session_;
    QVariantAnimation* flash_;
    std::optional<int> flashFrame_;
    double flashValue_ = 0;
    ScopedConnection flashWatch_;
};

} // namespace ferno
