#pragma once
// Status a player reads off the screen (a row's result, a finished table, the narrator's line), said
// again in words for a screen reader. A backend that has one (the page's live region) sets the hook;
// elsewhere the words go nowhere, and never into the game's log.
#include <functional>
#include <string>

namespace eng {

// In the language the game shows; empty text says nothing.
void announce(const std::string& text);
// Whether anything listens: a game need not build words nobody hears.
bool announcing();
// The backend's side; null when it goes.
void setAnnounceHook(std::function<void(const std::string&)> hook);

}  // namespace eng
