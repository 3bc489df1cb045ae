#pragma once
// The player's input as battle code reads it: the move vector and mode, the
// lean, the spectating requests and a list of the scene objects the input
// layer hid. Player control fills it; the battle session resets it. Main
// thread only.

#include <array>
#include <optional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class InputState {
 public:
  static InputState& GetInstance();

  /// The per-frame hook of the session's update (nothing to do yet).
  void OnFrame() {}
  /// Clears the one-frame requests (the view requests); the main game calls it after every frame.
  void ResetFrame() {
    NextViewRequested = PreviousViewRequested = LeaveViewRequested = false;
    CameraActionRequested = CameraSecondRequested = false;
  }
  /// Clears the move vector and mode, the lean and the request flags.
  void ResetInput();
  /// ResetInput, the held list and the hold flag.
  void ResetAll();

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
  /// The battle mode's two action requests.
  bool PrimaryActionRequested = false;
  bool SecondaryActionRequested = false;
  /// Held inputs of the player control layer.
  std::vector<int> Held;
  bool HoldFlag = false;
  /// Cleared when the scripts set the session's first override mode.
  bool ModeFlag = false;

  // What the touch controls write each frame; the local agent consumes them.
  bool PrimaryUse = false;
  bool SecondaryUse = false;
  bool TertiaryUse = false;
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
  /// 0 none, 1 run, 2 quiet walk.
  int AutoMoveLock = 0;
  engine::Vector2 TouchDelta;
  std::optional<engine::Vector2> TouchPosition;
  /// Runs after the touch fields are written (counted until the agent's sampler reads them).
  void SampleTouch() { ++touchSamples_; }
  int touchSamples() const { return touchSamples_; }

 private:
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
