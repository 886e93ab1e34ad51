#pragma once

// An edit of a large picture takes memory (the copy of a cel a stroke draws
// into, a fill, a merge, an undo's picture); when there is none the edit is
// refused: the document stays as it was, the program and every document go
// on, and the canvas says why.

#include "base/NotificationCenter.h"
#include "formats/FernoFileDocument.h"
#include "model/Artwork.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>

namespace ferno {

class DocumentState;

inline constexpr std::string_view editWithoutMemoryMessage
    = "There is not enough memory for this edit. The document is as it was.";

// Whether the failure says memory ran out (std::bad_alloc, or a size past
// what a vector can hold).
bool isOutOfMemory(std::exception_ptr error);

// What an edit may change of a document, kept before it writes: the
// document, the stroke waiting for its fold, the dirty mark and the
// history's place. Cheap: the pictures are shared, only the lists copied.
class EditCheckpoint {
public:
    explicit EditCheckpoint(DocumentState& state);
    ~EditCheckpoint();
    EditCheckpoint(const EditCheckpoint&) = delete;
    EditCheckpoint& operator=(const EditCheckpoint&) = delete;
    // Puts back what the edit changed: a step it recorded goes (the redo
    // steps it cut off stay lost), the document and the pending stroke come
    // back (observers are told only when they changed), and the dirty mark.
    void rollBack();
    // Runs `land`, which lands a pending edit (a lifted Transform, a floating
    // Move) as a step of its own at the start of an edit. The checkpoints of
    // the document that nothing has changed since they were taken then keep
    // what it landed: a failure of the edit after it takes back only the
    // edit's own changes. Rolled back to before it, the document would lose
    // the lifted pixels, which the tool, done with its edit, no longer holds.
    static void keepLanded(DocumentState& state, const std::function<void()>& land);

private:
    // Takes what the edit may change as it is now.
    void take();
    bool untouched() const;

    DocumentState& state_;
    // Writes of the document since, and the canvas revision a stroke's
    // commit raises.
    std::size_t writes_ = 0;
    std::uint64_t canvasRevision_;
    std::uint64_t editGeneration_;
    std::uint64_t documentWrites_;
    std::uint64_t connection_;
    FernoFileDocument document_;
    std::optional<Artwork> silentArtwork_;
    bool isDirty_;
    std::int64_t entryCount_;
    std::int64_t currentIndex_;
};

// Runs one edit (a command, an undo, a redo). When memory runs out inside
// it, the checkpoint taken before it is rolled back, the memory message goes
// to the canvas and false is returned. Other failures pass through.
bool runEditWithinMemory(DocumentState& state, NotificationCenter& center, const std::function<void()>& edit);

// The last stop of an edit that found no memory inside a widget's own call
// (a panel's button, a timeline cell): the command's frame, left by the
// failure, has given the document back as it found it (editor/CommandFrame.h);
// the canvas says why. False, and nothing said, when the error is another.
bool refuseEditWithoutMemory(std::exception_ptr error);

} // namespace ferno
