/*
 * Samples what the camera sees by casting rays through viewport points and turning the hits into
 * visibility of renderers, volumes and character targets. Init sizes the native arrays, makes the
 * probe camera and prepares the job runner; CastRays fills the arrays in Update, LateUpdate reads
 * the batch back and feeds the runner, and ApplyVisibility applies the outcome before rendering.
 * The switches, target list, linked renderers and tally are shared by the whole process, while
 * arrays and job handles belong to one probe. Handles are completed before results are read or
 * memory is freed.
 */
#include "render/culling/VisibilityProbe.h"

#include <cmath>

#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "render/culling/CullingVolume.h"
#include "render/culling/HaltonTable.h"
#include "render/culling/RayCulledRenderer.h"
#include "render/culling/VisibilityJobRunner.h"

namespace kestrel::render {

using engine::Allocator;
using engine::Bounds;
using engine::NativeArray;
using engine::Ref;
using engine::Vector3;

namespace {
struct Sources {
  std::function<engine::Camera*()> camera;
  std::function<std::optional<bool>()> stopFlag;
};
// Function-local, so it is built on first use and does not depend on static initialisation order.
Sources& TheSources() {
  static Sources s;
  return s;
}
// A null pointer means that no list exists, which callers can tell from an empty one; Init makes
// the list, Teardown and StaticInit drop it.
std::unique_ptr<std::vector<Ref<VolumeLinkedRenderer>>>& Linked() {
  static std::unique_ptr<std::vector<Ref<VolumeLinkedRenderer>>> list;
  return list;
}
// The check lets Init and Teardown call this for arrays that were not allocated, as when Init has
// not run yet.
template <class T>
void Free(NativeArray<T>& a) {
  if (a.IsCreated()) a.Dispose();
}
}  // namespace

// Holds plain pointers without owning them. Entries may be null, so the loops here test for that.
std::vector<ICullingTarget*>& VisibilityProbe::Targets() {
  static std::vector<ICullingTarget*> targets;
  return targets;
}

std::vector<Ref<VolumeLinkedRenderer>>* VisibilityProbe::LinkedRenderers() { return Linked().get(); }

// Resets the switches and both lists; the sources and the tally keep their values.
void VisibilityProbe::StaticInit() {
  Level = 4;
  StaticFlagB = false;
  RayMode = 1;
  CullingDisabled = true;
  TargetBoundsDisabled = true;
  NotifyPieces = true;
  Targets().clear();
  Linked().reset();
}

void VisibilityProbe::SetSources(std::function<engine::Camera*()> camera,
                                 std::function<std::optional<bool>()> stopFlag) {
  TheSources() = Sources{std::move(camera), std::move(stopFlag)};
}

VisibilityProbe::Tally& VisibilityProbe::GetTally() {
  static Tally tally;
  return tally;
}

VisibilityProbe* VisibilityProbe::FindActive() {
  engine::Camera* camera = TheSources().camera ? TheSources().camera() : nullptr;
  if (!camera) return nullptr;
  Ref<VisibilityProbe> probe = camera->GetComponent<VisibilityProbe>();
  return probe.get();
}

// Mirrors the digits of the index behind the point. Index 6 in base 2 has the digits 0, 1, 1 from
// the lowest up, giving 0 + 0.25 + 0.125 = 0.375; index 0 gives 0.
float VisibilityProbe::Halton(int index, int base) {
  float result = 0, factor = 1;
  while (index > 0) {
    factor = factor / static_cast<float>(base);
    result = result + factor * static_cast<float>(index % base);
    index = index / base;
  }
  return result;
}

namespace {
template <int Base>
void FillHaltonOf(float* out, int count) {
  // The factor of digit d is the same for every index: divided as Halton divides it, once.
  float factors[32];
  int digits = 0;
  float factor = 1;
  // Makes one factor per digit that an index below count can need. For count 8 in base 2, reach
  // runs 1, 2, 4, 8 and yields four factors, while index 7 uses three. The 64-bit reach can step
  // past the int range without overflow, and 32 slots cover the 31 binary digits of an int.
  for (long long reach = 1; reach <= count && digits < 32; reach *= Base) {
    factor = factor / static_cast<float>(Base);
    factors[digits++] = factor;
  }
  for (int i = 0; i < count; ++i) {
    float result = 0;
    // Digits are taken lowest first, as in Halton, so the terms add up in the same order and round
    // alike.
    for (int index = i, d = 0; index > 0; index /= Base, ++d) {
      result = result + factors[d] * static_cast<float>(index % Base);
    }
    out[i] = result;
  }
}
}  // namespace

void FillHalton(float* out, int count, int base) {
  if (!out || count <= 0) return;
  if (base == 2) return FillHaltonOf<2>(out, count);
  if (base == 3) return FillHaltonOf<3>(out, count);
  for (int i = 0; i < count; ++i) out[i] = VisibilityProbe::Halton(i, base);
}

// Without a stop flag the caller's flag passes through; a raised one hides the target whatever the
// flag says.
bool VisibilityProbe::IsTargetShown(bool flag) {
  const std::optional<bool> stop = TheSources().stopFlag ? TheSources().stopFlag() : std::nullopt;
  if (!stop) return flag;
  return flag && !*stop;
}

// Enables the renderers itself besides telling the target, so it does not rely on SetCulled to do
// that.
void VisibilityProbe::ShowAllTargets() {
  for (ICullingTarget* t : Targets()) {
    if (!t) continue;
    t->SetCulled(false);
    for (const Ref<engine::Renderer>& r : t->GetCullingRenderers()) {
      if (r) r->SetEnabled(true);
    }
  }
}

void VisibilityProbe::ClearVolumeForcedVisible(const engine::Component& component) {
  if (!component.gameObject()->CompareTag(CullingLayers::kVolumeTag)) return;
  if (Ref<CullingVolume> v = component.GetComponent<CullingVolume>()) v->SetForcedVisible(false);
}

// Copies the scene settings alone. Arrays, job handles, the probe object and started_ keep their
// defaults, so the copy runs its own Init and the two probes share no buffer.
std::unique_ptr<engine::Component> VisibilityProbe::Clone() const {
  auto copy = std::make_unique<VisibilityProbe>();
  copy->rayLayerMask = rayLayerMask;
  copy->rayCount = rayCount;
  copy->backCheckEnabled = backCheckEnabled;
  copy->maxDistance = maxDistance;
  copy->holdFrames = holdFrames;
  copy->volumeLayerNames = volumeLayerNames;
  copy->maxTargets = maxTargets;
  copy->overlapCapacity = overlapCapacity;
  return copy;
}

void VisibilityProbe::Awake() {
  mainCamera_ = GetComponent<engine::Camera>();
  // Distances under 1, zero and negative ones included, count as unset and fall back to 100.
  if (maxDistance < 1.0f) maxDistance = 100.0f;
  haltonIndex_ = 0;
}

void VisibilityProbe::Start() {
  if (!started_) {
    Init();
    Log::Info("visibility probe: sampling for camera " + gameObject()->name());
  }
}

void VisibilityProbe::Init() {
  // Writes the class-wide switch, so the mode stays 0 for later probes too, even if Level rises
  // again, until something sets it.
  if (Level == 0) RayMode = 0;
  fieldOfView_ = mainCamera_ ? mainCamera_->fieldOfView() : fieldOfView_;
  // A screen of 1920 by 1080 gives 518400 points. A screen of no size gives 0, which CastRays
  // checks before it indexes the sequence.
  haltonCount_ = static_cast<int>(std::floor(engine::Screen::width() * engine::Screen::height() * 0.25));
  Free(haltonX_);
  Free(haltonY_);
  haltonX_ = PersistentArray<float>(haltonCount_);
  haltonY_ = PersistentArray<float>(haltonCount_);
  // Half a million points on a full-sized screen: filled without a division per digit.
  FillHalton(haltonX_.data(), haltonCount_, 2);
  FillHalton(haltonY_.data(), haltonCount_, 3);
  // The probe camera serves to turn viewport points into rays: it is disabled and has an empty
  // culling mask, so it draws nothing. An existing one is kept when Init runs again.
  if (!CullingDisabled && !probeObject_) {
    probeObject_ = engine::GameObject::Create(kProbeName);
    probeObject_->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
    probeCamera_ = probeObject_->AddComponent<engine::Camera>();
    probeCamera_->SetEnabled(false);
    probeCamera_->clearFlags = 4;
    probeCamera_->SetCullingMask(0);
    if (mainCamera_) {
      probeCamera_->SetAspect(mainCamera_->aspect());
      probeCamera_->SetNearClipPlane(mainCamera_->nearClipPlane());
      probeCamera_->SetFarClipPlane(mainCamera_->farClipPlane());
    }
    probeCamera_->SetFieldOfView(fieldOfView_);
    probeCamera_->allowHDR = false;
    probeCamera_->allowMSAA = false;
    probeCamera_->allowDynamicResolution = false;
    // Parented once it stands at this transform's pose, so it follows the main camera from there.
    probeObject_->transform()->SetParent(transform(), true);
  }
  // Has to come before the arrays are sized, because they and the ray loops share rayCount: 64
  // becomes 128 here.
  if (RayMode == 0) rayCount *= 2;
  // Degrees taken as radians, as the culled renderers have always compared it.
  viewThreshold_ = std::cos(fieldOfView_ * 0.5f);
  rays_ = PersistentArray<engine::Ray>(rayCount);
  rayDistances_ = PersistentArray<float>(rayCount);
  volumeObjects_.clear();
  volumes_.clear();
  volumeCount_ = 0;
  if (!CullingDisabled) {
    volumeObjects_ = engine::GameObject::FindGameObjectsWithTag(CullingLayers::kVolumeTag);
    // Counts the tagged objects, whereas volumes_ takes those with a CullingVolume and may be
    // shorter.
    volumeCount_ = static_cast<int>(volumeObjects_.size());
    for (int i = 0; i < volumeCount_; ++i) {
      if (Ref<CullingVolume> v = volumeObjects_[static_cast<size_t>(i)]->GetComponent<CullingVolume>()) {
        v->SetIndex(i);
        volumes_.push_back(v);
      }
    }
  }
  commands_ = PersistentArray<engine::RaycastCommand>(rayCount);
  pendingCommands_ = PersistentArray<engine::RaycastCommand>(rayCount);
  results_ = PersistentArray<engine::RaycastHit>(rayCount);
  // Without a camera from the source, no runner is made and no target bounds are allocated, which
  // is why later steps test runner_.
  if (TheSources().camera && TheSources().camera()) {
    if (!CullingDisabled) {
      runner_ = GetComponent<VisibilityJobRunner>();
      if (!runner_) runner_ = gameObject()->AddComponent<VisibilityJobRunner>();
      runner_->Init(rayCount, volumes_, maxTargets, overlapCapacity);
    }
    targetBounds_ = PersistentArray<Bounds>(maxTargets);
    for (int j = 0; j < maxTargets; ++j) targetBounds_[j] = Bounds();
  }
  Linked() = std::make_unique<std::vector<Ref<VolumeLinkedRenderer>>>();
  cache_.clear();
  started_ = true;
  Tally& tally = GetTally();
  ++tally.starts;
  tally.samplePoints = haltonCount_;
  tally.volumes = static_cast<int>(volumes_.size());
  if (probeCamera_) ++tally.probeCameras;
  if (CullingDisabled) {
    for (const Ref<engine::GameObject>& root : engine::Player::Current().GetRootGameObjects()) {
      if (root->name() == kCulledRootName) {
        if (Ref<engine::Transform> child = root->transform()->Find(kCulledChildName)) child->gameObject()->SetActive(false);
      } else if (root->name() == kSecondRootName) {
        root->SetActive(false);
      }
    }
  }
}

void VisibilityProbe::CollectOnce() {
  collected_ = true;
  if (Linked()) Linked()->clear();
  for (const Ref<engine::GameObject>& go : volumeObjects_) {
    if (!go) continue;
    if (Ref<CullingVolume> v = go->GetComponent<CullingVolume>()) v->Collect();
  }
  for (const Ref<engine::GameObject>& go : engine::GameObject::FindGameObjectsWithTag(kSecondTag)) {
    for (const Ref<engine::Collider>& c : go->GetComponentsInChildren<engine::Collider>(true)) {
      const engine::PhysicMaterial* m = c->sharedMaterial().get();
      // A substring match, so a material named "NoCull_Glass" is caught as well as "NoCull".
      if (m && m->name.find(kMaterialMarker) != std::string::npos) c->SetEnabled(false);
    }
  }
}

// When Init has to run here, the first rays wait for the next frame.
void VisibilityProbe::Update() {
  if (!collected_) CollectOnce();
  if (started_) {
    CastRays();
  } else {
    Init();
  }
}

void VisibilityProbe::CastRays() {
  if (CullingDisabled || !started_ || !probeCamera_ || haltonCount_ <= 0) return;
  if (mainCamera_) fieldOfView_ = mainCamera_->fieldOfView();
  probeCamera_->SetFieldOfView(fieldOfView_);
  GetTally().raysCast += rayCount;
  for (int i = 0; i < rayCount; ++i) {
    // The index carries on from frame to frame and wraps at the end. With 64 rays a frame and
    // 518400 points, the sequence repeats after 8100 frames.
    const engine::Ray ray = probeCamera_->ViewportPointToRay({haltonX_[haltonIndex_], haltonY_[haltonIndex_], 0});
    rays_[i] = ray;
    pendingCommands_[i] = engine::RaycastCommand{ray.origin, ray.direction, maxDistance, rayLayerMask, 1};
    // Clears the last frame's hit, so a ray that finds nothing cannot show an old collider.
    results_[i] = engine::RaycastHit{};
    if (++haltonIndex_ >= haltonCount_) haltonIndex_ = 0;
    if (RayMode == 0) {
      engine::RaycastHit hit;
      if (engine::Physics::Raycast(ray, hit, maxDistance, rayLayerMask, engine::QueryTriggerInteraction::Ignore)) {
        ProcessHit(hit);
        rayDistances_[i] = hit.distance;
      } else {
        rayDistances_[i] = maxDistance;
      }
    }
  }
  // From the scheduling until Complete the job threads use commands_ and results_; batchPending_
  // tells LateUpdate that there is a batch to wait for.
  if (RayMode == 1 || RayMode == 2) {
    for (int i = 0; i < rayCount; ++i) commands_[i] = pendingCommands_[i];
    batchHandle_ = engine::RaycastBatch::Schedule(commands_, results_, 1);
    batchPending_ = true;
  }
}

void VisibilityProbe::LateUpdate() {
  if (CullingDisabled || !started_ || !batchPending_) return;
  batchHandle_.Complete();
  batchPending_ = false;
  if (RayMode == 1) {
    for (int i = 0; i < rayCount; ++i) {
      // A miss counts as a free view up to maxDistance.
      const float d = results_[i].collider ? results_[i].distance : maxDistance;
      rayDistances_[i] = d;
      if (runner_) runner_->SetRay(i, rays_[i], d);
    }
    if (!runner_) return;
    auto& targets = Targets();
    if (TargetBoundsDisabled) {
      runner_->Clear();
    } else {
      // Slots match targets by position. With 16 slots and 3 targets, slots 3 to 15 get default
      // bounds, as does the slot of a null target; targets past the last slot are given no bounds.
      for (int j = 0; j < targetBounds_.Length(); ++j) {
        if (static_cast<size_t>(j) < targets.size() && targets[static_cast<size_t>(j)]) {
          ICullingTarget* t = targets[static_cast<size_t>(j)];
          // Cleared before the jobs are scheduled, so ApplyVisibility judges by this frame's
          // findings.
          t->insideVolume = false;
          t->seenVolumes = 0;
          targetBounds_[j] = Bounds(t->GetCullingPosition() + Vector3(0, 0.2f, 0), {0.4f, 0.4f, 0.4f});
        } else {
          targetBounds_[j] = Bounds();
        }
      }
      runner_->SetTargets(&targets, targetBounds_);
    }
    runnerHandle_ = runner_->Schedule();
  } else if (RayMode == 2) {
    for (int i = 0; i < rayCount; ++i) {
      if (results_[i].collider) {
        ProcessHit(results_[i]);
        rayDistances_[i] = results_[i].distance;
      } else {
        rayDistances_[i] = maxDistance;
      }
    }
    // This mode tests no volumes; clearing the state drops what an earlier frame in mode 1 left.
    for (ICullingTarget* t : Targets()) {
      if (!t) continue;
      t->insideVolume = false;
      t->seenVolumes = 0;
    }
  }
}

// The last step of mode 1. The runner is completed first, because the linked renderers' flags and
// the targets' volume counts read below depend on its results.
void VisibilityProbe::ApplyVisibility() {
  if (CullingDisabled || !started_ || RayMode != 1 || !runner_) return;
  runner_->CompleteAndApply();
  if (runner_->IsDone() && Linked()) {
    for (const Ref<VolumeLinkedRenderer>& l : *Linked()) {
      if (l) l->ApplyFlags();
    }
  }
  if (TargetBoundsDisabled) return;
  for (ICullingTarget* t : Targets()) {
    if (!t) continue;
    // A target outside the volumes is shown; one inside needs at least one seen volume. Inside
    // with seenVolumes 0 gives false and culls it, while 1 shows it unless the stop flag is
    // raised.
    const bool shown = !t->insideVolume || t->seenVolumes > 0;
    t->SetCulled(!IsTargetShown(shown));
  }
}

void VisibilityProbe::ProcessHit(const engine::RaycastHit& hit) {
  Ref<engine::Transform> t = hit.transform();
  if (!t || t->gameObject()->layer() != engine::LayerMask::NameToLayer(CullingLayers::kCullable)) return;
  // Caches a missing component too, so a transform without a RayCulledRenderer is looked up once.
  // The enabled state is asked at each hit, because it can change after caching.
  auto it = cache_.find(t.get());
  if (it == cache_.end()) it = cache_.emplace(t.get(), t->GetComponent<RayCulledRenderer>()).first;
  if (it->second && it->second->enabled()) it->second->OnRaySeen(hit);
}

void VisibilityProbe::OnDestroy() {
  // A probe destroyed before Init is not counted but still goes through Teardown.
  if (started_) ++GetTally().teardowns;
  Teardown();
}

void VisibilityProbe::Teardown() {
  // Jobs still out (a teardown between scheduling and completion) finish before their buffers go.
  batchHandle_.Complete();
  batchPending_ = false;
  runnerHandle_.Complete();
  if (runner_) runner_->Complete();
  Free(commands_);
  Free(results_);
  // This empties the class-wide list, so targets have to be added again for a later probe.
  Targets().clear();
  cache_.clear();
  Free(haltonX_);
  Free(haltonY_);
  Free(rays_);
  Free(rayDistances_);
  Free(pendingCommands_);
  Free(targetBounds_);
  volumeObjects_.clear();
  Linked().reset();
  volumes_.clear();
  if (runner_) runner_->CancelInvoke();
  // Destroyed explicitly, since removing just this component would leave the child object in
  // place.
  if (probeObject_) engine::Object::DestroyImmediate(probeObject_.get());
  probeObject_ = nullptr;
  probeCamera_ = nullptr;
  started_ = false;
  if (Level > 3) engine::Resources::UnloadUnusedAssets();
}

}  // namespace kestrel::render
