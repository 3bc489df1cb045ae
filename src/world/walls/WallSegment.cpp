/*
 * Reads breakable walls from scene files, shows, damages and hides them in battle, and relays a
 * prop's triggers as battle requests. Calls for a segment go through its set, which checks the
 * index and passes them on; the segment leaves blocks and meshes to the base wall and adds health,
 * shading and a shared tally. Awake finds a segment's place in its set and Start loads its
 * durability, so health changes belong after Start. Sets and walls begin active, so Activate has
 * an effect only once a Deactivate has cleared the flag.
 */
#include "world/walls/WallSegment.h"

#include <string>
#include <utility>

#include "battle/RequestSender.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/effects/EffectSpawner.h"
#include "config/ConfigTables.h"
#include "config/tables/physics_tables.gen.h"
#include "config/tables/scene_object_tables.gen.h"
#include "config/tables/SceneObjectRules.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/SerializedFields.h"
#include "engine/SerializedRefs.h"
#include "engine/LayerMask.h"
#include "engine/Transform.h"
#include "render/walls/WallAsset.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"

namespace kestrel::world {

using engine::Ref;
using engine::Vector3;

// Only ever switches the collider on. Tag and layer must both match, and a layer name the project
// does not define gives a negative index, which ends the call before the comparison.
void ApplyWallBlocker(engine::GameObject& wall) {
  if (!wall.CompareTag(WallSegment::kBlockerTag)) return;
  const int layer = engine::LayerMask::NameToLayer(WallSegment::kBlockerLayer);
  if (layer < 0 || wall.layer() != layer) return;
  if (Ref<engine::BoxCollider> box = wall.GetComponent<engine::BoxCollider>()) box->SetEnabled(true);
}

namespace {
template <class T>
engine::SerializedFields::Builder<T> PropFields(const char* type) {
  // Registers the type and its "Id" field together, then returns the builder so that a caller can
  // chain the fields of its own type. A value that is not an integer fails the field and leaves
  // the prop's id as it was.
  engine::ComponentRegistry::Register<T>(type);
  return engine::SerializedFields::Of<T>(type).Custom("Id", [](T& prop, const engine::FieldValue& v) {
    int32_t id = 0;
    if (!v.Get(id)) return false;
    prop.SetId(id);
    return true;
  });
}
template <class T>
void WallFields(const char* type) {
  PropFields<T>(type)
      .Custom("Asset",
              [](T& wall, const engine::FieldValue& v) {
                std::string path;
                if (!v.Get(path)) return false;
                wall.asset = engine::Resources::Load<render::WallAsset>(path);
                return true;
              })
      .Custom("NotTraversalTarget", [](T& wall, const engine::FieldValue& v) { return v.Get(wall.notTraversalTarget); });
}
}  // namespace

void RegisterWallComponents() {
  render::WallAsset::Register();
  WallFields<DestructibleWall>("DestructibleWall");
  // The wall's decal settings by path; the wall keeps its own copy of them.
  engine::SerializedFields::Of<DestructibleWall>("DestructibleWall")
      .Custom("DecalSettings", [](DestructibleWall& wall, const engine::FieldValue& v) {
        // An explicit null means no decals and counts as success, while a path that loads nothing
        // fails the field and keeps the earlier settings.
        if (v.IsNull()) {
          wall.decalSettings = nullptr;
          return true;
        }
        std::string path;
        if (!v.Get(path)) return false;
        engine::Ref<render::WallDecalAsset> settings = engine::Resources::Load<render::WallDecalAsset>(path);
        if (!settings) return false;
        wall.decalSettings = std::make_shared<render::WallDecalSettings>(settings->settings);
        return true;
      });
  WallFields<WallSegment>("WallSegment");
  WallFields<StandaloneWall>("StandaloneWall");
  PropFields<WallIdScope>("WallIdScope");
  PropFields<SegmentOwnerProp>("SegmentOwnerProp").Custom("Data", [](SegmentOwnerProp& prop, const engine::FieldValue& v) {
    // {"PhysicsObjectId": n, "DestroyedEffectId": n, "DamagedEffectId": n, "SurfaceMaterialKind": 0 to 2}
    if (!v.IsObject()) return false;
    // Filled aside and handed to the prop only after the last check, so a malformed entry leaves
    // the prop's earlier data in place.
    auto data = std::make_shared<SegmentOwnerData>();
    const std::pair<const char*, int32_t*> members[] = {{"PhysicsObjectId", &data->physicsObjectId},
                                                        {"DestroyedEffectId", &data->destroyedEffectId},
                                                        {"DamagedEffectId", &data->damagedEffectId},
                                                        {"SurfaceMaterialKind", &data->surfaceMaterialKind}};
    for (const auto& [key, out] : members) {
      const engine::FieldValue member = v.Member(key);
      int value = 0;
      // A null member is accepted as 0; a member of the wrong type rejects the whole object.
      if (!member.IsNull() && !member.Get(value)) return false;
      *out = value;
    }
    if (data->surfaceMaterialKind < 0 || data->surfaceMaterialKind > 2) return false;
    prop.data = std::move(data);
    return true;
  });
  engine::ComponentRegistry::Register<WallSegmentSet>("WallSegmentSet");
  // The order of this list is the segment index that battle messages use, so reordering it in a
  // scene changes which segment a message reaches.
  engine::RefList<WallSegmentSet>("WallSegmentSet", "Segments", &WallSegmentSet::segments);
  engine::RefMember<WallSegmentSet, engine::Transform>("WallSegmentSet", "ProbeAnchor", &WallSegmentSet::probeAnchor);
  engine::ComponentRegistry::Register<WallGroupSwitch>("WallGroupSwitch");
  engine::RefList<WallGroupSwitch>("WallGroupSwitch", "Walls", &WallGroupSwitch::walls);
  engine::RefMember<DestructibleWall, WallGroupSwitch>("DestructibleWall", "GroupSwitch", &DestructibleWall::groupSwitch);
  engine::ComponentRegistry::Register<WallBreakEffect>("WallBreakEffect");
  engine::SerializedFields::Of<WallBreakEffect>("WallBreakEffect").Field("EffectId", &WallBreakEffect::effectId);
  engine::ComponentRegistry::Register<PropRequestSender>("PropRequestSender");
}

// ---- segment ----

std::unique_ptr<engine::Component> WallSegment::Clone() const {
  // Starts from a fresh segment and takes over the scene fields alone. Health, set, owner and
  // cached components stay at their defaults, and the copy finds its own in Awake and Start.
  auto copy = std::make_unique<WallSegment>();
  CopySceneFields(*copy);
  return copy;
}

const SegmentOwnerProp* WallSegment::GetOwnerProp() {
  // Looked up on first use and then cached. While no owner is found, the next call searches again.
  if (!owner_) owner_ = GetComponentInParent<SegmentOwnerProp>(true);
  return owner_.get();
}

void WallSegment::Start() {
  SetUpSegment();  // first: the wall's renderer draws through the filter it caches
  SetUp();
}

void WallSegment::SetUpSegment() {
  meshFilter = GetComponent<engine::MeshFilter>();
  collisionMesh_ = GetComponent<engine::MeshCollider>();
  meshRenderer_ = GetComponent<engine::MeshRenderer>();
  // Registered ahead of the early returns below, so the collision mesh follows the shown mesh even
  // for a segment that ends up without durability.
  AddMeshRebuilt([this](Ref<engine::Mesh> mesh) { UpdateCollisionMesh(mesh); });
  auto objects = config::ConfigTables::GetPhysicsObjectTable();
  if (!objects) return;  // not loaded: health stays 0
  const SegmentOwnerProp* owner = GetOwnerProp();
  if (!owner || !owner->data) {
    Log::ErrorFormat("wall segment {0}: no owner prop with data; its health stays 0", GetId());
    return;
  }
  const config::PhysicsObjectRow* row = objects->GetRow(owner->data->physicsObjectId);
  if (!row) {
    Log::ErrorFormat("wall segment {0}: no physics object row {1}; its health stays 0", GetId(),
                     owner->data->physicsObjectId);
    return;
  }
  durability_ = config::PieceDurability::Of(*row, config::ConfigTables::GetConfigTable71().get());
}

// Runs from the post-setup hook during Awake, so the index is known before Start. A segment listed
// twice takes its first position.
void WallSegment::FindIndexInSet() {
  set_ = GetComponentInParent<WallSegmentSet>(true);
  if (!set_) return;
  for (size_t i = 0; i < set_->segments.size(); ++i) {
    if (set_->segments[i].get() == this) {
      indexInSet_ = static_cast<int>(i);
      return;
    }
  }
}

void WallSegment::CollectChildren() {
  children_.clear();
  for (const Ref<engine::Transform>& t : GetComponentsInChildren<engine::Transform>(false)) {
    // The search can return the segment's own transform, which is left out so that child indices
    // count real children only.
    if (t.get() != transform().get()) children_.push_back(t->gameObject());
  }
}

// Passes the value to the durability, which reports whether this change calls for an effect. The
// owner is looked up only in that case, and an owner without data just means no effect. The shade
// is updated last because it reads the durability's new value.
void WallSegment::SetHealth(float value) {
  using Effect = config::PieceDurability::Effect;
  const Effect effect = durability_ ? durability_->Set(value) : Effect::None;
  health_ = value;
  const SegmentOwnerProp* owner = effect != Effect::None ? GetOwnerProp() : nullptr;
  if (owner && owner->data) {
    const int id = effect == Effect::Destroyed ? owner->data->destroyedEffectId : owner->data->damagedEffectId;
    battle::EffectSpawner::PlayConfiguredEffect(id, transform()->position(), transform()->rotation());
  }
  UpdateDamageShade();
}

// Pushes the current damage to the shader without touching the shared material. With a full health
// of 200, a health of 50 gives 1 - 50 / 200 = 0.75.
void WallSegment::UpdateDamageShade() {
  if (!meshRenderer_) return;
  // One block serves all segments, which works because walls run on the main thread only. It is
  // cleared after use so that nothing carries over to the next segment.
  static engine::MaterialPropertyBlock block;
  // Without a durability row the segment keeps its undamaged look.
  block.SetFloat(kDamageShadeProperty, durability_ ? durability_->ShaderValue() : 0.0f);
  meshRenderer_->SetPropertyBlock(block);
  block.Clear();
}

void WallSegment::UpdateCollisionMesh(Ref<engine::Mesh> mesh) {
  if (collisionMesh_) collisionMesh_->SetSharedMesh(std::move(mesh));
}

// The object goes on before its parts are prepared. EnsureInstance covers the case where
// Deactivate destroyed the fracture instance, and the dirty mark has the job manager refresh the
// mesh in its next update.
void WallSegment::Activate() {
  if (active_) return;
  active_ = true;
  gameObject()->SetActive(true);
  EnsureInstance();
  MarkDirty();
  ApplyWallBlocker(*gameObject());
}

void WallSegment::Deactivate() {
  active_ = false;
  if (instance_) {
    // Compares the mapped colliders with the asset's blocks: with 12 blocks and 11 mapped
    // colliders the instance is destroyed, with 12 of each it is only switched off and kept.
    if (asset && GetBlockMapCount() != asset->blocks.size()) {
      // Colliders were lost: the next activation builds a fresh instance.
      engine::Object::Destroy(instance_);
      colliderSet_ = nullptr;
      instance_ = nullptr;
    } else {
      instance_->SetActive(false);
    }
  }
  gameObject()->SetActive(false);
}

// Applies the hidden state again to a segment already flagged inactive, for when its object was
// switched on by other means, as RestoreSegment does.
void WallSegment::EnsureInactiveState() {
  if (!active_) Deactivate();
}

void WallSegment::HitBlocks(const std::vector<int32_t>& blocks, Vector3 hitPoint) {
  // An index that HitBlock ignores does not stop the rest of the list.
  for (int32_t b : blocks) HitBlock(b, hitPoint);
}

void WallSegment::RepairBlocks(const std::vector<int32_t>& blocks) {
  for (int32_t b : blocks) RepairBlock(b);
}

namespace {
WallSegmentTally& Tallied() {
  // A single tally shared by all segments, so a reset clears the counts for every set at once.
  static WallSegmentTally tally;
  return tally;
}
// A replay hits and breaks blocks again after its rewind repaired them: counted when it happened.
bool Live() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  // Without a session the counts go on; only a replay or a rewind stops them.
  return !(session && (session->IsReplaying() || session->IsRewinding()));
}
}  // namespace

const WallSegmentTally& WallSegment::GetTally() { return Tallied(); }
void WallSegment::ResetTally() { Tallied() = {}; }

void WallSegment::OnBlockHit(int) {
  if (Live()) ++Tallied().hits;
}

// Relies on the broken block's collider being disabled already. With three blocks, the first two
// breaks find a standing collider and count a block each; the third finds none and counts the
// segment too. A missing collider counts as not standing, and a segment repaired and broken down
// again is counted again.
void WallSegment::OnBlockBroken(int) {
  if (!Live()) return;
  ++Tallied().blocksBroken;
  for (const Ref<engine::Collider>& c : GetColliders()) {
    if (c && c->enabled()) return;
  }
  ++Tallied().segmentsBroken;
}

// ---- set ----

std::unique_ptr<engine::Component> WallSegmentSet::Clone() const {
  // The copied references still point at the source's segments and anchor; RemapReferences turns
  // them to the clones. The active flag is not taken over, so a copy starts active.
  auto copy = std::make_unique<WallSegmentSet>();
  copy->segments = segments;
  copy->probeAnchor = probeAnchor;
  return copy;
}

void WallSegmentSet::RemapReferences(const engine::CloneMap& map) {
  for (auto& s : segments) s = map.Remap(s);
  probeAnchor = map.Remap(probeAnchor);
}

// Shared check of the by-index operations. In a set of four, index 4 logs "a hit of segment 4
// ignored; the set has 4 segments" and gives null, and so does an empty slot. The text passed in
// must read as a noun phrase in that message.
WallSegment* WallSegmentSet::At(int segment, const char* what) {
  if (segment >= 0 && static_cast<size_t>(segment) < segments.size() && segments[static_cast<size_t>(segment)]) {
    return segments[static_cast<size_t>(segment)].get();
  }
  Log::ErrorFormat("wall segment set {0}: {1} of segment {2} ignored; the set has {3} segments", gameObject()->name(),
                   what, segment, segments.size());
  return nullptr;
}

void WallSegmentSet::ApplyProbeAnchors() {
  // Giving the renderers one common anchor, the set's own transform if none is assigned, keeps
  // neighbouring segments from being lit from different probe positions.
  Ref<engine::Transform> anchor = probeAnchor ? probeAnchor : transform();
  for (const Ref<engine::Renderer>& r : GetComponentsInChildren<engine::Renderer>(false)) r->probeAnchor = anchor;
}

// Brings back the segments too, including those switched off singly by DeactivateSegment, but only
// after the set itself was deactivated; on an active set the call does nothing.
void WallSegmentSet::Activate() {
  if (active_) return;
  active_ = true;
  gameObject()->SetActive(true);
  for (const Ref<WallSegment>& s : segments) {
    if (s) s->Activate();
  }
}

void WallSegmentSet::Deactivate() {
  active_ = false;
  for (const Ref<WallSegment>& s : segments) {
    if (s) s->Deactivate();
  }
  gameObject()->SetActive(false);
}

void WallSegmentSet::EnsureInactiveState() {
  if (!active_) Deactivate();
}

// Acts only on the change from active to inactive, whereas EnsureInactiveState acts only when the
// flag is already false.
void WallSegmentSet::HideIfActive() {
  if (active_) Deactivate();
}

void WallSegmentSet::SetLocalPose(Vector3 position, engine::Quaternion rotation) {
  transform()->SetLocalPosition(position);
  transform()->SetLocalRotation(rotation);
}

void WallSegmentSet::DeactivateSegment(int segment) {
  if (WallSegment* s = At(segment, "a deactivation")) s->Deactivate();
}

void WallSegmentSet::HitSegment(int segment, const std::vector<int32_t>& blocks) {
  // The call carries block indices but no position, so a default point is passed on.
  if (WallSegment* s = At(segment, "a hit")) s->HitBlocks(blocks, Vector3());
}

void WallSegmentSet::RepairSegment(int segment, const std::vector<int32_t>& blocks) {
  if (WallSegment* s = At(segment, "a repair")) s->RepairBlocks(blocks);
}

void WallSegmentSet::RestoreSegment(int segment, const std::vector<int32_t>& standing) {
  WallSegment* s = At(segment, "a restore");
  if (!s) return;
  // Switches the object on directly, not through Activate, so the segment's active flag keeps its
  // value.
  s->gameObject()->SetActive(true);
  s->ApplyStandingBlocks(standing);
}

float WallSegmentSet::GetSegmentHealth(int segment) {
  WallSegment* s = At(segment, "a health read");
  return s ? s->GetHealth() : 0.0f;
}

void WallSegmentSet::SetSegmentHealth(int segment, float value) {
  if (WallSegment* s = At(segment, "a health change")) s->SetHealth(value);
}

void WallSegmentSet::ShowSegmentChild(int segment, int child) {
  WallSegment* s = At(segment, "showing a child");
  if (!s) return;
  const auto& children = s->GetChildren();
  // The child list is a snapshot from CollectChildren, so an entry may have been destroyed since
  // and is checked as well as the index.
  if (child < 0 || static_cast<size_t>(child) >= children.size() || !children[static_cast<size_t>(child)]) {
    Log::ErrorFormat("wall segment set {0}: child {1} of segment {2} is not there", gameObject()->name(), child,
                     segment);
    return;
  }
  children[static_cast<size_t>(child)]->SetActive(true);
}

// Does its own checks instead of using At, so a child or segment that is not there is passed over
// without a log.
void WallSegmentSet::HideSegmentChild(int segment, int child) {
  if (segment < 0 || static_cast<size_t>(segment) >= segments.size() || !segments[static_cast<size_t>(segment)]) return;
  const auto& children = segments[static_cast<size_t>(segment)]->GetChildren();
  if (child < 0 || static_cast<size_t>(child) >= children.size() || !children[static_cast<size_t>(child)]) return;
  children[static_cast<size_t>(child)]->SetActive(false);
}

// Switches off the objects alone and leaves the active flags and fracture instances as they are. A
// segment still flagged active therefore ignores Activate afterwards; RestoreSegment shows it
// again.
void WallSegmentSet::HideAllSegments() {
  for (const Ref<WallSegment>& s : segments) {
    if (s) s->gameObject()->SetActive(false);
  }
}

// ---- stand-alone wall ----

std::unique_ptr<engine::Component> StandaloneWall::Clone() const {
  // Listeners added with AddGone stay with the source wall; the copy starts with none.
  auto copy = std::make_unique<StandaloneWall>();
  CopySceneFields(*copy);
  return copy;
}

void StandaloneWall::Activate() {
  if (active_) return;
  active_ = true;
  gameObject()->SetActive(true);
  EnsureInstance();
  SetUpRenderer();
  MarkDirty();
  ApplyWallBlocker(*gameObject());
}

void StandaloneWall::SetLocalPose(Vector3 position, engine::Quaternion rotation) {
  transform()->SetLocalPosition(position);
  transform()->SetLocalRotation(rotation);
  // Read after both setters, since the matrix must hold the new position and rotation. It is
  // stored for an inactive wall too, while the refresh below is left to the next Activate.
  SetPoseMatrix(transform()->localToWorldMatrix());
  if (!active_) return;
  EnsureInstance();
  MarkDirty();
  ApplyWallBlocker(*gameObject());
}

void StandaloneWall::Deactivate() {
  active_ = false;
  if (instance_) instance_->SetActive(false);
  gameObject()->SetActive(false);
  // Walks a copy, because a callback may call AddGone and make the original vector reallocate. One
  // added that way is first called at the next Deactivate. The wall is already flagged inactive
  // here, so a callback that calls HideIfActive does not start a second round.
  for (const auto& callback : std::vector<std::function<void()>>(gone_)) {
    if (callback) callback();
  }
}

void StandaloneWall::EnsureInactiveState() {
  if (!active_) Deactivate();
}

// The check keeps listeners from being told again about a wall that is already gone; Deactivate
// itself has none.
void StandaloneWall::HideIfActive() {
  if (active_) Deactivate();
}

void StandaloneWall::RepairAll() {
  const auto& colliders = GetColliders();
  for (size_t i = 0; i < colliders.size(); ++i) {
    // Repairs just the blocks whose collider is off: with blocks 0 and 2 standing and 1 broken,
    // only block 1 is repaired.
    if (colliders[i] && !colliders[i]->enabled()) RepairBlock(static_cast<int>(i));
  }
}

void StandaloneWall::HitBlocks(const std::vector<int32_t>& blocks, Vector3 hitPoint) {
  for (int32_t b : blocks) HitBlock(b, hitPoint);
}

void StandaloneWall::BreakBlocks(const std::vector<int32_t>& blocks) {
  for (int32_t b : blocks) BreakBlock(b);
}

void StandaloneWall::RepairBlocks(const std::vector<int32_t>& blocks) {
  for (int32_t b : blocks) RepairBlock(b);
}

void StandaloneWall::AddGone(std::function<void()> callback) {
  // Empty callbacks are dropped here. The class offers no removal, so whatever a callback captures
  // must stay valid as long as the wall can be deactivated.
  if (callback) gone_.push_back(std::move(callback));
}

// ---- small components ----

void WallBreakEffect::Awake() {
  Ref<DestructibleWall> wall = GetComponent<DestructibleWall>();
  if (!wall) return;
  Ref<WallBreakEffect> self(this);
  // The wall holds a single handler, so the earlier one is kept and called first; assigning
  // without it would silence other components on the same event. The reference to this component
  // is tested at call time because it may be destroyed before the wall.
  auto previous = wall->deactivated;
  wall->deactivated = [previous, self] {
    if (previous) previous();
    if (self) self->Play();
  };
}

void WallBreakEffect::Play() {
  Ref<engine::Transform> t = transform();
  // Takes only the position from the object, so the effect does not turn with the wall.
  if (t) battle::EffectSpawner::PlayConfiguredEffect(effectId, t->position(), engine::Quaternion::identity());
}

void PropRequestSender::Awake() {
  // The prop on the same object decides the id; without one, the value already set stays.
  if (Ref<render::ScenePropBase> prop = GetComponent<render::ScenePropBase>()) propId = prop->GetId();
}

std::unique_ptr<engine::Component> PropRequestSender::Clone() const {
  // The hooks and the pending coroutine are left out on purpose of ownership: their tokens belong
  // to the source's subscriptions, and a clone holding them would remove those listeners when
  // disabled.
  auto copy = std::make_unique<PropRequestSender>();
  copy->propId = propId;
  copy->zone = zone;
  copy->triggers = triggers;
  copy->twinTriggers = twinTriggers;
  return copy;
}

// Keeps one hook per subscription with what OnDisable needs to undo it. A zone, two triggers and
// one twin trigger give 1 + 2 + 2 = 5 hooks. The listeners capture this component by plain
// pointer, so they must be removed before it goes away.
void PropRequestSender::OnEnable() {
  auto send = [this] { SendRequest(kRelayRequestKind); };
  if (zone) hooks_.push_back({zone, zone->AddListener(send), 0});
  for (const Ref<SceneTrigger>& t : triggers) {
    if (t) hooks_.push_back({t, t->AddListener(send), 1});
  }
  for (const Ref<SceneTwinTrigger>& t : twinTriggers) {
    if (!t) continue;
    hooks_.push_back({t, t->AddFirstListener(send), 2});
    hooks_.push_back({t, t->AddSecondListener([this] {
                        // A repeated second event restarts the wait instead of queuing another
                        // request. With a delay of 2 seconds, events at 0 and 1.5 send one
                        // request, at 3.5.
                        if (pending_) StopCoroutine(pending_);
                        pending_ = StartCoroutine(SendAfterDelay());
                      }),
                      3});
  }
}

void PropRequestSender::OnDisable() {
  for (const Hook& h : hooks_) {
    // A source destroyed in the meantime took its listeners with it, so there is nothing to
    // remove.
    if (!h.source) continue;
    // The casts are unchecked, so the kind stored in OnEnable must match the source's type. Zones
    // and triggers share a base class and hence a branch.
    switch (h.kind) {
      case 0:
      case 1: static_cast<SingleEventTrigger&>(*h.source).RemoveListener(h.token); break;
      case 2: static_cast<SceneTwinTrigger&>(*h.source).RemoveFirstListener(h.token); break;
      default: static_cast<SceneTwinTrigger&>(*h.source).RemoveSecondListener(h.token); break;
    }
  }
  // Without this, enabling again would add to the old entries and leave stale tokens for the next
  // disable.
  hooks_.clear();
  if (pending_) StopCoroutine(pending_);
  pending_ = nullptr;
}

engine::Routine PropRequestSender::SendAfterDelay() {
  // The delay is read from the settings at each start, so a changed setting applies from the next
  // event on.
  co_yield std::make_shared<engine::WaitForSeconds>(
      settings::BattleSettings::GetInstance().SceneObjectSettings.RelayRequestDelay);
  // Cleared before sending, so that a later event or a disable does not try to stop a coroutine
  // that has done its waiting.
  pending_ = nullptr;
  SendRequest(kRelayRequestKind);
}

void PropRequestSender::Send(int action) {
  // Gives null both when there is no sender and when the current one is not a battle sender;
  // either way the request is logged and dropped, not kept for later.
  auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
  if (!sender) {
    Log::ErrorFormat("prop {0}: no battle request sender; interaction {1} not sent", propId, action);
    return;
  }
  // Packs the prop kind 6 with the prop's id as owner, so prop 42 is sent as kind 6, owner 42.
  const battle::RequestSender::Ids ids{PackedIdUtil::ComposeKindOwner(kPropKind, static_cast<uint32_t>(propId))};
  sender->SendMessage71(action, std::nullopt, ids);
}

}  // namespace kestrel::world
