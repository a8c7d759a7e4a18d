// The stand-ins together, as the game's start-up chain uses them and a script steers them:
// remote fetch, then consent, then the ad SDKs.
#include <gtest/gtest.h>

#include "engine/os/os.h"
#include "sdk/adnetwork/ad_network.h"
#include "sdk/consent/consent.h"
#include "sdk/dispatcher/dispatcher.h"
#include "sdk/mediation/mediation.h"
#include "sdk/remote_config/remote_config.h"
#include "sdk/script/script_hooks.h"
#include "tests/sdk/sdk_test_support.h"

namespace tug {
namespace {

TEST(ServicesChainTest, AScriptedRunFetchesAsksConsentStartsTheAdsAndClosesAnAd) {
    ScopedTestOs os;
    ScopedTestDispatcher frames(1.0 / 60.0);
    sdktest::ScopedDataFolder data;
    // Each Install hands back the service it displaced. The four are kept so that they can be put
    // back when the test ends.
    auto previousConfig = RemoteConfig::Install(std::make_unique<SimulatedRemoteConfig>());
    auto previousConsent = Consent::Install(std::make_unique<SimulatedConsent>());
    auto previousAds = Ads::InstallMediation(std::make_unique<SimulatedMediation>());
    auto previousNet = Ads::InstallNetwork(std::make_unique<SimulatedAdNetwork>());
    RemoteConfig::RegisterScriptCommands();
    Consent::RegisterScriptCommands();
    Ads::RegisterMediationScript();
    Ads::RegisterNetworkScript();

    // The script lines run before the chain starts, so the remote value, the region and the held
    // form are already in force when the chain asks for them.
    std::string error;
    for (const std::vector<std::string>& line :
         {std::vector<std::string>{"remote-config", "set", "inter_ad_on_off", "true"},
          {"consent", "region", "eea"},
          {"consent", "hold"},
          {"ads", "auto-close", "off"}}) {
        ASSERT_TRUE(SdkScript::Run(line, error)) << error;
    }

    auto& config = RemoteConfig::service();
    auto& consent = Consent::service();
    auto& ads = Ads::mediation();
    const std::string unit = "0123456789abcdef";
    std::vector<std::string> steps;
    // The listeners are attached before anything is started, so no event can pass unheard. Loading
    // leads straight to showing, and the placement given here comes back in the hidden event.
    ads.interstitial.OnAdLoaded.Add([&](const std::string&, const MediationAdInfo&) {
        steps.push_back("loaded");
        ads.ShowInterstitial(unit, "select_level");
    });
    ads.interstitial.OnAdHidden.Add([&](const std::string&, const MediationAdInfo& info) {
        steps.push_back("hidden " + info.placement);
    });
    ads.OnSdkInitialized.Add([&](const MediationConfiguration&) {
        steps.push_back("ads started");
        ads.LoadInterstitial(unit);
    });

    // The default is the opposite of the scripted value, so reading true later proves that the
    // fetched value was activated over it.
    config.SetDefaultsAsync({{"inter_ad_on_off", false}});
    // Each stage starts inside the completion of the one before: fetch, activate, consent update,
    // form, then the ads. A failed assertion in here leaves only this callback, which stops the
    // chain at that point.
    config.FetchAsync(0.0, [&](const FetchResult& result) {
        ASSERT_TRUE(result.isCompletedSuccessfully());
        config.ActivateAsync();
        steps.push_back("fetched");
        consent.Update({}, [&](const std::optional<FormError>&) {
            consent.LoadAndShowConsentFormIfRequired([&](const std::optional<FormError>&) {
                steps.push_back(std::string("consent ") +
                                ConsentStatusName(consent.consentStatus()));
                // Without permission the chain ends here and neither ad SDK is initialised.
                if (!consent.CanRequestAds()) return;
                ads.SetSdkKey("key");
                ads.InitializeSdk();
                Ads::network().Initialize([&](const InitializationStatus&) {});
            });
        });
    });

    auto* simulatedConsent = Consent::simulated();
    // The held form stays up until a choice is scripted, so "fetched" is the only step recorded by
    // now.
    ASSERT_TRUE(frames.RunUntil([&] { return simulatedConsent->formShowing(); }));
    EXPECT_EQ(steps, (std::vector<std::string>{"fetched"}));
    EXPECT_TRUE(config.GetValue("inter_ad_on_off").BooleanValue());
    ASSERT_TRUE(SdkScript::Run({"consent", "choose", "grant"}, error));
    auto* mediation = Ads::simulatedMediation();
    // With auto-close off the interstitial stays on screen until the script closes it, which gives
    // this condition a stable state to wait for.
    ASSERT_TRUE(frames.RunUntil([&] { return mediation->fullscreenShowing(); }));
    ASSERT_TRUE(SdkScript::Run({"ads", "close"}, error));
    frames.Frame();
    // The order is the point of the test: the ads start only after consent, and the hidden step
    // names the placement passed to ShowInterstitial.
    EXPECT_EQ(steps, (std::vector<std::string>{"fetched", "consent Obtained", "ads started",
                                               "loaded", "hidden select_level"}));
    EXPECT_TRUE(Ads::simulatedNetwork()->IsInitialized());

    // The services go back in the reverse order of their installation, while the locals captured
    // by the listeners still exist.
    Ads::InstallNetwork(std::move(previousNet));
    Ads::InstallMediation(std::move(previousAds));
    Consent::Install(std::move(previousConsent));
    RemoteConfig::Install(std::move(previousConfig));
}

}  // namespace
}  // namespace tug
