#pragma once
// What the battle camera can see, sampled with a small budget of rays per
// frame: a hidden probe camera copies the main camera and casts rays through
// viewport points of a 2D Halton sequence (bases 2 and 3, one entry per four
// screen pixels), so that over a few frames the rays sweep the screen.
// Renderers a ray hits on the cullable layer are told they are seen; in ray
// mode 1 the rays are cast as a batch on the job threads and the job runner
// works out which culling volumes were entered and which character targets
// stand inside seen volumes.
//
// Frame in mode 1: Update schedules the cast batch, LateUpdate completes it,
// feeds the runner and schedules its jobs, ApplyVisibility (after
// LateUpdate, before rendering) completes them and applies the results. In
// mode 2 the hits are processed on the main thread in LateUpdate; in mode 0
// every ray is cast as it is built. A probe torn down between scheduling and
// completion completes its jobs first.
//
// The class-wide switches: Level, the process-wide graphics level other code
// compares with fixed values (4 by default); culling is off by default.
// The view threshold keeps its historical meaning: the cosine of half the
// field of view in degrees taken as radians, against an unnormalised dot
// product, so in effect "behind or at the camera plane".

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/Jobs.h"
#include "engine/NativeArray.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastCommand.h"
#include "render/culling/CullingVolume.h"
#include "render/culling/RayCulledRenderer.h"
#include "render/culling/VisibilityJobRunner.h"

namespace kestrel::render {


/// A character presentation the culling shows and hides (the character views implement it).
class ICullingTarget {
 public:
  virtual ~ICullingTarget() = default;
  virtual engine::Vector3 GetCullingPosition() const = 0;
  virtual void SetCulled(bool culled) = 0;
  virtual std::vector<engine::Ref<engine::Renderer>> GetCullingRenderers() const = 0;
  bool insideVolume = false;
  int seenVolumes = 0;
};

class VisibilityProbe final : public engine::Behaviour {
 public:
  static constexpr const char* kProbeName = "VisibilityProbeCamera";
  static constexpr const char* kSecondTag = "CullingCollect";
  static constexpr const char* kMaterialMarker = "NoCull";
  /// Scene objects switched off when culling is off: a root's child, and a root.
  static constexpr const char* kCulledRootName = "CullingOccluders";
  static constexpr const char* kCulledChildName = "Occluders";
  static constexpr const char* kSecondRootName = "CullingHelpers";

  static inline int Level = 4;
  static inline bool StaticFlagB = false;
  static inline int RayMode = 1;
  static inline bool CullingDisabled = true;
  static inline bool TargetBoundsDisabled = true;
  static inline bool NotifyPieces = true;
  static std::vector<ICullingTarget*>& Targets();
  /// Null outside a probe's life.
  static std::vector<engine::Ref<VolumeLinkedRenderer>>* LinkedRenderers();
  /// The switches' defaults again (tests).
  static void StaticInit();

  /// The battle manager's camera and the battle context's stop flag (none outside a battle); the battle installs them.
  static void SetSources(std::function<engine::Camera*()> camera, std::function<std::optional<bool>()> stopFlag);
  /// The probe on the battle manager's camera, when both exist.
  static VisibilityProbe* FindActive();

  /// What the probes of the process did, for the host's summary.
  struct Tally {
    int starts = 0;          ///< set-ups run
    int samplePoints = 0;    ///< viewport points of the last set-up's sequence
    int probeCameras = 0;    ///< probe cameras made (only with culling on)
    long long raysCast = 0;  ///< probe rays built
    int teardowns = 0;
    int volumes = 0;          ///< culling volumes the last set-up found
    int volumeRenderers = 0;  ///< plain renderers the volumes' collections linked
    long long volumeSightings = 0;  ///< times a probe ray or an occlusion zone saw a volume
    int volumeHides = 0;      ///< times a volume unseen too long switched its renderers off
    int zonesJoined = 0;      ///< occlusion zones that joined the culling (RegisterWithCulling)
  };
  static Tally& GetTally();

  static float Halton(int index, int base);
  static bool IsTargetShown(bool flag);
  static void ShowAllTargets();
  static void ClearVolumeForcedVisible(const engine::Component& component);

  // Set in the scene.
  int rayLayerMask = 0;
  int rayCount = 64;
  bool backCheckEnabled = false;
  float maxDistance = 100;
  int holdFrames = 8;
  std::vector<std::string> volumeLayerNames{"CullingVolume"};
  int maxTargets = 16;
  int overlapCapacity = 8;

  float GetFieldOfView() const { return fieldOfView_; }
  float GetViewThreshold() const { return viewThreshold_; }
  bool IsStarted() const { return started_; }
  engine::Ref<engine::GameObject> GetProbeObject() const { return probeObject_; }
  engine::Camera* GetProbeCamera() const { return probeCamera_.get(); }
  int GetHaltonIndex() const { return haltonIndex_; }
  int GetHaltonCount() const { return haltonCount_; }
  int GetVolumeCount() const { return volumeCount_; }
  VisibilityJobRunner* GetRunner() const { return runner_.get(); }
  const engine::NativeArray<float>& GetRayDistances() const { return rayDistances_; }
  const engine::NativeArray<engine::Ray>& GetRays() const { return rays_; }
  int GetUserValue() const { return userValue_; }
  void SetUserValue(int v) { userValue_ = v; }

  void Init();
  void CastRays();
  void ApplyVisibility();
  void ProcessHit(const engine::RaycastHit& hit);

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnPreRender() override { ApplyVisibility(); }
  void OnDestroy() override;

 private:
  void CollectOnce();
  void Teardown();

  bool started_ = false;
  float fieldOfView_ = 60;
  float viewThreshold_ = 0;
  engine::Ref<engine::GameObject> probeObject_;
  engine::Ref<engine::Camera> probeCamera_;
  engine::Ref<engine::Camera> mainCamera_;
  int haltonIndex_ = 0;
  int haltonCount_ = 0;
  engine::NativeArray<float> haltonX_, haltonY_;
  engine::NativeArray<engine::Ray> rays_;
  engine::NativeArray<float> rayDistances_;
  engine::NativeArray<engine::RaycastCommand> commands_, pendingCommands_;
  engine::NativeArray<engine::RaycastHit> results_;
  engine::JobHandle batchHandle_, runnerHandle_;
  bool batchPending_ = false;
  bool collected_ = false;
  int volumeCount_ = 0;
  std::vector<engine::Ref<engine::GameObject>> volumeObjects_;
  std::vector<engine::Ref<CullingVolume>> volumes_;
  engine::Ref<VisibilityJobRunner> runner_;
  engine::NativeArray<engine::Bounds> targetBounds_;
  std::unordered_map<const engine::Transform*, engine::Ref<RayCulledRenderer>> cache_;
  int userValue_ = 0;
};

}  // namespace kestrel::render
