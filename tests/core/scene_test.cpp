// Scenes: additive loads and unloads over later frames, single loads, scenes from files.
#include <gtest/gtest.h>

#include "engine/core/content.h"
#include "engine/testing/world_test.h"
#include "tests/core/test_components.h"

namespace tug::testing_core {
namespace {

// Loads and unloads scenes and checks in which frame their objects appear, get their hooks and go
// away. SetUp registers "Extra" as a scene built by code and sets the content root under which
// scene files such as Sample.json are found. The SceneManager calls return an operation that moves
// on as frames run, while world.LoadScene hands back the loaded scene, or null for an unknown
// name. Panel's Recorder writes to the shared journal, so tests clear it to leave out the hooks of
// an earlier step.
class SceneTest : public WorldTest {
  protected:
    void SetUp() override {
        world.SetContentRoot(std::filesystem::path(TUG_SOURCE_DIR) / "tests/core/content");
        world.RegisterScene("Extra", [](Scene&) {
            GameObject* root = GameObject::Create("[Root]");
            GameObject::Create("Panel", root->transform())->AddComponent<Recorder>();
        });
        Journal().clear();
    }
};

TEST_F(SceneTest, AdditiveLoadBuildsOnALaterFrameAndIsDoneTheFrameAfter) {
    int completed = 0;
    // The load passes through three states: queued in this call, built in the next frame with
    // progress at 0.9, and done in the frame after, when the callback fires.
    auto op = SceneManager::LoadSceneAsync("Extra", LoadSceneMode::Additive);
    op->OnCompleted([&](AsyncOperation& o) {
        ++completed;
        EXPECT_TRUE(o.isDone());
    });
    EXPECT_EQ(SceneManager::GetSceneByName("Extra"), nullptr) << "not built in the call";
    EXPECT_FALSE(op->isDone());

    world.Frame();
    Scene* extra = SceneManager::GetSceneByName("Extra");
    ASSERT_NE(extra, nullptr);
    EXPECT_TRUE(extra->isLoaded());
    // Awake and OnEnable fire while the scene is built; Panel gets no Start or Update in that
    // frame.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Panel.Awake", "Panel.OnEnable"}));
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(completed, 0);

    world.Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(SceneManager::sceneCount(), 2) << "the first scene stays";
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Untitled") << "additive keeps the active";
    // The builder names no scene when it creates objects, yet they must land in the scene being
    // loaded.
    EXPECT_EQ(extra->FindRoot("[Root]")->transform()->GetChild(0)->name(), "Panel");

    int late = 0;
    op->OnCompleted([&](AsyncOperation&) { ++late; });
    EXPECT_EQ(late, 1) << "a callback added when done runs at once";
}

TEST_F(SceneTest, UnloadDestroysItsObjectsOnALaterFrame) {
    world.LoadScene("Extra", LoadSceneMode::Additive);
    // A Ref turns false once its object is destroyed, so it can be tested after the unload.
    Ref<GameObject> panel = world.Find("[Root]/Panel");
    ASSERT_TRUE(panel);
    Journal().clear();
    auto op = SceneManager::UnloadSceneAsync("Extra");
    EXPECT_TRUE(panel);
    // The scene still gets a normal Update and LateUpdate in this frame before its objects are
    // destroyed.
    world.Frame();
    EXPECT_FALSE(panel);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetSceneByName("Extra"), nullptr);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Panel.Update", "Panel.LateUpdate",
                                                   "Panel.OnDisable", "Panel.OnDestroy"}));
}

TEST_F(SceneTest, SingleLoadReplacesAllButThePersistentScene) {
    Ref<GameObject> old = GameObject::Create("Old");
    Ref<GameObject> kept = GameObject::Create("Kept");
    // Moves Kept to the persistent scene, which the single load spares and sceneCount leaves out:
    // the count is 1 although Kept is alive.
    DontDestroyOnLoad(kept.get());
    Scene* scene = world.LoadScene("Extra");
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(old);
    EXPECT_TRUE(kept);
    EXPECT_EQ(SceneManager::GetActiveScene(), scene);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetSceneAt(0), scene);
}

TEST_F(SceneTest, LoadSceneFromInsideAFrameWaitsForItsEnd) {
    auto* host = GameObject::Create("Host")->AddComponent<Hook>();
    Ref<Hook> alive = host;
    host->onUpdate = [](Hook& self) {
        // A single load would destroy the very object whose Update is running, so it has to wait
        // until the frame's hooks are over.
        SceneManager::LoadScene("Extra");
        EXPECT_TRUE(Ref<Hook>(&self)) << "the caller is not torn down under its own feet";
        self.onUpdate = nullptr;
    };
    world.Frame();
    EXPECT_FALSE(alive);
    EXPECT_NE(SceneManager::GetSceneByName("Extra"), nullptr);
}

TEST_F(SceneTest, UnknownSceneFailsWithOneError) {
    LogCapture log;
    auto op = SceneManager::LoadSceneAsync("Nowhere", LoadSceneMode::Additive);
    // An unknown name fails inside the call itself, with no frame needed.
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    // Counted before the next line asks for the same name again.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "'Nowhere'"), 1);
    EXPECT_EQ(world.LoadScene("Nowhere", LoadSceneMode::Additive), nullptr);
}

TEST_F(SceneTest, SceneFileIsBuiltWithReferencesAcrossRoots) {
    Scene* scene = world.LoadScene("Sample", LoadSceneMode::Additive);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->rootCount(), 2);
    auto* linker = world.Find("Main/Linked")->GetComponent<Linker>();
    ASSERT_NE(linker, nullptr);
    // The target lies under another root, so the reference can be resolved only once both roots
    // have been created.
    EXPECT_EQ(linker->target.get(), world.Find("Other"));
    EXPECT_EQ(linker->anchor.get(), world.Find("Main")->transform());
    EXPECT_EQ(linker->seenInAwake, "scene/3/Other") << "fields and references set before Awake";
    // The file leaves this object inactive, and world.Find and the reference reach it all the
    // same.
    EXPECT_FALSE(world.Find("Other")->activeSelf());
}

TEST_F(SceneTest, BadSceneFileStopsWithTheFileAndPlace) {
    // A plain try block, because the test looks into the exception; FAIL catches the case where
    // none is thrown.
    try {
        world.LoadScene("Broken", LoadSceneMode::Additive);
        FAIL() << "no ContentError";
    } catch (const ContentError& e) {
        EXPECT_NE(e.file().find("Broken.json"), std::string::npos);
        // The place is a path into the JSON with indices from 0: the count field of the first
        // component on the first root.
        EXPECT_EQ(e.where(), "/roots/0/components/0/count");
        EXPECT_NE(e.problem().find("expected an integer"), std::string::npos);
    }
    EXPECT_EQ(SceneManager::GetSceneByName("Broken"), nullptr) << "nothing half-built stays";

    const auto dir = world.contentRoot() / "scenes";
    EXPECT_THROW(CheckSceneDocument(dir / "Broken.json"), ContentError);
    // Clears what earlier loads wrote, so that an empty journal proves the check itself ran no
    // hooks.
    Journal().clear();
    EXPECT_NO_THROW(CheckSceneDocument(dir / "Sample.json"));
    EXPECT_TRUE(Journal().empty()) << "checking runs no hooks";
    EXPECT_EQ(GameObject::Find("Main"), nullptr) << "and keeps nothing";
}

}  // namespace
}  // namespace tug::testing_core
