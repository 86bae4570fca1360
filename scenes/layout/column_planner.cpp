// The column machine's planner: the full adder, which adds one bit column at a time under the step
// sequencer. On top of the shared steps it checks the netlist's column shape, stands the NOTs and the
// result tracks in the gap after their gate, lays the input racks, the carry input's bus, the result
// racks and the final-carry track, gives the step sequencer its stages and each stage's tracks their
// speeds, and checks the contacts of every column's run and that no ball runs over another part's base.
//
// Sections: shape · placing (the gaps, the bus, the racks) · stages and speeds · contacts · footprints.
#include <algorithm>
#include <cmath>
#include <limits>

#include "layout/planner.h"

namespace rb::layout {

using namespace grid;

namespace {

class ColumnPlanner final : public Planner {
public:
    using Planner::Planner;

private:
    int carry_ = -1;      // the carry input
    int sumPark_ = -1;    // the sum's result track node
    int carryPark_ = -1;  // the carry's
    int busGap_ = -1;     // the gap the carry input's bus lies in
    float busZ_ = 0;

    // ---- shape
    // The shape a column machine needs: parked outputs, NOTs between a gate and a gate, a carry loop.
    void checkShape() override {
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

    bool directNot(int i) const override { return node(i).kind == NodeKind::Not; }
    bool feedsDirect(int i) const override {
        if (node(i).kind != NodeKind::Wired) return false;
        const auto& cs = consumers_[std::size_t(i)];
        if (cs.size() != 1) return false;
        NodeKind k = node(cs[0].node).kind;
        return k == NodeKind::Not || k == NodeKind::Park;
    }
    // The carry input stands apart too: its rack lies beside the carry's gate, its bus in a gap.
    bool placedApart(int i) const override { return i == carry_ || Planner::placedApart(i); }
    bool channelled(int i) const override { return i != carry_ && Planner::channelled(i); }
    bool racked(int src, bool copy) const override { return !copy && node(src).kind == NodeKind::Input; }

    // ---- placing
    // The carry input's bus lies in the gap before its parts.
    void afterStages() override {
        if (carry_ < 0) return;
        int first = -1;
        for (const Consumer& c : consumers_[std::size_t(carry_)]) {
            int st = at(c.node).stage;
            if (first >= 0 && st != first)
                problem(node(carry_).name + ": the carry input's parts stand in one stage");
            first = std::max(first, st);
        }
        busGap_ = first - 1;
    }

    // The NOTs after stage s, and the result tracks straight from their gate (their points come with
    // the racks); the gap ends after the NOT boxes.
    float placeGap(int s) override {
        float gapStart = -std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
            if (at(int(i)).stage != s || !directNot(int(i))) continue;
            placeDirectNot(int(i));
            gapStart = std::max(gapStart, at(int(i)).end.z + kNotBoxEnd + kPartClear);
        }
        for (std::size_t i = 0; i < net_.nodes.size(); ++i)
            if (at(int(i)).stage == s && feedsDirect(int(i)) &&
                node(consumers_[i][0].node).kind == NodeKind::Park)
                at(int(i)).routes = {addRoute(int(i), consumers_[i][0], false)};
        return gapStart;
    }

    // The carry input's bus: the last crossing of its gap, clear of the gap's NOT boxes.
    float afterChannels(int s, std::optional<float> lastChannel, float gapStart, float next) override {
        if (s != busGap_) return next;
        busZ_ = zEnd_[std::size_t(s)] + kFirstChannel;
        if (lastChannel) busZ_ = std::max(busZ_, *lastChannel + kChannelPitch);
        busZ_ = std::max(busZ_, gapStart);
        at(carry_).routes = busRoutesOf(carry_);
        return std::max(next, busZ_ + kLeadIn);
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
    void placeTracks(std::vector<float>& channel) override {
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

    // ---- stages and speeds
    void pace() override {
        sequencerStages();
        columnTurbo();
    }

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

    // ---- contacts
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
            const auto runs = notRuns(int(i));
            for (std::size_t k = 0; k < runs.size(); ++k) {
                // The output ball may overrun where it waits.
                std::vector<Vec3> pts = k == 2 ? withOverrun(runs[k], 1.0f) : runs[k];
                ps.push_back({node(int(i)).name, std::move(pts), runs[k].back(), -1, int(i), -1, false});
            }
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

    void checkContacts() override {
        checkColumnContacts();
        checkFootprints();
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
            const bool notFeeds = p.node >= 0 && !consumers_[std::size_t(p.node)].empty();
            checkLanes(p.name, p.points, r ? Consumer{r->target, r->lane} : Consumer{-1, -1},
                       notFeeds ? consumers_[std::size_t(p.node)][0] : Consumer{-1, -1});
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

    // ---- footprints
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
};

}  // namespace

Plan planColumnMachine(const Netlist& net) {
    return ColumnPlanner(net).run();
}

}  // namespace rb::layout
