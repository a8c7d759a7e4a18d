#pragma once
// The ad network's SDK (banner views, app-open ads, native ads), and its stand-in.
//
//   auto& net = Ads::network();
//   net.Initialize([](const InitializationStatus&) {});
//   auto banner = net.CreateBannerView(unit, net.AnchoredAdaptiveBannerSize(AdSize::kFullWidth),
//                                      AdPosition::Bottom);
//   banner->OnAdPaid.Add([&](const AdValue& v) { ...v.value / 1e6... });
//   AdRequest request;
//   request.extras["collapsible"] = "bottom";
//   banner->LoadAd(request);
//
// Every event is raised on the main thread, on a frame after the call that caused it; an
// object's pending events are dropped when it is destroyed.
//
// The stand-in: loads take settings().<format>.latencySeconds and fill with probability
// fillRate (from the service's seeded generator) unless the script decided the next outcomes;
// there is no fill without network. Loads may start before Initialize. A banner view is on
// screen from its creation until hidden and is paid once per creative on screen. A shown
// app-open ad opens on the next frame, records its impression and is paid on the frame after,
// and closes by script ("sdk adnet close") or after autoCloseSeconds. A native ad records its
// impression and is paid when the first of its asset objects is registered. Paid values are in
// micro-units of the currency (1 000 000 = one US dollar).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/render_types.h"
#include "sdk/dispatcher/sdk_event.h"
#include "sdk/dispatcher/sdk_random.h"
#include "sdk/dispatcher/service_callbacks.h"

namespace tug {

class GameObject;

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
enum class ScreenOrientation { Portrait, Landscape };

/// A banner size in density-independent pixels.
struct AdSize {
    /// As a width: the full width of the screen.
    static constexpr int kFullWidth = -1;
    int width = 320;
    int height = 50;
    static AdSize Banner() { return {320, 50}; }
    static AdSize MediumRectangle() { return {300, 250}; }
    bool operator==(const AdSize&) const = default;
};

struct AdRequest {
    /// Network extras, such as "collapsible" = "bottom" or "top".
    std::map<std::string, std::string> extras;
    std::vector<std::string> keywords;
};

enum class AdValuePrecision { Unknown, Estimated, PublisherProvided, Precise };

/// What an impression earned.
struct AdValue {
    /// In micro-units of the currency.
    long long value = 0;
    AdValuePrecision precision = AdValuePrecision::Unknown;
    std::string currencyCode;
};

struct AdapterResponseInfo {
    std::string adapterClassName;
    std::string adSourceId;
    std::string adSourceName;
    std::string adSourceInstanceId;
    std::string adSourceInstanceName;
    long long latencyMillis = 0;
};

/// Which adapter served an ad.
struct ResponseInfo {
    std::string responseId;
    std::string mediationAdapterClassName;
    std::optional<AdapterResponseInfo> loadedAdapterResponseInfo;
    std::vector<AdapterResponseInfo> adapterResponses;
};

struct AdError {
    int code = 0;
    std::string domain;
    std::string message;
};

struct LoadAdError : AdError {
    ResponseInfo responseInfo;
};

/// Error codes the stand-in reports.
namespace AdNetworkErrors {
inline constexpr int kInternal = 0;
inline constexpr int kInvalidRequest = 1;
inline constexpr int kNetwork = 2;
inline constexpr int kNoFill = 3;
inline constexpr int kAdReused = 4;
inline constexpr int kAdExpired = 5;
inline constexpr int kAlreadyShowing = 6;
inline constexpr int kShowFailed = 7;
}  // namespace AdNetworkErrors

struct AdapterStatus {
    enum class State { NotReady, Ready };
    State state = State::NotReady;
    std::string description;
    int latencyMillis = 0;
};

struct InitializationStatus {
    std::map<std::string, AdapterStatus> adapterStatusMap;
};

class BannerView {
  public:
    virtual ~BannerView() = default;

    SdkEvent<> OnBannerAdLoaded;
    SdkEvent<const LoadAdError&> OnBannerAdLoadFailed;
    SdkEvent<const AdValue&> OnAdPaid;
    SdkEvent<> OnAdClicked;
    SdkEvent<> OnAdImpressionRecorded;
    SdkEvent<> OnAdFullScreenContentOpened;
    SdkEvent<> OnAdFullScreenContentClosed;

    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    /// Removes the view; its pending events are dropped and later calls do nothing.
    virtual void Destroy() = 0;
    virtual const std::string& adUnitId() const = 0;
    virtual AdSize size() const = 0;
    virtual AdPosition position() const = 0;
    /// The response of the last load that filled, or nullopt.
    virtual std::optional<ResponseInfo> GetResponseInfo() const = 0;
};

class AppOpenAd {
  public:
    virtual ~AppOpenAd() = default;

    SdkEvent<> OnAdFullScreenContentOpened;
    SdkEvent<> OnAdFullScreenContentClosed;
    SdkEvent<const AdError&> OnAdFullScreenContentFailed;
    SdkEvent<> OnAdImpressionRecorded;
    SdkEvent<> OnAdClicked;
    SdkEvent<const AdValue&> OnAdPaid;

    /// Shows the ad; an ad can be shown once.
    virtual void Show() = 0;
    virtual bool CanShowAd() const = 0;
    virtual void Destroy() = 0;
    virtual ResponseInfo GetResponseInfo() const = 0;
};

class NativeAd {
  public:
    virtual ~NativeAd() = default;

    SdkEvent<const AdValue&> OnPaidEvent;

    virtual std::string GetHeadlineText() const = 0;
    virtual std::string GetAdvertiserText() const = 0;
    virtual std::string GetCallToActionText() const = 0;
    virtual std::string GetBodyText() const = 0;
    virtual const Image& GetIconTexture() const = 0;
    virtual const Image& GetAdChoicesLogoTexture() const = 0;
    /// Tells the SDK which scene object shows each asset, so that it counts the impression and
    /// clicks on it. False when `object` is null.
    virtual bool RegisterIconImageGameObject(GameObject* object) = 0;
    virtual bool RegisterAdChoicesLogoGameObject(GameObject* object) = 0;
    virtual bool RegisterHeadlineTextGameObject(GameObject* object) = 0;
    virtual bool RegisterCallToActionGameObject(GameObject* object) = 0;
    virtual bool RegisterAdvertiserTextGameObject(GameObject* object) = 0;
    virtual ResponseInfo GetResponseInfo() const = 0;
    virtual void Destroy() = 0;
};

/// Loads native ads for one unit; build one per request or reuse it.
class NativeAdLoader {
  public:
    virtual ~NativeAdLoader() = default;

    SdkEvent<const std::shared_ptr<NativeAd>&> OnNativeAdLoaded;
    SdkEvent<const LoadAdError&> OnAdFailedToLoad;
    SdkEvent<> OnNativeAdClicked;
    SdkEvent<> OnNativeAdImpression;
    SdkEvent<> OnNativeAdOpening;
    SdkEvent<> OnNativeAdClosed;

    virtual void LoadAd(const AdRequest& request) = 0;
};

using AppOpenAdLoadCallback =
    std::function<void(std::shared_ptr<AppOpenAd> ad, const std::optional<LoadAdError>& error)>;

class AdNetworkService {
  public:
    virtual ~AdNetworkService() = default;

    /// Starts the SDK; `onInitialized` runs on a later frame with each adapter's state.
    virtual void Initialize(std::function<void(const InitializationStatus&)> onInitialized) = 0;
    /// Where ad events are raised; the stand-in always raises them on the main thread and only
    /// records this.
    virtual void SetRaiseAdEventsOnMainThread(bool onMainThread) = 0;
    /// Whether the app pauses while a full-screen ad is up (a setting of one phone system; the
    /// stand-in only records it).
    virtual void SetAppPauseOnBackground(bool pause) = 0;

    /// The anchored adaptive banner size for `width` (or AdSize::kFullWidth).
    virtual AdSize AnchoredAdaptiveBannerSize(
        int width, ScreenOrientation orientation = ScreenOrientation::Portrait) const = 0;
    virtual std::unique_ptr<BannerView> CreateBannerView(const std::string& unit, AdSize size,
                                                         AdPosition position) = 0;
    /// Loads an app-open ad; `onLoaded` runs on a later frame with the ad or the error.
    virtual void LoadAppOpenAd(const std::string& unit, ScreenOrientation orientation,
                               const AdRequest& request, AppOpenAdLoadCallback onLoaded) = 0;
    virtual std::unique_ptr<NativeAdLoader> CreateNativeAdLoader(const std::string& unit) = 0;
};

enum class AdNetworkFormat { Banner, AppOpen, Native };
/// "banner", "app-open", "native" (the words scripts use).
const char* AdNetworkFormatName(AdNetworkFormat format);
std::optional<AdNetworkFormat> ParseAdNetworkFormat(const std::string& word);

class SimulatedAdNetwork final : public AdNetworkService {
  public:
    struct FormatSettings {
        double latencySeconds = 1.0;
        double fillRate = 1.0;
        /// Revenue of one impression in currency units, drawn in [minRevenue, maxRevenue).
        double minRevenue = 0.001;
        double maxRevenue = 0.01;
    };
    struct Settings {
        double initSeconds = 0.5;
        FormatSettings banner{0.8, 1.0, 0.0002, 0.003};
        FormatSettings appOpen{1.0, 1.0, 0.005, 0.02};
        FormatSettings native{1.0, 1.0, 0.001, 0.008};
        /// Seconds after which an app-open ad closes by itself; nullopt: only "close" does.
        std::optional<double> autoCloseSeconds = 5.0;
        /// Seconds after loading that an app-open ad can no longer be shown.
        double appOpenExpirySeconds = 4 * 3600.0;
        /// The screen width AdSize::kFullWidth stands for, in density-independent pixels.
        int screenWidth = 360;
    };

    SimulatedAdNetwork() : SimulatedAdNetwork(Settings{}) {}
    explicit SimulatedAdNetwork(Settings settings);
    ~SimulatedAdNetwork() override;

    void Initialize(std::function<void(const InitializationStatus&)> onInitialized) override;
    void SetRaiseAdEventsOnMainThread(bool onMainThread) override {
        raiseOnMainThread_ = onMainThread;
    }
    void SetAppPauseOnBackground(bool pause) override { pauseOnBackground_ = pause; }
    AdSize AnchoredAdaptiveBannerSize(
        int width, ScreenOrientation orientation = ScreenOrientation::Portrait) const override;
    std::unique_ptr<BannerView> CreateBannerView(const std::string& unit, AdSize size,
                                                 AdPosition position) override;
    void LoadAppOpenAd(const std::string& unit, ScreenOrientation orientation,
                       const AdRequest& request, AppOpenAdLoadCallback onLoaded) override;
    std::unique_ptr<NativeAdLoader> CreateNativeAdLoader(const std::string& unit) override;

    // ---- simulation ----
    Settings& settings() { return settings_; }
    FormatSettings& settings(AdNetworkFormat format);
    void FillNext(AdNetworkFormat format, int count = 1);
    void FailNext(AdNetworkFormat format, std::string message = "No fill.", int count = 1);
    /// The next app-open show fails.
    void FailNextShow() { ++failShow_; }
    /// Closes the app-open ad on screen, or the page a native ad click opened (next frame).
    bool CloseShowing();
    /// Clicks the latest banner on screen, the app-open ad on screen, or the latest native ad
    /// with a registered asset.
    bool Click(AdNetworkFormat format);
    bool IsInitialized() const { return initialized_; }
    bool raiseOnMainThread() const { return raiseOnMainThread_; }
    bool pauseOnBackground() const { return pauseOnBackground_; }
    bool appOpenShowing() const { return appOpenShowing_ != nullptr; }
    /// Banner views alive now.
    int bannerViews() const { return static_cast<int>(banners_.size()); }
    /// What the stand-in knows of a banner view alive now.
    struct BannerState {
        const BannerView* view = nullptr;
        std::string unit;
        AdSize size;
        AdPosition position = AdPosition::Bottom;
        bool visible = false;
        /// A creative has loaded into it.
        bool filled = false;
        /// "bottom" or "top" when the last request asked for a collapsible banner, else empty.
        std::string collapsible;
        /// Loads asked of it so far.
        int loads = 0;
    };
    /// Every banner view alive now, oldest first.
    std::vector<BannerState> banners() const;
    /// Seconds on the dispatcher's clock when the app-open ad on screen was shown, or nullopt.
    std::optional<double> appOpenShownAt() const;
    void Reseed(std::uint64_t seed) { rng_.Seed(seed); }

    // The ad objects' side.
    struct Outcome {
        bool fill = true;
        int code = 0;
        std::string message;
    };
    Outcome Decide(AdNetworkFormat format, const std::string& unit);
    ResponseInfo MakeResponse(AdNetworkFormat format);
    AdValue MakeValue(AdNetworkFormat format);
    Image MakeImage(int size);
    std::uint64_t NextId() { return nextId_++; }
    class Banner;
    class AppOpen;
    class Native;
    class Loader;
    void Register(Banner* banner) { banners_.push_back(banner); }
    void Unregister(Banner* banner);
    /// The app-open ad on screen (null for none).
    void SetShowing(AppOpen* ad) { appOpenShowing_ = ad; }
    AppOpen* showing() const { return appOpenShowing_; }
    void SetLastNative(std::weak_ptr<Native> ad) { lastNative_ = std::move(ad); }

  private:
    Settings settings_;
    SdkRandom rng_;
    ServiceCallbacks callbacks_;
    bool initialized_ = false;
    bool initializing_ = false;
    std::vector<std::function<void(const InitializationStatus&)>> initWaiting_;
    bool raiseOnMainThread_ = false;
    bool pauseOnBackground_ = false;
    std::deque<Outcome> scripted_[3];
    int failShow_ = 0;
    std::vector<Banner*> banners_;
    AppOpen* appOpenShowing_ = nullptr;
    std::weak_ptr<Native> lastNative_;
    std::uint64_t nextId_ = 1;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);

  public:
    /// Expires when the service is destroyed; the ad objects check it before calling back.
    std::weak_ptr<char> aliveToken() const { return alive_; }
    /// Used by the ad objects to take a scripted show failure.
    bool TakeShowFailure() {
        if (failShow_ == 0) return false;
        --failShow_;
        return true;
    }
};

namespace Ads {
/// The installed ad network SDK; the stand-in unless another was installed.
AdNetworkService& network();
std::unique_ptr<AdNetworkService> InstallNetwork(std::unique_ptr<AdNetworkService> service);
SimulatedAdNetwork* simulatedNetwork();
/// Registers the script service "adnet" (see docs/services.md).
void RegisterNetworkScript();
}  // namespace Ads

}  // namespace tug
