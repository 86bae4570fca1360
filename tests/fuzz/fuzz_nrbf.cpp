// libFuzzer target for the save-file reader: any input gives either a dictionary that survives a write
// and a second read unchanged, or an error text with nothing else; never a crash, hang or huge allocation.
#include <cstddef>
#include <cstdint>

#include "progress/nrbf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const bool skip : {false, true}) {
        const auto r = rb::nrbf::readDictionary({data, size}, {.skipOtherKinds = skip});
        if (!r.ok()) {
            if (!r.dictionary.empty()) __builtin_trap();
            continue;
        }
        const auto again = rb::nrbf::readDictionary(rb::nrbf::writeDictionary(r.dictionary));
        if (!again.ok() || again.dictionary != r.dictionary) __builtin_trap();
    }
    return 0;
}
