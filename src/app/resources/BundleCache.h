#pragma once
// Module 104. Loaded asset bundles, shared by the resource manager. Holds no state yet; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::app {

class BundleCache final : public Singleton<BundleCache>, public ModuleBase {
 public:
  static constexpr int kModuleId = 104;

  engine::EnumeratorPtr Init() override;

 private:
  friend class Singleton<BundleCache>;
  BundleCache() = default;
};

}  // namespace kestrel::app
