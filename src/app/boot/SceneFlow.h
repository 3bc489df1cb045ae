#pragma once
// Module 306. The scene flow state machine. Holds no state yet; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::app {

class SceneFlow final : public Singleton<SceneFlow>, public ModuleBase {
 public:
  static constexpr int kModuleId = 306;

 private:
  friend class Singleton<SceneFlow>;
  SceneFlow() = default;
};

}  // namespace kestrel::app
