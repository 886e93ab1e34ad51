#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ferno {

// What became of a number typed into a field with a range, in the words
// shown beside the field, so a value that was clamped or refused never
// passes in silence.

inline constexpr std::string_view notANumberNote = "Not a number";

// "At least 1" below the range, "At most 4096" above it, "Not a number"
// for no number or NaN, and nothing for a number the field uses as typed.
std::string entryNote(std::optional<double> typed, double lower, double upper);

// Whether the text holds a character no expression holds (a letter, a
// comma, a NUL): such a text is no number, however it goes on.
bool holdsNonExpressionCharacter(std::string_view text);

// The shortest decimal text that reads back as the value ("4096", "0.001",
// "1600"), whatever the locale.
std::string shortNumberText(double value);

} // namespace ferno
