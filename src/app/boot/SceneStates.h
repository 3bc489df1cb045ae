#pragma once
// The state objects of the scene flow, one per top-level scene kind. Each is
// created by SceneFlow on a switch, entered with the id being entered, updated
// every frame while current and exited just before it is replaced. The states
// write SceneFlow's current id themselves (the transition writes its own id 1,
// not its target). Main thread only.

#include <functional>
#include <string>

#include "engine/GameObject.h"

namespace kestrel::app {

using SceneCallback = std::function<void()>;

class ISceneState {
 public:
  virtual ~ISceneState() = default;
  virtual void Enter(int stateId) = 0;
  virtual void Exit() = 0;
  virtual void Update() = 0;
};

/// State 0: the start-state scene.
class StartState final : public ISceneState {
 public:
  static const char* SceneName() { return "StartScene"; }
  void Enter(int stateId) override;
  void Exit() override {}
  void Update() override {}
};

/// State 3: requests the lobby scene, then invokes the callback at once
/// (before the scene has finished loading).
class LobbyState final : public ISceneState {
 public:
  explicit LobbyState(SceneCallback callback) : callback_(std::move(callback)) {}
  static const char* SceneName() { return "LobbyScene"; }
  void Enter(int stateId) override;
  void Exit() override {}
  void Update() override {}

 private:
  SceneCallback callback_;
};

/// State 2: marks the restart, destroys the launcher's object at once (which
/// releases every module), reloads the main scene synchronously and invokes
/// the callback. The fresh launcher of that scene starts everything again.
class RestartState final : public ISceneState {
 public:
  explicit RestartState(SceneCallback callback) : callback_(std::move(callback)) {}
  static const char* SceneName() { return LobbyState::SceneName(); }
  static constexpr int kMainSceneIndex = 1;
  void Enter(int stateId) override;
  void Exit() override {}
  void Update() override {}

 private:
  SceneCallback callback_;
};

/// State 5: the battle scene under the battle quality settings, restored on exit.
class BattleState final : public ISceneState {
 public:
  static const char* SceneName() { return "BattleScene"; }
  void Enter(int stateId) override;
  void Exit() override;
  void Update() override {}
};

/// State 1: shows the cover, loads the transition scene, waits 2.0 s of game
/// time and then switches to its target with the callback it carries. The
/// cover goes 0.01 s after the transition is left.
class TransitionState final : public ISceneState {
 public:
  static constexpr int kStateId = 1;
  static constexpr double kWaitSeconds = 2.0;
  static constexpr float kCoverHideDelay = 0.01f;

  explicit TransitionState(SceneCallback callback) : callback_(std::move(callback)) {}
  static const char* SceneName() { return "TransitionScene"; }
  void Enter(int target) override;
  void Exit() override;
  void Update() override;

  int phase() const { return phase_; }
  int targetState() const { return targetState_; }
  double deadline() const { return deadline_; }

  /// Frees what the scenes no longer use; does not wait for the engine.
  static void ReleaseUnusedAssets();
  /// How often ReleaseUnusedAssets ran in this process (diagnostics).
  static int ReleaseCount();

 private:
  double deadline_ = 0;
  SceneCallback callback_;
  int phase_ = 0;
  int targetState_ = 0;
};

/// State 6: only records its id.
class IdleSceneState final : public ISceneState {
 public:
  void Enter(int stateId) override;
  void Exit() override {}
  void Update() override {}
  /// The state has no text of its own.
  std::string GetText() const { return {}; }
};

/// State 7: shows a persistent overlay, loads the hop scene and after 1.0 s
/// of real time (never earlier, however fast the scene loads) restarts (2);
/// the overlay goes on exit.
class LoadingHopState final : public ISceneState {
 public:
  static constexpr double kWaitSeconds = 1.0;
  static const char* SceneName() { return "ReloadScene"; }
  static constexpr const char* kOverlayPrefab = "prefabs/LoadingHopOverlay";
  void Enter(int stateId) override;
  void Exit() override;
  void Update() override;

  const engine::Ref<engine::GameObject>& GetOverlay() const { return overlay_; }
  double GetLeaveTime() const { return deadline_; }

 private:
  engine::Ref<engine::GameObject> overlay_;
  double deadline_ = 0;
  bool done_ = false;
};

}  // namespace kestrel::app
