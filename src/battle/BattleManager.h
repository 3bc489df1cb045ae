#pragma once
// The battle-scoped holder of battle-wide state that interface and render
// helpers read: a toggle with its change event, the battle camera's transform
// and one int value of an interface component. One instance lives between
// Begin and End of a battle. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Transform.h"

namespace kestrel::battle {

class BattleSession;

class BattleManager {
 public:
  using ToggleHandler = std::function<void(bool)>;

  /// Starts a battle scope: a fresh instance replaces any earlier one.
  static BattleManager& Begin();
  /// Ends it; GetInstance answers null afterwards.
  static void End();
  /// The current instance, or null outside a battle.
  static BattleManager* GetInstance();

  /// Distinct for every Begin, so that a handle of an ended battle is never taken for a later one.
  uint64_t GetScopeId() const { return scopeId_; }

  bool GetToggle() const { return toggle_; }
  /// Raises the toggle event with the new value, only on a change.
  void SetToggle(bool on);
  /// Returns a token for RemoveToggleChanged. Handlers may add or remove handlers while raised.
  int AddToggleChanged(ToggleHandler handler);
  void RemoveToggleChanged(int token);
  int ToggleHandlerCount() const { return static_cast<int>(handlers_.size()); }

  engine::Ref<engine::Transform> GetCameraTransform() const { return camera_; }
  void SetCameraTransform(engine::Ref<engine::Transform> camera) { camera_ = camera; }

  /// The battle's session, linked when the battle loads; null before.
  BattleSession* GetSession() const { return session_; }
  void SetSession(BattleSession* session) { session_ = session; }

  /// The camera mount component, which buff screen effects switch on.
  engine::Ref<engine::Behaviour> GetCameraMount() const { return cameraMount_; }
  void SetCameraMount(engine::Ref<engine::Behaviour> mount) { cameraMount_ = mount; }

  int GetInterfaceValue() const { return interfaceValue_; }
  void SetInterfaceValue(int v) { interfaceValue_ = v; }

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
};

}  // namespace kestrel::battle
