#pragma once
// The ad network's consent service, and its stand-in.
//
//   ConsentRequestParameters request;  // not under age, no debug geography
//   Consent::service().Update(request, [](const std::optional<FormError>& error) {
//       if (error) { ...; return; }
//       Consent::service().LoadAndShowConsentFormIfRequired([](const auto& formError) {
//           if (Consent::service().CanRequestAds()) start the ads;
//       });
//   });
//
// The stand-in plays a player in a region (settings().region, or the debug geography of the
// request): in the EEA consent is required until the player answers the consent form; elsewhere
// it is not required. What the player answers comes from the script or a test (Choose), or else
// settings().defaultChoice after decisionSeconds; with settings().waitForPlayer (a game in a
// window, where the form is drawn and pressed) a form waits for Choose however long it takes:
//   - grant: status Obtained, ads may be requested;
//   - refuse: status Obtained (a choice was made), but ads may not be requested;
//   - dismiss: the form is closed without a choice; the status stays Required.
// A request tagged for users under the age of consent gets no form: status NotRequired.
// The outcome is kept in "consent.json" in the data folder (replaced whole on every change), so
// a later run starts from it, as on a phone; Reset forgets it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/dispatcher/service_callbacks.h"

namespace tug {

enum class ConsentStatus { Unknown, Required, NotRequired, Obtained };
enum class PrivacyOptionsRequirementStatus { Unknown, Required, NotRequired };
/// "Unknown", "Required", "NotRequired", "Obtained".
const char* ConsentStatusName(ConsentStatus status);
const char* PrivacyOptionsRequirementStatusName(PrivacyOptionsRequirementStatus status);

/// A region forced for testing the consent flow.
enum class DebugGeography { Disabled, EEA, NotEEA };

struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings consentDebugSettings;
};

struct FormError {
    int errorCode = 0;
    std::string message;
};
using FormErrorCallback = std::function<void(const std::optional<FormError>& error)>;

/// Error codes the stand-in reports.
namespace ConsentErrors {
inline constexpr int kInternal = 1;
inline constexpr int kNetwork = 2;
inline constexpr int kNoForm = 3;
inline constexpr int kFormInUse = 4;
inline constexpr int kFormUsed = 5;
inline constexpr int kNotRequired = 6;
}  // namespace ConsentErrors

/// A loaded consent form; it can be shown once.
class ConsentForm {
  public:
    virtual ~ConsentForm() = default;
    /// Shows the form; `onDismissed` runs on a later frame when the player has closed it.
    virtual void Show(FormErrorCallback onDismissed) = 0;
};

class ConsentService {
  public:
    virtual ~ConsentService() = default;
    /// Asks for the player's consent information; `onUpdated` runs on a later frame with an
    /// error or none.
    virtual void Update(const ConsentRequestParameters& parameters,
                        FormErrorCallback onUpdated) = 0;
    virtual ConsentStatus consentStatus() const = 0;
    /// Whether ads may be requested, from what is known now (the stored outcome of an earlier
    /// run before the first update).
    virtual bool CanRequestAds() const = 0;
    virtual PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() const = 0;
    virtual bool IsConsentFormAvailable() const = 0;
    /// Loads the consent form; `onLoaded` runs on a later frame with the form or an error.
    virtual void LoadConsentForm(
        std::function<void(std::shared_ptr<ConsentForm> form, const std::optional<FormError>&)>
            onLoaded) = 0;
    /// Loads and shows the consent form when consent is required; `onDismissed` runs on a later
    /// frame (at once on the next frame when no form is needed).
    virtual void LoadAndShowConsentFormIfRequired(FormErrorCallback onDismissed) = 0;
    /// Shows the privacy-options form, where the player can change the answer; an error when
    /// the options are not required.
    virtual void ShowPrivacyOptionsForm(FormErrorCallback onDismissed) = 0;
    /// Forgets the consent information (for testing the first-run flow).
    virtual void Reset() = 0;
};

enum class ConsentChoice { Grant, Refuse, Dismiss };
const char* ConsentChoiceName(ConsentChoice choice);

class SimulatedConsent final : public ConsentService {
  public:
    enum class Region { EEA, Other };
    struct Settings {
        Region region = Region::Other;
        /// Seconds an update, a form load, and the player's automatic answer take.
        double updateSeconds = 0.5;
        double formLoadSeconds = 0.3;
        double decisionSeconds = 1.0;
        ConsentChoice defaultChoice = ConsentChoice::Grant;
        /// True: no answer is given for the player; every form waits for Choose.
        bool waitForPlayer = false;
        /// The file the outcome is kept in; empty: "consent.json" in the data folder.
        std::string filePath;
        /// False: nothing is read or written.
        bool persist = true;
    };
    static constexpr const char* kFileName = "consent.json";

    SimulatedConsent() : SimulatedConsent(Settings{}) {}
    explicit SimulatedConsent(Settings settings);
    ~SimulatedConsent() override;

    void Update(const ConsentRequestParameters& parameters, FormErrorCallback onUpdated) override;
    ConsentStatus consentStatus() const override { return status_; }
    bool CanRequestAds() const override;
    PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() const override {
        return privacy_;
    }
    bool IsConsentFormAvailable() const override { return formAvailable_; }
    void LoadConsentForm(
        std::function<void(std::shared_ptr<ConsentForm>, const std::optional<FormError>&)> onLoaded)
        override;
    void LoadAndShowConsentFormIfRequired(FormErrorCallback onDismissed) override;
    void ShowPrivacyOptionsForm(FormErrorCallback onDismissed) override;
    void Reset() override;

    // ---- simulation ----
    enum class Step { Update, Load, Show };
    /// The player's answer: to the form on screen now, or else to the next form shown.
    void Choose(ConsentChoice choice);
    /// The next form waits on screen until Choose.
    void HoldNextForm() { holdNext_ = true; }
    void FailNext(Step step) { failNext_.push_back(step); }
    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    bool formShowing() const { return showing_ != nullptr; }
    /// Whether the form on screen is the privacy-options form (false when none is up).
    bool privacyOptionsShowing() const { return showing_ != nullptr && showing_->privacyOptions; }
    int updates() const { return updates_; }
    int formsShown() const { return formsShown_; }
    /// The stored answer (nullopt before any).
    std::optional<ConsentChoice> choice() const { return choice_; }
    const std::string& filePath() const { return path_; }

  private:
    class Form;
    friend class Form;
    struct Showing {
        FormErrorCallback onDismissed;
        bool privacyOptions = false;
        std::uint64_t token = 0;
    };

    bool TakeFailure(Step step);
    void ShowForm(bool privacyOptions, FormErrorCallback onDismissed);
    void Answer(ConsentChoice choice);
    void Load();
    void Save();

    Settings settings_;
    std::string path_;
    ServiceCallbacks callbacks_;
    ConsentStatus status_ = ConsentStatus::Unknown;
    PrivacyOptionsRequirementStatus privacy_ = PrivacyOptionsRequirementStatus::Unknown;
    std::optional<ConsentChoice> choice_;
    bool formAvailable_ = false;
    bool holdNext_ = false;
    std::optional<ConsentChoice> nextChoice_;
    std::vector<Step> failNext_;
    std::unique_ptr<Showing> showing_;
    std::uint64_t nextToken_ = 1;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
    int updates_ = 0;
    int formsShown_ = 0;
};

namespace Consent {
/// The installed service; the stand-in unless another was installed.
ConsentService& service();
std::unique_ptr<ConsentService> Install(std::unique_ptr<ConsentService> service);
SimulatedConsent* simulated();
/// Registers the script service "consent" (see docs/services.md).
void RegisterScriptCommands();
}  // namespace Consent

}  // namespace tug
