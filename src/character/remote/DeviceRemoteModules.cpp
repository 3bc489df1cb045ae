/*
 * Gives the thrown-item base the times, rates and preview poses of three placed tools, and hides
 * an item once its recall action plays. Concrete classes choose the config; the shared code turns
 * it into time and rate pairs, and the release delay multiplies the throw pair by the class's
 * object share. A missing config yields zeros instead of an error.
 */
#include "character/remote/DeviceRemoteModules.h"

#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "settings/PlacedToolConfigs.h"

namespace kestrel::character {

namespace {
int recallsShown = 0;
}  // namespace

int PlacedToolRemoteModule::RecallsShown() { return recallsShown; }

void PlacedToolRemoteModule::CountRecallShown() { ++recallsShown; }

// With a place time of 2 s, a rate of 0.5 and a share of 0.6 the delay is 2 x 0.5 x 0.6 = 0.6 s.
float PlacedToolRemoteModule::GetReleaseDelay() const { return GetThrowTimes().GetProduct() * GetObjectShare(); }

battle::FloatPair PlacedToolRemoteModule::GetThrowTimes() const {
  const settings::PlacedToolConfig* cfg = GetPlacedConfig();
  return {cfg ? cfg->PlaceTime : 0.0f, GetRate()};
}

battle::FloatPair PlacedToolRemoteModule::GetUseTimes() const {
  const settings::PlacedToolConfig* cfg = GetPlacedConfig();
  return {cfg ? cfg->RecallTime : 0.0f, 1.0f};
}

const settings::PlacedToolConfig* InterceptorRemoteModule::GetPlacedConfig() const {
  return item_.GetInterceptorConfig();
}

float InterceptorRemoteModule::GetObjectShare() const {
  const settings::InterceptorConfig* cfg = item_.GetInterceptorConfig();
  return cfg ? cfg->ObjectMark : 0;
}

// The base goes first, so the hide has the last word on the item's visibility.
void InterceptorRemoteModule::ApplyCurrentAction() {
  PlacedToolRemoteModule::ApplyCurrentAction();
  if (Character* c = GetCharacter(); c && (c->GetActionId() == 23 || c->GetActionId() == 13)) {
    SetItemActive(false);
    CountRecallShown();
  }
}

float FloorToolRemoteModule::GetObjectShare() const {
  const auto* cfg = dynamic_cast<const settings::FloorToolConfig*>(GetPlacedConfig());
  return cfg ? cfg->ObjectFactor : 0;
}

// The base's pose stands when the config or the character is missing. An unturned character at
// (10, 0, 5) with a box centre of (0, 0, 1) gives (10, 0, 6).
void FloorToolRemoteModule::GetReleasePose(engine::Vector3& position, engine::Vector3& scale) const {
  RemoteThrowModule::GetReleasePose(position, scale);
  const auto* cfg = dynamic_cast<const settings::FloorToolConfig*>(GetPlacedConfig());
  const Character* c = GetCharacter();
  if (!cfg || !c) return;
  position = c->GetPosition() + c->GetRotation() * cfg->CheckBox.Centre;
  scale = cfg->CheckBox.Size;
}

const settings::PlacedToolConfig* SupplyPackRemoteModule::GetPlacedConfig() const {
  return item_.GetSupplyPackConfig();
}

const settings::PlacedToolConfig* WireObstacleRemoteModule::GetPlacedConfig() const {
  return item_.GetWireObstacleConfig();
}

void WireObstacleRemoteModule::ApplyCurrentAction() {
  FloorToolRemoteModule::ApplyCurrentAction();
  if (Character* c = GetCharacter(); c && c->GetActionId() == 23) {
    SetItemActive(false);
    CountRecallShown();
  }
}

}  // namespace kestrel::character
