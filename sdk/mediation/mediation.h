#pragma once
// The ad mediation SDK, and its stand-in.
//
//   auto& ads = Ads::mediation();
//   ads.OnSdkInitialized.Add([&](const MediationConfiguration&) { ads.LoadInterstitial(unit); });
//   ads.interstitial.OnAdHidden.Add([&](const std::string& unit, const MediationAdInfo&) {...});
//   ads.SetSdkKey(key);
//   ads.InitializeSdk();
//   if (ads.IsInterstitialReady(unit)) ads.ShowInterstitial(unit, "hide_pause");
//
// Every event is raised on the main thread, on a frame after the call that caused it.
//
// The stand-in: loads take settings().<format>.latencySeconds and fill with probability
// fillRate (drawn from the service's seeded generator), unless the script decided the next
// outcomes; there is no fill without network. A shown full-screen ad is displayed on the next
// frame (with its paid impression), a rewarded ad grants its reward after rewardSeconds, and
// the ad closes by script ("sdk ads close") or after autoCloseSeconds. Banners and medium
// rectangles load when created, are paid once for each creative when it is first on screen
// (showing it again pays nothing more), and reload every refreshSeconds while shown. Each request,
// load, failure, show, close, reward and payment is written to the trace as kind "ad".
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "sdk/dispatcher/sdk_event.h"
#include "sdk/dispatcher/sdk_random.h"
#include "sdk/dispatcher/service_callbacks.h"

namespace tug {

enum class AdViewPosition {
    TopLeft,
    TopCenter,
    TopRight,
    CenterLeft,
    Centered,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

struct MediationConfiguration {
    bool isSuccessfullyInitialized = false;
    /// Two-letter code of the player's country.
    std::string countryCode;
    bool isTestModeEnabled = false;
};

/// What the SDK tells about one ad.
struct MediationAdInfo {
    std::string adUnitIdentifier;
    /// "INTER", "REWARDED", "BANNER" or "MREC".
    std::string adFormat;
    /// The network that served the ad.
    std::string networkName;
    std::string networkPlacement;
    /// The placement given to Show.
    std::string placement;
    std::string creativeIdentifier;
    /// Revenue of the impression in currency units (US dollars).
    double revenue = 0.0;
    /// "exact", "estimated" or "undefined".
    std::string revenuePrecision;
};

struct MediationErrorInfo {
    int code = 0;
    std::string message;
};

/// Error codes the stand-in reports.
namespace MediationErrors {
inline constexpr int kUnspecified = -1;
inline constexpr int kNoFill = 204;
inline constexpr int kNoNetwork = -1009;
inline constexpr int kNotInitialized = -5;
inline constexpr int kAdNotReady = -24;
inline constexpr int kAdAlreadyShowing = -23;
inline constexpr int kDisplayFailed = -30;
}  // namespace MediationErrors

struct MediationReward {
    std::string label;
    int amount = 0;
};

using AdUnitEvent = SdkEvent<const std::string&, const MediationAdInfo&>;
using AdUnitErrorEvent = SdkEvent<const std::string&, const MediationErrorInfo&>;

/// The events of an interstitial (and, with OnAdReceivedReward, of a rewarded ad).
struct FullscreenAdEvents {
    AdUnitEvent OnAdLoaded;
    AdUnitErrorEvent OnAdLoadFailed;
    AdUnitEvent OnAdDisplayed;
    SdkEvent<const std::string&, const MediationErrorInfo&, const MediationAdInfo&>
        OnAdDisplayFailed;
    AdUnitEvent OnAdClicked;
    AdUnitEvent OnAdHidden;
    AdUnitEvent OnAdRevenuePaid;
};

struct RewardedAdEvents : FullscreenAdEvents {
    SdkEvent<const std::string&, const MediationReward&, const MediationAdInfo&> OnAdReceivedReward;
};

/// The events of a banner or a medium rectangle.
struct AdViewEvents {
    AdUnitEvent OnAdLoaded;
    AdUnitErrorEvent OnAdLoadFailed;
    AdUnitEvent OnAdClicked;
    AdUnitEvent OnAdRevenuePaid;
};

class MediationService {
  public:
    virtual ~MediationService() = default;

    SdkEvent<const MediationConfiguration&> OnSdkInitialized;
    FullscreenAdEvents interstitial;
    RewardedAdEvents rewarded;
    AdViewEvents banner;
    AdViewEvents mrec;

    virtual void SetSdkKey(const std::string& key) = 0;
    /// Starts the SDK; OnSdkInitialized (and `onInitialized`) run when it is ready.
    virtual void InitializeSdk(
        std::function<void(const MediationConfiguration&)> onInitialized) = 0;
    void InitializeSdk() { InitializeSdk({}); }
    virtual bool IsInitialized() const = 0;

    virtual void LoadInterstitial(const std::string& unit) = 0;
    virtual bool IsInterstitialReady(const std::string& unit) const = 0;
    virtual void ShowInterstitial(const std::string& unit, const std::string& placement) = 0;

    virtual void LoadRewardedAd(const std::string& unit) = 0;
    virtual bool IsRewardedAdReady(const std::string& unit) const = 0;
    virtual void ShowRewardedAd(const std::string& unit, const std::string& placement) = 0;

    /// Creates (and starts loading) a banner; it is not shown until ShowBanner.
    virtual void CreateBanner(const std::string& unit, AdViewPosition position) = 0;
    virtual void SetBannerExtraParameter(const std::string& unit, const std::string& key,
                                         const std::string& value) = 0;
    virtual void SetBannerBackgroundColor(const std::string& unit, Color color) = 0;
    /// Width in screen pixels.
    virtual void SetBannerWidth(const std::string& unit, float width) = 0;
    virtual void UpdateBannerPosition(const std::string& unit, AdViewPosition position) = 0;
    virtual void ShowBanner(const std::string& unit) = 0;
    virtual void HideBanner(const std::string& unit) = 0;
    virtual void DestroyBanner(const std::string& unit) = 0;

    virtual void CreateMRec(const std::string& unit, AdViewPosition position) = 0;
    virtual void UpdateMRecPosition(const std::string& unit, AdViewPosition position) = 0;
    virtual void ShowMRec(const std::string& unit) = 0;
    virtual void HideMRec(const std::string& unit) = 0;
    virtual void DestroyMRec(const std::string& unit) = 0;
};

enum class MediationFormat { Interstitial, Rewarded, Banner, MRec };
/// "interstitial", "rewarded", "banner", "mrec" (the words scripts use).
const char* MediationFormatName(MediationFormat format);
std::optional<MediationFormat> ParseMediationFormat(const std::string& word);

class SimulatedMediation final : public MediationService {
  public:
    struct FormatSettings {
        double latencySeconds = 1.0;
        /// Probability that a load fills.
        double fillRate = 1.0;
        /// Revenue of one impression, drawn in [minRevenue, maxRevenue).
        double minRevenue = 0.001;
        double maxRevenue = 0.01;
    };
    struct Settings {
        double initSeconds = 1.0;
        FormatSettings interstitial{1.0, 1.0, 0.005, 0.03};
        FormatSettings rewarded{1.5, 1.0, 0.01, 0.05};
        FormatSettings banner{0.8, 1.0, 0.0002, 0.002};
        FormatSettings mrec{0.8, 1.0, 0.0005, 0.004};
        /// Seconds a rewarded ad is on screen before its reward is granted.
        double rewardSeconds = 3.0;
        /// Seconds after which a full-screen ad closes by itself; nullopt: only "close" does.
        std::optional<double> autoCloseSeconds = 5.0;
        /// Seconds between reloads of a banner or medium rectangle on screen.
        double refreshSeconds = 30.0;
        std::string countryCode = "US";
        MediationReward reward{"reward", 1};
    };
    /// What the stand-in knows of a banner or medium rectangle.
    struct AdViewState {
        MediationFormat format = MediationFormat::Banner;
        AdViewPosition position = AdViewPosition::BottomCenter;
        bool visible = false;
        bool loading = false;
        std::optional<MediationAdInfo> creative;
        /// The creative has made its paid impression (each creative is paid once).
        bool creativePaid = false;
        std::map<std::string, std::string> extras;
        std::optional<Color> backgroundColor;
        std::optional<float> width;
        /// Loads started (the first when created, then one per refresh).
        int loads = 0;
        /// Tells this view from a later one of the same unit.
        std::uint64_t id = 0;
    };

    SimulatedMediation() : SimulatedMediation(Settings{}) {}
    explicit SimulatedMediation(Settings settings);

    void SetSdkKey(const std::string& key) override { sdkKey_ = key; }
    using MediationService::InitializeSdk;
    void InitializeSdk(std::function<void(const MediationConfiguration&)> onInitialized) override;
    bool IsInitialized() const override { return initialized_; }

    void LoadInterstitial(const std::string& unit) override;
    bool IsInterstitialReady(const std::string& unit) const override;
    void ShowInterstitial(const std::string& unit, const std::string& placement) override;
    void LoadRewardedAd(const std::string& unit) override;
    bool IsRewardedAdReady(const std::string& unit) const override;
    void ShowRewardedAd(const std::string& unit, const std::string& placement) override;

    void CreateBanner(const std::string& unit, AdViewPosition position) override;
    void SetBannerExtraParameter(const std::string& unit, const std::string& key,
                                 const std::string& value) override;
    void SetBannerBackgroundColor(const std::string& unit, Color color) override;
    void SetBannerWidth(const std::string& unit, float width) override;
    void UpdateBannerPosition(const std::string& unit, AdViewPosition position) override;
    void ShowBanner(const std::string& unit) override;
    void HideBanner(const std::string& unit) override;
    void DestroyBanner(const std::string& unit) override;
    void CreateMRec(const std::string& unit, AdViewPosition position) override;
    void UpdateMRecPosition(const std::string& unit, AdViewPosition position) override;
    void ShowMRec(const std::string& unit) override;
    void HideMRec(const std::string& unit) override;
    void DestroyMRec(const std::string& unit) override;

    // ---- simulation ----
    Settings& settings() { return settings_; }
    FormatSettings& settings(MediationFormat format);
    /// The next `count` loads of `format` fill (or fail with `message`), whatever the fill rate.
    void FillNext(MediationFormat format, int count = 1);
    void FailNext(MediationFormat format, std::string message = "No fill", int count = 1);
    /// The next show of `format` fails to display.
    void FailNextShow(MediationFormat format) { ++failShow_[static_cast<int>(format)]; }
    /// The next initialisation reports failure.
    void FailNextInit() { failInit_ = true; }
    /// Rewards are granted (true) or withheld, as if the player closed the ad early.
    void SetRewardGranted(bool granted) { grantReward_ = granted; }
    /// Closes the full-screen ad on screen (on the next frame); false when none is.
    bool CloseShowing();
    /// Clicks the full-screen ad on screen; false when none is.
    bool ClickShowing();
    bool fullscreenShowing() const { return showing_.has_value(); }
    /// The full-screen ad on screen.
    struct FullscreenState {
        MediationFormat format = MediationFormat::Interstitial;
        std::string unit;
        std::string placement;
        std::string networkName;
        /// Seconds on the dispatcher's clock when it was shown.
        double shownAt = 0.0;
        /// A rewarded ad whose reward has been granted.
        bool rewarded = false;
    };
    /// The full-screen ad on screen, or nullopt.
    std::optional<FullscreenState> fullscreen() const;
    /// Every banner (or medium rectangle) by unit.
    const std::map<std::string, AdViewState>& adViews(MediationFormat format) const {
        return format == MediationFormat::MRec ? mrecs_ : banners_;
    }
    /// The state of a banner or medium rectangle, or nullptr when none has that unit.
    const AdViewState* adView(MediationFormat format, const std::string& unit) const;
    const std::string& sdkKey() const { return sdkKey_; }
    /// Reseeds the generator (it starts from SdkSeed::For("mediation")).
    void Reseed(std::uint64_t seed);

  private:
    struct Outcome {
        bool fill = true;
        int code = 0;
        std::string message;
    };
    struct FullscreenUnit {
        bool loading = false;
        std::optional<MediationAdInfo> ready;
    };
    struct Showing {
        MediationFormat format;
        std::string unit;
        MediationAdInfo info;
        bool rewarded = false;
        std::uint64_t token = 0;
        double shownAt = 0.0;
    };

    Outcome Decide(MediationFormat format, const std::string& unit);
    MediationAdInfo MakeAd(MediationFormat format, const std::string& unit);
    FullscreenAdEvents& Events(MediationFormat format);
    AdViewEvents& ViewEvents(MediationFormat format);
    std::map<std::string, FullscreenUnit>& Units(MediationFormat format);
    const std::map<std::string, FullscreenUnit>& Units(MediationFormat format) const;
    std::map<std::string, AdViewState>& Views(MediationFormat format);
    void LoadFullscreen(MediationFormat format, const std::string& unit);
    void ShowFullscreen(MediationFormat format, const std::string& unit,
                        const std::string& placement);
    void GrantReward();
    void Hide();
    void CreateView(MediationFormat format, const std::string& unit, AdViewPosition position);
    void LoadView(MediationFormat format, const std::string& unit);
    void ScheduleRefresh(MediationFormat format, const std::string& unit, std::uint64_t id);
    void SetViewVisible(MediationFormat format, const std::string& unit, bool visible);
    void DestroyView(MediationFormat format, const std::string& unit);
    void PayView(MediationFormat format, const std::string& unit);
    AdViewState* FindView(MediationFormat format, const std::string& unit, const char* operation);

    Settings settings_;
    SdkRandom rng_;
    ServiceCallbacks callbacks_;
    std::string sdkKey_;
    bool initialized_ = false;
    bool initializing_ = false;
    bool failInit_ = false;
    std::vector<std::function<void(const MediationConfiguration&)>> initWaiting_;
    std::deque<Outcome> scripted_[4];
    int failShow_[4] = {};
    bool grantReward_ = true;
    std::map<std::string, FullscreenUnit> interstitials_;
    std::map<std::string, FullscreenUnit> rewardeds_;
    std::map<std::string, AdViewState> banners_;
    std::map<std::string, AdViewState> mrecs_;
    std::optional<Showing> showing_;
    std::uint64_t nextToken_ = 1;
    std::uint64_t nextCreative_ = 1;
};

namespace Ads {
/// The installed mediation SDK; the stand-in unless another was installed.
MediationService& mediation();
std::unique_ptr<MediationService> InstallMediation(std::unique_ptr<MediationService> service);
SimulatedMediation* simulatedMediation();
/// Registers the script service "ads" (see docs/services.md).
void RegisterMediationScript();
}  // namespace Ads

}  // namespace tug
