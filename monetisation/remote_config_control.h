#pragma once
// RemoteConfigControl: the remotely tuned switches, ad unit identifiers and intervals. Readers take
// a field's value at the moment they need it. Until the remote service is started (by the start-up
// driver) the fields hold their construction defaults.
#include <functional>
#include <string>

#include "engine/core/component.h"

namespace tug {

class GDPRManager;

class RemoteConfigControl : public Component {
  public:
    static inline RemoteConfigControl* instance = nullptr;

    GDPRManager* gDPRManager = nullptr;
    std::function<void()> OnFetchDone;
    bool isDataFetched = false;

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
    bool isFirebaseInitialized = false;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tug
