#include "battle/session/InputState.h"

namespace kestrel::battle {

InputState& InputState::GetInstance() {
  static InputState instance;
  return instance;
}

void InputState::ResetInput() {
  Move = engine::Vector2();
  MoveMode = 0;
  Lean = 0;
  NextViewRequested = PreviousViewRequested = LeaveViewRequested = false;
  CameraActionRequested = CameraSecondRequested = false;
  PrimaryActionRequested = SecondaryActionRequested = false;
  Requests.fill(false);
  PrimaryUse = SecondaryUse = TertiaryUse = false;
  ReloadRequest = AimOnRequest = AimOffRequest = ActionRequest = ReleaseRequest = InteractRequest = false;
  JumpPress = JumpRelease = CrouchRequest = ProneRequest = StandRequest = SpecialRequest = false;
  FlipRequest = WindowEntryRequest = RopeRequest = false;
  LeanLeft = LeanNone = LeanRight = DragStarted = false;
  PrimarySlotRequest = AlternateSlotRequest = false;
  HoldRequest = SkillRequest = CountedActionRequest = ToggleRequest = false;
  AutoMoveLock = 0;
  TouchDelta = engine::Vector2();
  TouchPosition.reset();
}

void InputState::ResetAll() {
  ResetInput();
  Held.clear();
  HoldFlag = false;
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
  auto hidden = std::move(Hidden());
  Hidden().clear();
  for (auto& object : hidden) {
    if (engine::GameObject* o = object.get()) o->SetActive(true);
  }
}

int HiddenSceneObjects::Count() { return static_cast<int>(Hidden().size()); }

}  // namespace kestrel::battle
