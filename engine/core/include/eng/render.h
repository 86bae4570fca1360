#pragma once
// Renderer data: materials, mesh renderers and point lights. The headless build only keeps the
// data (tests read which material is set); a window backend draws it.
#include <memory>
#include <string>

#include "eng/component.h"
#include "eng/math.h"

namespace eng {

struct Material {
    std::string name;
    Color color = Color::white();
    Color emission = Color::black();  // glow, for lamps
    float metallic = 0.0f;
    float smoothness = 0.5f;
};
using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr makeMaterial(std::string name, Color color, Color emission = Color::black()) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    m->emission = emission;
    return m;
}

// The shapes a window backend draws, in local units (the object's scale sizes them): Sphere diameter 1;
// Cube side 1; Cylinder diameter 1 and height 1 along y; Plane 1 x 1 in x and z facing +y, seen from
// both sides; Disc diameter 1 in x and z, 0.1 thick; Tube the polyline `points` with `radius` (wires,
// rails); Label the text `label` facing the camera, one unit high. A non-empty `label` on any other
// shape stands in front of it (a gate housing's kind).
enum class Mesh { Sphere, Cube, Cylinder, Plane, Disc, Tube, Label };

class MeshRenderer : public Component {
    RB_COMPONENT(MeshRenderer)
public:
    Mesh mesh = Mesh::Sphere;
    MaterialPtr material;
    // For tubes (wires, rails): the polyline in local coordinates, and its radius.
    std::vector<Vec3> points;
    float radius = 0.1f;
    std::string label;  // for labelled housings
};

class PointLight : public Component {
    RB_COMPONENT(PointLight)
public:
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 3.0f;
};

// Where a scene is looked at from. One per scene; the window backend frames the machine with it.
class Camera : public Component {
    RB_COMPONENT(Camera)
public:
    Vec3 target{0, 0, 0};
    float distance = 20.0f;
    float yaw = 0.0f;     // degrees about the vertical axis
    float pitch = 50.0f;  // degrees down from the horizon
    float fovY = 45.0f;
    // The screen shape the view is framed for: on a narrower screen (4:3) the view widens so that
    // everything this shape shows across still shows; 0 keeps fovY on every screen.
    float framedAspect = 16.0f / 9.0f;
    Color background{0.12f, 0.14f, 0.18f, 1.0f};
};

}  // namespace eng
