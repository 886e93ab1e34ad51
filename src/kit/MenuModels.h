#pragma once

#include "base/Signal.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace ferno {

// A colour tag of a menu's colour row: red, green and blue in 0...1.
using TagColor = std::array<double, 3>;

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

} // namespace ferno
