#pragma once
// What the renderer draws of a scene, gathered from its renderer components each frame, with no
// graphics calls: instances per shape (so every ball is one instanced draw, every rail segment
// another), the point lights, and the labels of labelled meshes.
//
// Tubes (wires and rails) become one leg per straight piece of their polyline and one joint at each
// end and corner, shared by every tube of the scene.
#include <array>
#include <string>
#include <vector>

#include "eng/backend/gl/camera_view.h"
#include "eng/engine.h"
#include "eng/render.h"

namespace eng::gl {

// Legs and joints are the pieces of tubes: uncapped cylinders, and spheres rounding corners and ends
// (drawn only where they are big enough to see).
enum class Shape { Sphere, Cube, Cylinder, Plane, Disc, Leg, Joint, Count };

struct MeshInstance {
    Mat4 model{1};
    // The rows of the inverse of `model` (xyz: the 3 x 3 part, w: the translation): they take world
    // points to the shape's own space (spheres are ray cast there) and, as columns, normals to world.
    Vec4 inverse0{1, 0, 0, 0}, inverse1{0, 1, 0, 0}, inverse2{0, 0, 1, 0};
    Vec4 color{1, 1, 1, 1};
    Vec4 emission{0, 0, 0, 0.5f};  // rgb glow, a: smoothness
    float metallic = 0;
};

struct LightItem {
    Vec3 position{0, 0, 0};
    Vec3 color{1, 1, 1};  // times intensity
    float range = 3;
};

struct LabelItem {
    std::string text;
    Vec3 center{0, 0, 0};
    float radius = 0.5f;  // of the labelled object, to stand the label in front of it
    float height = 0.5f;  // world units of a line of text
};

struct SceneDraw {
    std::array<std::vector<MeshInstance>, std::size_t(Shape::Count)> shapes;
    std::vector<LightItem> lights;
    std::vector<LabelItem> labels;
    Bounds bounds;
    const Camera* camera = nullptr;

    std::vector<MeshInstance>& of(Shape s) { return shapes[std::size_t(s)]; }
    const std::vector<MeshInstance>& of(Shape s) const { return shapes[std::size_t(s)]; }
    std::size_t instanceCount() const;
    void clear();
};

// The active scene and the persistent objects, as drawn this frame.
void collectScene(Engine& engine, SceneDraw& out);

// One instance of a shape under a world matrix with a material (null: plain grey).
MeshInstance makeInstance(const Mat4& model, const Material* m);

}  // namespace eng::gl
