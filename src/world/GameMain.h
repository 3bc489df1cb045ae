#pragma once
// Module 500. The main game module: the battle session and its helpers. Holds no state yet; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::world {

class GameMain final : public Singleton<GameMain>, public ModuleBase {
 public:
  static constexpr int kModuleId = 500;

 private:
  friend class Singleton<GameMain>;
  GameMain() = default;
};

}  // namespace kestrel::world
