// Sections: description · geometry helpers · plan (stages, channels, routes, timing, checks) · build.
#include "layout/Layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/render.h"
#include "layout/MachineLabel.h"
#include "prefabs/Palette.h"
#include "sim/GetScoreBit.h"
#include "sim/GetSetPoint.h"
#include "sim/TrakeMove.h"
#include "sim/Trake_NOT.h"

namespace rb::layout {

using eng::Vec3;

namespace {

// Stage geometry, along z from the stage's start line zS (where its parts take their balls in).
constexpr float kGateOrigin = 1.5f;   // a gate's origin: its lanes start at zS and end at zS + 4
constexpr float kSecondWire = 2.5f;   // the second wire a lane's ball touches
constexpr float kNotCentre = 2.5f;    // a NOT box's centre: its entry lies at zS
constexpr float kReadAt = 1.5f;       // a slot or reading head: where the feeding track ends
constexpr float kStageOut = 7.0f;     // where a stage's output balls appear
constexpr float kOutputStage = 3.0f;  // the slots' stage is this long
// Channels between stages.
constexpr float kFirstChannel = 1.6f;  // from a source to its first channel
constexpr float kChannelPitch = 1.4f;  // between two channels
constexpr float kLeadIn = 1.6f;        // from the last channel to the next stage's start
constexpr float kMinGap = 2.0f;        // between two stages without channels
constexpr float kRangeGap = 1.0f;      // two crossings share a channel only this far apart in x
// Contacts.
constexpr float kBall = prefabs::kBallRadius;
constexpr float kEntry = GetSetPoint::kRadius;
constexpr float kSlot = 1.2f;        // the result slots' volume
constexpr float kReader = 0.9f;      // the reading head's volume
constexpr float kClearance = 0.25f;  // kept beyond a touch
constexpr float kLaneClear = 1.5f;
constexpr float kSpeed = 8.0f;  // units per second at speed 1 and turbo 1
// A NOT box: the ball rolls in 1.7, the inverse rises 1.2, the output leaves from 0.9 past the centre.
constexpr float kNotInRun = 1.7f, kNotRise = 1.2f, kNotOutStart = 0.9f;
constexpr float kMinTurbo = 0.1f;

// ---------------------------------------------------------------- geometry helpers
float pathLength(const std::vector<Vec3>& p) {
    float len = 0;
    for (std::size_t i = 1; i < p.size(); ++i) len += glm::length(p[i] - p[i - 1]);
    return len;
}

Vec3 closestOnSegment(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float l2 = glm::dot(ab, ab);
    float t = l2 > 0 ? std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

float pointToPath(Vec3 p, const std::vector<Vec3>& path) {
    if (path.size() == 1) return glm::length(p - path[0]);
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 1; i < path.size(); ++i)
        best = std::min(best, glm::length(p - closestOnSegment(p, path[i - 1], path[i])));
    return best;
}

// Arc length along the path up to the point of the path nearest to p.
float arcTo(const std::vector<Vec3>& path, Vec3 p) {
    float best = std::numeric_limits<float>::max(), at = 0, walked = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        Vec3 q = closestOnSegment(p, path[i - 1], path[i]);
        float d = glm::length(p - q);
        if (d < best - 1e-4f) {
            best = d;
            at = walked + glm::length(q - path[i - 1]);
        }
        walked += glm::length(path[i] - path[i - 1]);
    }
    return at;
}

// Closest distance of two segments (clamped to both).
float segmentToSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    if (a <= 1e-8f && e <= 1e-8f) return glm::length(r);
    if (a <= 1e-8f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= 1e-8f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = glm::dot(d1, d2), denom = a * e - b * b;
            s = denom > 1e-8f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return glm::length((p1 + d1 * s) - (p2 + d2 * t));
}

float pathToSegment(const std::vector<Vec3>& path, Vec3 a, Vec3 b) {
    if (path.size() == 1) return glm::length(path[0] - closestOnSegment(path[0], a, b));
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 1; i < path.size(); ++i)
        best = std::min(best, segmentToSegment(path[i - 1], path[i], a, b));
    return best;
}

// Drops points that repeat the previous one and turn points that lie straight on the way.
std::vector<Vec3> tidy(std::vector<Vec3> p) {
    std::vector<Vec3> out;
    for (const Vec3& v : p)
        if (out.empty() || glm::length(v - out.back()) > 1e-4f) out.push_back(v);
    for (std::size_t i = 1; i + 1 < out.size();) {
        Vec3 a = out[i] - out[i - 1], b = out[i + 1] - out[i];
        if (glm::length(glm::cross(a, b)) < 1e-5f && glm::dot(a, b) > 0)
            out.erase(out.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    return out;
}

std::string fmt(Vec3 v) {
    auto n = [](float f) {
        std::string s = std::to_string(std::round(f * 100) / 100);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    };
    return "(" + n(v.x) + ", " + n(v.z) + ")";
}

// The x a feeding track ends at for input `lane` of node n.
float targetX(const Node& n, int lane) {
    if (n.kind == NodeKind::Wired) return n.row + (lane == 0 ? -1.5f : 1.5f);
    return n.row;
}

}  // namespace

// ---------------------------------------------------------------- description
Signal Netlist::input(std::string name, float row, std::optional<float> z, std::string label) {
    nodes.push_back({NodeKind::Input, std::move(name), Logic::AND, {}, row, z, std::move(label)});
    return {int(nodes.size()) - 1};
}

Signal Netlist::wired(Logic kind, std::string name, Signal a, Signal b, float row, std::string label) {
    nodes.push_back({NodeKind::Wired, std::move(name), kind, {a.node, b.node}, row, {}, std::move(label)});
    return {int(nodes.size()) - 1};
}

Signal Netlist::notTrack(std::string name, Signal a, float row, std::string label) {
    nodes.push_back({NodeKind::Not, std::move(name), Logic::NOT, {a.node}, row, {}, std::move(label)});
    return {int(nodes.size()) - 1};
}

Signal Netlist::relay(std::string name, Signal a, float row, std::string label) {
    nodes.push_back({NodeKind::Relay, std::move(name), Logic::AND, {a.node}, row, {}, std::move(label)});
    return {int(nodes.size()) - 1};
}

void Netlist::output(std::string name, Signal s, float row, std::string label) {
    nodes.push_back({NodeKind::Output, std::move(name), Logic::AND, {s.node}, row, {}, std::move(label)});
}

// ---------------------------------------------------------------- plan
namespace {

struct Consumer {
    int node;
    int lane;
};

class Planner {
public:
    explicit Planner(const Netlist& net) : net_(net) {}

    Plan run() {
        if (!checkNetlist()) return std::move(p_);
        stages();
        place();
        order();
        timing();
        check();
        bounds();
        return std::move(p_);
    }

private:
    const Netlist& net_;
    Plan p_;
    std::vector<std::vector<Consumer>> consumers_;
    std::vector<float> zStart_, zEnd_;
    int lastStage_ = 0;

    void problem(std::string what) { p_.problems.push_back(std::move(what)); }
    const Node& node(int i) const { return net_.nodes[std::size_t(i)]; }
    NodePlan& at(int i) { return p_.nodes[std::size_t(i)]; }

    bool checkNetlist() {
        const auto& nodes = net_.nodes;
        consumers_.assign(nodes.size(), {});
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const Node& n = nodes[i];
            std::size_t want = n.kind == NodeKind::Input ? 0 : n.kind == NodeKind::Wired ? 2 : 1;
            if (n.in.size() != want) {
                problem(n.name + ": takes " + std::to_string(want) + " inputs, has " +
                        std::to_string(n.in.size()));
                continue;
            }
            if (n.kind == NodeKind::Wired && n.logic != Logic::AND && n.logic != Logic::OR)
                problem(n.name + ": a wired gate is AND or OR");
            for (std::size_t k = 0; k < n.in.size(); ++k) {
                int s = n.in[k];
                if (s < 0 || std::size_t(s) >= i) {
                    problem(n.name + ": input " + std::to_string(k) + " is not an earlier part");
                    continue;
                }
                if (nodes[std::size_t(s)].kind == NodeKind::Output) {
                    problem(n.name + ": an output feeds nothing");
                    continue;
                }
                consumers_[std::size_t(s)].push_back({int(i), int(k)});
            }
            if (n.kind == NodeKind::Input) p_.inputs.push_back(int(i));
            if (n.kind == NodeKind::Output) p_.outputs.push_back(int(i));
        }
        if (p_.inputs.empty() || p_.inputs.size() > 2) problem("a machine has one or two inputs");
        if (p_.outputs.empty()) problem("a machine has at least one output");
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].kind != NodeKind::Output && consumers_[i].empty())
                problem(nodes[i].name + ": its ball goes nowhere");
        return p_.problems.empty();
    }

    void stages() {
        p_.nodes.assign(net_.nodes.size(), {});
        int deepest = 0;
        for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
            const Node& n = net_.nodes[i];
            if (n.kind == NodeKind::Input || n.kind == NodeKind::Output) continue;
            int s = 0;
            for (int src : n.in) s = std::max(s, p_.nodes[std::size_t(src)].stage);
            p_.nodes[i].stage = s + 1;
            deepest = std::max(deepest, s + 1);
        }
        lastStage_ = deepest + 1;
        for (int o : p_.outputs) at(o).stage = lastStage_;
    }

    // The routes of a source: its main route (nearest target) first, then the copies, farthest first.
    // Returns route indices into p_.routes, created here with source, target and lane.
    std::vector<int> routesOf(int src) {
        std::vector<Consumer> cs = consumers_[std::size_t(src)];
        const float xs = node(src).row;
        auto dx = [&](const Consumer& c) { return std::fabs(targetX(node(c.node), c.lane) - xs); };
        std::size_t mainAt = 0;
        for (std::size_t k = 1; k < cs.size(); ++k)
            if (dx(cs[k]) < dx(cs[mainAt]) - 1e-4f) mainAt = k;
        Consumer mainC = cs[mainAt];
        cs.erase(cs.begin() + std::ptrdiff_t(mainAt));
        std::stable_sort(cs.begin(), cs.end(),
                         [&](const Consumer& a, const Consumer& b) { return dx(a) > dx(b); });
        std::vector<int> out;
        auto add = [&](const Consumer& c, bool copy) {
            RoutePlan r;
            r.source = src;
            r.target = c.node;
            r.lane = c.lane;
            r.copy = copy;
            const Node& s = node(src);
            const Node& t = node(c.node);
            std::string to = t.name + (t.kind == NodeKind::Wired ? (c.lane == 0 ? "A" : "B") : "");
            r.name = copy ? "Copy" + s.name + "To" + to
                          : (s.kind == NodeKind::Input ? "Trake" + s.name : "Trake" + s.name + "To" + to);
            p_.routes.push_back(std::move(r));
            out.push_back(int(p_.routes.size()) - 1);
        };
        add(mainC, false);
        for (const Consumer& c : cs) add(c, true);
        for (std::size_t k = 1; k < out.size(); ++k) p_.routes[std::size_t(out[k])].mainRoute = out[0];
        return out;
    }

    // Stage lines, channels and every point of the machine.
    void place() {
        zStart_.assign(std::size_t(lastStage_) + 1, 0);
        zEnd_.assign(std::size_t(lastStage_) + 1, 0);
        float inputEnd = 0;
        for (int i : p_.inputs) inputEnd = std::max(inputEnd, node(i).z.value_or(0));
        zEnd_[0] = inputEnd;

        // Channel z of each route that crosses over; routes are made here, source by source.
        std::vector<float> channel;
        for (int s = 0; s < lastStage_; ++s) {
            // This stage's parts and their source points.
            for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
                if (at(int(i)).stage != s || node(int(i)).kind == NodeKind::Output) continue;
                placeNode(int(i), zStart_[std::size_t(s)]);
            }
            if (s > 0) {
                float e = zStart_[std::size_t(s)];
                for (std::size_t i = 0; i < net_.nodes.size(); ++i)
                    if (at(int(i)).stage == s && node(int(i)).kind != NodeKind::Output)
                        e = std::max(e, at(int(i)).source.z);
                zEnd_[std::size_t(s)] = e;
            }
            // The gap after stage s: the routes of its sources take channels, in row order of the sources.
            std::vector<int> sources;
            for (std::size_t i = 0; i < net_.nodes.size(); ++i)
                if (at(int(i)).stage == s && node(int(i)).kind != NodeKind::Output) sources.push_back(int(i));
            std::stable_sort(sources.begin(), sources.end(),
                             [&](int a, int b) { return node(a).row < node(b).row; });
            struct Slot {
                float z;
                std::vector<std::pair<float, float>> ranges;
            };
            std::vector<Slot> slots;
            for (int src : sources) {
                std::vector<int> rs = routesOf(src);
                at(src).routes = rs;
                // Copies take their channels before the main route's, which must still run past them.
                std::vector<int> turnOrder(rs.begin() + 1, rs.end());
                turnOrder.push_back(rs[0]);
                float lastOwn = -std::numeric_limits<float>::max();
                for (int r : turnOrder) {
                    RoutePlan& rp = p_.routes[std::size_t(r)];
                    float xs = node(src).row, xt = targetX(node(rp.target), rp.lane);
                    channel.resize(p_.routes.size(), std::numeric_limits<float>::quiet_NaN());
                    bool crosses = std::fabs(xt - xs) > 1e-4f;
                    if (!crosses && !rp.copy) continue;
                    float lo = std::min(xs, xt), hi = std::max(xs, xt);
                    float minZ = std::max(at(src).source.z + kFirstChannel, lastOwn + kChannelPitch);
                    Slot* use = nullptr;
                    for (Slot& sl : slots) {
                        if (sl.z < minZ - 1e-4f) continue;
                        bool clash = false;
                        for (auto [a, b] : sl.ranges)
                            if (lo < b + kRangeGap && a < hi + kRangeGap) clash = true;
                        if (!clash) {
                            use = &sl;
                            break;
                        }
                    }
                    if (!use) {
                        float z = slots.empty() ? minZ : std::max(minZ, slots.back().z + kChannelPitch);
                        slots.push_back({z, {}});
                        use = &slots.back();
                    }
                    use->ranges.push_back({lo, hi});
                    channel[std::size_t(r)] = use->z;
                    lastOwn = use->z;
                }
            }
            float next = zEnd_[std::size_t(s)] + kMinGap;
            for (const Slot& sl : slots) next = std::max(next, sl.z + kLeadIn);
            zStart_[std::size_t(s) + 1] = next;
        }
        for (int o : p_.outputs) placeNode(o, zStart_[std::size_t(lastStage_)]);
        zEnd_[std::size_t(lastStage_)] = zStart_[std::size_t(lastStage_)] + kOutputStage;
        channel.resize(p_.routes.size(), std::numeric_limits<float>::quiet_NaN());

        for (std::size_t r = 0; r < p_.routes.size(); ++r) routePoints(p_.routes[r], channel[r]);
    }

    void placeNode(int i, float zS) {
        const Node& n = node(i);
        NodePlan& np = at(i);
        const float x = n.row;
        switch (n.kind) {
            case NodeKind::Input:
                np.origin = np.source = {x, 0, n.z.value_or(0)};
                break;
            case NodeKind::Wired:
                np.origin = {x, 0, zS + kGateOrigin};
                np.lanes[0] = {{x - 1.5f, 0, zS}, {x - 1.5f, 0, zS + 4}};
                np.lanes[1] = {{x + 1.5f, 0, zS}, {x + 1.5f, 0, zS + 4}};
                np.source = {x, 0, zS + kStageOut};
                break;
            case NodeKind::Not:
                np.origin = {x, 0, zS + kNotCentre};
                np.end = {x, 0, zS};
                np.source = {x, 0, zS + kStageOut};
                break;
            case NodeKind::Relay:
                np.origin = np.end = {x, 0, zS + kReadAt};
                np.source = {x, 0, zS + kStageOut};
                break;
            case NodeKind::Output:
                np.origin = np.end = {x, 0, zS + kReadAt};
                break;
        }
    }

    Vec3 targetPoint(const RoutePlan& r) {
        const NodePlan& t = at(r.target);
        if (node(r.target).kind == NodeKind::Wired) return t.lanes[r.lane].to;
        return t.end;
    }

    void routePoints(RoutePlan& r, float zc) {
        const Vec3 s = at(r.source).source, t = targetPoint(r);
        if (std::isnan(zc)) {
            r.points = tidy({s, {s.x, 0, t.z}, t});
        } else if (r.copy) {
            r.points = tidy({{s.x, 0, zc}, {t.x, 0, zc}, t});
        } else {
            r.points = tidy({s, {s.x, 0, zc}, {t.x, 0, zc}, t});
        }
        if (r.points.size() > 4) problem(r.name + ": more than two turn points");
        if (r.points.size() < 2) problem(r.name + ": has no length");
        // A track runs forward: every leg along z goes towards the target.
        for (std::size_t k = 1; k < r.points.size(); ++k)
            if (r.points[k].z < r.points[k - 1].z - 1e-4f)
                problem(r.name + ": runs backwards from " + fmt(r.points[k - 1]) + " to " + fmt(r.points[k]));
    }

    // Controller order: input A's main route, input B's main route, then the others as planned.
    void order() {
        std::vector<int> first;
        for (int i : p_.inputs)
            if (!at(i).routes.empty()) first.push_back(at(i).routes[0]);
        std::vector<int> perm = first;
        for (std::size_t r = 0; r < p_.routes.size(); ++r)
            if (std::find(first.begin(), first.end(), int(r)) == first.end()) perm.push_back(int(r));
        std::vector<int> newIndex(p_.routes.size());
        for (std::size_t k = 0; k < perm.size(); ++k) newIndex[std::size_t(perm[k])] = int(k);
        std::vector<RoutePlan> routes;
        for (int r : perm) routes.push_back(std::move(p_.routes[std::size_t(r)]));
        for (RoutePlan& r : routes)
            if (r.mainRoute >= 0) r.mainRoute = newIndex[std::size_t(r.mainRoute)];
        for (NodePlan& n : p_.nodes)
            for (int& r : n.routes) r = newIndex[std::size_t(r)];
        p_.routes = std::move(routes);
    }

    // ---- timing (seconds at speed 1)
    double travel(const RoutePlan& r, float distance) const {
        return r.start + std::max(0.0f, distance) / (kSpeed * r.turbo);
    }

    void launch(int src, double ready) {
        at(src).ready = ready;
        const auto& rs = at(src).routes;
        if (rs.empty()) return;
        RoutePlan& mainR = p_.routes[std::size_t(rs[0])];
        mainR.start = ready;
        mainR.end = travel(mainR, pathLength(mainR.points));
        for (std::size_t k = 1; k < rs.size(); ++k) {
            RoutePlan& c = p_.routes[std::size_t(rs[k])];
            c.start = travel(mainR, arcTo(mainR.points, c.points.front()) - (kEntry + kBall));
            c.end = travel(c, pathLength(c.points));
        }
    }

    const RoutePlan& feeding(int n, int lane) const {
        for (const RoutePlan& r : p_.routes)
            if (r.target == n && r.lane == lane) return r;
        return p_.routes.front();  // unreachable for a checked netlist
    }

    double arrival(int n) const {
        const Node& nd = node(n);
        switch (nd.kind) {
            case NodeKind::Wired: {
                double fire = 0;
                for (int lane = 0; lane < 2; ++lane) {
                    const RoutePlan& r = feeding(n, lane);
                    Vec3 wire = p_.nodes[std::size_t(n)].lanes[lane].from + Vec3(0, 0, kSecondWire);
                    fire = std::max(fire, travel(r, arcTo(r.points, wire) - (kEntry + kBall)));
                }
                return fire;
            }
            case NodeKind::Not: {
                const RoutePlan& r = feeding(n, 0);
                double in = travel(r, pathLength(r.points) - (kEntry + kBall));
                float inside =
                    kNotInRun + kNotRise + (kStageOut - kNotCentre - kNotOutStart) - (kEntry + kBall);
                return in + inside / kSpeed;
            }
            case NodeKind::Relay: {
                const RoutePlan& r = feeding(n, 0);
                return travel(r, pathLength(r.points) - (kReader + kBall));
            }
            case NodeKind::Output: {
                const RoutePlan& r = feeding(n, 0);
                return travel(r, pathLength(r.points) - (kSlot + kBall));
            }
            case NodeKind::Input:
                break;
        }
        return 0;
    }

    void timing() {
        for (std::size_t k = 0; k < p_.inputs.size(); ++k) {
            double ready = 0;
            if (k == 1 && net_.departure == Departure::BAfterA && !p_.routes.empty())
                ready = p_.routes[0].end;
            launch(p_.inputs[k], ready);
        }
        for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
            if (node(int(i)).kind == NodeKind::Input) continue;
            double t = arrival(int(i));
            if (node(int(i)).kind == NodeKind::Output)
                at(int(i)).ready = t;
            else
                launch(int(i), t);
        }
        // Outputs in slot order: a late one's last track is slowed down.
        for (std::size_t k = 1; k < p_.outputs.size(); ++k) {
            int o = p_.outputs[k];
            double want = at(p_.outputs[k - 1]).ready + kOrderMargin;
            if (at(o).ready >= want) continue;
            RoutePlan* r = nullptr;
            for (RoutePlan& rp : p_.routes)
                if (rp.target == o) r = &rp;
            float reach = pathLength(r->points) - (kSlot + kBall);
            float turbo = float(reach / (kSpeed * (want - r->start)));
            if (turbo < kMinTurbo) {
                problem(node(o).name + ": cannot arrive after " + node(p_.outputs[k - 1]).name +
                        " even at the slowest speed");
                turbo = kMinTurbo;
            }
            r->turbo = std::min(1.0f, turbo);
            r->end = travel(*r, pathLength(r->points));
            at(o).ready = arrival(o);
        }
    }

    // ---- checks
    struct Volume {
        Vec3 centre;
        float radius;
        int route = -1;  // the route whose entry it is
        int node = -1;   // the NOT, slot or reading head it belongs to
        const char* what;
    };

    void check() {
        std::vector<Volume> volumes;
        for (std::size_t r = 0; r < p_.routes.size(); ++r)
            volumes.push_back({p_.routes[r].points.front(), kEntry, int(r), -1, "the entry of"});
        for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
            switch (node(int(i)).kind) {
                case NodeKind::Not:
                    volumes.push_back({at(int(i)).end, kEntry, -1, int(i), "the entry of"});
                    break;
                case NodeKind::Output:
                    volumes.push_back({at(int(i)).end, kSlot, -1, int(i), "the slot"});
                    break;
                case NodeKind::Relay:
                    volumes.push_back({at(int(i)).end, kReader, -1, int(i), "the reader"});
                    break;
                default:
                    break;
            }
        }
        auto nameOf = [&](const Volume& v) {
            return v.route >= 0 ? p_.routes[std::size_t(v.route)].name : node(v.node).name;
        };

        // Paths: the routes, and the runs inside each NOT box.
        struct Path {
            std::string name;
            std::vector<Vec3> points;
            int route = -1, node = -1;
        };
        std::vector<Path> paths;
        for (std::size_t r = 0; r < p_.routes.size(); ++r)
            paths.push_back({p_.routes[r].name, p_.routes[r].points, int(r), -1});
        for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
            if (node(int(i)).kind != NodeKind::Not) continue;
            const NodePlan& n = at(int(i));
            Vec3 c = n.origin;
            paths.push_back({node(int(i)).name, {n.end, c + Vec3(0, 0, -0.8f)}, -1, int(i)});
            paths.push_back({node(int(i)).name,
                             {c + Vec3(0, -1.2f, kNotOutStart), c + Vec3(0, 0, kNotOutStart)},
                             -1,
                             int(i)});
            paths.push_back({node(int(i)).name, {c + Vec3(0, 0, kNotOutStart), n.source}, -1, int(i)});
        }

        for (const Path& p : paths) {
            const RoutePlan* r = p.route >= 0 ? &p_.routes[std::size_t(p.route)] : nullptr;
            for (const Volume& v : volumes) {
                if (r) {
                    if (v.route == p.route) continue;
                    if (v.route >= 0 && p_.routes[std::size_t(v.route)].mainRoute == p.route) continue;
                    if (v.node >= 0 && v.node == r->target) continue;
                } else {
                    if (v.node == p.node) continue;
                    // The NOT's output ball ends where the next track takes it.
                    if (v.route >= 0 && p_.routes[std::size_t(v.route)].source == p.node) continue;
                }
                float d = pointToPath(v.centre, p.points);
                if (d < v.radius + kBall + kClearance)
                    problem(p.name + " passes " + v.what + " " + nameOf(v) + " at " + fmt(v.centre));
            }
            for (std::size_t g = 0; g < net_.nodes.size(); ++g) {
                if (node(int(g)).kind != NodeKind::Wired) continue;
                for (int lane = 0; lane < 2; ++lane) {
                    if (r && r->target == int(g) && r->lane == lane) continue;
                    const prefabs::Lane& l = at(int(g)).lanes[lane];
                    if (pathToSegment(p.points, l.from, l.to) < kLaneClear)
                        problem(p.name + " runs too near lane " + (lane == 0 ? "A" : "B") + " of " +
                                node(int(g)).name);
                }
            }
        }

        // A gate's output ball is made at its source: inside its own track's entry and nothing else.
        for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
            if (node(int(i)).kind != NodeKind::Wired) continue;
            for (const Volume& v : volumes) {
                if (v.route >= 0 && p_.routes[std::size_t(v.route)].source == int(i)) continue;
                if (glm::length(v.centre - at(int(i)).source) < v.radius + kBall + kClearance)
                    problem(node(int(i)).name + ": its output ball is made inside " + v.what + " " +
                            nameOf(v));
            }
        }

        for (const RoutePlan& r : p_.routes) {
            if (r.copy && r.points.size() >= 2) {
                const RoutePlan& m = p_.routes[std::size_t(r.mainRoute)];
                Vec3 dir = glm::normalize(r.points[1] - r.points[0]);
                // A copy that leaves along its main track would ride on it.
                Vec3 probe = r.points[0] + dir * 0.5f;
                if (pointToPath(probe, m.points) < 1e-3f) problem(r.name + ": leaves along its main track");
            }
        }

        if (net_.departure == Departure::BAfterA && p_.inputs.size() == 2 && !p_.routes.empty()) {
            NodeKind k = node(p_.routes[0].target).kind;
            if (k != NodeKind::Wired && k != NodeKind::Output && k != NodeKind::Relay)
                problem(p_.routes[0].name +
                        ": B leaves when this track arrives, so it must end in a gate or a slot");
        }
    }

    void bounds() {
        bool first = true;
        auto add = [&](Vec3 v) {
            if (first) {
                p_.min = p_.max = v;
                first = false;
            }
            p_.min = glm::min(p_.min, v);
            p_.max = glm::max(p_.max, v);
        };
        for (const RoutePlan& r : p_.routes)
            for (const Vec3& v : r.points) add(v);
        for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
            const NodePlan& n = at(int(i));
            switch (node(int(i)).kind) {
                case NodeKind::Input:
                    add(n.origin - Vec3(0, 0, 1.6f));
                    break;
                case NodeKind::Wired:
                    add(n.origin + Vec3(-4.4f, 0, -1.8f));
                    add(n.origin + Vec3(3.4f, 0, 4.2f));
                    break;
                case NodeKind::Not:
                    add(n.origin + Vec3(-2.4f, -1.2f, -2.5f));
                    add(n.origin + Vec3(1.2f, 0, 2.2f));
                    break;
                case NodeKind::Relay:
                case NodeKind::Output:
                    add(n.end - Vec3(kSlot + 1.4f, 0, kSlot));
                    add(n.end + Vec3(kSlot, 0, kSlot));
                    break;
            }
            add(n.source);
        }
    }
};

}  // namespace

Plan plan(const Netlist& net) {
    return Planner(net).run();
}

// ---------------------------------------------------------------- build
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

}  // namespace

Machine build(eng::GameObject& parent, const Netlist& net) {
    Machine m;
    m.plan = plan(net);
    const Plan& p = m.plan;
    for (const std::string& what : p.problems) eng::Log::error("Machine layout: " + what);
    if (p.nodes.size() != net.nodes.size()) return m;  // the netlist itself is broken

    // Tracks first, in controller order: a controller finds its tracks in hierarchy order.
    for (std::size_t r = 0; r < p.routes.size(); ++r) {
        const RoutePlan& rp = p.routes[r];
        if (rp.points.size() < 2) continue;
        prefabs::TrackSpec t;
        t.name = rp.name;
        t.in = rp.points.front();
        t.out = rp.points.back();
        t.turns.assign(rp.points.begin() + 1, rp.points.end() - 1);
        t.turboSpeed = rp.turbo;
        t.setCopyBall = rp.copy;
        // The controller opens the input tracks; every other track moves its ball at once.
        bool inputMain = !rp.copy && net.nodes[std::size_t(rp.source)].kind == NodeKind::Input;
        t.moveNow = !inputMain;
        m.tracks.push_back(&prefabs::makeTrack(parent, t));
    }
    for (int i : p.inputs) {
        const auto& rs = p.nodes[std::size_t(i)].routes;
        if (rs.empty() || std::size_t(rs[0]) >= m.tracks.size()) continue;
        m.inputPoints.push_back(m.tracks[std::size_t(rs[0])]->inPoint.get());
    }

    for (std::size_t i = 0; i < net.nodes.size(); ++i) {
        const Node& n = net.nodes[i];
        const NodePlan& np = p.nodes[i];
        if (n.kind != NodeKind::Not) continue;
        prefabs::NotTrackSpec t;
        t.name = n.name;
        t.origin = np.origin;
        t.out = np.source;
        t.moveNow = true;
        prefabs::NotTrack nt = prefabs::makeNotTrack(parent, t);
        if (glm::length(nt.in - np.end) > 1e-3f)
            eng::Log::error("Machine layout: " + n.name + " takes its ball at " + fmt(nt.in) + ", not at " +
                            fmt(np.end));
        floatingCaption(parent, n.name + "Caption", np.origin + Vec3(-1.9f, 0.4f, 0), n.label);
        m.tracks.push_back(nt.track);
        m.nots.push_back(nt);
    }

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
                floatingCaption(parent, n.name + "Caption", np.origin + Vec3(0, 0.4f, -1.6f), n.label);
                break;
            default:
                break;
        }
    }
    for (int o : p.outputs) {
        const Node& n = net.nodes[std::size_t(o)];
        const NodePlan& np = p.nodes[std::size_t(o)];
        m.slots.push_back(&prefabs::makeResultSlot(parent, {.name = n.name, .at = np.end}));
        floatingCaption(parent, n.name + "Caption", np.end + Vec3(-(kSlot + 0.9f), 0.4f, 0), n.label);
    }
    return m;
}

}  // namespace rb::layout
