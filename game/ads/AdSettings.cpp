/*
 * Reads "key = value" text into an AdSettings, or returns one that holds only defaults and an
 * error. load() builds the path for loadFile(), which reads the bytes under the size cap and hands
 * them to parse(). There each line is checked and stored in turn; rules that span lines, such as a
 * set being whole and the selected set being given, are checked after the last line. Failures go
 * through failed(), so no half-read values come back beside an error.
 */
#include "ads/AdSettings.h"

#include <filesystem>
#include <set>

#include "eng/files.h"
#include "eng/resources.h"
#include "eng/text.h"

namespace rb {

namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// True for an empty view, so both callers test the length first.
bool allHex(std::string_view s) {
    for (char c : s)
        if (!isHex(c)) return false;
    return true;
}

// An app id, placement or scenario: a letter followed by 13 hexadecimal digits.
bool isIdForm(std::string_view s) {
    // The length test stands first so that s[0] is not read from an empty view.
    return s.size() == 14 && isLetter(s[0]) && allHex(s.substr(1));
}
bool isKeyForm(std::string_view s) {
    return s.size() == 32 && allHex(s);
}

// Used for keys as well as label values; the dot has to be allowed because keys such as
// "set0.appId" contain one.
bool isLabel(std::string_view s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
        if (!(isLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

enum class Field { AppId, AppKey, Placement, Scenario };

struct SetKey {
    int set = -1;
    Field field = Field::AppId;
};

// "set<N>.<field>" with N in 0..3.
bool parseSetKey(std::string_view key, SetKey& out) {
    // Six characters cover "set0." and one letter of a field name, which keeps the reads of key[3]
    // and key[4] and the substr(5) below in range.
    if (key.size() < 6 || !key.starts_with("set") || key[4] != '.') return false;
    // With kSets at 4 the bound is the character '4': "set3.appId" passes and "set4.appId" does
    // not. One digit is read, so this form holds for at most ten sets.
    if (key[3] < '0' || key[3] >= '0' + AdSettings::kSets) return false;
    // Written before the field name is checked, so out may be half changed when the result is
    // false; use it only after true.
    out.set = key[3] - '0';
    std::string_view f = key.substr(5);
    if (f == "appId")
        out.field = Field::AppId;
    else if (f == "appKey")
        out.field = Field::AppKey;
    else if (f == "bannerPlacement")
        out.field = Field::Placement;
    else if (f == "showingScenario")
        out.field = Field::Scenario;
    else
        return false;
    return true;
}

// The reverse of the names in parseSetKey; the two must stay in step, or the "is missing" error
// would name a key that the parser refuses.
const char* fieldName(Field f) {
    switch (f) {
        case Field::AppId:
            return "appId";
        case Field::AppKey:
            return "appKey";
        case Field::Placement:
            return "bannerPlacement";
        case Field::Scenario:
            return "showingScenario";
    }
    return "?";
}

// Gives a pointer to member, so parse() can store and check the four strings through one
// expression instead of a branch per field. The last return is reached only by a value outside the
// enum.
std::string AdIds::*member(Field f) {
    switch (f) {
        case Field::AppId:
            return &AdIds::appId;
        case Field::AppKey:
            return &AdIds::appKey;
        case Field::Placement:
            return &AdIds::placementId;
        case Field::Scenario:
            return &AdIds::scenario;
    }
    return &AdIds::appId;
}

// The order decides which field is reported when several are missing from a set.
constexpr Field kFields[] = {Field::AppId, Field::AppKey, Field::Placement, Field::Scenario};

// Starts from a fresh AdSettings, which drops whatever was stored before the fault was met.
AdSettings failed(std::string why) {
    AdSettings s;
    s.error = std::move(why);
    return s;
}

}  // namespace

AdSettings AdSettings::parse(std::string_view text) {
    AdSettings s;
    // Exactly 16384 bytes are still accepted. The check is needed here too, because parse() can be
    // called without loadFile().
    if (text.size() > kMaxBytes) return failed("larger than " + std::to_string(kMaxBytes / 1024) + " KiB");
    std::set<std::string, std::less<>> seen;
    bool selectGiven = false;
    // The first line that cannot be used ends the reading; the reason, or empty.
    auto lineError = [&](const eng::NameValueLine& line) -> std::string {
        // Errors name the line and the key, never the value: a key line may hold the secret.
        const std::string at = "line " + std::to_string(line.number) + ": ";
        const std::string_view key = line.name, value = line.value;
        // Later errors quote the key, so it must pass isLabel first; this error quotes nothing
        // from the line.
        if (!line.hasEquals || !isLabel(key)) return at + "expected \"key = value\"";
        // The key is recorded before its value is looked at, so a repeat is refused even if both
        // lines carry the same value.
        if (!seen.emplace(key).second) return at + std::string(key) + " is given twice";

        SetKey sk;
        if (key == "select") {
            if (value.size() != 1 || value[0] < '0' || value[0] >= '0' + kSets)
                return at + "select must be 0, 1, 2 or 3";
            s.select = value[0] - '0';
            selectGiven = true;
        } else if (key == "channel" || key == "subChannel" || key == "customKey" || key == "customValue") {
            // An empty value fails isLabel, so a default label can be replaced but not blanked.
            if (!isLabel(value))
                return at + std::string(key) + " must be 1 to 64 letters, digits, '_', '-' or '.'";
            std::string& dest = key == "channel"      ? s.channel
                                : key == "subChannel" ? s.subChannel
                                : key == "customKey"  ? s.customKey
                                                      : s.customValue;
            dest = value;
        } else if (key == "standIn.bannerLoads") {
            if (value != "succeed" && value != "fail")
                return at + "standIn.bannerLoads must be succeed or fail";
            s.standInFailsLoads = value == "fail";
        } else if (key == "standIn.locationCode") {
            if (value.size() != 1 || value[0] < '0' || value[0] > '2')
                return at + "standIn.locationCode must be 0, 1 or 2";
            s.standInLocationCode = value[0] - '0';
        } else if (parseSetKey(key, sk)) {
            // Neither form accepts an empty value, so an empty field after reading means that its
            // key was not given. The completeness check below relies on this.
            bool good = sk.field == Field::AppKey ? isKeyForm(value) : isIdForm(value);
            if (!good)
                return at + std::string(key) +
                       (sk.field == Field::AppKey ? " must be 32 hexadecimal digits"
                                                  : " must be a letter and 13 hexadecimal digits");
            // The call to member() binds first, then .*, then the assignment, so the value lands
            // in the chosen string of that set.
            s.sets[static_cast<std::size_t>(sk.set)].*member(sk.field) = value;
        } else {
            return at + "unknown key " + std::string(key);
        }
        return {};
    };
    std::string error;
    // The callback returns false at the first bad line, which leaves that line's reason in error.
    if (!eng::forEachNameValue(text, "#", [&](const eng::NameValueLine& line) {
            error = lineError(line);
            return error.empty();
        }))
        return failed(error);

    // A set is given whole or not at all, and the one in use must be given.
    for (int i = 0; i < kSets; ++i) {
        const AdIds& ids = s.sets[static_cast<std::size_t>(i)];
        bool any = false;
        // A set with no field at all is skipped. One that has only set2.appId fails with "set 2 is
        // incomplete: set2.appKey is missing".
        for (Field f : kFields) any = any || !(ids.*member(f)).empty();
        if (!any) continue;
        for (Field f : kFields)
            if ((ids.*member(f)).empty())
                return failed("set " + std::to_string(i) + " is incomplete: set" + std::to_string(i) + "." +
                              fieldName(f) + " is missing");
    }
    // Without a select line the choice stays 0, so a file that gives only set 1 fails with "set 0
    // (the default) is not given".
    if (!s.sets[static_cast<std::size_t>(s.select)].complete())
        return failed("set " + std::to_string(s.select) + (selectGiven ? " (select)" : " (the default)") +
                      " is not given");
    return s;
}

AdSettings AdSettings::loadFile(const std::string& file) {
    eng::FileRead read = eng::readFileBounded(file, kMaxBytes);
    switch (read.fault) {
        case eng::ReadFault::None:
            break;
        case eng::ReadFault::Missing:
        case eng::ReadFault::NotRegular:
            return failed(file + " not found");
        case eng::ReadFault::NoSize:
            return failed(file + " cannot be read: " + read.system);
        case eng::ReadFault::TooLarge:
            return failed(file + " is larger than " + std::to_string(kMaxBytes / 1024) + " KiB");
        case eng::ReadFault::CannotOpen:
        case eng::ReadFault::CannotRead:
            return failed(file + " cannot be read");
    }
    AdSettings s = parse(read.bytes);
    if (!s.ok()) s.error = file + " " + s.error;
    return s;
}

AdSettings AdSettings::load() {
    return loadFile((std::filesystem::path(eng::Resources::root()) / kPath).string());
}

}  // namespace rb
