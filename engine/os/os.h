#pragma once
// Os: the current operating-system services.
//
//   Os::vibration().Vibrate(20);
//   if (!Os::network().isReachable()) ...
//   Os::urls().OpenURL("https://example.org/");
//
// Each accessor returns the installed implementation, creating the desktop one on first use.
// The program calls Os::Update once a frame (toasts count down, permission answers arrive).
// Tests install the recording implementations with a ScopedTestOs, which puts the previous ones
// back when it ends. Main thread only.
#include <memory>

#include "engine/os/app_info.h"
#include "engine/os/network.h"
#include "engine/os/notification_permission.h"
#include "engine/os/system_settings.h"
#include "engine/os/toast.h"
#include "engine/os/url_opener.h"
#include "engine/os/vibration.h"
#include "engine/time/wake.h"

namespace tug {

/// One implementation of every service.
struct OsServices {
    std::unique_ptr<Vibration> vibration;
    std::unique_ptr<Toasts> toasts;
    std::unique_ptr<UrlOpener> urls;
    std::unique_ptr<Network> network;
    std::unique_ptr<AppInfo> appInfo;
    std::unique_ptr<SystemSettings> systemSettings;
    std::unique_ptr<NotificationPermissions> notificationPermissions;
};

class Os {
  public:
    static Vibration& vibration();
    static Toasts& toasts();
    static UrlOpener& urls();
    static Network& network();
    static AppInfo& appInfo();
    static SystemSettings& systemSettings();
    static NotificationPermissions& notificationPermissions();

    /// Installs `services`; the members left empty keep their current implementation. Returns
    /// the implementations that were replaced (empty members for the ones kept).
    static OsServices Install(OsServices services);
    /// Drops every implementation; the next use creates desktop ones again.
    static void Reset();
    /// Advances the services by one frame of `realSeconds`.
    static void Update(float realSeconds);
    /// Adds when the services next need a frame: the end of the toast on screen (real time,
    /// `clockNow` being the clock's reading), at once while a permission question waits.
    static void AddWake(WakeTime& wake, double clockNow);
};

/// Installs recording implementations of every service while it lives.
class ScopedTestOs {
  public:
    ScopedTestOs();
    ~ScopedTestOs();
    ScopedTestOs(const ScopedTestOs&) = delete;
    ScopedTestOs& operator=(const ScopedTestOs&) = delete;

    TestVibration& vibration() const { return *vibration_; }
    TestToasts& toasts() const { return *toasts_; }
    TestUrlOpener& urls() const { return *urls_; }
    TestNetwork& network() const { return *network_; }
    TestAppInfo& appInfo() const { return *appInfo_; }
    TestSystemSettings& systemSettings() const { return *systemSettings_; }
    TestNotificationPermissions& notificationPermissions() const { return *permissions_; }

  private:
    OsServices previous_;
    TestVibration* vibration_;
    TestToasts* toasts_;
    TestUrlOpener* urls_;
    TestNetwork* network_;
    TestAppInfo* appInfo_;
    TestSystemSettings* systemSettings_;
    TestNotificationPermissions* permissions_;
};

}  // namespace tug
