#pragma once
// The rope traversal data of a level: areas (rope walls, landing areas, point
// areas) listed by id in one registry per scene, each with a container child
// under which its markers live (area → container → marker). Areas register at
// Awake, markers at Start; an id of -1 or one already listed gets the list's
// next id, and markers are renamed after their id, so that authored data stays
// unique and readable. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "world/level/SegmentBoxCheck.h"
#include "world/rope/RopeTypes.h"

namespace kestrel::battle {
class BoundsVolume;
}
namespace kestrel::engine {
class BoxCollider;
}

namespace kestrel::world {

class RopeAreaMarker;
class RopeAreaRegistry;
class RopeWall;

/// Child objects made under a parent with a reset local pose.
struct SceneObjects {
  static engine::Ref<engine::Transform> CreateChild(const engine::Ref<engine::Transform>& parent,
                                                    const std::string& name);
  static void AttachReset(const engine::Ref<engine::Transform>& parent, const engine::Ref<engine::Transform>& child);
};

class RopeArea : public engine::Behaviour {
 public:
  static constexpr const char* kContainerName = "Markers";
  /// Markers are renamed to this prefix followed by their id.
  static constexpr const char* kChildPrefix = "Marker_";

  int GetId() const { return id_; }
  void SetId(int id) { id_ = id; }
  int GetKind() const { return kind_; }
  void SetKind(int kind) { kind_ = kind; }
  virtual float GetHeight() const { return height_; }
  void SetHeight(float height) { height_ = height; }
  /// Hooks of the area kinds; nothing in the base.
  virtual void OnMarkersChanged() {}
  virtual void OnAreaReset() {}
  virtual void RegisterChild(RopeAreaMarker& marker) { (void)marker; }
  bool HasRegistry() const;
  engine::Ref<RopeAreaRegistry> GetRegistry() const { return registry_; }
  void SetRegistry(const engine::Ref<RopeAreaRegistry>& registry) { registry_ = registry; }
  void SetSkipRegistrySearch(bool skip) { skipRegistrySearch_ = skip; }
  engine::Ref<engine::Transform> GetContainer() const { return container_; }

 protected:
  /// Caches the transform and finds (or makes) the container child.
  void PrepareContainer();
  /// The scene's registry when none is set (and the search is not skipped); registers when there is one.
  void JoinRegistry(bool search);
  void LeaveRegistry();
  void OnDestroy() override { LeaveRegistry(); }

  int id_ = -1;
  float height_ = -1;
  int kind_ = 0;
  engine::Ref<RopeAreaRegistry> registry_;
  bool skipRegistrySearch_ = false;
  engine::Ref<engine::Transform> transform_;
  engine::Ref<engine::Transform> container_;
};

/// The base of the markers under an area: rope targets, landing markers, point markers.
class RopeAreaMarker : public engine::Behaviour {
 public:
  static constexpr const char* kMarkerTag = "RopeMarker";
  static constexpr const char* kPointName = "LandingRect";

  int GetId() const { return id_; }
  void SetId(int id) { id_ = id; }
  /// The area component of the parent of its parent.
  engine::Ref<RopeArea> FindOwner();
  engine::Ref<RopeArea> GetOwner() const { return owner_; }
  engine::Ref<engine::Transform> GetTransform();
  engine::Ref<engine::BoxCollider> GetBoxCollider();
  int GetKindSetting() const { return kindSetting_; }
  void SetKindSetting(int kind) { kindSetting_ = kind; }

  /// Point components (the landing rectangles) by the child-registration rule, without naming.
  void RegisterPoint(LandingRect& point);
  /// Removes the first point with the id; an unknown id is logged.
  void UnregisterPoint(int id);
  int NextPointId() { return nextPointId_++; }
  const std::vector<engine::Ref<LandingRect>>& GetPoints() const { return points_; }
  /// Editing aid: a child object with a point component.
  engine::Ref<LandingRect> CreatePoint();

 protected:
  /// Registers with the owner, moves to the marker layer, and in play turns the box collider into a
  /// bounds volume with the marker tag.
  void Start() override;

  int id_ = -1;
  int nextPointId_ = 0;
  engine::Ref<engine::BoxCollider> boxCollider_;
  engine::Ref<engine::Transform> transform_;
  std::vector<engine::Ref<LandingRect>> points_;
  int kindSetting_ = 0;
  engine::Ref<RopeArea> owner_;
};

class IRopeWindow;

/// An opening through which a character arriving from outside lands inside:
/// a sill between rects 0 and 1 and a drop behind rect 2 (kind 1), one point
/// on rect 0 (kind 2), points on rects 0 and 1 at the area's height and the
/// drop (kind 3), or the sill only (kind 4). The kind is the marker's kind
/// setting; the measuring rays start at the area's height.
class RopeLandingMarker : public RopeAreaMarker {
 public:
  using Handler = std::function<void()>;

  /// A window object of the level (IRopeWindow), or none.
  engine::Ref<engine::Component> linkedObject;

  /// The first registered rect of that kind; none when absent.
  LandingRect* GetRect(int kind) const;
  int GetKind() const { return GetKindSetting(); }
  float GetAreaHeight();
  /// True without a linked window; else whether the window may be used.
  bool IsUsable() const;
  bool IsLinkOpen() const;
  /// The window's state (a linked window is needed).
  bool GetLinkState() const;
  int AddUsed(Handler handler);
  void RemoveUsed(int id);
  void RaiseUsed();

  /// Where a character at P arriving along D lands; none when it cannot.
  std::optional<OpeningJumpPath> FindLanding(engine::Vector3 position, engine::Vector3 direction);
  static bool IsSphereBlocked(int mask, engine::Vector3 point, float radius, float scale);

 protected:
  void OnDestroy() override;

 private:
  struct Contact {
    engine::Vector3 point, normal;
    float lineHeight = 0;
  };
  IRopeWindow* Window() const;
  bool Measure(int kind, engine::Vector3 p, engine::Vector3 d, float h, engine::Vector3& hit) const;
  bool SillCast(engine::Vector3 p, float h, engine::Vector3 h0, engine::Vector3 h1, float& sillY) const;
  static engine::Vector3 DropBehind(engine::Vector3 p, engine::Vector3 h2);
  bool RequireRect(int kind);
  std::optional<OpeningJumpPath> ComputeSillLanding(engine::Vector3 p, engine::Vector3 d);
  std::optional<OpeningJumpPath> ComputeFaceLanding(engine::Vector3 p, engine::Vector3 d);
  std::optional<Contact> FindContact(engine::Vector3 p, engine::Vector3 d);
  bool AdjustApproach(engine::Vector3 p, engine::Vector3& d);

  int nextHandler_ = 0;
  std::vector<std::pair<int, Handler>> used_;
};

class RopePointMarker : public RopeAreaMarker {
 public:
  engine::Vector3 GetPosePosition() const { return pose.position; }
  /// The candidate nearest to the point (the first on ties); the origin without candidates.
  engine::Vector3 FindNearest(engine::Vector3 point) const;

  TargetPose pose;
  std::vector<TargetPose> candidates;

 protected:
  /// Also places the pose at its own position moved up to 1 in x and z at random.
  void Start() override;
  void OnDestroy() override;
};

class RopeLandingArea : public RopeArea {
 public:
  float GetHeight() const override;
  void RegisterChild(RopeAreaMarker& marker) override;
  void RemoveChild(RopeAreaMarker& marker);
  const std::vector<engine::Ref<RopeLandingMarker>>& GetMarkers() const { return markers_; }
  void SetHeightMarker(const engine::Ref<engine::Transform>& marker) { heightMarker_ = marker; }
  void SetHeightOffset(float offset) { heightOffset_ = offset; }

 protected:
  void Awake() override;

 private:
  std::vector<engine::Ref<RopeLandingMarker>> markers_;
  engine::Ref<engine::Transform> heightMarker_;
  float heightOffset_ = 0;
  int nextChildId_ = 0;
};

class RopePointArea : public RopeArea {
 public:
  void RegisterChild(RopeAreaMarker& marker) override;
  void RemoveChild(RopeAreaMarker& marker);
  const std::vector<engine::Ref<RopePointMarker>>& GetMarkers() const { return markers_; }

 protected:
  void Awake() override;

 private:
  int nextChildId_ = 0;
  std::vector<engine::Ref<RopePointMarker>> markers_;
};

class RopeAreaRegistry : public engine::Behaviour {
 public:
  static constexpr const char* kContainerName = "Areas";

  /// The registry of the scene, from its Awake or enable to its disable or destroy.
  static engine::Ref<RopeAreaRegistry> Current() { return current_; }

  void Register(RopeArea& area);
  /// Removes the first live listed area with the area's id.
  bool Unregister(RopeArea* area);
  engine::Ref<RopeArea> FindArea(int id) const;
  /// The current registry's area of that id when it is a rope wall.
  static engine::Ref<RopeWall> FindWall(int id);
  /// The second pose of every live window target of every live wall, in list order; none without a registry.
  static std::optional<std::vector<engine::Vector3>> CollectWindowExitPoints();
  /// Editing aid: a named child area of kind 1 (rope wall), 3 (landing area) or 4 (point area).
  engine::Ref<RopeArea> CreateArea(int kind);
  void NameArea(RopeArea& area) const;
  int NextId() { return nextId_++; }
  const std::vector<engine::Ref<RopeArea>>& GetAreas() const { return areas_; }

 protected:
  void Awake() override;
  void OnEnable() override { current_ = engine::Ref<RopeAreaRegistry>(this); }
  void OnDisable() override { current_ = {}; }
  void OnDestroy() override { current_ = {}; }

 private:
  static inline engine::Ref<RopeAreaRegistry> current_;
  engine::Ref<engine::Transform> transform_;
  engine::Ref<engine::Transform> container_;
  std::vector<engine::Ref<RopeArea>> areas_;
  int nextId_ = 0;
};

}  // namespace kestrel::world
