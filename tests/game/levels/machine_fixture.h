#pragma once
// A small working machine for the gate controllers: the ball factory with its template, tracks with
// their entry volumes and points, a compact AND box and result slots, placed so that the balls' own
// contacts drive them.
#include <string>

#include "eng/physics/collider.h"
#include "eng/physics/rigidbody.h"
#include "eng/render.h"
#include "level_fixture.h"
#include "shell/MatManager.h"
#include "shell/Setting.h"
#include "sim/Ball.h"
#include "sim/GetMaterial.h"
#include "sim/GetScoreBit.h"
#include "sim/LogicII.h"
#include "sim/LogicIITrigger.h"
#include "sim/MoveWork.h"
#include "sim/TrakeMove.h"

namespace leveltest {

inline eng::Prefab ballTemplate() {
    return {"Ball", [](eng::GameObject& go) {
                go.addComponent<rb::Ball>();
                go.addComponent<rb::MoveWork>();
                go.addComponent<eng::MeshRenderer>();
                go.addComponent<eng::SphereCollider>().radius = 0.2f;
                go.addComponent<eng::Rigidbody>();
                go.editorSetupAll();
            }};
}

// The scene services a machine needs, published as the scene registry publishes them.
inline rb::GetMaterial& machineServices(eng::Scene& s) {
    auto& go = s.createObject("Registry");
    auto& mat = go.addComponent<rb::GetMaterial>();
    mat.ballObj = ballTemplate();
    mat.matBlack = eng::makeMaterial("Black", eng::Color::black());
    mat.matWhite = eng::makeMaterial("White", eng::Color::white());
    mat.matBallBlack = eng::makeMaterial("BallBlack", eng::Color::black());
    mat.matBallLight = eng::makeMaterial("BallLight", eng::Color::white(), eng::Color::white());
    mat.matLineBlack = eng::makeMaterial("LineBlack", eng::Color::black());
    mat.matLineWhite = eng::makeMaterial("LineWhite", eng::Color::white());
    auto& set = go.addComponent<rb::Setting>();
    set.speed = 3;  // the controller sets 1
    rb::MatManager::Mat = &mat;
    rb::MatManager::Set = &set;
    return mat;
}

inline eng::GameObject& point(eng::GameObject& parent, const std::string& name, eng::Vec3 at) {
    auto& go = parent.createChild(name);
    go.transform().setPosition(at);
    return go;
}

// A straight track from `from` to `to` with its entry volume around `from`.
inline rb::TrakeMove& track(eng::GameObject& parent, const std::string& name, eng::Vec3 from, eng::Vec3 to) {
    auto& go = parent.createChild(name);
    go.setTag("Trake");
    go.transform().setPosition(from);
    go.addComponent<eng::SphereCollider>().radius = 0.5f;
    auto& t = go.addComponent<rb::TrakeMove>();
    t.inPoint = &point(go, "In", from);
    t.outPoint = &point(go, "Out", to);
    return t;
}

inline rb::GetScoreBit& slot(eng::GameObject& parent, const std::string& name, eng::Vec3 at) {
    auto& go = point(parent, name, at);
    go.addComponent<eng::SphereCollider>().radius = 0.5f;
    go.addComponent<eng::MeshRenderer>().mesh = eng::Mesh::Plane;
    auto& s = go.addComponent<rb::GetScoreBit>();
    go.editorSetupAll();
    return s;
}

// An AND box whose inputs sit at a and b and whose output ball is made at out.
inline rb::LogicII& andBox(eng::GameObject& parent, eng::Vec3 a, eng::Vec3 b, eng::Vec3 out) {
    auto& go = parent.createChild("AndBox");
    auto& box = go.addComponent<rb::LogicII>();
    for (auto [name, at, field] : {std::tuple{"InA", a, &box.inA}, std::tuple{"InB", b, &box.inB}}) {
        auto& in = point(go, name, at);
        in.addComponent<eng::SphereCollider>().radius = 0.5f;
        *field = &in.addComponent<rb::LogicIITrigger>();
    }
    box.pointOut = &point(go, "Out", out);
    return box;
}

}  // namespace leveltest
