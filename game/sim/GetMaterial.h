#pragma once
// GetMaterial: the materials that draw a bit on each kind of object, and the ball factory.
// Every ball made while the game runs is created here, from the scene's ball template.
#include <string>

#include "eng/component.h"
#include "eng/math.h"
#include "eng/render.h"
#include "eng/scene.h"
#include "shell/IStartUp.h"

namespace eng {
class GameObject;
}

namespace rb {

class Ball;

class GetMaterial : public eng::Component, public IStartUp {
    RB_COMPONENT(GetMaterial)
public:
    eng::Prefab ballObj;  // the ball template: a Ball, a MoveWork, a renderer and a sphere collider
    eng::MaterialPtr matBlack;
    eng::MaterialPtr matWhite;
    eng::MaterialPtr matBallBlack;
    eng::MaterialPtr matBallLight;
    eng::MaterialPtr matLineWhite;
    eng::MaterialPtr matLineBlack;
    eng::MaterialPtr matBlackPlane;
    eng::MaterialPtr matWhitePlane;
    int number = 0;  // balls created since the last start-up

    void StartUp() override;

    const eng::MaterialPtr& GetMat(bool x) const { return x ? matWhite : matBlack; }
    const eng::MaterialPtr& GetBallLight(bool x) const { return x ? matBallLight : matBallBlack; }
    const eng::MaterialPtr& GetLineMat(bool x) const { return x ? matLineWhite : matLineBlack; }
    const eng::MaterialPtr& GetMatPlane(bool x) const { return x ? matWhitePlane : matBlackPlane; }

    // A new ball of this value at a world position, named after the template with a running number.
    eng::GameObject& GetBallObj(bool value, const eng::Vec3& position);
    // A flat marker showing a bit: a ball one unit below the point, touching nothing, drawn in the plate
    // material, scaled (size, 0.1, size).
    Ball* InstantiateBasePlane(bool x, const eng::Vec3& position, float size);
};

}  // namespace rb
