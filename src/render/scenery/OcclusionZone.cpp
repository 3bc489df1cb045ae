/*
 * Switches a region's tagged scenery off after the viewer leaves and on again at return. Zones
 * share one scan of the tagged objects, held in a static, and each keeps what its collider's
 * bounds touch. The first Update with culling on then settles which objects several zones hold, so
 * it relies on the scans being done. After that Update leads either to Entered or to RequestHide,
 * whose delayed Hide turns renderers off. Objects held by several zones are counted on their
 * culling volume on entry instead of being switched on directly.
 */
#include "render/scenery/OcclusionZone.h"

#include <algorithm>

#include "core/Log.h"
#include "engine/Gizmos.h"
#include "engine/LayerMask.h"
#include "engine/Renderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "render/culling/VisibilityProbe.h"

namespace kestrel::util {

using engine::Ref;
using engine::Vector3;
using render::CullingVolume;
using render::VisibilityProbe;

namespace {

// childColliders, ownColliders and groups run parallel to combined, so index i means the same
// object in all of them. seen holds objects claimed by at least one zone; shared holds those
// claimed again by a later one, and states grows with it.
struct SharedScan {
  std::vector<Ref<engine::GameObject>> seen, shared;
  std::vector<bool> states;
  std::vector<Ref<engine::GameObject>> setA, setB, setC, combined;
  std::vector<std::vector<Ref<engine::Collider>>> childColliders;
  std::vector<Ref<engine::Collider>> ownColliders;
  std::vector<Ref<CullingVolume>> groups;
  bool ready = false;
};

SharedScan& Shared() {
  static SharedScan scan;
  return scan;
}

// Built on first use, so a source can be set whatever the order in which statics elsewhere are
// initialised.
std::function<Ref<OcclusionViewer>()>& ViewerSource() {
  static std::function<Ref<OcclusionViewer>()> source;
  return source;
}

Ref<OcclusionViewer> FindViewer() { return ViewerSource() ? ViewerSource()() : nullptr; }

int IndexOf(const std::vector<Ref<engine::GameObject>>& list, const Ref<engine::GameObject>& o) {
  auto it = std::find(list.begin(), list.end(), o);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

}  // namespace

void OcclusionZone::SetViewerSource(std::function<Ref<OcclusionViewer>()> source) {
  ViewerSource() = std::move(source);
}

bool OcclusionZone::sharedScanReady() { return Shared().ready; }

// outside_ starts false, so the scenery counts as shown until Update finds the viewer gone. The
// collider must be fetched before Scan, which gives up without one.
void OcclusionZone::Start() {
  viewer_ = FindViewer();
  outside_ = false;
  framePhase_ = 0;
  entryPoint_ = Vector3{};
  viewerOverlaps_ = false;
  collider_ = GetComponent<engine::Collider>();
  Scan();
  Log::Info("occlusion zone " + gameObject()->name() + ": " + std::to_string(objects_.size()) + " renderers, " +
            std::to_string(groups_.size()) + " culling groups" + (viewer_ ? ", viewer found" : ", no viewer yet"));
}

void OcclusionZone::BuildSharedScan() {
  SharedScan& s = Shared();
  // Only the first zone to scan pays for the lookups. Changing collectExtraTagged later has no
  // effect until OnDestroy has cleared the scan.
  if (s.ready) return;
  s.setA = engine::GameObject::FindGameObjectsWithTag(kObjectTag);
  s.setB = engine::GameObject::FindGameObjectsWithTag(kCombinedTag);
  s.setC = collectExtraTagged ? engine::GameObject::FindGameObjectsWithTag(kExtraTag)
                              : std::vector<Ref<engine::GameObject>>{};
  s.combined = s.setB;
  s.combined.insert(s.combined.end(), s.setC.begin(), s.setC.end());
  for (const Ref<engine::GameObject>& o : s.combined) {
    s.childColliders.push_back(o->GetComponentsInChildren<engine::Collider>());
    // A null result is pushed as well; skipping it would shift later entries away from their index
    // in combined.
    s.ownColliders.push_back(o->GetComponent<engine::Collider>());
    s.groups.push_back(o->GetComponent<CullingVolume>());
  }
  s.ready = true;
}

void OcclusionZone::Scan() {
  if (!collider_ || !collider_->enabled()) return;
  BuildSharedScan();
  SharedScan& s = Shared();
  const engine::Bounds zone = collider_->bounds();
  for (size_t i = 0; i < s.combined.size(); ++i) {
    if (!s.groups[i]) continue;
    bool hit = false;
    // Child colliders decide when there are any; the object's own collider counts only when that
    // list is empty.
    if (!s.childColliders[i].empty()) {
      for (const auto& c : s.childColliders[i]) {
        if (c && c->bounds().Intersects(zone)) {
          hit = true;
          break;
        }
      }
    } else if (s.ownColliders[i]) {
      hit = s.ownColliders[i]->bounds().Intersects(zone);
    }
    if (hit) groups_.push_back(s.groups[i]);
  }
  for (const Ref<engine::GameObject>& o : s.setA) {
    if (!o) return;
    if (!o->GetComponent<engine::Renderer>()) continue;
    bool inside = false;
    for (const auto& c : o->GetComponentsInChildren<engine::Collider>()) {
      if (c->bounds().Intersects(zone)) {
        inside = true;
        break;
      }
    }
    if (!inside) continue;
    objects_.push_back(o);
    sharedFlags_.push_back(false);
    // The first claimant only enters the object in seen and keeps its flag false. If zone A scans
    // before zone B and both touch a crate, B finds it in seen, adds it to shared and flags its
    // own entry; A's flag is set later, in RegisterWithCulling.
    if (IndexOf(s.seen, o) >= 0) {
      int shared = IndexOf(s.shared, o);
      if (shared < 0) {
        shared = static_cast<int>(s.shared.size());
        s.shared.push_back(o);
        s.states.push_back(false);
      }
      records_.push_back({static_cast<int>(objects_.size()) - 1, shared, o});
      sharedFlags_.back() = true;
    } else {
      s.seen.push_back(o);
    }
  }
}

bool OcclusionZone::IsShared(size_t i) const {
  // A size mismatch or an index past the end reads as not shared, so the zone then switches that
  // renderer itself.
  return sharedFlags_.size() == objects_.size() && i < sharedFlags_.size() && sharedFlags_[i];
}

void OcclusionZone::SetRenderer(const Ref<engine::GameObject>& o, bool on) const {
  if (!o) return;
  if (Ref<engine::Renderer> r = o->GetComponent<engine::Renderer>()) r->SetEnabled(on);
}

void OcclusionZone::Update() {
  if (VisibilityProbe::CullingDisabled) {
    ShowAll();
    return;
  }
  // The culling is on: the zone joins it once, when every zone of the scene has made its scan.
  if (!registered_) {
    registered_ = true;
    RegisterWithCulling();
    ++VisibilityProbe::GetTally().zonesJoined;
  }
  if (!viewer_) viewer_ = FindViewer();
  if (!viewer_ || !collider_) return;
  const Vector3 viewerAt = viewer_->transform()->position();
  if ((VisibilityProbe::Level <= 3 || VisibilityProbe::RayMode != 1) && collider_->bounds().Contains(viewerAt)) {
    Enter();
    return;
  }
  const int now = engine::Time::frameCount();
  // The leaving test runs on every fourth frame. With frameDelay 10 and the viewer last seen on
  // frame 101, frames 104 and 108 give 3 and 7 and return; frame 112 gives 11 and goes on to the
  // test.
  framePhase_ = now % 4;
  if (framePhase_ != 0) return;
  if (!viewerOverlaps_) {
    if (outside_ || now - lastSeenFrame_ <= viewer_->frameDelay) return;
    if (!viewer_->trackingEnabled) {
      RequestHide();
      return;
    }
    const Vector3 entry = transform()->TransformPoint(entryPoint_);
    const Vector3 d = entry - viewerAt;
    // d is not normalised, so the threshold is compared with a distance along the view direction.
    // At threshold 0, an entry point 5 units behind the viewer gives -5 and the zone hides without
    // a ray.
    if (Vector3::Dot(d, viewer_->transform()->forward()) <= viewer_->facingThreshold) {
      RequestHide();
      return;
    }
    // From the entry point back towards the viewer: a ray cast further away could never reach it.
    engine::RaycastHit hit;
    const int mask = engine::LayerMask::GetMask({kRayLayerA, kRayLayerB, kCombinedTag});
    const bool any = engine::Physics::Raycast(entry, Vector3{} - d, hit, viewer_->maxRayDistance, mask,
                                              engine::QueryTriggerInteraction::Collide);
    // A miss within maxRayDistance counts as unseen, just like another object in the way. A
    // sighting restarts the frameDelay count.
    if (!any || !hit.collider || hit.collider->gameObject()->tag() != viewer_->gameObject()->tag()) RequestHide();
    else lastSeenFrame_ = now;
    return;
  }
  if (!outside_ && now - lastSeenFrame_ > viewer_->frameDelay) {
    Ref<engine::Collider> own = viewer_->GetComponent<engine::Collider>();
    viewerOverlaps_ = own && collider_->bounds().Intersects(own->bounds());
  }
}

// Marks the zone as left at once but defers the switching, so entering again within kHideDelay
// prevents it by clearing outside_.
void OcclusionZone::RequestHide() {
  outside_ = true;
  hidden_ = false;
  Invoke([this] { Hide(); }, kHideDelay);
}

void OcclusionZone::Hide() {
  if (!outside_ || hidden_) return;
  hidden_ = true;
  for (size_t i = 0; i < objects_.size(); ++i) {
    if (IsShared(i)) {
      // A shared object stays on while its volume's zoneCount is above zero; without a volume it
      // is hidden like any unshared one.
      Ref<CullingVolume> counter = objects_[i] ? objects_[i]->GetComponent<CullingVolume>() : nullptr;
      if (counter && counter->zoneCount > 0) continue;
    }
    SetRenderer(objects_[i], false);
  }
}

// The hit is in world space while entryPoint_ is zone-local, so the entry point follows the zone
// if its transform moves.
void OcclusionZone::EnterAt(const engine::RaycastHit& hit) { Entered(transform()->InverseTransformPoint(hit.point)); }

// The zone's own centre, kept zone-local as Update reads it.
void OcclusionZone::Enter() { Entered(Vector3{}); }

void OcclusionZone::Entered(Vector3 localPoint) {
  hidden_ = false;
  lastSeenFrame_ = engine::Time::frameCount();
  entryPoint_ = localPoint;
  if (outside_) {
    outside_ = false;
    const bool low = VisibilityProbe::Level <= 3;
    for (size_t i = 0; i < objects_.size(); ++i) {
      if (!IsShared(i)) {
        SetRenderer(objects_[i], true);
        continue;
      }
      Ref<CullingVolume> counter = objects_[i] ? objects_[i]->GetComponent<CullingVolume>() : nullptr;
      if (!counter) continue;
      ++counter->zoneCount;
      // At low levels counters_ is filled on the first return from outside, and
      // countersRegistered_ keeps later returns from adding the same volumes twice. Calls made
      // while already inside then raise the counts through counters_.
      if (low && !countersRegistered_) counters_.push_back(counter);
    }
    if (low) countersRegistered_ = true;
  } else if (countersRegistered_) {
    for (const auto& c : counters_)
      if (c) ++c->zoneCount;
  }
  for (const auto& g : groups_)
    if (g) g->OnRaySeen();
}

void OcclusionZone::ShowAll() {
  if (!outside_) return;
  // This also makes a Hide that is still waiting return without effect.
  outside_ = false;
  for (size_t i = 0; i < objects_.size(); ++i)
    if (!IsShared(i)) SetRenderer(objects_[i], true);
  for (const auto& g : groups_)
    if (g) g->OnRaySeen();
}

void OcclusionZone::MarkGroups(bool on) {
  groupsMarked_ = on;
  if (!on) return;
  for (const auto& g : groups_)
    if (g) g->SetForcedVisible(true);
}

void OcclusionZone::OnDrawGizmos() const {
  Ref<engine::MeshFilter> filter = GetComponent<engine::MeshFilter>();
  if (!filter || !filter->sharedMesh) return;
  const engine::Color colour = !outside_ ? engine::Color{1, 0, 0, 1}
                               : !hidden_ ? engine::Color{1, 0, 1, 1}
                                          : engine::Color{0, 1, 1, 1};
  // The gizmo colour is shared drawing state, so it is put back after the mesh is drawn.
  const engine::Color previous = engine::Gizmos::color();
  engine::Gizmos::SetColor(colour);
  engine::Gizmos::DrawWireMesh(filter->sharedMesh, transform()->position(), transform()->rotation(),
                               transform()->localScale());
  engine::Gizmos::SetColor(previous);
}

void OcclusionZone::RegisterWithCulling() {
  SharedScan& s = Shared();
  if (!s.ready) return;
  colliders_.clear();
  const bool high = VisibilityProbe::Level >= 4;
  for (size_t i = 0; i < objects_.size(); ++i) {
    const Ref<engine::GameObject>& o = objects_[i];
    if (!o) continue;
    auto children = o->GetComponentsInChildren<engine::Collider>();
    // By now shared also names objects that later zones claimed, so the first claimant gets its
    // flag here. A volume is added where none exists, because Entered can count only on one.
    if (IndexOf(s.shared, o) >= 0) {
      if (i < sharedFlags_.size()) sharedFlags_[i] = true;
      Ref<CullingVolume> group = o->GetComponent<CullingVolume>();
      if (!group) group = o->AddComponent<CullingVolume>();
      if (high && !countersRegistered_) counters_.push_back(group);
      continue;
    }
    for (const auto& c : children) {
      const auto& m = c->sharedMaterial();
      if (!m || m->name.find(VisibilityProbe::kMaterialMarker) == std::string::npos) colliders_.push_back(c);
    }
  }
  if (high) countersRegistered_ = true;
}

void OcclusionZone::OnDestroy() {
  // The delayed call captures this, so it must not outlive the zone.
  CancelInvoke();
  objects_.clear();
  colliders_.clear();
  sharedFlags_.clear();
  records_.clear();
  counters_.clear();
  groups_.clear();
  // The first zone destroyed drops the scan for all of them, and the next zone to scan looks the
  // tags up afresh. Zones still alive go on with their own lists and flags.
  if (Shared().ready) Shared() = SharedScan{};
}

}  // namespace kestrel::util
