// Two copies of the save written by two copies of the game on one store: what is kept never goes back.
#include <gtest/gtest.h>

#include <string>

#include "progress/Mission.h"
#include "progress/SaveMerge.h"
#include "progress/nrbf.h"

namespace {

// The defaults describe one known player who gave consent, so a table row names just the fields in
// which its two copies differ. Changing a default shifts the meaning of the rows that leave it
// out.
struct Copy {
    std::string id = "11111111-1111-4111-8111-111111111111";
    bool consent = true;
    int current = 0;
    int max = 0;
};

// The stamp is derived from the id, so a test can tell whether both player fields were taken from
// the same copy.
std::string bytesOf(const Copy& c) {
    auto b = rb::nrbf::writeDictionary({{"buildSet", std::string("Standard")},
                                        {"idClient", c.id},
                                        {"userStamp", "stamp of " + c.id},
                                        {"privacyPolicy", c.consent},
                                        {"currentPlay", c.current},
                                        {"maxSave", c.max}});
    return std::string(b.begin(), b.end());
}

rb::SaveLoad::Stored read(const std::string& bytes) {
    std::string why;
    auto s = rb::SaveLoad::Parse({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, &why);
    EXPECT_TRUE(s) << why;
    // A failed parse has already been reported above; falling back to default values lets the
    // caller's checks run on instead of reading an empty optional.
    return s.value_or(rb::SaveLoad::Stored{});
}

TEST(SaveMerge, TheHigherLevelTheFirstPlayerAndAGivenConsentAreKept) {
    const std::string other = "22222222-2222-4222-8222-222222222222";
    struct Case {
        const char* what;
        Copy stored, written;
        bool merged;  // false: the written copy is stored as it is
        int max;
        std::string id;
        bool consent;
    };
    // Consent and the first player come from the stored copy even when the new one has neither:
    // max 8 against 0 keeps 8, the stored id and consent true. A stored level of 5000 is cut to
    // maxSceneSet before it counts, while -7 loses to 2 and leaves nothing to merge.
    const Case cases[] = {
        {"the stored copy is further on",
         {.current = 8, .max = 8},
         {.current = 3, .max = 3},
         true,
         8,
         Copy{}.id,
         true},
        {"this copy is further on",
         {.current = 3, .max = 3},
         {.current = 8, .max = 8},
         false,
         8,
         Copy{}.id,
         true},
        {"the same level", {.max = 5}, {.current = 2, .max = 5}, false, 5, Copy{}.id, true},
        {"a new player over the stored one",
         {.max = 8},
         {.id = other, .consent = false},
         true,
         8,
         Copy{}.id,
         true},
        {"consent given in the other copy",
         {.consent = true, .max = 1},
         {.consent = false, .max = 1},
         true,
         1,
         Copy{}.id,
         true},
        {"a stored level past the catalogue",
         {.max = 5000},
         {.max = 2},
         true,
         rb::Mission::maxSceneSet,
         Copy{}.id,
         true},
        {"a stored level below zero", {.max = -7}, {.max = 2}, false, 2, Copy{}.id, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string written = bytesOf(c.written);
        auto m = rb::MergeSaves(bytesOf(c.stored), written);
        ASSERT_EQ(bool(m), c.merged);
        // Without a merge result the written bytes are what ends up stored, so the same checks
        // apply to them.
        const rb::SaveLoad::Stored kept = read(m ? m->bytes : written);
        EXPECT_EQ(kept.maxSave, c.max);
        EXPECT_EQ(kept.idClient, c.id);
        EXPECT_EQ(kept.userStamp, "stamp of " + c.id);
        EXPECT_EQ(kept.privacyPolicy, c.consent);
        // Unlike maxSave this may go down: in the first row the stored copy has 8 and the written
        // one 3, and 3 is kept.
        EXPECT_EQ(kept.currentPlay, c.written.current);  // the level this copy started last
        if (m) {
            // The decoded values travel beside the bytes and must agree with them.
            EXPECT_EQ(m->values.maxSave, c.max);
        }
    }
}

TEST(SaveMerge, AStoredCopyThatIsNoSaveLeavesTheWrittenOneAsItIs) {
    const std::string written = bytesOf({.max = 2});
    for (const std::string& stored :
         {std::string(), std::string("not a save"), written.substr(0, written.size() / 2)})
        EXPECT_FALSE(rb::MergeSaves(stored, written));
    // The same holds the other way round: with a good stored copy but unreadable written bytes
    // there is no merge either.
    EXPECT_FALSE(rb::MergeSaves(written, "not a save"));
}

}  // namespace
