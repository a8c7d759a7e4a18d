#include "engine/os/web/browser_online.h"

#include <emscripten.h>

namespace tug {
namespace {
// clang-format off
EM_JS(int, NavigatorOnline, (), {
    return (typeof navigator === 'undefined' || navigator.onLine !== false) ? 1 : 0;
});
// clang-format on
}  // namespace

bool BrowserOnline() {
    return NavigatorOnline() != 0;
}

}  // namespace tug
