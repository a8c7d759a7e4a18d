#pragma once
// AnalyticsManager: the game's gateway for level events. Callers reach it only through the static
// `instance`; the first manager created becomes it and survives scene loads, a second one destroys
// its own object.
//
//   if (auto* analytics = AnalyticsManager::instance.get()) analytics->LogStartedLevel("3");
//
// "level_start", "level_win" and "final_level" are sent once per installation: a preference key
// ("start_3", "win_3", "final_level", always the integer 0) remembers that the event went out.
// The key is stored after the event, also when sending failed (the failure is logged first). No
// call ever throws or changes the game flow.
//
// Everything it reads from outside is injected: the analytics service, the preference store and
// the device clock. A manager made by the engine uses the process's own (Analytics::service(),
// PlayerPrefs, Clocks::device()).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "sdk/analytics/analytics.h"
#include "sdk/clock/date_time.h"
#include "sdk/clock/device_clock.h"
#include "services/collections/preferences.h"

namespace tug {

template <class T>
class TypeBuilder;

/// Event names kept as constants for callers outside the level flow.
struct AnalyticsEvent {
    static constexpr const char* ATT_SHOW = "att_show";
    static constexpr const char* ATT_SUCCESS = "att_success";
    static constexpr const char* PLAY_MODE = "play_mode";
};

class AnalyticsManager : public MonoBehaviour {
  public:
    /// The preference key holding the date of the first run (read, never written, here).
    static constexpr const char* FIRSTTIME = "FIRSTTIME";

    /// The single live manager; none until one is created (and again once it is destroyed).
    static Ref<AnalyticsManager> instance;

    struct Dependencies {
        AnalyticsService* analytics = nullptr;
        Preferences* prefs = nullptr;
        DeviceClock* clock = nullptr;
    };

    AnalyticsManager();
    /// Replaces the services; members left empty keep theirs.
    void Configure(Dependencies dependencies);

    /// The date stored under "FIRSTTIME" when present and readable, else the minimum date.
    DateTime firstTimeOnTheGame;
    /// Local time at which the manager was created.
    DateTime timeStart;

    // ---- level events; `level` is the level number as text ("3", or "9.3" for a bonus) ----
    /// "level_start" with "level", the first time only for this level.
    void LogStartedLevel(const std::string& level);
    /// "level_win" with "level", once per level and only after that level's "level_start".
    void LogCompletedLevel(const std::string& level);
    /// "level_replay" with "level", every call.
    void LogResetLevel(const std::string& level);
    /// "level_bonus_show" with "level", every call.
    void LogShowBonusLevel(const std::string& level);
    /// "level_bonus_start" with "level", every call.
    void LogPlayLevelBonusEvent(const std::string& levelIndex);
    /// "final_level" without parameters, the first time only.
    void LogCountEndLevel();

    // ---- free-form events (offered for later callers) ----
    /// `eventName` without parameters, every call.
    void LogCountEvent(const std::string& eventName);
    /// The event named `mode` with "level", every call.
    void LogLevelCompleteEvent(const std::string& mode, const std::string& level);
    /// "play_mode" with "mode", every call.
    void LogPlayModeEvent(const std::string& mode);
    /// `eventName` ("inter_ad", "reward_ad", "banner_ad") with "placement" then "error" (which
    /// may be empty); nothing when `placement` is empty.
    void LogAdsEvent(const std::string& eventName, const std::string& placement,
                     const std::string& error);
    /// "att_show" / "att_success" without parameters.
    void ATTShow();
    void ATTSuccess();

    /// Creation: becomes `instance` (or destroys its object when one exists), survives scene
    /// loads, reads "FIRSTTIME" and records the start time.
    void Awake() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<AnalyticsManager>& t);

  private:
    /// Sends one event; a failure of the service is logged and swallowed.
    void Send(std::string_view name, std::vector<AnalyticsParameter> parameters);
    /// Stores `key` = 0, logging when the store refuses.
    void Remember(const std::string& key);
    AnalyticsService& Service() const;
    DeviceClock& Clock() const;

    AnalyticsService* analytics_ = nullptr;
    Preferences* prefs_ = nullptr;
    DeviceClock* clock_ = nullptr;
    PlayerPrefsPreferences playerPrefs_;
};

/// Names the analytics component types so that content can place them.
void RegisterAnalyticsTypes();

}  // namespace tug
