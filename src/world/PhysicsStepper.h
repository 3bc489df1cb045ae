#pragma once
// Module 599. Steps physics in fixed steps under the game's control. Holds no state yet; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::world {

class PhysicsStepper final : public Singleton<PhysicsStepper>, public ModuleBase {
 public:
  static constexpr int kModuleId = 599;

 private:
  friend class Singleton<PhysicsStepper>;
  PhysicsStepper() = default;
};

}  // namespace kestrel::world
