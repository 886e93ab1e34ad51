#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ferno {

// Every numeric text field reads its text through this, so an expression such
// as "64*2" or "(16+8)/3" works wherever a number is asked for.
//
// Grammar (recursive descent, spaces skipped between tokens, nothing else):
//   expression := term (("+" | "-") term)*
//   term       := unary (("*" | "/" | "%" | "^" | "**") unary)*   one level, left to right
//   unary      := ["-" | "+"] primary                             one sign only
//   primary    := "(" expression ")" | number
//   number     := digits and "." read as a C-locale decimal (no exponent)
// "%" is fmod, "^" and "**" are pow. 1/0, 0/0 and the like are values
// (infinities, NaN); callers that need a finite number check. Malformed text
// gives nothing.
std::optional<double> evaluateArithmeticExpression(std::string_view text);

// The 21 characters an expression may hold: digits, ".", "+", "-", "*", "/",
// "%", "^", "(", ")", space and tab.
bool isArithmeticInputCharacter(char32_t c);

// The text (UTF-8) with every user-perceived character that is not one of the
// 21 removed, whole: a digit with a combining mark or a keycap emoji goes
// entirely. Invalid UTF-8 bytes are removed too.
std::string filterArithmeticInput(std::string_view text);

} // namespace ferno
