#include "progress/SaveMerge.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "eng/log.h"
#include "progress/Mission.h"
#include "progress/UserManager.h"
#include "progress/nrbf.h"
#include "shell/Manager.h"

namespace rb {

namespace {

std::span<const std::uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Sets `key` in place (its position in the stream kept), or adds it at the end.
void set(nrbf::Dictionary& d, std::string_view key, nrbf::Value v) {
    for (auto& [k, value] : d)
        if (k == key) {
            value = std::move(v);
            return;
        }
    d.emplace_back(std::string(key), std::move(v));
}

}  // namespace

bool IsSave(std::string_view bytes) {
    std::string why;
    return SaveLoad::Parse(bytesOf(bytes), &why).has_value();
}

std::optional<MergedSave> MergeSaves(std::string_view stored, std::string_view written) {
    std::string why;
    auto theirs = SaveLoad::Parse(bytesOf(stored), &why);
    auto ours = SaveLoad::Parse(bytesOf(written), &why);
    if (!theirs || !ours) return std::nullopt;
    SaveLoad::Stored out = *ours;
    // A level number outside the catalogue is the loader's to refuse; it does not raise ours.
    const std::int32_t theirMax = std::clamp(theirs->maxSave, 0, Mission::maxSceneSet);
    out.maxSave = std::max(ours->maxSave, theirMax);
    if (theirs->idClient != ours->idClient) {
        // This game started as a new player without seeing the stored one, who was there first.
        out.idClient = theirs->idClient;
        out.userStamp = theirs->userStamp;
    }
    // The consent is never taken back in the game: given in either copy, it is given.
    out.privacyPolicy = ours->privacyPolicy || theirs->privacyPolicy;
    if (out.maxSave == ours->maxSave && out.idClient == ours->idClient &&
        out.privacyPolicy == ours->privacyPolicy)
        return std::nullopt;
    // This game's stream with those values changed: its other keys and their order as written.
    nrbf::Result d = nrbf::readDictionary(bytesOf(written), nrbf::ReadOptions{.skipOtherKinds = true});
    if (!d.ok()) return std::nullopt;
    set(d.dictionary, "idClient", out.idClient);
    set(d.dictionary, "userStamp", out.userStamp);
    set(d.dictionary, "privacyPolicy", out.privacyPolicy);
    set(d.dictionary, "maxSave", out.maxSave);
    std::vector<std::uint8_t> bytes;
    try {
        bytes = nrbf::writeDictionary(d.dictionary);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return MergedSave{std::string(bytes.begin(), bytes.end()), out};
}

void AdoptSave(const SaveLoad::Stored& merged) {
    bool changed = false;
    if (Mission* m = Manager::Mis.get(); m && merged.maxSave > m->maxSave) {
        m->maxSave = std::min(merged.maxSave, Mission::maxSceneSet);
        changed = true;
    }
    if (UserManager* u = Manager::User.get()) {
        const bool consent = u->privacyPolicy || merged.privacyPolicy;
        if (u->idClient != merged.idClient || consent != u->privacyPolicy) {
            u->UpdateUserData(merged.idClient, merged.userStamp, consent);
            changed = true;
        }
    }
    if (changed)
        eng::Log::info(
            "The stored save was further on (another copy of the game played on it): highest level " +
            std::to_string(merged.maxSave) + " kept.");
}

}  // namespace rb
