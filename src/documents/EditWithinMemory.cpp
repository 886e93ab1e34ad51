#include "documents/EditWithinMemory.h"

#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "history/HistoryManager.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace ferno {

bool isOutOfMemory(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const std::length_error&) {
        return true;
    } catch (...) {
    }
    return false;
}

namespace {

// The checkpoints open, innermost last (main thread only).
thread_local std::vector<EditCheckpoint*> checkpointsOpen;

} // namespace

EditCheckpoint::EditCheckpoint(DocumentState& state)
    : state_(state)
    , canvasRevision_(state.canvas().revision())
    , editGeneration_(state.editGeneration())
    , documentWrites_(state.documentWrites())
    , connection_(state.changed.connect([this](DocumentState::Property p) {
        if (p == DocumentState::Property::document) ++writes_;
    }))
    , document_(state.document())
    , silentArtwork_(state.silentArtwork())
    , isDirty_(state.isDirty())
    , entryCount_(state.historyManager().entryCount())
    , currentIndex_(state.historyManager().currentIndex())
{
    checkpointsOpen.push_back(this);
}

EditCheckpoint::~EditCheckpoint()
{
    std::erase(checkpointsOpen, this);
    state_.changed.disconnect(connection_);
}

void EditCheckpoint::take()
{
    writes_ = 0;
    documentWrites_ = state_.documentWrites();
    canvasRevision_ = state_.canvas().revision();
    editGeneration_ = state_.editGeneration();
    document_ = state_.document();
    silentArtwork_ = state_.silentArtwork();
    isDirty_ = state_.isDirty();
    entryCount_ = state_.historyManager().entryCount();
    currentIndex_ = state_.historyManager().currentIndex();
}

bool EditCheckpoint::untouched() const
{
    const HistoryManager& history = state_.historyManager();
    // By the state's own count: a landing run by an observer of a write
    // (a colour mode's tool colours) comes before this checkpoint is told
    // of the write, and the document it would take is the written one.
    return writes_ == 0 && state_.documentWrites() == documentWrites_ && state_.canvas().revision() == canvasRevision_ && history.entryCount() == entryCount_
        && history.currentIndex() == currentIndex_;
}

void EditCheckpoint::keepLanded(DocumentState& state, const std::function<void()>& land)
{
    // Those an edit had already changed before the landing stay: rolled
    // forward, they would keep that change too. The others hold the
    // document as the landing found it, and are taken again after it.
    std::vector<EditCheckpoint*> keeping;
    for (EditCheckpoint* checkpoint : checkpointsOpen)
        if (&checkpoint->state_ == &state && checkpoint->untouched()) keeping.push_back(checkpoint);
    land();
    for (EditCheckpoint* checkpoint : keeping)
        if (std::find(checkpointsOpen.begin(), checkpointsOpen.end(), checkpoint) != checkpointsOpen.end())
            checkpoint->take();
}

void EditCheckpoint::rollBack()
{
    HistoryManager& history = state_.historyManager();
    if (history.currentIndex() > currentIndex_ && history.entryCount() != entryCount_)
        history.discardEntries(currentIndex_);
    // Unwritten, the document is as it was (a stroke taken into it is the same picture).
    if (writes_ > 0 || state_.documentWrites() != documentWrites_ || state_.canvas().revision() != canvasRevision_) {
        const bool suppressed = state_.suppressDirty();
        state_.setSuppressDirty(true);
        state_.clearSilentArtwork(std::move(document_));
        if (silentArtwork_) state_.commitArtworkSilently(std::move(*silentArtwork_), false);
        state_.setSuppressDirty(suppressed);
        // The history took the edit's document on the way (a step it
        // recorded and discarded here settles on it): the next step is
        // judged against the document given back, or its saved twin would
        // replay the edit rolled back.
        history.settleDocument();
    }
    state_.setIsDirty(isDirty_);
    // Clean before, it stays clean when the marks its announced edits
    // posted land.
    if (!isDirty_) state_.takeBackEditsSince(editGeneration_);
}

bool runEditWithinMemory(DocumentState& state, NotificationCenter& center, const std::function<void()>& edit)
{
    EditCheckpoint checkpoint(state);
    try {
        edit();
        return true;
    } catch (...) {
        if (!isOutOfMemory(std::current_exception())) throw;
    }
    checkpoint.rollBack();
    postCanvasWarning(center, std::string(editWithoutMemoryMessage));
    return false;
}

bool refuseEditWithoutMemory(std::exception_ptr error)
{
    if (!isOutOfMemory(std::move(error))) return false;
    postCanvasWarning(std::string(editWithoutMemoryMessage));
    return true;
}

} // namespace ferno
