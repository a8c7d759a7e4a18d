/*
 * Checks how MonoSingleton registers, finds, creates and forgets the instance of each type. Get
 * returns the registered instance, otherwise looks for one already in the world, and only then
 * makes a temporary object and logs a warning. The tests tell these paths apart by the log and by
 * the number of Initiate calls. Registration is static for each type and outlives a single world,
 * so a test must not assume a type is unused unless no other test touches it.
 */
#include <gtest/gtest.h>

#include "app/mono_singleton.h"
#include "app/placeholders.h"
#include "engine/log/log.h"
#include "engine/testing/world_test.h"
#include "game/game_manager.h"
#include "game/level_manager.h"

namespace tug {

// Singletons made for these tests: one counting Initiate, one with its own creation handler.
class CountingSingleton : public MonoSingleton<CountingSingleton> {
  public:
    int initiated = 0;

  protected:
    void Initiate() override {
        // The base version is still called, so counting does not change how the singleton behaves.
        MonoSingleton::Initiate();
        ++initiated;
    }
};

class OwnAwakeSingleton : public MonoSingleton<OwnAwakeSingleton> {
  public:
    int initiated = 0;
    void Awake() override {}  // replaces the base handler: registered by the first Get

  protected:
    void Initiate() override {
        MonoSingleton::Initiate();
        ++initiated;
    }
};

TUG_COMPONENT(CountingSingleton, Component)
TUG_COMPONENT(OwnAwakeSingleton, Component)

namespace {

// Looks at root objects only, which is where a temporary instance is created.
int CountObjectsNamed(World& world, const std::string& name) {
    int n = 0;
    world.ForEachScene([&](Scene& scene) {
        for (GameObject* root : scene.GetRootGameObjects()) n += root->name() == name ? 1 : 0;
    });
    return n;
}

using MonoSingletonTest = WorldTest;

TEST_F(MonoSingletonTest, MakesOneTemporaryInstanceWithOneWarning) {
    LogCapture log;
    GameManager* first = GameManager::Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(), "Temp Instance of GameManager");
    EXPECT_EQ(GameManager::Get(), first);
    EXPECT_EQ(GameManager::Get(), first);
    // Three calls to Get but one warning: the later two return the registered instance without a
    // search.
    EXPECT_EQ(
        log.Count(LogLevel::Warning, "No instance of GameManager, a temporary one is created."), 1);
    EXPECT_EQ(CountObjectsNamed(world, "Temp Instance of GameManager"), 1);
    EXPECT_TRUE(GameManager::IsInitialized());
}

TEST_F(MonoSingletonTest, TemporaryInstanceIsInitiatedTwiceAndLaterGetsDoNotRepeatIt) {
    CountingSingleton* s = CountingSingleton::Get();
    // The second Initiate is harmless only if an override can bear being run twice on a temporary
    // instance.
    EXPECT_EQ(s->initiated, 2);  // its own creation handler, then Get
    CountingSingleton::Get();
    EXPECT_EQ(s->initiated, 2);
}

TEST_F(MonoSingletonTest, FindsAnotherActiveInstanceAfterTheRegisteredOneIsDestroyed) {
    auto* a = GameObject::Create("A")->AddComponent<CountingSingleton>();
    auto* b = GameObject::Create("B")->AddComponent<CountingSingleton>();
    EXPECT_EQ(CountingSingleton::Get(), b);  // the last one created registered itself
    Destroy(b->gameObject());
    // Destroy takes effect with the frame, so one has to pass before the search.
    world.StepFrames(1);
    LogCapture log;
    EXPECT_EQ(CountingSingleton::Get(), a);
    // An empty log shows that the object was found, since making a temporary one would have
    // warned.
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(MonoSingletonTest, OwnCreationHandlerIsRegisteredByTheFirstGet) {
    auto* placed = GameObject::Create("Placed")->AddComponent<OwnAwakeSingleton>();
    // The empty Awake never calls Initiate, so the object is in the world but not registered.
    EXPECT_EQ(placed->initiated, 0);
    EXPECT_EQ(OwnAwakeSingleton::Get(), placed);
    // Once, not twice as for a temporary instance, because only Get initiated it.
    EXPECT_EQ(placed->initiated, 1);
}

TEST_F(MonoSingletonTest, QuitClearsTheStateOfEachTypeSeparately) {
    GameObject::Create("GM")->AddComponent<GameManager>();
    EXPECT_TRUE(GameManager::IsInitialized());
    world.Quit();
    world.StepFrames(1);
    EXPECT_FALSE(GameManager::IsInitialized());
}

TEST_F(MonoSingletonTest, RegisteringOneTypeRegistersNoOther) {
    GameObject::Create("Home")->AddComponent<HomeManager>();
    EXPECT_TRUE(HomeManager::IsInitialized());
    EXPECT_FALSE(FlashManager::IsInitialized());  // used by no other test in this program
}

}  // namespace
}  // namespace tug
