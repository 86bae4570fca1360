// [Contacts][Shapes] box volumes turned and scaled with their objects, and swept reports checked
// against a sampled reference over random scenes and grid cell sizes.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "physics_fixture.h"

namespace {

using eng::Vec3;
using phystest::Contacts;
using phystest::Lines;
using ::testing::IsEmpty;

// Checks box and sphere volumes by moving a ball, running a frame so that detection takes place,
// and comparing the entries logged. The fixed cases place the ball by a jump, which tests the
// landing point alone, or translate it, which tests the whole path. The random test sweeps balls
// through many volumes and compares the reports with distances it works out itself at points along
// the path. The log keeps growing until take() empties it, so tests that loop must clear it
// between rounds.
struct BoxCase {
    const char* what;
    Vec3 size, euler, scale, center;
    Vec3 point;
    bool inside;
};
// GoogleTest finds this overload by argument type and prints the case's label when it shows the
// parameter.
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.what;
}

class BoxVolumes : public Contacts, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxVolumes, FollowTheirObjectsRotationAndScale) {
    const BoxCase& c = GetParam();
    scene([&](eng::Scene& s) {
        // The centre is set while the scene is being built, before the first detection, so no
        // refreshShape() call is needed.
        box(s, "box", {0, 0, 0}, c.size, c.euler, c.scale).getComponent<eng::BoxCollider>()->center =
            c.center;
        // The ball starts far from the box and is tiny, so it acts almost as a point: the 0.05
        // margins in the plain cases are five times its radius.
        ball(s, "ball", {100, 0, 0}, 0.01f);
    });
    frame();
    // A jump, since a translate from x = 100 could cross the box on the way and report it even
    // when the point lies outside.
    find("ball").transform().setPosition(c.point);
    frame();
    EXPECT_EQ(entries(), c.inside ? Lines{"ball>box"} : Lines{}) << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Contacts, BoxVolumes, ::testing::ValuesIn(std::vector<BoxCase>{
    // what                     size             euler       scale       centre     point            inside
    {"plain, inside a face",     {2, 1, 1},       {0, 0, 0},  {1, 1, 1},  {0, 0, 0}, {0.95f, 0, 0},   true},
    {"plain, past a face",       {2, 1, 1},       {0, 0, 0},  {1, 1, 1},  {0, 0, 0}, {1.05f, 0, 0},   false},
    {"z 90: long along y",       {4, .5f, .5f},   {0, 0, 90}, {1, 1, 1},  {0, 0, 0}, {0, 1.8f, 0},    true},
    {"z 90: short along x",      {4, .5f, .5f},   {0, 0, 90}, {1, 1, 1},  {0, 0, 0}, {1.8f, 0, 0},    false},
    {"z 45: on the diagonal",    {4, .2f, .2f},   {0, 0, 45}, {1, 1, 1},  {0, 0, 0}, {1.2f, 1.2f, 0}, true},
    {"z 45: beside it",          {4, .2f, .2f},   {0, 0, 45}, {1, 1, 1},  {0, 0, 0}, {1.2f, 0, 0},    false},
    {"x 90: long along z",       {.2f, 4, .2f},   {90, 0, 0}, {1, 1, 1},  {0, 0, 0}, {0, 0, 1.8f},    true},
    {"x 90: not along y",        {.2f, 4, .2f},   {90, 0, 0}, {1, 1, 1},  {0, 0, 0}, {0, 1.8f, 0},    false},
    {"scaled 3 in x, inside",    {1, 1, 1},       {0, 0, 0},  {3, 1, 1},  {0, 0, 0}, {1.4f, 0, 0},    true},
    {"scaled 3 in x, outside",   {1, 1, 1},       {0, 0, 0},  {3, 1, 1},  {0, 0, 0}, {1.6f, 0, 0},    false},
    {"mirrored scale",           {1, 1, 1},       {0, 0, 0},  {-2, 1, 1}, {0, 0, 0}, {0.9f, 0, 0},    true},
    {"scaled, then turned",      {1, 1, 1},       {0, 0, 90}, {3, 1, 1},  {0, 0, 0}, {0, 1.4f, 0},    true},
    {"scaled, turned: not x",    {1, 1, 1},       {0, 0, 90}, {3, 1, 1},  {0, 0, 0}, {1.4f, 0, 0},    false},
    {"centre turns with it",     {.5f, .5f, .5f}, {0, 0, 90}, {1, 1, 1},  {1, 0, 0}, {0, 1, 0},       true},
    {"centre not left unturned", {.5f, .5f, .5f}, {0, 0, 90}, {1, 1, 1},  {1, 0, 0}, {1, 0, 0},       false},
}));
// clang-format on

TEST_F(Contacts, ABoxUnderATurnedScaledParentUsesTheWorldPlacement) {
    scene([&](eng::Scene& s) {
        auto& rack = s.createObject("rack");
        rack.transform().setLocalEulerAngles({0, 0, 90});
        rack.transform().setLocalScale({2, 2, 2});
        auto& shelf = rack.createChild("shelf");
        shelf.transform().setLocalPosition({1, 0, 0});  // world (0, 2, 0)
        // The parent doubles the size to (2, 0.4, 0.4) and turns its length onto y, so the box
        // spans y from 1 to 3 and x from -0.2 to 0.2. That puts (0, 2.9) and (-0.15, 1.2) inside
        // and (0.3, 2) outside.
        shelf.addComponent<eng::BoxCollider>(Vec3(0, 0, 0), Vec3(1, 0.2f, 0.2f));
        ball(s, "ball", {100, 0, 0}, 0.01f);
    });
    auto& t = find("ball").transform();
    for (auto [p, in] : {std::pair{Vec3(0, 2.9f, 0), true}, std::pair{Vec3(0.3f, 2, 0), false},
                         std::pair{Vec3(-0.15f, 1.2f, 0), true}}) {
        // Leaving first makes the next landing a fresh entry, as a ball that stays inside is not
        // reported again. take() then drops the earlier rounds from the log.
        t.setPosition({100, 0, 0});
        frame();
        take();
        t.setPosition(p);
        frame();
        EXPECT_EQ(entries(), in ? Lines{"ball>shelf"} : Lines{}) << p.x << "," << p.y;
    }
}

TEST_F(Contacts, ASweepPastATurnedPlankInsideItsBoundsTouchesNothing) {
    scene([&](eng::Scene& s) {
        box(s, "plank", {0, 0, 0}, {5.66f, 0.1f, 0.1f}, {0, 0, 45});  // the diagonal from (-2,-2) to (2,2)
        ball(s, "ball", {-2, 1, 0}, 0.25f);
    });
    auto& t = find("ball").transform();
    // This path runs parallel to the plank at 3 / sqrt(2), about 2.12, from its axis, far more
    // than the ball's radius of 0.25.
    t.translate({1, 1, 0});  // inside the plank's world bounds, far from the plank
    frame();
    EXPECT_THAT(log, IsEmpty());
    t.setPosition({-5, 1.5f, 0});
    frame();
    // The counterpart: at y = 1.5 the path crosses the diagonal near x = 1.5, so the plank must be
    // reported.
    t.translate({10, 0, 0});
    frame();
    EXPECT_EQ(entries(), Lines{"ball>plank"});
}

// ---- random scenes against a reference
struct Vol {
    std::string name;
    bool isBox;
    Vec3 pos, euler, scale, size;
    float radius;
    // Radius of a sphere around the centre that encloses the whole volume, whatever its turn. For
    // a box this is half the diagonal of its scaled size.
    float reach() const { return isBox ? 0.5f * glm::length(size * glm::abs(scale)) : radius; }
    // Distance between the surfaces of the volume and a sphere (p, r); <= 0 when they overlap.
    double gap(Vec3 p, float r) const {
        if (!isBox) return double(glm::length(p - pos)) - radius - r;
        // Undoes the turn only. Scale goes into the half size instead, so the distance stays in
        // world units.
        Vec3 local = glm::inverse(eng::eulerToQuat(euler)) * (p - pos);
        Vec3 half = 0.5f * size * glm::abs(scale);
        // How far the point lies past the faces on each axis, zero where it is within them. With
        // half (1, 0.5, 0.5) and local (1.3, 0.9, 0) this is (0.3, 0.4, 0), length 0.5, so a ball
        // of radius 0.5 just touches.
        Vec3 out = glm::max(glm::abs(local) - half, Vec3(0));
        return double(glm::length(out)) - r;
    }
};

class RandomScenes : public Contacts, public ::testing::WithParamInterface<float> {};

TEST_P(RandomScenes, SweptReportsMatchASampledReference) {
    // The fixed seed repeats the same draws on each run of a build, so a failing trial can be run
    // again.
    std::mt19937 rng(1234);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto point = [&] { return Vec3(uni(-10, 10), uni(-10, 10), uni(-2, 2)); };
    std::vector<Vol> vols;
    for (int i = 0; i < 250; ++i) {
        Vol v{"v" + std::to_string(i),
              i % 2 == 0,
              point(),
              {uni(0, 360), uni(0, 360), uni(0, 360)},
              {uni(0.5f, 2), uni(0.5f, 2), uni(0.5f, 2)},
              {uni(0.1f, 1.5f), uni(0.1f, 1.5f), uni(0.1f, 1.5f)},
              uni(0.1f, 1)};
        // sphere() is given neither turn nor scale, so the record is reset to match the volume
        // that gets built.
        if (!v.isBox) {
            v.euler = Vec3(0);
            v.scale = Vec3(1);
        }
        vols.push_back(v);
    }
    scene([&](eng::Scene& s) {
        for (auto& v : vols) {
            if (v.isBox) {
                box(s, v.name, v.pos, v.size, v.euler, v.scale);
            } else {
                sphere(s, v.name, v.pos, v.radius);
            }
        }
    });
    world().setCellSize(GetParam());

    for (int trial = 0; trial < 60; ++trial) {
        Vec3 from = point();
        Vec3 dir = glm::normalize(Vec3(uni(-1, 1), uni(-1, 1), uni(-0.3f, 0.3f)));
        Vec3 to = from + dir * uni(0.1f, 15);
        float r = uni(0.05f, 0.5f);
        auto& g = engine.createObject("ball");
        makeBall(g, from, r);
        // Moved before its first detection, which must therefore cover the path from its start, as
        // sample 0 of the reference does.
        g.transform().translate(to - from);
        frame();
        Lines seen;
        for (auto& e : entries()) seen.push_back(e.substr(5));  // "ball>" off
        // The ball must be gone and the log empty before the next trial, or old entries would
        // count as new reports.
        g.destroy();
        frame();
        take();

        std::map<std::string, int> firstSample;  // reference: first of 4000 samples that overlaps
        std::map<std::string, const Vol*> byName;
        for (auto& v : vols) {
            // Filled before the distance check skips a volume, because the grazing check below
            // looks up any reported name.
            byName[v.name] = &v;
            // The point of the path nearest the volume's centre: the projection onto the path,
            // clamped so that it stays between the two ends.
            Vec3 c =
                glm::clamp(glm::dot(v.pos - from, to - from) / glm::dot(to - from, to - from), 0.0f, 1.0f) *
                    (to - from) +
                from;
            // Too far away to touch at any sample, so the costly loop is skipped. The extra 0.01
            // leaves room for rounding.
            if (glm::length(v.pos - c) > v.reach() + r + 0.01f) continue;
            // Both ends are included. Paths are at most 15 long, so samples lie no more than
            // 0.00375 apart.
            for (int k = 0; k <= 4000; ++k) {
                if (v.gap(glm::mix(from, to, k / 4000.0f), r) <= 0) {
                    firstSample[v.name] = k;
                    break;
                }
            }
        }
        SCOPED_TRACE("trial " + std::to_string(trial));
        for (auto& [name, k] : firstSample)
            EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end()) << name << " missed";
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), seen[i]), 1) << seen[i] << " twice";
            // An overlap seen by a sample already proves the report right.
            if (firstSample.count(seen[i])) continue;
            // Reported but between samples: it must graze the path.
            double closest = 1e9;
            // Ten times finer than the first pass. A brief touch can fall between samples, so the
            // report stands if the surfaces come within 0.002 of each other.
            for (int k = 0; k <= 40000; ++k)
                closest = std::min(closest, byName[seen[i]]->gap(glm::mix(from, to, k / 40000.0f), r));
            EXPECT_LT(closest, 2e-3) << seen[i] << " reported without touching";
        }
        for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
            if (!firstSample.count(seen[i]) || !firstSample.count(seen[i + 1])) continue;
            // Two samples of slack, because sampling cannot settle the order of nearly
            // simultaneous entries. First samples 102 then 100 pass; 103 then 100 fail.
            EXPECT_LE(firstSample[seen[i]], firstSample[seen[i + 1]] + 2)
                << seen[i] << " reported before " << seen[i + 1];
        }
    }
}

// Grid cells smaller than, similar to and larger than most volumes: the cell size must not change
// what is reported.
INSTANTIATE_TEST_SUITE_P(Contacts, RandomScenes, ::testing::Values(0.3f, 1.0f, 7.0f));

}  // namespace
