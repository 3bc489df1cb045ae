/*
 * Compares the agent's spread and wanted crosshair with what was last handed out and passes on
 * only the differences. Both records are emptied for a new agent, so its first comparison always
 * differs.
 */
#include "battle/features/AimStateFeed.h"

#include "character/weapons/WeaponController.h"

namespace kestrel::settings {

namespace {
// The spread in degrees of the gun in hand; 0 for any other item and for empty hands.
float HeldSpread(const character::EquipmentController* controller) {
  // Empty hands arrive as null, which the cast passes through as null.
  const auto* gun = dynamic_cast<const character::WeaponController*>(controller);
  if (!gun || !gun->GetWeaponRow()) return 0;
  bool settled = false;
  return gun->GetSpread(settled);
}
}  // namespace

void AimStateFeed::Update(character::LocalCharacterAgent* agent) {
  if (agent != agent_.get()) {
    agent_ = agent;
    last_.reset();
    spread_.reset();
  }
  if (!agent) return;
  character::EquipmentController* controller = agent->GetCurrentController();
  const float spread = HeldSpread(controller);
  // An empty optional differs from every float, so a new agent is given even a spread of 0.
  if (spread_ != spread) {
    agent->SetSpreadAngle(spread);
    spread_ = spread;
  }
  // Empty hands show no crosshair.
  const int want = !controller ? kClosed : agent->IsAiming() ? kRaisedKind : kHipKind;
  if (last_ == want) return;
  battle::PanelState state;
  if (want == kClosed)
    state.close = true;
  else
    state.kind = want;
  agent->GetAimComponent().Publish(state);
  last_ = want;
}

void AimStateFeed::End() {
  // The Ref may have gone null since the last update, and then there is nothing to close.
  if (character::LocalCharacterAgent* agent = agent_.get()) agent->GetAimComponent().Close();
  agent_ = nullptr;
  last_.reset();
  spread_.reset();
}

}  // namespace kestrel::settings
