/*
 * Runs one firearm for the local character: trigger modes, spread, aim offset, recoil, shots,
 * reload states and the ammunition hint. Per frame, the trigger modes step first, then the offset,
 * spread and recoil models, the action states and the hint. A shot updates the shared fire state
 * held by the weapon item, and later frames and pellet directions read their spread and offsets
 * from there. Hitscan and projectile shots apply their local effects and also send a request
 * carrying a checksum of the row's tuning values. Action states are made on first use and kept for
 * reuse.
 */
#include "character/weapons/WeaponController.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "battle/RequestSender.h"
#include "battle/ShotRay.h"
#include "battle/audio/AudioServices.h"
#include "battle/audio/BattleAudio.h"
#include "battle/commands/CommandCenter.h"
#include "battle/ports/Hints.h"
#include "battle/ports/Sounds.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/InputState.h"
#include "character/core/Character.h"
#include "character/core/ICharacterView.h"
#include "character/core/WeaponItem.h"
#include "character/core/WeaponView.h"
#include "character/input/AimTargetQuery.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/weapons/WeaponStates.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/sound_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/Log.h"
#include "engine/Mathf.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "net/lobby/NetworkManager.h"
#include "platform/SoundEngine.h"
#include "platform/SoundIds.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
constexpr float kTwoPi = 6.2831855f;
// The controller row's columns of the lazily made states.
constexpr int kTimedStateColumn = 18, kChamberStateColumn = 23;
// The sound project's item switch group (the weapon sounds switch on it).
constexpr int kItemSwitchGroup = 1;

// Tests for nonzero, not for positive, so a negative count also passes as having some.
bool HasAny(int32_t c) { return c != 0; }

// Gives null when the network manager's sender is not a battle request sender, so callers test the
// result before sending and otherwise keep only the local effects of the shot.
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

net::NetVector3 ToNet(engine::Vector3 v) { return net::NetVector3{v.x, v.y, v.z}; }

// The spawn record takes precedence; the character's own team id counts only while there is no
// spawn record.
int TeamOf(const Character& c) {
  const battle::CharacterSpawnInfo* spawn = c.GetSpawnInfo();
  return spawn ? spawn->GetTeamId() : c.GetTeamId();
}

template <class T>
T& Checked(T* p, const char* what) {
  if (!p) Log::ErrorFormat("WeaponController: {0} is missing", what);
  return *p;
}
}  // namespace

// The cast leaves weapon_ null for equipment that is not a firearm. Such a controller still
// exists: row queries give null and the per-frame simulation is skipped, but anything going
// through GetWeaponItem or GetFireState throws std::bad_cast.
WeaponController::WeaponController(LocalCharacterAgent& owner, Equipment& item)
    : HeldItemController(owner, item),
      weapon_(dynamic_cast<WeaponItem*>(GetHeldItem())),
      selectorMode_(*this),
      autoMode_(*this),
      semiMode_(*this),
      burst2Mode_(*this, 2),
      burst3Mode_(*this, 3),
      safeMode_(*this) {
  if (!weapon_) Log::ErrorFormat("WeaponController: equipment {0} is not a firearm", item.GetEquipmentId());
  // Entered from the constructor body because by then every trigger mode member has been built.
  selectorMode_.Enter();
}

WeaponController::~WeaponController() = default;

// ---- queries ----

WeaponItem* WeaponController::GetWeaponItem() const {
  if (!weapon_) throw std::bad_cast();
  return weapon_;
}

const config::WeaponRow* WeaponController::GetWeaponRow() const { return weapon_ ? weapon_->GetWeaponRow() : nullptr; }

WeaponFireState& WeaponController::GetFireState() const { return GetWeaponItem()->GetFireState(); }

Character* WeaponController::GetCharacter() const { return owner_ ? owner_->GetCharacterRef() : nullptr; }

float WeaponController::GetAimWeight() const {
  const Character* c = GetCharacter();
  return c ? c->GetWeight() : 0.0f;
}

// Strictly later: at exactly nextShotTime the gun still has to wait.
bool WeaponController::CanFireNow() const { return engine::Time::time() > GetFireState().nextShotTime; }

bool WeaponController::HasRoundReady() const {
  const WeaponItem* w = GetWeaponItem();
  return w->HasColumn22() ? w->GetAmmoFlag() : HasAny(w->GetLoaded());
}

bool WeaponController::CanReload() const {
  const WeaponItem* w = GetWeaponItem();
  const config::WeaponRow* row = w->GetWeaponRow();
  return row && config::CanReload(*row, w->CurrentAmmunition());
}

bool WeaponController::IsTriggerModeBusy() const {
  const TriggerMode* mode = GetCurrentTriggerMode();
  return mode && !mode->IsIdle();
}

// Asks for a reload only when nothing is loaded, spare rounds exist and the trigger mode is idle.
// A column-22 gun with its ammo flag set still has a round to fire, so it waits. An active
// equipment controller also holds the reload back unless request 4 is set.
bool WeaponController::NeedsReload() const {
  if (!battle::InputState::GetInstance().Requests[4] && owner_ && owner_->GetActiveEquipmentController()) return false;
  const WeaponItem* w = GetWeaponItem();
  if (HasAny(w->GetLoaded()) || !HasAny(w->GetSpare())) return false;
  if (w->HasColumn22() && w->GetAmmoFlag()) return false;
  return !IsTriggerModeBusy();
}

// Complements NeedsReload: with the ammo flag clear, 5 loaded rounds lead to chambering, while 0
// loaded and 30 spare lead to a reload. The two cannot both be true, since one needs loaded rounds
// and the other needs none.
bool WeaponController::NeedsChambering() const {
  const WeaponItem* w = GetWeaponItem();
  return w->HasColumn22() && !w->GetAmmoFlag() && HasAny(w->GetLoaded()) && !IsTriggerModeBusy();
}

bool WeaponController::HasAimState() const {
  const config::WeaponRow* row = GetWeaponRow();
  return row && row->GetColumn34() != 0;
}

bool WeaponController::IsAiming() const {
  // The const_cast is there only to reach the state machine's accessor; nothing is changed through
  // it.
  const ActionState* current = const_cast<WeaponController*>(this)->GetStateMachine().GetCurrent();
  if (!current) return false;
  if (current == aimState_) return true;
  // Reads the slot array directly instead of calling GetSlot, so that a query never creates a
  // state. A slot not made yet is null and cannot equal current, which was checked above.
  const ActionState* chamber = slots_[static_cast<size_t>(Slot::kChamber)];
  const ActionState* chamberEnd = slots_[static_cast<size_t>(Slot::kChamberEnd)];
  return (current == chamber || current == chamberEnd) && GetAimWeight() > 0;
}

float WeaponController::GetSpread(bool& settled) const {
  const WeaponFireState& s = GetFireState();
  const config::WeaponRow* row = GetWeaponRow();
  const float base = row ? row->GetBaseSpread() : 0.0f;
  // Compares the total before the motion factor is applied. With a base of 1.0, a total of 1.005
  // is settled and 1.02 is not. The total already includes the aim and item factors, so a low aim
  // factor can bring it under the limit while some shot spread remains.
  settled = !(base < s.totalSpread - 0.01f);
  float factor = 1;
  if (row) {
    const int32_t motion = owner_ ? owner_->GetMotionState() : 0;
    if (motion == 4) factor = row->GetSpreadFactorState4();
    else if (motion == 3) factor = row->GetSpreadFactorState3();
  }
  return factor * s.totalSpread;
}

engine::Vector3 WeaponController::GetShotOrigin() const {
  const Character* c = GetCharacter();
  return c ? c->GetLeanedViewPoint() : engine::Vector3{};
}

float WeaponController::GetRange() const {
  const config::WeaponRow* row = GetWeaponRow();
  return row ? row->GetColumn11() : 0.0f;
}

int WeaponController::GetTeamId() const {
  const Character* c = GetCharacter();
  return c ? TeamOf(*c) : 0;
}

battle::AmmoRecord WeaponController::GetAmmoBlock() const { return GetWeaponItem()->GetStateBlock(); }

bool WeaponController::IsInHand() const {
  const EquipmentController* held = owner_ ? owner_->GetHeldController() : nullptr;
  // Matches by slot id, not by controller pointer, so two controllers for the same slot count as
  // the same item.
  return held && held->GetItem().GetSlotId() == item_.GetSlotId();
}

// ---- trigger ----

void WeaponController::PullTrigger() {
  if (TriggerMode* mode = GetCurrentTriggerMode()) mode->Pull();
}

void WeaponController::ReleaseTrigger() {
  if (TriggerMode* mode = GetCurrentTriggerMode()) mode->Release();
}

// ---- per frame ----

void WeaponController::UpdateStates() {
  // The modes step before the simulation, so a shot fired from their update already has its new
  // kick and fire window applied in this same frame.
  triggerModes_.Update();
  const ActionState* current = GetStateMachine().GetCurrent();
  // A controller without a firearm has nothing to simulate.
  if (weapon_ && (!current || current->GetRule21())) {
    // These steps need weapon_, because GetFireState throws without it. They also run when there
    // is no current state; otherwise the state's rule 21 decides.
    UpdateAimOffset();
    UpdateSpread();
    UpdateRecoil();
  }
  EquipmentController::UpdateStates();
  OnWeaponUpdate();
  UpdateAmmoHint();
  // Written last on purpose: during this update the field still holds the previous frame's time,
  // which NextShotTime uses to tell continuous fire from a fresh pull.
  lastUpdateTime_ = engine::Time::time();
}

void WeaponController::UpdateAimOffset() {
  WeaponFireState& s = GetFireState();
  // While a trigger mode is busy the offset is held at zero, so a shot fired then also starts its
  // next blend from zero.
  if (IsTriggerModeBusy()) {
    s.aimOffset = {};
    return;
  }
  const float interval = weapon_->GetShotInterval();
  const float left = std::max(0.0f, s.intervalEndTime - engine::Time::time());
  // A zero interval has run out at once.
  const float t = interval > 0 ? left / interval : 0.0f;
  // The fraction counts down, hence the order of the arguments: right after a shot t is 1 and
  // gives the old offset, and when the interval ends t is 0 and gives the new target. With an
  // interval of 0.1 s and 0.025 s left, t is 0.25, three quarters of the way to the target.
  s.aimOffset = engine::Vector2::Lerp(s.aimOffsetTo, s.aimOffsetFrom, t);
}

void WeaponController::UpdateSpread() {
  WeaponFireState& s = GetFireState();
  const config::WeaponRow* row = GetWeaponRow();
  if (!row) return;
  const Character* c = GetCharacter();
  const float dt = engine::Time::deltaTime();
  const float speed = c ? c->GetVelocity().magnitude() : 0.0f;
  s.moveSpread = engine::Mathf::Lerp(s.moveSpread, row->GetMoveSpreadFactor() * speed, dt * 15);
  spreadClock_ += dt;
  const Equipment* inUse = c ? c->GetActiveEquipment() : nullptr;
  // The factor comes from whichever equipment the character has active, which need not be this
  // gun; with none active it is 1.
  const float itemFactor = inUse ? inUse->GetBaseFactor() : 1.0f;
  const float aim = engine::Mathf::Lerp(1, row->GetAimSpreadFactor(), GetAimWeight());
  const float now = engine::Time::time();
  // Consumes whole steps and carries the rest over. Starting from an empty clock, a 0.05 s frame
  // runs two steps and leaves 0.01 s. A frame that completes no step leaves shotSpread and
  // totalSpread as they were, although moveSpread has already moved.
  while (spreadClock_ >= kSpreadStep) {
    spreadClock_ -= kSpreadStep;
    if (now <= s.fireWindowEndTime) {
      // Column 67 is a rate per second: a value of 5 adds 0.1 per step until the row's maximum is
      // reached.
      s.shotSpread = engine::Mathf::Clamp(s.shotSpread + row->GetColumn67() * kSpreadStep, 0.0f, row->GetMaxShotSpread());
    } else {
      // Each step removes 12 % and keeps 88 %, so a shot spread of 1 falls to 0.88, then to about
      // 0.77.
      s.shotSpread = engine::Mathf::Lerp(s.shotSpread, 0, kShotSpreadDecay);
    }
    s.totalSpread = itemFactor * (row->GetBaseSpread() + s.moveSpread + s.shotSpread) * aim;
  }
}

float WeaponController::PitchHeadroom() const {
  const Character* c = GetCharacter();
  if (!owner_ || !c) return 0;
  // Up is a negative turn about X; the agent's upper look limit is the pitch maximum.
  float pitch = c->GetAimRotationValue().eulerAngles().x;
  // Euler angles come back as 0 to 360, so angles above 180 are folded to negative ones. An x of
  // 350 becomes -10, which is 10 degrees upward; with an upper limit of 60 that leaves 50 degrees
  // of room.
  if (pitch > 180) pitch -= 360;
  const float upward = -pitch;
  return std::max(0.0f, owner_->GetLookLimits().y - upward);
}

void WeaponController::UpdateRecoil() {
  WeaponFireState& s = GetFireState();
  Character* c = GetCharacter();
  const config::WeaponRow* row = GetWeaponRow();
  if (!c || !row) return;
  const float now = engine::Time::time();
  const float dt = engine::Time::deltaTime();
  if (now <= s.recoilEndTime) {
    // During the kick the character's current offset is the starting point, so changes made to it
    // elsewhere are carried on instead of being overwritten.
    s.recoilOffset = c->GetRecoilOffset();
    s.recoilOffset.x += s.recoilVelocity.x * dt;
    // Vertical recoil stops at the row's limit or at the room left above the look, whichever is
    // smaller, and never drops below zero. Horizontal recoil has no limit here.
    s.recoilOffset.y = engine::Mathf::Clamp(std::min(s.recoilOffset.y + s.recoilVelocity.y * dt, row->GetRecoilYLimit()),
                                            0.0f, PitchHeadroom());
    battle::CommandCenter::SetRecoilOffset(c, s.recoilOffset);
    return;
  }
  const engine::Vector2 current = c->GetRecoilOffset();
  // Once the character's offset has reached zero, no more commands are issued until another kick.
  if (current.x == 0 && current.y == 0) return;
  // Scales the offset stored at the end of the kick by a fraction that depends on elapsed time.
  // The stored value stays unchanged during recovery; writing the scaled result back into it would
  // compound the fraction every frame and make recovery depend on the frame rate.
  battle::CommandCenter::SetRecoilOffset(c, s.recoilOffset * config::RecoveryRemaining(*row, now - s.recoilEndTime));
}

bool WeaponController::AbsorbRecoil(float amount) {
  if (!settings::BattleSettings::GetInstance().ItemGroupB.Flag) return false;
  WeaponFireState& s = GetFireState();
  Character* c = GetCharacter();
  // Works only within the kick, and only if the vertical offset is strictly larger than the look
  // amount. With 0.5 stored, 0.2 is absorbed and leaves 0.3, while 0.5 or more is refused whole
  // and changes nothing.
  if (!c || engine::Time::time() > s.recoilEndTime || !(amount < s.recoilOffset.y)) return false;
  // The stored offset and the character's own are reduced together, so that recovery later starts
  // from the reduced height.
  s.recoilOffset.y -= amount;
  const engine::Vector2 current = c->GetRecoilOffset();
  battle::CommandCenter::SetRecoilOffset(c, {current.x, current.y - amount});
  return true;
}

bool WeaponController::TakeDownwardLook(float amount, float pitch, float range) {
  (void)pitch, (void)range;
  return AbsorbRecoil(amount);
}

// ---- the shot ----

float WeaponController::NextShotTime(float scheduled) const {
  const float now = engine::Time::time();
  const float interval = weapon_ ? weapon_->GetShotInterval() : 0.0f;
  // An update has already passed the due time without a shot, so the gun was idle and the cadence
  // restarts from now. OnActivated stamps the update time for the same reason: a gun drawn after
  // its due time must not resume its old schedule.
  if (lastUpdateTime_ > scheduled) return now + interval;
  if (!(now > scheduled)) return scheduled;
  // Without a positive interval the steps would never reach now.
  if (interval <= 0) return now;
  // The shot came due between two updates, so the next one stays on the original grid and late
  // frames do not lower the fire rate. Scheduled at 10.00 with an interval of 0.1 and fired at
  // 10.02, it is next due at 10.10, not 10.12. The loop after it corrects float rounding that
  // lands short of now.
  const float steps = std::ceil((now - scheduled) / interval);
  float next = scheduled + steps * interval;
  while (next < now) next += interval;
  return next;
}

void WeaponController::Fire(int32_t shotIndex, int32_t fireKind) {
  WeaponItem* w = GetWeaponItem();
  WeaponFireState& s = w->GetFireState();
  const config::WeaponRow* row = w->GetWeaponRow();
  Character* c = GetCharacter();
  const float now = engine::Time::time();
  // Must read the old due time before replacing it, since the new one is derived from it.
  s.nextShotTime = NextShotTime(s.nextShotTime);
  const float interval = w->GetShotInterval();
  const float kick = row ? row->GetRecoilKickTime() : 0.0f;
  s.intervalEndTime = now + interval;
  s.fireWindowEndTime = now + (row ? row->GetFireWindow() : 0.0f);
  s.recoilEndTime = now + kick;
  // The blend starts from the offset as it stands now, so a shot fired before the last blend
  // finished causes no jump.
  s.aimOffsetFrom = s.aimOffset;
  if (GetAimWeight() >= 1 && row) {
    const float angle = engine::Random::Range(0.0f, kTwoPi);
    const float radius = engine::Random::Range(0.0f, row->GetAimedScatterRadius());
    // At full aim weight the target is a random point whose y part is cut off at zero: any angle
    // with a positive sine gives y = 0. Below full aim the target is zero.
    s.aimOffsetTo = {std::cos(angle) * radius, std::min(0.0f, std::sin(angle) * radius)};
  } else {
    s.aimOffsetTo = {};
  }
  if (row) {
    const config::RecoilBounds b = config::RecoilBoundsAt(*row, shotIndex);
    // Averaging two equal draws favours the middle of the range, so extreme sideways kicks are
    // rarer than with a single draw. The vertical kick is a single, evenly spread draw.
    const float horizontal = (engine::Random::Range(b.XMin, b.XMax) + engine::Random::Range(b.XMin, b.XMax)) * 0.5f;
    const float vertical = engine::Random::Range(b.YMin, b.YMax);
    // A zero kick time kicks nothing over time: the offset is then only recovered.
    s.recoilVelocity = kick > 0 ? engine::Vector2{horizontal / kick, vertical / kick} : engine::Vector2{};
  }
  // The round is consumed before the views and OnFired run, so they see the ammunition left after
  // this shot.
  w->ConsumeRound();
  if (IWeaponView* view = w->FindWeaponView()) view->OnShot(fireKind, true);
  if (c && c->GetView()) c->GetView()->OnShot(fireKind, true);
  if (fireKind == 1 && c) battle::CommandCenter::PlayAction(c, 44, battle::CommandCenter::kDefaultActionParams);
  OnFired(fireKind);
}

engine::Vector3 WeaponController::ComputePelletDirection(int32_t pelletIndex) {
  bool settled = false;
  float spread = GetSpread(settled);
  const config::WeaponRow* row = GetWeaponRow();
  // Only the first pellet can be exact, and only with settled spread and a positive row column.
  // The aim offset below still applies to it.
  if (pelletIndex == 0 && settled && row && row->GetFirstShotExact() > 0) spread = 0;
  const float angle = engine::Random::Range(0.0f, kTwoPi);
  // Drawing the squared radius and taking its root spreads pellets evenly over the disc; drawing
  // the radius directly would crowd them at the centre. With a spread of 2, a draw of 1 from 0 to
  // 4 gives radius 1, so a quarter of the pellets land within half the spread.
  const float r = std::sqrt(engine::Random::Range(0.0f, spread * spread));
  const float w = GetAimWeight();
  const engine::Vector2 offset = GetFireState().aimOffset;
  const engine::Quaternion turn =
      engine::Quaternion::Euler(std::cos(angle) * r + offset.x * w, std::sin(angle) * r + offset.y * w, 0);
  const Character* c = GetCharacter();
  const engine::Quaternion aim = c ? c->GetAimRotationValue() : engine::Quaternion::identity();
  // The scatter turn is applied first, in the aim's own frame, and the aim rotation then carries
  // it into the world. Swapping the two would scatter around the world axes.
  return aim * (turn * engine::Vector3::forward());
}

void WeaponController::OnShotOnTarget() {
  if (owner_) owner_->OnShotOnTarget();
  const Character* c = GetCharacter();
  if (c && c->GetView()) c->GetView()->OnRemoteState();
}

void WeaponController::FireHitscan(int32_t fireKind) {
  Character* shooter = GetCharacter();
  const config::WeaponRow* row = GetWeaponRow();
  if (!shooter || !row) {
    Log::Error("WeaponController: a hitscan shot needs the character and the weapon row");
    return;
  }
  if (owner_) owner_->AcquireLookTarget();
  const engine::Vector3 origin = GetShotOrigin();
  const float range = row->GetColumn11();
  const int team = GetTeamId();
  // A negative count would turn into a huge size in the cast below; as zero it gives an empty ray
  // list, and the request is still sent.
  const int32_t pellets = std::max(0, row->GetPelletCount());
  std::vector<net::NetShotRay> rays(static_cast<size_t>(pellets));
  bool onTarget = false;
  for (int32_t i = 0; i < pellets; ++i) {
    const engine::Vector3 direction = ComputePelletDirection(i);
    // The target test stops at the first pellet that is on target, so OnShotOnTarget runs at most
    // once per shot however many pellets qualify.
    if (!onTarget) {
      int kind = 0;
      Character* target = nullptr;
      engine::Vector3 point;
      const int relation = AimTargetQuery::Classify(team, kind, target, point, shooter, origin, direction, range);
      onTarget = relation == 1 || kind == 2 || kind == 3;
    }
    // The reference stays valid because the vector gets its full size up front and never grows in
    // the loop.
    net::NetShotRay& ray = rays[static_cast<size_t>(i)];
    std::optional<net::BattleMessage38Data> hitData;
    // Both callbacks capture locals of this pass by reference, so the cast has to finish with them
    // before the pass ends. If several hits are reported, each overwrites the distance and hit
    // data, and the last one is sent.
    const auto onHit = [&](const engine::RaycastHit& hit, battle::IBattleObject* object, int kind, bool flag) {
      auto* target = dynamic_cast<Character*>(object);
      net::BattleMessage38Data data;
      const battle::CharacterSpawnInfo* spawn = target ? target->GetSpawnInfo() : nullptr;
      data.Field1 = spawn ? spawn->GetCharacterId() : uint8_t{0};
      data.Field2 = static_cast<uint8_t>(kind);
      ICharacterView* view = target ? target->GetView() : nullptr;
      data.Field3 = static_cast<uint8_t>(view ? view->GetHitPart(hit.collider) : 0);
      const engine::Ref<engine::Transform> at = hit.transform();
      // The hit goes out in the local space of the struck transform, so it can be placed again on
      // an object that has since moved. Without a transform the world values are used.
      data.LocalPoint = ToNet(at ? at->InverseTransformPoint(hit.point) : hit.point);
      data.LocalNormal = ToNet(at ? at->InverseTransformDirection(hit.normal) : hit.normal);
      ray.Distance = net::NetF32{hit.distance};
      hitData = data;
      const bool stopping = kind == 4 || kind == 5;
      // The local hit effect needs a character of another team with a view; kinds 4 and 5 and
      // flagged hits are only recorded in the ray.
      if (!flag && !stopping && target && TeamOf(*target) != team && view)
        view->PlayHit(data.Field3.value, std::any(data), std::any(origin), std::any(direction));
    };
    const auto onDone = [&] {
      ray.Ray.Field1 = ToNet(origin);
      ray.Ray.Field2 = ToNet(direction);
      ray.Hit = hitData;
    };
    battle::ShotRay::Cast(origin, direction, range, team, onHit, onDone, true);
  }
  if (onTarget) OnShotOnTarget();
  if (battle::RequestSender* sender = Sender())
    sender->SendMessage19(fireKind, std::move(rays), ComputeIntegrityValue(row));
}

void WeaponController::FireProjectile(LauncherItem& launcher, ecs::PackedId& id) {
  if (owner_) owner_->AcquireLookTarget();
  const engine::Vector3 direction = ComputePelletDirection(0);
  // The projectile starts 0.39 units along its own scattered direction, ahead of the view point.
  const engine::Vector3 origin = GetShotOrigin() + direction * 0.39f;
  id = owner_ ? owner_->NewObjectId(GetProjectileObjectKind(), item_.GetSlotId()) : ecs::PackedId{};
  const config::WeaponRow* row = launcher.GetWeaponRow();
  // The request and the local launch share the same id, origin and direction, so both describe one
  // projectile. Without a sender the launch still happens locally.
  if (battle::RequestSender* sender = Sender()) sender->SendMessage128(id.value, origin, direction, ComputeIntegrityValue(row));
  launcher.Launch(id, origin, direction);
}

uint32_t WeaponController::ComputeIntegrityValue(const config::WeaponRow* row) {
  // FNV-1a over the bits of the row's fire, spread and recoil values, in column order. The server's own
  // rule is not known to the client; this is the one place to change when it is.
  if (!row) return 0;
  // The standard 32-bit FNV offset basis; the multiplier below is the matching prime. Unsigned
  // overflow wraps, which the hash relies on.
  uint32_t h = 2166136261u;
  const auto mix = [&h](float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      // Shifts take the low byte first whatever the machine's byte order, so equal values hash
      // alike on every platform.
      h ^= (bits >> (8 * i)) & 0xFFu;
      h *= 16777619u;
    }
  };
  const auto mixAll = [&mix](const config::FloatArray& values) {
    for (float v : values) mix(v);
  };
  // The hash depends on order, so moving, adding or dropping one of these calls changes the
  // result. Integer columns are converted to float first and hashed by their float bits.
  mix(static_cast<float>(row->GetPelletCount()));
  mix(row->GetColumn11());
  mix(row->GetShotInterval());
  mix(row->GetAimSpreadFactor());
  mix(row->GetRecoilYLimit());
  mixAll(row->GetRecoilYMin());
  mixAll(row->GetRecoilYMax());
  mixAll(row->GetRecoilXMin());
  mixAll(row->GetRecoilXMax());
  mix(row->GetRecoilKickTime());
  mix(row->GetRecoilRecoveryTime());
  mix(row->GetAimedScatterRadius());
  mix(row->GetBaseSpread());
  mix(row->GetSpreadFactorState3());
  mix(row->GetSpreadFactorState4());
  mix(row->GetColumn67());
  mix(row->GetMaxShotSpread());
  mix(row->GetMoveSpreadFactor());
  mix(row->GetFireWindow());
  mix(static_cast<float>(row->GetFirstShotExact()));
  return h;
}

void WeaponController::PlayAction(int32_t actionId, battle::FloatPair parameters) {
  // The id is narrowed to a byte, so it must lie within 0 to 255; 300 would play action 44.
  if (Character* c = GetCharacter()) battle::CommandCenter::PlayAction(c, static_cast<uint8_t>(actionId), parameters);
}

// ---- states ----

ActionState* WeaponController::GetSlot(Slot slot) {
  // Holding a reference to the array entry lets the new state be stored at once, so later calls
  // return the same object. kCount is the array's size and not a valid slot.
  ActionState*& field = slots_[static_cast<size_t>(slot)];
  if (!field) field = MakeSlot(slot);
  return field;
}

ActionState* WeaponController::MakeSlot(Slot slot) {
  const bool chamber = slot == Slot::kChamber || slot == Slot::kChamberEnd;
  const int column = chamber ? kChamberStateColumn : kTimedStateColumn;
  TimedWeaponState* s = nullptr;
  // Slot numbers and phase class numbers do not match: k1 makes WeaponPhaseState6 and k11 makes
  // WeaponPhaseState0. Check this table before using a slot.
  switch (slot) {
    case Slot::k1: s = CreateStateFromColumn<WeaponPhaseState6>(column); break;
    case Slot::k2: s = CreateStateFromColumn<WeaponPhaseState7>(column); break;
    case Slot::k3: s = CreateStateFromColumn<WeaponPhaseState1>(column); break;
    case Slot::k4: s = CreateStateFromColumn<WeaponPhaseState4>(column); break;
    case Slot::k5: s = CreateStateFromColumn<WeaponPhaseState8>(column); break;
    case Slot::k6: s = CreateStateFromColumn<WeaponPhaseState10>(column); break;
    case Slot::kChamber: s = CreateStateFromColumn<WeaponPhaseState9>(column); break;
    case Slot::kChamberEnd: s = CreateStateFromColumn<WeaponPhaseState11>(column); break;
    case Slot::k9: s = CreateStateFromColumn<WeaponPhaseState2>(column); break;
    case Slot::k10: s = CreateStateFromColumn<WeaponPhaseState3>(column); break;
    case Slot::k11: s = CreateStateFromColumn<WeaponPhaseState0>(column); break;
    case Slot::k12: s = CreateStateFromColumn<WeaponPhaseState12>(column); break;
    case Slot::k13: s = CreateStateFromColumn<WeaponPhaseState5>(column); break;
    case Slot::k14: s = CreateStateFromColumn<WeaponPhaseState13>(column); break;
    case Slot::kCount: return nullptr;
  }
  s->SetReleasesAim(!chamber);
  return s;
}

AimOutTransitionState* WeaponController::GetTransitionState() {
  if (!transitionState_) transitionState_ = AddState<AimOutTransitionState>(nullptr);
  return transitionState_;
}

void WeaponController::EnterChamberState() { GetSlot(Slot::kChamber)->Enter(); }

bool WeaponController::LogBadReloadMode(int32_t mode) {
  // One flag serves both reload entry points, so a controller logs a bad mode once in its
  // lifetime, however often a reload is tried.
  if (!badReloadModeLogged_) {
    badReloadModeLogged_ = true;
    Log::ErrorFormat("WeaponController: equipment {0} has reload mode {1}; only 0 and 1 reload",
                     item_.GetEquipmentId(), mode);
  }
  return false;
}

void WeaponController::EnterReloadState() {
  const config::WeaponRow* row = GetWeaponRow();
  const int32_t mode = row ? row->GetReloadKind() : 0;
  if (mode == 1) {
    GetSlot(Slot::k9)->Enter();
  } else if (mode == 0) {
    if (ActionState* s = GetReloadState()) s->Enter();
  } else {
    LogBadReloadMode(mode);
  }
}

void WeaponController::EnterReloadOrRefill() {
  // If the ammunition allows a reload, the normal path is taken. Otherwise the same reload mode
  // picks a different state: k13 for mode 1 and k3 for mode 0. A missing row counts as mode 0.
  if (CanReload()) {
    EnterReloadState();
    return;
  }
  const config::WeaponRow* row = GetWeaponRow();
  const int32_t mode = row ? row->GetReloadKind() : 0;
  if (mode == 1) {
    GetSlot(Slot::k13)->Enter();
  } else if (mode == 0) {
    GetSlot(Slot::k3)->Enter();
  } else {
    LogBadReloadMode(mode);
  }
}

ActionState* WeaponController::GetReloadState() { return GetSlot(Slot::k11); }

ActionState* WeaponController::GetAfterReloadState() { return GetReadyState(); }

// ---- input and presentation ----

void WeaponController::OnActivated() { lastUpdateTime_ = engine::Time::time(); }

// Clears the stored id as well as hiding the hint, so that the next time this gun is in hand
// UpdateAmmoHint sees a change and shows it again.
void WeaponController::OnDeactivated() {
  HeldItemController::OnDeactivated();
  if (ammoHintId_ != 0) battle::Hints::Hide(ammoHintId_);
  ammoHintId_ = 0;
}

void WeaponController::ProcessInput() {
  battle::InputState& input = battle::InputState::GetInstance();
  auto& flags = input.Requests;
  const bool pressed = flags[1] || flags[3] || flags[2];
  if (!pressed) {
    triggerHeld_ = false;
  } else {
    const ActionState* current = GetStateMachine().GetCurrent();
    const bool ready = current && (current == GetReadyState() || current == aimState_);
    // Sends the sound parameters only on the first frame of a press, from the ready or aim state
    // and outside motion state 2. The press is marked held either way, so one begun in another
    // state does not send them later.
    if (!triggerHeld_ && ready && GetMotionState() != 2) SetFireSoundParameters();
    triggerHeld_ = true;
  }
  if (weapon_) {
    for (size_t button : {size_t{1}, size_t{3}}) {
      if (!flags[button] || !HasRoundReady()) continue;
      // In motion state 2 the fire request is dropped and only the move mode changes, so this
      // press does not reach the base dispatch below. In other motion states the request stays,
      // and move modes 3 and 4 are turned into 2. Neither happens without a ready round.
      if (GetMotionState() == 2) {
        flags[button] = false;
        input.MoveMode = 2;
      } else if (input.MoveMode == 3 || input.MoveMode == 4) {
        input.MoveMode = 2;
      }
    }
  }
  HeldItemController::ProcessInput();
}

// Static, so the tally covers the controllers of every gun together.
WeaponController::FireSoundTally WeaponController::fireSounds_;

void WeaponController::SetFireSoundParameters() {
  Character* c = GetCharacter();
  if (!c) return;
  const engine::Ref<engine::GameObject> emitter = c->GetEmitterObject();
  if (!emitter) {
    ++fireSounds_.noEmitter;
    return;
  }
  const platform::SoundGroup& group = platform::SoundSwitchGroups::Get(kItemSwitchGroup);
  const int32_t kind = item_.GetSwitchKind();
  const int32_t index = item_.GetSwitchState(kind);
  if (index < 0) {
    Log::ErrorFormat("WeaponController: item {0} names sound switch kind {1}; its trigger sounds stay silent",
                     item_.GetEquipmentId(), kind);
    return;
  }
  const uint32_t state = group.Value(index);
  // Counts the pull before the sounds are walked, so an item with no trigger sounds is counted
  // too.
  ++fireSounds_.set;
  item_.GetSoundSet().EachTriggerSound(
      c->GetInverseScale(), [&](const config::ConfigRow80&, const settings::EquipmentSoundSet::Play& play) {
        battle::Sounds::SetSwitch(group.Group, state, emitter);
        battle::ParameterRequestService::GetInstance().Set({static_cast<int32_t>(play.EventId), play.Value, emitter});
        return true;
      });
}

bool WeaponController::ShowsReloadingHint(const ActionState* state) const {
  return state && (dynamic_cast<const WeaponPhaseState0*>(state) || dynamic_cast<const WeaponPhaseState3*>(state));
}

void WeaponController::UpdateAmmoHint() {
  // Leaves a shown hint alone when the gun is not in hand; OnDeactivated is what removes it.
  if (!weapon_ || !IsInHand()) return;
  const auto& ids = settings::BattleSettings::GetInstance().HintTextIds;
  const WeaponItem& w = *weapon_;
  const config::WeaponRow* row = w.GetWeaponRow();
  int32_t id = 0;
  // The reloading hint comes first, then low ammunition, then none at all. With rounds left and
  // the row not reporting low ammunition, the id stays 0 and no hint is shown.
  if (ShowsReloadingHint(const_cast<WeaponController*>(this)->GetStateMachine().GetCurrent())) {
    id = ids.Reload;
  } else if (HasAny(w.GetSpare()) || HasAny(w.GetLoaded()) || w.GetAmmoFlag()) {
    if (row && config::IsLowAmmunition(*row, w.CurrentAmmunition()))
      id = HasAny(w.GetSpare()) ? ids.LowAmmo : ids.AmmoInsufficient;
  } else {
    id = ids.NoAmmo;
  }
  // Acts only on a change of id, so a lasting condition does not show the same hint anew every
  // frame.
  if (id == ammoHintId_) return;
  if (ammoHintId_ != 0) battle::Hints::Hide(ammoHintId_);
  ammoHintId_ = id;
  if (id != 0) battle::Hints::Show(id, battle::Hints::kRowDuration);
}

}  // namespace kestrel::character
