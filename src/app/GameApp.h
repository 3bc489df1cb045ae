#pragma once
// Module 401: the game application hub. StartBootstrap runs once every module
// is initialised and hands over to the application context.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::app {

class GameApp final : public Singleton<GameApp>, public ModuleBase {
 public:
  static constexpr int kModuleId = 401;

  engine::EnumeratorPtr Init() override;
  void Release() override;
  /// Per frame: the web pictures' step, then the deferred lobby messages.
  void Update() override;

  /// Called by the start-up once every module is initialised.
  void StartBootstrap();
  bool Bootstrapped() const { return bootstrapped_; }

 private:
  friend class Singleton<GameApp>;
  GameApp() = default;

  bool bootstrapped_ = false;
};

}  // namespace kestrel::app
