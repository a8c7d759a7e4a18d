/*
 * Simulates an ad network in process, with banner, app-open and native ads that load, show, get
 * clicked and earn. A load settles its outcome at once through Decide and delivers it from a timer
 * after the format's latency. Banners register with the service by raw pointer until Destroy, a
 * shown app-open ad holds the single full-screen slot, and the service keeps a weak reference to
 * the native ad that last had a first asset registered. Native ads raise their click, page and
 * impression events through the loader that made them. Ad objects may outlive the service, so they
 * hold its weak token and test it before using network_.
 */
#include "sdk/adnetwork/ad_network.h"

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/os/os.h"

namespace tug {
namespace {

// Both tables are indexed by the enum's numeric value, so their order must follow AdNetworkFormat:
// Banner 0, AppOpen 1, Native 2. They differ only in the spelling of app-open: a hyphen in script
// words, an underscore in traces.
constexpr const char* kFormatNames[] = {"banner", "app-open", "native"};
constexpr const char* kTraceFormats[] = {"banner", "app_open", "native"};

struct SimSource {
    const char* adapter;
    const char* name;
    const char* id;
};
// MakeResponse draws one row at random for each filled ad, and Initialize reports every row as a
// ready adapter, keyed by its adapter string. The adapter strings must therefore stay distinct, or
// two rows would share one status entry.
constexpr SimSource kSources[] = {
    {"sim.adapters.NetworkAdapter", "Sim Network", "1001"},
    {"sim.adapters.ExchangeAdapter", "Sim Exchange", "1002"},
    {"sim.adapters.VideoAdapter", "Sim Video Network", "1003"},
};

// Also indexes scripted_, which has three slots; a new format needs a slot there and a row in both
// name tables.
int Index(AdNetworkFormat format) {
    return static_cast<int>(format);
}

// Keys in extra are merged last, so they are added to the common fields and replace any of the
// same name.
void TraceAd(const char* event, AdNetworkFormat format, const std::string& unit,
             nlohmann::json extra = nlohmann::json::object()) {
    if (!Trace::enabled()) return;
    nlohmann::json fields = {{"event", event},
                             {"format", kTraceFormats[Index(format)]},
                             {"placement", ""},
                             {"unit", unit},
                             {"sdk", "adnetwork"}};
    fields.update(extra);
    Trace::Emit("ad", std::move(fields));
}

// Leaves responseInfo at its default: a load that did not fill names no adapter.
LoadAdError MakeLoadError(const SimulatedAdNetwork::Outcome& outcome) {
    LoadAdError error;
    error.code = outcome.code;
    error.domain = "sim.ads";
    error.message = outcome.message;
    return error;
}

}  // namespace

const char* AdNetworkFormatName(AdNetworkFormat format) {
    return kFormatNames[Index(format)];
}

// Accepts the script spelling only: "app-open" parses, while the trace spelling "app_open" gives
// nullopt. The bound 3 must match the length of kFormatNames.
std::optional<AdNetworkFormat> ParseAdNetworkFormat(const std::string& word) {
    for (int i = 0; i < 3; ++i) {
        if (word == kFormatNames[i]) return static_cast<AdNetworkFormat>(i);
    }
    return std::nullopt;
}

// ---- banner views ----

class SimulatedAdNetwork::Banner final : public BannerView {
  public:
    // Registering here makes the view visible to banners() and Click at once, before any load.
    // Registration order is creation order, which both of them rely on.
    Banner(SimulatedAdNetwork* network, std::string unit, AdSize size, AdPosition position)
        : network_(network),
          alive_(network->aliveToken()),
          unit_(std::move(unit)),
          size_(size),
          position_(position) {
        network_->Register(this);
    }
    // Destroy does nothing the second time, so an owner may call it and then delete the view.
    ~Banner() override { Destroy(); }

    void LoadAd(const AdRequest& request) override {
        if (!Usable("load")) return;
        if (auto it = request.extras.find("collapsible"); it != request.extras.end()) {
            collapsible_ = it->second;
            if (collapsible_ != "bottom" && collapsible_ != "top") {
                Log::Warningf(
                    "Ad network SDK: collapsible must be \"top\" or \"bottom\", got "
                    "\"{}\"; the banner is not collapsible",
                    collapsible_);
                // An unknown value is dropped rather than refused: the load goes on as an ordinary
                // banner, and State reports an empty string.
                collapsible_.clear();
            }
        } else {
            collapsible_.clear();
        }
        // The serial marks this load as the latest. If LoadAd is called twice within the latency,
        // the first callback holds 1 while loadSerial_ is 2, so it returns without raising an
        // event.
        const std::uint64_t load = ++loadSerial_;
        ++loads_;
        TraceAd("request", AdNetworkFormat::Banner, unit_, {{"collapsible", collapsible_}});
        // Decided at request time, not at delivery: the network state and the scripted outcomes
        // are those of the moment LoadAd is called, and a load that is later superseded has still
        // used up its scripted outcome.
        const Outcome outcome = network_->Decide(AdNetworkFormat::Banner, unit_);
        callbacks_.After(
            network_->settings(AdNetworkFormat::Banner).latencySeconds, [this, load, outcome] {
                if (load != loadSerial_ || !Usable(nullptr)) return;
                if (!outcome.fill) {
                    TraceAd("failed", AdNetworkFormat::Banner, unit_, {{"error", outcome.message}});
                    // response_ and paidForCreative_ are left alone, so after a failed refresh the
                    // earlier creative still counts as loaded and is not paid again.
                    OnBannerAdLoadFailed.Invoke(MakeLoadError(outcome));
                    return;
                }
                response_ = network_->MakeResponse(AdNetworkFormat::Banner);
                // A new creative may earn again, even in a view whose previous creative was
                // already paid.
                paidForCreative_ = false;
                TraceAd("loaded", AdNetworkFormat::Banner, unit_,
                        {{"network", response_->loadedAdapterResponseInfo->adSourceName}});
                OnBannerAdLoaded.Invoke();
                // Pays at once when the view is visible. When it is hidden, Impression returns
                // early and the payment waits for the next Show.
                Impression();
            });
    }

    void Show() override {
        if (!Usable("show") || visible_) return;
        visible_ = true;
        TraceAd("show", AdNetworkFormat::Banner, unit_);
        // Posted so that the events come on a later frame, not inside Show. Impression tests the
        // state again when it runs, so a Hide before then means no payment yet.
        callbacks_.Post([this] { Impression(); });
    }

    void Hide() override {
        if (!Usable("hide") || !visible_) return;
        visible_ = false;
        TraceAd("close", AdNetworkFormat::Banner, unit_);
    }

    // Cancelling drops loads and events still on their way. The token is tested because the
    // service may be gone already, and then there is no list to leave.
    void Destroy() override {
        if (destroyed_) return;
        destroyed_ = true;
        callbacks_.CancelAll();
        if (!alive_.expired()) network_->Unregister(this);
    }

    const std::string& adUnitId() const override { return unit_; }
    AdSize size() const override { return size_; }
    AdPosition position() const override { return position_; }
    std::optional<ResponseInfo> GetResponseInfo() const override { return response_; }

    // ---- simulation ----
    bool visible() const { return visible_; }
    const std::string& collapsible() const { return collapsible_; }
    SimulatedAdNetwork::BannerState State() const {
        SimulatedAdNetwork::BannerState state;
        state.view = this;
        state.unit = unit_;
        state.size = size_;
        state.position = position_;
        state.visible = visible_;
        state.filled = response_.has_value();
        state.collapsible = collapsible_;
        state.loads = loads_;
        return state;
    }
    void Click() {
        callbacks_.Post([this] {
            if (!Usable(nullptr)) return;
            OnAdClicked.Invoke();
        });
    }

  private:
    // Calls from the app pass the operation's name and get a warning when the view is destroyed or
    // the service is gone. Deferred callbacks pass null, since arriving too late is normal for
    // them.
    bool Usable(const char* operation) const {
        if (!destroyed_ && !alive_.expired()) return true;
        if (operation != nullptr) {
            Log::Warningf("Ad network SDK: {} of a destroyed banner view ({})", operation, unit_);
        }
        return false;
    }

    // One impression, and one payment, per creative on screen.
    void Impression() {
        if (!visible_ || !response_ || paidForCreative_ || !Usable(nullptr)) return;
        // Set before the events go out. A Show and a finishing load can both lead here for the
        // same creative, and whichever comes second finds the flag set and returns.
        paidForCreative_ = true;
        const AdValue value = network_->MakeValue(AdNetworkFormat::Banner);
        OnAdImpressionRecorded.Invoke();
        // The trace carries currency units while the event carries micro-units: a value of 1500 is
        // traced as 0.0015.
        TraceAd("revenue", AdNetworkFormat::Banner, unit_,
                {{"network", response_->loadedAdapterResponseInfo->adSourceName},
                 {"revenue", static_cast<double>(value.value) / 1e6}});
        OnAdPaid.Invoke(value);
    }

    SimulatedAdNetwork* network_;
    std::weak_ptr<char> alive_;
    ServiceCallbacks callbacks_;
    std::string unit_;
    AdSize size_;
    AdPosition position_;
    std::string collapsible_;
    std::optional<ResponseInfo> response_;
    std::uint64_t loadSerial_ = 0;
    int loads_ = 0;
    bool visible_ = true;  // a banner view is on screen from its creation
    bool paidForCreative_ = false;
    bool destroyed_ = false;
};

// ---- app-open ads ----

class SimulatedAdNetwork::AppOpen final : public AppOpenAd {
  public:
    AppOpen(SimulatedAdNetwork* network, std::string unit, ResponseInfo response, double loadedAt)
        : network_(network),
          alive_(network->aliveToken()),
          unit_(std::move(unit)),
          response_(std::move(response)),
          loadedAt_(loadedAt) {}
    // The service holds a raw pointer to the ad on screen, so an ad deleted while showing must
    // clear it. The comparison keeps it from clearing another ad's slot.
    ~AppOpen() override {
        if (!alive_.expired() && network_->showing() == this) network_->SetShowing(nullptr);
    }

    // The checks run in order and the first that applies gives the error. A scripted show failure
    // is tested last, so it is used up only by a show that would otherwise have succeeded.
    void Show() override {
        if (alive_.expired()) return;
        std::optional<AdError> error;
        if (destroyed_ || shown_) {
            error = AdError{AdNetworkErrors::kAdReused, "sim.ads", "The ad was already shown."};
        } else if (callbacks_.Now() - loadedAt_ >= network_->settings().appOpenExpirySeconds) {
            error = AdError{AdNetworkErrors::kAdExpired, "sim.ads", "The ad has expired."};
        } else if (network_->showing() != nullptr) {
            error = AdError{AdNetworkErrors::kAlreadyShowing, "sim.ads",
                            "Another full-screen ad is on screen."};
        } else if (network_->TakeShowFailure()) {
            error = AdError{AdNetworkErrors::kShowFailed, "sim.ads", "The ad failed to show."};
        }
        // Set on failure too: an ad refused because another was on screen cannot be tried again,
        // and its next Show reports kAdReused.
        shown_ = true;
        if (error) {
            TraceAd("failed", AdNetworkFormat::AppOpen, unit_, {{"error", error->message}});
            // The error is copied into the callback because the local optional is gone by the time
            // it runs.
            callbacks_.Post([this, e = *error] { OnAdFullScreenContentFailed.Invoke(e); });
            return;
        }
        network_->SetShowing(this);
        shownAt_ = callbacks_.Now();
        TraceAd("show", AdNetworkFormat::AppOpen, unit_);
        // The nested post puts the payment one step after the opened and impression events, so
        // handlers see them in that order.
        callbacks_.Post([this] {
            OnAdFullScreenContentOpened.Invoke();
            OnAdImpressionRecorded.Invoke();
            callbacks_.Post([this] {
                if (alive_.expired()) return;
                const AdValue value = network_->MakeValue(AdNetworkFormat::AppOpen);
                TraceAd("revenue", AdNetworkFormat::AppOpen, unit_,
                        {{"network", response_.loadedAdapterResponseInfo->adSourceName},
                         {"revenue", static_cast<double>(value.value) / 1e6}});
                OnAdPaid.Invoke(value);
            });
        });
        // The delay counts from Show. Without a value the ad stays up until Close is called
        // through CloseShowing.
        if (auto seconds = network_->settings().autoCloseSeconds) {
            callbacks_.After(*seconds, [this] { Close(); });
        }
    }

    // Uses the same expiry limit as Show: with 14400 seconds, an ad aged exactly 14400 is already
    // refused by both. It does not look at whether another ad is on screen, which Show does
    // refuse.
    bool CanShowAd() const override {
        return !alive_.expired() && !destroyed_ && !shown_ &&
               callbacks_.Now() - loadedAt_ < network_->settings().appOpenExpirySeconds;
    }
    // Only bars later shows. An ad already on screen keeps its slot until Close or its destructor
    // releases it.
    void Destroy() override { destroyed_ = true; }
    ResponseInfo GetResponseInfo() const override { return response_; }

    // The auto-close timer and a scripted close can both arrive; the first one wins and the second
    // returns without a second closed event.
    void Close() {
        if (closed_ || alive_.expired() || network_->showing() != this) return;
        closed_ = true;
        // The slot is freed before the event is raised, so a handler of the closed event can show
        // another app-open ad straight away.
        network_->SetShowing(nullptr);
        TraceAd("close", AdNetworkFormat::AppOpen, unit_);
        OnAdFullScreenContentClosed.Invoke();
    }
    void Click() {
        callbacks_.Post([this] { OnAdClicked.Invoke(); });
    }
    ServiceCallbacks& callbacks() { return callbacks_; }
    double shownAt() const { return shownAt_; }

  private:
    SimulatedAdNetwork* network_;
    std::weak_ptr<char> alive_;
    ServiceCallbacks callbacks_;
    std::string unit_;
    ResponseInfo response_;
    double loadedAt_;
    double shownAt_ = 0.0;
    bool shown_ = false;
    bool closed_ = false;
    bool destroyed_ = false;
};

// ---- native ads ----

class SimulatedAdNetwork::Loader final : public NativeAdLoader {
  public:
    Loader(SimulatedAdNetwork* network, std::string unit)
        : network_(network), alive_(network->aliveToken()), unit_(std::move(unit)) {}

    // Defined after Native, because its callback constructs one and needs the complete class.
    void LoadAd(const AdRequest& request) override;

    std::weak_ptr<char> token() const { return self_; }
    ServiceCallbacks& callbacks() { return callbacks_; }

  private:
    SimulatedAdNetwork* network_;
    std::weak_ptr<char> alive_;
    ServiceCallbacks callbacks_;
    std::string unit_;
    // Exists only to be watched: ads hold a weak reference to it and so can tell that their loader
    // has been destroyed.
    std::shared_ptr<char> self_ = std::make_shared<char>(0);
};

class SimulatedAdNetwork::Native final : public NativeAd,
                                         public std::enable_shared_from_this<Native> {
  public:
    // Must be created through a shared_ptr, because RegisterAsset calls weak_from_this and
    // shared_from_this.
    Native(SimulatedAdNetwork* network, Loader* loader, std::string unit, std::uint64_t serial)
        : network_(network),
          alive_(network->aliveToken()),
          loader_(loader),
          loaderAlive_(loader->token()),
          unit_(std::move(unit)),
          response_(network->MakeResponse(AdNetworkFormat::Native)),
          icon_(network->MakeImage(64)),
          adChoices_(network->MakeImage(16)),
          headline_("Sim headline " + std::to_string(serial)) {}

    std::string GetHeadlineText() const override { return headline_; }
    std::string GetAdvertiserText() const override {
        return response_.loadedAdapterResponseInfo->adSourceName + " Advertiser";
    }
    std::string GetCallToActionText() const override { return "Install"; }
    std::string GetBodyText() const override { return "A simulated native ad."; }
    const Image& GetIconTexture() const override { return icon_; }
    const Image& GetAdChoicesLogoTexture() const override { return adChoices_; }
    bool RegisterIconImageGameObject(GameObject* object) override { return RegisterAsset(object); }
    bool RegisterAdChoicesLogoGameObject(GameObject* object) override {
        return RegisterAsset(object);
    }
    bool RegisterHeadlineTextGameObject(GameObject* object) override {
        return RegisterAsset(object);
    }
    bool RegisterCallToActionGameObject(GameObject* object) override {
        return RegisterAsset(object);
    }
    bool RegisterAdvertiserTextGameObject(GameObject* object) override {
        return RegisterAsset(object);
    }
    ResponseInfo GetResponseInfo() const override { return response_; }
    void Destroy() override { destroyed_ = true; }

    int registeredAssets() const { return registered_; }
    // A click opens a page, and further clicks are ignored until Close. The events belong to the
    // loader, so they go through its queue and are dropped if it is destroyed first.
    void Click() {
        if (opened_ || loaderAlive_.expired()) return;
        opened_ = true;
        loader_->callbacks().Post([loader = loader_] {
            loader->OnNativeAdClicked.Invoke();
            loader->OnNativeAdOpening.Invoke();
        });
    }
    // Returns false when no page is open, which CloseShowing passes on as nothing to close.
    bool Close() {
        if (!opened_ || loaderAlive_.expired()) return false;
        opened_ = false;
        loader_->callbacks().Post([loader = loader_] { loader->OnNativeAdClosed.Invoke(); });
        return true;
    }
    bool opened() const { return opened_; }

  private:
    // The object itself is not kept, only counted. Five registered assets give a count of 5 but a
    // single impression, because only the call that finds the count at 0 posts one.
    bool RegisterAsset(GameObject* object) {
        if (object == nullptr || destroyed_ || alive_.expired()) return false;
        if (registered_++ == 0) {
            // The first asset on screen makes the impression.
            network_->SetLastNative(weak_from_this());
            // The strong reference keeps the ad alive until the posted impression has run, even if
            // the app lets go of it in the meantime.
            auto self = shared_from_this();
            loader_->callbacks().Post([self] { self->Impression(); });
        }
        return true;
    }
    void Impression() {
        if (alive_.expired()) return;
        const AdValue value = network_->MakeValue(AdNetworkFormat::Native);
        if (!loaderAlive_.expired()) loader_->OnNativeAdImpression.Invoke();
        TraceAd("revenue", AdNetworkFormat::Native, unit_,
                {{"network", response_.loadedAdapterResponseInfo->adSourceName},
                 {"revenue", static_cast<double>(value.value) / 1e6}});
        OnPaidEvent.Invoke(value);
    }

    SimulatedAdNetwork* network_;
    std::weak_ptr<char> alive_;
    Loader* loader_;
    std::weak_ptr<char> loaderAlive_;
    std::string unit_;
    // Members are initialised in this order, and response_, icon_ and adChoices_ each draw from
    // the service's generator. Reordering them changes what a given seed produces.
    ResponseInfo response_;
    Image icon_;
    Image adChoices_;
    std::string headline_;
    int registered_ = 0;
    bool opened_ = false;
    bool destroyed_ = false;
};

// Loads here do not replace each other as they do for a banner: two calls in a row give two
// independent results.
void SimulatedAdNetwork::Loader::LoadAd(const AdRequest&) {
    if (alive_.expired()) return;
    TraceAd("request", AdNetworkFormat::Native, unit_);
    const Outcome outcome = network_->Decide(AdNetworkFormat::Native, unit_);
    callbacks_.After(network_->settings(AdNetworkFormat::Native).latencySeconds, [this, outcome] {
        if (alive_.expired()) return;
        if (!outcome.fill) {
            TraceAd("failed", AdNetworkFormat::Native, unit_, {{"error", outcome.message}});
            OnAdFailedToLoad.Invoke(MakeLoadError(outcome));
            return;
        }
        // Serials and response ids share one counter, and the serial is taken first: on a fresh
        // service the first ad is "Sim headline 1" with "response-2".
        auto ad = std::make_shared<Native>(network_, this, unit_, network_->NextId());
        TraceAd("loaded", AdNetworkFormat::Native, unit_,
                {{"network", ad->GetResponseInfo().loadedAdapterResponseInfo->adSourceName}});
        std::shared_ptr<NativeAd> handed = ad;
        // A handler must copy the pointer to keep the ad. The service holds no strong reference,
        // so otherwise the ad is destroyed when this callback ends.
        OnNativeAdLoaded.Invoke(handed);
    });
}

// ---- the service ----

SimulatedAdNetwork::SimulatedAdNetwork(Settings settings)
    : settings_(std::move(settings)), rng_(SdkSeed::For("adnetwork")) {}

SimulatedAdNetwork::~SimulatedAdNetwork() = default;

// Returns a reference, so changes made through it apply from the next use: latency and fill rate
// at the next load, revenue at the next payment.
SimulatedAdNetwork::FormatSettings& SimulatedAdNetwork::settings(AdNetworkFormat format) {
    switch (format) {
        case AdNetworkFormat::Banner:
            return settings_.banner;
        case AdNetworkFormat::AppOpen:
            return settings_.appOpen;
        case AdNetworkFormat::Native:
            return settings_.native;
    }
    return settings_.banner;
}

void SimulatedAdNetwork::Initialize(
    std::function<void(const InitializationStatus&)> onInitialized) {
    if (onInitialized) initWaiting_.push_back(std::move(onInitialized));
    // Once started, a further call is answered on a later frame without waiting initSeconds again.
    if (initialized_) {
        auto waiting = std::move(initWaiting_);
        initWaiting_.clear();
        callbacks_.Post([waiting = std::move(waiting)] {
            InitializationStatus status;
            for (const auto& s : kSources)
                status.adapterStatusMap[s.adapter] = {AdapterStatus::State::Ready, "Ready", 10};
            for (const auto& fn : waiting) fn(status);
        });
        return;
    }
    // A call made while starting only joins initWaiting_; the timer already running will answer
    // it.
    if (initializing_) return;
    initializing_ = true;
    callbacks_.After(settings_.initSeconds, [this] {
        initializing_ = false;
        initialized_ = true;
        InitializationStatus status;
        int latency = 10;
        // Latencies rise by 15 per source, giving 10, 25 and 40.
        for (const auto& s : kSources) {
            status.adapterStatusMap[s.adapter] = {AdapterStatus::State::Ready, "Ready", latency};
            latency += 15;
        }
        // The list is taken out before the callbacks run, so one that calls Initialize again does
        // not alter the vector being walked. initialized_ is already true by then, so that call
        // gets its own posted answer.
        auto waiting = std::move(initWaiting_);
        initWaiting_.clear();
        for (auto& fn : waiting) fn(status);
    });
}

AdSize SimulatedAdNetwork::AnchoredAdaptiveBannerSize(int width,
                                                      ScreenOrientation orientation) const {
    // Any width of zero or less means the full screen width, not just kFullWidth.
    if (width == AdSize::kFullWidth || width <= 0) width = settings_.screenWidth;
    // About 15% of the width in portrait, 7% in landscape, kept between the usual heights.
    const double share = orientation == ScreenOrientation::Portrait ? 0.15 : 0.07;
    const int minHeight = orientation == ScreenOrientation::Portrait ? 50 : 32;
    // In portrait, width 360 gives 54, width 320 gives 48 raised to 50, and width 800 gives 120
    // cut to 90. In landscape, width 360 gives 25 raised to 32.
    const int height = std::clamp(static_cast<int>(std::lround(width * share)), minHeight, 90);
    return {width, height};
}

std::unique_ptr<BannerView> SimulatedAdNetwork::CreateBannerView(const std::string& unit,
                                                                 AdSize size, AdPosition position) {
    if (size.width == AdSize::kFullWidth) size.width = settings_.screenWidth;
    return std::make_unique<Banner>(this, unit, size, position);
}

std::vector<SimulatedAdNetwork::BannerState> SimulatedAdNetwork::banners() const {
    std::vector<BannerState> out;
    out.reserve(banners_.size());
    for (const Banner* banner : banners_) out.push_back(banner->State());
    return out;
}

std::optional<double> SimulatedAdNetwork::appOpenShownAt() const {
    if (appOpenShowing_ == nullptr) return std::nullopt;
    return appOpenShowing_->shownAt();
}

void SimulatedAdNetwork::Unregister(Banner* banner) {
    std::erase(banners_, banner);
}

void SimulatedAdNetwork::LoadAppOpenAd(const std::string& unit, ScreenOrientation, const AdRequest&,
                                       AppOpenAdLoadCallback onLoaded) {
    TraceAd("request", AdNetworkFormat::AppOpen, unit);
    const Outcome outcome = Decide(AdNetworkFormat::AppOpen, unit);
    // The timer belongs to the service itself, so the callback can use this without testing the
    // token.
    callbacks_.After(
        settings_.appOpen.latencySeconds, [this, unit, outcome, cb = std::move(onLoaded)] {
            if (!outcome.fill) {
                TraceAd("failed", AdNetworkFormat::AppOpen, unit, {{"error", outcome.message}});
                if (cb) cb(nullptr, MakeLoadError(outcome));
                return;
            }
            // The age used for expiry starts here, when the load finishes, not at the request. The
            // ad lives only as long as the callback's receiver keeps the pointer.
            auto ad = std::make_shared<AppOpen>(this, unit, MakeResponse(AdNetworkFormat::AppOpen),
                                                callbacks_.Now());
            TraceAd("loaded", AdNetworkFormat::AppOpen, unit,
                    {{"network", ad->GetResponseInfo().loadedAdapterResponseInfo->adSourceName}});
            if (cb) cb(ad, std::nullopt);
        });
}

std::unique_ptr<NativeAdLoader> SimulatedAdNetwork::CreateNativeAdLoader(const std::string& unit) {
    return std::make_unique<Loader>(this, unit);
}

// Outcomes queue behind those already scripted for the format and are used in the order added. A
// count of zero or less adds nothing.
void SimulatedAdNetwork::FillNext(AdNetworkFormat format, int count) {
    for (int i = 0; i < count; ++i) scripted_[Index(format)].push_back({true, 0, {}});
}

void SimulatedAdNetwork::FailNext(AdNetworkFormat format, std::string message, int count) {
    for (int i = 0; i < count; ++i) {
        // The code is kNoFill whatever the message says.
        scripted_[Index(format)].push_back({false, AdNetworkErrors::kNoFill, message});
    }
}

// The scripted outcome is taken off the queue before the other checks, so every load uses one up.
// After FailNext with a count of 2, a load made offline reports kNetwork and leaves one scripted
// failure. An empty unit id and a missing network override even a scripted fill.
SimulatedAdNetwork::Outcome SimulatedAdNetwork::Decide(AdNetworkFormat format,
                                                       const std::string& unit) {
    std::optional<Outcome> scripted;
    if (!scripted_[Index(format)].empty()) {
        scripted = scripted_[Index(format)].front();
        scripted_[Index(format)].pop_front();
    }
    if (unit.empty()) {
        return {false, AdNetworkErrors::kInvalidRequest, "The ad unit id is empty."};
    }
    if (!Os::network().isReachable()) {
        return {false, AdNetworkErrors::kNetwork, "No network connection."};
    }
    if (scripted) return *scripted;
    if (rng_.Chance(settings(format).fillRate)) return {true, 0, {}};
    return {false, AdNetworkErrors::kNoFill, "No fill."};
}

ResponseInfo SimulatedAdNetwork::MakeResponse(AdNetworkFormat format) {
    const SimSource& source = kSources[rng_.Index(std::size(kSources))];
    AdapterResponseInfo adapter;
    adapter.adapterClassName = source.adapter;
    adapter.adSourceId = source.id;
    adapter.adSourceName = source.name;
    // For an app-open ad served by source 1002 this gives "1002-1", and the instance name below is
    // "Sim Exchange app-open".
    adapter.adSourceInstanceId = std::string(source.id) + "-" + std::to_string(Index(format));
    adapter.adSourceInstanceName = std::string(source.name) + " " + kFormatNames[Index(format)];
    adapter.latencyMillis = static_cast<long long>(settings(format).latencySeconds * 1000.0);
    ResponseInfo info;
    info.responseId = "response-" + std::to_string(NextId());
    info.mediationAdapterClassName = source.adapter;
    // Always set here, which is why the ad classes read the source name from it without testing
    // the optional.
    info.loadedAdapterResponseInfo = adapter;
    info.adapterResponses.push_back(adapter);
    return info;
}

AdValue SimulatedAdNetwork::MakeValue(AdNetworkFormat format) {
    const FormatSettings& s = settings(format);
    AdValue value;
    // Drawn in currency units and rounded to whole micro-units: a draw of 0.0025 becomes 2500.
    value.value = std::llround(rng_.Range(s.minRevenue, s.maxRevenue) * 1e6);
    value.precision = AdValuePrecision::Estimated;
    value.currencyCode = "USD";
    return value;
}

Image SimulatedAdNetwork::MakeImage(int size) {
    Image image;
    image.Resize(size, size);
    // The colour is drawn once, outside the loop, so the image is a single flat colour. Pixels are
    // written four bytes at a time, with the fourth at 255.
    const auto r = static_cast<std::uint8_t>(rng_.Index(256));
    const auto g = static_cast<std::uint8_t>(rng_.Index(256));
    const auto b = static_cast<std::uint8_t>(rng_.Index(256));
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = r;
        image.pixels[i + 1] = g;
        image.pixels[i + 2] = b;
        image.pixels[i + 3] = 255;
    }
    return image;
}

// An app-open ad on screen takes precedence over an open native page. True means a close was
// queued; the closed event follows later.
bool SimulatedAdNetwork::CloseShowing() {
    if (appOpenShowing_ != nullptr) {
        AppOpen* ad = appOpenShowing_;
        // Posted on the ad's own queue, so the raw pointer is not used after the ad is destroyed:
        // its pending callbacks go with it.
        ad->callbacks().Post([ad] { ad->Close(); });
        return true;
    }
    if (auto native = lastNative_.lock()) return native->Close();
    return false;
}

bool SimulatedAdNetwork::Click(AdNetworkFormat format) {
    switch (format) {
        case AdNetworkFormat::Banner:
            // Walks backwards, since the newest views are at the end of the list, and skips hidden
            // ones.
            for (auto it = banners_.rbegin(); it != banners_.rend(); ++it) {
                if ((*it)->visible()) {
                    (*it)->Click();
                    return true;
                }
            }
            return false;
        case AdNetworkFormat::AppOpen:
            if (appOpenShowing_ == nullptr) return false;
            appOpenShowing_->Click();
            return true;
        case AdNetworkFormat::Native:
            // True means the ad still exists. If its page is already open, the click itself has no
            // effect.
            if (auto native = lastNative_.lock()) {
                native->Click();
                return true;
            }
            return false;
    }
    return false;
}

}  // namespace tug
