/*
 * Runs one board slot of an opening through states 0 to 6, where 0 is empty, odd states belong to
 * the front and the other even ones to the back. Start builds the trigger boxes; from then on
 * SetState is where a state takes effect on the blocking box, the view, the counters and the break
 * effects. The Can methods and ComputeVaultPath work in the slot's local space and change nothing.
 * The Request methods send the wanted state, and RequestInstall and BreakLocally also hand one to
 * CommandCenter directly.
 */
#include "world/level/BarricadeSlot.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/audio/BattleAudio.h"
#include "battle/commands/CommandCenter.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/util/BoundsVolume.h"
#include "world/level/BodyTrigger.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/Application.h"
#include "engine/LayerMask.h"
#include "engine/Mathf.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "net/lobby/NetworkManager.h"
#include "platform/SoundIds.h"
#include "session/MatchInfo.h"
#include "settings/BattleSettings.h"
#include "settings/SceneSettings.h"
#include "battle/util/LevelActivity.h"

namespace kestrel::world {

using battle::CommandCenter;
using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr int kStateSignalEvent = 63;

// Null when the current sender is of another type or there is none; the requests then send
// nothing.
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

const settings::BattleSettings& Settings() { return settings::BattleSettings::GetInstance(); }

// States 0 and -1 are on neither side, so SetState leaves the blocking box where it was for them.
bool IsFrontState(int state) { return state == 1 || state == 3 || state == 5; }
bool IsBackState(int state) { return state == 2 || state == 4 || state == 6; }
}  // namespace

// A kind out of range is logged and then treated like an even one. Callers that must refuse it
// check the range themselves.
bool BarricadeSlot::IsOddKind() const {
  const int kind = GetKind();
  if (kind < 0 || kind > 3) {
    Log::ErrorFormat("barricade slot {0}: board kind {1} is not 0 to 3", GetId(), kind);
    return false;
  }
  return kind == 1 || kind == 3;
}

void BarricadeSlot::Start() {
  if (!data || !data->GetGeometry()) {
    Log::ErrorFormat("barricade slot {0}: no board data with a geometry; the slot stays unused", GetId());
    // Leaves before any box, child or initial state is made.
    return;
  }
  engine::Ref<engine::BoxCollider> box = gameObject()->AddComponent<engine::BoxCollider>();
  box->SetCenter(data->GetTriggerCenter());
  box->SetSize(data->GetTriggerSize());
  box->SetIsTrigger(true);
  if (engine::Application::isPlaying()) {
    // A volume already on the object is reused, so the slot does not get a second one.
    engine::Ref<battle::BoundsVolume> trigger = gameObject()->GetComponent<battle::BoundsVolume>();
    if (!trigger) trigger = gameObject()->AddComponent<battle::BoundsVolume>();
    MakeBodyTrigger(*trigger, box);
  }
  engine::Ref<engine::GameObject> child = engine::GameObject::Create(kTriggerName);
  // A negative layer index, as for a name not found, falls back to layer 0.
  child->SetLayer(std::max(0, engine::LayerMask::NameToLayer(kTriggerLayer)));
  child->SetTag(kTriggerTag);
  child->transform()->SetParent(transform(), false);
  trigger_ = child->AddComponent<BarricadeTrigger>();
  trigger_->slot = engine::Ref<BarricadeSlot>(this);
  const engine::Bounds bounds = data->GetTriggerBounds(Settings().BoardInteractionSettings.TriggerMargins);
  engine::Ref<engine::BoxCollider> childBox = child->AddComponent<engine::BoxCollider>();
  childBox->SetCenter(bounds.center);
  childBox->SetSize(bounds.size());
  childBox->SetIsTrigger(true);
  // The item code finds the slot through this box: it joins the volumes the character's sensor is heard in.
  if (engine::Application::isPlaying()) MakeBodyTrigger(*child->AddComponent<battle::BoundsVolume>(), childBox);
  breakPosition_ = {};
  // -1 equals no real state, so the first SetState is not dropped as unchanged, even when it
  // brings 0.
  state_ = -1;
  // With a value out of range state_ stays -1, and CanInstall and CanTarget refuse until a state
  // arrives.
  if (initialState < 0 || initialState > 2) {
    Log::ErrorFormat("barricade slot {0}: initial state {1} is not 0 to 2", GetId(), initialState);
  } else {
    CommandCenter::SetStageA(this, initialState);
  }
  SetReservation(0);
}

// Made on first need with the board's size; SetState gives it its place. ComputeVaultPath refuses
// while it does not exist.
engine::Ref<engine::BoxCollider> BarricadeSlot::GetBlockingCollider() {
  if (!blocking_) {
    blocking_ = gameObject()->AddComponent<engine::BoxCollider>();
    blocking_->SetSize(data ? data->GetBoardSize() : Vector3());
  }
  return blocking_;
}

// A point exactly in the opening's plane counts as behind.
bool BarricadeSlot::IsInFront(Vector3 point) const { return transform()->InverseTransformPoint(point).z > 0; }

// Picks the centre on the side the point is on. Needs data with a geometry.
Vector3 BarricadeSlot::GetStandPoint(Vector3 point) const {
  return transform()->TransformPoint(IsInFront(point) ? data->GetFrontCenter() : data->GetBackCenter());
}

Quaternion BarricadeSlot::GetRotation(bool turned) const {
  const Quaternion r = transform()->rotation();
  return turned ? r * Quaternion::Euler(0, 180, 0) : r;
}

Vector3 BarricadeSlot::GetOffsetPoint(bool front) const {
  const float b = front ? 1.0f : -1.0f;
  const float f = data->FaceOffset;
  const auto& board = Settings().BoardSettings;
  float c;
  if (state_ < 1 || state_ > 4) {
    c = b * (f + board.FreeStandOffset);
  } else {
    const float side = IsOddKind() ? b * f : (state_ == 1 || state_ == 3 ? f : -f);
    c = side + b * board.BoardStandOffset;
  }
  return transform()->TransformPoint(Vector3(0, 0, c));
}

Vector3 BarricadeSlot::GetMidHeightPoint(bool front) const {
  const Vector3 at = front ? data->GetFrontCenterAtAnchor() : data->GetBackCenterAtAnchor();
  // The half height is added before the transform, so it follows a tilted slot.
  return transform()->TransformPoint(at + Vector3(0, data->GetMeshSize().y * 0.5f, 0));
}

// Takes everything in local space, with aim of unit length so that t is a distance. The vector a
// points through the opening away from the viewer's side, and u is the cosine between it and the
// aim.
bool BarricadeSlot::IsAimOnBoard(bool fromFront, Vector3 body, Vector3 eye, Vector3 aim) const {
  const auto& board = Settings().BoardSettings;
  const Vector3 a = fromFront ? Vector3(0, 0, -1) : Vector3(0, 0, 1);
  if (std::abs(body.y) > board.MaxHeightOffset) return false;
  const float u = Vector3::Dot(aim, a);
  if (u < board.MinFacingDot) return false;
  // Distance along the aim to the plane z = 0. From the front with the eye at z = 2, a straight
  // aim has u = 1 and t = 2; at 60 degrees off, u = 0.5 and t = 4.
  const float t = -Vector3::Dot(eye, a) / u;
  if (t > board.MaxReach) return false;
  const Vector3 h = eye + aim * t - data->GetFrontCenter();
  const Vector3 size = data->GetBoardSize();
  return std::abs(h.x) <= size.x / 2 && std::abs(h.y) <= size.y;
}

// A collider blocks only when both its layer and its tag are listed: the query filters by layer,
// the loop by tag. The box has the mesh's size and turns with the slot.
bool BarricadeSlot::IsPlacementBlocked(Vector3 localPoint) const {
  const auto& board = Settings().BoardSettings;
  std::array<engine::Ref<engine::Collider>, kPlacementBufferSize> buffer;
  const int count = engine::Physics::OverlapBoxNonAlloc(transform()->TransformPoint(localPoint),
                                                        data->GetMeshSize() * 0.5f, buffer, transform()->rotation(),
                                                        board.BlockingLayers, engine::Physics::QTI::Collide);
  for (int i = 0; i < count; ++i) {
    const engine::Ref<engine::Collider>& c = buffer[static_cast<size_t>(i)];
    if (!c) continue;
    const std::string& tag = c->gameObject()->tag();
    if (std::find(board.BlockingTags.begin(), board.BlockingTags.end(), tag) != board.BlockingTags.end()) return true;
  }
  return false;
}

bool BarricadeSlot::CanInstall(bool fromFront, int& reason, Vector3 bodyPosition, Vector3 eyePosition,
                               Vector3 aimDirection) const {
  // Set up front so that every early return reports 2; 1 is kept for a blocked place and 0 for
  // success.
  reason = 2;
  if (state_ != 0 || reservation_ != 0 || !data) return false;
  const engine::Ref<engine::Transform> t = transform();
  const Vector3 body = t->InverseTransformPoint(bodyPosition);
  const Vector3 eye = t->InverseTransformPoint(eyePosition);
  const Vector3 aim = t->InverseTransformDirection(aimDirection).normalized();
  if (!IsAimOnBoard(fromFront, body, eye, aim)) return false;
  // The place is chosen by where the eye is, not by fromFront.
  const Vector3 at = eye.z > 0 ? data->GetFrontCenterAtAnchor() : data->GetBackCenterAtAnchor();
  if (IsPlacementBlocked(at)) {
    reason = 1;
    return false;
  }
  reason = 0;
  return true;
}

// Accepts a board in state 1 or 2 only. The place is not checked for obstacles, as the board
// already stands there.
bool BarricadeSlot::CanTarget(bool fromFront, Vector3 bodyPosition, Vector3 eyePosition, Vector3 aimDirection) const {
  if ((state_ != 1 && state_ != 2) || !data) return false;
  const engine::Ref<engine::Transform> t = transform();
  return IsAimOnBoard(fromFront, t->InverseTransformPoint(bodyPosition), t->InverseTransformPoint(eyePosition),
                      t->InverseTransformDirection(aimDirection).normalized());
}

bool BarricadeSlot::CanOperate(bool side, Vector3 position, Vector3 eye, Vector3 aim, int32_t& code) const {
  int reason = 0;
  const bool ok = CanInstall(side, reason, position, eye, aim);
  code = ok ? 0 : reason;
  return ok;
}

bool BarricadeSlot::CanOperateLinked(bool side, Vector3 position, Vector3 eye, Vector3 aim, int32_t& code) const {
  const bool ok = CanTarget(side, position, eye, aim);
  // CanTarget gives no reason, so every refusal gets the same code.
  code = ok ? 0 : character::OperableTarget::kRefuseSilently;
  return ok;
}

bool BarricadeSlot::IsLocalPlayerInteracting() const {
  // The local agent's interaction target is not kept by the character layer yet.
  return IsAvailable();
}

// Progress equal to the threshold still counts as open.
bool BarricadeSlot::IsOpenForLocalPlayer() const {
  return progress_ <= Settings().BoardSettings.ProgressThreshold;
}

BarricadeSlot* BarricadeSlot::Find(int32_t id) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  return context ? context->GetObject<BarricadeSlot>(id) : nullptr;
}

// State 5 or 6 is applied here at once, whether or not there is a sender to carry the message.
void BarricadeSlot::RequestInstall(bool front) {
  ClearReservedFlag();
  const int state = front ? 5 : 6;
  CommandCenter::SetStageA(this, state);
  if (battle::RequestSender* sender = Sender()) sender->SendMessage49(static_cast<uint32_t>(GetId()), state);
}

// Only asks: the state here stays as it is until a new one is set.
void BarricadeSlot::RequestRemove() {
  ClearReservedFlag();
  if (battle::RequestSender* sender = Sender()) sender->SendMessage49(static_cast<uint32_t>(GetId()), 0);
}

// Asks for 1 to become 3 or 2 to become 4. True means a board at the front; false covers both a
// back board and a state that cannot step.
bool BarricadeSlot::RequestStep() {
  if (state_ != 1 && state_ != 2) return false;
  ClearReservedFlag();
  if (battle::RequestSender* sender = Sender()) {
    sender->SendMessage49(static_cast<uint32_t>(GetId()), state_ == 1 ? 3 : 4);
  }
  return state_ == 1;
}

// The reverse of RequestStep: 3 goes back to 1, 4 to 2.
void BarricadeSlot::RequestStepBack() {
  if (state_ != 3 && state_ != 4) return;
  ClearReservedFlag();
  if (battle::RequestSender* sender = Sender()) {
    sender->SendMessage49(static_cast<uint32_t>(GetId()), state_ == 3 ? 1 : 2);
  }
}

// The zero vector when the battle, the local agent or its character is missing.
Vector3 BarricadeSlot::LocalCharacterPosition() const {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::IBattleAgent* agent = context ? context->GetLocalAgent() : nullptr;
  battle::IBattleCharacter* character = agent ? agent->GetCharacter() : nullptr;
  return character ? character->GetPosition() : Vector3();
}

// The message carries the same local character position that BreakLocally records.
void BarricadeSlot::BreakByLocalPlayer() {
  ClearReservedFlag();
  if (battle::RequestSender* sender = Sender()) {
    sender->SendMessage453(static_cast<uint32_t>(GetId()), LocalCharacterPosition());
  }
  BreakLocally();
}

void BarricadeSlot::BreakLocally() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context || !context->GetLocalAgent()) {
    Log::ErrorFormat("barricade slot {0}: a local break needs the battle's local player", GetId());
    return;
  }
  const Vector3 p = LocalCharacterPosition();
  if (!brokenFromFarSide_.empty() && data) {
    const float z = transform()->InverseTransformPoint(p).z;
    // Far means the player is beyond the board as seen from its own side. With a front centre at z
    // = 0.1, a player at z = -1 is far from a front board and one at z = 1 is not.
    const bool far = state_ == 1 || state_ == 3 ? z < data->GetFrontCenter().z : z > data->GetBackCenter().z;
    if (far) {
      // Copied because a handler may add or remove handlers while it runs.
      const auto handlers = brokenFromFarSide_;
      for (const auto& [id, handler] : handlers) handler();
    }
  }
  // The record goes before the state, since SetState plays break effects only if a break position
  // is known when the slot turns empty.
  CommandCenter::SetRecord(this, battle::PointRecord{true, p});
  CommandCenter::SetStageA(this, 0);
}

// The same state again does nothing, so cues, counters and effects belong to real changes. The new
// state is stored even when there is no geometry to show it with.
void BarricadeSlot::SetState(int next) {
  if (next == state_) return;
  if (next < 0 || next > 6) {
    Log::ErrorFormat("barricade slot {0}: state {1} is not 0 to 6; ignored", GetId(), next);
    return;
  }
  const int old = state_;
  state_ = next;
  if (!data || !data->GetGeometry()) return;
  engine::Ref<engine::BoxCollider> blocking = GetBlockingCollider();
  if (IsFrontState(next)) blocking->SetCenter(data->GetFrontCenter());
  if (IsBackState(next)) blocking->SetCenter(data->GetBackCenter());
  // Every state but 0 blocks, including 5 and 6, in which the view is hidden.
  blocking->SetEnabled(next != 0);
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  // While the session rewinds, boards appear without their install cue and nothing is counted.
  const bool cue = !(session && session->IsRewinding());
  switch (next) {
    case 1: ShowBoard(true, cue); break;
    case 2: ShowBoard(false, cue); break;
    // States 3 and 4 keep the board in the same place as 1 and 2 but never play the cue.
    case 3: ShowBoard(true, false); break;
    case 4: ShowBoard(false, false); break;
    case 0:
    case 5:
    case 6:
      if (view_) view_->Hide();
      break;
    default: break;
  }
  // A replay plays the board's changes again: they were counted when they happened.
  const bool counted = cue && !(session && session->IsReplaying());
  // Only a change from 0 counts: neither a step back from 3 to 1 nor the first state after Start,
  // which comes from -1, adds a board.
  if (counted && (next == 1 || next == 2) && old == 0) ++battle::LevelActivity::Current().barricadesPlaced;
  // Going from 5 or 6 to 0 is no break, as no board was shown.
  if (counted && next == 0 && old >= 1 && old <= 4) ++battle::LevelActivity::Current().barricadesBroken;
  // Without a recorded break position the board goes away with no effects.
  if (next == 0 && breakPosition_.HasValue && old >= 1 && old <= 4) {
    PlayBreakEffects(breakPosition_.Point, old == 1 || old == 3);
  }
  if (next == 1 || next == 2) EventMessenger::Broadcast(EventIds::At(kStateSignalEvent), true);
}

// The value follows states 0, 1 and 2 only; 3 to 6 leave it as it was.
void BarricadeSlot::OnStateChanged(int previous) {
  if (previous == state_) return;
  if (state_ == 0) CommandCenter::SetFloatA(this, 0.0f);
  if (state_ == 1 || state_ == 2) CommandCenter::SetFloatA(this, 1.0f);
}

// Builds the pivot and the board once and keeps them for later states. The first board component
// that implements IBarricadeView becomes the view and belongs to the board; otherwise the slot
// owns a default view. If no board can be made, view_ stays null and ShowBoard stops there.
void BarricadeSlot::EnsureView() {
  if (view_) return;
  engine::Ref<engine::GameObject> pivot = engine::Object::Instantiate(data->PivotPrefab, transform(), false);
  pivot_ = pivot ? pivot->transform() : nullptr;
  engine::Ref<engine::GameObject> board = engine::Object::Instantiate(data->BoardPrefab, transform(), false);
  if (!board) return;
  for (const engine::Ref<engine::Component>& c : board->GetComponents<engine::Component>()) {
    if (auto* view = dynamic_cast<IBarricadeView*>(c.get())) {
      view_ = view;
      return;
    }
  }
  defaultView_ = std::make_unique<BarricadeDefaultView>(board);
  view_ = defaultView_.get();
}

void BarricadeSlot::ShowBoard(bool front, bool cue) {
  EnsureView();
  if (!view_) return;
  // A half turn about y negates x and z, just as Mirror does for the back anchors, so position and
  // rotation agree.
  const Quaternion turn = Quaternion::Euler(0, front ? 0.0f : 180.0f, 0);
  if (pivot_) {
    pivot_->SetLocalRotation(turn);
    pivot_->SetLocalPosition(front ? data->GetFrontPivot() : data->GetBackPivot());
  }
  // The pose is set before Show so the board does not appear in its old place.
  view_->SetLocalPose(front ? data->GetFrontAnchor() : data->GetBackAnchor(), turn);
  if (cue) view_->PlayInstallCue();
  view_->Show();
}

void BarricadeSlot::PlayBreakEffects(Vector3 position, bool front) {
  const int kind = GetKind();
  // The kind indexes kBreakEffectEntries below, so it must be in range.
  if (kind < 0 || kind > 3) {
    Log::ErrorFormat("barricade slot {0}: board kind {1} is not 0 to 3; no break effects", GetId(), kind);
    return;
  }
  const engine::Ref<engine::Transform> t = transform();
  const Vector3 w = t->TransformPoint(front ? data->GetFrontAnchor() : data->GetBackAnchor());
  // Keeps only the part of the direction along the slot's z axis, so the effect is square to the
  // board wherever the breaker stood. For a break from local z = 2 and a board at 0.1, z is -1.9;
  // the half turn below then points the effect back at the breaker.
  const Vector3 v = t->TransformDirection(Vector3(0, 0, t->InverseTransformDirection(w - position).z));
  const Quaternion rotation = Quaternion::LookRotation(v) * Quaternion::Euler(0, 180, 0);
  if (settings::SceneSettings* scene = settings::SceneSettings::GetInstance()) {
    const size_t entry = static_cast<size_t>(kBreakEffectEntries[kind]);
    const auto& first = scene->Effects.BreakEffects;
    const auto& second = scene->Effects.BreakEffectsExtra;
    // Counts the effects that were really spawned: an entry out of range, an empty name or a null
    // result adds none.
    int played = 0;
    if (entry < first.size() && !first[entry].Name.empty()) {
      played += battle::EffectSpawner::SpawnEffect(first[entry].Name, nullptr, std::nullopt, true, w, rotation,
                                                   first[entry].Value) != nullptr;
    }
    if (entry < second.size() && !second[entry].Name.empty()) {
      played += battle::EffectSpawner::SpawnEffect(second[entry].Name, nullptr, std::nullopt, true, w, rotation,
                                                   second[entry].Value) != nullptr;
    }
    battle::BattleSession* session = battle::ActiveBattle::GetSession();
    if (!(session && session->IsReplaying())) battle::LevelActivity::Current().barricadeBreakEffects += played;
  }
  // The sound does not depend on the scene settings and plays even when they are missing.
  auto emitter = battle::BattleAudio::PlayAt(2, platform::SoundEventIds::Get(kBreakSoundEvent), w);
  const platform::SoundGroup& group = platform::SoundSwitchGroups::Get(kBreakSwitchGroup);
  battle::BattleAudio::SetSwitch(static_cast<int32_t>(group.Group), static_cast<int32_t>(group.Value(kBreakSwitchValue)),
                                 emitter);
}

// Keeps the number and the flag in step; a bad value changes neither. CanInstall refuses while the
// number is not 0.
void BarricadeSlot::SetReservation(int value) {
  if (value != 0 && value != 1) {
    Log::ErrorFormat("barricade slot {0}: reservation {1} is not 0 or 1; ignored", GetId(), value);
    return;
  }
  reservation_ = value;
  reservedFlag_ = value == 1;
}

// This and the three forwards below drop the call until ShowBoard has made a view.
void BarricadeSlot::ForwardViewOperation5(std::span<const int32_t> values, Vector3 point) {
  if (view_) view_->ViewOperation5(values, point);
}
void BarricadeSlot::ForwardViewOperation6(std::span<const int32_t> values) {
  if (view_) view_->ViewOperation6(values);
}
void BarricadeSlot::ForwardViewOperation7(std::span<const int32_t> values) {
  if (view_) view_->ViewOperation7(values);
}
void BarricadeSlot::ForwardViewOperation8(std::span<const int32_t> values) {
  if (view_) view_->ViewOperation8(values);
}

// Ids count upward and are not handed out again, so an old id cannot remove a later handler.
int BarricadeSlot::AddBrokenFromFarSide(Handler handler) {
  brokenFromFarSide_.emplace_back(++nextHandler_, std::move(handler));
  return nextHandler_;
}

void BarricadeSlot::RemoveBrokenFromFarSide(int id) {
  std::erase_if(brokenFromFarSide_, [id](const auto& entry) { return entry.first == id; });
}

// Copies the scene settings only. State, boxes, view and handlers are not carried over; the copy
// makes its own from Start on.
std::unique_ptr<engine::Component> BarricadeSlot::Clone() const {
  auto copy = std::make_unique<BarricadeSlot>();
  copy->id = id;
  copy->data = data;
  copy->markerFlag = markerFlag;
  copy->initialState = initialState;
  return copy;
}

// Follows the line from the position along the horizontal direction and cuts it with planes
// parallel to the board, giving entry, exit and landing. Any failed condition yields no path.
std::optional<OpeningJumpPath> BarricadeSlot::ComputeVaultPath(Vector3 position, Vector3 direction) const {
  if ((state_ != 1 && state_ != 2) || !IsAvailable() || !blocking_ || !data) return std::nullopt;
  const auto& settings = Settings();
  const engine::Ref<engine::Transform> t = transform();
  const float c = blocking_->center().z;
  const Vector3 size = blocking_->size();
  const Vector3 d = t->InverseTransformDirection(direction);
  // Movement along the board never crosses it, and the divisions by z below need a value away from
  // zero.
  if (engine::Mathf::Approximately(d.z, 0.0f)) return std::nullopt;
  const Vector3 p = t->InverseTransformPoint(position);
  const bool forward = c > p.z;
  // The direction must lead toward the board, not away from it.
  if (forward ? d.z < 0 : d.z > 0) return std::nullopt;
  const float landingPlane = forward ? c + settings.VaultSettings.LandingDistance : c - settings.VaultSettings.LandingDistance;
  const Vector3 h(d.x, 0, d.z);
  auto planeHit = [&](float k, Vector3& out) {
    // The multiple of h that reaches plane z = k: from z = 1 with h.z = -1, the plane at 0.1 gives
    // s = 0.9. Zero or less means the plane is reached already or lies behind.
    const float s = (k - p.z) / h.z;
    if (s <= 0) return false;
    out = p + h * s;
    return true;
  };
  Vector3 landing, entry, exit;
  if (!planeHit(landingPlane, landing) || std::abs(landing.x) > size.x / 2) return std::nullopt;
  // For a board centred at z = 0.1 and 0.045 thick, approached from the front, the near face is at
  // 0.1225 and the far one at 0.0775.
  const float nearFace = forward ? c - size.z / 2 : c + size.z / 2;
  const float farFace = forward ? c + size.z / 2 : c - size.z / 2;
  if (!planeHit(nearFace, entry) || !planeHit(farFace, exit)) return std::nullopt;
  // A body crossing at an angle takes up more of the opening's width, by the length of d in the
  // ground plane over its z part: 1 when straight, about 1.41 at 45 degrees.
  const float w = settings.ControllerRadius * SegmentBoxCheck::kWidthFactor * engine::Vector2(d.x, d.z).magnitude() /
                  std::abs(d.z);
  const float halfWidth = data->GetBoardSize().x / 2;
  // Both edges of the body must fit between the board's ends at the board's plane and at its
  // mirror image. A plane already passed is checked at the starting x.
  for (float offset : {w, -w}) {
    for (float k : {-c, c}) {
      const float s = (k - p.z) / h.z;
      const float x = s <= 0 ? p.x + offset : p.x + offset + h.x * s;
      if (std::abs(x) > halfWidth) return std::nullopt;
    }
  }
  const int kind = GetKind();
  // Checked here because IsOddKind would let a bad kind through with the even kind's height.
  if (kind < 0 || kind > 3) {
    Log::ErrorFormat("barricade slot {0}: board kind {1} is not 0 to 3; no vault path", GetId(), kind);
    return std::nullopt;
  }
  const float height = IsOddKind() ? settings.VaultSettings.VaultHeightOddKind : settings.VaultSettings.VaultHeight;
  // Only entry and exit are raised; the landing keeps the local height of the start, as h has no y
  // part.
  entry.y = height;
  exit.y = height;
  OpeningJumpPath path;
  path.entry = t->TransformPoint(entry);
  path.exit = t->TransformPoint(exit);
  path.landing = t->TransformPoint(landing);
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  const bool contextMode = context && context->GetOptionalInt() && *context->GetOptionalInt() == 1;
  // In these modes the straight line from start to landing, taken at the entry's height, must also
  // be free.
  if (contextMode || session::MatchInfo::GetInstance().GetModeValue() == 5) {
    const Vector3 from(position.x, path.entry.y, position.z);
    const Vector3 to(path.landing.x, path.entry.y, path.landing.z);
    if (engine::Physics::Linecast(from, to, settings.LayerMasks.VaultSightLayers, engine::Physics::QTI::Ignore)) {
      return std::nullopt;
    }
  }
  if (!SegmentBoxCheck::IsVaultPathClear(path, position, settings.LayerMasks.VaultBodyLayers)) return std::nullopt;
  return path;
}

}  // namespace kestrel::world
