// PhysicsWorld: registration, motion records, the grid broad phase and one detection per frame.
//
// Sections: records · registration · motion · broad phase · detection · queries.
#include "eng/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cell_grid.h"
#include "eng/game_object.h"
#include "eng/physics/collider.h"
#include "eng/physics/rigidbody.h"
#include "narrow_phase.h"

namespace eng {

using phys::D3;
using phys::Shape;
using phys::ShapeKind;

namespace {

// A body that moves more often than this between two detections has its last motion stretched
// instead of a new one recorded, so a runaway loop cannot grow the record without bound.
constexpr std::size_t kMaxPieces = 64;
// A volume covering more cells than this is tested against every body instead of being filed.
constexpr std::uint64_t kMaxVolumeCells = 512;
// A query touching more cells than this (a huge body or jump) tests every volume instead.
constexpr std::uint64_t kMaxQueryCells = 4096;
// A motion longer than this many cells tests every volume instead of walking the cells along it.
constexpr double kMaxChunks = 1024;
constexpr double kDefaultCellSize = 1.0;

// ---- records
// The collider's shape type, found once when it joins the world. A collider type this file does not
// know is a point.
enum class Form : std::uint8_t { Sphere, Box, Point };

struct Handle {
    std::uint32_t slot = 0, gen = 0;
};

struct Piece {
    Vec3 from, to;
    bool sweep;
};

struct VolumeRec {
    Ref<Collider> col;
    std::uint32_t gen = 0;
    bool live = false, dirty = false, binned = false, oversized = false;
    bool finite = false;  // a volume with a damaged position or size is filed but never touched
    Form form = Form::Sphere;
    std::uint64_t seq = 0;  // registration order: ties and queries sort by it
    Shape shape;
    phys::CellGrid::Range cells;
};

// What the broad phase reads for every volume it meets, kept apart from the records so that a
// query walks a small array: the world bounds (rounded outwards) and two query marks.
struct VolumeHot {
    float mn[3] = {0, 0, 0}, mx[3] = {0, 0, 0};
    std::uint32_t stamp = 0;   // last query that collected this volume
    std::uint32_t member = 0;  // last query for which it was in the body's set
};

struct BodyRec {
    Ref<Collider> col;
    std::uint32_t gen = 0;
    bool live = false;
    Form form = Form::Sphere;
    Vec3 pos{0, 0, 0};           // collider centre after the last recorded motion
    std::vector<Piece> pieces;   // motions since the last detection began
    std::vector<Piece> work;     // the motions being detected
    std::vector<Handle> inside;  // volumes it overlaps, in the order it entered them
    Shape shape;                 // its shape, re-centred on each motion
    bool shapeFinite = false;
    bool shapeStale = true;  // read the collider again: it joined, was placed or changed
};

struct Crossing {
    double t;
    int kind;  // 0 leave, 1 enter: at equal t a volume is left before another is entered
    std::uint64_t seq;
    Handle vol;
    bool leaveAfter;  // touched at a single instant: out of the set again right after the report
};

bool hasRigidbody(const GameObject& go, const Rigidbody* leaving) {
    for (auto& c : go.components()) {
        auto* rb = dynamic_cast<const Rigidbody*>(c.get());
        if (rb && rb != leaving && !rb->isDestroyed()) return true;
    }
    return false;
}

Form formOf(const Collider& c) {
    if (dynamic_cast<const BoxCollider*>(&c)) return Form::Box;
    return dynamic_cast<const SphereCollider*>(&c) ? Form::Sphere : Form::Point;
}

Shape shapeOf(const Collider& c, Form form, const D3& center) {
    const Transform& t = c.gameObject().transform();
    D3 scale = glm::abs(D3(t.lossyScale()));
    if (form == Form::Box) {
        const auto& box = static_cast<const BoxCollider&>(c);
        D3 half = glm::abs(D3(box.size)) * scale * 0.5;
        phys::DM3 axes(glm::mat3_cast(t.rotation()));
        return Shape::box(center, axes, half);
    }
    double r = form == Form::Sphere ? std::abs(double(static_cast<const SphereCollider&>(c).radius)) : 0.0;
    return Shape::sphere(center, r * std::max({scale.x, scale.y, scale.z}));
}

// An object on its way out (destroy requested on it or a parent) reports nothing more.
bool doomed(const Collider& c) {
    if (c.destroyRequested()) return true;
    for (const GameObject* o = &c.gameObject(); o; o = o->parent())
        if (o->destroyRequested()) return true;
    return false;
}

// double -> float without leaving the float range (NaN stays NaN and compares as "no overlap").
float toFloat(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    return float(std::clamp(v, -kMax, kMax));
}

// A query box in floats, rounded outwards so that comparing it with the volumes' float bounds never
// drops a touching pair.
struct QueryBox {
    float mn[3], mx[3];
    QueryBox(const D3& lo, const D3& hi) {
        auto down = [](double v) {
            float f = toFloat(v);
            return f - (std::abs(f) * 1e-6f + 1e-30f);
        };
        auto up = [](double v) {
            float f = toFloat(v);
            return f + (std::abs(f) * 1e-6f + 1e-30f);
        };
        mn[0] = down(lo.x), mn[1] = down(lo.y), mn[2] = down(lo.z);
        mx[0] = up(hi.x), mx[1] = up(hi.y), mx[2] = up(hi.z);
    }
};

inline bool apart(const VolumeHot& v, const QueryBox& q) {
    return (v.mx[0] < q.mn[0]) | (v.mn[0] > q.mx[0]) | (v.mx[1] < q.mn[1]) | (v.mn[1] > q.mx[1]) |
           (v.mx[2] < q.mn[2]) | (v.mn[2] > q.mx[2]);
}

}  // namespace

struct PhysicsWorld::Impl {
    phys::CellGrid grid{kDefaultCellSize};
    std::vector<VolumeRec> vols;
    std::vector<VolumeHot> hot;  // parallel to vols
    std::vector<std::uint32_t> freeVols;
    std::size_t liveVols = 0;
    std::vector<std::uint32_t> oversized;
    std::vector<Handle> dirty;

    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::uint32_t> freeBodies;
    std::vector<std::uint32_t> freedWhileDetecting;  // a record in use must not be handed out again
    std::vector<Handle> order;                       // bodies in registration order
    std::size_t liveBodies = 0, staleOrder = 0;

    std::uint32_t nextGen = 0;
    std::uint64_t nextSeq = 1;
    std::uint32_t stamp = 0;
    bool detecting = false;
    Stats stats;

    std::vector<std::uint32_t> cand;
    std::vector<Crossing> events;
    std::vector<Ref<Component>> reportBuffer;

    bool valid(const Handle& h) const {
        return h.slot < vols.size() && vols[h.slot].live && vols[h.slot].gen == h.gen;
    }
    BodyRec* body(const Handle& h) const {
        if (h.slot >= bodies.size()) return nullptr;
        BodyRec* b = bodies[h.slot].get();
        return b->live && b->gen == h.gen ? b : nullptr;
    }

    std::uint32_t nextStamp() {
        if (++stamp == 0) {
            for (auto& v : hot) v.stamp = v.member = 0;
            stamp = 1;
        }
        return stamp;
    }

    // ---- volumes in the grid
    void unbin(std::uint32_t slot) {
        VolumeRec& v = vols[slot];
        if (!v.binned) return;
        if (v.oversized) {
            auto it = std::find(oversized.begin(), oversized.end(), slot);
            if (it != oversized.end()) {
                *it = oversized.back();
                oversized.pop_back();
            }
        } else {
            grid.remove(v.cells, slot);
        }
        v.binned = v.oversized = false;
    }

    void rebin(std::uint32_t slot) {
        VolumeRec& v = vols[slot];
        Collider* c = v.col.get();
        if (!c) return;
        v.shape = shapeOf(*c, v.form, D3(c->worldCenter()));
        v.finite = phys::finite(v.shape);
        D3 mn = v.shape.center - v.shape.extent, mx = v.shape.center + v.shape.extent;
        VolumeHot& h = hot[slot];
        for (int i = 0; i < 3; ++i) {
            h.mn[i] = std::nextafter(toFloat(mn[i]), -std::numeric_limits<float>::infinity());
            h.mx[i] = std::nextafter(toFloat(mx[i]), std::numeric_limits<float>::infinity());
        }
        phys::CellGrid::Range r;
        bool filed = grid.cellsOf(mn, mx, r) && r.count() <= kMaxVolumeCells;
        if (v.binned && !v.oversized && filed && r == v.cells) return;
        unbin(slot);
        if (filed) {
            grid.insert(r, slot);
            v.cells = r;
        } else {
            oversized.push_back(slot);
            v.oversized = true;
        }
        v.binned = true;
    }

    void markDirty(std::uint32_t slot) {
        VolumeRec& v = vols[slot];
        if (v.dirty) return;
        v.dirty = true;
        dirty.push_back({slot, v.gen});
    }

    void flushDirty() {
        for (std::size_t i = 0; i < dirty.size(); ++i) {
            Handle h = dirty[i];
            if (!valid(h) || !vols[h.slot].dirty) continue;
            vols[h.slot].dirty = false;
            rebin(h.slot);
        }
        dirty.clear();
    }

    // ---- broad phase
    // Takes a volume once per query, and only when its bounds meet the query box.
    void collect(std::uint32_t slot, const QueryBox& q, std::vector<std::uint32_t>& out) {
        VolumeHot& h = hot[slot];
        if (h.stamp == stamp) return;
        h.stamp = stamp;
        if (!apart(h, q)) out.push_back(slot);
    }

    void collectAll(const QueryBox& q, std::vector<std::uint32_t>& out) {
        for (std::uint32_t s = 0; s < vols.size(); ++s)
            if (vols[s].live && vols[s].binned) collect(s, q, out);
    }

    // Volumes whose bounds meet those of the segment a -> b swept by a box of half size ext; the
    // current stamp must be fresh. The segment is walked in pieces no longer than a cell, so a long
    // motion looks at the cells along it, not at the whole box around it.
    void gather(const D3& a, const D3& b, const D3& ext, std::vector<std::uint32_t>& out) {
        const D3 mn = glm::min(a, b) - ext, mx = glm::max(a, b) + ext;
        const QueryBox q(mn, mx);
        for (std::uint32_t s : oversized) collect(s, q, out);
        if (!phys::finite(mn + mx)) return;  // a damaged motion touches nothing: no cells to walk
        auto visitBox = [&](const D3& lo, const D3& hi) {
            phys::CellGrid::Range r;
            if (!grid.clampedCellsOf(lo, hi, r)) return true;
            if (r.count() > kMaxQueryCells) return false;
            stats.cells += r.count();
            grid.visit(r, [&](std::uint32_t s) { collect(s, q, out); });
            return true;
        };
        D3 d = b - a;
        double cell = grid.cellSize();
        if (std::abs(d.x) <= cell && std::abs(d.y) <= cell && std::abs(d.z) <= cell) {
            if (!visitBox(mn, mx)) collectAll(q, out);  // the usual step: one box
            return;
        }
        double chunks = std::ceil(glm::length(d) / cell);
        if (chunks > kMaxChunks) return collectAll(q, out);
        int n = int(chunks);
        for (int k = 0; k < n; ++k) {
            D3 p0 = a + d * (double(k) / n), p1 = k + 1 == n ? b : a + d * (double(k + 1) / n);
            if (!visitBox(glm::min(p0, p1) - ext, glm::max(p0, p1) + ext)) return collectAll(q, out);
        }
    }

    // ---- detection
    void report(Collider& bodyCol, Collider& volCol);
    bool sweep(const Handle& h, Shape& shape, bool shapeFinite, Vec3 from, Vec3 to);
    void processBody(const Handle& h);
    void finishDetection();
};

// ---- registration
PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Colliders normally leave before the world goes; any left over must not call back into it.
    for (auto& v : impl_->vols)
        if (v.live)
            if (Collider* c = v.col.get()) c->world_ = nullptr;
    for (auto& b : impl_->bodies)
        if (b->live)
            if (Collider* c = b->col.get()) c->world_ = nullptr;
}

void PhysicsWorld::add(Collider& c, const Rigidbody* leaving) {
    if (c.world_) return;
    Impl& w = *impl_;
    c.world_ = this;
    c.gen_ = ++w.nextGen;
    c.body_ = hasRigidbody(c.gameObject(), leaving);
    if (c.body_) {
        std::uint32_t slot;
        if (!w.freeBodies.empty()) {
            slot = w.freeBodies.back();
            w.freeBodies.pop_back();
        } else {
            slot = std::uint32_t(w.bodies.size());
            w.bodies.push_back(std::make_unique<BodyRec>());
        }
        BodyRec& b = *w.bodies[slot];
        b.col.reset(&c);
        b.gen = c.gen_;
        b.live = true;
        b.form = formOf(c);
        b.shapeStale = true;
        b.pos = c.worldCenter();
        b.pieces.clear();
        b.work.clear();
        b.inside.clear();
        c.slot_ = slot;
        w.order.push_back({slot, b.gen});
        ++w.liveBodies;
    } else {
        std::uint32_t slot;
        if (!w.freeVols.empty()) {
            slot = w.freeVols.back();
            w.freeVols.pop_back();
        } else {
            slot = std::uint32_t(w.vols.size());
            w.vols.emplace_back();
            w.hot.emplace_back();
        }
        VolumeRec& v = w.vols[slot];
        v.col.reset(&c);
        v.gen = c.gen_;
        v.live = true;
        v.binned = v.oversized = v.dirty = false;
        v.form = formOf(c);
        v.seq = w.nextSeq++;
        c.slot_ = slot;
        ++w.liveVols;
        // Filed at the next query, so fields set right after adding the component still count.
        w.markDirty(slot);
    }
}

void PhysicsWorld::remove(Collider& c) {
    if (c.world_ != this) return;
    Impl& w = *impl_;
    c.world_ = nullptr;
    if (c.body_) {
        BodyRec* b = w.body({c.slot_, c.gen_});
        if (!b) return;
        b->live = false;
        b->col.reset();
        b->pieces.clear();
        b->inside.clear();
        (w.detecting ? w.freedWhileDetecting : w.freeBodies).push_back(c.slot_);
        --w.liveBodies;
        if (++w.staleOrder > 16 && w.staleOrder * 2 > w.order.size() && !w.detecting) {
            std::erase_if(w.order, [&](const Handle& h) { return !w.body(h); });
            w.staleOrder = 0;
        }
    } else {
        if (!w.valid({c.slot_, c.gen_})) return;
        w.unbin(c.slot_);
        VolumeRec& v = w.vols[c.slot_];
        v.live = v.dirty = false;
        v.col.reset();
        w.freeVols.push_back(c.slot_);
        --w.liveVols;
    }
}

void PhysicsWorld::reclassify(GameObject& go, const Rigidbody* leaving) {
    bool body = hasRigidbody(go, leaving);
    for (Collider* c : go.getComponents<Collider>()) {
        if (c->world_ != this || c->body_ == body) continue;
        remove(*c);
        add(*c, leaving);
    }
}

// ---- motion
void PhysicsWorld::moved(Collider& c, MoveKind kind) {
    Impl& w = *impl_;
    if (!c.body_) {
        if (w.valid({c.slot_, c.gen_})) w.markDirty(c.slot_);
        return;
    }
    BodyRec* b = w.body({c.slot_, c.gen_});
    if (!b) return;
    if (kind == MoveKind::Place) b->shapeStale = true;  // turning and scaling arrive as placements
    Vec3 to = c.worldCenter();
    auto& p = b->pieces;
    if (p.size() >= kMaxPieces) {
        p.back().to = to;
    } else if (kind == MoveKind::Sweep) {
        p.push_back({b->pos, to, true});
    } else if (!p.empty() && !p.back().sweep) {
        p.back().to = to;  // jump after jump: only the landing counts
    } else {
        p.push_back({to, to, false});
    }
    b->pos = to;
}

void PhysicsWorld::shapeChanged(Collider& c) {
    if (c.body_) {
        if (BodyRec* b = impl_->body({c.slot_, c.gen_})) b->shapeStale = true;
    } else if (impl_->valid({c.slot_, c.gen_})) {
        impl_->markDirty(c.slot_);
    }
}

// ---- detection
void PhysicsWorld::Impl::report(Collider& bodyCol, Collider& volCol) {
    ++stats.reports;
    Ref<Collider> b(bodyCol), v(volCol);
    // Reports never nest (a detection cannot start inside one), so one buffer serves them all.
    auto& comps = reportBuffer;
    comps.clear();
    for (auto& c : bodyCol.gameObject().components()) comps.emplace_back(c.get());
    for (auto& r : comps) {
        if (!b || !v) return;
        if (Component* c = r.get()) c->onTriggerEnter(*v);
    }
    comps.clear();
    for (auto& c : volCol.gameObject().components()) comps.emplace_back(c.get());
    for (auto& r : comps) {
        if (!b || !v) return;
        if (Component* c = r.get()) c->onTriggerEnter(*b);
    }
}

// One motion of one body. Returns false when the body may not be swept further in this detection.
// shape: the body's shape, re-centred here on each motion.
bool PhysicsWorld::Impl::sweep(const Handle& h, Shape& shape, bool shapeFinite, Vec3 from, Vec3 to) {
    flushDirty();
    BodyRec* b = body(h);
    if (!b) return false;
    std::erase_if(b->inside, [&](const Handle& m) { return !valid(m); });

    D3 a(from), d = D3(to) - a;
    shape.center = a;
    const bool touches = shapeFinite && phys::finite(a) && phys::finite(d);  // damaged: touches nothing

    nextStamp();
    cand.clear();
    // Members come first and unfiltered: one the body has left must still be seen, to be let go.
    for (const Handle& m : b->inside) {
        hot[m.slot].member = hot[m.slot].stamp = stamp;
        cand.push_back(m.slot);
    }
    gather(a, a + d, shape.extent, cand);
    if (cand.empty()) return true;
    stats.candidates += cand.size();

    events.clear();
    for (std::uint32_t s : cand) {
        const VolumeRec& v = vols[s];
        Handle vh{s, v.gen};
        bool member = hot[s].member == stamp;
        double t0 = 0, t1 = 1;
        bool hit = false;
        if (touches && v.finite) {
            ++stats.exactTests;
            hit = phys::sweepInterval(shape, d, v.shape, t0, t1);
        }
        bool passes = hit && t1 < 1;
        if (member && hit && t0 == 0) {
            if (passes) events.push_back({t1, 0, v.seq, vh, false});
            continue;
        }
        if (member) events.push_back({0, 0, v.seq, vh, false});  // it moved off the body, or the body off it
        if (!hit) continue;
        bool instant = passes && t1 <= t0;
        events.push_back({t0, 1, v.seq, vh, instant});
        if (passes && !instant) events.push_back({t1, 0, v.seq, vh, false});
    }
    std::sort(events.begin(), events.end(), [](const Crossing& x, const Crossing& y) {
        if (x.t != y.t) return x.t < y.t;
        if (x.kind != y.kind) return x.kind < y.kind;
        return x.seq < y.seq;
    });

    for (const Crossing& e : events) {
        b = body(h);
        // Gone, or placed or moved by a callback: the rest of this path no longer happens.
        if (!b || !b->pieces.empty()) return false;
        auto leave = [&] {
            auto it = std::find_if(b->inside.begin(), b->inside.end(), [&](const Handle& m) {
                return m.slot == e.vol.slot && m.gen == e.vol.gen;
            });
            if (it != b->inside.end()) b->inside.erase(it);
        };
        if (e.kind == 0) {
            leave();
            continue;
        }
        if (!valid(e.vol)) continue;
        Collider* bc = b->col.get();
        Collider* vc = vols[e.vol.slot].col.get();
        if (!bc) return false;
        if (!vc) continue;
        if (doomed(*bc)) return false;
        if (doomed(*vc)) continue;
        b->inside.push_back(e.vol);
        report(*bc, *vc);
        if (e.leaveAfter && (b = body(h))) leave();
    }
    b = body(h);
    return b && b->pieces.empty();
}

void PhysicsWorld::Impl::processBody(const Handle& h) {
    BodyRec* b = body(h);
    if (!b) return;
    if (!b->pieces.empty()) {
        b->work.clear();  // moved by an earlier callback of this detection: its new motion comes next time
        return;
    }
    Collider* c = b->col.get();
    if (!c) return;
    ++stats.bodies;
    if (b->shapeStale) {
        b->shape = shapeOf(*c, b->form, D3(0.0));
        b->shapeFinite = phys::finite(b->shape);
        b->shapeStale = false;
    }
    // The record stays put during the detection (freed records are not handed out again before it
    // ends), so its shape can be re-centred in place.
    Shape& shape = b->shape;
    const bool shapeFinite = b->shapeFinite;
    if (b->work.empty()) {
        sweep(h, shape, shapeFinite, b->pos, b->pos);  // at rest: volumes may have come to it
        return;
    }
    for (std::size_t i = 0;; ++i) {
        b = body(h);
        if (!b || i >= b->work.size()) break;
        Piece p = b->work[i];
        if (!sweep(h, shape, shapeFinite, p.sweep ? p.from : p.to, p.to)) break;
    }
    if ((b = body(h))) b->work.clear();
}

void PhysicsWorld::Impl::finishDetection() {
    detecting = false;
    freeBodies.insert(freeBodies.end(), freedWhileDetecting.begin(), freedWhileDetecting.end());
    freedWhileDetecting.clear();
    if (staleOrder > 0) {
        std::erase_if(order, [&](const Handle& h) { return !body(h); });
        staleOrder = 0;
    }
}

void PhysicsWorld::contacts() {
    Impl& w = *impl_;
    if (w.detecting) return;  // a callback that runs a frame does not nest detections
    w.detecting = true;
    struct Finish {
        Impl& w;
        ~Finish() { w.finishDetection(); }
    } finish{w};
    w.stats = {};
    w.flushDirty();
    std::size_t n = w.order.size();
    // Motions made from here on belong to the next detection.
    for (std::size_t i = 0; i < n; ++i) {
        if (BodyRec* b = w.body(w.order[i])) {
            b->work.swap(b->pieces);
            b->pieces.clear();
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        Handle h = w.order[i];
        w.processBody(h);
    }
}

// ---- queries
std::vector<Collider*> PhysicsWorld::overlapping(const Collider& body) const {
    std::vector<Collider*> out;
    if (body.world_ != this || !body.body_) return out;
    const BodyRec* b = impl_->body({body.slot_, body.gen_});
    if (!b) return out;
    for (const Handle& m : b->inside)
        if (impl_->valid(m))
            if (Collider* c = impl_->vols[m.slot].col.get()) out.push_back(c);
    return out;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius) {
    Impl& w = *impl_;
    w.flushDirty();
    Shape s = Shape::sphere(D3(center), std::max(0.0, double(radius)));
    std::vector<std::uint32_t> found;
    w.nextStamp();
    w.gather(s.center, s.center, s.extent, found);
    std::vector<std::pair<std::uint64_t, Collider*>> hits;
    for (std::uint32_t slot : found) {
        const VolumeRec& v = w.vols[slot];
        if (!phys::overlaps(s, v.shape)) continue;
        if (Collider* c = v.col.get()) hits.emplace_back(v.seq, c);
    }
    std::sort(hits.begin(), hits.end(), [](auto& x, auto& y) { return x.first < y.first; });
    std::vector<Collider*> out;
    for (auto& h : hits) out.push_back(h.second);
    return out;
}

void PhysicsWorld::setCellSize(float size) {
    if (!(size > 0) || !std::isfinite(size)) return;
    Impl& w = *impl_;
    w.grid.reset(size);
    w.oversized.clear();
    for (std::uint32_t s = 0; s < w.vols.size(); ++s) {
        VolumeRec& v = w.vols[s];
        v.binned = v.oversized = false;
        if (v.live) w.markDirty(s);
    }
    w.flushDirty();
}

float PhysicsWorld::cellSize() const {
    return float(impl_->grid.cellSize());
}
std::size_t PhysicsWorld::volumeCount() const {
    return impl_->liveVols;
}
std::size_t PhysicsWorld::bodyCount() const {
    return impl_->liveBodies;
}
const PhysicsWorld::Stats& PhysicsWorld::lastStats() const {
    return impl_->stats;
}

}  // namespace eng
