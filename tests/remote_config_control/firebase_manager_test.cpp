// FirebaseManager: one dependency check per second of game time, at most sixty, and the remote
// configuration started at the first answer that the dependencies are available.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "tests/remote_config_control/chain_fixture.h"

namespace tug::chaintest {
namespace {

using FirebaseManagerTest = ChainTest;

constexpr const char* kNotResolved = "Could not resolve all Firebase dependencies: ";

// The loop checks at 0 s, 1 s and so on, raising time by one per check, so 59.5 s of frames cover
// the checks from 0 s to 59 s, sixty in all.
TEST_F(FirebaseManagerTest, NeverAvailableMakesSixtyChecksAndStartsNothing) {
    // A hundred scripted refusals outlast the sixty checks, so the loop can end only by its own
    // limit.
    config->AnswerDependencies(DependencyStatus::UnavailableMissing, 100);
    Build(true);
    LogCapture log;
    world->Step(59.5);
    EXPECT_EQ(driver->time, 60.0f) << "the sixtieth check goes out at 59 s";
    world->Step(30.0);
    EXPECT_EQ(log.Count(LogLevel::Error, std::string(kNotResolved) + "UnavailableMissing"), 60);
    EXPECT_EQ(driver->time, 60.0f);
    EXPECT_FALSE(driver->isInitialized);
    EXPECT_EQ(driver->dependencyStatus, DependencyStatus::UnavailableMissing);
    EXPECT_FALSE(remote->isFirebaseInitialized);
    EXPECT_EQ(log.Count(LogLevel::Info, "Fetching data..."), 0);
    EXPECT_EQ(config->serverFetches(), 0);
}

TEST_F(FirebaseManagerTest, TheFirstAvailableAnswerStartsTheRemoteConfigurationOnce) {
    WriteServer(R"({"inter_ad_on_off": true})");
    config->AnswerDependencies(DependencyStatus::UnavailableUpdating, 3);
    Build(true);
    LogCapture log;
    // The checks at 0, 1 and 2 s use up the three scripted refusals, which leaves time at 3.
    world->Step(2.5);
    EXPECT_EQ(driver->time, 3.0f);
    EXPECT_FALSE(remote->isFirebaseInitialized);
    world->Step(1.0);  // the fourth check, at 3 s, answers Available 0.1 s later
    EXPECT_TRUE(driver->isInitialized);
    EXPECT_EQ(driver->dependencyStatus, DependencyStatus::Available);
    EXPECT_TRUE(remote->isFirebaseInitialized);
    world->Step(10.0);
    EXPECT_EQ(driver->time, 4.0f) << "the loop ends at its first wake-up after the answer";
    EXPECT_EQ(log.Count(LogLevel::Error, std::string(kNotResolved) + "UnavailableUpdating"), 3);
    // The success line is written at Error level too, so a count at Info would miss it.
    EXPECT_EQ(log.Count(LogLevel::Error, "Firebase is ready!"), 1);
    EXPECT_EQ(config->serverFetches(), 1);
    EXPECT_EQ(fetchesDone, 1);
    EXPECT_TRUE(remote->inter_ad_on_off);
}

TEST_F(FirebaseManagerTest, ChecksStillUnderWayWhenOneAnsweredStartNothingMore) {
    WriteServer(R"({})");
    // Each check takes 2.5 s, so three are under way before the first answers.
    config->settings().dependencySeconds = 2.5;
    Build(true);
    LogCapture log;
    // The checks sent at 0, 1 and 2 s answer at 2.5, 3.5 and 4.5 s. The first answer starts the
    // configuration and the wake-up at 3 s ends the loop; the two late answers still log, but
    // start nothing again.
    world->Step(10.0);
    EXPECT_EQ(driver->time, 3.0f);
    EXPECT_EQ(log.Count(LogLevel::Error, "Firebase is ready!"), 3);
    EXPECT_EQ(log.Count(LogLevel::Info, "RemoteConfig configured and ready!"), 1);
    EXPECT_EQ(config->serverFetches(), 1);
}

TEST_F(FirebaseManagerTest, ASecondCopyDestroysItsOwnObject) {
    Build(true);
    GameObject* copy = GameObject::Create("Copy");
    copy->AddComponent<FirebaseManager>();
    // The Ref turns false once its object is destroyed, where the raw pointer would dangle.
    Ref<GameObject> copyRef = copy;
    world->StepFrames(2);
    EXPECT_FALSE(copyRef);
    EXPECT_EQ(FirebaseManager::instance, driver);
    world->Step(1.0);
    // The instance's first check is answered as available, so its loop ends at the next wake-up
    // with time still 1.
    EXPECT_EQ(driver->time, 1.0f) << "only the instance checks";
}

}  // namespace
}  // namespace tug::chaintest
