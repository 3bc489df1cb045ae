/*
 * Runs a placement slot of the level: its phase, the view of what is placed there, the box that
 * blocks the space and the test whether a character can place. Enabling lists the slot by scene
 * id, and Start builds the trigger box and sets the first phase. Later phase changes go through
 * SetPhase or Reset, which use the placing, completing and clearing steps to switch the blocking
 * box and the view. The view is made on the first real state change, and forwarded operations do
 * nothing before that.
 */
#include "world/level/RegionVolume.h"

#include "battle/util/LevelActivity.h"

#include <algorithm>
#include <cmath>

#include "battle/effects/EffectSpawner.h"
#include "battle/systems/BattleHints.h"
#include "battle/util/BoundsVolume.h"
#include "world/level/BodyTrigger.h"
#include "core/Log.h"
#include "engine/Application.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"

namespace kestrel::world {

using engine::Quaternion;
using engine::Vector3;

namespace {
// Built on first use, so a slot enabled early finds it ready. The pointers do not own the slots;
// OnDisable takes them out.
std::unordered_map<int32_t, RegionVolume*>& Table() {
  static std::unordered_map<int32_t, RegionVolume*> table;
  return table;
}
const settings::BattleSettings& Settings() { return settings::BattleSettings::GetInstance(); }
void SetHint(int32_t id) {
  battle::BattleHints::GetInstance().SetPendingHint(id);
}
// Totals over all slots together, not per slot.
RegionVolume::PhaseCounts& Counts() {
  static RegionVolume::PhaseCounts counts;
  return counts;
}
}  // namespace

const RegionVolume::PhaseCounts& RegionVolume::GetPhaseCounts() { return Counts(); }

RegionVolume* RegionVolume::Find(int32_t id) {
  auto it = Table().find(id);
  return it == Table().end() ? nullptr : it->second;
}

std::vector<RegionVolume*> RegionVolume::All() {
  // The table has no fixed order, so the entries are sorted by scene id to give callers the same
  // order each time.
  std::vector<std::pair<int32_t, RegionVolume*>> listed(Table().begin(), Table().end());
  std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<RegionVolume*> all;
  all.reserve(listed.size());
  for (const auto& [id, volume] : listed) all.push_back(volume);
  return all;
}

void RegionVolume::OnEnable() {
  ScenePropBase::OnEnable();
  RunSetupHook();
  // The first slot with an id keeps it. A second one stays enabled but cannot be reached through
  // Find or All, and registered_ remembers this for OnDisable.
  auto [it, added] = Table().emplace(GetId(), this);
  registered_ = added;
  if (!added) Log::ErrorFormat("region volume: scene id {0} is taken already; this slot is not listed", GetId());
}

void RegionVolume::OnDisable() {
  if (registered_) {
    // The entry goes only if it is this slot's own, so disabling a duplicate does not unlist the
    // slot that holds the id.
    auto it = Table().find(GetId());
    if (it != Table().end() && it->second == this) Table().erase(it);
    registered_ = false;
  }
  RunTeardownHook();
  ScenePropBase::OnDisable();
}

void RegionVolume::Start() {
  if (!data) {
    Log::ErrorFormat("region volume {0}: no definition; the slot stays unused", GetId());
    return;
  }
  engine::Ref<engine::BoxCollider> box = gameObject()->AddComponent<engine::BoxCollider>();
  box->SetCenter(data->GetTriggerCentre());
  box->SetSize(data->GetTriggerSize());
  box->SetIsTrigger(true);
  if (engine::Application::isPlaying()) {
    engine::Ref<battle::BoundsVolume> trigger = gameObject()->GetComponent<battle::BoundsVolume>();
    if (!trigger) trigger = gameObject()->AddComponent<battle::BoundsVolume>();
    MakeBodyTrigger(*trigger, box);
  }
  if (activeState == 0) {
    phase_ = kOpenAtStart;
  } else if (activeState == 1) {
    // SetActiveState returns early when the state does not change, so the state from the scene
    // data is first put back to 0; otherwise the view would be neither made nor shown.
    activeState = 0;
    SetActiveState(1, 0, Vector3());
    GetOrCreateBlockingBox()->SetEnabled(true);
    phase_ = kPlaced;
  } else {
    Log::ErrorFormat("region volume {0}: active state {1} is not 0 or 1", GetId(), activeState);
  }
}

void RegionVolume::EnsureView() {
  // Does nothing once a view exists, and leaves the slot without one when there is no definition
  // or prefab. The other methods therefore check view_ before using it.
  if (view_ || !data || !data->viewPrefab) return;
  engine::Ref<engine::GameObject> instance = engine::Object::Instantiate(data->viewPrefab, transform(), false);
  if (!instance) return;
  for (const engine::Ref<engine::Component>& c : instance->GetComponents<engine::Component>()) {
    // The first component that implements the view interface is used, and view_ does not own it. A
    // prefab without one is wrapped in the default view, which defaultView_ owns.
    if (auto* view = dynamic_cast<IRegionVolumeView*>(c.get())) {
      view_ = view;
      return;
    }
  }
  defaultView_ = std::make_unique<RegionVolumeDefaultView>(instance);
  view_ = defaultView_.get();
}

void RegionVolume::SetActiveState(int state, float angle, Vector3 position) {
  if (state == activeState) return;
  EnsureView();
  if (activeState != 0 && view_) view_->Hide();
  activeState = state;
  // posedState_ is not reset by Deactivate. Showing state 1 again after a clear keeps the earlier
  // pose and ignores the angle and position passed in.
  if (state != posedState_) {
    posedState_ = state;
    if (view_) view_->SetLocalPose(position, Quaternion::Euler(0, angle, 0));
  }
  if (view_) view_->Show();
}

void RegionVolume::Deactivate() {
  if (activeState == 0) return;
  activeState = 0;
  if (view_) view_->Hide();
}

// The box is made once and then reused. Callers set whether it is enabled, as creating it here
// does not decide that.
engine::Ref<engine::BoxCollider> RegionVolume::GetOrCreateBlockingBox() {
  if (!blocking_) {
    blocking_ = gameObject()->AddComponent<engine::BoxCollider>();
    if (data) {
      blocking_->SetCenter(data->GetBlockingCentre());
      blocking_->SetSize(data->GetBlockingSize());
    }
  }
  return blocking_;
}

void RegionVolume::BeginPlacing() {
  ++Counts().placingBegun;
  GetOrCreateBlockingBox()->SetEnabled(true);
  // The effect waits for the placement delay; Cancel and Complete both drop it if it has not
  // played by then.
  Invoke([this] { PlayPlacementEffect(); }, data ? data->placementDelay : 0.0f);
}

void RegionVolume::Clear() {
  ++Counts().cleared;
  Deactivate();
  if (blocking_) blocking_->SetEnabled(false);
}

// A cancel also runs Clear, so it adds one to both the cancelled and the cleared count.
void RegionVolume::Cancel() {
  ++Counts().cancelled;
  Clear();
  CancelInvoke();
}

// Ends placing: the blocking box goes off and the view is shown in state 1. It also works on a
// slot that never began placing, since the box is then made first.
void RegionVolume::Complete() {
  ++Counts().placed;
  GetOrCreateBlockingBox()->SetEnabled(false);
  SetActiveState(1, 0, Vector3());
  // Drops a placement effect still waiting, so it does not play after the slot is finished.
  CancelInvoke();
  if (data) {
    battle::EffectSpawner::PlayConfiguredEffect(data->placedEffectId, transform()->position(),
                                                transform()->rotation() * Quaternion::Euler(0, 180, 180));
  }
}

void RegionVolume::PlayPlacementEffect() {
  if (!data) return;
  ++Counts().placementEffects;
  engine::Ref<engine::BoxCollider> box = GetOrCreateBlockingBox();
  battle::EffectSpawner::PlayConfiguredEffect(data->placementEffectId, transform()->TransformPoint(box->center()),
                                              transform()->rotation() * Quaternion::Euler(0, 180, 0));
}

void RegionVolume::SetPhase(int next) {
  const int from = phase_;
  phase_ = next;
  // Both open phases count as the same starting point for a change.
  const bool open = from == kOpen || from == kOpenAtStart;
  const bool valid = next >= 1 && next <= 4 && (open || from == kPlacing || from == kPlaced);
  if (!valid) {
    Log::ErrorFormat("region volume {0}: no change from phase {1} to {2}", GetId(), from, next);
    return;
  }
  if (next == kPlaced) {
    Complete();
  } else if (next == kPlacing) {
    // Placing begins only from an open phase. Going back from placed only clears the slot, and
    // repeating the placing phase does nothing more.
    if (open) BeginPlacing();
    else if (from == kPlaced) Clear();
  } else {  // 2 or 3
    // Leaving the placing phase has to cancel the delayed effect as well, while a placed slot only
    // needs clearing. Coming from an open phase there is nothing to undo.
    if (from == kPlacing) Cancel();
    else if (from == kPlaced) Clear();
  }
}

void RegionVolume::Reset() {
  Clear();
  phase_ = kOpenAtStart;
}

// Works in the slot's own space, where the slot's face is the plane z = 0, and follows the view
// line from the eye to that plane. Without a definition nothing is in range; kinds other than 0, 1
// and 2 have no geometric limit here.
bool RegionVolume::IsInPlacementRange(Vector3 bodyPosition, Vector3 eyePosition, Vector3 viewDirection) const {
  if (!data) return false;
  const auto& r = Settings().ReinforcementSettings;
  const engine::Ref<engine::Transform> t = transform();
  const Vector3 p = t->InverseTransformPoint(bodyPosition);
  const Vector3 e = t->InverseTransformPoint(eyePosition);
  const Vector3 d = t->InverseTransformDirection(viewDirection).normalized();
  const Vector3 c = data->GetBlockingCentre();
  const Vector3 s = data->GetBlockingSize();
  const int kind = GetKind();
  if (kind == 0 || kind == 1) {
    if (std::abs(p.y) > r.MaxHeightOffset) return false;
    if (d.z < r.MinFacingDot) return false;
    // With the eye at z = -1.2 and a view z of 0.8, the view line meets the plane after 1.5.
    const float reach = -e.z / d.z;
    // A ray along the plane has no finite reach: out of range.
    if (!std::isfinite(reach) || reach < 0 || reach > r.MaxReach) return false;
    // h is the meeting point measured from the blocking centre. A box 2 wide and 1 high accepts x
    // up to 1 either side and y up to 1 above or below, as only the width is halved.
    const Vector3 h = e + d * reach - c;
    return std::abs(h.x) <= s.x / 2 && std::abs(h.y) <= s.y;
  }
  if (kind == 2) {
    const float reach = -e.z / d.z;
    if (!std::isfinite(reach) || reach > r.MaxReach) return false;
    if (d.z < 0) return false;
    // The view must point down far enough in the slot's space: -d.y is 1 when looking straight
    // along local minus y and 0 when looking level.
    if (-d.y < r.MinDownwardDot) return false;
    const Vector3 h = e + d * reach - c;
    return std::abs(h.x) <= s.x / 2 && std::abs(h.y) <= s.y / 2;
  }
  return true;
}

// Looks for colliders with a blocking tag inside the blocking box, placed at the given local
// centre. It reads the definition without a check, so the slot must have one; CanPlace makes sure
// of that through the range test.
bool RegionVolume::IsPlacementBlocked(Vector3 localCentre) const {
  std::array<engine::Ref<engine::Collider>, kBufferSize>& buffer = [] () -> auto& {
    static std::array<engine::Ref<engine::Collider>, kBufferSize> colliders;
    return colliders;
  }();
  // The overlap call takes half extents, hence the half size.
  const int count = engine::Physics::OverlapBoxNonAlloc(transform()->TransformPoint(localCentre),
                                                        data->GetBlockingSize() * 0.5f, buffer, transform()->rotation(),
                                                        Settings().ReinforcementSettings.BlockingLayers);
  bool blocked = false;
  for (int i = 0; i < count && !blocked; ++i) {
    const engine::Ref<engine::Collider>& c = buffer[static_cast<size_t>(i)];
    if (!c) continue;
    const std::string& tag = c->gameObject()->tag();
    blocked = std::any_of(kBlockingTags.begin(), kBlockingTags.end(), [&](const char* t) { return tag == t; });
  }
  // The buffer is static and shared between calls, so the used entries are emptied to keep no
  // references to colliders afterwards.
  std::fill(buffer.begin(), buffer.begin() + count, nullptr);
  return blocked;
}

// Answers whether placing may begin and sets a hint for each refusal; a success leaves the pending
// hint alone.
bool RegionVolume::CanPlace(Vector3 bodyPosition, Vector3 eyePosition, Vector3 viewDirection) const {
  const auto& hints = Settings().HintTextIds;
  const bool open = phase_ == kOpen || phase_ == kOpenAtStart;
  const RegionVolume* linked = linkedVolume.get();
  // A linked slot must be open too, so two linked slots cannot both be taken. Without a link this
  // test passes.
  const bool linkedOpen = !linked || linked->GetPhase() == kOpen || linked->GetPhase() == kOpenAtStart;
  // The cheap state tests come first and the physics query runs only once they and the range test
  // pass. A slot that is busy gives the same hint as one that is out of range.
  if (activeState == 0 && open && linkedOpen && IsInPlacementRange(bodyPosition, eyePosition, viewDirection)) {
    if (IsPlacementBlocked(data->GetBlockingCentre())) {
      SetHint(hints.PlateBlocked);
      return false;
    }
    return true;
  }
  SetHint(hints.PlateOutOfRange);
  return false;
}

Quaternion RegionVolume::GetPlacementRotation() const {
  const int kind = GetKind();
  if (kind == 0 || kind == 1) return transform()->rotation();
  // The rightmost turn applies first: half a turn about y, then a tilt of -90 degrees about x,
  // both within the slot's own rotation.
  if (kind == 2) return transform()->rotation() * Quaternion::Euler(-90, 0, 0) * Quaternion::Euler(0, 180, 0);
  Log::ErrorFormat("region volume {0}: no placement pose for kind {1}", GetId(), kind);
  return transform()->rotation();
}

Vector3 RegionVolume::GetPlacementPosition() const {
  const int kind = GetKind();
  if (kind == 0 || kind == 1) {
    // The place to stand lies on the slot's local minus z side: a distance of 0.5 gives the local
    // point (0, 0, -0.5).
    return transform()->TransformPoint(Vector3(0, 0, -Settings().ReinforcementSettings.StandOffDistance));
  }
  if (kind == 2) return transform()->position();
  Log::ErrorFormat("region volume {0}: no placement pose for kind {1}", GetId(), kind);
  return transform()->position();
}

// For kind 2 the plane has a zero normal, which callers can take as having no face.
engine::Plane RegionVolume::GetFacePlane() {
  if (GetKind() == 2) {
    engine::Plane none;
    none.normal = Vector3();
    return none;
  }
  // Worked out once and then kept, so moving the slot afterwards does not move the plane. A
  // blocking depth of 0.2 puts it 0.1 in front of the origin.
  if (!facePlane_) {
    const Vector3 forward = transform()->forward();
    const float half = data ? data->GetBlockingSize().z / 2 : 0.0f;
    facePlane_ = engine::Plane(forward, transform()->position() + forward * half);
  }
  return *facePlane_;
}

namespace {
// The server's operations on a slot that reached its view, for the level's summary.
void CountViewOperation() { ++battle::LevelActivity::Current().plateViewOperations; }
}  // namespace

void RegionVolume::ForwardViewOperation4(int key, int value) {
  // The view takes a span, so the single value is wrapped in an array that lives only for this
  // call.
  const int32_t values[1] = {value};
  // The comma keeps both calls under the one condition, so an operation is counted only when a
  // view received it.
  if (view_) view_->ViewOperation4(key, values), CountViewOperation();
}
void RegionVolume::ForwardViewOperation5(int key, int value) {
  const int32_t values[1] = {value};
  if (view_) view_->ViewOperation5(key, values), CountViewOperation();
}
// The one forwarded operation that returns a value; it is not counted, and gives 0 without a view.
float RegionVolume::ForwardViewOperation6(int key) { return view_ ? view_->ViewOperation6(key) : 0.0f; }
void RegionVolume::ForwardViewOperation7(int key, float value) {
  if (view_) view_->ViewOperation7(key, value), CountViewOperation();
}
void RegionVolume::ForwardViewOperation8(int key, int value) {
  if (view_) view_->ViewOperation8(key, value), CountViewOperation();
}
void RegionVolume::ForwardViewOperation9(int key, int value) {
  if (view_) view_->ViewOperation9(key, value), CountViewOperation();
}
void RegionVolume::Trigger() {
  if (view_) view_->ViewOperation3(), CountViewOperation();
}
void RegionVolume::ForwardViewOperation11() {
  if (view_) view_->ViewOperation11(), CountViewOperation();
}
void RegionVolume::ForwardViewOperation10(int key, std::span<const int32_t> values) {
  if (view_) view_->ViewOperation10(key, values), CountViewOperation();
}

std::unique_ptr<engine::Component> RegionVolume::Clone() const {
  // Only the scene settings are copied. View, boxes, phase and table entry belong to the original,
  // and the copy makes its own when it is enabled and started. As the id is copied too, the copy
  // is not listed while the original still holds it.
  auto copy = std::make_unique<RegionVolume>();
  copy->id = id;
  copy->data = data;
  copy->activeState = activeState;
  copy->linkedVolume = linkedVolume;
  return copy;
}

}  // namespace kestrel::world
