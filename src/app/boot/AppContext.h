#pragma once
// Module 701. The application context: settings asset, persistent root objects
// and the boot scripts. Holds no state yet; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::app {

class AppContext final : public Singleton<AppContext>, public ModuleBase {
 public:
  static constexpr int kModuleId = 701;

 private:
  friend class Singleton<AppContext>;
  AppContext() = default;
};

}  // namespace kestrel::app
