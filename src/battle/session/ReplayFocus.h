#pragma once
// The focus objects of a kill and its replay: the death camera (a timed zoom
// and hold on the fallen character, then a callback), the replay director
// (follows the killer while the last seconds play again) and the transition
// focus (holds the last camera target while the view moves to a spectated
// player). The camera behaviour of each is the presentation's; these keep
// what the session hands them. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/DelayedCall.h"
#include "battle/session/Focus.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class IBattleAgent;
class IBattleCharacter;

/// A body with an owner, a position and a rotation.
struct MotionBody {
  const void* owner = nullptr;
  const void* second = nullptr;
  engine::Vector3 Position;
  engine::Quaternion Rotation = engine::Quaternion::identity();
};

/// The focus object of the death camera sequence; owns its motion body.
class DeathCamera final : public IFocusTarget, public ICameraTarget {
 public:
  DeathCamera() {
    body.owner = this;
    body.second = this;
  }
  ~DeathCamera() override;
  DeathCamera(const DeathCamera&) = delete;
  DeathCamera& operator=(const DeathCamera&) = delete;

  /// Zooms on the character and holds (the battle settings' first and second
  /// zoom and hold times), then calls `onEnd` (may be empty). A sequence
  /// started while one runs replaces it; the earlier end is never called.
  void StartSequence(IBattleCharacter* character, std::function<void()> onEnd);
  /// Ends the running sequence now (its end callback runs once).
  void Finish();
  bool IsRunning() const { return running_; }
  IBattleCharacter* GetCharacter() const { return character_; }
  /// The length of a sequence from the settings.
  static float SequenceSeconds();

  ICameraTarget* GetCameraTarget() override { return this; }
  void Attach(CameraPose& pose) override { UpdatePose(pose); }
  void UpdatePose(CameraPose& pose) override;

  MotionBody body;

 private:
  IBattleCharacter* character_ = nullptr;
  std::function<void()> onEnd_;
  DelayedCall::Handle pending_;
  bool running_ = false;
};

/// Follows the killer through a replay; as a focus it shows the target agent's
/// camera target when that agent is a focus, else its own.
class ReplayDirector final : public IFocusTarget, public ICameraTarget {
 public:
  /// What a kill hands the director besides its killer.
  struct KillData {
    int64_t value = 0;
    engine::Vector3 position;
    engine::Vector3 first;
    engine::Vector3 second;
    IBattleAgent* agent = nullptr;
  };

  void SetTarget(IBattleAgent* agent) { target_ = agent; }
  IBattleAgent* GetTarget() const { return target_; }
  void SetKillData(const KillData& data) { kill_ = data; }
  const KillData& GetKillData() const { return kill_; }
  /// 1 follows a kill of the local player; the final kill's kinds otherwise.
  void SetMode(int mode) { mode_ = mode; }
  int GetMode() const { return mode_; }
  /// Whether a kill of the followed target during the replay gets its own death camera.
  bool AcceptsKills() const { return target_ != nullptr && mode_ != 0; }
  /// Forgets the target and the kill data (a replay ended).
  void Reset() { *this = ReplayDirector(); }

  ICameraTarget* GetCameraTarget() override;

 private:
  IBattleAgent* target_ = nullptr;
  KillData kill_;
  int mode_ = 0;
};

/// Stands for another view (the camera keeps showing it) and hands it out on request: the focus
/// between two others, while the view moves on.
class ViewProxyFocus final : public IFocusTarget {
 public:
  explicit ViewProxyFocus(ICameraTarget* view) : view_(view) {}
  ICameraTarget* GetCameraTarget() override { return view_; }
  ICameraTarget* GetView() const { return view_; }

 private:
  ICameraTarget* view_;
};

}  // namespace kestrel::battle
