/*
 * Runs the simulated consent service through the flow a game uses: request an update, show a form
 * if one is required, then read the status and whether ads may be requested. Results arrive
 * through callbacks as the test dispatcher steps its frames, so a test has to advance time before
 * it looks at them. The answer is kept in a file in the fixture's data folder and read when a
 * service is made, which lets a second object stand for a later run. The tests also hold forms,
 * force failures and damage that file.
 */
#include "sdk/consent/consent.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/os/os.h"
#include "engine/storage/kept_copies.h"
#include "sdk/dispatcher/dispatcher.h"
#include "sdk/script/script_hooks.h"
#include "tests/sdk/sdk_test_support.h"

namespace tug {
namespace {

// The members are built before the test body runs and destroyed after it, so a service local to a
// test always has its clock, network and data folder.
class ConsentTest : public ::testing::Test {
  protected:
    // Nothing is reset here: the new service starts from whatever the data folder holds. Tests
    // that need a blank start call Reset themselves.
    std::unique_ptr<SimulatedConsent> Make(SimulatedConsent::Region region) {
        SimulatedConsent::Settings s;
        s.region = region;
        return std::make_unique<SimulatedConsent>(s);
    }

    // Runs the whole flow the game runs: update, then the form if required.
    std::optional<FormError> Gather(SimulatedConsent& consent,
                                    ConsentRequestParameters parameters = {}) {
        // The callbacks write to these locals by reference, so the function must not return before
        // they have run. An empty result means success only if the RunUntil check below passed as
        // well.
        bool done = false;
        std::optional<FormError> result;
        consent.Update(parameters, [&](const std::optional<FormError>& error) {
            // A failed update ends the flow, and the form is not asked for.
            if (error) {
                result = error;
                done = true;
                return;
            }
            consent.LoadAndShowConsentFormIfRequired([&](const std::optional<FormError>& e) {
                result = e;
                done = true;
            });
        });
        EXPECT_TRUE(frames.RunUntil([&] { return done; }));
        return result;
    }

    ScopedTestOs os;
    ScopedTestDispatcher frames{0.05};
    sdktest::ScopedDataFolder data;
};

TEST_F(ConsentTest, OutsideTheEeaConsentIsNotRequiredAfterTheUpdate) {
    auto consent = Make(SimulatedConsent::Region::Other);
    EXPECT_EQ(consent->consentStatus(), ConsentStatus::Unknown);
    EXPECT_FALSE(consent->CanRequestAds());
    // The outer optional tells whether the callback has run, the inner one whether it brought an
    // error.
    std::optional<std::optional<FormError>> answer;
    consent->Update({}, [&](const std::optional<FormError>& e) { answer = e; });
    // This stops one 0.05-second frame short of the update's delay, so the answer must still be
    // missing; the next frame brings it.
    frames.Advance(consent->settings().updateSeconds - 0.05);
    EXPECT_FALSE(answer.has_value());
    frames.Advance(0.05);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
    EXPECT_EQ(consent->consentStatus(), ConsentStatus::NotRequired);
    EXPECT_EQ(consent->privacyOptionsRequirementStatus(),
              PrivacyOptionsRequirementStatus::NotRequired);
    EXPECT_TRUE(consent->CanRequestAds());
    EXPECT_EQ(consent->formsShown(), 0);
}

TEST_F(ConsentTest, InTheEeaTheFormDecidesAndTheAnswerIsKeptForTheNextRun) {
    struct Case {
        ConsentChoice choice;
        ConsentStatus status;
        bool canRequestAds;
    };
    // Refusing counts as an answer, so the status is Obtained although ads stay off. Dismissing
    // gives no answer and consent is still Required.
    for (const Case c : {Case{ConsentChoice::Grant, ConsentStatus::Obtained, true},
                         Case{ConsentChoice::Refuse, ConsentStatus::Obtained, false},
                         Case{ConsentChoice::Dismiss, ConsentStatus::Required, false}}) {
        SCOPED_TRACE(ConsentChoiceName(c.choice));
        {
            // The inner block destroys this service before the next is made, so the second can
            // know the answer only from the kept file.
            auto consent = Make(SimulatedConsent::Region::EEA);
            // All cases share one data folder. Without the reset, the answer saved by Grant would
            // still stand in the Refuse case and no form would be shown.
            consent->Reset();
            consent->settings().defaultChoice = c.choice;
            EXPECT_FALSE(Gather(*consent).has_value());
            EXPECT_EQ(consent->formsShown(), 1);
            EXPECT_EQ(consent->consentStatus(), c.status);
            EXPECT_EQ(consent->CanRequestAds(), c.canRequestAds);
            EXPECT_EQ(consent->privacyOptionsRequirementStatus(),
                      PrivacyOptionsRequirementStatus::Required);
        }
        // A later run knows the answer before any update.
        auto next = Make(SimulatedConsent::Region::EEA);
        EXPECT_EQ(next->CanRequestAds(), c.canRequestAds);
        EXPECT_EQ(next->consentStatus(), c.choice == ConsentChoice::Dismiss
                                             ? ConsentStatus::Required
                                             : ConsentStatus::Obtained);
    }
}

TEST_F(ConsentTest, AHeldFormWaitsForTheScriptedChoice) {
    // Install takes ownership and returns the service it replaces, which is put back at the end.
    // The plain pointer from simulated() must not be used after that.
    auto previous = Consent::Install(Make(SimulatedConsent::Region::EEA));
    Consent::RegisterScriptCommands();
    auto* consent = Consent::simulated();
    consent->Reset();
    std::string error;
    ASSERT_TRUE(SdkScript::Run({"consent", "hold"}, error)) << error;
    // An unknown choice must be refused by the script command and must not answer the form.
    EXPECT_FALSE(SdkScript::Run({"consent", "choose", "maybe"}, error));

    bool done = false;
    consent->Update({}, [&](const std::optional<FormError>&) {
        consent->LoadAndShowConsentFormIfRequired(
            [&](const std::optional<FormError>&) { done = true; });
    });
    ASSERT_TRUE(frames.RunUntil([&] { return consent->formShowing(); }));
    // Thirty seconds without an answer show that a held form does not close by itself.
    frames.Advance(30.0);
    EXPECT_FALSE(done);
    ASSERT_TRUE(SdkScript::Run({"consent", "choose", "refuse"}, error)) << error;
    frames.Frame();
    EXPECT_TRUE(done);
    EXPECT_EQ(consent->choice(), ConsentChoice::Refuse);
    EXPECT_FALSE(consent->CanRequestAds());

    // The privacy options let the player change the answer.
    consent->Choose(ConsentChoice::Grant);
    std::optional<std::optional<FormError>> options;
    consent->ShowPrivacyOptionsForm([&](const std::optional<FormError>& e) { options = e; });
    ASSERT_TRUE(frames.RunUntil([&] { return options.has_value(); }));
    EXPECT_FALSE(options->has_value());
    EXPECT_TRUE(consent->CanRequestAds());
    Consent::Install(std::move(previous));
}

TEST_F(ConsentTest, FailuresReportAnErrorAndKeepWhatWasKnown) {
    auto consent = Make(SimulatedConsent::Region::EEA);
    consent->Reset();
    // Only the form's load fails; the update before it succeeds, which is why the status is
    // Required and not Unknown. The failure is used up once, so the next Gather goes through.
    consent->FailNext(SimulatedConsent::Step::Load);
    auto error = Gather(*consent);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(consent->consentStatus(), ConsentStatus::Required);

    EXPECT_FALSE(Gather(*consent).has_value());  // granted by default
    ASSERT_TRUE(consent->CanRequestAds());

    os.network().ForceState(false);
    error = Gather(*consent);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->errorCode, ConsentErrors::kNetwork);
    EXPECT_TRUE(consent->CanRequestAds());  // the earlier answer still stands
    // Lifting the forced state puts the network back, so the next error comes from the scripted
    // Update failure and not from being offline.
    os.network().ForceState(std::nullopt);

    consent->FailNext(SimulatedConsent::Step::Update);
    EXPECT_TRUE(Gather(*consent).has_value());

    // Not in the EEA: no privacy options form.
    auto other = Make(SimulatedConsent::Region::Other);
    EXPECT_FALSE(Gather(*other).has_value());
    std::optional<std::optional<FormError>> options;
    other->ShowPrivacyOptionsForm([&](const std::optional<FormError>& e) { options = e; });
    frames.Frame();
    // The order matters: the inner optional may be looked at only when the callback has run, and
    // the code is read only when both hold.
    ASSERT_TRUE(options.has_value() && options->has_value());
    EXPECT_EQ((*options)->errorCode, ConsentErrors::kNotRequired);
}

TEST_F(ConsentTest, DebugGeographyAndUnderAgeTagOverrideTheRegion) {
    auto consent = Make(SimulatedConsent::Region::Other);
    consent->Reset();
    ConsentRequestParameters eea;
    eea.consentDebugSettings.debugGeography = DebugGeography::EEA;
    // No form is expected in this test. If one did open for the child request, it would wait for a
    // choice and Gather would fail.
    consent->HoldNextForm();
    bool updated = false;
    consent->Update(eea, [&](const std::optional<FormError>&) { updated = true; });
    ASSERT_TRUE(frames.RunUntil([&] { return updated; }));
    EXPECT_EQ(consent->consentStatus(), ConsentStatus::Required);

    // The copy keeps the EEA geography and changes only the under-age tag, so going from Required
    // to NotRequired shows that the tag wins.
    ConsentRequestParameters child = eea;
    child.tagForUnderAgeOfConsent = true;
    EXPECT_FALSE(Gather(*consent, child).has_value());
    EXPECT_EQ(consent->consentStatus(), ConsentStatus::NotRequired);
    EXPECT_EQ(consent->formsShown(), 0);
}

TEST_F(ConsentTest, AnUnreadableFileIsKeptAsideWithOneErrorAndTheServiceStartsAfresh) {
    const std::string path = data.File(SimulatedConsent::kFileName);
    int copy = 0;
    // Three kinds of damage: text that is not JSON, valid JSON with an unknown status name, and a
    // status of the wrong type.
    for (const char* text : {"{not json", R"({"status": "Maybe", "privacyOptions": "Required",
                             "choice": ""})",
                             R"({"status": 3})"}) {
        SCOPED_TRACE(text);
        testing::WriteWhole(path, text);
        // The capture has to start before Make, because the file is read and the error logged
        // while the service is being built.
        LogCapture log;
        auto consent = Make(SimulatedConsent::Region::EEA);
        EXPECT_EQ(consent->consentStatus(), ConsentStatus::Unknown);
        EXPECT_EQ(log.CountContaining(LogLevel::Error, path), 1);
        // Each damaged file gets a copy of its own: "consent.json.bad", ".bad.2", ".bad.3".
        EXPECT_EQ(testing::ReadWhole(KeptCopyPath(path, ++copy)), text);
        // The damaged file is moved, not copied, so nothing is left at the path for the next start
        // to trip over.
        EXPECT_FALSE(testing::Exists(path));
    }
}

}  // namespace
}  // namespace tug
