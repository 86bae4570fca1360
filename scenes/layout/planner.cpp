/*
 * Turns a netlist into a plan of stages, part positions and routes in one pass over shared state.
 * The netlist check fills the consumer lists, stages give each part a depth, and placing walks the
 * stages along z, making routes and giving them channels as it goes. Track points are computed
 * last, because a route's target lies in a later stage whose start line depends on the channels
 * before it. Routes refer to each other by index, so reordering them has to rewrite those indices.
 * Problems are collected as text in the plan; only those found by the netlist check stop the run.
 */
#include "layout/planner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rb::layout {

using namespace grid;

// The steps depend on this order: stages() relies on the input order checkNetlist() enforces,
// place() needs the stages, and order() can only renumber routes that place() has made. p_ is
// moved out on both paths, so a Planner is good for one run.
Plan Planner::run() {
    if (!checkNetlist()) return std::move(p_);
    stages();
    place();
    order();
    pace();
    checkContacts();
    bounds();
    return std::move(p_);
}

// Gathers every problem instead of stopping at the first, and inverts the inputs into consumers_,
// which routesOf() later turns into tracks. False means the plan carries problems but no placed
// parts.
bool Planner::checkNetlist() {
    const auto& nodes = net_.nodes;
    consumers_.assign(nodes.size(), {});
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        std::size_t want = n.kind == NodeKind::Input ? 0 : n.kind == NodeKind::Wired ? 2 : 1;
        if (n.in.size() != want) {
            problem(n.name + ": takes " + std::to_string(want) + " inputs, has " +
                    std::to_string(n.in.size()));
            // A part with the wrong input count is left out of consumers_, inputs and outputs, so
            // one mistake can also bring up follow-on messages about its sources or a missing
            // output.
            continue;
        }
        if (n.kind == NodeKind::Wired && n.logic != Logic::AND && n.logic != Logic::OR)
            problem(n.name + ": a wired gate is AND or OR");
        for (std::size_t k = 0; k < n.in.size(); ++k) {
            int s = n.in[k];
            // Sources must have a lower index than their consumer. This rules out cycles and lets
            // stages() settle every depth in a single forward pass.
            if (s < 0 || std::size_t(s) >= i) {
                problem(n.name + ": input " + std::to_string(k) + " is not an earlier part");
                continue;
            }
            if (nodes[std::size_t(s)].kind == NodeKind::Output ||
                nodes[std::size_t(s)].kind == NodeKind::Park) {
                problem(n.name + ": an output feeds nothing");
                continue;
            }
            // The input position becomes the lane: for a wired gate 0 is lane A and 1 is lane B.
            consumers_[std::size_t(s)].push_back({int(i), int(k)});
        }
        if (n.kind == NodeKind::Input) p_.inputs.push_back(int(i));
        if (n.kind == NodeKind::Output || n.kind == NodeKind::Park) p_.outputs.push_back(int(i));
    }
    checkShape();
    if (p_.outputs.empty()) problem("a machine has at least one output");
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].kind != NodeKind::Output && nodes[i].kind != NodeKind::Park && consumers_[i].empty())
            problem(nodes[i].name + ": its ball goes nowhere");
    return p_.problems.empty();
}

// A part's stage is one more than the deepest of its sources. With inputs at 0, a relay fed by an
// input gets 1, and a gate fed by that relay and an input gets max(1, 0) + 1 = 2.
void Planner::stages() {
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
    // Outputs share one stage past the deepest part, however early their own source is, so they
    // line up at the end of the machine.
    lastStage_ = deepest + 1;
    for (int o : p_.outputs)
        if (node(o).kind == NodeKind::Output) at(o).stage = lastStage_;
    afterStages();
}

// The routes of a source: its main route (nearest target) first, then the copies, farthest first.
// Returns route indices into p_.routes, created here with source, target and lane.
std::vector<int> Planner::routesOf(int src) {
    // The list is never empty here: checkNetlist() rejects a source without consumers, so
    // cs[mainAt] is valid. For a source at x 0 with targets at x 3, -1 and 5, the main route goes
    // to -1 and the copies follow as 5, then 3.
    std::vector<Consumer> cs = consumers_[std::size_t(src)];
    const float xs = node(src).row;
    auto dx = [&](const Consumer& c) { return std::fabs(targetX(node(c.node), c.lane) - xs); };
    std::size_t mainAt = 0;
    // The tolerance keeps rounding from deciding a tie; of equally near targets the first in
    // netlist order wins.
    for (std::size_t k = 1; k < cs.size(); ++k)
        if (dx(cs[k]) < dx(cs[mainAt]) - 1e-4f) mainAt = k;
    Consumer mainC = cs[mainAt];
    cs.erase(cs.begin() + std::ptrdiff_t(mainAt));
    std::stable_sort(cs.begin(), cs.end(),
                     [&](const Consumer& a, const Consumer& b) { return dx(a) > dx(b); });
    std::vector<int> out;
    out.push_back(addRoute(src, mainC, false));
    for (const Consumer& c : cs) out.push_back(addRoute(src, c, true));
    // Copies point at their main route by index, which holds until order() renumbers the routes.
    for (std::size_t k = 1; k < out.size(); ++k) p_.routes[std::size_t(out[k])].mainRoute = out[0];
    return out;
}

// Appends a route without points and returns its index. The name is built from both ends: a copy
// from G1 to lane 1 of gate G2 becomes "CopyG1ToG2B".
int Planner::addRoute(int src, const Consumer& c, bool copy) {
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
    r.column = racked(src, copy);
    p_.routes.push_back(std::move(r));
    return int(p_.routes.size()) - 1;
}

// Stage lines, channels and every point of the machine.
void Planner::place() {
    zStart_.assign(std::size_t(lastStage_) + 1, 0);
    zEnd_.assign(std::size_t(lastStage_) + 1, 0);
    float inputEnd = 0;
    for (int i : p_.inputs)
        if (!placedApart(i)) inputEnd = std::max(inputEnd, node(i).z.value_or(0));
    zEnd_[0] = inputEnd;

    // Channel z of each route that crosses over; routes are made here, source by source.
    std::vector<float> channel;
    // Stages go strictly in turn, since the start line of stage s + 1 comes out of the channels
    // laid in the gap after stage s.
    for (int s = 0; s < lastStage_; ++s) {
        // This stage's parts and their source points.
        for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
            if (at(int(i)).stage != s || placedApart(int(i))) continue;
            placeNode(int(i), zStart_[std::size_t(s)]);
        }
        const float gapStart = placeGap(s);
        if (s > 0) {
            float e = zStart_[std::size_t(s)];
            for (std::size_t i = 0; i < net_.nodes.size(); ++i)
                if (at(int(i)).stage == s && !placedApart(int(i))) e = std::max(e, at(int(i)).source.z);
            zEnd_[std::size_t(s)] = e;
        }
        // The gap after stage s: the routes of its sources take channels, in row order of the sources.
        std::vector<int> sources;
        for (std::size_t i = 0; i < net_.nodes.size(); ++i)
            if (at(int(i)).stage == s && channelled(int(i))) sources.push_back(int(i));
        // A fixed row order makes channel sharing repeatable; sources on the same row keep their
        // netlist order.
        std::stable_sort(sources.begin(), sources.end(),
                         [&](int a, int b) { return node(a).row < node(b).row; });
        // One channel: a z line and the x ranges already taken on it by crossing routes.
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
                // Only the target's x is used here; its z is not known until its own stage is
                // placed.
                float xs = node(src).row, xt = targetX(node(rp.target), rp.lane);
                // routesOf() has just added routes, so the table grows with them; NaN stands for
                // no crossing.
                channel.resize(p_.routes.size(), std::numeric_limits<float>::quiet_NaN());
                bool crosses = std::fabs(xt - xs) > 1e-4f;
                // A main route straight ahead needs no channel. A copy takes one even when
                // straight, because routePoints() starts it at the channel's z.
                if (!crosses && !rp.copy) continue;
                float lo = std::min(xs, xt), hi = std::max(xs, xt);
                // Each further route of the same source turns at least kChannelPitch beyond the
                // one before, so the main route, handled last, turns beyond all its copies.
                float minZ = std::max(at(src).source.z + kFirstChannel, lastOwn + kChannelPitch);
                Slot* use = nullptr;
                // Slots are kept in rising z, so the first one that fits is also the nearest. Two
                // routes may share a channel only if their x ranges are at least kRangeGap apart.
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
                    // A new channel always goes behind the last one, even if there is room between
                    // earlier ones; this keeps the slots sorted and slots.back() the farthest.
                    float z = slots.empty() ? minZ : std::max(minZ, slots.back().z + kChannelPitch);
                    slots.push_back({z, {}});
                    use = &slots.back();
                }
                use->ranges.push_back({lo, hi});
                channel[std::size_t(r)] = use->z;
                lastOwn = use->z;
            }
        }
        // The next stage starts after whichever reaches farthest: the end of this stage plus
        // kMinGap, the last channel plus kLeadIn, or the parts standing in the gap.
        float next = zEnd_[std::size_t(s)] + kMinGap;
        for (const Slot& sl : slots) next = std::max(next, sl.z + kLeadIn);
        next = std::max(next, gapStart);
        const std::optional<float> lastChannel =
            slots.empty() ? std::nullopt : std::optional<float>(slots.back().z);
        zStart_[std::size_t(s) + 1] = afterChannels(s, lastChannel, gapStart, next);
    }
    for (int o : p_.outputs)
        if (node(o).kind == NodeKind::Output) placeNode(o, zStart_[std::size_t(lastStage_)]);
    zEnd_[std::size_t(lastStage_)] = zStart_[std::size_t(lastStage_)] + kOutputStage;
    // placeTracks() indexes this table by route, so it must have an entry for each one.
    channel.resize(p_.routes.size(), std::numeric_limits<float>::quiet_NaN());
    placeTracks(channel);
}

void Planner::placeTracks(std::vector<float>& channel) {
    for (std::size_t r = 0; r < p_.routes.size(); ++r) routePoints(p_.routes[r], channel[r]);
}

// Sets a part's points from its row (x) and its stage line zS. Inputs ignore zS and use their own
// z, 0 if none is given.
void Planner::placeNode(int i, float zS) {
    const Node& n = node(i);
    NodePlan& np = at(i);
    const float x = n.row;
    switch (n.kind) {
        case NodeKind::Input:
            np.origin = np.source = {x, 0, n.z.value_or(0)};
            break;
        case NodeKind::Wired:
            np.origin = {x, 0, zS + kGateOrigin};
            // The lanes lie 1.5 either side of the row and run 4 along z: a gate on row 6 has lane
            // A at x 4.5 and lane B at x 7.5.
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

Vec3 Planner::targetPoint(const RoutePlan& r) const {
    const NodePlan& t = at(r.target);
    // A route into a gate ends at the far end of its lane, not where the lane begins.
    if (node(r.target).kind == NodeKind::Wired) return t.lanes[r.lane].to;
    return t.end;
}

// Source (0,0,2), channel 5 and target (3,0,12) give a main route through (0,0,2), (0,0,5),
// (3,0,5), (3,0,12). A copy to the same target would start at (0,0,5), on the line the main track
// runs along.
void Planner::routePoints(RoutePlan& r, float zc) {
    const Vec3 s = at(r.source).source, t = targetPoint(r);
    if (std::isnan(zc)) {
        r.points = tidy({s, {s.x, 0, t.z}, t});
    } else if (r.copy) {
        r.points = tidy({{s.x, 0, zc}, {t.x, 0, zc}, t});
    } else {
        r.points = tidy({s, {s.x, 0, zc}, {t.x, 0, zc}, t});
    }
    // Four points are two ends and two turns, the most a single channel crossing needs.
    if (r.points.size() > 4) problem(r.name + ": more than two turn points");
    if (r.points.size() < 2) problem(r.name + ": has no length");
    // A track runs forward: every leg along z goes towards the target.
    for (std::size_t k = 1; k < r.points.size(); ++k)
        if (r.points[k].z < r.points[k - 1].z - 1e-4f)
            problem(r.name + ": runs backwards from " + fmt(r.points[k - 1]) + " to " + fmt(r.points[k]));
}

// Controller order: input A's main route, input B's main route, then the others as planned.
void Planner::order() {
    // perm lists old indices in their new order and newIndex is its inverse. If the inputs' main
    // routes are 0 and 2 of four, perm is 0, 2, 1, 3, so old route 2 becomes 1 and old route 1
    // becomes 2.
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
    // Both holders of route indices, mainRoute and each node's routes, must be rewritten together
    // with the move; a negative mainRoute refers to no route and stays.
    for (RoutePlan& r : routes)
        if (r.mainRoute >= 0) r.mainRoute = newIndex[std::size_t(r.mainRoute)];
    for (NodePlan& n : p_.nodes)
        for (int& r : n.routes) r = newIndex[std::size_t(r)];
    p_.routes = std::move(routes);
}

// Grows a box over track points, parts, racks and the final carry path. The first point sets both
// corners, so the box is not stretched to the world's origin by a starting value.
void Planner::bounds() {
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
                // The margins are not symmetric: a gate with its origin at x 10 covers x 5.6 to
                // 13.4.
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

bool Planner::placedApart(int i) const {
    NodeKind k = node(i).kind;
    return k == NodeKind::Output || k == NodeKind::Park || directNot(i);
}

// With the base hooks, which answer false, this holds for every part except outputs and parks.
bool Planner::channelled(int i) const {
    const Node& n = node(i);
    if (n.kind == NodeKind::Output || n.kind == NodeKind::Park) return false;
    return !directNot(i) && !feedsDirect(i);
}

void Planner::checkLanes(const std::string& name, const std::vector<Vec3>& points, Consumer fed,
                         Consumer fedToo) {
    for (std::size_t g = 0; g < net_.nodes.size(); ++g) {
        if (node(int(g)).kind != NodeKind::Wired) continue;
        for (int lane = 0; lane < 2; ++lane) {
            // Only the fed lane itself is exempt; the other lane of the same gate is still
            // checked. The default fedToo of -1 matches no gate.
            if ((fed.node == int(g) && fed.lane == lane) || (fedToo.node == int(g) && fedToo.lane == lane))
                continue;
            const prefabs::Lane& l = at(int(g)).lanes[lane];
            if (pathToSegment(points, l.from, l.to) < kLaneClear)
                problem(name + " runs too near lane " + (lane == 0 ? "A" : "B") + " of " + node(int(g)).name);
        }
    }
}

std::array<std::vector<Vec3>, 3> Planner::notRuns(int i) const {
    const NodePlan& n = at(i);
    const Vec3 c = n.origin;
    // The second run rises 1.2 in y at a fixed z and ends exactly where the third begins. The
    // first stops 0.8 short of the box's centre and does not join the second.
    return {std::vector<Vec3>{n.end, c + Vec3(0, 0, -0.8f)},
            std::vector<Vec3>{c + Vec3(0, -1.2f, kNotOutStart), c + Vec3(0, 0, kNotOutStart)},
            std::vector<Vec3>{c + Vec3(0, 0, kNotOutStart), n.source}};
}

}  // namespace rb::layout
