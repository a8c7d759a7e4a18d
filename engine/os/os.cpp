/*
 * Holds the one set of operating-system services that the whole program shares. The accessors fill
 * an empty slot with its desktop implementation on first use, while Update and AddWake look at the
 * slots directly and pass over empty ones. Install, Reset and ScopedTestOs change what the slots
 * own, so a reference from an accessor is valid only until its service is destroyed.
 */
#include "engine/os/os.h"

#include <algorithm>

namespace tug {
namespace {

OsServices& Current() {
    static OsServices services;
    return services;
}

template <class Base, class Desktop>
Base& Get(std::unique_ptr<Base>& slot) {
    if (!slot) slot = std::make_unique<Desktop>();
    return *slot;
}

template <class T>
void Swap(std::unique_ptr<T>& current, std::unique_ptr<T>& incoming) {
    // An empty incoming slot leaves the current service in place. After a swap the incoming slot
    // owns the replaced service, or is empty if none had been created yet.
    if (incoming) std::swap(current, incoming);
}

}  // namespace

Vibration& Os::vibration() {
    return Get<Vibration, DesktopVibration>(Current().vibration);
}
Toasts& Os::toasts() {
    return Get<Toasts, DesktopToasts>(Current().toasts);
}
UrlOpener& Os::urls() {
    return Get<UrlOpener, DesktopUrlOpener>(Current().urls);
}
Network& Os::network() {
    return Get<Network, DesktopNetwork>(Current().network);
}
AppInfo& Os::appInfo() {
    return Get<AppInfo, DesktopAppInfo>(Current().appInfo);
}
SystemSettings& Os::systemSettings() {
    return Get<SystemSettings, DesktopSystemSettings>(Current().systemSettings);
}
NotificationPermissions& Os::notificationPermissions() {
    return Get<NotificationPermissions, DesktopNotificationPermissions>(
        Current().notificationPermissions);
}

OsServices Os::Install(OsServices services) {
    OsServices& current = Current();
    Swap(current.vibration, services.vibration);
    Swap(current.toasts, services.toasts);
    Swap(current.urls, services.urls);
    Swap(current.network, services.network);
    Swap(current.appInfo, services.appInfo);
    Swap(current.systemSettings, services.systemSettings);
    Swap(current.notificationPermissions, services.notificationPermissions);
    // The swaps have left the replaced services in the parameter, so the caller now owns them and
    // can install them again later.
    return services;
}

void Os::Reset() {
    Current() = OsServices{};
}

void Os::Update(float realSeconds) {
    OsServices& current = Current();
    // Going through toasts() here would create the desktop service in a program that never shows a
    // toast.
    if (current.toasts) current.toasts->Update(realSeconds);
    if (current.notificationPermissions) current.notificationPermissions->Update();
}

void Os::AddWake(WakeTime& wake, double clockNow) {
    OsServices& current = Current();
    if (current.toasts) {
        if (const ActiveToast* toast = current.toasts->current()) {
            // With the clock at 20 and 1.5 seconds left, the wake is at 21.5. The clamp keeps a
            // negative remainder from asking for a time before clockNow.
            wake.AtReal(clockNow + std::max(0.0f, toast->remaining));
        }
    }
    if (current.notificationPermissions && current.notificationPermissions->pendingRequests() > 0) {
        wake.Now("a permission question waiting for its answer");
    }
}

ScopedTestOs::ScopedTestOs() {
    OsServices test;
    auto vibration = std::make_unique<TestVibration>();
    auto toasts = std::make_unique<TestToasts>();
    auto urls = std::make_unique<TestUrlOpener>();
    auto network = std::make_unique<TestNetwork>();
    auto appInfo = std::make_unique<TestAppInfo>();
    auto settings = std::make_unique<TestSystemSettings>();
    auto permissions = std::make_unique<TestNotificationPermissions>();
    // The typed pointers are taken before the moves below, which leave the local owners null. The
    // objects themselves stay where they are, so the pointers hold for as long as the installed
    // services live.
    vibration_ = vibration.get();
    toasts_ = toasts.get();
    urls_ = urls.get();
    network_ = network.get();
    appInfo_ = appInfo.get();
    systemSettings_ = settings.get();
    permissions_ = permissions.get();
    test.vibration = std::move(vibration);
    test.toasts = std::move(toasts);
    test.urls = std::move(urls);
    test.network = std::move(network);
    test.appInfo = std::move(appInfo);
    test.systemSettings = std::move(settings);
    test.notificationPermissions = std::move(permissions);
    // Services that were never created are remembered as empty and dropped again at the end.
    OsServices& current = Current();
    previous_.vibration = std::move(current.vibration);
    previous_.toasts = std::move(current.toasts);
    previous_.urls = std::move(current.urls);
    previous_.network = std::move(current.network);
    previous_.appInfo = std::move(current.appInfo);
    previous_.systemSettings = std::move(current.systemSettings);
    previous_.notificationPermissions = std::move(current.notificationPermissions);
    current = std::move(test);
}

ScopedTestOs::~ScopedTestOs() {
    // Assigning the whole set destroys the test services and restores empty slots as empty.
    // Install would skip those slots and leave the test services in them.
    Current() = std::move(previous_);
}

}  // namespace tug
