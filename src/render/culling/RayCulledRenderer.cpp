/*
 * Switches renderers and their wall colliders on and off according to what the visibility probe
 * sees. In RayCulledRenderer, hidden_ holds the decision and hideApplied_ tells whether the
 * delayed step has carried it out: CheckVisibility decides through BeginHide, a timer runs
 * ApplyHide, and ShowStep puts renderer, layer and wall back. VolumeLinkedRenderer polls the
 * volumes gathered by Init and also takes sightings through seenCounter. Layers are looked up by
 * name throughout, so RegisterCullingComponents has to run before scene objects awake.
 */
#include "render/culling/RayCulledRenderer.h"

#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SerializedFields.h"
#include "engine/SerializedRefs.h"
#include "engine/LayerMask.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "render/culling/CullingVolume.h"
#include "render/culling/VisibilityJobRunner.h"
#include "render/culling/VisibilityProbe.h"
#include "render/walls/WallColliderSet.h"

namespace kestrel::render {

using engine::Ref;
using engine::Vector3;

// Binds names to numbers, so that the NameToLayer and GetMask lookups below agree with the layer
// numbers stored on objects. kBlockingA is not set here.
void CullingLayers::Install() {
  engine::LayerMask::SetLayerName(kCullableLayer, kCullable);
  engine::LayerMask::SetLayerName(kSeeThroughLayer, kSeeThrough);
  engine::LayerMask::SetLayerName(kPassThroughLayer, kPassThrough);
  engine::LayerMask::SetLayerName(kHiddenLayer, kHidden);
  engine::LayerMask::SetLayerName(kGroundLayer, kBlockingB);
  engine::LayerMask::SetLayerName(kVolumeLayer, kVolume);
}

void RegisterCullingComponents() {
  using engine::ComponentRegistry;
  using engine::SerializedFields;
  CullingLayers::Install();
  // The probe sits on the battle camera's object.
  if (!ComponentRegistry::Find("Camera")) ComponentRegistry::Register<engine::Camera>("Camera");
  ComponentRegistry::Register<VisibilityProbe>("VisibilityProbe");
  SerializedFields::Of<VisibilityProbe>("VisibilityProbe")
      .Field("RayLayerMask", &VisibilityProbe::rayLayerMask)
      .Field("RayCount", &VisibilityProbe::rayCount)
      .Field("BackCheckEnabled", &VisibilityProbe::backCheckEnabled)
      .Field("MaxDistance", &VisibilityProbe::maxDistance)
      .Field("HoldFrames", &VisibilityProbe::holdFrames)
      .Field("MaxTargets", &VisibilityProbe::maxTargets)
      .Field("OverlapCapacity", &VisibilityProbe::overlapCapacity);
  ComponentRegistry::Register<VisibilityJobRunner>("VisibilityJobRunner");
  ComponentRegistry::Register<RayCulledRenderer>("RayCulledRenderer");
  ComponentRegistry::Register<VolumeLinkedRenderer>("VolumeLinkedRenderer");
  ComponentRegistry::Register<CullingVolume>("CullingVolume");
  SerializedFields::Of<CullingVolume>("CullingVolume").Field("HoldFrames", &CullingVolume::holdFrames);
  ComponentRegistry::Register<WallColliderSet>("WallColliderSet");
  engine::RefList<WallColliderSet>("WallColliderSet", "Colliders", &WallColliderSet::colliders);
}

// ---- ray-culled renderer ----

void RayCulledRenderer::Awake() { hiddenLayer_ = engine::LayerMask::NameToLayer(CullingLayers::kHidden); }

// Overwrites the flags, so SetExempt and SetBackCheck calls made before Start are lost. With
// lastSeenFrame_ at 0, an object that starts late counts as long unseen: started at frame 500 with
// 10 hold frames, it begins to hide at the next check unless a sighting or Show comes first.
void RayCulledRenderer::Start() {
  probe_ = Ref<VisibilityProbe>(VisibilityProbe::FindActive());
  hidden_ = false;
  framePhase_ = 0;
  lastSeenFrame_ = 0;
  localPoint_ = {};
  exempt_ = false;
  backCheck_ = false;
  notifyWall_ = VisibilityProbe::NotifyPieces;
  wall_ = nullptr;
  // IDestructibleWall is an interface, so the wall is found by casting each component and the
  // first match wins. It is kept as a component reference, which Wall() casts back on each use.
  for (const Ref<engine::Component>& c : gameObject()->GetComponents<engine::Component>()) {
    if (dynamic_cast<IDestructibleWall*>(c.get())) {
      wall_ = c;
      break;
    }
  }
  FindLayerSource();
  if (Ref<engine::Renderer> r = GetComponent<engine::Renderer>()) r->allowOcclusionWhenDynamic = true;
}

IDestructibleWall* RayCulledRenderer::Wall() const { return wall_ ? dynamic_cast<IDestructibleWall*>(wall_.get()) : nullptr; }

// Searches again on each call until a set is found, then keeps that one; colliders added after
// Start are thus still picked up.
void RayCulledRenderer::FindLayerSource() {
  if (!layerSource_) layerSource_ = GetComponentInChildren<WallColliderSet>(true);
}

void RayCulledRenderer::Update() {
  if (VisibilityProbe::CullingDisabled || exempt_) {
    ShowIfHidden();
  } else {
    CheckVisibility();
  }
}

// Clearing hidden_ is also what cancels a hide still waiting on its timer, since ApplyHide returns
// when it is false. The colliders go back to the layer their set reports, not to a fixed one.
void RayCulledRenderer::ShowStep() {
  hidden_ = false;
  FindLayerSource();
  if (Ref<engine::Renderer> r = GetComponent<engine::Renderer>()) r->SetEnabled(true);
  if (layerSource_) layerSource_->gameObject()->SetLayer(layerSource_->GetLayer());
  if (notifyWall_) {
    if (IDestructibleWall* wall = Wall()) wall->SetRendererVisible(true);
  }
}

void RayCulledRenderer::OnRaySeen(const engine::RaycastHit& hit) {
  hideApplied_ = false;
  lastSeenFrame_ = engine::Time::frameCount();
  // Stored in local space so that the point follows the object if it moves before CheckVisibility
  // turns it back into a world position.
  localPoint_ = transform()->InverseTransformPoint(hit.point);
  if (hidden_) ShowStep();
}

// With force the whole step runs even when hidden_ is false, which brings renderer, layer and wall
// in line again. The last seen point stays as it was.
void RayCulledRenderer::Show(bool force) {
  hideApplied_ = false;
  lastSeenFrame_ = engine::Time::frameCount();
  if (hidden_ || force) ShowStep();
}

void RayCulledRenderer::ShowIfHidden() {
  if (hidden_) ShowStep();
}

// Clears notifyWall_ first and then calls the wall directly, so a hidden wall gets one last notice
// and later show or hide steps leave it alone.
void RayCulledRenderer::ResetVisible() {
  hideApplied_ = false;
  lastSeenFrame_ = engine::Time::frameCount();
  notifyWall_ = false;
  if (hidden_) {
    hidden_ = false;
    if (Ref<engine::Renderer> r = GetComponent<engine::Renderer>()) r->SetEnabled(true);
    if (layerSource_) layerSource_->gameObject()->SetLayer(layerSource_->GetLayer());
    if (IDestructibleWall* wall = Wall()) wall->SetRendererVisible(true);
  } else if (!layerSource_) {
    FindLayerSource();
    if (layerSource_) layerSource_->gameObject()->SetLayer(layerSource_->GetLayer());
  }
}

// Moves just the colliders; the renderer and hidden_ keep their state.
void RayCulledRenderer::SetLayerVisible(bool visible) {
  if (!layerSource_) return;
  layerSource_->gameObject()->SetLayer(visible ? layerSource_->GetLayer() : hiddenLayer_);
}

void RayCulledRenderer::BeginHide() {
  // Set at once, not after the delay: it stops further checks and lets OnRaySeen notice that there
  // is a hide to cancel.
  hidden_ = true;
  hideApplied_ = false;
  // The timer can fire after this component is gone, so the callback holds a reference it can test
  // instead of a bare this.
  Ref<RayCulledRenderer> self(this);
  Invoke(
      [self] {
        if (self) self->ApplyHide();
      },
      kHideDelay);
}

void RayCulledRenderer::ApplyHide() {
  // Passes once per hide, and not at all if a sighting cleared hidden_ during the delay.
  if (!hidden_ || hideApplied_) return;
  hideApplied_ = true;
  if (Ref<engine::Renderer> r = GetComponent<engine::Renderer>()) r->SetEnabled(false);
  if (layerSource_ && hiddenLayer_ >= 0) layerSource_->gameObject()->SetLayer(hiddenLayer_);
  if (notifyWall_) {
    if (IDestructibleWall* wall = Wall()) wall->SetRendererVisible(false);
  }
}

void RayCulledRenderer::CheckVisibility() {
  if (VisibilityProbe::CullingDisabled || exempt_) return;
  // Start may have run before a probe was active, so the search is repeated here until one turns
  // up.
  if (!probe_) probe_ = Ref<VisibilityProbe>(VisibilityProbe::FindActive());
  VisibilityProbe* probe = probe_.get();
  if (!probe) return;
  const int frame = engine::Time::frameCount();
  // Taken from the global frame count, so all renderers do their check in the same frames. With 10
  // hold frames and a last sighting at frame 101, frame 108 still holds (7) and frame 112 goes on
  // (11).
  framePhase_ = frame % 4;
  if (framePhase_ != 0 || hidden_) return;
  if (frame - lastSeenFrame_ <= probe->holdFrames) return;
  if (!probe->backCheckEnabled || !backCheck_) {
    BeginHide();
    return;
  }
  // The back check starts at the last seen point and looks onward, away from the camera, to find
  // what lies behind it.
  const Vector3 p = transform()->TransformPoint(localPoint_);
  const Ref<engine::Transform> eye = probe->transform();
  const Vector3 d = p - eye->position();
  // The dot product is the point's depth along the view direction, not its distance: an offset of
  // (3, 0, 8) with forward (0, 0, 1) gives 8. A point at or below the threshold hides without a
  // ray.
  if (Vector3::Dot(d, eye->forward()) <= probe->GetViewThreshold()) {
    BeginHide();
    return;
  }
  const int mask = engine::LayerMask::GetMask({CullingLayers::kCullable, CullingLayers::kSeeThrough,
                                               CullingLayers::kBlockingA, CullingLayers::kBlockingB});
  engine::RaycastHit hit;
  // With nothing behind the point the object stays shown, but lastSeenFrame_ is not renewed, so
  // the check repeats four frames later.
  if (!engine::Physics::Raycast(p, d.normalized(), hit, probe->maxDistance, mask, engine::QueryTriggerInteraction::Collide))
    return;
  Ref<engine::GameObject> hitObject = hit.gameObject();
  const bool seeThrough = hitObject && hitObject->layer() == engine::LayerMask::NameToLayer(CullingLayers::kSeeThrough);
  // Something see-through or tagged like the probe's object behind the point counts as a sighting
  // and starts a new hold period; other hits hide.
  if ((hitObject && hitObject->tag() == probe->gameObject()->tag()) || seeThrough) {
    lastSeenFrame_ = frame;
  } else {
    BeginHide();
  }
}

// ---- volume-linked renderer ----

void VolumeLinkedRenderer::Init() {
  // The overlap is tested once, with the bounds at the time of the call; after either side moves,
  // Init must run again to renew the list.
  volumes_.clear();
  Ref<engine::Collider> own = GetComponent<engine::Collider>();
  if (own) {
    for (const Ref<engine::GameObject>& go : engine::GameObject::FindGameObjectsWithTag(CullingLayers::kVolumeTag)) {
      Ref<engine::Collider> c = go->GetComponent<engine::Collider>();
      Ref<CullingVolume> v = go->GetComponent<CullingVolume>();
      if (c && v && c->bounds().Intersects(own->bounds())) volumes_.push_back(v);
    }
  }
  if (!renderer_) {
    renderer_ = GetComponent<engine::Renderer>();
    initialized_ = true;
  }
}

// Sets the renderer from the volumes' present state. On the early return shown_ keeps its former
// value.
void VolumeLinkedRenderer::Refresh() {
  if (VisibilityProbe::CullingDisabled) {
    shown_ = true;
  } else if (volumes_.empty()) {
    // Without a collider of its own it finds no volume: the volume that linked it alone switches it,
    // rather than keeping it off while that volume is seen.
    return;
  } else {
    bool any = false;
    // IsVisible stands left of the ||, so each live volume is asked even after one has answered
    // yes. A volume that is gone counts as not visible.
    for (const Ref<CullingVolume>& v : volumes_) any = (v && v->IsVisible()) || any;
    shown_ = any;
  }
  if (!renderer_) renderer_ = GetComponent<engine::Renderer>();
  if (renderer_) renderer_->SetEnabled(shown_);
}

// Turns the renderer on but never off; switching off is left to Refresh. The counter is used up
// here, so a sighting counts for one call, while the early returns leave it standing.
void VolumeLinkedRenderer::ApplyFlags() {
  if (VisibilityProbe::RayMode == 0) return;
  if (VisibilityProbe::CullingDisabled) {
    shown_ = true;
    if (initialized_ && renderer_ && !renderer_->enabled()) renderer_->SetEnabled(true);
    return;
  }
  if (initialized_ && seenCounter >= 1 && renderer_ && !renderer_->enabled()) renderer_->SetEnabled(true);
  seenCounter = 0;
}

// ---- see-through cast ----

bool SeeThroughRaycast::Cast(const engine::Ray& ray, engine::RaycastHit& hit, float& distance, float maxDistance) {
  // Callers get defined values on failure too: an empty hit and the full distance.
  hit = {};
  distance = maxDistance;
  const int cullable = engine::LayerMask::NameToLayer(CullingLayers::kCullable);
  const int blockingA = engine::LayerMask::NameToLayer(CullingLayers::kBlockingA);
  const int blockingB = engine::LayerMask::NameToLayer(CullingLayers::kBlockingB);
  const int pass = engine::LayerMask::NameToLayer(CullingLayers::kPassThrough);
  const int mask = engine::LayerMask::GetMask({CullingLayers::kBlockingA, CullingLayers::kBlockingB,
                                               CullingLayers::kCullable, CullingLayers::kPassThrough,
                                               CullingLayers::kSeeThrough});
  engine::RaycastHit first;
  if (!engine::Physics::Raycast(ray, first, maxDistance, mask, engine::QueryTriggerInteraction::Collide)) return false;
  Ref<engine::GameObject> go = first.gameObject();
  const int layer = go ? go->layer() : -1;
  if (layer >= 0 && (layer == blockingA || layer == blockingB || layer == cullable)) {
    hit = first;
    distance = first.distance;
    return true;
  }
  // What remains is a pass-through collider, to be looked behind, or a see-through one, which ends
  // the cast without a hit.
  if (layer < 0 || layer != pass) return false;
  Ref<engine::Collider> collider = first.collider;
  if (!collider) return false;
  // The next ray starts on this collider's surface and could hit it again, so it stays off during
  // the recursion. No return may be added before it is switched on again below.
  collider->SetEnabled(false);
  engine::RaycastHit inner;
  float innerDistance = 0;
  const bool found = Cast(engine::Ray(first.point, ray.direction), inner, innerDistance, maxDistance - first.distance);
  // With a maximum of 50, a pass-through collider at 12 and a wall 5 behind it, the inner cast
  // gets 38, returns 5 and the sum is 17. hit.distance still measures the last leg alone. If
  // nothing is found, 12 + 38 gives 50 again.
  distance = first.distance + innerDistance;
  if (found) hit = inner;
  collider->SetEnabled(true);
  return found;
}

}  // namespace kestrel::render
