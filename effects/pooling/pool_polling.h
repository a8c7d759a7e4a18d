#pragma once
// PoolPolling<T>: a self-recycling pool of components of type T. Get() hands out an instance;
// at most once a frame, before handing one out, it takes back every instance the subclass says
// is no longer in use (IsActive false): deactivated and queued for reuse.
//
//   class Bullets : public PoolPolling<Bullet> {
//       using PoolPolling::PoolPolling;
//       bool IsActive(Bullet* b) override { return b->flying; }
//   };
#include <cstdint>
#include <deque>
#include <list>

#include "effects/pooling/prefab.h"
#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/time/time.h"

namespace tug {

template <class T>
class PoolPolling {
  public:
    /// Instances are made from `prefab`, which must carry a T on its root.
    explicit PoolPolling(Prefab original) : prefab(std::move(original)) {}
    virtual ~PoolPolling() = default;
    PoolPolling(const PoolPolling&) = delete;
    PoolPolling& operator=(const PoolPolling&) = delete;

    /// An active instance: a recycled one when there is one, else a new one. Null (after one
    /// error line) when the prefab is empty or has no T.
    T* Get();

    /// Instances handed out and not yet taken back.
    int inUseCount() const { return static_cast<int>(inuse.size()); }
    /// Idle instances waiting in the queue.
    int idleCount() const { return static_cast<int>(pool.size()); }

  protected:
    /// Whether an instance handed out is still in use.
    virtual bool IsActive(T* component) = 0;

    Prefab prefab;
    std::deque<Ref<T>> pool;
    std::list<Ref<T>> inuse;
    /// Spare list nodes, reused so handing out allocates nothing once warmed up.
    std::list<Ref<T>> nodePool;
    std::int64_t lastCheckFrame = -1;

  private:
    void CheckInUse();
};

template <class T>
void PoolPolling<T>::CheckInUse() {
    for (auto it = inuse.begin(); it != inuse.end();) {
        T* component = it->get();
        if (component != nullptr && IsActive(component)) {
            ++it;
            continue;
        }
        if (component != nullptr) {
            component->gameObject()->SetActive(false);
            pool.push_back(*it);
        }
        auto next = std::next(it);
        nodePool.splice(nodePool.end(), inuse, it);
        it = next;
    }
}

template <class T>
T* PoolPolling<T>::Get() {
    if (Time::frameCount() != lastCheckFrame) {
        lastCheckFrame = Time::frameCount();
        CheckInUse();
    }
    T* item = nullptr;
    while (item == nullptr && !pool.empty()) {
        item = pool.front().get();
        pool.pop_front();
    }
    if (item == nullptr) {
        GameObject* made = prefab.Instantiate(nullptr);
        item = made != nullptr ? made->GetComponent<T>() : nullptr;
        if (item == nullptr) {
            Log::Error("PoolPolling: the prefab '" + prefab.name() +
                       "' gave no instance with the component asked for");
            if (made != nullptr) Destroy(made);
            return nullptr;
        }
    }
    if (!nodePool.empty()) {
        nodePool.front() = item;
        inuse.splice(inuse.end(), nodePool, nodePool.begin());
    } else {
        inuse.emplace_back(item);
    }
    item->gameObject()->SetActive(true);
    return item;
}

}  // namespace tug
