#pragma once
// The local player's input as battle code reads it. Producers (the HUD, the
// editor keyboard reading of the local agent, the test controller) write the
// fields; the agent, its controllers and states read them in the same frame;
// the main game clears the one-frame part once per frame after the session's
// update. Nothing queues input. Main thread only.
//
// What each field is to the agent: Move is the stick direction, MoveMode 0
// none, 1 slow walk, 2 run, 3 sprint, 4 quiet walk; AutoMoveLock 0 off, 1
// auto-run forward, 2 auto quiet walk. CrouchRequest, ProneRequest and
// StandRequest are the three stance requests, FlipRequest the stance toggle;
// JumpPress the jump (space down), JumpRelease the climb-target request
// (space up), InteractRequest the edge-climb request. Requests[1], [3] and
// [2] are the first, second and third fire controls (input phases 1, 3, 2),
// Requests[4..11] the other equipment inputs (4 reload, 5 mode on, 6 mode
// off, 7 quick action, 8, 11 action released). TouchDelta is the swipe of the
// look pad, LookDelta a direct look rotation (mouse, test controller).

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Vector.h"

namespace kestrel::battle {

/// The recent look swipes, bounded: modes 1 and 2 keep the last `length` + 1;
/// mode 3 empties it while no touch is in progress. Nothing else is kept.
class LookDeltaHistory {
 public:
  static constexpr size_t kCapacity = 64;
  /// `length` is clamped to the capacity - 1; another mode adds nothing.
  void Update(int mode, int length, engine::Vector2 swipe, int touchPhase);
  void Clear() { count_ = 0; }
  size_t Count() const { return count_; }
  /// 0 the oldest kept entry.
  engine::Vector2 At(size_t index) const { return entries_[(head_ + index) % kCapacity]; }

 private:
  std::array<engine::Vector2, kCapacity> entries_{};
  size_t head_ = 0;
  size_t count_ = 0;
};

class InputState {
 public:
  static InputState& GetInstance();

  /// The per-frame hook the session's update calls first (nothing to do).
  void Update() {}
  /// Clears the one-frame fields; AutoMoveLock, StateConfirmPressed,
  /// TouchPosition, the look history and the held list stay.
  void ResetFrame();
  /// ResetFrame, then the history, the held list, the hold flag, the touch position and the move lock.
  void ResetAll();

  /// The direction movement code must use: (0, 0) for no stick; with the
  /// session's move override, the override while it points along the stick, else (0, 0).
  engine::Vector2 GetMoveVector() const;
  engine::Vector2 GetLookSwipeDelta() const { return TouchDelta; }
  /// Runs the look history on this frame's swipe (the HUD calls it after copying its look values).
  void UpdateLookHistory();
  const LookDeltaHistory& GetLookHistory() const { return lookHistory_; }

  engine::Vector2 Move;
  int MoveMode = 0;
  float Lean = 0;
  bool NextViewRequested = false;
  bool PreviousViewRequested = false;
  bool LeaveViewRequested = false;
  /// A used camera's action and its second request (it leaves its use state).
  bool CameraActionRequested = false;
  bool CameraSecondRequested = false;
  /// The item requests by input code (1 to 11); the item controller of the held item reads them.
  std::array<bool, 12> Requests{};
  /// The three fire controls among them: the first and the second fire control and the held third.
  static constexpr size_t kFireA = 1;
  static constexpr size_t kFireHeld = 2;
  static constexpr size_t kFireB = 3;
  /// The battle mode's two action requests.
  bool PrimaryActionRequested = false;
  bool SecondaryActionRequested = false;
  /// Held inputs of the player control layer.
  std::vector<int> Held;
  bool HoldFlag = false;
  /// Cleared when the scripts set the session's first override mode.
  bool ModeFlag = false;

  // What the touch controls write each frame; the local agent consumes them.
  bool ReloadRequest = false;
  bool AimOnRequest = false;
  bool AimOffRequest = false;
  bool ActionRequest = false;
  bool ReleaseRequest = false;
  bool InteractRequest = false;
  bool JumpPress = false;
  bool JumpRelease = false;
  bool CrouchRequest = false;
  bool ProneRequest = false;
  bool StandRequest = false;
  bool SpecialRequest = false;
  /// The rappel flip button and the window-entry button of the rope states.
  bool FlipRequest = false;
  bool WindowEntryRequest = false;
  /// The rope button the rope item offers.
  bool RopeRequest = false;
  bool LeanLeft = false;
  bool LeanNone = false;
  bool LeanRight = false;
  bool DragStarted = false;
  /// The weapon slot buttons: slot 1 or slot 2 asked for.
  bool PrimarySlotRequest = false;
  bool AlternateSlotRequest = false;
  /// The unit control views' one-shot requests: a hold button held, the
  /// unit's skill started, its counted action and the toggle.
  bool HoldRequest = false;
  bool SkillRequest = false;
  bool CountedActionRequest = false;
  bool ToggleRequest = false;
  /// The cancel button: ends a placement or an operation in progress.
  bool CancelRequested = false;
  /// The agent's mode flag switched on and off (equipment inputs 5 and 6 are Requests[5] and [6]).
  bool ModeOnRequest = false;
  bool ModeOffRequest = false;
  /// One-frame requests of item and action states: a hint confirmed (two
  /// kinds), a state's use, its item switched to, an item action, the slot
  /// item, a device step; the spare one nothing reads. TeamActionBReleased
  /// ends the previous-view request (LeaveViewRequested ends the next-view one).
  bool HintActionPressed = false;
  bool HintAction2Pressed = false;
  bool SpareActionPressed = false;
  bool StateUsePressed = false;
  bool ItemSwitchPressed = false;
  bool ItemActionPressed = false;
  bool SlotActionPressed = false;
  bool DeviceActionPressed = false;
  bool TeamActionBReleased = false;
  /// The operation panel's buttons: revive, the extra weapon, toxin removal, the sniper sight on and off
  /// and the sight item taken out.
  bool RevivePressed = false;
  bool ExtraWeaponPressed = false;
  bool ToxinRemovalPressed = false;
  bool SightOnPressed = false;
  bool SightOffPressed = false;
  bool SightItemPressed = false;
  /// Confirms a timed action state; only its consumer clears it (kept over the frame reset).
  bool StateConfirmPressed = false;
  /// The mounted-gun buttons (one frame).
  bool OperatePressed = false;
  bool OperateLeavePressed = false;
  /// 0 none, 1 run, 2 quiet walk (kept over the frame reset).
  int AutoMoveLock = 0;
  engine::Vector2 TouchDelta;
  /// -1 no look touch, 3 ended, another value a touch in progress.
  int LookTouchPhase = -1;
  /// Direct look rotation of this frame (degrees); when not zero it hides the swipe.
  engine::Vector2 LookDelta;
  std::optional<engine::Vector2> TouchPosition;
  /// The HUD's look step: runs the look history (counted for the HUD's tests).
  void SampleTouch() {
    UpdateLookHistory();
    ++touchSamples_;
  }
  int touchSamples() const { return touchSamples_; }

 private:
  LookDeltaHistory lookHistory_;
  int touchSamples_ = 0;
};

/// The scene objects the input layer hid; they come back when the list is cleared.
class HiddenSceneObjects {
 public:
  /// Deactivates the object and lists it.
  static void Add(const engine::Ref<engine::GameObject>& object);
  /// Activates the listed objects that still exist and empties the list.
  static void Clear();
  static int Count();
};

}  // namespace kestrel::battle
