/*
 * Turns requests from battle code into visible scene state: shader values, enabled components,
 * trajectory and marker data, and particle playback. The trajectory view and target markers mostly
 * store what should be shown, and callers read it back through getters. Clocked particle effects
 * join two managers, the battle manager by start time and the visibility manager by culling index,
 * and one shared exit path takes them out of both. That membership has to be given up before an
 * effect goes away, since both are handed raw pointers.
 */
#include "battle/manager/SceneEffects.h"

#include "battle/BattleManager.h"
#include "core/Log.h"
#include "engine/Camera.h"
#include "engine/Transform.h"

namespace kestrel::battle {

void MaterialPropertyBinding::Bind(engine::Ref<ScreenEffectPart> part, const std::string& property) {
  // The check comes before any assignment, so a failed call keeps whatever part and property were
  // bound earlier.
  if (!part.get()) {
    Log::Error("MaterialPropertyBinding: no part to bind " + property + " to");
    return;
  }
  part_ = std::move(part);
  propertyId_ = engine::Shader::PropertyToID(property);
}

void MaterialPropertyBinding::Set(float value) {
  ScreenEffectPart* part = part_.get();
  if (part && part->material) part->material->SetFloat(propertyId_, value);
}

void CloseRangeEffect::Play() {
  ++plays_;
  SetEnabled(true);
}

namespace {
// One drawer serves every view, because it is file-wide state and not a member.
TrajectoryView::Drawer trajectoryDrawer = nullptr;
}  // namespace

void TrajectoryView::SetDrawer(Drawer drawer) { trajectoryDrawer = drawer; }

void TrajectoryView::Hide() {
  requested_ = false;
  landingShown_ = false;
  pathShown_ = false;
  path_.clear();
}

void TrajectoryView::ShowLanding(engine::Vector3 point, engine::Quaternion rotation, float markerSize,
                                 float ringScale) {
  landingShown_ = true;
  landingPoint_ = point;
  landingRotation_ = rotation;
  markerSize_ = markerSize;
  ringScale_ = ringScale;
}

void TrajectoryView::SetPath(const std::vector<engine::Vector3>& points) {
  path_.assign(points.begin(), points.end());
  pathShown_ = !path_.empty();
}

// With a drawer installed, requested_ stays untouched, so IsShown depends on the drawer calling
// ShowLanding or SetPath on the view it receives.
void TrajectoryView::Draw(int rowId, bool flag, engine::Camera* camera) {
  drawnRow_ = rowId;
  drawnFlag_ = flag;
  ++draws_;
  if (trajectoryDrawer) {
    trajectoryDrawer(rowId, flag, camera, *this);
  } else {
    requested_ = true;
  }
}

// The position query decides on a change of id whether a marker appears, and ownership is sampled
// only then. Later calls with the same id just move the marker or drop it; once dropped, it stays
// off until the id changes.
void TargetMarkers::Update(ecs::PackedId id) {
  if (id != current_) {
    current_ = id;
    shown_.reset();
    // An id value of 0 means no target: the old marker is already cleared and neither query runs.
    if (id.value == 0) return;
    engine::Vector3 position;
    if (position_ && position_(id, position)) {
      shown_ = id;
      markerPosition_ = position;
      shownLocal_ = local_ && local_(id);
    }
    return;
  }
  if (!shown_) return;
  engine::Vector3 position;
  if (!position_ || !position_(id, position)) {
    shown_.reset();
    return;
  }
  markerPosition_ = position;
}

void ClockedParticleEffect::Awake() {
  cachedTransform_ = transform();
  for (const auto& system : particleSystems) {
    if (system) system->main().SetCullingMode(particleCullingMode);
  }
}

void ClockedParticleEffect::OnEnable() {
  auto* culling = render::VisibilityManager::GetInstance();
  // AddCullable's result sets the renderers' first state, before any visibility event arrives.
  // With a radius of 0 or less they are left as they are.
  if (culling && radius > 0) SetVisible(culling->AddCullable(this));
}

void ClockedParticleEffect::OnDisable() { Leave(); }

// Destroyed while enabled, the engine disables first; this covers the rest, so no manager keeps a dead pointer.
void ClockedParticleEffect::OnDestroy() { Leave(); }

// Reached from both disable and destroy, so it must tolerate running twice: resetting the index to
// -1 makes the second pass skip the culling removal.
void ClockedParticleEffect::Leave() {
  if (startTime_ > 0) {
    if (auto* manager = BattleManager::GetInstance()) manager->UnregisterClockedEffect(this);
  }
  auto* culling = render::VisibilityManager::GetInstance();
  if (culling && cullingIndex_ >= 0) {
    culling->RemoveCullable(this);
    cullingIndex_ = -1;
  }
}

void ClockedParticleEffect::SetStartTime(float time) {
  BattleManager* manager = BattleManager::GetInstance();
  // Membership is judged by the old time, so leaving must come before the assignment. Going from 5
  // to 0 unregisters and does not rejoin; going from 5 to 7 does both.
  if (startTime_ > 0 && manager) manager->UnregisterClockedEffect(this);
  startTime_ = time;
  if (time > 0 && manager) manager->RegisterClockedEffect(this);
}

void ClockedParticleEffect::Resimulate(float seconds) {
  for (const auto& system : particleSystems) {
    if (!system) continue;
    system->Simulate(seconds, false, true, true);
    system->Play(false);
  }
}

void ClockedParticleEffect::SetVisible(bool visible) {
  for (const auto& renderer : renderers) {
    if (renderer) renderer->SetEnabled(visible);
  }
}

bool ClockedParticleEffect::HasMoved() const { return cachedTransform_ && cachedTransform_->hasChanged(); }

void ClockedParticleEffect::SetMoved(bool moved) {
  if (cachedTransform_) cachedTransform_->SetHasChanged(moved);
}

engine::BoundingSphere ClockedParticleEffect::GetBoundingSphere() const {
  engine::BoundingSphere sphere;
  if (!cachedTransform_) return sphere;
  // The scale's length is never below its largest component, so the sphere errs on the large side:
  // radius 2 at scale (1, 1, 1) gives about 3.46.
  sphere.position = cachedTransform_->TransformPoint(center);
  sphere.radius = radius * cachedTransform_->localScale().magnitude();
  return sphere;
}

std::unique_ptr<engine::Component> ClockedParticleEffect::Clone() const {
  auto copy = std::make_unique<ClockedParticleEffect>(*this);
  // An instance starts unregistered and untimed; awake takes its own transform.
  copy->cachedTransform_ = nullptr;
  // A copied index would let the copy's Leave remove a culling entry it never added.
  copy->cullingIndex_ = -1;
  copy->startTime_ = -1;
  copy->lastSeen = 0;
  return copy;
}

// Clone copies the lists as they are, still naming the source's systems and renderers; this step
// points them at the copy's counterparts.
void ClockedParticleEffect::RemapReferences(const engine::CloneMap& map) {
  for (auto& system : particleSystems) system = map.Remap(system);
  for (auto& renderer : renderers) renderer = map.Remap(renderer);
}

}  // namespace kestrel::battle
