/*
 * Builds two kinds of handler key: one that comes out the same for the same receiver and tag, one
 * numbered afresh on each call. Each kind puts its own private type into op, which tells them
 * apart even where their bytes agree.
 */
#include "eng/event.h"

#include <atomic>

namespace eng {
namespace {
struct TagOp {};
struct AnonymousOp {};
}  // namespace

HandlerKey HandlerKey::tagged(const void* receiver, std::string_view tag) {
    // FNV-1a over the tag, twice seeded, fills the key; tags are short literals.
    HandlerKey k;
    k.receiver = receiver;
    k.op = typeid(TagOp);
    std::uint64_t h1 = 1469598103934665603ull, h2 = 1099511628211ull ^ tag.size();
    for (unsigned char c : tag) {
        h1 = (h1 ^ c) * 1099511628211ull;
        h2 = (h2 ^ c) * 6364136223846793005ull + 1442695040888963407ull;
    }
    std::memcpy(k.bytes.data(), &h1, 8);
    std::memcpy(k.bytes.data() + 8, &h2, 8);
    return k;
}

HandlerKey HandlerKey::anonymous() {
    // Atomic, so concurrent callers draw different numbers.
    static std::atomic<std::uint64_t> next{1};
    HandlerKey k;
    k.op = typeid(AnonymousOp);
    std::uint64_t n = next++;
    std::memcpy(k.bytes.data(), &n, 8);
    return k;
}

}  // namespace eng
