/*
 * Decides which colour swatch is marked, keeps the texts and pending action of an editor's message
 * and confirmation cards, and builds the right-click menu of a frame header. Both card texts go
 * through setters that emit changed when the value differs; onConfirm_ is stored by
 * requestConfirmation and emptied by confirm or decline. frameHeaderMenu assembles its rows with
 * the styledMenu helpers and binds copies of the callbacks and frame lists, so the rows hold no
 * reference to the caller's arguments.
 */
#include "kit/MenuModels.h"

#include <cmath>
#include <utility>

namespace ferno {

bool colorSwatchSelected(const std::optional<TagColor>& selected, const std::optional<TagColor>& swatch)
{
    // With either side empty there are no components to compare: two empties match, one empty does
    // not.
    if (!swatch || !selected) return !swatch && !selected;
    // The negated test makes a NaN component count as a mismatch. A red of 0.855 against 0.85
    // differs by 0.005 and still matches.
    for (std::size_t i = 0; i < 3; ++i)
        if (!(std::abs((*selected)[i] - (*swatch)[i]) < 0.01)) return false;
    return true;
}

void InlineModalManager::setMessage(std::optional<std::string> message)
{
    // An equal text returns before the signal, so repeating a message does not notify listeners
    // again.
    if (message == message_) return;
    message_ = std::move(message);
    changed();
}

void InlineModalManager::setConfirmMessage(std::optional<std::string> message)
{
    if (message == confirmMessage_) return;
    confirmMessage_ = std::move(message);
    changed();
}

void InlineModalManager::requestConfirmation(std::string question, std::function<void()> action)
{
    setConfirmMessage(std::move(question));
    onConfirm_ = std::move(action);
}

void InlineModalManager::acknowledge() { setMessage(std::nullopt); }

void InlineModalManager::confirm()
{
    // The action may ask a new question: take it out first.
    auto action = std::exchange(onConfirm_, {});
    if (action) action();
    // An action that called requestConfirmation has filled onConfirm_ again; clearing the text
    // then would wipe the new question.
    if (!onConfirm_) setConfirmMessage(std::nullopt);
}

void InlineModalManager::decline()
{
    // The action is dropped before the text, so a listener of changed already finds
    // hasPendingAction false.
    onConfirm_ = {};
    setConfirmMessage(std::nullopt);
}

StyledMenuRow styledMenuCaption(std::string title)
{
    StyledMenuRow row;
    row.kind = StyledMenuRow::Kind::caption;
    row.title = std::move(title);
    return row;
}

StyledMenuRow styledMenuDivider()
{
    StyledMenuRow row;
    row.kind = StyledMenuRow::Kind::divider;
    return row;
}

StyledMenuRow styledMenuItem(
    std::string title, std::optional<std::string> icon, std::function<void()> action, bool destructive, bool disabled)
{
    StyledMenuRow row;
    row.title = std::move(title);
    row.icon = std::move(icon);
    row.iconSize = 11;
    row.isDestructive = destructive;
    row.disabled = disabled;
    // The wrapper makes row.action callable even when no action was given, so testing row.action
    // does not tell whether the item does anything.
    row.action = [action = std::move(action)] {
        if (action) action();
    };
    return row;
}

std::vector<StyledMenuRow> frameHeaderMenu(int clickedFrame, const std::vector<std::int64_t>& frameDurations,
    const std::set<int>& selectedFrames, const FrameHeaderMenuActions& actions)
{
    const int count = int(frameDurations.size());
    // The set yields its frames in ascending order without duplicates, and the callbacks receive
    // them that way.
    const std::vector<int> targets = selectedFrames.empty()
        ? std::vector<int> {clickedFrame}
        : std::vector<int>(selectedFrames.begin(), selectedFrames.end());
    std::vector<int> valid;
    std::int64_t total = 0;
    for (const int t : targets)
        if (t >= 0 && t < count) {
            // Out-of-range frames count neither in the caption nor in the total. Durations {100,
            // 50, 80} with frames 0 and 2 selected give "2 frames selected (180ms)".
            valid.push_back(t);
            total += frameDurations[std::size_t(t)];
        }
    const std::int64_t clickedDuration
        = clickedFrame >= 0 && clickedFrame < count ? frameDurations[std::size_t(clickedFrame)] : 100;
    // Copies the callback and its arguments into the row, since the menu is used after this
    // function has returned; an empty callback does nothing.
    const auto call = [](const auto& f, auto... args) {
        return [f, args...] {
            if (f) f(args...);
        };
    };

    std::vector<StyledMenuRow> rows;
    // Frame numbers are shown from 1; widening to 64 bits first keeps the + 1 from overflowing
    // int.
    rows.push_back(styledMenuCaption(valid.size() < 2
            ? "Frame " + std::to_string(std::int64_t(clickedFrame) + 1) + " (" + std::to_string(clickedDuration) + "ms)"
            : std::to_string(valid.size()) + " frames selected (" + std::to_string(total) + "ms)"));
    rows.push_back(styledMenuDivider());
    rows.push_back(styledMenuItem("Duplicate Frame", "doc.on.doc", call(actions.duplicateFrame, clickedFrame)));
    rows.push_back(styledMenuItem("Insert Frame After", "plus.rectangle", call(actions.insertFrameAfter, clickedFrame)));
    if (valid.size() >= 2)
        rows.push_back(styledMenuItem("Reverse " + std::to_string(valid.size()) + " Frames", "arrow.left.arrow.right",
            call(actions.reverseFrames, valid)));
    // A one-frame delete removes the frame that was right-clicked, even
    // when one other frame is selected.
    StyledMenuRow remove = targets.size() < 2
        ? styledMenuItem("Delete Frame", "trash", call(actions.deleteFrames, std::vector<int> {clickedFrame}))
        : styledMenuItem(
            "Delete " + std::to_string(targets.size()) + " Frames", "trash", call(actions.deleteFrames, targets));
    remove.isDestructive = true;
    // With a single frame in the document the row stays listed but disabled.
    remove.disabled = count < 2;
    rows.push_back(std::move(remove));
    rows.push_back(styledMenuDivider());
    rows.push_back(styledMenuCaption("Set Duration"));
    for (const FrameDurationPreset& preset : frameDurationPresets)
        rows.push_back(styledMenuItem(std::to_string(preset.milliseconds) + "ms (" + std::string(preset.label) + ")",
            std::nullopt, call(actions.setDuration, targets, preset.milliseconds)));
    rows.push_back(styledMenuItem("Custom\u2026", "pencil", call(actions.openCustomDuration, targets)));
    rows.push_back(
        styledMenuItem("Reset to Default", "arrow.counterclockwise", call(actions.setDuration, targets, std::int64_t(100))));
    return rows;
}

} // namespace ferno
