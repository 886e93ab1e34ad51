#pragma once

#include "shell/PaletteLibrary.h"
#include "shell/ShellDocument.h"

namespace ferno {

class DocumentState;

// A tab's document state as the menus and shortcuts see it.
class DocumentStateShell : public ShellDocument {
public:
    explicit DocumentStateShell(DocumentState& state) : state_(&state) {}

    DocumentState& state() const { return *state_; }

    Uuid id() const override;
    bool hasDocument() const override;
    bool isDirty() const override;
    std::optional<std::string> documentName() const override;
    std::optional<std::string> filePath() const override;
    bool canUndo() const override;
    bool canRedo() const override;
    void undo() override;
    void redo() override;
    DocumentState* documentState() override { return state_; }
    // The canvas the document is shown on, for the View menu; none: no canvas.
    void setCanvasViewModel(CanvasViewModel* model) { canvas_ = model; }
    CanvasViewModel* canvasViewModel() const override { return canvas_; }
    MenuPaletteLibrary* paletteLibrary() const override { return &palettes(); }
    PaletteLibrary& palettes() const { return library_ ? *library_ : palettes_; }
    // The editor's palettes in place of the shell's own.
    void setPaletteLibrary(PaletteLibrary* library) { library_ = library; }

private:
    DocumentState* state_;
    CanvasViewModel* canvas_ = nullptr;
    mutable PaletteLibrary palettes_; // the menus act on it through a const view
    PaletteLibrary* library_ = nullptr;
};

} // namespace ferno
