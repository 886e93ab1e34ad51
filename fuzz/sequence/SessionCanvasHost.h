#pragma once

// A canvas host over one document, as the editor window wires its canvas:
// strokes go to the document, edits of the shown artwork are written back
// as a panel writes them; the view parts do nothing.

#include "canvas/input/CanvasInputHost.h"
#include "documents/DocumentState.h"
#include "formats/FernoFileDocument.h"
#include "history/HistoryManager.h"

#include <string>
#include <vector>

namespace ferno::editsequence {

struct SessionCanvasHost final : CanvasInputHost {
    DocumentState& state;
    std::vector<std::string> warnings;
    double zoom = 1; // view points per canvas pixel; the canvas sits at the view's origin
    explicit SessionCanvasHost(DocumentState& s)
        : state(s)
    {
    }
    Rect canvasRect() const override
    {
        const Artwork& a = state.shownArtwork();
        return {{0, 0}, {zoom * a.width, zoom * a.height}};
    }
    bool hasDocument() const override { return true; }
    const Artwork& documentArtwork() const override { return state.shownArtwork(); }
    void writeDocumentArtwork(Artwork a) override
    {
        FernoFileDocument document = state.artwork();
        document.artwork = std::move(a);
        state.clearSilentArtwork(std::move(document));
    }
    void writeWorkingArtwork(Artwork a) override
    {
        const bool suppressed = state.suppressDirty();
        state.setSuppressDirty(true);
        writeDocumentArtwork(std::move(a));
        state.setSuppressDirty(suppressed);
    }
    void commitStroke(Artwork a, bool edited) override { state.commitArtworkSilently(std::move(a), edited); }
    HistoryManager* historyManager() override { return &state.historyManager(); }
    void layerChanged(const Artwork&, int) override { }
    void syncRenderer() override { }
    void redraw() override { }
    void scheduleViewportIdleRender() override { }
    void showCanvasWarning(const std::string& text) override { warnings.push_back(text); }
    void setCursor(CanvasCursor) override { }
    void warpPointer(Point) override { }
    void focus() override { }
    bool hasFocus() const override { return true; }
    void showToolQuickMenu(Point) override { }
    void showSelectionContextMenu(Point) override { }
    void showSymmetryMenu(Point, bool) override { }
};

} // namespace ferno::editsequence
