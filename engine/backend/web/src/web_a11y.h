#pragma once
// The page's screen-reader layer: the interface's buttons mirrored as real buttons over the canvas,
// grouped by their panels, with the focus kept in step both ways, and the game's spoken status put in
// the page's live region. The page's side is shell/a11y.js.
#include <string>

namespace eng {
class Engine;
}

namespace eng::web {

// Starts the page's side and takes the game's spoken status.
void a11yAttach();
void a11yDetach();
// The presses and focus moves the page's buttons asked for since the last frame, into the engine;
// input says whether the player's own pointer or keys did something this frame.
void a11yFeed(Engine& engine, bool input);
// A press or focus move from the page that no frame has taken yet.
bool a11yWaiting();
// The mirror brought up to date with the interface; the page is touched only when something changed.
void a11ySync(float pixelsPerCss);
// Before the page sleeps: the mirror looks once more, since no frame may come to do it for a while
// (not when no frame ran since its last look).
void a11ySettle(float pixelsPerCss);

}  // namespace eng::web
