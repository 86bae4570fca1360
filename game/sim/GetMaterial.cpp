/*
 * Creates balls from the template and numbers them; StartUp restarts the count and only logs a
 * missing matBlack or matWhite.
 */
#include "sim/GetMaterial.h"

#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "sim/IBall.h"

namespace rb {

void GetMaterial::StartUp() {
    if (!matBlack || !matWhite) eng::Log::error("没材质");
    number = 0;
}

eng::GameObject& GetMaterial::GetBallObj(bool value, const eng::Vec3& position) {
    eng::GameObject& go = eng::instantiate(ballObj);
    if (auto* ball = go.getComponent<IBall>()) ball->SetBool(value);
    go.transform().setPosition(position);
    // With number at 3, an instance named X becomes X3.
    go.setName(go.name() + std::to_string(number));
    ++number;
    return go;
}

}  // namespace rb
