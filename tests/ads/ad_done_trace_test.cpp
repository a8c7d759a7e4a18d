// Each interstitial request writes one "ad_done" trace line when its completion runs: at once for
// a request that passes without an ad, at the close or failed display of the ad otherwise.
#include <string>
#include <vector>

#include "tests/ads/ads_fixture.h"

namespace tug::adstest {
namespace {

class AdDoneTraceTest : public AdsFixture {
  protected:
    AdDoneTraceTest() {
        Trace::SetSink([this](std::string_view kind, const nlohmann::json& fields) {
            if (kind == "ad_done") lines.push_back("done " + fields.value("placement", ""));
            if (kind == "ad_call") lines.push_back("call " + fields.value("placement", ""));
        });
    }
    ~AdDoneTraceTest() override { Trace::SetSink(nullptr); }
    std::vector<std::string> lines;
};

TEST_F(AdDoneTraceTest, OneCompletionLinePerRequestWhenItsActionRuns) {
    mediation->settings().autoCloseSeconds.reset();
    StartMediationAndLoad();
    ads->SetDone();

    // Shown: the completion waits for the close, and its line comes before the action runs.
    std::size_t linesWhenRun = 0;
    ads->ShowAdUnit([&] { linesWhenRun = lines.size(); }, "complete_click", nullptr, false);
    Step(1.0);
    EXPECT_EQ(lines, (std::vector<std::string>{"call complete_click"}));
    // A second request while the first is on screen completes at once with its own placement.
    ads->ShowAdUnit([] {}, "replay", nullptr, false);
    ASSERT_TRUE(mediation->CloseShowing());
    Step(0.1);
    EXPECT_EQ(lines, (std::vector<std::string>{"call complete_click", "call replay", "done replay",
                                               "done complete_click"}));
    EXPECT_EQ(linesWhenRun, 4u);

    // Capped (the interval runs after the close): completes at once. Without an action too.
    lines.clear();
    ads->ShowAdUnit(nullptr, "countinue", nullptr, false);
    EXPECT_EQ(lines, (std::vector<std::string>{"call countinue", "done countinue"}));

    // A failed display completes at the failure.
    lines.clear();
    ASSERT_TRUE(StepUntil([&] { return ads->IsInterstitialReady(); }, 3.0));
    mediation->FailNextShow(MediationFormat::Interstitial);
    ads->ShowAdUnit([] {}, "select_level", nullptr, true);
    Step(0.1);
    EXPECT_EQ(lines, (std::vector<std::string>{"call select_level", "done select_level"}));
}

}  // namespace
}  // namespace tug::adstest
