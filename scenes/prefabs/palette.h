#pragma once
// The machine's materials: the eight bit materials GetMaterial hands out, and the idle looks the parts
// start with. Shared, made once. Black pieces are near black and white ones near white (white balls
// lit a little from within); the boards sit in the middle tones between, so both bits stand out from
// them at a glance (the backend tests' contrast check measures it), and what carries no bit yet (rails,
// idle wires and lamps) is dark.
#include "eng/render.h"

namespace rb {
class GetMaterial;
}

namespace rb::prefabs {

struct Palette {
    // GetMaterial's eight
    eng::MaterialPtr ballWhite, ballBlack;    // GetMat
    eng::MaterialPtr lampWhite, lampBlack;    // GetBallLight: a lamp lit in the bit's colour
    eng::MaterialPtr lineWhite, lineBlack;    // GetLineMat
    eng::MaterialPtr plateWhite, plateBlack;  // GetMatPlane
    // looks before a value is shown
    eng::MaterialPtr wireIdle, lampIdle;
    // the machine itself
    eng::MaterialPtr rail, housing, power, notPlane, slot;
};

const Palette& palette();

// Fills the eight materials and the ball template; leaves anything else of the component alone.
void fillMaterials(GetMaterial& m);

}  // namespace rb::prefabs
