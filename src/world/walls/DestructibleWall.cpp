/*
 * Breaks and repairs a wall block by block, where a block stands while its collider is enabled.
 * Setup instantiates the fracture prefab, numbers its colliders and builds the renderer. Hits,
 * state values and lists of standing blocks all lead to BreakBlock, which switches a collider off
 * and marks the wall for a rebuild; Refresh then turns the enabled flags into a new mesh and tells
 * the subscribers. The broken flag, once set, outlasts repairs and is cleared only when
 * EnsureInstance builds the block map.
 */
#include "world/walls/DestructibleWall.h"

#include <string>

#include "battle/audio/BattleAudio.h"
#include "battle/effects/EffectSpawner.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "platform/SoundIds.h"
#include "render/culling/RayCulledRenderer.h"
#include "render/culling/VisibilityProbe.h"
#include "settings/SceneSettings.h"
#include "world/walls/WallBlockOwner.h"
#include "world/walls/WallSegment.h"
#include "battle/util/LevelActivity.h"

namespace kestrel::world {

using engine::Ref;
using engine::Vector3;

// Runtime state such as the instance, renderer, block map and callbacks is left out, so a clone
// builds its own in SetUp.
void DestructibleWall::CopySceneFields(DestructibleWall& to) const {
  to.id = id;
  to.asset = asset;
  to.decalSettings = decalSettings;
  to.notTraversalTarget = notTraversalTarget;
  to.meshFilter = meshFilter;
  to.groupSwitch = groupSwitch;
}

std::unique_ptr<engine::Component> DestructibleWall::Clone() const {
  auto copy = std::make_unique<DestructibleWall>();
  CopySceneFields(*copy);
  return copy;
}

void DestructibleWall::SetUp() {
  if (!asset) {
    SetEnabled(false);
    return;
  }
  if (!meshFilter) meshFilter = GetComponent<engine::MeshFilter>();
  pose_ = transform()->localToWorldMatrix();
  EnsureInstance();
  SetUpRenderer();
}

void DestructibleWall::RunSetup() {
  RunSetupHook();
  OnPostSetup();
}

void DestructibleWall::EnsureInstance() {
  if (instance_) {
    // An existing instance is only shown again: broken blocks stay broken and the numbering is
    // unchanged.
    instance_->SetActive(true);
    return;
  }
  if (!asset) return;
  if (asset->fracturePrefab) {
    instance_ = engine::Object::Instantiate(asset->fracturePrefab, transform(), false);
    colliderSet_ = instance_ ? instance_->GetComponent<render::WallColliderSet>() : nullptr;
  }
  // Without a collider set the wall counts zero blocks, and CheckBlock refuses every index.
  if (!colliderSet_) return;
  colliderSet_->SetOwner(this, Ref<engine::Component>(this));
  broken_ = false;
  blockIndex_.clear();
  for (size_t i = 0; i < colliderSet_->colliders.size(); ++i) {
    // A block's number is its position in this list; the same number indexes the asset's blocks
    // and the state bytes in Refresh, so the orders must agree.
    blockIndex_[colliderSet_->colliders[i].get()] = static_cast<int32_t>(i);
  }
  // The blocks answer by their ids to what hits them.
  Ref<WallBlockOwner> owner = GetComponent<WallBlockOwner>();
  if (!owner) owner = gameObject()->AddComponent<WallBlockOwner>();
  if (owner) owner->Take(*this);
}

void DestructibleWall::SetUpRenderer() {
  if (renderer_ && renderer_->IsValid()) {
    renderer_->Apply();
    return;
  }
  Ref<engine::MeshRenderer> meshRenderer = GetComponent<engine::MeshRenderer>();
  // Runs from 2 to 63 and wraps: 10 becomes 11, while 63 gives 0 and is lifted to 2, so 0 and 1
  // are never handed out.
  stencilCounter_ = std::max(2, (stencilCounter_ + 1) % 64);
  if (renderer_) renderer_->Dispose();
  renderer_ = std::make_shared<render::GeometryData>(stencilCounter_, meshFilter, meshRenderer, asset.get(),
                                                     decalSettings.get());
  renderer_->Init();
  renderer_->SwapMaterial(true);
}

bool DestructibleWall::Refresh() {
  if (!renderer_ || !renderer_->IsValid()) return false;
  ++battle::LevelActivity::Current().wallMeshesRebuilt;
  if (broken_) {
    // One byte per block, in block order: three blocks with the middle one broken give 255, 0,
    // 255. A missing collider counts as broken. An unbroken wall passes no list.
    std::vector<uint8_t> states;
    states.reserve(GetColliders().size());
    for (const Ref<engine::Collider>& c : GetColliders()) states.push_back(c && c->enabled() ? 255 : 0);
    renderer_->Apply(&states, [this](Ref<engine::Mesh> mesh) { RaiseMeshRebuilt(mesh); });
  } else {
    renderer_->Apply(nullptr, [this](Ref<engine::Mesh> mesh) { RaiseMeshRebuilt(mesh); });
  }
  if (groupSwitch) groupSwitch->Refresh();
  return true;
}

// Only asks for a rebuild; the mesh is unchanged when this returns. False means no manager exists
// and nothing was queued.
bool DestructibleWall::MarkDirty() {
  render::VisibilityManager* manager = render::VisibilityManager::GetInstance();
  if (!manager) return false;
  manager->MarkForRebuild(this);
  return true;
}

// Callers dereference the collider straight after this check, so a null entry is refused like an
// index out of range. The sign is tested before the cast, which would turn -1 into a huge index.
bool DestructibleWall::CheckBlock(int block, const char* what) const {
  const size_t count = GetColliders().size();
  if (block >= 0 && static_cast<size_t>(block) < count && GetColliders()[static_cast<size_t>(block)]) return true;
  Log::ErrorFormat("destructible wall {0}: {1} of block {2} ignored; the wall has {3} blocks", GetId(), what, block,
                   count);
  return false;
}

void DestructibleWall::MarkBroken() {
  broken_ = true;
  if (Ref<render::RayCulledRenderer> culled = GetComponent<render::RayCulledRenderer>()) {
    // Counted only while still enabled, so a second call for the same wall adds nothing.
    if (culled->enabled()) ++battle::LevelActivity::Current().culledRenderersReleased;
    culled->ResetVisible();
    culled->SetEnabled(false);
  }
  // The wall object's own colliders stop being solid, leaving the separate block colliders to
  // stand for what remains.
  for (const Ref<engine::Collider>& c : gameObject()->GetComponents<engine::Collider>()) c->SetIsTrigger(true);
}

void DestructibleWall::BreakBlock(int block) {
  if (!enabled() || !CheckBlock(block, "a break")) return;
  // Read before the collider is switched off: breaking a block twice counts and reports it once,
  // though each call marks the wall for a rebuild.
  const bool stood = GetColliders()[static_cast<size_t>(block)]->enabled();
  if (stood) ++battle::LevelActivity::Current().wallBlocksBroken;
  if (!broken_) MarkBroken();
  GetColliders()[static_cast<size_t>(block)]->SetEnabled(false);
  MarkDirty();
  if (stood) OnBlockBroken(block);
}

// The broken flag stays set even when the last block is repaired, so Refresh goes on building from
// the state bytes. A disabled wall can be repaired, while BreakBlock ignores one.
void DestructibleWall::RepairBlock(int block) {
  if (!CheckBlock(block, "a repair")) return;
  const Ref<engine::Collider>& collider = GetColliders()[static_cast<size_t>(block)];
  if (!collider->enabled()) ++battle::LevelActivity::Current().wallBlocksRepaired;
  collider->SetEnabled(true);
  MarkDirty();
}

// A value names one block to break, and no value repairs the whole wall: 5 breaks block 5, while
// 3000000000 becomes -1 and is logged by CheckBlock.
void DestructibleWall::ApplyStateValue(std::optional<uint32_t> value) {
  if (value) {
    // Beyond any int a value names no block: refused as one outside the wall.
    BreakBlock(*value > static_cast<uint32_t>(INT32_MAX) ? -1 : static_cast<int>(*value));
    return;
  }
  for (size_t i = 0; i < GetColliders().size(); ++i) RepairBlock(static_cast<int>(i));
}

void DestructibleWall::HitBlock(int block, Vector3 hitPoint) {
  if (!CheckBlock(block, "a hit")) return;
  ++battle::LevelActivity::Current().wallHits;
  OnBlockHit(block);
  const int surface = GetSurfaceType();
  if (surface == 3 || surface == 4) {
    // The centre is taken while the collider has yet to be switched off by BreakBlock below.
    const Vector3 centre = GetColliders()[static_cast<size_t>(block)]->bounds().center;
    // Points from the hit towards the block's centre, flattened to the horizontal: a hit at (0, 1,
    // 0) on a centre at (0, 2, 1) gives (0, 0, 1).
    Vector3 away = centre - hitPoint;
    away.y = 0;
    const engine::Quaternion rotation = engine::Quaternion::LookRotation(away);
    if (settings::SceneSettings* scene = settings::SceneSettings::GetInstance()) {
      const auto& entries = scene->Effects.BreakEffects;
      // A missing settings entry skips only the effect; the sound below still plays.
      if (static_cast<size_t>(kBreakEffectEntry) < entries.size() && !entries[kBreakEffectEntry].Name.empty()) {
        const auto& e = entries[kBreakEffectEntry];
        battle::EffectSpawner::PlayEffect(e.Name, std::nullopt, true, centre, rotation, e.Value);
      }
    }
    auto emitter = battle::BattleAudio::PlayAt(2, platform::SoundEventIds::Get(kBreakSoundEntry), centre);
    battle::BattleAudio::SetSwitch(static_cast<int32_t>(kBreakSwitchGroup), static_cast<int32_t>(kBreakSwitchState),
                                   emitter);
  }
  BreakBlock(block);
}

void DestructibleWall::ApplyStandingBlocks(const std::vector<int32_t>& standing) {
  // The list may arrive before SetUp has run, so the blocks are built here first.
  if (!colliderSet_) {
    EnsureInstance();
    SetUpRenderer();
  }
  const size_t count = GetColliders().size();
  // Only the lengths are compared, so the list must hold distinct indices. A full list changes
  // nothing and repairs nothing.
  if (standing.size() == count) return;
  MarkBroken();
  std::vector<bool> stands(count, false);
  // With 4 blocks and a list of 0, 2 and 9, the 9 is logged and blocks 1 and 3 are broken.
  for (int32_t i : standing) {
    if (i >= 0 && static_cast<size_t>(i) < count) {
      stands[static_cast<size_t>(i)] = true;
    } else {
      Log::ErrorFormat("destructible wall {0}: standing block {1} ignored; the wall has {2} blocks", GetId(), i, count);
    }
  }
  for (size_t i = 0; i < count; ++i) {
    if (!stands[i]) BreakBlock(static_cast<int>(i));
  }
}

// Gives -1 for a collider that is not one of the blocks, null included.
int DestructibleWall::GetBlockIndex(const engine::Collider* collider) const {
  auto it = blockIndex_.find(collider);
  return it == blockIndex_.end() ? -1 : it->second;
}

// The point comes from the asset, not the collider, so a broken block still has one. It lies in
// the wall's local plane at z 0.
std::optional<Vector3> DestructibleWall::GetBlockWorldPoint(const engine::Collider* collider) const {
  const int block = GetBlockIndex(collider);
  if (block < 0 || !asset || static_cast<size_t>(block) >= asset->blocks.size()) return std::nullopt;
  const render::WallBlock& b = asset->blocks[static_cast<size_t>(block)];
  return transform()->TransformPoint({b.centerX, b.centerY, 0});
}

// The nearest scope decides the id first, then a segment, and the wall's own id serves last. The
// segment form keeps only the low 16 bits of the block, so 65537 would become 1.
std::optional<ecs::PackedId> DestructibleWall::GetBlockId(int block) const {
  const Ref<engine::GameObject> from = colliderSet_ ? colliderSet_->gameObject() : gameObject();
  const uint32_t value = static_cast<uint32_t>(block);
  if (Ref<WallIdScope> scope = from->GetComponentInParent<WallIdScope>(true)) {
    return ecs::PackedId(PackedIdUtil::ComposeNoSlot(4, static_cast<uint32_t>(scope->GetId()), value));
  }
  if (Ref<WallSegment> segment = from->GetComponentInParent<WallSegment>(true)) {
    const SegmentOwnerProp* owner = segment->GetOwnerProp();
    const uint32_t ownerId = owner ? static_cast<uint32_t>(owner->GetId()) : 0;
    return ecs::PackedId(
        PackedIdUtil::Compose(21, ownerId, static_cast<uint32_t>(segment->GetIndexInSet()), value & 0xFFFF));
  }
  return ecs::PackedId(PackedIdUtil::ComposeNoSlot(2, static_cast<uint32_t>(GetId()), value));
}

void DestructibleWall::SetRendererVisible(bool visible) {
  if (renderer_) renderer_->SetVisible(visible);
}

const std::vector<Ref<engine::Collider>>& DestructibleWall::GetColliders() const {
  // A shared empty list lets callers loop and hold the reference without testing for a collider
  // set.
  static const std::vector<Ref<engine::Collider>> none;
  return colliderSet_ ? colliderSet_->colliders : none;
}

void DestructibleWall::Deactivate() {
  // Listeners are told while the object is still active.
  if (deactivated) deactivated();
  gameObject()->SetActive(false);
  if (renderer_) renderer_->Apply();
}

void DestructibleWall::Show() { gameObject()->SetActive(true); }

void DestructibleWall::TearDown() {
  // Cancelled first, so the manager does not rebuild a wall whose renderer is already disposed.
  if (auto* manager = render::VisibilityManager::GetInstance()) manager->CancelRebuild(this);
  if (renderer_) renderer_->Dispose();
  RunTeardownHook();
}

// The list is never edited in place: a copy is extended and swapped in. If another thread swapped
// first, the exchange reloads the current list and the loop copies again, so no registration is
// lost. The callback is copied rather than moved because the loop may repeat.
int DestructibleWall::AddMeshRebuilt(MeshCallback callback) {
  const int key = nextCallbackKey_.fetch_add(1);
  auto current = meshRebuilt_.load();
  for (;;) {
    auto next = std::make_shared<Callbacks>(current ? *current : Callbacks());
    next->emplace_back(key, callback);
    if (meshRebuilt_.compare_exchange_weak(current, std::shared_ptr<const Callbacks>(std::move(next)))) return key;
  }
}

void DestructibleWall::RemoveMeshRebuilt(int key) {
  auto current = meshRebuilt_.load();
  for (;;) {
    if (!current) return;
    auto next = std::make_shared<Callbacks>(*current);
    std::erase_if(*next, [key](const auto& entry) { return entry.first == key; });
    if (meshRebuilt_.compare_exchange_weak(current, std::shared_ptr<const Callbacks>(std::move(next)))) return;
  }
}

void DestructibleWall::RaiseMeshRebuilt(Ref<engine::Mesh> mesh) {
  // The loaded pointer keeps this list alive while callbacks add or remove entries. Such changes
  // show from the next raise on, so a callback removed meanwhile may still be called once.
  const auto callbacks = meshRebuilt_.load();
  if (!callbacks) return;
  for (const auto& [key, callback] : *callbacks) {
    if (callback) callback(mesh);
  }
}

namespace {
WallGroupSwitch::GroupHook& GroupHookSlot() {
  // A local static is built on first use, so the hook can be set during static initialisation.
  static WallGroupSwitch::GroupHook hook;
  return hook;
}
}  // namespace

void WallGroupSwitch::SetGroupHook(GroupHook hook) { GroupHookSlot() = std::move(hook); }

// One broken wall is enough, and null entries count as unbroken. The hook gets the current answer
// on each call, changed or not.
void WallGroupSwitch::Refresh() {
  bool anyBroken = false;
  for (const Ref<DestructibleWall>& w : walls) anyBroken = anyBroken || (w && w->IsBroken());
  if (group && GroupHookSlot()) GroupHookSlot()(*group, anyBroken);
}

}  // namespace kestrel::world
