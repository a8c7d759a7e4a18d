/*
 * Plays the consent flow on timers: an update sets the status, a load hands out a form, showing it
 * fills the single `showing_` slot, and an answer empties that slot and is saved. Results are
 * delivered through queued callbacks, not inside the caller's own call. A token ties each queued
 * answer to the form it was meant for, and `alive_` lets a Form outlive its service. The
 * constructor restores the stored outcome, but a successful update must come before a consent form
 * can be loaded.
 */
#include "sdk/consent/consent.h"

#include <cstdio>

#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/os/os.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/data_file.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/kept_copies.h"
#include "sdk/consent/consent_file.h"
#include "sdk/dispatcher/dispatcher.h"

namespace tug {

// Callers share ownership of a form and may keep it after the service is destroyed. The weak copy
// of `alive_` expires with the service, so `owner_` may be used only after that check.
class SimulatedConsent::Form final : public ConsentForm {
  public:
    Form(SimulatedConsent* owner, bool privacyOptions)
        : owner_(owner), alive_(owner->alive_), privacyOptions_(privacyOptions) {}

    void Show(FormErrorCallback onDismissed) override {
        if (alive_.expired()) {
            // The owner's callback queue went with the owner, so this error goes through the main
            // dispatcher.
            Dispatcher::main().Enqueue([cb = std::move(onDismissed)] {
                if (cb) cb(FormError{ConsentErrors::kInternal, "The consent service is gone."});
            });
            return;
        }
        if (used_) {
            owner_->callbacks_.Post([cb = std::move(onDismissed)] {
                if (cb) cb(FormError{ConsentErrors::kFormUsed, "The form was already shown."});
            });
            return;
        }
        // Set before ShowForm, so an attempt that ends in kFormInUse or a planned failure also
        // uses the form up; another try needs a newly loaded one.
        used_ = true;
        owner_->ShowForm(privacyOptions_, std::move(onDismissed));
    }

  private:
    SimulatedConsent* owner_;
    std::weak_ptr<char> alive_;
    bool privacyOptions_;
    bool used_ = false;
};

SimulatedConsent::SimulatedConsent(Settings settings) : settings_(std::move(settings)) {
    // Without persistence `path_` stays empty, which is what makes Load and Save return early and
    // Reset leave the disk alone.
    if (!settings_.persist) return;
    path_ = settings_.filePath.empty() ? DataFolder::Join(kFileName) : settings_.filePath;
    Load();
}

SimulatedConsent::~SimulatedConsent() = default;

// Obtained alone is not enough, because a refusal also leads to Obtained. Unknown and Required
// give false.
bool SimulatedConsent::CanRequestAds() const {
    return status_ == ConsentStatus::NotRequired ||
           (status_ == ConsentStatus::Obtained && choice_ == ConsentChoice::Grant);
}

// Removes just the first match, so each FailNext call fails one step: with {Load, Show, Load}
// queued, taking Load leaves {Show, Load}.
bool SimulatedConsent::TakeFailure(Step step) {
    for (auto it = failNext_.begin(); it != failNext_.end(); ++it) {
        if (*it == step) {
            failNext_.erase(it);
            return true;
        }
    }
    return false;
}

// The planned failure, region and age tag are fixed at the call, while the network and the stored
// choice are looked at when the delay ends. An error leaves the status as it was and skips the
// save.
void SimulatedConsent::Update(const ConsentRequestParameters& parameters,
                              FormErrorCallback onUpdated) {
    ++updates_;
    const bool fail = TakeFailure(Step::Update);
    Region region = settings_.region;
    switch (parameters.consentDebugSettings.debugGeography) {
        case DebugGeography::EEA:
            region = Region::EEA;
            break;
        case DebugGeography::NotEEA:
            region = Region::Other;
            break;
        case DebugGeography::Disabled:
            break;
    }
    const bool underAge = parameters.tagForUnderAgeOfConsent;
    callbacks_.After(settings_.updateSeconds, [this, fail, region, underAge,
                                               cb = std::move(onUpdated)] {
        std::optional<FormError> error;
        if (fail) {
            error = FormError{ConsentErrors::kInternal, "The consent information update failed."};
        } else if (!Os::network().isReachable()) {
            error = FormError{ConsentErrors::kNetwork,
                              "No network: the consent information could not be updated."};
        } else if (underAge) {
            status_ = ConsentStatus::NotRequired;
            privacy_ = PrivacyOptionsRequirementStatus::NotRequired;
            formAvailable_ = false;
        } else if (region == Region::EEA) {
            // A stored grant or refusal counts as answered, so the player is not asked again. No
            // choice, or a stored "dismiss", which the file parser accepts, means Required.
            status_ = choice_ && *choice_ != ConsentChoice::Dismiss ? ConsentStatus::Obtained
                                                                    : ConsentStatus::Required;
            privacy_ = PrivacyOptionsRequirementStatus::Required;
            formAvailable_ = true;
        } else {
            status_ = ConsentStatus::NotRequired;
            privacy_ = PrivacyOptionsRequirementStatus::NotRequired;
            formAvailable_ = false;
        }
        if (!error) Save();
        nlohmann::json fields = {{"event", "update"}, {"status", ConsentStatusName(status_)}};
        if (error) fields["error"] = error->message;
        Trace::Emit("consent", std::move(fields));
        if (cb) cb(error);
    });
}

// Form availability is read after the delay, so an update finishing during the load counts. With
// the default times, a load begun 0.3 s after an update ends at 0.6 s and sees the update's result
// from 0.5 s.
void SimulatedConsent::LoadConsentForm(
    std::function<void(std::shared_ptr<ConsentForm>, const std::optional<FormError>&)> onLoaded) {
    const bool fail = TakeFailure(Step::Load);
    callbacks_.After(settings_.formLoadSeconds, [this, fail, cb = std::move(onLoaded)] {
        if (!cb) return;
        if (fail) {
            cb(nullptr, FormError{ConsentErrors::kInternal, "The consent form failed to load."});
        } else if (!formAvailable_) {
            cb(nullptr, FormError{ConsentErrors::kNoForm, "No consent form is available."});
        } else if (!Os::network().isReachable()) {
            cb(nullptr, FormError{ConsentErrors::kNetwork, "No network: the form did not load."});
        } else {
            cb(std::make_shared<Form>(this, false), std::nullopt);
        }
    });
}

void SimulatedConsent::LoadAndShowConsentFormIfRequired(FormErrorCallback onDismissed) {
    // Unknown also lands here, so a call made before the first update on a fresh start reports no
    // error and shows nothing.
    if (status_ != ConsentStatus::Required) {
        callbacks_.Post([cb = std::move(onDismissed)] {
            if (cb) cb(std::nullopt);
        });
        return;
    }
    LoadConsentForm([cb = std::move(onDismissed)](std::shared_ptr<ConsentForm> form,
                                                  const std::optional<FormError>& error) {
        if (error) {
            if (cb) cb(error);
            return;
        }
        // The form may be released right after this, since ShowForm has taken over the callback
        // and needs nothing more from the Form.
        form->Show(cb);
    });
}

void SimulatedConsent::ShowPrivacyOptionsForm(FormErrorCallback onDismissed) {
    if (privacy_ != PrivacyOptionsRequirementStatus::Required) {
        callbacks_.Post([cb = std::move(onDismissed)] {
            if (cb) cb(FormError{ConsentErrors::kNotRequired, "Privacy options are not required."});
        });
        return;
    }
    // Shares the Load failure queue with the consent form but creates no Form and does not look at
    // the network.
    const bool fail = TakeFailure(Step::Load);
    callbacks_.After(settings_.formLoadSeconds, [this, fail, cb = std::move(onDismissed)] {
        if (fail) {
            if (cb)
                cb(FormError{ConsentErrors::kInternal, "The privacy options form failed to load."});
            return;
        }
        ShowForm(true, cb);
    });
}

// A planned Show failure is taken before the in-use check, so it is spent even while another form
// is up. Neither early exit counts in `formsShown_`.
void SimulatedConsent::ShowForm(bool privacyOptions, FormErrorCallback onDismissed) {
    if (TakeFailure(Step::Show)) {
        callbacks_.Post([cb = std::move(onDismissed)] {
            if (cb) cb(FormError{ConsentErrors::kInternal, "The form failed to show."});
        });
        return;
    }
    if (showing_) {
        callbacks_.Post([cb = std::move(onDismissed)] {
            if (cb) cb(FormError{ConsentErrors::kFormInUse, "Another form is on screen."});
        });
        return;
    }
    ++formsShown_;
    showing_ = std::make_unique<Showing>();
    showing_->onDismissed = std::move(onDismissed);
    showing_->privacyOptions = privacyOptions;
    // Answers are queued and may run after their form has closed. If form 1 is answered early and
    // form 2 is up when form 1's timer fires, the tokens 1 and 2 differ and the timer does
    // nothing.
    showing_->token = nextToken_++;
    Log::Infof("Consent: {} form shown", privacyOptions ? "privacy options" : "consent");
    Trace::Emit("consent",
                {{"event", "form"}, {"form", privacyOptions ? "privacy_options" : "consent"}});
    // A held form starts no timer and leaves `nextChoice_` untouched, so only a Choose made while
    // it is up ends it.
    if (holdNext_) {
        holdNext_ = false;
        return;
    }
    if (settings_.waitForPlayer && !nextChoice_) return;
    if (nextChoice_) {
        // An answer given before the form came up ends it on the next frame.
        const ConsentChoice choice = *nextChoice_;
        nextChoice_.reset();
        callbacks_.Post([this, choice, token = showing_->token] {
            if (showing_ && showing_->token == token) Answer(choice);
        });
        return;
    }
    callbacks_.After(settings_.decisionSeconds, [this, token = showing_->token] {
        // The default is read when the timer fires, so a change to the settings while the form is
        // up still counts.
        if (showing_ && showing_->token == token) Answer(settings_.defaultChoice);
    });
}

void SimulatedConsent::Choose(ConsentChoice choice) {
    if (showing_) {
        // The form closes on the next frame, like any other answer.
        callbacks_.Post([this, choice, token = showing_->token] {
            if (showing_ && showing_->token == token) Answer(choice);
        });
        return;
    }
    // One slot, not a queue: a second Choose before any form replaces the first.
    nextChoice_ = choice;
}

// Needs a form in `showing_`, which the queued callers check first. Dismiss changes neither choice
// nor status, so closing the privacy form after an earlier grant keeps that grant.
void SimulatedConsent::Answer(ConsentChoice choice) {
    // Emptied before the callback runs, so `onDismissed` can show another form without getting
    // kFormInUse.
    auto showing = std::move(showing_);
    if (choice != ConsentChoice::Dismiss) {
        choice_ = choice;
        status_ = ConsentStatus::Obtained;
    }
    Log::Infof("Consent: the player chose {}", ConsentChoiceName(choice));
    Trace::Emit("consent", {{"event", "choice"},
                            {"choice", ConsentChoiceName(choice)},
                            {"status", ConsentStatusName(status_)}});
    Save();
    if (showing->onDismissed) showing->onDismissed(std::nullopt);
}

void SimulatedConsent::Reset() {
    status_ = ConsentStatus::Unknown;
    privacy_ = PrivacyOptionsRequirementStatus::Unknown;
    choice_.reset();
    formAvailable_ = false;
    // With the file gone, the next start takes the quiet not-found path in Load.
    if (!path_.empty()) std::remove(path_.c_str());
}

// A missing file is a normal first run and logs nothing. `formAvailable_` is not stored, so it
// stays false until an update sets it.
void SimulatedConsent::Load() {
    if (path_.empty()) return;
    const DataFileRead read = ReadDataFile(path_);
    if (read.notFound) return;
    std::string error = read.error;
    if (read) {
        StoredConsentParse parsed = ParseConsentFile(read.bytes, path_);
        if (parsed.consent) {
            status_ = parsed.consent->status;
            privacy_ = parsed.consent->privacyOptions;
            choice_ = parsed.consent->choice;
            return;
        }
        error = std::move(parsed.error);
    }
    // Keep the unreadable entry aside so nothing the player had is lost, and start afresh.
    const KeptCopy kept = KeepAside(path_);
    Log::Errorf("Consent: {}; {}, starting with no stored consent", error,
                kept ? "kept as " + kept.path : kept.error);
}

void SimulatedConsent::Save() {
    if (path_.empty()) return;
    // Only the default path depends on the data folder; a path from the settings is written to
    // directly.
    if (!settings_.filePath.empty() || DataFolder::Ensure()) {
        const auto written =
            AtomicFile::Write(path_, SerializeConsentFile({status_, privacy_, choice_}));
        if (!written) Log::Errorf("Consent: cannot save: {}", written.error);
    }
}

}  // namespace tug
