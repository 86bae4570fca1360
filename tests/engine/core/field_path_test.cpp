// [FieldPath] parsing "Type[k].field[i]" paths and following them through reflected references.
#include "eng/field_path.h"

#include <string>
#include <vector>

#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/reflect.h"
#include "test_support.h"

namespace {

// Has one single reference and one list of references, the two kinds of field a path can step
// through. The names passed in reflect are the ones that paths use.
class Holder : public eng::Component {
    RB_COMPONENT(Holder)
public:
    eng::Ref<Holder> next;
    std::vector<eng::Ref<Holder>> items;
    void reflect(eng::Reflector& r) override {
        r.ref("next", next);
        r.list("items", items);
    }
};

TEST(FieldPath, OnlyATypeAndWholeIndicesParse) {
    struct Case {
        const char* text;
        bool ok;
    };
    // A bare type is refused because a path needs at least one field after it. The index
    // 99999999999 is all digits but lies beyond the range of a 32-bit int.
    for (const Case& c :
         {Case{"Holder.next", true}, Case{"Holder[2].items[0].next", true}, Case{"Holder", false},
          Case{"Holder.", false}, Case{"Holder.items[x]", false}, Case{"Holder.items[-1]", false},
          Case{"Holder.items[1", false}, Case{"Holder.items[1]x", false}, Case{"Holder.items[]", false},
          Case{"Holder.items[99999999999]", false}, Case{"9Holder.next", false}}) {
        std::vector<eng::PathStep> steps;
        EXPECT_EQ(eng::parseFieldPath(c.text, steps), c.ok) << c.text;
    }
    std::vector<eng::PathStep> steps;
    ASSERT_TRUE(eng::parseFieldPath("Holder[2].items[0].next", steps));
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].name, "Holder");
    EXPECT_EQ(steps[0].index, 2);
    EXPECT_EQ(steps[1].index, 0);
    // -1 marks a step written without an index, which keeps it distinct from an explicit [0].
    EXPECT_EQ(steps[2].index, -1);
}

class FieldPathTest : public rbtest::EngineTest {};

TEST_F(FieldPathTest, APathReachesTheNamedComponentOrSaysWhyNot) {
    Holder *first = nullptr, *second = nullptr, *leaf = nullptr;
    scene([&](eng::Scene& s) {
        first = &s.createObject("first").addComponent<Holder>();
        second = &s.createObject("second").addComponent<Holder>();
        leaf = &s.createObject("leaf").addComponent<Holder>();
    });
    // The type's index picks among the live Holders in the order they were created here, and
    // leaving it out means the first. So "Holder.items[0]" goes through first, while
    // "Holder[1].next" goes through second.
    first->items = {eng::Ref<Holder>(leaf)};
    second->next = eng::Ref<Holder>(leaf);
    struct Case {
        const char* text;
        eng::Component* want;
        const char* why;
    };
    for (const Case& c : {Case{"Holder.items[0]", leaf, ""}, Case{"Holder[1].next", leaf, ""},
                          Case{"Holder[3].next", nullptr, "only 3 live Holder"},
                          Case{"Holder.items", nullptr, "Holder.items is a list: give an index"},
                          Case{"Holder.items[1]", nullptr, "Holder.items has 1 entries"},
                          Case{"Holder.next[0]", nullptr, "Holder.next is not a list"},
                          Case{"Holder.next", nullptr, "Holder.next is empty"},
                          Case{"Holder.other", nullptr, "Holder has no field other"},
                          Case{"Other.next", nullptr, "no live Other"}}) {
        std::vector<eng::PathStep> steps;
        // All these paths are well formed; the failures expected below come from following them
        // through live objects, not from parsing.
        ASSERT_TRUE(eng::parseFieldPath(c.text, steps)) << c.text;
        std::string why;
        EXPECT_EQ(eng::resolveFieldPath(engine, steps, &why), c.want) << c.text;
        // Also checked for paths that resolve: the reason must then stay empty.
        EXPECT_EQ(why, c.why) << c.text;
    }
    leaf->gameObject().destroy();
    // Destruction waits for the frame. Afterwards the list still has its entry, and the reason
    // tells a reference whose target was destroyed from one that was never set.
    frame();
    std::vector<eng::PathStep> steps;
    ASSERT_TRUE(eng::parseFieldPath("Holder.items[0]", steps));
    std::string why;
    EXPECT_EQ(eng::resolveFieldPath(engine, steps, &why), nullptr);
    EXPECT_EQ(why, "Holder.items was destroyed");
}

}  // namespace
