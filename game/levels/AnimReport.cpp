/*
 * Logs "Exit" on each onStateExit call; both arguments go unused.
 */
#include "levels/AnimReport.h"

#include "eng/log.h"

namespace rb {

void AnimReport::onStateExit(eng::Animator&, const eng::AnimState&) {
    eng::Log::info("Exit");
}

}  // namespace rb
