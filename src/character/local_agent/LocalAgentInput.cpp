// The local agent's reading of the input record: the lean buttons as mode
// requests, the automatic move lock, the mode flag and the quiet-walk latch,
// the lean and loadout keys, the lean applied, and the reports flushed at the
// end of the frame.

#include <utility>

#include "battle/RequestSender.h"
#include "battle/session/InputState.h"
#include "character/core/ActionState.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalAgentShared.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementReports.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

namespace {
using local_agent_detail::HeldStateOf;
using local_agent_detail::Values;
std::function<bool()>& LeanToggleSource() {
  static std::function<bool()> source;
  return source;
}
}  // namespace

void LocalCharacterAgent::SetLeanToggleModeSource(std::function<bool()> source) {
  LeanToggleSource() = std::move(source);
}

bool LocalCharacterAgent::IsLeanToggleMode() { return LeanToggleSource() && LeanToggleSource()(); }

bool LocalCharacterAgent::HeldAllowsLean() const {
  const ActionState* s = HeldStateOf(held_);
  return !s || s->GetRule3();
}

bool LocalCharacterAgent::HeldAllowsCrouch() const {
  if (IsHeldItemBusy()) return false;
  const ActionState* s = HeldStateOf(held_);
  return !s || s->GetRule9();
}

bool LocalCharacterAgent::HeldAllowsSlotSwitch() const {
  if (IsHeldItemBusy()) return false;
  const ActionState* s = HeldStateOf(held_);
  return !s || s->GetRule17();
}

void LocalCharacterAgent::ReadMoveInput() {
  ReadLeanAsModeRequests();
  ReadMoveLock();
}

void LocalCharacterAgent::ReadLeanAsModeRequests() {
  if (!IsLeanToggleMode() || !HeldAllowsLean()) return;
  battle::InputState& in = battle::InputState::GetInstance();
  if (in.LeanLeft || in.LeanRight)
    in.ModeOnRequest = true;
  else if (in.LeanNone)
    in.ModeOffRequest = true;
}

void LocalCharacterAgent::ReadMoveLock() {
  battle::InputState& in = battle::InputState::GetInstance();
  const Character* c = GetCharacterRef();
  if (c && c->GetBodyOverride()) {
    in.AutoMoveLock = 0;
    return;
  }
  if (in.AutoMoveLock == 2 && !(GetMotionState() == 2 && modeToggle_)) in.AutoMoveLock = 1;
  if (in.AutoMoveLock == 2) {
    in.Move = {0, 1};
    in.MoveMode = 4;
  } else if (in.AutoMoveLock == 1) {
    in.Move = {0, 1};
    in.MoveMode = EvaluateCanSprint() ? 3 : 2;
  }
}

void LocalCharacterAgent::ClearModeToggleOnRequest() {
  if (battle::InputState::GetInstance().ModeOffRequest) modeToggle_ = false;
}

void LocalCharacterAgent::SetModeToggle(bool on) {
  modeToggle_ = on;
  if (on) quietWalkLatch_ = false;
}

void LocalCharacterAgent::SetLastMoveMode(int32_t mode) {
  if (mode == 4 && lastMoveMode_ != 4) quietWalkLatch_ = true;
  if (mode != 4 && lastMoveMode_ == 4) quietWalkLatch_ = false;
  lastMoveMode_ = mode;
}

bool LocalCharacterAgent::WantsAim() const {
  if (inputPhase_ == 2) return true;
  if (modeToggle_) return inputPhase_ != 3 && !quietWalkLatch_;
  return false;
}

void LocalCharacterAgent::ReadLeanKeys() {
  const battle::InputState& in = battle::InputState::GetInstance();
  if (in.LeanLeft)
    leanState_ = 2;
  else if (in.LeanRight)
    leanState_ = 3;
  else if (in.LeanNone)
    leanState_ = 1;
}

void LocalCharacterAgent::ReadSlotKeys() {
  const battle::InputState& in = battle::InputState::GetInstance();
  Character* c = GetCharacterRef();
  if (!c) return;
  const auto select = [&](int32_t bodyMode, Equipment* item) {
    if (allowSlotToggle_ && c->GetBodyMode() == bodyMode) return;
    if (item && HeldAllowsSlotSwitch()) SwitchTo(item, 1);
  };
  if (in.PrimarySlotRequest)
    select(1, c->GetLoadoutEquipment1());
  else if (in.AlternateSlotRequest)
    select(2, c->GetLoadoutEquipment2());
}

void LocalCharacterAgent::ApplyLeanState() {
  int32_t desired = 1;
  if (leanState_ != 1) {
    if (HeldAllowsLean())
      desired = leanState_;
    else
      leanState_ = 1;
  }
  const Character* c = GetCharacterRef();
  if (c && desired != c->GetRequestedLeanSide()) ApplyLean(desired);
}

void LocalCharacterAgent::ApplyLean(int32_t lean) {
  Character* c = GetCharacterRef();
  if (!c) return;
  c->SetRequestedLeanSide(lean);
  if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
    sender->SendMessage27(static_cast<uint8_t>(c->GetRequestedLeanSide()));
}

void LocalCharacterAgent::FlushPendingReport() {
  reports_->SendPending(*this);
  SendPoseReport();
}

int32_t LocalCharacterAgent::MotionReportKind(int32_t m) {
  switch (m) {
    case 1: case 3: case 4: case 5:
      return m;
    case 18: return 7;
    case 19: return 8;
    case 27: return 9;
    case 28: return 10;
    case 20: case 21: case 29: case 30:
      return 7;
    default:
      return 1;
  }
}

}  // namespace kestrel::character
