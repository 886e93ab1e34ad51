#pragma once

// What the History panel lists and does for one document's undo history:
// the newest steps (fifty at first, fifty more on request), the origin row
// once nothing is hidden, which row is current and which are undone, the
// footer's position and storage texts and its three buttons. It widens the
// listed window when the current step comes near its top and narrows it
// again when the history shrinks. Main thread only.

#include "base/Signal.h"
#include "base/Uuid.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class AppSettings;
class HistoryManager;
class NotificationCenter;
class TimelapseRecorder;

class HistoryPanelModel {
public:
    static constexpr std::int64_t pageSize = 50;

    struct Row {
        enum class Kind { loadOlder, origin, entry };
        Kind kind = Kind::entry;
        std::string icon;
        std::string name;
        bool isCurrent = false;
        bool isFuture = false;
        bool isSpilled = false;
        std::int64_t index = -1; // the entry's index; -1 for the other rows
        Uuid id; // the entry's id
    };

    struct Button {
        bool shown = false;
        bool enabled = true;
        std::string icon;
        std::string tooltip;
        bool recording = false; // the record button while recording (drawn in the danger colour)
    };

    struct Services {
        AppSettings* settings = nullptr;
        // None: no timelapse buttons.
        TimelapseRecorder* recorder = nullptr;
        NotificationCenter* notifications = nullptr;
        // The document the buttons' commands are for.
        std::optional<Uuid> documentID;
    };

    HistoryPanelModel(HistoryManager& history, Services services);
    ~HistoryPanelModel();
    HistoryPanelModel(const HistoryPanelModel&) = delete;
    HistoryPanelModel& operator=(const HistoryPanelModel&) = delete;

    std::int64_t visibleOlderCount() const { return visibleOlderCount_; }
    std::int64_t hiddenCount() const;
    std::vector<Row> rows() const;
    // The row of the step the document is at (the origin row at 0); none
    // while that step is hidden.
    std::optional<std::size_t> currentRow() const;

    // A click on a row: an entry or the origin jumps there, the load row
    // lists fifty more.
    void activate(const Row& row);
    void loadOlder();

    // "12 / 50", and "50 / 50 · 3 dropped" once pruning has dropped steps.
    std::string positionText() const;
    // The spill store's memory use while the preference asks for it.
    std::optional<std::string> memoryText() const;
    // While the history is kept with the saved file: the kinds of step that
    // are not, by name in history order, those an earlier reopening left out
    // first, and where undo stops for them ("Not kept with the file: Add
    // Text Layer, Type text. After reopening, undo and redo stop at
    // them."); none when every step is kept.
    std::optional<std::string> notKeptText() const;

    Button recordButton() const;
    Button exportButton() const;
    Button clearButton() const;
    void toggleRecording() const;
    void exportTimelapse() const;
    // The question asked before the whole history goes.
    static std::string clearQuestion(const std::string& documentName);
    void clear();

    // Any change of what the panel shows.
    Signal<> changed;
    // The current step moved (the view centres its row when it scrolls).
    Signal<> currentStepMoved;

private:
    void historyChanged(int property);

    HistoryManager& history_;
    Services services_;
    std::int64_t visibleOlderCount_ = pageSize;
    std::int64_t lastEntryCount_ = 0;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
