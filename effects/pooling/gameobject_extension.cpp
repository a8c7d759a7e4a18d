/*
 * Clears the direct children of an object, either by destroying them all or by returning the
 * pooled ones to PoolManager; a null object is ignored.
 */
#include "effects/pooling/gameobject_extension.h"

#include <vector>

#include "effects/pooling/pool_element.h"
#include "effects/pooling/pool_manager.h"

namespace tug::GameobjectExtension {

void DestroyAllChild(GameObject* gameObject) {
    if (gameObject == nullptr) return;
    // Iterating the live list works because Destroy takes effect only at the end of the frame.
    for (Transform* child : gameObject->transform()->children()) Destroy(child->gameObject());
}

void DespawnAllChild(GameObject* gameObject) {
    if (gameObject == nullptr) return;
    // Listed first: despawning moves children away and changes the list.
    std::vector<Ref<Transform>> children(gameObject->transform()->children().begin(),
                                         gameObject->transform()->children().end());
    for (const Ref<Transform>& child : children) {
        // Handling an earlier child can run hooks that destroy a later one, whose reference is
        // then empty.
        if (!child) continue;
        if (child->GetComponent<PoolElement>() != nullptr) {
            PoolManager::Get()->DespawnObject(child);
        } else {
            Destroy(child->gameObject());
        }
    }
}

}  // namespace tug::GameobjectExtension
