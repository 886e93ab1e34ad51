#pragma once

// The thin line at the bottom of an editor window: where the pointer is on
// the canvas (and in which tile of a tilemap layer), the colour under it,
// the selection size, the layers under it, and the zoom between a zoom-out
// and a zoom-in button. It follows the window's focused document; the
// pointer readouts come from the window's cursor readout and only repaint
// their texts while the pointer moves. A reading belongs to the document
// whose canvas made it: for another one (a document just reopened, or a tab
// the pointer has not been over) the position shows nothing and the colour
// and names are empty until its canvas reports the pointer.

#include "base/Signal.h"
#include "base/Uuid.h"
#include "kit/StatusReadout.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace ferno {

class BarIconButton;
class CursorState;
class FocusHolder;
class FocusedDocumentWatch;
class ReadoutText;

class StatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 24;

    StatusBar(CursorState& cursor, FocusHolder& focus, QWidget* parent = nullptr);
    ~StatusBar() override;

    const StatusFacts& facts() const { return facts_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void refreshFacts();
    void refreshPointer();
    void refreshZoom();
    void zoom(bool zoomIn);

    CursorState& cursor_;
    std::unique_ptr<FocusedDocumentWatch> watch_;
    StatusFacts facts_;
    // The document the pointer reading came from; none before any reading.
    std::optional<Uuid> readingOf_;
    // The bar's own re-reading of the pixel is no report of the pointer.
    bool rereading_ = false;
    ReadoutText* position_ = nullptr;
    ReadoutText* cell_ = nullptr;
    ReadoutText* rgb_ = nullptr;
    ReadoutText* hex_ = nullptr;
    QWidget* selectionSeparator_ = nullptr;
    ReadoutText* selection_ = nullptr;
    ReadoutText* layers_ = nullptr;
    BarIconButton* zoomOut_ = nullptr;
    ReadoutText* zoom_ = nullptr;
    BarIconButton* zoomIn_ = nullptr;
    std::vector<ScopedConnection> pointerWatches_;
    std::vector<ScopedConnection> sessionWatches_;
};

} // namespace ferno
