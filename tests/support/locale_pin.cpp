// Every test program speaks Chinese at a first start, whatever locale the machine running the tests
// has: the tests' expected texts are the Chinese ones. Tests of the locale's own choice use the pure
// functions, or set their own.
#include "eng/application.h"

namespace {
const bool kLocalePinned = [] {
    eng::Application::setLocaleLanguage("zh-CN");
    return true;
}();
}  // namespace
