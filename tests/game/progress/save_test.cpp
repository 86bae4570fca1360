// [Persist][Save] The save file: a new player's file, what is read back, damaged files moved aside with
// nothing else lost, writes that fail without harming the file already there, and the side files
// (temporary, bad) that must never be followed, reused or destroyed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include "eng/application.h"
#include "progress/nrbf.h"
#include "save_fixture.h"

namespace {

using boottest::Bytes;
using boottest::saveOf;
using boottest::slurp;
using boottest::spill;
using boottest::valueIn;
using rb::nrbf::Dictionary;
using savetest::SaveTest;
namespace fs = std::filesystem;

TEST_F(SaveTest, AFirstStartWritesTheNewPlayersFileAndReadsItBack) {
    save->StartUp();
    int none = lineOf("No saved game"), made = lineOf("<color=#00AAFF>New user save done.</color>"),
        loaded = lineOf("<color=#00AAFF>Load done.</color>");
    // These comparisons pin the order: the start line first, then the notice that no save exists,
    // then the write, then the load. Reporting the load before the new file was written would fail
    // here.
    EXPECT_TRUE(lineOf("StartUp SaveLoad.") == 0 && none > 0 && none < made && made < loaded);
    EXPECT_EQ(save->_filePath, saveFile().string());

    Dictionary d = readSave();
    std::vector<std::string> keys;
    for (auto& [k, v] : d) keys.push_back(k);
    // A Dictionary keeps its entries in sequence, so comparing the keys as a vector pins their
    // order as well as their names. Other tests reach privacyPolicy by position 3, which rests on
    // this order.
    EXPECT_EQ(keys, (std::vector<std::string>{"buildSet", "idClient", "userStamp", "privacyPolicy",
                                              "currentPlay", "maxSave"}));
    EXPECT_EQ(user->idClient, valueIn<std::string>(d, "idClient"));
    EXPECT_EQ(user->userStamp, valueIn<std::string>(d, "userStamp"));
    EXPECT_FALSE(user->privacyPolicy);
    EXPECT_EQ(mis->currentPlay, 0);
    EXPECT_EQ(mis->maxSave, 0);
    EXPECT_FALSE(fs::exists(tempFile()));
}

TEST_F(SaveTest, WhatAFileHoldsIsWhatTheGameStartsWith) {
    struct Case {
        const char* name;
        Dictionary file;
        bool privacy;
        std::int32_t current, max;
        bool warns = false;
    };
    Dictionary noPrivacy = saveOf(true, 2, 3);
    noPrivacy.erase(noPrivacy.begin() + 3);
    Dictionary extra = saveOf(true, 1, 4);
    // One foreign entry goes in front and one at the end. A reader that went by position would be
    // one entry off from the start, so 1 and 4 come out only when entries are looked up by name.
    extra.emplace(extra.begin(), "volume", 7);
    extra.emplace_back("nickname", "小明");
    Dictionary reversed = saveOf(false, 6, 8);
    std::reverse(reversed.begin(), reversed.end());
    const Case cases[] = {
        {"accepted", saveOf(true, 5, 7), true, 5, 7},
        {"no privacy key: asked again", noPrivacy, false, 2, 3},
        {"highest level above 9 is lowered", saveOf(true, 4, 12), true, 4, 9},
        {"keys of ours in any order, others ignored", extra, true, 1, 4},
        {"reversed", reversed, false, 6, 8},
        {"a level that does not exist starts from 0", saveOf(true, 42, 9), true, 0, 9, true},
    };
    // The cases run on the same objects, so each start has to replace what the one before left.
    // After the first case the consent is true and the highest level 7; the second must bring them
    // to false and 3. An absent key therefore resets the consent, and a lower stored level is
    // taken as it is.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSave(c.file);
        log.clear();
        save->StartUp();
        EXPECT_EQ(user->privacyPolicy, c.privacy);
        EXPECT_EQ(mis->currentPlay, c.current);
        EXPECT_EQ(mis->maxSave, c.max);
        EXPECT_EQ(user->idClient, valueIn<std::string>(c.file, "idClient"));
        EXPECT_EQ(log.count(eng::LogLevel::Error), 0);
        EXPECT_EQ(log.lines().size(), c.warns ? 3u : 2u);  // "StartUp SaveLoad.", "Load done."
        EXPECT_FALSE(fs::exists(badFile()));
    }
}

TEST_F(SaveTest, TheIdentifierSurvivesEverySaveAndTheEditionOnlyChangesItsName) {
    save->StartUp();
    const std::string id = user->idClient, stamp = user->userStamp;
    user->buildSet = rb::BuildSet::Classroom;
    user->privacyPolicy = true;
    mis->currentPlay = 3;
    mis->maxSave = 5;
    ASSERT_TRUE(save->SaveData());
    EXPECT_TRUE(log.contains("<color=#00AAFF>Save done.</color>"));
    Dictionary d = readSave();
    EXPECT_EQ(d, (Dictionary{{"buildSet", "Classroom"},
                             {"idClient", id},
                             {"userStamp", stamp},
                             {"privacyPolicy", true},
                             {"currentPlay", 3},
                             {"maxSave", 5}}));
    save->StartUp();
    EXPECT_EQ(user->idClient, id);
    EXPECT_EQ(log.count("No saved game"), 1);
}

// Any damage: the bad bytes are kept aside exactly, the player starts as new, and the game goes on.
class DamagedSaveTest : public SaveTest {
protected:
    // True when the file was refused; checks everything that must hold then.
    bool startOn(const Bytes& bytes) {
        spill(saveFile(), bytes);
        log.clear();
        save->StartUp();
        EXPECT_TRUE(log.contains("<color=#00AAFF>Load done.</color>"));
        // The presence of the bad file is what tells refused from accepted. That holds only if
        // none stood there before the call, so a test using this helper must not put one there
        // first.
        if (!fs::exists(badFile())) {
            EXPECT_EQ(slurp(saveFile()), bytes) << "an accepted file is not rewritten at start-up";
            return false;
        }
        EXPECT_EQ(slurp(badFile()), bytes);
        EXPECT_EQ(log.count(eng::LogLevel::Error), 1);
        bool named = false;
        for (auto& l : log.lines())
            named |= l.level == eng::LogLevel::Error &&
                     l.text.find("cannot be used (") != std::string::npos &&
                     l.text.find("game.data.bad") != std::string::npos;
        EXPECT_TRUE(named) << "one error line says why and where the file went";
        // The fallbacks given to valueIn, true and -1, are not what a new player has, so a key
        // missing from the new file fails the check instead of passing for false or 0.
        Dictionary fresh = readSave();
        EXPECT_FALSE(valueIn<bool>(fresh, "privacyPolicy", true));
        EXPECT_EQ(valueIn<std::int32_t>(fresh, "maxSave", -1), 0);
        EXPECT_FALSE(user->privacyPolicy);
        EXPECT_EQ(mis->maxSave, 0);
        EXPECT_EQ(user->idClient, valueIn<std::string>(fresh, "idClient"));
        // Without this the next call would take the old bad file for its own result and could not
        // report an accepted file.
        fs::remove(badFile());
        return true;
    }
    // The consent is true and the levels are 7 and 8, all different from a new player's false, 0
    // and 0, so a start that kept part of a refused file would show.
    Bytes valid() const { return rb::nrbf::writeDictionary(saveOf(true, 7, 8)); }
};

TEST_F(DamagedSaveTest, AFileCutShortAtAnyLengthIsMovedAside) {
    const Bytes whole = valid();
    // Starts at 0, the empty file, which is refused like the others, and stops one byte short of
    // the whole, which would be accepted.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(startOn(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n))));
        if (HasFailure()) break;
    }
}

TEST_F(DamagedSaveTest, FlippedBytesAreEitherReadOrMovedAsideNeverHalfUsed) {
    const Bytes whole = valid();
    int refused = 0, accepted = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        SCOPED_TRACE(i);
        Bytes b = whole;
        b[i] ^= 0xFF;
        if (startOn(b)) {
            ++refused;
        } else {
            // Accepted (a flipped byte inside a text, a number or a key we do not need): the game plays
            // exactly what the file says, within the catalogue.
            std::string why;
            // The changed bytes are parsed a second time, apart from the start-up, to learn which
            // values they now spell. The test then needs no list of harmless positions.
            auto stored = rb::SaveLoad::Parse(b, &why);
            ASSERT_TRUE(stored) << why;
            EXPECT_EQ(user->idClient, stored->idClient);
            EXPECT_EQ(user->privacyPolicy, stored->privacyPolicy);
            // The two levels are corrected differently. With its low byte flipped, the current
            // level 7 becomes 248, is unknown and starts from 0, while the highest level 8 becomes
            // 247 and is lowered to 9. A flip in the top byte makes the number negative, and then
            // both give 0.
            bool known = stored->currentPlay >= 0 && stored->currentPlay <= 9;
            EXPECT_EQ(mis->currentPlay, known ? stored->currentPlay : 0);
            EXPECT_EQ(mis->maxSave, std::clamp(stored->maxSave, 0, 9));
            ++accepted;
        }
        if (HasFailure()) break;
    }
    // Both counts must be above zero; otherwise one branch of the loop was never reached and its
    // checks proved nothing.
    EXPECT_GT(refused, 0);
    EXPECT_GT(accepted, 0);
}

TEST_F(DamagedSaveTest, MissingKeysAndWrongKindsAreMovedAside) {
    struct Case {
        const char* key;
        rb::nrbf::Value other;  // another kind for the key
    };
    // The text "3" must not be turned into a number, nor true into 1: a needed key holding another
    // kind counts as damage. privacyPolicy is not listed because a wrong kind there is tolerated.
    const Case cases[] = {{"idClient", 5}, {"userStamp", false}, {"currentPlay", "3"}, {"maxSave", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Dictionary d = saveOf(true, 1, 2);
        for (auto& [k, v] : d)
            if (k == c.key) v = c.other;
        EXPECT_TRUE(startOn(rb::nrbf::writeDictionary(d)));
        EXPECT_TRUE(log.containsSubstring("key \"" + std::string(c.key) + "\" holds"));
        std::erase_if(d, [&](auto& e) { return e.first == c.key; });
        EXPECT_TRUE(startOn(rb::nrbf::writeDictionary(d)));
        EXPECT_TRUE(log.containsSubstring("key \"" + std::string(c.key) + "\" is missing"));
    }
}

// The consent is optional: one of another kind only asks the question again.
TEST_F(SaveTest, APrivacyAnswerOfAnotherKindIsAskedAgainAndTheProgressKept) {
    // Both values look like a yes, the text "true" and the number 1, yet neither may count as
    // consent.
    for (const rb::nrbf::Value& other : {rb::nrbf::Value{"true"}, rb::nrbf::Value{1}}) {
        SCOPED_TRACE(other.index());
        Dictionary d = saveOf(true, 6, 8);
        d[3].second = other;
        writeSave(d);
        const Bytes before = slurp(saveFile());
        log.clear();
        save->StartUp();
        EXPECT_FALSE(user->privacyPolicy);
        EXPECT_EQ(mis->currentPlay, 6);
        EXPECT_EQ(mis->maxSave, 8);
        EXPECT_EQ(user->idClient, valueIn<std::string>(d, "idClient"));
        ASSERT_EQ(log.lines().size(), 3u);
        EXPECT_EQ(log.lines()[1].level, eng::LogLevel::Warning);
        EXPECT_NE(log.lines()[1].text.find("key \"privacyPolicy\" holds"), std::string::npos);
        EXPECT_FALSE(fs::exists(badFile()));
        EXPECT_EQ(slurp(saveFile()), before);
        // The next save writes it as a Boolean.
        ASSERT_TRUE(save->SaveData());
        EXPECT_EQ(readSave(), saveOf(false, 6, 8));
    }
}

TEST_F(DamagedSaveTest, TextsThatAreNotUtf8AreDamage) {
    // One flipped byte in the identifier, as a worn disk gives; and a foreign key's text.
    Bytes flipped = valid();
    // This is the beginning of the identifier saveOf writes. Its first byte '0' is 0x30 and
    // becomes 0xCF, the lead of a two-byte UTF-8 sequence, but the byte after it is 'f', which is
    // not a continuation.
    const std::string id = "0f8e2c1a";
    auto at = std::search(flipped.begin(), flipped.end(), id.begin(), id.end());
    ASSERT_NE(at, flipped.end());
    *at ^= 0xFF;
    EXPECT_TRUE(startOn(flipped));
    EXPECT_TRUE(log.containsSubstring("value of key \"idClient\""));
    EXPECT_TRUE(log.containsSubstring("is not valid UTF-8"));

    // The key is not one of the game's and its value would be ignored, yet broken text in it must
    // still refuse the whole file.
    Dictionary withNick = saveOf(true, 1, 2);
    withNick.emplace_back("nickname", "AAAA");
    Bytes foreign = rb::nrbf::writeDictionary(withNick);
    const std::string nick = "AAAA";
    at = std::search(foreign.begin(), foreign.end(), nick.begin(), nick.end());
    ASSERT_NE(at, foreign.end());
    at[1] = static_cast<std::uint8_t>(0xC3);  // a lead byte without its continuation
    EXPECT_TRUE(startOn(foreign));
}

TEST_F(DamagedSaveTest, AnEarlierBadFileAndADirectoryOfThatNameAreKept) {
    // The plain name is taken by a directory and number 1 by a file, so the damaged save must go
    // to number 2. startOn does not fit here, because it expects the bytes under the plain name.
    fs::create_directory(badFile());
    spill(badFile() / "photo.png", Bytes{'p'});
    spill(dir / "game.data.bad.1", Bytes{'o', 'l', 'd'});
    spill(saveFile(), Bytes{'n', 'e', 'w'});
    save->StartUp();
    EXPECT_TRUE(log.containsSubstring("it is kept as game.data.bad.2 and"));
    EXPECT_EQ(slurp(dir / "game.data.bad.2"), (Bytes{'n', 'e', 'w'}));
    EXPECT_EQ(slurp(badFile() / "photo.png"), Bytes{'p'});
    EXPECT_EQ(slurp(dir / "game.data.bad.1"), (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(user->privacyPolicy);
    EXPECT_EQ(readSave(), (Dictionary{{"buildSet", "Standard"},
                                      {"idClient", user->idClient},
                                      {"userStamp", user->userStamp},
                                      {"privacyPolicy", false},
                                      {"currentPlay", 0},
                                      {"maxSave", 0}}));
}

// Every open fails while this lives: no file descriptor is left (root passes any permission check, so
// permissions cannot make a write fail in a test).
class NoFreeFileDescriptors {
public:
    NoFreeFileDescriptors() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        // dup returns the lowest free descriptor number, and RLIMIT_NOFILE is one above the
        // highest number allowed. With 0 to 4 open, dup gives 5, and a limit of 5 leaves no number
        // for a new open while those already open keep working.
        int lowest = ::dup(0);
        ::close(lowest);
        rlimit none = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without privileges.
        none.rlim_cur = static_cast<rlim_t>(lowest);
        setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoFreeFileDescriptors() { setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_{};
};

TEST_F(SaveTest, AFailedWriteIsReportedAndKeepsTheFileThatWasThere) {
    writeSave(saveOf(true, 2, 4));
    save->StartUp();
    const Bytes before = slurp(saveFile());
    mis->currentPlay = 5;
    log.clear();
    // Declared outside the block because the checks must wait until the limit is restored: they
    // read files and list the folder, which takes descriptors.
    bool saved;
    {
        NoFreeFileDescriptors none;
        saved = save->SaveData();
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(log.contains("<color=#00AAFF>Save done.</color>"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
    EXPECT_TRUE(log.lines()[0].text.starts_with("Save failed")) << log.lines()[0].text;
    // The error names the temporary file, so the write stopped there, before it came to replacing
    // game.data.
    EXPECT_NE(log.lines()[0].text.find("game.data.tmp."), std::string::npos);
    EXPECT_EQ(slurp(saveFile()), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // and the lock
}

TEST_F(SaveTest, ANewPlayerWhoseFileCannotBeWrittenStillPlays) {
    // The data folder is a file.
    const fs::path notAFolder = dir / "data";
    spill(notAFolder, Bytes{'x'});
    // Nothing can be created below a regular file, not even by root, so the write fails whatever
    // the permissions are.
    eng::Application::setPersistentDataPath(notAFolder.string());
    save->StartUp();
    EXPECT_TRUE(log.containsSubstring("New user save failed"));
    EXPECT_TRUE(log.contains("<color=#00AAFF>Load done.</color>"));
    EXPECT_EQ(user->idClient.size(), 36u);
    EXPECT_FALSE(user->privacyPolicy);
    EXPECT_EQ(slurp(notAFolder), Bytes{'x'});
}

// What stands at the old temporary name, or at any name of that family, is never written through.
TEST_F(SaveTest, ALinkOrADirectoryAtTheTemporaryNameIsNeitherFollowedNorInTheWay) {
    const fs::path victim = dir / "victim.txt";
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "link" : "directory");
        spill(victim, Bytes{'k', 'e', 'e', 'p'});
        if (kind == 0) {
            fs::create_symlink(victim, tempFile());
        } else {
            fs::create_directory(tempFile());
        }
        save->StartUp();
        mis->currentPlay = 3;
        ASSERT_TRUE(save->SaveData());
        EXPECT_EQ(slurp(victim), (Bytes{'k', 'e', 'e', 'p'}));
        EXPECT_EQ(valueIn<std::int32_t>(readSave(), "currentPlay", -1), 3);
        // symlink_status looks at the name itself. A status that follows links would let a save
        // pass as a regular file even if the link had been renamed into its place.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(saveFile())));
        // Each comparison counts in both passes: the first wants the link still there and no
        // directory, the second the reverse. The start-up cleanup removes a regular file of this
        // name, as the next test shows, but must leave these two kinds.
        EXPECT_EQ(kind == 0, fs::is_symlink(tempFile()));
        EXPECT_EQ(kind == 1, fs::is_directory(fs::symlink_status(tempFile())));
        fs::remove_all(tempFile());
        fs::remove(saveFile());
    }
}

TEST_F(SaveTest, TemporaryFilesAKilledRunLeftAreRemovedAtTheNextStart) {
    writeSave(saveOf(true, 2, 4));
    spill(tempFile(), Bytes{'a'});
    spill(dir / "game.data.tmp.k1lled00", Bytes{'b'});
    spill(dir / "game.data.tmpfile", Bytes{'c'});  // not one of ours
    fs::create_directory(dir / "game.data.tmp.dir");
    save->StartUp();
    EXPECT_FALSE(fs::exists(tempFile()));
    EXPECT_FALSE(fs::exists(dir / "game.data.tmp.k1lled00"));
    EXPECT_TRUE(fs::exists(dir / "game.data.tmpfile"));
    EXPECT_TRUE(fs::is_directory(dir / "game.data.tmp.dir"));
    EXPECT_TRUE(log.contains("Removed game.data.tmp.k1lled00, a temporary file an earlier run left behind."));
    EXPECT_EQ(mis->maxSave, 4);
    // And the game's own writes leave none behind.
    ASSERT_TRUE(save->SaveData());
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"game.data", "game.data.lock", "game.data.tmp.dir",
                                               "game.data.tmpfile"}));
}

// Files .NET reads are read: bytes after the end record are passed over (and gone at the next save);
// a consent byte of 2, which .NET reads as true, is no answer: asked again, the progress kept.
TEST_F(SaveTest, WhatTheRuntimeReadsIsReadAndAnOddConsentByteIsAskedAgain) {
    Bytes trailing = rb::nrbf::writeDictionary(saveOf(true, 6, 8));
    trailing.insert(trailing.end(), 8, 0xAB);
    Bytes consent = rb::nrbf::writeDictionary(saveOf(true, 6, 8));
    const std::string key = "privacyPolicy";
    auto at = std::search(consent.begin(), consent.end(), key.begin(), key.end());
    ASSERT_NE(at, consent.end());
    const std::uint8_t booleanValue[] = {8, 1};  // PrimitiveTyped, Boolean
    // The search begins at the key, since the same two bytes may occur earlier in the file. The
    // value follows the record type and the kind, at offset 2, and goes from 1 to 2.
    at = std::search(at, consent.end(), std::begin(booleanValue), std::end(booleanValue));
    ASSERT_NE(at, consent.end());
    at[2] = 2;
    struct Case {
        const char* name;
        Bytes bytes;
        bool privacy;
        const char* says;
    };
    const Case cases[] = {
        {"8 bytes after the end", trailing, true, "8 bytes after MessageEnd"},
        {"consent byte 2", consent, false, "Boolean byte 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spill(saveFile(), c.bytes);
        log.clear();
        save->StartUp();
        EXPECT_EQ(user->privacyPolicy, c.privacy);
        EXPECT_EQ(mis->currentPlay, 6);
        EXPECT_EQ(mis->maxSave, 8);
        EXPECT_FALSE(fs::exists(badFile()));
        EXPECT_EQ(log.count(eng::LogLevel::Error), 0);
        EXPECT_EQ(log.count(eng::LogLevel::Warning), 1);
        EXPECT_TRUE(log.containsSubstring(c.says));
        // The save must come out byte for byte as the writer makes it, so the extra bytes are
        // dropped and the odd consent becomes a plain false.
        ASSERT_TRUE(save->SaveData());
        EXPECT_EQ(slurp(saveFile()), rb::nrbf::writeDictionary(saveOf(c.privacy, 6, 8)));
    }
}

// The damaged bytes a reason quotes reach the log escaped: every line stays valid UTF-8.
TEST_F(DamagedSaveTest, TheReasonQuotesDamagedBytesEscaped) {
    Bytes bytes = valid();
    const std::string name = "System.Collections.Generic.Dictionary";
    auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    // Positions 7 and 8 are the C and o of Collections, which leaves "llections". 0xFF never
    // occurs in UTF-8, but 0x1B is valid there as a control character, so the UTF-8 check alone
    // would not notice it unescaped.
    at[7] = 0xFF;
    at[8] = 0x1B;
    EXPECT_TRUE(startOn(bytes));
    for (auto& l : log.lines()) EXPECT_TRUE(rb::nrbf::validUtf8(l.text)) << l.text;
    EXPECT_TRUE(log.containsSubstring("System.\\xff\\x1bllections")) << log.texts()[1];
}

// With every numbered name taken the damaged file still goes aside, under a name of its own.
TEST_F(DamagedSaveTest, PastTheLastNumberedNameADamagedSaveIsStillKept) {
    spill(badFile(), Bytes{'0'});
    for (int n = 1; n <= rb::SaveLoad::kMaxBadFiles; ++n)
        spill(dir / ("game.data.bad." + std::to_string(n)), Bytes{'o'});
    spill(saveFile(), Bytes{'n', 'e', 'w'});
    save->StartUp();
    // The name is not known beforehand, so the file is found by its contents. A single match also
    // shows that it was moved and not copied.
    std::vector<fs::path> kept;
    for (auto& e : fs::directory_iterator(dir))
        if (slurp(e.path()) == Bytes{'n', 'e', 'w'}) kept.push_back(e.path().filename());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].string().starts_with("game.data.bad.20")) << kept[0];
    EXPECT_TRUE(log.containsSubstring("it is kept as " + kept[0].string()));
    // This file exists only while kMaxBadFiles is at least 999; a smaller constant needs another
    // name here.
    EXPECT_EQ(slurp(dir / "game.data.bad.999"), Bytes{'o'});
    EXPECT_EQ(valueIn<std::int32_t>(readSave(), "maxSave", -1), 0);
}

// Another process holding the folder's lock: this one reads, removes nothing and writes nothing until
// the lock is free; then it saves, keeping the higher level the file holds.
TEST_F(SaveTest, WhileAnotherCopyHoldsTheFolderNothingIsWrittenOrRemoved) {
    writeSave(saveOf(true, 2, 4));
    const Bytes before = slurp(saveFile());
    spill(dir / "game.data.tmp.0therrun", Bytes{'h', 'a', 'l', 'f'});
    // A flock lock belongs to an open file description, not to a process, so this second open
    // conflicts with the game's own just as another process would.
    const int other = ::open((dir / "game.data.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    save->StartUp();
    EXPECT_TRUE(log.containsSubstring("Another copy of the game"));
    EXPECT_EQ(mis->maxSave, 4);
    // The half-written file may belong to the copy that holds the lock, so it must not be treated
    // as a leftover.
    EXPECT_TRUE(fs::exists(dir / "game.data.tmp.0therrun"));
    mis->maxSave = 5;
    EXPECT_FALSE(save->SaveData());
    EXPECT_TRUE(log.containsSubstring("Save failed, progress not written: Another copy of the game"));
    EXPECT_EQ(slurp(saveFile()), before);

    // The other copy got further, then closed.
    writeSave(saveOf(true, 7, 8));
    ::close(other);
    // Closing the descriptor released the lock, and SaveData can now take it without a new start.
    // It finds level 8 in the file against this run's 5 and must raise its own, or the write would
    // lose the other copy's progress.
    log.clear();
    ASSERT_TRUE(save->SaveData());
    EXPECT_EQ(mis->maxSave, 8);
    EXPECT_EQ(valueIn<std::int32_t>(readSave(), "maxSave", -1), 8);
    EXPECT_TRUE(log.containsSubstring("holds highest level 8, above this run's 5"));
}

}  // namespace
