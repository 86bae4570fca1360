#pragma once
// Spoken: the status lines a screen reader says for what a sighted player reads off the screen, in the
// language the texts are shown in. Built only while something listens (eng::announcing), and never
// logged: the game's log reads the same with a screen reader or without.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace rb {

// The pattern with {0}, {1}, ... replaced by the arguments; a number without one stays as written.
std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> args);
// The current table's text for the key, filled in; empty when the table lacks it.
std::string SpokenText(std::string_view key, std::initializer_list<std::string_view> args = {});
// Says the key's text (see SpokenText).
void Say(std::string_view key, std::initializer_list<std::string_view> args = {});
// A truth-table row in words: A, B and the output, or the sum and carry for a row of four.
std::string RowInWords(const std::vector<bool>& row);

}  // namespace rb
