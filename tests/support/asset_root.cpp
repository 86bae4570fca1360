// Every test program looks for its assets in the build tree, as the program itself finds them beside
// its own file; the engine's default knows no build path, so a built program is the same file anywhere.
#include "eng/resources.h"

namespace {
const bool kAssetRootSet = [] {
    eng::Resources::setRoot(RB_TEST_ASSET_DIR);
    return true;
}();
}  // namespace
