/*
 * Loads the listed screen scenes additively and shows one at a time by turning their root objects
 * on and off. Initializing fills the static map roots through LoadSceneAsync; SwitchTo later looks
 * a name up there and moves lastRootActived to it, so a scene must be loaded before it can be
 * shown. TranslateToScreen makes the same switch behind the white screen, while ReloadScene
 * replaces the map entry with a freshly loaded root.
 */
#include "app/screen_manager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/reflect.h"
#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "popups/framework/popup_manager.h"

namespace tug {

TUG_COMPONENT(ScreenManager, Component)

void ScreenManager::Reflect(TypeBuilder<ScreenManager>& t) {
    t.field("Scenes", &ScreenManager::Scenes);
}

void ScreenManager::ResetState() {
    roots.clear();
    lastRootActived.reset();
}

Task ScreenManager::Initializing() {
    Task task;
    // The routine gets a copy of the task; both copies share one state, so the caller sees it
    // finish.
    StartCoroutine(InitializingScenes(task));
    return task;
}

Routine ScreenManager::InitializingScenes(Task task) {
    for (const std::string& name : Scenes) {
        bool failed = false;
        co_await LoadSceneAsync(name, &failed);
        // The first failure ends the whole run: scenes after it in the list are not loaded.
        if (failed) {
            task.Fail();
            co_return;
        }
    }
    task.Complete();
}

Routine ScreenManager::LoadSceneAsync(std::string sceneName, bool* failed) {
    std::shared_ptr<AsyncOperation> load =
        SceneManager::LoadSceneAsync(sceneName, LoadSceneMode::Additive);
    while (!load->isDone()) co_await NextFrame{};
    GameObject* root = nullptr;
    if (Scene* scene = SceneManager::GetSceneByName(sceneName)) root = scene->FindRoot("[Root]");
    if (roots.count(sceneName) != 0) {
        Log::Error("Screen scene " + sceneName + " is listed twice; loading stops here");
        *failed = true;
        co_return;
    }
    // root is none when the scene has no [Root]; the entry is still made, and SwitchTo then logs
    // an error for that name.
    roots.emplace(sceneName, Ref<GameObject>(root));
    std::string upper = sceneName;
    // toupper needs a value in the range of unsigned char, hence the lambda's parameter type.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    Log::Info("Scene <size=12><color=#00FF20>[" + upper +
              "]</color></size> has been loaded successfully!");
}

void ScreenManager::SwitchTo(const std::string& sceneName) {
    // The old root goes off before the lookup, so an unknown name leaves the old screen hidden and
    // lastRootActived none.
    if (lastRootActived) lastRootActived->SetActive(false);
    auto it = roots.find(sceneName);
    lastRootActived = it != roots.end() ? it->second : Ref<GameObject>();
    if (lastRootActived) {
        lastRootActived->SetActive(true);
        Trace::Emit("screen", {{"name", sceneName}});
    } else {
        Log::Error("No screen root is registered under " + sceneName);
    }
}

void ScreenManager::LoadScene(const std::string& sceneName) {
    SwitchTo(sceneName);
}

void ScreenManager::TranslateToScreen(const std::string& sceneName,
                                      std::function<void()> onTranslateComplete) {
    // The lambda runs later, so it keeps its own copy of the name.
    PopupSystem::PopupManager::Get()->WhiteScreenTranslate(
        1.0f, 0.0f, [sceneName, onTranslateComplete = std::move(onTranslateComplete)] {
            if (onTranslateComplete) onTranslateComplete();
            SwitchTo(sceneName);
        });
}

void ScreenManager::ReloadScene(const std::string& sceneName) {
    SceneManager::UnloadSceneAsync(sceneName);
    std::shared_ptr<AsyncOperation> load =
        SceneManager::LoadSceneAsync(sceneName, LoadSceneMode::Additive);
    load->OnCompleted([sceneName](AsyncOperation&) {
        // Unloading is asynchronous, so the old scene may still be listed beside the new one.
        Scene* scene = nullptr;
        // The newest scene of that name is the one just loaded.
        for (int i = SceneManager::sceneCount() - 1; i >= 0 && scene == nullptr; --i) {
            Scene* s = SceneManager::GetSceneAt(i);
            if (s != nullptr && s->name() == sceneName && s->isLoaded()) scene = s;
        }
        GameObject* first = nullptr;
        if (scene != nullptr && scene->rootCount() > 0) first = scene->GetRootGameObjects()[0];
        roots[sceneName] = Ref<GameObject>(first);
        LoadScene(sceneName);
    });
}

}  // namespace tug
