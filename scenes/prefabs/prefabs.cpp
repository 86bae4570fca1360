/*
 * Builds the machine's parts as trees of scene objects: trigger volumes and simulation components
 * do the work, and meshes from the shared palette show it. A builder places its object in the
 * world, hangs points and pieces under it, adds the components, joins them by plain pointers and
 * returns handles to them. Parts are not joined to one another here, apart from a track's
 * otherParent; a ball passes between them because one part's exit lies in the next one's entry
 * volume. Order inside a builder matters: children come before the components that gather them,
 * and fields before the set-up calls that follow.
 */
#include "prefabs/prefabs.h"

#include <algorithm>
#include <string>

#include "eng/log.h"
#include "eng/physics/collider.h"
#include "eng/physics/rigidbody.h"
#include "eng/render.h"
#include "prefabs/palette.h"
#include "shell/MatManager.h"
#include "shell/Setting.h"
#include "sim/Ball.h"
#include "sim/BallProperty.h"
#include "sim/GetMaterial.h"
#include "sim/GetScoreBit.h"
#include "sim/GetSetPoint.h"
#include "sim/LineORPoint.h"
#include "sim/LinePower.h"
#include "sim/LogicBox.h"
#include "sim/LogicII.h"
#include "sim/LogicIITrigger.h"
#include "sim/LogicOutBall.h"
#include "sim/Logic_AND_OR.h"
#include "sim/MoveWork.h"
#include "sim/TrakeMove.h"
#include "sim/Trake_NOT.h"
#include "sim/TriggerBox.h"

namespace rb::prefabs {

using eng::GameObject;
using eng::Vec3;

namespace {

constexpr float kWireRadius = 0.08f;
constexpr float kRailDrop = 0.45f;  // rails run under the ball's centre

// Takes a world point, so the parent's place and yaw do not shift it; localAt below takes a point
// in the parent's frame, which turns with the part. Mixing the two goes unnoticed while a part
// stands unturned at the origin.
GameObject& pointAt(GameObject& parent, const std::string& name, Vec3 world) {
    auto& p = parent.createChild(name);
    p.transform().setPosition(world);
    return p;
}

GameObject& localAt(GameObject& parent, const std::string& name, Vec3 local) {
    auto& p = parent.createChild(name);
    p.transform().setLocalPosition(local);
    return p;
}

eng::MeshRenderer& shape(GameObject& go, eng::Mesh mesh, const eng::MaterialPtr& m) {
    auto& r = go.addComponent<eng::MeshRenderer>();
    r.mesh = mesh;
    r.material = m;
    return r;
}

eng::MeshRenderer& tube(GameObject& go, std::vector<Vec3> local, const eng::MaterialPtr& m,
                        float radius = kWireRadius) {
    auto& r = shape(go, eng::Mesh::Tube, m);
    r.points = std::move(local);
    r.radius = radius;
    return r;
}

GameObject& partRoot(GameObject& parent, const std::string& name, Vec3 origin, float yaw) {
    auto& root = parent.createChild(name);
    root.transform().setPosition(origin);
    // The yaw is local, so a turned parent adds its own turn, while the origin above is a world
    // point.
    root.transform().setLocalEulerAngles({0, yaw, 0});
    return root;
}

Vec3 world(GameObject& root, Vec3 local) {
    return root.transform().transformPoint(local);
}

GameObject& cube(GameObject& parent, const std::string& name, Vec3 local, Vec3 size,
                 const eng::MaterialPtr& m) {
    auto& go = localAt(parent, name, local);
    // The size is the object's scale, so anything hung under a cube would be stretched with it.
    // The builders therefore hang their pieces beside the cube, under the part's root.
    go.transform().setLocalScale(size);
    shape(go, eng::Mesh::Cube, m);
    return go;
}

// A wire: tagged "Line", one touch volume per contact point (its children), drawn as a tube.
LinePower& makeWire(GameObject& root, const std::string& name, bool setValue, int abSet,
                    const std::vector<Vec3>& contacts, std::vector<Vec3> drawn) {
    auto& go = root.createChild(name);
    go.setTag("Line");
    tube(go, std::move(drawn), palette().wireIdle);
    for (std::size_t i = 0; i < contacts.size(); ++i) localAt(go, "Touch" + std::to_string(i), contacts[i]);
    // The touch children must exist by now, as the volumes are made from them. A wire without
    // contacts, such as the OR gate's lamp wire, gets no GetSetPoint at all.
    if (!contacts.empty()) go.addComponent<GetSetPoint>().SetLineCollider();
    auto& w = go.addComponent<LinePower>();
    w.setValue = setValue;
    // Both fields start equal, so a power wire carries true from the outset and the others carry
    // false.
    w.currentValue = setValue;
    // abSet follows the lanes the wire touches: 0 for lane A, 1 for lane B, 2 for both. In the AND
    // gate that gives Power 0, Middle 2 and Lamp 1. The OR gate's lamp wire touches neither lane
    // and has 2 as well.
    w.abSet = abSet;
    return w;
}

}  // namespace

// ---- ball template and registry
eng::Prefab ballTemplate() {
    return eng::Prefab{"Ball", [](GameObject& go) {
                           shape(go, eng::Mesh::Sphere, palette().ballBlack);
                           go.addComponent<eng::SphereCollider>(Vec3(0, 0, 0), kBallRadius);
                           go.addComponent<eng::Rigidbody>();
                           go.addComponent<MoveWork>();
                           // Ball comes last because its set-up changes the collider and the body
                           // added above.
                           go.addComponent<Ball>().editorSetup();
                       }};
}

SimRegistry makeSimRegistry(eng::Scene& scene) {
    SimRegistry r;
    r.object = &scene.createObject("Registry");
    r.materials = &r.object->addComponent<GetMaterial>();
    r.setting = &r.object->addComponent<Setting>();
    // The material fields are filled before StartUp, so it runs on a complete set.
    fillMaterials(*r.materials);
    r.materials->StartUp();
    // Both globals point at components of this Registry object, so they are good for as long as it
    // lives. A second call turns them to the newer registry.
    MatManager::Mat = r.materials;
    MatManager::Set = r.setting;
    return r;
}

// ---- tracks
TrakeMove& makeTrack(GameObject& parent, const TrackSpec& desc) {
    auto& go = parent.createChild(desc.name);
    go.setTag("Trake");
    go.transform().setPosition(desc.in);
    // The children are made in path order, In, then the turns, then Out, because GetChildPoint
    // below gathers them as the track's points.
    pointAt(go, "In", desc.in);
    for (std::size_t i = 0; i < desc.turns.size(); ++i)
        pointAt(go, "Turn" + std::to_string(i), desc.turns[i]);
    pointAt(go, "Out", desc.out);

    auto& t = go.addComponent<TrakeMove>();
    t.turboSpeed = desc.turboSpeed;
    t.setCopyBall = desc.setCopyBall;
    t.lotDestroyBall = desc.lotDestroyBall;
    t.moveNow = desc.moveNow;
    t.otherParent = desc.otherParent;

    auto& points = go.addComponent<GetSetPoint>();
    points.trakePoint = points.GetChildPoint();
    points.SetToTrake();
    points.AddColliderToInPoint();

    std::vector<Vec3> rail;
    // The count is the turns plus the two ends, so one turn asks for 3 points. The path comes in
    // world coordinates and the tube wants local ones: with `in` at (0, 0, 5) under an unturned
    // parent, the point (2, 0, 5) becomes (2, -0.45, 0) after the drop.
    for (const Vec3& p : t.GetTrakePoint(std::int32_t(desc.turns.size()) + 2))
        rail.push_back(go.transform().inverseTransformPoint(p) - Vec3(0, kRailDrop, 0));
    tube(go, std::move(rail), palette().rail, 0.06f);
    return t;
}

// ---- wired gates
// Gate frame: lane A at x = -1.5, lane B at x = +1.5, both along +z. Each lane touches its first wire
// at z = 0 and its second at z = 1; touch volumes are 3 units apart across the lanes.
WiredGate makeWiredGate(GameObject& parent, const WiredGateSpec& desc) {
    WiredGate g;
    Logic kind = desc.kind;
    if (kind != Logic::AND && kind != Logic::OR) {
        eng::Log::error(desc.name + ": a wired gate is AND or OR; built as AND");
        kind = Logic::AND;
    }
    auto& root = partRoot(parent, desc.name, desc.origin, desc.yaw);
    g.root = &root;
    // The kind is not passed to this component; AND and OR differ here in the wires built below.
    g.gate = &root.addComponent<Logic_AND_OR>();
    const Palette& p = palette();
    cube(root, "Base", {0, -0.6f, 1.2f}, {6.6f, 0.12f, 6.0f}, p.housing);

    // a0 and b0 are the first contacts of the lanes, a1 and b1 the second. The drawn wires end 0.6
    // from a lane's centre line (-2.1 and -0.9 around -1.5), which leaves room for a ball reaching
    // 0.5 to each side.
    const Vec3 a0{-1.5f, 0, 0}, a1{-1.5f, 0, 1}, b0{1.5f, 0, 0}, b1{1.5f, 0, 1};
    auto& bulbGo = localAt(root, "Bulb", {0, 0.2f, 3.6f});
    auto& bulb = shape(bulbGo, eng::Mesh::Sphere, p.lampIdle);
    auto& light = bulbGo.addComponent<eng::PointLight>();
    light.color = {1.0f, 0.92f, 0.7f, 1};
    light.intensity = 2;

    LinePower* lampWire = nullptr;
    if (kind == Logic::AND) {
        cube(root, "Source", {-3.4f, 0, 0}, {0.4f, 0.4f, 0.4f}, p.power);
        g.wires.push_back(&makeWire(root, "Power", true, 0, {a0}, {{-3.2f, 0, 0}, {-2.1f, 0, 0}}));
        // Middle runs from lane A's second contact to lane B's first, which puts the switches in
        // series: ball A bridges Power to Middle, and ball B bridges Middle to Lamp.
        g.wires.push_back(&makeWire(root, "Middle", false, 2, {a1, b0},
                                    {{-0.9f, 0, 1}, {0, 0, 1}, {0, 0, 0}, {0.9f, 0, 0}}));
        lampWire = &makeWire(root, "Lamp", false, 1, {b1},
                             {{2.1f, 0, 1}, {2.7f, 0, 1}, {2.7f, 0, 3.6f}, {0.4f, 0.2f, 3.6f}});
    } else {
        cube(root, "Source", {0, 0, -1.2f}, {0.4f, 0.4f, 0.4f}, p.power);
        g.wires.push_back(&makeWire(
            root, "Power", true, 2, {a0, b0},
            {{-2.1f, 0, 0}, {-2.6f, 0, 0}, {-2.6f, 0, -1.2f}, {2.6f, 0, -1.2f}, {2.6f, 0, 0}, {2.1f, 0, 0}}));
        auto& branchA = makeWire(root, "BranchA", false, 0, {a1},
                                 {{-0.9f, 0, 1}, {-0.5f, 0, 1}, {-0.5f, 0, 2.4f}, {0, 0, 2.4f}});
        auto& branchB = makeWire(root, "BranchB", false, 1, {b1},
                                 {{0.9f, 0, 1}, {0.5f, 0, 1}, {0.5f, 0, 2.4f}, {0, 0, 2.4f}});
        g.wires.push_back(&branchA);
        g.wires.push_back(&branchB);
        // With no contacts, this wire cannot be reached by a ball; it is tied to the branches
        // through the junction alone.
        lampWire = &makeWire(root, "Lamp", false, 2, {}, {{0, 0, 2.4f}, {0, 0.2f, 3.2f}});
        auto& j = localAt(root, "Junction", {0, 0, 2.4f}).addComponent<LineORPoint>();
        // The order is branch A, branch B, then the lamp wire as the output.
        j.lineObj = {&branchA.gameObject(), &branchB.gameObject(), &lampWire->gameObject()};
        g.junction = &j;
    }
    g.wires.push_back(lampWire);
    g.lampWire = lampWire;

    auto& lamp = lampWire->gameObject().addComponent<LogicOutBall>();
    lamp.meshRend = &bulb;
    lamp.pointLight = &light;
    lamp.lightOpen = desc.lightOpen;
    // ballOut is a world point, so it does not move or turn with the gate. A gate placed away from
    // the origin needs its own value, or the ball appears at the default (0, 0, 5).
    lamp.ballOutPoint = &pointAt(root, "BallOut", desc.ballOut);
    g.lamp = &lamp;

    // The lane starts 1.5 before the wire at z = 0 and ends 1.5 past the one at z = 1. For an
    // unturned gate at (10, 0, 0) under an unscaled parent, lane A runs from (8.5, 0, -1.5) to
    // (8.5, 0, 2.5).
    g.laneA = {world(root, {-1.5f, 0, -1.5f}), world(root, {-1.5f, 0, 2.5f})};
    g.laneB = {world(root, {1.5f, 0, -1.5f}), world(root, {1.5f, 0, 2.5f})};
    return g;
}

TrackSpec feedTrack(const Lane& lane, std::string name) {
    // moveNow stays false and otherParent null, so the caller must set one of them unless a
    // controller starts the track.
    TrackSpec t;
    t.name = std::move(name);
    t.in = lane.from;
    t.out = lane.to;
    return t;
}

// ---- NOT track
NotTrack makeNotTrack(GameObject& parent, const NotTrackSpec& desc) {
    NotTrack n;
    auto& root = partRoot(parent, desc.name, desc.origin, desc.yaw);
    root.setTag("Trake");
    const Palette& p = palette();
    // The entry volume first: it is the track's colli.
    root.addComponent<eng::SphereCollider>(Vec3(0, 0, -2.5f), GetSetPoint::kRadius).isTrigger = true;

    auto& in = localAt(root, "In", {0, 0, -2.5f});
    auto& inEnd = localAt(root, "InEnd", {0, 0, -0.8f});
    auto& back = localAt(root, "Back", {0, -1.2f, 0.9f});
    auto& outStart = localAt(root, "OutStart", {0, 0, 0.9f});
    // A given exit is a world point and ignores the yaw; the default lies 3 units along the box's
    // own axis and turns with it.
    auto& out = desc.out ? pointAt(root, "Out", *desc.out) : localAt(root, "Out", {0, 0, 3});
    auto& plane = localAt(root, "Plane", {0, 0, 0});
    plane.transform().setLocalScale({1.6f, 1.4f, 0.08f});
    shape(plane, eng::Mesh::Cube, p.notPlane);
    cube(root, "Base", {0, -0.6f, 0}, {2.4f, 0.12f, 4.4f}, p.housing);
    auto rail = [&](GameObject& from, GameObject& to) {
        // Going through world positions lets one lambda serve points of either kind. No rail is
        // drawn from z = -0.8 to 0.9, where the plane stands.
        Vec3 a = root.transform().inverseTransformPoint(from.transform().position());
        Vec3 b = root.transform().inverseTransformPoint(to.transform().position());
        auto& go = root.createChild("Rail");
        tube(go, {a - Vec3(0, kRailDrop, 0), b - Vec3(0, kRailDrop, 0)}, p.rail, 0.06f);
    };
    rail(in, inEnd);
    rail(outStart, out);

    auto& t = root.addComponent<Trake_NOT>();
    t.inPoint = &in;
    t.outPoint = &out;
    t.inEndPoint = &inEnd;
    t.backPoint = &back;
    t.outStartPoint = &outStart;
    t.notPlane = &plane;
    t.turboSpeed = desc.turboSpeed;
    t.lotDestroyBall = desc.lotDestroyBall;
    t.moveNow = desc.moveNow;
    t.otherParent = desc.otherParent;
    n.track = &t;
    n.plane = &plane;
    n.in = in.transform().position();
    return n;
}

// ---- result slot
GetScoreBit& makeResultSlot(GameObject& parent, const SlotSpec& desc) {
    // The object (and its plate) sits under the ball; the volume is centred on the ball.
    auto& go = pointAt(parent, desc.name, desc.at - Vec3(0, 0.5f, 0));
    auto& c = go.addComponent<eng::SphereCollider>(Vec3(0, 0.5f, 0), desc.radius);
    c.isTrigger = true;
    // An unarmed slot has its volume switched off, so it notices no ball until the collider is
    // enabled.
    c.setEnabled(desc.armed);
    shape(go, eng::Mesh::Disc, palette().slot);
    auto& slot = go.addComponent<GetScoreBit>();
    slot.editorSetup();
    return slot;
}

// ---- gate boxes
LogicIIBox makeLogicII(GameObject& parent, const LogicIISpec& desc) {
    LogicIIBox out;
    auto& root = partRoot(parent, desc.name, desc.origin, desc.yaw);
    const Palette& p = palette();
    cube(root, "Base", {0, -0.6f, 0.6f}, {3.2f, 0.12f, 3.0f}, p.housing);
    auto input = [&](const char* name, Vec3 at) -> LogicIITrigger& {
        auto& go = localAt(root, name, at);
        go.addComponent<eng::SphereCollider>(Vec3(0, 0, 0), GetSetPoint::kRadius).isTrigger = true;
        return go.addComponent<LogicIITrigger>();
    };
    out.inA = &input("InA", {-1, 0, 0});
    out.inB = &input("InB", {1, 0, 0});
    out.inAAt = world(root, {-1, 0, 0});
    out.inBAt = world(root, {1, 0, 0});

    auto& box = root.addComponent<LogicII>();
    box.isOR = desc.isOR;
    box.inA = out.inA;
    box.inB = out.inB;
    const Vec3 centre{0, 0, 0.8f}, bulbAt{0, 0, 1.4f};
    const std::vector<Vec3> fromA{{-0.6f, 0, 0}, centre}, fromB{{0.6f, 0, 0}, centre}, toBulb{centre, bulbAt};
    // Painting order of the pieces differs by kind: AND [out, A, B], OR [A, B, out].
    const std::vector<Vec3>* shapes[3] = {&toBulb, &fromA, &fromB};
    if (desc.isOR) {
        shapes[0] = &fromA;
        shapes[1] = &fromB;
        shapes[2] = &toBulb;
    }
    // An index means different pieces by kind: Line0 is the output piece in an AND box but input
    // A's in an OR box. The points are copied into the tube, so the local vectors may go when this
    // returns.
    for (std::size_t i = 0; i < 3; ++i)
        box.lines[i] = &tube(root.createChild("Line" + std::to_string(i)), *shapes[i], p.wireIdle);
    box.outBall = &shape(localAt(root, "OutBall", bulbAt), eng::Mesh::Sphere, p.lampIdle);
    box.pointOut =
        desc.pointOut ? &pointAt(root, "PointOut", *desc.pointOut) : &localAt(root, "PointOut", {0, 0, 2.5f});
    out.box = &box;
    return out;
}

TriggerBoxParts makeTriggerBox(GameObject& parent, const TriggerBoxSpec& desc) {
    TriggerBoxParts out;
    auto& go = pointAt(parent, desc.name, desc.origin);
    // The size goes into the collider, not the object's scale, so the housing and the output ball
    // below are not stretched by it.
    go.addComponent<eng::BoxCollider>(Vec3(0, 0, 0), desc.size).isTrigger = true;
    auto& body = localAt(go, "Housing", {0, -0.5f * desc.size.y, 0});
    body.transform().setLocalScale({desc.size.x, 0.1f, desc.size.z});
    shape(body, eng::Mesh::Cube, palette().housing);

    // The default stands 1 unit clear of the box on the world's +x side: with the default width of
    // 2, that is 2 units from the origin point.
    Vec3 at = desc.outBallAt ? *desc.outBallAt : desc.origin + Vec3(desc.size.x * 0.5f + 1.0f, 0, 0);
    auto& ballGo = pointAt(go, "OutBall", at);
    shape(ballGo, eng::Mesh::Sphere, desc.outValue ? palette().ballWhite : palette().ballBlack);
    auto& ball = ballGo.addComponent<BallProperty>();
    // The value and the material above both come from outValue, so the ball's look agrees with its
    // bit from the start.
    ball.value = desc.outValue;

    auto& box = go.addComponent<TriggerBox>();
    box.logicSet = desc.logicSet;
    box.ball = &ballGo;
    out.box = &box;
    out.outBall = &ball;
    return out;
}

LogicBox& makeLogicBox(GameObject& parent, const std::string& name, Logic setLogic, Vec3 origin) {
    auto& go = pointAt(parent, name, origin);
    cube(go, "Housing", {0, -0.6f, 0}, {1.6f, 0.12f, 1.6f}, palette().housing);
    auto& ballGo = localAt(go, "OutBall", {0, 0, 0});
    shape(ballGo, eng::Mesh::Sphere, palette().ballBlack);
    ballGo.addComponent<BallProperty>();
    auto& box = go.addComponent<LogicBox>();
    box.setLogic = setLogic;
    // The output ball and setLogic are in place before the set-up runs.
    box.editorSetup();
    return box;
}

}  // namespace rb::prefabs
