#pragma once

namespace tug {

/// The browser's own word on the network (navigator.onLine): false once it reports the network
/// lost, true again when it comes back.
bool BrowserOnline();

}  // namespace tug
