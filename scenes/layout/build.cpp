// The builder: a plan's points turned into machine prefabs under the level's parent, in the order a
// controller finds them (the tracks in controller order, then the NOT tracks; the gates, reading heads
// and slots after), with their captions; a column machine adds its input and result tracks, readouts,
// the final-carry track and the step sequencer's stages.
#include <algorithm>
#include <string>

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/render.h"
#include "layout/grid.h"
#include "layout/layout.h"
#include "prefabs/palette.h"
#include "present/MachineLabel.h"
#include "sim/GetScoreBit.h"
#include "sim/GetSetPoint.h"
#include "sim/PlusTrakes.h"
#include "sim/TrakeMove.h"
#include "sim/Trake_NOT.h"

namespace rb::layout {

using namespace grid;

namespace {

eng::MeshRenderer& shape(eng::GameObject& go, eng::Mesh mesh, const eng::MaterialPtr& m) {
    auto& r = go.addComponent<eng::MeshRenderer>();
    r.mesh = mesh;
    r.material = m;
    return r;
}

eng::GameObject& objectAt(eng::GameObject& parent, const std::string& name, Vec3 world) {
    auto& go = parent.createChild(name);
    go.transform().setPosition(world);
    return go;
}

constexpr float kRailDrop = 0.45f;  // rails run under the ball's centre, as the prefabs draw them

// A rail under a run of world points, as a child of the track's object.
void rail(eng::GameObject& go, const std::vector<Vec3>& world, const std::string& name = "Rail") {
    if (world.size() < 2) return;
    auto& r = shape(go.createChild(name), eng::Mesh::Tube, prefabs::palette().rail);
    for (const Vec3& v : world)
        r.points.push_back(go.transform().inverseTransformPoint(v) - Vec3(0, kRailDrop, 0));
    r.radius = 0.06f;
}

eng::GameObject& trackObject(eng::GameObject& parent, const std::string& name, Vec3 at) {
    auto& go = objectAt(parent, name, at);
    go.setTag("Trake");
    return go;
}

// An input track of a column machine: one entry per column ("In0".."In3"), its turn points and exit.
TrakePlusOut& makePlusOut(eng::GameObject& parent, const RoutePlan& r, const std::vector<Vec3>& entries,
                          std::vector<Vec3> turns) {
    auto& go = trackObject(parent, r.name, entries.front());
    for (std::size_t k = 0; k < entries.size(); ++k) objectAt(go, "In" + std::to_string(k), entries[k]);
    for (std::size_t k = 0; k < turns.size(); ++k) objectAt(go, "Turn" + std::to_string(k), turns[k]);
    objectAt(go, "Out", r.points.back());
    auto& t = go.addComponent<TrakePlusOut>();
    t.turboSpeed = r.turbo;
    auto& points = go.addComponent<GetSetPoint>();
    points.GetTrakePoint();
    points.SetToTrake();
    points.GetPlusOutPoint4();
    points.AddColliderToOut4();
    points.SetToPlusOut();
    std::vector<Vec3> run{entries.back()};
    run.insert(run.end(), turns.begin(), turns.end());
    run.push_back(r.points.back());
    rail(go, run);
    return t;
}

// A result track: its entry where its gate's ball is made, one exit per column ("Out0".."Out3").
TrakePlusIn& makePlusIn(eng::GameObject& parent, const RoutePlan& r) {
    auto& go = trackObject(parent, r.name, r.points.front());
    objectAt(go, "In", r.points.front());
    for (std::size_t k = 0; k < r.exits.size(); ++k) objectAt(go, "Out" + std::to_string(k), r.exits[k]);
    auto& t = go.addComponent<TrakePlusIn>();
    t.turboSpeed = r.turbo;
    t.lotDestroyBall = false;  // the parked balls stay until the pass reset
    auto& points = go.addComponent<GetSetPoint>();
    points.GetTrakePoint();
    points.SetToTrake();
    points.AddColliderToInPoint();
    points.GetPlusInPoint4();
    points.SetToPlusIn();
    for (std::size_t k = 0; k < r.exits.size(); ++k)
        rail(go, {r.points.front(), r.exits[k]}, "Rail" + std::to_string(k));
    return t;
}

TrakeMoveToScore& makeMoveToScore(eng::GameObject& parent, const std::vector<Vec3>& path) {
    auto& go = trackObject(parent, "TrakeFinalCarry", path.front());
    objectAt(go, "In", path.front());
    for (std::size_t k = 1; k + 1 < path.size(); ++k) objectAt(go, "Turn" + std::to_string(k - 1), path[k]);
    objectAt(go, "Out", path.back());
    auto& t = go.addComponent<TrakeMoveToScore>();
    t.turboSpeed = kMaxTurbo;
    t.lotDestroyBall = false;
    auto& points = go.addComponent<GetSetPoint>();
    points.GetTrakePoint();
    points.SetToTrake();
    points.AddColliderToInPoint();
    rail(go, path);
    return t;
}

// A readout: one disarmed result slot per place, slot i at place i.
eng::GameObject& makeReadout(eng::GameObject& parent, const std::string& name,
                             const std::vector<Vec3>& places) {
    auto& root = parent.createChild(name);
    for (std::size_t k = 0; k < places.size(); ++k)
        prefabs::makeResultSlot(
            root, {.name = "Slot" + std::to_string(k), .at = places[k], .radius = kParkSlot, .armed = false});
    return root;
}

void caption(eng::MeshRenderer& r, const std::string& key) {
    if (key.empty()) return;
    r.gameObject().addComponent<MachineLabel>().key = key;
}

// A floating caption: a label shape one unit high.
void floatingCaption(eng::GameObject& parent, const std::string& name, Vec3 at, const std::string& key) {
    if (key.empty()) return;
    auto& go = objectAt(parent, name, at);
    caption(shape(go, eng::Mesh::Label, prefabs::palette().rail), key);
}

// The reading head: a slot the ball rolls onto, two wires to a lamp and on to where the ball is laid
// again, on a housing of its own.
RelayParts makeRelay(eng::GameObject& parent, const Node& n, const NodePlan& np) {
    RelayParts out;
    const prefabs::Palette& pal = prefabs::palette();
    auto& root = objectAt(parent, n.name, np.origin);
    auto& base = objectAt(root, "Base", np.origin + Vec3(0, -0.6f, 2.6f));
    base.transform().setLocalScale({3.2f, 0.12f, 7.4f});
    shape(base, eng::Mesh::Cube, pal.housing);
    floatingCaption(root, "Caption", np.origin + Vec3(-2.1f, 0.4f, 2.6f), n.label);
    out.reader = &prefabs::makeResultSlot(root, {.name = "Reader", .at = np.end, .radius = kReader});

    const Vec3 lampAt = np.origin + Vec3(0, 0.2f, 2.8f);
    auto wire = [&](const char* name, Vec3 a, Vec3 b) -> eng::MeshRenderer& {
        auto& go = objectAt(root, name, a);
        auto& r = shape(go, eng::Mesh::Tube, pal.wireIdle);
        r.points = {Vec3(0), b - a};
        r.radius = 0.12f;
        return r;
    };
    out.line01 = &wire("Line01", np.end + Vec3(0, 0, 0.7f), lampAt - Vec3(0, 0, 0.45f));
    out.line02 = &wire("Line02", lampAt + Vec3(0, 0, 0.45f), np.source - Vec3(0, 0, 0.7f));
    auto& bulb = objectAt(root, "Lamp", lampAt);
    bulb.transform().setLocalScale({0.8f, 0.8f, 0.8f});
    out.lamp = &shape(bulb, eng::Mesh::Sphere, pal.lampIdle);
    out.light = &bulb.addComponent<eng::PointLight>();
    out.light->color = {1.0f, 0.92f, 0.7f, 1};
    out.light->intensity = 2;
    out.outPoint = &objectAt(root, "OutBallPoint", np.source);
    return out;
}

// Tracks first, in controller order (a controller finds its tracks in hierarchy order), then the
// result tracks in output order and the input points.
void buildTracks(eng::GameObject& parent, const Netlist& net, Machine& m) {
    const Plan& p = m.plan;
    const bool cols = net.columns > 0;
    for (std::size_t r = 0; r < p.routes.size(); ++r) {
        const RoutePlan& rp = p.routes[r];
        if (rp.points.size() < 2) continue;
        if (cols && rp.column) {
            const auto& rack = p.nodes[std::size_t(rp.source)].rack;
            std::vector<Vec3> entries(
                rack.begin(),
                rack.begin() + std::min<std::ptrdiff_t>(net.columns, std::ptrdiff_t(rack.size())));
            // An input's rack lies on its first leg; the carry input's ball rolls back to its bus first.
            const bool carry = net.nodes[std::size_t(rp.source)].carry;
            std::vector<Vec3> turns(rp.points.begin() + (carry ? 0 : 1), rp.points.end() - 1);
            TrakePlusOut& t = makePlusOut(parent, rp, entries, turns);
            m.tracks.push_back(&t);
            m.columns.inputs.push_back(&t);
            continue;
        }
        if (cols && !rp.exits.empty()) {
            m.tracks.push_back(&makePlusIn(parent, rp));
            continue;
        }
        prefabs::TrackSpec t;
        t.name = rp.name;
        t.in = rp.points.front();
        t.out = rp.points.back();
        t.turns.assign(rp.points.begin() + 1, rp.points.end() - 1);
        t.turboSpeed = rp.turbo;
        t.setCopyBall = rp.copy;
        // The controller opens the input tracks; every other track moves its ball at once. In a column
        // machine the step sequencer opens them, and only the input tracks' copies run by themselves.
        bool fromInput = net.nodes[std::size_t(rp.source)].kind == NodeKind::Input;
        bool inputMain = !rp.copy && fromInput;
        t.moveNow = cols ? fromInput : !inputMain;
        m.tracks.push_back(&prefabs::makeTrack(parent, t));
    }
    // The result tracks in output order.
    for (int o : p.outputs)
        for (std::size_t r = 0; r < p.routes.size() && r < m.tracks.size(); ++r)
            if (cols && p.routes[r].target == o)
                if (auto* t = dynamic_cast<TrakePlusIn*>(m.tracks[r])) m.columns.results.push_back(t);
    for (int i : p.inputs) {
        const auto& rs = p.nodes[std::size_t(i)].routes;
        if (rs.empty() || std::size_t(rs[0]) >= m.tracks.size()) continue;
        eng::GameObject* in = m.tracks[std::size_t(rs[0])]->inPoint.get();
        if (cols) in = m.tracks[std::size_t(rs[0])]->gameObject().find("In0");
        m.inputPoints.push_back(in);
    }
}

// The NOT tracks, after the routes in Machine::tracks.
void buildNots(eng::GameObject& parent, const Netlist& net, Machine& m) {
    const Plan& p = m.plan;
    const bool cols = net.columns > 0;
    for (std::size_t i = 0; i < net.nodes.size(); ++i) {
        const Node& n = net.nodes[i];
        const NodePlan& np = p.nodes[i];
        if (n.kind != NodeKind::Not) continue;
        prefabs::NotTrackSpec t;
        t.name = n.name;
        t.origin = np.origin;
        t.out = np.source;
        t.moveNow = !cols;  // a column machine's NOTs wait for their stage
        prefabs::NotTrack nt = prefabs::makeNotTrack(parent, t);
        if (glm::length(nt.in - np.end) > 1e-3f)
            eng::Log::error("Machine layout: " + n.name + " takes its ball at " + fmt(nt.in) + ", not at " +
                            fmt(np.end));
        floatingCaption(parent, n.name + "Caption", np.origin + Vec3(-1.9f, 0.4f, 0), n.label);
        m.tracks.push_back(nt.track);
        m.nots.push_back(nt);
    }
}

// The gates, the reading heads and the inputs' captions.
void buildParts(eng::GameObject& parent, const Netlist& net, Machine& m) {
    const Plan& p = m.plan;
    const bool cols = net.columns > 0;
    for (std::size_t i = 0; i < net.nodes.size(); ++i) {
        const Node& n = net.nodes[i];
        const NodePlan& np = p.nodes[i];
        switch (n.kind) {
            case NodeKind::Wired: {
                prefabs::WiredGateSpec g;
                g.name = n.name;
                g.kind = n.logic;
                g.origin = np.origin;
                g.ballOut = np.source;
                prefabs::WiredGate wg = prefabs::makeWiredGate(parent, g);
                for (int lane = 0; lane < 2; ++lane) {
                    const prefabs::Lane& built = lane == 0 ? wg.laneA : wg.laneB;
                    if (glm::length(built.from - np.lanes[lane].from) > 1e-3f ||
                        glm::length(built.to - np.lanes[lane].to) > 1e-3f)
                        eng::Log::error("Machine layout: the lanes of " + n.name + " are not where planned");
                }
                floatingCaption(parent, n.name + "Caption", np.origin + Vec3(-3.9f, 0.4f, 1.2f), n.label);
                m.gates.push_back(wg);
                break;
            }
            case NodeKind::Relay:
                m.relays.push_back(makeRelay(parent, n, np));
                break;
            case NodeKind::Input:
                if (cols && !np.rack.empty()) {
                    // Before the rack's last place: A and B left of their balls, the carry above its row.
                    Vec3 at = n.carry ? np.rack.front() + Vec3(-1.8f, 0.4f, -1.6f)
                                      : np.rack.back() + Vec3(0, 0.4f, -1.8f);
                    floatingCaption(parent, n.name + "Caption", at, n.label);
                } else {
                    floatingCaption(parent, n.name + "Caption", np.origin + Vec3(0, 0.4f, -1.6f), n.label);
                }
                break;
            default:
                break;
        }
    }
}

// The result slots, or a column machine's readouts.
void buildOutputs(eng::GameObject& parent, const Netlist& net, Machine& m) {
    const Plan& p = m.plan;
    for (int o : p.outputs) {
        const Node& n = net.nodes[std::size_t(o)];
        const NodePlan& np = p.nodes[std::size_t(o)];
        if (n.kind == NodeKind::Park) {
            m.columns.readouts.push_back(&makeReadout(parent, n.name + "Readout", np.rack));
            for (GetScoreBit* c : m.columns.readouts.back()->getComponentsInChildren<GetScoreBit>(true))
                m.slots.push_back(c);
            const Vec3 at = n.rackOf >= 0 ? np.rack.back() + Vec3(-1.8f, 0.4f, 1.8f)
                                          : np.rack.back() + Vec3(0, 0.4f, -1.8f);
            floatingCaption(parent, n.name + "Caption", at, n.label);
            continue;
        }
        m.slots.push_back(&prefabs::makeResultSlot(parent, {.name = n.name, .at = np.end}));
        floatingCaption(parent, n.name + "Caption", np.end + Vec3(-(kSlot + 0.9f), 0.4f, 0), n.label);
    }
}

// A column machine's final-carry track and the step sequencer's stages.
void buildColumnParts(eng::GameObject& parent, Machine& m) {
    const Plan& p = m.plan;
    if (p.finalCarry.size() >= 2) m.columns.finalCarry = &makeMoveToScore(parent, p.finalCarry);
    for (const auto& stage : p.stages) {
        m.columns.stages.emplace_back();
        for (int t : stage)
            if (std::size_t(t) < m.tracks.size()) m.columns.stages.back().push_back(m.tracks[std::size_t(t)]);
    }
}

}  // namespace

Machine build(eng::GameObject& parent, const Netlist& net) {
    Machine m;
    m.plan = plan(net);
    for (const std::string& what : m.plan.problems) eng::Log::error("Machine layout: " + what);
    if (m.plan.nodes.size() != net.nodes.size()) return m;  // the netlist itself is broken
    buildTracks(parent, net, m);
    buildNots(parent, net, m);
    buildParts(parent, net, m);
    buildOutputs(parent, net, m);
    if (net.columns > 0) buildColumnParts(parent, m);
    return m;
}

}  // namespace rb::layout
