// GDPRManager: earlier consent goes straight to the ad managers; otherwise the consent flow runs
// and only an outcome that allows ads starts them.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "monetisation/startup_chain.h"
#include "tests/remote_config_control/chain_fixture.h"

namespace tug::chaintest {
namespace {

class ConsentFlowTest : public ChainTest {
  protected:
    // Build runs first because gdpr is used right after it. The start action only counts, so tests
    // can see how often the ads would start without running the SDKs.
    ConsentFlowTest() {
        Build();
        gdpr->Configure({.startAdManagers = [this] { ++adStarts; }});
    }

    /// The consent service as a later run finds it, after a player who granted consent.
    void EarlierConsent() {
        // This file and settings.filePath must be the same path, since the new service learns of
        // the earlier answer from it.
        const std::string file = (world->dataDir() / "consent.json").string();
        std::ofstream(file) << R"({"status":"Obtained","privacyOptions":"Required",)"
                            << R"("choice":"grant"})";
        SimulatedConsent::Settings settings;
        settings.filePath = file;
        settings.region = SimulatedConsent::Region::EEA;
        Consent::Install(std::make_unique<SimulatedConsent>(settings));
        // Install has put a new service in place, so the fixture's pointer is renewed; the old one
        // would no longer refer to the service in use.
        consent = Consent::simulated();
    }

    int adStarts = 0;
};

TEST_F(ConsentFlowTest, EarlierConsentStartsTheAdsBeforeStartRequestReturns) {
    EarlierConsent();
    gdpr->StartRequest();
    // No frame has been stepped yet, so the start must have happened inside the call itself.
    EXPECT_EQ(adStarts, 1);
    EXPECT_EQ(consent->updates(), 0) << "the consent information is not updated";
    EXPECT_TRUE(Ads::simulatedNetwork()->raiseOnMainThread());
    EXPECT_TRUE(Ads::simulatedNetwork()->pauseOnBackground());
    // Gives any delayed work 5 s to run, to show that the ads are not started a second time.
    world->Step(5.0);
    EXPECT_EQ(adStarts, 1);
}

TEST_F(ConsentFlowTest, TheFlowStartsTheAdsOnlyWhenItEndsWithAdsAllowed) {
    // starts is the number of times the ads may start, and forms the number of consent forms the
    // player sees.
    struct Case {
        const char* name;
        SimulatedConsent::Region region;
        ConsentChoice choice;
        const char* statusLine;
        int starts;
        int forms;
    };
    // Granting and refusing both end as Obtained, since either is an answer; only the start count
    // tells them apart. Dismissing leaves the status at Required. Outside the EEA no form is
    // shown, so that row's choice is never made.
    const Case cases[] = {
        {"granted", SimulatedConsent::Region::EEA, ConsentChoice::Grant,
         "Google Mobile Ads consent updated: Obtained", 1, 1},
        {"refused", SimulatedConsent::Region::EEA, ConsentChoice::Refuse,
         "Google Mobile Ads consent updated: Obtained", 0, 1},
        {"dismissed", SimulatedConsent::Region::EEA, ConsentChoice::Dismiss,
         "Google Mobile Ads consent updated: Required", 0, 1},
        {"not required", SimulatedConsent::Region::Other, ConsentChoice::Refuse,
         "Google Mobile Ads consent updated: NotRequired", 1, 0},
    };
    for (const Case& c : cases) {
        // Forgets the answer of the previous case. Otherwise the consent granted in the first row
        // would start the ads at once in the next.
        consent->Reset();
        consent->settings().region = c.region;
        // The service is shared by all cases and its form count keeps rising, so each case
        // compares against the count at its start.
        const int formsBefore = consent->formsShown();
        adStarts = 0;
        // Made anew for each case, which is why every log count below is 1 and does not add up
        // over the loop.
        LogCapture log;
        gdpr->StartRequest();
        EXPECT_EQ(adStarts, 0) << c.name << ": nothing starts before the flow ends";
        if (c.forms > 0) {
            // The choice is made once the form is on screen. Cases without a form must skip this,
            // as the wait would never be met.
            ASSERT_TRUE(RunUntil([&] { return consent->formShowing(); })) << c.name;
            consent->Choose(c.choice);
        }
        // The flow goes on over later frames, so it gets 3 s to finish before the outcome is read.
        world->Step(3.0);
        EXPECT_EQ(log.Count(LogLevel::Info, "Google Mobile Ads gathering consent."), 1) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Info, "Gathering consent."), 1) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Info, c.statusLine), 1) << c.name;
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "Failed to gather consent"), 0) << c.name;
        EXPECT_EQ(adStarts, c.starts) << c.name;
        EXPECT_EQ(consent->formsShown() - formsBefore, c.forms) << c.name;
    }
}

TEST_F(ConsentFlowTest, NoNetworkForTheUpdateStartsAdsOnlyOnEarlierConsent) {
    // The order matters: EarlierConsent installs a service that stays in place, so the pass
    // without consent must come first.
    for (bool earlier : {false, true}) {
        if (earlier) EarlierConsent();
        os.network().ForceState(false);
        adStarts = 0;
        LogCapture log;
        gdpr->StartRequest();
        world->Step(3.0);
        EXPECT_EQ(adStarts, earlier ? 1 : 0) << earlier;
        // With earlier consent the ads start without an update being asked for, so the lost
        // network causes no error line.
        EXPECT_EQ(log.Count(LogLevel::Error,
                            "Failed to gather consent with error: No network: the consent "
                            "information could not be updated."),
                  earlier ? 0 : 1)
            << earlier;
    }
}

TEST_F(ConsentFlowTest, AFormThatFailsToLoadIsLoggedAndStartsNothing) {
    consent->settings().region = SimulatedConsent::Region::EEA;
    // Only the load step fails. The update before it succeeds, so the error must come from the
    // form and not from the network.
    consent->FailNext(SimulatedConsent::Step::Load);
    LogCapture log;
    gdpr->StartRequest();
    world->Step(3.0);
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "Failed to gather consent with error: The consent form failed to load."),
              1);
    EXPECT_EQ(adStarts, 0);
}

// A service whose stored answer allows ads although the first question said no, and whose update
// fails: the completion's own question decides.
class StoredAnswerAfterAFailedUpdate final : public ConsentService {
  public:
    // Changed by the test between the two times the manager asks whether ads are allowed.
    bool allowed = false;
    // Keeps the completion instead of calling it, so the test decides when the update ends and
    // with what error.
    FormErrorCallback pendingUpdate;

    void Update(const ConsentRequestParameters&, FormErrorCallback done) override {
        pendingUpdate = std::move(done);
    }
    ConsentStatus consentStatus() const override { return ConsentStatus::Obtained; }
    bool CanRequestAds() const override { return allowed; }
    PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() const override {
        return PrivacyOptionsRequirementStatus::Required;
    }
    bool IsConsentFormAvailable() const override { return false; }
    void LoadConsentForm(std::function<void(std::shared_ptr<ConsentForm>,
                                            const std::optional<FormError>&)>) override {}
    void LoadAndShowConsentFormIfRequired(FormErrorCallback) override {}
    void ShowPrivacyOptionsForm(FormErrorCallback) override {}
    void Reset() override {}
};

TEST_F(ConsentFlowTest, AnUpdateErrorStillStartsTheAdsWhenTheStoredAnswerAllowsThem) {
    for (bool storedAllows : {false, true}) {
        StoredAnswerAfterAFailedUpdate service;
        // Names only the service; the counting start action set in the constructor stays in force,
        // as the expected start below shows.
        gdpr->Configure({.consent = &service});
        adStarts = 0;
        LogCapture log;
        gdpr->StartRequest();
        // Having asked for an update means that the first question was answered with no. It also
        // guards the call below, since an empty function would throw.
        ASSERT_TRUE(service.pendingUpdate);
        // Set after the first question and before the completion, so a start can only come from
        // asking again after the failure.
        service.allowed = storedAllows;
        service.pendingUpdate(FormError{ConsentErrors::kNetwork, "offline"});
        // The error is logged in both passes, even when the ads then start.
        EXPECT_EQ(log.Count(LogLevel::Error, "Failed to gather consent with error: offline"), 1);
        EXPECT_EQ(adStarts, storedAllows ? 1 : 0) << storedAllows;
    }
}

TEST_F(ConsentFlowTest, PrivacyOptionsFormReportsItsOutcomeAndRestartsNothing) {
    consent->settings().region = SimulatedConsent::Region::EEA;
    // An outcome without a value means that the form closed without an error.
    std::vector<std::optional<std::string>> outcomes;
    auto record = [&](const std::optional<std::string>& error) { outcomes.push_back(error); };

    gdpr->ShowPrivacyOptionsForm(record);  // before any update: not required
    world->Step(1.0);

    // Chosen ahead of the request, so the flow can reach the start of the ads without the test
    // waiting for the form.
    consent->Choose(ConsentChoice::Grant);
    gdpr->StartRequest();
    ASSERT_TRUE(RunUntil([&] { return adStarts == 1; }));
    LogCapture log;
    // Grant is still the choice from before, so the next form is held on screen until the test
    // sees it and refuses.
    consent->HoldNextForm();
    gdpr->ShowPrivacyOptionsForm(record);
    ASSERT_TRUE(RunUntil([&] { return consent->formShowing(); }));
    consent->Choose(ConsentChoice::Refuse);
    world->Step(1.0);

    // Exactly one report per call, in order: the early call fails with a message, the later one
    // ends without an error.
    EXPECT_EQ(outcomes, (std::vector<std::optional<std::string>>{
                            "Privacy options are not required.", std::nullopt}));
    EXPECT_EQ(log.Count(LogLevel::Info, "Showing privacy options form."), 1);
    // The refusal takes back the permission, but it neither starts the ads again nor undoes the
    // earlier start.
    EXPECT_FALSE(gdpr->CanRequestAds());
    EXPECT_EQ(adStarts, 1);

    gdpr->ResetConsentInformation();
    EXPECT_EQ(consent->consentStatus(), ConsentStatus::Unknown);
}

// The real ad managers behind the gate: each SDK starts and the first app-open ad is asked for.
TEST_F(ConsentFlowTest, TheAdManagersStartTheirSdks) {
    // Replaces the counting action with the real one, so adStarts plays no part in this test.
    gdpr->Configure({.startAdManagers = [] { StartupChain::StartAdManagers(); }});
    EarlierConsent();
    // Created before the request, as the ads start inside StartRequest.
    AdTrace trace;
    gdpr->StartRequest();
    world->Step(3.0);
    EXPECT_FALSE(Ads::simulatedMediation()->sdkKey().empty());
    EXPECT_TRUE(Ads::simulatedMediation()->IsInitialized());
    EXPECT_TRUE(Ads::simulatedNetwork()->IsInitialized());
    EXPECT_EQ(trace.Requests("app_open"), 1);
}

}  // namespace
}  // namespace tug::chaintest
