#pragma once
// RemoteConfigControl: the remotely tuned switches, ad unit identifiers and intervals. Readers take
// a field's value at the moment they need it, through `instance`; a value changes only in
// LoadData and RefrectProperties.
//
// Start-up: until the start-up driver (FirebaseManager) calls InitializeFirebase the fields hold
// their construction defaults. InitializeFirebase loads the stored copy (one preference entry per
// field under the field's name; booleans as the ints 1 and 0), registers it as the service's
// in-app defaults and fetches once. Only a successful fetch reads the values, hands the ad unit
// identifiers to the ad managers, stores the copy and starts consent (GDPRManager::StartRequest).
//
// Values that do not fit their field (text where a number belongs, a number beyond the int range,
// a stored entry of another type) keep the field as it was, with one error line naming the key.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "monetisation/gdpr_manager.h"
#include "sdk/remote_config/remote_config.h"

namespace tug {

class PreferenceStore;
template <class T>
class TypeBuilder;

class RemoteConfigControl : public Component {
  public:
    static inline RemoteConfigControl* instance = nullptr;

    /// The services it talks to; members left null use the process's own
    /// (RemoteConfig::service(), PlayerPrefs::Store()).
    struct Dependencies {
        RemoteConfigService* service = nullptr;
        PreferenceStore* prefs = nullptr;
    };

    Ref<GDPRManager> gDPRManager;
    /// Runs at the end of every fetch completion, whatever its outcome.
    std::function<void()> OnFetchDone;
    bool isDataFetched = false;

    // ---- the nineteen configuration fields; each name is its remote and stored key ----
    int time_load_startapp = 6;
    int inter_ad_capping_time = 12;
    int open_ad_capping_time = 35;
    std::string open_ad_id;
    std::string native_ad_id;
    std::string mrec_ad_id;
    std::string collap_ad_id;
    bool open_ad_on_off = false;
    bool banner_ad_on_off = true;
    bool collap_ad_on_off = true;
    bool banner_ad_MAX_on_off = true;
    bool native_ad_on_off = true;
    bool mrec_ad_on_off = true;
    bool inter_ad_on_off = true;
    int level_show_rate = 1;
    bool show_rate_off_country = false;
    bool rate_on_off = true;
    int time_refresh_banner = 30;
    int collap_life_time = 8;

    bool isStart = true;
    /// Set once InitializeFirebase has registered the defaults.
    bool isFirebaseInitialized = false;
    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;

    void Configure(Dependencies dependencies);

    /// Loads the stored copy, registers it as in-app defaults and fetches. Called once by
    /// FirebaseManager when the service layer is ready.
    void InitializeFirebase();
    /// Fetches with a cache expiration of zero; the completion runs FetchComplete on the main
    /// thread (on a later frame).
    void FetchDataAsync();
    /// Logs the outcome; on success activates and reads the values; then runs OnFetchDone.
    void FetchComplete(const FetchResult& task);
    /// Reads the nineteen values, hands out the ad unit identifiers, saves and starts consent.
    void RefrectProperties();
    /// Writes every field to the preference store.
    void SaveData();
    /// Reads every field from the preference store (stored defaults for absent keys).
    void LoadData();

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<RemoteConfigControl>& t);

  private:
    RemoteConfigService& Service() const;
    PreferenceStore& Prefs() const;

    RemoteConfigService* service_ = nullptr;
    PreferenceStore* prefs_ = nullptr;
};

}  // namespace tug
