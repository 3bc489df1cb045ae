#pragma once
// The cameras of the battle's features that the session drives: the target
// view (a slowed-down look at a character from a free viewpoint) and the
// killer camera of the death replay, and the short wait before the view
// returns to the local character. The layer above makes them with the
// battle and files them here; the session finds none without that layer or
// outside a battle. Main thread only.

#include <functional>

#include "battle/session/Focus.h"
#include "ecs/PackedId.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class IBattleAgent;
class IBattleCharacter;

class ITargetViewFocus : public IFocusTarget {
 public:
  /// Keeps the engine's time scale, given back at the end.
  virtual void SaveTimeScale() = 0;
  /// Moves out from the character and in again in slow motion; `onFinished` runs once at the end
  /// (not when the focus moves elsewhere first).
  virtual void StartOn(IBattleCharacter* character, std::function<void()> onFinished) = 0;
  virtual bool IsRunning() const = 0;
};

class IKillerCameraFocus : public IFocusTarget {
 public:
  /// Kind 1 follows the killer, 2 hands over to a camera shot of its own.
  enum Kind { kFollow = 1, kDelegate = 2 };
  /// Sets the camera up for one kill: the killer's packed id, the place the kill came from (A), the
  /// point looked at without a killer (B), the victim's position (C), the agent looked at (may be
  /// null), the kind, and the focus shown while the camera has no pose of its own.
  virtual void SetupKill(ecs::PackedId killer, engine::Vector3 a, engine::Vector3 b, engine::Vector3 c,
                         IBattleAgent* look, int kind, IFocusTarget* fallback) = 0;
  /// True while the camera has no pose of its own to show.
  virtual bool IsFinished() const = 0;
  /// Forgets the killer and closes the camera's view.
  virtual void End() = 0;
  /// The local agent's focus, shown while the camera has no pose of its own and no fallback.
  virtual void SetOwner(IFocusTarget* owner) = 0;
};

/// Holds the focus for a second, then gives it back to the local character.
class IFocusReturn : public IFocusTarget {
 public:
  /// The second starts now (the session's elapsed time).
  virtual void Start() = 0;
};

class SessionCameras {
 public:
  /// Null when none is filed.
  static ITargetViewFocus* GetTargetView();
  static IKillerCameraFocus* GetKillerCamera();
  static IFocusReturn* GetFocusReturn();
  /// Filed by the layer that makes them; null clears.
  static void SetTargetView(ITargetViewFocus* view);
  static void SetKillerCamera(IKillerCameraFocus* camera);
  /// The session's local agent (null as it is torn down): the killer camera's owner.
  static void SetLocalAgent(IBattleAgent* agent);
  static void SetFocusReturn(IFocusReturn* focus);
};

}  // namespace kestrel::battle
