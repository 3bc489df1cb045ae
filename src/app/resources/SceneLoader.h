#pragma once
// Module 106. Loads scenes by index or name. Holds no state yet; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::app {

class SceneLoader final : public Singleton<SceneLoader>, public ModuleBase {
 public:
  static constexpr int kModuleId = 106;

  engine::EnumeratorPtr Init() override;

 private:
  friend class Singleton<SceneLoader>;
  SceneLoader() = default;
};

}  // namespace kestrel::app
