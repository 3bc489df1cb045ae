#pragma once
// Module 105. Loads assets by path from bundles or built-in resources. Holds no state yet; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::app {

class ResourceManager final : public Singleton<ResourceManager>, public ModuleBase {
 public:
  static constexpr int kModuleId = 105;

  engine::EnumeratorPtr Init() override;

 private:
  friend class Singleton<ResourceManager>;
  ResourceManager() = default;
};

}  // namespace kestrel::app
