/*
 * Simulates ad mediation without a server: load results come from scripted outcomes or a random
 * draw, and networks and revenue are drawn too. Decide settles a load when it is requested, and
 * MakeAd builds the ad once the latency has passed. A loaded full-screen ad waits in its unit
 * until ShowFullscreen moves it into the single showing_ slot, while banners and medium rectangles
 * live in their own maps and reload themselves. InitializeSdk must have finished with a key set
 * before a load can fill. Events are raised from callbacks_, and work tied to a shown ad or a view
 * carries a token or id, so leftovers from a closed or replaced one do nothing.
 */
#include "sdk/mediation/mediation.h"

#include <cmath>

#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/os/os.h"

namespace tug {
namespace {

// Indexed by the value of MediationFormat, as is kAdFormats, so both must keep the order of the
// enum. ParseMediationFormat reads this table backwards.
constexpr const char* kFormatNames[] = {"interstitial", "rewarded", "banner", "mrec"};
constexpr const char* kAdFormats[] = {"INTER", "REWARDED", "BANNER", "MREC"};
constexpr const char* kNetworks[] = {"Sim Exchange", "Sim Video Network", "Sim Display"};

int Index(MediationFormat format) {
    return static_cast<int>(format);
}

void TraceAd(const char* event, MediationFormat format, const std::string& unit,
             const std::string& placement, nlohmann::json extra = nlohmann::json::object()) {
    // Leaves before the JSON object is built, so a disabled trace costs little here.
    if (!Trace::enabled()) return;
    nlohmann::json fields = {{"event", event},
                             {"format", kFormatNames[Index(format)]},
                             {"placement", placement},
                             {"unit", unit},
                             {"sdk", "mediation"}};
    // Keys in extra replace fields of the same name, so a caller could override even "event" or
    // "unit".
    fields.update(extra);
    Trace::Emit("ad", std::move(fields));
}

}  // namespace

const char* MediationFormatName(MediationFormat format) {
    return kFormatNames[Index(format)];
}

std::optional<MediationFormat> ParseMediationFormat(const std::string& word) {
    // The bound must match the length of kFormatNames and the number of enum values, as the
    // position found is cast straight to the format. "banner" is found at 2, which is
    // MediationFormat::Banner. The match is exact, including case.
    for (int i = 0; i < 4; ++i) {
        if (word == kFormatNames[i]) return static_cast<MediationFormat>(i);
    }
    return std::nullopt;
}

SimulatedMediation::SimulatedMediation(Settings settings)
    : settings_(std::move(settings)), rng_(SdkSeed::For("mediation")) {}

void SimulatedMediation::Reseed(std::uint64_t seed) {
    rng_.Seed(seed);
}

// Returns a live reference, so a change applies to later reads. A load reads fillRate and
// latencySeconds when it starts, but the revenue range only when MakeAd runs at its end.
SimulatedMediation::FormatSettings& SimulatedMediation::settings(MediationFormat format) {
    switch (format) {
        case MediationFormat::Interstitial:
            return settings_.interstitial;
        case MediationFormat::Rewarded:
            return settings_.rewarded;
        case MediationFormat::Banner:
            return settings_.banner;
        case MediationFormat::MRec:
            return settings_.mrec;
    }
    return settings_.interstitial;
}

// Meant for the two full-screen formats only: a banner or medium rectangle passed here would get
// the interstitial events. Units makes the same choice, and ViewEvents and Views likewise treat
// everything but MRec as a banner.
FullscreenAdEvents& SimulatedMediation::Events(MediationFormat format) {
    return format == MediationFormat::Rewarded ? static_cast<FullscreenAdEvents&>(rewarded)
                                               : interstitial;
}

AdViewEvents& SimulatedMediation::ViewEvents(MediationFormat format) {
    return format == MediationFormat::MRec ? mrec : banner;
}

std::map<std::string, SimulatedMediation::FullscreenUnit>& SimulatedMediation::Units(
    MediationFormat format) {
    return format == MediationFormat::Rewarded ? rewardeds_ : interstitials_;
}

const std::map<std::string, SimulatedMediation::FullscreenUnit>& SimulatedMediation::Units(
    MediationFormat format) const {
    return format == MediationFormat::Rewarded ? rewardeds_ : interstitials_;
}

std::map<std::string, SimulatedMediation::AdViewState>& SimulatedMediation::Views(
    MediationFormat format) {
    return format == MediationFormat::MRec ? mrecs_ : banners_;
}

void SimulatedMediation::FillNext(MediationFormat format, int count) {
    // Outcomes queue up per format, first in, first out, together with those of FailNext.
    // FillNext(Banner, 2) followed by FailNext(Banner) gives two fills and then a failure. A count
    // of zero or less adds nothing.
    for (int i = 0; i < count; ++i) scripted_[Index(format)].push_back({true, 0, {}});
}

void SimulatedMediation::FailNext(MediationFormat format, std::string message, int count) {
    for (int i = 0; i < count; ++i) {
        // The message is copied rather than moved because each pass needs it. The code is kNoFill
        // whatever the message says.
        scripted_[Index(format)].push_back({false, MediationErrors::kNoFill, message});
    }
}

// ---- SDK start ----

void SimulatedMediation::InitializeSdk(
    std::function<void(const MediationConfiguration&)> onInitialized) {
    // Calls made while a start is pending only join the waiting list, and one result answers them
    // all.
    if (onInitialized) initWaiting_.push_back(std::move(onInitialized));
    if (initializing_) return;
    initializing_ = true;
    // The key and failInit_ are read when the delay ends, so a key set after this call but before
    // then still counts.
    callbacks_.After(settings_.initSeconds, [this] {
        // Cleared before the callbacks run, so one of them may call InitializeSdk again and begin
        // a new attempt.
        initializing_ = false;
        MediationConfiguration configuration;
        configuration.countryCode = settings_.countryCode;
        if (sdkKey_.empty()) {
            Log::Error("Mediation SDK: no SDK key was set; the SDK did not start");
        } else if (failInit_) {
            Log::Error("Mediation SDK: initialisation failed");
        } else {
            initialized_ = true;
        }
        // One requested failure covers one attempt, and it is used up even when the missing key
        // was the reason reported.
        failInit_ = false;
        configuration.isSuccessfullyInitialized = initialized_;
        // The list is emptied before anything in it runs. A callback that calls InitializeSdk adds
        // to the fresh list for the next attempt instead of changing the one being walked.
        auto waiting = std::move(initWaiting_);
        initWaiting_.clear();
        // Callbacks passed to InitializeSdk run before the listeners of OnSdkInitialized, and both
        // also run when the start failed, so they have to check isSuccessfullyInitialized.
        for (auto& fn : waiting) fn(configuration);
        OnSdkInitialized.Invoke(configuration);
    });
}

// ---- loads ----

SimulatedMediation::Outcome SimulatedMediation::Decide(MediationFormat format,
                                                       const std::string& unit) {
    // The scripted outcome is used up even when something else makes the load fail.
    std::optional<Outcome> scripted;
    if (!scripted_[Index(format)].empty()) {
        scripted = scripted_[Index(format)].front();
        scripted_[Index(format)].pop_front();
    }
    // The order of the checks decides which error is reported. A scripted fill comes after them,
    // so it cannot make a load succeed before initialisation, with an empty unit or without
    // network.
    if (!initialized_) {
        return {false, MediationErrors::kNotInitialized, "The SDK is not initialised."};
    }
    if (unit.empty()) return {false, MediationErrors::kUnspecified, "The ad unit id is empty."};
    if (!Os::network().isReachable()) {
        return {false, MediationErrors::kNoNetwork, "No network connection."};
    }
    if (scripted) return *scripted;
    // The generator is drawn from here only when no script decided the load and the checks above
    // passed. A scripted load therefore shifts the later random sequence less than an unscripted
    // one.
    if (rng_.Chance(settings(format).fillRate)) return {true, 0, {}};
    return {false, MediationErrors::kNoFill, "No fill"};
}

// Draws twice from the shared generator, first the network and then the revenue. Swapping or
// adding draws changes the results that follow for a given seed. The placement stays empty, since
// it is known only at show time.
MediationAdInfo SimulatedMediation::MakeAd(MediationFormat format, const std::string& unit) {
    const FormatSettings& s = settings(format);
    MediationAdInfo info;
    info.adUnitIdentifier = unit;
    info.adFormat = kAdFormats[Index(format)];
    info.networkName = kNetworks[rng_.Index(std::size(kNetworks))];
    info.networkPlacement = "sim-" + unit;
    // The counter is shared by all formats, so a creative identifier is not repeated within one
    // service object.
    info.creativeIdentifier = "creative-" + std::to_string(nextCreative_++);
    // Whole millionths, as the networks report them.
    info.revenue = std::round(rng_.Range(s.minRevenue, s.maxRevenue) * 1e6) / 1e6;
    info.revenuePrecision = "estimated";
    return info;
}

void SimulatedMediation::LoadFullscreen(MediationFormat format, const std::string& unit) {
    FullscreenUnit& state = Units(format)[unit];
    // One unit holds at most one ad. A ready ad blocks further loads until a show takes it, and an
    // ignored load raises no event and uses no scripted outcome.
    if (state.loading || state.ready) {
        Log::Infof("Mediation SDK: {} {} is already {}; load ignored", MediationFormatName(format),
                   unit, state.loading ? "loading" : "loaded");
        return;
    }
    state.loading = true;
    TraceAd("request", format, unit, "");
    // The result is fixed now, so a network lost or an outcome scripted during the latency does
    // not affect this load.
    const Outcome outcome = Decide(format, unit);
    // A load before initialisation fails without the latency, but still through the queue, so the
    // listener does not run inside the Load call.
    const double delay =
        outcome.code == MediationErrors::kNotInitialized ? 0.0 : settings(format).latencySeconds;
    callbacks_.After(delay, [this, format, unit, outcome] {
        FullscreenUnit& s = Units(format)[unit];
        // Cleared before the events, so a failure handler can request the same unit again at once
        // without being ignored.
        s.loading = false;
        if (outcome.fill) {
            s.ready = MakeAd(format, unit);
            TraceAd("loaded", format, unit, "", {{"network", s.ready->networkName}});
            // A copy, because a handler may show the ad straight away, and that resets s.ready
            // while the event is still being delivered.
            const MediationAdInfo info = *s.ready;
            Events(format).OnAdLoaded.Invoke(unit, info);
        } else {
            TraceAd("failed", format, unit, "", {{"error", outcome.message}});
            Events(format).OnAdLoadFailed.Invoke(unit, {outcome.code, outcome.message});
        }
    });
}

void SimulatedMediation::LoadInterstitial(const std::string& unit) {
    LoadFullscreen(MediationFormat::Interstitial, unit);
}

void SimulatedMediation::LoadRewardedAd(const std::string& unit) {
    LoadFullscreen(MediationFormat::Rewarded, unit);
}

bool SimulatedMediation::IsInterstitialReady(const std::string& unit) const {
    // Uses find so that asking about an unknown unit adds no entry. The answer concerns the loaded
    // ad only: it can be true while another ad is on screen and a show would be refused.
    auto it = interstitials_.find(unit);
    return it != interstitials_.end() && it->second.ready.has_value();
}

bool SimulatedMediation::IsRewardedAdReady(const std::string& unit) const {
    auto it = rewardeds_.find(unit);
    return it != rewardeds_.end() && it->second.ready.has_value();
}

// ---- full-screen ads ----

void SimulatedMediation::ShowFullscreen(MediationFormat format, const std::string& unit,
                                        const std::string& placement) {
    FullscreenUnit& state = Units(format)[unit];
    // Taken before ready is reset. With no ad loaded, an empty record is used, and the fields set
    // below still tell the failure handler which unit, format and placement were asked for.
    MediationAdInfo info = state.ready.value_or(MediationAdInfo{});
    info.adUnitIdentifier = unit;
    info.adFormat = kAdFormats[Index(format)];
    info.placement = placement;
    std::optional<MediationErrorInfo> error;
    // The first matching reason wins. The first three leave a loaded ad in place for a later show,
    // and a failure requested by FailNextShow is consumed only by a show that would otherwise have
    // worked.
    if (!initialized_) {
        error = MediationErrorInfo{MediationErrors::kNotInitialized, "The SDK is not initialised."};
    } else if (showing_) {
        error = MediationErrorInfo{MediationErrors::kAdAlreadyShowing,
                                   "Another full-screen ad is on screen."};
    } else if (!state.ready) {
        error = MediationErrorInfo{MediationErrors::kAdNotReady, "No ad is ready to show."};
    } else if (failShow_[Index(format)] > 0) {
        --failShow_[Index(format)];
        state.ready.reset();  // a failed display uses the ad up
        error = MediationErrorInfo{MediationErrors::kDisplayFailed, "The ad failed to display."};
    }
    if (error) {
        TraceAd("failed", format, unit, placement, {{"error", error->message}});
        callbacks_.Post([this, format, unit, e = *error, info] {
            Events(format).OnAdDisplayFailed.Invoke(unit, e, info);
        });
        return;
    }
    // The unit is free from this point, so the next ad can be loaded while this one is still on
    // screen.
    state.ready.reset();
    // Marks this one showing for the delayed work below. If ad 7 closes after 2 seconds and ad 8
    // opens at 3, the 5-second auto-close of ad 7 finds token 8 and leaves the new ad alone.
    const std::uint64_t token = nextToken_++;
    // Filled at once, although OnAdDisplayed comes later, so a second show in the same frame
    // already gets kAdAlreadyShowing.
    showing_ = Showing{format, unit, info, false, token, callbacks_.Now()};
    TraceAd("show", format, unit, placement);
    callbacks_.Post([this, token] {
        if (!showing_ || showing_->token != token) return;
        const Showing s = *showing_;
        Events(s.format).OnAdDisplayed.Invoke(s.unit, s.info);
        TraceAd("revenue", s.format, s.unit, s.info.placement,
                {{"network", s.info.networkName}, {"revenue", s.info.revenue}});
        Events(s.format).OnAdRevenuePaid.Invoke(s.unit, s.info);
    });
    if (format == MediationFormat::Rewarded) {
        callbacks_.After(settings_.rewardSeconds, [this, token] {
            // grantReward_ is read when the timer fires, not when the ad was shown. If the reward
            // is withheld here, Hide checks the flag once more at closing.
            if (showing_ && showing_->token == token && grantReward_) GrantReward();
        });
    }
    // Without a value no timer is set, and the ad stays until CloseShowing is called.
    if (settings_.autoCloseSeconds) {
        callbacks_.After(*settings_.autoCloseSeconds, [this, token] {
            if (showing_ && showing_->token == token) Hide();
        });
    }
}

void SimulatedMediation::ShowInterstitial(const std::string& unit, const std::string& placement) {
    ShowFullscreen(MediationFormat::Interstitial, unit, placement);
}

void SimulatedMediation::ShowRewardedAd(const std::string& unit, const std::string& placement) {
    ShowFullscreen(MediationFormat::Rewarded, unit, placement);
}

void SimulatedMediation::GrantReward() {
    // Both the reward timer and Hide come here, and the rewarded flag lets only the first grant.
    // With the default times the reward is given at 3 seconds, and the call from Hide at 5 returns
    // here. It also lets Hide call this for interstitials.
    if (!showing_ || showing_->rewarded || showing_->format != MediationFormat::Rewarded) return;
    // Set before the event, so the state already says granted when listeners run.
    showing_->rewarded = true;
    const Showing s = *showing_;
    TraceAd("reward", s.format, s.unit, s.info.placement);
    rewarded.OnAdReceivedReward.Invoke(s.unit, settings_.reward, s.info);
}

void SimulatedMediation::Hide() {
    if (!showing_) return;
    // A player who watched to the end of a rewarded ad has earned it by the time it closes.
    if (grantReward_) GrantReward();
    const Showing s = *showing_;
    // Emptied before OnAdHidden, so a handler can show another loaded ad directly instead of being
    // told that one is already on screen.
    showing_.reset();
    TraceAd("close", s.format, s.unit, s.info.placement);
    Events(s.format).OnAdHidden.Invoke(s.unit, s.info);
}

std::optional<SimulatedMediation::FullscreenState> SimulatedMediation::fullscreen() const {
    if (!showing_) return std::nullopt;
    FullscreenState state;
    state.format = showing_->format;
    state.unit = showing_->unit;
    state.placement = showing_->info.placement;
    state.networkName = showing_->info.networkName;
    state.shownAt = showing_->shownAt;
    state.rewarded = showing_->rewarded;
    return state;
}

bool SimulatedMediation::CloseShowing() {
    if (!showing_) return false;
    callbacks_.Post([this, token = showing_->token] {
        // Two calls in one frame both return true, but the second finds the slot empty or holding
        // another token, so the ad closes once.
        if (showing_ && showing_->token == token) Hide();
    });
    return true;
}

bool SimulatedMediation::ClickShowing() {
    if (!showing_) return false;
    callbacks_.Post([this, token = showing_->token] {
        // The click is dropped if the ad has closed in the meantime. Clicking does not close the
        // ad.
        if (!showing_ || showing_->token != token) return;
        const Showing s = *showing_;
        Events(s.format).OnAdClicked.Invoke(s.unit, s.info);
    });
    return true;
}

// ---- banners and medium rectangles ----

SimulatedMediation::AdViewState* SimulatedMediation::FindView(MediationFormat format,
                                                              const std::string& unit,
                                                              const char* operation) {
    auto& views = Views(format);
    auto it = views.find(unit);
    // An unknown unit gives a warning and nullptr. Indexing the map instead would silently create
    // a view that was never loaded.
    if (it == views.end()) {
        Log::Warningf("Mediation SDK: {} of {} '{}', which was not created", operation,
                      MediationFormatName(format), unit);
        return nullptr;
    }
    // Points into the map. Adding other units does not move it, but destroying this unit ends its
    // life, so callers should not keep it.
    return &it->second;
}

void SimulatedMediation::CreateView(MediationFormat format, const std::string& unit,
                                    AdViewPosition position) {
    // Creating a unit that exists replaces it with a fresh hidden view: its creative, extras,
    // colour and width are lost.
    AdViewState view;
    view.format = format;
    view.position = position;
    // The new id makes loads and refresh timers of an earlier view of this unit stop when they
    // fire.
    view.id = nextToken_++;
    // Must come before LoadView, which takes the view and its id from the map.
    Views(format)[unit] = view;
    LoadView(format, unit);
}

void SimulatedMediation::LoadView(MediationFormat format, const std::string& unit) {
    // Expects the view to exist: CreateView has just stored it, and ScheduleRefresh has just found
    // it.
    AdViewState& view = Views(format)[unit];
    view.loading = true;
    // Counts loads started, so failed ones are included.
    ++view.loads;
    TraceAd("request", format, unit, "");
    const Outcome outcome = Decide(format, unit);
    callbacks_.After(settings(format).latencySeconds, [this, format, unit, outcome, id = view.id] {
        auto& views = Views(format);
        auto it = views.find(unit);
        // The view was destroyed or created anew during the latency, so the result is dropped
        // without an event. Any scripted outcome was already used when the load began.
        if (it == views.end() || it->second.id != id) return;
        AdViewState& v = it->second;
        v.loading = false;
        if (outcome.fill) {
            v.creative = MakeAd(format, unit);
            // A new creative may earn again. This has to be reset before PayView, which would
            // otherwise take it for the one already paid.
            v.creativePaid = false;
            TraceAd("loaded", format, unit, "", {{"network", v.creative->networkName}});
            const MediationAdInfo info = *v.creative;
            ViewEvents(format).OnAdLoaded.Invoke(unit, info);
            // Pays only if the view is on screen. For a hidden view the payment waits until
            // SetViewVisible shows it.
            PayView(format, unit);
        } else {
            TraceAd("failed", format, unit, "", {{"error", outcome.message}});
            ViewEvents(format).OnAdLoadFailed.Invoke(unit, {outcome.code, outcome.message});
        }
        // Reloads come while the view lives, once a creative has loaded; a failed first load
        // is left to the game to retry.
        if (v.creative) ScheduleRefresh(format, unit, id);
    });
}

void SimulatedMediation::ScheduleRefresh(MediationFormat format, const std::string& unit,
                                         std::uint64_t id) {
    callbacks_.After(settings_.refreshSeconds, [this, format, unit, id] {
        auto& views = Views(format);
        auto it = views.find(unit);
        if (it == views.end() || it->second.id != id) return;
        if (it->second.visible) {
            // The end of this load sets the next timer, so no other one is started here and each
            // view keeps a single refresh chain.
            LoadView(format, unit);
        } else {
            // The hidden view is looked at again after a full interval, not when it is shown.
            // Shown 1 second after such a check, it waits another 29 with the default before it
            // reloads.
            ScheduleRefresh(format, unit, id);  // a hidden view does not reload
        }
    });
}

void SimulatedMediation::PayView(MediationFormat format, const std::string& unit) {
    auto& views = Views(format);
    auto it = views.find(unit);
    // Reached both from a finished load and from a show, so visibility and creative are checked
    // here. A view hidden again before the posted call runs is not paid.
    if (it == views.end() || !it->second.visible || !it->second.creative) return;
    // A creative hidden and shown again (the banner rotation, the medium rectangle on every
    // completion screen) has been paid for already.
    if (it->second.creativePaid) return;
    // Set before the event, so a load and a show that both lead here for one creative pay once.
    it->second.creativePaid = true;
    const MediationAdInfo info = *it->second.creative;
    TraceAd("revenue", format, unit, "",
            {{"network", info.networkName}, {"revenue", info.revenue}});
    ViewEvents(format).OnAdRevenuePaid.Invoke(unit, info);
}

void SimulatedMediation::SetViewVisible(MediationFormat format, const std::string& unit,
                                        bool visible) {
    AdViewState* view = FindView(format, unit, visible ? "show" : "hide");
    // Repeating the current state does nothing, which keeps duplicate show and close entries out
    // of the trace.
    if (view == nullptr || view->visible == visible) return;
    view->visible = visible;
    TraceAd(visible ? "show" : "close", format, unit, "");
    // With no creative yet there is nothing to pay, and LoadView does it when one arrives.
    if (visible && view->creative) {
        // The creative already loaded makes an impression now that it is on screen.
        callbacks_.Post([this, format, unit, id = view->id] {
            auto& views = Views(format);
            auto it = views.find(unit);
            // The id check keeps a show of an old view from paying for a new one created under the
            // same unit.
            if (it != views.end() && it->second.id == id) PayView(format, unit);
        });
    }
}

void SimulatedMediation::DestroyView(MediationFormat format, const std::string& unit) {
    // Raises no event. Pending loads and refreshes are not cancelled: they stop by themselves when
    // they no longer find this id.
    if (Views(format).erase(unit) == 0) {
        Log::Warningf("Mediation SDK: destroy of {} '{}', which was not created",
                      MediationFormatName(format), unit);
    }
}

void SimulatedMediation::CreateBanner(const std::string& unit, AdViewPosition position) {
    CreateView(MediationFormat::Banner, unit, position);
}

void SimulatedMediation::SetBannerExtraParameter(const std::string& unit, const std::string& key,
                                                 const std::string& value) {
    // Like the other banner setters, this only records the value on the view, without an event or
    // a reload. A repeated key overwrites the earlier value.
    if (auto* v = FindView(MediationFormat::Banner, unit, "extra parameter"))
        v->extras[key] = value;
}

void SimulatedMediation::SetBannerBackgroundColor(const std::string& unit, Color color) {
    if (auto* v = FindView(MediationFormat::Banner, unit, "background colour")) {
        v->backgroundColor = color;
    }
}

void SimulatedMediation::SetBannerWidth(const std::string& unit, float width) {
    if (auto* v = FindView(MediationFormat::Banner, unit, "width")) v->width = width;
}

void SimulatedMediation::UpdateBannerPosition(const std::string& unit, AdViewPosition position) {
    if (auto* v = FindView(MediationFormat::Banner, unit, "position")) v->position = position;
}

void SimulatedMediation::ShowBanner(const std::string& unit) {
    SetViewVisible(MediationFormat::Banner, unit, true);
}

void SimulatedMediation::HideBanner(const std::string& unit) {
    SetViewVisible(MediationFormat::Banner, unit, false);
}

void SimulatedMediation::DestroyBanner(const std::string& unit) {
    DestroyView(MediationFormat::Banner, unit);
}

void SimulatedMediation::CreateMRec(const std::string& unit, AdViewPosition position) {
    // Banners and medium rectangles are kept in separate maps, so the same unit string can name
    // one of each.
    CreateView(MediationFormat::MRec, unit, position);
}

void SimulatedMediation::UpdateMRecPosition(const std::string& unit, AdViewPosition position) {
    if (auto* v = FindView(MediationFormat::MRec, unit, "position")) v->position = position;
}

void SimulatedMediation::ShowMRec(const std::string& unit) {
    SetViewVisible(MediationFormat::MRec, unit, true);
}

void SimulatedMediation::HideMRec(const std::string& unit) {
    SetViewVisible(MediationFormat::MRec, unit, false);
}

void SimulatedMediation::DestroyMRec(const std::string& unit) {
    DestroyView(MediationFormat::MRec, unit);
}

const SimulatedMediation::AdViewState* SimulatedMediation::adView(MediationFormat format,
                                                                  const std::string& unit) const {
    // Chooses the map itself because Views is not const. Unlike FindView it gives no warning, so
    // it can be used to ask whether a view exists.
    const auto& views = format == MediationFormat::MRec ? mrecs_ : banners_;
    auto it = views.find(unit);
    return it == views.end() ? nullptr : &it->second;
}

}  // namespace tug
