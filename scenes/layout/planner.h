#pragma once
// The planner's shared story, from netlist to placed points (run()): check the netlist, give each part
// its stage, lay the stages and the channels between them out along z and route every track through
// its channel, put the tracks in controller order, pace them, check the contacts, measure the cover.
// What differs between a gate machine (gate_planner.cpp) and a column machine (column_planner.cpp) is a
// hook here: the netlist's shape, the parts that stand in a gap, the pacing, the contact checks.
// Only the layout helper includes this.
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "layout/grid.h"
#include "layout/layout.h"

namespace rb::layout {

Plan planGateMachine(const Netlist& net);
Plan planColumnMachine(const Netlist& net);

struct Consumer {
    int node;
    int lane;
};

class Planner {
public:
    explicit Planner(const Netlist& net) : net_(net) {}
    virtual ~Planner() = default;
    Plan run();

protected:
    using Vec3 = eng::Vec3;

    // ---- what a kind of machine decides
    // The netlist's shape, after the checks every machine needs.
    virtual void checkShape() = 0;
    // A NOT fed straight by its gate's lamp (no track between them).
    virtual bool directNot(int) const { return false; }
    // A gate whose ball goes straight into a NOT or a result track: no track of its own.
    virtual bool feedsDirect(int) const { return false; }
    // Left out of the stages' placing: outputs, and whatever stands apart in this kind of machine.
    virtual bool placedApart(int i) const;
    // A source whose routes leave it along z and cross over at a channel of its gap.
    virtual bool channelled(int i) const;
    // An input's main track with one entry per column.
    virtual bool racked(int, bool) const { return false; }
    virtual void afterStages() {}
    // Places what stands in the gap after stage s before its channels are laid; returns where that
    // gap may end at the earliest.
    virtual float placeGap(int) { return -std::numeric_limits<float>::max(); }
    // After the channels of the gap after stage s (the last at lastChannel); returns the next stage's
    // start line, at least `next`.
    virtual float afterChannels(int, std::optional<float>, float, float next) { return next; }
    // Every track's points, from the channels the routes were given (NaN: no crossing).
    virtual void placeTracks(std::vector<float>& channel);
    // Speeds and times: the arrival timing, or the step sequencer's stages.
    virtual void pace() = 0;
    virtual void checkContacts() = 0;

    // ---- the shared steps
    bool checkNetlist();
    void stages();
    void place();
    void placeNode(int i, float zS);
    std::vector<int> routesOf(int src);
    int addRoute(int src, const Consumer& c, bool copy);
    Vec3 targetPoint(const RoutePlan& r) const;
    void routePoints(RoutePlan& r, float zc);
    void order();
    void bounds();
    // A path keeps kLaneClear from every gate's lanes but the ones it feeds.
    void checkLanes(const std::string& name, const std::vector<Vec3>& points, Consumer fed,
                    Consumer fedToo = {-1, -1});
    // The runs inside NOT box i: in to the inverter, up out of it, on to where its output ball waits.
    std::array<std::vector<Vec3>, 3> notRuns(int i) const;

    void problem(std::string what) { p_.problems.push_back(std::move(what)); }
    const Node& node(int i) const { return net_.nodes[std::size_t(i)]; }
    NodePlan& at(int i) { return p_.nodes[std::size_t(i)]; }
    const NodePlan& at(int i) const { return p_.nodes[std::size_t(i)]; }

    const Netlist& net_;
    Plan p_;
    std::vector<std::vector<Consumer>> consumers_;
    std::vector<float> zStart_, zEnd_;
    int lastStage_ = 0;
};

}  // namespace rb::layout
