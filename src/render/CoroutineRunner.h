#pragma once
// The persistent behaviour on which plain objects (holders, helpers) run their
// coroutines. Reached through ComponentSingleton; kept across scene loads.

#include "core/GameObjectSingleton.h"
#include "engine/Behaviour.h"

namespace kestrel::render {

class CoroutineRunner final : public engine::Behaviour {
 public:
  /// The live runner, created (and kept across scene loads) when missing.
  static engine::Ref<CoroutineRunner> GetInstance() {
    bool existed = ComponentSingleton<CoroutineRunner>::Exists();
    engine::Ref<CoroutineRunner> runner = ComponentSingleton<CoroutineRunner>::GetInstance();
    if (!existed && runner) engine::Object::DontDestroyOnLoad(runner->gameObject());
    return runner;
  }
};

}  // namespace kestrel::render
