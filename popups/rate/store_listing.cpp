/*
 * Builds the store page's address from a replaceable prefix and the application identifier, and
 * opens it through the platform's URL service, logging a warning on refusal.
 */
#include "popups/rate/store_listing.h"

#include "engine/log/log.h"
#include "engine/os/os.h"

#ifndef TUG_STORE_DETAILS_ADDRESS
#define TUG_STORE_DETAILS_ADDRESS "https://play.google.com/store/apps/details?id="
#endif

namespace tug::Vesk::Rate::StoreListing {

// Returned by reference, so an assignment changes the prefix for later Url() calls.
std::string& detailsAddress() {
    static std::string address = TUG_STORE_DETAILS_ADDRESS;
    return address;
}

std::string Url() {
    return detailsAddress() + Os::appInfo().identifier();
}

bool Open() {
    const std::string url = Url();
    const bool opened = Os::urls().OpenURL(url);
    if (!opened) Log::Warningf("The store page {} could not be opened", url);
    return opened;
}

}  // namespace tug::Vesk::Rate::StoreListing
