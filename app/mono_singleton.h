#pragma once
// MonoSingleton<T>: base of the scene singletons. `Get` returns the one instance: the registered
// one, else an active one found in the loaded scenes, else a temporary one made on the spot.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"

namespace tug {

template <class T>
class MonoSingleton : public Component {
  public:
    /// The instance; never none in a correctly built scene set.
    static T* Get();
    /// True once Initiate has run for this T; false again after the application quits.
    static bool IsInitialized() { return isInitialized_; }

  protected:
    /// Set-up that may run more than once on the same instance; overrides call the base first.
    virtual void Initiate() { isInitialized_ = true; }

    /// Creation-time handler: registers this instance and initiates it. A class that defines its
    /// own Awake does not run this one, so it is registered by the first Get.
    void Awake() override {
        m_Instance = static_cast<T*>(this);
        static_cast<MonoSingleton*>(this)->Initiate();
    }

    void OnApplicationQuit() override { ForgetInstance(); }

    static void ForgetInstance() {
        isInitialized_ = false;
        m_Instance.reset();
    }

  private:
    static inline Ref<T> m_Instance;
    static inline bool isInitialized_ = false;
};

template <class T>
T* MonoSingleton<T>::Get() {
    if (m_Instance) return m_Instance.get();
    m_Instance = FindObjectOfType<T>();
    if (!m_Instance) {
        const std::string& typeName = TypeRegistry::Ensure<T>().name();
        Log::Warning("No instance of " + typeName + ", a temporary one is created.");
        GameObject* holder = GameObject::Create("Temp Instance of " + typeName);
        m_Instance = holder->AddComponent<T>();
        if (!m_Instance) {
            Log::Error("Problem during the creation of " + typeName);
            return nullptr;
        }
    }
    static_cast<MonoSingleton*>(m_Instance.get())->Initiate();
    return m_Instance.get();
}

}  // namespace tug
