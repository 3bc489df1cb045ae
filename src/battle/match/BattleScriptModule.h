#pragma once
// Module 801. Small script hooks into the running battle. Holds no state yet; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::battle {

class BattleScriptModule final : public Singleton<BattleScriptModule>, public ModuleBase {
 public:
  static constexpr int kModuleId = 801;

 private:
  friend class Singleton<BattleScriptModule>;
  BattleScriptModule() = default;
};

}  // namespace kestrel::battle
