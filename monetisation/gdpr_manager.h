#pragma once
// GDPRManager: the consent gate in front of every ad SDK. Remote configuration calls StartRequest
// after a successful fetch; the ad managers start (mediation, ad network, app-open, in that order)
// at once when the consent service already allows ads, otherwise once the consent flow ends with
// ads allowed. A flow that ends with ads not allowed starts nothing for the rest of the run.
//
// It keeps no state of its own: the consent status lives in the consent service.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/component.h"

namespace tug {

class ConsentService;
class AdNetworkService;
template <class T>
class TypeBuilder;

class GDPRManager : public Component {
  public:
    static inline GDPRManager* instance = nullptr;

    /// Receives an error message, or none.
    using Completion = std::function<void(const std::optional<std::string>& error)>;

    /// The services it talks to; members left empty use the process's own (Consent::service(),
    /// Ads::network(), StartupChain::StartAdManagers).
    struct Dependencies {
        ConsentService* consent = nullptr;
        AdNetworkService* adNetwork = nullptr;
        /// Starts the ad managers in their fixed order.
        std::function<void()> startAdManagers;
    };
    void Configure(Dependencies dependencies);

    /// Sets the ad network's options, then starts the ad managers now if consent allows ads, or
    /// else gathers consent and starts them when the flow ends with ads allowed.
    void StartRequest();
    /// Shows the privacy-options form; `onComplete` gets the form's error message, or none, when
    /// it is dismissed. The ad managers are not restarted.
    void ShowPrivacyOptionsForm(Completion onComplete);
    /// Updates the consent information and shows the consent form when one is required;
    /// `onComplete` gets an error message, or none.
    void GatherConsent(Completion onComplete);
    /// Forgets the consent service's stored information.
    void ResetConsentInformation();
    /// Whether the consent service allows ads to be requested.
    bool CanRequestAds() const;

    /// Hooks with nothing to do in this game.
    void UpdateErrorPopup(const std::string& /*message*/) {}
    void UpdatePrivacyButton() {}

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<GDPRManager>& t);

  private:
    void InitializeGoogleMobileAdsConsent();
    void InitializeGoogleMobileAds();
    ConsentService& consentService() const;
    AdNetworkService& adNetwork() const;

    ConsentService* consent_ = nullptr;
    AdNetworkService* adNetwork_ = nullptr;
    std::function<void()> startAdManagers_;
};

}  // namespace tug
