#pragma once
// A headless world for the rating flow: tweens, a preference store in the world's data folder,
// the remote configuration and the ad manager before any SDK has started, a review service on
// the world's clock whose outcomes the test decides, and the test platform (addresses opened,
// application identifier). The rating panel is built from its real template.
#include <gtest/gtest.h>

#include <memory>

#include "engine/os/os.h"
#include "engine/storage/preference_store.h"
#include "engine/testing/world_test.h"
#include "monetisation/ads_manager.h"
#include "monetisation/remote_config_control.h"
#include "popups/rate/rate_manager.h"
#include "sdk/dispatcher/dispatcher.h"
#include "sdk/review/review.h"

namespace tug::Vesk::Rate {

class RateFixture : public WorldTest {
  protected:
    RateFixture();
    ~RateFixture() override;

    /// The rating panel from content/templates/RatePanel.json, at the top level.
    RateManager* MakePanel();
    /// Addresses asked of the platform so far.
    std::vector<std::string> Urls() const;
    float PanelY(const RateManager* panel) const { return panel->container->anchoredPosition.y; }

    ScopedTestOs os;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<MainThreadDispatcher> previousDispatcher;
    std::unique_ptr<ReviewService> previousReview;
    SimulatedReviewService* review = nullptr;
    RemoteConfigControl* config = nullptr;
    AdsManager* ads = nullptr;
};

}  // namespace tug::Vesk::Rate
