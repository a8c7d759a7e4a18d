/*
 * Turns game calls into analytics events, with one live manager reached through a static
 * reference. The Log methods and ATT calls go through Send, which contains exceptions, and the
 * once-only ones first test a key in prefs_ and store it afterwards through Remember. Services
 * come from Configure or fall back to the process-wide ones. Awake claims the static reference and
 * records the start time, so a clock meant for that must be configured before it.
 */
#include "services/analytics/analytics_manager.h"

#include <exception>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "engine/storage/preference_store.h"
#include "sdk/clock/tamper_resistant_clock.h"
#include "services/analytics/facebook_mgr.h"

namespace tug {

TUG_COMPONENT(AnalyticsManager, Component)

Ref<AnalyticsManager> AnalyticsManager::instance;

namespace {
constexpr const char* kStartPrefix = "start_";
constexpr const char* kWinPrefix = "win_";
constexpr const char* kFinalLevel = "final_level";
}  // namespace

void RegisterAnalyticsTypes() {
    TUG_USE_TYPE(AnalyticsManager);
    TUG_USE_TYPE(FacebookMgr);
}

void AnalyticsManager::Reflect(TypeBuilder<AnalyticsManager>& t) {
    t.method("LogStartedLevel", &AnalyticsManager::LogStartedLevel)
        .method("LogCompletedLevel", &AnalyticsManager::LogCompletedLevel)
        .method("LogResetLevel", &AnalyticsManager::LogResetLevel)
        .method("LogShowBonusLevel", &AnalyticsManager::LogShowBonusLevel)
        .method("LogPlayLevelBonusEvent", &AnalyticsManager::LogPlayLevelBonusEvent)
        .method("LogCountEndLevel", &AnalyticsManager::LogCountEndLevel)
        .method("LogCountEvent", &AnalyticsManager::LogCountEvent)
        .method("LogPlayModeEvent", &AnalyticsManager::LogPlayModeEvent)
        .method("ATTShow", &AnalyticsManager::ATTShow)
        .method("ATTSuccess", &AnalyticsManager::ATTSuccess);
}

// Only the address is taken, since playerPrefs_ is declared later and not yet constructed. prefs_
// is therefore never null and is used unchecked.
AnalyticsManager::AnalyticsManager() : prefs_(&playerPrefs_) {}

// The pointers are borrowed and must outlive their use here. Passing null cannot restore a
// default.
void AnalyticsManager::Configure(Dependencies dependencies) {
    if (dependencies.analytics != nullptr) analytics_ = dependencies.analytics;
    if (dependencies.prefs != nullptr) prefs_ = dependencies.prefs;
    if (dependencies.clock != nullptr) clock_ = dependencies.clock;
}

AnalyticsService& AnalyticsManager::Service() const {
    // Looked up on each call, so no reference to the fallback service is kept.
    return analytics_ != nullptr ? *analytics_ : Analytics::service();
}

DeviceClock& AnalyticsManager::Clock() const {
    return clock_ != nullptr ? *clock_ : Clocks::device();
}

void AnalyticsManager::Awake() {
    // A duplicate leaves before touching the static reference or reading any state.
    if (instance && instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
    // Preferences carries only ints and floats, so this text value comes from PlayerPrefs
    // directly, whichever store Configure set.
    if (PlayerPrefs::HasKey(FIRSTTIME)) {
        const std::string stored = PlayerPrefs::GetString(FIRSTTIME);
        if (auto parsed = DateTime::ParseIso(stored)) {
            firstTimeOnTheGame = *parsed;
        } else {
            Log::Errorf("AnalyticsManager: the stored {} '{}' is not a date; the default is kept",
                        FIRSTTIME, stored);
        }
    }
    timeStart = Clock().LocalNow();
}

void AnalyticsManager::OnDestroy() {
    // The check keeps a destroyed duplicate from clearing the live manager's reference.
    if (instance.get() == this) instance.reset();
}

void AnalyticsManager::Send(std::string_view name, std::vector<AnalyticsParameter> parameters) {
    try {
        Service().LogEvent(name, std::move(parameters));
    } catch (const std::exception& e) {
        Log::Errorf("AnalyticsManager: sending '{}' failed: {}", name, e.what());
    } catch (...) {
        Log::Errorf("AnalyticsManager: sending '{}' failed", name);
    }
}

void AnalyticsManager::Remember(const std::string& key) {
    // Readers test only that the key exists, so the 0 carries no meaning. If storing fails, the
    // event can go out again on the next call.
    if (!prefs_->SetInt(key, 0)) {
        Log::Errorf("AnalyticsManager: could not store the key '{}'", key);
    }
}

void AnalyticsManager::LogStartedLevel(const std::string& level) {
    const std::string key = kStartPrefix + level;
    if (prefs_->HasKey(key)) return;
    Send("level_start", {{"level", level}});
    Remember(key);
}

void AnalyticsManager::LogCompletedLevel(const std::string& level) {
    const std::string winKey = kWinPrefix + level;
    // For level "3" this needs "start_3" present and "win_3" absent. A win before any start sends
    // nothing and stores nothing, so a win after the start still counts.
    if (!prefs_->HasKey(kStartPrefix + level) || prefs_->HasKey(winKey)) return;
    Send("level_win", {{"level", level}});
    Remember(winKey);
}

void AnalyticsManager::LogResetLevel(const std::string& level) {
    Send("level_replay", {{"level", level}});
}

void AnalyticsManager::LogShowBonusLevel(const std::string& level) {
    Send("level_bonus_show", {{"level", level}});
}

void AnalyticsManager::LogPlayLevelBonusEvent(const std::string& levelIndex) {
    Send("level_bonus_start", {{"level", levelIndex}});
}

void AnalyticsManager::LogCountEvent(const std::string& eventName) {
    Send(eventName, {});
}

void AnalyticsManager::LogLevelCompleteEvent(const std::string& mode, const std::string& level) {
    // Here mode is the event's name, while LogPlayModeEvent sends it as a parameter.
    Send(mode, {{"level", level}});
}

void AnalyticsManager::LogPlayModeEvent(const std::string& mode) {
    Send(AnalyticsEvent::PLAY_MODE, {{"mode", mode}});
}

void AnalyticsManager::LogAdsEvent(const std::string& eventName, const std::string& placement,
                                   const std::string& error) {
    // Every caller names a placement; an event without one says nothing and is not sent.
    if (placement.empty()) return;
    Send(eventName, {{"placement", placement}, {"error", error}});
}

void AnalyticsManager::ATTShow() {
    Send(AnalyticsEvent::ATT_SHOW, {});
}

void AnalyticsManager::ATTSuccess() {
    Send(AnalyticsEvent::ATT_SUCCESS, {});
}

void AnalyticsManager::LogCountEndLevel() {
    if (prefs_->HasKey(kFinalLevel)) return;
    // One constant serves as both event name and preference key.
    Send(kFinalLevel, {});
    Remember(kFinalLevel);
}

}  // namespace tug
