#pragma once

#include "base/Signal.h"
#include "base/Uuid.h"

#include <optional>
#include <string>
#include <vector>

namespace ferno {

class CanvasViewModel;
class DocumentState;
class MenuPaletteLibrary;

// The layer flags the focused editor publishes for the Layer menu.
struct LayerActionsState {
    bool canMergeDown = false; // the active layer is not the bottom one
    bool canDeleteLayer = false; // the artwork has more than one layer
    // Two or more layers are selected, none of them a reference or a group.
    bool canMergeSelected = false;
    bool canFlattenText = false; // the active layer is a text layer with its text
    // Why Invert Colors and Normal Map have no pixels to change; empty when
    // they have.
    std::string pixelFilterRefusal;
    bool operator==(const LayerActionsState&) const = default;
};

// The focused editor's timelapse recorder, as the Animate menu reads it.
struct TimelapseState {
    bool isEnabled = false;
    bool hasFrames = false;
    bool operator==(const TimelapseState&) const = default;
};

// What the menus and shortcuts need of one open document. The document
// state of a tab provides it; tests use a fake.
class ShellDocument {
public:
    virtual ~ShellDocument() = default;

    virtual Uuid id() const = 0;
    // False for a tab that shows the home screen.
    virtual bool hasDocument() const = 0;
    virtual bool isDirty() const = 0;
    // The tab's name, when one was given.
    virtual std::optional<std::string> documentName() const = 0;
    // The document's file, when it has one.
    virtual std::optional<std::string> filePath() const = 0;

    // Its undo history.
    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    // A free transform is in progress (Undo cancels it instead).
    virtual bool isTransformActive() const { return false; }

    // The focused editor's values the menus read; each is absent while the
    // tab shows no editor (the home screen) or the editor does not publish
    // it yet.
    // Whether the artwork has a selection (absent: no selection actions).
    virtual std::optional<bool> hasSelection() const { return std::nullopt; }
    virtual std::optional<LayerActionsState> layerActions() const { return std::nullopt; }
    virtual CanvasViewModel* canvasViewModel() const { return nullptr; }
    virtual MenuPaletteLibrary* paletteLibrary() const { return nullptr; }
    // The tool manager's dither mode (false without one).
    virtual bool ditherMode() const { return false; }
    virtual std::optional<TimelapseState> timelapse() const { return std::nullopt; }
    // Told when any of the values above may have changed; the menus compare
    // what they show, so telling too often costs one comparison.
    virtual Signal<>* menuStateChanged() { return nullptr; }

    // The document state behind it, for the items that read or write the
    // document itself (save panels, imports, exports); none in fakes.
    virtual DocumentState* documentState() { return nullptr; }
};

} // namespace ferno
