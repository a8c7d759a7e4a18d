// RemoteConfigControl: the stored copy, the fetch and what a successful fetch hands on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "monetisation/ad_settings.h"
#include "tests/remote_config_control/chain_fixture.h"

namespace tug::chaintest {
namespace {

using RemoteConfigControlTest = ChainTest;

// Consent outside the EEA is not required: a successful fetch ends with the ad managers started.
int ConsentStarts(const SimulatedConsent& consent) {
    return consent.updates();
}

TEST_F(RemoteConfigControlTest, FreshInstallWithOnlyInterstitialsOnTheServer) {
    WriteServer(R"({"inter_ad_on_off": true})");
    Build();
    LogCapture log;
    InitializeAndWait();

    const RemoteConfigControl& r = *remote;
    // The registered defaults came from the empty store: every other switch is off.
    EXPECT_TRUE(r.inter_ad_on_off);
    for (bool off :
         {r.open_ad_on_off, r.banner_ad_on_off, r.collap_ad_on_off, r.banner_ad_MAX_on_off,
          r.native_ad_on_off, r.mrec_ad_on_off, r.show_rate_off_country, r.rate_on_off}) {
        EXPECT_FALSE(off);
    }
    EXPECT_EQ(
        std::vector<int>({r.time_load_startapp, r.inter_ad_capping_time, r.open_ad_capping_time,
                          r.level_show_rate, r.time_refresh_banner, r.collap_life_time}),
        std::vector<int>({6, 12, 35, 1, 30, 8}));
    EXPECT_EQ(r.open_ad_id, AdSettings::OpenAdUnitId());
    EXPECT_EQ(r.native_ad_id, AdSettings::NativeAdUnitId());
    EXPECT_EQ(r.mrec_ad_id, AdSettings::MrecAdUnitId());
    EXPECT_EQ(r.collap_ad_id, AdSettings::CollapsibleBannerAdUnitId());
    EXPECT_TRUE(r.isFirebaseInitialized);

    // Handed out, stored (booleans as 1 and 0) and consent started.
    EXPECT_EQ(appOpen->ID_TIER_1, AdSettings::OpenAdUnitId());
    // The banner manager gets its unit from collap_ad_id, not from a banner key of its own.
    EXPECT_EQ(banners->BannerAdUnitId, AdSettings::CollapsibleBannerAdUnitId());
    EXPECT_EQ(ads->MrecAdUnitId, AdSettings::MrecAdUnitId());
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(prefs->GetInt("inter_ad_on_off", -1), 1);
    EXPECT_EQ(prefs->GetInt("banner_ad_on_off", -1), 0);
    EXPECT_EQ(prefs->GetInt("time_load_startapp", -1), 6);
    EXPECT_EQ(prefs->GetString("collap_ad_id"), AdSettings::CollapsibleBannerAdUnitId());
    // Nine switches, six numbers and four unit identifiers make nineteen: a successful fetch
    // stores the whole set, not just the one key the server sent. A new stored field changes this
    // count.
    EXPECT_EQ(prefs->Keys().size(), 19u);
    EXPECT_EQ(ConsentStarts(*consent), 1);

    std::vector<std::string> infos;
    for (const LogLine& line : log.lines()) {
        // Consent lines may fall between the others, so lines starting with that word are left
        // out; rfind with position 0 matches only at the start.
        if (line.level == LogLevel::Info && line.text.rfind("Consent", 0) != 0) {
            infos.push_back(line.text);
        }
    }
    // Guards the begin() + 4 below. Only the first four lines are compared, since the managers
    // started afterwards may log too.
    ASSERT_GE(infos.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(infos.begin(), infos.begin() + 4),
              (std::vector<std::string>{
                  "RemoteConfig configured and ready!", "Fetching data...",
                  "Fetch completed successfully!",
                  "Remote data loaded and ready (last fetch time 2024-05-01T12:00:00)."}));
}

// The four failures run one after another in the same world, so the store, the trace and
// fetchesDone carry over from case to case.
TEST_F(RemoteConfigControlTest, AFailedFetchKeepsTheStoredCopyAndStartsNothing) {
    struct Case {
        const char* name;
        SimulatedRemoteConfig::ScriptedFailure failure;
        bool offline;
        std::vector<std::string> lines;
    };
    // The throttle ends at the present moment because the fixture sets a zero interval and the
    // wall clock stands still at noon.
    const Case cases[] = {
        {"canceled", SimulatedRemoteConfig::ScriptedFailure::Cancel, false, {"Fetch canceled."}},
        {"no network",
         SimulatedRemoteConfig::ScriptedFailure::None,
         true,
         {"Fetch encountered an error.", "Fetch failed for unknown reason"}},
        {"server error",
         SimulatedRemoteConfig::ScriptedFailure::Error,
         false,
         {"Fetch encountered an error.", "Fetch failed for unknown reason"}},
        {"throttled",
         SimulatedRemoteConfig::ScriptedFailure::Throttle,
         false,
         {"Fetch encountered an error.", "Fetch throttled until 2024-05-01T12:00:00"}},
    };
    // The server also turns the banner on, so it is inter_ad_on_off staying false that proves
    // nothing was taken from it.
    WriteServer(R"({"inter_ad_on_off": true, "banner_ad_on_off": true})");
    Build();
    // Written after Build, so the stored copy has to be read during InitializeAndWait for the
    // field to be true below.
    prefs->SetInt("banner_ad_on_off", 1);
    AdTrace trace;
    for (const Case& c : cases) {
        // Set in every case, because the forced offline state would otherwise last into the cases
        // after it.
        os.network().ForceState(c.offline ? std::optional<bool>(false) : std::nullopt);
        config->FailNextFetch(c.failure);
        const int keysBefore = static_cast<int>(prefs->Keys().size());
        LogCapture log;
        InitializeAndWait();
        for (const std::string& line : c.lines) {
            EXPECT_EQ(log.Count(LogLevel::Info, line), 1) << c.name << ": " << line;
        }
        EXPECT_EQ(log.CountContaining(LogLevel::Info, "Remote data loaded"), 0) << c.name;
        EXPECT_TRUE(remote->banner_ad_on_off) << c.name << ": the stored copy stays";
        EXPECT_FALSE(remote->inter_ad_on_off) << c.name;
        EXPECT_EQ(static_cast<int>(prefs->Keys().size()), keysBefore) << c.name;
        // The pointer difference is the case's index and fetchesDone is not reset between cases,
        // so the third case, index 2, expects 3.
        EXPECT_EQ(fetchesDone, &c - cases + 1) << c.name << ": OnFetchDone runs every time";
    }
    world->Step(5.0);
    EXPECT_EQ(ConsentStarts(*consent), 0);
    EXPECT_FALSE(Ads::simulatedMediation()->IsInitialized());
    EXPECT_FALSE(Ads::simulatedNetwork()->IsInitialized());
    for (const char* format : {"interstitial", "rewarded", "mrec", "app_open"}) {
        EXPECT_EQ(trace.Requests(format), 0) << format;
    }
}

TEST_F(RemoteConfigControlTest, ServerValuesConvertToTheFieldTypesOrKeepTheField) {
    struct Case {
        const char* json;
        int capping;
        bool banners;
        const char* error;  // part of the error line, or empty
    };
    // Fractions are cut towards zero, so 12.9 gives 12 and -3.7 gives -3, not -4. A text that
    // reads as a number is taken, while 1e12 is beyond a 32-bit int and is refused. For a switch
    // the text TRUE counts but the number 1 does not. The error quotes the number as 1e+12, not in
    // the server's spelling.
    const Case cases[] = {
        {R"({"inter_ad_capping_time": 12.9})", 12, false, ""},
        {R"({"inter_ad_capping_time": -3.7})", -3, false, ""},
        {R"({"inter_ad_capping_time": "20"})", 20, false, ""},
        {R"({"inter_ad_capping_time": 1e12})", 12, false, "\"inter_ad_capping_time\" '1e+12'"},
        {R"({"inter_ad_capping_time": "soon"})", 12, false, "\"inter_ad_capping_time\" 'soon'"},
        {R"({"banner_ad_on_off": "TRUE"})", 12, true, ""},
        {R"({"banner_ad_on_off": 1})", 12, false, "\"banner_ad_on_off\" '1'"},
    };
    Build();
    for (const Case& c : cases) {
        WriteServer(c.json);
        // Each case starts from 12 and false. After the case that reads "20", the refused 1e12
        // must leave this 12 and not fall back to the 20 fetched before.
        remote->inter_ad_capping_time = 12;
        remote->banner_ad_on_off = false;
        LogCapture log;
        // Only the first case initialises; the later ones just fetch again on the running service.
        if (&c == cases) {
            InitializeAndWait();
        } else {
            FetchAndWait();
        }
        EXPECT_EQ(remote->inter_ad_capping_time, c.capping) << c.json;
        EXPECT_EQ(remote->banner_ad_on_off, c.banners) << c.json;
        // In the first case 12 would also be the untouched value, so the absence of an error line
        // is what shows that 12.9 was converted.
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "RemoteConfigControl: the remote"),
                  *c.error ? 1 : 0)
            << c.json;
        if (*c.error) {
            EXPECT_EQ(log.CountContaining(LogLevel::Error, c.error), 1) << c.json;
        }
    }
}

TEST_F(RemoteConfigControlTest, EmptyUnitIdentifiersFromTheServer) {
    WriteServer(R"({"collap_ad_id": "", "open_ad_id": "", "mrec_ad_id": ""})");
    Build();
    // Set between Build and the fetch, these marks survive only if the fetch hands out nothing in
    // their place.
    banners->BannerAdUnitId = "earlier-banner";
    ads->MrecAdUnitId = "earlier-mrec";
    InitializeAndWait();
    // An empty banner or medium-rectangle unit is not handed out; the app-open unit always is.
    EXPECT_EQ(banners->BannerAdUnitId, "earlier-banner");
    EXPECT_EQ(ads->MrecAdUnitId, "earlier-mrec");
    EXPECT_EQ(appOpen->ID_TIER_1, "");
    // The empty values are stored all the same.
    for (const char* key : {"collap_ad_id", "open_ad_id", "mrec_ad_id"}) {
        EXPECT_TRUE(prefs->HasKey(key)) << key;
        EXPECT_EQ(prefs->GetString(key, "absent"), "") << key;
    }

    WriteServer(R"({"collap_ad_id": "fetched-banner", "mrec_ad_id": "fetched-mrec"})");
    FetchAndWait();
    EXPECT_EQ(banners->BannerAdUnitId, "fetched-banner");
    EXPECT_EQ(ads->MrecAdUnitId, "fetched-mrec");
}

TEST_F(RemoteConfigControlTest, LoadDataReadsTheStoredCopy) {
    Build();
    prefs->SetInt("banner_ad_on_off", 2);
    prefs->SetInt("mrec_ad_on_off", -1);
    prefs->SetInt("inter_ad_on_off", 0);
    prefs->SetInt("time_refresh_banner", 45);
    prefs->SetString("native_ad_id", "stored-native");
    // A value of the wrong type gives way to the field's built-in default, here 1, and the entry
    // itself stays as it is.
    prefs->SetString("level_show_rate", "three");  // damaged: not an int
    prefs->SetInt("open_ad_id", 7);                // damaged: not a string
    LogCapture log;
    remote->LoadData();
    EXPECT_TRUE(remote->banner_ad_on_off) << "any stored int but 0 reads true";
    EXPECT_TRUE(remote->mrec_ad_on_off);
    EXPECT_FALSE(remote->inter_ad_on_off);
    EXPECT_FALSE(remote->collap_ad_on_off) << "absent booleans read false";
    EXPECT_EQ(remote->time_refresh_banner, 45);
    EXPECT_EQ(remote->time_load_startapp, 6);
    EXPECT_EQ(remote->native_ad_id, "stored-native");
    EXPECT_EQ(remote->level_show_rate, 1);
    EXPECT_EQ(remote->open_ad_id, AdSettings::OpenAdUnitId());
    // One error for each damaged entry; the absent keys fall back without a line.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "RemoteConfigControl: the stored"), 2);
    EXPECT_EQ(
        log.CountContaining(LogLevel::Error, "\"level_show_rate\" has the type string, not int"),
        1);
    EXPECT_EQ(prefs->GetString("level_show_rate"), "three") << "nothing is overwritten on load";

    // The stored copy is what the service gets as in-app defaults.
    WriteServer(R"({})");
    InitializeAndWait();
    EXPECT_EQ(config->GetValue("time_refresh_banner").LongValue(), 45);
    EXPECT_EQ(config->GetValue("time_refresh_banner").source(), ValueSource::DefaultValue);
    EXPECT_TRUE(remote->banner_ad_on_off);
    // The successful fetch writes the copy back, turning the stored 2 into 1.
    EXPECT_EQ(prefs->GetInt("banner_ad_on_off"), 1);
}

TEST_F(RemoteConfigControlTest, AFetchCompletingAfterTheComponentIsGoneIsDropped) {
    WriteServer(R"({"inter_ad_on_off": true})");
    Build();
    remote->InitializeFirebase();
    // No frame has run yet, so the pump cannot have delivered the completion when the whole object
    // goes. From here remote dangles, and the checks use only the fixture's counter, the store and
    // the static instance.
    DestroyImmediate(remote->gameObject());
    world->Step(2.0);
    EXPECT_EQ(fetchesDone, 0);
    EXPECT_FALSE(prefs->HasKey("inter_ad_on_off"));
    EXPECT_EQ(RemoteConfigControl::instance, nullptr);
}

}  // namespace
}  // namespace tug::chaintest
