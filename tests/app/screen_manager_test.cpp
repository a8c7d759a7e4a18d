/*
 * Runs the screen manager in a world stepped by hand and reads back which screen roots are known
 * and active. The scenes are registered first, then a manager component gets their names and
 * Initializing loads them while the world is stepped; only then can a test switch screens. The
 * roots and the last shown root are kept in statics, so the fixture calls ResetState before and
 * after each test.
 */
#include <gtest/gtest.h>

#include "app/screen_manager.h"
#include "engine/log/log.h"
#include "tests/app/screen_fixture.h"

namespace tug {
namespace {

using ScreenManagerTest = ScreenTest;

TEST_F(ScreenManagerTest, LoadsScreensOneAfterAnotherAndRegistersTheirRoots) {
    AddScreenScene("Home", true);
    AddScreenScene("Gameplay", false);
    auto* manager = GameObject::Create("Screens")->AddComponent<ScreenManager>();
    manager->Scenes = {"Home", "Gameplay"};
    LogCapture log;
    Task task = manager->Initializing();
    int frames = 0;
    // The cap of 60 frames keeps a load that never finishes from hanging the test; the assertion
    // after the loop then reports it.
    while (!task.IsCompleted() && frames < 60) {
        world.StepFrames(1);
        ++frames;
        // Never two loads at once: Gameplay is not there before Home is registered.
        if (SceneManager::GetSceneByName("Gameplay") != nullptr) {
            EXPECT_TRUE(ScreenManager::RootDictionary().ContainsKey("Home"));
        }
    }
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_FALSE(task.IsFaulted());
    // Comparing the whole list checks the order of the loads and also that nothing else was logged
    // meanwhile.
    std::vector<std::string> lines;
    for (const LogLine& l : log.lines()) lines.push_back(l.text);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Scene <size=12><color=#00FF20>[HOME]</color></size> has been loaded "
                         "successfully!",
                         "Scene <size=12><color=#00FF20>[GAMEPLAY]</color></size> has been loaded "
                         "successfully!"}));
    EXPECT_EQ(ScreenManager::RootDictionary().Count(), 2u);
    // Loading neither shows nor hides a root.
    EXPECT_TRUE(Root("Home")->activeSelf());
    EXPECT_FALSE(Root("Gameplay")->activeSelf());
}

TEST_F(ScreenManagerTest, AScreenListedTwiceStopsTheLoadingAsFailed) {
    AddScreenScene("Home", true);
    AddScreenScene("Gameplay", false);
    auto* manager = GameObject::Create("Screens")->AddComponent<ScreenManager>();
    // The second "Home" faults the task, and because the loads run in list order, "Gameplay"
    // behind it is never reached.
    manager->Scenes = {"Home", "Home", "Gameplay"};
    Task task = manager->Initializing();
    world.Step(1.0);
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_EQ(SceneManager::GetSceneByName("Gameplay"), nullptr);
}

TEST_F(ScreenManagerTest, SwitchesAtFullWhiteHalfASecondAfterTheCall) {
    AddScreenScene("Home", false);
    AddScreenScene("Gameplay", false);
    auto* manager = GameObject::Create("Screens")->AddComponent<ScreenManager>();
    manager->Scenes = {"Home", "Gameplay"};
    manager->Initializing();
    // Root returns null for a scene that is not registered yet, so the dereferences below need
    // both loads to finish within this step.
    world.Step(0.5);

    // The first switch only activates.
    ScreenManager::LoadScene("Home");
    EXPECT_TRUE(Root("Home")->activeSelf());

    // Stays false if the callback never runs, and also if it runs only after Home was hidden, so
    // it proves the order as well as the call.
    bool ranWhileHomeShown = false;
    ScreenManager::TranslateToScreen("Gameplay",
                                     [&] { ranWhileHomeShown = Root("Home")->activeSelf(); });
    world.StepFrames(29);  // 0.483 s: still white-fading in
    EXPECT_TRUE(Root("Home")->activeSelf());
    EXPECT_FALSE(Root("Gameplay")->activeSelf());
    world.StepFrames(1);  // 0.5 s: full white
    EXPECT_TRUE(ranWhileHomeShown);
    EXPECT_FALSE(Root("Home")->activeSelf());
    EXPECT_TRUE(Root("Gameplay")->activeSelf());
    EXPECT_EQ(ScreenManager::lastRootActived.get(), Root("Gameplay"));
}

// Switching to the shown screen runs its enable handlers again.
class EnableCounter : public Component {
  public:
    // Static because the component is created inside the scene's builder, where the test gets no
    // pointer to it.
    static inline int enables = 0;
    void OnEnable() override { ++enables; }
};

TEST_F(ScreenManagerTest, SwitchingToTheShownScreenReEnablesIt) {
    world.RegisterScene("Home", [](Scene&) {
        GameObject* root = GameObject::Create("[Root]");
        root->SetActive(false);
        root->AddComponent<EnableCounter>();
    });
    auto* manager = GameObject::Create("Screens")->AddComponent<ScreenManager>();
    manager->Scenes = {"Home"};
    manager->Initializing();
    world.Step(0.5);
    // Cleared after loading, so only the two switches below count: one enables the inactive root,
    // the other turns the shown root off and on again.
    EnableCounter::enables = 0;
    ScreenManager::LoadScene("Home");
    ScreenManager::LoadScene("Home");
    EXPECT_EQ(EnableCounter::enables, 2);
}

}  // namespace
}  // namespace tug
