// The gate machine's planner: the gate levels' machines and the lesson's, one pass from the controller's
// start to the slots. On top of the shared steps it checks that the machine has one or two inputs,
// times every ball from the first departure (and slows a late output's last track so that the outputs
// reach their slots in slot order) and checks every path against every volume and lane.
#include <algorithm>
#include <cmath>

#include "layout/planner.h"

namespace rb::layout {

using namespace grid;

namespace {

// Works on the netlist net_ and the plan p_ it inherits. pace() writes start, end, turbo and ready
// into routes and nodes, so the routes and their points must exist by then. checkContacts() moves
// nothing: it compares the finished geometry with itself and reports. A broken rule is recorded
// and the work goes on, so one run can list several problems.
class GatePlanner final : public Planner {
public:
    using Planner::Planner;

private:
    void checkShape() override {
        if (p_.inputs.empty() || p_.inputs.size() > 2) problem("a machine has one or two inputs");
        for (const Node& n : net_.nodes)
            if (n.kind == NodeKind::Park || n.carry)
                problem(n.name + ": parked outputs and a carry input belong to a column machine");
    }

    void pace() override { timing(); }
    void checkContacts() override { check(); }

    // ---- timing (seconds at speed 1)
    double travel(const RoutePlan& r, float distance) const {
        // Distances arrive here already shortened by a touch radius and can be negative on a very
        // short track; the clamp keeps an arrival from falling before its start. For example, 12
        // units at turbo 0.5 take 12 / (8 * 0.5) = 3 seconds.
        return r.start + std::max(0.0f, distance) / (kSpeed * r.turbo);
    }

    // Sets the times of all tracks that carry src's ball. The main track comes first because each
    // copy's start is read off the main ball's motion.
    void launch(int src, double ready) {
        at(src).ready = ready;
        const auto& rs = at(src).routes;
        // A node that feeds nothing, such as an output, still keeps its ready time.
        if (rs.empty()) return;
        RoutePlan& mainR = p_.routes[std::size_t(rs[0])];
        mainR.start = ready;
        mainR.end = travel(mainR, pathLength(mainR.points));
        for (std::size_t k = 1; k < rs.size(); ++k) {
            RoutePlan& c = p_.routes[std::size_t(rs[k])];
            // The copy's ball leaves when the main ball first touches the copy's entry, which is
            // one entry radius plus one ball radius before the entry's centre.
            c.start = travel(mainR, arcTo(mainR.points, c.points.front()) - (kEntry + kBall));
            c.end = travel(c, pathLength(c.points));
        }
    }

    // Routes are stored in controller order, not by target, hence the search. The result may be a
    // copy track as well as a main one.
    const RoutePlan& feeding(int n, int lane) const {
        for (const RoutePlan& r : p_.routes)
            if (r.target == n && r.lane == lane) return r;
        return p_.routes.front();  // unreachable for a checked netlist
    }

    // Gives the time at which node n's output ball appears or, for an output, its slot reports. It
    // reads the start and turbo of the feeding tracks, so those must have been launched before.
    double arrival(int n) const {
        const Node& nd = node(n);
        switch (nd.kind) {
            case NodeKind::Wired: {
                double fire = 0;
                for (int lane = 0; lane < 2; ++lane) {
                    const RoutePlan& r = feeding(n, lane);
                    Vec3 wire = p_.nodes[std::size_t(n)].lanes[lane].from + Vec3(0, 0, kSecondWire);
                    // A gate fires only when both lanes have a ball on their second wire, so the
                    // later lane decides. The wire is touched before the ball's centre gets there.
                    fire = std::max(fire, travel(r, arcTo(r.points, wire) - (kEntry + kBall)));
                }
                return fire;
            }
            case NodeKind::Not: {
                const RoutePlan& r = feeding(n, 0);
                double in = travel(r, pathLength(r.points) - (kEntry + kBall));
                // The way through the box is run in, rise and run out: 1.7 + 1.2 + (7.0 - 2.5 -
                // 0.9) = 6.5 units. The touch distance comes off because the ball is taken over at
                // the rim of the entry, not at its centre. These runs use turbo 1, whatever the
                // feeding track's turbo is.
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
            // B's start needs the end of A's main track, route 0, so A must be launched first; the
            // loop order sees to that.
            if (k == 1 && net_.departure == Departure::BAfterA && !p_.routes.empty())
                ready = p_.routes[0].end;
            launch(p_.inputs[k], ready);
        }
        // Node order is enough because Netlist appends nodes and a signal exists only after its
        // node, so the tracks into node i already have their times.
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
            // Solves start + reach / (speed * turbo) = want for turbo. With reach 16, start 2 and
            // the previous slot at 3.5, want is 4.5 and turbo is 16 / (8 * 2.5) = 0.8; at turbo 1
            // the ball would have come at 4.
            float turbo = float(reach / (kSpeed * (want - r->start)));
            if (turbo < kMinTurbo) {
                problem(node(o).name + ": cannot arrive after " + node(p_.outputs[k - 1]).name +
                        " even at the slowest speed");
                turbo = kMinTurbo;
            }
            r->turbo = std::min(1.0f, turbo);
            r->end = travel(*r, pathLength(r->points));
            // Read back through arrival() so that the next slot is compared with the real time,
            // also when turbo was held at the minimum.
            at(o).ready = arrival(o);
        }
    }

    // ---- checks
    struct Volume {
        Vec3 centre;
        float radius;
        // Exactly one of route and node is set and the other stays -1; nameOf and the exemptions
        // below rely on it.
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
            // The points are held by value because the runs inside a NOT box have no RoutePlan to
            // point to.
            std::string name;
            std::vector<Vec3> points;
            int route = -1, node = -1;
        };
        std::vector<Path> paths;
        for (std::size_t r = 0; r < p_.routes.size(); ++r)
            paths.push_back({p_.routes[r].name, p_.routes[r].points, int(r), -1});
        for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
            if (node(int(i)).kind != NodeKind::Not) continue;
            for (std::vector<Vec3>& run : notRuns(int(i)))
                paths.push_back({node(int(i)).name, std::move(run), -1, int(i)});
        }

        for (const Path& p : paths) {
            const RoutePlan* r = p.route >= 0 ? &p_.routes[std::size_t(p.route)] : nullptr;
            for (const Volume& v : volumes) {
                if (r) {
                    // A track may touch its own entry, the entries of its copies, which lie on it,
                    // and the volume of the node it feeds. Without these exemptions every sound
                    // plan would be reported.
                    if (v.route == p.route) continue;
                    if (v.route >= 0 && p_.routes[std::size_t(v.route)].mainRoute == p.route) continue;
                    if (v.node >= 0 && v.node == r->target) continue;
                } else {
                    if (v.node == p.node) continue;
                    // The NOT's output ball ends where the next track takes it.
                    if (v.route >= 0 && p_.routes[std::size_t(v.route)].source == p.node) continue;
                }
                float d = pointToPath(v.centre, p.points);
                // The ball's centre follows the path, so contact begins at the volume's radius
                // plus the ball's; the clearance is kept on top of that.
                if (d < v.radius + kBall + kClearance)
                    problem(p.name + " passes " + v.what + " " + nameOf(v) + " at " + fmt(v.centre));
            }
            // A route names the lane it is meant to enter; a run inside a NOT box feeds no lane
            // and passes -1 for both.
            checkLanes(p.name, p.points, r ? Consumer{r->target, r->lane} : Consumer{-1, -1});
        }

        // A gate's output ball is made at its source: inside its own track's entry and nothing else.
        for (std::size_t i = 0; i < net_.nodes.size(); ++i) {
            if (node(int(i)).kind != NodeKind::Wired) continue;
            for (const Volume& v : volumes) {
                // Skips the entries of all tracks this gate feeds, since the ball is meant to
                // start there.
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
            // Route 0 is A's main track, whose end timing() takes as B's departure. A track into a
            // NOT is what this turns down here.
            NodeKind k = node(p_.routes[0].target).kind;
            if (k != NodeKind::Wired && k != NodeKind::Output && k != NodeKind::Relay)
                problem(p_.routes[0].name +
                        ": B leaves when this track arrives, so it must end in a gate or a slot");
        }
    }
};

}  // namespace

Plan planGateMachine(const Netlist& net) {
    return GatePlanner(net).run();
}

}  // namespace rb::layout
