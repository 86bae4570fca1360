// [Contacts] swept detection between balls and trigger volumes: thin volumes, path order, entries
// and re-entries, jumps, what callbacks may do, destroyed colliders, damaged numbers.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "physics_fixture.h"

namespace {

using eng::Vec3;
using phystest::Contacts;
using phystest::Lines;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

TEST_F(Contacts, FastBallCrossingAThinVolumeIsReportedOnceBodySideFirst) {
    scene([&](eng::Scene& s) {
        ball(s, "ball", {0, 0, 0}, 0.1f);
        box(s, "wall", {5, 0, 0}, {0.05f, 2, 2});
    });
    frame();
    EXPECT_THAT(log, IsEmpty());

    find("ball").transform().translate({10, 0, 0});  // one step is two hundred walls thick
    frame();
    EXPECT_EQ(take(), (Lines{"ball>wall", "wall<ball"}));
    EXPECT_THAT(inside("ball"), IsEmpty()) << "a volume crossed within one detection is not kept";
    frames(3);
    EXPECT_THAT(log, IsEmpty());
}

struct PathCase {
    const char* what;
    Vec3 from, to;
    Lines expected;
};
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.what;
}

class PathOrder : public Contacts, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathOrder, VolumesAreReportedInTheOrderTheBallReachesThem) {
    const PathCase& p = GetParam();
    scene([&](eng::Scene& s) {
        // Joined in reverse path order, and the big sphere's centre lies beyond the small box: only the
        // entry point along the path can give the expected order.
        box(s, "small", {5.5f, 0, 0}, {0.2f, 1, 1});
        sphere(s, "big", {9, 0, 0}, 4);
        box(s, "near", {2, 0, 0}, {0.2f, 1, 1});
        ball(s, "ball", p.from);
    });
    frame();
    take();
    find("ball").transform().translate(p.to - p.from);
    frame();
    EXPECT_EQ(entries(), p.expected) << p.what;
}

INSTANTIATE_TEST_SUITE_P(
    Contacts, PathOrder,
    ::testing::Values(PathCase{"forward", {0, 0, 0}, {14, 0, 0}, {"ball>near", "ball>big", "ball>small"}},
                      PathCase{"backward", {14, 0, 0}, {0, 0, 0}, {"ball>big", "ball>small", "ball>near"}},
                      PathCase{"starting inside a volume already reported",
                               {7, 0, 0},
                               {0, 0, 0},
                               {"ball>small", "ball>near"}}));

TEST_F(Contacts, ABoxBodyIsSweptWithItsOwnTurnedShape) {
    scene([&](eng::Scene& s) {
        auto& crate = s.createObject("crate");
        crate.transform().setPosition({-5, 0, 0});
        crate.transform().setLocalEulerAngles({0, 0, 90});  // long along y: it reaches y = +-1
        crate.addComponent<eng::Rigidbody>();
        crate.addComponent<eng::BoxCollider>(Vec3(0, 0, 0), Vec3(2, 0.2f, 0.2f));
        crate.addComponent<phystest::TriggerLog>(&log);
        box(s, "diamond", {3.5f, 1.2f, 0}, {0.3f, 0.3f, 0.3f}, {0, 0, 45});  // lowest corner y = 0.99
        box(s, "aloof", {4.5f, 1.25f, 0}, {0.3f, 0.3f, 0.3f}, {0, 0, 45});   // lowest corner y = 1.04
        sphere(s, "high", {0, 0.9f, 0}, 0.05f);
        sphere(s, "higher", {0, 1.2f, 0}, 0.05f);
        box(s, "post", {2, -0.9f, 0}, {0.1f, 0.1f, 0.1f});
    });
    find("crate").transform().translate({10, 0, 0});
    frame();
    EXPECT_EQ(entries(), (Lines{"crate>high", "crate>post", "crate>diamond"}));
}

TEST_F(Contacts, LeavingAndComingBackIsReportedAgainButRestingIsNot) {
    scene([&](eng::Scene& s) {
        ball(s, "ball", {0, 0, 0});
        sphere(s, "slot", {3, 0, 0}, 0.5f);
    });
    auto& t = find("ball").transform();
    t.translate({3, 0, 0});
    frame();
    EXPECT_EQ(take(), (Lines{"ball>slot", "slot<ball"}));
    EXPECT_EQ(inside("ball"), Lines{"slot"});

    frames(5);
    t.translate({0.2f, 0, 0});  // still inside
    frame();
    EXPECT_THAT(log, IsEmpty());

    t.translate({3, 0, 0});
    frame();
    EXPECT_THAT(inside("ball"), IsEmpty());
    t.translate({-3.2f, 0, 0});
    frame();
    EXPECT_EQ(take(), (Lines{"ball>slot", "slot<ball"}));
}

// Arms a volume from its update, the way game code enables a slot during a frame.
class Arm : public eng::Component {
    RB_COMPONENT(Arm)

public:
    eng::Ref<eng::Collider> target;
    bool armNow = false;
    void update() override {
        if (armNow && target) target->setEnabled(true);
        armNow = false;
    }
};

TEST_F(Contacts, AVolumeEnabledAroundARestingBallReportsItAtTheNextDetection) {
    Arm* arm = nullptr;
    scene([&](eng::Scene& s) {
        ball(s, "ball", {0, 0, 0});
        sphere(s, "slot", {0, 0, 0}, 1).getComponent<eng::Collider>()->setEnabled(false);
        arm = &s.createObject("arm").addComponent<Arm>();
    });
    arm->target = &collider("slot");
    frame();
    EXPECT_THAT(log, IsEmpty());

    collider("slot").setEnabled(true);
    EXPECT_THAT(log, IsEmpty()) << "reported by a detection, not by the enabling call";
    frame();
    EXPECT_EQ(take(), (Lines{"ball>slot", "slot<ball"}));
    frames(2);
    EXPECT_THAT(log, IsEmpty());

    // Every way of taking the volume away and bringing it back makes a fresh volume.
    collider("slot").setEnabled(false);
    frame();
    arm->armNow = true;  // enabled during the frame, before its detection
    frame();
    EXPECT_EQ(entries(), Lines{"ball>slot"});
    take();
    find("slot").setActive(false);
    frame();
    find("slot").setActive(true);
    frame();
    EXPECT_EQ(entries(), Lines{"ball>slot"});
}

TEST_F(Contacts, ABallMadeInsideAVolumeReportsItAtTheNextDetection) {
    scene([&](eng::Scene& s) {
        sphere(s, "slot", {5, 0, 0}, 1);
        sphere(s, "origin", {0, 0, 0}, 1);
    });
    frame();
    engine.instantiate(eng::Prefab{"ball", [&](eng::GameObject& g) { makeBall(g, {5, 0, 0}); }});
    EXPECT_THAT(log, IsEmpty());
    frame();
    EXPECT_EQ(take(), (Lines{"ball>slot", "slot<ball"}));

    // A factory makes the ball where its template stands (inside "origin") and places it in the same
    // frame: only where it lands counts.
    auto& copy = engine.instantiate(eng::Prefab{"copy", [&](eng::GameObject& g) { makeBall(g, {0, 0, 0}); }});
    copy.transform().setPosition({5, 0, 0.5f});
    frame();
    EXPECT_EQ(entries(), Lines{"copy>slot"});
}

TEST_F(Contacts, AJumpTouchesOnlyWhereItLands) {
    scene([&](eng::Scene& s) {
        ball(s, "ball", {0, 0, 0});
        box(s, "between", {5, 0, 0}, {1, 4, 4});
        sphere(s, "landing", {10, 0, 0}, 1);
        sphere(s, "passed", {20, 0, 0}, 1);
    });
    auto& t = find("ball").transform();
    frame();
    t.setPosition({10, 0, 0});
    frame();
    EXPECT_EQ(take(), (Lines{"ball>landing", "landing<ball"}));

    // Two placements before one detection: the first is not a landing.
    t.setPosition({20, 0, 0});
    t.setPosition({10, 0.5f, 0});
    frame();
    EXPECT_THAT(log, IsEmpty());

    // A jump out and a jump back are a leave and an entry.
    t.setPosition({0, 0, 0});
    frame();
    t.setPosition({10, 0, 0});
    frame();
    EXPECT_EQ(entries(), Lines{"ball>landing"});
}

TEST_F(Contacts, ABodyWhoseColliderIsDisabledInACallbackReportsNothingMore) {
    scene([&](eng::Scene& s) {
        // Like a ball that has touched its second wire: it switches its own collider off.
        ball(s, "ball", {0, 0, 0}, 0.25f, [&](eng::Collider& other) {
            if (other.gameObject().name() == "wire1") collider("ball").setEnabled(false);
        });
        sphere(s, "wire1", {2, 0, 0}, 0.4f);
        sphere(s, "wire2", {4, 0, 0}, 0.4f);
    });
    auto& t = find("ball").transform();
    t.translate({6, 0, 0});
    frame();
    EXPECT_EQ(take(), (Lines{"ball>wire1", "wire1<ball"})) << "the report under way still reaches the volume";
    t.translate({-6, 0, 0});
    frame();
    t.setPosition({4, 0, 0});
    frame();
    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(world().bodyCount(), 0u);
}

TEST_F(Contacts, ABodyPlacedByACallbackIsNotSweptFurtherInThatDetection) {
    scene([&](eng::Scene& s) {
        ball(s, "ball", {0, 0, 0});
        // Like a track entry: the ball jumps to the track's start and takes its first step at once.
        sphere(s, "entry", {2, 0, 0}, 0.5f, [](eng::Collider& other) {
            other.transform().setPosition({10, 0, 0});
            other.transform().translate({2, 0, 0});
        });
        sphere(s, "skipped", {4, 0, 0}, 0.5f);
        sphere(s, "start", {10, 0, 0}, 0.5f);
        sphere(s, "road", {11.5f, 0, 0}, 0.3f);
    });
    find("ball").transform().translate({6, 0, 0});
    frame();
    EXPECT_EQ(take(), (Lines{"ball>entry", "entry<ball"}));
    frame();
    EXPECT_EQ(entries(), (Lines{"ball>start", "ball>road"}));
}

TEST_F(Contacts, CallbacksMayMakeDestroyAndArmThings) {
    scene([&](eng::Scene& s) {
        ball(s, "ball", {0, 0, 0});
        sphere(s, "maker", {2, 0, 0}, 0.5f, [&](eng::Collider&) {
            find("maker").destroy();
            engine.instantiate(eng::Prefab{"child", [&](eng::GameObject& g) { makeBall(g, {20, 0, 0}); }});
            collider("gate").setEnabled(true);
        });
        sphere(s, "killer", {3, 0, 0}, 0.4f, [](eng::Collider& other) { other.gameObject().destroy(); });
        sphere(s, "after", {4.5f, 0, 0}, 0.5f);
        sphere(s, "pen", {20, 0, 0}, 1);
        sphere(s, "gate", {30, 0, 0}, 1).getComponent<eng::Collider>()->setEnabled(false);
        ball(s, "sitter", {30, 0, 0});
    });
    frame();
    find("ball").transform().translate({6, 0, 0});
    frame();
    frame();
    auto seen = entries();
    EXPECT_THAT(seen, UnorderedElementsAre("ball>maker", "ball>killer", "child>pen", "sitter>gate"))
        << "a ball marked for destruction reports nothing after that";
    EXPECT_LT(std::find(seen.begin(), seen.end(), "ball>maker"),
              std::find(seen.begin(), seen.end(), "ball>killer"));
    EXPECT_EQ(world().bodyCount(), 2u);
    EXPECT_EQ(engine.activeScene().find("maker"), nullptr);
}

TEST_F(Contacts, DestroyedVolumesAndBodiesVanish) {
    scene([&](eng::Scene& s) {
        ball(s, "ball", {0, 0, 0});
        sphere(s, "a", {0, 0, 0}, 1);
        sphere(s, "b", {3, 0, 0}, 0.5f);
    });
    frame();
    EXPECT_EQ(inside("ball"), Lines{"a"});
    find("a").destroy();
    frame();
    EXPECT_THAT(inside("ball"), IsEmpty());
    EXPECT_EQ(world().volumeCount(), 1u);

    take();
    find("b").destroy();
    find("ball").transform().translate({6, 0, 0});  // through b while b is on its way out
    frame();
    EXPECT_THAT(log, IsEmpty());

    eng::Collider& c = collider("ball");
    eng::Ref<eng::Collider> ref(c);
    find("ball").destroy();
    frames(2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(world().bodyCount(), 0u);
    EXPECT_EQ(world().volumeCount(), 0u);
}

TEST_F(Contacts, BodiesNeverReportEachOther) {
    scene([&](eng::Scene& s) {
        ball(s, "a", {0, 0, 0}, 0.5f);
        ball(s, "b", {4, 0, 0}, 0.5f);
    });
    find("a").transform().translate({4, 0, 0});
    find("b").transform().translate({-4, 0, 0});
    frames(2);
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(Contacts, AddingOrRemovingARigidbodyTurnsAColliderIntoABodyOrAVolume) {
    scene([&](eng::Scene& s) {
        sphere(s, "thing", {0, 0, 0}, 0.5f);
        sphere(s, "slot", {0, 0, 0}, 1);
    });
    frame();
    EXPECT_THAT(log, IsEmpty()) << "volumes do not report each other";

    auto& rb = find("thing").addComponent<eng::Rigidbody>();
    EXPECT_TRUE(collider("thing").isBody());
    frame();
    EXPECT_EQ(entries(), Lines{"thing>slot"});

    rb.destroy();
    frame();
    EXPECT_FALSE(collider("thing").isBody());
    EXPECT_EQ(world().bodyCount(), 0u);
    EXPECT_EQ(world().volumeCount(), 2u);
}

TEST_F(Contacts, AVolumeThatMovesIsFoundWhereItWent) {
    scene([&](eng::Scene& s) {
        ball(s, "ball", {50, 0, 0});
        sphere(s, "slot", {0, 0, 0}, 1);
        auto& rack = s.createObject("rack");
        auto& shelf = rack.createChild("shelf");
        shelf.transform().setLocalPosition({0, 10, 0});
        shelf.addComponent<eng::BoxCollider>(Vec3(0, 0, 0), Vec3(1, 1, 1));
    });
    frame();
    find("slot").transform().setPosition({50, 0, 0});
    frame();
    EXPECT_EQ(entries(), Lines{"ball>slot"});

    take();
    find("slot").transform().setPosition({0, 0, 0});
    frame();
    EXPECT_THAT(inside("ball"), IsEmpty());
    find("slot").transform().setPosition({50, 0.5f, 0});
    frame();
    EXPECT_EQ(entries(), Lines{"ball>slot"});

    take();
    find("rack").transform().setPosition({50, -10, 0});  // carries its child volume onto the ball
    frame();
    EXPECT_EQ(entries(), Lines{"ball>shelf"});
}

TEST_F(Contacts, ShapeFieldsCountWhenSetOnJoiningAndAfterARefresh) {
    scene([&](eng::Scene& s) {
        ball(s, "ball", {0, 0, 0}, 0.1f);
        ball(s, "far", {3, 0, 0}, 0.1f);
    });
    // Added at run time and sized in the same frame, as game code does.
    auto& slot = engine.createObject("slot");
    auto& c = slot.addComponent<eng::SphereCollider>();
    c.radius = 0.05f;
    slot.transform().setPosition({1, 0, 0});
    frame();
    EXPECT_THAT(log, IsEmpty());

    c.radius = 1.5f;  // now reaches the ball at the origin, but the world has not been told
    frame();
    EXPECT_THAT(log, IsEmpty());
    c.refreshShape();
    frame();
    EXPECT_EQ(entries(), Lines{"ball>slot"});

    take();
    auto& far = *find("far").getComponent<eng::SphereCollider>();
    far.radius = 0.6f;  // a body's fields follow the same rule
    far.refreshShape();
    frame();
    EXPECT_EQ(entries(), Lines{"far>slot"});
}

TEST_F(Contacts, OverlapQueriesListVolumesInTheOrderTheyJoined) {
    scene([&](eng::Scene& s) {
        sphere(s, "b", {0, 0, 0}, 1);
        box(s, "a", {0.5f, 0, 0}, {1, 1, 1}, {0, 0, 45});
        sphere(s, "off", {0, 0, 0}, 1).getComponent<eng::Collider>()->setEnabled(false);
        sphere(s, "far", {5, 0, 0}, 1);
        ball(s, "ball", {0, 0, 0});
    });
    auto names = [](const std::vector<eng::Collider*>& cs) {
        Lines out;
        for (auto* c : cs) out.push_back(c->gameObject().name());
        return out;
    };
    EXPECT_EQ(names(world().overlapPoint({0, 0, 0})), (Lines{"b", "a"})) << "bodies are not listed";
    EXPECT_EQ(names(world().overlapSphere({3.5f, 0, 0}, 0.6f)), Lines{"far"});
    EXPECT_THAT(world().overlapSphere({3.5f, 0, 0}, 0.4f), IsEmpty());
    collider("off").setEnabled(true);
    EXPECT_EQ(names(world().overlapPoint({0, 0, 0})), (Lines{"b", "a", "off"}));
    EXPECT_THAT(world().overlapping(collider("b")), IsEmpty()) << "a volume overlaps nothing itself";
}

TEST_F(Contacts, DamagedNumbersNeitherCrashNorHangAndHugeThingsStillWork) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    scene([&](eng::Scene& s) {
        box(s, "huge", {0, 1e7f, 0}, {1e7f, 1e7f, 1e7f});  // too big to file in cells
        sphere(s, "far", {1e8f, 1e7f, 0}, 1);              // beyond the grid's range
        sphere(s, "broken", {nan, 0, 0}, 1);
        sphere(s, "endless", {0, 0, 0}, inf);
        sphere(s, "vast", {3e38f, 0, 0}, 1e38f);  // its bounds reach past the float range
        sphere(s, "slot", {-100, 0, 0}, 1);
        ball(s, "ball", {0, 1e7f, 0});
        ball(s, "lost", {nan, nan, nan});
        ball(s, "runaway", {-110, 0, 0});
    });
    frame();
    EXPECT_EQ(take(), (Lines{"ball>huge", "huge<ball"}));

    find("ball").transform().translate({1e8f, 0, 0});  // far longer than any walk through cells
    find("lost").transform().translate({1, 1, 1});
    frame();
    EXPECT_EQ(entries(), Lines{"ball>far"});

    take();
    find("ball").transform().translate({inf, 0, 0});
    find("lost").transform().setPosition({0, 1e7f, 0});  // back in the world: inside "huge"
    // A loop moving a body in tiny steps, many thousand times before one detection.
    for (int i = 0; i < 200000; ++i) find("runaway").transform().translate({0.0001f, 0, 0});
    frame();
    EXPECT_THAT(entries(), UnorderedElementsAre("lost>huge", "runaway>slot"));
    EXPECT_THAT(world().overlapPoint({nan, 0, 0}), IsEmpty());
    world().setCellSize(-1);
    world().setCellSize(nan);
    EXPECT_EQ(world().cellSize(), 1.0f);
}

}  // namespace
