#pragma once

#include "base/Uuid.h"

#include <optional>
#include <string>

namespace ferno {

class DocumentState;
class PaletteLibrary;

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

    // The document state behind it, for the items that read or write the
    // document itself (save panels, imports, exports); none in fakes.
    virtual DocumentState* documentState() { return nullptr; }
    // The palette library palettes are imported into, when it has one.
    virtual PaletteLibrary* paletteLibrary() { return nullptr; }
};

} // namespace ferno
