// The analytics manager's level events: which go out once per installation and which every
// time, the keys that remember them, the single instance and the stored first-run date.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/storage/preference_store.h"
#include "engine/testing/world_test.h"
#include "sdk/analytics/analytics.h"
#include "services/analytics/analytics_manager.h"

namespace tug {
namespace {

// Drives the manager against a real preference file and a recording analytics double, so a case
// can check both what was sent and what was remembered. The fixture binds the store to PlayerPrefs
// before a manager exists, and Make adds a manager and points it at the shared recorder. A level
// event passes from the manager to the recorder, while its once-only key lands in the store, and
// both outlast a manager that is destroyed. The manager also keeps a static instance, so a test
// that wants a fresh one must destroy the current one first.
class AnalyticsManagerTest : public WorldTest {
  protected:
    AnalyticsManagerTest() : store((world.dataDir() / "prefs.sqlite").string()) {
        PlayerPrefs::Bind(&store);
    }
    // The body runs before the members are destroyed, so PlayerPrefs lets go of the store while it
    // is still alive.
    ~AnalyticsManagerTest() override { PlayerPrefs::Bind(nullptr); }

    AnalyticsManager* Make(const char* name = "Analytics") {
        auto* manager = GameObject::Create(name)->AddComponent<AnalyticsManager>();
        manager->Configure({.analytics = &recorded});
        return manager;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : recorded.events()) out.push_back(e.name);
        return out;
    }

    PreferenceStore store;
    RecordingAnalytics recorded;
};

// Eleven calls give eight events: the second start, win and final call for the same key are
// dropped, the other calls all pass.
TEST_F(AnalyticsManagerTest, StartWinAndFinalGoOutOnceReplayAndBonusEveryTime) {
    AnalyticsManager* a = Make();
    a->LogStartedLevel("3");
    a->LogStartedLevel("3");
    a->LogCompletedLevel("3");
    a->LogCompletedLevel("3");
    a->LogResetLevel("3");
    a->LogResetLevel("3");
    a->LogShowBonusLevel("12.3");
    a->LogShowBonusLevel("12.3");
    a->LogPlayLevelBonusEvent("12.3");
    a->LogCountEndLevel();
    a->LogCountEndLevel();

    EXPECT_EQ(Names(),
              (std::vector<std::string>{"level_start", "level_win", "level_replay", "level_replay",
                                        "level_bonus_show", "level_bonus_show", "level_bonus_start",
                                        "final_level"}));
    // Index 4 is the first level_bonus_show, after one start, one win and two replays.
    const RecordedEvent& bonus = recorded.events()[4];
    ASSERT_NE(bonus.Find("level"), nullptr);
    EXPECT_EQ(*bonus.Find("level"), (AnalyticsParameter{"level", "12.3"}));
    EXPECT_TRUE(recorded.events().back().parameters.empty());
    for (const char* key : {"start_3", "win_3", "final_level"}) {
        EXPECT_TRUE(store.HasKey(key)) << key;
        // The stored value is 0, so the key's presence is what counts; the -1 default tells a
        // stored 0 from no key.
        EXPECT_EQ(store.GetInt(key, -1), 0) << key;
    }

    // The keys outlive the manager: a new run sends none of the three again.
    DestroyImmediate(a->gameObject());
    // The first manager is gone by now, so this one becomes the instance and does not destroy
    // itself.
    AnalyticsManager* next = Make();
    recorded.Clear();
    next->LogStartedLevel("3");
    next->LogCompletedLevel("3");
    next->LogCountEndLevel();
    EXPECT_TRUE(recorded.events().empty());
}

// A win depends on the start of the same level having been logged; here level 5 has none.
TEST_F(AnalyticsManagerTest, AWinWithoutItsStartSendsAndStoresNothing) {
    Make()->LogCompletedLevel("5");
    EXPECT_TRUE(recorded.events().empty());
    EXPECT_FALSE(store.HasKey("win_5"));
}

TEST_F(AnalyticsManagerTest, AFailedSendStillStoresTheKey) {
    AnalyticsManager* a = Make();
    recorded.FailNext();
    // The key is written whatever the outcome of the send, so an event lost to a failure is not
    // sent later.
    a->LogStartedLevel("2");
    EXPECT_TRUE(recorded.events().empty());
    EXPECT_TRUE(store.HasKey("start_2"));
    a->LogStartedLevel("2");
    EXPECT_TRUE(recorded.events().empty()) << "the level counts as started";
}

TEST_F(AnalyticsManagerTest, TheFirstManagerStaysTheInstanceASecondDestroysItself) {
    AnalyticsManager* first = Make("First");
    EXPECT_EQ(AnalyticsManager::instance.get(), first);
    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> second = Make("Second")->gameObject();
    world.StepFrames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(AnalyticsManager::instance.get(), first);
    EXPECT_EQ(first->gameObject()->scene()->name(), "DontDestroyOnLoad");
}

TEST_F(AnalyticsManagerTest, TheStoredFirstRunDateIsReadAndABadOneKeepsTheDefault) {
    store.SetString(AnalyticsManager::FIRSTTIME, "2024-03-05T10:20:30");
    EXPECT_EQ(Make()->firstTimeOnTheGame, DateTime::FromCivil(2024, 3, 5, 10, 20, 30));
    // Without this the next Make would create a second manager beside the living instance.
    DestroyImmediate(AnalyticsManager::instance->gameObject());

    store.SetString(AnalyticsManager::FIRSTTIME, "yesterday");
    // Capturing starts before Make because the date is read, and the error logged, while the
    // manager is being made.
    LogCapture log;
    EXPECT_EQ(Make()->firstTimeOnTheGame, DateTime());
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "AnalyticsManager: the stored FIRSTTIME 'yesterday' is not a date; the "
                        "default is kept"),
              1);
}

}  // namespace
}  // namespace tug
