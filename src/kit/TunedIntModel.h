#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ferno {

// The compact integer box of the settings pages: a text that commits at
// every keystroke while the box has the focus, and a sideways drag of one
// step per 4 points. Values are kept within [lower, upper]; a value stored
// outside the range is shown as it is until the user commits or drags.
class TunedIntModel {
public:
    struct Binding {
        std::function<std::int64_t()> get;
        std::function<void(std::int64_t)> set;
    };

    // Throws std::invalid_argument for lower > upper or a step below 1.
    TunedIntModel(std::int64_t lower, std::int64_t upper, std::int64_t step, Binding value);

    // An optional single sign and one or more ASCII digits, nothing else,
    // within 64 bits.
    static std::optional<std::int64_t> parse(std::string_view text);
    static std::string decimal(std::int64_t value);
    // Drag steps for a horizontal travel: travel × 0.25, halves away from 0.
    static std::int64_t dragSteps(double translation);

    std::int64_t lower() const { return lower_; }
    std::int64_t upper() const { return upper_; }
    std::int64_t clamp(std::int64_t value) const;

    const std::string& text() const { return text_; }
    bool isFocused() const { return focused_; }
    bool isDragging() const { return dragStart_.has_value(); }

    // The box comes on screen: the text shows the value.
    void appear();
    // The user's text. While focused, a text that is a number sets the
    // value (clamped); "" and "-" change nothing. The text stays as typed.
    void setText(std::string text);
    void setFocused(bool focused);
    // Return: commit, show the value, give up the focus.
    void returnPressed();
    // The value changed elsewhere: shown unless the user is typing.
    void valueChangedOutside();
    // A drag's translation from its start (any sign); the value and the
    // text follow at once, from the value the drag started at.
    void dragChanged(double translation);
    void dragEnded();

private:
    void commit();

    std::int64_t lower_, upper_, step_;
    Binding value_;
    std::string text_;
    bool focused_ = false;
    std::optional<std::int64_t> dragStart_;
};

} // namespace ferno
