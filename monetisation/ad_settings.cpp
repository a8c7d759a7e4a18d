#include "monetisation/ad_settings.h"

#include <cstdlib>

namespace tug::AdSettings {
namespace {
std::string Setting(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}
}  // namespace

std::string OpenAdUnitId() {
    return Setting("TUG_OPEN_AD_ID", "ca-app-pub-0000000000000000/1000000001");
}
std::string NativeAdUnitId() {
    return Setting("TUG_NATIVE_AD_ID", "ca-app-pub-0000000000000000/1000000002");
}
std::string CollapsibleBannerAdUnitId() {
    return Setting("TUG_COLLAP_AD_ID", "ca-app-pub-0000000000000000/1000000003");
}
std::string MrecAdUnitId() {
    return Setting("TUG_MREC_AD_ID", "0123456789abcdef");
}
std::string MediationSdkKey() {
    return Setting("TUG_MEDIATION_SDK_KEY",
                   "tugdevkey0000000000000000000000000000000000000000000000000000000000000000000000"
                   "0000");
}

}  // namespace tug::AdSettings
