#pragma once
// ScreenManager: loads every screen scene once, additively, and switches between their roots.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/mono_singleton.h"
#include "app/task.h"
#include "engine/routine/routine.h"
#include "services/collections/read_only_dictionary.h"

namespace tug {

class ScreenManager : public MonoSingleton<ScreenManager> {
  public:
    using RootMap = std::map<std::string, Ref<GameObject>>;

    /// Names of the screen scenes to load at start, in load order.
    std::vector<std::string> Scenes;

    /// The screen root of each loaded screen scene, by scene name.
    static ReadOnlyDictionary<std::string, Ref<GameObject>, RootMap> RootDictionary() {
        return ReadOnlyDictionary<std::string, Ref<GameObject>, RootMap>(roots);
    }
    /// The screen root activated last; none until the first switch.
    static inline Ref<GameObject> lastRootActived;

    /// Loads the scenes of `Scenes` one after another; completes (or fails) when done.
    Task Initializing();
    /// Switches to the root of `sceneName` at once.
    static void LoadScene(const std::string& sceneName);
    /// Switches under the white-screen transition; `onTranslateComplete` runs at full white,
    /// just before the roots change.
    static void TranslateToScreen(const std::string& sceneName,
                                  std::function<void()> onTranslateComplete = {});
    /// Unloads a screen scene, loads it again and shows it.
    static void ReloadScene(const std::string& sceneName);

    /// Forgets every root (a new run in the same process, and tests).
    static void ResetState();

    static void Reflect(TypeBuilder<ScreenManager>& t);

  private:
    Routine InitializingScenes(Task task);
    Routine LoadSceneAsync(std::string sceneName, bool* failed);
    static void SwitchTo(const std::string& sceneName);

    static inline RootMap roots;
};

}  // namespace tug
