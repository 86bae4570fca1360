/*
 * Makes the machine's materials once and shares them. The first call to palette() runs
 * makePalette, which builds each material through mat; later calls return the same object.
 * fillMaterials then copies eight of those handles, with the ball template, into a GetMaterial, so
 * parts drawn straight from the palette and parts recoloured through GetMaterial draw on one set.
 */
#include "prefabs/palette.h"

#include "prefabs/prefabs.h"
#include "sim/GetMaterial.h"

namespace rb::prefabs {

namespace {

// The defaults give a plain surface: LineBlack passes just a colour and so gets no glow, metallic
// 0 and smoothness 0.5.
eng::MaterialPtr mat(const char* name, eng::Color c, eng::Color glow = eng::Color::black(), float metal = 0,
                     float smooth = 0.5f) {
    auto m = eng::makeMaterial(name, c, glow);
    m->metallic = metal;
    m->smoothness = smooth;
    return m;
}

Palette makePalette() {
    Palette p;
    // A little self-light, so a white ball's shaded side stays light too and it reads white, not grey.
    p.ballWhite = mat("BallWhite", {0.95f, 0.94f, 0.90f, 1}, {0.30f, 0.30f, 0.28f, 1}, 0.1f, 0.8f);
    p.ballBlack = mat("BallBlack", {0.09f, 0.10f, 0.12f, 1}, eng::Color::black(), 0.3f, 0.85f);
    p.lampWhite = mat("LampWhite", {1.00f, 0.97f, 0.86f, 1}, {1.00f, 0.92f, 0.70f, 1});
    p.lampBlack = mat("LampBlack", {0.16f, 0.18f, 0.24f, 1}, {0.10f, 0.16f, 0.32f, 1});
    p.lineWhite = mat("LineWhite", {0.96f, 0.95f, 0.88f, 1}, {0.35f, 0.33f, 0.25f, 1});
    p.lineBlack = mat("LineBlack", {0.07f, 0.08f, 0.09f, 1});
    p.plateWhite = mat("PlateWhite", {0.90f, 0.89f, 0.84f, 1});
    p.plateBlack = mat("PlateBlack", {0.10f, 0.11f, 0.13f, 1});
    p.wireIdle = mat("WireIdle", {0.08f, 0.09f, 0.10f, 1}, eng::Color::black(), 0.2f, 0.6f);
    p.lampIdle = mat("LampIdle", {0.22f, 0.18f, 0.10f, 1}, eng::Color::black(), 0.0f, 0.9f);
    p.rail = mat("Rail", {0.14f, 0.15f, 0.17f, 1}, eng::Color::black(), 0.3f, 0.7f);
    // Near the backdrop's lightness, bluer: white and near-black balls both stand out 3:1 from it.
    p.housing = mat("Housing", {0.40f, 0.46f, 0.58f, 1});
    p.power = mat("Power", {0.95f, 0.70f, 0.25f, 1}, {0.40f, 0.25f, 0.05f, 1});
    p.notPlane = mat("NotPlane", {0.85f, 0.45f, 0.35f, 1});
    p.slot = mat("Slot", {0.42f, 0.48f, 0.60f, 1});
    return p;
}

}  // namespace

const Palette& palette() {
    // Built on the first call and kept until the program ends. makePalette must not call palette()
    // itself, since re-entering a static's initialisation is undefined.
    static const Palette p = makePalette();
    return p;
}

void fillMaterials(GetMaterial& m) {
    const Palette& p = palette();
    m.ballObj = ballTemplate();
    m.matWhite = p.ballWhite;
    m.matBlack = p.ballBlack;
    // The lamp pair goes to matBallLight and matBallBlack; the rolling ball's own pair is matWhite
    // and matBlack above.
    m.matBallLight = p.lampWhite;
    m.matBallBlack = p.lampBlack;
    m.matLineWhite = p.lineWhite;
    m.matLineBlack = p.lineBlack;
    m.matWhitePlane = p.plateWhite;
    m.matBlackPlane = p.plateBlack;
}

}  // namespace rb::prefabs
