#pragma once
// The battle scene's component that owns the scene-side services of a battle
// and the references the running session sets: the session itself, the
// spectate and first-team lists, the spectator roster, the mesh piece pool.
// Battle-scoped: while it exists GetInstance answers it, and every caller
// tests for null. Begin makes one on a fresh game object where no battle scene
// provides it; each registration starts a new battle scope. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/BattleSingleton.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace kestrel::battle {

class BattleContext;
class BattleSession;
class CameraPose;
class CameraRig;
class SpectatorRoster;
class TeamList;

class BattleManager final : public BattleSingleton<BattleManager> {
 public:
  using ToggleHandler = std::function<void(bool)>;
  static constexpr int kBattleSceneState = 6;

  /// Makes a manager on a new game object (the earlier one is destroyed first).
  static BattleManager& Begin();
  /// Destroys the manager's game object; GetInstance answers null afterwards.
  static void End();
  /// Where OnBattleStart switches the scene flow (state 6); the application installs it.
  static void SetSceneSwitchHook(std::function<void(int)> hook);

  /// The main game's screen-effects switch (on at start); while off the screen effects do nothing.
  static bool EffectsEnabled();
  static void SetEffectsEnabled(bool on);

  /// Distinct for every registration, so that a handle of an ended battle is never taken for a later one.
  uint64_t GetScopeId() const { return scopeId_; }

  bool GetToggle() const { return toggle_; }
  /// Raises the toggle event with the new value, only on a change.
  void SetToggle(bool on);
  /// Returns a token for RemoveToggleChanged. Handlers may add or remove handlers while raised.
  int AddToggleChanged(ToggleHandler handler);
  void RemoveToggleChanged(int token);
  int ToggleHandlerCount() const { return static_cast<int>(handlers_.size()); }

  /// The battle camera's game object (the context's root object once the battle starts).
  engine::Ref<engine::GameObject> GetBattleCamera() const;
  engine::Ref<engine::Transform> GetCameraTransform() const { return camera_; }
  void SetCameraTransform(engine::Ref<engine::Transform> camera) { camera_ = camera; }

  /// The battle's session, linked when the battle loads; null before.
  BattleSession* GetSession() const { return session_; }
  void SetSession(BattleSession* session) { session_ = session; }
  static BattleContext* GetBattleContext();

  const std::shared_ptr<TeamList>& GetSpectateList() const { return spectateList_; }
  void SetSpectateList(std::shared_ptr<TeamList> list) { spectateList_ = std::move(list); }
  const std::shared_ptr<TeamList>& GetTeamOneList() const { return teamOneList_; }
  void SetTeamOneList(std::shared_ptr<TeamList> list) { teamOneList_ = std::move(list); }
  const std::shared_ptr<SpectatorRoster>& GetSpectatorRoster() const { return spectatorRoster_; }
  void SetSpectatorRoster(std::shared_ptr<SpectatorRoster> roster) { spectatorRoster_ = std::move(roster); }
  const std::shared_ptr<void>& GetRoundEndPresenter() const { return roundEndPresenter_; }
  void SetRoundEndPresenter(std::shared_ptr<void> presenter) { roundEndPresenter_ = std::move(presenter); }

  /// The camera mount component, which buff screen effects switch on.
  engine::Ref<engine::Behaviour> GetCameraMount() const { return cameraMount_; }
  void SetCameraMount(engine::Ref<engine::Behaviour> mount) { cameraMount_ = mount; }

  int GetInterfaceValue() const { return interfaceValue_; }
  void SetInterfaceValue(int v) { interfaceValue_ = v; }

  /// The mesh piece prefab and the pieces made ahead for the procedural mesh renderers.
  engine::Ref<engine::GameObject> piecePrefab;
  std::vector<engine::Ref<engine::GameObject>> piecePool;

  /// The battle starts: BattleStarted, the scene flow's battle state.
  void OnBattleStart();
  /// Once per session update and catch-up step.
  void Tick();
  /// The session's camera step: the pose onto the battle cameras, the rig's fade.
  void ApplyCameraPose(CameraPose& pose, CameraRig* rig);

 protected:
  void OnInit() override;
  void OnRelease() override;

 private:
  struct Entry {
    int token;
    std::shared_ptr<ToggleHandler> handler;
  };
  uint64_t scopeId_ = 0;
  bool toggle_ = false;
  int nextToken_ = 1;
  std::vector<Entry> handlers_;
  engine::Ref<engine::Transform> camera_;
  engine::Ref<engine::Behaviour> cameraMount_;
  int interfaceValue_ = 0;
  BattleSession* session_ = nullptr;
  std::shared_ptr<TeamList> spectateList_;
  std::shared_ptr<TeamList> teamOneList_;
  std::shared_ptr<SpectatorRoster> spectatorRoster_;
  std::shared_ptr<void> roundEndPresenter_;
};

}  // namespace kestrel::battle
