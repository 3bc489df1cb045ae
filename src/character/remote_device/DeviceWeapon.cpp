/*
 * Each controlled frame runs in a fixed order: rebuild the target list, handle the fire request,
 * then bring the status mode in line with the magazine and the control lock. That mode feeds back
 * into the next frame, because the search runs in ready mode alone. A shot leaves deadlines and
 * rates behind (fire window, kick end, kick speed), and Tick turns them into spread and aim
 * recoil, so both go on after the player stops looking through the device. Panel entries are
 * compared with the last published ones to avoid repeats.
 */
#include "character/remote_device/DeviceWeapon.h"

#include <algorithm>
#include <string>
#include <utility>

#include "battle/BattleManager.h"
#include "battle/RequestSender.h"
#include "battle/session/InputState.h"
#include "character/core/Character.h"
#include "character/remote_device/ControlLock.h"
#include "character/remote_device/DeviceMagazine.h"
#include "character/remote_device/LocalDeviceController.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "settings/ToolAssets.h"

namespace kestrel::character {

namespace {

// A share per second, not an amount: a frame of 0.05 s takes away 0.3 of the remaining spread, so
// 2.0 becomes 1.4.
constexpr float kSpreadRecovery = 6.0f;
constexpr std::array<float, 4> kRed{1, 0, 0, 1};

// One pointer for the whole process, stored without ownership. Whoever sets a model has to set
// null before destroying it.
DevicePanelModel*& PanelModel() {
  static DevicePanelModel* model = nullptr;
  return model;
}

}  // namespace

DevicePanelModel* DevicePanel::GetModel() { return PanelModel(); }
void DevicePanel::SetModel(DevicePanelModel* model) { PanelModel() = model; }

DeviceWeapon::Tally& DeviceWeapon::GetTally() {
  static Tally tally;
  return tally;
}

DeviceWeapon::DeviceWeapon(LocalDeviceController& owner, DeviceMagazine& magazine)
    : owner_(&owner), magazine_(&magazine) {}

float DeviceWeapon::GetRange() const {
  const config::WeaponRow* row = magazine_->GetWeaponRow();
  // Without a weapon row the range is 0, which leaves out every bone that is not exactly at the
  // shot origin.
  return row ? row->GetColumn11() : 0.0f;
}

engine::Vector3 DeviceWeapon::GetShotOrigin() const { return owner_->GetItem().GetShotOrigin(); }
engine::Vector3 DeviceWeapon::GetMuzzlePosition() const { return owner_->GetItem().GetMuzzlePosition(); }

bool DeviceWeapon::IsInRange(const TargetBone& bone) const {
  // A character without this bone (a model still loading) is not a target.
  const engine::Ref<engine::Transform> t = bone.GetTransform();
  if (!t) return false;
  // Squares are compared to save the root: a range of 30 accepts squared distances up to 900, the
  // limit included.
  const float range = GetRange();
  return (t->position() - GetShotOrigin()).sqrMagnitude() <= range * range;
}

void DeviceWeapon::Publish(const DevicePanelState& state) {
  if (DevicePanelModel* model = owner_->GetPanelModel()) model->Set(state);
}

void DeviceWeapon::Update() {
  if (owner_->IsFixedMode() || owner_->GetItem().IsDestroyed()) {
    targets_.clear();
    return;
  }
  UpdateTargets();
  Tally& tally = GetTally();
  ++tally.frames;
  tally.mostTargets = std::max(tally.mostTargets, static_cast<int>(targets_.size()));
  // The search has already run, so a press hits what is on screen in this frame. The status is
  // refreshed after the shot so that it reads the magazine as the shot left it.
  if (battle::InputState::GetInstance().Requests[1] && !ControlLock::IsLocked(owner_->GetItem())) Fire();
  RefreshStatus();
}

void DeviceWeapon::Tick() {
  UpdateSpread();
  UpdateRecoil();
}

void DeviceWeapon::OnEnterControl() {
  if (!owner_->IsFixedMode()) {
    DevicePanelState icon;
    icon.weaponIconId = magazine_->GetIconId();
    Publish(icon);
  }
  DevicePanelState fire;
  // The callback holds a bare pointer to this weapon, so the panel must not call it once the
  // weapon is gone.
  fire.fireCallback = [this] { Fire(); };
  Publish(fire);
  if (owner_->IsFixedMode()) {
    SetStatusMode(kOff);
  } else {
    RefreshStatus();
  }
}

void DeviceWeapon::OnModeChanged() {
  if (owner_->IsControlling()) SetStatusMode(kOff);
}

void DeviceWeapon::ClearTargets() {
  // No real count equals -1, so the next search publishes its text even when it finds nothing.
  lastTargetCount_ = -1;
  targets_.clear();
}

void DeviceWeapon::SetStatusMode(int mode) {
  if (mode == statusMode_) return;
  int text = 0;
  switch (mode) {
    // Ready has no text of its own. Entering another mode reset the target count, so the next
    // search publishes the text for ready.
    case kReady:
      statusMode_ = mode;
      return;
    case kCooling:
      text = kCoolingText;
      break;
    case kEmpty:
      text = kEmptyText;
      break;
    case kOff:
      text = kNoText;
      break;
    default:
      Log::Error("DeviceWeapon: no status mode " + std::to_string(mode) + "; the status stays " +
                 std::to_string(statusMode_));
      return;
  }
  statusMode_ = mode;
  ClearTargets();
  SetStatusPlain(text);
}

void DeviceWeapon::SetStatus(int text, std::optional<std::array<float, 4>> colour, bool hasTarget,
                             std::vector<std::string> args) {
  DevicePanelState state;
  state.statusTextId = text;
  state.statusColour = colour;
  state.statusArgs = std::move(args);
  // The flag goes out when it differs from the last one sent. The starting value -1 matches
  // neither 0 nor 1, so the first status carries it in any case.
  if (static_cast<int>(hasTarget) != lastHasTarget_) state.hasTarget = hasTarget;
  lastHasTarget_ = hasTarget ? 1 : 0;
  Publish(state);
}

// The order of the checks is the priority: a magazine that is both empty and cooling down shows
// the cooldown, and a locked device shows off even when empty.
void DeviceWeapon::RefreshStatus() {
  if (magazine_->InCooldown()) {
    SetStatusMode(kCooling);
  } else if (ControlLock::IsLocked(owner_->GetItem())) {
    SetStatusMode(kOff);
  } else if (magazine_->GetLoaded() <= 0) {
    SetStatusMode(kEmpty);
  } else {
    statusMode_ = kReady;
  }
}

void DeviceWeapon::UpdateTargets() {
  // The other modes emptied the list when they were set, and it stays empty until the status is
  // ready again.
  if (statusMode_ != kReady) return;
  const std::array<float, 4>& r = settings::BattleSettings::GetInstance().RemoteDeviceSettings.WeaponSearch;
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  VisibleTargets::CollectVisibleEnemyBones(targets_, manager ? manager->mainCamera : nullptr,
                                           owner_->GetItem().GetTeamId(), nullptr,
                                           [this](const TargetBone& bone) { return IsInRange(bone); },
                                           engine::Rect(r[0], r[1], r[2], r[3]));
  const int count = static_cast<int>(targets_.size());
  // Numbers are compared, not characters: one enemy leaving while another appears keeps the count
  // at 3 and publishes nothing, though the list itself is new.
  if (count == lastTargetCount_) return;
  if (count == 0) {
    SetStatus(kNoTargetText, kRed, false, {});
  } else {
    SetStatus(kTargetsText, std::nullopt, true, {std::to_string(count)});
  }
  lastTargetCount_ = count;
}

void DeviceWeapon::Fire() {
  // A press without targets costs no round: the prompt is shown before the magazine is asked.
  if (targets_.empty()) {
    DevicePanelState prompt;
    prompt.promptKind = kNoTargetPrompt;
    Publish(prompt);
    ++GetTally().noTarget;
    return;
  }
  if (!magazine_->CanFire()) return;
  magazine_->Consume();
  ++GetTally().shots;
  const config::WeaponRow* row = magazine_->GetWeaponRow();
  const float now = engine::Time::time();
  if (row) {
    fireWindowEnd_ = now + row->GetFireWindow();
    const float kick = row->GetRecoilKickTime();
    // The kick time is a divisor below, so zero must not get through.
    if (kick > 0) {
      if (row->GetRecoilXMin().empty() || row->GetRecoilXMax().empty() || row->GetRecoilYMin().empty() ||
          row->GetRecoilYMax().empty()) {
        Log::Error("DeviceWeapon: weapon " + std::to_string(row->GetId()) +
                   " has a kick time but no kick values; the shot does not kick");
      } else {
        recoilUntil_ = now + kick;
        const float kickX = engine::Random::Range(row->GetRecoilXMin()[0], row->GetRecoilXMax()[0]);
        const float kickY = engine::Random::Range(row->GetRecoilYMin()[0], row->GetRecoilYMax()[0]);
        // The kick is spread over its duration: 3 units over 0.1 s give a rate of 30 per second,
        // which UpdateRecoil adds frame by frame.
        recoilRateX_ = kickX / kick;
        recoilRateY_ = kickY / kick;
      }
    }
  }
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  std::vector<std::pair<uint8_t, engine::Vector3>> reached;
  reached.reserve(targets_.size());
  const engine::Vector3 muzzle = GetMuzzlePosition();
  for (const TargetBone& bone : targets_) {
    const engine::Vector3 p = bone.GetPosition();
    if (manager) manager->DrawTracer(manager, muzzle, p);
    reached.emplace_back(static_cast<uint8_t>(bone.owner->GetCharacterId()), p);
  }
  if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
    sender->SendMessage136(GetShotOrigin(), reached);
}

void DeviceWeapon::UpdateSpread() {
  const config::WeaponRow* row = magazine_->GetWeaponRow();
  const float dt = engine::Time::deltaTime();
  if (engine::Time::time() > fireWindowEnd_) {
    // The clamp keeps a long frame from overshooting: at 0.2 s the factor would be 1.2, and capped
    // at 1 it lands exactly on 0.
    spread_ += (0 - spread_) * std::clamp(dt * kSpreadRecovery, 0.0f, 1.0f);
  } else if (row) {
    spread_ = std::clamp(spread_ + dt * row->GetColumn67(), 0.0f, row->GetMaxShotSpread());
  }
}

void DeviceWeapon::UpdateRecoil() {
  const config::WeaponRow* row = magazine_->GetWeaponRow();
  const float recovery = row ? row->GetRecoilRecoveryTime() : 0.0f;
  if (recovery <= 0) return;
  IRemoteDevice& item = owner_->GetItem();
  const float now = engine::Time::time();
  if (now <= recoilUntil_) {
    const float dt = engine::Time::deltaTime();
    const engine::Vector2 current = item.GetRecoil();
    float basePitch = item.GetBaseAimRotation().eulerAngles().x;
    // Euler angles come as 0 to 360, so 350 becomes -10, which is 10 degrees up.
    if (basePitch > 180) basePitch -= 360;
    const settings::ScoutDroneSettings* tool = item.GetToolSettings();
    const float up = tool ? tool->PitchUpLimit : 0.0f;
    recoilX_ = current.x + dt * recoilRateX_;
    // The kick may use just the room left below the upward limit: with a limit of 60 and a base
    // pitch of -10 it stops at 50.
    recoilY_ = std::clamp(current.y + dt * recoilRateY_, 0.0f, std::max(0.0f, up + basePitch));
    item.SetRecoil({recoilX_, recoilY_});
    return;
  }
  // The stored kick stays as it was at its end and is scaled by the elapsed time, so the recovery
  // does not compound from frame to frame.
  item.SetRecoil(engine::Vector2(recoilX_, recoilY_) * config::RecoveryRemaining(*row, now - recoilUntil_));
}

bool DeviceWeapon::TryAbsorbRecoil(float amount) {
  if (!settings::BattleSettings::GetInstance().RemoteDeviceSettings.RecoilAbsorb) return false;
  // The kick absorbs a look step whole or not at all: with 3 left, a step of 1 leaves 2, while a
  // step of 4 is refused and turns the view instead.
  if (engine::Time::time() >= recoilUntil_ || amount >= recoilY_) return false;
  recoilY_ -= amount;
  IRemoteDevice& item = owner_->GetItem();
  const engine::Vector2 r = item.GetRecoil();
  // The item's recoil is lowered along with the stored value, since the running kick continues
  // from the item and the recovery from the stored one.
  item.SetRecoil({r.x, r.y - amount});
  return true;
}

}  // namespace kestrel::character
