#pragma once

// Connects a canvas view to the canvas input: translates the view's Qt
// mouse, pen, key, wheel and pinch events into the core's events (Ctrl is
// Command, Alt is Option, Meta is Control) and serves as the input's host
// over the view and its document state.
//
// A pen event is accepted where it arrives, so Qt does not make a second,
// mouse, stroke from it; the mouse events Qt makes from a pen anyway are
// marked and dropped by the input.
//
// Destroy it before the view it watches.

#include "base/NotificationCenter.h"
#include "canvas/input/CanvasInput.h"
#include "canvas/input/CanvasInputHost.h"
#include "shell/CanvasMenus.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QMenu;
class QMouseEvent;
class QNativeGestureEvent;
class QTabletEvent;
class QWheelEvent;

namespace ferno {

class AppSettings;
class CanvasToolSource;
class CanvasView;
class CanvasViewModel;
class DocumentState;
class DropdownPresenter;

// ---- Translation (also used by tests) ------------------------------------------
ModifierFlags modifierFlagsFromQt(Qt::KeyboardModifiers modifiers);
// The US-layout virtual key code of a Qt key (shifted digits map to their
// digit keys), or none for keys the canvas does not know.
std::optional<std::uint16_t> canvasKeyCodeFromQt(int key);
PointerEvent pointerEventFromQt(const QMouseEvent& event);
PointerEvent pointerEventFromQt(const QTabletEvent& event);
ScrollEvent scrollEventFromQt(const QWheelEvent& event);

class CanvasInputBridge final : public QObject, public CanvasInputHost {
public:
    CanvasInputBridge(CanvasView& view, DocumentState& state, CanvasViewModel& model, CanvasToolSource& tools,
        CanvasInput::Environment environment);
    ~CanvasInputBridge() override;

    CanvasInput& input() { return *input_; }
    CanvasMenus& menus() { return *menus_; }
    // The tool or symmetry menu while it is open.
    QMenu* openPopupMenu() const;
    // Shows the selection menu (made on first use).
    DropdownPresenter& selectionMenuPresenter();

    // ---- CanvasInputHost ------------------------------------------------------
    Rect canvasRect() const override;
    bool hasDocument() const override { return true; }
    const Artwork& documentArtwork() const override;
    void writeDocumentArtwork(Artwork artwork) override;
    void writeWorkingArtwork(Artwork artwork) override;
    void commitStroke(Artwork artwork, bool edited) override;
    HistoryManager* historyManager() override;
    void layerChanged(const Artwork& artwork, int layerIndex) override;
    void previewLayerEffects(const Artwork& artwork, int layerIndex) override;
    void syncRenderer() override;
    void redraw() override;
    void scheduleViewportIdleRender() override;
    void showCanvasWarning(const std::string& text) override;
    void setCursor(CanvasCursor cursor) override;
    void warpPointer(Point viewPoint) override;
    void focus() override;
    bool hasFocus() const override;
    void showToolQuickMenu(Point where) override;
    void showSelectionContextMenu(Point where) override;
    void showSymmetryMenu(Point where, bool offersFlipDiagonal) override;
    void redrawArea(const Rect& area) override;
    void cursorMoved(IntPoint pixel, PixelColor color, const std::vector<std::string>& layerNames) override;
    bool isPointerCoveredByOtherView(Point viewPoint) const override;

    // The hovered pixel, its colour and the layers painted there (for a status line).
    std::function<void(IntPoint, PixelColor, const std::vector<std::string>&)> onCursorMove;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A view point as the input sees it (unmirrored).
    Point toCanvasView(Point p) const;
    // The screen point of a view point as the input sees it.
    QPoint toGlobal(Point p) const;
    void popUp(const std::vector<MenuItem>& items, Point where);
    void handleMouse(QMouseEvent& event);
    void handleTablet(QTabletEvent& event);
    bool handleKey(QKeyEvent& event);
    void afterEvent();
    // The pointer, outline and symmetry handle state the overlay draws.
    void syncOverlay();

    CanvasView& view_;
    DocumentState& state_;
    CanvasViewModel& model_;
    CanvasToolSource& tools_;
    const AppSettings& settings_;
    std::unique_ptr<CanvasInput> input_;
    std::unique_ptr<CanvasMenus> menus_; // gone before the input its items call
    Scheduler& scheduler_;
    ScopedConnection caretBlink_;
    std::vector<ScopedConnection> effectChoice_;
    DropdownPresenter* dropdown_ = nullptr;
    QPointer<QMenu> popup_;
    std::optional<QPointF> lastPointerPosition_;
    Qt::KeyboardModifiers lastModifiers_ {};
};

} // namespace ferno
