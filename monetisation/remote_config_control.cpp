/*
 * Moves the ad and rating settings between the preference store, the remote configuration service
 * and this component's fields. InitializeFirebase loads the stored copy, gives it to the service
 * as defaults and starts a fetch. When the service reports success, FetchComplete activates the
 * data and RefrectProperties reads it into the fields, passes the ad units on, saves the copy for
 * the next start and starts the consent request. Lists of keys with member pointers drive all four
 * passes over the fields. The ad managers must exist by the time the fetch completes, or they miss
 * their ad units.
 */
#include "monetisation/remote_config_control.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "engine/storage/preference_store.h"
#include "monetisation/ad_settings.h"
#include "monetisation/app_open_ad_manager.h"
#include "monetisation/google_mobile_ads_manager.h"
#include "monetisation/startup_chain.h"

namespace tug {

TUG_COMPONENT(RemoteConfigControl, Component)

namespace {

using RCC = RemoteConfigControl;

// One configuration field: its key (also the field's name) and where it lives.
struct Key {
    const char* name;
    // The builders below set one of these three pointers and leave the others null; the loops tell
    // a field's type by which one is set.
    int RCC::*asInt = nullptr;
    bool RCC::*asBool = nullptr;
    std::string RCC::*asText = nullptr;
};

constexpr Key IntKey(const char* name, int RCC::*field) {
    return {name, field, nullptr, nullptr};
}
constexpr Key BoolKey(const char* name, bool RCC::*field) {
    return {name, nullptr, field, nullptr};
}
constexpr Key TextKey(const char* name, std::string RCC::*field) {
    return {name, nullptr, nullptr, field};
}

// The text is the key in both the remote configuration and the preference store, so after a rename
// LoadData no longer finds the value saved under the old name. A new key has to be added to all
// three lists below to be given a default, read, saved and loaded.
const Key kTimeLoad = IntKey("time_load_startapp", &RCC::time_load_startapp);
const Key kInterCapping = IntKey("inter_ad_capping_time", &RCC::inter_ad_capping_time);
const Key kOpenCapping = IntKey("open_ad_capping_time", &RCC::open_ad_capping_time);
const Key kOpenId = TextKey("open_ad_id", &RCC::open_ad_id);
const Key kNativeId = TextKey("native_ad_id", &RCC::native_ad_id);
const Key kMrecId = TextKey("mrec_ad_id", &RCC::mrec_ad_id);
const Key kCollapId = TextKey("collap_ad_id", &RCC::collap_ad_id);
const Key kOpenOn = BoolKey("open_ad_on_off", &RCC::open_ad_on_off);
const Key kBannerOn = BoolKey("banner_ad_on_off", &RCC::banner_ad_on_off);
const Key kCollapOn = BoolKey("collap_ad_on_off", &RCC::collap_ad_on_off);
const Key kBannerMaxOn = BoolKey("banner_ad_MAX_on_off", &RCC::banner_ad_MAX_on_off);
const Key kNativeOn = BoolKey("native_ad_on_off", &RCC::native_ad_on_off);
const Key kMrecOn = BoolKey("mrec_ad_on_off", &RCC::mrec_ad_on_off);
const Key kInterOn = BoolKey("inter_ad_on_off", &RCC::inter_ad_on_off);
const Key kLevelShowRate = IntKey("level_show_rate", &RCC::level_show_rate);
const Key kShowRateOff = BoolKey("show_rate_off_country", &RCC::show_rate_off_country);
const Key kRateOn = BoolKey("rate_on_off", &RCC::rate_on_off);
const Key kRefreshBanner = IntKey("time_refresh_banner", &RCC::time_refresh_banner);
const Key kCollapLife = IntKey("collap_life_time", &RCC::collap_life_time);

// The in-app defaults are built in this order.
const Key* const kDefaultsOrder[] = {
    &kTimeLoad,    &kInterCapping, &kOpenId,        &kNativeId,   &kMrecId,
    &kCollapId,    &kOpenOn,       &kOpenCapping,   &kBannerOn,   &kCollapOn,
    &kBannerMaxOn, &kNativeOn,     &kMrecOn,        &kInterOn,    &kLevelShowRate,
    &kShowRateOff, &kRateOn,       &kRefreshBanner, &kCollapLife,
};
// The fetched values are read in this order.
const Key* const kReadOrder[] = {
    &kTimeLoad,    &kInterCapping, &kOpenOn,        &kOpenCapping, &kOpenId,
    &kNativeId,    &kMrecId,       &kCollapId,      &kBannerOn,    &kCollapOn,
    &kBannerMaxOn, &kNativeOn,     &kMrecOn,        &kInterOn,     &kLevelShowRate,
    &kShowRateOff, &kRateOn,       &kRefreshBanner, &kCollapLife,
};
// The copy is stored in this order.
const Key* const kSaveOrder[] = {
    &kTimeLoad,      &kInterCapping, &kOpenOn,        &kOpenCapping, &kBannerOn,
    &kCollapOn,      &kBannerMaxOn,  &kNativeOn,      &kMrecOn,      &kInterOn,
    &kLevelShowRate, &kShowRateOff,  &kRateOn,        &kOpenId,      &kNativeId,
    &kCollapId,      &kMrecId,       &kRefreshBanner, &kCollapLife,
};

// The value loaded when the preference store has no entry for the key.
int StoredDefaultInt(const Key& key) {
    // Cases are told apart by member pointer, not by name. The last return catches the rest, so a
    // new int key without its own case would silently start at 8.
    if (key.asInt == &RCC::time_load_startapp) return 6;
    if (key.asInt == &RCC::inter_ad_capping_time) return 12;
    if (key.asInt == &RCC::open_ad_capping_time) return 35;
    if (key.asInt == &RCC::level_show_rate) return 1;
    if (key.asInt == &RCC::time_refresh_banner) return 30;
    return 8;  // collap_life_time
}

// Every stored boolean defaults to false.
std::string StoredDefaultText(const Key& key) {
    // As with the ints, the last return is the catch-all: a new text key without its own case
    // would get the collapsible banner's unit.
    if (key.asText == &RCC::open_ad_id) return AdSettings::OpenAdUnitId();
    if (key.asText == &RCC::native_ad_id) return AdSettings::NativeAdUnitId();
    if (key.asText == &RCC::mrec_ad_id) return AdSettings::MrecAdUnitId();
    return AdSettings::CollapsibleBannerAdUnitId();
}

const char* TypeText(PreferenceStore::ValueType type) {
    return PreferenceStore::TypeName(type);
}

// The value as a number, when it is one or is text holding one.
std::optional<double> NumberOf(const ConfigValue& value) {
    const auto& stored = value.stored();
    // A stored bool matches none of these three alternatives and gives no number.
    if (auto* l = std::get_if<long long>(&stored)) return static_cast<double>(*l);
    if (auto* d = std::get_if<double>(&stored)) return *d;
    if (auto* s = std::get_if<std::string>(&stored)) {
        std::string_view text = *s;
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
        // std::from_chars accepts a leading minus but not a plus, so the plus is taken off first:
        // " +12 " is trimmed to "+12" and parsed as 12.
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        double number = 0.0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The whole text must be used up, so "12s" is refused because parsing stops at the s.
        // from_chars also accepts "inf" and "nan", which the isfinite test turns away.
        if (!text.empty() && ec == std::errc() && end == text.data() + text.size() &&
            std::isfinite(number)) {
            return number;
        }
    }
    return std::nullopt;
}

bool IsBoolean(const ConfigValue& value) {
    const auto& stored = value.stored();
    if (std::holds_alternative<bool>(stored)) return true;
    if (auto* s = std::get_if<std::string>(&stored)) {
        std::string lower;
        // The cast to unsigned char is needed because std::tolower is undefined for negative char
        // values. "TRUE" and "False" pass; "1", "yes" and padded text do not.
        for (char c : *s) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower == "true" || lower == "false";
    }
    return false;
}

}  // namespace

void RemoteConfigControl::Reflect(TypeBuilder<RemoteConfigControl>& t) {
    t.field("gDPRManager", &RCC::gDPRManager)
        .field("time_load_startapp", &RCC::time_load_startapp)
        .field("inter_ad_capping_time", &RCC::inter_ad_capping_time)
        .field("open_ad_capping_time", &RCC::open_ad_capping_time)
        .field("open_ad_id", &RCC::open_ad_id)
        .field("native_ad_id", &RCC::native_ad_id)
        .field("mrec_ad_id", &RCC::mrec_ad_id)
        .field("collap_ad_id", &RCC::collap_ad_id)
        .field("open_ad_on_off", &RCC::open_ad_on_off)
        .field("banner_ad_on_off", &RCC::banner_ad_on_off)
        .field("collap_ad_on_off", &RCC::collap_ad_on_off)
        .field("banner_ad_MAX_on_off", &RCC::banner_ad_MAX_on_off)
        .field("native_ad_on_off", &RCC::native_ad_on_off)
        .field("mrec_ad_on_off", &RCC::mrec_ad_on_off)
        .field("inter_ad_on_off", &RCC::inter_ad_on_off)
        .field("level_show_rate", &RCC::level_show_rate)
        .field("show_rate_off_country", &RCC::show_rate_off_country)
        .field("rate_on_off", &RCC::rate_on_off)
        .field("time_refresh_banner", &RCC::time_refresh_banner)
        .field("collap_life_time", &RCC::collap_life_time)
        .method("InitializeFirebase", &RCC::InitializeFirebase)
        .method("FetchDataAsync", &RCC::FetchDataAsync)
        .method("RefrectProperties", &RCC::RefrectProperties)
        .method("SaveData", &RCC::SaveData)
        .method("LoadData", &RCC::LoadData);
}

void RemoteConfigControl::Configure(Dependencies dependencies) {
    // A null member leaves the earlier choice in place, so the two dependencies can be set in
    // separate calls. Until one is set, Service and Prefs fall back to the shared ones.
    if (dependencies.service != nullptr) service_ = dependencies.service;
    if (dependencies.prefs != nullptr) prefs_ = dependencies.prefs;
}

RemoteConfigService& RemoteConfigControl::Service() const {
    return service_ != nullptr ? *service_ : RemoteConfig::service();
}

PreferenceStore& RemoteConfigControl::Prefs() const {
    return prefs_ != nullptr ? *prefs_ : PlayerPrefs::Store();
}

void RemoteConfigControl::Awake() {
    instance = this;
}

void RemoteConfigControl::OnDestroy() {
    // Only the current holder clears the pointer, so destroying an older component does not cut
    // off a newer one that has taken over in Awake.
    if (instance == this) instance = nullptr;
}

void RemoteConfigControl::InitializeFirebase() {
    // Has to come first: the defaults below are built from the fields, so they carry the values
    // saved by the last successful fetch, or the built-in ones where nothing is stored.
    LoadData();
    ConfigDefaults defaults;
    for (const Key* key : kDefaultsOrder) {
        if (key->asInt != nullptr) {
            defaults.emplace_back(key->name, ConfigValue(this->*(key->asInt)));
        } else if (key->asBool != nullptr) {
            defaults.emplace_back(key->name, ConfigValue(this->*(key->asBool)));
        } else {
            defaults.emplace_back(key->name, ConfigValue(this->*(key->asText)));
        }
    }
    Service().SetDefaultsAsync(std::move(defaults));
    // Set as soon as the defaults have been handed over; it says nothing about the fetch, which is
    // only started below.
    isFirebaseInitialized = true;
    Log::Info("RemoteConfig configured and ready!");
    FetchDataAsync();
}

void RemoteConfigControl::FetchDataAsync() {
    Log::Info("Fetching data...");
    // The service calls back on a later frame; a component destroyed by then hears nothing.
    Ref<RemoteConfigControl> self = this;
    Service().FetchAsync(0.0, [self](const FetchResult& task) {
        if (self) self->FetchComplete(task);
    });
}

void RemoteConfigControl::FetchComplete(const FetchResult& task) {
    // The task's outcome is only logged. What happens next is decided by the service's own record
    // of its last fetch, read below.
    if (task.isCanceled()) {
        Log::Info("Fetch canceled.");
    } else if (task.isFaulted()) {
        Log::Info("Fetch encountered an error.");
    } else if (task.isCompletedSuccessfully()) {
        Log::Info("Fetch completed successfully!");
    }
    const FetchInfo info = Service().info();
    switch (info.lastFetchStatus) {
        case LastFetchStatus::Pending:
            Log::Info("Latest Fetch call still pending.");
            break;
        case LastFetchStatus::Failure:
            if (info.lastFetchFailureReason == FetchFailureReason::Throttled) {
                Log::Info("Fetch throttled until " + info.throttledEndTime.ToIsoString());
            } else if (info.lastFetchFailureReason == FetchFailureReason::Error) {
                Log::Info("Fetch failed for unknown reason");
            }
            break;
        case LastFetchStatus::Success:
            // Activation is asked for before RefrectProperties reads the service, because fetched
            // values take effect only once activated.
            Service().ActivateAsync();
            Log::Infof("Remote data loaded and ready (last fetch time {}).",
                       info.fetchTime.ToIsoString());
            // No other status leads here: after a failed, throttled or pending fetch the fields
            // keep their values, nothing is saved and the consent request is not started from this
            // method.
            RefrectProperties();
            break;
        case LastFetchStatus::NoFetchYet:
            break;
    }
    // Runs after every outcome, failures included, so a listener must not take it as a sign that
    // new values arrived.
    if (OnFetchDone) OnFetchDone();
}

void RemoteConfigControl::RefrectProperties() {
    RemoteConfigService& service = Service();
    for (const Key* key : kReadOrder) {
        const ConfigValue value = service.GetValue(key->name);
        if (key->asInt != nullptr) {
            const std::optional<double> number = NumberOf(value);
            // Fractions are cut toward zero, so 12.9 becomes 12. The 0.0 for a missing number is a
            // filler that never reaches the field, since the next test refuses that case.
            const double whole = number ? std::trunc(*number) : 0.0;
            // The range is tested while the value is still a double, because converting one that
            // does not fit an int is undefined. 3000000000, for example, is refused and the field
            // keeps its value.
            if (!number || whole < std::numeric_limits<int>::min() ||
                whole > std::numeric_limits<int>::max()) {
                Log::Errorf(
                    "RemoteConfigControl: the remote \"{}\" '{}' is not a whole number in "
                    "range; it stays {}",
                    key->name, value.StringValue(), this->*(key->asInt));
                continue;
            }
            this->*(key->asInt) = static_cast<int>(whole);
        } else if (key->asBool != nullptr) {
            // Tested before BooleanValue is asked, so text such as "on" or a plain number leaves
            // the field as it was and the loop goes on with the next key.
            if (!IsBoolean(value)) {
                Log::Errorf(
                    "RemoteConfigControl: the remote \"{}\" '{}' is not true or false; it "
                    "stays {}",
                    key->name, value.StringValue(), this->*(key->asBool));
                continue;
            }
            this->*(key->asBool) = value.BooleanValue();
        } else {
            // Text is taken as it comes, and an empty one replaces the field too; that is why the
            // collapsible and medium-rectangle units are tested for emptiness before they are
            // passed on.
            this->*(key->asText) = value.StringValue();
        }
    }

    if (AppOpenAdManager* appOpen = AppOpenAdManager::instance) {
        appOpen->ID_TIER_1 = open_ad_id;
    } else {
        Log::Error("RemoteConfigControl: no AppOpenAdManager to take the app-open ad unit");
    }
    // With an empty id the banner manager keeps the unit it already has.
    if (!collap_ad_id.empty()) {
        if (GoogleMobileAdsManager* banners = GoogleMobileAdsManager::instance) {
            banners->BannerAdUnitId = collap_ad_id;
        } else {
            Log::Error("RemoteConfigControl: no GoogleMobileAdsManager to take the banner ad unit");
        }
    }
    if (!mrec_ad_id.empty()) StartupChain::HandMrecAdUnit(mrec_ad_id);
    // Stores the fields as they now stand, so a key refused above is saved with its earlier value.
    // The next start loads this copy before its own fetch.
    SaveData();

    // Comes last, once the ad units have been passed on, because starting the ads hangs on the
    // consent request. The reference set on the component wins over the shared instance.
    GDPRManager* consent = gDPRManager ? gDPRManager.get() : GDPRManager::instance;
    if (consent != nullptr) {
        consent->StartRequest();
    } else {
        Log::Error("RemoteConfigControl: no GDPRManager, consent and ads are not started");
    }
}

void RemoteConfigControl::SaveData() {
    PreferenceStore& prefs = Prefs();
    for (const Key* key : kSaveOrder) {
        if (key->asInt != nullptr) {
            prefs.SetInt(key->name, this->*(key->asInt));
        } else if (key->asBool != nullptr) {
            // The store gets booleans as the ints 1 and 0, which is why LoadData expects the Int
            // type for them as well.
            prefs.SetInt(key->name, this->*(key->asBool) ? 1 : 0);
        } else {
            prefs.SetString(key->name, this->*(key->asText));
        }
    }
}

void RemoteConfigControl::LoadData() {
    const PreferenceStore& prefs = Prefs();
    for (const Key* key : kSaveOrder) {
        const bool text = key->asText != nullptr;
        const PreferenceStore::ValueType expected =
            text ? PreferenceStore::ValueType::String : PreferenceStore::ValueType::Int;
        // GetType overwrites this when the key is present. When it is absent, fits is false
        // whatever this holds, and no error is logged.
        PreferenceStore::ValueType stored = expected;
        const bool present = prefs.GetType(key->name, stored);
        const bool fits = present && stored == expected;
        if (present && !fits) {
            Log::Errorf(
                "RemoteConfigControl: the stored \"{}\" has the type {}, not {}; the "
                "default is used",
                key->name, TypeText(stored), TypeText(expected));
        }
        if (key->asInt != nullptr) {
            const int fallback = StoredDefaultInt(*key);
            // For inter_ad_capping_time, a stored int 20 gives 20, no entry gives 12, and an entry
            // stored as text is logged and also gives 12.
            this->*(key->asInt) = fits ? prefs.GetInt(key->name, fallback) : fallback;
        } else if (key->asBool != nullptr) {
            // Any stored int other than 0 reads as true; a missing entry or one of the wrong type
            // reads as false.
            this->*(key->asBool) = fits && prefs.GetInt(key->name, 0) != 0;
        } else {
            // A stored empty string has the right type, so it is kept and not replaced by the
            // built-in unit.
            this->*(key->asText) = fits ? prefs.GetString(key->name) : StoredDefaultText(*key);
        }
    }
}

}  // namespace tug
