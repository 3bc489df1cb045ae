#pragma once
// The persistent behaviour that the update system's coroutines run on.

#include "core/GameObjectSingleton.h"
#include "engine/Behaviour.h"

namespace kestrel::app {

class CoroutineHost : public engine::Behaviour {
 public:
  /// The live host, created (and kept across scene loads) when missing.
  static engine::Ref<CoroutineHost> GetInstance();
  engine::CoroutinePtr Run(engine::Routine&& routine) { return StartCoroutine(std::move(routine)); }
};

}  // namespace kestrel::app
