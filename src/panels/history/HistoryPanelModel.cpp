/*
 * Turns the history into list rows, captions and button states, and turns clicks into jumps. The
 * relevant signals of the history, recorder and settings lead to changed(), after which a listener
 * asks for rows and texts afresh; the state kept here is the size of the listed window and the
 * last entry count. The newest visibleOlderCount_ entries are listed below one leading row, a
 * layout that rows() and currentRow() share, so they must change together. Recording and export go
 * out as document commands, while jumping and clearing act on the history directly.
 */
#include "panels/history/HistoryPanelModel.h"

#include "base/DecimalText.h"
#include "export/TimelapseRecorder.h"
#include "history/HistoryManager.h"
#include "history/HistoryRestore.h"
#include "settings/AppSettings.h"
#include "shell/MenuModel.h"

#include <algorithm>

namespace ferno {

HistoryPanelModel::HistoryPanelModel(HistoryManager& history, Services services)
    : history_(history)
    , services_(std::move(services))
    , lastEntryCount_(history.entryCount())
{
    watches_.emplace_back(
        history_.changed, history_.changed.connect([this](HistoryManager::Property p) { historyChanged(int(p)); }));
    // The recorder is optional. Its enabled state feeds recordButton(), and its frames decide
    // whether exportButton() appears and which count it shows.
    if (services_.recorder) {
        watches_.emplace_back(services_.recorder->isEnabled.changed,
            services_.recorder->isEnabled.changed.connect([this] { changed(); }));
        watches_.emplace_back(
            services_.recorder->framesChanged, services_.recorder->framesChanged.connect([this] { changed(); }));
    }
    // The history limit appears in positionText() and the storage switch decides on memoryText();
    // changes of other settings are ignored.
    if (services_.settings)
        watches_.emplace_back(
            services_.settings->changed, services_.settings->changed.connect([this](AppSettings::Property p) {
                if (p == AppSettings::Property::maxHistoryActions
                    || p == AppSettings::Property::showHistoryStorageUsageInPanel)
                    changed();
            }));
}

HistoryPanelModel::~HistoryPanelModel() = default;

// Adjusts the listed window before announcing the change, so a listener that rebuilds its rows in
// response already gets the new window.
void HistoryPanelModel::historyChanged(int property)
{
    const auto p = HistoryManager::Property(property);
    if (p == HistoryManager::Property::entryCount) {
        const std::int64_t count = history_.entryCount();
        // A shrunk history (cleared, or an undone tail replaced) lists the
        // newest page again.
        if (count < lastEntryCount_) visibleOlderCount_ = pageSize;
        // Stored after growth as well, since the next shrink is judged against the latest count
        // and not the highest one.
        lastEntryCount_ = count;
    } else if (p == HistoryManager::Property::currentIndex) {
        // Keep the current step listed: near the top of the window or past
        // it, widen by at least a page.
        const std::int64_t n = history_.currentIndex();
        // The index of the first listed entry plus a margin of 5. With 300 entries and 100 listed,
        // 200 are hidden and the threshold is 205.
        const std::int64_t threshold = std::max<std::int64_t>(history_.entryCount() - visibleOlderCount_, 0) + 5;
        // In that example a jump to 150 widens the window to at least 300 - 150 + 5 = 155 entries,
        // leaving at most 145 hidden, so entry 149 is listed with some older ones above it. The
        // window may grow past the entry count, as hiddenCount() stops at 0.
        if (n < threshold && hiddenCount() > 0)
            visibleOlderCount_ = std::max(visibleOlderCount_ + pageSize, history_.entryCount() - n + 5);
    } else if (p != HistoryManager::Property::totalPrunedCount && p != HistoryManager::Property::revision
        && p != HistoryManager::Property::diskStore && p != HistoryManager::Property::leftOutSteps) {
        return;
    }
    changed();
    // Sent after changed(), so that a listener to both has learned of the new rows before it looks
    // for the current one.
    if (p == HistoryManager::Property::currentIndex) currentStepMoved();
}

std::int64_t HistoryPanelModel::hiddenCount() const
{
    return std::max<std::int64_t>(history_.entryCount() - visibleOlderCount_, 0);
}

std::vector<HistoryPanelModel::Row> HistoryPanelModel::rows() const
{
    // Takes the smaller of the reported count and the real list size, so the loop below cannot
    // index past the entries.
    const std::int64_t count = std::min<std::int64_t>(history_.entryCount(), std::int64_t(history_.entries().size()));
    const std::int64_t hidden = std::min(hiddenCount(), count);
    const std::int64_t current = history_.currentIndex();
    std::vector<Row> rows;
    rows.reserve(std::size_t(count - hidden + 1));
    // Exactly one leading row is made: the loader while entries are hidden, otherwise the starting
    // state. currentRow() counts on this one row.
    if (hidden >= 1) {
        Row load;
        load.kind = Row::Kind::loadOlder;
        load.icon = "arrow.up.circle";
        const std::int64_t page = std::min(hidden, pageSize);
        load.name = "Load " + decimalText(page) + " older\xE2\x80\xA6  (" + decimalText(hidden) + " hidden)";
        rows.push_back(std::move(load));
    } else {
        Row origin;
        origin.kind = Row::Kind::origin;
        // Once old steps have been pruned, the earliest reachable state is no longer the original
        // document, so the row is named after the number of steps dropped: 12 pruned gives "Step
        // 12".
        const std::int64_t pruned = history_.totalPrunedCount();
        origin.icon = pruned == 0 ? "doc" : "arrow.backward.circle";
        origin.name = pruned == 0 ? "Original" : "Step " + decimalText(pruned);
        origin.isCurrent = current == 0;
        rows.push_back(std::move(origin));
    }
    const auto& entries = history_.entries();
    for (std::int64_t i = hidden; i < count; ++i) {
        const HistoryEntry& e = entries[std::size_t(i)];
        Row row;
        row.kind = Row::Kind::entry;
        row.icon = e.iconName;
        row.name = e.actionName;
        row.index = i;
        row.id = e.id;
        // currentIndex counts applied steps, so it is one more than the index of the last applied
        // entry. At 3, entry 2 is current, entries from 3 on are future ones, and 0 marks the
        // origin row instead.
        row.isCurrent = i + 1 == current;
        row.isFuture = i + 1 > current;
        row.isSpilled = history_.isEntrySpilled(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<std::size_t> HistoryPanelModel::currentRow() const
{
    const std::int64_t current = history_.currentIndex();
    const std::int64_t hidden = hiddenCount();
    // Index 0 belongs to the origin row, which is listed only when nothing is hidden.
    if (current == 0) return hidden == 0 ? std::optional<std::size_t>(0) : std::nullopt;
    if (current - 1 < hidden || current > history_.entryCount()) return std::nullopt;
    // One leading row (load or origin), then the listed entries.
    return std::size_t(1 + (current - 1 - hidden));
}

void HistoryPanelModel::activate(const Row& row)
{
    switch (row.kind) {
    case Row::Kind::loadOlder:
        loadOlder();
        break;
    case Row::Kind::origin:
        history_.jump(0);
        break;
    case Row::Kind::entry:
        // Jumping to index + 1 leaves the clicked entry applied, so it becomes the current one;
        // jumping to the index itself would undo it.
        history_.jump(row.index + 1);
        break;
    }
}

void HistoryPanelModel::loadOlder()
{
    const std::int64_t next = std::min(visibleOlderCount_ + pageSize, history_.entryCount());
    // Nothing older remains, or the window is already wider than the history. Returning here
    // avoids shrinking the window and sending a needless signal.
    if (next <= visibleOlderCount_) return;
    visibleOlderCount_ = next;
    changed();
}

std::string HistoryPanelModel::positionText() const
{
    const std::int64_t max = services_.settings ? services_.settings->maxHistoryActions() : 50;
    // The history can hold more entries than the setting, for instance 60 against 50; the total
    // then reads 60, so the position does not exceed it. The floor of 1 avoids showing a total of
    // 0.
    const std::int64_t limit = std::max({history_.entryCount(), max, std::int64_t {1}});
    std::string text = decimalText(history_.currentIndex()) + " / " + decimalText(limit);
    // The limit alone would hide that older steps are gone for good.
    if (const std::int64_t dropped = history_.totalPrunedCount(); dropped > 0)
        text += " \xC2\xB7 " + decimalText(dropped) + " dropped";
    return text;
}

std::optional<std::string> HistoryPanelModel::memoryText() const
{
    // Needs the settings, the switch turned on and a disk store; without any one of them there is
    // no text.
    if (!services_.settings || !services_.settings->showHistoryStorageUsageInPanel() || !history_.diskStore())
        return std::nullopt;
    return history_.memoryUsageText();
}

// Applies only while the session history is set to be kept with the file. It joins the names that
// would be left out into one sentence, ending in "it." for a single name and "them." for several.
std::optional<std::string> HistoryPanelModel::notKeptText() const
{
    if (!services_.settings || !services_.settings->persistSessionHistory()) return std::nullopt;
    const auto names = HistoryRestore::notKeptNames(history_);
    if (names.empty()) return std::nullopt;
    std::string text = "Not kept with the file: ";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
    // Steps of this session stop undo once the file is reopened; those an
    // earlier reopening left out stop it now.
    text += HistoryRestore::stepsNotKept(history_).empty() ? ". Undo and redo stop at "
                                                           : ". After reopening, undo and redo stop at ";
    text += names.size() == 1 ? "it." : "them.";
    return text;
}

HistoryPanelModel::Button HistoryPanelModel::recordButton() const
{
    Button b;
    if (!services_.recorder) return b;
    b.shown = true;
    b.recording = services_.recorder->isEnabled();
    b.icon = b.recording ? "stop.circle.fill" : "record.circle";
    b.tooltip = b.recording ? "Stop Timelapse Recording" : "Start Timelapse Recording";
    return b;
}

HistoryPanelModel::Button HistoryPanelModel::exportButton() const
{
    Button b;
    // The button waits for the first recorded frame and does not depend on whether recording is
    // still running.
    if (!services_.recorder || services_.recorder->frames().empty()) return b;
    b.shown = true;
    b.icon = "square.and.arrow.up";
    b.tooltip = "Export Timelapse (" + decimalText(services_.recorder->frames().size()) + " frames)";
    return b;
}

HistoryPanelModel::Button HistoryPanelModel::clearButton() const
{
    Button b;
    b.shown = true;
    // The same condition that clear() tests before acting.
    b.enabled = history_.entryCount() >= 1;
    b.icon = "trash";
    b.tooltip = "Clear History";
    return b;
}

// Only posts the command for this document and does not touch the recorder. The button's look
// follows when the recorder's own signal arrives. Without a notification service the click does
// nothing.
void HistoryPanelModel::toggleRecording() const
{
    if (services_.notifications) postDocumentCommand(*services_.notifications, "toggleTimelapse", services_.documentID);
}

void HistoryPanelModel::exportTimelapse() const
{
    if (services_.notifications) postDocumentCommand(*services_.notifications, "exportTimelapse", services_.documentID);
}

std::string HistoryPanelModel::clearQuestion(const std::string& documentName)
{
    return "Clear the whole undo history of \xE2\x80\x9C" + documentName + "\xE2\x80\x9D? This cannot be undone.";
}

void HistoryPanelModel::clear()
{
    // Guards against a call with an empty history, whatever state the button was showing.
    if (history_.entryCount() < 1) return;
    history_.clear();
}

} // namespace ferno
