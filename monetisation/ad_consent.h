#pragma once
// Whether the player's consent lets the game request, show or pay for an ad of any format.
// Every ad path asks this before it reaches an ad SDK; the banner requests too, although they do
// not wait for the SDK start: a player in a region that requires consent sees no ad until the
// consent form was answered with a grant. Without a consent manager in the world (some tests and
// tools) ads are allowed.
#include "monetisation/gdpr_manager.h"

namespace tug::AdConsent {

inline bool AllowsAds() {
    const GDPRManager* gdpr = GDPRManager::instance;
    return gdpr == nullptr || gdpr->CanRequestAds();
}

}  // namespace tug::AdConsent
