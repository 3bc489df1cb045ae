#include "battle/features/AimStateFeed.h"

namespace kestrel::settings {

void AimStateFeed::Update(character::LocalCharacterAgent* agent) {
  if (agent != agent_.get()) {
    agent_ = agent;
    published_.reset();
    closed_ = false;
  }
  if (!agent) return;
  battle::PanelStateSource& source = agent->GetAimComponent();
  if (!agent->GetCurrentController()) {
    // Empty hands show no crosshair; one close is enough until an item is taken up again.
    if (closed_) return;
    battle::PanelState state;
    state.close = true;
    source.Publish(state);
    closed_ = true;
    published_.reset();
    return;
  }
  const int kind = agent->IsAiming() ? kRaisedKind : kHipKind;
  if (published_ == kind) return;
  battle::PanelState state;
  state.kind = kind;
  state.value = agent->GetSpreadAngle();
  source.Publish(state);
  published_ = kind;
  closed_ = false;
}

void AimStateFeed::End() {
  if (character::LocalCharacterAgent* agent = agent_.get()) agent->GetAimComponent().Close();
  agent_ = nullptr;
  published_.reset();
  closed_ = false;
}

}  // namespace kestrel::settings
