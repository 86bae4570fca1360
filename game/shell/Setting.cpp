/*
 * Keeps the run speed within 1 to 4 by clamping on write and on read, where the corrected value is
 * stored back.
 */
#include "shell/Setting.h"

namespace rb {

std::int32_t Setting::GetSpeed() {
    if (speed <= 0) {
        speed = 1;
    } else if (speed >= 5) {
        speed = 4;
    }
    return speed;
}

void Setting::SetSpeed(std::int32_t setSpeed) {
    if (setSpeed < 2) {
        speed = 1;
    } else if (setSpeed > 4) {
        speed = 4;
    } else {
        speed = setSpeed;
    }
}

void Setting::ResetTHePass() {
    speed = 2;
}

}  // namespace rb
