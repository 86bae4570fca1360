// Sections: description · geometry helpers · plan (stages, channels, routes, timing, checks) · build.
#include "layout/Layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "sim/PlusTrakes.h"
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
// Column machines.
constexpr float kNotBoxEnd = 4.7f;  // from a NOT's entry to the end of its box
constexpr float kPartClear = 0.3f;  // kept between two parts' bases
constexpr float kGateHalfWidth = 3.3f, kGateBaseBack = 1.8f, kGateBaseFront = 4.2f;  // around the origin
constexpr float kNotHalfWidth = 1.2f, kNotHalfLength = 2.2f;                         // around the centre
// A ball runs up to two steps past an exit: at speed 4 and 60 frames a second, per unit of turbo.
constexpr float kOverrun = 2.0f * kSpeed * 4.0f / 60.0f;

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
    // The order of a and b fixes the lanes: a feeds lane 0, b lane 1.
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

// Returns no Signal, so an output ends its chain and later nodes have nothing to wire to.
void Netlist::output(std::string name, Signal s, float row, std::string label) {
    nodes.push_back({NodeKind::Output, std::move(name), Logic::AND, {s.node}, row, {}, std::move(label)});
}

Signal Netlist::carryIn(std::string name, float row, std::string label) {
    // Built as a local first, so that carry is set before the node is moved into the list.
    Node n{NodeKind::Input, std::move(name), Logic::AND, {}, row, {}, std::move(label)};
    n.carry = true;
    nodes.push_back(std::move(n));
    return {int(nodes.size()) - 1};
}

void Netlist::parkSum(std::string name, Signal s, float row, float ahead, std::string label) {
    Node n{NodeKind::Park, std::move(name), Logic::AND, {s.node}, row, {}, std::move(label)};
    n.ahead = ahead;
    nodes.push_back(std::move(n));
}

void Netlist::parkCarry(std::string name, Signal s, Signal carryInput, std::string label) {
    Node n{NodeKind::Park, std::move(name), Logic::AND, {s.node}, 0, {}, std::move(label)};
    // The link to the carry input's node picks the rack; the row of 0 above is only a filler.
    n.rackOf = carryInput.node;
    nodes.push_back(std::move(n));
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
        if (cols_) {
            sequencerStages();
            columnTurbo();
        } else {
            timing();
        }
        check();
        if (cols_) checkFootprints();
        bounds();
        return std::move(p_);
    }

private:
    const Netlist& net_;
    Plan p_;
    std::vector<std::vector<Consumer>> consumers_;
    std::vector<float> zStart_, zEnd_;
    int lastStage_ = 0;
    // Column machines.
    bool cols_ = false;
    int carry_ = -1;      // the carry input
    int sumPark_ = -1;    // the sum's result track node
    int carryPark_ = -1;  // the carry's
    int busGap_ = -1;     // the gap the carry input's bus lies in
    float busZ_ = 0;

    void problem(std::string what) { p_.problems.push_back(std::move(what)); }
    const Node& node(int i) const { return net_.nodes[std::size_t(i)]; }
    NodePlan& at(int i) { return p_.nodes[std::size_t(i)]; }

    bool checkNetlist() {
        const auto& nodes = net_.nodes;
        cols_ = net_.columns > 0;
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
                if (nodes[std::size_t(s)].kind == NodeKind::Output ||
                    nodes[std::size_t(s)].kind == NodeKind::Park) {
                    problem(n.name + ": an output feeds nothing");
                    continue;
                }
                consumers_[std::size_t(s)].push_back({int(i), int(k)});
            }
            if (n.kind == NodeKind::Input) p_.inputs.push_back(int(i));
            if (n.kind == NodeKind::Output || n.kind == NodeKind::Park) p_.outputs.push_back(int(i));
        }
        if (cols_) {
            checkColumnNetlist();
        } else {
            if (p_.inputs.empty() || p_.inputs.size() > 2) problem("a machine has one or two inputs");
            for (const Node& n : nodes)
                if (n.kind == NodeKind::Park || n.carry)
                    problem(n.name + ": parked outputs and a carry input belong to a column machine");
        }
        if (p_.outputs.empty()) problem("a machine has at least one output");
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].kind != NodeKind::Output && nodes[i].kind != NodeKind::Park && consumers_[i].empty())
                problem(nodes[i].name + ": its ball goes nowhere");
        return p_.problems.empty();
    }

    // The shape a column machine needs: parked outputs, NOTs between a gate and a gate, a carry loop.
    void checkColumnNetlist() {
        const auto& nodes = net_.nodes;
        int regular = 0, carries = 0, sums = 0, carryOuts = 0;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const Node& n = nodes[i];
            auto soleWired = [&](int s) {
                return s >= 0 && std::size_t(s) < i && nodes[std::size_t(s)].kind == NodeKind::Wired &&
                       consumers_[std::size_t(s)].size() == 1;
            };
            switch (n.kind) {
                case NodeKind::Input:
                    if (n.carry) {
                        ++carries;
                        carry_ = int(i);
                    } else {
                        ++regular;
                    }
                    break;
                case NodeKind::Relay:
                case NodeKind::Output:
                    problem(n.name + ": a column machine parks its outputs (parkSum, parkCarry)");
                    break;
                case NodeKind::Not:
                    if (n.in.size() == 1 && !soleWired(n.in[0]))
                        problem(n.name +
                                ": a NOT of a column machine takes the ball of a gate that feeds "
                                "nothing else");
                    break;
                case NodeKind::Park:
                    if (n.in.size() == 1 && !soleWired(n.in[0]))
                        problem(n.name + ": a result track takes the ball of a gate that feeds nothing else");
                    if (n.rackOf >= 0) {
                        ++carryOuts;
                        carryPark_ = int(i);
                    } else {
                        ++sums;
                        sumPark_ = int(i);
                    }
                    break;
                case NodeKind::Wired:
                    break;
            }
        }
        if (regular < 1 || regular > 2 || carries != 1)
            problem("a column machine has one or two inputs and a carry input");
        if (sums != 1 || carryOuts != 1) problem("a column machine parks one sum and one carry");
        if (carryPark_ >= 0) {
            int r = nodes[std::size_t(carryPark_)].rackOf;
            if (r < 0 || std::size_t(r) >= nodes.size() || !nodes[std::size_t(r)].carry)
                problem(nodes[std::size_t(carryPark_)].name + ": parks its carry in a carry input's rack");
        }
        // A NOT's output rolls straight into the lane of one gate.
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].kind != NodeKind::Not) continue;
            const auto& cs = consumers_[i];
            if (cs.size() != 1 || nodes[std::size_t(cs[0].node)].kind != NodeKind::Wired)
                problem(nodes[i].name + ": a NOT of a column machine feeds one gate");
        }
        if (carry_ >= 0) {
            for (const Consumer& c : consumers_[std::size_t(carry_)])
                if (nodes[std::size_t(c.node)].kind != NodeKind::Wired)
                    problem(nodes[std::size_t(carry_)].name + ": the carry input feeds gates only");
        }
    }

    bool directNot(int i) const { return cols_ && node(i).kind == NodeKind::Not; }
    // A gate whose ball goes straight into a NOT or a result track: no track of its own.
    bool feedsDirect(int i) const {
        if (!cols_ || node(i).kind != NodeKind::Wired) return false;
        const auto& cs = consumers_[std::size_t(i)];
        if (cs.size() != 1) return false;
        NodeKind k = node(cs[0].node).kind;
        return k == NodeKind::Not || k == NodeKind::Park;
    }
    // A source whose routes leave it along z and cross over at a channel of its gap.
    bool channelled(int i) const {
        const Node& n = node(i);
        if (n.kind == NodeKind::Output || n.kind == NodeKind::Park) return false;
        if (i == carry_ || directNot(i) || feedsDirect(i)) return false;
        return true;
    }

    void stages() {
        p_.nodes.assign(net_.nodes.size(), {});
        int deepest = 0;
        for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
            const Node& n = net_.nodes[i];
            if (n.kind == NodeKind::Input || n.kind == NodeKind::Output) continue;
            int s = 0;
            for (int src : n.in) s = std::max(s, p_.nodes[std::size_t(src)].stage);
            // A column machine's NOT and result tracks stand in the gap after their gate.
            const bool inGap = directNot(int(i)) || n.kind == NodeKind::Park;
            p_.nodes[i].stage = inGap ? s : s + 1;
            deepest = std::max(deepest, p_.nodes[i].stage);
        }
        lastStage_ = deepest + 1;
        for (int o : p_.outputs)
            if (node(o).kind == NodeKind::Output) at(o).stage = lastStage_;
        if (carry_ >= 0) {
            int first = -1;
            for (const Consumer& c : consumers_[std::size_t(carry_)]) {
                int st = at(c.node).stage;
                if (first >= 0 && st != first)
                    problem(node(carry_).name + ": the carry input's parts stand in one stage");
                first = std::max(first, st);
            }
            busGap_ = first - 1;
        }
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
        out.push_back(addRoute(src, mainC, false));
        for (const Consumer& c : cs) out.push_back(addRoute(src, c, true));
        for (std::size_t k = 1; k < out.size(); ++k) p_.routes[std::size_t(out[k])].mainRoute = out[0];
        return out;
    }

    int addRoute(int src, const Consumer& c, bool copy) {
        RoutePlan r;
        r.source = src;
        r.target = c.node;
        r.lane = c.lane;
        r.copy = copy;
        const Node& s = node(src);
        const Node& t = node(c.node);
        std::string to = t.name + (t.kind == NodeKind::Wired ? (c.lane == 0 ? "A" : "B") : "");
        if (copy)
            r.name = "Copy" + s.name + "To" + to;
        else if (t.kind == NodeKind::Park)
            r.name = "Trake" + t.name;  // a result track is named after what it parks
        else if (s.kind == NodeKind::Input)
            r.name = "Trake" + s.name;
        else
            r.name = "Trake" + s.name + "To" + to;
        r.column = cols_ && !copy && s.kind == NodeKind::Input;
        p_.routes.push_back(std::move(r));
        return int(p_.routes.size()) - 1;
    }

    // The carry input's routes along its bus: the main one to the farthest part, a copy dropped off
    // straight into each nearer part's lane.
    std::vector<int> busRoutesOf(int src) {
        std::vector<Consumer> cs = consumers_[std::size_t(src)];
        const float xs = node(src).row;
        auto dx = [&](const Consumer& c) { return targetX(node(c.node), c.lane) - xs; };
        std::stable_sort(cs.begin(), cs.end(), [&](const Consumer& a, const Consumer& b) {
            return std::fabs(dx(a)) > std::fabs(dx(b));
        });
        for (const Consumer& c : cs)
            if (dx(c) * dx(cs.front()) <= 0)
                problem(node(src).name +
                        ": its parts lie on both sides of its row (or in it); a bus runs one way");
        std::vector<int> out;
        out.push_back(addRoute(src, cs.front(), false));
        for (std::size_t k = 1; k < cs.size(); ++k) out.push_back(addRoute(src, cs[k], true));
        for (std::size_t k = 1; k < out.size(); ++k) p_.routes[std::size_t(out[k])].mainRoute = out[0];
        return out;
    }

    // A column machine's NOT: its gate's ball is made in its entry.
    void placeDirectNot(int i) {
        NodePlan& np = at(i);
        const NodePlan& g = at(node(i).in[0]);
        np.end = g.source;
        np.origin = g.source + Vec3(0, 0, kNotCentre);
        np.source = np.origin + Vec3(0, 0, kNotOutStart);  // until its lane is known
        if (std::fabs(node(i).row - g.source.x) > 1e-3f)
            problem(node(i).name + ": stands in the row of the gate that feeds it (" + fmt(g.source) + ")");
    }

    // Racks, result tracks, the carry input's bus, the NOTs' outputs and the final-carry track.
    void placeColumns(std::vector<float>& channel) {
        const float p = net_.rackPitch;
        const int n = net_.columns;
        for (std::size_t r = 0; r < p_.routes.size(); ++r) {
            const RoutePlan& rp = p_.routes[r];
            if (rp.source == carry_ || node(rp.target).kind == NodeKind::Park) continue;
            routePoints(p_.routes[r], channel[r]);
        }
        // Inputs: a rack behind the first point.
        for (int i : p_.inputs) {
            if (i == carry_) continue;
            NodePlan& np = at(i);
            np.rack.clear();
            for (int k = 0; k < n; ++k) np.rack.push_back(np.source - Vec3(0, 0, p * float(k)));
        }
        // NOTs roll their output into their part's lane.
        for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
            if (!directNot(int(i)) || consumers_[i].size() != 1) continue;
            const Consumer& c = consumers_[i][0];
            NodePlan& np = at(int(i));
            const prefabs::Lane& lane = at(c.node).lanes[c.lane];
            np.source = lane.to;
            if (std::fabs(lane.to.x - np.end.x) > 1e-3f)
                problem(node(int(i)).name + ": rolls its output along x = " + fmt(np.end) + ", lane " +
                        (c.lane == 0 ? "A" : "B") + " of " + node(c.node).name + " lies at " + fmt(lane.to));
            if (np.origin.z + kNotOutStart > lane.from.z + 1e-3f)
                problem(node(int(i)).name + ": its box reaches into " + node(c.node).name);
        }
        // The sum: a rack of its own, ahead of its gate; the last place (leftmost) for the final carry.
        if (sumPark_ >= 0) {
            NodePlan& np = at(sumPark_);
            const Vec3 src = at(node(sumPark_).in[0]).source;
            np.rack.clear();
            for (int k = 0; k <= n; ++k)
                np.rack.push_back({node(sumPark_).row, 0, src.z + node(sumPark_).ahead + p * float(n - k)});
            np.origin = np.end = np.rack.back();
        }
        // The carry: parks in the carry input's rack, which lies beside its gate, column 0's carry level
        // with the gate's output, so that no carry runs back over the gate.
        if (carryPark_ >= 0 && carry_ >= 0) {
            NodePlan& cp = at(carryPark_);
            NodePlan& ci = at(carry_);
            const Vec3 src = at(node(carryPark_).in[0]).source;
            ci.rack.clear();
            for (int k = 0; k <= n; ++k) ci.rack.push_back({node(carry_).row, 0, src.z + p * float(k - 1)});
            cp.rack.assign(ci.rack.begin() + 1, ci.rack.end());
            cp.origin = cp.end = ci.rack.back();
            ci.origin = ci.rack.front();
        }
        for (RoutePlan& rp : p_.routes) {
            if (node(rp.target).kind != NodeKind::Park) continue;
            const NodePlan& park = at(rp.target);
            rp.exits.assign(park.rack.begin(), park.rack.begin() + std::min<std::ptrdiff_t>(
                                                                       n, std::ptrdiff_t(park.rack.size())));
            rp.points = {at(rp.source).source, rp.exits.empty() ? at(rp.source).source : rp.exits.front()};
        }
        // The carry input's bus.
        if (carry_ >= 0) {
            NodePlan& ci = at(carry_);
            ci.source = {node(carry_).row, 0, busZ_};
            for (int r : ci.routes) {
                RoutePlan& rp = p_.routes[std::size_t(r)];
                const Vec3 t = targetPoint(rp);
                rp.points =
                    rp.copy ? std::vector<Vec3>{{t.x, 0, busZ_}, t} : tidy({ci.source, {t.x, 0, busZ_}, t});
                if (rp.points.size() > 3) problem(rp.name + ": more than one turn after its bus");
            }
            if (!ci.rack.empty() && ci.rack.front().z < busZ_ + 1e-3f)
                problem(node(carry_).name + ": its rack lies behind its bus at " + fmt(ci.source));
        }
        // The final-carry track: from the carry rack's last place along its row, then across to the sum's.
        if (carry_ >= 0 && sumPark_ >= 0 && !at(carry_).rack.empty()) {
            const Vec3 a = at(carry_).rack.back(), b = at(sumPark_).rack.back();
            p_.finalCarry = tidy({a, {a.x, 0, b.z}, b});
            if (b.z < a.z - 1e-3f)
                problem("the final-carry track runs backwards: put the sum's rack further ahead");
        }
    }

    // Stage lines, channels and every point of the machine.
    void place() {
        zStart_.assign(std::size_t(lastStage_) + 1, 0);
        zEnd_.assign(std::size_t(lastStage_) + 1, 0);
        float inputEnd = 0;
        for (int i : p_.inputs)
            if (i != carry_) inputEnd = std::max(inputEnd, node(i).z.value_or(0));
        zEnd_[0] = inputEnd;
        // Placed apart: outputs, a column machine's carry input, NOTs and result tracks (after their gate).
        auto placedApart = [&](int i) {
            NodeKind k = node(i).kind;
            return k == NodeKind::Output || k == NodeKind::Park || i == carry_ || directNot(i);
        };

        // Channel z of each route that crosses over; routes are made here, source by source.
        std::vector<float> channel;
        for (int s = 0; s < lastStage_; ++s) {
            // This stage's parts and their source points.
            for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
                if (at(int(i)).stage != s || placedApart(int(i))) continue;
                placeNode(int(i), zStart_[std::size_t(s)]);
            }
            float gapStart = -std::numeric_limits<float>::max();  // a column machine's NOT boxes end here
            for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
                if (at(int(i)).stage != s || !directNot(int(i))) continue;
                placeDirectNot(int(i));
                gapStart = std::max(gapStart, at(int(i)).end.z + kNotBoxEnd + kPartClear);
            }
            if (s > 0) {
                float e = zStart_[std::size_t(s)];
                for (std::size_t i = 0; i < net_.nodes.size(); ++i)
                    if (at(int(i)).stage == s && !placedApart(int(i))) e = std::max(e, at(int(i)).source.z);
                zEnd_[std::size_t(s)] = e;
            }
            // A column machine's result tracks: straight from their gate (their points come with the racks).
            for (std::size_t i = 0; i < net_.nodes.size(); ++i)
                if (at(int(i)).stage == s && feedsDirect(int(i)) &&
                    node(consumers_[i][0].node).kind == NodeKind::Park)
                    at(int(i)).routes = {addRoute(int(i), consumers_[i][0], false)};
            // The gap after stage s: the routes of its sources take channels, in row order of the sources.
            std::vector<int> sources;
            for (std::size_t i = 0; i < net_.nodes.size(); ++i)
                if (at(int(i)).stage == s && channelled(int(i))) sources.push_back(int(i));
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
            next = std::max(next, gapStart);
            // The carry input's bus: the last crossing of its gap, clear of the gap's NOT boxes.
            if (s == busGap_) {
                busZ_ = zEnd_[std::size_t(s)] + kFirstChannel;
                if (!slots.empty()) busZ_ = std::max(busZ_, slots.back().z + kChannelPitch);
                busZ_ = std::max(busZ_, gapStart);
                at(carry_).routes = busRoutesOf(carry_);
                next = std::max(next, busZ_ + kLeadIn);
            }
            zStart_[std::size_t(s) + 1] = next;
        }
        for (int o : p_.outputs)
            if (node(o).kind == NodeKind::Output) placeNode(o, zStart_[std::size_t(lastStage_)]);
        zEnd_[std::size_t(lastStage_)] = zStart_[std::size_t(lastStage_)] + kOutputStage;
        channel.resize(p_.routes.size(), std::numeric_limits<float>::quiet_NaN());
        if (cols_) {
            placeColumns(channel);
            return;
        }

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
            case NodeKind::Park:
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
            case NodeKind::Park:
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
        if (cols_) {
            checkColumnContacts();
            return;
        }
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

    // ---- column machines: stages, speeds and contacts
    // The stage of the tracks that carry node n's ball (the NOT's own track for a NOT's gate).
    int outStage(int n, std::vector<int>& memo) {
        int& m = memo[std::size_t(n)];
        if (m >= 0) return m;
        m = 0;
        switch (node(n).kind) {
            case NodeKind::Input:
                m = 0;
                break;
            case NodeKind::Wired: {
                int latest = 0;
                for (int lane = 0; lane < 2; ++lane) latest = std::max(latest, feedStage(n, lane, memo));
                m = latest + 1;
                break;
            }
            case NodeKind::Not:
                m = outStage(node(n).in[0], memo);
                break;
            default:
                break;
        }
        return m;
    }
    // The stage of the track that feeds a lane of gate g: a route, or a NOT rolling into it.
    int feedStage(int g, int lane, std::vector<int>& memo) {
        for (const RoutePlan& r : p_.routes)
            if (r.target == g && r.lane == lane) return outStage(r.source, memo);
        for (std::size_t i = 0; i < net_.nodes.size(); ++i)
            if (directNot(int(i)) && !consumers_[i].empty() && consumers_[i][0].node == g &&
                consumers_[i][0].lane == lane)
                return outStage(int(i), memo);
        return 0;
    }

    // Machine::tracks order: the routes, then the NOTs in node order. Result tracks run by themselves
    // and stand in no stage.
    void sequencerStages() {
        std::vector<int> memo(net_.nodes.size(), -1);
        std::vector<std::pair<int, int>> staged;  // (stage, track)
        for (std::size_t r = 0; r < p_.routes.size(); ++r) {
            const RoutePlan& rp = p_.routes[r];
            if (node(rp.target).kind == NodeKind::Park) continue;
            staged.push_back({outStage(rp.source, memo), int(r)});
        }
        int t = int(p_.routes.size());
        for (std::size_t i = 0; i < net_.nodes.size(); ++i)
            if (node(int(i)).kind == NodeKind::Not) staged.push_back({outStage(int(i), memo), t++});
        int last = 0;
        for (auto [st, tr] : staged) last = std::max(last, st);
        p_.stages.assign(std::size_t(last) + 1, {});
        for (auto [st, tr] : staged) p_.stages[std::size_t(st)].push_back(tr);
        for (std::size_t k = 0; k < p_.stages.size(); ++k) {
            std::sort(p_.stages[k].begin(), p_.stages[k].end());
            if (p_.stages[k].empty())
                problem("stage " + std::to_string(k) + " of the step sequencer has no track");
        }
    }

    // The full path of a track as its ball runs it; an input track from the given place of its rack.
    std::vector<Vec3> runOf(const RoutePlan& r, std::size_t place) const {
        if (!r.column) return r.points;
        const auto& rack = p_.nodes[std::size_t(r.source)].rack;
        if (rack.empty()) return r.points;
        std::vector<Vec3> out{rack[std::min(place, rack.size() - 1)]};
        // An input's rack lies on its first leg; the carry input's rolls back to its bus.
        std::size_t from = r.source == carry_ ? 0 : 1;
        for (std::size_t k = from; k < r.points.size(); ++k) out.push_back(r.points[k]);
        return out;
    }

    // The tracks of a stage take about as long: a long one runs faster, up to kMaxTurbo.
    void columnTurbo() {
        for (const auto& stage : p_.stages) {
            std::vector<float> lengths;
            for (int t : stage)
                if (std::size_t(t) < p_.routes.size())
                    lengths.push_back(
                        pathLength(runOf(p_.routes[std::size_t(t)], std::size_t(net_.columns / 2))));
            if (lengths.empty()) continue;
            std::vector<float> sorted = lengths;
            std::sort(sorted.begin(), sorted.end());
            const float median = sorted[(sorted.size() - 1) / 2];
            std::size_t k = 0;
            for (int t : stage) {
                if (std::size_t(t) >= p_.routes.size()) continue;
                float turbo = median > 0 ? lengths[k] / median : 1.0f;
                p_.routes[std::size_t(t)].turbo = std::clamp(turbo, 1.0f, kMaxTurbo);
                ++k;
            }
        }
    }

    struct ColumnVolume {
        Vec3 centre;
        float radius;
        std::string name;  // "the entry of TrakeA", "slot 2 of Sum"
        int route = -1;    // a track's entry
        int node = -1;     // the NOT or result-track node it belongs to
        int rack = -1;     // the node whose rack holds it
        int place = -1;    // its place in that rack
    };
    struct ColumnPath {
        std::string name;
        std::vector<Vec3> points;  // with the overrun past the exit
        Vec3 exit;
        int route = -1, node = -1;
        int exitIndex = -1;  // a result track's leg to this column's exit
        bool finalCarry = false;
    };

    std::vector<ColumnVolume> columnVolumes() const {
        std::vector<ColumnVolume> vs;
        for (std::size_t r = 0; r < p_.routes.size(); ++r) {
            const RoutePlan& rp = p_.routes[r];
            if (rp.column) {
                const auto& rack = p_.nodes[std::size_t(rp.source)].rack;
                for (int k = 0; k < net_.columns && std::size_t(k) < rack.size(); ++k)
                    vs.push_back({rack[std::size_t(k)], kEntry,
                                  "the entry " + std::to_string(k) + " of " + rp.name, int(r), -1, rp.source,
                                  k});
            } else if (!rp.points.empty()) {
                vs.push_back({rp.points.front(), kEntry, "the entry of " + rp.name, int(r), -1, -1, -1});
            }
        }
        for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
            const Node& n = net_.nodes[i];
            const NodePlan& np = p_.nodes[i];
            if (n.kind == NodeKind::Not)
                vs.push_back({np.end, kEntry, "the entry of " + n.name, -1, int(i), -1, -1});
            if (n.kind != NodeKind::Park) continue;
            // The slots: the sum's on every place, the carry's on the places it parks at.
            int rackNode = n.rackOf >= 0 ? n.rackOf : int(i);
            int first = n.rackOf >= 0 ? 1 : 0;
            for (std::size_t k = 0; k < np.rack.size(); ++k)
                vs.push_back({np.rack[k], kParkSlot, "slot " + std::to_string(k) + " of " + n.name, -1,
                              int(i), rackNode, int(k) + first});
        }
        if (carry_ >= 0 && !at(carry_).rack.empty())
            vs.push_back({at(carry_).rack.back(), kEntry, "the entry of the final-carry track", -1, -1,
                          carry_, net_.columns});
        return vs;
    }
    const NodePlan& at(int i) const { return p_.nodes[std::size_t(i)]; }

    std::vector<ColumnPath> columnPaths() const {
        std::vector<ColumnPath> ps;
        auto withOverrun = [](std::vector<Vec3> pts, float turbo) {
            if (pts.size() >= 2) {
                Vec3 d = pts.back() - pts[pts.size() - 2];
                float l = glm::length(d);
                if (l > 1e-4f) pts.push_back(pts.back() + d / l * (kOverrun * turbo));
            }
            return pts;
        };
        for (std::size_t r = 0; r < p_.routes.size(); ++r) {
            const RoutePlan& rp = p_.routes[r];
            if (!rp.exits.empty()) {
                for (std::size_t k = 0; k < rp.exits.size(); ++k) {
                    std::vector<Vec3> leg{rp.points.front(), rp.exits[k]};
                    ps.push_back({rp.name + " (column " + std::to_string(k) + ")", withOverrun(leg, rp.turbo),
                                  rp.exits[k], int(r), -1, int(k), false});
                }
                continue;
            }
            std::vector<Vec3> run = runOf(rp, std::size_t(net_.columns - 1));
            if (run.empty()) continue;
            ps.push_back({rp.name, withOverrun(run, rp.turbo), run.back(), int(r), -1, -1, false});
        }
        for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
            if (node(int(i)).kind != NodeKind::Not) continue;
            const NodePlan& n = p_.nodes[i];
            Vec3 c = n.origin;
            ps.push_back({node(int(i)).name,
                          {n.end, c + Vec3(0, 0, -0.8f)},
                          c + Vec3(0, 0, -0.8f),
                          -1,
                          int(i),
                          -1,
                          false});
            ps.push_back({node(int(i)).name,
                          {c + Vec3(0, -1.2f, kNotOutStart), c + Vec3(0, 0, kNotOutStart)},
                          c + Vec3(0, 0, kNotOutStart),
                          -1,
                          int(i),
                          -1,
                          false});
            ps.push_back({node(int(i)).name, withOverrun({c + Vec3(0, 0, kNotOutStart), n.source}, 1.0f),
                          n.source, -1, int(i), -1, false});
        }
        if (p_.finalCarry.size() >= 2)
            ps.push_back({"the final-carry track", withOverrun(p_.finalCarry, kMaxTurbo),
                          p_.finalCarry.back(), -1, -1, -1, true});
        return ps;
    }

    // Whether a path may come near a volume: its own entries and rack, what it is meant to reach, and
    // the places of a rack that are empty (or closed, or disarmed) while it runs.
    bool exempt(const ColumnPath& p, const ColumnVolume& v) const {
        if (glm::length(v.centre - p.exit) < 1e-3f) return true;  // where it ends
        if (p.route >= 0) {
            const RoutePlan& r = p_.routes[std::size_t(p.route)];
            if (v.route == p.route) return true;
            if (v.route >= 0 && p_.routes[std::size_t(v.route)].mainRoute == p.route) return true;
            if (v.node >= 0 && v.node == r.target && node(v.node).kind != NodeKind::Park) return true;
            if (r.column && v.rack == r.source) return true;  // its own rack (the carry's holds its slots)
            if (p.exitIndex >= 0) {
                const Node& park = node(r.target);
                if (v.route >= 0 && p_.routes[std::size_t(v.route)].source == r.target) return true;
                // The carry parks while the carry rack's entries are closed and its other slots disarmed;
                // the sum passes only places it fills later.
                if (park.rackOf >= 0 && v.rack == park.rackOf) return true;
                if (park.rackOf < 0 && v.rack == r.target && v.place > p.exitIndex) return true;
            }
            // A gate's result track starts where its ball is made.
            if (v.route >= 0 && node(r.target).kind == NodeKind::Park && v.route == p.route) return true;
        } else if (p.node >= 0) {
            if (v.node == p.node) return true;
        } else if (p.finalCarry) {
            // It leaves from the carry rack's last place, where the last carry slot lies too.
            if (carry_ >= 0 && v.rack == carry_ && v.place == net_.columns) return true;
        }
        return false;
    }

    void checkColumnContacts() {
        const std::vector<ColumnVolume> volumes = columnVolumes();
        const std::vector<ColumnPath> paths = columnPaths();
        for (const ColumnPath& p : paths) {
            const RoutePlan* r = p.route >= 0 ? &p_.routes[std::size_t(p.route)] : nullptr;
            for (const ColumnVolume& v : volumes) {
                if (exempt(p, v)) continue;
                // The sum passes the places already filled, whose slots are disarmed: only the parked
                // balls (one unit across) must stay clear.
                const bool parked = p.exitIndex >= 0 && r && v.rack == r->target;
                const float clear = parked ? 1.0f + 0.1f : v.radius + kBall + kClearance;
                if (pointToPath(v.centre, p.points) < clear)
                    problem(p.name + " passes " + v.name + " at " + fmt(v.centre));
            }
            for (std::size_t g = 0; g < net_.nodes.size(); ++g) {
                if (node(int(g)).kind != NodeKind::Wired) continue;
                for (int lane = 0; lane < 2; ++lane) {
                    if (r && r->target == int(g) && r->lane == lane) continue;
                    if (p.node >= 0 && !consumers_[std::size_t(p.node)].empty() &&
                        consumers_[std::size_t(p.node)][0].node == int(g) &&
                        consumers_[std::size_t(p.node)][0].lane == lane)
                        continue;
                    const prefabs::Lane& l = at(int(g)).lanes[lane];
                    if (pathToSegment(p.points, l.from, l.to) < kLaneClear)
                        problem(p.name + " runs too near lane " + (lane == 0 ? "A" : "B") + " of " +
                                node(int(g)).name);
                }
            }
        }
        // A gate's output ball is made inside its own track's (or NOT's) entry and nothing else.
        for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
            if (node(int(i)).kind != NodeKind::Wired) continue;
            for (const ColumnVolume& v : volumes) {
                if (v.route >= 0 && p_.routes[std::size_t(v.route)].source == int(i)) continue;
                if (v.node >= 0 && node(v.node).kind == NodeKind::Not && node(v.node).in[0] == int(i))
                    continue;
                if (glm::length(v.centre - at(int(i)).source) < v.radius + kBall + kClearance)
                    problem(node(int(i)).name + ": its output ball is made inside " + v.name);
            }
        }
        // Balls waiting in the racks keep out of each other's volumes.
        for (int i : p_.inputs) {
            const auto& rack = at(i).rack;
            for (std::size_t k = 1; k < rack.size(); ++k)
                if (glm::length(rack[k] - rack[k - 1]) < kParkSlot + 2 * kBall + kClearance)
                    problem(node(i).name + ": the places of its rack are too close");
        }
    }

    // Seen from above, a ball runs over no other part's base: a gate's (but along its own lane) or a
    // NOT box (but its own).
    void checkFootprints() {
        struct Box {
            float x0, x1, z0, z1;
            std::string name;
            int node;
        };
        std::vector<Box> boxes;
        for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
            const NodePlan& np = p_.nodes[i];
            if (node(int(i)).kind == NodeKind::Wired)
                boxes.push_back({np.origin.x - kGateHalfWidth, np.origin.x + kGateHalfWidth,
                                 np.origin.z - kGateBaseBack, np.origin.z + kGateBaseFront, node(int(i)).name,
                                 int(i)});
            if (node(int(i)).kind == NodeKind::Not)
                boxes.push_back({np.origin.x - kNotHalfWidth, np.origin.x + kNotHalfWidth,
                                 np.origin.z - kNotHalfLength, np.origin.z + kNotHalfLength,
                                 node(int(i)).name, int(i)});
        }
        // Liang-Barsky in the xz plane, the box grown by a ball's radius.
        auto crosses = [](Vec3 a, Vec3 b, const Box& bx) {
            float t0 = 0, t1 = 1;
            const float dx = b.x - a.x, dz = b.z - a.z;
            const float pq[4][2] = {{-dx, a.x - (bx.x0 - kBall)},
                                    {dx, (bx.x1 + kBall) - a.x},
                                    {-dz, a.z - (bx.z0 - kBall)},
                                    {dz, (bx.z1 + kBall) - a.z}};
            for (auto [pp, q] : pq) {
                if (std::fabs(pp) < 1e-8f) {
                    if (q < 0) return false;
                    continue;
                }
                float t = q / pp;
                if (pp < 0)
                    t0 = std::max(t0, t);
                else
                    t1 = std::min(t1, t);
                if (t0 > t1) return false;
            }
            return true;
        };
        for (const ColumnPath& p : columnPaths()) {
            const RoutePlan* r = p.route >= 0 ? &p_.routes[std::size_t(p.route)] : nullptr;
            int feeds = r ? r->target : -1;
            if (p.node >= 0 && !consumers_[std::size_t(p.node)].empty())
                feeds = consumers_[std::size_t(p.node)][0].node;
            for (const Box& bx : boxes) {
                if (bx.node == p.node) continue;  // a NOT's own runs
                std::size_t legs = p.points.size() - 1;
                // A track that feeds a gate runs its last leg (and the overrun) along the gate's lane.
                if (bx.node == feeds && node(bx.node).kind == NodeKind::Wired)
                    legs = legs >= 2 ? legs - 2 : 0;
                for (std::size_t k = 0; k < legs; ++k)
                    if (crosses(p.points[k], p.points[k + 1], bx)) {
                        problem(p.name + " runs over " + bx.name);
                        break;
                    }
            }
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
                case NodeKind::Park:
                    break;
            }
            for (const Vec3& v : n.rack) {
                add(v - Vec3(kParkSlot + 0.5f, 0, kParkSlot + 0.5f));
                add(v + Vec3(kParkSlot + 0.5f, 0, kParkSlot + 0.5f));
            }
            if (node(int(i)).kind != NodeKind::Park) add(n.source);
        }
        for (const Vec3& v : p_.finalCarry) add(v);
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

}  // namespace

Machine build(eng::GameObject& parent, const Netlist& net) {
    Machine m;
    m.plan = plan(net);
    const Plan& p = m.plan;
    for (const std::string& what : p.problems) eng::Log::error("Machine layout: " + what);
    if (p.nodes.size() != net.nodes.size()) return m;  // the netlist itself is broken

    const bool cols = net.columns > 0;
    // Tracks first, in controller order: a controller finds its tracks in hierarchy order.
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
    if (cols) {
        if (p.finalCarry.size() >= 2) m.columns.finalCarry = &makeMoveToScore(parent, p.finalCarry);
        for (const auto& stage : p.stages) {
            m.columns.stages.emplace_back();
            for (int t : stage)
                if (std::size_t(t) < m.tracks.size())
                    m.columns.stages.back().push_back(m.tracks[std::size_t(t)]);
        }
    }
    return m;
}

}  // namespace rb::layout
