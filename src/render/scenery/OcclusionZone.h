#pragma once
// A region of a battle map (its collider) whose tagged scenery is switched off
// once the viewer has left it and no longer sees it. At start a zone collects
// the renderers of tagged objects overlapping its collider; objects claimed by
// two zones are counted through their culling volume, so one zone cannot hide
// what another still shows. Main thread only.

#include <functional>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "render/culling/CullingVolume.h"

namespace kestrel::util {

/// On the battle camera's object: what a zone's sight test reads.
class OcclusionViewer final : public engine::Behaviour {
 public:
  bool trackingEnabled = true;
  float maxRayDistance = 100;
  int frameDelay = 10;
  float facingThreshold = 0;
};

class OcclusionZone final : public engine::Behaviour {
 public:
  static constexpr const char* kObjectTag = "OcclusionObject";
  static constexpr const char* kCombinedTag = "OcclusionCombined";
  static constexpr const char* kExtraTag = "OcclusionCombinedExtra";
  /// The sight ray's layers (with the combined tag's name as a third).
  static constexpr const char* kRayLayerA = "Default";
  static constexpr const char* kRayLayerB = "Occluder";
  static constexpr float kHideDelay = 0.1f;
  /// Whether the third tag set is collected (on at start).
  static inline bool collectExtraTagged = true;
  /// The battle's viewer (the battle layer fills it).
  static void SetViewerSource(std::function<engine::Ref<OcclusionViewer>()> source);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void Scan();
  static void BuildSharedScan();
  bool IsShowing() const { return !outside_ || !hidden_ || viewerOverlaps_; }
  bool GetViewerOverlaps() const { return viewerOverlaps_; }
  int GetZoneId() const { return zoneId_; }
  void SetZoneId(int id) { zoneId_ = id; }
  void RegisterWithCulling();
  void Hide();
  void RequestHide();
  void EnterAt(const engine::RaycastHit& hit);
  void Enter();
  void ShowAll();
  void MarkGroups(bool on);
  /// The mesh filter's mesh as wires: red while shown, magenta while a hide is pending, cyan once hidden.
  void OnDrawGizmos() const;

  bool isOutside() const { return outside_; }
  bool isHidden() const { return hidden_; }
  engine::Vector3 entryPoint() const { return entryPoint_; }
  const engine::Ref<OcclusionViewer>& viewer() const { return viewer_; }
  const std::vector<engine::Ref<engine::GameObject>>& objects() const { return objects_; }
  const std::vector<bool>& sharedFlags() const { return sharedFlags_; }
  const std::vector<engine::Ref<render::CullingVolume>>& groups() const { return groups_; }
  const std::vector<engine::Ref<render::CullingVolume>>& counters() const { return counters_; }
  static bool sharedScanReady();

 private:
  struct Record {
    int objectIndex, sharedIndex;
    engine::Ref<engine::GameObject> object;
  };
  void Entered(engine::Vector3 localPoint);
  bool IsShared(size_t i) const;
  void SetRenderer(const engine::Ref<engine::GameObject>& o, bool on) const;

  int zoneId_ = -1;
  bool outside_ = false, groupsMarked_ = false, hidden_ = false, viewerOverlaps_ = false;
  bool countersRegistered_ = false;
  bool registered_ = false;  // joined the culling (RegisterWithCulling) on a frame with it on
  int framePhase_ = 0, lastSeenFrame_ = 0;
  engine::Vector3 entryPoint_;
  engine::Ref<OcclusionViewer> viewer_;
  engine::Ref<engine::Collider> collider_;
  std::vector<engine::Ref<engine::GameObject>> objects_;
  std::vector<engine::Ref<engine::Collider>> colliders_;
  std::vector<bool> sharedFlags_;
  std::vector<Record> records_;
  std::vector<engine::Ref<render::CullingVolume>> counters_;
  std::vector<engine::Ref<render::CullingVolume>> groups_;
};

}  // namespace kestrel::util
