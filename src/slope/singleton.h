#pragma once
// Generic base for behaviours of which the app wants exactly one reachable
// instance per class: `Instance()` finds the authored one in the loaded scenes
// or, when there is none, makes one on a new node that survives scene loads.
// Once the app quits, `Instance()` yields none.
#include <mutex>

#include "platform/core/engine.h"
#include "platform/core/world.h"

template <class T>
class Singleton : public engine::Behaviour {
  public:
    // The instance of T: found, or created; nullptr after the app started to quit.
    static T* Instance() {
        if (applicationIsQuitting.get()) return nullptr;
        if (!instance.get()) {
            engine::World& world = engine::World::Require();
            std::vector<T*> all = world.FindObjectsOfType<T>();
            SetInstance(all.empty() ? nullptr : all.front());
            // Two or more authored: the first found is used, the others left alone.
            if (all.size() >= 2) return instance.get().get();
            if (!instance.get()) {
                std::lock_guard<std::mutex> lock(syncObj);
                engine::Node* node = world.CreateNode(engine::TypeName<T>() + " (singleton)");
                T* created = node->AddComponent<T>();
                SetInstance(created);
                world.DontDestroyOnLoad(node);
            }
        }
        return instance.get().get();
    }

    void OnApplicationQuit() override { applicationIsQuitting = true; }
    // Any T destroyed clears the registered instance, whether it was that one or not.
    void OnDestroy() override { SetInstance(nullptr); }

  private:
    static void SetInstance(T* value) { instance = engine::Ref<T>(value); }

    static inline engine::PerWorld<engine::Ref<T>> instance;
    static inline std::mutex syncObj;
    static inline engine::PerWorld<bool> applicationIsQuitting{false};
};
