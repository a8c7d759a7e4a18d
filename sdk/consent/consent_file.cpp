/*
 * Converts the stored consent between its enums and JSON text. The name tables serve both
 * directions: the name functions index them by enum value, and FromName searches them to get the
 * value back, so a saved file parses to the same outcome.
 */
#include "sdk/consent/consent_file.h"

#include "engine/storage/json_file.h"

namespace tug {
namespace {

// The position of the match becomes the enum value: "refuse" is at index 1 of `kChoiceNames`,
// which is ConsentChoice::Refuse. The match is exact, including case, and an unknown name gives
// nullopt.
template <class E, std::size_t N>
std::optional<E> FromName(const std::string& name, const char* const (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (name == names[i]) return static_cast<E>(i);
    }
    return std::nullopt;
}

// Each table must keep the order of its enum in consent.h. A value added there needs its name at
// the same position here, or names and values no longer match.
constexpr const char* kStatusNames[] = {"Unknown", "Required", "NotRequired", "Obtained"};
constexpr const char* kPrivacyNames[] = {"Unknown", "Required", "NotRequired"};
constexpr const char* kChoiceNames[] = {"grant", "refuse", "dismiss"};

}  // namespace

const char* ConsentStatusName(ConsentStatus status) {
    return kStatusNames[static_cast<int>(status)];
}

const char* PrivacyOptionsRequirementStatusName(PrivacyOptionsRequirementStatus status) {
    return kPrivacyNames[static_cast<int>(status)];
}

const char* ConsentChoiceName(ConsentChoice choice) {
    return kChoiceNames[static_cast<int>(choice)];
}

// Sets either `consent` or `error`. One bad field rejects the whole file, so the caller gets no
// half-read outcome.
StoredConsentParse ParseConsentFile(std::string_view text, std::string_view name) {
    StoredConsentParse result;
    const JsonResult parsed = ParseJson(text, name);
    if (!parsed) {
        result.error = parsed.error;
        return result;
    }
    const std::string prefix = std::string(name) + ": ";
    const nlohmann::json& doc = parsed.value;
    std::string status, privacy, choice, error;
    if (!doc.is_object()) {
        result.error = prefix + "the consent file must be an object";
    } else if (!ReadString(doc, "status", status, error) ||
               !ReadString(doc, "privacyOptions", privacy, error) ||
               !ReadString(doc, "choice", choice, error)) {
        result.error = prefix + error;
    } else {
        const auto s = FromName<ConsentStatus>(status, kStatusNames);
        const auto p = FromName<PrivacyOptionsRequirementStatus>(privacy, kPrivacyNames);
        const auto c = FromName<ConsentChoice>(choice, kChoiceNames);
        if (!s) {
            result.error = prefix + "unknown \"status\" '" + status + "'";
        } else if (!p) {
            result.error = prefix + "unknown \"privacyOptions\" '" + privacy + "'";
        } else if (!choice.empty() && !c) {
            result.error = prefix + "unknown \"choice\" '" + choice + "'";
        } else {
            result.consent = StoredConsent{*s, *p, c};
        }
    }
    return result;
}

// A missing choice is written as an empty string rather than left out, which ParseConsentFile
// reads back as no choice.
std::string SerializeConsentFile(const StoredConsent& consent) {
    const nlohmann::json doc = {
        {"status", ConsentStatusName(consent.status)},
        {"privacyOptions", PrivacyOptionsRequirementStatusName(consent.privacyOptions)},
        {"choice", consent.choice ? ConsentChoiceName(*consent.choice) : ""}};
    return doc.dump();
}

}  // namespace tug
