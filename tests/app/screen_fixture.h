#pragma once
// A world with the systems the screens use, the popup framework's resource available, and
// screen scenes built in code so each test controls what they hold.
#include <string>

#include "app/screen_manager.h"
#include "engine/anim/animator.h"
#include "engine/core/reflect.h"
#include "engine/input/input_system.h"
#include "engine/testing/world_test.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "popups/dialogs/dialog_types.h"
#include "popups/framework/popup_framework.h"

namespace tug {

class ScreenTest : public WorldTest {
  protected:
    ScreenTest() {
        RegisterUITypes();
        RegisterAnimTypes();
        PopupSystem::RegisterPopupFrameworkTypes();
        RegisterDialogTypes();  // the popup resource lists the dialogs
        world.AddSystem<InputSystem>();
        world.AddSystem<UISystem>();
        world.AddSystem<TweenSystem>();
        ScreenManager::ResetState();
    }
    ~ScreenTest() override { ScreenManager::ResetState(); }

    /// A scene whose "[Root]" (stored active or not) holds one child named `name` + " content".
    void AddScreenScene(const std::string& name, bool rootActive) {
        world.RegisterScene(name, [name, rootActive](Scene&) {
            GameObject* root = GameObject::Create("[Root]");
            GameObject::Create(name + " content", root->transform());
            root->SetActive(rootActive);
        });
    }
    GameObject* Root(const std::string& scene) {
        Ref<GameObject> root;
        ScreenManager::RootDictionary().TryGetValue(scene, root);
        return root.get();
    }
};

}  // namespace tug
