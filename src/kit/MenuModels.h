#pragma once

#include "base/Signal.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

// A colour tag of a menu's colour row: red, green and blue in 0...1.
using TagColor = std::array<double, 3>;
// The colour tags the layer and band menus offer, before "no colour".
inline constexpr std::array<TagColor, 7> tagColorPresets {{
    {0.45, 0.50, 0.55},
    {0.85, 0.30, 0.30},
    {0.85, 0.55, 0.20},
    {0.75, 0.70, 0.25},
    {0.30, 0.70, 0.40},
    {0.25, 0.50, 0.85},
    {0.60, 0.35, 0.75},
}};

// A swatch is marked when it is the no-colour swatch and nothing is chosen,
// or when every component lies less than 0.01 from the choice.
bool colorSwatchSelected(const std::optional<TagColor>& selected, const std::optional<TagColor>& swatch);

// The message and confirmation cards of an editor window.
class InlineModalManager {
public:
    const std::optional<std::string>& message() const { return message_; }
    const std::optional<std::string>& confirmMessage() const { return confirmMessage_; }
    bool hasPendingAction() const { return static_cast<bool>(onConfirm_); }

    void setMessage(std::optional<std::string> message);
    // Shows the question and keeps the action "Yes" runs, replacing (not
    // running) an earlier one.
    void requestConfirmation(std::string question, std::function<void()> action);
    // "OK" of the message card.
    void acknowledge();
    // "Yes": runs the action, then clears the card.
    void confirm();
    // "No": clears the card without running the action.
    void decline();

    // Emitted when a text (or its absence) changes.
    Signal<> changed;

private:
    void setConfirmMessage(std::optional<std::string> message);

    std::optional<std::string> message_;
    std::optional<std::string> confirmMessage_;
    std::function<void()> onConfirm_;
};

// One line of a styled dropdown menu: a caption, a divider or an item.
// Choosing an enabled item runs its action; the view then closes the menu.
struct StyledMenuRow {
    enum class Kind { caption, divider, item };
    Kind kind = Kind::item;
    std::string title;
    std::optional<std::string> icon;
    double iconSize = 12;
    double iconRotationDegrees = 0;
    bool isDestructive = false;
    bool disabled = false;
    bool isChecked = false;
    // Shown on hover; a disabled row says here why.
    std::string toolTip;
    std::function<void()> action;
};

// A section heading and a separator line of a menu model.
StyledMenuRow styledMenuCaption(std::string title);
StyledMenuRow styledMenuDivider();
// An item with an 11-point icon; an empty action leaves the row listed but idle.
StyledMenuRow styledMenuItem(std::string title, std::optional<std::string> icon, std::function<void()> action,
    bool destructive = false, bool disabled = false);

struct FrameDurationPreset {
    std::int64_t milliseconds;
    std::string_view label;
};
inline constexpr std::array<FrameDurationPreset, 6> frameDurationPresets {{
    {17, "60fps"},
    {33, "30fps"},
    {42, "24fps"},
    {83, "12fps"},
    {100, "10fps"},
    {1000, "1fps"},
}};

// What the frame header menu runs; the timeline hands in its commands.
struct FrameHeaderMenuActions {
    std::function<void(int frame)> duplicateFrame;
    std::function<void(int frame)> insertFrameAfter;
    std::function<void(const std::vector<int>& frames)> reverseFrames;
    std::function<void(const std::vector<int>& frames)> deleteFrames;
    std::function<void(const std::vector<int>& frames, std::int64_t milliseconds)> setDuration;
    std::function<void(const std::vector<int>& frames)> openCustomDuration;
};

// The right-click menu of a frame header cell, built from the document of
// the moment it opens. The duration items, "Reverse" and a "Delete" of
// several frames act on the selected frames (the clicked one when none is
// selected); "Duplicate Frame", "Insert Frame After" and a one-frame
// "Delete Frame" act on the clicked frame.
std::vector<StyledMenuRow> frameHeaderMenu(int clickedFrame, const std::vector<std::int64_t>& frameDurations,
    const std::set<int>& selectedFrames, const FrameHeaderMenuActions& actions);

} // namespace ferno
