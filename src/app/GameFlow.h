#pragma once
// Module 400: the lobby-side game flow. Holds no state yet; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::app {

class GameFlow final : public Singleton<GameFlow>, public ModuleBase {
 public:
  static constexpr int kModuleId = 400;

  engine::EnumeratorPtr Init() override;

 private:
  friend class Singleton<GameFlow>;
  GameFlow() = default;
};

}  // namespace kestrel::app
