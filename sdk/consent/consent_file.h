#pragma once
// The consent file the stand-in keeps its outcome in ("consent.json" in the data folder):
//
//   {"status": "Obtained", "privacyOptions": "Required", "choice": "grant"}
//
// "choice" is empty when the player has not answered yet.
#include <optional>
#include <string>
#include <string_view>

#include "sdk/consent/consent.h"

namespace tug {

struct StoredConsent {
    ConsentStatus status = ConsentStatus::Unknown;
    PrivacyOptionsRequirementStatus privacyOptions = PrivacyOptionsRequirementStatus::Unknown;
    std::optional<ConsentChoice> choice;

    bool operator==(const StoredConsent&) const = default;
};

struct StoredConsentParse {
    std::optional<StoredConsent> consent;
    std::string error;  ///< "<name>: <what is wrong>", when there is no consent
};

/// Reads the text of a consent file; `name` (the file's path) starts every error.
StoredConsentParse ParseConsentFile(std::string_view text, std::string_view name);
/// The file's text for `consent` (compact JSON).
std::string SerializeConsentFile(const StoredConsent& consent);

}  // namespace tug
