/*
 * Decides when the ad managers may start, based on the user's consent. StartRequest goes straight
 * to them if ads are already allowed; otherwise GatherConsent updates the consent information,
 * shows a form if one is required and reports back, and the permission is asked for again.
 * Callbacks hold a Ref to the component and do nothing once it is gone.
 */
#include "monetisation/gdpr_manager.h"

#include <utility>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "monetisation/startup_chain.h"
#include "sdk/adnetwork/ad_network.h"
#include "sdk/consent/consent.h"

namespace tug {

TUG_COMPONENT(GDPRManager, Component)

namespace {
// Keeps "no error" apart from an error whose message is empty.
std::optional<std::string> MessageOf(const std::optional<FormError>& error) {
    if (!error) return std::nullopt;
    return error->message;
}
}  // namespace

void GDPRManager::Reflect(TypeBuilder<GDPRManager>& t) {
    t.method("StartRequest", &GDPRManager::StartRequest)
        .method("ResetConsentInformation", &GDPRManager::ResetConsentInformation);
}

void GDPRManager::Configure(Dependencies dependencies) {
    // Only the members that are filled in replace earlier ones, so several calls can each set a
    // part.
    if (dependencies.consent != nullptr) consent_ = dependencies.consent;
    if (dependencies.adNetwork != nullptr) adNetwork_ = dependencies.adNetwork;
    if (dependencies.startAdManagers) startAdManagers_ = std::move(dependencies.startAdManagers);
}

ConsentService& GDPRManager::consentService() const {
    return consent_ != nullptr ? *consent_ : Consent::service();
}

AdNetworkService& GDPRManager::adNetwork() const {
    return adNetwork_ != nullptr ? *adNetwork_ : Ads::network();
}

void GDPRManager::Awake() {
    // The first component to wake stays the instance; a later one is neither registered nor
    // destroyed.
    if (instance == nullptr) instance = this;
}

void GDPRManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

bool GDPRManager::CanRequestAds() const {
    return consentService().CanRequestAds();
}

void GDPRManager::StartRequest() {
    // The network options are set on both paths, before any ad manager is started.
    AdNetworkService& network = adNetwork();
    network.SetAppPauseOnBackground(true);  // acts on iOS only
    network.SetRaiseAdEventsOnMainThread(true);
    if (consentService().CanRequestAds()) {
        // Earlier consent: straight to the ads, without updating the consent information.
        InitializeGoogleMobileAds();
        return;
    }
    InitializeGoogleMobileAdsConsent();
}

void GDPRManager::InitializeGoogleMobileAdsConsent() {
    Log::Info("Google Mobile Ads gathering consent.");
    Ref<GDPRManager> self = this;
    GatherConsent([self](const std::optional<std::string>& error) {
        if (!self) return;
        ConsentService& consent = self->consentService();
        if (error) {
            Log::Error("Failed to gather consent with error: " + *error);
        } else {
            Log::Infof("Google Mobile Ads consent updated: {}",
                       ConsentStatusName(consent.consentStatus()));
        }
        // Checked after an error as well: permission depends on what the consent service reports
        // now, not on whether this update or form succeeded.
        if (consent.CanRequestAds()) self->InitializeGoogleMobileAds();
    });
}

void GDPRManager::GatherConsent(Completion onComplete) {
    Log::Info("Gathering consent.");
    ConsentRequestParameters request;
    request.tagForUnderAgeOfConsent = false;
    request.consentDebugSettings.debugGeography = DebugGeography::Disabled;
    Ref<GDPRManager> self = this;
    consentService().Update(request, [self, onComplete = std::move(onComplete)](
                                         const std::optional<FormError>& updateError) {
        if (!self) return;
        // finish captures by reference, so it may be used only inside this callback; the form's
        // callback below runs later and takes its own copy of onComplete.
        auto finish = [&](const std::optional<std::string>& message) {
            if (onComplete) onComplete(message);
        };
        if (updateError) {
            finish(updateError->message);
            return;
        }
        ConsentService& consent = self->consentService();
        // The update alone may already allow ads, in which case no form is loaded and the
        // completion gets no error.
        if (consent.CanRequestAds()) {
            finish(std::nullopt);
            return;
        }
        consent.LoadAndShowConsentFormIfRequired(
            [self, onComplete](const std::optional<FormError>& formError) {
                // If the component was destroyed while the form was open, the completion is
                // dropped.
                if (self && onComplete) onComplete(MessageOf(formError));
            });
    });
}

void GDPRManager::ShowPrivacyOptionsForm(Completion onComplete) {
    Log::Info("Showing privacy options form.");
    Ref<GDPRManager> self = this;
    consentService().ShowPrivacyOptionsForm(
        [self, onComplete = std::move(onComplete)](const std::optional<FormError>& formError) {
            if (self && onComplete) onComplete(MessageOf(formError));
        });
}

void GDPRManager::ResetConsentInformation() {
    consentService().Reset();
}

void GDPRManager::InitializeGoogleMobileAds() {
    // A starter given to Configure replaces the standard chain altogether; the two do not both
    // run.
    if (startAdManagers_) {
        startAdManagers_();
    } else {
        StartupChain::StartAdManagers();
    }
}

}  // namespace tug
