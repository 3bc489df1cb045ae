/*
 * Holds the local player's input in one shared object, and beside it a list of scene objects that
 * are switched off until the list is cleared. UpdateLookHistory must run before ResetFrame, which
 * zeroes the swipe and sets the touch phase to -1. Movement goes through GetMoveVector, which lets
 * the active session replace the stick direction.
 */
#include "battle/session/InputState.h"

#include <algorithm>

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "settings/BattleSettings.h"

namespace kestrel::battle {

InputState& InputState::GetInstance() {
  static InputState instance;
  return instance;
}

void LookDeltaHistory::Update(int mode, int length, engine::Vector2 swipe, int touchPhase) {
  // Returns before any trimming, so entries already kept stay as they are.
  if (mode < 1 || mode > 3) return;
  if (mode == 3 && (touchPhase == -1 || touchPhase == 3)) {
    Clear();
    return;
  }
  // Trimming happens before the append: with length 2 and three entries held, the oldest is
  // dropped and the new swipe makes three again. The cap of 63 leaves one free slot, so the write
  // below cannot overwrite the oldest entry.
  const size_t keep = static_cast<size_t>(std::clamp(length, 0, static_cast<int>(kCapacity) - 1));
  while (count_ > keep) {
    head_ = (head_ + 1) % kCapacity;
    --count_;
  }
  entries_[(head_ + count_) % kCapacity] = swipe;
  ++count_;
}

void InputState::ResetFrame() {
  Move = engine::Vector2();
  MoveMode = 0;
  Lean = 0;
  NextViewRequested = PreviousViewRequested = LeaveViewRequested = false;
  CameraActionRequested = CameraSecondRequested = false;
  CancelRequested = false;
  PrimaryActionRequested = SecondaryActionRequested = false;
  Requests.fill(false);
  ReloadRequest = AimOnRequest = AimOffRequest = ActionRequest = ReleaseRequest = InteractRequest = false;
  JumpPress = JumpRelease = CrouchRequest = ProneRequest = StandRequest = SpecialRequest = false;
  FlipRequest = WindowEntryRequest = RopeRequest = false;
  LeanLeft = LeanNone = LeanRight = DragStarted = false;
  PrimarySlotRequest = AlternateSlotRequest = false;
  HoldRequest = SkillRequest = CountedActionRequest = ToggleRequest = false;
  ModeOnRequest = ModeOffRequest = false;
  HintActionPressed = HintAction2Pressed = SpareActionPressed = StateUsePressed = ItemSwitchPressed = false;
  ItemActionPressed = SlotActionPressed = DeviceActionPressed = TeamActionBReleased = false;
  RevivePressed = ExtraWeaponPressed = ToxinRemovalPressed = false;
  SightOnPressed = SightOffPressed = SightItemPressed = false;
  OperatePressed = OperateLeavePressed = false;
  TouchDelta = engine::Vector2();
  LookDelta = engine::Vector2();
  LookTouchPhase = -1;
}

void InputState::ResetAll() {
  ResetFrame();
  lookHistory_.Clear();
  AutoMoveLock = 0;
  StateConfirmPressed = false;
  TouchPosition.reset();
  Held.clear();
  HoldFlag = false;
}

engine::Vector2 InputState::GetMoveVector() const {
  if (Move.x == 0 && Move.y == 0) return {};
  const BattleSession* session = ActiveBattle::GetSession();
  const std::optional<engine::Vector2> override = session ? session->GetMoveOverride() : std::nullopt;
  if (!override) return Move;
  // The sign of the dot product decides: stick (0.6, 0.8) with override (0, 1) gives 0.8 and
  // returns (0, 1), not scaled by the stick. A perpendicular override gives 0 and stops movement.
  return override->x * Move.x + override->y * Move.y > 0 ? *override : engine::Vector2();
}

void InputState::UpdateLookHistory() {
  const auto& values = settings::BattleSettings::GetInstance().CharacterCore.Movement;
  lookHistory_.Update(values.LookHistoryMode, values.LookHistoryLength, TouchDelta, LookTouchPhase);
}

namespace {
std::vector<engine::Ref<engine::GameObject>>& Hidden() {
  static std::vector<engine::Ref<engine::GameObject>> hidden;
  return hidden;
}
}  // namespace

void HiddenSceneObjects::Add(const engine::Ref<engine::GameObject>& object) {
  engine::GameObject* o = object.get();
  if (!o) return;
  o->SetActive(false);
  Hidden().push_back(object);
}

void HiddenSceneObjects::Clear() {
  // The list is taken out first, so an Add made while objects are being activated goes into the
  // emptied list and cannot disturb this loop.
  auto hidden = std::move(Hidden());
  Hidden().clear();
  for (auto& object : hidden) {
    if (engine::GameObject* o = object.get()) o->SetActive(true);
  }
}

// Counts entries, not live objects: one added twice counts twice, and a destroyed one counts until
// Clear.
int HiddenSceneObjects::Count() { return static_cast<int>(Hidden().size()); }

}  // namespace kestrel::battle
